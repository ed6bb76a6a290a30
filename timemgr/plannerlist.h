// The planner lists' messages and the entries the item layer hands them,
// shared by the item layer (timemgr/items) and the views.
//
// A view and its lists talk only through these messages: PLM_* from a
// view (or the item layer's fills) to a list, PLN_* from a list to its
// view, PVM_* between views, calendar windows and the frame. PLM_ADDITEM
// carries a pointer to an entry that lives only while the message is
// handled: the list copies what it keeps, the text included.
//
// A list keeps each entry it was given in an entry block it owns (a
// moveable global block: PlannerEntryBlock, then the text inline). Its
// handle is what PLM_GETSELITEM returns (0 when nothing is selected) and
// what notifications and drops carry; handles are full width, so the
// not-own flag of the selected entry is asked with PLM_GETENTRYSTATE.
// Window-free: no windows.h.
#pragma once

#include <cstdint>

#include "platform/cvnappdb.h"

namespace timemgr {

// View to list.
enum PlannerListMessage : unsigned {
    PLM_SETINTERVAL = 1025,
    PLM_SETCOLOUR1 = 1026,
    PLM_SETCOLOUR2 = 1027,
    PLM_SETLINECOLOUR = 1029,
    PLM_ADDITEM = 1033,
    PLM_GETSELITEM = 1034,
    PLM_GETSELRANGE = 1035,
    PLM_SETDAYCOLUMNS = 1039,
    PLM_BEGINDRAG = 1042,
    PLM_RESETITEMS = 1043,
    PLM_SETWORKHOURS = 1044,
    PLM_SETSIESTA = 1045,
    PLM_SETWORKWEEK = 1046,
    PLM_SETFIRSTWEEKDAY = 1047,
    PLM_GETSELTIME = 1048,
    PLM_GETSELDAY = 1049,
    PLM_SETDAYSPAN = 1054,
    PLM_SETDATE = 1056,
    PLM_SELECTRECORD = 1065,
    PLM_SETFIRSTMONTH = 1067,
    PLM_SETPRIORITYFORMAT = 1068,
    PLM_SETWEEKSTART = 1069,
    PLM_SETWEEKNUMBERS = 1070,
    PLM_GETDAYCOUNT = 1071,
    PLM_SETPEOPLECOUNT = 1072,
    PLM_SETPERSONNAME = 1073,
    PLM_SETPASTCOLOUR = 1074,
    PLM_SETCURRENTCOLOUR = 1075,
    PLM_SETFUTURECOLOUR = 1076,
    PLM_GETENTRYSTATE = 1077,
};

// List to view.
enum PlannerListNotice : unsigned {
    PLN_APPDROPPED = 1060,
    PLN_TASKDROPPED = 1061,
    PLN_APPDROPCOPY = 1063,
    PLN_TASKDROPCOPY = 1064,
    PLN_SHOWDATE = 1066,
};
// WM_COMMAND notification codes of the lists (high word of lParam).
enum PlannerListCode : unsigned {
    PLN_INSERT = 100, PLN_EDIT = 101, PLN_MOVED = 102, PLN_DAYCLICKED = 103, PLN_HEADERCLICKED = 104,
    PLN_MONTHCLICKED = 106,
};

// Between views, calendar windows and the frame.
enum PlannerViewMessage : unsigned {
    PVM_RECONFIGURE = 1057,
    PVM_ITEMSCHANGED = 1058,
    PVM_REFILL = 1059,
    PVM_USERCHANGED = 1062,
};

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

// The head of a list's entry block for an appointment: the entry's fields
// up to its end, then its length, focus and day; the text follows,
// NUL-terminated.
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
    int16_t end;
    int16_t length;    // the given end minus the given start
    uint16_t focus;    // nonzero while the entry shows the focus
    int16_t dayIndex;  // where the entry stands now
};

// View kinds of AppFillList: the filters of the day, week, month and year
// views.
enum FillView : int { kFillDay = 8, kFillWeek = 1, kFillMonth = 2, kFillYear = 4 };

}  // namespace timemgr
