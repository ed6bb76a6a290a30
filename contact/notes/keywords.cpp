// A record's keywords (see keywords.h).
#include "contact/notes/keywords.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/card/logic/textcase.h"
#include "contact/notes/keywordsres.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Adds, changes, deletes and looks up the keywords of a card's current record, for the dialog, for
// macros and for execute-string steps. Macros and steps go through KeywordAdd, KeywordChange and
// KeywordDelete, which check, write, store the history event and refresh the card in one call. The
// dialog has its own versions, which also keep the list box in step and record macro events;
// refreshing and saving wait until KeywordOpenListDialog gets control back. Texts are normalised
// by KeywordText before they are compared or stored, and Allowed is asked before a write.
constexpr int kRightAdd = 13, kRightChange = 14, kRightDelete = 15;  // second rights word
// The char[17] buffers in AskNew and KeywordAdd are this length plus a terminator, so they have to
// change with it.
constexpr size_t kKeywordChars = 16;
// The query has its own two answers, so a macro can tell "not there" (16) from a failed call (2).
constexpr uint16_t kDone = 0, kFailed = 2, kHas = 8, kHasNot = 16;
enum Step : int { kAddStep = 29, kChangeStep = 30, kDeleteStep = 31 };

// Lives on the stack of KeywordOpenListDialog, and the dialog holds only a pointer to it. The
// changed flag is how the dialog tells its opener that the record needs saving.
struct KeywordDialogBlock {
    HWND card = nullptr;
    const char* caption = nullptr;
    bool changed = false;
};

// Capitals, at most 16 characters.
std::string KeywordText(const char* text) { return ToUpperAnsi(std::string(text ? text : "").substr(0, kKeywordChars)); }

// The window is checked before anything is read from it. A read-only card refuses whatever the
// user's rights are.
bool Allowed(HWND card, int right) {
    return CardIsCardWindow(card) && CardHasRecord(card) && CardGetDatabase(card) &&
           !CardWord(card, kSlotReadOnly) && HasRight(Program().rights, 1, right);
}

// 0 stands for no record, which is also the answer when the record buffer cannot be had.
uint32_t RecordOf(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b ? static_cast<uint32_t>(b->recordAddress) : 0;
}

// The image starts zeroed, and lstrcpynA cuts a long text to fit and always terminates it.
cvndb::KeywordImage Entry(uint32_t record, const std::string& text) {
    cvndb::KeywordImage k = {};
    k.owner = static_cast<int32_t>(record);
    lstrcpynA(k.text, text.c_str(), sizeof k.text);
    return k;
}

// The entry of the id when it belongs to the record.
bool ReadOwnEntry(HDB db, uint32_t id, uint32_t record, cvndb::KeywordImage* k) {
    // The owner is compared only after a good read, because the read fills k. The check keeps an
    // id from the list from touching an entry that belongs to another record.
    return id && READ_KEYWORD(db, k, id, 0) == cvndb::kDbOk && static_cast<uint32_t>(k->owner) == record;
}

// Copies one byte less than the field holds, so even a field filled to its end gives a terminated
// string.
std::string EntryText(const cvndb::KeywordImage& k) {
    char text[sizeof k.text] = {};
    std::memcpy(text, k.text, sizeof text - 1);
    return text;
}

void Refresh(HWND card) {
    CardFillKeywordList(card);
    CardRepaintIndicators(card);
}

// --- the dialog -------------------------------------------------------------------------

KeywordDialogBlock* BlockOf(HWND dialog) {
    // Null until OnInitDialog has stored the block; a dialog can get messages before
    // WM_INITDIALOG, so the result needs a test.
    return reinterpret_cast<KeywordDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_KW_LIST); }

// LB_ERR (-1) when nothing is selected, hence the tests for a negative value.
int Selected(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCURSEL, 0, 0)); }

void UpdateButtons(HWND dialog, HWND card) {
    const int count = static_cast<int>(SendMessageA(List(dialog), LB_GETCOUNT, 0, 0));
    EnableWindow(List(dialog), count > 0);
    // For a read-only card Change and Delete keep the disabled state that OnInitDialog gives them.
    if (CardWord(card, kSlotReadOnly)) return;
    const bool selected = Selected(dialog) >= 0;
    const RightsWords& r = Program().rights;
    EnableWindow(GetDlgItem(dialog, IDC_KW_CHANGE), selected && HasRight(r, 1, kRightChange));
    EnableWindow(GetDlgItem(dialog, IDC_KW_DELETE), selected && HasRight(r, 1, kRightDelete));
}

// The id travels as item data, from which Change and Delete later find the entry. It is attached
// at the position the list box returns, since a sorted list need not add at the end.
int AddItem(HWND dialog, const std::string& text, uint32_t id) {
    const int at = static_cast<int>(SendMessageA(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (at >= 0) SendMessageA(List(dialog), LB_SETITEMDATA, at, static_cast<LPARAM>(id));
    return at;
}

// Asks with the picker until the user gives a text the record lacks (true)
// or gives up. start: the picker's starting text.
bool AskNew(HWND dialog, HWND card, UINT title, const std::string& start, std::string* out) {
    HDB db = CardGetDatabase(card);
    const uint32_t record = RecordOf(card);
    char keyword[17] = "";
    lstrcpynA(keyword, start.c_str(), sizeof keyword);
    // The buffer is kept between rounds, so after "already exists" the picker is called with the
    // last text and not with start again.
    for (;;) {
        if (!SelKeywordDialog(dialog, card, TextLoad(title), keyword) || !keyword[0]) return false;
        const std::string text = KeywordText(keyword);
        // Choosing the old keyword again counts as giving up. This test has to precede the lookup,
        // which would find the entry being changed and report it as a duplicate: with start
        // "CUSTOMER", an answer of "Customer" ends here without a message.
        if (!start.empty() && CompareNoCase(text, start) == 0) return false;
        if (!FIND_RECORDKEYWORD(db, record, text.c_str())) {
            *out = text;
            return true;
        }
        if (_MESSAGEBOXHELP(dialog, Program().helpStack, 8103, CVNMB_STYLE(CVNMB_YESNO | CVNMB_QUESTION, 0),
                            TextLoad(title), TextLoad(IDS_KW_EXISTS), text.c_str()) != IDYES)
            return false;
    }
}

// Stamps only the record buffer. KeywordOpenListDialog saves the record once the dialog has ended,
// because of the flag set here.
void Changed(KeywordDialogBlock& k) {
    if (CardRecordBuffer* b = CardLockRecord(k.card)) b->record.modified = CardStampNow();
    k.changed = true;
}

// Returns 0 when refused or given up, and 1 once a write was tried, even if it failed. OnCommand
// updates the buttons on 1.
int DialogAdd(HWND dialog, KeywordDialogBlock& k) {
    if (!Allowed(k.card, kRightAdd)) return 0;
    std::string text;
    if (!AskNew(dialog, k.card, IDS_KW_ADD, "", &text)) return 0;
    const uint32_t record = RecordOf(k.card);
    cvndb::KeywordImage e = Entry(record, text);
    if (const uint32_t id = ADD_KEYWORD(CardGetDatabase(k.card), &e)) {
        SendMessageA(List(dialog), LB_SETCURSEL, AddItem(dialog, text, id), 0);
        Changed(k);
        // 1131 is also the number of MacroAddKeyword in kFunctions, so the recorded event names
        // the function that repeats it. Change and delete pair up the same way with 1132 and 1133.
        MacroRecordEvent(1131, "*s", text.c_str());
        // The number after the record gives the kind of event: 0 for add, 1 for change, 2 for
        // delete. Only a change passes a second text.
        HistoryStoreKeywordEvent(k.card, static_cast<int32_t>(record), 0, text.c_str(), nullptr);
    }
    return 1;
}

// The entry is rewritten in place: it keeps its id, and a refused write
// leaves the old keyword as it was.
int DialogChange(HWND dialog, KeywordDialogBlock& k) {
    const int at = Selected(dialog);
    if (at < 0 || !Allowed(k.card, kRightChange)) return 0;
    HDB db = CardGetDatabase(k.card);
    const uint32_t record = RecordOf(k.card);
    const uint32_t id = static_cast<uint32_t>(SendMessageA(List(dialog), LB_GETITEMDATA, at, 0));
    cvndb::KeywordImage old = {};
    // The old text comes from the database and not from the list box, so the history event and the
    // macro name what was really stored.
    if (!ReadOwnEntry(db, id, record, &old)) return 0;
    const std::string from = EntryText(old);
    std::string to;
    if (!AskNew(dialog, k.card, IDS_KW_CHANGE, from, &to)) return 0;
    cvndb::KeywordImage e = Entry(record, to);
    if (WRITE_KEYWORD(db, id, &e) == cvndb::kDbOk) {
        // A list box cannot alter an item's text, so the item is removed and added again with the
        // same id, perhaps at another position.
        SendMessageA(List(dialog), LB_DELETESTRING, at, 0);
        SendMessageA(List(dialog), LB_SETCURSEL, AddItem(dialog, to, id), 0);
        Changed(k);
        MacroRecordEvent(1132, "*ss", from.c_str(), to.c_str());
        HistoryStoreKeywordEvent(k.card, static_cast<int32_t>(record), 1, from.c_str(), to.c_str());
    }
    return 1;
}

int DialogDelete(HWND dialog, KeywordDialogBlock& k) {
    const int at = Selected(dialog);
    if (at < 0 || !Allowed(k.card, kRightDelete)) return 0;
    HDB db = CardGetDatabase(k.card);
    const uint32_t record = RecordOf(k.card);
    const uint32_t id = static_cast<uint32_t>(SendMessageA(List(dialog), LB_GETITEMDATA, at, 0));
    cvndb::KeywordImage e = {};
    if (!ReadOwnEntry(db, id, record, &e)) return 0;
    // Copied before the deletion, because the question, the macro event and the history event all
    // need the text.
    const std::string text = EntryText(e);
    // The deletion sits behind the && and so runs only after a Yes. The list, the stamp and the
    // events follow only if it succeeds.
    if (_MESSAGEBOXHELP(dialog, Program().helpStack, 8104, CVNMB_STYLE(CVNMB_YESNO | CVNMB_QUESTION, 0),
                        TextLoad(IDS_KW_DELETE), TextLoad(IDS_KW_DELETE_ASK), text.c_str()) == IDYES &&
        DEL_KEYWORD(db, id) == cvndb::kDbOk) {
        SendMessageA(List(dialog), LB_DELETESTRING, at, 0);
        // -1 clears the selection, so UpdateButtons then disables Change and Delete until another
        // keyword is picked.
        SendMessageA(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Changed(k);
        MacroRecordEvent(1133, "*s", text.c_str());
        HistoryStoreKeywordEvent(k.card, static_cast<int32_t>(record), 2, text.c_str(), nullptr);
    }
    return 1;
}

BOOL OnInitDialog(HWND dialog, KeywordDialogBlock* k) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(k));
    HDB db = CardGetDatabase(k->card);
    const uint32_t record = RecordOf(k->card);
    cvndb::KeywordImage e = {};
    // Limits the walk so that a damaged chain that loops cannot hang the dialog. With 8 keywords
    // in the whole database the bound is 9, and at most 9 entries are listed.
    const uint32_t bound = COUNT_KEYWORDS(db) + 1;
    uint32_t n = 0;
    for (uint32_t id = FIRST_RECORDKEYWORD(db, &e, record); id && n++ < bound; id = NEXT_RECORDKEYWORD(db, &e, record, 1))
        AddItem(dialog, EntryText(e), id);
    UpdateButtons(dialog, k->card);
    // UpdateButtons returns early for a read-only card, so all three buttons are turned off here.
    const bool readOnly = CardWord(k->card, kSlotReadOnly) != 0;
    const RightsWords& r = Program().rights;
    if (readOnly || !HasRight(r, 1, kRightAdd)) EnableWindow(GetDlgItem(dialog, IDC_KW_ADD), FALSE);
    if (readOnly || !HasRight(r, 1, kRightChange)) EnableWindow(GetDlgItem(dialog, IDC_KW_CHANGE), FALSE);
    if (readOnly || !HasRight(r, 1, kRightDelete)) EnableWindow(GetDlgItem(dialog, IDC_KW_DELETE), FALSE);
    CENTRECHILDWINDOW(dialog);
    if (k->caption) SetWindowTextA(dialog, k->caption);
    SetFocus(GetDlgItem(dialog, IDC_KW_ADD));
    // FALSE tells the dialog manager that the focus was already set; TRUE would let it choose a
    // control itself.
    return FALSE;
}

void OnCommand(HWND dialog, KeywordDialogBlock& k, int id, int code) {
    // Change and Delete move the focus to Add, because UpdateButtons may just have disabled the
    // button that had it.
    auto after = [&](int result, bool focusAdd) {
        if (result == 1) UpdateButtons(dialog, k.card);
        if (focusAdd) SetFocus(GetDlgItem(dialog, IDC_KW_ADD));
    };
    switch (id) {
    case IDC_KW_ADD: after(DialogAdd(dialog, k), false); break;
    case IDC_KW_CHANGE: after(DialogChange(dialog, k), true); break;
    case IDC_KW_DELETE: after(DialogDelete(dialog, k), true); break;
    case IDC_KW_LIST:
        if (code == LBN_DBLCLK) after(DialogChange(dialog, k), true);
        else if (code == LBN_SELCHANGE) UpdateButtons(dialog, k.card);
        break;
    // 1 reports changes and 2 none; KeywordOpenListDialog turns these into its own 1 and 0.
    case IDCANCEL: EndDialog(dialog, k.changed ? 1 : 2); break;
    case IDC_KW_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 8027);
        break;
    default: break;
    }
}

// --- macro functions ------------------------------------------------------------------------

MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

// A missing text becomes "", which makes KeywordAdd open the picker. In the change and delete
// functions below, an empty text fails.
MacroAnswer AddFunction(const MacroCall& c) {
    return Code(KeywordAdd(c.frame, c.card, c.Text(1, "").c_str()) ? kDone : kFailed);
}
MacroAnswer ChangeFunction(const MacroCall& c) {
    return Code(KeywordChange(c.frame, c.card, c.Text(1, "").c_str(), c.Text(2, "").c_str()) ? kDone : kFailed);
}
MacroAnswer DeleteFunction(const MacroCall& c) {
    return Code(KeywordDelete(c.frame, c.card, c.Text(1, "").c_str()) ? kDone : kFailed);
}
// Only reads, so neither the rights nor the read-only state matter. An empty text or a card
// without a record gives kFailed, not kHasNot.
MacroAnswer HasFunction(const MacroCall& c) {
    const std::string text = KeywordText(c.Text(1, "").c_str());
    if (!CardIsCardWindow(c.card) || !CardHasRecord(c.card) || text.empty() || !CardLockRecord(c.card))
        return Code(kFailed);
    return Code(FIND_RECORDKEYWORD(CardGetDatabase(c.card), RecordOf(c.card), text.c_str()) ? kHas : kHasNot);
}

constexpr CardMacroFunction kFunctions[] = {
    {1131, "MacroAddKeyword", "cs", 16, AddFunction},
    {1132, "MacroChangeKeyword", "css", 16, ChangeFunction},
    {1133, "MacroDeleteKeyword", "cs", 16, DeleteFunction},
    {1134, "MacroHasKeyword", "cs", 16, HasFunction},
};

}  // namespace

extern "C" INT_PTR CALLBACK KEYWORDSDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    KeywordDialogBlock* k = BlockOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<KeywordDialogBlock*>(lParam));
    case WM_COMMAND:
        if (k) OnCommand(dialog, *k, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

int KeywordOpenListDialog(HWND frame, HWND card) {
    if (!CardIsCardWindow(card) || !CardHasRecord(card)) return 0;
    // Use elsewhere is tested before reserving, so that each refusal shows its own message. From a
    // successful reservation on, the way out passes CardReleaseRecord.
    if (CardIsRecordEditedElsewhere(card) || CardIsRecordTimedElsewhere(card)) {
        CardSayRecordInUse(card);
        return 0;
    }
    if (!CardReserveRecord(card)) {
        CardSayRecordLockedBy(card);
        return 0;
    }
    KeywordDialogBlock block;
    block.card = card;
    block.caption = TextLoad(IDS_KW_LIST_CAPTION);
    const INT_PTR r = RecordsDialogRun("KEYWORDS", frame, KEYWORDSDLGPROC, reinterpret_cast<LPARAM>(&block), 8027);
    // -1 is taken as a dialog that never ran, which leaves nothing to redraw.
    if (r != -1) Refresh(card);
    CardReleaseRecord(card);
    // The flag decides and not the dialog's result, so a stamp made by Changed is saved however
    // the dialog ended.
    if (block.changed) CardSaveRecord(card);
    return r == 1;
}

// The picker appears only for an empty text; a given one is used without asking. A keyword the
// record already has returns 0 and leaves everything as it was.
int KeywordAdd(HWND frame, HWND card, const char* given) {
    if (!Allowed(card, kRightAdd)) return 0;
    char keyword[17] = "";
    lstrcpynA(keyword, given ? given : "", sizeof keyword);
    if (!keyword[0] && !SelKeywordDialog(frame, card, TextLoad(IDS_KW_ADD), keyword)) return 0;
    const std::string text = KeywordText(keyword);
    HDB db = CardGetDatabase(card);
    const uint32_t record = RecordOf(card);
    // Tested again after the picker, which may come back with an empty text. Record 0 means that
    // the buffer could not be had.
    if (text.empty() || !record || FIND_RECORDKEYWORD(db, record, text.c_str())) return 0;
    cvndb::KeywordImage e = Entry(record, text);
    if (!ADD_KEYWORD(db, &e)) return 0;
    HistoryStoreKeywordEvent(card, static_cast<int32_t>(record), 0, text.c_str(), nullptr);
    Refresh(card);
    return 1;
}

int KeywordChange(HWND, HWND card, const char* oldText, const char* newText) {
    if (!Allowed(card, kRightChange)) return 0;
    const std::string from = KeywordText(oldText), to = KeywordText(newText);
    if (from.empty() || to.empty()) return 0;
    HDB db = CardGetDatabase(card);
    const uint32_t record = RecordOf(card);
    const uint32_t id = FIND_RECORDKEYWORD(db, record, from.c_str());
    // The second lookup also refuses a change to the same text: "Customer" to "CUSTOMER" gives
    // CUSTOMER twice, which is found, so the result is 0.
    if (!id || FIND_RECORDKEYWORD(db, record, to.c_str())) return 0;
    cvndb::KeywordImage e = Entry(record, to);
    // Writing under the old id replaces the entry, so a failed write leaves no second keyword
    // behind.
    if (WRITE_KEYWORD(db, id, &e) != cvndb::kDbOk) return 0;
    HistoryStoreKeywordEvent(card, static_cast<int32_t>(record), 1, from.c_str(), to.c_str());
    Refresh(card);
    return 1;
}

// Deletes without a question, unlike DialogDelete.
int KeywordDelete(HWND, HWND card, const char* given) {
    if (!Allowed(card, kRightDelete)) return 0;
    const std::string text = KeywordText(given);
    if (text.empty()) return 0;
    HDB db = CardGetDatabase(card);
    const uint32_t record = RecordOf(card);
    const uint32_t id = FIND_RECORDKEYWORD(db, record, text.c_str());
    if (!id || DEL_KEYWORD(db, id) != cvndb::kDbOk) return 0;
    HistoryStoreKeywordEvent(card, static_cast<int32_t>(record), 2, text.c_str(), nullptr);
    Refresh(card);
    return 1;
}

// The result points into the constant table, so it stays valid and the caller must not free it.
const CardMacroFunction* FindKeywordMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it == std::end(kFunctions) ? nullptr : &*it;
}

// An empty optional means that the step is not a keyword step, while false means that it was one
// and failed. texts needs two entries for a change and one for an add or delete.
std::optional<bool> KeywordRunCommandStep(int step, HWND frame, HWND card, const std::string* texts) {
    switch (step) {
    case kAddStep: return KeywordAdd(frame, card, texts[0].c_str()) == 1;
    case kChangeStep: return KeywordChange(frame, card, texts[0].c_str(), texts[1].c_str()) == 1;
    case kDeleteStep: return KeywordDelete(frame, card, texts[0].c_str()) == 1;
    default: return std::nullopt;
    }
}

}  // namespace contact
