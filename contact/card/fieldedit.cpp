// CARDEDITWNDPROC: the card's window procedure while an edit runs. It takes
// the keys, characters and mouse of the field under the caret and the two
// date messages of the calendar pop-up; everything else, and afterwards
// the presses and releases of the mouse, goes to the view procedure
// CARDWNDPROC (side tabs, arrows, the OK and Cancel buttons).
#include "contact/card/fieldedit.h"

#include <windows.h>
#include <windowsx.h>

#include <cstring>

#include "contact/card/card.h"
#include "contact/card/fieldstate.h"
#include "contact/card/program.h"
#include "controls/cvnctl_intdate.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

enum EditMouse : int { kMouseNone = 0, kMouseSelecting = 1, kMouseButton = 2 };

bool Shift() { return GetKeyState(VK_SHIFT) < 0; }
bool Control() { return GetKeyState(VK_CONTROL) < 0; }

// Moves to the next place of a navigation key; nothing when there is none.
void Step(HWND card, CaretStep step) {
    CardRecordBuffer* b = CardLockRecord(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!b || !h) {
        CardUnlockHeader(card);
        return;
    }
    bool editable[kFieldCount], tabStop[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f) {
        editable[f] = b->editPermissions[f] != 0;
        tabStop[f] = (h->config.fields[f].attributes & 0x10) != 0;
    }
    CardUnlockHeader(card);
    SidePlacements sides[4];
    const int count = b->sideCount < 4 ? b->sideCount : 4;
    for (int s = 0; s < count; ++s)
        sides[s] = {b->sides[s].placements.data(), static_cast<int>(b->sides[s].placements.size())};
    CaretPlace to;
    if (StepCaret(sides, count, {EditSide(card), EditPlacement(card)}, step, editable, tabStop, &to))
        EditEnterPlace(card, to.side, to.placement, true);
}

void OnKeyDown(HWND card, UINT key) {
    const bool shift = Shift();
    switch (key) {
    case VK_TAB: Step(card, shift ? CaretStep::kPrevious : CaretStep::kNext); return;
    case VK_RETURN: {
        const int kind = CardGetKind(card);
        if (kind == 4 || kind == 5) CardEndEditMode(card, 900);
        else Step(card, shift ? CaretStep::kPrevious : CaretStep::kNext);
        return;
    }
    case VK_NEXT: Step(card, CaretStep::kPageDown); return;
    case VK_PRIOR: Step(card, CaretStep::kPageUp); return;
    case VK_DOWN: Step(card, CaretStep::kDown); return;
    case VK_UP: Step(card, CaretStep::kUp); return;
    case 'C':
        // The calendar key of a date field, unless C is one of the date
        // keys: then the character does what that key says.
        if (EditFieldIsDate(card) && !Control() && !std::memchr(Program().dateChars, 'C', 4)) {
            FieldOpenCalendar(card);
            return;
        }
        break;
    default: break;
    }
    FieldProcessKey(card, key, Control(), shift, true);
}

void OnLeftDown(HWND card, int x, int y) {
    ContactProgram& p = Program();
    CardHit hit;
    const int code = CardHitTestAt(card, x, y, &hit);
    if (code != kHitField && code != kHitFieldButton) return;
    const int side = EditSide(card);
    if (hit.placement != EditPlacement(card)) {
        const int field = CardGetFieldPlacement(card, side, hit.placement).field;
        if (!EditFieldEditable(card, field)) return;
        EditEnterPlace(card, side, hit.placement, true);
        if (code == kHitField) return;
    }
    if (code == kHitFieldButton) {
        CardDrawFieldButton(card, hit.placement, true);
        p.fieldButtonPressed = true;
        p.editMouse = kMouseButton;
        SetCapture(card);
        return;
    }
    FieldEditorState* e = EditorOf(card);
    if (!e || !hit.onValue) return;
    e->caret = static_cast<int16_t>(EditCharAt(card, x));
    e->anchor = e->caret;
    p.editMouse = kMouseSelecting;
    SetCapture(card);
    EditShowCaretField(card);
}

void OnMouseMove(HWND card, int x, int y) {
    ContactProgram& p = Program();
    CardHit hit;
    const int code = CardHitTestAt(card, x, y, &hit);
    const bool overField = code == kHitField &&
                           EditFieldEditable(card, CardGetFieldPlacement(card, EditSide(card), hit.placement).field);
    SetCursor(LoadCursorA(nullptr, overField ? IDC_IBEAM : IDC_ARROW));
    if (GetCapture() != card) return;
    if (p.editMouse == kMouseSelecting) {
        if (FieldEditorState* e = EditorOf(card)) e->caret = static_cast<int16_t>(EditCharAt(card, x));
        EditShowCaretField(card);
    } else if (p.editMouse == kMouseButton) {
        const bool over = code == kHitFieldButton && hit.placement == EditPlacement(card);
        if (over != p.fieldButtonPressed) CardDrawFieldButton(card, EditPlacement(card), over);
        p.fieldButtonPressed = over;
    }
}

void OnLeftUp(HWND card) {
    ContactProgram& p = Program();
    const int mouse = p.editMouse;
    p.editMouse = kMouseNone;
    if (GetCapture() == card) ReleaseCapture();
    if (mouse == kMouseSelecting) {
        FieldEditorState* e = EditorOf(card);
        if (e && e->anchor == e->caret) e->anchor = -1;
        EditShowCaretField(card);
    } else if (mouse == kMouseButton && p.fieldButtonPressed) {
        p.fieldButtonPressed = false;
        CardDrawFieldButton(card, EditPlacement(card), false);
        FieldOpenMenu(card);
    }
}

void OnDoubleClick(HWND card) {
    FieldEditorState* e = EditorOf(card);
    if (!e) return;
    EditorSelectWord(*e);
    EditShowCaretField(card);
    if (CardGetKind(card) == 4) CardEndEditMode(card, 900);
}

// DATE_SETDATE of the calendar: a date field takes the day, a text field
// gets its short form at the caret.
LRESULT OnSetDate(HWND card, int32_t day) {
    if (EditFieldIsDate(card)) {
        EditSetDate(card, day, false);
    } else {
        char text[CVN_TEXT_MAX];
        FieldInsertText(card, STRDATE(day, text, DATE_FORM_SHORT), false);
    }
    return 1;
}

LRESULT OnGetDate(HWND card) {
    if (!EditFieldIsDate(card)) return 0;
    EditCommitDate(card);
    FieldEditorState* e = EditorOf(card);
    return e ? e->date : 0;
}

}  // namespace

extern "C" LRESULT CALLBACK CARDEDITWNDPROC(HWND card, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETFOCUS: EditCreateCaret(card); return 0;
    case WM_KILLFOCUS: DestroyCaret(); return 0;
    case WM_KEYDOWN: OnKeyDown(card, static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: EditTypeChar(card, static_cast<char>(wParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(card, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: OnLeftDown(card, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_LBUTTONUP: OnLeftUp(card); break;
    case WM_LBUTTONDBLCLK: OnDoubleClick(card); return 0;
    case WM_RBUTTONDOWN:
        if (EditFieldIsDate(card)) return 0;
        break;
    case WM_CAPTURECHANGED: Program().editMouse = kMouseNone; return 0;
    case DATE_SETDATE: return OnSetDate(card, static_cast<int32_t>(lParam));
    case DATE_GETDATE: return OnGetDate(card);
    default: break;
    }
    // An edit that ended in the handling above gave the card back its view
    // procedure, which gets the message now as it would have.
    return CARDWNDPROC(card, msg, wParam, lParam);
}

}  // namespace contact
