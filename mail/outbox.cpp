// MailOutboxWClass: the Outbox window. A table of the kept copies of sent
// items and of the items queued while undocked, its views and sorting,
// deleting, sending the queued items, and the purge of old items at close.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controls/cvnctl_table.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/macro.h"
#include "mail/mailboxes.h"
#include "mail/mailtable.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace zmail {

namespace {

// The window procedure finds the OutboxState of its window and hands messages to small handlers;
// what they leave goes to BoxCommonMessage, then to DefMDIChildProcA. Creation only posts
// kDeferredInit, which starts a timer for the first fill, while a window made minimised waits
// until a restore posts kChildRefresh. A fill shows what the view and filter in the state select,
// but sending everything and purging walk the mailbox with a view of their own. Each walk passes
// the previous key to get the next, so both of these collect their keys first and delete
// afterwards.
constexpr UINT_PTR kFillTimer = 1;
constexpr UINT kFirstFillMs = 200;
constexpr UINT kDeferredInit = 1055;
// SendQueued looks for this text inside a key; a row whose key lacks it is never sent, even when
// selected.
constexpr char kQueuedKeyMark[] = "CVNWIN";

// Made with new in OnCreate and deleted in OnNcDestroy, so it lives as long as its window.
struct OutboxState final : BoxWindow {
    bool fillDeferred = false;  // made minimised: the table fills at the first restore

    void SetView(int view, bool refill) override;
    void ApplyFilter(const ViewFilter& filter) override;
    UINT DeleteSelected(const char* key) override;
    int Source() const override { return 2; }
    std::span<const BoxCommand> Commands() const override;
    std::optional<double> Property(uint32_t property) override;
};

// Callers must allow for null, since messages arrive before creation has attached a state and
// OnNcDestroy clears the window's slot.
OutboxState* State(HWND w) { return BoxStateOf<OutboxState>(w); }

// Only the first name of several is used; an item with no recipients, no list or no name gives an
// empty string.
std::string FirstRecipient(const MailItemHeader* h) {
    return h->recipientCount && h->recipients && h->recipients->name ? std::string(h->recipients->name)
                                                                      : std::string();
}

// OutboxAddItem: the row of one item; with the view check an item outside
// the view is left out. False when the item cannot be read or the table
// refused it.
bool AddItem(OutboxState& s, HMAILBOX mailbox, const char* key, MailItemHeader* h, bool checkView) {
    if (!READ_OUTBOXITEM(mailbox, key, 5, h, MAIL_HEADER_BUFFER, nullptr, 0)) return false;
    // Being outside the view is not a failure, so these two tests answer true without adding a
    // row.
    if (checkView && s.view == kViewUnsent && h->status != MAIL_STATUS_QUEUED) return true;
    if (checkView && s.view == kViewSent && h->status != MAIL_STATUS_SENT) return true;
    return MailTableAddItem(s.table, key, h, FirstRecipient(h).c_str(), h->status) >= 0;
}

// Only adds rows and never empties the table, which is why Refill sends TBL_RESET first.
void Fill(OutboxState& s) {
    ItemBuffers buffers(false);
    if (!buffers.ok()) {
        MailFrameMessageBox(s.frame, IDS_NO_MEMORY, 0);
        return;
    }
    Hourglass hourglass;
    MailFrameSetStatusText(s.frame, IDS_CHECKING_OUTBOX);
    // Keeps the table from repainting for every row. It must be turned on again below, and the
    // InvalidateRect there brings the new rows to the screen.
    SendMessageA(s.table, WM_SETREDRAW, FALSE, 0);
    HMAILBOX mailbox = BoxMailbox(s);
    uint8_t filter[kViewFilterSize];
    WriteViewFilter(s.filter, filter);
    std::string previous;
    // A null key starts the walk. The answer is copied, to at most MAIL_KEY_MAX characters,
    // because it is also the starting point of the next call. AddItem skips its view check since
    // the walk was already given the view.
    while (LPCSTR next = NEXT_OUTBOXITEM(mailbox, previous.empty() ? nullptr : previous.c_str(),
                                         static_cast<UINT>(s.view), filter)) {
        previous.assign(next, strnlen(next, MAIL_KEY_MAX));
        AddItem(s, mailbox, previous.c_str(), buffers.header(), false);
    }
    MailFrameSetStatusText(s.frame, 0);
    SendMessageA(s.table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(s.table, nullptr, TRUE);
}

// The frame has one count pane for its child windows, so an inactive Outbox must not write to it.
void ShowCount(OutboxState& s) {
    if (BoxIsActive(s)) MailShowRowCount(s.frame, s.table);
}

void Refill(OutboxState& s) {
    SendMessageA(s.table, TBL_RESET, 0, 0);
    Fill(s);
    ShowCount(s);
}

// Without refill only the menu check and the title are brought up to date; OnActivate uses this to
// avoid walking the mailbox again.
void OutboxState::SetView(int v, bool refill) {
    view = v;
    if (refill) Refill(*this);
    SendMessageA(frame, kFrameCheckView, 2, OutboxCheckValue(view));
    BoxSetTitle(*this, OutboxTitleIds(view));
}

void OutboxState::ApplyFilter(const ViewFilter& f) {
    if (SameViewFilter(f, filter)) return;
    // Must be stored before Refill, because Fill reads the filter from the state.
    filter = f;
    Refill(*this);
    BoxSetTitle(*this, OutboxTitleIds(view));
}

// Every key of a walk of the Outbox in one view, without a filter.
std::vector<std::string> Keys(HMAILBOX mailbox, UINT view) {
    std::vector<std::string> keys;
    while (LPCSTR next = NEXT_OUTBOXITEM(mailbox, keys.empty() ? nullptr : keys.back().c_str(), view, nullptr))
        keys.emplace_back(next, strnlen(next, MAIL_KEY_MAX));
    return keys;
}

// OutboxSendQueued: every queued item (all) or the selected rows; an item
// is sent only when it is a queued one (its key says so and its status is
// 1). Sent items leave the Outbox and the table.
UINT SendQueued(OutboxState& s, bool all) {
    if (CVNDOCKSTATUS() == -1) return IDS_UNDOCKED_SEND;
    ItemBuffers buffers(true);
    if (!buffers.ok()) return IDS_NO_MEMORY;
    HMAILBOX mailbox = BoxMailbox(s);
    std::vector<std::string> items;
    if (all) {
        items = Keys(mailbox, kViewUnsent);
    } else {
        // The search goes on after the row passed in, so -1 starts at the top and a negative
        // answer ends the loop.
        for (int row = -1; (row = static_cast<int>(SendMessageA(s.table, TBL_GETNEXTSEL, static_cast<WPARAM>(row), 0))) >= 0;)
            items.push_back(MailTableKey(s.table, row));
        if (items.empty()) return IDS_SELECT_FIRST;
    }
    Hourglass hourglass;
    std::vector<std::string> sent;
    for (const std::string& key : items) {
        if (key.empty() || !FINDSTRING(key.c_str(), kQueuedKeyMark)) continue;
        if (!READ_OUTBOXITEM(mailbox, key.c_str(), 5, buffers.header(), MAIL_HEADER_BUFFER, buffers.body(),
                             MAIL_BODY_BUFFER))
            continue;
        // The status comes from the header just read, not from the table row, so the mailbox
        // decides whether the item still waits.
        if (buffers.header()->status != MAIL_STATUS_QUEUED) continue;
        if (SEND_MAILITEM(mailbox, buffers.header(), MAIL_HEADER_BUFFER, buffers.body(), MAIL_BODY_BUFFER, nullptr, 0) !=
            MAIL_OK)
            continue;
        // The hook is optional and runs while the item is still in the Outbox, since deletion
        // waits for the second loop.
        if (Program().afterQueuedSend) Program().afterQueuedSend(key.c_str());
        sent.push_back(key);
    }
    for (const std::string& key : sent) {
        if (!DEL_OUTBOXITEM(mailbox, key.c_str())) continue;
        // The row is looked up by key each time because a deleted row shifts those below it. It
        // may be missing: sending everything ignores the window's view and filter.
        int row = static_cast<int>(SendMessageA(s.table, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>(key.c_str())));
        if (row >= 0) SendMessageA(s.table, TBL_DELETEROW, static_cast<WPARAM>(row), 0);
    }
    return IDS_DONE;
}

// OutboxPurge: items dated before today less the purge age (at least a
// day) leave the Outbox. The whole Outbox is walked in the all-mail view,
// whatever the window shows.
void Purge(OutboxState& s) {
    ItemBuffers buffers(false);
    if (!buffers.ok()) return;
    int age = FrameGetMailPref(s.frame, kPrefPurgeDays);
    if (age < 1) age = 1;
    // With TODAY() at 1000 and an age of 7 the cut-off is 993: an item dated 992 goes, one dated
    // 993 stays. An age of 0 counts as 1 and gives 999, so yesterday's items stay.
    const int32_t cutOff = TODAY() - age;
    Hourglass hourglass;
    MailFrameSetStatusText(s.frame, IDS_PURGING_OUTBOX);
    HMAILBOX mailbox = BoxMailbox(s);
    std::vector<std::string> old;
    for (const std::string& key : Keys(mailbox, kViewAll))
        if (READ_OUTBOXITEM(mailbox, key.c_str(), 5, buffers.header(), MAIL_HEADER_BUFFER, nullptr, 0) &&
            buffers.header()->date < cutOff)
            old.push_back(key);
    for (const std::string& key : old) DEL_OUTBOXITEM(mailbox, key.c_str());
    MailFrameSetStatusText(s.frame, 0);
}

UINT OutboxState::DeleteSelected(const char* key) {
    UINT result = BoxDeleteSelected(*this, key, DEL_OUTBOXITEM);
    // These two results mean nothing was deleted; after the others the rows may have changed, so
    // the count is shown again.
    if (result != IDS_SELECT_FIRST && result != IDS_CANCELLED) ShowCount(*this);
    return result;
}

// The last field is the view a command selects, or -1 for the sort commands.
constexpr BoxCommand kCommands[] = {
    {CMD_SORT_RECIPIENT, 1140, -1}, {CMD_SORT_DATE, 1142, -1},        {CMD_SORT_SUBJECT, 1143, -1},
    {CMD_VIEW_ALL, 1145, kViewAll}, {CMD_VIEW_SENT, 1148, kViewSent}, {CMD_VIEW_UNSENT, 1149, kViewUnsent},
};

std::span<const BoxCommand> OutboxState::Commands() const { return kCommands; }

std::optional<double> OutboxState::Property(uint32_t property) {
    switch (property) {
    case 105: return view;
    // This counts the rows in the table, not the items in the mailbox, so it follows the view and
    // the filter.
    case 108: return static_cast<double>(SendMessageA(table, TBL_GETCOUNT, 0, 0));
    case 109: return static_cast<double>(SendMessageA(table, TBL_GETSORTCOL, 0, 0));
    default: return std::nullopt;
    }
}

LRESULT OnCreate(HWND w) {
    auto* s = new (std::nothrow) OutboxState;
    // Answering -1 to WM_CREATE makes Windows destroy the window, and the creating call returns
    // null.
    if (!s) return -1;
    if (!BoxCreate(w, *s, IDS_COL_RECIPIENTS, kSlotOutboxColumns, CHILDOTABWNDPROC, kPrefOutboxSortColumn)) return -1;
    s->view = OutboxViewOfSetting(FrameGetMailPref(s->frame, kPrefOutboxStartView));
    BoxSetTitle(*s, OutboxTitleIds(s->view));
    s->fillDeferred = IsIconic(w) != 0;
    // Posted rather than called, so that creation finishes before the mailbox is read.
    PostMessageA(w, kDeferredInit, 0, 0);
    return 0;
}

// The first fill, 200 ms after start-up; at once without a timer.
void OnDeferredInit(OutboxState& s) {
    UpdateWindow(s.self);
    if (s.fillDeferred) return;
    if (!Program().system.setTimer(s.self, kFillTimer, kFirstFillMs)) Refill(s);
}

void OnTimer(OutboxState& s, WPARAM id) {
    if (id != kFillTimer) return;
    // A Windows timer repeats until it is killed, and the fill is wanted once.
    Program().system.killTimer(s.self, kFillTimer);
    if (s.fillDeferred) return;
    Fill(s);
    ShowCount(s);
}

void OnWindowPosChanged(OutboxState& s, const WINDOWPOS* pos) {
    int state = BoxWindowPosChanged(s, pos, kPrefOutboxX);
    if (state != 1 && s.fillDeferred) {
        // Cleared before posting, so that later moves and sizes do not ask for another refill.
        s.fillDeferred = false;
        PostMessageA(s.self, kChildRefresh, 0, 0);
    }
}

void OnNcDestroy(HWND w, OutboxState* s) {
    // The slot is cleared before the delete, so that a late message finds null and goes to the
    // default procedure instead of freed memory.
    SetWindowLongPtrA(w, 0, 0);
    delete s;
}

LRESULT OnCommand(OutboxState& s, WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    if (id == kTableId) {
        BoxTableNotice(s, wParam, lParam);
    } else if (id == CMD_SEND) {
        UINT r = SendQueued(s, false);
        // Only a success reaches the macro recorder; any other result is itself the id of the text
        // to show.
        if (r == IDS_DONE) MailRecordCommand(s.frame, 1119);
        else MailFrameMessageBox(s.frame, r, 0);
    } else if (!BoxMenuCommand(s, id)) {
        return DefMDIChildProcA(s.self, WM_COMMAND, wParam, lParam);
    }
    return 0;
}

void OnActivate(OutboxState& s, HWND activated) {
    if (activated == s.self) {
        SendMessageA(s.frame, kFrameAccelerator, 2, 0);
        s.SetView(s.view, false);
        ShowCount(s);
    } else {
        MailFrameSetStatusPane(s.frame, kPaneCount, 0, nullptr);
    }
}

// Kind 2: an item was added to the Outbox (a sent copy or a queued item).
void OnChange(OutboxState& s, const MailChangeNotice* n) {
    if (!n || n->kind != 2) return;
    ItemBuffers buffers(false);
    if (buffers.ok()) AddItem(s, BoxMailbox(s), n->key, buffers.header(), true);
}

void OnEndSession(OutboxState& s, WPARAM ending) {
    // WM_ENDSESSION also arrives with a zero wParam when the session does not end after all;
    // nothing is purged then.
    if (ending && FrameGetMailPref(s.frame, kPrefPurgeOn)) Purge(s);
}

}  // namespace

extern "C" LRESULT CALLBACK CHILDOTABWNDPROC(HWND table, UINT msg, WPARAM wParam, LPARAM lParam) {
    OutboxState* s = State(GetParent(table));
    if (msg == WM_MOUSEMOVE && s) MailFrameSetStatusText(s->frame, 0);
    return s && s->tableProc ? CallWindowProcA(s->tableProc, table, msg, wParam, lParam) : 0;
}

extern "C" LRESULT CALLBACK MAILOUTBOXWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    OutboxState* s = State(w);
    // WM_CREATE is the one message handled without a state, so the cases below may dereference s.
    if (!s && msg != WM_CREATE) return DefMDIChildProcA(w, msg, wParam, lParam);
    LRESULT result = 0;
    switch (msg) {
    case WM_CREATE: return OnCreate(w);
    case WM_DESTROY: BoxDestroy(*s); return 0;
    case WM_NCDESTROY: OnNcDestroy(w, s); return DefMDIChildProcA(w, msg, wParam, lParam);
    case WM_ENDSESSION: OnEndSession(*s, wParam); return 0;
    // Goes on to the default procedure, which produces WM_SIZE and WM_MOVE from this message.
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(*s, reinterpret_cast<const WINDOWPOS*>(lParam)); break;
    case WM_TIMER: OnTimer(*s, wParam); return 0;
    case WM_COMMAND: return OnCommand(*s, wParam, lParam);
    case WM_MDIACTIVATE: OnActivate(*s, reinterpret_cast<HWND>(lParam)); break;
    case kDeferredInit: OnDeferredInit(*s); return 0;
    case kChildDeleteKey: return s->DeleteSelected(reinterpret_cast<const char*>(lParam));
    case kChildType: return kTypeOutbox;
    case kChildRefresh: Refill(*s); return 0;
    case kChildChange: OnChange(*s, reinterpret_cast<const MailChangeNotice*>(lParam)); return 0;
    case kChildSortCommand: return OutboxSortCommand(static_cast<int>(SendMessageA(s->table, TBL_GETSORTCOL, 0, 0)));
    case kChildMacro: BoxMacroRequest(*s, wParam, lParam); return 0;
    case kChildKind: return kKindOutbox;
    case kChildCommand: BoxCommandString(*s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam)); return 0;
    case kChildHelpContext: return HELP_OUTBOX;
    // Closing is never refused here; the question serves as the moment to save the column widths.
    case kChildMayClose: MailSaveColumnWidths(s->table, kSlotOutboxColumns); return 1;
    case kChildSendQueued: SendQueued(*s, true); return 0;
    default:
        if (BoxCommonMessage(*s, msg, wParam, lParam, &result)) return result;
        break;
    }
    return DefMDIChildProcA(w, msg, wParam, lParam);
}

bool OutboxRegister(HINSTANCE instance) {
    return BoxRegister(instance, kOutboxClass, MAILOUTBOXWNDPROC, "MailOutboxIcon");
}

HWND OutboxOpen(HINSTANCE, HWND mdiClient, int x, int y, int width, int height, int state) {
    return MailChildOpen(kOutboxClass, mdiClient, x, y, width, height, state);
}

}  // namespace zmail
