// Dialog pages built from dialog templates on first show: the pages of the
// Preferences dialog and of the Repeating appointment dialog.
//
// A page table is an array of TabPageEntry ended by a row whose template
// id is 0. A page's controls are made inside the dialog from its template
// (only the controls are used) the first time it is shown, placed from the
// origin of the dialog's invisible control 999, and from then on hidden and
// shown. Hiding keeps the controls' states but empties the texts of those
// that are not edit fields, combo boxes or static texts with SS_NOPREFIX,
// so that their mnemonics act only on the page in view; showing gives the
// texts back. The page procedure is called with WM_INITDIALOG after a page
// was shown (it fills the controls from the dialog's data) and with
// TABPAGE_STORE after it was hidden (it stores them); the owning dialog
// forwards the messages it does not handle itself to the current page's
// procedure and calls it with TABPAGE_STORE when it ends with OK, then
// frees the rows with DlgFreeTabPages.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

namespace timemgr {

// The page procedure's "store your controls" call: a private message.
constexpr UINT TABPAGE_STORE = WM_APP + 0x150;
constexpr int kTabPageOrigin = 999;
constexpr size_t kTabPageTextSize = 64;

using TabPageProc = INT_PTR (*)(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

struct TabPageEntry {
    char title[41] = "";
    TabPageProc proc = nullptr;
    WORD templateId = 0;  // 0 ends the table
    std::vector<HWND> controls;                                // in template order
    std::vector<std::array<char, kTabPageTextSize>> texts;    // one saved text per control
    bool created = false;
};

// show 1 shows the page, 0 hides it; nothing for a negative index or the
// end row.
void DlgShowTabPage(int show, HWND dialog, int page, TabPageEntry* table);
// Makes a built page's controls visible again, texts and procedure untouched.
void DlgRevealTabPage(HWND dialog, int page, TabPageEntry* table);
// Builds a page from its template (called by DlgShowTabPage).
void DlgBuildTabPage(HWND dialog, int page, TabPageEntry* table);
// Forgets what the rows built (the controls go with the dialog), so the
// next run builds every page again.
void DlgFreeTabPages(TabPageEntry* table);

}  // namespace timemgr
