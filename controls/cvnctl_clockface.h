// Corvane ClockFace: a small tile that shows one clock time as text in the
// tile's own international time format, with a caption below it, an optional
// sun picture and an optional highlighted frame. It runs no timer: its owner
// gives it the time (seconds since 1970) and asks it to repaint. It sizes
// itself to its contents.
#pragma once

#include <windows.h>

#define CLOCKFACE_CLASS "Corvane ClockFace"

// Messages (wParam 1 asks for a repaint where noted).
#define CLK_SETREAL1     (WM_USER + 1)   // lParam signed 32-bit; kept for the owner
#define CLK_GETREAL1     (WM_USER + 2)
#define CLK_SETREAL2     (WM_USER + 3)
#define CLK_GETREAL2     (WM_USER + 4)
#define CLK_SETREAL3     (WM_USER + 5)
#define CLK_GETREAL3     (WM_USER + 6)
#define CLK_SETSECONDS   (WM_USER + 7)   // wParam 1 = repaint, lParam seconds since 1970 (0 = no time)
#define CLK_REPAINT      (WM_USER + 8)   // wParam 1 = repaint
#define CLK_REFRESH      (WM_USER + 9)   // the same
#define CLK_SETOFFSET    (WM_USER + 11)  // wParam 1 = repaint, low word of lParam: minutes added
#define CLK_GETOFFSET    (WM_USER + 12)
#define CLK_SETCAPTION   (WM_USER + 13)  // wParam 0 = resize without redrawing, lParam text
#define CLK_GETCAPTION   (WM_USER + 14)  // wParam buffer size, lParam buffer
#define CLK_SETHIGHLIGHT (WM_USER + 15)  // wParam 1 = repaint, low word of lParam: 1 highlighted
#define CLK_SETINTL      (WM_USER + 16)  // wParam 1 = repaint, lParam const CVNINTL* (70 bytes)
#define CLK_SETFONT      (WM_USER + 18)  // wParam 1 = repaint, lParam HFONT
#define CLK_SETNOTE      (WM_USER + 19)  // lParam text kept for the owner
#define CLK_GETNOTE      (WM_USER + 20)  // wParam buffer size, lParam buffer
#define CLK_SETSUN       (WM_USER + 22)  // wParam nonzero shows the sun; repaints at once

// Notifications, sent to the parent as these messages.
#define CLKN_LBUTTONDOWN (WM_USER + 10)  // wParam the clock, lParam the mouse position
#define CLKN_MOUSEMOVE   (WM_USER + 17)  // wParam 0, lParam 0
#define CLKN_DBLCLK      (WM_USER + 21)  // wParam the clock, lParam the mouse position

inline HWND ClockNoticeWindow(WPARAM wParam) { return reinterpret_cast<HWND>(wParam); }
inline POINT ClockNoticePoint(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
