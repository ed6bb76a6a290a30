// The yearly planner grid (class YearList): twelve month rows of 37
// weekday columns, a morning and an afternoon half per day, at most one
// appointment in each half. The rules of cells and hits are window-free
// in logic/yeargrid.h; the state lives in a YearListState made on
// WM_NCCREATE and freed on WM_NCDESTROY.
#pragma once

#include <windows.h>

#include "timemgr/views/logic/yeargrid.h"
#include "timemgr/views/plannergrid.h"

namespace timemgr {

constexpr char kYearListClass[] = "YearList";

struct YearListState {
    HFONT font = nullptr;
    HBRUSH workingBrush = nullptr, otherBrush = nullptr, outsideBrush = nullptr;
    HPEN linePen = nullptr;
    YearGrid grid;
    int firstWorking = 1, lastWorking = 5;
    PlannerPlaces<kYearDays> places;  // the morning (0) and afternoon (1) of each day
    bool armed = false;  // a press on a movable entry may end in a drop
    bool moved = false;  // the pointer moved with the button down since
    int clickedDay = 0, clickedHalf = 0;
};

bool YearListRegister(HINSTANCE instance);
extern "C" LRESULT CALLBACK YearListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam);
// The state of a YearList window, nullptr for any other window.
YearListState* YearListStateOf(HWND grid);

}  // namespace timemgr
