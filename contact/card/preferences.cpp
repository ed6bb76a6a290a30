// The Preferences dialog and its three pages (preferences.h).
#include "contact/card/preferences.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/logic/preferences_logic.h"
#include "contact/card/preferencesres.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/card/statuspanel.h"
#include "contact/card/tabpages.h"
#include "contact/records/logic/mergepurgedef.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/mergepurge.h"
#include "contact/records/records.h"
#include "controls/cvnctl_tabdialog.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Posted by the dialog to itself, to move the focus once WM_INITDIALOG is over.
constexpr UINT kFocusTabs = WM_USER + 1;
constexpr int kPageCount = 3;
// Indexed by page number, so the order must match the table in InitPages.
constexpr DWORD kPageHelp[kPageCount] = {HELP_PREF_DISPLAY, HELP_PREF_SEARCH, HELP_PREF_DOCKING};

// One opening of the dialog, its lParam.
struct PreferencesDialog {
    HWND frame = nullptr;
    HWND card = nullptr;  // the active card on opening
    int startPage = 0;
    // -1 while no page is shown: before the first tab notice and again once the pages are freed.
    int current = -1;
    TabPageEntry pages[kPageCount + 1];
};

// Null until OnInitDialog has stored the pointer; a dialog gets messages such as WM_SETFONT before
// that.
PreferencesDialog* DialogState(HWND dialog) {
    return reinterpret_cast<PreferencesDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

ContactSettings& Settings() { return Program().settings; }

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// --- display options ----------------------------------------------------------

INT_PTR DisplayPage(HWND dialog, UINT msg, WPARAM, LPARAM) {
    ContactSettings& s = Settings();
    if (msg == WM_INITDIALOG) {
        Check(dialog, IDC_PREF_TOOLBAR, s.toolBar);
        Check(dialog, IDC_PREF_CARDLIST, s.cardList);
        Check(dialog, IDC_PREF_STATUSBAR, s.statusBar);
        // 2 is expanded and 1 concise; any other value shows as none and is stored as 0.
        Check(dialog, s.statusPanel == 2 ? IDC_PREF_PANEL_EXPANDED
                      : s.statusPanel == 1 ? IDC_PREF_PANEL_CONCISE : IDC_PREF_PANEL_NONE, true);
        Check(dialog, s.noteSize ? IDC_PREF_NOTE_FULL : IDC_PREF_NOTE_HALF, true);
        Check(dialog, s.historySize ? IDC_PREF_HISTORY_FULL : IDC_PREF_HISTORY_HALF, true);
        Check(dialog, IDC_PREF_SAVEONEXIT, s.saveOnExit);
    } else if (msg == kTabPageStore) {
        s.toolBar = Checked(dialog, IDC_PREF_TOOLBAR);
        s.cardList = Checked(dialog, IDC_PREF_CARDLIST);
        s.statusBar = Checked(dialog, IDC_PREF_STATUSBAR);
        s.statusPanel = Checked(dialog, IDC_PREF_PANEL_EXPANDED) ? 2 : Checked(dialog, IDC_PREF_PANEL_CONCISE) ? 1 : 0;
        s.noteSize = Checked(dialog, IDC_PREF_NOTE_FULL);
        s.historySize = Checked(dialog, IDC_PREF_HISTORY_FULL);
        s.saveOnExit = Checked(dialog, IDC_PREF_SAVEONEXIT);
    }
    return 0;
}

// --- search options -------------------------------------------------------------

INT_PTR SearchPage(HWND dialog, UINT msg, WPARAM, LPARAM) {
    ContactSettings& s = Settings();
    if (msg == WM_INITDIALOG) {
        Check(dialog, s.showType ? IDC_PREF_SORT_FROM_LIST : IDC_PREF_SORT_ON_CARD, true);
        Check(dialog, IDC_PREF_SHOWLIST, s.showList);
    } else if (msg == kTabPageStore) {
        // The two sort buttons share one setting, so reading the first is enough.
        s.showType = Checked(dialog, IDC_PREF_SORT_FROM_LIST);
        s.showList = Checked(dialog, IDC_PREF_SHOWLIST);
    }
    return 0;
}

// --- docking options ------------------------------------------------------------

void ApplyDockingRules(HWND dialog) {
    DockPageChoices c;
    c.undockSelected = Checked(dialog, IDC_PREF_UNDOCK_SELECTED);
    c.undockMerge = Checked(dialog, IDC_PREF_UNDOCK_MERGE);
    c.dockSelected = Checked(dialog, IDC_PREF_DOCK_SELECTED);
    c.dockChanged = Checked(dialog, IDC_PREF_DOCK_CHANGED);
    const DockPageEnabled e = DockPageRules(c);
    EnableWindow(GetDlgItem(dialog, IDC_PREF_UNDOCK_MERGE), e.undockMerge);
    EnableWindow(GetDlgItem(dialog, IDC_PREF_UNDOCK_CRITERIA), e.undockCriteria);
    EnableWindow(GetDlgItem(dialog, IDC_PREF_UNDOCK_MERGEDEF), e.undockMergeDef);
    EnableWindow(GetDlgItem(dialog, IDC_PREF_DOCK_CRITERIA), e.dockCriteria);
    EnableWindow(GetDlgItem(dialog, IDC_PREF_DOCK_MERGEDEF), e.dockMergeDef);
}

std::string ItemText(HWND dialog, int id) {
    // As large as the shared database setting; the local name is read through the same size.
    char text[sizeof ContactSettings::sharedDb] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Falls back to the name as given when the call fails (0) or the path does not fit, in which case
// the returned value is the size needed and not a length.
std::string FullPathOf(std::string_view name) {
    char full[MAX_PATH] = "";
    const std::string n(name);
    const DWORD got = GetFullPathNameA(n.c_str(), sizeof full, full, nullptr);
    return got && got < sizeof full ? full : n;
}

// Lets the user pick a database and puts its name, in lower case, into the matching edit field.
// The setting itself changes only when the page is stored.
void Browse(HWND dialog, bool shared) {
    PreferencesDialog* d = DialogState(dialog);
    const int edit = shared ? IDC_PREF_SHARED : IDC_PREF_LOCAL;
    char name[MAX_PATH] = "";
    const BOOL picked = shared ? SelDatabaseFile(d->frame, TextLoad(IDS_PREF_SELECT_SHARED), name, HELP_PREF_SELECT_SHARED)
                               : SelLocalDatabaseFile(d->frame, TextLoad(IDS_PREF_SELECT_LOCAL), name, HELP_PREF_SELECT_LOCAL);
    if (!picked) return;
    // Equal length is refused as well, since the setting also has to hold the ending zero.
    if (std::strlen(name) >= sizeof ContactSettings::sharedDb) {
        CVNREFUSEDKEY();  // longer than the setting holds
        return;
    }
    CharLowerA(name);
    SetDlgItemTextA(dialog, edit, name);
    // Runs after the new name is in its field, so both names are read from the dialog. FullPathOf
    // is handed over so that a relative and a full spelling of one file can be matched.
    if (SameDockNames(ItemText(dialog, IDC_PREF_SHARED), ItemText(dialog, IDC_PREF_LOCAL), FullPathOf)) {
        CVNREFUSEDKEY();
        _OOPSOK("%s", TextLoad(IDS_PREF_SAME_DATABASE));
    }
}

// Joins the local data folder and a file name with exactly one backslash added if needed: C:\DATA
// and DOCKING.URS give C:\DATA\DOCKING.URS. An empty folder gives the bare name.
std::string DockingFile(const char* name) {
    char folder[MAX_PATH] = "";
    GETCVNLOCALDATAPATH(folder, sizeof folder);
    FIXPATH(folder, sizeof folder);
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + name;
}

// Edits one docking criteria file through the selection dialog. A file that can't be loaded is no
// error: editing then starts from reset criteria.
void EditCriteria(HWND dialog, HWND card, const std::string& file, UINT title) {
    std::vector<uint8_t> c(SelCriteriaLayout::kMemorySize, 0);
    if (!SelLoadCriteria(c.data(), file.c_str())) {
        // A failed load may have filled part of the block, so it is zeroed before the reset.
        std::fill(c.begin(), c.end(), 0);
        SelResetCriteria(c.data());
    }
    // The flag is worked out again from the contents, so the dialog opens with a state that agrees
    // with the criteria whatever the file said.
    const bool restricts = SelHasRestriction(c.data()) || codec::get<SelCriteriaLayout::Tagged>(c.data()) != 0 ||
                           codec::get<SelCriteriaLayout::UserTagged>(c.data()) != 0;
    codec::put<SelCriteriaLayout::Restricted>(c.data(), restricts ? 1 : 0);
    codec::put<SelCriteriaLayout::ContactsMode>(c.data(), 1);
    constexpr int kDockSelection = 9;  // no sort order, no contact choice
    // Any result but 1 leaves the file as it was.
    if (RecSelRunDialog(dialog, card, TextLoad(title), c.data(), kDockSelection) != 1) return;
    // If the user ended with no restriction, the block is reset, so that unused values do not get
    // into the file.
    if (!SelRestricted(c.data())) SelResetCriteria(c.data());
    if (!SelSaveCriteria(c.data(), file.c_str(), "", false)) _OOPS(TextLoad(IDS_PREF_CANT_WRITE), file.c_str());
}

// Edits one merge/purge definition, starting from the default when the file can't be loaded. The
// file is written only if the editor is left with a true result.
void EditDefinition(HWND dialog, HWND card, const std::string& file, UINT title) {
    MergePurgeDefinition d;
    if (!MergePurgeLoadDefinition(&d, file)) {
        // Starts from a fresh object, so nothing of a partial load survives under the defaults.
        d = MergePurgeDefinition();
        MergePurgeDefaultDefinition(&d);
    }
    // The editor gets a copy of the path it may change; the save below still goes to the docking
    // file.
    std::string name = file;
    if (!MergePurgeEditDefinition(dialog, CardGetDatabase(card), &d, TextLoad(title), &name)) return;
    if (!MergePurgeSaveDefinition(d, file, "", nullptr)) _OOPS(TextLoad(IDS_PREF_CANT_WRITE), file.c_str());
}

// The four edit buttons: a hidden working card on the database the file
// belongs to, then the criteria or the definition editor.
void EditDockingFile(HWND dialog, int id) {
    PreferencesDialog* d = DialogState(dialog);
    struct Button {
        int id;
        bool local;
        bool criteria;
        const char* file;
        UINT title;
    };
    // The local flag says which database the working card opens. Only the docking criteria use the
    // local one; the other three rows use the shared one.
    static const Button kButtons[] = {
        {IDC_PREF_UNDOCK_CRITERIA, false, true, "DOCKING.URS", IDS_PREF_UNDOCK_CRITERIA},
        {IDC_PREF_UNDOCK_MERGEDEF, false, false, "DOCKING.UMP", IDS_PREF_UNDOCK_MERGEDEF},
        {IDC_PREF_DOCK_CRITERIA, true, true, "DOCKING.DRS", IDS_PREF_DOCK_CRITERIA},
        {IDC_PREF_DOCK_MERGEDEF, false, false, "DOCKING.DMP", IDS_PREF_DOCK_MERGEDEF},
    };
    const Button* b = nullptr;
    for (const Button& k : kButtons)
        if (k.id == id) b = &k;
    // DockingPage sends every click it does not know here, so an id outside the table must end
    // before a card is created.
    if (!b) return;
    HWND card = CardCreateWindow(d->frame, true, false, kDefaultPlace, kDefaultPlace);
    if (!card) return;
    // Taken from the edit field, so a name just typed or browsed is used before it is stored as a
    // setting.
    const std::string db = ItemText(dialog, b->local ? IDC_PREF_LOCAL : IDC_PREF_SHARED);
    if (!DbOpenIntoCard(d->frame, card, db.c_str(), kOpenNoChecks, true)) return;  // the card went with the error
    const std::string file = DockingFile(b->file);
    if (b->criteria) EditCriteria(dialog, card, file, b->title);
    else EditDefinition(dialog, card, file, b->title);
    // The card may have gone while the editor ran, hence the test. An MDI child has to be removed
    // through its MDI client, which is its parent.
    if (IsWindow(card)) SendMessageA(GetParent(card), WM_MDIDESTROY, reinterpret_cast<WPARAM>(card), 0);
}

INT_PTR DockingPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    ContactSettings& s = Settings();
    switch (msg) {
    case WM_INITDIALOG: {
        Check(dialog, IDC_PREF_UNDOCK_MERGE, s.undockMerge);
        const int undock = UndockShowsSelected(s.undockAction) ? IDC_PREF_UNDOCK_SELECTED : IDC_PREF_UNDOCK_NOTHING;
        Check(dialog, undock, true);
        SetFocus(GetDlgItem(dialog, undock));
        const DockChoice dock = DockShown(s.dockAction);
        Check(dialog, dock == DockChoice::kSelected ? IDC_PREF_DOCK_SELECTED
                      : dock == DockChoice::kChanged ? IDC_PREF_DOCK_CHANGED : IDC_PREF_DOCK_NOTHING, true);
        // Comes after the buttons are checked, because the rules are worked out from them.
        ApplyDockingRules(dialog);
        CharLowerA(s.sharedDb);
        CharLowerA(s.localDb);
        // One less than the array, leaving room for the ending zero, so a typed name is not cut
        // when it is stored.
        SendDlgItemMessageA(dialog, IDC_PREF_SHARED, EM_LIMITTEXT, sizeof s.sharedDb - 1, 0);
        SendDlgItemMessageA(dialog, IDC_PREF_LOCAL, EM_LIMITTEXT, sizeof s.localDb - 1, 0);
        SetDlgItemTextA(dialog, IDC_PREF_SHARED, s.sharedDb);
        SetDlgItemTextA(dialog, IDC_PREF_LOCAL, s.localDb);
        return 0;
    }
    case kTabPageStore:
        // The actions are stored in their own coding, which UndockShowsSelected and DockShown turn
        // back into buttons when the page is set up.
        s.undockAction = UndockActionStored(Checked(dialog, IDC_PREF_UNDOCK_SELECTED));
        s.undockMerge = Checked(dialog, IDC_PREF_UNDOCK_MERGE);
        s.dockAction = DockActionStored(Checked(dialog, IDC_PREF_DOCK_SELECTED)  ? DockChoice::kSelected
                                        : Checked(dialog, IDC_PREF_DOCK_CHANGED) ? DockChoice::kChanged
                                                                                 : DockChoice::kNothing);
        GetDlgItemTextA(dialog, IDC_PREF_SHARED, s.sharedDb, sizeof s.sharedDb);
        GetDlgItemTextA(dialog, IDC_PREF_LOCAL, s.localDb, sizeof s.localDb);
        return 0;
    case WM_COMMAND:
        // Other notices, such as those an edit field sends while the user types, stop here.
        if (HIWORD(wParam) != BN_CLICKED) return 0;
        switch (LOWORD(wParam)) {
        case IDC_PREF_UNDOCK_NOTHING: case IDC_PREF_UNDOCK_SELECTED: case IDC_PREF_UNDOCK_MERGE:
        case IDC_PREF_DOCK_NOTHING: case IDC_PREF_DOCK_SELECTED: case IDC_PREF_DOCK_CHANGED:
            ApplyDockingRules(dialog);
            break;
        case IDC_PREF_SHARED_BROWSE: Browse(dialog, true); break;
        case IDC_PREF_LOCAL_BROWSE: Browse(dialog, false); break;
        default: EditDockingFile(dialog, LOWORD(wParam)); break;
        }
        return 0;
    default:
        return 0;
    }
}

// --- the dialog -------------------------------------------------------------------

void InitPages(PreferencesDialog& d) {
    struct Page {
        UINT name;
        TabPageProc proc;
        WORD templ;
    };
    const Page pages[kPageCount] = {{IDS_PREF_DISPLAY, DisplayPage, IDD_PREF_DISPLAY},
                                    {IDS_PREF_SEARCH, SearchPage, IDD_PREF_SEARCH},
                                    {IDS_PREF_DOCKING, DockingPage, IDD_PREF_DOCKING}};
    for (int i = 0; i < kPageCount; ++i) {
        // The page entry keeps the string id as decimal text; OnInitDialog turns it back with atoi
        // to load the tab title.
        std::snprintf(d.pages[i].nameId, sizeof d.pages[i].nameId, "%u", pages[i].name);
        d.pages[i].proc = pages[i].proc;
        d.pages[i].templateId = pages[i].templ;
    }
}

BOOL OnInitDialog(HWND dialog, PreferencesDialog* d) {
    CENTRECHILDWINDOW(dialog);
    // Has to be stored before the messages posted below arrive, as the dialog procedure returns
    // early without it.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
    HWND tabs = GetDlgItem(dialog, IDC_PREF_TABS);
    SendMessageA(tabs, TABDLG_SETCOLUMNS, kPageCount, 0);
    SendMessageA(tabs, TABDLG_SETROWS, 1, 0);
    for (int i = 0; i < kPageCount; ++i)
        SendMessageA(tabs, TABDLG_SETTITLE, i,
                     reinterpret_cast<LPARAM>(TextLoad(static_cast<UINT>(std::atoi(d->pages[i].nameId)))));
    // When opened for docking, the other tabs are disabled: the low word of the parameter is 1 for
    // the docking page and 0 for the rest.
    if (d->startPage == kPrefPageDocking)
        for (int i = 0; i < kPageCount; ++i) SendMessageA(tabs, TABDLG_ENABLEPAGE, i, MAKELPARAM(i == kPrefPageDocking, 0));
    SendMessageA(tabs, TABDLG_SETSEL, d->startPage, 0);
    // The first page is brought up by the same notice as a click on a tab. It is posted, so it is
    // handled after WM_INITDIALOG, and with current still -1 the page counts as a change.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PREF_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
    // Posted second, so it is handled after the notice that shows the page.
    PostMessageA(dialog, kFocusTabs, 0, 0);
    return TRUE;
}

// The page controls are siblings of the tab control and lie on top of it; at the bottom of the Z
// order it can't cover them.
void KeepTabsBehind(HWND dialog) {
    SetWindowPos(GetDlgItem(dialog, IDC_PREF_TABS), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void OnTabsNotice(HWND dialog, PreferencesDialog* d, int code) {
    HWND tabs = GetDlgItem(dialog, IDC_PREF_TABS);
    // For any notice but a change, the current page is only brought to view again.
    if (code != TABDLGN_CHANGING) {
        KeepTabsBehind(dialog);
        DlgRevealTabPage(dialog, d->current, d->pages);
        return;
    }
    const int page = static_cast<int>(SendMessageA(tabs, TABDLG_GETSEL, 0, 0));
    if (page < 0 || page >= kPageCount) return;
    HANDLE help = Program().helpStack;
    if (help) {
        // Pop and push replace the top help context, so the stack keeps its depth and the single
        // pop in PreferencesRun still matches its push.
        POPHELPCONTEXT(help);
        PUSHHELPCONTEXT(help, kPageHelp[page]);
    }
    // Choosing the page already shown does not rebuild it. Otherwise the old page is taken down
    // with its own number before current moves on.
    if (page != d->current) {
        DlgShowTabPage(0, dialog, d->current, d->pages);
        d->current = page;
        DlgShowTabPage(1, dialog, page, d->pages);
    }
    KeepTabsBehind(dialog);
}

// EndDialog does not destroy the window at once. Setting current to -1 after the pages are freed
// keeps messages that still arrive from being matched to the old page.
void EndPreferences(HWND dialog, PreferencesDialog* d, INT_PTR result) {
    DlgFreeTabPages(d->pages);
    d->current = -1;
    EndDialog(dialog, result);
}

}  // namespace

// Handles tabs, OK, Cancel and help itself; everything else goes to the current page's procedure,
// which is how the browse and edit buttons reach DockingPage.
extern "C" INT_PTR CALLBACK PREFERENCESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<PreferencesDialog*>(lParam));
    PreferencesDialog* d = DialogState(dialog);
    if (!d) return FALSE;
    TabPageEntry* page = TabPageRow(d->current, d->pages);
    switch (msg) {
    case kFocusTabs:
        SetFocus(GetDlgItem(dialog, IDC_PREF_TABS));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PREF_TABS: OnTabsNotice(dialog, d, HIWORD(wParam)); return TRUE;
        case IDOK:
            // The page on show has to write its controls into the settings before EndPreferences
            // frees it.
            if (page && page->proc) page->proc(dialog, kTabPageStore, 0, 0);
            EndPreferences(dialog, d, IDOK);
            return TRUE;
        case IDCANCEL: EndPreferences(dialog, d, IDCANCEL); return TRUE;
        case IDC_PREF_HELP:
            if (d->current >= 0) SHOWHELPCONTEXT(Program().helpStack, kPageHelp[d->current]);
            return TRUE;
        default: break;
        }
        break;
    default: break;
    }
    return page && page->proc ? page->proc(dialog, msg, wParam, lParam) : FALSE;
}

// Runs the dialog and applies the result. The return value is true only after OK; the startPage
// also decides whether the other tabs can be used.
bool PreferencesRun(HWND frame, int startPage, DWORD helpContext) {
    ContactProgram& p = Program();
    // A full copy, needed because the pages write into the live settings while the dialog is still
    // open.
    const ContactSettings before = p.settings;
    PreferencesDialog d;
    d.frame = frame;
    HWND child = FrameGetActiveChild(frame);
    // Null when the active child is not a plain card.
    d.card = CardIsPlainCard(child) ? child : nullptr;
    d.startPage = startPage;
    InitPages(d);
    if (p.helpStack) PUSHHELPCONTEXT(p.helpStack, helpContext);
    const INT_PTR r = DialogBoxParamA(p.instance, IDD_PREFERENCES, frame, PREFERENCESDLGPROC, reinterpret_cast<LPARAM>(&d));
    if (p.helpStack) POPHELPCONTEXT(p.helpStack);
    // Covers Cancel as well as a dialog that could not be created, for which DialogBoxParam
    // returns -1 or 0.
    if (r != IDOK) {
        p.settings = before;
        return false;
    }
    const ContactSettings& now = p.settings;
    // Compares the display settings from before and after, so the status panel is refreshed and
    // the frame laid out again only where the change calls for it.
    const PreferencesEffects e =
        PreferencesAfterOk({before.toolBar, before.cardList, before.statusBar, before.statusPanel},
                           {now.toolBar, now.cardList, now.statusBar, now.statusPanel});
    if (e.refreshPanel) StatusPanelRefresh(frame, kPanelAll);
    if (e.relayout) FrameRelayout(frame);
    SettingsWriteDocking(frame);
    SearchListSetOn(frame, now.showList != 0);
    return true;
}

void FramePreferences(HWND frame) { PreferencesRun(frame, kPrefPageDisplay, HELP_PREF_DISPLAY); }

// The flag lets one docking dialog run per frame; a second call while it is open returns at once.
void FrameDockingPreferences(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s || s->dockingPreferencesOpen) return;
    s->dockingPreferencesOpen = true;
    PreferencesRun(frame, kPrefPageDocking, HELP_PREF_DOCKING);
    // The state is fetched again because the frame may have been destroyed while the dialog ran
    // its message loop, which would leave the old pointer dangling.
    if ((s = GetFrameState(frame)) != nullptr) s->dockingPreferencesOpen = false;
}

}  // namespace contact
