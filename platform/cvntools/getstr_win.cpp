// Text input dialog (CVNGETSTR): a prompt, one edit line, OK, Cancel and,
// with a help context, Help. The dialog's template is built in memory.
#include <windows.h>

#include <string>

#include "platform/cvntools.h"
#include "platform/cvntools/dlgtemplate_win.h"
#include "platform/cvntools/inputdlg_win.h"

namespace {

// Asks for one line of text in a modal dialog and edits the caller's buffer. CVNGETSTR turns the
// style into edit control flags, builds the template and passes this block to the dialog
// procedure, which fills the field from the buffer and writes back to it on OK. Upper and lower
// case are applied by the control during typing, word capitals only after OK.
struct GetStrBlock {
    HANDLE help;
    DWORD helpContext;
    const char* prompt;
    char* buffer;
    int maxLength;
    UINT style;
    BOOL selectAll;
    bool pushed;
};

// Works in place and raises the first letter after any character that is not a letter or digit;
// the rest keeps its case. "o'neil mcKAY" becomes "O'Neil McKAY", and "2nd" stays as it is because
// the digit starts the word.
void CapitaliseWords(char* text) {
    bool start = true;
    for (char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsCharAlphaNumericA(static_cast<CHAR>(c))) {
            if (start) CharUpperBuffA(p, 1);
            start = false;
        } else {
            start = true;
        }
    }
}

INT_PTR CALLBACK GetStrDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* b = reinterpret_cast<GetStrBlock*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            b = reinterpret_cast<GetStrBlock*>(lParam);
            SetWindowLongPtrA(dlg, DWLP_USER, lParam);
            // The length is bounded, so a buffer with no terminator in its first maxLength bytes
            // is not read further.
            std::string start(b->buffer, strnlen(b->buffer, static_cast<size_t>(b->maxLength)));
            SetDlgItemTextA(dlg, CVNINPUT_EDIT, start.c_str());
            SendDlgItemMessageA(dlg, CVNINPUT_EDIT, EM_LIMITTEXT, static_cast<WPARAM>(b->maxLength), 0);
            if (b->selectAll) SendDlgItemMessageA(dlg, CVNINPUT_EDIT, EM_SETSEL, 0, -1);
            else SendDlgItemMessageA(dlg, CVNINPUT_EDIT, EM_SETSEL, start.size(), start.size());
            cvntools::StartInputDialog(dlg, b->help, b->helpContext, b->pushed);
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    // The count includes the terminator, so the caller's buffer must hold
                    // maxLength + 1 bytes.
                    GetDlgItemTextA(dlg, CVNINPUT_EDIT, b->buffer, b->maxLength + 1);
                    if ((b->style & CVNGETSTR_CASEMASK) == CVNGETSTR_WORDS) CapitaliseWords(b->buffer);
                    EndDialog(dlg, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                case CVNINPUT_HELP:
                    SHOWHELPCONTEXT(b->help, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

extern "C" {

int CVNAPI CVNGETSTR(HWND owner, HANDLE help, DWORD helpContext, const char* prompt, const char* caption,
                     char* buffer, int maxLength, UINT style, BOOL selectAll) {
    // A refused call returns 0, the same as Cancel, and shows no dialog.
    if (!buffer || maxLength < 1 || maxLength > 32000) return 0;
    using cvntools::DialogTemplate;
    bool withHelp = help && helpContext;
    DialogTemplate t = cvntools::InputTemplate(caption, prompt, 58);
    DWORD edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    if (style & CVNGETSTR_HIDDEN) edit |= ES_PASSWORD;
    // The case styles are values of one masked field, so at most one applies; the hidden flag is
    // tested separately and can go with any of them.
    if ((style & CVNGETSTR_CASEMASK) == CVNGETSTR_UPPER) edit |= ES_UPPERCASE;
    if ((style & CVNGETSTR_CASEMASK) == CVNGETSTR_LOWER) edit |= ES_LOWERCASE;
    t.Add(DialogTemplate::Edit, CVNINPUT_EDIT, "", edit, 7, 19, 186, 12);
    cvntools::AddInputButtons(t, withHelp, 38);
    GetStrBlock block = {help, helpContext, prompt, buffer, maxLength, style, selectAll, false};
    INT_PTR r = DialogBoxIndirectParamA(cvntools::InputDialogInstance(), t.Get(), owner, GetStrDlgProc,
                                        reinterpret_cast<LPARAM>(&block));
    // Undoes the dialog's own push, whichever way it was closed.
    if (block.pushed) POPHELPCONTEXT(help);
    // The buffer receives the typed text only on OK.
    return r == 1 ? 1 : 0;
}

}  // extern "C"
