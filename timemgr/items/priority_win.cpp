// Priority: the task priority control (priority_win.h).
#include "timemgr/items/priority_win.h"

#include <new>
#include <string>

#include "timemgr/items/editors_win.h"
#include "timemgr/items/logic/priority.h"

namespace timemgr {

namespace {

// Shows a bounded value as a number or letter and steps it from two owner-drawn child buttons or
// the arrow keys. Each window's state is one heap PriorityState whose pointer sits in the window's
// extra bytes: WM_NCCREATE allocates it, WM_NCDESTROY frees it, and the messages between reach it
// through StateOf. Step and PRM_SETVALUE only change the value and invalidate the window; the text
// is drawn in Paint alone. The range is 0 to 0 until PRM_SETRANGE arrives.
constexpr int kButton = 9;
constexpr int kUpButton = 100, kDownButton = 101;

// The buttons' pictures, up then down, each released then pressed.
const char* const kArrowNames[4] = {"SmallUpUpBitmap", "SmallUpDownBitmap", "SmallDownUpBitmap", "SmallDownDownBitmap"};

struct PriorityState {
    int minimum = 0, maximum = 0, value = 0;
    // Borrowed from the sender of WM_SETFONT and not deleted here; null means the system font.
    HFONT font = nullptr;
    bool letters = false;
    HBITMAP arrows[4] = {};
};

// Null before OnNcCreate has stored the pointer and again once OnNcDestroy has cleared it.
PriorityState* StateOf(HWND w) { return reinterpret_cast<PriorityState*>(GetWindowLongPtrA(w, 0)); }

LRESULT OnNcCreate(HWND w, WPARAM wParam, LPARAM lParam) {
    PriorityState* s = new (std::nothrow) PriorityState;
    // FALSE from WM_NCCREATE makes the window creation fail, so no control exists without its
    // state.
    if (!s) return FALSE;
    HINSTANCE instance = reinterpret_cast<const CREATESTRUCTA*>(lParam)->hInstance;
    // A bitmap that fails to load stays null; drawing and destruction both test for that.
    for (int n = 0; n < 4; ++n) s->arrows[n] = LoadBitmapA(instance, kArrowNames[n]);
    SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(s));
    return DefWindowProcA(w, WM_NCCREATE, wParam, lParam);
}

void OnNcDestroy(HWND w) {
    PriorityState* s = StateOf(w);
    // Cleared before the delete, so a later message finds null and goes to DefWindowProcA instead
    // of freed memory.
    SetWindowLongPtrA(w, 0, 0);
    if (!s) return;
    for (HBITMAP b : s->arrows)
        if (b) DeleteObject(b);
    delete s;
}

void Step(HWND w, PriorityState* s, int by) {
    const int v = PriorityStep(s->value, by, s->minimum, s->maximum);
    if (v == s->value) return;
    s->value = v;
    InvalidateRect(w, nullptr, TRUE);
}

void OnCreate(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
    // Placed from the client size at creation: in a client area 60 wide the up button starts at x
    // = 51.
    CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r.right - kButton, 0, kButton, kButton, w,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUpButton)), instance, nullptr);
    CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r.right - kButton, r.bottom - kButton,
                    kButton, kButton, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDownButton)), instance, nullptr);
}

void OnDrawItem(const PriorityState* s, const DRAWITEMSTRUCT* item) {
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    // Follows the order of kArrowNames: the down button while pressed is 2 + 1 = 3.
    HBITMAP bitmap = s->arrows[(item->CtlID == kUpButton ? 0 : 2) + (pressed ? 1 : 0)];
    HDC memory = bitmap ? CreateCompatibleDC(item->hDC) : nullptr;
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, kButton, kButton, memory, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is released here for the next
    // draw.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void Paint(HWND w, const PriorityState* s, HDC dc) {
    RECT r;
    GetClientRect(w, &r);
    // Keeps the text and the focus rectangle clear of the button strip.
    r.right -= kButton;
    HGDIOBJ old = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    const std::string text = PriorityLabel(s->value, s->letters);
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    if (GetFocus() == w) DrawFocusRect(dc, &r);
}

void OnPaint(HWND w, const PriorityState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    Paint(w, s, dc);
    EndPaint(w, &ps);
}

}  // namespace

bool PriorityRegister(HINSTANCE instance) {
    WNDCLASSA wc = {};
    // A class that already stands counts as success, so repeated calls do no harm.
    if (GetClassInfoA(instance, kPriorityClass, &wc)) return true;
    wc.lpfnWndProc = PriorityWndProc;
    // Room for the one pointer StateOf reads at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kPriorityClass;
    return RegisterClassA(&wc) != 0;
}

bool ItemsRegisterClasses(HINSTANCE instance) { return PriorityRegister(instance); }

LRESULT CALLBACK PriorityWndProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return OnNcCreate(w, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        OnNcDestroy(w);
        return 0;
    }
    PriorityState* s = StateOf(w);
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when there is no
    // state yet.
    if (!s) return DefWindowProcA(w, msg, wParam, lParam);
    switch (msg) {
    case PRM_SETRANGE:
        // The cast through int16_t keeps the sign: a word of 0xFFFF is -1, not 65535.
        s->minimum = static_cast<int16_t>(LOWORD(lParam));
        s->maximum = static_cast<int16_t>(HIWORD(lParam));
        return 0;
    case PRM_SETVALUE:
        if (static_cast<int>(wParam) != s->value) {
            s->value = static_cast<int>(wParam);
            InvalidateRect(w, nullptr, TRUE);
        }
        return 0;
    case PRM_GETVALUE:
        return s->value;
    case PRM_SETLETTERS:
        s->letters = wParam != 0;
        return 0;
    case WM_CREATE:
        OnCreate(w);
        return 0;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        m->itemWidth = m->itemHeight = kButton;
        return TRUE;
    }
    case WM_DRAWITEM:
        OnDrawItem(s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_PAINT:
        OnPaint(w, s);
        return 0;
    case WM_PRINTCLIENT:
        Paint(w, s, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // DrawFocusRect inverts pixels, so the background is erased and all is drawn afresh rather
        // than a second rectangle laid over the first.
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Without this the dialog manager takes the arrow keys to move the focus and WM_KEYDOWN
        // never sees them.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (wParam == VK_UP) Step(w, s, -1);
        else if (wParam == VK_DOWN) Step(w, s, 1);
        else return DefWindowProcA(w, msg, wParam, lParam);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kUpButton) Step(w, s, -1);
        else if (LOWORD(wParam) == kDownButton) Step(w, s, 1);
        // A click leaves the focus on the button; taking it back lets the arrow keys go on
        // stepping.
        SetFocus(w);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(w);
        return 0;
    default:
        return DefWindowProcA(w, msg, wParam, lParam);
    }
}

}  // namespace timemgr
