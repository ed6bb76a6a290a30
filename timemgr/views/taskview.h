// The task list view (kind 3): a title band over one TodoList of the shown
// user's tasks, sorted by priority or by completion date and filtered by
// the task settings.
#pragma once

#include <windows.h>

namespace timemgr {

LRESULT TaskViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
