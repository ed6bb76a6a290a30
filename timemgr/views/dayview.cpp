// DayViewProc: the daily (kind 5) and weekly (kind 0) view of a calendar
// window: a title band with the navigation buttons over one WeekList
// (dayview.h). The view keeps no state of its own: it works on its
// calendar window's block.
#include "timemgr/views/dayview.h"

#include <algorithm>

#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/fill_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/itemclip.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/logic/dayview.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/notes.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/statusbar.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/view.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

constexpr UINT kTwinkleTimer = 1;
constexpr int kRoseWidth = 18, kRoseHeight = 22;

// What one message works on: the settings, the calendar window's block and
// its calendar.
struct ViewContext {
    HWND view;
    HWND window;
    const PrefRecord* prefs;
    CalendarWindowBlock* b;
    HAPPDB calendar;
};

ViewContext ContextOf(HWND view) {
    HWND window = GetParent(view);
    return {view, window, Planner().prefs.get(), CalBlock(window), CalCalendar(window)};
}

ItemContext ItemsOf(const ViewContext& c) { return {c.view, c.calendar, c.prefs, c.b}; }

bool Daily(const ViewContext& c) { return c.b->viewKind == kViewDaily; }
int Page(const ViewContext& c) { return c.prefs ? ViewDayColumns(*c.prefs) : 7; }
int DayCountOf(const ViewContext& c) { return Daily(c) ? 1 : Page(c); }

int32_t RangeStart(const ViewContext& c) {
    return c.prefs ? ViewRangeStart(c.b->shownDate, c.b->dayCount, *c.prefs) : c.b->shownDate;
}

void Refill(const ViewContext& c) {
    if (!c.b->list) return;
    AppFillList(c.b->list, c.calendar, c.prefs, c.b->shownUser, c.b->signedInUser, static_cast<uint32_t>(c.b->firstDate),
                static_cast<uint16_t>(c.b->dayCount), Daily(c) ? kFillDay : kFillWeek, 1);
}

void Invalidate(const ViewContext& c) { InvalidateRect(c.view, nullptr, TRUE); }

// The side panel and the notes window follow a new date (the notes of the
// day left stored first).
void DateFollowUp(const ViewContext& c) {
    if (c.b->sidePanel) SendMessageA(c.b->sidePanel, WM_COMMAND, CMD_SHOW_DATE, 0);
    CalNotesFollowDate(c.window, c.b);
}

void Changed(const ViewContext& c) {
    Refill(c);
    ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
}

void MeasureTitle(const ViewContext& c) {
    HDC dc = GetDC(c.view);
    HGDIOBJ old = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SIZE s = {};
    GetTextExtentPoint32A(dc, "0", 1, &s);
    if (old) SelectObject(dc, old);
    ReleaseDC(c.view, dc);
    c.b->titleHeight = static_cast<int16_t>(s.cy);
}

void Layout(const ViewContext& c) {
    RECT r;
    GetClientRect(c.view, &r);
    const DayViewPlaces p = DayViewLayoutOf(r.right, r.bottom, c.b->titleHeight);
    if (c.b->list) MoveWindow(c.b->list, p.list.x, p.list.y, p.list.width, p.list.height, TRUE);
    for (int i = 0; i < 4; ++i)
        if (HWND button = GetDlgItem(c.view, CMD_NAV_BACK + i))
            MoveWindow(button, p.buttons[i].x, p.buttons[i].y, p.buttons[i].width, p.buttons[i].height, TRUE);
}

// --- painting ----------------------------------------------------------------------------

void DrawPersonalCaption(HDC dc, RECT r, int caption) {
    DrawRaisedPanel(dc, r.left, r.top, r.right, r.bottom);
    const char* text = DayViewPersonalText(caption);
    SIZE s = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &s);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    PlannerInstanceState& p = Planner();
    p.twinkleX = r.left + (r.right - r.left - s.cx) / 2 - 4;
    p.twinkleY = r.top + 6;
    if (caption == 2) {
        const int x = (r.left + r.right + s.cx) / 2, y = r.top + 1;
        ViewDrawBitmap(dc, x, y, p.bitmaps.roseMask, kRoseWidth, kRoseHeight, SRCAND);
        ViewDrawBitmap(dc, x, y, p.bitmaps.rose, kRoseWidth, kRoseHeight, SRCPAINT);
    }
}

void OnPaint(const ViewContext& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.view, &ps);
    RECT client;
    GetClientRect(c.view, &client);
    const int W = client.right, H = client.bottom, h = c.b->titleHeight;
    const PlannerTools& t = Planner().tools;
    HGDIOBJ oldPen = SelectObject(dc, t.whitePen);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, W, 0);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 0, H - 1);
    SelectObject(dc, t.darkGreyPen);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    LineTo(dc, W - 1, -1);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    LineTo(dc, 0, H - 1);
    HGDIOBJ oldBrush = SelectObject(dc, t.lightGreyBrush);
    DrawSunkenBox(dc, 5, 5, W - 11, h);
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    RECT title = {5 + 2 * h + 4, 5, W - 6 - (2 * h + 4), 5 + h};
    if (const int caption = DayViewPersonalCaption(c.b->shownUser)) {
        DrawPersonalCaption(dc, title, caption);
    } else {
        ViewDrawRangeTitle(dc, title, c.b->firstDate, c.b->dayCount, c.prefs ? c.prefs->WeekStart : 0,
                           c.prefs ? c.prefs->ShowWeekNumbers : 0);
    }
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

void OnTimer(HWND view) {
    PlannerInstanceState& p = Planner();
    if (p.twinkleFrame == 0) SetTimer(view, kTwinkleTimer, 50, nullptr);
    ViewDrawTwinkle(view, p.twinkleX, p.twinkleY, p.twinkleFrame);
    if (++p.twinkleFrame > 6) {
        SetTimer(view, kTwinkleTimer, 10000, nullptr);
        p.twinkleFrame = 0;
    }
}

// --- dates ----------------------------------------------------------------------------------

// A new first date from the range start rules; refilled when it moved.
void Align(const ViewContext& c) {
    const int32_t first = RangeStart(c);
    if (first == c.b->firstDate) return;
    c.b->firstDate = first;
    Refill(c);
    Invalidate(c);
}

void OnToday(const ViewContext& c) {
    c.b->shownDate = TODAY();
    Align(c);
    DateFollowUp(c);
    MacroAnnounceEvent(1206);
}

void OnAnotherDate(const ViewContext& c) {
    int32_t day = c.b->shownDate;
    if (CVNGETDATE(c.view, Planner().helpStack, CMD_ANOTHER_DATE, "", "", &day) && day > 0) c.b->shownDate = day;
    Align(c);
    DateFollowUp(c);
    MacroAnnounceEvent(1207, "d", {talk::EventValue::Number(c.b->firstDate)});
}

bool OnDateStep(const ViewContext& c, unsigned command) {
    const DateStep s = DayViewDateStep(command, {c.b->firstDate, c.b->shownDate}, Page(c));
    if (!s.handled) return false;
    c.b->firstDate = s.range.first;
    c.b->shownDate = s.range.shown;
    Refill(c);
    Invalidate(c);
    DateFollowUp(c);
    MacroAnnounceEvent(s.event);
    return true;
}

// --- searches and range deletes --------------------------------------------------------------

ItemContext SearchItemsOf(const ViewContext& c) { return {c.view, c.calendar, c.prefs, c.b}; }

// Delete range (153): the rights are checked when it runs, also from a
// macro or an execute string.
void OnDeleteRange(const ViewContext& c) {
    if (!c.calendar || !RightAllows(CMD_DELETE, FrameUserRights())) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    if (PlannerItems().DeleteRange(SearchItemsOf(c))) Changed(c);
}

// Search by description (200): the view moves to the day of the appointment
// found and selects it.
void OnSearchText(const ViewContext& c) {
    const uint32_t found = PlannerItems().SearchText(SearchItemsOf(c));
    if (!found) return;
    Align(c);
    DateFollowUp(c);
    if (c.b->list) SendMessageA(c.b->list, PLM_SELECTRECORD, 0, static_cast<LPARAM>(found));
}

// Search for free time (201): the view moves to the day of a gap taken.
void OnFindFree(const ViewContext& c) {
    const int changed = PlannerItems().FindFree(SearchItemsOf(c));
    Align(c);
    DateFollowUp(c);
    if (changed) Changed(c);
}

// --- list notifications and items ----------------------------------------------------------

void OnListNotice(const ViewContext& c, unsigned code, LPARAM lParam) {
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(lParam);
    HWND list = c.b->list;
    switch (code) {
    case PLN_INSERT: {
        const int day = static_cast<int>(SendMessageA(list, PLM_GETSELDAY, 0, 0));
        const int time = static_cast<int>(SendMessageA(list, PLM_GETSELTIME, 0, 0));
        if (c.calendar && PlannerItems().Insert(ItemsOf(c), c.b->firstDate + day, time,
                                                c.prefs ? c.prefs->DefaultDuration : 60))
            Changed(c);
        MacroAnnounceEvent(1100);
        return;
    }
    case PLN_EDIT: {
        const bool locked = SendMessageA(list, PLM_GETENTRYSTATE, reinterpret_cast<WPARAM>(entry), 0) != 0;
        if (c.calendar && PlannerItems().Edit(ItemsOf(c), entry, locked)) Changed(c);
        MacroAnnounceEvent(1105);
        return;
    }
    case PLN_MOVED:
        if (c.calendar && PlannerItems().ChangeTime(ItemsOf(c), entry, c.b->firstDate)) Changed(c);
        else Refill(c);  // refused: the entry goes back to where it was
        return;
    case PLN_HEADERCLICKED:
        c.b->shownDate = c.b->firstDate + static_cast<int>(SendMessageA(list, PLM_GETSELDAY, 0, 0));
        PostMessageA(c.window, WM_COMMAND, Daily(c) ? CMD_VIEW_WEEKLY : CMD_VIEW_DAILY, 0);
        return;
    default:
        return;
    }
}

// The selected entry and whether another user set it.
HGLOBAL Selected(const ViewContext& c, bool* not_own) {
    const LRESULT answer = c.b->list ? SendMessageA(c.b->list, PLM_GETSELITEM, 0, 0) : 0;
    *not_own = PlannerSelectedNotOwn(answer);
    return reinterpret_cast<HGLOBAL>(PlannerSelectedEntry(answer));
}

// Insert (150): over the swept range when there is one, else at the start
// of the working day of the shown date.
void OnInsert(const ViewContext& c) {
    const LRESULT range = c.b->list ? SendMessageA(c.b->list, PLM_GETSELRANGE, 0, 0) : -1;
    const int anchor = static_cast<int16_t>(LOWORD(range)), current = static_cast<int16_t>(HIWORD(range));
    int done = 0;
    if (c.calendar && anchor >= 0 && current >= 0) {
        const int from = std::min(anchor, current), to = std::max(anchor, current);
        const int interval = c.prefs && c.prefs->DayInterval > 0 ? c.prefs->DayInterval : 30;
        done = PlannerItems().Insert(ItemsOf(c), c.b->firstDate, from, to - from + interval);
    } else if (c.calendar) {
        done = PlannerItems().Insert(ItemsOf(c), c.b->shownDate, c.prefs ? c.prefs->WorkDayStart : 540,
                                     c.prefs ? c.prefs->DefaultDuration : 60);
    }
    if (done) Changed(c);
    MacroAnnounceEvent(1100);
}

// Repeating appointment (154): from the shown date at the start of the
// working day; the event only after a success.
void OnInsertRepeating(const ViewContext& c) {
    if (!c.calendar || !PlannerItems().InsertRepeating(ItemsOf(c), c.b->shownDate, c.prefs ? c.prefs->WorkDayStart : 540,
                                                       c.prefs ? c.prefs->DefaultDuration : 60))
        return;
    Changed(c);
    MacroAnnounceEvent(1100);
}

// Edit (151): the selected entry, read-only when another user set it.
void OnEdit(const ViewContext& c) {
    bool notOwn = false;
    HGLOBAL entry = Selected(c, &notOwn);
    if (c.calendar && entry && PlannerItems().Edit(ItemsOf(c), entry, notOwn)) Changed(c);
    MacroAnnounceEvent(1105);
}

// The selected entry when the user may change it with the command. A
// macro or an execute string may send the command without the menu: an
// entry set by another user, or a command the rights refuse, is refused
// here too, with a beep.
HGLOBAL OwnSelected(const ViewContext& c, UINT command) {
    bool notOwn = false;
    HGLOBAL entry = Selected(c, &notOwn);
    if (!c.calendar || !entry) return nullptr;
    if (!notOwn && RightAllows(command, FrameUserRights())) return entry;
    MessageBeep(MB_ICONEXCLAMATION);
    return nullptr;
}

void OnDelete(const ViewContext& c) {
    HGLOBAL entry = OwnSelected(c, CMD_DELETE);
    if (entry && PlannerItems().Delete(ItemsOf(c), entry)) Changed(c);
    MacroAnnounceEvent(1106);
}

// Reschedule (156): refilled and told only when the calendar changed.
void OnReschedule(const ViewContext& c) {
    HGLOBAL entry = OwnSelected(c, CMD_RESCHEDULE);
    if (entry && PlannerItems().Reschedule(ItemsOf(c), entry)) Changed(c);
    MacroAnnounceEvent(1111);
}

// Delegate (157): as Reschedule.
void OnDelegate(const ViewContext& c) {
    HGLOBAL entry = OwnSelected(c, CMD_DELEGATE);
    if (entry && PlannerItems().Delegate(ItemsOf(c), entry)) Changed(c);
    MacroAnnounceEvent(1113);
}

// Set alarm (162): the list is refilled and the change told whatever the
// answer.
void OnAlarm(const ViewContext& c) {
    if (HGLOBAL entry = OwnSelected(c, CMD_ALARM)) PlannerItems().Alarm(ItemsOf(c), entry);
    Changed(c);
    MacroAnnounceEvent(1115);
}

// Cancel (158) and Done (160): the list is refilled and the change told
// whatever the store answered.
void OnMark(const ViewContext& c, UINT command, uint16_t flag, uint32_t event) {
    if (HGLOBAL entry = OwnSelected(c, command)) PlannerItems().Mark(ItemsOf(c), entry, flag);
    Changed(c);
    MacroAnnounceEvent(event);
}

// Cut (167) and Copy (168) of the selected entry; Cut deletes it after
// the copy, refilling only when that succeeded.
void OnCopy(const ViewContext& c, bool cut) {
    bool notOwn = false;
    HGLOBAL entry = Selected(c, &notOwn);
    if (c.calendar && entry && !notOwn && AppCopyToClipboard(Planner().frame, entry) && cut &&
        PlannerItems().Delete(ItemsOf(c), entry))
        Changed(c);
    else if (entry && notOwn) MessageBeep(MB_ICONEXCLAMATION);
    MacroAnnounceEvent(cut ? 1123 : 1124);
}

// Paste (170): the clipboard's appointments, or its text on the shown
// date at the start of the working day for one interval.
void OnPaste(const ViewContext& c) {
    const int interval = c.prefs && c.prefs->DayInterval > 0 ? c.prefs->DayInterval : 30;
    if (c.calendar &&
        PlannerItems().Paste(ItemsOf(c), c.b->shownDate, c.prefs ? c.prefs->WorkDayStart : 540, interval))
        Changed(c);
    MacroAnnounceEvent(1125);
}

// Link (163) and Linked contact (315) on the selected appointment.
void OnLink(const ViewContext& c, bool show) {
    bool notOwn = false;
    LinkedItem item;
    {
        LockedEntry e(Selected(c, &notOwn));
        if (!c.calendar || !e.block()) return;
        item = {c.calendar, e.block()->recordNumber, e.block()->flags};
    }
    if (show) {
        AppShowLinkedContact(item);
        return;
    }
    AppLinkContact(c.view, item, c.b->shownUser);
    Changed(c);
}

LRESULT OnDrop(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Released on a frame or a calendar window: nothing moves.
    if (lParam == kDropNoList || !c.calendar) return 0;
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(wParam);
    int done = 0;
    if (msg == PLN_APPDROPPED) done = PlannerItems().DragMove(ItemsOf(c), entry, c.b->firstDate);
    else if (msg == PLN_APPDROPCOPY) done = PlannerItems().DragCopy(ItemsOf(c), entry, c.b->firstDate);
    else done = AppFromTask(ItemsOf(c), entry, c.b->firstDate, c.b->shownDate, msg == PLN_TASKDROPPED);
    if (!done) return 0;
    Changed(c);
    return 1;
}

// --- keys and menus -----------------------------------------------------------------------------

void OnKeyDown(HWND view, WPARAM key) {
    // The Ctrl key's state at this press, never one remembered from another window.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (key == VK_LEFT) SendMessageA(view, WM_COMMAND, ctrl ? CMD_NAV_PAGE_BACK : CMD_NAV_BACK, 0);
    if (key == VK_RIGHT) SendMessageA(view, WM_COMMAND, ctrl ? CMD_NAV_PAGE_FORWARD : CMD_NAV_FORWARD, 0);
}

void OnInitMenu(const ViewContext& c, HMENU menu) {
    HMENU frameMenu = Planner().frame ? GetMenu(Planner().frame) : nullptr;
    if (frameMenu)
        for (UINT id = CMD_VIEW_DAILY; id <= CMD_VIEW_PEOPLE; ++id)
            CheckMenuItem(frameMenu, id, MF_BYCOMMAND | (id == (Daily(c) ? CMD_VIEW_DAILY : CMD_VIEW_WEEKLY)
                                                              ? MF_CHECKED
                                                              : MF_UNCHECKED));
    for (UINT id : {CMD_SELECT_USERS, CMD_SORT_PRIORITY, CMD_SORT_DATE}) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    for (UINT id : {CMD_TODAY, CMD_ANOTHER_DATE}) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
    bool notOwn = false;
    HGLOBAL entry = Selected(c, &notOwn);
    const UINT own = c.calendar && entry && !notOwn ? MF_ENABLED : MF_GRAYED;
    for (UINT id : {CMD_DELETE, CMD_RESCHEDULE, CMD_DELEGATE, CMD_ALARM, CMD_CANCEL_ITEM, CMD_DONE})
        EnableMenuItem(menu, id, MF_BYCOMMAND | own);
    // The notes window's edit keeps the clipboard commands while it has the focus.
    if (!NotesHaveFocus(c.b->notes)) {
        for (UINT id : {CMD_CUT, CMD_COPY}) EnableMenuItem(menu, id, MF_BYCOMMAND | own);
        const UINT appoint = Planner().appointFormat;
        const bool usable = (appoint && IsClipboardFormatAvailable(appoint)) || IsClipboardFormatAvailable(CF_TEXT) ||
                            IsClipboardFormatAvailable(CF_OEMTEXT);
        EnableMenuItem(menu, CMD_PASTE, MF_BYCOMMAND | (c.calendar && usable ? MF_ENABLED : MF_GRAYED));
    }
    const uint16_t rights = FrameUserRights();
    EnableMenuItem(menu, CMD_INSERT, MF_BYCOMMAND | (c.calendar && RightAllows(CMD_INSERT, rights) ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, CMD_REPEATING, MF_BYCOMMAND | (c.calendar ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, CMD_EDIT,
                   MF_BYCOMMAND | (c.calendar && entry && RightAllows(CMD_EDIT, rights) ? MF_ENABLED : MF_GRAYED));
    const bool links = c.calendar && entry && Items().linkStore;
    EnableMenuItem(menu, CMD_LINK, MF_BYCOMMAND | (links && RightAllows(CMD_LINK, rights) ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, CMD_LINKED_CONTACT, MF_BYCOMMAND | (links ? MF_ENABLED : MF_GRAYED));
}

LRESULT OnCommand(const ViewContext& c, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == kListId) {
        OnListNotice(c, HIWORD(wParam), lParam);
        return 0;
    }
    if (OnDateStep(c, id)) return 0;
    switch (id) {
    case CMD_TODAY:
    case 1143:
        OnToday(c);
        return 0;
    case CMD_ANOTHER_DATE:
        OnAnotherDate(c);
        return 0;
    case CMD_REFRESH:
        Refill(c);
        Invalidate(c);
        return 0;
    case CMD_SHOW_DATE:
        if (c.b->shownDate != c.b->firstDate) {
            c.b->firstDate = c.b->shownDate;
            Refill(c);
            Invalidate(c);
        }
        return 0;
    case CMD_DELETE_RANGE:
        OnDeleteRange(c);
        return 0;
    case CMD_SEARCH_TEXT:
        OnSearchText(c);
        return 0;
    case CMD_SEARCH_FREE:
        OnFindFree(c);
        return 0;
    case CMD_INSERT:
        OnInsert(c);
        return 0;
    case CMD_EDIT:
        OnEdit(c);
        return 0;
    case CMD_REPEATING:
        OnInsertRepeating(c);
        return 0;
    case CMD_RESCHEDULE:
        OnReschedule(c);
        return 0;
    case CMD_DELEGATE:
        OnDelegate(c);
        return 0;
    case CMD_ALARM:
        OnAlarm(c);
        return 0;
    case CMD_CANCEL_ITEM:
        OnMark(c, id, cvnappdb::kFlagCancelled, 1116);
        return 0;
    case CMD_CUT:
    case CMD_COPY:
        OnCopy(c, id == CMD_CUT);
        return 0;
    case CMD_PASTE:
        OnPaste(c);
        return 0;
    case CMD_DONE:
        OnMark(c, id, cvnappdb::kFlagComplete, 1117);
        return 0;
    case CMD_DELETE:
        OnDelete(c);
        return 0;
    case CMD_LINK:
    case CMD_LINKED_CONTACT:
        OnLink(c, id == CMD_LINKED_CONTACT);
        return 0;
    default:
        return 0;
    }
}

LRESULT OnCreate(const ViewContext& c) {
    WeekListRegister(Planner().instance);
    MeasureTitle(c);
    c.b->list = CreateWindowExA(0, kWeekListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, c.view,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Planner().instance, nullptr);
    for (int i = 0; i < 4; ++i)
        CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, c.view,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(CMD_NAV_BACK + i)), Planner().instance, nullptr);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    c.b->dayCount = static_cast<int16_t>(DayCountOf(c));
    c.b->firstDate = RangeStart(c);
    Refill(c);
    SetFocus(c.view);
    SetTimer(c.view, kTwinkleTimer, 1000, nullptr);
    return 0;
}

void OnReconfigure(const ViewContext& c) {
    MeasureTitle(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    c.b->dayCount = static_cast<int16_t>(DayCountOf(c));
    Refill(c);
}

LRESULT ToList(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    return c.b->list ? SendMessageA(c.b->list, msg, wParam, lParam) : 0;
}

}  // namespace

void ViewDrawRangeTitle(HDC dc, const RECT& r, int32_t first, int count, int week_start, int show_week_numbers) {
    DrawRaisedPanel(dc, r.left, r.top, r.right, r.bottom);
    const std::string title = ViewFormatRangeTitle(dc, first, count, r.right - r.left, week_start, show_week_numbers);
    RECT box = r;
    DrawTextA(dc, title.c_str(), -1, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void ViewDrawTwinkle(HWND window, int x, int y, int frame) {
    HDC dc = GetDC(window);
    for (const TwinklePixel& p : DayViewTwinkle(x, y, frame)) SetPixel(dc, p.x, p.y, p.white ? 0xFFFFFF : 0xC0C0C0);
    ReleaseDC(window, dc);
}

LRESULT DayViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ViewContext c = ContextOf(view);
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        KillTimer(view, kTwinkleTimer);
        if (c.b->list) DestroyWindow(c.b->list);
        c.b->list = nullptr;
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        Layout(c);
        Invalidate(c);
        return 0;
    case WM_SETFOCUS:
        if (c.b->list) SetFocus(c.b->list);
        return 0;
    case WM_PAINT:
        OnPaint(c);
        return 0;
    case WM_DRAWITEM:
        ViewDrawNavButton(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SETFONT:
        MeasureTitle(c);
        Layout(c);
        if (c.b->viewFont) ToList(c, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 1);
        Invalidate(c);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(view, wParam);
        return 0;
    case WM_KEYUP:
        return 0;
    case WM_COMMAND:
        return OnCommand(c, wParam, lParam);
    case WM_TIMER:
        if (wParam == kTwinkleTimer) OnTimer(view);
        return 0;
    case WM_INITMENU:
        OnInitMenu(c, reinterpret_cast<HMENU>(wParam));
        return 0;
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
    case PLM_SETLINECOLOUR:
    case PLM_SETWORKWEEK:
    case PLM_SETINTERVAL:
    case PLM_SETWORKHOURS:
    case PLM_SETSIESTA:
    case PLM_GETSELITEM:
        return ToList(c, msg, wParam, lParam);
    case PLM_SETDAYCOLUMNS:
        ToList(c, msg, wParam, 0);
        c.b->firstDate = RangeStart(c);
        MeasureTitle(c);
        Refill(c);
        Invalidate(c);
        return 0;
    case PLM_SELECTRECORD:
        return ToList(c, msg, 0, lParam);
    case PVM_RECONFIGURE:
        OnReconfigure(c);
        return 0;
    case PVM_REFILL:
        Refill(c);
        return 0;
    case PLN_APPDROPPED:
    case PLN_APPDROPCOPY:
    case PLN_TASKDROPPED:
    case PLN_TASKDROPCOPY:
        return OnDrop(c, msg, wParam, lParam);
    case PLN_SHOWDATE:
        FrameShowDatePane(Planner().statusBar, static_cast<int32_t>(lParam), c.prefs ? c.prefs->WeekStart : 0,
                          c.prefs ? c.prefs->ShowWeekNumbers : 0);
        return 0;
    default:
        return DefWindowProcA(view, msg, wParam, lParam);
    }
}

}  // namespace timemgr
