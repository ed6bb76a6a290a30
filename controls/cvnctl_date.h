// HALVORIXDATE: the date field of the dialogs: an internal date field with a
// calendar button that drops down the month calendar. It answers the
// messages of the internal field (cvnctl_intdate.h) and passes the field's
// notifications on to its own parent.
#pragma once

#include <windows.h>

#include "controls/cvnctl_intdate.h"

#define DATE_CLASS "HALVORIXDATE"

#define DATE_OPENCALENDAR (WM_USER + 11)  // opens the calendar as the button does; returns 0

// Ids of the two children.
#define DATE_FIELD_ID  100
#define DATE_BUTTON_ID 101

// Notifications: every WM_COMMAND of the internal field (DATEN_CHANGED and the
// edit notifications EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE, ...) reaches the
// parent with LOWORD(wParam) the date control's id, HIWORD(wParam) the code
// and lParam the internal field's window. Read them with DateNoticeCode.
