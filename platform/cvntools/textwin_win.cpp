// Text window: a borderd pop-up in the tip colours that shows a text
// wrapped to a given width, for field tips. It takes no input: the mouse
// passes through it to the window below, and its creator destroys it.
#include <windows.h>

#include <new>
#include <string>

#include "platform/cvntools.h"

namespace {

// Creates, sizes and paints a small text pop-up. CREATETEXTWINDOW registers the window class when
// needed and creates the window, whose WM_NCCREATE handler allocates the state and stores it in
// the window's extra bytes. The function then fills in text and font, measures the wrapped text
// and sets the final size before the window may be shown. Painting reads the same state, and
// WM_NCDESTROY frees it.
const char kClassName[] = "CvnToolsTextWindow";
// Pixels between the border and the text on each side. Measuring and painting both use it; if they
// differed, lines could wrap differently from the measured height.
const int kPad = 2;

struct TextWindowState {
    std::string text;
    // Null selects the default GUI font. The handle is not copied or deleted here, so the creator
    // must keep the font alive as long as the window.
    HFONT font = nullptr;
};

TextWindowState* StateOf(HWND hwnd) {
    // Gives null until WM_NCCREATE has stored the state and again after WM_NCDESTROY has cleared
    // it.
    return reinterpret_cast<TextWindowState*>(GetWindowLongPtrA(hwnd, 0));
}

HINSTANCE LibraryInstance() {
    HMODULE module = nullptr;
    // Looks up the module by an address inside it, so the class is registered for the library and
    // not for the calling program. The reference count stays unchanged, so there is nothing to
    // release.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LibraryInstance), &module);
    return module;
}

void Paint(HWND hwnd, TextWindowState* s, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Fills the whole client area because WM_ERASEBKGND is answered without erasing anything.
    FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
    HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : GetStockObject(DEFAULT_GUI_FONT));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    InflateRect(&r, -kPad, -kPad);
    DrawTextA(dc, s->text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
    // The earlier colour, mode and font go back because the DC of a WM_PRINTCLIENT belongs to the
    // sender.
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK TextWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TextWindowState* s = StateOf(hwnd);
    switch (msg) {
        case WM_NCCREATE: {
            auto* state = new (std::nothrow) TextWindowState;
            // FALSE stops the creation and CreateWindowExA returns null, so a window that was
            // created has its state.
            if (!state) return FALSE;
            SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (s) Paint(hwnd, s, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            if (s) Paint(hwnd, s, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_NCDESTROY:
            delete s;
            // Cleared so that a later message finds null and not the freed state.
            SetWindowLongPtrA(hwnd, 0, 0);
            break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterTextClass(HINSTANCE instance) {
    WNDCLASSA wc;
    // A class that is already registered counts as success; registering it a second time would
    // fail.
    if (GetClassInfoA(instance, kClassName, &wc)) return true;
    ZeroMemory(&wc, sizeof wc);
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = TextWndProc;
    // Room for the one pointer that StateOf reads at index 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0;
}

}  // namespace

extern "C" {

HWND CVNAPI CREATETEXTWINDOW(HINSTANCE instance, HWND owner, HFONT font, const char* text, int width,
                             UINT flags) {
    (void)instance;  // the window belongs to this library's class
    // Refuses a width of 6 or less, as padding and border would leave no room for text.
    if (!text || width <= 2 * kPad + 2) return nullptr;
    HINSTANCE lib = LibraryInstance();
    if (!RegisterTextClass(lib)) return nullptr;
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, "",
                                WS_POPUP | WS_BORDER, 0, 0, width, 10, owner, nullptr, lib, nullptr);
    if (!hwnd) return nullptr;
    TextWindowState* s = StateOf(hwnd);
    // At most 4096 bytes are taken; a longer text is cut there.
    size_t n = 0;
    while (n < 4096 && text[n]) ++n;
    s->text.assign(text, n);
    s->font = font;
    // Height of the wrapped text at the width inside the border and padding.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    // With a border of 1 pixel on each side, a width of 200 leaves 200 - 2 - 4 = 194 for the text.
    int inner = width - (frame.right - frame.left) - 2 * kPad;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    RECT calc = {0, 0, inner, 0};
    // The wrapping flags must match those in Paint, or the height would not fit the text as drawn.
    DrawTextA(dc, s->text.c_str(), -1, &calc, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    int height = (calc.bottom - calc.top) + 2 * kPad + (frame.bottom - frame.top);
    // Placed over the owner's client corner; the creator moves it.
    POINT at = {0, 0};
    if (owner) ClientToScreen(owner, &at);
    SetWindowPos(hwnd, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(flags & CVNTEXTWIN_HIDDEN)) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return hwnd;
}

}  // extern "C"
