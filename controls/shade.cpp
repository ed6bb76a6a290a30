// CVNSHADE: the shade control's window: a frame, line or captioned panel
// drawn by kind (the low word of the style) on each WM_PAINT.
#include <windows.h>


#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_shade.h"
#include "controls/library.h"
#include "platform/cvntools.h"

// Paints a passive decoration whose look depends on the window style and, for the two rectangle
// kinds, on the window text. The procedure keeps a font as its one piece of state, made at
// WM_NCCREATE and detached at WM_NCDESTROY. Both WM_PAINT and WM_PRINTCLIENT pass through OnPaint
// to PaintShade, which reads style and text afresh, so a change to either shows at the next paint.
extern "C" LRESULT CALLBACK SHADECTLWNDFN(HWND, UINT, WPARAM, LPARAM);

namespace cvnctl {
namespace {

struct Shade {
    HFONT font = nullptr;
};

Shade* State(HWND hwnd) { return StateOf<Shade>(hwnd); }

// Frame and line kinds return from the switch; the raised and dented rectangles break out of it
// and go on to the caption.
void PaintShade(HWND hwnd, const Shade& s, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    switch (LOWORD(GetWindowLongA(hwnd, GWL_STYLE))) {
    case SHADE_FRAMEBOX: DRAWFRAMEBOX(dc, &rc); return;
    case SHADE_DENTEDHLINE: DRAWDENTEDHLINE(dc, 0, 0, rc.right); return;
    case SHADE_DENTEDVLINE: DRAWDENTEDVLINE(dc, 0, 0, rc.bottom); return;
    case SHADE_RAISEDHLINE: DRAWRAISEDHLINE(dc, 0, 0, rc.right); return;
    case SHADE_RAISEDVLINE: DRAWRAISEDVLINE(dc, 0, 0, rc.bottom); return;
    case SHADE_RAISEDRECT: DRAWRAISEDRECT(dc, &rc); break;
    case SHADE_DENTEDRECT: DRAWDENTEDRECT(dc, &rc); break;
    default: return;  // the class background alone
    }
    char text[128];
    // The buffer takes 127 characters and the closing zero, so a longer caption is cut.
    int n = GetWindowTextA(hwnd, text, sizeof text);
    if (n <= 0) return;
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    int mode = SetBkMode(dc, TRANSPARENT);
    RECT inner = {rc.left + 2, rc.top, rc.right - 2, rc.bottom};
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand as it
    // is instead of underlining the next letter.
    DrawTextA(dc, text, n, &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SetBkMode(dc, mode);
    if (old) SelectObject(dc, old);
}

// A print asked to erase gets the class background first, as BeginPaint
// gives it to WM_PAINT.
LRESULT OnPaint(HWND hwnd, const Shade& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    // For both messages wParam is the DC, so it can be handed on unchanged. This must come before
    // the drawing, which the background would otherwise cover.
    if (msg == WM_PRINTCLIENT && (lParam & PRF_ERASEBKGND)) SendMessageA(hwnd, WM_ERASEBKGND, wParam, 0);
    return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { PaintShade(hwnd, s, dc); });
}

}  // namespace

extern const ControlClass kShadeClass = {
    .name = SHADE_CLASS,
    .proc = SHADECTLWNDFN,
    .styles = CS_DBLCLKS,
    .background = Background::kLightGray,
    .exit_rank = 9,
};

}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK SHADECTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Shade* s = State(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* created = CreateState<Shade>(hwnd, lParam);
        if (!created) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_SETFONT:
        // Stored without a repaint; the caller keeps ownership of the font.
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return OnPaint(hwnd, *s, msg, wParam, lParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
