// The preferences dialog "ZmailPreferences": four tabbed pages (General,
// Inbox, Outbox, Docking) built from their templates by TabbedPages, on a
// copy of the settings; Reset puts back what the dialog started with.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/cvnctl_tabdialog.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "mail/tabpages.h"
#include "platform/cvndlg.h"
#include "platform/cvnfile_paths.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

// Runs a settings dialog whose one window carries the controls of a single page at a time.
// MailPreferencesDialog copies the frame's settings, MailRunPreferences registers the page
// procedures and runs the modal dialog, and the dialog procedure hands the messages it does not
// use itself to the current page. A page fills its controls from the record on WM_INITDIALOG and
// writes them back on WM_DESTROY, so the record is complete only once the open page has been left.
// Cancel leaves the record changed as well; the settings stay as they were because the caller then
// drops its copy.
constexpr UINT kFocusTabs = 1062;
constexpr char kPropLow[] = "DlgPropL";
constexpr char kPropHigh[] = "DlgPropH";
constexpr char kPropReset[] = "DlgPropR";
// Index of the Docking page in the order in which MailRunPreferences adds the pages: General is 0,
// so the fourth is 3.
constexpr int kDockingTab = 3;

// What the dialog works on while it runs.
struct PrefDialog {
    // Not owned: the caller's record, changed in place whenever a page is left.
    MailSettings* record = nullptr;
    std::unique_ptr<MailSettings> resetCopy;  // nothing without memory: no Reset
    TabbedPages pages;
    HWND frame = nullptr;
    // May be null; the help contexts are then neither pushed nor popped.
    HANDLE helpStack = nullptr;
    PrefDialog(HINSTANCE instance, HANDLE help) : pages(instance, IDC_PREF_ANCHOR, IDC_PREF_TABS, help) {}
};

// The record of a dialog, from its two properties.
MailSettings* RecordOf(HWND dialog) {
    auto low = reinterpret_cast<uintptr_t>(GetPropA(dialog, kPropLow));
    auto high = reinterpret_cast<uintptr_t>(GetPropA(dialog, kPropHigh));
    // Joins the halves that OnInitDialog stored: 0x123 and 0x45678900 give 0x12345678900. Without
    // the properties the result is null.
    return reinterpret_cast<MailSettings*>((high << 32) | (low & 0xFFFFFFFFu));
}

// Null until OnInitDialog has stored the pointer, which is why the dialog procedure takes it from
// lParam for WM_INITDIALOG.
PrefDialog* DialogOf(HWND dialog) { return reinterpret_cast<PrefDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void SetCheck(HWND d, int id, int16_t value) { CheckDlgButton(d, id, value ? BST_CHECKED : BST_UNCHECKED); }
int16_t Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED ? 1 : 0; }

void SetNumber(HWND d, int id, int value) { SetDlgItemInt(d, id, static_cast<UINT>(value), TRUE); }
// A number typed into an edit control, stored as its absolute value.
int16_t Number(HWND d, int id) {
    char text[16] = "";
    GetDlgItemTextA(d, id, text, sizeof text);
    // "-30" gives 30, and an empty or non-numeric text gives 0. The number fields are limited to
    // four characters, so 9999 is the largest value and fits int16_t.
    return static_cast<int16_t>(std::abs(std::atoi(text)));
}

void SetText(HWND d, int id, const char* text, int limit) {
    // The limit holds for typing only; a text set by the program is not cut by it, so StoreText
    // bounds the text again with its own buffer.
    SendDlgItemMessageA(d, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SetDlgItemTextA(d, id, text);
}
void StoreText(HWND d, MailSettings& r, int index, int id) {
    char text[kTextMax + 1] = "";
    GetDlgItemTextA(d, id, text, sizeof text);
    MailPrefSetText(r, index, text);
}

void FillCombo(HWND d, int id, std::initializer_list<const char*> items, int selected) {
    SendDlgItemMessageA(d, id, CB_RESETCONTENT, 0, 0);
    for (const char* item : items) SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}
int ComboIndex(HWND d, int id) {
    LRESULT i = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
    // With nothing selected the first entry counts, so the result can be used as an index into
    // kFontSizes without a further test.
    return i == CB_ERR ? 0 : static_cast<int>(i);
}

void EnableItems(HWND d, std::initializer_list<int> ids, bool on) {
    for (int id : ids) EnableWindow(GetDlgItem(d, id), on);
}

const char* const kFontSizes[] = {"8", "10", "12", "14"};

// A file or folder dialog for the text of `target`: titled `title`, with
// the help context `help` while it is up, and for a file dialog the mail
// library's filter of the text pairs `filters`.
struct BrowseSpec {
    UINT title;
    int target;
    DWORD help;
    BOOL(WINAPI* dialog)(HWND, FileDialogBlock*);
    std::vector<UINT> filters;
};

bool Browse(HWND d, const BrowseSpec& spec) {
    char path[MAX_PATH] = "";
    GetDlgItemTextA(d, spec.target, path, kTextMax + 1);
    char caption[TextSlots::kTextSize];
    // The caption is copied into a local buffer, so it no longer depends on text slot 1 while the
    // dialog is up.
    lstrcpynA(caption, MailLoadText(spec.title, 1), sizeof caption);
    FileDialogBlock b = {};
    b.title = caption;
    b.path = path;
    b.pathSize = kTextMax + 1;
    b.help = MAIL_DLGHOOK;
    // A folder dialog passes no filters, so b.filters stays null and the release after the dialog
    // is skipped. Four text ids make two pairs.
    if (!spec.filters.empty()) {
        b.typeLabel = MailLoadText(569, 2);
        b.filters = MAKE_FILEFILTER(static_cast<UINT>(spec.filters.size() / 2), spec.filters.data());
        b.flags = CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST;
    }
    PrefDialog* p = DialogOf(d);
    HANDLE help = p ? p->helpStack : nullptr;
    b.helpData = static_cast<DWORD>(reinterpret_cast<uintptr_t>(help));
    if (help) PUSHHELPCONTEXT(help, spec.help);
    BOOL chosen = spec.dialog(d, &b);
    if (help) POPHELPCONTEXT(help);
    if (b.filters) FREE_FILEFILTER();
    // Only the control changes here; the record receives the path when the page is left. A
    // cancelled dialog leaves the old text standing.
    if (chosen) SetDlgItemTextA(d, spec.target, path);
    return chosen != FALSE;
}

// Page 154, General.
INT_PTR GeneralPage(HWND d, UINT msg, WPARAM wParam, LPARAM) {
    // The record is dereferenced before the message is looked at, so a page procedure may run only
    // while both address properties are set on the dialog.
    MailSettings& r = *RecordOf(d);
    switch (msg) {
    case WM_INITDIALOG: {
        SetCheck(d, IDC_SAVE_ON_EXIT, r.saveOnExit);
        // Index 1, "10", stands in for a size that the list lacks: a stored 11 shows as 10, and
        // leaving the page then stores 10.
        int selected = 1;
        for (int i = 0; i < 4; ++i)
            if (std::atoi(kFontSizes[i]) == r.fontSize) selected = i;
        FillCombo(d, IDC_FONT_SIZE, {kFontSizes[0], kFontSizes[1], kFontSizes[2], kFontSizes[3]}, selected);
        SetCheck(d, IDC_FONT_BOLD, r.fontBold);
        SetCheck(d, IDC_ADDRESS_AUTO, r.addressBookAutoInsert);
        SetText(d, IDC_MAIL_DIRECTORY, r.mailDirectory, kTextMax);
        return TRUE;
    }
    // Ends the page, not just the dialog: pages can be left several times in one run, and each
    // time the controls must be read while they still exist.
    case WM_DESTROY:
        MailPrefSet(r, kPrefSaveOnExit, Checked(d, IDC_SAVE_ON_EXIT));
        r.fontSize = static_cast<int16_t>(std::atoi(kFontSizes[ComboIndex(d, IDC_FONT_SIZE)]));
        r.fontBold = Checked(d, IDC_FONT_BOLD);
        MailPrefSet(r, kPrefAddressBookAutoInsert, Checked(d, IDC_ADDRESS_AUTO));
        StoreText(d, r, kPrefMailDirectory, IDC_MAIL_DIRECTORY);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_MAIL_DIR_BROWSE)
            Browse(d, {IDS_FOLDER_PATH, IDC_MAIL_DIRECTORY, IDC_MAIL_DIR_BROWSE, FOLDERDIALOG, {}});
        return TRUE;
    default:
        return FALSE;
    }
}

void EnableChecking(HWND d) {
    // The dependent controls follow the check box on screen, not the record, which is older until
    // the page is left. Disabled controls keep their contents, and these are still stored.
    EnableItems(d, {IDC_CHECK_INTERVAL, IDC_SOUND_ALARM, IDC_FLASH_INBOX, IDC_ALARM_SOUND, IDC_SOUND_BROWSE},
                Checked(d, IDC_CHECKING_ON));
}
void EnableArchive(HWND d) {
    EnableItems(d, {IDC_ARCHIVE_FOLDER, IDC_ARCHIVE_DAYS, IDC_ARCHIVE_BROWSE}, Checked(d, IDC_ARCHIVE_ON));
}

// Page 155, Inbox.
INT_PTR InboxPage(HWND d, UINT msg, WPARAM wParam, LPARAM) {
    MailSettings& r = *RecordOf(d);
    switch (msg) {
    case WM_INITDIALOG:
        SetCheck(d, IDC_CHECKING_ON, r.checkingOn);
        SendDlgItemMessageA(d, IDC_CHECK_INTERVAL, EM_LIMITTEXT, 4, 0);
        SetNumber(d, IDC_CHECK_INTERVAL, r.checkInterval);
        SetCheck(d, IDC_SOUND_ALARM, r.soundAlarm);
        SetCheck(d, IDC_FLASH_INBOX, r.flashInbox);
        SetText(d, IDC_ALARM_SOUND, r.alarmSound, kTextMax);
        // Each text gets a slot number of its own, because all three pointers must stay valid
        // together until the combo box has been filled.
        FillCombo(d, IDC_INBOX_VIEW, {MailLoadText(602, 1), MailLoadText(599, 2), MailLoadText(588, 3)},
                  r.inboxStartView >= 0 && r.inboxStartView <= 2 ? r.inboxStartView : 0);
        SetCheck(d, IDC_ARCHIVE_ON, r.archiveOn);
        SetText(d, IDC_ARCHIVE_FOLDER, r.archiveFolder, kTextMax);
        SendDlgItemMessageA(d, IDC_ARCHIVE_DAYS, EM_LIMITTEXT, 4, 0);
        SetNumber(d, IDC_ARCHIVE_DAYS, r.archiveDays);
        // Must come after the check boxes are set, since both helpers read the state back from the
        // controls.
        EnableChecking(d);
        EnableArchive(d);
        return TRUE;
    case WM_DESTROY:
        MailPrefSet(r, kPrefCheckingOn, Checked(d, IDC_CHECKING_ON));
        MailPrefSet(r, kPrefCheckInterval, Number(d, IDC_CHECK_INTERVAL));
        MailPrefSet(r, kPrefSoundAlarm, Checked(d, IDC_SOUND_ALARM));
        MailPrefSet(r, kPrefFlashInbox, Checked(d, IDC_FLASH_INBOX));
        StoreText(d, r, kPrefAlarmSound, IDC_ALARM_SOUND);
        MailPrefSet(r, kPrefInboxStartView, ComboIndex(d, IDC_INBOX_VIEW));
        MailPrefSet(r, kPrefArchiveOn, Checked(d, IDC_ARCHIVE_ON));
        StoreText(d, r, kPrefArchiveFolder, IDC_ARCHIVE_FOLDER);
        MailPrefSet(r, kPrefArchiveDays, Number(d, IDC_ARCHIVE_DAYS));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CHECKING_ON: EnableChecking(d); break;
        case IDC_ARCHIVE_ON: EnableArchive(d); break;
        case IDC_SOUND_BROWSE: Browse(d, {591, IDC_ALARM_SOUND, IDC_SOUND_BROWSE, FILEDIALOG, {682, 683, 662, 663}}); break;
        default: break;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Page 156, Outbox.
INT_PTR OutboxPage(HWND d, UINT msg, WPARAM, LPARAM) {
    MailSettings& r = *RecordOf(d);
    switch (msg) {
    case WM_INITDIALOG:
        SetCheck(d, IDC_SAVE_COPY, r.saveCopy);
        SetCheck(d, IDC_PURGE_ON, r.purgeOn);
        SendDlgItemMessageA(d, IDC_PURGE_DAYS, EM_LIMITTEXT, 4, 0);
        SetNumber(d, IDC_PURGE_DAYS, r.purgeDays);
        FillCombo(d, IDC_OUTBOX_VIEW, {MailLoadText(602, 1), MailLoadText(601, 2), MailLoadText(600, 3)},
                  r.outboxStartView >= 0 && r.outboxStartView <= 2 ? r.outboxStartView : 0);
        return TRUE;
    case WM_DESTROY:
        MailPrefSet(r, kPrefSaveCopy, Checked(d, IDC_SAVE_COPY));
        MailPrefSet(r, kPrefPurgeOn, Checked(d, IDC_PURGE_ON));
        MailPrefSet(r, kPrefPurgeDays, Number(d, IDC_PURGE_DAYS));
        MailPrefSet(r, kPrefOutboxStartView, ComboIndex(d, IDC_OUTBOX_VIEW));
        return TRUE;
    default:
        return FALSE;
    }
}

void EnableDocking(HWND d) {
    EnableItems(d, {IDC_DOCK_INBOX, IDC_DOCK_OUTBOX, IDC_SEND_ON_DOCK}, Checked(d, IDC_DOCKING_ON));
}

// Page 157, Docking.
INT_PTR DockingPage(HWND d, UINT msg, WPARAM wParam, LPARAM) {
    MailSettings& r = *RecordOf(d);
    switch (msg) {
    case WM_INITDIALOG:
        SetCheck(d, IDC_DOCKING_ON, r.dockingEnabled);
        SetCheck(d, IDC_DOCK_INBOX, r.dockInbox);
        SetCheck(d, IDC_DOCK_OUTBOX, r.dockOutbox);
        SetCheck(d, IDC_SEND_ON_DOCK, r.sendQueuedOnDock);
        EnableDocking(d);
        return TRUE;
    case WM_DESTROY:
        MailPrefSet(r, kPrefDockingEnabled, Checked(d, IDC_DOCKING_ON));
        MailPrefSet(r, kPrefDockInbox, Checked(d, IDC_DOCK_INBOX));
        MailPrefSet(r, kPrefDockOutbox, Checked(d, IDC_DOCK_OUTBOX));
        MailPrefSet(r, kPrefSendQueuedOnDock, Checked(d, IDC_SEND_ON_DOCK));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_DOCKING_ON) EnableDocking(d);
        return TRUE;
    default:
        return FALSE;
    }
}

// Turns the caller's start page into a tab index: 2, 3 and 4 give 1, 2 and 3. Anything else, 0 and
// 1 included, opens General.
int StartTab(int32_t startPage) {
    switch (startPage) {
    case 2: return 1;
    case 3: return 2;
    case 4: return kDockingTab;
    default: return 0;
    }
}

void SwitchTo(HWND d, PrefDialog& p, int page) {
    p.pages.Switch(d, page);
    // Takes the index from the pages rather than from the argument, so the record follows the page
    // that is really open.
    p.record->currentPage = static_cast<int16_t>(p.pages.current());
}

void OnInitDialog(HWND d, PrefDialog& p) {
    // Stored before anything else, because later messages find the dialog's data only through
    // DialogOf.
    SetWindowLongPtrA(d, DWLP_USER, reinterpret_cast<LONG_PTR>(&p));
    CENTRECHILDWINDOW(d);
    auto address = reinterpret_cast<uintptr_t>(p.record);
    SetPropA(d, kPropLow, reinterpret_cast<HANDLE>(address & 0xFFFFFFFFu));
    SetPropA(d, kPropHigh, reinterpret_cast<HANDLE>(address >> 32));
    p.resetCopy.reset(new (std::nothrow) MailSettings(*p.record));
    SetPropA(d, kPropReset, p.resetCopy.get());
    HWND tabs = GetDlgItem(d, IDC_PREF_TABS);
    SendMessageA(tabs, TABDLG_SETCOLUMNS, 2, 0);
    SendMessageA(tabs, TABDLG_SETROWS, 2, 0);
    for (size_t i = 0; i < p.pages.count(); ++i)
        SendMessageA(tabs, TABDLG_SETTITLE, i, reinterpret_cast<LPARAM>(p.pages.page(static_cast<int>(i)).title.c_str()));
    int start = StartTab(p.record->startPage);
    // A caller that asks for a particular page gets that page alone: the other tabs are disabled.
    // With tab 0 nothing is disabled.
    if (start != 0)
        for (size_t i = 0; i < p.pages.count(); ++i)
            SendMessageA(tabs, TABDLG_ENABLEPAGE, i, MAKELPARAM(static_cast<int>(i) == start ? 1 : 0, 1));
    SendMessageA(tabs, TABDLG_SETSEL, static_cast<WPARAM>(start), 0);
    // Opens the first page by the same path as a click on a tab, but only after WM_INITDIALOG has
    // returned. The focus message is posted second, so the focus moves to the tabs once the page
    // is there.
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PREF_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
    PostMessageA(d, kFocusTabs, 0, 0);
}

void OnEnd(HWND d, PrefDialog& p, int result) {
    // The open page is closed first, because its procedure still needs the address properties that
    // are removed two lines below.
    p.pages.End(d);
    p.record->currentPage = -1;
    for (const char* prop : {kPropLow, kPropHigh, kPropReset}) RemovePropA(d, prop);
    EndDialog(d, result);
}

void OnReset(HWND d, PrefDialog& p) {
    // Leaves the open page before the values are put back; otherwise its WM_DESTROY would write
    // the old controls over the restored record.
    SwitchTo(d, p, -1);
    if (p.resetCopy) {
        // The copy also holds the currentPage from the dialog's start, so the present value is
        // kept aside and put back after the assignment.
        int16_t page = p.record->currentPage;
        *p.record = *p.resetCopy;
        p.record->currentPage = page;
    }
    SendDlgItemMessageA(d, IDC_PREF_TABS, TABDLG_SETSEL, 0, 0);
    SwitchTo(d, p, 0);
}

}  // namespace

extern "C" INT_PTR CALLBACK ZMAILPREFDLGPROC(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG find no pointer and are left to the default
    // handling.
    PrefDialog* p = msg == WM_INITDIALOG ? reinterpret_cast<PrefDialog*>(lParam) : DialogOf(d);
    if (!p) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: OnInitDialog(d, *p); return TRUE;
    case kFocusTabs: SetFocus(GetDlgItem(d, IDC_PREF_TABS)); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PREF_TABS:
            if (HIWORD(wParam) == TABDLGN_CHANGING) {
                int page = static_cast<int>(SendDlgItemMessageA(d, IDC_PREF_TABS, TABDLG_GETSEL, 0, 0));
                // -1 means that no tab is selected; the open page then stays.
                if (page != -1) SwitchTo(d, *p, page);
            }
            return TRUE;
        case IDOK: OnEnd(d, *p, 1); return TRUE;
        case IDCANCEL: OnEnd(d, *p, 0); return TRUE;
        case IDC_PREF_RESET: OnReset(d, *p); return TRUE;
        case IDC_PREF_HELP: SHOWHELPCONTEXT(p->helpStack, 0); return TRUE;
        default: break;
        }
        break;
    default:
        break;
    }
    // Whatever the dialog did not use itself, commands of the page's controls included, goes to
    // the open page. Between two pages there is no receiver.
    int current = p->pages.current();
    if (current < 0) return FALSE;
    PageProc proc = p->pages.page(current).proc;
    return proc ? proc(d, msg, wParam, lParam) : FALSE;
}

// MailRunPreferences: 1 OK, 0 Cancel, -1 when the dialog cannot be made.
int MailRunPreferences(HINSTANCE instance, HWND frame, HANDLE helpStack, MailSettings& record) {
    PrefDialog p(instance, helpStack);
    p.record = &record;
    p.frame = frame;
    p.helpStack = helpStack;
    // The order of these calls fixes the tab indexes that StartTab returns, so the two must change
    // together.
    p.pages.Add(IDD_PREF_GENERAL, GeneralPage);
    p.pages.Add(IDD_PREF_INBOX, InboxPage);
    p.pages.Add(IDD_PREF_OUTBOX, OutboxPage);
    p.pages.Add(IDD_PREF_DOCKING, DockingPage);
    // Must precede the dialog, because OnInitDialog copies the titles onto the tabs.
    p.pages.LoadTitles();
    record.currentPage = -1;
    if (helpStack) PUSHHELPCONTEXT(helpStack, HELP_PREFERENCES);
    INT_PTR r = DialogBoxParamA(instance, "ZmailPreferences", frame, ZMAILPREFDLGPROC, reinterpret_cast<LPARAM>(&p));
    if (helpStack) POPHELPCONTEXT(helpStack);
    return static_cast<int>(r);
}

// Returns 1 when the settings were taken over, 0 on Cancel and also when the frame has no state or
// the dialog is already open, and -1 when the dialog could not be made.
int MailPreferencesDialog(HWND frame, int startPage) {
    MailFrameState* s = GetFrameState(frame);
    if (!s || s->prefsOpen) return 0;
    s->prefsOpen = true;
    MailSettings copy = s->settings;
    copy.startPage = startPage;
    int r = MailRunPreferences(Program().instance, frame, s->helpStack, copy);
    // Looked up again because the modal dialog runs a message loop in which the frame may have
    // gone; the earlier pointer is not used after it.
    s = GetFrameState(frame);
    if (!s) return r;
    s->prefsOpen = false;
    if (r == -1) {
        MailFrameMessageBox(frame, IDS_NO_PREFERENCES, 0);
        return r;
    }
    if (r != 1) return r;
    // Compared before the assignment below, after which both sides would be equal.
    bool fontChanged = copy.fontSize != s->settings.fontSize || copy.fontBold != s->settings.fontBold;
    s->settings = copy;
    // PATHADDBACKSLASH: the folder with its trailing backslash, when it fits.
    std::string folder = cvnfile::FixFolder(s->settings.mailDirectory);
    if (folder.size() <= kTextMax) cvnfile::CopyOut(folder, s->settings.mailDirectory, sizeof s->settings.mailDirectory);
    if (fontChanged) {
        HFONT old = s->itemFont;
        s->itemFont = MailQuickFont(s->settings.fontFace, s->settings.fontSize, s->settings.fontBold != 0);
        // Every MDI child receives the new font before the old one is deleted, since WM_SETFONT
        // hands over the handle without passing on its ownership.
        for (HWND c = GetWindow(s->mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(s->itemFont), TRUE);
        if (old) DeleteObject(old);
    }
    return r;
}

}  // namespace zmail
