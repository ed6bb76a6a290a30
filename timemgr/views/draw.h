// The planner windows' small drawing routines: a bitmap blit, the sunken
// box around controls, the raised panel, the navigation buttons and the
// window under the pointer for drag and drop. They draw with the frame's
// shared pens and brushes.
#pragma once

#include <windows.h>

namespace timemgr {

// Copies width x height pixels of the bitmap from its origin to (x, y).
void ViewDrawBitmap(HDC dc, int x, int y, HBITMAP bitmap, int width, int height, DWORD rop);
// A sunken frame around the area at (x, y) of width x height, filled with
// the selected brush; the black pen stays selected.
void DrawSunkenBox(HDC dc, int x, int y, int width, int height);
// White top and left edge, dark grey right and bottom, light grey inside;
// pen and brush stay selected.
void DrawRaisedPanel(HDC dc, int left, int top, int right, int bottom);
// The owner-drawn navigation buttons 1000-1003 of the views.
void ViewDrawNavButton(int id, const DRAWITEMSTRUCT* item);
// The window under a point given from the window rectangle of `window`,
// and the point measured from that window's rectangle.
HWND ViewWindowFromPoint(HWND window, POINT point, int* out_x, int* out_y);

}  // namespace timemgr
