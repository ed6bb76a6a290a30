// The yearly view (kind 2): a title band with the year or the two years
// the span touches, a year back and forward, over one YearList.
#pragma once

#include <windows.h>

namespace timemgr {

LRESULT YearViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
