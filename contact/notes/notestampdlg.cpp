// NOTESTAMPDLGPROC: the dialog NOTESTAMP that edits a stamp's date, time,
// contact name and user name. It starts from the values handed in and
// writes them back only when it ends with OK.
#include <windows.h>

#include <string>

#include "common/textload.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/notes/notes.h"
#include "controls/cvnctl_date.h"
#include "controls/cvnctl_time.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// The dialog's parameter block, kept in its DWLP_USER word.
struct NoteStampDialogBlock {
    const char* caption = "";
    // Points at the caller's own values, which must outlive the dialog; OnOk writes through it.
    notes::NoteStampValues* values = nullptr;
};

NoteStampDialogBlock* StateOf(HWND dialog) {
    return reinterpret_cast<NoteStampDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void PutText(HWND dialog, int id, const std::string& text, size_t limit) {
    // Cut here because EM_LIMITTEXT restrains typing only, not text set by the program: with a
    // limit of 22, a name of 30 characters keeps its first 22.
    SetDlgItemTextA(dialog, id, text.substr(0, limit).c_str());
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, limit, 0);
    // Puts the caret behind the text with nothing selected, so typing adds to it.
    SendDlgItemMessageA(dialog, id, EM_SETSEL, limit, limit);
}

std::string GetText(HWND dialog, int id, size_t limit) {
    // Holds 63 characters and the closing null; it stays empty if nothing can be read.
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::string(text).substr(0, limit);
}

BOOL OnInitDialog(HWND dialog, NoteStampDialogBlock* s) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    const notes::NoteStampValues& v = *s->values;
    SendDlgItemMessageA(dialog, IDC_STAMP_DATE, DATE_SETDATE, 0, static_cast<LPARAM>(v.date));
    // The time travels in the low word with the high word 0: -1 is sent as 65535, and OnOk's cast
    // to 16 bits makes it -1 again.
    SendDlgItemMessageA(dialog, IDC_STAMP_TIME, TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(v.time), 0));
    PutText(dialog, IDC_STAMP_CONTACT, v.name, notes::kStampNameMax);
    PutText(dialog, IDC_STAMP_USER, v.user, notes::kStampUserMax);
    CENTRECHILDWINDOW(dialog);
    SetWindowTextA(dialog, s->caption);
    SetFocus(GetDlgItem(dialog, IDC_STAMP_DATE));
    // FALSE because the focus was set by hand, to the date.
    return FALSE;
}

void OnOk(HWND dialog, NoteStampDialogBlock& s) {
    notes::NoteStampValues& v = *s.values;
    v.date = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_STAMP_DATE, DATE_GETDATE, 0, 0));
    v.time = static_cast<int16_t>(SendDlgItemMessageA(dialog, IDC_STAMP_TIME, TIME_GETTIME, 0, 0));
    v.name = GetText(dialog, IDC_STAMP_CONTACT, notes::kStampNameMax);
    v.user = GetText(dialog, IDC_STAMP_USER, notes::kStampUserMax);
    // Ends with 1 after all four fields are stored; NoteStampDialog takes this alone as OK.
    EndDialog(dialog, 1);
}

BOOL OnCommand(HWND dialog, NoteStampDialogBlock& s, int id) {
    switch (id) {
    case IDOK: OnOk(dialog, s); return TRUE;
    // Leaves the caller's values untouched.
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case IDC_STAMP_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK NOTESTAMPDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    NoteStampDialogBlock* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<NoteStampDialogBlock*>(lParam));
    // The block is null until WM_INITDIALOG has stored it, and earlier messages must not reach
    // OnCommand.
    case WM_COMMAND: return s ? OnCommand(dialog, *s, LOWORD(wParam)) : FALSE;
    default: return FALSE;
    }
}

bool NoteStampDialog(HWND owner, const char* caption, notes::NoteStampValues& v) {
    NoteStampDialogBlock block;
    // A null caption becomes an empty one.
    block.caption = caption ? caption : "";
    block.values = &v;
    // The handle is read once, so push and pop meet the same help stack.
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, 8012);
    const INT_PTR r = DialogBoxParamA(Program().instance, "NOTESTAMP", owner, NOTESTAMPDLGPROC,
                                      reinterpret_cast<LPARAM>(&block));
    if (help) POPHELPCONTEXT(help);
    // A dialog that could not be created is reported and then counts as not confirmed, with v
    // unchanged.
    if (r == -1) {
        _OOPS(TextLoad(IDS_NO_DIALOG), "NOTESTAMP");
        return false;
    }
    return r == 1;
}

}  // namespace contact
