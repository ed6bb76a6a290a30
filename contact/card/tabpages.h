// Tabbed pages of a dialog with a TabbedDialog control: each page is a
// dialog template of the program's resources whose controls are made as
// children of the dialog, placed from the dialog's placeholder control
// 1610, the first time the page is shown.
//
// A page table is an array of TabPageEntry ended by a row whose template id
// is 0. The rows' arrays are std::vector members: the page's control
// windows in template order and one saved text (64 characters) per
// control. The dialog owns the control windows; DlgFreeTabPages forgets
// them when the dialog closes, so the next opening builds every page again.
//
// A page procedure is called with (dialog, message, wParam, lParam):
// WM_INITDIALOG once, when the page was built (fill its controls),
// WM_DESTROY each time the page is hidden (store its controls) and the
// messages the owning dialog hands on, WM_COMMAND for the page's controls.
//
// A hidden page keeps its controls and their states. Edit fields (controls
// that want characters) and static texts with SS_NOPREFIX keep their text;
// every other control's text is saved and cleared, so that a hidden page's
// mnemonics do not answer. Showing the page gives the texts back.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

namespace contact {

constexpr int kTabPagePlaceholderId = 1610;
constexpr size_t kTabPageNameSize = 41;
constexpr size_t kTabPageTextSize = 64;
// The page procedure's "store your controls" message.
constexpr UINT kTabPageStore = WM_DESTROY;

using TabPageProc = INT_PTR (*)(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

struct TabPageEntry {
    char nameId[kTabPageNameSize] = "";  // string id of the tab's name, in decimal
    TabPageProc proc = nullptr;
    WORD templateId = 0;                 // 0 ends the table
    std::vector<HWND> controls;
    std::vector<std::array<char, kTabPageTextSize>> texts;
    bool built = false;
};

// The table's row for page, or nullptr for a negative page or one at or
// past the end row.
TabPageEntry* TabPageRow(int page, TabPageEntry* table);
// Makes the page's controls (hidden) from its template; false when the
// template is missing or damaged. Does nothing for a built page.
bool DlgBuildTabPage(HWND dialog, int page, TabPageEntry* table);
// show 1 shows the page (building it first and calling its procedure with
// WM_INITDIALOG when it was not built), 0 hides it and calls the procedure
// with kTabPageStore. Nothing for page -1 or the end row.
void DlgShowTabPage(int show, HWND dialog, int page, TabPageEntry* table);
// Shows every control of a built page again without moving it or
// changing the z-order.
void DlgRevealTabPage(HWND dialog, int page, TabPageEntry* table);
// Forgets every built page's controls and texts and clears the built flags.
void DlgFreeTabPages(TabPageEntry* table);

}  // namespace contact
