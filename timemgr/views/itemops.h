// The item operations the planner views start (inserting, editing,
// deleting, moving and copying appointments) behind one interface, so
// that the item layer's dialogs plug in without the views knowing them.
// Until one is set, the grids' own store operations (itemstore.cpp) carry
// out changed times, drops and deletions; inserting and editing, which
// need the item editors, are refused with a beep and change nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/calendar.h"

namespace timemgr {

// What every operation is given: the view that starts it, its calendar,
// the settings and the calendar window's block (signed-in and shown user).
struct ItemContext {
    HWND view = nullptr;
    HAPPDB calendar = 0;
    const PrefRecord* prefs = nullptr;
    CalendarWindowBlock* block = nullptr;
};

// Each answers nonzero when the calendar changed. entry is a list's entry
// block (plannerlist.h), used within the call.
class PlannerItemOperations {
public:
    virtual ~PlannerItemOperations() = default;
    // A new appointment on a date from `start` minutes lasting `duration`.
    virtual int Insert(const ItemContext& c, int32_t date, int start, int duration) = 0;
    // A new appointment of `owner` through the editor; with members a
    // group item of every one of them (owner first in the editor's list).
    // Refused with a beep where no editor is set.
    virtual int InsertFor(const ItemContext& c, int32_t date, int start, int duration, const std::string& owner,
                          const std::vector<std::string>& members);
    // A new repeating appointment, its rule from the user; refused with a
    // beep where no editor is set.
    virtual int InsertRepeating(const ItemContext& c, int32_t date, int start, int duration);
    // Opens an entry; a locked entry (set by another user) read-only.
    virtual int Edit(const ItemContext& c, HGLOBAL entry, bool locked) = 0;
    virtual int Delete(const ItemContext& c, HGLOBAL entry) = 0;
    // Cancel and Done: the flag (AppFlags) set on the entry's appointment
    // in the store; an entry set by another user is refused.
    virtual int Mark(const ItemContext& c, HGLOBAL entry, uint16_t flag);
    // Paste: the clipboard's appointments, each confirmed in its editor,
    // or its text as a new appointment on a date from `start` lasting
    // `length`; refused with a beep where no editor is set.
    virtual int Paste(const ItemContext& c, int32_t date, int start, int length);
    // Reschedule: the entry's appointment to a date and start the user
    // picks, its length kept, under a new identifier; the old one left
    // marked rescheduled when the user keeps a reminder, else removed. An
    // entry set by another user, and where no dialog is set, refused with
    // a beep.
    virtual int Reschedule(const ItemContext& c, HGLOBAL entry);
    // Set alarm: the alarm switch and lead the user picks written to the
    // entry's appointment and to the calendar's alarm list; refused as
    // Reschedule.
    virtual int Alarm(const ItemContext& c, HGLOBAL entry);
    // Delegate: the entry's appointment given to a user the user picks,
    // under a new identifier, told by mail when asked; the old one left
    // marked delegated when the user keeps a reminder, else removed.
    // Refused as Reschedule.
    virtual int Delegate(const ItemContext& c, HGLOBAL entry);
    // Delete range: the shown user's own appointments of a range of dates
    // the user picks (from..to offered), under a status window whose Cancel
    // stops it; group items and the notes of the days stay. Refused with a
    // beep where no dialog is set.
    virtual int DeleteRange(const ItemContext& c, int32_t from, int32_t to);
    // Search by description: the record number of the shown user's
    // appointment found (0: none or cancelled); the block's shown date
    // moves to its day. Refused with a beep where no dialog is set.
    virtual uint32_t SearchText(const ItemContext& c);
    // Find free time: a gap the user takes from the search is offered in
    // the appointment editor; the block's shown date moves to its day.
    // Refused with a beep where no dialog is set.
    virtual int FindFree(const ItemContext& c);
    // The entry's block holds a new start, end and day from first_date.
    virtual int ChangeTime(const ItemContext& c, HGLOBAL entry, int32_t first_date) = 0;
    // A dropped entry moved or copied to the place its block now holds.
    virtual int DragMove(const ItemContext& c, HGLOBAL entry, int32_t first_date) = 0;
    virtual int DragCopy(const ItemContext& c, HGLOBAL entry, int32_t first_date) = 0;
};

// The operations in use; the store's until SetPlannerItemOperations.
PlannerItemOperations& PlannerItems();
// The grids' own operations on the store.
PlannerItemOperations& PlannerStoreItems();
// Insert, Edit, Reschedule, Alarm and Delegate through the item dialogs,
// the rest as the store's; the program's frame sets these at start-up.
PlannerItemOperations& PlannerDialogItems();
// nullptr sets the store's back.
void SetPlannerItemOperations(PlannerItemOperations* operations);

}  // namespace timemgr
