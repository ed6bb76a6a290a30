// One user's appointments as the free-time and people views show them
// (the fill of items/fill.h with the view's filters): into a grid row, or
// into a day of a busy map, so that what a search counts busy is what the
// grid shows busy.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/logic/freetime.h"

namespace timemgr {

// PLM_ADDITEM to the list for each of the user's appointments of the days,
// with wParam `row`; view is kFillFree or kFillPeople.
void ViewAddBusy(HWND list, WPARAM row, HAPPDB calendar, const PrefRecord* prefs, const char* user,
                 const char* current_user, int32_t first, int count, int view);
// The users' busy minutes of one day into column 0 of the map.
void ViewMarkBusyDay(FreeBusyMap* map, HAPPDB calendar, const PrefRecord* prefs, const std::vector<std::string>& users,
                     const char* current_user, int32_t day);

}  // namespace timemgr
