// The planner lists' messages and the entries the item layer hands them,
// shared by the item layer (timemgr/items) and the views.
//
// A view and its lists talk only through these messages: PLM_* from a
// view (or the item layer's fills) to a list, PLN_* from a list to its
// view, PVM_* between views, calendar windows and the frame. All are
// private window messages from WM_USER + 1 (1025) on; what one means
// depends on the class that receives it. PLM_ADDITEM carries a pointer to
// an entry that lives only while the message is handled: the list copies
// what it keeps, the text included.
//
// A list keeps each entry it was given in an entry block it owns: a
// moveable global block holding PlannerEntryBlock (appointments) or
// TaskEntryBlock (tasks) with the text inline behind it. The block's
// handle, the entry handle, is what notifications and drops carry and what
// the item operations read the calendar, record, flags and times from;
// only the owning list frees it (on PLM_RESETITEMS, on removal and when it
// is destroyed), so a handle is used within the command that received it.
// Handles travel at full width: PLM_GETSELITEM answers the handle and the
// not-own flag packed by PlannerPackSelection below, never cut to 16 bits.
// Window-free: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cvnappdb.h"

namespace timemgr {

// View to list.
enum PlannerListMessage : unsigned {
    PLM_SETINTERVAL = 1025,        // wParam minutes per time row
    PLM_SETCOLOUR1 = 1026,         // wParam repaint, lParam COLORREF of working time
    PLM_SETCOLOUR2 = 1027,         // wParam repaint, lParam COLORREF of other time
    PLM_SETLINECOLOUR = 1029,      // wParam repaint, lParam COLORREF of the grid lines
    PLM_ADDITEM = 1033,            // wParam person row (people list), lParam AppListEntry* or TaskListEntry*
    PLM_GETSELITEM = 1034,         // answers PlannerPackSelection(entry, not-own), 0 when none
    PLM_GETSELRANGE = 1035,        // low word anchor slot, high word current slot (day x 1440 + minutes), -1 unset
    PLM_SETDAYCOLUMNS = 1039,      // wParam day columns side by side
    PLM_BEGINDRAG = 1042,          // wParam the AppEntry window, lParam the pointer in it
    PLM_RESETITEMS = 1043,         // wParam passed through from the fill
    PLM_SETWORKHOURS = 1044,       // wParam erase, lParam WorkDayStart low, WorkDayEnd high
    PLM_SETSIESTA = 1045,          // wParam erase, lParam SiestaStart low, SiestaEnd high (-1 none)
    PLM_SETWORKWEEK = 1046,        // wParam erase, lParam first working day low, last high (0 Sunday)
    PLM_SETFIRSTWEEKDAY = 1047,    // wParam weekday of the first date (0 Sunday), lParam erase
    PLM_GETSELTIME = 1048,         // the time of the last click
    PLM_GETSELDAY = 1049,          // the day index (people list: the person row) of the last click
    PLM_SETDAYSPAN = 1054,         // wParam days the list covers, lParam 1
    PLM_SETDATE = 1056,            // lParam the first shown date
    PLM_SELECTRECORD = 1065,       // lParam record number; 1 when an entry has it
    PLM_SETFIRSTMONTH = 1067,      // wParam YearFirstMonth
    PLM_SETPRIORITYFORMAT = 1068,  // wParam TaskPriorityFormat
    PLM_SETWEEKSTART = 1069,       // wParam WeekStart
    PLM_SETWEEKNUMBERS = 1070,     // wParam ShowWeekNumbers
    PLM_GETDAYCOUNT = 1071,        // day columns of the task strip
    PLM_SETPEOPLECOUNT = 1072,     // wParam person rows (at most 256)
    PLM_SETPERSONNAME = 1073,      // wParam row, lParam the name
    PLM_SETPASTCOLOUR = 1074,      // wParam 1, lParam COLORREF of overdue tasks
    PLM_SETCURRENTCOLOUR = 1075,   // wParam 1, lParam COLORREF of tasks due today
    PLM_SETFUTURECOLOUR = 1076,    // wParam 1, lParam COLORREF of tasks due later
    PLM_GETENTRYSTATE = 1077,      // wParam entry handle; the entry's not-own flag
    PLM_DAYHASMORE = 1078,         // wParam day index: the day holds an entry its places cannot show
};

// List to view, sent.
enum PlannerListNotice : unsigned {
    PLN_APPDROPPED = 1060,    // wParam the dropped appointment entry; nonzero when moved
    PLN_TASKDROPPED = 1061,   // wParam the dropped task entry
    PLN_APPDROPCOPY = 1063,   // as 1060, Ctrl held: copy
    PLN_TASKDROPCOPY = 1064,  // as 1061, Ctrl held: copy
    PLN_SHOWDATE = 1066,      // lParam the day under the pointer, 0 none
};

// Where a drop notification comes from (its lParam once a list or a
// window that is no list passed it on); a list's own drop carries the
// release point instead.
enum PlannerDropSource : intptr_t {
    kDropNoList = -1,     // the frame or a calendar window: the block as it was
    kDropWeekList = -2,   // start, end (or drop start and end) and day written
    kDropMonthList = -3,  // day written
    kDropYearList = -4,   // day index written, when there is a day
};

// WM_COMMAND notices of the lists: LOWORD(wParam) the list's id, the code
// in the high word of lParam, an entry handle or window in its low part.
constexpr int kListId = 1300;       // the list of every view
constexpr int kSecondListId = 1301; // the monthly view's day list
enum PlannerListCode : unsigned {
    PLN_INSERT = 100,         // double-click on a free place
    PLN_EDIT = 101,           // open the entry for editing
    PLN_MOVED = 102,          // an entry was dragged inside the list; the block has its new place
    PLN_DAYCLICKED = 103,     // a day cell (monthly) or a person's name (people)
    PLN_HEADERCLICKED = 104,  // a day header: switch daily and weekly
    PLN_MONTHCLICKED = 106,   // a month name of the yearly list (low word the row)
};
// Commands the lists send their view.
enum PlannerListCommand : unsigned {
    kListDeleteCommand = 152,  // the Delete key
    kListLeftUp = 1004,        // monthly list: Left and Up
    kListRightDown = 1005,     // monthly list: Right and Down
    kListPageUp = 1006,        // Page Up (yearly: also Left and Up)
    kListPageDown = 1007,      // Page Down (yearly: also Right and Down)
};

// Between views, calendar windows and the frame.
enum PlannerViewMessage : unsigned {
    PVM_RECONFIGURE = 1057,   // settings or fonts changed
    PVM_ITEMSCHANGED = 1058,  // wParam calendar, lParam the view that changed them
    PVM_REFILL = 1059,        // the same parameters, from the frame to every calendar window
    PVM_USERCHANGED = 1062,   // the shown user changed
};

// PLM_GETSELITEM's answer: the entry handle in bits 0-62, the not-own flag
// in bit 63 (a handle is a user-space value and never reaches bit 63).
// 0 means no selection.
constexpr int kSelectionFlagBit = 63;
inline intptr_t PlannerPackSelection(uintptr_t entry, bool not_own) {
    if (!entry) return 0;
    uint64_t v = static_cast<uint64_t>(entry) & ~(uint64_t{1} << kSelectionFlagBit);
    if (not_own) v |= uint64_t{1} << kSelectionFlagBit;
    return static_cast<intptr_t>(v);
}
inline uintptr_t PlannerSelectedEntry(intptr_t answer) {
    return static_cast<uintptr_t>(static_cast<uint64_t>(answer) & ~(uint64_t{1} << kSelectionFlagBit));
}
inline bool PlannerSelectedNotOwn(intptr_t answer) {
    return (static_cast<uint64_t>(answer) >> kSelectionFlagBit) & 1;
}
static_assert(sizeof(intptr_t) == 8 || sizeof(intptr_t) == 4);

// One appointment, or one day of a repeating one.
struct AppListEntry {
    HAPPDB calendar;
    uint32_t recordNumber;
    uint16_t notOwn;     // set by another user than the signed-in one: locked
    uint16_t reserved;   // 0
    uint16_t movable;    // may be dragged: 1 for an own single appointment
    uint16_t repeat;     // 1 for a day of a repeating appointment
    uint32_t typeColour; // COLORREF of the appointment's type
    uint16_t typeIcon;   // 0 none
    uint16_t flags;      // AppFlags
    int16_t start;       // minutes
    int16_t end;         // minutes; start + DayInterval where the stored end lies before the start
    int16_t dayIndex;    // days from the list's first date
    const char* text;
};

// One task, for the task list.
struct TaskListEntry {
    HAPPDB calendar;
    uint32_t recordNumber;
    uint16_t notOwn;
    uint16_t reserved;
    uint32_t typeColour;
    uint16_t typeIcon;
    uint16_t flags;
    uint16_t priority;  // flags & 3
    uint16_t done;      // flags & 0x40
    uint32_t spanStart; // commencement date, or the completion date without one
    uint32_t due;       // completion date
    const char* text;
};

// The head of an appointment entry block of the day, week, month and year
// lists: the entry's fields up to its end, then its length, focus and day;
// the text follows, NUL-terminated.
struct PlannerEntryBlock {
    HAPPDB calendar;
    uint32_t recordNumber;
    uint16_t notOwn;
    uint16_t reserved;
    uint16_t movable;
    uint16_t repeat;
    uint32_t typeColour;
    uint16_t typeIcon;
    uint16_t flags;
    int16_t start;
    int16_t end;       // the day list keeps start + its interval where the given end is 0 or not after start
    int16_t length;    // the given end minus the given start
    uint16_t focus;    // nonzero while the entry shows the focus
    int16_t dayIndex;  // where the entry stands now
};

// The head of a task entry block of the task list: the task's fields up to
// its due date, then where it was dropped; the text follows.
struct TaskEntryBlock {
    HAPPDB calendar;
    uint32_t recordNumber;
    uint16_t notOwn;
    uint16_t reserved;
    uint32_t typeColour;
    uint16_t typeIcon;
    uint16_t flags;
    uint16_t priority;
    uint16_t done;
    uint32_t spanStart;
    uint32_t due;
    int16_t dropDay;    // -1 until a drop
    int16_t dropStart;  // minutes, 0 until a drop
    int16_t dropEnd;
};

// The text of an entry block, behind its head.
template <class Block>
inline const char* PlannerEntryText(const Block* block) {
    return reinterpret_cast<const char*>(block + 1);
}
// Bytes of an entry block for a text of `length` characters.
template <class Block>
constexpr size_t PlannerEntrySize(size_t length) {
    return sizeof(Block) + length + 1;
}

// View kinds of AppFillList: the filters of the day, week, month and year
// views; the free-time and people views' filters for AppFillBusyTo.
enum FillView : int { kFillDay = 8, kFillWeek = 1, kFillMonth = 2, kFillYear = 4, kFillFree = 16, kFillPeople = 32 };

}  // namespace timemgr
