// CheckButton: a raised button with a check box; the parent sets the check.
#include <windows.h>


#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_checkbutton.h"
#include "controls/library.h"

namespace cvnctl {
namespace {

// kCaptured is set at button down and cleared at button up, while kPressed follows the pointer, so
// dragging off and back can release and press the look again.
constexpr unsigned kChecked = 0x01, kPressed = 0x02, kFocus = 0x04, kCaptured = 0x08, kDisabled = 0x10;
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);

// Class-wide check marks, loaded at registration.
HBITMAP g_check = nullptr;
HBITMAP g_check_disabled = nullptr;

struct CheckButton {
    // Stored as handed over by WM_SETFONT and not deleted here; while null, Paint uses the system
    // font.
    HFONT font = nullptr;
    unsigned state = 0;
};

CheckButton* State(HWND hwnd) { return StateOf<CheckButton>(hwnd); }

void Run(HDC dc, HPEN pen, int x0, int y0, int x1, int y1) {  // inclusive ends
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo stops one pixel short of its end, so the end moves on by one: a run from 1 to 8 calls
    // LineTo with 9 and paints 8 pixels. This works for runs to the right or down.
    LineTo(dc, x1 + (x1 > x0 ? 1 : 0), y1 + (y1 > y0 ? 1 : 0));
    SelectObject(dc, old);
}

HPEN White() { return static_cast<HPEN>(GetStockObject(WHITE_PEN)); }
HPEN Black() { return static_cast<HPEN>(GetStockObject(BLACK_PEN)); }

// Draws the whole button into a memory bitmap and copies it over in one BitBlt, so no half-drawn
// state shows. The drawing covers the full client area, which is why WM_ERASEBKGND can skip the
// erase.
void Paint(HWND hwnd, const CheckButton* s, HDC target) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int w = rc.right, h = rc.bottom;
    if (w <= 0 || h <= 0) return;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ old_bmp = SelectObject(dc, bmp);
    const bool pressed = s->state & kPressed, disabled = s->state & kDisabled;

    SetDCBrushColor(dc, kLightGray);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (pressed) {
        Run(dc, DarkGrayPen(), 1, 1, w - 2, 1);
        Run(dc, DarkGrayPen(), 1, 1, 1, h - 2);
    } else {
        Run(dc, White(), 1, 1, w - 2, 1);
        Run(dc, White(), 1, 1, 1, h - 2);
        Run(dc, DarkGrayPen(), 1, h - 2, w - 2, h - 2);
        Run(dc, DarkGrayPen(), w - 2, 1, w - 2, h - 2);
    }

    // The check box: 12 by 12, sunken, white inside.
    const int bx = 6, by = (h - 12) / 2 + (pressed ? 1 : 0);
    // Two one-pixel rings, at offsets 0 and 11 and at 1 and 10, leave the 8 by 8 area from offset
    // 2 to 9; the right and bottom values are exclusive.
    RECT inside = {bx + 2, by + 2, bx + 10, by + 10};
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Run(dc, DarkGrayPen(), bx, by, bx + 11, by);
    Run(dc, DarkGrayPen(), bx, by, bx, by + 11);
    Run(dc, White(), bx, by + 11, bx + 11, by + 11);
    Run(dc, White(), bx + 11, by, bx + 11, by + 11);
    Run(dc, Black(), bx + 1, by + 1, bx + 10, by + 1);
    Run(dc, Black(), bx + 1, by + 1, bx + 1, by + 10);
    Run(dc, LightGrayPen(), bx + 1, by + 10, bx + 10, by + 10);
    Run(dc, LightGrayPen(), bx + 10, by + 1, bx + 10, by + 10);
    if (s->state & kChecked) {
        BlitBitmap(dc, disabled ? g_check_disabled : g_check, bx + 3, by + 3, 7, 7);
    }

    // The caption at x = 22, vertically centred and lowered by 1 (2 pressed).
    char text[80] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    HGDIOBJ old_font = SelectObject(dc, s->font ? static_cast<HGDIOBJ>(s->font) : GetStockObject(SYSTEM_FONT));
    // DT_CALCRECT only measures. For a height of 24 and text 13 high, the top is 11 / 2 = 5, plus
    // 1 gives 6, or 7 when pressed.
    RECT measure = {0, 0, 0, 0};
    DrawTextA(dc, text, -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    const int th = measure.bottom, tw = measure.right;
    RECT tr = {22, (h - th) / 2 + (pressed ? 2 : 1), 22 + tw, 0};
    tr.bottom = tr.top + th;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? RGB(0x7F, 0x7F, 0x7F) : RGB(0, 0, 0));
    DrawTextA(dc, text, -1, &tr, DT_SINGLELINE | DT_LEFT | DT_TOP);
    SelectObject(dc, old_font);
    if (s->state & kFocus) {
        // Starts at the top of the check box, not of the caption. DrawFocusRect inverts pixels, so
        // it relies on the background drawn afresh above.
        RECT fr = {tr.left - 1, by, tr.right + 1, tr.bottom};
        DrawFocusRect(dc, &fr);
    }

    BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, old_bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// UpdateWindow paints at once, so a released button already looks released when Click sends its
// notice.
void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// Sets or clears state bits; repaints when they changed.
void Change(HWND hwnd, CheckButton* s, unsigned bits, bool on) {
    const unsigned now = on ? (s->state | bits) : (s->state & ~bits);
    if (now == s->state) return;
    // Stored before Repaint, because the paint runs inside that call and reads it.
    s->state = now;
    Repaint(hwnd);
}

// Sends the notice and leaves the check alone; kChecked changes only through CHKB_SETCHECK or
// BM_SETCHECK.
void Click(HWND hwnd) {
    SendNotice(hwnd, BN_CLICKED);
}

bool LoadMarks() {
    g_check = LoadBitmapA(Instance(), "ThreeDCheckBitmap");
    g_check_disabled = LoadBitmapA(Instance(), "ThreeDCheckDisabled");
    return true;
}

void FreeMarks() {
    if (g_check) DeleteObject(g_check);
    if (g_check_disabled) DeleteObject(g_check_disabled);
    g_check = g_check_disabled = nullptr;
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK CHECKBUTTONWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CheckButton* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        s = CreateState<CheckButton>(hwnd, lParam);
        if (!s) return FALSE;
        // WM_ENABLE reports later changes, not the state at creation, so a window created disabled
        // is noted here.
        if (reinterpret_cast<const CREATESTRUCTA*>(lParam)->style & WS_DISABLED) s->state |= kDisabled;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case CHKB_GETCHECK:
    case BM_GETCHECK:
        return (s->state & kChecked) ? 1 : 0;
    case CHKB_SETCHECK:
    case BM_SETCHECK:
        Change(hwnd, s, kChecked, wParam != 0);
        return 0;
    case BM_CLICK:
        if (!(s->state & kDisabled)) Click(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) Repaint(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
        Change(hwnd, s, kFocus, true);
        return 0;
    case WM_KILLFOCUS:
        Change(hwnd, s, kFocus, false);
        return 0;
    case WM_ENABLE:
        s->state = wParam ? (s->state & ~kDisabled) : (s->state | kDisabled);
        Repaint(hwnd);
        return 0;
    case WM_SETTEXT:
        // This only marks the area; painting at once would still show the old text, as
        // DefWindowProcA stores the new one afterwards.
        InvalidateRect(hwnd, nullptr, FALSE);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (s->state & kDisabled) return 0;
        SetFocus(hwnd);
        SetCapture(hwnd);
        // Changing the focus runs other handlers that may destroy this window, so the state is
        // looked up again.
        if ((s = State(hwnd)) == nullptr) return 0;
        Change(hwnd, s, kPressed, true);
        s->state |= kCaptured;
        return 0;
    case WM_MOUSEMOVE:
        if (s->state & kCaptured) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            Change(hwnd, s, kPressed, PtInRect(&rc, pt) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->state & kDisabled) return 0;
        if (GetCapture() == hwnd) ReleaseCapture();
        s->state &= ~kCaptured;
        // After a drag off the button kPressed is already clear, so letting go there sends no
        // click. Click comes last because its receiver may destroy the window, and s is not used
        // after it.
        if (s->state & kPressed) {
            Change(hwnd, s, kPressed, false);
            Click(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !(s->state & kDisabled)) Change(hwnd, s, kPressed, true);
        return 0;
    case WM_KEYUP:
        // A space released here without having been pressed here sends nothing.
        if (wParam == VK_SPACE && !(s->state & kDisabled) && (s->state & kPressed)) {
            Change(hwnd, s, kPressed, false);
            Click(hwnd);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kCheckButtonClass = {
    .name = CHECKBUTTON_CLASS,
    .proc = CHECKBUTTONWNDPROC,
    .exit_rank = 17,
    .before_register = LoadMarks,
    .after_unregister = FreeMarks,
};
}  // namespace cvnctl
