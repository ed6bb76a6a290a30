// NOTESCOPEDLGPROC: the scope dialogs of the note tools (NOTESAVE for
// writing to a file, NOTESPELL, NOTEPRINT): the three scope buttons 220
// to 222 and, where the dialog has them, the stamps box 223 and the
// printer's description 160 with its Setup button 108. The block handed
// in is read on initialisation and written back only on OK.
#include <windows.h>

#include "common/textload.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/notes/noteres.h"
#include "contact/notes/notes.h"
#include "platform/cvndlg.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Runs a modal dialog that lets the user choose a scope and, if the caller passes them, stamps and
// a printer. NoteScopeDialog fills this block with pointers to the caller's variables and passes
// it through WM_INITDIALOG; the procedure keeps it in DWLP_USER for later commands. Scope and
// stamps are written on OK alone, while Setup works directly on the caller's printer block.
struct NoteScopeDialogBlock {
    int* scope = nullptr;
    bool* stamps = nullptr;  // null: no stamps box
    PrinterBlock* printer = nullptr;  // null: no printer
    DWORD help = 0;
};

void ShowPrinter(HWND dialog, const PrinterBlock& p) {
    char text[256] = "";
    PRINTERDESCRIPTION(&p.printer, text);
    SetDlgItemTextA(dialog, IDC_PRINT_PRINTER, text);
}

NoteScopeDialogBlock* StateOf(HWND dialog) {
    return reinterpret_cast<NoteScopeDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

BOOL OnInitDialog(HWND dialog, NoteScopeDialogBlock* s) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    // The buttons have consecutive ids, so scope 2 selects 222; a value outside 0 to 2 falls back
    // to 220.
    const int button = IDC_SCOPE_CURRENT + (*s->scope >= 0 && *s->scope <= 2 ? *s->scope : 0);
    CheckRadioButton(dialog, IDC_SCOPE_CURRENT, IDC_SCOPE_MARKED, button);
    if (s->stamps) CheckDlgButton(dialog, IDC_SCOPE_STAMPS, *s->stamps ? BST_CHECKED : BST_UNCHECKED);
    if (s->printer) {
        ShowPrinter(dialog, *s->printer);
        CENTRECHILDWINDOW(dialog);
    }
    SetFocus(GetDlgItem(dialog, button));
    // FALSE keeps the focus set above; TRUE would let Windows move it to the default control.
    return FALSE;
}

BOOL OnCommand(HWND dialog, NoteScopeDialogBlock& s, int id) {
    switch (id) {
    // Scope is read back as 0 or 1 from the first two buttons; anything else counts as 2, the
    // marked text.
    case IDOK:
        *s.scope = IsDlgButtonChecked(dialog, IDC_SCOPE_CURRENT) == BST_CHECKED ? 0
                   : IsDlgButtonChecked(dialog, IDC_SCOPE_ALL) == BST_CHECKED ? 1
                                                                              : 2;
        if (s.stamps) *s.stamps = IsDlgButtonChecked(dialog, IDC_SCOPE_STAMPS) == BST_CHECKED;
        EndDialog(dialog, 1);
        return TRUE;
    // Ends with 2, which NoteScopeDialog turns into false, as it accepts 1 alone.
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case IDC_PRINT_SETUP:
        if (s.printer) {
            // Set before the setup dialog opens, so it stays 1 even if that dialog is given up.
            s.printer->chosen = 1;
            if (PRINTERSETUPDIALOG(dialog, s.printer)) ShowPrinter(dialog, *s.printer);
        }
        return TRUE;
    case IDC_SCOPE_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, s.help);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK NOTESCOPEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    NoteScopeDialogBlock* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<NoteScopeDialogBlock*>(lParam));
    // Messages can arrive before WM_INITDIALOG has stored the block, so a null pointer is turned
    // away.
    case WM_COMMAND: return s ? OnCommand(dialog, *s, LOWORD(wParam)) : FALSE;
    default: return FALSE;
    }
}

bool NoteScopeDialog(HWND owner, const char* name, DWORD help, int* scope, bool* stamps, PrinterBlock* printer) {
    // The block can live on the stack because DialogBoxParamA returns only once the dialog is
    // gone.
    NoteScopeDialogBlock block;
    block.printer = printer;
    block.scope = scope;
    block.stamps = stamps;
    block.help = help;
    HANDLE stack = Program().helpStack;
    if (stack) PUSHHELPCONTEXT(stack, help);
    const INT_PTR r = DialogBoxParamA(Program().instance, name, owner, NOTESCOPEDLGPROC, reinterpret_cast<LPARAM>(&block));
    // Popped before the result is looked at, so the push is balanced also when the dialog could
    // not be created.
    if (stack) POPHELPCONTEXT(stack);
    // -1 means that the dialog could not be created, unlike a cancel, so the user gets an error
    // box.
    if (r == -1) {
        _OOPS(TextLoad(IDS_NO_DIALOG), name);
        return false;
    }
    return r == 1;
}

bool NoteSaveDialog(HWND owner, int* scope, bool* stamps) { return NoteScopeDialog(owner, "NOTESAVE", 8013, scope, stamps); }

}  // namespace contact
