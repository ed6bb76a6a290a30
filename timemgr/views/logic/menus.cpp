// Menu states (menus.h).
#include "timemgr/views/logic/menus.h"

#include <initializer_list>

#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

struct Right {
    unsigned command;
    uint16_t bit;
};
constexpr Right kRights[] = {
    {CMD_NEW, 0x0001}, {CMD_OPEN, 0x0002}, {CMD_PRINT, 0x0004}, {CMD_ANOTHER_USER, 0x0010}, {CMD_CHANGE_PASSWORD, 0x0020},
};

// The item, search and user-selection commands: the calendar window's view
// enables those that apply to it (greyed here so that none keeps the
// state another view gave it).
bool ForTheView(unsigned c) {
    switch (c) {
    case CMD_SEARCH_TEXT: case CMD_SEARCH_FREE: case CMD_LINKED_CONTACT:
        return true;
    case CMD_TYPES: case CMD_HOLIDAYS:
        return false;
    default:
        return (c >= CMD_INSERT && c <= CMD_PASTE) || c == CMD_SELECT_USERS;
    }
}

void Set(MenuPlan& plan, std::initializer_list<unsigned> ids, bool on) {
    for (unsigned id : ids) plan.enabled[id] = on;
}

void SetRange(MenuPlan& plan, unsigned first, unsigned last, bool on) {
    for (unsigned id = first; id <= last; ++id) plan.enabled[id] = on;
}

}  // namespace

bool RightAllows(unsigned command, uint16_t rights) {
    for (const Right& r : kRights)
        if (r.command == command) return (rights & r.bit) != 0;
    return true;
}

MenuPlan PlanMenu(const MenuInputs& in) {
    MenuPlan plan;
    // The frame: the clipboard, the calendar commands, docking.
    if (in.clipboardOpened) plan.enabled[CMD_PASTE] = in.clipboardUsable;
    if (in.calendarWindow) {
        Set(plan, {CMD_MERGE, CMD_DESCRIPTION, CMD_UPLOAD, CMD_DOWNLOAD, CMD_IMPORT, CMD_EXPORT, CMD_PRINT, CMD_HOLIDAYS,
                   CMD_VIEW_DAILY, CMD_VIEW_WEEKLY, CMD_VIEW_MONTHLY, CMD_VIEW_YEARLY, CMD_VIEW_FREE, CMD_VIEW_PEOPLE,
                   CMD_TODAY, CMD_ANOTHER_DATE, CMD_SORT_PRIORITY, CMD_SORT_DATE},
            true);
        Set(plan, {CMD_SEARCH_TEXT, CMD_SEARCH_FREE}, false);
        SetRange(plan, CMD_CASCADE, CMD_CLOSE, true);
        plan.enabled[CMD_VIEW_TASKS] = in.calendarOpen && in.todoOpen;
        plan.enabled[CMD_TYPES] = in.calendarOpen;  // the types live in the calendar
    } else {
        Set(plan, {CMD_MERGE, CMD_DESCRIPTION, CMD_UPLOAD, CMD_DOWNLOAD, CMD_IMPORT, CMD_EXPORT, CMD_PRINT,
                   CMD_RESCHEDULE, CMD_DELEGATE, CMD_ALARM, CMD_CANCEL_ITEM, CMD_DONE, CMD_LINK, CMD_TYPES, CMD_HOLIDAYS,
                   CMD_NOTES, CMD_CUT, CMD_COPY, CMD_COPY_RANGE, CMD_PASTE, CMD_SEARCH_TEXT, CMD_SEARCH_FREE,
                   CMD_LINKED_CONTACT},
            false);
        SetRange(plan, CMD_INSERT, CMD_REPEATING, false);
        SetRange(plan, CMD_VIEW_DAILY, CMD_SORT_DATE, false);
        SetRange(plan, CMD_CASCADE, CMD_CLOSE, false);
    }
    plan.enabled[CMD_DOCKING] = in.dockStatus != 0;
    plan.enabled[CMD_PREFERENCES] = true;
    // The calendar window: the notes pane; a window without a calendar
    // has no description to change.
    if (in.calendarWindow) {
        if (!in.notesWindow) plan.enabled[CMD_NOTES] = false;
        if (!in.calendarOpen) plan.enabled[CMD_DESCRIPTION] = false;
    }
    // The view: the check mark on its kind.
    if (const ViewKindInfo* k = in.calendarWindow ? ViewKindOf(in.viewKind) : nullptr) plan.checked = k->command;
    // Rights, wherever the item is.
    for (const Right& r : kRights) {
        if (!RightAllows(r.command, in.rights)) plan.enabled[r.command] = false;
        else plan.enabled.emplace(r.command, true);
    }
    // Left to the view.
    for (unsigned id = CMD_INSERT; id <= CMD_LINKED_CONTACT; ++id)
        if (ForTheView(id)) plan.enabled[id] = false;
    return plan;
}

}  // namespace timemgr
