// The people grid (class PeopleList): one row per person (at most 256)
// with the name at the left and hour columns of four quarters, each quarter
// in the colour of the person's appointment that covers it or in working
// or other time. Rows scroll by persons, columns by hours. A click on a
// name sends 103, a double-click in a row 100. The rules are window-free in
// logic/peoplegrid.h; the state lives in a PeopleListState made on
// WM_NCCREATE and freed on WM_NCDESTROY.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "timemgr/views/logic/peoplegrid.h"

namespace timemgr {

constexpr char kPeopleListClass[] = "PeopleList";

struct PeopleListState {
    HFONT font = nullptr;
    HBRUSH workingBrush = nullptr, otherBrush = nullptr;
    HPEN linePen = nullptr;
    HWND vScroll = nullptr, hScroll = nullptr;
    int32_t date = 0;
    int weekday = 1;
    FreeWorkTime work;
    PeopleGrid grid;
    int clickedPerson = -1, clickedTime = 0;
    std::vector<std::string> names;  // person count slots
    std::array<std::vector<PeopleItem>, kPeopleMax> items;
};

bool PeopleListRegister(HINSTANCE instance);
extern "C" LRESULT CALLBACK PeopleListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam);
// The state of a PeopleList window, nullptr for any other window.
PeopleListState* PeopleListStateOf(HWND grid);

}  // namespace timemgr
