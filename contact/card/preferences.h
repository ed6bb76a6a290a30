// The Preferences dialog (template PREFERENCES): the display, search and
// docking options of ContactSettings on three tabbed pages.
#pragma once

#include <windows.h>

namespace contact {

// The frame's request to open the preferences on the docking page.
constexpr UINT kFrameDockingPreferences = WM_USER + 11;

constexpr int kPrefPageDisplay = 0;
constexpr int kPrefPageSearch = 1;
constexpr int kPrefPageDocking = 2;

// Runs the dialog from startPage under helpContext: true when it ended
// with OK. Cancel puts the settings back as they were on opening.
bool PreferencesRun(HWND frame, int startPage, DWORD helpContext);
// Command 1160: the display page.
void FramePreferences(HWND frame);
// WM_USER+11: the docking page only, once at a time from that path.
void FrameDockingPreferences(HWND frame);

extern "C" INT_PTR CALLBACK PREFERENCESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace contact
