// CVNSHADE: the shade control's window: a frame, line or captioned panel
// drawn by kind (the low word of the style) on each WM_PAINT.
#include <windows.h>


#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_shade.h"
#include "controls/library.h"
#include "platform/cvntools.h"

extern "C" LRESULT CALLBACK SHADECTLWNDFN(HWND, UINT, WPARAM, LPARAM);

namespace cvnctl {
namespace {

struct Shade {
    HFONT font = nullptr;
};

Shade* State(HWND hwnd) { return StateOf<Shade>(hwnd); }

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
    int n = GetWindowTextA(hwnd, text, sizeof text);
    if (n <= 0) return;
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    int mode = SetBkMode(dc, TRANSPARENT);
    RECT inner = {rc.left + 2, rc.top, rc.right - 2, rc.bottom};
    DrawTextA(dc, text, n, &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SetBkMode(dc, mode);
    if (old) SelectObject(dc, old);
}

}  // namespace

extern const ControlClass kShadeClass = {
    SHADE_CLASS, SHADECTLWNDFN, CS_DBLCLKS, false, 1, ClassIcon::kNone,
    IDC_ARROW, false, Background::kLightGray, 9, nullptr, nullptr, nullptr,
};

}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK SHADECTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Shade* s = State(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* created = AttachState<Shade>(hwnd);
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
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintShade(hwnd, *s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (lParam & PRF_ERASEBKGND) SendMessageA(hwnd, WM_ERASEBKGND, wParam, 0);
        PaintShade(hwnd, *s, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
