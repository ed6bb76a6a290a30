// The daily and weekly view (kinds 5 and 0) and the title and twinkle
// drawing the views share.
#pragma once

#include <windows.h>

#include <cstdint>

namespace timemgr {

// The message procedure of both kinds; APPVIEWWNDPROC hands it their
// messages.
LRESULT DayViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
// A raised title box over r with the title of `count` days from `first`
// that fits its width, centred.
void ViewDrawRangeTitle(HDC dc, const RECT& r, int32_t first, int count, int week_start, int show_week_numbers);
// One frame of the twinkle around (x, y) on the window's device context.
void ViewDrawTwinkle(HWND window, int x, int y, int frame);

}  // namespace timemgr
