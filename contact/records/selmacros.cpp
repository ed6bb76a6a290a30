// The selection commands of macros and other programs (macro functions
// 1220-1240 and the execute-string commands RecSelEdit..RecSelSecondary-
// Contacts), and the report of chosen criteria to the macro recorder as
// calls of these functions. Field, slot and notepad numbers count from 1;
// a number out of range changes nothing.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/card/logic/textcase.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"

namespace contact {

namespace {

using L = SelCriteriaLayout;
// Edits the selection criteria in a card's record buffer by function number, and writes chosen
// criteria out again as the same calls. Macro calls come in through kFunctions and Function<N>,
// execute strings through RecSelRunCommandStep; both fill a RecSelArgs and end in Apply, which
// changes the buffer CriteriaOf finds. RecSelRecordEvents goes the other way and must stay in step
// with Apply, since its events are replayed there. Numbers outside both tables are passed on to
// the search commands.
constexpr uint16_t kDone = 0, kFailed = 2, kCancelled = 4;

struct RecSelArgs {
    int number = 0;     // the first number (field, slot, notepad, value)
    int second = 0;     // the second number (the sort field)
    bool hasNumber = false, hasSecond = false;
    std::string text, text2;
};

// The result points into the card's own record buffer, so what Apply writes takes effect at once,
// with no copy to store back. Null means no card window or no record.
uint8_t* CriteriaOf(HWND card) {
    if (!CardIsCardWindow(card)) return nullptr;
    CardRecordBuffer* b = CardLockRecord(card);
    return b ? CardCriteria(*b) : nullptr;
}

std::string Cut(const std::string& text, size_t n) { return text.substr(0, n); }

uint16_t SetKeyword(uint8_t* c, SelKeywordList list, const RecSelArgs& a) {
    return SelSetKeyword(c, list, a.number - 1, ToUpperAnsi(Cut(a.text, 16))) ? kDone : kFailed;
}

// The sort field a call gives: 1-76 a field; 0 and -1 are how a first-name
// and a last-name order are recorded.
bool SortFieldOf(int given, int16_t* field) {
    // Both branches subtract one: 1 becomes field 0, 76 becomes 75, 0 becomes -1 and -1 becomes
    // -2. Another number leaves *field untouched.
    if (given >= 1 && given <= kFieldCount) *field = static_cast<int16_t>(given - 1);
    else if (given == 0 || given == -1) *field = static_cast<int16_t>(given - 1);
    else return false;
    return true;
}

uint16_t Apply(HWND frame, HWND card, int function, const RecSelArgs& a) {
    uint8_t* c = CriteriaOf(card);
    if (!c) return kFailed;
    switch (function) {
    case 1220:
    case 1221:
    case 1222:
        // Both flags are written on each call, so the modes exclude one another: 1220 clears both,
        // 1221 leaves only Restricted set, 1222 only Current.
        codec::put<L::Restricted>(c, function == 1221);
        codec::put<L::Current>(c, function == 1222);
        return kDone;
    case 1223: {
        const int f = a.number - 1;
        // The field is checked here because the results of the two writes below are not looked at.
        if (f < 0 || f >= kFieldCount) return kFailed;
        SelSetFieldText(c, f, SelBound::kFrom, Cut(a.text, 40));
        SelSetFieldText(c, f, SelBound::kTo, Cut(a.text2, 40));
        return kDone;
    }
    case 1224: return SetKeyword(c, SelKeywordList::kIncludeAll, a);
    case 1225: return SetKeyword(c, SelKeywordList::kIncludeAny, a);
    case 1226: return SetKeyword(c, SelKeywordList::kExcludeAny, a);
    case 1227: return SetKeyword(c, SelKeywordList::kExcludeAll, a);
    case 1228: codec::put_text(c, L::Notes::offset, L::Notes::width, Cut(a.text, 40)); return kDone;
    // A missing second argument means on: notepad 3 alone sets flag 2, while 3 with 0 clears it.
    case 1229: return SelSetNotepadFlag(c, a.number - 1, !a.hasSecond || a.second != 0) ? kDone : kFailed;
    case 1230:
        return SelSetFieldText(c, a.number - 1, SelBound::kContents, Cut(a.text, 40)) ? kDone : kFailed;
    case 1231: {
        int16_t field = 0;
        // The field is checked before anything is written, so a bad one leaves the sort flag as it
        // was too.
        if (!SortFieldOf(a.second, &field)) return kFailed;
        // Only an explicit 0 turns sorting off; a missing first argument leaves it on. The sort
        // field is stored in either case.
        codec::put<L::DontSort>(c, a.hasNumber && a.number == 0 ? 1 : 0);
        codec::put_i16(c, L::SortField::offset, field);
        return kDone;
    }
    case 1232: codec::put<L::Tagged>(c, static_cast<uint16_t>(a.hasNumber ? a.number : 1)); return kDone;
    case 1233: codec::put<L::UserTagged>(c, static_cast<uint16_t>(a.hasNumber ? a.number : 1)); return kDone;
    case 1234: SelResetCriteria(c); return kDone;
    case 1235: {
        const std::string title = a.text.empty() ? TextLoad(IDS_RS_SELECT) : Cut(a.text, 127);
        // A cancelled dialog gives code 4 and records nothing; after OK the criteria are recorded
        // as they then stand.
        if (!RecSelRunDialog(frame, card, title.c_str(), c, 0)) return kCancelled;
        RecSelRecordEvents(c);
        return kDone;
    }
    case 1236: return SelLoadCriteria(c, Cut(a.text, 80).c_str()) ? kDone : kFailed;
    case 1237:
        // The final true makes SelSaveCriteria refuse a name that does not end in .SEL.
        return SelSaveCriteria(c, Cut(a.text, 80).c_str(), Cut(a.text2, 40).c_str(), true) ? kDone : kFailed;
    case 1238: codec::put<L::ContactsMode>(c, 1); return kDone;
    case 1239: codec::put<L::ContactsMode>(c, 0); return kDone;
    case 1240: return kDone;
    default: return kFailed;
    }
}

MacroAnswer Answer(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

// Macro functions: the arguments after the card by the function's format.
MacroAnswer RunFunction(const MacroCall& call, int function, const char* format) {
    RecSelArgs a;
    int numbers = 0, texts = 0;
    // The format index is also the argument index, and index 0 is the card. Letters other than s
    // count as numbers, so "c?i" puts argument 1 in number and 2 in second, and "ciss" fills
    // number, text and text2.
    for (size_t i = 1; format[i]; ++i) {
        if (format[i] == 's') (texts++ == 0 ? a.text : a.text2) = call.Text(i, "");
        else if (numbers++ == 0) a.hasNumber = call.Has(i), a.number = call.Int(i, 0);
        else a.hasSecond = call.Has(i), a.second = call.Int(i, 0);
    }
    return Answer(Apply(call.frame, call.card, function, a));
}

// Declared ahead because the table needs the address of each instance, while the body searches the
// table.
template <int N>
MacroAnswer Function(const MacroCall& call);

// RunFunction reads the format letters to place the arguments, so a changed format also changes
// what Apply receives.
constexpr CardMacroFunction kFunctions[] = {
    {1220, "MacroRecSelAll", "c", 0, Function<1220>},
    {1221, "MacroRecSelRestricted", "c", 0, Function<1221>},
    {1222, "MacroRecSelCurrent", "c", 0, Function<1222>},
    {1223, "MacroRecSelField", "ciss", 40, Function<1223>},
    {1224, "MacroRecSelKwdIncAll", "cis", 16, Function<1224>},
    {1225, "MacroRecSelKwdIncAny", "cis", 16, Function<1225>},
    {1226, "MacroRecSelKwdExcAny", "cis", 16, Function<1226>},
    {1227, "MacroRecSelKwdExcAll", "cis", 16, Function<1227>},
    {1228, "MacroRecSelNoteText", "cs", 40, Function<1228>},
    {1229, "MacroRecSelNoteNo", "ci?", 0, Function<1229>},
    {1230, "MacroRecSelContents", "cis", 40, Function<1230>},
    {1231, "MacroRecSelSortOrder", "c?i", 0, Function<1231>},
    {1232, "MacroRecSelTagged", "ci", 0, Function<1232>},
    {1233, "MacroRecSelUserTagged", "ci", 0, Function<1233>},
    {1234, "MacroRecSelReset", "c", 0, Function<1234>},
    {1235, "MacroRecSelEdit", "cs", 127, Function<1235>},
    {1236, "MacroRecSelLoad", "cs", 80, Function<1236>},
    {1237, "MacroRecSelSave", "css", 80, Function<1237>},
    {1238, "MacroRecSelAllContacts", "c", 0, Function<1238>},
    {1239, "MacroRecSelPrimaryContacts", "c", 0, Function<1239>},
    {1240, "MacroRecSelSecondaryContacts", "c", 0, Function<1240>},
};

template <int N>
MacroAnswer Function(const MacroCall& call) {
    // Each instance finds its own row to get the format, which keeps the table the one place where
    // formats are written.
    for (const CardMacroFunction& f : kFunctions)
        if (f.number == N) return RunFunction(call, N, f.format);
    return Answer(kFailed);
}

// Execute-string commands 120-140 and their functions.
constexpr int kCommandFunctions[] = {1235, 1220, 1221, 1222, 1223, 1224, 1225, 1227, 1226, 1228, 1229,
                                     1230, 1231, 1232, 1233, 1234, 1236, 1237, 1238, 1239, 1240};
// A step less 120 indexes the list above, which is not in numeric order: 120 is 1235, 127 is 1227
// and 128 is 1226.
constexpr int kFirstCommand = 120;

}  // namespace

const CardMacroFunction* FindRecSelMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    // One lookup thus serves both tables; null means that neither has the number.
    return it == std::end(kFunctions) ? FindSearchMacroFunction(number) : &*it;
}

std::optional<bool> RecSelRunCommandStep(int step, HWND frame, HWND card, const int32_t* numbers,
                                         const std::string* texts) {
    // The search steps answer nullopt for a number they do not know either, which differs from
    // false, a known command that failed.
    if (step < kFirstCommand || step >= kFirstCommand + static_cast<int>(std::size(kCommandFunctions)))
        return SearchRunCommandStep(step, card, numbers, texts);
    const int function = kCommandFunctions[step - kFirstCommand];
    RecSelArgs a;
    // Here arguments count as given, so a 0 is a real 0: it clears a notepad flag in 1229 and
    // stores 0 in 1232.
    a.hasNumber = a.hasSecond = true;
    a.number = numbers[0];
    a.second = numbers[1];
    a.text = texts[0];
    a.text2 = texts[1];
    // Numbers and texts are both indexed by argument position. For slot 2 with a keyword, the 2 is
    // numbers[0] and the keyword texts[1].
    if (function == 1224 || function == 1225 || function == 1226 || function == 1227 || function == 1230)
        a.text = texts[1];  // slot or field, then the text
    if (function == 1223) a.text = texts[1], a.text2 = texts[2];
    if (function == 1232 || function == 1233) a.number = numbers[0];
    return Apply(frame, card, function, a) == kDone;
}

void RecSelRecordEvents(const uint8_t* c) {
    // The reset comes first because what follows records only what is set; without it, older
    // criteria would survive the replay.
    MacroRecordEvent(1234, "*");
    const bool restricted = SelRestricted(c), current = SelCurrentOnly(c);
    MacroRecordEvent(restricted ? 1221 : current ? 1222 : 1220, "*");
    // The first argument is the reverse of the stored flag, as 1231 expects. Adding one is undone
    // by SortFieldOf: -2 is recorded as -1 and read back as -2.
    if (!current) MacroRecordEvent(1231, "*?i", SelDontSort(c) ? 0 : 1, SelSortField(c) + 1);
    if (restricted) {
        for (int f = 0; f < kFieldCount; ++f)
            if (!SelFieldTextEmpty(c, f, SelBound::kFrom) || !SelFieldTextEmpty(c, f, SelBound::kTo))
                MacroRecordEvent(1223, "*iSS", f + 1, SelFieldText(c, f, SelBound::kFrom).c_str(),
                                 SelFieldText(c, f, SelBound::kTo).c_str());
        const std::pair<SelKeywordList, int> lists[] = {{SelKeywordList::kIncludeAny, 1225},
                                                        {SelKeywordList::kIncludeAll, 1224},
                                                        {SelKeywordList::kExcludeAny, 1226},
                                                        {SelKeywordList::kExcludeAll, 1227}};
        for (const auto& [list, function] : lists)
            for (int slot = 0; slot < kSelKeywordSlots; ++slot) {
                const std::string k = SelKeyword(c, list, slot);
                if (!k.empty()) MacroRecordEvent(function, "*is", slot + 1, k.c_str());
            }
        const std::string notes = SelText(c, L::Notes::offset, L::Notes::width);
        if (!notes.empty()) {
            MacroRecordEvent(1228, "*s", notes.c_str());
            // Only cleared flags are recorded, so the replay relies on the reset for the others.
            for (int n = 0; n < kSelNotepads; ++n)
                if (!SelNotepadFlag(c, n)) MacroRecordEvent(1229, "*i?", n + 1, 0);
        }
        for (int f = 0; f < kFieldCount; ++f)
            if (!SelFieldTextEmpty(c, f, SelBound::kContents))
                MacroRecordEvent(1230, "*iS", f + 1, SelFieldText(c, f, SelBound::kContents).c_str());
        if (codec::get<L::Tagged>(c)) MacroRecordEvent(1232, "*?", 1);
        if (codec::get<L::UserTagged>(c)) MacroRecordEvent(1233, "*?", 1);
    }
    // Recorded whether or not the selection is restricted; a mode other than 0 and 1 becomes 1240.
    const int mode = SelContactsMode(c);
    MacroRecordEvent(mode == 1 ? 1238 : mode == 0 ? 1239 : 1240, "*");
}

}  // namespace contact
