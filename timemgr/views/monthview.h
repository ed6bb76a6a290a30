// The monthly view (kind 1): the month's grid (MonthList, control 1300)
// beside a one-day WeekList (1301) of the shown date, under a title band
// with the month and four buttons.
#pragma once

#include <windows.h>

namespace timemgr {

LRESULT MonthViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
