// The appointment entry commands the planner views share: Repeating
// appointment (154), Reschedule (156), Delegate (157), Cancel (158), Done
// (160), Set alarm (162), Link (163), Linked contact (315), Cut (167),
// Copy (168) and Paste (170), with their events and menu state. A command
// that would change an entry another user set, or that the signed-in
// user's rights refuse, is refused with a beep also when a macro or an
// execute string sends it without the menu.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "timemgr/views/viewframe.h"

namespace timemgr {

// The selections a view offers: the entry the commands work on and the
// one Cut and Copy take (the monthly view copies only its grid's).
struct ViewEntries {
    HGLOBAL entry = nullptr;
    bool notOwn = false;
    HGLOBAL clip = nullptr;
    bool clipNotOwn = false;
};

// Where new appointments go: Repeating and a pasted text on `date` from
// `start`, a repeating one lasting `duration`, a pasted text `interval`.
struct ViewNewPlace {
    int32_t date = 0;
    int start = 540;
    int duration = 60;
    int interval = 30;
};

// The shown date at the start of the working day, the settings' default
// length and interval.
ViewNewPlace ViewNewPlaceOf(const ViewContext& c);

// Runs one of the commands above; `changed` refills the view's lists and
// tells the calendar window. False for any other command.
bool ViewEntryCommand(const ViewContext& c, UINT id, const ViewEntries& e, const ViewNewPlace& place,
                      const std::function<void()>& changed);
// Delete range (153) offering from..to; refused with a beep without a
// calendar or Delete's right, also from a macro or an execute string.
// True when something was deleted.
bool ViewDeleteRange(const ViewContext& c, int32_t from, int32_t to);

// The monthly and yearly views' Delete range (153: up to the day before the
// shown date; after a deletion `changed` and event 1107 "d*" with 0), Copy
// range (169: the shown date offered),
// Search by description (200: `show` moves the view to the shown date the
// search left, `select` picks the record found; event 1150) and Search for
// free time (201: `show`, a notice when something was inserted; event
// 1154). False for any other command.
struct ViewSearchMoves {
    std::function<void()> changed;
    std::function<void()> show;
    std::function<void(uint32_t record)> select;
};
bool ViewRangeOrSearchCommand(const ViewContext& c, UINT id, const ViewSearchMoves& m);

// Their menu state; Cut, Copy and Paste left alone while the notes
// window's edit has the focus.
void ViewEntryMenuState(const ViewContext& c, HMENU menu, const ViewEntries& e);

}  // namespace timemgr
