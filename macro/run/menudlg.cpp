// MACMENU: the dialog that shows a macro menu and lets the user choose, with
// its keyboard hook on the program's thread (Page Up, Page Down, Home, End
// and the items' hot keys).
#include <windows.h>

#include <algorithm>
#include <string>

#include "macro/frame/program.h"
#include "macro/run/desktop.h"
#include "macro/run/logic/menu.h"
#include "macro/run/runres.h"

namespace zmacro {

namespace {

// The row controls have consecutive ids, so a row's id is IDC_MENU_ROW_FIRST plus the item's index
// minus the first visible item.
constexpr int kRows = IDC_MENU_ROW_LAST - IDC_MENU_ROW_FIRST + 1;
constexpr char kStateProp[] = "MacMenuDialog";

// Lives on the stack of MacMenuDialog and borrows its menu; both outlast the modal dialog, which
// reaches the state through a window property.
struct MenuDialogState {
    const MacroMenu* menu = nullptr;
    std::string caption;
    int selected = 0;
    int first = 0;            // first visible item
    HHOOK hook = nullptr;
};

// Null for a window that is not this dialog, and for the dialog itself before WM_INITDIALOG and
// after WM_DESTROY.
MenuDialogState* StateOf(HWND dlg) { return static_cast<MenuDialogState*>(GetPropA(dlg, kStateProp)); }

int Count(const MenuDialogState* s) { return static_cast<int>(s->menu->items.size()); }

// Ends with the index plus one, since 0 means cancelled: item 0 ends the dialog with 1. An index
// outside the menu leaves the dialog open.
void Choose(HWND dlg, MenuDialogState* s, int item) {
    if (item < 0 || item >= Count(s)) return;
    EndDialog(dlg, item + 1);
}

// The one place that moves the selection. It scrolls no further than needed to show the item: with
// first at 0, selecting item kRows makes first 1, which puts the item in the last row.
void ShowSelection(HWND dlg, MenuDialogState* s, int selection) {
    const int count = Count(s);
    // Stored before the focus moves, because OnDrawItem takes a focused row that differs from
    // s->selected as a new choice.
    s->selected = MacMenuWrapSelection(selection, count);
    int first = s->first;
    if (s->selected < first) first = s->selected;
    if (s->selected >= first + kRows) first = s->selected - kRows + 1;
    if (first != s->first) {
        s->first = first;
        for (int r = 0; r < kRows; ++r) InvalidateRect(GetDlgItem(dlg, IDC_MENU_ROW_FIRST + r), nullptr, TRUE);
    }
    // The focus goes to the row before the buttons are updated: disabling the up or down button
    // while it holds the focus would leave the keyboard with a disabled window.
    SetFocus(GetDlgItem(dlg, IDC_MENU_ROW_FIRST + s->selected - s->first));
    EnableWindow(GetDlgItem(dlg, IDC_MENU_UP), s->first > 0);
    EnableWindow(GetDlgItem(dlg, IDC_MENU_DOWN), s->first + kRows < count);
    // The bar shows the selected item, not the first visible one, which matches its range of 0 to
    // count - 1.
    SetScrollPos(GetDlgItem(dlg, IDC_MENU_SCROLL), SB_CTL, s->selected, TRUE);
    for (int r = 0; r < kRows; ++r) InvalidateRect(GetDlgItem(dlg, IDC_MENU_ROW_FIRST + r), nullptr, FALSE);
}

// A keyboard hook gets no user data, so the dialog is found as the thread's active window; with
// another window active the key is passed on. Returning 1 swallows the key, so the focused control
// does not act on it as well.
LRESULT CALLBACK FUNCMENUKBDHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
    HWND dlg = GetActiveWindow();
    MenuDialogState* s = dlg ? StateOf(dlg) : nullptr;
    // Bit 31 of lParam is set when a key is released. Without this test one keystroke would move
    // the selection twice.
    const bool press = (lParam & 0x80000000) == 0;
    if (code != HC_ACTION || !s || !press) return CallNextHookEx(nullptr, code, wParam, lParam);
    switch (wParam) {
    // Paging stops at the ends, while single steps may go past them and are left to
    // MacMenuWrapSelection.
    case VK_PRIOR: ShowSelection(dlg, s, std::max(0, s->selected - kRows)); return 1;
    case VK_NEXT: ShowSelection(dlg, s, std::min(Count(s) - 1, s->selected + kRows)); return 1;
    case VK_END: ShowSelection(dlg, s, Count(s) - 1); return 1;
    case VK_HOME: ShowSelection(dlg, s, 0); return 1;
    default: break;
    }
    // Gives the unshifted character of the key, letters in upper case, and 0 for a key that has
    // none.
    const char key = static_cast<char>(MapVirtualKeyA(static_cast<UINT>(wParam), MAPVK_VK_TO_CHAR));
    const MacMenuHotKey found = MacMenuFindHotKey(*s->menu, s->selected, key);
    if (found.matches == 0) return CallNextHookEx(nullptr, code, wParam, lParam);
    ShowSelection(dlg, s, found.first);
    // A hot key shared by several items only moves the selection; the user still has to confirm. A
    // unique one chooses at once.
    if (found.matches == 1) Choose(dlg, s, found.first);
    return 1;
}

// Shrinks the frame and the dialog to the rows in use.
void FitRows(HWND dlg, int count) {
    // MapDialogRect turns the 10 dialog units of a row into pixels, so three unused rows take
    // three times unit.bottom off both the frame and the dialog.
    RECT unit = {0, 0, 4, 10};
    MapDialogRect(dlg, &unit);
    const int cut = (kRows - count) * unit.bottom;
    HWND frame = GetDlgItem(dlg, IDC_MENU_FRAME);
    RECT r;
    GetWindowRect(frame, &r);
    SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - cut, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(dlg, &r);
    SetWindowPos(dlg, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - cut, SWP_NOMOVE | SWP_NOZORDER);
}

// Uses the dialog's current size, so it has to run after FitRows.
void Centre(HWND dlg) {
    RECT r;
    GetWindowRect(dlg, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dlg, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

BOOL OnInitDialog(HWND dlg, MenuDialogState* s) {
    // Set first, since messages sent to the dialog during the calls below find their state through
    // this property.
    SetPropA(dlg, kStateProp, s);
    const int count = Count(s);
    for (int r = count; r < kRows; ++r) ShowWindow(GetDlgItem(dlg, IDC_MENU_ROW_FIRST + r), SW_HIDE);
    HWND bar = GetDlgItem(dlg, IDC_MENU_SCROLL);
    // A menu that fills the rows exactly keeps its scroll bar.
    if (count < kRows) {
        FitRows(dlg, count);
        ShowWindow(bar, SW_HIDE);
        EnableWindow(bar, FALSE);
    } else {
        SetScrollRange(bar, SB_CTL, 0, count - 1, FALSE);
    }
    if (s->selected < 0 || s->selected >= count) s->selected = 0;
    // The module handle is null because the hook covers a thread of this process and its procedure
    // lies in the program's own code.
    s->hook = SetWindowsHookExA(WH_KEYBOARD, FUNCMENUKBDHOOKPROC, nullptr, GetCurrentThreadId());
    if (!s->hook) {
        // Without the hook the dialog does not open; MacMenuDialog turns this -1 into -2.
        EndDialog(dlg, -1);
        return FALSE;
    }
    ShowSelection(dlg, s, s->selected);
    Centre(dlg);
    SetWindowTextA(dlg, s->caption.c_str());
    return FALSE;   // the focus is on the selected row
}

void OnDrawItem(HWND dlg, MenuDialogState* s, const DRAWITEMSTRUCT* d) {
    if (d->CtlID < IDC_MENU_ROW_FIRST || d->CtlID > IDC_MENU_ROW_LAST) return;
    const int item = static_cast<int>(d->CtlID) - IDC_MENU_ROW_FIRST + s->first;
    if (item >= Count(s)) return;
    // A row that got the focus by other means, such as Tab, becomes the selection. Nothing is
    // drawn now, because ShowSelection marks the rows for repainting.
    if ((d->itemState & ODS_FOCUS) && item != s->selected) {
        ShowSelection(dlg, s, item);
        return;
    }
    FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(d->hDC, TRANSPARENT);
    RECT text = d->rcItem;
    text.left += 2;
    DrawTextA(d->hDC, s->menu->items[static_cast<size_t>(item)].text.c_str(), -1, &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Comes last, so that it inverts the background and the text together.
    if (item == s->selected) InvertRect(d->hDC, &d->rcItem);
}

void OnCommand(HWND dlg, MenuDialogState* s, UINT id, UINT code) {
    if (id >= IDC_MENU_ROW_FIRST && id <= IDC_MENU_ROW_LAST) {
        if (code == BN_CLICKED) Choose(dlg, s, static_cast<int>(id) - IDC_MENU_ROW_FIRST + s->first);
        return;
    }
    switch (id) {
    case IDC_MENU_UP:
        // The button acts on getting the focus, not on a click. ShowSelection hands the focus back
        // to a row, so the next arrival counts again.
        if (code == BN_SETFOCUS) ShowSelection(dlg, s, s->selected - 1);
        break;
    case IDC_MENU_DOWN:
        if (code == BN_SETFOCUS) ShowSelection(dlg, s, s->selected + 1);
        break;
    case IDOK: Choose(dlg, s, s->selected); break;
    case IDCANCEL: EndDialog(dlg, 0); break;
    default: break;
    }
}

void OnScroll(HWND dlg, MenuDialogState* s, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ShowSelection(dlg, s, s->selected - 1); break;
    case SB_LINEDOWN: ShowSelection(dlg, s, s->selected + 1); break;
    case SB_PAGEUP: ShowSelection(dlg, s, std::max(0, s->selected - kRows)); break;
    case SB_PAGEDOWN: ShowSelection(dlg, s, std::min(Count(s) - 1, s->selected + kRows)); break;
    case SB_THUMBPOSITION:
    // The thumb position is an item index, as the bar's range was set in items.
    case SB_THUMBTRACK: ShowSelection(dlg, s, HIWORD(wParam)); break;
    case SB_TOP: ShowSelection(dlg, s, 0); break;
    case SB_BOTTOM: ShowSelection(dlg, s, Count(s) - 1); break;
    default: break;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK MENUDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The property does not exist yet at WM_INITDIALOG, so the state comes from lParam. Messages
    // before that find none and get the default handling.
    MenuDialogState* s = msg == WM_INITDIALOG ? reinterpret_cast<MenuDialogState*>(lParam) : StateOf(dlg);
    if (!s) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dlg, s);
    case WM_DRAWITEM: OnDrawItem(dlg, s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMMAND: OnCommand(dlg, s, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_VSCROLL: OnScroll(dlg, s, wParam); return TRUE;
    case WM_ACTIVATE:
        // The focus goes back to the selected row, never to the first tab
        // stop: the hidden up button would move the selection.
        if (LOWORD(wParam) == WA_INACTIVE) return FALSE;
        SetFocus(GetDlgItem(dlg, IDC_MENU_ROW_FIRST + s->selected - s->first));
        return TRUE;
    case WM_DESTROY:
        // The hook must go with the dialog, as its state ends when MacMenuDialog returns. It is
        // still null here if installing it failed.
        if (s->hook) UnhookWindowsHookEx(s->hook);
        s->hook = nullptr;
        RemovePropA(dlg, kStateProp);
        return FALSE;
    default: return FALSE;
    }
}

// Returns the chosen item's index, -1 when cancelled, or -2 when the dialog or its hook could not
// be set up.
int MacMenuDialog(HWND frame, const std::string& caption, const MacroMenu& menu, int selected) {
    MenuDialogState s;
    s.menu = &menu;
    s.caption = caption;
    s.selected = selected;
    // The active window is preferred as owner, because the modal dialog disables its owner while
    // it is open.
    HWND parent = GetActiveWindow();
    const INT_PTR r = DialogBoxParamA(Program().instance, "MACMENU", parent ? parent : frame, MENUDLGPROC,
                                      reinterpret_cast<LPARAM>(&s));
    if (r > 0) return static_cast<int>(r) - 1;
    return r == 0 ? -1 : -2;
}

}  // namespace zmacro
