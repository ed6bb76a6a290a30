// HALVORIXBMPBUTTON: a button that stretches one of four bitmaps (normal,
// disabled, pressed, checked) over itself, with an optional right-aligned
// caption. The bitmaps belong to the caller.
#include <windows.h>

#include "controls/button_logic.h"
#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_button.h"
#include "controls/library.h"

namespace cvnctl {
namespace {

using namespace buttons;

// State of one button. Width and height are the size the picture is stretched to, press is the
// mouse state handed to Down, Move and Up, and notify is only tested for zero when those run. The
// font, like the bitmaps, is borrowed and is not deleted here.
struct BitmapButton {
    int width = 0, height = 0;
    HFONT font = nullptr;
    HBITMAP bitmaps[4] = {};
    int press = kUp;
    int notify = 0;
    bool disabled = false;  // drawing only: input stays on
    int check = 0;
};

BitmapButton* State(HWND hwnd) { return StateOf<BitmapButton>(hwnd); }

void Paint(HWND hwnd, const BitmapButton* s, HDC dc) {
    const Look look = LookOf(s->disabled, s->press, s->check != 0);
    // The look is the index into the four bitmaps. Without a bitmap nothing is drawn beneath the
    // caption.
    if (HBITMAP bmp = s->bitmaps[look]) {
        BITMAP info;
        GetObjectA(bmp, sizeof info, &info);
        HDC src = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(src, bmp);
        // Drops surplus pixel lines when shrinking instead of blending them, which keeps the
        // colours clean.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, s->width, s->height, src, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        // The caller's bitmap must be selected out before the DC is deleted, as it can be in only
        // one DC at a time.
        SelectObject(src, old);
        DeleteDC(src);
    }
    // A longer caption is cut at 127 characters plus the closing zero.
    char text[128] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    if (text[0]) {
        RECT r;
        GetClientRect(hwnd, &r);
        // Leaves five pixels to the right of the caption, which moves by one pixel down and right
        // while pressed.
        r.right -= 5;
        if (look == kDown) OffsetRect(&r, 1, 1);
        HGDIOBJ old = SelectObject(dc, s->font ? static_cast<HGDIOBJ>(s->font) : GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, text, -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
    }
}

void PaintNow(HWND hwnd, const BitmapButton* s) {
    PaintWithWindowDC(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    // The button has just been drawn completely, so a pending WM_PAINT would only repeat it.
    ValidateRect(hwnd, nullptr);
}

void Notify(HWND hwnd, int code) { SendNotice(hwnd, code); }

// Carries out what Down, Move or Up decided. The repaint comes first, so the user sees the new
// state before the parent begins its work. The parent may destroy the button during a notice,
// hence the IsWindow tests before the later ones.
void Deliver(HWND hwnd, const Events& e) {
    if (e.repaint) PaintNow(hwnd, State(hwnd));
    if (e.pressed) Notify(hwnd, BTNN_PRESSED);
    if (e.moved) Notify(hwnd, BTNN_MOVED);
    if (e.clicked && IsWindow(hwnd)) Notify(hwnd, BN_CLICKED);
    if (e.released && IsWindow(hwnd)) Notify(hwnd, BTNN_RELEASED);
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK BMPBUTTONCTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    BitmapButton* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        s = CreateState<BitmapButton>(hwnd, lParam);
        if (!s) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // If the client area is still empty at creation, the requested size is used until WM_SIZE
        // brings another.
        s->width = rc.right ? rc.right : cs->cx;
        s->height = rc.bottom ? rc.bottom : cs->cy;
        return 0;
    }
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SIZE:
        s->width = LOWORD(lParam);
        s->height = HIWORD(lParam);
        return 0;
    case BTN_SETCHECK:
        s->check = static_cast<int>(wParam);
        PaintNow(hwnd, s);
        return 0;
    case BTN_SETNOTIFY: {
        // The old value is returned so that the caller can put it back later.
        const int previous = s->notify;
        s->notify = static_cast<int>(wParam);
        return previous;
    }
    case BTN_GETNOTIFY:
        return s->notify;
    case BTN_SETBITMAPS:
        if (const HBITMAP* in = reinterpret_cast<const HBITMAP*>(lParam)) {
            // A missing picture is replaced by the first one, and BTN_GETBITMAPS then reports that
            // replacement. Only the handles are copied: the array may go afterwards, but the
            // bitmaps must outlive their use here. Nothing is repainted.
            for (int i = 0; i < 4; ++i) s->bitmaps[i] = in[i] ? in[i] : in[0];
        }
        return 0;
    case BTN_GETBITMAPS:
        if (HBITMAP* out = reinterpret_cast<HBITMAP*>(lParam)) {
            for (int i = 0; i < 4; ++i) out[i] = s->bitmaps[i];
        }
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_BUTTON;
    case WM_ENABLE:
        // Only the look changes here; the mouse messages below don't test this flag.
        s->disabled = !wParam;
        PaintNow(hwnd, s);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // The capture makes sure the release arrives even when the mouse button is let go outside
        // the window.
        SetCapture(hwnd);
        Deliver(hwnd, Down(s->press, s->notify != 0));
        return 0;
    case WM_MOUSEMOVE:
        // Without the capture the pointer is merely passing over, and no press is in progress.
        if (GetCapture() == hwnd) Deliver(hwnd, Move(s->press, s->notify != 0, InWindowRect(hwnd, lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            // Given up before the notices go out, because the parent may open a window or destroy
            // this button in response.
            ReleaseCapture();
            Deliver(hwnd, Up(s->press, s->notify != 0, InWindowRect(hwnd, lParam)));
        }
        return 0;
    case WM_ERASEBKGND:
        // The bitmap covers the button, so clearing it first would only flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
// The extern gives this constant external linkage, so that code outside this source can refer to
// it.
extern const ControlClass kBmpButtonClass = {
    .name = BMPBUTTON_CLASS,
    .proc = BMPBUTTONCTLWNDFN,
    .exit_rank = 6,
};
}  // namespace cvnctl
