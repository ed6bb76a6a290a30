// The action macro functions (1146-1148, 1315, 1910, 1911, 1920-1923) and
// the execute-string steps TimerStart, TimerStop and TimerReset.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "contact/card/actions.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"

namespace contact {

namespace {

constexpr uint16_t kDone = 0, kFailed = 2, kRunning = 8, kNotRunning = 16;
// Cuts macro texts before ActionSetText applies its own larger limit of 255 characters.
constexpr size_t kMacroTextMax = 127;

MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

bool IsCard(HWND card) { return card && CardIsCardWindow(card); }

// A card that has a database of level 1 or 2 and a record.
bool Usable(HWND card) { return IsCard(card) && CardWord(card, kSlotLevel) != 0 && CardHasRecord(card); }

// Notes go over with their NUL counted, so "abc" has length 4. Empty notes pass length 0 and clear
// what the card held, unlike the dialog, where an empty edit keeps the notes.
void TakeTexts(HWND card, const MacroCall& c, size_t text, size_t notes) {
    ActionSetText(card, c.Text(text, "").substr(0, kMacroTextMax));
    const std::string n = c.Text(notes, "");
    ActionSetNotes(card, n.c_str(), n.empty() ? 0 : n.size() + 1);
}

// Wraps a worker that answers nonzero on success. The start and stop workers open a dialog, so a
// cancelled dialog comes back as kFailed too.
template <int (*Worker)(HWND)>
MacroAnswer Dialog(const MacroCall& c) {
    return Code(IsCard(c.card) && Worker(c.card) ? kDone : kFailed);
}

// Without a text in argument 2 the dialog takes over, with its own checks and reservation. With a
// text, ActionMayStart reserves the record; a timed start keeps it reserved until the stop, an
// immediate action releases it once event and note are done.
MacroAnswer Start(const MacroCall& c) {
    HWND card = c.card;
    if (!IsCard(card)) return Code(kFailed);
    if (c.Text(2, "").empty()) return Code(ActionStart(card) ? kDone : kFailed);
    if (!ActionMayStart(card)) return Code(kFailed);
    TakeTexts(card, c, 2, 3);
    if (c.Int(1, 1)) {
        ActionTimerStart(card);
        CardSetActionTime(card, 0, 0);
    } else {
        ActionStoreHistoryEvent(card);
        ActionAppendNote(card, false);
        CardReleaseRecord(card);
    }
    return Code(kDone);
}

// The elapsed time is read before the timer stops and added to the record before the event and the
// note, because both take their times from the record buffer.
MacroAnswer Stop(const MacroCall& c) {
    HWND card = c.card;
    if (!IsCard(card)) return Code(kFailed);
    if (c.Text(1, "").empty()) return Code(ActionStop(card) ? kDone : kFailed);
    if (!ActionIsStoppable(card)) return Code(kFailed);
    const int32_t t = static_cast<int32_t>(ActionTimerElapsed(card));
    ActionTimerStop(card);
    CardAddActionTime(card, t);
    ActionSetElapsed(card, t);
    TakeTexts(card, c, 1, 2);
    ActionStoreHistoryEvent(card);
    ActionAppendNote(card, true);
    CardReleaseRecord(card);
    return Code(kDone);
}

// A usable card without a timer window answers kDone with 0.
MacroAnswer Elapsed(const MacroCall& c) {
    MacroAnswer a = Code(kFailed);
    a.type = MacroValueType::kNumber;
    if (!Usable(c.card)) return a;
    a.code = kDone;
    a.number = static_cast<double>(ActionTimerElapsed(c.card));
    return a;
}

MacroAnswer Running(const MacroCall& c) {
    MacroAnswer a = Code(kFailed);
    a.type = MacroValueType::kFlag;
    if (!Usable(c.card)) return a;
    a.flag = ActionIsRunning(c.card) ? 1 : 0;
    // The state is given twice, as the flag and as code 8 or 16; code 2 means the card was not
    // usable.
    a.code = a.flag ? kRunning : kNotRunning;
    return a;
}

MacroAnswer ResetTime(const MacroCall& c) {
    return Code(IsCard(c.card) && ActionResetTimeToDate(c.card, false) ? kDone : kFailed);
}

const CardMacroFunction kActionFunctions[] = {
    {1146, "MacroTimerStart", "c", 0, Dialog<ActionStart>},
    {1147, "MacroTimerStop", "c", 0, Dialog<ActionStop>},
    {1148, "MacroTimerReset", "c", 0, Dialog<ActionTimerReset>},
    {1315, "MacroActionResetTime", "c", 0, ResetTime},
    {1910, "MacroTimerElapsed", "c", 0, Elapsed},
    {1911, "MacroTimerRunning", "c", 0, Running},
    {1920, "MacroActionStart", "c?ss", 1024, Start},
    {1921, "MacroActionStop", "css", 1024, Stop},
    {1922, "MacroActionElapsed", "c", 0, Elapsed},
    {1923, "MacroActionRunning", "c", 0, Running},
};

}  // namespace

const CardMacroFunction* FindActionMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kActionFunctions), std::end(kActionFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it != std::end(kActionFunctions) ? &*it : nullptr;
}

// No value means the step is not one of these three; false means it was, and failed or was
// cancelled.
std::optional<bool> ActionRunCommandStep(int step, HWND card) {
    switch (step) {
    case 25: return IsCard(card) && ActionStart(card) != 0;
    case 26: return IsCard(card) && ActionStop(card) != 0;
    case 27: return IsCard(card) && ActionTimerReset(card) != 0;
    default: return std::nullopt;
    }
}

}  // namespace contact
