// The Print command of a calendar window: the Print and Print Options
// dialogs, then one of the five reports of the window's calendar for the
// user it shows, printed on the chosen printer with the abort dialog.
//
// With the environment setting ZTIME_PRINT_METAFILES naming a folder, the
// job goes into enhanced metafiles there instead (PAGE001.EMF ..., and
// JOB.TXT listing the document calls), drawn through the same code at 300
// dots per inch; ZTIME_PRINT_CANCEL_PAGE=n presses the abort dialog's
// Cancel when page n starts. Both serve the tests.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// The frame's pictures the pages show: the marks in the frame's order
// (resched, its tentative form, delegated, ..., linked, its tentative
// form, recurring) and the 36 type icons (entry 0 none).
struct PrintPictures {
    const HBITMAP* marks = nullptr;
    const HBITMAP* types = nullptr;
};

struct PrintRequest {
    HWND window = nullptr;       // the calendar window, disabled while the job runs
    HAPPDB calendar = 0;
    PrefRecord* prefs = nullptr; // OK writes the print settings back here
    int32_t date = 0;            // the window's current date
    const char* user = "";       // the user the window shows
    int16_t taskSort = 0;        // the task list's order: 0 by priority, else by date
    PrintPictures pictures;
};

// 0 when the Print dialog was cancelled or a job is already printing, else 1
// (also when the report could not print: that was said in a message).
int PrintReport(const PrintRequest& request);

}  // namespace timemgr
