// HALVORIXDATE: lays out and paints an internal date field and a calendar
// button, hands the date messages to the field and passes its notifications
// on to the parent.
#include <windows.h>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_calendar.h"
#include "controls/cvnctl_date.h"
#include "controls/library.h"

namespace cvnctl {
namespace {

// Joins two child windows, a date field and an owner-drawn button, into what the parent sees as
// one control. DATECTLWNDFN works on the DateField attached at WM_NCCREATE; WM_CREATE then makes
// the children that the later messages rely on. Date messages, the font and the focus go down to
// the field, and the field's notices go up under the control's own id. A notice from the button,
// or DATE_OPENCALENDAR, opens a calendar popup set to the field's day. Layout and PaintFrame share
// the same geometry and must change together.
constexpr int kButtonWidth = 20;
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kDarkGray = RGB(0x80, 0x80, 0x80);

// Kept from WM_NCCREATE to WM_NCDESTROY. The two child windows go with their parent, but the
// bitmaps belong to this record and are deleted by hand.
struct DateField {
    HWND button = nullptr;
    HWND edit = nullptr;
    HBITMAP up = nullptr;
    HBITMAP down = nullptr;
};

DateField* State(HWND hwnd) { return StateOf<DateField>(hwnd); }

// Leaves a strip free for PaintFrame. With w = 100 and h = 24 the field covers x 2 to 78 and y 2
// to 22, the button starts at x 80, and column 79 and row 23 stay free for the white lines.
void Layout(const DateField* s, int w, int h, bool repaint) {
    MoveWindow(s->edit, 2, 2, w - 23, h - 3, repaint);
    MoveWindow(s->button, w - kButtonWidth, 0, kButtonWidth, h, repaint);
}

bool Create(HWND hwnd, DateField* s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
    s->button = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_OWNERDRAW,
                                0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(DATE_BUTTON_ID), inst, nullptr);
    s->edit = CreateWindowExA(0, INTDATE_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                              reinterpret_cast<HMENU>(DATE_FIELD_ID), inst, nullptr);
    // The caller turns false into -1 for WM_CREATE, which makes Windows destroy the window; a
    // child already made goes with it, and WM_NCDESTROY frees the state.
    if (!s->button || !s->edit) return false;
    Layout(s, rc.right, rc.bottom, false);
    s->up = LoadBitmapA(Instance(), "CALBUTTON_0");
    s->down = LoadBitmapA(Instance(), "CALBUTTON_1");
    return true;
}

// The sunken frame around the field: dark grey and black on the left and top,
// white on the right and bottom, outside the field's own rectangle.
void PaintFrame(HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int right = rc.right - kButtonWidth - 1;  // the column between field and button
    const int bottom = rc.bottom - 1;
    DrawLine(dc, 0, bottom, 0, -1, kDarkGray);
    DrawLine(dc, 0, 0, right, 0, kDarkGray);
    DrawLine(dc, 1, bottom - 1, 1, 0, RGB(0, 0, 0));
    DrawLine(dc, 1, 1, right, 1, RGB(0, 0, 0));
    DrawLine(dc, right, 0, right, bottom + 1, RGB(255, 255, 255));
    DrawLine(dc, 0, bottom, right, bottom, RGB(255, 255, 255));
}

// The calendar button: light grey inside a black outline, raised with
// CALBUTTON_0 when drawn whole or for a change of its pressed state, sunken
// with CALBUTTON_1 for a change of its focus.
void DrawButton(const DateField* s, const DRAWITEMSTRUCT* di) {
    HDC dc = di->hDC;
    const RECT rc = di->rcItem;
    SetDCBrushColor(dc, kLightGray);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The bevel runs just inside the black outline: for a 20 by 24 button the outline takes
    // columns 0 and 19, and l and r are 1 and 18.
    const int l = rc.left + 1, t = rc.top + 1, r = rc.right - 2, b = rc.bottom - 2;
    if (di->itemAction != ODA_DRAWENTIRE && di->itemAction != ODA_SELECT) {
        BlitBitmapCentred(dc, s->down, rc, 1);
        DrawLine(dc, l, b, l, t, kDarkGray);
        DrawLine(dc, l, t, r + 1, t, kDarkGray);
    } else {
        BlitBitmapCentred(dc, s->up, rc);
        DrawLine(dc, l, b, l, t, RGB(255, 255, 255));
        DrawLine(dc, l, t, r + 1, t, RGB(255, 255, 255));
        DrawLine(dc, l, b, r, b, kDarkGray);
        DrawLine(dc, r, b, r, t - 1, kDarkGray);
    }
}

void OpenCalendar(HWND hwnd, const DateField* s) {
    const LRESULT day = SendMessageA(s->edit, DATE_GETDATE, 0, 0);
    HWND cal = CreateWindowExA(0, CALENDAR_CLASS, "", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0, hwnd, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)), nullptr);
    if (!cal) return;
    // The day is read from the field before the popup exists and handed over before the popup gets
    // the focus, so the user starts from the field's current date.
    SendMessageA(cal, CALW_SETDATE, 0, day);
    ShowWindow(cal, SW_SHOW);
    SetFocus(cal);
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK DATECTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DateField* s = State(hwnd);
    // WM_NCCREATE is let through because it makes the state; without a state no other message has
    // children to work with.
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        if (!CreateState<DateField>(hwnd, lParam)) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        return Create(hwnd, s) ? 0 : -1;
    case WM_NCDESTROY:
        // By WM_NCDESTROY the child windows are already destroyed, so the button can no longer ask
        // to be drawn with these bitmaps.
        if (s->up) DeleteObject(s->up);
        if (s->down) DeleteObject(s->down);
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case DATE_SETDATE:
    case DATE_SETTEXT:
    case DATE_SETTODAY:
    case DATE_CLEAR:
    case DATE_GETDATE:
    case DATE_NEXTDAY:
    case DATE_PREVDAY:
    case DATE_SETSEL:
        return SendMessageA(s->edit, msg, wParam, lParam);
    case WM_SETFONT:
        return SendMessageA(s->edit, msg, wParam, lParam);
    case DATE_OPENCALENDAR:
        OpenCalendar(hwnd, s);
        return 0;
    case WM_SIZE:
        Layout(s, LOWORD(lParam), HIWORD(lParam), true);
        return 0;
    case WM_SETFOCUS:
        // The outer window takes no typing itself, so the focus moves straight on to the field.
        SetFocus(s->edit);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { PaintFrame(hwnd, dc); });
    case WM_DRAWITEM:
        if (wParam == DATE_BUTTON_ID) {
            DrawButton(s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == DATE_FIELD_ID) {
            // The parent gets the field's code and lParam unchanged, but with this control's id in
            // place of DATE_FIELD_ID, which has a meaning only inside this window.
            SendNotice(hwnd, GetDlgCtrlID(hwnd), HIWORD(wParam), lParam);
        } else if (LOWORD(wParam) == DATE_BUTTON_ID) {
            OpenCalendar(hwnd, s);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kDateClass = {
    .name = DATE_CLASS,
    .proc = DATECTLWNDFN,
    .background = Background::kNullBrush,
    .exit_rank = 1,
};
}  // namespace cvnctl
