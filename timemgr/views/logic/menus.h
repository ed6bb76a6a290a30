// The states of the frame menu's items, window-free: what the frame, the
// calendar window and the view shown decide on WM_INITMENU, the signed-in
// user's rights. The item, search and user-selection commands are greyed here
// and enabled by the view where they apply.
//
// Rights: the third word of the user's rights record (CVNWORLD's
// USER_RIGHTS) allows New (bit 0), Open (1), Print (2), Another user (4)
// and Change password (5). The commands check them again when they run.
#pragma once

#include <cstdint>
#include <map>

namespace timemgr {

struct MenuInputs {
    bool calendarWindow = false;  // an active calendar window
    bool calendarOpen = false;    // it holds a calendar
    bool todoOpen = false;        // its calendar's task files are open
    bool clipboardOpened = false; // the clipboard could be looked at
    bool clipboardUsable = false; // it holds CorvaneAppoint, CorvaneTask, CF_TEXT or CF_OEMTEXT
    bool notesWindow = false;     // the calendar window has a notes window
    int dockStatus = 0;           // CVNDOCKSTATUS
    uint16_t rights = 0;          // the third rights word
    int viewKind = -1;            // kind of the view shown, -1 without a view
};

// Whether the rights allow a command (commands without a right: true).
bool RightAllows(unsigned command, uint16_t rights);

struct MenuPlan {
    std::map<unsigned, bool> enabled;  // command -> enabled
    unsigned checked = 0;              // the view item with the check mark, 0 none
};
MenuPlan PlanMenu(const MenuInputs& in);

}  // namespace timemgr
