// TabbedDialog: the notebook of a tabbed dialog: rows of page tabs (the rows
// further back offset in a staircase) and the frame of the page below them.
// It keeps the selected page and tells its parent when the user changes it;
// the dialog shows the page's controls itself.
#pragma once

#include <windows.h>

#define TABDIALOG_CLASS "TabbedDialog"

#define TABDLG_SETCOLUMNS  (WM_USER + 1)  // wParam tabs per row (0 = 1, at most 32)
#define TABDLG_SETROWS     (WM_USER + 2)  // wParam rows (0 = 1, at most 32)
#define TABDLG_SETTITLE    (WM_USER + 3)  // wParam page (< 32), lParam const char* (copied)
#define TABDLG_SETSEL      (WM_USER + 4)  // wParam page; no notification
#define TABDLG_GETSEL      (WM_USER + 5)  // returns the selected page, -1 without state
#define TABDLG_ENABLEPAGE  (WM_USER + 6)  // wParam page; LOWORD(lParam) nonzero choosable,
                                          // HIWORD(lParam) nonzero repaints now

// Notification codes. WM_COMMAND: LOWORD(wParam) id, HIWORD(wParam) code,
// lParam the control's window.
#define TABDLGN_CHANGING 1  // the user chose another page (read it with TABDLG_GETSEL)
#define TABDLGN_CHANGED  2  // the control gained or lost the focus

inline int TabDialogNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
