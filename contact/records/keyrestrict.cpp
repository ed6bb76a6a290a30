// The keyword restrictions of record selection (RECSEL_KREST): the four
// keyword lists of the criteria with their eight slots each; a slot is set
// through the keyword picker. OK writes the lists back.
#include <windows.h>

#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/pickersres.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Ties a list box to the criteria list it edits. FillLists, WriteBack and the reset loop all walk
// kLists, so a row there is enough to have a list filled, saved and cleared.
struct KeyList {
    int id;
    SelKeywordList list;
};
constexpr KeyList kLists[] = {{IDC_KR_INCLUDEANY, SelKeywordList::kIncludeAny},
                              {IDC_KR_INCLUDEALL, SelKeywordList::kIncludeAll},
                              {IDC_KR_EXCLUDEANY, SelKeywordList::kExcludeAny},
                              {IDC_KR_EXCLUDEALL, SelKeywordList::kExcludeAll}};

constexpr char kPrefix[] = "- ";
// The NUL that sizeof counts is taken off: 3 - 1 = 2 characters to strip from a row.
constexpr size_t kPrefixSize = sizeof kPrefix - 1;

// Lives on the stack of RecSelKeywordRestrictions and is reached through DWLP_USER, so it is valid
// only until that function returns.
struct KeyRestState {
    HWND card = nullptr;
    uint8_t* criteria = nullptr;
    int current = IDC_KR_INCLUDEANY;  // the list that last had the focus
};

// Null until WM_INITDIALOG has stored the pointer, which is why WM_COMMAND tests it.
KeyRestState* StateOf(HWND dialog) { return reinterpret_cast<KeyRestState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

bool IsKeywordList(int id) {
    for (const KeyList& k : kLists)
        if (k.id == id) return true;
    return false;
}

// Gives the keyword of a row without its prefix: "- ABC" yields "ABC", and the bare "- " of an
// empty slot yields an empty string. A bad index yields an empty string too, since LB_GETTEXT then
// leaves the buffer as it was.
std::string EntryText(HWND list, int i) {
    char text[64] = "";
    // The length leaves out the NUL, so 63 characters are the most that fit.
    if (SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof text)) return "";
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return std::strlen(text) > kPrefixSize ? std::string(text + kPrefixSize) : std::string();
}

// Adds one row per slot, empty slots included, so that the row index is the slot number. SetSlot
// and WriteBack count on this, so the list boxes must not sort.
void FillLists(HWND dialog, const KeyRestState& s) {
    for (const KeyList& k : kLists) {
        HWND list = GetDlgItem(dialog, k.id);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (int slot = 0; slot < kSelKeywordSlots; ++slot)
            SendMessageA(list, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>((kPrefix + SelKeyword(s.criteria, k.list, slot)).c_str()));
        SendMessageA(list, LB_SETCURSEL, 0, 0);
    }
}

// Changes only the row on screen; the criteria get the new keyword in WriteBack.
void SetSlot(HWND dialog, KeyRestState& s) {
    HWND list = GetDlgItem(dialog, s.current);
    const int i = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    // LB_GETCURSEL answers LB_ERR, which is -1, when no row is selected.
    if (i < 0) return;
    char keyword[kSelKeywordSize] = "";
    // The buffer starts zeroed and its last byte is never written, so the text stays terminated.
    std::strncpy(keyword, EntryText(list, i).c_str(), kSelKeywordSize - 1);
    if (!SelKeywordDialog(dialog, s.card, TextLoad(IDS_SK_SELECT), keyword)) return;
    // A list box cannot change a row's text in place, so the row is deleted and put back at the
    // same index. The rows below keep their slot numbers; the selection goes with the deleted row
    // and is set again.
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
    SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>((kPrefix + std::string(keyword)).c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SetFocus(list);
}

void WriteBack(HWND dialog, KeyRestState& s) {
    for (const KeyList& k : kLists) {
        HWND list = GetDlgItem(dialog, k.id);
        for (int slot = 0; slot < kSelKeywordSlots; ++slot) SelSetKeyword(s.criteria, k.list, slot, EntryText(list, slot));
    }
}

void OnCommand(HWND dialog, KeyRestState& s, int id, int code) {
    if (IsKeywordList(id)) {
        // Clicking the set button takes the focus from the list, so the list has to be remembered
        // here for SetSlot.
        if (code == LBN_SETFOCUS) s.current = id;
        if (code == LBN_DBLCLK) {
            s.current = id;
            SetSlot(dialog, s);
        }
        return;
    }
    switch (id) {
    case IDC_KR_SET: SetSlot(dialog, s); break;
    case IDC_KR_RESET:
        for (const KeyList& k : kLists)
            for (int slot = 0; slot < kSelKeywordSlots; ++slot) SelSetKeyword(s.criteria, k.list, slot, "");
        // Reads the rows from the criteria, so these have to be cleared first.
        FillLists(dialog, s);
        break;
    case IDOK:
        WriteBack(dialog, s);
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    default: break;
    }
}

INT_PTR CALLBACK KeyRestProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        // Stored before anything else, so that commands sent while the dialog is being set up find
        // their state.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        FillLists(dialog, *reinterpret_cast<KeyRestState*>(lParam));
        SetFocus(GetDlgItem(dialog, IDC_KR_INCLUDEANY));
        CENTRECHILDWINDOW(dialog);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (KeyRestState* s = StateOf(dialog)) OnCommand(dialog, *s, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Returns 1 for OK, 2 for any other close, and -1 without criteria or when the dialog run reports
// -1.
int RecSelKeywordRestrictions(HWND parent, HWND card, uint8_t* criteria) {
    if (!criteria) return -1;
    KeyRestState s;
    s.card = card;
    s.criteria = criteria;
    const INT_PTR r = RecordsDialogRun("RECSEL_KREST", parent, KeyRestProc, reinterpret_cast<LPARAM>(&s), 8005);
    return r == -1 ? -1 : r == IDOK ? 1 : 2;
}

}  // namespace contact
