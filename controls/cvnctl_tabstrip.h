// TabbedWClass: a row of up to 32 notebook tabs along one side of a page.
#pragma once

#include <windows.h>

#define TABSTRIP_CLASS "TabbedWClass"

// Messages (wParam = tab number where one is named; numbers out of range do nothing).
#define TABS_SETCOUNT        (WM_USER + 1)   // wParam count (at most 32)
#define TABS_SETTEXT         (WM_USER + 2)   // wParam tab, lParam const char* (79 characters kept)
#define TABS_SETSEL          (WM_USER + 3)   // wParam tab; repaints at once
#define TABS_GETSEL          (WM_USER + 4)   // returns the selected tab, -1 for none
#define TABS_SETSTYLE        (WM_USER + 5)   // lParam style flags below
#define TABS_SETBKCOLOR      (WM_USER + 6)   // lParam COLORREF of the strip's ground
#define TABS_SETTABCOLOR     (WM_USER + 7)   // wParam tab, lParam COLORREF
#define TABS_SETTABTEXTCOLOR (WM_USER + 8)   // wParam tab, lParam COLORREF
#define TABS_GETCOUNT        (WM_USER + 10)
#define TABS_SETTABDATA      (WM_USER + 11)  // wParam tab, lParam 32-bit value
#define TABS_GETTABDATA      (WM_USER + 12)  // wParam tab; 0 out of range

// Style flags.
#define TABS_SIZETOTEXT    0x01  // each tab its text's extent + 10
#define TABS_SPREADREST    0x02  // shared length: leftover pixels to the first tabs
#define TABS_OUTERMARGIN   0x04  // one pixel margin on the outer side
#define TABS_ALIGNEND      0x08
#define TABS_ALIGNCENTRE   0x10
#define TABS_ABOVE         0x00  // strip above the page, tabs open downwards
#define TABS_BELOW         0x20
#define TABS_LEFT          0x40
#define TABS_RIGHT         0x60
#define TABS_SIDEMASK      0x60
#define TABS_CLICKSELECTS  0x80

// Notification codes. WM_COMMAND: LOWORD(wParam) the strip's id, HIWORD(wParam)
// the code, lParam the tab under the mouse (-1 when on no tab).
#define TABSN_SELECT 1       // left button pressed
#define TABSN_HOVER  0x200   // mouse moved over the strip

inline int TabsNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline int TabsNoticeId(WPARAM wParam) { return LOWORD(wParam); }
inline int TabsNoticeTab(LPARAM lParam) { return static_cast<int>(lParam); }
