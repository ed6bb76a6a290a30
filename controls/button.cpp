// HALVORIXBUTTON: a three-dimensional push button that draws itself, with
// optional one-pixel borders on chosen sides.
#include <windows.h>

#include "controls/button_logic.h"
#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_button.h"
#include "controls/library.h"
#include "platform/cvntools.h"

namespace cvnctl {
namespace {

using namespace buttons;

// State of one button. Borders is a bit set of the sides that get a line, check counts as set when
// it isn't zero, and the font is borrowed. Whether the button is disabled is not stored; Paint
// asks the window each time.
struct PushButton {
    HFONT font = nullptr;
    int press = kUp;
    int borders = 0;
    int notify = 0;
    int check = 0;
};

PushButton* State(HWND hwnd) { return StateOf<PushButton>(hwnd); }

bool HasBorder(HWND hwnd) { return (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_BORDER) != 0; }

// Gives the area for the caption and the focus frame. An 80 by 24 client area gives 1, 1, 77, 21,
// and one pixel further down and right while pressed.
RECT TextRect(HWND hwnd, Look look) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT r = {1, 1, rc.right - 3, rc.bottom - 3};
    if (look == kDown) OffsetRect(&r, 1, 1);
    return r;
}

void Paint(HWND hwnd, const PushButton* s, HDC target) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const Look look = LookOf(!IsWindowEnabled(hwnd), s->press, s->check != 0);
    OffScreen off(target, rc);
    HDC dc = off.dc();
    if (look == kDown) {
        DRAWDENTEDRECT(dc, &rc);
    } else {
        DRAWRAISEDRECT(dc, &rc);
    }
    RECT face = rc;
    // Leaves the outermost pixel of the raised or dented frame standing.
    InflateRect(&face, -1, -1);
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    char text[128] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    if (text[0]) {
        RECT tr = TextRect(hwnd, look);
        HGDIOBJ old = SelectObject(dc, s->font ? static_cast<HGDIOBJ>(s->font) : GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(look == kDisabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextA(dc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        // DrawFocusRect inverts pixels, so a second call would remove the frame; filling the face
        // anew in every Paint prevents that. A button without a caption shows no focus frame.
        if (GetFocus() == hwnd) DrawFocusRect(dc, &tr);
    }
}

void PaintNow(HWND hwnd, const PushButton* s) {
    PaintWithWindowDC(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    // Cancels a waiting WM_PAINT, since the whole client area has just been drawn.
    ValidateRect(hwnd, nullptr);
}

void Notify(HWND hwnd, int code) { SendNotice(hwnd, code); }

// Runs the events of one mouse message; the parent may destroy the button
// while it handles a notice.
void Deliver(HWND hwnd, const Events& e) {
    // The state is looked up again from the window and used before the first notice, after which
    // the button may no longer exist.
    if (e.repaint) PaintNow(hwnd, State(hwnd));
    if (e.pressed) Notify(hwnd, BTNN_PRESSED);
    if (e.moved) Notify(hwnd, BTNN_MOVED);
    if (e.clicked && IsWindow(hwnd)) Notify(hwnd, BN_CLICKED);
    if (e.released && IsWindow(hwnd)) Notify(hwnd, BTNN_RELEASED);
}

void PaintBorders(HWND hwnd, const PushButton* s) {
    // The border lies outside the client area, so a DC for the whole window is needed; its origin
    // is the window's corner, hence the rectangles starting at 0.
    HDC dc = GetWindowDC(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The order is left, right, top, bottom for bits 0 to 3, so borders = 5 draws left and top. It
    // has to agree with the BTN_BORDER constants used in WM_NCCALCSIZE.
    const RECT sides[4] = {{0, 0, 1, h}, {w - 1, 0, w, h}, {0, 0, w, 1}, {0, h - 1, w, h}};
    for (int i = 0; i < 4; ++i) {
        if (s->borders & (1 << i)) FillRect(dc, &sides[i], black);
    }
    ReleaseDC(hwnd, dc);
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK BUTTONCTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PushButton* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        s = CreateState<PushButton>(hwnd, lParam);
        if (!s) return FALSE;
        // 15 sets all four sides. It must be set this early because WM_NCCALCSIZE follows
        // WM_NCCREATE and already reads it.
        s->borders = (reinterpret_cast<const CREATESTRUCTA*>(lParam)->style & WS_BORDER) ? 15 : 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case BTN_SETCHECK:
        s->check = static_cast<int>(wParam);
        PaintNow(hwnd, s);
        return 0;
    case BTN_SETBORDERS:
        // The frame isn't recalculated here; a new set of sides shows only when WM_NCCALCSIZE and
        // WM_NCPAINT come again.
        s->borders = static_cast<int>(wParam);
        return 0;
    case BTN_SETNOTIFY: {
        const int previous = s->notify;
        s->notify = static_cast<int>(wParam);
        return previous;
    }
    case BTN_GETNOTIFY:
        return s->notify;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_BUTTON;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // Move and Up below act only while this capture lasts, so a press that began elsewhere has
        // no effect on the button.
        SetCapture(hwnd);
        Deliver(hwnd, Down(s->press, s->notify != 0));
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) Deliver(hwnd, Move(s->press, s->notify != 0, InWindowRect(hwnd, lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            ReleaseCapture();
            Deliver(hwnd, Up(s->press, s->notify != 0, InWindowRect(hwnd, lParam)));
        }
        return 0;
    case WM_SETFOCUS:
        if (!IsWindowEnabled(hwnd)) {
            // A disabled button hands the focus back to the window that just lost it.
            SetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        PaintNow(hwnd, s);
        return 0;
    case WM_KILLFOCUS:
        if (IsWindowEnabled(hwnd)) PaintNow(hwnd, s);
        return 0;
    case WM_ENABLE:
        PaintNow(hwnd, s);
        return 0;
    case WM_SETTEXT:
        // Invalidating before the text is stored is fine, because the painting happens at a later
        // WM_PAINT, when the new caption is in place.
        InvalidateRect(hwnd, nullptr, FALSE);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCCALCSIZE:
        if (HasBorder(hwnd)) {
            // The parameter points to a RECT or to a structure that begins with one, so the cast
            // fits both forms of the message. With all four sides, a window of 80 by 24 keeps a
            // client area of 78 by 22.
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (s->borders & BTN_BORDER_LEFT) r->left += 1;
            if (s->borders & BTN_BORDER_RIGHT) r->right -= 1;
            if (s->borders & BTN_BORDER_TOP) r->top += 1;
            if (s->borders & BTN_BORDER_BOTTOM) r->bottom -= 1;
        }
        return 0;
    case WM_NCPAINT:
        // The default procedure is left out on purpose in both frame messages, or the system would
        // add its own border.
        if (HasBorder(hwnd)) PaintBorders(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole client area with frame and face, so no erasing is needed.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kButtonClass = {
    .name = BUTTON_CLASS,
    .proc = BUTTONCTLWNDFN,
    .exit_rank = 5,
};
}  // namespace cvnctl
