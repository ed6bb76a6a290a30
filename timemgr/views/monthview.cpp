// MonthViewProc: the monthly view (monthview.h). The first date is the 1st
// of the shown date's month; the grid is refilled only when the month
// changes, the day list whenever the shown date does.
#include "timemgr/views/monthview.h"

#include <algorithm>

#include "platform/cvntools.h"
#include "timemgr/automation/service.h"
#include "timemgr/items/fill_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/dayview.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/monthgrid.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/monthlist.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/view.h"
#include "timemgr/views/viewentry.h"
#include "timemgr/views/viewframe.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

// Runs the monthly view: a month grid beside a list of one day, both filled from the same
// calendar. The view's block holds the state they share, the shown date, the first of its month
// and the month's length. Commands go first to the date handling, then to the item handling; a
// date change updates the block before any list is filled, since the fills read their range from
// it. Notices from the lists are turned into item changes. After a change both lists are refilled,
// and then the others are told about it.
void GridRefill(const ViewContext& c) {
    if (!c.b->list) return;
    AppFillList(c.b->list, c.calendar, c.prefs, c.b->shownUser, c.b->signedInUser,
                static_cast<uint32_t>(c.b->firstDate), static_cast<uint16_t>(c.b->gridDayCount), kFillMonth, 1);
}

// The day list gets a span of one day from the shown date itself, not from the first of the month.
void DayRefill(const ViewContext& c) {
    if (!c.b->secondList) return;
    AppFillList(c.b->secondList, c.calendar, c.prefs, c.b->shownUser, c.b->signedInUser,
                static_cast<uint32_t>(c.b->shownDate), 1, kFillDay, 0);
}

void Refill(const ViewContext& c) {
    GridRefill(c);
    DayRefill(c);
}

void Notice(const ViewContext& c) { ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar)); }

// Marks the strip between the buttons, where OnPaint draws the title: with a title height of 20
// and a client 400 wide it runs from 49 to 351 across and 5 to 25 down.
void InvalidateTitle(const ViewContext& c) {
    RECT client;
    GetClientRect(c.view, &client);
    const int h = c.b->titleHeight;
    RECT r = {2 * h + 9, 5, client.right - 2 * h - 9, h + 5};
    InvalidateRect(c.view, &r, TRUE);
}

// The first date and the day count belong together and must change before a grid fill, which uses
// both. A shown date of 15 February 1997 gives 1 February and 28 days.
void SetMonth(const ViewContext& c) {
    c.b->firstDate = ViewFirstOfMonth(c.b->shownDate);
    c.b->gridDayCount = static_cast<int16_t>(MONTHDAYS(c.b->firstDate));
}

// The shown date moved: the grid follows when the month changed, the day
// list always.
void MonthChange(const ViewContext& c) {
    // firstDate still holds the old month here, which is how the change is noticed: 30 to 31 March
    // fills the day list alone, 31 March to 1 April both.
    if (ViewFirstOfMonth(c.b->shownDate) != c.b->firstDate) {
        SetMonth(c);
        GridRefill(c);
        InvalidateTitle(c);
    }
    DayRefill(c);
}

void Layout(const ViewContext& c) {
    RECT r;
    GetClientRect(c.view, &r);
    // Depends on titleHeight, so ViewMeasureTitle has to run before this whenever the font or size
    // changes. The button ids run on from CMD_NAV_BACK in the order of p.buttons.
    const MonthViewPlaces p = MonthViewLayoutOf(r.right, r.bottom, c.b->titleHeight);
    if (c.b->list) MoveWindow(c.b->list, p.grid.x, p.grid.y, p.grid.width, p.grid.height, TRUE);
    if (c.b->secondList) MoveWindow(c.b->secondList, p.dayList.x, p.dayList.y, p.dayList.width, p.dayList.height, TRUE);
    for (int i = 0; i < 4; ++i)
        if (HWND button = GetDlgItem(c.view, CMD_NAV_BACK + i))
            MoveWindow(button, p.buttons[i].x, p.buttons[i].y, p.buttons[i].width, p.buttons[i].height, TRUE);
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
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    RECT title = {5 + 2 * h + 4, 5, W - 6 - (2 * h + 4), 5 + h};
    // The title covers the whole month, its first date and day count. Without preferences the week
    // starts at 0 and week numbers are off.
    ViewDrawRangeTitle(dc, title, c.b->firstDate, MONTHDAYS(c.b->firstDate), c.prefs ? c.prefs->WeekStart : 0,
                       c.prefs ? c.prefs->ShowWeekNumbers : 0);
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

// The entry to work on: the grid's selection, else the day list's.
HGLOBAL Entry(const ViewContext& c, bool* not_own) {
    // The grid drops its selection when it loses the focus, so a choice made in the day list is
    // not hidden by an older one in the grid.
    if (HGLOBAL e = ViewSelectedEntry(c.b->list, not_own)) return e;
    return ViewSelectedEntry(c.b->secondList, not_own);
}

// --- dates -----------------------------------------------------------------------------------

void DayMove(const ViewContext& c, int32_t shown, uint32_t event) {
    // An event of 0 means the caller has already stored the date and announces the change itself;
    // the limits are then not tested here. A shown date of 0 likewise leaves the stored one alone.
    if (event && !ViewDaysAllowed(shown)) {
        MessageBeep(MB_OK);  // the first or last day the dates know
        return;
    }
    if (shown > 0) c.b->shownDate = shown;
    MonthChange(c);
    // The follow-up and the event come after the lists are filled, so a macro that answers the
    // event finds the new date in place.
    ViewDateFollowUp(c);
    if (event) MacroAnnounceEvent(event);
}

// Answers true when the command was a date command, even if it ended in a beep; false sends it on
// to OnItemCommand.
bool OnDateCommand(const ViewContext& c, UINT id) {
    const MonthStep step = MonthViewDateStep(id, c.b->shownDate);
    if (step.handled) {
        // A step that gives back the same date counts as refused, like one outside the allowed
        // days.
        if (step.shown == c.b->shownDate || !ViewDaysAllowed(step.shown)) {
            MessageBeep(MB_OK);  // no month before the first or after the last
            return true;
        }
        c.b->shownDate = step.shown;
        // These steps reload both lists at once, without MonthChange's comparison of months.
        SetMonth(c);
        Refill(c);
        InvalidateTitle(c);
        ViewDateFollowUp(c);
        MacroAnnounceEvent(step.event);
        return true;
    }
    switch (id) {
    case CMD_TODAY: case 1143: DayMove(c, TODAY(), 1206); return true;
    case CMD_ANOTHER_DATE: {
        // The date chosen is stored first, then DayMove gets two zeros to bring the lists after
        // it. The event carries the first of the month, so it is announced here, once that has
        // been worked out.
        c.b->shownDate = ViewAskAnotherDate(c.view, c.b->shownDate);
        DayMove(c, 0, 0);
        MacroAnnounceEvent(1207, "d", {talk::EventValue::Number(c.b->firstDate)});
        return true;
    }
    // One day or seven either way. The grid is reloaded only when the step leaves the month: 10
    // March plus 7 stays in it, 28 March plus 7 gives 4 April.
    case 1145: DayMove(c, c.b->shownDate + 1, 1000); return true;
    case 1146: DayMove(c, c.b->shownDate - 1, 1001); return true;
    case 1151: DayMove(c, c.b->shownDate + 7, 1002); return true;
    case 1152: DayMove(c, c.b->shownDate - 7, 1003); return true;
    case CMD_REFRESH:
        GridRefill(c);
        InvalidateTitle(c);
        DayRefill(c);
        return true;
    case CMD_SHOW_DATE:
        // The sender has already put the date into the block, as PLN_DAYCLICKED does; here the
        // lists just catch up.
        MonthChange(c);
        return true;
    default:
        return false;
    }
}

// --- list notices and items --------------------------------------------------------------

void OnInsertNotice(const ViewContext& c, bool from_grid) {
    int32_t date = c.b->shownDate;
    int start = 0;
    if (from_grid) {
        // The grid answers with a day index counted from the first of the month, so index 4 is the
        // 5th.
        date = c.b->firstDate + static_cast<int>(SendMessageA(c.b->list, PLM_GETSELDAY, 0, 0));
        // The grid knows only halves of a day: the lower place starts at noon, the upper one at
        // the start of the working day, or 540 without preferences.
        start = SendMessageA(c.b->list, PLM_GETSELTIME, 0, 0) ? kNoon : c.prefs ? c.prefs->WorkDayStart : 540;
    } else {
        // The day list answers with the start itself, and its day is the shown date.
        start = static_cast<int>(SendMessageA(c.b->secondList, PLM_GETSELTIME, 0, 0));
    }
    if (c.calendar && PlannerItems().Insert(ViewItemsOf(c), date, start, c.prefs ? c.prefs->DefaultDuration : 60)) {
        Refill(c);
        Notice(c);
    }
    // Announced whether or not an item was made, as are the edit and delete events below.
    MacroAnnounceEvent(1100);
}

void OnListNotice(const ViewContext& c, UINT id, unsigned code, LPARAM lParam) {
    const bool fromGrid = id == kListId;
    HWND list = fromGrid ? c.b->list : c.b->secondList;
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(lParam);
    switch (code) {
    case PLN_INSERT:
        OnInsertNotice(c, fromGrid);
        return;
    case PLN_EDIT: {
        // The lock is asked of the list that sent the notice, as the entry handle is one of its
        // own.
        const bool locked = SendMessageA(list, PLM_GETENTRYSTATE, reinterpret_cast<WPARAM>(entry), 0) != 0;
        if (c.calendar && PlannerItems().Edit(ViewItemsOf(c), entry, locked)) {
            Refill(c);
            Notice(c);
        }
        MacroAnnounceEvent(1105);
        return;
    }
    case PLN_MOVED: {
        // Day indexes in the grid count from the first of the month, those in the day list from
        // the shown date. The wrong base would move the item to another day.
        const int32_t base = fromGrid ? c.b->firstDate : c.b->shownDate;
        const bool done = c.calendar && PlannerItems().ChangeTime(ViewItemsOf(c), entry, base);
        // The list the entry was moved in goes back where it was when the
        // change was refused; the other one shows it anyway.
        if (fromGrid) {
            GridRefill(c);
            DayRefill(c);
        } else {
            DayRefill(c);
            GridRefill(c);
        }
        if (done) Notice(c);
        return;
    }
    case PLN_DAYCLICKED:
        // The day list shows a single day, so a click there can't change the date.
        if (!fromGrid) return;
        c.b->shownDate = c.b->firstDate + static_cast<int>(SendMessageA(c.b->list, PLM_GETSELDAY, 0, 0));
        // The date goes into the block before the command is sent, because CMD_SHOW_DATE is
        // handled from the block and not from the lParam.
        SendMessageA(c.window, WM_COMMAND, CMD_SHOW_DATE, c.b->shownDate);
        return;
    default:
        return;
    }
}

// Makes a new item from the range marked in the day list, or with the default start and length
// when none is marked. A missing list counts as no range: -1 gives -1 in both halves.
void OnInsert(const ViewContext& c) {
    const LRESULT range = c.b->secondList ? SendMessageA(c.b->secondList, PLM_GETSELRANGE, 0, 0) : -1;
    const int anchor = static_cast<int16_t>(LOWORD(range)), current = static_cast<int16_t>(HIWORD(range));
    int done = 0;
    if (c.calendar && anchor >= 0 && current >= 0) {
        // The range may have been marked upwards, so its ends are put in order first.
        const int from = std::min(anchor, current), to = std::max(anchor, current);
        const int interval = c.prefs && c.prefs->DayInterval > 0 ? c.prefs->DayInterval : 30;
        // The later end is the start of its row, so one interval is added to take that row in: 540
        // and 600 with an interval of 30 give 90.
        done = PlannerItems().Insert(ViewItemsOf(c), c.b->shownDate, from, to - from + interval);
    } else if (c.calendar) {
        done = PlannerItems().Insert(ViewItemsOf(c), c.b->shownDate, c.prefs ? c.prefs->WorkDayStart : 540,
                                     c.prefs ? c.prefs->DefaultDuration : 60);
    }
    if (done) {
        Refill(c);
        Notice(c);
    }
    MacroAnnounceEvent(1100);
}

// The grid's selection, else the day list's, for every item command,
// Cut and Copy included.
ViewEntries EntriesOf(const ViewContext& c) {
    ViewEntries e;
    e.entry = Entry(c, &e.notOwn);
    e.clip = e.entry;
    e.clipNotOwn = e.notOwn;
    return e;
}

void Changed(const ViewContext& c) {
    Refill(c);
    Notice(c);
}

// After a search: the month of the shown date in both lists.
void ShowSearched(const ViewContext& c) {
    SetMonth(c);
    Refill(c);
    InvalidateRect(c.view, nullptr, TRUE);
    ViewDateFollowUp(c);
}

void OnItemCommand(const ViewContext& c, UINT id) {
    // The three steps a search needs from the view: refill after a change, go to the shown date,
    // and select the record found. The last is sent to both lists, and the grid ignores a record
    // it does not hold.
    const ViewSearchMoves moves{[&c] { Changed(c); }, [&c] { ShowSearched(c); }, [&c](uint32_t found) {
                                    for (HWND list : {c.b->list, c.b->secondList})
                                        if (list) SendMessageA(list, PLM_SELECTRECORD, 0, static_cast<LPARAM>(found));
                                }};
    if (ViewRangeOrSearchCommand(c, id, moves)) return;
    bool notOwn = false;
    // Read after the range and search commands, which may refill the lists and so replace the
    // entries.
    HGLOBAL entry = Entry(c, &notOwn);
    if (ViewEntryCommand(c, id, EntriesOf(c), ViewNewPlaceOf(c), [&c] { Changed(c); })) return;
    switch (id) {
    case CMD_INSERT:
        OnInsert(c);
        return;
    case CMD_EDIT:
        if (c.calendar && entry && PlannerItems().Edit(ViewItemsOf(c), entry, notOwn)) {
            Refill(c);
            Notice(c);
        }
        MacroAnnounceEvent(1105);
        return;
    case CMD_DELETE:
        if (ViewDeleteEntry(c, entry, notOwn)) {
            Refill(c);
            Notice(c);
        }
        MacroAnnounceEvent(1106);
        return;
    default:
        return;
    }
}

LRESULT OnDrop(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Released on a frame or a calendar window: nothing moves.
    if (lParam == kDropNoList || !c.calendar) return 0;
    // The list that took the drop has written its own day index into the entry and named itself in
    // lParam; the base has to be the date that list counts from.
    const int32_t base = lParam == kDropWeekList ? c.b->shownDate : c.b->firstDate;
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(wParam);
    int done = 0;
    if (msg == PLN_APPDROPPED) done = PlannerItems().DragMove(ViewItemsOf(c), entry, base);
    else if (msg == PLN_APPDROPCOPY) done = PlannerItems().DragCopy(ViewItemsOf(c), entry, base);
    else done = AppFromTask(ViewItemsOf(c), entry, base, base, msg == PLN_TASKDROPPED);
    // A refused drop leaves both lists as they were and answers 0 to the sender.
    if (!done) return 0;
    Refill(c);
    Notice(c);
    return 1;
}

LRESULT OnCommand(const ViewContext& c, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Notices from the two lists come as WM_COMMAND too, with the list's id in the low word and
    // the notice in the high one, so they are sorted out before the commands.
    if (id == kListId || id == kSecondListId) {
        OnListNotice(c, id, HIWORD(wParam), lParam);
        return 0;
    }
    if (OnDateCommand(c, id)) return 0;
    OnItemCommand(c, id);
    return 0;
}

// Made with no size; Layout places it. For a child window the menu argument carries the control
// id, which comes back in the notices.
HWND MakeList(const ViewContext& c, const char* cls, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, c.view,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Planner().instance, nullptr);
}

// The order matters: classes before windows, title height before Layout, settings and month before
// the first fill.
LRESULT OnCreate(const ViewContext& c) {
    WeekListRegister(Planner().instance);
    MonthListRegister(Planner().instance);
    ViewMeasureTitle(c);
    c.b->list = MakeList(c, kMonthListClass, kListId);
    c.b->secondList = MakeList(c, kWeekListClass, kSecondListId);
    ViewCreateButtons(c, 4);
    // One day column turns the week list into the list of a single day.
    if (c.b->secondList) SendMessageA(c.b->secondList, PLM_SETDAYCOLUMNS, 1, 0);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    // A date already in the block is kept; today is used only when there is none.
    if (!c.b->shownDate) c.b->shownDate = TODAY();
    SetMonth(c);
    Refill(c);
    // The view passes the focus on to the grid when WM_SETFOCUS arrives.
    SetFocus(c.view);
    return 0;
}

// The handles are cleared as well, so that the tests for a missing list hold for messages still to
// come.
void OnDestroy(const ViewContext& c) {
    for (HWND* list : {&c.b->list, &c.b->secondList}) {
        if (*list) DestroyWindow(*list);
        *list = nullptr;
    }
}

// For settings both lists share; their answers are dropped.
LRESULT ToBoth(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    for (HWND list : {c.b->list, c.b->secondList})
        if (list) SendMessageA(list, msg, wParam, lParam);
    return 0;
}

}  // namespace

LRESULT MonthViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Built anew for each message; what has to last between messages is kept in the block c.b
    // points to. Without a block the message gets the default handling.
    const ViewContext c = ViewContextOf(view);
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        OnDestroy(c);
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
    case WM_DRAWITEM:
        ViewDrawNavButton(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SETFONT:
        ViewMeasureTitle(c);
        Layout(c);
        // The lists get the view font from the block, not the font in wParam, and keep their own
        // while there is none.
        if (c.b->viewFont) ToBoth(c, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 0);
        InvalidateRect(view, nullptr, TRUE);
        return 0;
    // Keys are meant for the lists, which take the focus; one that reaches the view itself just
    // beeps.
    case WM_KEYDOWN:
        MessageBeep(static_cast<UINT>(-1));
        return 0;
    case WM_COMMAND:
        return OnCommand(c, wParam, lParam);
    case FRM_MACROVALUE:
        MacroAnswerVariable(view);
        return 1;
    case WM_INITMENU: {
        // The lock of the entry the commands take, not of the other list's.
        const ViewEntries e = EntriesOf(c);
        ViewPlannerMenuState(c, reinterpret_cast<HMENU>(wParam), CMD_VIEW_MONTHLY, e.entry, e.notOwn);
        ViewEntryMenuState(c, reinterpret_cast<HMENU>(wParam), e);
        return 0;
    }
    case PLM_SETINTERVAL:
    case PLM_SETWORKHOURS:
    case PLM_SETSIESTA:
        // Only the day list has rows of time, so the grid is not told of intervals and hours.
        return c.b->secondList ? SendMessageA(c.b->secondList, msg, wParam, lParam) : 0;
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
    case PLM_SETLINECOLOUR:
    case PLM_SETWORKWEEK:
        return ToBoth(c, msg, wParam, lParam);
    case PLM_GETSELITEM: {
        bool notOwn = false;
        HGLOBAL entry = Entry(c, &notOwn);
        return PlannerPackSelection(reinterpret_cast<uintptr_t>(entry), notOwn);
    }
    case PVM_RECONFIGURE:
        // Changed settings can alter how entries are shown, so the lists are set up first and
        // filled afterwards.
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
    case PLN_SHOWDATE:
        ViewShowDate(c, lParam);
        return 0;
    default:
        return DefWindowProcA(view, msg, wParam, lParam);
    }
}

}  // namespace timemgr
