// HALVORIXTIMER: a stop-watch: the elapsed time as hours, minutes and
// seconds with a start/stop button and a reset button. The parent may refuse
// each start, stop and reset.
#pragma once

#include <windows.h>

#define STOPWATCH_CLASS "HALVORIXTIMER"

// Messages.
#define TMR_SETELAPSED   (WM_USER + 1)  // lParam milliseconds (576 hours and more: 0); returns 1
#define TMR_GETELAPSED   (WM_USER + 2)
#define TMR_CLICKSTART   (WM_USER + 3)  // a click on the start/stop button
#define TMR_CLICKSTOP    (WM_USER + 4)  // the same
#define TMR_CLICKRESET   (WM_USER + 5)
#define TMR_SETTEXTCOLOR (WM_USER + 6)  // lParam COLORREF (0 = the DC's default)
#define TMR_SETBKCOLOR   (WM_USER + 7)  // lParam COLORREF (0 = white)
#define TMR_ISRUNNING    (WM_USER + 8)
#define TMR_SETLAYOUT    (WM_USER + 9)  // wParam nonzero repaints, lParam flags below

// Layout flags.
#define TMR_LAYOUT_LEFT       0x0001  // buttons at the left edge
#define TMR_LAYOUT_SIDEBYSIDE 0x0008  // buttons side by side

// Notification codes. WM_COMMAND: LOWORD(wParam) the watch's id,
// HIWORD(wParam) the code, lParam the watch's window. A nonzero answer
// consents; 0 refuses.
#define TMRN_START 1
#define TMRN_STOP  2
#define TMRN_RESET 3

inline int StopWatchNoticeId(WPARAM wParam) { return LOWORD(wParam); }
inline int StopWatchNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline HWND StopWatchNoticeWindow(LPARAM lParam) { return reinterpret_cast<HWND>(lParam); }
