// The INFO dialog: a macro's description, help line and password.
#include <string>

#include "common/textload.h"
#include "macro/frame/filecmds.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Edits a macro's description, help line and password in a modal dialog that works on the caller's
// MacroDocument. MacInfoDialog passes an InfoStart from its own stack through WM_INITDIALOG;
// OnInit keeps the document pointer in DWLP_USER and fills the fields, and OnOk fetches it to
// write them back. Cancel leaves the document as it was. A description given by the caller is
// shown in place of the document's own, and reaches the document only with OK.
struct InfoStart {
    MacroDocument* doc;
    const char* description;
};

// Takes at most 127 characters; the buffer starts empty, so a control that yields no text gives an
// empty string.
std::string ItemText(HWND dialog, int id) {
    char text[128] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void OnInit(HWND dialog, const InfoStart& start) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(start.doc));
    const MacroDocument& doc = *start.doc;
    SendDlgItemMessageA(dialog, IDC_INFO_DESCRIPTION, EM_LIMITTEXT, kMacDescriptionMax, 0);
    SendDlgItemMessageA(dialog, IDC_INFO_HELPLINE, EM_LIMITTEXT, kMacHelpLineMax, 0);
    SendDlgItemMessageA(dialog, IDC_INFO_PASSWORD, EM_LIMITTEXT, kMacPasswordMax, 0);
    SetDlgItemTextA(dialog, IDC_INFO_DESCRIPTION, start.description ? start.description : doc.description.c_str());
    SetDlgItemTextA(dialog, IDC_INFO_HELPLINE, doc.help_line.c_str());
    SetDlgItemTextA(dialog, IDC_INFO_PASSWORD, doc.password.c_str());
    CENTRECHILDWINDOW(dialog);
    SetFocus(GetDlgItem(dialog, IDC_INFO_DESCRIPTION));
}

void OnOk(HWND dialog) {
    auto* doc = reinterpret_cast<MacroDocument*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (doc) {
        // EM_LIMITTEXT restrains typing but not text set by the program, so each field is cut to
        // its maximum again here.
        doc->description = ItemText(dialog, IDC_INFO_DESCRIPTION).substr(0, kMacDescriptionMax);
        doc->help_line = ItemText(dialog, IDC_INFO_HELPLINE).substr(0, kMacHelpLineMax);
        doc->password = ItemText(dialog, IDC_INFO_PASSWORD).substr(0, kMacPasswordMax);
    }
    EndDialog(dialog, 1);
}

INT_PTR CALLBACK InfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog, *reinterpret_cast<const InfoStart*>(lParam));
        // FALSE tells the dialog manager that OnInit has set the focus itself; TRUE would let it
        // choose the control.
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case IDC_HELPBUTTON: SHOWHELPCONTEXT(Program().helpStack, 0); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

int MacInfoDialog(HWND owner, MacroDocument& doc, const char* description) {
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, HELP_INFO);
    InfoStart start{&doc, description};
    const INT_PTR result = DialogBoxParamA(Program().instance, "INFO", owner, InfoDialogProc,
                                           reinterpret_cast<LPARAM>(&start));
    if (help) POPHELPCONTEXT(help);
    // DialogBoxParamA answers -1 when the dialog could not be created. The caller gets 0 for this
    // as for Cancel, but here the user is told.
    if (result == -1) {
        _OOPS(TextLoad(IDS_NO_DIALOG), "INFO");
        return 0;
    }
    return result == 1 ? 1 : 0;
}

}  // namespace zmacro
