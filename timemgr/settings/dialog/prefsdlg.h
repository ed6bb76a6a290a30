// The Preferences dialog (template PREFERENCES, procedure GETPREFERENCES):
// twelve pages on a TabbedDialog control that edit a working copy of the
// settings record, kept in the dialog's property "AppCfgCopy" (the record
// itself in "AppCfg"). OK stores the page in view and copies the copy over
// the record; Cancel drops it. Opened with the start flag (the docking
// preferences another program asked for) only the Docking page can be
// chosen.
//
// The pages follow the dialog page protocol of timemgr/items/tabpages_win.h:
// WM_INITDIALOG fills a page from the working copy each time it is shown,
// TABPAGE_STORE stores it into the copy when it is left (and on OK); the
// dialog forwards every message it does not handle itself to the page in
// view. Every page empties its lists before it fills them.
#pragma once

#include <windows.h>

#include "timemgr/settings/prefs.h"

namespace timemgr {

// Runs the dialog modally over owner; true after OK (the record then holds
// the edited settings), false after Cancel.
bool PrefDialog(HWND owner, PrefRecord* record, bool docking_only, HANDLE help_stack);

extern "C" INT_PTR CALLBACK GETPREFERENCES(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The page procedures.
INT_PTR PrefPageGeneral(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageDisplay(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageEditing(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageMerging(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageDocking(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageDaily(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageWeekly(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageMonthly(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageYearly(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageFreeTime(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPagePeople(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR PrefPageTaskList(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The owner-drawn colour lists: every item 64 × 16 pixels; drawn as a
// black (selected) or white item with a framed sample of the background
// pair, line colour or palette colour of its number.
void PrefMeasureSwatch(MEASUREITEMSTRUCT* item);
void PrefDrawBackground(const DRAWITEMSTRUCT* item);
void PrefDrawLineColour(const DRAWITEMSTRUCT* item);
void PrefDrawPaletteColour(const DRAWITEMSTRUCT* item);

}  // namespace timemgr
