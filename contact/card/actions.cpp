// The action state of a card, the start and stop workers, the Action
// history event, the note line and the action list item (see actions.h).
#include "contact/card/actions.h"

#include <cstring>
#include <vector>

#include "common/textload.h"
#include "contact/card/actionsres.h"
#include "contact/card/card.h"
#include "contact/card/frameutil.h"
#include "contact/card/history.h"
#include "contact/card/logic/actions.h"
#include "contact/card/logic/menurules.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/notes/logic/notestore.h"
#include "contact/notes/notes.h"
#include "controls/cvnctl_actiontimer.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// The same right (word 0, bit 13) that MayReset asks for before the time to date is reset.
constexpr int kRightModifyWord = 0, kRightModifyBit = 13;
// The action options in the definition of field 37 (16-bit words).
constexpr int kActionOptionsField = 37;
constexpr size_t kOptionInsertNote = 6, kOptionNotepad = 10;

int Level(HWND card) { return static_cast<int>(CardWord(card, kSlotLevel)); }

void Refuse() { MessageBeep(static_cast<UINT>(-1)); }

void Notice(HWND card, UINT text, DWORD help) {
    MessageBeep(static_cast<UINT>(-1));
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    _MESSAGEBOXHELP(card, Program().helpStack, help, CVNMB_OK | CVNMB_NOTICE, TextLoad(IDS_MESSAGE), "%s",
                    TextLoad(text));
}

// Whether the database inserts actions into a notepad, and which.
bool NoteOptions(HWND card, int* notepad) {
    // Both options are read while the header is locked, since extra points into it. Without a
    // header the answer is false and *notepad keeps the caller's value.
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) return false;
    const uint8_t* extra = h->config.fields[kActionOptionsField].extra;
    const bool on = codec::get_u16(extra, kOptionInsertNote) != 0;
    *notepad = codec::get_u16(extra, kOptionNotepad);
    CardUnlockHeader(card);
    return on;
}

// The index is used unchecked, so the caller must have tested it against cvndb::kNotepads, as
// ActionAppendNote does.
uint16_t NotepadFlags(HWND card, int notepad) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    uint16_t flags = h ? h->config.notepads[notepad].flags : 0;
    CardUnlockHeader(card);
    return flags;
}

// Combo boxes and list boxes use different message numbers for the same questions, so combo must
// match the real control. An entry whose length query fails (negative) is skipped.
std::vector<std::string> ControlTexts(HWND control, bool combo) {
    std::vector<std::string> texts;
    const int n = static_cast<int>(SendMessageA(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const int length = static_cast<int>(SendMessageA(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0));
        if (length < 0) continue;
        // One byte more than the length, for the NUL the control writes: a text of 3 characters
        // gets a buffer of 4 and is then cut back to 3.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(control, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(strnlen(text.c_str(), text.size()));
        texts.push_back(text.substr(0, kActionTextMax));
    }
    return texts;
}

// Answers 0 without a database or when the list block cannot be built; in both cases nothing is
// written.
uint32_t WriteList(HWND card, const std::vector<std::string>& texts, uint32_t position) {
    std::vector<uint8_t> bytes;
    HDB db = CardGetDatabase(card);
    if (!db || !ActionListBuild(texts, &bytes)) return 0;
    return WRITE_DBITEM(db, position, kActionListItem, bytes.size(), bytes.data());
}

}  // namespace

// --- state ---------------------------------------------------------------------

bool ActionIsRunning(HWND card) { return CardIsCardWindow(card) && CardWord(card, kSlotActionRunning) != 0; }
bool ActionIsStoppable(HWND card) { return ActionIsRunning(card) && Level(card) != 0; }

// The control's handle is kept in a card slot and can be null, so the callers below test it before
// they send a message.
HWND ActionTimerWindow(HWND card) {
    return CardIsCardWindow(card) ? reinterpret_cast<HWND>(CardWord(card, kSlotActionTimer)) : nullptr;
}

uint32_t ActionTimerElapsed(HWND card) {
    HWND timer = ActionTimerWindow(card);
    return timer ? static_cast<uint32_t>(SendMessageA(timer, ACT_GETELAPSED, 0, 0)) : 0;
}

std::string ActionGetText(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b ? std::string(b->actionText, strnlen(b->actionText, kActionTextMax)) : std::string();
}

void ActionSetText(HWND card, const std::string& text) {
    if (CardRecordBuffer* b = CardLockRecord(card)) {
        // Copying stops at the first NUL or at the limit. The NUL goes to index n, so the buffer
        // needs room for kActionTextMax + 1 bytes: 300 characters become 255, with the NUL at
        // index 255.
        const size_t n = std::min(strnlen(text.c_str(), text.size()), kActionTextMax);
        std::memcpy(b->actionText, text.data(), n);
        b->actionText[n] = 0;
    }
}

int32_t ActionGetElapsed(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b ? b->actionElapsed : 0;
}

void ActionSetElapsed(HWND card, int32_t ms) {
    if (CardRecordBuffer* b = CardLockRecord(card)) b->actionElapsed = ms;
}

void ActionSetNotes(HWND card, const char* notes, size_t length) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return;
    b->actionNotes.clear();
    if (notes && length) {
        b->actionNotes.assign(notes, notes + length);
        // The last byte is overwritten with the NUL, which is why length has to count it: "abc"
        // with length 4 is kept whole, with length 3 it would become "ab". ActionGetNotes and
        // ActionAppendNote rely on this NUL.
        b->actionNotes.back() = 0;
    }
}

int ActionNotesLength(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && !b->actionNotes.empty() ? static_cast<int>(b->actionNotes.size()) : -1;
}

std::string ActionGetNotes(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && !b->actionNotes.empty() ? std::string(b->actionNotes.data()) : std::string();
}

void ActionFreeNotes(HWND card) { ActionSetNotes(card, nullptr, 0); }

// Expects the record to be reserved already, through ActionMayStart. The stored elapsed time goes
// back to 0 so that the last action's time does not carry over.
void ActionTimerStart(HWND card) {
    SetCardWord(card, kSlotActionRunning, 1);
    if (HWND timer = ActionTimerWindow(card)) SendMessageA(timer, ACT_START, 0, 0);
    ActionSetElapsed(card, 0);
}

// Leaves the stored elapsed time alone, because the stop dialog builds the history event and the
// note from it after this call.
void ActionTimerStop(HWND card) {
    SetCardWord(card, kSlotActionRunning, 0);
    if (HWND timer = ActionTimerWindow(card)) SendMessageA(timer, ACT_STOP, 0, 0);
}

// --- workers -------------------------------------------------------------------

bool ActionMayStart(HWND card) {
    if (!CardIsCardWindow(card)) return false;
    if (!HasRight(Program().rights, kRightModifyWord, kRightModifyBit)) return false;
    // These tests come before the claim, so a refusal here leaves no reservation to undo.
    if (CardWord(card, kSlotReadOnly) != 0 || Level(card) == 0 || ActionIsRunning(card) || !CardHasRecord(card))
        return false;
    // The claim is last. On true the caller owns the reservation and must either start the timer,
    // which keeps it until the stop, or call CardReleaseRecord.
    return CardClaimRecord(card);
}

int ActionStart(HWND card) {
    if (!CardIsCardWindow(card)) return 0;
    // Tested apart from ActionMayStart, which would refuse too but without telling the user why.
    if (ActionIsRunning(card)) {
        Notice(card, IDS_ACT_RUNNING, 8406);
        return 0;
    }
    if (!ActionMayStart(card)) {
        Refuse();
        return 0;
    }
    // The reservation passes to the dialog, which releases it on cancel, after an immediate
    // action, or when it cannot be opened.
    return ActionRunDialog(card, 1);
}

int ActionStop(HWND card) {
    if (!CardIsCardWindow(card)) return 0;
    if (!ActionIsRunning(card)) {
        Notice(card, IDS_ACT_NOTRUNNING, 8407);
        return 0;
    }
    if (Level(card) == 0) {
        Refuse();
        return 0;
    }
    return ActionRunDialog(card, 2);
}

// True when nothing was running or the stop went through. False means the user cancelled or the
// stop was refused, and the action still runs.
bool ActionStopIfRunning(HWND card) { return !ActionIsRunning(card) || ActionStop(card) != 0; }

// Does not touch the running flag or the reservation, so a running action stays running and is
// counted from the reset on.
int ActionTimerReset(HWND card) {
    if (!CardIsCardWindow(card) || !CardLockRecord(card)) return 0;
    if (HWND timer = ActionTimerWindow(card)) SendMessageA(timer, ACT_RESET, 0, 0);
    ActionSetElapsed(card, 0);
    return 1;
}

// Clicks that do not fit the state are dropped without the messages ActionStart and ActionStop
// would show. Codes not handled here answer 1.
LRESULT ActionButtonNotify(HWND card, int code) {
    switch (code) {
    case ACTN_CLICKSTART:
        // The record is reserved once, here: a cancelled dialog releases it.
        if (!ActionIsRunning(card) && ActionMayStart(card)) return ActionRunDialog(card, 1);
        return 0;
    // ActionIsStoppable covers both refusals in ActionStop, so that call goes straight to the
    // dialog.
    case ACTN_CLICKSTOP: return ActionIsStoppable(card) ? ActionStop(card) : 0;
    case ACTN_HOVER: FrameSetStatusText(CardGetFrame(card), TextLoad(IDS_HINT_ACTION)); return 0;
    default: return 1;
    }
}

// Text, notes, elapsed time and both sums are read from the card's record buffer, so callers must
// set them first. Date, time and user come from a fresh event block.
int ActionStoreHistoryEvent(HWND card) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    const uint16_t mask = h ? h->config.history_mask : 0xFFFF;
    CardUnlockHeader(card);
    // Only the null test of h and the copied mask are used here, as the header is already
    // unlocked.
    if (!h || !HistoryKindKept(mask, kHistoryAction)) return 0;
    std::unique_ptr<HistoryEventBlock> head = HistoryNewEvent(card);
    CardRecordBuffer* b = CardLockRecord(card);
    if (!head || !b) return 0;
    ActionEventValues v;
    v.record = b->recordAddress;
    v.contact = b->contactAddress;
    v.date = head->date();
    v.time = head->time();
    v.user = head->user();
    v.text = ActionGetText(card);
    v.elapsed = b->actionElapsed;
    v.toDate = b->record.action_to_date;
    v.total = b->record.action_total;
    v.notes = b->actionNotes;
    const std::vector<uint8_t> event = ActionEventBuild(v);
    HISTORYEVENT(card, event.data());
    CardSaveRecord(card);
    return 1;
}

// Needs the note option switched on and a record with an address. The line is built from the
// record buffer, so text, notes and times must be in place before the call.
int ActionAppendNote(HWND card, bool withTimes) {
    int notepad = 0;
    // The range test protects two array accesses with this index: the notepad flags in the header
    // and the notepad heads in the record.
    if (!NoteOptions(card, &notepad) || notepad < 0 || notepad >= cvndb::kNotepads) return 0;
    CardRecordBuffer* rb = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    if (!rb || !db || rb->recordAddress == 0) return 0;
    const uint16_t flags = NotepadFlags(card, notepad);
    char page[MAX_PATH] = "";
    if (!CVNTEMPFILENAME(page)) return 0;
    std::unique_ptr<notes::NoteBuffer> b =
        notes::NoteBufferOpen(db, static_cast<uint32_t>(rb->recordAddress), rb->record, notepad,
                              !(flags & notes::kPadOpenAtStart), nullptr, Program().rights[1], page);
    if (!b) return 0;
    b->oem_to_ansi = Program().oemToAnsi;
    b->ansi_to_oem = Program().ansiToOem;
    b->insert_mode = true;
    if (!(flags & notes::kPadNoOpeningStamp)) {
        // Starts a new line unless the caret is at the start of the text or just after a line end.
        // After "abc" a line break goes in first; the test for caret > 0 comes first because index
        // -1 would lie before the text.
        if (b->caret > 0 && !notes::IsLineEnd(b->text[b->caret - 1])) notes::NoteBufferInsertText(*b, "\n");
        notes::NoteStampValues stamp;
        if (NoteStampDefaults(card, stamp)) notes::NoteBufferInsertStamp(*b, stamp);
        notes::NoteBufferInsertText(*b, "\n");
    }
    notes::NoteBufferInsertText(*b, (ActionGetText(card) + "\n").c_str());
    // Three lines in fixed order: elapsed, to date, total. An immediate action has no timed span
    // and passes false.
    if (withTimes) {
        for (int32_t t : {rb->actionElapsed, rb->record.action_to_date, rb->record.action_total})
            notes::NoteBufferInsertText(*b, (ActionFormatTime(t) + "\n").c_str());
    }
    if (!rb->actionNotes.empty()) {
        notes::NoteBufferInsertText(*b, rb->actionNotes.data());
        notes::NoteBufferInsertText(*b, "\n");
    }
    // The buffer is handed over here and b is empty afterwards. When saving fails, the record
    // keeps its old notepad head.
    const notes::NoteClosed closed = notes::NoteBufferClose(std::move(b), true);
    if (!closed.saved) return 0;
    // The record must take the head that closing returned and be saved with it, otherwise it would
    // go on pointing to the previous one.
    rb->record.notepad[notepad] = closed.head;
    CardSaveRecord(card);
    return 1;
}

// Blocks until the dialog ends, so param may point to a local of the caller. DialogBoxParamA gives
// -1 when the dialog cannot be created, which callers must tell from an end code. The help context
// is popped on that path as well.
INT_PTR ActionDialogRun(const char* name, HWND parent, DLGPROC proc, LPARAM param, DWORD help) {
    HANDLE stack = Program().helpStack;
    if (stack) PUSHHELPCONTEXT(stack, help);
    INT_PTR r = DialogBoxParamA(Program().instance, name, parent, proc, param);
    if (stack) POPHELPCONTEXT(stack);
    return r;
}

// --- the action list --------------------------------------------------------------

uint32_t ActionListLoad(HWND card, HWND control, const char* select, bool combo) {
    HDB db = CardGetDatabase(card);
    std::vector<uint8_t> block(kActionListMax, 0);
    size_t length = 0;
    uint32_t position = db ? READ_DBITEM(db, kActionListItem, block.size(), &length, block.data()) : 0;
    SendMessageA(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    // The reported length is capped at the buffer size, so the parser stays inside the block.
    std::vector<std::string> texts = length > 0 ? ActionListParse(block.data(), std::min(length, block.size()))
                                                : std::vector<std::string>();
    const bool defaults = texts.empty();
    if (defaults)
        for (UINT id = IDS_ACT_DEFAULT1; id < IDS_ACT_DEFAULT1 + 4; ++id) texts.push_back(TextLoad(id));
    for (const std::string& t : texts)
        SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    // ActionListSave reads the texts back out of the control, so this has to follow the filling
    // loop. If the write fails, the old position is kept.
    if (defaults) {
        if (uint32_t written = ActionListSave(card, control, position)) position = written;
    }
    // Select applies to combo boxes. A text that is not found in the list goes into the edit
    // field, so an action text typed by hand is not lost.
    if (combo) {
        if (select && *select) {
            const LRESULT found = SendMessageA(control, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(select));
            if (found != CB_ERR)
                SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
            else
                SetWindowTextA(control, select);
        } else {
            SendMessageA(control, CB_SETCURSEL, 0, 0);
        }
    }
    return position;
}

uint32_t ActionListSave(HWND card, HWND list, uint32_t position) {
    // The window class decides which message set ControlTexts uses; a class other than ComboBox is
    // read as a list box.
    char cls[16] = "";
    GetClassNameA(list, cls, sizeof cls);
    return WriteList(card, ControlTexts(list, lstrcmpiA(cls, "ComboBox") == 0), position);
}

}  // namespace contact
