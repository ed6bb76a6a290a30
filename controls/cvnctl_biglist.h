// HALVORIXBIGLIST: a list window that holds only its visible rows, one slot
// per row with a 32-bit item value. The parent keeps the real list, draws
// the rows (WM_DRAWITEM, ODT_LISTBOX) and shifts the slots when the user
// moves beyond them.
#pragma once

#include <windows.h>

#define BIGLIST_CLASS "HALVORIXBIGLIST"

// Messages.
#define BIGL_GETCOUNT    (WM_USER + 0)  // number of visible rows
#define BIGL_SETITEM     (WM_USER + 1)  // wParam slot, lParam item value; 1 or 0
#define BIGL_GETITEM     (WM_USER + 2)  // wParam slot; 0 for an empty slot
#define BIGL_SETSEL      (WM_USER + 3)  // wParam slot or -1; 1 or 0
#define BIGL_GETSEL      (WM_USER + 4)  // -1 = none
#define BIGL_SHIFTDOWN   (WM_USER + 5)  // every item one row down, slot 0 emptied
#define BIGL_SHIFTUP     (WM_USER + 6)  // every item one row up, the last slot emptied
#define BIGL_REDRAWITEM  (WM_USER + 7)  // wParam slot

// Notification codes. WM_COMMAND: LOWORD(wParam) the list's id,
// HIWORD(wParam) the code, lParam the value: a slot, the selection, a
// character, or (codes 8 to 10) the list's window.
#define BIGLN_RELEASE   0   // slot whose item is dropped
#define BIGLN_LINEUP    1   // 0: Up on the first slot
#define BIGLN_LINEDOWN  2   // slot: Down on the last slot
#define BIGLN_PAGEUP    3   // selection
#define BIGLN_PAGEDOWN  4   // selection (-1 for none)
#define BIGLN_HOME      5   // selection
#define BIGLN_END       6   // selection
#define BIGLN_DBLCLK    7   // slot
#define BIGLN_SETFOCUS  8   // list window
#define BIGLN_KILLFOCUS 9   // list window
#define BIGLN_SELCHANGE 10  // list window
#define BIGLN_CHAR      11  // character code

// The same messages and notices under the names some programs give them.
#define BIGL_SETITEMDATA BIGL_SETITEM
#define BIGL_GETITEMDATA BIGL_GETITEM
#define BIGL_SCROLLDOWN  BIGL_SHIFTDOWN
#define BIGL_SCROLLUP    BIGL_SHIFTUP
#define BIGLN_DROPITEM   BIGLN_RELEASE
#define BIGLN_CHOOSE     BIGLN_DBLCLK

inline int BigListNoticeId(WPARAM wParam) { return LOWORD(wParam); }
inline int BigListNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline int BigListNoticeValue(LPARAM lParam) { return static_cast<int>(lParam); }
inline HWND BigListNoticeWindow(LPARAM lParam) { return reinterpret_cast<HWND>(lParam); }
