// Priority: the task priority control. It shows its value as a digit, or
// as a letter in the letter format, and the user steps it with the arrow
// keys, + and - or a click (which wraps round). Messages: 1025 sets the
// range (lParam low word minimum, high word maximum), 1026 sets the value
// (wParam), 1027 returns it, 1028 sets the letter format (wParam nonzero).
#include <windows.h>

#include <string>

#include "timemgr/items/editors_win.h"
#include "timemgr/items/logic/editrules.h"

namespace timemgr {

namespace {

constexpr char kPriorityClass[] = "Priority";
constexpr UINT kSetRange = WM_USER + 1, kSetValue = WM_USER + 2, kGetValue = WM_USER + 3, kSetLetters = WM_USER + 4;

struct PriorityState {
    int minimum = 1, maximum = 4, value = 1;
    bool letters = false;
};

PriorityState* StateOf(HWND w) { return reinterpret_cast<PriorityState*>(GetWindowLongPtrA(w, 0)); }

void SetValue(HWND w, PriorityState* s, int value) {
    if (value < s->minimum) value = s->minimum;
    if (value > s->maximum) value = s->maximum;
    s->value = value;
    InvalidateRect(w, nullptr, TRUE);
}

void Step(HWND w, PriorityState* s, int by, bool wrap) {
    int v = s->value + by;
    if (wrap && v > s->maximum) v = s->minimum;
    SetValue(w, s, v);
}

void Paint(HWND w, const PriorityState* s, HDC given) {
    PAINTSTRUCT ps = {};
    HDC dc = given ? given : BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const std::string text = PriorityText(s->value, s->letters);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    if (GetFocus() == w) {
        InflateRect(&r, -2, -2);
        DrawFocusRect(dc, &r);
    }
    if (!given) EndPaint(w, &ps);
}

LRESULT OnKey(HWND w, PriorityState* s, WPARAM key) {
    switch (key) {
    case VK_UP: case VK_RIGHT: case VK_ADD: Step(w, s, 1, false); return 0;
    case VK_DOWN: case VK_LEFT: case VK_SUBTRACT: Step(w, s, -1, false); return 0;
    default: return 1;
    }
}

extern "C" LRESULT CALLBACK PriorityWndProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    PriorityState* s = StateOf(w);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(new PriorityState));
        return DefWindowProcA(w, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrA(w, 0, 0);
        return 0;
    case kSetRange:
        s->minimum = LOWORD(lParam);
        s->maximum = HIWORD(lParam) < s->minimum ? s->minimum : HIWORD(lParam);
        SetValue(w, s, s->value);
        return 0;
    case kSetValue: SetValue(w, s, static_cast<int>(wParam)); return 0;
    case kGetValue: return s->value;
    case kSetLetters:
        s->letters = wParam != 0;
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: return OnKey(w, s, wParam) == 0 ? 0 : DefWindowProcA(w, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
        SetFocus(w);
        Step(w, s, 1, true);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_PAINT: Paint(w, s, nullptr); return 0;
    case WM_PRINTCLIENT: Paint(w, s, reinterpret_cast<HDC>(wParam)); return 0;
    default: return DefWindowProcA(w, msg, wParam, lParam);
    }
}

}  // namespace

bool ItemsRegisterClasses(HINSTANCE instance) {
    WNDCLASSA wc = {};
    if (GetClassInfoA(instance, kPriorityClass, &wc)) return true;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PriorityWndProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPriorityClass;
    return RegisterClassA(&wc) != 0;
}

}  // namespace timemgr
