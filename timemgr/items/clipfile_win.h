// The clip-file commands of the planner views and the task list: upload
// chosen appointments or tasks to a clip file (UPLOADAPPS, UPLOADTASKS,
// then CLIPFILEOP for a file that is there), download a clip file's
// items (DOWNLOAD) under a progress window with Cancel, the silent
// download of a dropped clip file, and the file dialog's description
// callback. The format and the writers and reader are clipfile.h's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/cvnappdb.h"
#include "timemgr/items/clipfile.h"

namespace timemgr {

// Control ids of the four dialogs.
enum ClipControl : int {
    kClipFrom = 100, kClipTo = 103, kClipByCommence = 110, kClipByCompletion = 111, kClipCurrent = 120,
    kClipRange = 121, kClipOwnUser = 122, kClipAllUsers = 123,
    kDownBoth = 100, kDownApps = 101, kDownTasks = 102, kDownOwn = 122, kDownEach = 123, kDownToMe = 124,
    kOpAppend = 100, kOpWipe = 101,
};

// selected: the record number of the item selected in the view, 0 none.
// Nonzero when items were written to a clip file.
int ClipUploadApps(HWND owner, HAPPDB calendar, uint32_t date, const std::string& user, uint32_t selected);
int ClipUploadTasks(HWND owner, HAPPDB calendar, uint32_t date, const std::string& user, uint32_t selected);
// Nonzero when a download ran.
int ClipDownloadDialog(HWND owner, HAPPDB calendar, uint32_t date, const std::string& user);
// A dropped clip file: every item for its own owner, without dialogs or
// messages; nonzero when the file was a clip file and its items were read.
int ClipDownloadFile(HAPPDB calendar, const std::string& user, const std::string& path);

// The dialog runners: 1 on OK (the options copied back), 0 on Cancel;
// DlgDownload answers the download choice (which items | whose), 0 Cancel;
// DlgClipfileOp 1 append, 2 wipe, 0 Cancel.
int DlgUploadApps(HWND owner, ClipUploadOptions* options);
int DlgUploadTasks(HWND owner, ClipUploadOptions* options);
int DlgDownload(HWND owner);
int DlgClipfileOp(HWND owner);

extern "C" INT_PTR CALLBACK UPLOADAPPS(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK UPLOADTASKS(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK DOWNLOAD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK CLIPFILEOP(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The file dialog's description of a clip file (at most 80 characters).
extern "C" BOOL CALLBACK CLIPDESCRIPTION(const char* path, char* text);

}  // namespace timemgr
