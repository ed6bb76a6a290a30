// The field editor's steps, and beginning and ending an edit.
#include "contact/card/fieldstate.h"

#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/bookmarks.h"
#include "contact/card/card.h"
#include "contact/card/fieldedit.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/logic/textcase.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// TextWidth measures with this font and FontHeight sizes the caret from the same slot, kFontB, so
// the two must change together or the caret no longer fits the text it stands in.
HFONT ValueFont() { return Program().fonts[kFontB]; }
int FontHeight() { return Program().metrics[kFontB].tmHeight; }

int Level(HWND card) { return static_cast<int>(CardWord(card, kSlotLevel)); }

// Where the caret field's text is drawn.
bool TextBox(HWND card, CardRect* out) {
    // The field index comes from the card and may lie outside 0 to kFieldCount - 1, so it is
    // tested before it indexes the header's fields. On failure *out stays untouched and the
    // callers give up.
    const int field = EditField(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h || field < 0 || field >= kFieldCount) {
        CardUnlockHeader(card);
        return false;
    }
    // The button flag is worked out while the header is locked, because h must not be used after
    // the unlock. The geometry below needs no header.
    const bool button = FieldHasButton(*h, field);
    CardUnlockHeader(card);
    const CardUnits u = CardUnitsNow();
    const Placement p = CardGetFieldPlacement(card, EditSide(card), EditPlacement(card));
    *out = TextBoxRect(ValueRect(u, FieldCell(u, p)), button);
    return true;
}

int TextWidth(HWND card, const char* text, int n) {
    // A caret at the start of the text has nothing before it, so its offset is 0 and no device
    // context is needed.
    if (n <= 0) return 0;
    HDC dc = GetDC(card);
    HGDIOBJ old = SelectObject(dc, ValueFont());
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, n, &size);
    // The old font goes back before the release, so the context is not handed back with the value
    // font still selected.
    SelectObject(dc, old);
    ReleaseDC(card, dc);
    return size.cx;
}

// The text is copied into a std::string, so the result outlives the local buffer given to STRDATE.
std::string LongDate(int32_t day) {
    char text[CVN_TEXT_MAX];
    return STRDATE(day, text, DATE_FORM_LONG);
}

// Replaces the editor's text from the program's side. The memcpy brings no terminator and cuts at
// kEditorMaxText, so the whole buffer is zeroed first. The caret then stands at the end, and
// anchor -1 means nothing is selected.
void SetEditorText(FieldEditorState& e, const std::string& text) {
    std::memset(e.text, 0, sizeof e.text);
    std::memcpy(e.text, text.data(), std::min<size_t>(text.size(), kEditorMaxText));
    e.caret = static_cast<int16_t>(EditorLength(e));
    e.anchor = -1;
}

// The field's help line in the status bar; its menu when the field opens
// it by itself (and the caller allows).
void ShowHelpLine(HWND card, int field, bool autoMenuAllowed = true) {
    // The help text is copied out under the lock, with strnlen capping it at 41 characters in case
    // the array is filled without a closing zero. The lock is given up before the status bar and
    // the menu are touched.
    const cvndb::DbHeader* h = CardLockHeader(card);
    std::string help = h && field >= 0 && field < kFieldCount
                           ? std::string(h->config.fields[field].help, strnlen(h->config.fields[field].help, 41))
                           : std::string();
    const bool autoMenu = h && field >= 0 && field < kFieldCount &&
                          (h->config.fields[field].options & cvndb::kFieldAutoMenu);
    CardUnlockHeader(card);
    FrameSetStatusText(CardGetFrame(card), help.c_str());
    if (autoMenu && autoMenuAllowed) FieldOpenMenu(card);
}

// Side changes inside an edit: the fields of the side, without the view
// command's event.
void ShowSide(HWND card, int side) {
    // A side that is already shown returns early, which spares a full repaint on moves within one
    // side.
    if (static_cast<int>(CardWord(card, kSlotSide)) == side) return;
    SetCardWord(card, kSlotSide, side);
    CardRepaint(card);
    CardSyncViewTabs(card);
}

// Fills the permission table that EditFieldEditable and FindEmptyCritical read later. With on
// false, or without a header, the fields all become 0. The context includes the card's kind, so
// the kind has to be set before this is called with on true.
void SetPermissions(HWND card, bool on) {
    CardRecordBuffer* b = CardLockRecord(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (b) {
        const EditContext c = EditContextOf(card);
        for (int f = 0; f < kFieldCount; ++f) b->editPermissions[f] = on && h && FieldIsEditable(*h, c, f) ? 1 : 0;
    }
    CardUnlockHeader(card);
}

// The first editable field that is critical and empty, side by side and
// placement by placement.
bool FindEmptyCritical(HWND card, int* side, int* placement, std::string* name) {
    // The scan starts at side 0, not at the side on show, and ends at the first hit. The outputs
    // are written on a hit alone. A critical field that has no placement on a side is not found,
    // and one without edit permission is skipped because the user could not fill it.
    CardRecordBuffer* b = CardLockRecord(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    bool found = false;
    if (b && h) {
        FieldValues v;
        FieldMapPointers(&b->shownRecord, &b->shownContact, &v);
        for (int s = 0; s < b->sideCount && !found; ++s) {
            const std::vector<Placement>& at = b->sides[s].placements;
            for (int i = 0; i < static_cast<int>(at.size()) && !found; ++i) {
                const int f = at[i].field;
                if (f < 0 || f >= kFieldCount || !b->editPermissions[f] || !FieldIsCritical(*h, f)) continue;
                // Day 0 is the empty date, so a date field is judged by its day number and a text
                // field by its first character.
                const bool empty = FieldIsDate(f) ? v.Day(f) == 0 : v.Text(f)[0] == 0;
                if (!empty) continue;
                *side = s;
                *placement = i;
                name->assign(h->config.fields[f].name, strnlen(h->config.fields[f].name, 21));
                found = true;
            }
        }
        // The loops end through the found flag instead of a return, so that the pointers are
        // unmapped and the header unlocked on a hit as well.
        FieldUnmapPointers(&b->shownRecord, &b->shownContact, &v);
    }
    CardUnlockHeader(card);
    return found;
}

}  // namespace

// --- the field under the caret ---------------------------------------------------------

FieldEditorState* EditorOf(HWND card) {
    // The pointer leads into the card's record buffer, not to a copy; changes made through it are
    // the card's editor state.
    CardRecordBuffer* b = CardLockRecord(card);
    return b ? &b->editor : nullptr;
}

int EditSide(HWND card) { return static_cast<int>(CardWord(card, kSlotSide)); }
int EditPlacement(HWND card) { return CardGetSideCursor(card, EditSide(card)); }
int EditField(HWND card) { return CardGetCurrentField(card); }

bool EditFieldIsDate(HWND card) {
    const int f = EditField(card);
    return f >= 0 && f < kFieldCount && FieldIsDate(f);
}

// Gathers what the field rules depend on: kind, edit state, level and the restricted flag. It is
// built afresh from the card's slots on each call, so a caller sees a changed kind or state at
// once.
EditContext EditContextOf(HWND card) {
    EditContext c;
    c.kind = CardGetKind(card);
    c.state = static_cast<int>(CardWord(card, kSlotEditState));
    c.level = Level(card);
    c.restricted = CardWord(card, kSlotRestricted) != 0;
    return c;
}

// Reads the table SetPermissions filled when the edit began; the rules are not worked out again
// here. Out-of-range fields and cards without a buffer give false.
bool EditFieldEditable(HWND card, int field) {
    CardRecordBuffer* b = CardLockRecord(card);
    return b && field >= 0 && field < kFieldCount && b->editPermissions[field] != 0;
}

bool EditRecording(HWND card) { return Program().recording && CardCanEditField(card); }

void EditReportField(HWND card) {
    if (!EditRecording(card)) return;
    const int field = EditField(card);
    // The slot remembers the last field reported, and CardBeginEditMode sets it to -1 so that the
    // first field of an edit is reported. The event counts fields from 1: field 0 goes out as 1.
    if (CardWord(card, kSlotLastField) == field) return;
    SetCardWord(card, kSlotLastField, field);
    MacroRecordEvent(1405, "*i", field + 1);
}

void EditReportTyped(HWND card) {
    FieldEditorState* e = EditorOf(card);
    if (!e || e->typedCount <= 0) return;
    // The collector is emptied whether or not a macro records; just the event depends on
    // EditRecording.
    const std::string text = CollectorTake(*e);
    if (EditRecording(card)) MacroRecordEvent(1406, "*s", text.c_str());
}

// --- leaving and entering fields -----------------------------------------------------

void EditLeaveField(HWND card) {
    // Works on the field the side cursor points at, so it has to run before the side or the cursor
    // changes. Otherwise the old field's text would be stored into the new field.
    CardRecordBuffer* b = CardLockRecord(card);
    const int field = EditField(card);
    if (!b || field < 0 || field >= kFieldCount) return;
    FieldEditorState& e = b->editor;
    if (FieldIsDate(field)) {
        EditCommitDate(card);
        FieldStoreDay(&b->shownRecord, &b->shownContact, field, e.date);
    } else {
        FieldValues v;
        FieldMapPointers(&b->shownRecord, &b->shownContact, &v);
        // The comparison is kept in a bool so that the pointers are unmapped before
        // FieldStoreValue works on the same record. Equal text is not stored again.
        const bool differs = std::strcmp(v.Text(field), e.text) != 0;
        FieldUnmapPointers(&b->shownRecord, &b->shownContact, &v);
        if (differs) FieldStoreValue(&b->shownRecord, &b->shownContact, field, e.text);
    }
    // After this the editor holds no field. Whoever goes on editing must call EditLoadField before
    // the next leave, or that leave would store the emptied text over the field's value.
    EditorEmpty(e);
    e.modified = 0;
    CardRepaintField(card, field);
}

void EditLoadField(HWND card, bool caretAtEnd) {
    CardRecordBuffer* b = CardLockRecord(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    const int field = EditField(card);
    if (!b || !h || field < 0 || field >= kFieldCount) {
        CardUnlockHeader(card);
        return;
    }
    const int16_t mode = FieldCharMode(*h, EditContextOf(card), field);
    CardUnlockHeader(card);
    FieldValues v;
    FieldMapPointers(&b->shownRecord, &b->shownContact, &v);
    FieldEditorState& e = b->editor;
    if (FieldIsDate(field)) {
        // A date lives twice in the editor: as the day number in e.date and as its long text. The
        // day is the value; the text is for display until the user types. The caret goes to the
        // end whatever caretAtEnd says.
        e.date = v.Day(field);
        EditorLoad(e, LongDate(e.date), kDateFieldMaxLength, mode, true);
    } else {
        EditorLoad(e, v.Text(field), FieldMaxLength(field, Level(card)), mode, caretAtEnd);
    }
    FieldUnmapPointers(&b->shownRecord, &b->shownContact, &v);
    // For a date, modified 0 means that the text is the one written by the program. EditCommitDate
    // relies on this to know when there is typed text to parse.
    e.modified = 0;
}

void EditEnterPlace(HWND card, int side, int placement, bool caretAtEnd) {
    // HideCaret calls add up, so the one here needs exactly one ShowCaret at the end. In between,
    // the leave and the typed-text report belong to the old field and must come before the cursor
    // moves; the load belongs to the new one.
    HideCaret(card);
    EditLeaveField(card);
    EditReportTyped(card);
    ShowSide(card, side);
    CardSetSideCursor(card, side, placement);
    EditLoadField(card, caretAtEnd);
    EditShowCaretField(card);
    ShowCaret(card);
    ShowHelpLine(card, EditField(card));
}

void EditShowCaretField(HWND card) {
    FieldEditorState* e = EditorOf(card);
    CardRect box;
    if (!e || !TextBox(card, &box)) return;
    // Offsets are measured from the start of the text, before scrolling. With box.left 100, caretX
    // 60 and scroll 20 the caret lands at 100 + 60 - 20 + 1 = 141. EditCharAt reverses the same
    // sum, so both must change together.
    e->caretX = static_cast<int16_t>(TextWidth(card, e->text, e->caret));
    // Without a selection the anchor takes the caret's offset, which gives a range of zero width.
    e->anchorX = static_cast<int16_t>(e->anchor >= 0 ? TextWidth(card, e->text, e->anchor) : e->caretX);
    e->scroll = static_cast<int16_t>(ScrollForCaret(e->scroll, e->caretX, box.Width()));
    CardRepaintField(card, EditField(card));
    SetCaretPos(box.left + e->caretX - e->scroll + 1, box.top + (box.Height() - FontHeight()) / 2);
}

void EditCreateCaret(HWND card) {
    // Windows keeps one caret per message queue, so a card without the focus must not create one.
    // A new caret starts hidden, which lets it be positioned before it is shown.
    if (!CardIsEditing(card) || GetFocus() != card) return;
    CreateCaret(card, nullptr, 1, FontHeight());
    EditShowCaretField(card);
    ShowCaret(card);
}

void EditDestroyCaret(HWND card) {
    if (GetFocus() == card) DestroyCaret();
}

int EditCharAt(HWND card, int x) {
    FieldEditorState* e = EditorOf(card);
    CardRect box;
    if (!e || !TextBox(card, &box)) return 0;
    const int at = x - (box.left + 1) + e->scroll;
    const int n = EditorLength(*e);
    int before = 0;
    for (int i = 0; i < n; ++i) {
        const int after = TextWidth(card, e->text, i + 1);
        // The border between two positions is the middle of a character. With two characters 10
        // wide, an offset of 4 gives index 0, 5 to 14 give 1, and 15 or more falls through to n,
        // the place behind the last character.
        if (at < (before + after) / 2) return i;
        before = after;
    }
    return n;
}

// --- dates ------------------------------------------------------------------------------

void EditSetDate(HWND card, int32_t day, bool byUser) {
    FieldEditorState* e = EditorOf(card);
    if (!e) return;
    // A refused change does not return: day is set back to the old value and the steps below
    // rewrite the text from it, which also wipes anything half typed.
    if (byUser && e->charMode == kNoTyping) {
        CVNREFUSEDKEY();
        day = e->date;  // the field shows its value again
    } else if (byUser && DateWarnsWeekend(e->date, day)) {
        CVNREFUSEDKEY();
    }
    // The weekend test above compares the old day with the new one, so the new day may be stored
    // only after it. That test just beeps; the weekend day is still taken.
    e->date = day;
    SetEditorText(*e, LongDate(day));
    e->modified = 0;
    EditShowCaretField(card);
}

void EditCommitDate(HWND card) {
    FieldEditorState* e = EditorOf(card);
    // An unmodified text is the long date the program wrote itself, so it is not parsed back.
    if (!e || !e->modified) return;
    int32_t day = e->date;
    if (!ParseTypedDate(std::string_view(e->text, EditorLength(*e)), e->date, &day)) {
        // A slip of typing never loses the stored date.
        CVNREFUSEDKEY();
        // Passing byUser false skips the refusal and weekend tests. The call restores the long
        // text and clears modified, so the next commit does not parse the same bad text again.
        EditSetDate(card, e->date, false);
        return;
    }
    EditSetDate(card, day, true);
}

// --- beginning and ending -----------------------------------------------------------------

bool CardCanEditField(HWND card) {
    const int kind = CardGetKind(card);
    const int state = static_cast<int>(CardWord(card, kSlotEditState));
    // Kind 6 needs no test because CardBeginEditMode stores it as 5. Kind 4 can be begun but fails
    // here, so EditRecording is false throughout such an edit.
    return (kind == 2 || kind == 3 || kind == 5) && state >= 2 && state <= 6;
}

// Turns a plain card view into an edit. Kinds 2 to 6 are accepted; 6 is an edit of kind 5 that
// opens the field's menu at once. False means that no edit began.
bool CardBeginEditMode(HWND frame, HWND card, int kind) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || kind < 2 || kind > 6 || CardGetKind(card) != kChildCardView) return false;
    const int k = kind == 6 ? 5 : kind;
    // The kind is stored before SetPermissions, which reads it back through EditContextOf to
    // decide which fields may be edited.
    SetCardWord(card, kSlotKind, k);
    CardRepaintIndicators(card);
    CardSyncViewTabs(card);
    SetPermissions(card, true);
    // The one step that can fail comes before the window procedure is swapped, so a failure has no
    // procedure to put back.
    if (!CardAddEditButtons(card)) {
        CardRemoveEditButtons(card);
        SetPermissions(card, false);
        SetCardWord(card, kSlotKind, kChildCardView);
        CardRepaintIndicators(card);
        return false;
    }
    FrameUpdateMenus(frame);
    SetWindowLongPtrA(card, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CARDEDITWNDPROC));
    SetCardWord(card, kSlotLastField, -1);

    bool editable[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f) editable[f] = b->editPermissions[f] != 0;
    const int current = EditSide(card);
    for (int s = 0; s < b->sideCount; ++s) {
        // Kind 5 keeps the cursor where it stands on the side in view; the other sides get their
        // start placement. For other kinds the current side is set to its start as well.
        if (k == 5 && s == current) continue;
        SidePlacements side{b->sides[s].placements.data(), static_cast<int>(b->sides[s].placements.size())};
        CardSetSideCursor(card, s, StartPlacement(side, s, k, editable));
    }
    // What an earlier edit left in the editor and the collector is dropped before the first field
    // is loaded. The load itself depends on the side cursors set above.
    EditorEmpty(b->editor);
    b->editor.typedCount = 0;
    EditLoadField(card, true);
    // A card that already has the focus gets no WM_SETFOCUS, so its caret is made here. Otherwise
    // SetFocus sends that message to the new window procedure.
    if (GetFocus() == card) EditCreateCaret(card);
    else SetFocus(card);
    CardRepaintValues(card);
    // For kind 6 the field's own automatic menu is held back, because the next line opens the menu
    // anyway and it would come up twice.
    ShowHelpLine(card, EditField(card), kind != 6);
    if (kind == 6) FieldOpenMenu(card);
    return true;
}

// Returns false when the edit goes on because a critical field is empty. Code 901 skips that check
// and also leaves out CardAdoptDisplayCopy. A card that is not being edited counts as ended.
bool CardEndEditMode(HWND card, int code) {
    if (!CardIsEditing(card)) return true;
    // The field still in the editor is stored first, so that the check for empty critical fields
    // sees what was typed last.
    EditLeaveField(card);
    EditReportTyped(card);
    const int kind = CardGetKind(card);
    const int state = static_cast<int>(CardWord(card, kSlotEditState));
    int side = 0, placement = 0;
    std::string name;
    // This check reads the edit permissions and must therefore run before SetPermissions clears
    // them further down.
    if (code != 901 && kind != 4 && state != 6 && FindEmptyCritical(card, &side, &placement, &name)) {
        CVNREFUSEDKEY();
        _MESSAGEBOXHELP(card, Program().helpStack, 8134, CVNMB_OK | CVNMB_NOTICE, TextLoad(IDS_CRITICAL_CAPTION),
                        TextLoad(IDS_CRITICAL_EMPTY), name.c_str());
        // The caret goes to the field (the editor was emptied by the leave).
        ShowSide(card, side);
        // EditEnterPlace would be wrong here: it begins with another leave, which would store the
        // emptied editor into the field just left.
        CardSetSideCursor(card, side, placement);
        EditLoadField(card, true);
        EditShowCaretField(card);
        return false;
    }
    HWND frame = CardGetFrame(card);
    // A calendar still up would hand its day to a card no longer editing.
    HWND& calendar = Program().editCalendar;
    if (calendar && IsWindow(calendar)) DestroyWindow(calendar);
    // calendar is a reference, so this clears the handle kept in Program().
    calendar = nullptr;
    EditDestroyCaret(card);
    SetWindowLongPtrA(card, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CARDWNDPROC));
    FrameSetStatusText(frame, "");
    SetPermissions(card, false);
    CardRemoveEditButtons(card);
    SetCardWord(card, kSlotKind, kChildCardView);
    CardSyncViewTabs(card);
    FrameUpdateMenus(frame);
    if (code != 901) CardAdoptDisplayCopy(card);
    CardRepaint(card);
    // Sent after the procedure and the kind are restored, so the message reaches CARDWNDPROC on a
    // card that is a plain view again.
    SendMessageA(card, kCardEditEnded, static_cast<WPARAM>(code), 0);
    return true;
}

// --- caret, keys and text -----------------------------------------------------------------

void FieldGotoNumber(HWND card, int field, bool caretAtEnd) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || b->sideCount <= 0 || !EditFieldEditable(card, field)) return;
    const int from = EditSide(card);
    // Begins with the side in view and wraps around, so a field placed on several sides is found
    // without leaving the current one. With four sides and side 2 in view the order is 2, 3, 0, 1.
    for (int k = 0; k < b->sideCount; ++k) {
        const int s = (from + k) % b->sideCount;
        const std::vector<Placement>& at = b->sides[s].placements;
        for (int i = 0; i < static_cast<int>(at.size()); ++i) {
            if (at[i].field != field) continue;
            EditEnterPlace(card, s, i, caretAtEnd);
            return;
        }
    }
}

bool FieldProcessKey(HWND card, UINT key, bool control, bool shift, bool record) {
    FieldEditorState* e = EditorOf(card);
    if (!e || !CardIsEditing(card)) return false;
    record = record && EditRecording(card);
    if (record) EditReportField(card);
    const bool date = EditFieldIsDate(card);
    int event = 0;
    bool changed = false, dropped = false;
    // While recording, Backspace first tries to take back the last collected character. If that
    // works, the macro receives neither the character nor a key event 1422; otherwise the
    // collected text goes out before the key, which keeps the events in the order of typing.
    if (key == VK_BACK) dropped = record && CollectorDropLast(*e);
    if (!dropped) EditReportTyped(card);
    switch (key) {
    case VK_LEFT:
        changed = EditorMoveCaret(*e, control ? CaretMove::kWordLeft : CaretMove::kLeft, shift);
        event = control ? 1424 : 1420;
        break;
    case VK_RIGHT:
        changed = EditorMoveCaret(*e, control ? CaretMove::kWordRight : CaretMove::kRight, shift);
        event = control ? 1425 : 1421;
        break;
    case VK_HOME:
        changed = EditorMoveCaret(*e, CaretMove::kHome, shift);
        event = 1426;
        break;
    case VK_END:
        changed = EditorMoveCaret(*e, CaretMove::kEnd, shift);
        event = 1427;
        break;
    case VK_DELETE:
        if (date) {
            EditSetDate(card, 0, true);
            changed = true;
        } else {
            changed = EditorDeleteForward(*e);
        }
        event = 1423;
        break;
    case VK_BACK:
        changed = EditorDeleteBack(*e);
        // Marks the shortened long date as typed text, so that the next commit parses it.
        if (changed && date) e->modified = 1;
        event = dropped ? 0 : 1422;
        break;
    default: return false;
    }
    if (record && event) MacroRecordEvent(event, "*?", shift ? 1 : 0);
    EditShowCaretField(card);
    return changed;
}

void EditTypeChar(HWND card, char c) {
    FieldEditorState* e = EditorOf(card);
    // The cast matters where char is signed: 0xE9 would be negative and dropped as a control code,
    // but as unsigned it is 233 and passes.
    if (!e || static_cast<unsigned char>(c) < 32) return;
    EditReportField(card);
    const bool record = EditRecording(card);
    if (EditFieldIsDate(card)) {
        const DateChar k = ClassifyDateChar(ToUpperAnsi(c), Program().dateChars);
        switch (k) {
        case DateChar::kPassOn: return;
        case DateChar::kTyped:
            if (e->charMode == kNoTyping) {
                CVNREFUSEDKEY();
                return;
            }
            if (record && CollectorAdd(*e, ToUpperAnsi(c))) EditReportTyped(card);
            // The first typed character replaces the long date shown in the field; setting
            // modified lets later ones add to it.
            if (!e->modified) {
                EditorEmpty(*e);
                e->modified = 1;
            }
            if (EditorTypeChar(*e, ToUpperAnsi(c), false) == TypeOutcome::kFull) CVNREFUSEDKEY();
            EditShowCaretField(card);
            return;
        case DateChar::kCommit: EditCommitDate(card); break;
        case DateChar::kSwallowed: break;
        // These keys reckon from the stored day, not from text typed so far, and EditSetDate
        // overwrites that text.
        default: EditSetDate(card, DateKeyDay(k, e->date, TODAY()), true); break;
        }
        // Text collected earlier is reported first, then the date key as a 1406 event of its own,
        // so a replay meets them in the same order.
        EditReportTyped(card);
        const char one[2] = {c, 0};
        if (record) MacroRecordEvent(1406, "*s", one);
        return;
    }
    if (e->charMode == kNoTyping) {
        CVNREFUSEDKEY();
        return;
    }
    if (record && CollectorAdd(*e, c)) EditReportTyped(card);
    if (EditorTypeChar(*e, c, GetKeyState(VK_SHIFT) < 0) == TypeOutcome::kFull) CVNREFUSEDKEY();
    EditShowCaretField(card);
}

bool FieldTypeText(HWND card, const char* text) {
    if (!text || !CardIsEditing(card)) return false;
    if (EditFieldIsDate(card)) {
        // Date text goes through one character at a time because some characters act as date keys.
        // Ordinary text is inserted in one piece.
        for (size_t i = 0; text[i] && i < static_cast<size_t>(kEditorMaxText); ++i) EditTypeChar(card, text[i]);
        return true;
    }
    FieldInsertText(card, text, true);
    return true;
}

void FieldInsertText(HWND card, const char* text, bool record) {
    FieldEditorState* e = EditorOf(card);
    if (!e || !text || !CardIsEditing(card)) return;
    const int16_t before = e->caret;
    const int n = EditorInsert(*e, text);
    if (record && EditRecording(card)) {
        EditReportField(card);
        for (int i = 0; i < n; ++i)
            if (CollectorAdd(*e, e->text[before + i])) EditReportTyped(card);
    }
    EditShowCaretField(card);
}

}  // namespace contact
