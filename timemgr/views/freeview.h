// The free-time view (kind 4): a FreeList of the days FreeColumns gives,
// marking when any of the users chosen in the "Users" list box is busy,
// and the "Groups" list box, whose groups choose their members. The view
// inserts for the chosen users and searches the days for the first slot
// in which all of them are free. It works on its calendar window's block
// (the grid, both list boxes, the dates); the list boxes' selection is
// its only memory of the chosen users.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace timemgr {

LRESULT FreeViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
// The login names of the users selected in a users list box.
std::vector<std::string> FreeViewChosenUsers(HWND users);

}  // namespace timemgr
