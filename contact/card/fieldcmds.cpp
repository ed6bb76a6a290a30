// The field editor's commands: the clipboard with its "Link" block, the
// edit menu (insert date, time, user name and timer total, case changes,
// make keyword, last entry, erase, sides), the field's pop-up (menu or
// calendar), and the dispatch of the commands the frame hands the editor.
#include "contact/card/fieldedit.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/fieldstate.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "controls/cvnctl_calendar.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// The edit mode and the editor state must both be there. Cut, paste, erase and the case changes
// use EditorOf's result without a test of their own, because they have passed this check through
// Begin.
bool Editing(HWND card) { return CardIsEditing(card) && EditorOf(card); }

// Before a command: the typed text goes out; the command's own event when
// asked.
bool Begin(HWND card, bool record, int event) {
    if (!Editing(card)) return false;
    // Typed text is reported before the command's own event, so a recorded macro keeps the order
    // in which the user worked. With event 0, or when not recording, the typed text still goes out
    // but no event follows.
    EditReportTyped(card);
    if (record && EditRecording(card) && event) {
        EditReportField(card);
        MacroRecordEvent(event, "*");
    }
    return true;
}

// The clipboard takes movable global memory, hence GMEM_MOVEABLE and the lock around the copy. The
// block comes back unlocked and belongs to the caller; null means that nothing was left allocated.
HGLOBAL Global(const void* data, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

bool Put(UINT format, const void* data, size_t size) {
    HGLOBAL h = format ? Global(data, size) : nullptr;
    if (!h) return false;
    // Once SetClipboardData succeeds the system owns the block and it must not be freed here. Only
    // a refused block is still ours to release.
    if (SetClipboardData(format, h)) return true;
    GlobalFree(h);
    return false;
}

// The "Link" block of the field and the text as CF_TEXT.
bool PutOnClipboard(HWND card, const std::string& text) {
    if (!OpenClipboard(CardGetFrame(card))) return false;
    // Emptying makes the frame the clipboard's owner and drops the earlier formats, so the link
    // block and the text below are never mixed with another program's data.
    EmptyClipboard();
    const std::vector<uint8_t> link = LinkBlock(EditField(card));
    bool ok = Put(Program().linkFormat, link.data(), link.size());
    // Put stands before "&& ok" so that the text is offered even when the link block failed; the
    // result is still false if either one failed. The extra byte is the closing zero that CF_TEXT
    // requires.
    ok = Put(CF_TEXT, text.c_str(), text.size() + 1) && ok;
    CloseClipboard();
    return ok;
}

std::string CopiedText(HWND card) {
    FieldEditorState* e = EditorOf(card);
    if (!EditFieldIsDate(card)) return EditorCopyText(*e);
    // A date field has no partial copy: what was typed is committed first, and the whole of
    // e->date is then written out in the short form.
    EditCommitDate(card);
    char text[CVN_TEXT_MAX];
    return STRDATE(e->date, text, DATE_FORM_SHORT);
}

bool ClipboardText(HWND card, std::string* out) {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(CardGetFrame(card))) return false;
    bool ok = false;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            // The global block may be larger than its text or lack a closing zero, so the length
            // ends at whichever comes first. The text is copied out before the clipboard closes,
            // and the handle stays the clipboard's, so it is unlocked but not freed.
            out->assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
            ok = true;
        }
    }
    CloseClipboard();
    return ok;
}

// A text inserted by a command: at the caret without the mode (text fields).
bool InsertIntoText(HWND card, const std::string& text) {
    // A date field takes no free text, so the time, user name and timer commands end here with
    // false and leave it unchanged.
    if (EditFieldIsDate(card)) return false;
    FieldInsertText(card, text.c_str(), false);
    return true;
}

}  // namespace

// --- the clipboard ------------------------------------------------------------------

bool FieldCopySelection(HWND card, bool record) {
    if (!Begin(card, record, 1403)) return false;
    return PutOnClipboard(card, CopiedText(card));
}

bool FieldCutSelection(HWND card, bool record) {
    if (!Begin(card, record, 1402)) return false;
    // The field is emptied only after both formats are on the clipboard, so a busy clipboard
    // cannot cost the user the text.
    if (!PutOnClipboard(card, CopiedText(card))) return false;
    FieldEditorState* e = EditorOf(card);
    if (EditFieldIsDate(card)) EditorEmpty(*e);
    else EditorDeleteSelection(*e);
    e->modified = 1;
    EditShowCaretField(card);
    return true;
}

bool FieldPasteText(HWND card, bool record) {
    if (!Begin(card, record, 1404)) return false;
    std::string text;
    // The clipboard is read before the field is touched; without text there, the old content
    // stays.
    if (!ClipboardText(card, &text)) return false;
    FieldEditorState* e = EditorOf(card);
    // A pasted date replaces the old one, while in a text field the paste goes into the existing
    // content.
    if (EditFieldIsDate(card)) EditorEmpty(*e);
    EditorPaste(*e, text);
    e->modified = 1;
    EditShowCaretField(card);
    return true;
}

// --- the edit menu -------------------------------------------------------------------

bool FieldInsertDate(HWND card, bool record) {
    if (!Begin(card, record, 1411)) return false;
    // A date field receives the day number itself through EditSetDate, with no detour over
    // formatted text; a text field gets the short form at the caret.
    if (EditFieldIsDate(card)) {
        EditSetDate(card, TODAY(), false);
        return true;
    }
    char text[CVN_TEXT_MAX];
    return InsertIntoText(card, STRDATE(TODAY(), text, DATE_FORM_SHORT));
}

bool FieldInsertTime(HWND card, bool record) {
    if (!Begin(card, record, 1412)) return false;
    char text[CVN_TEXT_MAX];
    return InsertIntoText(card, STRTIME(NOW(), text));
}

bool FieldInsertUserName(HWND card, bool record) {
    if (!Begin(card, record, 1413)) return false;
    char name[CVNWORLD_FULLNAME_SIZE] = "";
    if (!USER_FULLNAME(CURRENT_USER(), name)) return false;
    return InsertIntoText(card, name);
}

bool FieldInsertTimerTotal(HWND card, bool record) {
    if (!Begin(card, record, 1414)) return false;
    return InsertIntoText(card, TimerTotalText(ActionTimerElapsed(card)));
}

bool FieldChangeCase(HWND card, int mode, bool record) {
    // The mode is also the event's offset from 1414, so it is range-checked before Begin can
    // record anything.
    if (mode < kCaseUpper || mode > kCaseWords || !Begin(card, record, 1414 + mode)) return false;
    if (EditFieldIsDate(card)) return false;
    EditorChangeCase(*EditorOf(card), static_cast<int16_t>(mode));
    EditShowCaretField(card);
    return true;
}

// Erases the whole field whatever is selected, unlike the cut, which in a text field removes the
// selection alone.
bool FieldErase(HWND card, bool record) {
    if (!Begin(card, record, 1409)) return false;
    FieldEditorState* e = EditorOf(card);
    EditorEmpty(*e);
    if (EditFieldIsDate(card)) e->modified = 1;
    EditShowCaretField(card);
    return true;
}

// The last entry comes from the buffer's spare record and contact, not from the record being
// edited. Each path that maps their pointers must unmap them again; the range test on the field
// returns before the mapping.
bool FieldRecallLastEntry(HWND card, bool record) {
    if (!Begin(card, record, 1407)) return false;
    CardRecordBuffer* b = CardLockRecord(card);
    const int field = EditField(card);
    if (field < 0 || field >= kFieldCount) return false;
    FieldValues v;
    FieldMapPointers(&b->spareRecord, &b->spareContact, &v);
    if (FieldIsDate(field)) {
        // The day is taken out while the pointers are mapped, as v is not to be read after the
        // unmapping that follows.
        const int32_t day = v.Day(field);
        FieldUnmapPointers(&b->spareRecord, &b->spareContact, &v);
        EditSetDate(card, day, false);
        return true;
    }
    FieldEditorState& e = b->editor;
    // The text is loaded before the unmapping because it is reached through v. It replaces the
    // field's content and keeps the editor's present length limit and character mode.
    EditorLoad(e, v.Text(field), e.maxLength, e.charMode, true);
    FieldUnmapPointers(&b->spareRecord, &b->spareContact, &v);
    EditShowCaretField(card);
    return true;
}

// The word comes from the editor's text. It goes into the pane's list for a new record and
// straight into the database for a stored one; a word that is already there counts as success in
// both cases.
bool FieldMakeKeyword(HWND card, bool record) {
    if (!Begin(card, record, 1410)) return false;
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    const std::string word = EditorKeyword(b->editor);
    if (word.empty() || !db) return false;
    if (CardWord(card, kSlotEditState) == 2) {
        // A new record: the keyword waits in the pane until the record exists.
        HWND list = reinterpret_cast<HWND>(CardWord(card, kSlotKeywordsList));
        if (!list) return false;
        const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[256] = "";
            // LB_GETTEXT writes without a limit, so the length is asked first: 255 characters and
            // the closing zero just fit into 256 bytes, and a longer entry is passed over. An
            // error (-1) passes the length test but is then caught by the ">= 0" test. The
            // comparison is exact, including case.
            if (SendMessageA(list, LB_GETTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text) &&
                SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text)) >= 0 && word == text)
                return true;
        }
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(word.c_str()));
        return true;
    }
    const uint32_t rec = static_cast<uint32_t>(b->recordAddress);
    // Address 0 means there is no stored record that could own the keyword.
    if (rec == 0) return false;
    if (!FIND_RECORDKEYWORD(db, rec, word.c_str())) {
        cvndb::KeywordImage k = {};
        k.owner = b->recordAddress;
        // lstrcpynA cuts the word to the image's field and always closes it with a zero.
        lstrcpynA(k.text, word.c_str(), sizeof k.text);
        const uint32_t id = ADD_KEYWORD(db, &k);
        if (!id) return false;
        b->keywordId = static_cast<int32_t>(id);
        CardFillKeywordList(card);
        CardRepaintIndicators(card);
        // Runs only when a keyword was really added, and is given k.text, so the history shows the
        // word as it was stored.
        HistoryStoreKeywordEvent(card, b->recordAddress, 0, k.text, nullptr);
    }
    return true;
}

bool FieldEditShowSide(HWND card, int side) {
    CardRecordBuffer* b = CardLockRecord(card);
    // Asking for the side already shown returns false without moving the caret. Side numbers count
    // from 0 and must lie below sideCount.
    if (!Editing(card) || !b || side < 0 || side >= b->sideCount || side == EditSide(card)) return false;
    // A side without placements has no field the editor could enter, so the edit stays where it
    // is.
    if (b->sides[side].placements.empty()) return false;
    EditEnterPlace(card, side, CardGetSideCursor(card, side), true);
    return true;
}

// --- the field's pop-up ------------------------------------------------------------------

bool FieldOpenCalendar(HWND card) {
    if (!Editing(card) || !EditFieldIsDate(card) || CardWord(card, kSlotRestricted)) return false;
    const CardUnits u = CardUnitsNow();
    const CardRect box = ValueRect(u, FieldCell(u, CardGetFieldPlacement(card, EditSide(card), EditPlacement(card))));
    // The calendar opens two units to the right of the value's box, level with its top: a box
    // ending at 120 with top 40 gives 122, 40. A pop-up is placed in screen coordinates, hence the
    // conversion from the card's.
    POINT at = {box.right + 2, box.top};
    ClientToScreen(card, &at);
    HWND calendar = CreateWindowExA(0, CALENDAR_CLASS, "", WS_POPUP | WS_VISIBLE | WS_BORDER, at.x, at.y, 0, 0, card,
                                    nullptr, Program().instance, nullptr);
    if (!calendar) return false;
    // The function does not wait for a choice: true means that the calendar is shown and has the
    // focus, not that a date was picked.
    Program().editCalendar = calendar;
    ShowWindow(calendar, SW_SHOW);
    SetFocus(calendar);
    return true;
}

bool FieldOpenMenu(HWND card) {
    if (!Editing(card)) return false;
    if (EditFieldIsDate(card)) return FieldOpenCalendar(card);
    const int field = EditField(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h || field < 0 || field >= kFieldCount) {
        CardUnlockHeader(card);
        return false;
    }
    // d refers into the locked header, so all that is needed from it is worked out into locals
    // before the unlock; the menu then runs without holding the lock.
    const cvndb::FieldDef& d = h->config.fields[field];
    const bool noMenu = d.options & cvndb::kFieldNoMenu;
    const bool append = d.attributes & 0x40;
    // A restricted card blocks menu editing only for protected fields, whereas the field's own
    // no-edit option or a read-only card blocks it in any case. Picking an entry stays possible.
    const bool editAllowed = !(CardWord(card, kSlotRestricted) && (d.attributes & kAttrProtected)) &&
                             !(d.options & cvndb::kFieldNoMenuEdit) && !CardWord(card, kSlotReadOnly);
    CardUnlockHeader(card);
    if (noMenu) {
        CVNREFUSEDKEY();
        return false;
    }
    char entry[cvndb::kSlotSize] = "";
    if (!FieldMenuRun(card, card, TextLoad(IDS_MENU_PICK_CAPTION), field, entry, editAllowed)) return false;
    // The edit can have ended while the menu was open, so the editor is fetched and checked again
    // instead of being kept from before.
    FieldEditorState* e = EditorOf(card);
    if (!e || !Editing(card)) return false;
    // With the attribute bit set, the picked entry goes behind the existing text, wherever the
    // caret was; otherwise it replaces the whole text.
    if (append) {
        EditorMoveCaret(*e, CaretMove::kEnd, false);
        EditorInsert(*e, entry);
    } else {
        EditorLoad(*e, entry, e->maxLength, e->charMode, true);
    }
    EditShowCaretField(card);
    return true;
}

// --- what the frame hands the editor --------------------------------------------------------

LRESULT FieldEditCommand(HWND, HWND card, UINT msg, WPARAM wParam, LPARAM) {
    // Returns 1 for every command listed below, even when it could not be carried out, and 0 for
    // anything else, so the result tells whether the command was recognised, not whether it
    // worked.
    if (msg != WM_COMMAND || !Editing(card)) return 0;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    // The typed text is reported before the edit mode ends, while there is still an editor to
    // report from.
    case CMD_EDIT_ACCEPT: EditReportTyped(card); CardEndEditMode(card, CMD_EDIT_ACCEPT); return 1;
    case IDCANCEL:
    case CMD_EDIT_QUIT: EditReportTyped(card); CardEndEditMode(card, CMD_EDIT_QUIT); return 1;
    case CMD_EDIT_ACCEPT_NOTEPAD: EditReportTyped(card); CardEndEditMode(card, CMD_EDIT_ACCEPT_NOTEPAD); return 1;
    case CMD_SIDE_NEXT: {
        CardRecordBuffer* b = CardLockRecord(card);
        EditReportTyped(card);
        // The remainder wraps from the last side to the first: with three sides, side 2 gives 3 %
        // 3 = 0. The test on sideCount prevents a division by zero, and with a single side the
        // result is the current one, which FieldEditShowSide turns down.
        if (b && b->sideCount > 0) FieldEditShowSide(card, (EditSide(card) + 1) % b->sideCount);
        return 1;
    }
    case CMD_SIDE1: EditReportTyped(card); FieldEditShowSide(card, 0); return 1;
    case CMD_SIDE2: EditReportTyped(card); FieldEditShowSide(card, 1); return 1;
    case CMD_SIDE3: EditReportTyped(card); FieldEditShowSide(card, 2); return 1;
    // The four side commands need no check here, since a number beyond the card's sides fails the
    // range test in FieldEditShowSide.
    case CMD_SIDE4: EditReportTyped(card); FieldEditShowSide(card, 3); return 1;
    // FieldOpenMenu does not go through Begin, so the typed text is reported here; the commands
    // below leave that to Begin.
    case CMD_EDIT_FIELDMENU: EditReportTyped(card); FieldOpenMenu(card); return 1;
    case CMD_EDIT_LASTENTRY: FieldRecallLastEntry(card, true); return 1;
    case CMD_EDIT_CUT: FieldCutSelection(card, true); return 1;
    case CMD_EDIT_COPY: FieldCopySelection(card, true); return 1;
    case CMD_EDIT_PASTE: FieldPasteText(card, true); return 1;
    case CMD_EDIT_CLEAR: FieldErase(card, true); return 1;
    case CMD_EDIT_KEYWORD: FieldMakeKeyword(card, true); return 1;
    case CMD_EDIT_DATE: FieldInsertDate(card, true); return 1;
    case CMD_EDIT_TIME: FieldInsertTime(card, true); return 1;
    case CMD_EDIT_USER: FieldInsertUserName(card, true); return 1;
    case CMD_EDIT_TIMER: FieldInsertTimerTotal(card, true); return 1;
    case CMD_EDIT_UPPER: FieldChangeCase(card, kCaseUpper, true); return 1;
    case CMD_EDIT_LOWER: FieldChangeCase(card, kCaseLower, true); return 1;
    case CMD_EDIT_WORDS: FieldChangeCase(card, kCaseWords, true); return 1;
    default: return 0;
    }
}

}  // namespace contact
