// New and Open for the macro server and the execute strings (calfilecmds.h).
#include "timemgr/automation/calfilecmds.h"

#include "platform/cvnappdb.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

// The active calendar window, made when there is none.
HWND CalendarWindow() {
    ActiveCalendar cal = AutomationActiveCalendar();
    if (!cal.present() && FrameNewCalendarWindow()) cal = AutomationActiveCalendar();
    return cal.present() ? cal.window : nullptr;
}

bool ByDialog(UINT command) {
    HWND window = CalendarWindow();
    if (!window) return false;
    SendMessageA(window, WM_COMMAND, command, 0);
    return AutomationActiveCalendar().calendar != 0;
}

}  // namespace

bool AutomationNewCalendar(HWND frame, const PrefRecord& prefs, const std::string& name,
                           const std::string& description) {
    if (name.empty()) return ByDialog(CMD_NEW);
    // Made first and then opened in the window: a name the store refuses
    // leaves the window's calendar open.
    HAPPDB made = CalCreateByName(0, name, description, &prefs);
    if (!made) return false;
    CLOSE_APPOINT(made);
    return AutomationOpenCalendar(frame, name);
}

bool AutomationOpenCalendar(HWND frame, const std::string& name) {
    if (name.empty()) return ByDialog(CMD_OPEN);
    SendMessageA(frame, FRM_OPENCALENDAR, 0, reinterpret_cast<LPARAM>(name.c_str()));
    return AutomationActiveCalendar().calendar != 0;
}

}  // namespace timemgr
