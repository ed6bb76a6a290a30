// The field picker SELFIELD: the database's fields as "number:<tab>name",
// the value of each entry its field number.
#include <windows.h>

#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/records/logic/pickers.h"
#include "contact/records/pickersres.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Lets the user pick one database field from a modal list and returns its number, or -1.
// SelFieldDialog fills this state while the database header is locked, then runs the dialog, which
// copies the lines into its list box and attaches each field number as item data. Entry i of lines
// and entry i of fields belong to the same field. The choice comes back through the dialog's end
// code, shifted so that it cannot be confused with a failed dialog.
struct FieldPickState {
    const char* title = "";
    std::vector<std::string> lines;
    std::vector<int> fields;
};

// End codes: 1 nothing chosen, a field f as f + 2 (DialogBoxParam keeps
// -1 and 0 for a dialog it could not make).
constexpr INT_PTR kNone = 1, kFieldBase = 2;

int SelectedField(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SF_LIST);
    const LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    // The number is read from the item data, so an entry's place in the list need not match its
    // field. With no selection LB_GETCURSEL is negative and the result is -1.
    return i < 0 ? -1 : static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

BOOL OnInitDialog(HWND dialog, const FieldPickState& s) {
    SetWindowTextA(dialog, s.title);
    HWND list = GetDlgItem(dialog, IDC_SF_LIST);
    INT tab = 8;
    SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    for (size_t i = 0; i < s.fields.size(); ++i) {
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.lines[i].c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(s.fields[i]));
    }
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    CENTRECHILDWINDOW(dialog);
    return TRUE;
}

INT_PTR CALLBACK FieldPickProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, *reinterpret_cast<const FieldPickState*>(lParam));
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SF_LIST:
            // Without a selection -1 + 2 gives 1, which is kNone, so it ends like Cancel. Field 0
            // ends as 2 and field 7 as 9.
            if (HIWORD(wParam) == LBN_DBLCLK) EndDialog(dialog, SelectedField(dialog) + kFieldBase);
            return TRUE;
        case IDOK: EndDialog(dialog, SelectedField(dialog) + kFieldBase); return TRUE;
        case IDCANCEL: EndDialog(dialog, kNone); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int SelFieldDialog(HWND parent, HWND card, const char* title, bool indexedOnly) {
    HDB db = CardIsCardWindow(card) ? CardGetDatabase(card) : nullptr;
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return -1;
    FieldPickState s;
    s.title = title ? title : "";
    s.fields = SelFieldChoices(*h, indexedOnly, CardWord(card, kSlotRestricted) != 0);
    for (int f : s.fields) s.lines.push_back(SelFieldLine(*h, f));
    // The lines are strings of their own, so the header need not stay locked while the user
    // decides.
    UNLOCK_DBHEADER(db);
    const INT_PTR r = RecordsDialogRun("SELFIELD", parent, FieldPickProc, reinterpret_cast<LPARAM>(&s), 8000);
    // Undoes the shift: 9 becomes field 7, while -1, 0 and 1 all become -1.
    return r < kFieldBase ? -1 : static_cast<int>(r - kFieldBase);
}

}  // namespace contact
