// The About box of CVNDLG (template ABOUTDLG).
#include "platform/cvndlg.h"

#include <string>

#include "platform/cvndlg/dlgcommon.h"
#include "platform/cvndlg/resource.h"

namespace {

// Shows a modal About box from the caller's title, extra line and icon. ABOUTDIALOG packs them
// into a block on its stack and passes its address to the dialog procedure, which reads it once,
// at WM_INITDIALOG; null texts become empty ones and a null icon leaves the template's picture
// alone.
struct AboutStart {
    const char* title;
    const char* extra;
    HICON icon;
};

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* start = reinterpret_cast<const AboutStart*>(lParam);
        const char* title = start->title != nullptr ? start->title : "";
        SetWindowTextA(dialog, ("About " + std::string(title)).c_str());
        SetDlgItemTextA(dialog, IDC_ABOUTTITLE, title);
        SetDlgItemTextA(dialog, IDC_ABOUTEXTRA, start->extra != nullptr ? start->extra : "");
        if (start->icon != nullptr)
            SendDlgItemMessageA(dialog, IDC_ABOUTICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(start->icon), 0);
        cvndlg::CentreOverOwner(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        // Esc and the title bar's close box arrive as IDCANCEL, so both ids must end the dialog.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

extern "C" void WINAPI ABOUTDIALOG(HWND owner, const char* title, const char* extra, HICON icon)
{
    AboutStart start{title, extra, icon};
    DialogBoxParamA(cvndlg::Instance(), "ABOUTDLG", owner, AboutDialogProc,
                    reinterpret_cast<LPARAM>(&start));
}
