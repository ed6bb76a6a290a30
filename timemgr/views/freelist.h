// The free-time grid (class FreeList): up to 14 day columns of time slots
// of one interval, a slot painted busy when anybody the view chose is busy
// in any minute of it. The grid keeps no appointments: each one given is
// folded into a busy map of one bit per minute and day. The rules of the
// map, the slots and the geometry are window-free in logic/freetime.h;
// the state lives in a FreeListState made on WM_NCCREATE and freed on
// WM_NCDESTROY.
#pragma once

#include <windows.h>

#include "timemgr/views/logic/freetime.h"

namespace timemgr {

constexpr char kFreeListClass[] = "FreeList";

struct FreeListState {
    HFONT font = nullptr;
    HBRUSH workingBrush = nullptr, otherBrush = nullptr, busyBrush = nullptr;
    HPEN linePen = nullptr;
    HWND scrollBar = nullptr;
    int32_t firstDate = 0;
    int firstWeekday = 1;
    FreeWorkTime work;
    FreeGrid grid;
    int clickedColumn = 0, clickedTime = 0;
    FreeBusyMap busy;
};

bool FreeListRegister(HINSTANCE instance);
extern "C" LRESULT CALLBACK FreeListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam);
// The state of a FreeList window, nullptr for any other window.
FreeListState* FreeListStateOf(HWND grid);

}  // namespace timemgr
