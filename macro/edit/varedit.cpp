// VARIABLEEDIT: the name and type of a new or an existing variable; blank
// and duplicate names are refused and the dialog stays open.
#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/lists.h"
#include "macro/engine/reftables.h"
#include "macro/frame/program.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// State of one run of the dialog. MacVariableEdit builds it on its own stack and the modal run
// borrows it by pointer, so nothing may keep that pointer after the dialog has ended. OnInitDialog
// reads it to fill the controls, OnOk writes the result back.
struct VariableEditDialog {
    const char* caption;
    MacroDocument* doc;
    MacroTypeCode type;
    // An id of 0 asks for a new variable, another id amends that variable in place.
    int16_t id;
    bool typeFixed;
    int16_t result = 0;
};

BOOL OnInitDialog(HWND d, VariableEditDialog* s) {
    HWND box = GetDlgItem(d, IDC_VE_TYPES);
    for (const MacListEntry& t : MacTypeEntries(Program().catalogue)) {
        const LRESULT i = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.name.c_str()));
        // The type code travels as item data, set at the index the add returned, because a sorting
        // combo box may place the name elsewhere than last.
        SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(t.data));
    }
    bool selected = false;
    const LRESULT n = SendMessageA(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n && s->type != mtype::kNone && !selected; ++i) {
        if (static_cast<MacroTypeCode>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == s->type) {
            SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            selected = true;
        }
    }
    // Reached for a new variable of type kNone and for a type the box does not offer. The -1
    // starts the search at the first entry.
    if (!selected) SendMessageA(box, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("String"));
    if (s->typeFixed) EnableWindow(box, FALSE);
    MacDescriptor v;
    if (s->id && MacVarDescriptor(*s->doc, MacVarHolderOfId(*s->doc, s->id), &v))
        SetDlgItemTextA(d, IDC_VE_NAME, v.name.c_str());
    // The limit holds for typing only and does not shorten text already set, which is why OnOk
    // cuts the name again.
    SendDlgItemMessageA(d, IDC_VE_NAME, EM_LIMITTEXT, kMacNameMax, 0);
    CENTRECHILDWINDOW(d);
    SetWindowTextA(d, s->caption);
    SetFocus(GetDlgItem(d, IDC_VE_NAME));
    // FALSE tells the dialog manager to leave the focus on the name field, where it was just set.
    return FALSE;
}

// Checks first and writes last: each return before EndDialog leaves the dialog open with the
// user's input.
void OnOk(HWND d, VariableEditDialog* s) {
    const std::string name = MacItemText(d, IDC_VE_NAME).substr(0, kMacNameMax);
    MacroDocument& doc = *s->doc;
    if (name.empty()) {
        _OOPS(TextLoad(IDS_VARIABLE_BLANK));
        return;
    }
    if (MacVarNameTaken(doc, s->id, name)) {
        _OOPS(TextLoad(IDS_VARIABLE_TAKEN), name.c_str());
        return;
    }
    const LRESULT i = SendDlgItemMessageA(d, IDC_VE_TYPES, CB_GETCURSEL, 0, 0);
    // A disabled box still reports its selection, so a fixed type is read here the same way as a
    // chosen one.
    const auto type = i == CB_ERR ? mtype::kString
                                  : static_cast<MacroTypeCode>(
                                        SendDlgItemMessageA(d, IDC_VE_TYPES, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (s->id) {
        if (!MacVarAmend(doc, s->id, {type, name})) return;
        s->result = s->id;
    } else {
        s->result = MacVarAdd(doc, {type, name});
        // An id of 0 means nothing was added. MacVariableEdit also answers 0 for a cancelled
        // dialog, so callers need one test only.
        if (!s->result) {
            _OOPS(TextLoad(IDS_CANNOT_INSERT));
            return;
        }
    }
    doc.modified = true;   // the file keeps its variables
    EndDialog(d, IDOK);
}

}  // namespace

int16_t MacVariableEdit(HWND owner, const char* caption, MacroDocument& doc, MacroTypeCode type, int16_t id,
                        bool typeFixed) {
    VariableEditDialog state{caption, &doc, type, id, typeFixed};
    return MacRunDialog(owner, "VARIABLEEDIT", HELP_VARIABLEEDIT, SELVARIABLEEDITDLGPROC, &state) == IDOK ? state.result
                                                                                                          : 0;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK SELVARIABLEEDITDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    VariableEditDialog* s = DialogStateFor<VariableEditDialog>(d, msg, lParam);
    // Windows sends some messages, such as WM_SETFONT, ahead of WM_INITDIALOG, when there may be
    // no state to work with yet.
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnOk(d, s); return TRUE;
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
