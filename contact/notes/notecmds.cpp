// The notepad's commands: its share of the contact frame's messages while
// the active card is in notepad view (menu NoteMenu, accelerators
// NoteAccel), and the stamp and entry commands on the active note window.
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/notes/logic/notestore.h"
#include "contact/notes/notes.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Commands that need no note window.
bool FrameLevel(UINT id) {
    // Ids 1 and 2 are the dialog standards IDOK and IDCANCEL. NoteMenuCommand returns
    // OnFrameCommand's result for whatever passes here, so an id added to this set needs a case
    // there as well.
    return id == 1 || id == 2 || id == CMD_EDIT_ACCEPT || id == CMD_EDIT_QUIT || id == CMD_NOTE_FULL ||
           id == CMD_NOTE_HALF || (id >= CMD_NOTE_PAD1 && id <= CMD_NOTE_PAD10);
}

// Accept closes with ask 0, so changed notepads are saved without a question; quit passes 1 and
// lets the user decide. The result of NoteCloseNotepad is dropped: the command counts as handled
// even when the user cancels or a save fails and the frame stays open.
bool OnFrameCommand(HWND card, HWND notes, UINT id) {
    switch (id) {
    case 1:
    case CMD_EDIT_ACCEPT: NoteCloseNotepad(notes, 0); return true;
    case 2:
    case CMD_EDIT_QUIT: NoteCloseNotepad(notes, 1); return true;
    case CMD_NOTE_FULL: NoteShowSize(notes, true, true); return true;
    case CMD_NOTE_HALF: NoteShowSize(notes, false, true); return true;
    default: break;
    }
    if (id >= CMD_NOTE_PAD1 && id <= CMD_NOTE_PAD10) {
        // The macro way to switch notepads (GotoPad) tests the same right. Without it the command
        // is still consumed, and the beep is left out while Program().playing is set.
        if (!HasRight(Program().rights, 1, 9)) {
            if (!Program().playing) MessageBeep(0);
            return true;
        }
        // NoteGotoNotepad counts from zero: CMD_NOTE_PAD1 gives 0 and CMD_NOTE_PAD10 gives 9.
        NoteGotoNotepad(notes, static_cast<int>(id - CMD_NOTE_PAD1));
        if (HWND note = NoteActiveNoteWindow(notes)) {
            NoteWindowUpdate(note);
            SetFocus(note);
        }
        return true;
    }
    return false;
}

// Runs one command on the active note and repaints it at the end. A note window without a buffer
// swallows the command, since the cases below need one.
bool OnNoteCommand(HWND notes, HWND note, UINT id) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b) return true;
    bool editable = !b->read_only && !notes::NoteBufferCaretProtected(*b);
    switch (id) {
    case CMD_NOTE_DELETE:
        // The event is recorded only when an entry was really deleted, so a replay does not meet a
        // delete that did nothing here.
        if (notes::NoteDeleteEntryAtCaret(*b)) MacroRecordEvent(1157, "*");
        break;
    case CMD_NOTE_REFORMAT: notes::NoteBufferReformat(*b, 0); break;
    case CMD_NOTE_STAMP:
        if (editable) NoteStampInsertAtCaret(note, true);
        break;
    case CMD_NOTE_STAMP_EDIT: NoteBufferEditStamp(note); break;
    // Returns at once because the message destroys the note window; the update after the switch
    // would work on a dead handle.
    case CMD_NOTE_DESTROY: SendMessageA(GetParent(note), WM_MDIDESTROY, reinterpret_cast<WPARAM>(note), 0); return true;
    case CMD_NOTE_SORT: NoteSortRun(note, CardGetFrame(NoteFrameCard(notes)), true); break;
    case CMD_NOTE_WORDS: NoteWordCountBox(note); break;
    case CMD_NOTE_CUT: NoteCutToClipboard(note); break;
    case CMD_NOTE_COPY: NoteCopyToClipboard(note, true); break;
    case CMD_NOTE_PASTE: NotePasteFromClipboard(note); break;
    case CMD_NOTE_KEYWORD: NoteMakeKeywordAt(note, true); break;
    case CMD_NOTE_READ: NoteReadText(note, nullptr); break;
    case CMD_NOTE_WRITE: NoteWriteText(note, nullptr, true, true, 0); break;
    case CMD_NOTE_PRINT: NotePrintRun(note, true, true, 0); break;
    case CMD_NOTE_FIND: NoteFindOpen(note, false); break;
    case CMD_NOTE_REPLACE: NoteFindOpen(note, true); break;
    case CMD_NOTE_SPELL: NoteSpellStart(note, true, 0); break;
    default:
        // NoteFindCommand swaps in the note that opened the search if that one still exists, so
        // the active note passed here is only a fallback.
        if (id >= CVNFIND_NEXT && id <= CVNFIND_HELP) NoteFindCommand(note, id);
        else if (id >= 2200 && id <= 2211) NoteSpellCommand(note, id);
        break;
    }
    NoteWindowUpdate(note);
    return true;
}

}  // namespace

// Fills v only when the card's record can be locked; otherwise v keeps its old content and the
// result is false, which callers must test before they insert anything.
bool NoteStampDefaults(HWND card, notes::NoteStampValues& v) {
    CardRecordBuffer* rb = CardLockRecord(card);
    if (rb) {
        v.date = TODAY();
        v.time = NOW();
        char user[16] = "";
        v.user = USER_NAME(CURRENT_USER(), user) ? user : "";
        v.name = std::string(rb->contact.slot[1]).substr(0, notes::kStampNameMax);
    }
    // Called even when the lock returned null, as in PadName and NoteHasText. After it rb is only
    // compared with null, not read.
    CardUnlockRecord(card);
    return rb != nullptr;
}

// Returns 1 when a stamp went in and 0 when the buffer is missing, read-only or protected at the
// caret, or the record cannot be locked. The macro function NoteStampInsert does not come through
// here, because it overrides the defaults with its caller's values.
int NoteStampInsertAtCaret(HWND note, bool record) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || b->read_only || notes::NoteBufferCaretProtected(*b)) return 0;
    notes::NoteStampValues v;
    // The first parent of a note window is the MDI client, the second the notepad frame, whose
    // state knows the card.
    if (!NoteStampDefaults(NoteFrameCard(GetParent(GetParent(note))), v)) return 0;
    notes::NoteBufferInsertStamp(*b, v);
    if (record) MacroRecordEvent(1155, "*");
    NoteWindowUpdate(note);
    return 1;
}

int NoteBufferEditStamp(HWND note) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b) return 0;
    const std::string caption = TextLoad(IDS_EDIT_STAMP);
    // The callback records the event before the dialog opens, and only if NoteEditStampAtCaret
    // calls it. It holds the caption by reference, so it must not be kept beyond this call.
    int changed = notes::NoteEditStampAtCaret(*b, [note, &caption](notes::NoteStampValues& v) {
        MacroRecordEvent(1156, "*");
        return NoteStampDialog(note, caption.c_str(), v);
    });
    NoteWindowUpdate(note);
    return changed;
}

// True means the message is dealt with and the contact frame must not go on with it; false leaves
// it to the caller. A card without an open notepad frame gets false for every message.
bool NoteMenuCommand(HWND frame, HWND card, UINT msg, WPARAM wParam, LRESULT* result) {
    HWND notes = NoteFrameOfCard(card);
    if (!notes) return false;
    switch (msg) {
    case WM_CLOSE:
        // The frame closes as usual once the notepads closed.
        return !NoteCloseNotepad(notes, 1);
    case WM_QUERYENDSESSION:
        // A session never ends over notes the user did not let go.
        *result = NoteCloseNotepad(notes, 1) ? TRUE : FALSE;
        return true;
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        HWND note = NoteActiveNoteWindow(notes);
        // Called ahead of the dispatch, so whatever it records comes before the event of the
        // command itself.
        if (note) NoteRecordTyped(note);
        if (FrameLevel(id)) return OnFrameCommand(card, notes, id);
        // These ranges decide which ids are kept from the caller. A new note command needs a place
        // here as well as a case in OnNoteCommand, or it is never dispatched.
        bool ours = id == CMD_NOTE_DESTROY || (id >= 2002 && id <= 2004) || (id >= 2101 && id <= 2109) ||
                    (id >= 2200 && id <= 2211) || (id >= 2501 && id <= 2505) || (id >= 65280 && id <= 65284);
        if (!ours) return false;
        *result = 0;
        // Without an active note the id is still reported as handled, so a note command does not
        // fall through to the card's own handling.
        return note ? OnNoteCommand(notes, note, id) : true;
    }
    default:
        return false;
    }
}

}  // namespace contact
