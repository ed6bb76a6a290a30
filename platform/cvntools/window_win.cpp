// Moving and growing a window by a difference, keeping the rest.
#include <windows.h>

#include "platform/cvntools.h"

namespace {

// The window's rectangle in the coordinates SetWindowPos takes: its
// parent's client area for a child, the screen otherwise.
RECT PlacedRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    HWND parent = GetParent(hwnd);
    if (parent && (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

extern "C" {

BOOL CVNAPI OFFSETWINDOW(HWND hwnd, int dx, int dy, BOOL repaint) {
    if (!hwnd || !IsWindow(hwnd)) return FALSE;
    RECT r = PlacedRect(hwnd);
    UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, nullptr, r.left + dx, r.top + dy, 0, 0, flags);
}

BOOL CVNAPI INFLATEWINDOW(HWND hwnd, int dx, int dy, BOOL repaint) {
    if (!hwnd || !IsWindow(hwnd)) return FALSE;
    RECT r = PlacedRect(hwnd);
    int w = r.right - r.left + dx, h = r.bottom - r.top + dy;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    BOOL ok = SetWindowPos(hwnd, nullptr, 0, 0, w, h, flags);
    if (ok && repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return ok;
}

}  // extern "C"
