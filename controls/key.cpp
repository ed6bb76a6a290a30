// HALVORIXKEY: builds a shortcut-key combination from key presses and shows it.
#include <windows.h>

#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_key.h"
#include "controls/key_logic.h"
#include "controls/library.h"

namespace cvnctl {
namespace {

// The field only borrows the font: WM_SETFONT stores the handle and nothing here deletes it. While
// it is null, Paint falls back to the system font.
struct KeyField {
    HFONT font = nullptr;
    keyfield::Combination combination;
};

KeyField* State(HWND hwnd) { return StateOf<KeyField>(hwnd); }

// Fills the whole client area before drawing, so WM_ERASEBKGND can report the background as done
// and no earlier text or focus frame shows through.
void Paint(HWND hwnd, const KeyField* s, HDC target) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    OffScreen off(target, rc);
    HDC dc = off.dc();
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    const std::string text = keyfield::Text(s->combination);
    HGDIOBJ old_font = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT tr = rc;
    DrawTextA(dc, text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old_font);
    if (GetFocus() == hwnd) DrawFocusRect(dc, &rc);
}

// Paints at once instead of waiting for WM_PAINT. The whole client area is then current, so
// validating it drops a pending paint that would only repeat the work.
void PaintNow(HWND hwnd, const KeyField* s) {
    PaintWithWindowDC(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    ValidateRect(hwnd, nullptr);
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK KEYCTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    KeyField* s = State(hwnd);
    // Without state, before WM_NCCREATE or after WM_NCDESTROY, messages get default handling; the
    // cases below may therefore use s unchecked.
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        s = CreateState<KeyField>(hwnd, lParam);
        if (!s) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case KEY_SETKEY:
        // Low word modifiers, high word key, unpacked as KEY_GETKEY packs them: 0x00700000 is key
        // 112 without modifiers, shown as F1. ValidKey is not applied here.
        s->combination.modifiers = LOWORD(lParam);
        s->combination.key = HIWORD(lParam);
        return 0;
    case KEY_GETKEY:
        return MAKELONG(s->combination.modifiers, s->combination.key);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // Keeps a dialog from taking typed letters as mnemonics; Tab and the arrows still move
        // between controls.
        return DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (s->combination.KeyDown(static_cast<unsigned>(wParam))) PaintNow(hwnd, s);
        return 0;
    case WM_KEYUP:
        if (s->combination.KeyUp(static_cast<unsigned>(wParam))) PaintNow(hwnd, s);
        return 0;
    case WM_CHAR:
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Paint asks GetFocus, so the focus frame appears or goes with this repaint.
        PaintNow(hwnd, s);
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
extern const ControlClass kKeyClass = {
    .name = KEY_CLASS,
    .proc = KEYCTLWNDFN,
    .exit_rank = 4,
};
}  // namespace cvnctl
