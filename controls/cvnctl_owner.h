// HALVORIXOWNER: an empty control whose parent does everything: the parent
// paints it (WM_DRAWITEM) and receives its input as WM_PARENTNOTIFY.
#pragma once

#include <windows.h>

#define OWNER_CLASS "HALVORIXOWNER"

// Messages.
#define OWNER_SETVALUE (WM_USER + 1)  // lParam value; returns the previous one
#define OWNER_GETVALUE (WM_USER + 2)
#define OWNER_REDRAW   (WM_USER + 3)  // the parent draws the whole control at once

// WM_PARENTNOTIFY codes (wParam). Mouse, key, character, scroll and size
// input arrive under their own message numbers (WM_MOUSEMOVE, WM_LBUTTONUP,
// WM_KEYDOWN, WM_CHAR, WM_VSCROLL, WM_SIZE, WM_SETFOCUS, WM_KILLFOCUS ...),
// the button presses under these; the parent's answer to a mouse, key,
// character or scroll notice is the control's result.
#define OWNERN_CREATE      (WM_USER + 1)  // lParam CREATESTRUCTA*
#define OWNERN_DESTROY     (WM_USER + 2)  // lParam 0
#define OWNERN_LBUTTONDOWN (WM_USER + 3)
#define OWNERN_RBUTTONDOWN (WM_USER + 5)

// The record lParam points to for the input notices; it lives for the call only.
struct OwnerNotifyRecord {
    int id;          // the control's id
    HWND window;     // the control
    DWORD value;     // OWNER_SETVALUE's value
    WPARAM wParam;   // of the message the control received
    LPARAM lParam;   // of that message; 0 for the focus codes
};

inline const OwnerNotifyRecord* OwnerNoticeOf(LPARAM lParam) {
    return reinterpret_cast<const OwnerNotifyRecord*>(lParam);
}
