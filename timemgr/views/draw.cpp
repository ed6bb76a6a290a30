// Drawing routines of the planner windows (draw.h).
#include "timemgr/views/draw.h"

#include "timemgr/views/planner.h"

namespace timemgr {

namespace {

// The end point itself is not drawn, so callers that need it pass a coordinate one pixel further.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The bitmap of a navigation button id, or null.
HBITMAP NavBitmap(int id) {
    // The range check keeps the index within 0 to 3; any other id gives null, and the button is
    // drawn without a picture.
    return id >= 1000 && id <= 1003 ? Planner().bitmaps.nav[id - 1000] : nullptr;
}

}  // namespace

void ViewDrawBitmap(HDC dc, int x, int y, HBITMAP bitmap, int width, int height, DWORD rop) {
    // A missing bitmap or a failed memory context draws nothing. The bitmap remains the caller's.
    if (!bitmap) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, width, height, memory, 0, 0, rop);
    // The bitmap must be out of the memory context before that is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// The frame lies outside the given area. With x = 5 and width = 100 the black outline is at 4 and
// 106, the grey edge at 3 and the white one at 107. The inside is filled with the brush the caller
// selected, and the black pen stays selected.
void DrawSunkenBox(HDC dc, int x, int y, int width, int height) {
    const PlannerTools& t = Planner().tools;
    const int right = x + width + 2, bottom = y + height + 2;
    SelectObject(dc, t.darkGreyPen);
    Line(dc, x - 2, y - 2, right, y - 2);
    Line(dc, x - 2, y - 2, x - 2, bottom);
    SelectObject(dc, t.whitePen);
    // Runs to y - 3 so that the corner pixel at y - 2 is white too.
    Line(dc, right, bottom, right, y - 3);
    Line(dc, right, bottom, x - 3, bottom);
    SelectObject(dc, t.blackPen);
    Rectangle(dc, x - 1, y - 1, right, bottom);
}

// Edges are drawn on right and bottom themselves, so the panel includes those coordinates. The
// dark grey pen and light grey brush remain selected afterwards.
void DrawRaisedPanel(HDC dc, int left, int top, int right, int bottom) {
    const PlannerTools& t = Planner().tools;
    SelectObject(dc, t.whitePen);
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right, top);
    SelectObject(dc, t.darkGreyPen);
    // Continues from the top right corner, since changing the pen keeps the current position.
    LineTo(dc, right, bottom);
    LineTo(dc, left, bottom);
    SelectObject(dc, t.lightGreyBrush);
    PatBlt(dc, left + 1, top + 1, right - left - 1, bottom - top - 1, PATCOPY);
}

void ViewDrawNavButton(int id, const DRAWITEMSTRUCT* item) {
    if (!item) return;
    const PlannerTools& t = Planner().tools;
    HDC dc = item->hDC;
    const int right = item->rcItem.right, bottom = item->rcItem.bottom;
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen);
    HGDIOBJ oldBrush = SelectObject(dc, t.lightGreyBrush);
    // Drawing starts at 0, 0, so the item's rectangle is expected to begin there.
    Rectangle(dc, 0, 0, right, bottom);
    const bool pressed = item->itemState & ODS_SELECTED;
    // A pressed button has a dark top and left edge and no lower shadow, which makes it look
    // pushed in.
    SelectObject(dc, pressed ? t.darkGreyPen : t.whitePen);
    Line(dc, 1, 1, right - 1, 1);
    Line(dc, 1, 1, 1, bottom - 1);
    if (!pressed) {
        SelectObject(dc, t.darkGreyPen);
        Line(dc, right - 2, bottom - 2, 0, bottom - 2);
        Line(dc, right - 2, bottom - 2, right - 2, 1);
    }
    if (HBITMAP b = NavBitmap(id)) {
        BITMAP bm = {};
        GetObjectA(b, sizeof bm, &bm);
        // Centred, then moved one pixel right and down while pressed: an 11 pixel bitmap on a 20
        // pixel button starts at 4, or 5 when pressed.
        int x = (right - item->rcItem.left - bm.bmWidth) >> 1;
        int y = (bottom - item->rcItem.top - bm.bmHeight) >> 1;
        if (pressed) ++x, ++y;
        ViewDrawBitmap(dc, x, y, b, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

HWND ViewWindowFromPoint(HWND window, POINT point, int* out_x, int* out_y) {
    RECT r;
    GetWindowRect(window, &r);
    // The point counts from the window's outer corner, frame included. With the window at (100,
    // 50), point (10, 20) is screen (110, 70); over a window at (90, 60) the results are 20 and
    // 10.
    POINT screen = {r.left + point.x, r.top + point.y};
    HWND under = WindowFromPoint(screen);
    // Zero when no window lies under the point, so the results are then plain screen coordinates
    // and the return value is null.
    RECT ur = {};
    if (under) GetWindowRect(under, &ur);
    if (out_x) *out_x = screen.x - ur.left;
    if (out_y) *out_y = screen.y - ur.top;
    return under;
}

}  // namespace timemgr
