// MACROPRINT: the printer of the print run and whether line numbers are
// printed.
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/frame/program.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Runs the modal dialog where the user sets up the printer and turns line numbers on or off.
// MacPrintDialog hands the caller's MacPrintChoice to the dialog procedure, which works on the
// printer block and the numbers flag through its pointers, so nothing is copied back at the end.
constexpr size_t kDescription = 128;

void ShowPrinter(HWND d, const PrinterBlock* block) {
    char text[kDescription] = "";
    PRINTERDESCRIPTION(&block->printer, text);
    SetDlgItemTextA(d, IDC_PR_PRINTER, text);
}

BOOL OnInitDialog(HWND d, MacPrintChoice* s) {
    SetFocus(GetDlgItem(d, IDC_PR_NUMBERS));
    ShowPrinter(d, s->printer);
    CheckDlgButton(d, IDC_PR_NUMBERS, *s->numbers ? BST_CHECKED : BST_UNCHECKED);
    CENTRECHILDWINDOW(d);
    // FALSE keeps the focus set above on the check box; TRUE would let Windows focus its default
    // control.
    return FALSE;
}

}  // namespace

int MacPrintDialog(HWND owner, MacPrintChoice* choice) {
    return MacRunDialog(owner, "MACROPRINT", 0, MACROPRINTDLGPROC, choice) == IDOK ? 1 : 0;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK MACROPRINTDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    MacPrintChoice* s = DialogStateFor<MacPrintChoice>(d, msg, lParam);
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PR_SETUP:
            // Set before the setup dialog opens and not undone here, even if either dialog is
            // cancelled.
            s->printer->chosen = 1;
            if (PRINTERSETUPDIALOG(d, s->printer)) ShowPrinter(d, s->printer);
            return TRUE;
        // The numbers flag is written on OK alone, so Cancel leaves the caller's value.
        case IDOK:
            *s->numbers = IsDlgButtonChecked(d, IDC_PR_NUMBERS) == BST_CHECKED;
            EndDialog(d, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
