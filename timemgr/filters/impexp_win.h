// The File menu's Import and Export: a filter library of the program
// folder is chosen, loaded for the one operation, driven through its entry
// points (platform/ztfilter.h) and freed; the records move with impexp.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvnappdb.h"

namespace timemgr {

// The Select File Type dialog on the filters with every flag; on OK the
// chosen library's file name into buffer (81 bytes). Nonzero when chosen.
int FrameChooseFilter(HWND window, char* buffer, uint16_t flags);

// Each answers 1 when the run went through, 0 when it was refused or
// cancelled (the filters tell their own faults; the host only that it
// could not get its memory).
int ImpExpImportApps(HWND view, HAPPDB calendar, int32_t default_date, const char* owner, const char* set_by);
int ImpExpExportApps(HWND view, HAPPDB calendar, int32_t default_date, const char* user);
int ImpExpImportTasks(HWND view, HAPPDB calendar, int32_t default_date, const char* owner, const char* set_by);
int ImpExpExportTasks(HWND view, HAPPDB calendar, int32_t default_date, const char* user);

// Menu commands 103 Import and 104 Export of a calendar window showing
// shown_user's items from shown_date (tasks: the task list). Nonzero when
// an import went through, so that the views refill.
constexpr UINT kImportCommand = 103, kExportCommand = 104;
int ImpExpCommand(HWND view, HAPPDB calendar, UINT command, bool tasks, int32_t shown_date, const char* shown_user,
                  const char* signed_in);

}  // namespace timemgr
