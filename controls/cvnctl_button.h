// HALVORIXBUTTON, a three-dimensional text button with optional one-pixel
// borders, and HALVORIXBMPBUTTON, a button that stretches one of four
// bitmaps over itself. Both report a click as BN_CLICKED and, in
// notification mode, also press, drag and release.
#pragma once

#include <windows.h>

#define BUTTON_CLASS    "HALVORIXBUTTON"
#define BMPBUTTON_CLASS "HALVORIXBMPBUTTON"

#define BTN_SETCHECK   (WM_USER + 3)    // both: wParam checked state; repaints at once
#define BTN_SETBORDERS (WM_USER + 101)  // push button: wParam border sides below
#define BTN_SETNOTIFY  (WM_USER + 104)  // both: wParam mode; returns the previous mode
#define BTN_GETNOTIFY  (WM_USER + 105)  // both: returns the mode
#define BTN_SETBITMAPS (WM_USER + 107)  // bitmap button: lParam HBITMAP[4] (normal, disabled,
                                        // pressed, checked; null takes the normal one)
#define BTN_GETBITMAPS (WM_USER + 108)  // bitmap button: lParam room for HBITMAP[4]

// Border sides of the push button (used when it has WS_BORDER).
#define BTN_BORDER_LEFT   1
#define BTN_BORDER_RIGHT  2
#define BTN_BORDER_TOP    4
#define BTN_BORDER_BOTTOM 8

// Notification codes. WM_COMMAND: LOWORD(wParam) id, HIWORD(wParam) code,
// lParam the button's window.
#define BTNN_PRESSED  100  // notification mode: the left button went down
#define BTNN_MOVED    101  // notification mode: the mouse moved while captured
#define BTNN_RELEASED 102  // notification mode: released (after BN_CLICKED)

inline int ButtonNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline HWND ButtonNoticeWindow(LPARAM lParam) { return reinterpret_cast<HWND>(lParam); }
