// The keyword picker SELKEY: an edit for the keyword and the database's
// keywords on a big list that holds only the rows it shows, moved by lines,
// pages and typed letters. OK gives the edit's text.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/records/logic/keypick.h"
#include "contact/records/pickersres.h"
#include "contact/card/registry.h"
#include "contact/records/records.h"
#include "controls/cvnctl_biglist.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Posted, not sent, so that the selection is made after the list has finished the notice it is in.
constexpr UINT kApplySelection = WM_APP + 1;  // wParam: the row to select
// Characters without the terminating zero; buffers for a keyword take one byte more.
constexpr int kKeywordMax = 16;

// Lives on SelKeywordDialog's stack while the dialog runs, with its address in DWLP_USER. The
// window member is made in OnInitDialog, because its size comes from the list control.
struct KeyPickState {
    const char* title = "";
    char* keyword = nullptr;  // 17 bytes, in and out
    HDB db = nullptr;
    std::unique_ptr<KeyPickWindow> window;
};

KeyPickState* StateOf(HWND dialog) { return reinterpret_cast<KeyPickState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_SK_LIST); }

// A place among the rows shown, from 0, not a position in the whole database.
int Selected(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), BIGL_GETSEL, 0, 0)); }

// Gives null for a negative row and for one past the last, so callers can pass a selection without
// checking it.
const KeyPickRow* RowAt(const KeyPickState& s, int row) {
    const auto& rows = s.window->rows();
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(row)] : nullptr;
}

// Every slot shows the window's row of its place: its value is the row
// number from 1, 0 past the last row.
void ShowRows(HWND dialog, const KeyPickState& s) {
    HWND list = List(dialog);
    // With 5 slots and 3 rows the slots receive 1, 2, 3, 0, 0; OnDrawItem subtracts 1 to find the
    // row again.
    const int n = s.window->size(), count = static_cast<int>(s.window->rows().size());
    for (int i = 0; i < n; ++i) SendMessageA(list, BIGL_SETITEM, static_cast<WPARAM>(i), i < count ? i + 1 : 0);
}

// With no row under the selection the edit keeps what the user typed.
void CopySelectedText(HWND dialog, const KeyPickState& s) {
    if (const KeyPickRow* r = RowAt(s, Selected(dialog))) SetDlgItemTextA(dialog, IDC_SK_EDIT, r->text.c_str());
}

void Select(HWND dialog, const KeyPickState& s, int row) {
    const int count = static_cast<int>(s.window->rows().size());
    // Without rows there is nothing to clamp to. Otherwise, with 3 rows, -1 selects row 0 and 7
    // selects row 2.
    if (count == 0) return;
    SendMessageA(List(dialog), BIGL_SETSEL, static_cast<WPARAM>(row < 0 ? 0 : row >= count ? count - 1 : row), 0);
    CopySelectedText(dialog, s);
}

void TakeEdit(HWND dialog, KeyPickState& s) {
    // Larger than a keyword because EM_LIMITTEXT restricts typing only; a row's text put into the
    // edit by the program may be longer and is cut below.
    char text[64] = "";
    GetDlgItemTextA(dialog, IDC_SK_EDIT, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    // All 17 bytes are cleared because strncpy writes no terminating zero when it copies the full
    // 16 characters. Leading spaces are dropped, trailing ones kept.
    std::memset(s.keyword, 0, kKeywordMax + 1);
    std::strncpy(s.keyword, p, kKeywordMax);
}

BOOL OnInitDialog(HWND dialog, KeyPickState* s) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    SetWindowTextA(dialog, s->title);
    // The window gets as many rows as the list has slots, so row i always belongs to slot i.
    s->window = std::make_unique<KeyPickWindow>(s->db, static_cast<int>(SendMessageA(List(dialog), BIGL_GETCOUNT, 0, 0)));
    s->window->FillFrom("");
    ShowRows(dialog, *s);
    HWND edit = GetDlgItem(dialog, IDC_SK_EDIT);
    SendMessageA(edit, EM_LIMITTEXT, kKeywordMax, 0);
    char start[kKeywordMax + 1] = "";
    // A keyword that begins with a space counts as none, and the edit starts empty.
    if (s->keyword[0] != ' ') std::strncpy(start, s->keyword, kKeywordMax);
    SetWindowTextA(edit, start);
    // Selects the whole text, so that the first key typed replaces it.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    CENTRECHILDWINDOW(dialog);
    return FALSE;  // the focus is set
}

void OnListNotice(HWND dialog, KeyPickState& s, int code, LPARAM value) {
    KeyPickWindow& w = *s.window;
    switch (code) {
    case BIGLN_LINEUP:
        // The slots are refilled only when the window moved, but the edit is copied either way,
        // since the row under the selection may be another one.
        if (w.LineUp()) ShowRows(dialog, s);
        CopySelectedText(dialog, s);
        break;
    case BIGLN_LINEDOWN:
        if (w.LineDown()) ShowRows(dialog, s);
        CopySelectedText(dialog, s);
        break;
    case BIGLN_PAGEUP:
    case BIGLN_PAGEDOWN: {
        // The selection is read before the page moves, and the result is the row to select in the
        // new page.
        const int sel = code == BIGLN_PAGEUP ? w.PageUp(Selected(dialog)) : w.PageDown(Selected(dialog));
        ShowRows(dialog, s);
        // The list selects its old row again after this notice.
        PostMessageA(dialog, kApplySelection, static_cast<WPARAM>(sel), 0);
        break;
    }
    case BIGLN_DBLCLK:
        // A double click on an empty slot finds no row and leaves the dialog open.
        if (const KeyPickRow* r = RowAt(s, static_cast<int>(value))) {
            SetDlgItemTextA(dialog, IDC_SK_EDIT, r->text.c_str());
            // Goes through the edit, so the keyword is trimmed and cut just as with OK.
            TakeEdit(dialog, s);
            EndDialog(dialog, IDOK);
        }
        break;
    case BIGLN_SELCHANGE: CopySelectedText(dialog, s); break;
    case BIGLN_CHAR: {
        const int sel = w.TypeAhead(Selected(dialog), static_cast<char>(value));
        // Typing may have brought in other rows, so the slots are refilled before one of them is
        // selected and its text copied.
        ShowRows(dialog, s);
        Select(dialog, s, sel);
        break;
    }
    default: break;
    }
}

void OnCommand(HWND dialog, KeyPickState& s, int id, int code, LPARAM lParam) {
    switch (id) {
    case IDOK:
        TakeEdit(dialog, s);
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    case IDC_SK_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        break;
    case IDC_SK_LIST: OnListNotice(dialog, s, code, lParam); break;
    default: break;
    }
}

// Rows in the system highlight colours when selected, else in the window
// text colour on light grey; the focus rectangle on the focused row.
void OnDrawItem(const KeyPickState& s, const DRAWITEMSTRUCT& d) {
    // An item id of -1 means that there is no item to draw.
    if (d.CtlID != IDC_SK_LIST || static_cast<int>(d.itemID) < 0) return;
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    // The item's value is the row number from 1 that ShowRows set; 0 is an empty slot and gives no
    // row.
    const KeyPickRow* r = d.itemData ? RowAt(s, static_cast<int>(d.itemData) - 1) : nullptr;
    // A copy, because the notice is constant and only the background must see the changed state.
    DRAWITEMSTRUCT row = d;
    if (!r) row.itemState &= ~static_cast<UINT>(ODS_SELECTED);  // an empty row stays grey
    ListRowBackground(row);
    if (!r) return;
    RECT text = d.rcItem;
    text.left += 2;
    DrawTextA(d.hDC, r->text.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (selected && (d.itemState & ODS_FOCUS)) DrawFocusRect(d.hDC, &d.rcItem);
}

INT_PTR CALLBACK KeyPickProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG. The window is tested as well, since the
    // list can ask for drawing before OnInitDialog has made it.
    KeyPickState* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<KeyPickState*>(lParam));
    case WM_COMMAND:
        if (s && s->window) OnCommand(dialog, *s, LOWORD(wParam), HIWORD(wParam), lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (s && s->window) OnDrawItem(*s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case kApplySelection:
        // The cast back to int restores a negative row that was posted as a WPARAM; Select then
        // clamps it to 0.
        if (s && s->window) Select(dialog, *s, static_cast<int>(wParam));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// The buffer must hold 17 bytes. It is written only by OK or a double click, so after Cancel the
// caller still has its old keyword.
int SelKeywordDialog(HWND parent, HWND card, const char* title, char* keyword, int) {
    if (!keyword) return 0;
    KeyPickState s;
    s.title = title ? title : "";
    s.keyword = keyword;
    // Without a card window there is no database, and the null handle is passed on to the window
    // of rows.
    s.db = CardIsCardWindow(card) ? CardGetDatabase(card) : nullptr;
    return RecordsDialogRun("SELKEY", parent, KeyPickProc, reinterpret_cast<LPARAM>(&s), 8008) == IDOK;
}

}  // namespace contact
