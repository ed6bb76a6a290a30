// TaskFillList: the shown user's tasks into the task list, by priority or
// by completion date, as the task settings filter them.
#pragma once

#include <windows.h>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/calendar.h"

namespace timemgr {

// Resets the list, gives it the priority format, then one PLM_ADDITEM per
// task filed under the shown user (group tasks with TaskViewGroup) that
// the cancelled, complete, incomplete, old and new settings let through,
// in the walk's order: index 1 (priority) when by_priority, else index 0
// (completion date). Nothing without the settings or a text buffer.
void TaskFillList(HWND list, HAPPDB calendar, const CalendarWindowBlock* block, const PrefRecord* prefs,
                  bool by_priority);

}  // namespace timemgr
