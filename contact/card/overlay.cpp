/*
 * Rectangles are measured and drawn in screen coordinates, then mapped to the parent's client
 * area, which MoveWindow expects for a child window. A drag's outline is drawn by XOR: the begin
 * call draws it, and the end call removes it by drawing the same rectangle again before the window
 * moves.
 */
#include "contact/card/overlay.h"

#include "contact/card/program.h"

namespace contact {

void OverlaySizeTo(HWND window, int height) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(window, r.left, r.bottom - height, r.right - r.left, height, TRUE);
}

void OverlayDrawDragRect(const RECT& rect) {
    HDC dc = GetDC(nullptr);
    DrawFocusRect(dc, &rect);
    ReleaseDC(nullptr, dc);
}

void OverlayBeginDrag(HWND window, POINT* start, RECT* rect) {
    SetFocus(window);
    GetCursorPos(start);
    GetWindowRect(window, rect);
    OverlayDrawDragRect(*rect);
    SetCapture(window);
}

void OverlayPaintStrip(HWND strip) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(strip, &ps);
    RECT r;
    GetClientRect(strip, &r);
    HBRUSH back = CreateSolidBrush(Program().colours[kClrCardBack]);
    FillRect(dc, &r, back);
    DeleteObject(back);
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    EndPaint(strip, &ps);
}

void OverlayEndDrag(HWND window, const RECT& rect) {
    // Must be the rectangle last drawn; any other would leave the old outline on the screen.
    OverlayDrawDragRect(rect);
    RECT r = rect;
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ReleaseCapture();
}

}  // namespace contact
