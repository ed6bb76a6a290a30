// TaskViewProc: the task list view (taskview.h). The sort switch lives in
// the calendar window's block (1 by priority, 0 by completion date), set
// from TaskSortedBy when the view is made and afterwards only by the sort
// commands.
#include "timemgr/views/taskview.h"

#include "common/textload.h"
#include "platform/cvntools.h"
#include "timemgr/automation/service.h"
#include "timemgr/settings/macroevents.h"
#include "platform/cvnmsg.h"
#include "timemgr/items/links_win.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/logic/dayview.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/logic/tasklist.h"
#include "timemgr/views/notes.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/taskcommands.h"
#include "timemgr/views/taskfill.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/todolist.h"
#include "timemgr/views/view.h"
#include "timemgr/views/viewframe.h"

namespace timemgr {

namespace {

constexpr int kTitleText = 2330, kCaption = 2316, kNothingFound = 2320;

// The order comes from taskSort in the block, never from the preferences, so a choice made by a
// sort command holds through every later refill.
void Refill(const ViewContext& c) { TaskFillList(c.b->list, c.calendar, c.b, c.prefs, c.b->taskSort != 0); }

// The common last step once a store operation has changed the calendar: the view's own list is
// reloaded first, then the change is passed on with the calendar's handle.
void Changed(const ViewContext& c) {
    Refill(c);
    ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
}

// The right side of a RECT is exclusive, so client.right - 5 just takes in the panel edge that
// OnPaint draws at W - 6.
void InvalidateTitle(const ViewContext& c) {
    RECT client;
    GetClientRect(c.view, &client);
    RECT r = {5, 5, client.right - 5, 5 + c.b->titleHeight};
    InvalidateRect(c.view, &r, TRUE);
}

// Keeps the block's first date and the list's strip in step; the block is updated even while there
// is no list.
void SetFirstDate(const ViewContext& c, int32_t first) {
    c.b->firstDate = first;
    if (c.b->list) SendMessageA(c.b->list, PLM_SETDATE, 1, first);
}

// Derives the strip's first day from the shown date, where 0 stands for today; without preferences
// the week start is taken as 1. It neither refills nor repaints the title, so callers do both
// after it.
void FromShownDate(const ViewContext& c) {
    SetFirstDate(c, TaskViewFirstDate(c.b->shownDate ? c.b->shownDate : TODAY(), c.prefs ? c.prefs->WorkWeekStart : 1));
}

// The list starts 8 pixels below the title height and leaves 2 pixels free at the right and the
// bottom. A client area of 400 by 300 with a title height of 16 gives a list at (1, 24), 397 wide
// and 274 high. titleHeight must have been measured before.
void Layout(const ViewContext& c) {
    RECT r;
    GetClientRect(c.view, &r);
    const int h = c.b->titleHeight;
    if (c.b->list) MoveWindow(c.b->list, 1, h + 8, r.right - 3, r.bottom - h - 10, TRUE);
}

void OnPaint(const ViewContext& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.view, &ps);
    RECT client;
    GetClientRect(c.view, &client);
    const int W = client.right, H = client.bottom, h = c.b->titleHeight;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    ViewPaintFrame(dc, W, H, h);
    RECT band = {5, 5, W - 6, 5 + h};
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // A nonzero answer picks a personal caption, which takes the place of the panel and its
    // ordinary title; 0 means the shown user has none.
    if (const int caption = DayViewPersonalCaption(c.b->shownUser)) {
        ViewDrawPersonalCaption(dc, band, caption);
    } else {
        DrawRaisedPanel(dc, band.left, band.top, band.right, band.bottom);
        DrawTextA(dc, TextLoad(kTitleText), -1, &band, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The earlier objects go back into the DC before EndPaint releases it; oldFont is null when no
    // title font was selected, and then there is nothing to put back.
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

// Answers 0 when the list does not exist, which is the case before WM_CREATE has made it and after
// WM_DESTROY has cleared it.
LRESULT ToList(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    return c.b->list ? SendMessageA(c.b->list, msg, wParam, lParam) : 0;
}

HGLOBAL Entry(const ViewContext& c, bool* locked) { return ViewSelectedEntry(c.b->list, locked); }

// Serves both the menu command and the list's PLN_INSERT notice. Only a missing right beeps;
// without a calendar nothing is opened. The event is announced in every case, also after a refusal
// or a cancelled editor.
void Insert(const ViewContext& c) {
    if (c.calendar && !RightAllows(CMD_INSERT, FrameUserRights())) MessageBeep(MB_ICONEXCLAMATION);
    else if (c.calendar && TaskInsertItem(ViewItemsOf(c), c.b->shownDate ? c.b->shownDate : TODAY())) Changed(c);
    MacroAnnounceEvent(1100);
}

// Without the right to edit the task opens read-only, as a locked one.
void Edit(const ViewContext& c, HGLOBAL entry, bool locked) {
    // A missing right can add the lock but a granted one never lifts it: an entry the list reports
    // as locked stays read-only for everybody.
    locked = locked || !RightAllows(CMD_EDIT, FrameUserRights());
    if (c.calendar && entry && TaskEditItem(ViewItemsOf(c), entry, locked)) Changed(c);
    MacroAnnounceEvent(1105);
}

// The selected entry when it may be changed: with a calendar, not locked
// and the command within the rights; a macro or an execute string may
// send the command without the menu, so a refusal beeps.
HGLOBAL OwnEntry(const ViewContext& c, UINT command) {
    bool locked = false;
    HGLOBAL entry = Entry(c, &locked);
    // Having no calendar or no selection is no refusal, so it returns without the beep.
    if (!c.calendar || !entry) return nullptr;
    if (!locked && RightAllows(command, FrameUserRights())) return entry;
    MessageBeep(MB_ICONEXCLAMATION);
    return nullptr;
}

// Cancel (158) and Done (160): refilled and told whatever the store did.
void Mark(const ViewContext& c, UINT command, uint16_t flag, uint32_t event) {
    if (HGLOBAL entry = OwnEntry(c, command)) TaskMarkItem(ViewItemsOf(c), entry, flag);
    Changed(c);
    MacroAnnounceEvent(event);
}

// Cut (167) and Copy (168); Cut deletes after the copy.
void Copy(const ViewContext& c, bool cut) {
    if (HGLOBAL entry = OwnEntry(c, cut ? CMD_CUT : CMD_COPY)) {
        // The order of the conditions protects a cut task: it is deleted only after the copy has
        // succeeded. A plain copy stops at the test of cut and so leaves the list as it is.
        if (TaskCopyToClipboard(Planner().frame ? Planner().frame : c.view, entry) && cut &&
            TaskDeleteItem(ViewItemsOf(c), entry))
            Changed(c);
    }
    MacroAnnounceEvent(cut ? 1123 : 1124);
}

// Link (163) and Linked contact (315) of the selected task.
void Link(const ViewContext& c, bool show) {
    LinkedItem item;
    {
        // The record number and flags are copied out inside this block, so the entry is unlocked
        // again before either contact call runs and neither depends on the handle any longer.
        bool locked = false;
        LockedTask t(Entry(c, &locked));
        if (!c.calendar || !t.block()) return;
        // Only making a link is refused for a locked task; showing its linked contact changes
        // nothing and stays possible.
        if (!show && locked) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        item = {c.calendar, t.block()->recordNumber, t.block()->flags};
    }
    // Showing leaves before the refill and the event below, which belong to linking alone.
    if (show) {
        TaskShowLinkedContact(item);
        return;
    }
    TaskLinkContact(c.view, item, c.b->shownUser);
    Changed(c);
    MacroAnnounceEvent(1118);
}

// The dialog has three outcomes: a positive answer selects the record named in the block's
// foundRecord, a negative one reports that nothing was found, and 0 does neither. The event
// follows all three.
void Search(const ViewContext& c) {
    const int found = TaskSearchDescriptionDialog(ViewItemsOf(c));
    if (found > 0) {
        ToList(c, PLM_SELECTRECORD, 0, static_cast<LPARAM>(c.b->foundRecord));
    } else if (found < 0) {
        char caption[80], text[80];
        // Both texts are copied into buffers of their own, so the caption does not depend on what
        // the second TextLoad does with the memory behind the first. A longer text is cut to 79
        // characters and its terminator.
        lstrcpynA(caption, TextLoad(kCaption), sizeof caption);
        lstrcpynA(text, TextLoad(kNothingFound), sizeof text);
        // The text goes through "%s", so a percent sign in it is printed and not read as a format.
        _MESSAGEBOXHELP(c.view, nullptr, 0, 0x801, caption, "%s", text);
    }
    MacroAnnounceEvent(1150);
}

// True means that the command belongs here, not that it succeeded: a refused or cancelled one also
// answers true, and OnCommand then looks no further.
bool OnItemCommand(const ViewContext& c, UINT id) {
    const ItemContext items = ViewItemsOf(c);
    switch (id) {
    case CMD_DELETE_RANGE:
        if (c.calendar && TaskDeleteRangeDialog(items)) {
            Changed(c);
            MacroAnnounceEvent(1107, "d*", {talk::EventValue::Number(0)});
        }
        return true;
    case CMD_REPEATING:
        if (c.calendar && PlannerItems().InsertRepeating(items, c.b->shownDate ? c.b->shownDate : TODAY(),
                                                         c.prefs ? c.prefs->WorkDayStart : 540,
                                                         c.prefs ? c.prefs->DefaultDuration : 60)) {
            // Sends the notification alone; unlike Changed, it does not reload the task list here.
            ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
            MacroAnnounceEvent(1100);
        }
        return true;
    case CMD_DELEGATE:
        // OwnEntry has already beeped if the task is locked or the right is missing; the event is
        // announced even so.
        if (HGLOBAL entry = OwnEntry(c, id); entry && TaskDelegateItem(items, entry)) Changed(c);
        MacroAnnounceEvent(1113);
        return true;
    case CMD_CANCEL_ITEM:
        Mark(c, id, cvnappdb::kFlagCancelled, 1116);
        return true;
    case CMD_DONE:
        Mark(c, id, cvnappdb::kFlagComplete, 1117);
        return true;
    case CMD_LINK:
    case CMD_LINKED_CONTACT:
        Link(c, id == CMD_LINKED_CONTACT);
        return true;
    case CMD_CUT:
    case CMD_COPY:
        Copy(c, id == CMD_CUT);
        return true;
    case CMD_COPY_RANGE:
        if (c.calendar) TaskCopyRangeDialog(items);
        return true;
    case CMD_PASTE:
        if (c.calendar && TaskPasteFromClipboard(items)) Changed(c);
        MacroAnnounceEvent(1125);
        return true;
    case CMD_SEARCH_TEXT:
        if (c.calendar) Search(c);
        return true;
    default:
        return false;
    }
}

// by_priority is 1 or 0, the same switch that Refill passes on and that OnInitMenu turns into
// check marks.
void Sort(const ViewContext& c, int by_priority) {
    c.b->taskSort = static_cast<int16_t>(by_priority);
    Refill(c);
    InvalidateTitle(c);
    MacroAnnounceEvent(by_priority ? 1209 : 1208);
}

void OnListNotice(const ViewContext& c, unsigned code, LPARAM lParam) {
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(lParam);
    if (code == PLN_INSERT) Insert(c);
    // The notice brings only the entry, so its lock is asked of the list; CMD_EDIT gets both at
    // once from the selection.
    if (code == PLN_EDIT) Edit(c, entry, SendMessageA(c.b->list, PLM_GETENTRYSTATE, reinterpret_cast<WPARAM>(entry), 0) != 0);
}

// Item commands are tried first; what remains is the list's notices, the editor, deletion, sorting
// and the date strip. Every path answers 0.
LRESULT OnCommand(const ViewContext& c, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    bool locked = false;
    if (OnItemCommand(c, id)) return 0;
    switch (id) {
    case kListId:
        // In a notice from the list the high word is the notice code and lParam the entry's
        // handle, not the window handle that WM_COMMAND usually carries from a control.
        OnListNotice(c, HIWORD(wParam), lParam);
        return 0;
    case CMD_INSERT:
        Insert(c);
        return 0;
    case CMD_EDIT: {
        HGLOBAL entry = Entry(c, &locked);
        Edit(c, entry, locked);
        return 0;
    }
    case CMD_DELETE:
        if (HGLOBAL entry = OwnEntry(c, id); entry && TaskDeleteItem(ViewItemsOf(c), entry)) Changed(c);
        MacroAnnounceEvent(1106);
        return 0;
    case CMD_TODAY:
    case 1143:
        // Must come before FromShownDate, which works out the strip's first day from it.
        c.b->shownDate = TODAY();
        FromShownDate(c);
        Refill(c);
        InvalidateTitle(c);
        MacroAnnounceEvent(1206);
        return 0;
    case CMD_ANOTHER_DATE: {
        // The answer is used as it comes, so the refill and the event follow even when the date is
        // the same as before.
        c.b->shownDate = ViewAskAnotherDate(c.view, c.b->shownDate);
        FromShownDate(c);
        Refill(c);
        InvalidateTitle(c);
        MacroAnnounceEvent(1207, "d", {talk::EventValue::Number(c.b->shownDate)});
        return 0;
    }
    case CMD_SORT_PRIORITY:
    case 1149:
        Sort(c, 1);
        return 0;
    case CMD_SORT_DATE:
    case 1150:
        Sort(c, 0);
        return 0;
    case CMD_REFRESH:
        // Also after Another user: the title may name the user now shown.
        Refill(c);
        InvalidateTitle(c);
        return 0;
    case CMD_SHOW_DATE:
        // The shown date is only read here, so the sender has to set it in the block beforehand;
        // no event is announced.
        FromShownDate(c);
        Refill(c);
        InvalidateTitle(c);
        return 0;
    case CMD_NAV_BACK:
    case CMD_NAV_FORWARD:
    case CMD_NAV_PAGE_BACK:
    case CMD_NAV_PAGE_FORWARD: {
        // A page is as many days as the strip shows at present. With 14 days the page commands
        // move by -14 and 14, the single steps by -1 and 1; without a list a page is 0 days and
        // the strip stays. shownDate does not move along, so a new task keeps its due date and the
        // next FromShownDate undoes the scrolling.
        const int strip = c.b->list ? static_cast<int>(SendMessageA(c.b->list, PLM_GETDAYCOUNT, 0, 0)) : 0;
        const int by = id == CMD_NAV_BACK ? -1 : id == CMD_NAV_FORWARD ? 1 : id == CMD_NAV_PAGE_BACK ? -strip : strip;
        // The tasks stay the same: the strip is drawn from its new first date.
        SetFirstDate(c, c.b->firstDate + by);
        return 0;
    }
    default:
        return 0;
    }
}

void OnInitMenu(const ViewContext& c, HMENU menu) {
    bool locked = false;
    HGLOBAL entry = Entry(c, &locked);
    // The state common to the planner views is set first, so that the task list's own rules below
    // have the last word.
    ViewPlannerMenuState(c, menu, CMD_VIEW_TASKS, entry, locked);
    auto enable = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    const bool notes = NotesHaveFocus(c.b->notes);
    // The conditions under which OwnEntry hands out an entry, apart from the rights, which are
    // checked when the command arrives.
    const bool own = c.calendar && entry && !locked;
    for (UINT id : {CMD_RESCHEDULE, CMD_ALARM, CMD_SEARCH_FREE}) enable(id, false);
    for (UINT id : {CMD_REPEATING, CMD_TYPES, CMD_DELETE_RANGE, CMD_COPY_RANGE, CMD_SEARCH_TEXT, CMD_SORT_PRIORITY,
                    CMD_SORT_DATE})
        enable(id, c.calendar != 0);
    for (UINT id : {CMD_DELEGATE, CMD_CANCEL_ITEM, CMD_DONE, CMD_LINK}) enable(id, own);
    // While the notes have the focus, Cut, Copy and Paste keep the state that the common call gave
    // them, and the selected task does not count.
    if (!notes) {
        for (UINT id : {CMD_CUT, CMD_COPY}) enable(id, own);
        const PlannerInstanceState& p = Planner();
        // A format number of 0 is skipped before the clipboard is asked; plain text of either kind
        // is enough for Paste.
        const bool usable = (p.taskFormat && IsClipboardFormatAvailable(p.taskFormat)) ||
                            (p.appointFormat && IsClipboardFormatAvailable(p.appointFormat)) ||
                            IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
        enable(CMD_PASTE, c.calendar && usable);
    }
    bool linked = false;
    if (c.calendar && entry) {
        // A locked task counts here too, since looking at its contact changes nothing.
        LockedTask t(entry);
        linked = t.block() && TaskIsItemLinked({c.calendar, t.block()->recordNumber, t.block()->flags});
    }
    enable(CMD_LINKED_CONTACT, linked);
    // The check marks go into the frame's own menu bar, whichever menu is about to open.
    if (HMENU frameMenu = Planner().frame ? GetMenu(Planner().frame) : nullptr) {
        CheckMenuItem(frameMenu, CMD_SORT_PRIORITY, MF_BYCOMMAND | (c.b->taskSort ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(frameMenu, CMD_SORT_DATE, MF_BYCOMMAND | (c.b->taskSort ? MF_UNCHECKED : MF_CHECKED));
    }
}

// The order matters: the title is measured before Layout places the list below it, and the sort
// switch and first date are set before Refill reads the one and the strip shows the other.
LRESULT OnCreate(const ViewContext& c) {
    TodoListRegister(Planner().instance);
    ViewMeasureTitle(c);
    c.b->list = CreateWindowExA(0, kTodoListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, c.view,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Planner().instance, nullptr);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    // The preference runs the other way round from the switch: TaskSortedBy 0, or no preferences,
    // gives 1 (by priority), and any other value gives 0 (by date).
    c.b->taskSort = static_cast<int16_t>(c.prefs && c.prefs->TaskSortedBy != 0 ? 0 : 1);
    FromShownDate(c);
    Refill(c);
    // The view passes the focus straight on to the list in its WM_SETFOCUS.
    SetFocus(c.view);
    SetTimer(c.view, kTwinkleTimer, 1000, nullptr);
    return 0;
}

// Answers 1 only when the task stands in this calendar and the list has been reloaded; a refused
// drop answers 0 and leaves the list alone.
LRESULT OnDrop(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Released on a frame or a calendar window: nothing moves.
    if (lParam == kDropNoList || !c.calendar) return 0;
    const ItemContext items = ViewItemsOf(c);
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(wParam);
    int done = 0;
    switch (msg) {
    case PLN_APPDROPPED: done = TaskMoveFromApp(items, entry); break;
    case PLN_APPDROPCOPY: done = TaskCopyFromApp(items, entry); break;
    case PLN_TASKDROPPED: done = TaskDragMove(items, entry); break;
    case PLN_TASKDROPCOPY: done = TaskDragCopy(items, entry); break;
    default: break;
    }
    if (!done) return 0;
    Changed(c);
    return 1;
}


}  // namespace

// The context is fetched anew for each message. While the window has no block, everything goes to
// the default procedure, so the cases below may use c.b unchecked, but not c.b->list, which can be
// null.
LRESULT TaskViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ViewContext c = ViewContextOf(view);
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        KillTimer(view, kTwinkleTimer);
        if (c.b->list) DestroyWindow(c.b->list);
        // Cleared so that later messages find no list instead of a destroyed window.
        c.b->list = nullptr;
        return 0;
    case WM_SIZE:
        ViewMeasureTitle(c);
        Layout(c);
        return 0;
    case WM_SETFOCUS:
        if (c.b->list) SetFocus(c.b->list);
        return 0;
    case WM_PAINT:
        OnPaint(c);
        return 0;
    case WM_SETFONT:
        ViewMeasureTitle(c);
        Layout(c);
        // The fonts come from the block, not from wParam; the 0 in lParam asks the list for no
        // immediate redraw.
        if (c.b->viewFont) ToList(c, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 0);
        InvalidateRect(view, nullptr, TRUE);
        return 0;
    case WM_COMMAND:
        return OnCommand(c, wParam, lParam);
    case WM_TIMER:
        if (wParam == kTwinkleTimer) ViewTwinkleStep(view);
        return 0;
    case FRM_MACROVALUE:
        MacroAnswerVariable(view);
        return 1;
    case WM_INITMENU:
        OnInitMenu(c, reinterpret_cast<HMENU>(wParam));
        return 0;
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
    case PLM_SETLINECOLOUR:
    case PLM_SETWORKWEEK:
    case PLM_SELECTRECORD:
    case PLM_SETWEEKSTART:
    case PLM_SETWEEKNUMBERS:
    case PLM_SETPASTCOLOUR:
    case PLM_SETCURRENTCOLOUR:
    case PLM_SETFUTURECOLOUR:
        // The list's answer is dropped for these settings, whereas PLM_GETSELITEM below exists for
        // its answer and returns it.
        ToList(c, msg, wParam, lParam);
        return 0;
    case PLM_GETSELITEM:
        return ToList(c, msg, wParam, lParam);
    case PVM_RECONFIGURE:
        ViewConfigureList(view, c.prefs, c.b);
        Refill(c);
        return 0;
    case PVM_REFILL:
        Refill(c);
        return 0;
    case PLN_APPDROPPED:
    case PLN_APPDROPCOPY:
    case PLN_TASKDROPPED:
    case PLN_TASKDROPCOPY:
        return OnDrop(c, msg, wParam, lParam);
    default:
        return DefWindowProcA(view, msg, wParam, lParam);
    }
}

}  // namespace timemgr
