// The notepad restrictions (RECSEL_NREST: the notes text and the notepads
// searched) and the history restrictions (RECSEL_HREST: dates, kinds and
// user) of record selection; OK writes them into the criteria, Cancel
// leaves the criteria alone.
#include <windows.h>

#include <cstring>
#include <string>

#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/records/logic/restrictions.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvndb.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

using L = SelCriteriaLayout;

// Both dialogs share this state. It lives on the stack of the function that runs the dialog, and
// the window keeps only a pointer to it, which works because the dialog is modal. The criteria
// buffer belongs to the caller and is written only on OK, so Cancel has nothing to undo.
struct RestState {
    HWND card = nullptr;
    uint8_t* criteria = nullptr;
};

// EM_LIMITTEXT limits what the user types, not text set by the program. Equal start and end
// positions in EM_SETSEL select nothing and put the caret behind the last character.
void SetEdit(HWND dialog, int id, const std::string& text, int limit) {
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SetDlgItemTextA(dialog, id, text.c_str());
    SendDlgItemMessageA(dialog, id, EM_SETSEL, static_cast<WPARAM>(text.size()), static_cast<LPARAM>(text.size()));
}

// Without a database or a locked header the names stay empty, and NotepadLabel has to make its
// label from the number alone.
void InitNotes(HWND dialog, const RestState& s) {
    HDB db = CardGetDatabase(s.card);
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    for (int n = 0; n < kSelNotepads; ++n) {
        std::string name;
        if (h) {
            const char* stored = h->config.notepads[n].name;
            // strnlen stops at the end of the array, so a name that fills it without a NUL is
            // still read correctly.
            name.assign(stored, strnlen(stored, sizeof h->config.notepads[n].name));
        }
        SetDlgItemTextA(dialog, IDC_NR_NOTEPAD0 + n, NotepadLabel(n, name).c_str());
        CheckDlgButton(dialog, IDC_NR_NOTEPAD0 + n, SelNotepadFlag(s.criteria, n) ? BST_CHECKED : BST_UNCHECKED);
    }
    if (h) UNLOCK_DBHEADER(db);
    SetEdit(dialog, IDC_NR_TEXT, SelText(s.criteria, L::Notes::offset, L::Notes::width), kSelTextSize - 1);
}

// Every notepad flag is written, set or cleared, so a box the user unchecked also removes its flag
// from the criteria.
void ReadNotes(HWND dialog, RestState& s) {
    codec::put_text(s.criteria, L::Notes::offset, L::Notes::width, RecSelDlgText(dialog, IDC_NR_TEXT));
    for (int n = 0; n < kSelNotepads; ++n)
        SelSetNotepadFlag(s.criteria, n, IsDlgButtonChecked(dialog, IDC_NR_NOTEPAD0 + n) == BST_CHECKED);
}

void InitHistory(HWND dialog, const RestState& s) {
    SetEdit(dialog, IDC_HR_FROM, SelText(s.criteria, L::HistoryFrom::offset, L::HistoryFrom::width), kSelTextSize - 1);
    SetEdit(dialog, IDC_HR_TO, SelText(s.criteria, L::HistoryTo::offset, L::HistoryTo::width), kSelTextSize - 1);
    const uint32_t kinds = codec::get<L::HistoryKinds>(s.criteria);
    for (const HistoryKindBox& box : kHistoryKindBoxes)
        CheckDlgButton(dialog, box.id, (kinds & box.bit) ? BST_CHECKED : BST_UNCHECKED);
    HWND combo = GetDlgItem(dialog, IDC_HR_USER);
    // The empty entry goes in first, so that the initial pick of 0 means no particular user. A
    // chosen login that the walk does not find leaves this entry selected.
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    const std::string chosen = SelText(s.criteria, L::HistoryUser::offset, L::HistoryUser::width);
    LRESULT pick = 0;
    UserRecord user{};
    // Bounded by the users file; a repeated id ends the walk.
    for (int32_t id = FIRST_USER(&user), guard = 0; id != 0 && guard < 100000; id = NEXT_USER(id, &user), ++guard) {
        const std::string login(user.login, strnlen(user.login, sizeof user.login));
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(login.c_str()));
        // CB_ADDSTRING returns the entry's index, or a negative value on failure, which must never
        // become the pick.
        if (!chosen.empty() && login == chosen && at >= 0) pick = at;
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
}

void ReadHistory(HWND dialog, RestState& s) {
    codec::put_text(s.criteria, L::HistoryFrom::offset, L::HistoryFrom::width, RecSelDlgText(dialog, IDC_HR_FROM));
    codec::put_text(s.criteria, L::HistoryTo::offset, L::HistoryTo::width, RecSelDlgText(dialog, IDC_HR_TO));
    // The mask is rebuilt from zero, so unchecked kinds drop out: if the checked boxes had bits 1
    // and 4, the result would be 5.
    uint32_t kinds = 0;
    for (const HistoryKindBox& box : kHistoryKindBoxes)
        if (IsDlgButtonChecked(dialog, box.id) == BST_CHECKED) kinds |= box.bit;
    codec::put<L::HistoryKinds>(s.criteria, kinds);
    char user[L::HistoryUser::width] = "";
    // The buffer is as wide as the criteria field; a longer text is cut to leave room for the NUL.
    GetDlgItemTextA(dialog, IDC_HR_USER, user, sizeof user);
    codec::put_text(s.criteria, L::HistoryUser::offset, L::HistoryUser::width, user);
}

// One procedure for both dialogs: the template's history combo tells them
// apart.
INT_PTR CALLBACK RestProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<RestState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    const bool history = GetDlgItem(dialog, IDC_HR_USER) != nullptr;
    switch (msg) {
    case WM_INITDIALOG:
        // The pointer is stored before the edits are filled, because filling a single-line edit
        // sends EN_CHANGE back into this procedure. With the state in place, that already shows
        // the long form of the stored dates on opening.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<RestState*>(lParam);
        if (history) InitHistory(dialog, *s);
        else InitNotes(dialog, *s);
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    case WM_COMMAND:
        // Commands that arrive before WM_INITDIALOG find no state and are left alone.
        if (!s) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (history) ReadHistory(dialog, *s);
            else ReadNotes(dialog, *s);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_HR_FROM:
        case IDC_HR_TO:
            // Only a change of text refreshes the long date; other notifications of the two edits
            // are merely taken as handled. Typing in IDC_HR_FROM updates IDC_HR_FROMDATE, typing
            // in IDC_HR_TO updates IDC_HR_TODATE.
            if (history && HIWORD(wParam) == EN_CHANGE)
                RecSelShowLongDate(dialog, LOWORD(wParam), LOWORD(wParam) == IDC_HR_FROM ? IDC_HR_FROMDATE : IDC_HR_TODATE);
            return TRUE;
        case IDC_RS_HELP:
            if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// The result is the dialog's end code: IDOK is 1, IDCANCEL is 2, and -1 means that the template
// could not be made.
int RecSelNoteRestrictions(HWND parent, HWND card, uint8_t* criteria) {
    RestState s{card, criteria};
    return RecSelRunRestriction(parent, "RECSEL_NREST", 8004, RestProc, reinterpret_cast<LPARAM>(&s));
}

// Only the template and help context differ from the notes version; the user combo in this
// template makes RestProc take the history path.
int RecSelHistoryRestrictions(HWND parent, HWND card, uint8_t* criteria) {
    RestState s{card, criteria};
    return RecSelRunRestriction(parent, "RECSEL_HREST", 8428, RestProc, reinterpret_cast<LPARAM>(&s));
}

}  // namespace contact
