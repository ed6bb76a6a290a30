// GETPREFERENCES: the Preferences dialog (prefsdlg.h).
#include "timemgr/settings/dialog/prefsdlg.h"

#include <new>

#include "common/textload.h"
#include "controls/cvnctl_tabdialog.h"
#include "platform/cvntools.h"
#include "timemgr/settings/dialog/pagekit.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"

namespace timemgr {

namespace {

// Posted at the end of WM_INITDIALOG: the focus goes to the tab control.
constexpr UINT kFocusTabs = WM_APP + 1;
// Four columns by three rows give twelve tab places, one for each entry of kPageProcs.
constexpr int kTabsPerRow = 4;
constexpr int kTabRows = 3;
// Pushed by OnInitDialog before a page is in view, so that the first POPHELPCONTEXT in OnTabNotice
// has a context to take off.
constexpr DWORD kFirstHelp = 18;
// The same grey as LTGRAY_BRUSH, which GETPREFERENCES returns as the ground, so no differently
// coloured box shows behind a text.
constexpr COLORREF kPageGround = 0xC0C0C0;  // the tab control's page area

// Lives on the stack of PrefDialog for the whole modal run; OnInitDialog copies the fields out.
struct PrefDialogArgs {
    PrefRecord* record;
    bool dockingOnly;
    HANDLE helpStack;
};

// The index is the page number and also the row of kPrefPageRows, which gives title, template and
// help context; both tables must be reordered together.
const TabPageProc kPageProcs[kPrefPages] = {
    PrefPageGeneral,  PrefPageDisplay,  PrefPageDaily,    PrefPageWeekly,   PrefPageMonthly, PrefPageYearly,
    PrefPageFreeTime, PrefPagePeople,   PrefPageTaskList, PrefPageEditing,  PrefPageMerging, PrefPageDocking,
};

HWND Tabs(HWND dialog) { return GetDlgItem(dialog, PREF_TABS); }

void TabsToBottom(HWND dialog) {
    SetWindowPos(Tabs(dialog), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Without state or a current page the message counts as unhandled (0). This covers messages before
// WM_INITDIALOG and those after CloseDown has set current to -1.
INT_PTR ToPage(HWND dialog, PrefDialogState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!s || s->current < 0 || s->current >= kPrefPages) return 0;
    TabPageProc proc = s->table[s->current].proc;
    return proc ? proc(dialog, msg, wParam, lParam) : 0;
}

void FillTable(PrefDialogState* s) {
    for (int i = 0; i < kPrefPages; ++i) {
        TabPageEntry& row = s->table[i];
        lstrcpynA(row.title, TextLoad(kPrefPageRows[i].title), sizeof row.title);
        row.proc = kPageProcs[i];
        row.templateId = kPrefPageRows[i].templateId;
    }
    // The extra row with template 0 ends the table; the title loop in OnInitDialog stops there.
    s->table[kPrefPages].templateId = 0;
}

// Builds the state and the working copy, then leaves the first page to a posted notice. Without
// memory or arguments it ends the dialog with 0, which PrefDialog reports as false.
INT_PTR OnInitDialog(HWND dialog, const PrefDialogArgs* args) {
    auto* s = new (std::nothrow) PrefDialogState;
    if (!s || !args) {
        delete s;
        EndDialog(dialog, 0);
        return FALSE;
    }
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    s->record = args->record;
    s->dockingOnly = args->dockingOnly;
    s->helpStack = args->helpStack;
    CENTRECHILDWINDOW(dialog);
    // The working copy starts zero-filled and takes the whole record.
    s->copy.reset(new (std::nothrow) PrefRecord());
    if (s->copy && s->record) *s->copy = *s->record;
    // The page procedures have just the dialog handle, so record and copy are handed to them as
    // window properties.
    SetPropA(dialog, kPrefRecordProp, s->record);
    SetPropA(dialog, kPrefCopyProp, s->copy.get());
    if (s->helpStack) PUSHHELPCONTEXT(s->helpStack, kFirstHelp);

    FillTable(s);
    HWND tabs = Tabs(dialog);
    SendMessageA(tabs, TABDLG_SETCOLUMNS, kTabsPerRow, 0);
    SendMessageA(tabs, TABDLG_SETROWS, kTabRows, 0);
    for (int i = 0; s->table[i].templateId; ++i)
        SendMessageA(tabs, TABDLG_SETTITLE, i, reinterpret_cast<LPARAM>(s->table[i].title));
    if (s->dockingOnly) {
        for (int i = 0; i < kPrefPages; ++i)
            SendMessageA(tabs, TABDLG_ENABLEPAGE, i, MAKELPARAM(i == kPrefDockingPage ? 1 : 0, 0));
        SendMessageA(tabs, TABDLG_SETSEL, kPrefDockingPage, 0);
    } else {
        SendMessageA(tabs, TABDLG_SETSEL, 0, 0);
    }
    // Selecting a tab above does not rely on a notice coming back: this posted one makes
    // OnTabNotice show the page once WM_INITDIALOG is over. The focus message is posted after it
    // and so arrives second.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(PREF_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
    PostMessageA(dialog, kFocusTabs, 0, 0);
    // FALSE keeps the system from setting the focus itself.
    return FALSE;
}

// The tab control's notices: a new choice shows its page.
INT_PTR OnTabNotice(HWND dialog, PrefDialogState* s, WPARAM wParam, LPARAM lParam) {
    if (TabDialogNoticeCode(wParam) != TABDLGN_CHANGING) {
        // The page's controls are siblings of the tab control and lie on its area, so it must stay
        // below them in the Z order.
        TabsToBottom(dialog);
        DlgRevealTabPage(dialog, s->current, s->table);
        return ToPage(dialog, s, WM_COMMAND, wParam, lParam);
    }
    const int page = static_cast<int>(SendMessageA(Tabs(dialog), TABDLG_GETSEL, 0, 0));
    if (page < 0 || page >= kPrefPages) return 0;
    // Exchanges the context instead of stacking another: one stays pushed while the dialog is
    // open, and CloseDown pops it.
    if (s->helpStack) {
        POPHELPCONTEXT(s->helpStack);
        PUSHHELPCONTEXT(s->helpStack, kPrefPageRows[page].help);
    }
    if (page != s->current) {
        DlgShowTabPage(0, dialog, s->current, s->table);
        // The old page must be hidden while current still names it; messages go to the new page
        // from here on.
        s->current = static_cast<int16_t>(page);
        DlgShowTabPage(1, dialog, page, s->table);
    }
    TabsToBottom(dialog);
    return 1;
}

// Common end of OK and Cancel. The properties go together with the copy, since one of them points
// into it; the state itself lives until WM_NCDESTROY.
void CloseDown(HWND dialog, PrefDialogState* s, int result) {
    s->copy.reset();
    RemovePropA(dialog, kPrefRecordProp);
    RemovePropA(dialog, kPrefCopyProp);
    if (s->helpStack) POPHELPCONTEXT(s->helpStack);
    DlgFreeTabPages(s->table);
    s->current = -1;
    EndDialog(dialog, result);
}

void OnOk(HWND dialog, PrefDialogState* s) {
    // The page in view has not yet stored its edits, so this must come before the copy is taken
    // over.
    ToPage(dialog, s, TABPAGE_STORE, 0, 0);
    if (s->copy && s->record) *s->record = *s->copy;
    CloseDown(dialog, s, 1);
}

INT_PTR OnCommand(HWND dialog, PrefDialogState* s, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case PREF_TABS:
        return OnTabNotice(dialog, s, wParam, lParam);
    case IDOK:
        OnOk(dialog, s);
        return TRUE;
    // Esc arrives here too, as the dialog manager turns it into IDCANCEL.
    case IDCANCEL:
        CloseDown(dialog, s, 0);
        return TRUE;
    case PREF_HELP: {
        const int page = static_cast<int>(SendMessageA(Tabs(dialog), TABDLG_GETSEL, 0, 0));
        if (s->helpStack && page >= 0 && page < kPrefPages) SHOWHELPCONTEXT(s->helpStack, kPrefPageRows[page].help);
        return ToPage(dialog, s, WM_COMMAND, wParam, lParam);
    }
    default:
        return ToPage(dialog, s, WM_COMMAND, wParam, lParam);
    }
}

}  // namespace

bool PrefDialog(HWND owner, PrefRecord* record, bool docking_only, HANDLE help_stack) {
    PrefDialogArgs args = {record, docking_only, help_stack};
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
    // DialogBoxParamA gives -1 or 0 when the dialog cannot be run, so comparing with 1 leaves true
    // to OK alone.
    return DialogBoxParamA(instance, "PREFERENCES", owner, GETPREFERENCES, reinterpret_cast<LPARAM>(&args)) == 1;
}

extern "C" INT_PTR CALLBACK GETPREFERENCES(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    PrefDialogState* s = PrefStateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, reinterpret_cast<const PrefDialogArgs*>(lParam));
    case WM_NCDESTROY:
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        RemovePropA(dialog, kPrefRecordProp);
        RemovePropA(dialog, kPrefCopyProp);
        // The state is freed here and not in CloseDown, because messages still come in between
        // EndDialog and the window's end.
        delete s;
        return FALSE;
    case kFocusTabs:
        SetFocus(Tabs(dialog));
        return TRUE;
    case WM_COMMAND:
        return s ? OnCommand(dialog, s, wParam, lParam) : FALSE;
    case WM_CTLCOLORSTATIC:
        // Texts, check boxes and radio buttons stand on the page area.
        SetBkColor(reinterpret_cast<HDC>(wParam), kPageGround);
        return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
    default:
        return ToPage(dialog, s, msg, wParam, lParam);
    }
}

}  // namespace timemgr
