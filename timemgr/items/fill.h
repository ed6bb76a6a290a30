// AppFillList: one user's appointments of a run of days into a planner
// list of the day, week, month or year view.
//
// The fill talks to the list only through its messages (timemgr/views/plannerlist.h):
// it remembers the selected entry's record (PLM_GETSELITEM), resets the
// list and sends it the date, the weekday of the first date (Sunday 0),
// the day span, the first month and the week start; then one PLM_ADDITEM
// per appointment of the days that the view's filters show (cancelled,
// complete, incomplete, group items; the type's planner switches), in the
// order of the walk from (user, first date, 0), and, when the view shows
// repeating items, one per day on which each repeating appointment of the
// user falls; last PLM_SELECTRECORD with the remembered record. The month
// and year grids, which keep the first entry given for each half of a day
// (before and from noon), are sent only that one. The notes
// of the day are never listed; an appointment with no time of day (start
// -1) is, before the day's timed ones. Nothing is sent without the
// settings or when the text buffer cannot be had.
//
// The core is window-free: it sends through a PlannerListPort, which the
// program's AppFillList (fill_win.h) makes of a list window.
#pragma once

#include <cstdint>

#include "platform/cvnappdb.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

class PlannerListPort {
public:
    virtual ~PlannerListPort() = default;
    virtual intptr_t Send(unsigned msg, uintptr_t wparam, intptr_t lparam) = 0;
    // The record number of an entry block (the handle of PLM_GETSELITEM's
    // answer); 0 when it cannot be read.
    virtual uint32_t EntryRecordNumber(intptr_t entry) = 0;
    // The hourglass while the fill runs.
    virtual void Busy(bool on) = 0;
};

// view: FillView (kFillDay, kFillWeek, kFillMonth, kFillYear); reset goes
// to PLM_RESETITEMS as its wParam.
void AppFillListTo(PlannerListPort& list, HAPPDB calendar, const PrefRecord* prefs, const char* user,
                   const char* current_user, uint32_t first_day, uint16_t day_count, int view, uintptr_t reset);
// Only the PLM_ADDITEM messages of one user's fill, for lists that merge
// several users (the free-time grid) or keep one row per user (the people
// grid): no reset, dates or selection. The people filter leaves the
// repeating appointments out.
void AppFillBusyTo(PlannerListPort& list, HAPPDB calendar, const PrefRecord* prefs, const char* user,
                   const char* current_user, uint32_t first_day, uint16_t day_count, int view);

}  // namespace timemgr
