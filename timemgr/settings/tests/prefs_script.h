// What the Preferences tests do to the dialog as a user would: show a page
// through the tab control's notice, choose a list entry. The dialog may
// belong to this process or to ZTIME.EXE.
#pragma once

#include <windows.h>

#include "controls/cvnctl_tabdialog.h"
#include "testsupport/testsupport.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"

namespace prefstest {

inline void ShowPage(testsupport::DialogControl& d, int page) {
    HWND tabs = d.Item(PREF_TABS);
    SendMessageA(tabs, TABDLG_SETSEL, page, 0);
    SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(PREF_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
}

inline void Choose(testsupport::DialogControl& d, int id, int position) {
    SendMessageA(d.Item(id), CB_SETCURSEL, position, 0);
    SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d.Item(id)));
}

// The page the tab control shows.
inline int Shown(HWND dialog) {
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, PREF_TABS), TABDLG_GETSEL, 0, 0));
}

}  // namespace prefstest
