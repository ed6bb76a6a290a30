// HALVORIXTEXT: an EDIT field with case rules and its own sunken frame.
// Messages it does not take over go to EDIT's window procedure; its flag
// word follows EDIT's window bytes.
#include <windows.h>

#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_text.h"
#include "controls/library.h"
#include "controls/text_logic.h"

namespace cvnctl {
namespace {

using namespace textfield;

unsigned Flags(HWND hwnd) { return static_cast<unsigned>(GetWindowLongPtrA(hwnd, EditSlotOffset(0))); }
void SetFlags(HWND hwnd, unsigned flags) { SetWindowLongPtrA(hwnd, EditSlotOffset(0), flags); }

LRESULT Edit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(EditProc(), hwnd, msg, wParam, lParam);
}

char CharBeforeCaret(HWND hwnd) {
    DWORD start = 0, end = 0;
    Edit(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (end == 0) return 0;
    const int length = static_cast<int>(Edit(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    Edit(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return end <= static_cast<DWORD>(length) ? text[end - 1] : 0;
}

LRESULT OnChar(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const char c = static_cast<char>(wParam);
    if (static_cast<BYTE>(c) < 32) return Edit(hwnd, WM_CHAR, wParam, lParam);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const unsigned flags = Flags(hwnd);
    const char before = (flags & kRuleMask) == kCapitalWords ? CharBeforeCaret(hwnd) : 0;
    UINT_PTR ch = static_cast<BYTE>(c);
    switch (CaseAction(flags, c, shift, before)) {
    case Action::kSwallow: return 0;
    case Action::kUpper: ch = reinterpret_cast<UINT_PTR>(CharUpperA(reinterpret_cast<LPSTR>(ch))); break;
    case Action::kLower: ch = reinterpret_cast<UINT_PTR>(CharLowerA(reinterpret_cast<LPSTR>(ch))); break;
    case Action::kKeep: break;
    }
    return Edit(hwnd, WM_CHAR, static_cast<BYTE>(ch), lParam);
}

// The sunken frame on the window's two outer rings; EDIT draws its own text
// inside them.
void DrawFrame(HWND hwnd, HDC window_dc) {
    RECT window;
    GetWindowRect(hwnd, &window);
    DrawSunkenRings(window_dc, window.right - window.left, window.bottom - window.top);
}

void PaintFrame(HWND hwnd) {
    HDC dc = GetWindowDC(hwnd);
    DrawFrame(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

// The edit messages the field answers; other EM_ messages do nothing.
bool PassedEditMessage(UINT msg) {
    switch (msg) {
    case EM_GETSEL:
    case EM_SETSEL:
    case EM_GETMODIFY:
    case EM_SETMODIFY:
    case EM_REPLACESEL:
    case EM_LIMITTEXT:
        return true;
    default:
        return false;
    }
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK TEXTCTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        const DWORD style = reinterpret_cast<const CREATESTRUCTA*>(lParam)->style;
        SetFlags(hwnd, InitialFlags(style & ES_LOWERCASE, style & ES_UPPERCASE, style & ES_PASSWORD));
        break;
    }
    case TEXT_GETFLAGS:
        return Flags(hwnd);
    case TEXT_SETFLAGS:
        SetFlags(hwnd, static_cast<unsigned>(wParam));
        return 1;
    case EM_SETSEL:
        if (static_cast<int>(lParam) < 0) return 1;
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR:
        return OnChar(hwnd, wParam, lParam);
    case WM_PAINT:
    case WM_NCPAINT: {
        // EDIT paints the field itself; the frame goes on after it.
        const LRESULT r = Edit(hwnd, msg, wParam, lParam);
        PaintFrame(hwnd);
        return r;
    }
    case WM_PRINT: {
        // EDIT leaves its own clipping in the caller's DC.
        const int saved = SaveDC(reinterpret_cast<HDC>(wParam));
        const LRESULT r = Edit(hwnd, msg, wParam, lParam);
        RestoreDC(reinterpret_cast<HDC>(wParam), saved);
        if (lParam & PRF_NONCLIENT) DrawFrame(hwnd, reinterpret_cast<HDC>(wParam));
        return r;
    }
    default:
        if (msg >= WM_USER) return 1;
        if (msg >= EM_GETSEL && msg <= 0x00FF && !PassedEditMessage(msg)) return 1;
        break;
    }
    return Edit(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kTextClass = {
    .name = TEXT_CLASS,
    .proc = TEXTCTLWNDFN,
    .edit_based = true,
    .exit_rank = 0,
};
}  // namespace cvnctl
