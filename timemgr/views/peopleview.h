// The people view (kind 6): one PeopleList row per person of a user list
// (all users, or one group's members, as PeopleViewUsers and
// PeopleViewOnlyGroup say; Select users changes it for the life of the
// view) showing who is busy when on the shown date. A click on a name
// shows that person's week (after the person's password); a double-click
// inserts an appointment for that person at that hour. The list lives in
// the calendar window's block as an AppUserList block, freed with the view.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace timemgr {

LRESULT PeopleViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
// The login names the view's list holds (empty for none).
std::vector<std::string> PeopleViewNames(HGLOBAL list);

}  // namespace timemgr
