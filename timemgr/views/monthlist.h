// The monthly planner grid (class MonthList): a weekday header over five
// week rows of seven day cells (a sixth week folded into the first row's
// free cells), each day with an upper place (before noon) and a lower
// place for one appointment each. The rules of cells and hits are
// window-free in logic/monthgrid.h; the state lives in a MonthListState
// made on WM_NCCREATE and freed on WM_NCDESTROY.
#pragma once

#include <windows.h>

#include <array>

#include "timemgr/views/logic/monthgrid.h"
#include "timemgr/views/plannergrid.h"

namespace timemgr {

constexpr char kMonthListClass[] = "MonthList";

struct MonthListState {
    HFONT font = nullptr;
    HBRUSH workingBrush = nullptr, otherBrush = nullptr, outsideBrush = nullptr;
    HBRUSH entryBrush = nullptr, tentativeBrush = nullptr;
    HPEN gridPen = nullptr;
    int32_t firstDate = 0;
    MonthGrid grid;
    int firstWorking = 1, lastWorking = 5;
    PlannerPlaces<kMonthDays> places;  // the upper (0) and lower (1) place of each day
    std::array<bool, kMonthDays> more{};  // a day holds entries its places do not show
    bool dragging = false;
    bool moved = false;  // the pointer moved with the button down since
    int clickedDay = 0, clickedPlace = 0;
};

bool MonthListRegister(HINSTANCE instance);
extern "C" LRESULT CALLBACK MonthListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam);
// The state of a MonthList window, nullptr for any other window.
MonthListState* MonthListStateOf(HWND grid);

}  // namespace timemgr
