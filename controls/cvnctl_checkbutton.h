// CheckButton: a three-dimensional push button with a check box before its
// caption. A press (mouse or Space) reports a click; the check mark is set by
// the parent, never by the click. It also answers BM_GETCHECK, BM_SETCHECK
// and BM_CLICK.
#pragma once

#include <windows.h>

#define CHECKBUTTON_CLASS "CheckButton"

#define CHKB_GETCHECK (WM_USER)      // returns 1 when checked
#define CHKB_SETCHECK (WM_USER + 1)  // wParam nonzero = checked; repaints when it changed

// Notification: WM_COMMAND, LOWORD(wParam) id, HIWORD(wParam) BN_CLICKED,
// lParam the button's window; once per completed press.
inline int CheckButtonNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
