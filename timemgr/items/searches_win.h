// The searches through their dialogs.
//
// Description: SEARCHDESC from and to the current date; the shown user's
// first appointment found (search.h), else "No matching entries found".
//
// Find free time: the FINDFREETIME dialog from a date (to a week later,
// DayInterval minutes, working week and hours only), then day by day each
// gap found shown in FOUNDFREE: Set takes it, Find next looks on the same
// day after the gap, Continue on next day goes on with the next day, Don't
// set ends the search. A search without an end runs under a status window
// whose Cancel ends it. "No free time found" shows only when no gap was
// offered and the search was not cancelled.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvnappdb.h"
#include "timemgr/items/freetime.h"
#include "timemgr/items/search.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

struct FreeTimeTaken {
    FreeSlot slot;
    uint16_t minutes = 0;
};

// view_kind picks the view's switches (freetime.h). True when the user took
// a gap, which `taken` then holds.
bool AppFindFreeTimeDialog(HWND owner, HAPPDB calendar, const PrefRecord& prefs, int view_kind, const char* user,
                           uint32_t current_date, FreeTimeTaken* taken);

// 1 found (into `found`), 0 cancelled, -1 none found (told).
int AppSearchDescriptionDialog(HWND owner, HAPPDB calendar, const PrefRecord& prefs, int view_kind, const char* user,
                               uint32_t current_date, FoundItem* found);

}  // namespace timemgr
