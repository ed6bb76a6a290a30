// TaskFillList: the shown user's tasks into the task list, by priority or
// by completion date, as the task settings filter them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/calendar.h"

namespace timemgr {

// Whether the cancelled, complete and incomplete settings show a task.
bool TaskStateShown(const PrefRecord& prefs, const uint8_t* record);
// Whether the task list shows a task: its state as above, the old and new
// limits counted from today, group tasks only with TaskViewGroup.
bool TaskShownBySettings(const PrefRecord& prefs, const uint8_t* record, int32_t today);

// Walks the tasks filed under the user (group tasks filed under the user
// included) by priority or by completion date; visit (record number,
// record) answers false to stop. The number of tasks visited.
using TaskVisit = std::function<bool(uint32_t number, const uint8_t* record)>;
uint32_t TaskWalkUser(HAPPDB calendar, const char* user, bool by_priority, const TaskVisit& visit);

// Resets the list, gives it the priority format, then one PLM_ADDITEM per
// task filed under the shown user (group tasks with TaskViewGroup) that
// the cancelled, complete, incomplete, old and new settings let through,
// in the walk's order: index 1 (priority) when by_priority, else index 0
// (completion date). Nothing without the settings or a text buffer.
void TaskFillList(HWND list, HAPPDB calendar, const CalendarWindowBlock* block, const PrefRecord* prefs,
                  bool by_priority);

}  // namespace timemgr
