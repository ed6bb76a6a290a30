// HALVORIXACTIONTIMER: the clock button that times an action (a call, a
// visit). It starts and stops only when its parent says so.
#pragma once

#include <windows.h>

#define ACTIONTIMER_CLASS "HALVORIXACTIONTIMER"

#define ACT_SETELAPSED (WM_USER + 1)   // lParam milliseconds; returns 1
#define ACT_GETELAPSED (WM_USER + 2)   // returns the elapsed milliseconds
#define ACT_START      (WM_USER + 3)   // from zero, when not running
#define ACT_STOP       (WM_USER + 4)   // keeps the elapsed time
#define ACT_RESET      (WM_USER + 5)   // back to zero while running
#define ACT_ISRUNNING  (WM_USER + 7)
#define ACT_HIDE       (WM_USER + 8)   // only the background is drawn
#define ACT_SHOWSTART  (WM_USER + 9)   // the start picture
#define ACT_SHOWSTOP   (WM_USER + 10)  // the stop picture

// The elapsed time never reaches 576 hours: it wraps to 0 there.
#define ACT_ELAPSED_LIMIT 2073600000u

// Notification codes. WM_COMMAND: LOWORD(wParam) id, HIWORD(wParam) code,
// lParam the timer's window.
#define ACTN_CLICKSTART 1      // left button pressed while not running
#define ACTN_CLICKSTOP  2      // left button pressed while running
#define ACTN_HOVER      0x200  // the mouse moved over the control

inline int ActionNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline int ActionNoticeId(WPARAM wParam) { return LOWORD(wParam); }
inline HWND ActionNoticeWindow(LPARAM lParam) { return reinterpret_cast<HWND>(lParam); }
