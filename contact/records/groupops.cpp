// The group operations of a card: public and user tags, keywords, delete,
// count and notes over the records its selection criteria name, from the
// menu (with the selection dialog and the pickers), macro functions
// 1300-1314 and execute strings. Each follows one frame: the rights test,
// the selection, the progress window with Cancel (what is done stays
// done), the walk (logic/groupwalk.h) and the events for the recorder.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/bookmarks.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/card/resource.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/textcase.h"
#include "contact/notes/logic/notestore.h"
#include "contact/records/group.h"
#include "contact/records/groupres.h"
#include "contact/records/logic/groupwalk.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/records.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Done, Number and the two value functions put these in a macro answer's code, while the runners
// themselves speak plain 1 and 0.
constexpr uint16_t kDone = 0, kFailed = 2, kStarted = 4;
// Bits for the selection dialog, joined with or: public tag runs pass 1 | 2 = 3, user tag runs 1 |
// 4 = 5, the others just 1.
constexpr int kNoSortOrder = 1, kNoTagged = 2, kNoUserTagged = 4;

// A place in the program's rights table. A negative word means that no right is needed.
struct Right {
    int word, bit;
};
// With kNoRight, Begin skips the read-only test along with the rights test, so counting also works
// on a read-only card.
constexpr Right kTagRight = {0, 15}, kDeleteRight = {0, 14}, kAddRight = {1, 13}, kChangeRight = {1, 14},
                kRemoveRight = {1, 15}, kNotesRight = {1, 7}, kNoRight = {-1, 0};

// The text resource is itself the format string, so it must hold exactly one conversion, and that
// for a long.
std::string Formatted(UINT id, long value) {
    char text[256];
    wsprintfA(text, TextLoad(id), value);
    return text;
}

// One run of the common frame over a card.
class GroupRun {
public:
    // For a window that is not a card the frame stays null; Begin tests the card first and refuses
    // before the frame is used.
    explicit GroupRun(HWND card) : card_(card), frame_(CardIsCardWindow(card) ? CardGetFrame(card) : nullptr) {}
    // Lets a runner return at any point after OpenProgress and still get the progress window
    // closed and the cursor put back.
    ~GroupRun() { CloseProgress(); }
    // A copy would close the same progress window and restore the cursor a second time.
    GroupRun(const GroupRun&) = delete;
    GroupRun& operator=(const GroupRun&) = delete;

    // The rights test, the buffer and, with ask, the selection dialog.
    bool Begin(Right right, bool ask, UINT title, int flags) {
        // One operation at a time: a command that reaches the frame while a
        // walk polls its progress window is refused.
        if (!CardIsCardWindow(card_) || !CardGetDatabase(card_) || ProgressWindowOf(frame_)) return false;
        if (right.word >= 0 &&
            (CardWord(card_, kSlotReadOnly) || !HasRight(Program().rights, right.word, right.bit)))
            return false;
        // Criteria and Scope read through this buffer without a null test, so they may be called
        // only after Begin has returned true.
        buffer_ = CardLockRecord(card_);
        if (!buffer_ || !CardIsViewMode(card_)) return false;
        // The dialog gets the very criteria bytes that Scope later hands to the walk. Without ask
        // the criteria already in the card's buffer are used as they stand.
        return !ask || RecSelRunDialog(frame_, card_, TextLoad(title), Criteria(), flags) == 1;
    }
    // Call this before Hooks, which copies progressText_ into its scanned hook. When the window
    // can't be opened the wait cursor stays until CloseProgress, which the destructor runs at the
    // latest.
    bool OpenProgress(UINT progressText) {
        progressText_ = progressText;
        cursor_ = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        progress_ = ProgressOpen(frame_, TRUE) != nullptr;
        if (progress_) ProgressShow(frame_, TRUE);
        return progress_;
    }
    // Can be called more than once: both members are reset, so after an early call, made to clear
    // the way for a message box, the destructor finds nothing left to do.
    void CloseProgress() {
        if (progress_) ProgressClose(frame_);
        progress_ = false;
        if (cursor_) SetCursor(cursor_);
        cursor_ = nullptr;
    }
    uint8_t* Criteria() { return CardCriteria(*buffer_); }
    void RecordSelection() { RecSelRecordEvents(Criteria()); }
    // The scope holds a pointer into the card's buffer, not a copy of the criteria. The user tag
    // is filled in for every walk, and GroupToggleUserTagWalk gets the user's name by this way
    // alone.
    GroupScope Scope() {
        GroupScope s;
        s.criteria = Criteria();
        s.ctx.db = CardGetDatabase(card_);
        s.ctx.userTag = FrameFormatUserName();
        s.current = static_cast<uint32_t>(buffer_->recordAddress);
        return s;
    }
    // The hooks capture copies of the handles and the text id rather than this, so they don't
    // depend on the GroupRun object itself. Those that report a change name the record by its
    // address in r.
    GroupHooks Hooks() {
        GroupHooks h;
        HWND card = card_, frame = frame_;
        HDB db = CardGetDatabase(card);
        const UINT text = progressText_;
        h.poll = [frame] { return ProgressPoll(frame) != 0; };
        h.scanned = [frame, text](int32_t n) { ProgressSetText(frame, Formatted(text, n).c_str()); };
        h.tagLogged = [card](uint32_t r, int change) { HistoryLogTag(card, static_cast<int32_t>(r), change); };
        h.keywordLogged = [card](uint32_t r, int sub, const std::string& a, const std::string& b) {
            HistoryStoreKeywordEvent(card, static_cast<int32_t>(r), sub, a.c_str(), b.c_str());
        };
        // The walk can change many records, but the keyword list and indicators need filling again
        // only if the card shows this one.
        h.keywordsChanged = [card](uint32_t r) {
            if (!CardShowsRecord(card, static_cast<int32_t>(r), 0)) return;
            CardFillKeywordList(card);
            CardRepaintIndicators(card);
        };
        // The broadcast passes the address of a local, so a receiver must be done with it when its
        // message handler returns.
        h.tagWritten = [card, frame, db](uint32_t r, uint16_t tag) {
            SyncTag t{db, static_cast<int32_t>(r), tag};
            CardBroadcast(frame, nullptr, kCardPublicTagChanged, reinterpret_cast<WPARAM>(card),
                          reinterpret_cast<LPARAM>(&t));
        };
        // Other windows hear of the deletion only after the database has confirmed it; on failure
        // nothing is sent and the walk gets false.
        h.remove = [card, frame, db](uint32_t r) {
            if (!DbDeleteRecord(db, r)) return false;
            SyncRecord gone{db, static_cast<int32_t>(r)};
            CardBroadcast(frame, nullptr, kCardRecordDeleted, reinterpret_cast<WPARAM>(card),
                          reinterpret_cast<LPARAM>(&gone));
            return true;
        };
        return h;
    }
    HWND card() const { return card_; }
    HWND frame() const { return frame_; }
    // The frame's counts of the last group operation.
    void KeepCounts(int32_t records, int32_t contacts) {
        // Without a frame state the counts are dropped silently, which does not make the operation
        // fail.
        if (FrameState* f = GetFrameState(frame_)) {
            f->groupRecords = records;
            f->groupContacts = contacts;
        }
    }

private:
    HWND card_;
    HWND frame_;
    // Null until Begin has locked the record.
    CardRecordBuffer* buffer_ = nullptr;
    UINT progressText_ = 0;
    // The cursor to put back; null when no wait cursor is set, or when there was none before it.
    HCURSOR cursor_ = nullptr;
    bool progress_ = false;
};

// --- tags ---------------------------------------------------------------------------------

struct TagKind {
    // What tells the three public tag operations apart: the walk's mode, the texts and the number
    // of the event for the recorder.
    GroupTagKind kind;
    UINT title, progress;
    int event;
};
// The order is fixed: TagRun indexes the table with kind, and the macro templates and the exported
// functions pass 0, 1 and 2 as literals.
constexpr TagKind kTagKinds[] = {
    {GroupTagKind::kTag, IDS_GR_TAG_TITLE, IDS_GR_TAG_PROGRESS, 1300},
    {GroupTagKind::kUntag, IDS_GR_UNTAG_TITLE, IDS_GR_UNTAG_PROGRESS, 1301},
    {GroupTagKind::kInvert, IDS_GR_INVERT_TITLE, IDS_GR_INVERT_PROGRESS, 1302},
};

// kind must be 0 to 2, as it indexes the table unchecked. A progress window that fails to open
// does not return early here: the walk is skipped, but the events are recorded, the position is
// restored and the result is 0.
int TagRun(HWND card, int kind, bool ask) {
    const TagKind& k = kTagKinds[kind];
    GroupRun run(card);
    if (!run.Begin(kTagRight, ask, k.title, kNoSortOrder | kNoTagged)) return 0;
    // The position is saved before the walk and restored after it, so the card is refreshed at the
    // record the user started from.
    CardSavePosition(card);
    GroupOutcome o;
    if (run.OpenProgress(k.progress)) o = GroupTagRun(run.Scope(), k.kind, run.Hooks());
    else o.ok = false;
    run.RecordSelection();
    MacroRecordEvent(k.event, "*");
    CardRestorePosition(card);
    CardRefreshRecord(card);
    return o.ok ? 1 : 0;
}

// --- keywords and user tags -----------------------------------------------------------------

bool Pick(HWND card, UINT title, const std::string& start, std::string* out) {
    // Room for 16 characters and the terminator. lstrcpynA cuts a longer start text to 16 and
    // always ends it with a null.
    char keyword[17] = "";
    lstrcpynA(keyword, start.c_str(), sizeof keyword);
    if (!SelKeywordDialog(CardGetFrame(card), card, TextLoad(title), keyword) || !keyword[0]) return false;
    *out = GroupKeywordText(keyword);
    // The dialog's text can come out of GroupKeywordText empty, and that counts as no choice. By
    // then out has been overwritten, so callers must give up on false.
    return !out->empty();
}

// A null or empty keyword brings up the picker if ask is set and fails the run if not. Menu
// commands rely on the first, macro calls get the second.
int KeywordAddRun(HWND card, bool ask, const char* given) {
    GroupRun run(card);
    if (!run.Begin(kAddRight, ask, IDS_GR_KWADD_TITLE, kNoSortOrder)) return 0;
    std::string keyword = GroupKeywordText(given ? given : "");
    if (keyword.empty() && (!ask || !Pick(card, IDS_GR_KWADD_PICK, "", &keyword))) return 0;
    // The events are recorded before the progress window opens, so the recorder has them even if
    // that fails or the walk is cancelled.
    run.RecordSelection();
    MacroRecordEvent(1306, "*s", keyword.c_str());
    if (!run.OpenProgress(IDS_GR_KWADD_PROGRESS)) return 0;
    return GroupAddKeywordWalk(run.Scope(), keyword, false, run.Hooks()).ok ? 1 : 0;
}

// Serves both change and delete. For a delete, to stays out of the tests and the event and reaches
// the walk as the empty string its caller's null became.
int KeywordChangeRun(HWND card, GroupKeywordOp op, bool ask, const char* givenOld, const char* givenNew) {
    const bool change = op == GroupKeywordOp::kChange;
    GroupRun run(card);
    if (!run.Begin(change ? kChangeRight : kRemoveRight, ask, change ? IDS_GR_KWCHG_TITLE : IDS_GR_KWDEL_TITLE,
                   kNoSortOrder))
        return 0;
    std::string from = GroupKeywordText(givenOld ? givenOld : "");
    std::string to = GroupKeywordText(givenNew ? givenNew : "");
    if (from.empty() && (!ask || !Pick(card, change ? IDS_GR_KWCHG_FROM : IDS_GR_KWDEL_PICK, "", &from))) return 0;
    // The second picker starts from the old keyword, so a small correction needs no retyping.
    if (change && to.empty() && (!ask || !Pick(card, IDS_GR_KWCHG_TO, from, &to))) return 0;
    // If CompareNoCase finds the keywords equal there is nothing to change, and the run ends with
    // 0 before any event is recorded.
    if (change && CompareNoCase(from, to) == 0) return 0;
    run.RecordSelection();
    if (change) MacroRecordEvent(1307, "*ss", from.c_str(), to.c_str());
    else MacroRecordEvent(1308, "*s", from.c_str());
    if (!run.OpenProgress(change ? IDS_GR_KWCHG_PROGRESS : IDS_GR_KWDEL_PROGRESS)) return 0;
    return GroupKeywordWalk(run.Scope(), from, to, op, false, run.Hooks()).ok ? 1 : 0;
}

// kind 0 tag, 1 untag, 2 invert.
int UserTagRun(HWND card, int kind, bool ask) {
    static constexpr UINT kTitles[] = {IDS_GR_UTAG_TITLE, IDS_GR_UUNTAG_TITLE, IDS_GR_UINVERT_TITLE};
    static constexpr UINT kProgress[] = {IDS_GR_UTAG_PROGRESS, IDS_GR_UUNTAG_PROGRESS, IDS_GR_UINVERT_PROGRESS};
    GroupRun run(card);
    if (!run.Begin(kTagRight, ask, kTitles[kind], kNoSortOrder | kNoUserTagged)) return 0;
    const std::string user = FrameFormatUserName();
    // Without a user name there is no keyword to set or remove, so the run stops before it records
    // anything.
    if (user.empty()) return 0;
    run.RecordSelection();
    // The event number follows from kind: 1303 + 1 = 1304 for untag, which is that operation's
    // entry in kFunctions.
    MacroRecordEvent(1303 + kind, "*");
    if (!run.OpenProgress(kProgress[kind])) return 0;
    GroupOutcome o;
    switch (kind) {
    case 0: o = GroupAddKeywordWalk(run.Scope(), user, true, run.Hooks()); break;
    case 1: o = GroupKeywordWalk(run.Scope(), user, "", GroupKeywordOp::kDelete, true, run.Hooks()); break;
    default: o = GroupToggleUserTagWalk(run.Scope(), run.Hooks()); break;
    }
    // Done whatever the outcome, since a cancelled walk may already have changed the record on
    // show.
    CardRepaintIndicators(card);
    return o.ok ? 1 : 0;
}

// --- delete and count -------------------------------------------------------------------------

int DeleteRun(HWND card, bool ask) {
    // Returns 1 once the walk has run, even if it was cancelled or deleted nothing; how many
    // records went is in the frame's counts.
    GroupRun run(card);
    if (!run.Begin(kDeleteRight, ask, IDS_GR_DELETE_TITLE, kNoSortOrder)) return 0;
    // This question comes after the selection dialog and only with ask, so a macro or execute
    // string deletes without it.
    if (ask && _MESSAGEBOXHELP(run.frame(), Program().helpStack, 8124,
                               CVNMB_STYLE(CVNMB_YESNO | CVNMB_NOTICE, 0), TextLoad(IDS_GR_DELETE_CAPTION),
                               TextLoad(IDS_GR_DELETE_ASK)) != IDYES) {
        CardRefreshRecord(card);
        return 0;
    }
    CardSavePosition(card);
    if (!run.OpenProgress(IDS_GR_DELETE_PROGRESS)) return 0;
    const GroupOutcome o = GroupDeleteWalk(run.Scope(), run.Hooks());
    // Closed here and not left to the destructor, so that the message box does not come up under a
    // wait cursor and beside a finished progress window.
    run.CloseProgress();
    // A cancelled run shows no total, but its counts are kept and its event is recorded all the
    // same.
    if (ask && !o.cancelled)
        _MESSAGEBOXHELP(run.frame(), nullptr, 0, CVNMB_STYLE(CVNMB_OK | CVNMB_NOTICE, 0),
                        TextLoad(IDS_GR_DELETE_DONE_CAPTION), TextLoad(IDS_GR_DELETE_DONE), static_cast<long>(o.changed));
    run.KeepCounts(o.changed, 0);
    CardRestorePosition(card);
    CardRefreshRecord(card);
    run.RecordSelection();
    MacroRecordEvent(1310, "*");
    return 1;
}

int CountRun(HWND card, bool ask, int32_t* count) {
    GroupRun run(card);
    if (!run.Begin(kNoRight, ask, IDS_GR_COUNT_TITLE, kNoSortOrder)) return 0;
    if (!run.OpenProgress(IDS_GR_COUNT_PROGRESS)) return 0;
    // For this walk o.changed carries the number of records and o.contacts that of their contacts;
    // nothing is written.
    const GroupOutcome o = GroupCountWalk(run.Scope(), run.Hooks());
    run.CloseProgress();
    if (ask && !o.cancelled)
        _MESSAGEBOXHELP(run.frame(), Program().helpStack, 8131, CVNMB_STYLE(CVNMB_OK | CVNMB_NOTICE, 0),
                        TextLoad(IDS_GR_COUNT_TITLE), TextLoad(IDS_GR_COUNT_DONE), static_cast<long>(o.changed),
                        static_cast<long>(o.contacts));
    run.KeepCounts(o.changed, o.contacts);
    // The menu passes null because the message box has already shown the result.
    if (count) *count = o.changed;
    run.RecordSelection();
    MacroRecordEvent(1311, "*");
    return 1;
}

// --- notes ------------------------------------------------------------------------------------

GroupNotesBlock* NotesBlockOf(HWND dialog) {
    // Null until WM_INITDIALOG has stored the block, which Windows sends after some other
    // messages.
    return reinterpret_cast<GroupNotesBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The block's card must be set beforehand, because the notepad names come from its database
// header. If the header can't be locked the dialog ends as if cancelled.
BOOL OnNotesInit(HWND dialog, GroupNotesBlock* r) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(r));
    const cvndb::DbHeader* h = CardLockHeader(r->card);
    if (!h) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    HWND combo = GetDlgItem(dialog, IDC_GN_NOTEPAD);
    for (int i = 0; i < cvndb::kNotepads; ++i) {
        char line[64];
        // One byte longer than the stored field and zeroed, so a name that fills its field without
        // a terminator still ends properly.
        char name[sizeof h->config.notepads[i].name + 1] = {};
        std::memcpy(name, h->config.notepads[i].name, sizeof h->config.notepads[i].name);
        // Shown from one, so index 0 reads "1: " and the name. The list must keep this order, as
        // OnNotesOk takes the position in it as the notepad index.
        wsprintfA(line, "%d: %s", i + 1, name);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    CardUnlockHeader(r->card);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, IDC_GN_TEXT, EM_LIMITTEXT, 255, 0);
    SetDlgItemTextA(dialog, IDC_GN_TEXT, r->text);
    CheckDlgButton(dialog, IDC_GN_STAMP, r->stamp ? BST_CHECKED : BST_UNCHECKED);
    CENTRECHILDWINDOW(dialog);
    SetFocus(combo);
    // FALSE tells the dialog manager to leave the focus where SetFocus put it; TRUE would move it
    // to the default control.
    return FALSE;
}

// Fills the caller's block before the dialog ends, so GroupNotesRun's caller finds the values
// there. No selection is reported as a negative number and becomes notepad 0.
void OnNotesOk(HWND dialog, GroupNotesBlock& r) {
    const LRESULT sel = SendDlgItemMessageA(dialog, IDC_GN_NOTEPAD, CB_GETCURSEL, 0, 0);
    r.notepad = static_cast<int16_t>(sel < 0 ? 0 : sel);
    GetDlgItemTextA(dialog, IDC_GN_TEXT, r.text, sizeof r.text);
    r.stamp = IsDlgButtonChecked(dialog, IDC_GN_STAMP) == BST_CHECKED;
    EndDialog(dialog, IDOK);
}

std::string ToOem(const std::string& text) {
    std::string out = text;
    // The cast matters where char is signed: byte 0xE4 would index the table at -28 instead of
    // 228. Each byte maps to one byte, so the length stays the same.
    for (char& c : out) c = static_cast<char>(Program().ansiToOem[static_cast<unsigned char>(c)]);
    return out;
}

// The note text (and stamp) into the record's notepad; the record image
// gets the chain head.
bool AddNoteToRecord(HWND card, HDB db, uint32_t record, cvndb::RecordImage* image, const GroupNotesBlock& r,
                     const std::string& text) {
    // The notepad range is tested before the index is used, and the flag is read while the header
    // is still locked.
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h || r.notepad < 0 || r.notepad >= cvndb::kNotepads) {
        CardUnlockHeader(card);
        return false;
    }
    const bool atStart = (h->config.notepads[r.notepad].flags & 0x20) != 0;
    CardUnlockHeader(card);
    char page[MAX_PATH] = "";
    if (!CVNTEMPFILENAME(page)) return false;
    auto b = notes::NoteBufferOpen(db, record, *image, r.notepad, !atStart, nullptr, 0xFFFF, page);
    if (!b) return false;
    if (r.stamp) {
        // Starts the stamp on a line of its own: with the caret behind "abc" a newline goes in
        // first, at the start of the text or after a newline none does.
        if (b->caret > 0 && b->text[b->caret - 1] != '\n') notes::NoteBufferInsertChar(*b, '\n');
        auto contact = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(contact.get());
        std::string name;
        // A record without a contact leaves the name empty and still gets its stamp. The contact
        // buffer is freed on both paths.
        if (FIRST_RECORDCONTACT(db, contact.get(), record)) {
            FieldValues v;
            FieldMapPointers(nullptr, contact.get(), &v);
            // The name is copied into a string here because the mapped field values are released
            // on the next line.
            name = v.Text(kContactNameField);
            FieldUnmapPointers(nullptr, contact.get(), &v);
        }
        FREE_CONTACTBUFFER(contact.get());
        notes::NoteStampValues v;
        v.date = TODAY();
        v.time = NOW();
        char user[9] = "";
        if (USER_NAME(CURRENT_USER(), user)) v.user = user;
        // The stamp takes at most the first 22 characters of the name.
        v.name = name.substr(0, 22);
        notes::NoteBufferInsertStamp(*b, v);
        notes::NoteBufferInsertChar(*b, '\n');
    }
    notes::NoteBufferInsertText(*b, text.c_str());
    // The buffer is handed over for good, so b must not be used after this line.
    const notes::NoteClosed closed = notes::NoteBufferClose(std::move(b), true);
    if (!closed.saved) return false;
    // Only a saved note changes the image; on every failure above, the old chain head stays in
    // place.
    image->notepad[r.notepad] = closed.head;
    return true;
}

// A given block replaces the notes dialog. With given null the dialog appears even when ask is
// false, so a caller that wants no dialog must pass a block, as NotesFunction does.
int NotesRun(HWND card, bool ask, int32_t* added, const GroupNotesBlock* given) {
    GroupRun run(card);
    if (!run.Begin(kNotesRight, ask, IDS_GR_NOTES_TITLE, kNoSortOrder)) return 0;
    GroupNotesBlock request;
    request.card = card;
    if (given) request = *given;
    else if (!GroupNotesRun(card, &request)) return 0;
    run.RecordSelection();
    // The notepad is recorded counting from one, and NotesFunction takes one off again: index 2 is
    // recorded as 3 and comes back as 2.
    MacroRecordEvent(1314, "*is?", request.notepad + 1, request.text, request.stamp ? 1 : 0);
    if (!run.OpenProgress(IDS_GR_NOTES_PROGRESS)) return 0;
    // Converted once for all records; a nonzero kSlotAnsi word means the text is stored as typed.
    const std::string text = CardWord(card, kSlotAnsi) ? std::string(request.text) : ToOem(request.text);
    HDB db = CardGetDatabase(card);
    GroupHooks h = run.Hooks();
    // Captures by reference, which holds because the walk runs inside this function while the
    // request and text are alive. The modified stamp is set only when the note went in.
    h.addNote = [&](uint32_t record, cvndb::RecordImage* image) {
        if (!AddNoteToRecord(card, db, record, image, request, text)) return false;
        image->modified = CardStampNow();
        return true;
    };
    const GroupOutcome o = GroupNotesWalk(run.Scope(), h);
    run.CloseProgress();
    if (ask && !o.cancelled)
        _MESSAGEBOXHELP(run.frame(), nullptr, 0, CVNMB_STYLE(CVNMB_OK | CVNMB_NOTICE, 0), TextLoad(IDS_GR_NOTES_TITLE),
                        TextLoad(IDS_GR_NOTES_DONE), static_cast<long>(o.changed));
    run.KeepCounts(o.changed, 0);
    if (added) *added = o.changed;
    // The walk may have given the current record a new note chain head, so the card reads it again
    // before it redraws.
    CardRereadRecord(card);
    CardRefreshRecord(card);
    return 1;
}

// --- macro functions and execute strings --------------------------------------------------------

MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

MacroAnswer Number(double value, uint16_t code) {
    MacroAnswer a;
    a.type = MacroValueType::kNumber;
    a.number = value;
    a.code = code;
    return a;
}

// The runner is evaluated as an argument, so the window test comes after the operation: a card
// that was closed meanwhile gives kFailed even if the run returned 1.
MacroAnswer Done(const MacroCall& c, int result) { return Code(CardIsCardWindow(c.card) && result ? kDone : kFailed); }

// Kind is a template argument so that each operation is a plain function whose address fits the
// table.
template <int Kind>
MacroAnswer TagFunction(const MacroCall& c) {
    return Done(c, TagRun(c.card, Kind, false));
}
template <int Kind>
MacroAnswer UserTagFunction(const MacroCall& c) {
    return Done(c, UserTagRun(c.card, Kind, false));
}
MacroAnswer AddKeywordFunction(const MacroCall& c) {
    // The temporary string lives to the end of the full expression, thus through the whole run.
    return Done(c, KeywordAddRun(c.card, false, c.Text(1, "").c_str()));
}
MacroAnswer ChangeKeywordFunction(const MacroCall& c) {
    return Done(c, KeywordChangeRun(c.card, GroupKeywordOp::kChange, false, c.Text(1, "").c_str(),
                                    c.Text(2, "").c_str()));
}
MacroAnswer DeleteKeywordFunction(const MacroCall& c) {
    return Done(c, KeywordChangeRun(c.card, GroupKeywordOp::kDelete, false, c.Text(1, "").c_str(), nullptr));
}
MacroAnswer DeleteFunction(const MacroCall& c) { return Done(c, DeleteRun(c.card, false)); }
// A count of 0 with kDone means that no record matched; 0 with kFailed means that the count did
// not run.
MacroAnswer CountFunction(const MacroCall& c) {
    int32_t count = 0;
    if (!CardIsCardWindow(c.card) || !CountRun(c.card, false, &count)) return Number(0, kFailed);
    return Number(count, kDone);
}
MacroAnswer NotesFunction(const MacroCall& c) {
    // Arguments are numbered from zero along the signature "cis?": 1 is the notepad, 2 the text
    // and 3 the stamp, which is on when left out. A missing notepad becomes 0 and fails the range
    // test.
    const int notepad = c.Int(1, 0);
    if (!CardIsCardWindow(c.card) || notepad < 1 || notepad > cvndb::kNotepads) return Number(0, kFailed);
    GroupNotesBlock r;
    r.card = c.card;
    r.notepad = static_cast<int16_t>(notepad - 1);
    // Text too long for the block is cut to fit, with its terminator.
    lstrcpynA(r.text, c.Text(2, "").c_str(), sizeof r.text);
    r.stamp = c.Int(3, 1) != 0;
    int32_t added = 0;
    if (!NotesRun(c.card, false, &added, &r)) return Number(0, kFailed);
    return Number(added, kDone);
}

// The numbers must agree with those given to MacroRecordEvent, or a recorded macro would call
// another function. FindGroupMacroFunction passes on numbers that are not listed.
constexpr CardMacroFunction kFunctions[] = {
    {1300, "MacroGroupTag", "c", 0, TagFunction<0>},
    {1301, "MacroGroupUntag", "c", 0, TagFunction<1>},
    {1302, "MacroGroupInvertTags", "c", 0, TagFunction<2>},
    {1303, "MacroGroupUserTag", "c", 0, UserTagFunction<0>},
    {1304, "MacroGroupUserUntag", "c", 0, UserTagFunction<1>},
    {1305, "MacroGroupInvertUserTags", "c", 0, UserTagFunction<2>},
    {1306, "MacroGroupAddKeyword", "cs", 16, AddKeywordFunction},
    {1307, "MacroGroupChangeKeyword", "css", 16, ChangeKeywordFunction},
    {1308, "MacroGroupDeleteKeyword", "cs", 16, DeleteKeywordFunction},
    {1310, "MacroGroupDelete", "c", 0, DeleteFunction},
    {1311, "MacroGroupCount", "c", 0, CountFunction},
    {1314, "MacroGroupAddNotes", "cis?", 255, NotesFunction},
};

// Execute-string steps: GroupEditStart, GroupTag .. GroupDelete.
enum Step : int {
    // Steps 105 to 114 must stay without a gap, since GroupRunCommandStep accepts them by range;
    // 81 stands apart and is tested first.
    kEditStartStep = 81, kTagStep = 105, kUntagStep = 106, kInvertStep = 107, kUserTagStep = 108, kUserUntagStep = 109,
    kUserInvertStep = 110, kAddKeywordStep = 111, kChangeKeywordStep = 112, kDeleteKeywordStep = 113,
    kDeleteStep = 114,
};

}  // namespace

int GroupSetTags(HWND card, bool ask) { return TagRun(card, 0, ask); }
int GroupClearTags(HWND card, bool ask) { return TagRun(card, 1, ask); }
int GroupToggleTags(HWND card, bool ask) { return TagRun(card, 2, ask); }
int GroupSetUserTags(HWND card, bool ask) { return UserTagRun(card, 0, ask); }
int GroupClearUserTags(HWND card, bool ask) { return UserTagRun(card, 1, ask); }
int GroupToggleUserTags(HWND card, bool ask) { return UserTagRun(card, 2, ask); }
int GroupKeywordAdd(HWND card, bool ask, const char* keyword) { return KeywordAddRun(card, ask, keyword); }
int GroupKeywordChange(HWND card, bool ask, const char* oldKeyword, const char* newKeyword) {
    return KeywordChangeRun(card, GroupKeywordOp::kChange, ask, oldKeyword, newKeyword);
}
int GroupKeywordDelete(HWND card, bool ask, const char* keyword) {
    return KeywordChangeRun(card, GroupKeywordOp::kDelete, ask, keyword, nullptr);
}
int GroupDeleteRecords(HWND card, bool ask) { return DeleteRun(card, ask); }
int GroupCountRecords(HWND card, bool ask, int32_t* count) { return CountRun(card, ask, count); }
int GroupAddNotes(HWND card, bool ask, int32_t* added, const GroupNotesBlock* request) {
    return NotesRun(card, ask, added, request);
}

extern "C" INT_PTR CALLBACK GROUPNOTESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    GroupNotesBlock* r = NotesBlockOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnNotesInit(dialog, reinterpret_cast<GroupNotesBlock*>(lParam));
    case WM_COMMAND:
        // Controls can send notifications before the block is stored; these are swallowed here.
        if (!r) return TRUE;
        switch (LOWORD(wParam)) {
        case IDOK: OnNotesOk(dialog, *r); break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        case IDC_GN_HELP:
            if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 8050);
            break;
        default: break;
        }
        return TRUE;
    default: return FALSE;
    }
}

// True only for OK. On false the caller must drop the request, which may hold just its starting
// values.
int GroupNotesRun(HWND card, GroupNotesBlock* request) {
    return RecordsDialogRun("GROUPNOTES", CardGetFrame(card), GROUPNOTESDLGPROC, reinterpret_cast<LPARAM>(request),
                            8050) == IDOK;
}

// The result says whether id is a group command, not whether the operation succeeded: a refused or
// cancelled one still returns true.
bool GroupMenuCommand(HWND card, UINT id) {
    switch (id) {
    case CMD_GROUP_PTAG: GroupSetTags(card, true); return true;
    case CMD_GROUP_PUNTAG: GroupClearTags(card, true); return true;
    case CMD_GROUP_PINV: GroupToggleTags(card, true); return true;
    case CMD_GROUP_UTAG: GroupSetUserTags(card, true); return true;
    case CMD_GROUP_UUNTAG: GroupClearUserTags(card, true); return true;
    case CMD_GROUP_UINV: GroupToggleUserTags(card, true); return true;
    case CMD_GROUP_KWADD: GroupKeywordAdd(card, true, nullptr); return true;
    case CMD_GROUP_KWCHANGE: GroupKeywordChange(card, true, nullptr, nullptr); return true;
    case CMD_GROUP_KWDELETE: GroupKeywordDelete(card, true, nullptr); return true;
    case CMD_GROUP_EDIT: GroupEditBegin(CardGetFrame(card), card, true); return true;
    case CMD_GROUP_DELETE: GroupDeleteRecords(card, true); return true;
    case CMD_GROUP_COUNT: GroupCountRecords(card, true, nullptr); return true;
    case CMD_GROUP_ADDNOTES: GroupAddNotes(card, true, nullptr, nullptr); return true;
    default: return false;
    }
}

// The pointer leads into a static table and must not be freed.
const CardMacroFunction* FindGroupMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it == std::end(kFunctions) ? FindGroupEditMacroFunction(number) : &*it;
}

// An empty result means the step is not a group operation, false that it was refused or failed.
// texts must hold one string for steps 111 and 113 and two for 112; the other steps don't read it.
std::optional<bool> GroupRunCommandStep(int step, HWND card, const std::string* texts) {
    if (step == kEditStartStep) return GroupEditBegin(CardGetFrame(card), card, false) != 0;
    if (step < kTagStep || step > kDeleteStep) return std::nullopt;
    switch (step) {
    case kTagStep: return GroupSetTags(card, false) != 0;
    case kUntagStep: return GroupClearTags(card, false) != 0;
    case kInvertStep: return GroupToggleTags(card, false) != 0;
    case kUserTagStep: return GroupSetUserTags(card, false) != 0;
    case kUserUntagStep: return GroupClearUserTags(card, false) != 0;
    case kUserInvertStep: return GroupToggleUserTags(card, false) != 0;
    case kAddKeywordStep: return GroupKeywordAdd(card, false, texts[0].c_str()) != 0;
    case kChangeKeywordStep: return GroupKeywordChange(card, false, texts[0].c_str(), texts[1].c_str()) != 0;
    case kDeleteKeywordStep: return GroupKeywordDelete(card, false, texts[0].c_str()) != 0;
    // Only step 114 gets here: the range test lets through 105 to 114, and the cases above take
    // the first nine.
    default: return GroupDeleteRecords(card, false) != 0;
    }
}

}  // namespace contact
