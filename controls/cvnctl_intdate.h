// HALVORIXINTDATE: the edit field inside the date control. It holds a date as
// a day number of the tools library (0 = no date), shows it in the long date
// form, takes typed dates and single-key moves, and parses typed text when
// the user leaves the field. The date control (cvnctl_date.h) answers the
// same messages.
#pragma once

#include <windows.h>

#define INTDATE_CLASS "HALVORIXINTDATE"

#define DATE_SETDATE  (WM_USER + 1)   // lParam day number (0 = no date); returns 1
#define DATE_SETTEXT  (WM_USER + 2)   // lParam const char*: parsed, unparsable = no date; returns 1
#define DATE_SETTODAY (WM_USER + 3)   // returns 1
#define DATE_CLEAR    (WM_USER + 4)   // returns 1
#define DATE_GETDATE  (WM_USER + 5)   // commits typed text; returns the day number
#define DATE_NEXTDAY  (WM_USER + 6)   // from no date: tomorrow; returns 1
#define DATE_PREVDAY  (WM_USER + 7)   // from no date: yesterday; returns 1
#define DATE_SETSEL   (WM_USER + 10)  // wParam, lParam as EM_SETSEL (start, end)

// Notification: after every setting of the value, changed or not.
// WM_COMMAND: LOWORD(wParam) id, HIWORD(wParam) code, lParam the field's window.
#define DATEN_CHANGED 1

inline int DateNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline int DateNoticeId(WPARAM wParam) { return LOWORD(wParam); }
inline HWND DateNoticeField(LPARAM lParam) { return reinterpret_cast<HWND>(lParam); }
