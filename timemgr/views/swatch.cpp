// Swatch: a colour sample. Message 1025 sets the colour (COLORREF in
// lParam, kept in the window's extra value, 0 black at first) and repaints;
// the window is filled with it.
#include <windows.h>

#include "timemgr/views/view.h"

namespace timemgr {

namespace {

constexpr UINT kSetColour = WM_USER + 1;
constexpr int kColourSlot = 0;

void OnSetColour(HWND window, LPARAM colour) {
    SetWindowLongPtrA(window, kColourSlot, static_cast<LONG_PTR>(static_cast<COLORREF>(colour)));
    InvalidateRect(window, nullptr, TRUE);
}

void OnPaint(HWND window, HDC given) {
    PAINTSTRUCT ps = {};
    HDC dc = given ? given : BeginPaint(window, &ps);
    RECT area = ps.rcPaint;
    if (given) GetClientRect(window, &area);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, kColourSlot)));
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
    if (!given) EndPaint(window, &ps);
}

}  // namespace

extern "C" LRESULT CALLBACK SwatchWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kSetColour:
        OnSetColour(window, lParam);
        return 0;
    case WM_PAINT:
        OnPaint(window, nullptr);
        return 0;
    case WM_PRINTCLIENT:
        OnPaint(window, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        return DefWindowProcA(window, msg, wParam, lParam);
    }
}

}  // namespace timemgr
