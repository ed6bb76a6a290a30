// Date input dialog (CVNGETDATE): a prompt, an edit line for a typed date
// (any text PARSEDATE reads, relative dates included), the date it reads as
// in full below it, OK, Cancel and, with a help context, Help.
#include <windows.h>

#include <string>

#include "platform/cvntools.h"
#include "platform/cvntools/dlgtemplate_win.h"
#include "platform/cvntools/inputdlg_win.h"

namespace {

// Asks for a date in a modal dialog and returns it as a day number. CVNGETDATE builds the template
// and passes this block to the dialog procedure, which reads the starting value from it, shows how
// the text reads after each change, and stores the result on OK. The caller's number is written
// only after OK.
struct GetDateBlock {
    HANDLE help;
    DWORD helpContext;
    int32_t value;
    bool pushed;
};

std::string EditText(HWND dlg) {
    char text[128];
    GetDlgItemTextA(dlg, CVNINPUT_EDIT, text, sizeof text);
    return text;
}

void ShowReading(HWND dlg, const GetDateBlock* b) {
    std::string text = EditText(dlg);
    // Seeded with the starting value, as in the IDOK branch, so both readings begin from the same
    // number. Text that does not parse leaves the line blank.
    int32_t n = b->value;
    char shown[CVN_TEXT_MAX] = "";
    if (PARSEDATE(text.c_str(), &n)) STRDATE(n, shown, DATE_FORM_FULL);
    SetDlgItemTextA(dlg, CVNINPUT_READING, shown);
}

INT_PTR CALLBACK GetDateDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* b = reinterpret_cast<GetDateBlock*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            b = reinterpret_cast<GetDateBlock*>(lParam);
            // Only WM_INITDIALOG carries the block in lParam; later messages fetch it from this
            // slot.
            SetWindowLongPtrA(dlg, DWLP_USER, lParam);
            char text[CVN_TEXT_MAX] = "";
            // A day number of zero or less counts as no date and opens with an empty field.
            if (b->value > 0) STRDATE(b->value, text, DATE_FORM_SHORT);
            SendDlgItemMessageA(dlg, CVNINPUT_EDIT, EM_LIMITTEXT, 100, 0);
            SetDlgItemTextA(dlg, CVNINPUT_EDIT, text);
            SendDlgItemMessageA(dlg, CVNINPUT_EDIT, EM_SETSEL, 0, -1);
            ShowReading(dlg, b);
            cvntools::StartInputDialog(dlg, b->help, b->helpContext, b->pushed);
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case CVNINPUT_EDIT:
                    if (HIWORD(wParam) == EN_CHANGE) ShowReading(dlg, b);
                    return TRUE;
                case IDOK: {
                    std::string text = EditText(dlg);
                    int32_t n = b->value;
                    if (text.find_first_not_of(' ') == std::string::npos) {
                        n = 0;  // an empty field is no date
                    } else if (!PARSEDATE(text.c_str(), &n)) {
                        // Unreadable text keeps the dialog open, with the text selected for
                        // retyping.
                        MessageBeep(MB_OK);
                        HWND edit = GetDlgItem(dlg, CVNINPUT_EDIT);
                        SetFocus(edit);
                        SendMessageA(edit, EM_SETSEL, 0, -1);
                        return TRUE;
                    }
                    b->value = n;
                    EndDialog(dlg, 1);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                case CVNINPUT_HELP:
                    // Context 0 asks for the top of the help stack, not for a fixed topic.
                    SHOWHELPCONTEXT(b->help, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

extern "C" {

int CVNAPI CVNGETDATE(HWND owner, HANDLE help, DWORD helpContext, const char* prompt, const char* caption,
                      int32_t* dayNumber) {
    if (!dayNumber) return 0;
    using cvntools::DialogTemplate;
    bool withHelp = help && helpContext;
    DialogTemplate t = cvntools::InputTemplate(caption, prompt, 70);
    t.Add(DialogTemplate::Edit, CVNINPUT_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 19, 186, 12);
    t.Add(DialogTemplate::Static, CVNINPUT_READING, "", SS_LEFT | SS_NOPREFIX, 7, 34, 186, 10);
    cvntools::AddInputButtons(t, withHelp, 50);
    GetDateBlock block = {help, helpContext, *dayNumber, false};
    // The call is modal, so the template and the block on this stack frame outlive the dialog.
    INT_PTR r = DialogBoxIndirectParamA(cvntools::InputDialogInstance(), t.Get(), owner, GetDateDlgProc,
                                        reinterpret_cast<LPARAM>(&block));
    // Popped after OK and Cancel alike, but only if the flag was set, so that the caller's own
    // contexts stay on the stack.
    if (block.pushed) POPHELPCONTEXT(help);
    // Cancel gives 0 and a dialog that could not be created gives 0 or -1; the caller's value then
    // stays as it was.
    if (r != 1) return 0;
    *dayNumber = block.value;
    return 1;
}

}  // extern "C"
