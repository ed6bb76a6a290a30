// DayViewProc: the daily (kind 5) and weekly (kind 0) view of a calendar
// window: a title band with the navigation buttons over one WeekList
// (dayview.h). The view keeps no state of its own: it works on its
// calendar window's block.
#include "timemgr/views/dayview.h"

#include <algorithm>

#include "platform/cvntools.h"
#include "timemgr/automation/service.h"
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
#include "timemgr/views/viewentry.h"
#include "timemgr/views/viewframe.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

// Any kind other than kViewDaily counts as weekly throughout this view.
bool Daily(const ViewContext& c) { return c.b->viewKind == kViewDaily; }
// The weekly column count, 7 when there are no preferences. OnDateStep uses it as the page size in
// the daily view too, where only one day is shown.
int Page(const ViewContext& c) { return c.prefs ? ViewDayColumns(*c.prefs) : 7; }
// The value for the block's dayCount. OnCreate and OnReconfigure store it there, and the other
// functions read the stored copy.
int DayCountOf(const ViewContext& c) { return Daily(c) ? 1 : Page(c); }

// Reads shownDate and dayCount from the block, so both must be current before the call. Without
// preferences the range simply starts at the shown date.
int32_t RangeStart(const ViewContext& c) {
    return c.prefs ? ViewRangeStart(c.b->shownDate, c.b->dayCount, *c.prefs) : c.b->shownDate;
}

// Loads the days from firstDate on, dayCount of them, so a caller changes those two fields first.
// Nothing happens once WM_DESTROY has cleared the list. The title band is not touched; it needs
// Invalidate.
void Refill(const ViewContext& c) {
    if (!c.b->list) return;
    AppFillList(c.b->list, c.calendar, c.prefs, c.b->shownUser, c.b->signedInUser, static_cast<uint32_t>(c.b->firstDate),
                static_cast<uint16_t>(c.b->dayCount), Daily(c) ? kFillDay : kFillWeek, 1);
}

// The title is painted from firstDate and dayCount, so a change of range needs this as well as
// Refill.
void Invalidate(const ViewContext& c) { InvalidateRect(c.view, nullptr, TRUE); }

// The side panel and the notes window follow a new date (the notes of the
// day left stored first).
void DateFollowUp(const ViewContext& c) {
    // The message carries no date, so the new one must already be in the block's shownDate.
    if (c.b->sidePanel) SendMessageA(c.b->sidePanel, WM_COMMAND, CMD_SHOW_DATE, 0);
    CalNotesFollowDate(c.window, c.b);
}

// Called after an operation has changed items: this view's own list is refilled first, then the
// change is announced with the calendar's handle.
void Changed(const ViewContext& c) {
    Refill(c);
    ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
}

// Places follow from the client size and the block's titleHeight, so ViewMeasureTitle has to run
// first when the font may have changed. Children that do not exist yet are skipped.
void Layout(const ViewContext& c) {
    RECT r;
    GetClientRect(c.view, &r);
    const DayViewPlaces p = DayViewLayoutOf(r.right, r.bottom, c.b->titleHeight);
    if (c.b->list) MoveWindow(c.b->list, p.list.x, p.list.y, p.list.width, p.list.height, TRUE);
    // The four buttons have consecutive ids from CMD_NAV_BACK, in the same order as the places.
    for (int i = 0; i < 4; ++i)
        if (HWND button = GetDlgItem(c.view, CMD_NAV_BACK + i))
            MoveWindow(button, p.buttons[i].x, p.buttons[i].y, p.buttons[i].width, p.buttons[i].height, TRUE);
}

// --- painting ----------------------------------------------------------------------------

void OnPaint(const ViewContext& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.view, &ps);
    RECT client;
    GetClientRect(c.view, &client);
    // The band is as high as the measured title; the list below it paints itself.
    const int W = client.right, H = client.bottom, h = c.b->titleHeight;
    const PlannerTools& t = Planner().tools;
    // The first pen, brush and font replaced are kept for the end, because the drawing helpers
    // select their own tools and do not put the old ones back.
    HGDIOBJ oldPen = SelectObject(dc, t.whitePen);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, W, 0);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 0, H - 1);
    SelectObject(dc, t.darkGreyPen);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    // LineTo leaves out its end point, so the line runs to -1 to colour the pixel in row 0 as
    // well.
    LineTo(dc, W - 1, -1);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    LineTo(dc, 0, H - 1);
    HGDIOBJ oldBrush = SelectObject(dc, t.lightGreyBrush);
    // The box is drawn around its inner area, up to two pixels further out. With W = 400 its outer
    // edges fall at x = 3 and x = 396, three pixels from either side of the view.
    DrawSunkenBox(dc, 5, 5, W - 11, h);
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // Leaves 2 * h + 4 pixels free at each end of the band. With W = 400 and h = 20 the title runs
    // from x = 49 to x = 350.
    RECT title = {5 + 2 * h + 4, 5, W - 6 - (2 * h + 4), 5 + h};
    // A nonzero caption for the shown user takes the place of the date range.
    if (const int caption = DayViewPersonalCaption(c.b->shownUser)) {
        ViewDrawPersonalCaption(dc, title, caption);
    } else {
        ViewDrawRangeTitle(dc, title, c.b->firstDate, c.b->dayCount, c.prefs ? c.prefs->WeekStart : 0,
                           c.prefs ? c.prefs->ShowWeekNumbers : 0);
    }
    // Null when the block has no title font, in which case no font was selected and none needs
    // restoring.
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

// --- dates ----------------------------------------------------------------------------------

// A new first date from the range start rules; refilled when it moved.
void Align(const ViewContext& c) {
    // Set shownDate before calling. When the range start stays the same, nothing is refilled or
    // repainted, even though shownDate may have moved within the range; callers therefore run
    // DateFollowUp themselves.
    const int32_t first = RangeStart(c);
    if (first == c.b->firstDate) return;
    c.b->firstDate = first;
    Refill(c);
    Invalidate(c);
}

// The date goes into the block first, because Align and DateFollowUp both read it from there.
void OnToday(const ViewContext& c) {
    c.b->shownDate = TODAY();
    Align(c);
    DateFollowUp(c);
    MacroAnnounceEvent(1206);
}

void OnAnotherDate(const ViewContext& c) {
    c.b->shownDate = ViewAskAnotherDate(c.view, c.b->shownDate);
    Align(c);
    DateFollowUp(c);
    // The event reports the first date of the aligned range, which can differ from the date
    // chosen.
    MacroAnnounceEvent(1207, "d", {talk::EventValue::Number(c.b->firstDate)});
}

// Returns whether the command was a date step, so that OnCommand stops there. A refused step also
// counts as handled.
bool OnDateStep(const ViewContext& c, unsigned command) {
    const DateStep s = DayViewDateStep(command, {c.b->firstDate, c.b->shownDate}, Page(c));
    if (!s.handled) return false;
    // Both the whole range of dayCount days and the shown day must be allowed. The check comes
    // before any assignment, so a refused step leaves the block, the list and the panels as they
    // were and announces no event.
    if (!ViewDaysAllowed(s.range.first, c.b->dayCount) || !ViewDaysAllowed(s.range.shown)) {
        MessageBeep(MB_OK);  // the first or last day the dates know
        return true;
    }
    // Both dates come from the step itself; RangeStart is not asked again, so the range moves by
    // exactly the step.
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

// Delete range (153): the days of the swept range when there is one,
// else every day before the shown date; the rights are checked when it
// runs, also from a macro or an execute string.
void OnDeleteRange(const ViewContext& c) {
    // The answer packs two minute positions, counted from midnight of firstDate. The -1 used
    // without a list gives -1 in both halves, which reads as no swept range.
    const LRESULT range = c.b->list ? SendMessageA(c.b->list, PLM_GETSELRANGE, 0, 0) : -1;
    const int anchor = static_cast<int16_t>(LOWORD(range)), current = static_cast<int16_t>(HIWORD(range));
    if (anchor >= 0 && current >= 0) {
        // A day has 1440 minutes, so the division gives the column. A sweep from 3000 back to 1500
        // covers columns 1 to 2, whichever end it started from.
        const int32_t from = c.b->firstDate + std::min(anchor, current) / 1440;
        const int32_t to = c.b->firstDate + std::max(anchor, current) / 1440;
        if (ViewDeleteRange(c, from, to)) Changed(c);
        // Announced whether or not the delete went through, unlike the case below, which announces
        // only after a delete.
        MacroAnnounceEvent(1107, "dd", {talk::EventValue::Number(from), talk::EventValue::Number(to)});
        return;
    }
    // Day 0 to the day before the shown date; the shown date itself is kept.
    if (!ViewDeleteRange(c, 0, c.b->shownDate - 1)) return;
    Changed(c);
    MacroAnnounceEvent(1107, "d*", {talk::EventValue::Number(0)});
}

// Copy range (169): the days of the swept range when there is one, else
// the shown date.
void OnCopyRange(const ViewContext& c) {
    // Read in the same way as in OnDeleteRange, with -1 standing for no range.
    const LRESULT range = c.b->list ? SendMessageA(c.b->list, PLM_GETSELRANGE, 0, 0) : -1;
    const int anchor = static_cast<int16_t>(LOWORD(range)), current = static_cast<int16_t>(HIWORD(range));
    // Start and end are the same day unless a sweep replaces them.
    int32_t from = c.b->shownDate, to = c.b->shownDate;
    if (anchor >= 0 && current >= 0) {
        from = c.b->firstDate + std::min(anchor, current) / 1440;
        to = c.b->firstDate + std::max(anchor, current) / 1440;
    }
    if (c.calendar) AppCopyRangeDialog(SearchItemsOf(c), from, to);
}

// Search by description (200): the view moves to the day of the appointment
// found and selects it.
void OnSearchText(const ViewContext& c) {
    // The search gets the block in its context, and Align afterwards takes the date from that
    // block.
    const uint32_t found = PlannerItems().SearchText(SearchItemsOf(c));
    if (!found) return;
    Align(c);
    DateFollowUp(c);
    // Selecting comes last, since Align may refill the list and the record has to be among the
    // entries loaded.
    if (c.b->list) SendMessageA(c.b->list, PLM_SELECTRECORD, 0, static_cast<LPARAM>(found));
}

// Search for free time (201): the view moves to the day of a gap taken.
void OnFindFree(const ViewContext& c) {
    // The date is followed even when no item changed. Changed comes after Align so that its refill
    // covers the final range.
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
        // The list answers with a column number, which becomes a date only when added to
        // firstDate.
        const int day = static_cast<int>(SendMessageA(list, PLM_GETSELDAY, 0, 0));
        const int time = static_cast<int>(SendMessageA(list, PLM_GETSELTIME, 0, 0));
        if (c.calendar && PlannerItems().Insert(ViewItemsOf(c), c.b->firstDate + day, time,
                                                c.prefs ? c.prefs->DefaultDuration : 60))
            Changed(c);
        // Announced even when the insert was not carried out.
        MacroAnnounceEvent(1100);
        return;
    }
    case PLN_EDIT: {
        // A nonzero entry state opens the entry as locked.
        const bool locked = SendMessageA(list, PLM_GETENTRYSTATE, reinterpret_cast<WPARAM>(entry), 0) != 0;
        if (c.calendar && PlannerItems().Edit(ViewItemsOf(c), entry, locked)) Changed(c);
        MacroAnnounceEvent(1105);
        return;
    }
    case PLN_MOVED:
        // The list knows only columns and times, so firstDate is passed along to turn the entry's
        // new place into a date.
        if (c.calendar && PlannerItems().ChangeTime(ViewItemsOf(c), entry, c.b->firstDate)) Changed(c);
        else Refill(c);  // refused: the entry goes back to where it was
        return;
    case PLN_HEADERCLICKED:
        // The clicked day becomes the shown date: column 2 with firstDate 100 gives 102. It has to
        // be stored before the switch, which looks for the date in the block.
        c.b->shownDate = c.b->firstDate + static_cast<int>(SendMessageA(list, PLM_GETSELDAY, 0, 0));
        // A header click toggles between daily and weekly. The command is posted, not sent, so
        // this notification from the list returns before the calendar window changes its view.
        PostMessageA(c.window, WM_COMMAND, Daily(c) ? CMD_VIEW_WEEKLY : CMD_VIEW_DAILY, 0);
        return;
    default:
        return;
    }
}

// The selected entry and whether another user set it.
HGLOBAL Selected(const ViewContext& c, bool* not_own) {
    // One answer holds both the entry and the flag. Without a list it is 0. The flag pointer must
    // not be null, as it is written on every call.
    const LRESULT answer = c.b->list ? SendMessageA(c.b->list, PLM_GETSELITEM, 0, 0) : 0;
    *not_own = PlannerSelectedNotOwn(answer);
    return reinterpret_cast<HGLOBAL>(PlannerSelectedEntry(answer));
}

// Insert (150): over the swept range when there is one, else at the start
// of the working day of the shown date.
void OnInsert(const ViewContext& c) {
    // Same packed answer as in OnDeleteRange; either half below 0 means no range.
    const LRESULT range = c.b->list ? SendMessageA(c.b->list, PLM_GETSELRANGE, 0, 0) : -1;
    const int anchor = static_cast<int16_t>(LOWORD(range)), current = static_cast<int16_t>(HIWORD(range));
    int done = 0;
    if (c.calendar && anchor >= 0 && current >= 0) {
        const int from = std::min(anchor, current), to = std::max(anchor, current);
        // A missing or non-positive interval falls back to 30 minutes, so the length computed
        // below stays above zero.
        const int interval = c.prefs && c.prefs->DayInterval > 0 ? c.prefs->DayInterval : 30;
        // Each position is the start of a slot, so one interval is added to count the last slot in
        // full: 540 to 600 with an interval of 30 gives 90 minutes. A start on a later column
        // stays in the minutes, which are counted from firstDate.
        done = PlannerItems().Insert(ViewItemsOf(c), c.b->firstDate, from, to - from + interval);
    } else if (c.calendar) {
        // Without preferences the appointment starts at minute 540, 9:00, and lasts 60 minutes.
        done = PlannerItems().Insert(ViewItemsOf(c), c.b->shownDate, c.prefs ? c.prefs->WorkDayStart : 540,
                                     c.prefs ? c.prefs->DefaultDuration : 60);
    }
    if (done) Changed(c);
    MacroAnnounceEvent(1100);
}

// Edit (151): the selected entry, read-only when another user set it.
void OnEdit(const ViewContext& c) {
    // Nothing is opened without a selected entry, but the event is announced in any case.
    bool notOwn = false;
    HGLOBAL entry = Selected(c, &notOwn);
    if (c.calendar && entry && PlannerItems().Edit(ViewItemsOf(c), entry, notOwn)) Changed(c);
    MacroAnnounceEvent(1105);
}

void OnDelete(const ViewContext& c) {
    bool notOwn = false;
    HGLOBAL entry = Selected(c, &notOwn);
    // The entry may be null here, when nothing is selected. Only a successful delete refills the
    // list; the event follows either way.
    if (ViewDeleteEntry(c, entry, notOwn)) Changed(c);
    MacroAnnounceEvent(1106);
}

// This view has a single list, so the selected entry serves both as the entry to work on and as
// the one for the clipboard.
ViewEntries EntriesOf(const ViewContext& c) {
    ViewEntries e;
    e.entry = e.clip = Selected(c, &e.notOwn);
    // Must follow the line above, where Selected fills in notOwn.
    e.clipNotOwn = e.notOwn;
    return e;
}


// Answers 1 only when the drop changed something, and 0 when it was refused or had no target, so
// the sender can tell the two apart.
LRESULT OnDrop(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Released on a frame or a calendar window: nothing moves.
    if (lParam == kDropNoList || !c.calendar) return 0;
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(wParam);
    int done = 0;
    // Appointments are moved or copied. The two task messages share the last branch, where the
    // final argument is true for a move and false for a copy.
    if (msg == PLN_APPDROPPED) done = PlannerItems().DragMove(ViewItemsOf(c), entry, c.b->firstDate);
    else if (msg == PLN_APPDROPCOPY) done = PlannerItems().DragCopy(ViewItemsOf(c), entry, c.b->firstDate);
    else done = AppFromTask(ViewItemsOf(c), entry, c.b->firstDate, c.b->shownDate, msg == PLN_TASKDROPPED);
    if (!done) return 0;
    Changed(c);
    return 1;
}

// --- keys and menus -----------------------------------------------------------------------------

void OnKeyDown(HWND view, WPARAM key) {
    // The Ctrl key's state at this press, never one remembered from another window.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Arrow keys become navigation commands sent to the view itself, so they take the same path
    // through OnDateStep as the buttons, including its limits.
    if (key == VK_LEFT) SendMessageA(view, WM_COMMAND, ctrl ? CMD_NAV_PAGE_BACK : CMD_NAV_BACK, 0);
    if (key == VK_RIGHT) SendMessageA(view, WM_COMMAND, ctrl ? CMD_NAV_PAGE_FORWARD : CMD_NAV_FORWARD, 0);
}

// The selection is read each time a menu opens, so the items reflect the entry selected at that
// moment.
void OnInitMenu(const ViewContext& c, HMENU menu) {
    const ViewEntries e = EntriesOf(c);
    ViewPlannerMenuState(c, menu, Daily(c) ? CMD_VIEW_DAILY : CMD_VIEW_WEEKLY, e.entry, e.notOwn);
    ViewEntryMenuState(c, menu, e);
}

// Commands are tried in order: notices from the list, date steps, entry commands, and finally this
// view's own. The first to handle one ends the search; an unknown id is answered with 0.
LRESULT OnCommand(const ViewContext& c, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // For a message from the list the high word holds the notification code and lParam the entry.
    if (id == kListId) {
        OnListNotice(c, HIWORD(wParam), lParam);
        return 0;
    }
    if (OnDateStep(c, id)) return 0;
    // The callback refers to the caller's context, so it must not be kept beyond this command.
    if (ViewEntryCommand(c, id, EntriesOf(c), ViewNewPlaceOf(c), [&c] { Changed(c); })) return 0;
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
        // Here the shown date itself becomes the first column, without the range start rules.
        if (c.b->shownDate != c.b->firstDate) {
            // Capped so that the last column stays within CVN_DAY_MAX: with 7 days the latest
            // start is CVN_DAY_MAX - 6. A dayCount of 0 is treated as 1, otherwise the cap would
            // lie one day too far.
            c.b->firstDate = std::min(c.b->shownDate, static_cast<int32_t>(CVN_DAY_MAX - std::max<int>(c.b->dayCount, 1) + 1));
            Refill(c);
            Invalidate(c);
        }
        return 0;
    case CMD_DELETE_RANGE:
        OnDeleteRange(c);
        return 0;
    case CMD_COPY_RANGE:
        OnCopyRange(c);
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
    case CMD_DELETE:
        OnDelete(c);
        return 0;
    default:
        return 0;
    }
}

// The order matters: the class is registered before the list is made, the title measured before
// Layout, and dayCount stored before RangeStart reads it. Refill comes after all of these because
// it needs the list and both range fields.
LRESULT OnCreate(const ViewContext& c) {
    WeekListRegister(Planner().instance);
    ViewMeasureTitle(c);
    // Created with no size; Layout gives the list and the buttons their places.
    c.b->list = CreateWindowExA(0, kWeekListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, c.view,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Planner().instance, nullptr);
    // Owner-drawn, so their painting arrives as WM_DRAWITEM and goes to ViewDrawNavButton.
    for (int i = 0; i < 4; ++i)
        CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, c.view,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(CMD_NAV_BACK + i)), Planner().instance, nullptr);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    c.b->dayCount = static_cast<int16_t>(DayCountOf(c));
    c.b->firstDate = RangeStart(c);
    Refill(c);
    // The view passes the focus on to the list in its WM_SETFOCUS case.
    SetFocus(c.view);
    // Ticks once a second until WM_DESTROY stops it.
    SetTimer(c.view, kTwinkleTimer, 1000, nullptr);
    return 0;
}

// The day count is worked out afresh, as preferences or kind may have changed, while firstDate
// stays as it was.
void OnReconfigure(const ViewContext& c) {
    ViewMeasureTitle(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    c.b->dayCount = static_cast<int16_t>(DayCountOf(c));
    Refill(c);
}

// Gives 0 when there is no list, which a query for the selected entry reads as none.
LRESULT ToList(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    return c.b->list ? SendMessageA(c.b->list, msg, wParam, lParam) : 0;
}

}  // namespace

// Select the title font before calling, since the text is chosen to fit using this device context.
// The panel changes the selected pen and brush, which the caller has to restore.
void ViewDrawRangeTitle(HDC dc, const RECT& r, int32_t first, int count, int week_start, int show_week_numbers) {
    DrawRaisedPanel(dc, r.left, r.top, r.right, r.bottom);
    const std::string title = ViewFormatRangeTitle(dc, first, count, r.right - r.left, week_start, show_week_numbers);
    // A copy, because DrawTextA takes a rectangle it may write to and r is const.
    RECT box = r;
    DrawTextA(dc, title.c_str(), -1, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Draws straight to the window outside WM_PAINT, so a repaint wipes the frame. Pixels that are not
// white are set to light grey.
void ViewDrawTwinkle(HWND window, int x, int y, int frame) {
    HDC dc = GetDC(window);
    for (const TwinklePixel& p : DayViewTwinkle(x, y, frame)) SetPixel(dc, p.x, p.y, p.white ? 0xFFFFFF : 0xC0C0C0);
    ReleaseDC(window, dc);
}

LRESULT DayViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Looked up anew for every message, so no handler works with an outdated block or calendar
    // handle.
    const ViewContext c = ViewContextOf(view);
    // Without a block there is nothing to work on, and every message gets the default handling.
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        KillTimer(view, kTwinkleTimer);
        if (c.b->list) DestroyWindow(c.b->list);
        // Cleared so that Refill, Layout and ToList skip the list if a message still arrives.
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
        // A new font can change the title height, so it is measured before the layout that depends
        // on it. The list gets the block's viewFont, not the font in wParam.
        ViewMeasureTitle(c);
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
        if (wParam == kTwinkleTimer) ViewTwinkleStep(view);
        return 0;
    case FRM_MACROVALUE:
        MacroAnswerVariable(view);
        return 1;
    case WM_INITMENU:
        OnInitMenu(c, reinterpret_cast<HMENU>(wParam));
        return 0;
    // Settings and queries that concern only the list are handed on unchanged, and its answer is
    // returned.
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
        // The list takes the new columns first; then the range start is worked out from the
        // block's dayCount and the days are loaded again.
        ToList(c, msg, wParam, 0);
        c.b->firstDate = RangeStart(c);
        ViewMeasureTitle(c);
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
        // The date in lParam is only displayed in the status bar; the block's shown date does not
        // change.
        FrameShowDatePane(Planner().statusBar, static_cast<int32_t>(lParam), c.prefs ? c.prefs->WeekStart : 0,
                          c.prefs ? c.prefs->ShowWeekNumbers : 0);
        return 0;
    default:
        return DefWindowProcA(view, msg, wParam, lParam);
    }
}

}  // namespace timemgr
