// The contact-name choice: the database's contact options say whether a
// contact is searched by first or by last name, or the user is asked in
// CONTACTNAME.
#include <windows.h>

#include <cstring>
#include <string>

#include "contact/card/card.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/records/logic/pickers.h"
#include "contact/records/pickersres.h"
#include "contact/records/records.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

INT_PTR CALLBACK ContactNameProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        SetFocus(GetDlgItem(dialog, IDC_CN_FIRST));
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CN_FIRST: EndDialog(dialog, kContactNameField); return TRUE;
        case IDC_CN_LAST: EndDialog(dialog, kSurnameField); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int SelContactDialog(HWND card, char*, char* name) {
    HDB db = name && CardIsCardWindow(card) ? CardGetDatabase(card) : nullptr;
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return -1;
    const uint8_t option = h->config.options[kContactSearchOption];
    UNLOCK_DBHEADER(db);
    std::string text = name;
    const int choice = SelContactChoice(option, text);
    std::memmove(name, text.c_str(), text.size() + 1);  // at most one blank shorter
    if (choice != kContactSearchAsk) return choice;
    const INT_PTR r = RecordsDialogRun("CONTACTNAME", card, ContactNameProc, 0, 8022);
    return r == kContactNameField || r == kSurnameField ? static_cast<int>(r) : -1;
}

}  // namespace contact
