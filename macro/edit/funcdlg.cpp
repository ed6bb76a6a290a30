// SELFUNCTION: choosing a module and one of its functions, with the
// type-ahead field, the three information texts and the function
// remembered for the next time.
#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/lists.h"
#include "macro/frame/program.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Lets the user pick a function and returns its catalogue number, or 0 when none is chosen.
// Choosing a module refills the function list, which then selects the remembered function and lets
// any typed prefix override it. Both lists carry their numbers as item data, so the handlers work
// from the selection alone. Setting a selection by message sends no LBN_SELCHANGE, so code that
// changes it must refresh the information texts itself. The remembered function lives in
// Program().edit and outlasts the dialog.
struct FunctionDialog {
    const char* caption;
    uint32_t result = 0;
};

const MacroCatalogue& Catalogue() { return Program().catalogue; }

LRESULT Selected(HWND d, int list) { return SendDlgItemMessageA(d, list, LB_GETCURSEL, 0, 0); }
// The index must be a real one: callers test Selected against LB_ERR first.
uint32_t DataAt(HWND d, int list, LRESULT i) {
    return static_cast<uint32_t>(SendDlgItemMessageA(d, list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

// Searches by item data, not text. If no item matches, the selection stays as it was.
void SelectData(HWND d, int list, uint32_t data) {
    const LRESULT n = SendDlgItemMessageA(d, list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (DataAt(d, list, i) == data) {
            SendDlgItemMessageA(d, list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void ShowInformation(HWND d) {
    const LRESULT i = Selected(d, IDC_SF_FUNCTIONS);
    MacFunctionTexts t;
    // False with no selection or when the catalogue can't describe the function; the three texts
    // are then cleared and OK is disabled.
    const bool known = i != LB_ERR && MacFunctionDescribe(Catalogue(), DataAt(d, IDC_SF_FUNCTIONS, i),
                                                          TextLoad(IDS_NOTHING), TextLoad(IDS_NONE), &t);
    SetDlgItemTextA(d, IDC_SF_FUNCTION, known ? t.function.c_str() : "");
    SetDlgItemTextA(d, IDC_SF_RETURNS, known ? t.returns.c_str() : "");
    SetDlgItemTextA(d, IDC_SF_FLAGS, known ? t.flags.c_str() : "");
    EnableWindow(GetDlgItem(d, IDOK), known);
}

// Selects the first function whose name begins with the typed text
// (without regard to case); no match leaves none selected.
void ApplyTypeAhead(HWND d) {
    const std::string typed = MacItemText(d, IDC_SF_SEARCH);
    // An empty field leaves the present selection alone, so clearing the search doesn't deselect
    // the function.
    if (typed.empty()) return;
    const LRESULT i = SendDlgItemMessageA(d, IDC_SF_FUNCTIONS, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(typed.c_str()));
    // An index of -1 clears the selection, and ShowInformation then disables OK.
    SendDlgItemMessageA(d, IDC_SF_FUNCTIONS, LB_SETCURSEL, static_cast<WPARAM>(i == LB_ERR ? -1 : i), 0);
    ShowInformation(d);
}

void FillFunctions(HWND d) {
    HWND list = GetDlgItem(d, IDC_SF_FUNCTIONS);
    // Drawing is held back while the list is rebuilt; it has to be turned on again and the list
    // invalidated below, or the new content would not appear.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const LRESULT m = Selected(d, IDC_SF_MODULES);
    if (m != LB_ERR) {
        for (const MacListEntry& f : MacFunctionsOf(Catalogue(), static_cast<uint16_t>(DataAt(d, IDC_SF_MODULES, m)))) {
            // The returned index says where the string landed, which in a sorted list need not be
            // the end, so the number is attached to that index.
            const LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(f.data));
        }
    }
    // Takes effect only if the remembered function is in the module just listed; 0 means that none
    // is remembered.
    if (const uint32_t remembered = Program().edit.rememberedFunction) SelectData(d, IDC_SF_FUNCTIONS, remembered);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // Needed even though ApplyTypeAhead also refreshes the texts, because that one returns early
    // when nothing is typed. It runs last, so a typed prefix wins over the remembered function.
    ShowInformation(d);
    ApplyTypeAhead(d);
}

BOOL OnInitDialog(HWND d, FunctionDialog* s) {
    EnableWindow(GetDlgItem(d, IDOK), FALSE);
    HWND modules = GetDlgItem(d, IDC_SF_MODULES);
    for (const MacListEntry& m : MacFunctionModules(Catalogue())) {
        const LRESULT i = SendMessageA(modules, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.name.c_str()));
        SendMessageA(modules, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(m.data));
    }
    // The module must be selected before FillFunctions, which reads the selection to decide what
    // to list.
    SelectData(d, IDC_SF_MODULES, MacFunctionModuleToSelect(Catalogue(), Program().edit.rememberedFunction));
    for (int id : {IDC_SF_FUNCTION, IDC_SF_RETURNS, IDC_SF_FLAGS})
        SendDlgItemMessageA(d, id, WM_SETFONT, reinterpret_cast<WPARAM>(MacNormalFont()), FALSE);
    FillFunctions(d);
    CENTRECHILDWINDOW(d);
    SetWindowTextA(d, s->caption);
    SetFocus(modules);
    return FALSE;
}

void OnOk(HWND d, FunctionDialog* s) {
    const LRESULT i = Selected(d, IDC_SF_FUNCTIONS);
    // With nothing selected the dialog stays open. The function is remembered here and nowhere
    // else in the dialog, so Cancel leaves the earlier one in place.
    if (i == LB_ERR) return;
    s->result = DataAt(d, IDC_SF_FUNCTIONS, i);
    Program().edit.rememberedFunction = s->result;
    EndDialog(d, IDOK);
}

bool OnCommand(HWND d, FunctionDialog* s, int id, int code) {
    switch (id) {
    case IDC_SF_MODULES:
        if (code == LBN_SELCHANGE) FillFunctions(d);
        return true;
    case IDC_SF_FUNCTIONS:
        if (code == LBN_SELCHANGE) ShowInformation(d);
        if (code == LBN_DBLCLK) OnOk(d, s);
        return true;
    case IDC_SF_SEARCH:
        if (code == EN_CHANGE) ApplyTypeAhead(d);
        return true;
    case IDOK: OnOk(d, s); return true;
    case IDCANCEL: EndDialog(d, IDCANCEL); return true;
    case 999: SHOWHELPCONTEXT(Program().helpStack, 0); return true;
    default: return false;
    }
}

}  // namespace

uint32_t MacSelectFunction(HWND owner, const char* caption) {
    FunctionDialog state{caption};
    // Any result other than IDOK, a dialog that could not be run included, gives 0.
    return MacRunDialog(owner, "SELFUNCTION", HELP_SELFUNCTION, SELFUNCTIONDLGPROC, &state) == IDOK ? state.result : 0;
}

}  // namespace zmacro

using namespace zmacro;

extern "C" INT_PTR CALLBACK SELFUNCTIONDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    FunctionDialog* s = DialogStateFor<FunctionDialog>(d, msg, lParam);
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(d, s);
    case WM_COMMAND: return OnCommand(d, s, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
