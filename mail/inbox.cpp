// MailInboxWClass: the Inbox window. A table of the items received by the
// signed-in user, its views and sorting, deleting, and the new-mail check
// (mail/logic/newmail.h) with its timer, alarm and background steps.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "controls/cvnctl_table.h"
#include "mail/archive.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/macro.h"
#include "mail/mailboxes.h"
#include "mail/mailtable.h"
#include "mail/program.h"
#include "mail/resource.h"

namespace zmail {

namespace {

constexpr UINT_PTR kCheckTimer = 1;
// A private message above WM_USER that the window posts to itself; its number must stay apart from
// the other messages handled in MAILINBOXWNDPROC.
constexpr UINT kDeferredInit = 1055;

// One per Inbox window, made in OnCreate and deleted on WM_NCDESTROY. The check holds the state of
// the new-mail check and reaches the table, the timer, the alarm and the idle task through the
// CheckHost methods here, so its calls take this object as host together with freshly read
// settings.
struct InboxState final : BoxWindow, CheckHost {
    NewMailCheck check;
    // Counts across all steps of a background fill, so it is reset when a count starts and not in
    // FillTable.
    int newCount = 0;
    // Key of the last item fetched; the next search goes on behind it. Empty means start with the
    // first item.
    std::string resumeKey;

    // Read anew for each timer tick, request and background step, so a changed preference takes
    // effect without telling the check.
    CheckSettings Settings() const {
        CheckSettings s;
        s.checkingOn = FrameGetMailPref(frame, kPrefCheckingOn) != 0;
        s.background = FrameGetMailPref(frame, kPrefCheckBackground) != 0;
        s.interval = FrameGetMailPref(frame, kPrefCheckInterval);
        s.sound = FrameGetMailPref(frame, kPrefSoundAlarm) != 0;
        s.flash = FrameGetMailPref(frame, kPrefFlashInbox) != 0;
        return s;
    }

    // CheckHost.
    void StartCount(bool background) override {
        newCount = 0;
        // A finished fill leaves its last key behind. Without clearing it, the next background
        // check would start at the end of the box. A foreground fill clears the key itself.
        if (background) resumeKey.clear();
    }
    int Fill(bool background) override;
    void ResetTable() override { SendMessageA(table, TBL_RESET, 0, 0); }
    void ShowCount() override;
    bool SetTimer(unsigned ms) override { return Program().system.setTimer(self, kCheckTimer, ms) != 0; }
    void KillTimer() override { Program().system.killTimer(self, kCheckTimer); }
    void Flash() override { Program().system.flashWindow(frame, TRUE); }
    void Beep() override { Program().system.messageBeep(0xFFFFFFFFu); }
    void ExclamationBeep() override { Program().system.messageBeep(MB_ICONEXCLAMATION); }
    bool PlaySound() override {
        // The name lies in the frame's shared preference buffer, so it is used at once and not
        // kept.
        const char* file = FrameGetMailPrefText(frame, kPrefAlarmSound);
        return Program().system.playSound(file ? file : "") != FALSE;
    }
    // The task carries the window handle and not a pointer to this state; InboxBackgroundStep
    // looks the state up again and does nothing when there is none.
    int AddIdleTask() override { return IdleTaskAdd(InboxBackgroundStep, reinterpret_cast<uintptr_t>(self)); }
    void RemoveIdleTask(int slot) override { IdleTaskRemove(slot); }
    void WarnNoTimer() override { MailFrameMessageBox(frame, IDS_NO_TIMER, 0); }

    // BoxWindow.
    void SetView(int view, bool refill) override;
    void ApplyFilter(const ViewFilter& filter) override;
    UINT DeleteSelected(const char* key) override;
    int Source() const override { return 1; }
    std::span<const BoxCommand> Commands() const override;
    std::optional<double> Property(uint32_t property) override;
};

InboxState* State(HWND w) { return BoxStateOf<InboxState>(w); }

std::string SenderName(const MailItemHeader* h) {
    return h->sender && h->sender->name ? std::string(h->sender->name) : std::string();
}

// The count pane belongs to the whole frame, so an Inbox in the background must not overwrite the
// count of the active window. Activation passes force to skip that test.
void ShowCountOf(InboxState& s, bool force) {
    if (force || BoxIsActive(s)) MailShowRowCount(s.frame, s.table);
}

// Undoes the redraw stop and the disabling that FillTable does at its start. A background fill
// touches only the mail pane, leaving the message text the user may be reading.
void FinishFill(InboxState& s, bool background) {
    SendMessageA(s.table, WM_SETREDRAW, TRUE, 0);
    EnableWindow(s.table, TRUE);
    InvalidateRect(s.table, nullptr, TRUE);
    if (background) MailFrameSetStatusValue(s.frame, kPaneMail, kMailPaneIdle);
    else MailFrameSetStatusText(s.frame, 0);
}

// InboxFill: the rows of the Inbox's view; in the background one item per
// call. The new-item count, -1 while a background fill has more to read.
int FillTable(InboxState& s, bool background) {
    ItemBuffers buffers(false);
    if (!buffers.ok()) {
        MailFrameMessageBox(s.frame, IDS_NO_MEMORY, 0);
        return 0;
    }
    std::optional<Hourglass> hourglass;
    if (!background) {
        hourglass.emplace();
        MailFrameSetStatusText(s.frame, IDS_CHECKING_INBOX);
        s.resumeKey.clear();
    } else if (s.resumeKey.empty()) {
        // An empty key marks the first step of a background fill, so the pane is switched to
        // running once and not for each item.
        MailFrameSetStatusValue(s.frame, kPaneMail, kMailPaneRunning);
    }
    SendMessageA(s.table, WM_SETREDRAW, FALSE, 0);
    EnableWindow(s.table, FALSE);
    HMAILBOX mailbox = BoxMailbox(s);
    uint8_t filter[kViewFilterSize];
    WriteViewFilter(s.filter, filter);
    MailItemHeader* h = buffers.header();
    for (;;) {
        // A null key asks for the first item. View and filter are passed with each search, so the
        // rows in the table are those the mailbox selects.
        LPCSTR next = NEXT_INBOXITEM(mailbox, s.resumeKey.empty() ? nullptr : s.resumeKey.c_str(),
                                     static_cast<UINT>(s.view), filter);
        if (!next) break;
        // The length is bounded because a key may fill all MAIL_KEY_MAX characters without a
        // terminator.
        s.resumeKey.assign(next, strnlen(next, MAIL_KEY_MAX));
        const std::string key = s.resumeKey;
        // An item that cannot be read gets no row, but its key is already stored, so the search
        // moves on behind it and does not meet it again. A row the table refuses ends the fill.
        if (READ_INBOXITEM(mailbox, key.c_str(), 5, h, MAIL_HEADER_BUFFER, nullptr, 0)) {
            if (h->status == MAIL_STATUS_NEW) ++s.newCount;
            if (MailTableAddItem(s.table, key.c_str(), h, SenderName(h).c_str(), h->status) < 0) break;
        }
        // Leaves without FinishFill, so the table stays disabled and undrawn between steps. With
        // three items, three calls return -1; the fourth finds no next key, finishes and returns
        // the count.
        if (background) return -1;
    }
    FinishFill(s, background);
    return s.newCount;
}

int InboxState::Fill(bool background) { return FillTable(*this, background); }
void InboxState::ShowCount() { ShowCountOf(*this, false); }

// Fills in the foreground without going through the check, so no alarm follows. The table must be
// emptied first, since FillTable only adds rows.
void Refill(InboxState& s) {
    SendMessageA(s.table, TBL_RESET, 0, 0);
    s.newCount = 0;
    FillTable(s, false);
    ShowCountOf(s, false);
}

void InboxState::SetView(int v, bool refill) {
    view = v;
    // Refills only while no check is under way, as both would write to the same table, key and
    // count. The view, the menu mark and the title change in any case.
    if (refill && check.state() == kCheckIdle) Refill(*this);
    SendMessageA(frame, kFrameCheckView, 1, InboxCheckValue(view));
    BoxSetTitle(*this, InboxTitleIds(view));
}

void InboxState::ApplyFilter(const ViewFilter& f) {
    if (SameViewFilter(f, filter)) return;
    // Stored before the test for a running check, so later searches use the new filter even when
    // the refill is skipped here.
    filter = f;
    if (check.state() != kCheckIdle) return;
    Refill(*this);
    BoxSetTitle(*this, InboxTitleIds(view));
}

UINT InboxState::DeleteSelected(const char* key) {
    UINT result = BoxDeleteSelected(*this, key, DEL_INBOXITEM);
    // These two results mean that nothing was deleted. After any other, failures included, the
    // count is shown again.
    if (result != IDS_SELECT_FIRST && result != IDS_CANCELLED) ShowCountOf(*this, false);
    return result;
}

// The last value is the view a command switches to, or -1 for a sort command.
constexpr BoxCommand kCommands[] = {
    {CMD_SORT_SENDER, 1141, -1},        {CMD_SORT_DATE, 1142, -1},            {CMD_SORT_SUBJECT, 1143, -1},
    {CMD_VIEW_ALL, 1145, kViewAll},     {CMD_VIEW_UNREAD, 1146, kViewUnread}, {CMD_VIEW_READ, 1147, kViewRead},
};

std::span<const BoxCommand> InboxState::Commands() const { return kCommands; }

std::optional<double> InboxState::Property(uint32_t property) {
    switch (property) {
    case 104: return view;
    case 106: return static_cast<double>(SendMessageA(table, TBL_GETCOUNT, 0, 0));
    case 107: return static_cast<double>(SendMessageA(table, TBL_GETSORTCOL, 0, 0));
    // No value, unlike 0, tells the caller that the Inbox does not have this property.
    default: return std::nullopt;
    }
}

LRESULT OnCreate(HWND w) {
    auto* s = new (std::nothrow) InboxState;
    // Returning -1 from WM_CREATE makes the creation of the window fail, so running out of memory
    // here ends in no window.
    if (!s) return -1;
    if (!BoxCreate(w, *s, IDS_COL_SENDER, kSlotInboxColumns, CHILDITABWNDPROC, kPrefInboxSortColumn)) return -1;
    // Posted and not called, so that view, sorting and first check run after the creation has
    // returned.
    PostMessageA(w, kDeferredInit, 0, 0);
    return 0;
}

// Paints the still empty window first, then sets view and sort column without filling. The rows
// come from the refresh posted last, which goes through the check like any later request.
void OnDeferredInit(InboxState& s) {
    UpdateWindow(s.self);
    s.SetView(InboxViewOfSetting(FrameGetMailPref(s.frame, kPrefInboxStartView)), false);
    BoxSortBy(s, ClampSortColumn(FrameGetMailPref(s.frame, kPrefInboxSortColumn)));
    PostMessageA(s.self, kChildRefresh, 0, 0);
}

void OnDestroy(InboxState& s) {
    // The check goes first, while the window, the table and the timer it works with still exist.
    s.check.Stop(s);
    BoxDestroy(s);
}

void OnNcDestroy(HWND w, InboxState* s) {
    // Cleared before the delete, so a message arriving later finds no state and takes the default
    // path.
    SetWindowLongPtrA(w, 0, 0);
    delete s;
}

LRESULT OnCommand(InboxState& s, WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    if (id == kTableId) BoxTableNotice(s, wParam, lParam);
    else if (!BoxMenuCommand(s, id)) return DefMDIChildProcA(s.self, WM_COMMAND, wParam, lParam);
    return 0;
}

// WM_MDIACTIVATE goes to both windows of a switch, with the activated one in lParam. The Inbox
// that gains activation sends its accelerator, menu mark, title and count to the frame; the one
// that loses it gives up the count pane.
void OnActivate(InboxState& s, HWND activated) {
    if (activated == s.self) {
        SendMessageA(s.frame, kFrameAccelerator, 1, 0);
        s.SetView(s.view, false);
        ShowCountOf(s, true);
    } else {
        MailFrameSetStatusPane(s.frame, kPaneCount, 0, nullptr);
    }
}

// Kind 1 with Read: the item was opened; its row shows the opened pictures.
void OnChange(InboxState& s, const MailChangeNotice* n) {
    if (!n || n->kind != 1 || n->command != CMD_READ) return;
    // Rows are found by the item's key. An item the current view or filter leaves out has no row,
    // and there is nothing to repaint.
    int row = static_cast<int>(SendMessageA(s.table, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>(n->key)));
    if (row < 0) return;
    TableCell cells[4] = {};
    cells[0].bitmap = MailRowBitmap(MAIL_STATUS_READ, n->attachmentCount != 0, false);
    cells[0].mask = MailRowBitmap(MAIL_STATUS_READ, n->attachmentCount != 0, true);
    SendMessageA(s.table, TBL_REPLACEROW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(cells));
}

}  // namespace

void InboxBackgroundStep(uintptr_t window) {
    if (InboxState* s = State(reinterpret_cast<HWND>(window))) s->check.BackgroundStep(*s, s->Settings());
}

// Stands in front of the table's own window procedure to clear the status text when the mouse
// moves over the table, then passes each message on to the saved procedure.
extern "C" LRESULT CALLBACK CHILDITABWNDPROC(HWND table, UINT msg, WPARAM wParam, LPARAM lParam) {
    InboxState* s = State(GetParent(table));
    if (msg == WM_MOUSEMOVE && s) MailFrameSetStatusText(s->frame, 0);
    return s && s->tableProc ? CallWindowProcA(s->tableProc, table, msg, wParam, lParam) : 0;
}

extern "C" LRESULT CALLBACK MAILINBOXWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    InboxState* s = State(w);
    // Windows sends some messages before WM_CREATE, and the state is gone after WM_NCDESTROY. All
    // cases below may therefore use s, except WM_CREATE, which makes it.
    if (!s && msg != WM_CREATE) return DefMDIChildProcA(w, msg, wParam, lParam);
    LRESULT result = 0;
    switch (msg) {
    case WM_CREATE: return OnCreate(w);
    case WM_DESTROY: OnDestroy(*s); return 0;
    case WM_NCDESTROY: OnNcDestroy(w, s); return DefMDIChildProcA(w, msg, wParam, lParam);
    // Breaks to the default procedure on purpose: it turns this message into WM_SIZE and WM_MOVE,
    // which the MDI child needs.
    case WM_WINDOWPOSCHANGED: BoxWindowPosChanged(*s, reinterpret_cast<const WINDOWPOS*>(lParam), kPrefInboxX); break;
    case WM_COMMAND: return OnCommand(*s, wParam, lParam);
    case WM_TIMER:
        if (wParam == kCheckTimer) s->check.Tick(*s, s->Settings(), false);
        return 0;
    case WM_MDIACTIVATE: OnActivate(*s, reinterpret_cast<HWND>(lParam)); break;
    case kDeferredInit: OnDeferredInit(*s); return 0;
    case kChildDeleteKey: return s->DeleteSelected(reinterpret_cast<const char*>(lParam));
    case kChildType: return kTypeInbox;
    case kChildRefresh: s->check.RequestNow(*s, s->Settings()); return 0;
    case kChildChange: OnChange(*s, reinterpret_cast<const MailChangeNotice*>(lParam)); return 0;
    case kChildSortCommand: return InboxSortCommand(static_cast<int>(SendMessageA(s->table, TBL_GETSORTCOL, 0, 0)));
    case kChildMacro: BoxMacroRequest(*s, wParam, lParam); return 0;
    case kChildKind: return kKindInbox;
    case kChildCommand: BoxCommandString(*s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam)); return 0;
    case kChildHelpContext: return HELP_INBOX;
    // Column widths are saved here because the table still exists; the Inbox itself does not
    // object to closing.
    case kChildMayClose: MailSaveColumnWidths(s->table, kSlotInboxColumns); return 1;
    case WM_ENDSESSION:
        // wParam is zero when the end of the session was called off, and then nothing is archived.
        if (wParam && FrameGetMailPref(s->frame, kPrefArchiveOn)) {
            UINT result = InboxArchive(s->frame);
            // A password error is not a text id, so it is turned into one before it can be shown.
            // Success, 0 and a cancel stay silent.
            if (result == MAIL_ERR_PASSWORD) result = SendResultText(static_cast<int>(result));
            if (result != IDS_DONE && result != 0 && result != IDS_CANCELLED) MailFrameMessageBox(s->frame, result, 0);
        }
        return 0;
    // Only a background check counts; the other states of the check answer 0.
    case kChildChecking: return s->check.state() == kCheckBackground ? 1 : 0;
    default:
        if (BoxCommonMessage(*s, msg, wParam, lParam, &result)) return result;
        break;
    }
    return DefMDIChildProcA(w, msg, wParam, lParam);
}

bool InboxRegister(HINSTANCE instance) { return BoxRegister(instance, kInboxClass, MAILINBOXWNDPROC, "MailInboxIcon"); }

HWND InboxOpen(HINSTANCE, HWND mdiClient, int x, int y, int width, int height, int state) {
    return MailChildOpen(kInboxClass, mdiClient, x, y, width, height, state);
}

}  // namespace zmail
