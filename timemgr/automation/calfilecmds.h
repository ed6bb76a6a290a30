// New and Open as the macro functions and execute strings run them: by
// name, or through the calendar window's own dialogs when no name is
// given (a calendar window is made first when none is open).
#pragma once

#include <windows.h>

#include <string>

#include "timemgr/settings/prefs.h"

namespace timemgr {

// True when the active calendar window has a calendar afterwards.
bool AutomationNewCalendar(HWND frame, const PrefRecord& prefs, const std::string& name,
                           const std::string& description);
bool AutomationOpenCalendar(HWND frame, const std::string& name);

}  // namespace timemgr
