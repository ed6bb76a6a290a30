// The item layer's calendar file commands and small services, as the frame
// and the calendar windows call them: opening and creating calendars by
// name and through the file dialog, the description, the old-version
// question, the conversion and the rebuild of the indexes, the file
// dialog's callbacks, the password change and the error box by string id.
//
// The dialogs' templates (GETDESCRIPTION, OLDVERSION) are the program's
// resources (timemgr/ztime.rc); ItemHost names the program's instance,
// frame and help stack. Every operation that gets a handle of 0 leaves the
// store alone.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

#include "platform/cvnappdb.h"
#include "platform/cvndde.h"
#include "platform/cvnlink.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// What the item layer needs of the program, set at start-up.
struct ItemHost {
    HINSTANCE instance = nullptr;
    HWND frame = nullptr;
    HANDLE helpStack = nullptr;
    const PrefRecord* prefs = nullptr;        // the settings, 0 when none
    const HBITMAP* typeIcons = nullptr;       // 36 type icon bitmaps, entry 0 none
    CVNLINKSTORE linkStore = 0;               // the links to contacts, 0 when none
    // The conversations with the contact program (contacttalk_win.h).
    CVNDDESERVICE talkService = 0;            // client-only, registered on first use
    CVNDDECONV talkInfo = 0;                  // topic CVNINFO, 0 while closed
    CVNDDECONV talkCommand = 0;               // topic COMMAND, 0 while closed
    HWND linkDialog = nullptr;                // the open Link dialog
};
ItemHost& Items();

// The error box with the text of a string id formatted with the arguments
// (the result, at most 255 characters, is shown as plain text).
void FrameReportError(UINT id, ...);
void FrameReportErrorV(UINT id, va_list args);
// Dispatches every message waiting in the queue.
void FramePumpMessages();

// Opens the named calendar (its base name, the folders' full stops kept)
// in place of the given one, which is closed once the name could be used.
// A calendar of an older version is closed and, after the old-version
// question, converted and opened again. 0 when nothing could be opened;
// with report set, that is said with text 2210. Without settings the
// given calendar comes back unchanged.
HAPPDB CalOpenByName(HWND owner, HAPPDB calendar, const std::string& name, const PrefRecord* prefs, bool report);
// Opens a calendar by its name (cut to its base name) with the store's
// flag; an open that fails shows the text fail_text (none for 0); a
// calendar of the older version goes through the question and the
// conversion as in CalOpenByName.
HAPPDB CalOpenAndCheck(HWND owner, const std::string& name, const PrefRecord& prefs, int flag, UINT fail_text);
// The Open command: the file dialog, then as CalOpenByName with the error
// box; macro event 1051 once a file was chosen. Cancelled: the given
// calendar unchanged.
HAPPDB CalOpenDialog(HWND owner, HAPPDB calendar, const PrefRecord* prefs);
// The New command: the file dialog and the description dialog; on OK the
// given calendar is closed and the new one made (0 when the store refused);
// macro event 1050. Cancelled: the given calendar unchanged.
HAPPDB CalCreateDialog(HWND owner, HAPPDB calendar, const PrefRecord* prefs);
HAPPDB CalCreateByName(HAPPDB calendar, const std::string& name, const std::string& description,
                       const PrefRecord* prefs);
// Offers the description in the description dialog and stores it on OK.
void CalEditDescription(HWND owner, HAPPDB calendar);
// The description dialog (GETDESCRIPTION): 1 on OK with the text (at most
// 79 characters) in text, 0 on Cancel.
int DlgGetDescription(HWND owner, const char* caption, std::string* text);

// The old-version question (OLDVERSION): nonzero for Convert.
int CalAskConvert(HWND owner);
// Converts a calendar of the older version to the current one and rebuilds
// its indexes, under a progress window with Cancel (convert.h); Cancel or
// a failure leaves the files as they were and says so. True when the
// calendar was converted.
bool CalConvertRun(HWND owner, const std::string& base);
void CalConvertByName(HWND owner, const std::string& name);
// Rebuilds the two index files of a calendar under a progress window with
// Cancel (reindex.h); Cancel or a failure keeps the old indexes and says
// so, a calendar that cannot be opened is said with text 2210.
void CalReindexRun(HWND owner, const std::string& base);
void CalReindexByName(HWND owner, const std::string& name);
void CalReindexDialog(HWND owner);
void CalConvertDialog(HWND owner);

// Callbacks of the shared file dialog.
extern "C" BOOL CALLBACK APPDESCRIPTION(const char* path, char* text);
extern "C" BOOL CALLBACK APPISVALID(const char* path);
extern "C" BOOL CALLBACK SELFILEHELP(DWORD context);

// Change password: the shared dialog checks the old password with the
// world library's hashed check; the new one is stored through the world
// library and nothing of either is kept or shown. Nonzero when changed.
int FrameChangePassword(HWND owner);

}  // namespace timemgr
