// Pieces shared by the one-line input dialogs (CVNGETSTR, CVNGETDATE).
#pragma once

#include <windows.h>

#include <string>

#include "platform/cvntools.h"
#include "platform/cvntools/dlgtemplate_win.h"

namespace cvntools {

// The module holding this code.
inline HINSTANCE InputDialogInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&InputDialogInstance), &module);
    return module;
}

// A caption-framed template with the prompt line at the top.
inline DialogTemplate InputTemplate(const char* caption, const char* prompt, int height) {
    DialogTemplate t(caption ? caption : "", 200, height);
    t.Add(DialogTemplate::Static, CVNINPUT_PROMPT, prompt ? prompt : "", SS_LEFT | SS_NOPREFIX, 7, 7, 186, 10);
    return t;
}

// OK, Cancel and, when wanted, Help along the row at y.
inline void AddInputButtons(DialogTemplate& t, bool withHelp, int y) {
    int x = withHelp ? 20 : 45;
    t.Add(DialogTemplate::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, x, y, 50, 14);
    t.Add(DialogTemplate::Button, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, x + 55, y, 50, 14);
    if (withHelp)
        t.Add(DialogTemplate::Button, CVNINPUT_HELP, "&Help", BS_PUSHBUTTON | WS_TABSTOP, x + 110, y, 50, 14);
}

// Pushes the help context (if any), centres the dialog and focuses its edit.
inline void StartInputDialog(HWND dlg, HANDLE help, DWORD helpContext, bool& pushed) {
    if (help && helpContext) pushed = PUSHHELPCONTEXT(help, helpContext) != FALSE;
    CENTRECHILDWINDOW(dlg);
    SetFocus(GetDlgItem(dlg, CVNINPUT_EDIT));
}

}  // namespace cvntools
