// HALVORIXTIME: the time-of-day field. It draws the time in the Windows time
// format of WIN.INI [intl] (read when the field is created), lets the user
// overtype the four digits and the morning/afternoon marker, and keeps the
// value as minutes after midnight (-1 for no time).
#pragma once

#include <windows.h>

#define TIME_CLASS "HALVORIXTIME"

#define TIME_SETTIME (WM_USER + 1)  // LOWORD(lParam) minutes after midnight (-1 none); no notice
#define TIME_GETTIME (WM_USER + 5)  // returns the value, -1 for no time

// Notification after a typed change: WM_COMMAND, LOWORD(wParam) id,
// HIWORD(wParam) EN_CHANGE, lParam the field's window.
inline int TimeNoticeCode(WPARAM wParam) { return HIWORD(wParam); }

// The raw [intl] values the field reads at creation.
struct TimeIntlValues {
    int iTime;        // 1 = 24-hour clock
    int iTLZero;      // 1 = hours always two digits
    char s1159[21];   // morning text
    char s2359[21];   // afternoon text
    char sTime[8];    // separator
};
typedef void(WINAPI* TimeIntlReader)(TimeIntlValues* out);

// Replaces the reader of [intl] (tests); null restores the one that reads WIN.INI.
// Exported by CVNCTL.DLL as SETTIMEINTLREADER.
typedef void(WINAPI* SetTimeIntlReaderProc)(TimeIntlReader reader);
