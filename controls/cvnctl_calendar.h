// CvnCalendarWClass: the month calendar pop-up for choosing one date. Its
// owner creates it with WS_POPUP | WS_VISIBLE | WS_BORDER, size 0 by 0, at
// 0, 0 (it then places itself right of the owner) or at a position of the
// owner's choosing. A nonzero creation parameter starts it at today; else it
// asks the owner with DATE_GETDATE. The chosen date goes back to the owner
// as DATE_SETDATE (sent for Enter, posted for a click on a day); Esc or a
// loss of focus closes it without choosing. One pop-up is open at a time:
// opening another closes the first.
#pragma once

#include <windows.h>

#include "controls/cvnctl_intdate.h"

#define CALENDAR_CLASS "CvnCalendarWClass"

#define CALW_SETDATE (WM_USER + 1)  // sizes, places and repaints the pop-up again; returns 0
