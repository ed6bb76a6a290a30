// VARIABLELIST: the variable list as chooser, editor and edit-only list,
// with the filters and the last selection it keeps in the document, and
// the filler that the expression dialog uses for its own list.
#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/lists.h"
#include "macro/engine/reftables.h"
#include "macro/frame/program.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// State of one run of the list, held on MacVariableList's stack while the modal dialog is up. The
// filters are not here but in the document: the controls are stored there by StoreFilters, and
// Fill then rebuilds the list from the document. An entry's 32-bit item data identifies a variable
// throughout, as the result, in list_last and for the buttons.
struct VariableDialog {
    const char* caption;
    MacroDocument* doc;
    MacroTypeCode typeFilter;
    bool listSystem;
    bool choose;
    bool editOnly;
    uint32_t result = 0;
};

const MacroCatalogue& Catalogue() { return Program().catalogue; }

// Serves list boxes and combo boxes alike, since the caller passes the matching pair of messages.
// Both kinds report failure as a negative index, and then no data is set.
LRESULT AddEntry(HWND box, UINT add, UINT setData, const MacListEntry& e) {
    const LRESULT i = SendMessageA(box, add, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    if (i >= 0) SendMessageA(box, setData, static_cast<WPARAM>(i), static_cast<LPARAM>(e.data));
    return i;
}

// Selects the entry of a combo box whose data is `data`; false when none has it.
bool SelectComboData(HWND box, uint32_t data) {
    const LRESULT n = SendMessageA(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (static_cast<uint32_t>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
            SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    return false;
}

// 0 stands for no selection, but it is also the data of the current macro's row in the module box,
// so the two read the same.
uint32_t ComboData(HWND d, int id) {
    const LRESULT i = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
    return i == CB_ERR ? 0 : static_cast<uint32_t>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

// The selected entry's item data, 0 without a selection.
uint32_t SelectedEntry(HWND d) {
    const LRESULT i = SendDlgItemMessageA(d, IDC_VL_LIST, LB_GETCURSEL, 0, 0);
    return i == LB_ERR ? 0 : static_cast<uint32_t>(SendDlgItemMessageA(d, IDC_VL_LIST, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}
// Entries with a zero high word are the macro's own variables and the low word is the id.
// 0x00000005 gives 5, while 0x00020005 gives 0, which keeps Edit and Delete away from it.
int16_t MacroVariableOf(uint32_t entry) { return entry >> 16 ? 0 : static_cast<int16_t>(entry); }

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

void UpdateButtons(HWND d, VariableDialog* s) {
    const uint32_t entry = SelectedEntry(d);
    const int16_t id = MacroVariableOf(entry);
    EnableWindow(GetDlgItem(d, IDOK), s->choose && !s->editOnly && entry != 0);
    EnableWindow(GetDlgItem(d, IDC_VL_EDIT), id != 0);
    // A variable still in use cannot be deleted. OnDelete makes the same test again before it
    // acts.
    EnableWindow(GetDlgItem(d, IDC_VL_DELETE), id != 0 && !MacVarIsReferenced(*s->doc, id));
}

void Fill(HWND d, VariableDialog* s) {
    MacFillVariableList(GetDlgItem(d, IDC_VL_LIST), *s->doc, s->typeFilter, s->listSystem, s->choose);
    // Selecting a row by LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons have to be brought up
    // to date by hand after each refill.
    UpdateButtons(d, s);
}

// The check boxes and both boxes' selections go into the document.
void StoreFilters(HWND d, VariableDialog* s) {
    MacroDocument& doc = *s->doc;
    doc.list_only_type = Checked(d, IDC_VL_ONLYTYPE);
    doc.list_only_unreferenced = Checked(d, IDC_VL_UNREFERENCED);
    // Without system variables the module box is never filled, so its check box counts as off and
    // the module remembered from an earlier run is left alone.
    doc.list_only_module = s->listSystem && Checked(d, IDC_VL_ONLYMODULE);
    doc.list_type = static_cast<MacroTypeCode>(ComboData(d, IDC_VL_TYPES));
    if (s->listSystem) doc.list_module = static_cast<uint16_t>(ComboData(d, IDC_VL_MODULES));
}

void FillModules(HWND d, VariableDialog* s) {
    HWND box = GetDlgItem(d, IDC_VL_MODULES);
    CatModule m;
    // Numbers start at 1, so 0 both starts the walk and ends it. Modules without variables are
    // passed over, as choosing one would list nothing.
    for (uint16_t n = Catalogue().next_module(0, &m); n; n = Catalogue().next_module(n, &m))
        if (m.variables > 0) AddEntry(box, CB_ADDSTRING, CB_SETITEMDATA, {m.title, n});
    // CB_INSERTSTRING ignores the box's sort order, so this row stays on top. It goes in after the
    // modules, because a later sorted add could be placed above it.
    const LRESULT top = SendMessageA(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(TextLoad(IDS_CURRENT_MACRO)));
    SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(top), 0);
    // The remembered module may not be in the box, for example when it has no variables. The top
    // row is taken then.
    if (!SelectComboData(box, s->doc->list_module)) SendMessageA(box, CB_SETCURSEL, 0, 0);
}

void FillTypes(HWND d, VariableDialog* s) {
    HWND box = GetDlgItem(d, IDC_VL_TYPES);
    for (const MacListEntry& t : MacTypeEntries(Catalogue())) AddEntry(box, CB_ADDSTRING, CB_SETITEMDATA, t);
    // Going through uint16_t first stops sign extension: a code of -1 becomes 0x0000FFFF, not
    // 0xFFFFFFFF, which SelectComboData would compare in full.
    const auto data = [](MacroTypeCode t) { return static_cast<uint32_t>(static_cast<uint16_t>(t)); };
    // A type demanded by the caller wins over the one remembered in the document, and "String" is
    // the last resort.
    if (s->typeFilter) SelectComboData(box, data(s->typeFilter));
    else if (!s->doc->list_type || !SelectComboData(box, data(s->doc->list_type)))
        SendMessageA(box, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("String"));
    if (s->typeFilter) {
        EnableWindow(box, FALSE);
        EnableWindow(GetDlgItem(d, IDC_VL_ONLYTYPE), FALSE);
        // The caller's type is shown as a ticked and locked filter. This has to run after
        // OnInitDialog has set the box from the document, or the remembered state would overwrite
        // the tick.
        CheckDlgButton(d, IDC_VL_ONLYTYPE, BST_CHECKED);
    }
}

BOOL OnInitDialog(HWND d, VariableDialog* s) {
    MacroDocument& doc = *s->doc;
    CheckDlgButton(d, IDC_VL_ONLYTYPE, doc.list_only_type ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d, IDC_VL_UNREFERENCED, doc.list_only_unreferenced ? BST_CHECKED : BST_UNCHECKED);
    if (!s->choose || s->editOnly) {
        EnableWindow(GetDlgItem(d, IDOK), FALSE);
        // New, Edit and Delete change the document at once, so without a choice to make there is
        // nothing left to cancel and the button only closes the list.
        SetDlgItemTextA(d, IDCANCEL, TextLoad(IDS_DONE));
    }
    if (s->listSystem) {
        CheckDlgButton(d, IDC_VL_ONLYMODULE, doc.list_only_module ? BST_CHECKED : BST_UNCHECKED);
        FillModules(d, s);
    } else {
        EnableWindow(GetDlgItem(d, IDC_VL_ONLYMODULE), FALSE);
        EnableWindow(GetDlgItem(d, IDC_VL_MODULES), FALSE);
    }
    FillTypes(d, s);
    // Comes after the filter controls are set up. It also selects the row remembered in list_last
    // and sets the buttons to match.
    Fill(d, s);
    CENTRECHILDWINDOW(d);
    SetWindowTextA(d, s->caption);
    SetFocus(GetDlgItem(d, IDC_VL_LIST));
    return FALSE;
}

void OnNew(HWND d, VariableDialog* s) {
    // Copied into a string, so the caption does not depend on what later TextLoad calls do to the
    // text returned here.
    const std::string caption = TextLoad(IDS_NEW_VARIABLE);
    const auto type = static_cast<MacroTypeCode>(ComboData(d, IDC_VL_TYPES));
    // The type now shown in the box is the starting type. When the list was opened for one type,
    // the new variable cannot be given another.
    const int16_t id = MacVariableEdit(d, caption.c_str(), *s->doc, type, 0, s->typeFilter != mtype::kNone);
    if (!id) return;
    // Set before the refill, which selects the row whose data equals list_last. If the filters
    // hide the new variable, no row is selected.
    s->doc->list_last = static_cast<uint16_t>(id);
    Fill(d, s);
}

void OnEdit(HWND d, VariableDialog* s) {
    const int16_t id = MacroVariableOf(SelectedEntry(d));
    // Entries that are not the macro's own variables give id 0 and end here without a dialog.
    MacVariable* v = id ? MacVarEntry(*s->doc, id) : nullptr;
    if (!v) return;
    const std::string caption = TextLoad(IDS_EDIT_VARIABLE);
    // 0 means the edit was cancelled, and then neither the selection nor the display is touched.
    if (!MacVariableEdit(d, caption.c_str(), *s->doc, v->type, id, s->typeFilter != mtype::kNone)) return;
    s->doc->list_last = static_cast<uint16_t>(id);
    s->doc->repaint_all = true;
    Fill(d, s);
}

void OnDelete(HWND d, VariableDialog* s) {
    const int16_t id = MacroVariableOf(SelectedEntry(d));
    if (!id || MacVarIsReferenced(*s->doc, id)) return;
    if (MacVarDelete(*s->doc, id)) s->doc->modified = true;   // the file keeps its variables
    // The id may no longer exist, so the refill must not look for it. 0 makes it select nothing.
    s->doc->list_last = 0;
    Fill(d, s);
}

void OnChosen(HWND d, VariableDialog* s) {
    s->result = SelectedEntry(d);
    EndDialog(d, IDOK);
}

// Answers true for each control it knows, even for notification codes it ignores, and false for
// other ids, which the dialog procedure passes on as not handled.
bool OnCommand(HWND d, VariableDialog* s, int id, int code) {
    switch (id) {
    case IDC_VL_ONLYMODULE:
    case IDC_VL_ONLYTYPE:
    case IDC_VL_UNREFERENCED:
        if (code == BN_CLICKED) {
            StoreFilters(d, s);
            Fill(d, s);
        }
        return true;
    case IDC_VL_MODULES:
    case IDC_VL_TYPES:
        if (code == CBN_SELCHANGE) {
            StoreFilters(d, s);
            // The new selection is stored in any case, but the list depends on it only while the
            // matching check box is ticked, so otherwise the refill is spared.
            if (Checked(d, id == IDC_VL_MODULES ? IDC_VL_ONLYMODULE : IDC_VL_ONLYTYPE)) Fill(d, s);
        }
        return true;
    case IDC_VL_LIST:
        if (code == LBN_SELCHANGE) {
            s->doc->list_last = SelectedEntry(d);
            UpdateButtons(d, s);
        }
        if (code == LBN_DBLCLK) OnChosen(d, s);
        return true;
    case IDC_VL_NEW: OnNew(d, s); return true;
    case IDC_VL_EDIT: OnEdit(d, s); return true;
    case IDC_VL_DELETE: OnDelete(d, s); return true;
    case IDOK: OnChosen(d, s); return true;
    case IDCANCEL: EndDialog(d, IDCANCEL); return true;
    case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return true;
    default: return false;
    }
}

}  // namespace

// Works on a list box of any dialog, as it needs only the box and the document. The old content is
// dropped, the entries passing the document's filters are added, and the row of list_last is
// selected if it is among them.
void MacFillVariableList(HWND list, MacroDocument& doc, MacroTypeCode typeFilter, bool listSystem,
                         bool offerWritable) {
    // Redrawing is held back while rows are added, to avoid flicker and a repaint per row. It must
    // be turned on again before the box is invalidated below.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const MacListEntry& e : MacVariableEntries(doc, typeFilter, listSystem, offerWritable))
        AddEntry(list, LB_ADDSTRING, LB_SETITEMDATA, e);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    // A list_last of 0 means nothing is remembered, and the loop does not start. The whole 32-bit
    // entry is compared, so a system variable is found again as well as one of the macro's own.
    for (LRESULT i = 0; i < n && doc.list_last; ++i) {
        if (static_cast<uint32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == doc.list_last) {
            SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
}

uint32_t MacVariableList(HWND owner, const char* caption, MacroDocument& doc, MacroTypeCode typeFilter,
                         bool listSystem, bool choose, bool editOnly) {
    VariableDialog state{caption, &doc, typeFilter, listSystem, choose, editOnly};
    return MacRunDialog(owner, "VARIABLELIST", HELP_VARIABLELIST, SELVARIABLEDLGPROC, &state) == IDOK ? state.result : 0;
}

uint32_t MacChooseVariable(HWND owner, MacroDocument& doc, const char* caption, MacroTypeCode typeFilter,
                           bool listSystem) {
    return MacVariableList(owner, caption, doc, typeFilter, listSystem, true, false);
}

int MacEditVariablesFromExpression(HWND owner, MacroDocument& doc) {
    const std::string caption = TextLoad(IDS_EDIT_VARIABLES);
    // Opened for editing only, with system variables listed. The returned entry is dropped on
    // purpose, since edits are already in the document when the dialog closes.
    MacVariableList(owner, caption.c_str(), doc, mtype::kNone, true, false, true);
    return 1;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK SELVARIABLEDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    VariableDialog* s = DialogStateFor<VariableDialog>(d, msg, lParam);
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND: return OnCommand(d, s, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
