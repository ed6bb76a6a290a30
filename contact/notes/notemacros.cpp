// The notepads' macro functions and execute-string commands: each runs the
// worker that the notepad's menu or keys run, on the active note window of
// the card's notepad frame.
#include <algorithm>
#include <iterator>

#include "contact/card/card.h"
#include "contact/automation/logic/commandtable.h"
#include "contact/card/cardmacros.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/notes/logic/notekeys.h"
#include "contact/notes/logic/notestore.h"
#include "contact/notes/logic/notetools.h"
#include "contact/notes/notes.h"

namespace contact {

namespace {

// Answer codes of the macro functions; kUnchanged is given only by NoteStampEdit.
constexpr uint16_t kDone = 0, kFailed = 2, kUnchanged = 4;

MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}
MacroAnswer Done(bool ok) { return Code(ok ? kDone : kFailed); }

// The window is checked first, since macros may name one that is no card.
bool InNotepadView(HWND card) { return CardIsCardWindow(card) && CardGetKind(card) == kChildNotepad; }

// Null outside notepad view as well as when no note is active, so the functions below need just
// this one test.
HWND ActiveNote(HWND card) { return InNotepadView(card) ? NoteActiveNoteWindow(NoteFrameOfCard(card)) : nullptr; }

// The right that the menu's notepad commands ask for too.
bool MaySwitch() { return HasRight(Program().rights, 1, 9); }

// The operations that both ways share.
bool OpenPad(HWND frame, HWND card) { return CardIsCardWindow(card) && NoteOpenNotepad(frame, card); }
// Closes without questions. A notepad that cannot be written keeps the frame open, and the macro
// gets a failure.
bool ClosePad(HWND card) { return InNotepadView(card) && NoteCloseNotepad(NoteFrameOfCard(card), 0); }
// Macros count notepads from one: number 3 goes on as 2. NoteGotoNotepad reports nothing back, so
// success is judged by which notepad is active afterwards; this catches a window that could not be
// created.
bool GotoPad(HWND card, int number) {
    if (!InNotepadView(card) || number < 1 || number > cvndb::kNotepads || !MaySwitch()) return false;
    NoteGotoNotepad(NoteFrameOfCard(card), number - 1);
    return NoteActivePadIndex(NoteFrameOfCard(card)) == number - 1;
}
bool Text(HWND card, const std::string& text) {
    HWND note = ActiveNote(card);
    if (!note) return false;
    NoteInsertText(note, text.c_str());
    return true;
}
bool Key(HWND card, int number, bool shift) {
    HWND note = ActiveNote(card);
    return note && NoteRunKey(note, number, shift);
}
bool Size(HWND card, bool full) {
    if (!InNotepadView(card)) return false;
    NoteShowSize(NoteFrameOfCard(card), full, true);
    return true;
}
// NoteDeleteEntryAtCaret works on the buffer alone, so event and repaint are added here, as the
// menu command does for itself. With nothing deleted, neither happens.
bool DeleteEntry(HWND card) {
    HWND note = ActiveNote(card);
    notes::NoteBuffer* b = note ? NoteWindowBuffer(note) : nullptr;
    if (!b || !notes::NoteDeleteEntryAtCaret(*b)) return false;
    MacroRecordEvent(1157, "*");
    NoteWindowUpdate(note);
    return true;
}
bool EditStamp(HWND card) {
    HWND note = ActiveNote(card);
    return note && NoteBufferEditStamp(note) != 0;
}

// The note tools on the active note window.
constexpr size_t kTextArgMax = 80;
// Turns a worker that takes just the note window into a yes or no for the card; nonzero is
// success. Workers with more parameters need an adapter such as Sort, Keyword or Copy.
template <int (*Worker)(HWND)>
bool OnNote(HWND card) {
    HWND note = ActiveNote(card);
    return note && Worker(note) != 0;
}
// Passes false where the menu command passes true, and the notepad frame (two parents up) where
// the menu passes the contact frame.
int Sort(HWND note) { return NoteSortRun(note, GetParent(GetParent(note)), false); }
int Keyword(HWND note) { return NoteMakeKeywordAt(note, false); }
int Copy(HWND note) { return NoteCopyToClipboard(note, true); }
// The name is handed over as a pointer that is not null, even when empty; the menu command passes
// null instead.
bool ReadFile(HWND card, const std::string& name) {
    HWND note = ActiveNote(card);
    return note && NoteReadText(note, name.c_str()) != 0;
}
bool WriteFile(HWND card, const std::string& name, bool ask, int32_t scope, bool stamps) {
    HWND note = ActiveNote(card);
    return note && NoteWriteText(note, name.c_str(), ask, stamps, notes::NoteScopeFromArgument(scope)) != 0;
}
// Texts longer than 80 characters are cut to 80; an omitted one stays.
bool Search(HWND card, const std::string* find, const std::string* replace, bool replacing) {
    HWND note = ActiveNote(card);
    if (!note) return false;
    // The copies live until the function ends, which is enough because NoteSetFindTexts copies the
    // characters into the shared state.
    std::string f = find ? find->substr(0, kTextArgMax) : "", r = replace ? replace->substr(0, kTextArgMax) : "";
    // Must come before NoteFindOpen, whose dialog takes its first texts from the shared buffers.
    // The new texts stay even if the dialog then fails to open.
    NoteSetFindTexts(find ? &f : nullptr, replace ? &r : nullptr);
    return NoteFindOpen(note, replacing) != 0;
}
bool Print(HWND card, bool ask, int32_t scope, bool stamps) {
    HWND note = ActiveNote(card);
    return note && NotePrintRun(note, ask, stamps, notes::NoteScopeFromArgument(scope)) != 0;
}
bool Spell(HWND card, bool ask, int32_t scope) {
    HWND note = ActiveNote(card);
    return note && NoteSpellStart(note, ask, notes::NoteScopeFromArgument(scope)) != 0;
}
// Marks the answer as still to come; the real one is sent later under the call id that was handed
// over beforehand.
MacroAnswer Later() {
    MacroAnswer a;
    a.later = true;
    return a;
}
// Null tells an omitted argument from an empty text. The pointer leads into keep, so the caller's
// string must outlive its use.
const std::string* Given(const MacroCall& c, size_t i, std::string& keep) {
    if (!c.Has(i)) return nullptr;
    keep = c.Text(i, "");
    return &keep;
}

MacroAnswer OpenNotepad(const MacroCall& c) { return Done(OpenPad(c.frame, c.card)); }
MacroAnswer CloseNotepad(const MacroCall& c) { return Done(ClosePad(c.card)); }
// Argument 0 is the card, so a function's own arguments start at 1. An omitted number becomes 0,
// which GotoPad refuses.
MacroAnswer GotoNotepad(const MacroCall& c) { return Done(GotoPad(c.card, c.Int(1, 0))); }
MacroAnswer NoteText(const MacroCall& c) { return Done(Text(c.card, c.Text(1, ""))); }
MacroAnswer NoteNewLine(const MacroCall& c) { return Done(Key(c.card, notes::kNoteFnReturn, false)); }
MacroAnswer NoteDeleteEntry(const MacroCall& c) { return Done(DeleteEntry(c.card)); }
// The worker's zero becomes kUnchanged instead of a failure, and a card without an active note
// gets the same code.
MacroAnswer NoteStampEdit(const MacroCall& c) { return Code(EditStamp(c.card) ? kDone : kUnchanged); }
template <bool Full>
MacroAnswer NoteView(const MacroCall& c) {
    return Done(Size(c.card, Full));
}

// 1155 "cdtss": the defaults, then what the caller gave; no event.
MacroAnswer NoteStampInsert(const MacroCall& c) {
    HWND note = ActiveNote(c.card);
    notes::NoteBuffer* b = note ? NoteWindowBuffer(note) : nullptr;
    notes::NoteStampValues v;
    // The defaults are fetched even when the caller gives all four values, so a card whose record
    // cannot be locked fails in any case.
    if (!b || !NoteStampDefaults(c.card, v)) return Code(kFailed);
    if (b->read_only || notes::NoteBufferCaretProtected(*b)) return Code(kFailed);
    // Each default doubles as the fallback for its argument: a call that gives only a date keeps
    // the present time, the current user and the name from the card.
    v.date = c.Int(1, v.date);
    v.time = static_cast<int16_t>(c.Int(2, v.time));
    // Given texts are cut to the stamp's limits.
    v.user = c.Text(3, v.user).substr(0, notes::kStampUserMax);
    v.name = c.Text(4, v.name).substr(0, notes::kStampNameMax);
    notes::NoteBufferInsertStamp(*b, v);
    NoteWindowUpdate(note);
    return Code(kDone);
}

template <int (*Worker)(HWND)>
MacroAnswer OnNoteFn(const MacroCall& c) {
    return Done(OnNote<Worker>(c.card));
}
MacroAnswer NoteRead(const MacroCall& c) { return Done(ReadFile(c.card, c.Text(1, ""))); }
// Left-out arguments mean no question, scope 0 and stamps included.
MacroAnswer NoteWrite(const MacroCall& c) {
    return Done(WriteFile(c.card, c.Text(1, ""), c.Int(2, 0) != 0, c.Int(3, 0), c.Int(4, 1) != 0));
}
MacroAnswer NotePrint(const MacroCall& c) { return Done(Print(c.card, c.Int(1, 0) != 0, c.Int(2, 0), c.Int(3, 1) != 0)); }
template <bool Replacing>
MacroAnswer NoteSearch(const MacroCall& c) {
    std::string find, replace;
    // Both strings are declared outside the call because Given returns pointers into them. For a
    // plain search the replacement is null, and the kept one stays untouched.
    if (!Search(c.card, Given(c, 1, find), Replacing ? Given(c, 2, replace) : nullptr, Replacing)) return Code(kFailed);
    // Registered only after the dialog has opened, so a failed start leaves no call waiting.
    // EndRun sends the answer when the run is over, whether through Close, a search without a
    // match or the note window going.
    NoteFindWaitForEnd(MacroCallId());
    return Later();
}
// Like NoteSearch: the call is registered only once the spelling run has started, and its answer
// follows later.
MacroAnswer NoteSpell(const MacroCall& c) {
    if (!Spell(c.card, c.Int(1, 0) != 0, c.Int(2, 0))) return Code(kFailed);
    NoteSpellWaitForEnd(MacroCallId());
    return Later();
}
// Answers with a number instead of a done or failed code; only a missing note window gives
// kFailed.
MacroAnswer NoteWords(const MacroCall& c) {
    HWND note = ActiveNote(c.card);
    if (!note) return Code(kFailed);
    MacroAnswer a;
    a.type = MacroValueType::kNumber;
    a.number = NoteCountWords(note);
    return a;
}

// The first column is also the number given to MacroRecordEvent, so a recorded event leads back to
// its function here. The letters after the name follow the argument positions the handlers read:
// in "cdtss" the c is argument 0 and the d is argument 1.
const CardMacroFunction kNoteFunctions[] = {
    {1150, "MacroOpenNotepad", "c", 0, OpenNotepad},
    {1151, "MacroCloseNotepad", "c", 0, CloseNotepad},
    {1152, "MacroGotoNotepad", "ci", 0, GotoNotepad},
    {1153, "MacroNoteText", "cs", 127, NoteText},
    {1154, "MacroNoteNewLine", "c", 0, NoteNewLine},
    {1155, "MacroNoteStampInsert", "cdtss", 22, NoteStampInsert},
    {1156, "MacroNoteStampEdit", "c", 0, NoteStampEdit},
    {1157, "MacroNoteDeleteEntry", "c", 0, NoteDeleteEntry},
    {1158, "MacroNoteSort", "c", 0, OnNoteFn<Sort>},
    {1159, "MacroNoteKeyword", "c", 0, OnNoteFn<Keyword>},
    {1160, "MacroNoteCut", "c", 0, OnNoteFn<NoteCutToClipboard>},
    {1161, "MacroNoteCopy", "c", 0, OnNoteFn<Copy>},
    {1162, "MacroNotePaste", "c", 0, OnNoteFn<NotePasteFromClipboard>},
    // File names longer than 80 characters arrive whole and are refused.
    {1163, "MacroNoteRead", "cs", MAX_PATH, NoteRead},
    {1164, "MacroNoteWrite", "cs?i?", MAX_PATH, NoteWrite},
    {1165, "MacroNotePrint", "c?i?", 0, NotePrint},
    {1166, "MacroNoteViewFull", "c", 0, NoteView<true>},
    {1167, "MacroNoteViewHalf", "c", 0, NoteView<false>},
    {1168, "MacroNoteSearch", "cs", 255, NoteSearch<false>},
    {1169, "MacroNoteSearchReplace", "css", 255, NoteSearch<true>},
    {1170, "MacroNoteSpell", "c?i", 0, NoteSpell},
    {1171, "MacroNoteWordCount", "c", 0, NoteWords},
};

// 1180-1197 "c?": the key worker of the number, the flag as Shift.
template <int N>
MacroAnswer KeyOf(const MacroCall& c) {
    // N goes to the key worker unchanged, so the macro number is itself the key number.
    return Done(Key(c.card, N, c.Int(1, 0) != 0));
}

// Expands to one row for each number, each with its own KeyOf instance: 1183 yields a row whose
// handler has 1183 built in. A handler gets only the call, so the key has to be fixed at compile
// time.
template <int... N>
struct KeyTable {
    static constexpr CardMacroFunction rows[] = {{static_cast<uint16_t>(N), "MacroNoteKey", "c?", 0, KeyOf<N>}...};
};
using NoteKeys = KeyTable<1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187, 1188, 1189, 1190, 1191, 1192, 1193,
                          1194, 1195, 1196, 1197>;

// Steps of the command table.
enum Step : int {
    // These values must agree with the command table that supplies the step. The key steps run
    // without a gap from kNoteUpStep to kNoteEndViewStep, since NoteRunCommandStep turns them into
    // key numbers by their distance from the first.
    kOpenNotepadStep = 42, kCloseNotepadStep = 43, kGotoNotepadStep = 44, kNoteTextStep = 45,
    kNoteNewLineStep = 46, kNoteStampInsertStep = 47, kNoteStampEditStep = 48,
    kNoteDeleteEntryStep = 49, kNoteSortStep = 50, kNoteKeywordStep = 51, kNoteCutStep = 52,
    kNoteCopyStep = 53, kNotePasteStep = 54, kNoteReadStep = 55, kNoteWriteStep = 56, kNotePrintStep = 57, kNoteViewFullStep = 58,
    kNoteViewHalfStep = 59, kNoteSearchStep = 60, kNoteSearchReplaceStep = 61, kNoteSpellStep = 62, kNoteUpStep = 63, kNoteEndViewStep = 78,
};

}  // namespace

// Looks through the named functions first, then the key rows. The result points into static tables
// and stays valid; null means the number belongs to neither.
const CardMacroFunction* FindNoteMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kNoteFunctions), std::end(kNoteFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    if (it != std::end(kNoteFunctions)) return &*it;
    for (const CardMacroFunction& f : NoteKeys::rows)
        if (f.number == number) return &f;
    return nullptr;
}

// An empty result means the step is not one of the notepad's, while false means it is but failed;
// callers must keep the two apart.
std::optional<bool> NoteRunCommandStep(int step, HWND frame, HWND card, const automation::ParsedCommand& p) {
    const std::string& text0 = p.values[0].text;
    // Read before the step is known, so p.values must hold at least four entries whatever p.count
    // says.
    const int32_t n0 = p.values[0].number, n1 = p.values[1].number, n2 = p.values[2].number, n3 = p.values[3].number;
    switch (step) {
    case kOpenNotepadStep: return OpenPad(frame, card);
    case kCloseNotepadStep: return ClosePad(card);
    case kGotoNotepadStep: return GotoPad(card, n0);
    case kNoteTextStep: return Text(card, text0);
    case kNoteNewLineStep: return Key(card, notes::kNoteFnReturn, false);
    // Unlike macro function 1155 this takes no values from the caller and records the event, as
    // the menu command does.
    case kNoteStampInsertStep: {
        HWND note = ActiveNote(card);
        return note && NoteStampInsertAtCaret(note, true) != 0;
    }
    case kNoteStampEditStep: return EditStamp(card);
    case kNoteDeleteEntryStep: return DeleteEntry(card);
    case kNoteSortStep: return OnNote<Sort>(card);
    case kNoteKeywordStep: return OnNote<Keyword>(card);
    case kNoteCutStep: return OnNote<NoteCutToClipboard>(card);
    case kNoteCopyStep: return OnNote<Copy>(card);
    case kNotePasteStep: return OnNote<NotePasteFromClipboard>(card);
    case kNoteReadStep: return ReadFile(card, text0);
    // An omitted last flag counts as yes, like the default of 1 in NoteWrite: with name, question
    // flag and scope given, p.count is 3 and the stamps are written.
    case kNoteWriteStep: return WriteFile(card, text0, n1 != 0, n2, p.count < 4 || n3 != 0);
    case kNotePrintStep: return Print(card, n0 != 0, n1, p.count < 3 || n2 != 0);
    // Reports success as soon as the dialog is open and does not wait for the run to end, as
    // NoteSearch does.
    case kNoteSearchStep: return Search(card, &text0, nullptr, false);
    case kNoteSearchReplaceStep: return Search(card, &text0, &p.values[1].text, true);
    case kNoteSpellStep: return Spell(card, n0 != 0, n1);
    case kNoteViewFullStep: return Size(card, true);
    case kNoteViewHalfStep: return Size(card, false);
    default: break;
    }
    // Step 63 gives kNoteFnFirstKey itself and step 65 the key two further on; the command's first
    // number acts as Shift.
    if (step >= kNoteUpStep && step <= kNoteEndViewStep) return Key(card, notes::kNoteFnFirstKey + (step - kNoteUpStep), n0 != 0);
    return std::nullopt;
}

}  // namespace contact
