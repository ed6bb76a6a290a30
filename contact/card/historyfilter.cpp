// HISTORYFILTERDLGPROC: the dialog HISTORYFILTER that edits a history
// filter: all events, the selected rows, or a date range, a user and the
// kind groups. The filter is written back only on OK.
#include <windows.h>

#include <string>

#include "common/textload.h"
#include "contact/card/historyres.h"
#include "contact/card/historywnd.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/records/records.h"
#include "controls/cvnctl_date.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

// Lets the user edit a HistoryFilter in a modal dialog and tells the caller whether it was
// accepted. HistoryFilterDialog keeps a HistoryFilterBlock on its stack and passes its address
// with WM_INITDIALOG; the dialog window stores that address, and each later command works on the
// same block. Initialisation copies the filter into the controls, and only OnOk copies the
// controls back, so a cancel leaves the caller's filter as it was. The dialog ends with 1 for OK
// and 2 for cancel, and just 1 counts as success.
extern "C" INT_PTR CALLBACK HISTORYFILTERDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

struct HistoryFilterBlock {
    const char* title = "";
    HistoryFilter* filter = nullptr;
    bool selectionOffered = false;
};

// The check box of each kind group, by its bit.
constexpr int kKindBoxes[kHistoryKindGroups] = {1151, 1152, 1153, 1154, 1155, 1156, 1157, 1159, 1160, 1161};

HistoryFilterBlock* StateOf(HWND dialog) {
    return reinterpret_cast<HistoryFilterBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The dates, the user and the kind boxes can be used only while the restricted button is checked.
// The state is read from that button, so the buttons must be set before this runs.
void EnableRestriction(HWND dialog) {
    BOOL on = IsDlgButtonChecked(dialog, IDC_HF_RESTRICTED) == BST_CHECKED;
    for (int id : {IDC_HF_FROM, IDC_HF_TO, IDC_HF_USER}) EnableWindow(GetDlgItem(dialog, id), on);
    for (int id : kKindBoxes) EnableWindow(GetDlgItem(dialog, id), on);
}

void FillUsers(HWND dialog, const std::string& user) {
    HWND combo = GetDlgItem(dialog, IDC_HF_USER);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    UserRecord u = {};
    // Both calls return 0 at the end of the list and fill u with the login to add.
    for (int32_t id = FIRST_USER(&u); id; id = NEXT_USER(id, &u))
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u.login));
    SendMessageA(combo, CB_LIMITTEXT, 8, 0);
    if (user.empty()) return;
    LRESULT at = SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(user.c_str()));
    if (at != CB_ERR) SendMessageA(combo, CB_SETCURSEL, at, 0);
    // CB_FINDSTRING matches by prefix, so a stored AN may have selected ANNA. Writing the text
    // afterwards restores the exact login, and also keeps one that is not in the list.
    SetWindowTextA(combo, user.c_str());
}

BOOL OnInitDialog(HWND dialog, HistoryFilterBlock* s) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    const HistoryFilter& f = *s->filter;
    // An offered selection wins over the stored mode. Without one, a stored selection mode falls
    // back to all events, since its button is disabled below.
    int checked = s->selectionOffered ? IDC_HF_SELECTED
                                      : f.mode() == kFilterRestricted ? IDC_HF_RESTRICTED : IDC_HF_ALL;
    CheckRadioButton(dialog, IDC_HF_ALL, IDC_HF_RESTRICTED, checked);
    if (!s->selectionOffered) EnableWindow(GetDlgItem(dialog, IDC_HF_SELECTED), FALSE);
    EnableRestriction(dialog);
    SendDlgItemMessageA(dialog, IDC_HF_FROM, DATE_SETDATE, 0, static_cast<LPARAM>(f.fromDay()));
    SendDlgItemMessageA(dialog, IDC_HF_TO, DATE_SETDATE, 0, static_cast<LPARAM>(f.toDay()));
    // A set bit excludes a group and clears its box: excluded 5 has bits 0 and 2, which clears
    // 1151 and 1153. The ids skip 1158, so a box has to come from the table and cannot be computed
    // from its bit.
    for (int bit = 0; bit < kHistoryKindGroups; ++bit)
        CheckDlgButton(dialog, kKindBoxes[bit], (f.excluded() & (1u << bit)) ? BST_UNCHECKED : BST_CHECKED);
    FillUsers(dialog, f.user());
    CENTRECHILDWINDOW(dialog);
    SetWindowTextA(dialog, s->title);
    SetFocus(GetDlgItem(dialog, checked));
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
    return FALSE;
}

void OnOk(HWND dialog, HistoryFilterBlock& s) {
    HistoryFilter& f = *s.filter;
    f.setFromDay(static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_HF_FROM, DATE_GETDATE, 0, 0)));
    f.setToDay(static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_HF_TO, DATE_GETDATE, 0, 0)));
    f.setMode(IsDlgButtonChecked(dialog, IDC_HF_ALL) == BST_CHECKED        ? kFilterAll
              : IsDlgButtonChecked(dialog, IDC_HF_SELECTED) == BST_CHECKED ? kFilterSelected
                                                                           : kFilterRestricted);
    // Built from zero, so a bit outside the known groups does not survive an OK.
    uint32_t excluded = 0;
    for (int bit = 0; bit < kHistoryKindGroups; ++bit)
        if (IsDlgButtonChecked(dialog, kKindBoxes[bit]) != BST_CHECKED) excluded |= 1u << bit;
    f.setExcluded(excluded);
    char user[64] = "";
    GetDlgItemTextA(dialog, IDC_HF_USER, user, sizeof user);
    f.setUser(user);
    EndDialog(dialog, 1);
}

BOOL OnCommand(HWND dialog, HistoryFilterBlock& s, int id) {
    switch (id) {
    case IDC_HF_ALL:
    case IDC_HF_SELECTED:
    case IDC_HF_RESTRICTED: EnableRestriction(dialog); return TRUE;
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case IDC_HF_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK HISTORYFILTERDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the block, so commands that arrive earlier are not
    // handled.
    HistoryFilterBlock* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<HistoryFilterBlock*>(lParam));
    case WM_COMMAND: return s ? OnCommand(dialog, *s, LOWORD(wParam)) : FALSE;
    default: return FALSE;
    }
}

bool HistoryFilterDialog(HWND owner, const char* title, HistoryFilter* filter, bool selectionOffered,
                         DWORD helpContext) {
    HistoryFilterBlock block;
    block.title = title ? title : "";
    block.filter = filter;
    block.selectionOffered = selectionOffered;
    return RecordsDialogRun("HISTORYFILTER", owner, HISTORYFILTERDLGPROC, reinterpret_cast<LPARAM>(&block),
                            helpContext) == 1;
}

}  // namespace contact
