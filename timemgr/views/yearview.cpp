// YearViewProc: the yearly view (yearview.h). The span is the twelve
// months from YearFirstMonth + 1 that hold the shown date; every date
// command computes it again and refills the grid.
#include "timemgr/views/yearview.h"

#include "platform/cvntools.h"
#include "timemgr/automation/service.h"
#include "timemgr/items/fill_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/logic/yeargrid.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/view.h"
#include "timemgr/views/viewentry.h"
#include "timemgr/views/viewframe.h"
#include "timemgr/views/yearlist.h"

namespace timemgr {

namespace {

// Yields 0 to 11: a stored 12 wraps back to 0, and without preferences the span starts at 0 as
// well.
int FirstMonth(const ViewContext& c) { return c.prefs ? c.prefs->YearFirstMonth % 12 : 0; }

// The fill covers kYearDays days counted from firstDate, so firstDate has to be right before this
// runs; SpanChange sees to that order. Without a list, as after WM_DESTROY has cleared it, nothing
// happens.
void Refill(const ViewContext& c) {
    if (!c.b->list) return;
    AppFillList(c.b->list, c.calendar, c.prefs, c.b->shownUser, c.b->signedInUser,
                static_cast<uint32_t>(c.b->firstDate), kYearDays, kFillYear, 1);
}

// Leaves the title alone: a caller that may have changed the year has to invalidate it too, as
// MoveTo and CMD_SHOW_DATE do.
void SpanChange(const ViewContext& c) {
    c.b->firstDate = YearViewFirstDate(c.b->shownDate, FirstMonth(c));
    c.b->gridDayCount = kYearDays;
    Refill(c);
}

// Covers the title panel that OnPaint draws between the two buttons. With a title height of 20 and
// a client width of 400 it runs from x 27 to 373, y 5 to 25. The background is not erased, because
// the panel is painted over the whole of it; a change to the panel's place in OnPaint has to be
// made here too.
void InvalidateTitle(const ViewContext& c) {
    RECT client;
    GetClientRect(c.view, &client);
    const int h = c.b->titleHeight;
    RECT r = {h + 7, 5, client.right - h - 7, h + 5};
    InvalidateRect(c.view, &r, FALSE);
}

void TitleFollowUp(const ViewContext& c) {
    InvalidateTitle(c);
    ViewDateFollowUp(c);
}

// Run after a change to the stored items has succeeded: this view's own grid is refilled first,
// then the notice goes out with the calendar it concerns.
void Changed(const ViewContext& c) {
    Refill(c);
    ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
}

// Places the grid and the two buttons from one computed layout. It depends on titleHeight, so
// ViewMeasureTitle is called before it. Each window is tested first, since a missing one is simply
// passed over.
void Layout(const ViewContext& c) {
    RECT r;
    GetClientRect(c.view, &r);
    const YearViewPlaces p = YearViewLayoutOf(r.right, r.bottom, c.b->titleHeight);
    if (c.b->list) MoveWindow(c.b->list, p.grid.x, p.grid.y, p.grid.width, p.grid.height, TRUE);
    if (HWND b = GetDlgItem(c.view, CMD_NAV_BACK)) MoveWindow(b, p.back.x, p.back.y, p.back.width, p.back.height, TRUE);
    if (HWND b = GetDlgItem(c.view, CMD_NAV_FORWARD))
        MoveWindow(b, p.forward.x, p.forward.y, p.forward.width, p.forward.height, TRUE);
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
    // Without a title font the DC keeps its own font, and the null oldFont then skips the restore
    // below.
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    RECT title = {5 + h + 2, 5, W - 6 - (h + 2), 5 + h};
    DrawRaisedPanel(dc, title.left, title.top, title.right, title.bottom);
    // A shown date of 0 stands for today here, as it does in the month click.
    const std::string text = YearViewTitle(c.b->shownDate ? c.b->shownDate : TODAY(), FirstMonth(c));
    DrawTextA(dc, text.c_str(), -1, &title, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont) SelectObject(dc, oldFont);
    // The DC gets back the objects it came with before EndPaint, so that neither the title font
    // nor the stock objects stay selected in it.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

// --- dates -----------------------------------------------------------------------------------

// A new shown date: the span follows, the title and the panels too.
void MoveTo(const ViewContext& c, int32_t shown, uint32_t event) {
    // A step that cannot move (the first or last day the dates know) beeps.
    if (event && event != 1206 && (shown == c.b->shownDate || !ViewDaysAllowed(shown))) {
        // Leaves before anything is stored, so the date, the grid and the title stay as they were
        // and no event is announced. Event 1206 skips the test: going to today refills the grid
        // even when today is already shown.
        MessageBeep(MB_OK);
        return;
    }
    // A shown of 0 keeps the date already stored and only brings the rest into line with it.
    if (shown > 0) c.b->shownDate = shown;
    // The order matters: the span is computed from the date just stored, the title and the panels
    // follow, and the event is announced last, when the view already stands on the new date.
    SpanChange(c);
    TitleFollowUp(c);
    if (event) MacroAnnounceEvent(event);
}

// True means the id was a date command, even if the step only beeped; OnCommand then does not
// offer it to OnItemCommand.
bool OnDateCommand(const ViewContext& c, UINT id) {
    const int32_t shown = c.b->shownDate;
    switch (id) {
    case CMD_TODAY: case 1143: MoveTo(c, TODAY(), 1206); return true;
    case CMD_ANOTHER_DATE: {
        // The answer is stored here directly, so MoveTo gets 0 for the date, and 0 for the event
        // to skip its test for steps that do not move. Event 1207 is announced by hand because it
        // carries the chosen date.
        c.b->shownDate = ViewAskAnotherDate(c.view, shown);
        MoveTo(c, 0, 0);
        MacroAnnounceEvent(1207, "d", {talk::EventValue::Number(c.b->shownDate)});
        return true;
    }
    case CMD_NAV_BACK: case kListPageUp: case 1148: case 1156:
        MoveTo(c, YearViewYearStep(shown, -1, TODAY()), 1007);
        return true;
    case CMD_NAV_FORWARD: case kListPageDown: case 1147: case 1155:
        MoveTo(c, YearViewYearStep(shown, 1, TODAY()), 1006);
        return true;
    // The sums here and below are not checked on the spot; MoveTo refuses a day that
    // ViewDaysAllowed does not accept.
    case 1145: MoveTo(c, shown + 1, 1000); return true;
    case 1146: MoveTo(c, shown - 1, 1001); return true;
    case 1151: MoveTo(c, shown + 7, 1002); return true;
    case 1152: MoveTo(c, shown - 7, 1003); return true;
    case 1153: MoveTo(c, NEXTMONTH(shown), 1004); return true;
    case 1154: MoveTo(c, PREVMONTH(shown), 1005); return true;
    // A refresh reads the items again for the span as it stands; the date and the first day are
    // not computed anew.
    case CMD_REFRESH:
        Refill(c);
        InvalidateTitle(c);
        return true;
    // Expects shownDate to be set already by whoever sends the command. Unlike MoveTo it makes no
    // ViewDateFollowUp call and announces no event.
    case CMD_SHOW_DATE:
        SpanChange(c);
        InvalidateTitle(c);
        return true;
    default:
        return false;
    }
}

// --- list notices and items --------------------------------------------------------------

void OnListNotice(const ViewContext& c, unsigned code, LPARAM lParam) {
    // Only the edit and move notices carry an entry handle here. For a month click the low word of
    // lParam is a row number, so entry must not be used in that case.
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(lParam);
    HWND list = c.b->list;
    switch (code) {
    case PLN_INSERT: {
        // The selected day is an offset from firstDate: 31 in a span that starts on January 1 is
        // February 1.
        const int day = static_cast<int>(SendMessageA(list, PLM_GETSELDAY, 0, 0));
        const bool afternoon = SendMessageA(list, PLM_GETSELTIME, 0, 0) != 0;
        // The afternoon half starts at 720; the morning half starts with the work day, or at 540
        // without preferences.
        const int start = afternoon ? 720 : c.prefs ? c.prefs->WorkDayStart : 540;
        if (c.calendar &&
            PlannerItems().Insert(ViewItemsOf(c), c.b->firstDate + day, start, c.prefs ? c.prefs->DefaultDuration : 60))
            Changed(c);
        // Announced whether or not an item was inserted; the edit and delete commands do the same
        // with their events.
        MacroAnnounceEvent(1100);
        return;
    }
    case PLN_EDIT: {
        const bool locked = SendMessageA(list, PLM_GETENTRYSTATE, reinterpret_cast<WPARAM>(entry), 0) != 0;
        if (c.calendar && PlannerItems().Edit(ViewItemsOf(c), entry, locked)) Changed(c);
        MacroAnnounceEvent(1105);
        return;
    }
    case PLN_MOVED:
        // Both ways refill the grid from the stored items, but only a successful change is
        // notified to others.
        if (c.calendar && PlannerItems().ChangeTime(ViewItemsOf(c), entry, c.b->firstDate)) Changed(c);
        else Refill(c);  // refused: the entry goes back to where it was
        return;
    case PLN_MONTHCLICKED:
        // The remainder keeps the row between 0 and 11, so a low word of 13 would count as row 1.
        c.b->shownDate = YearViewMonthChoice(c.b->shownDate ? c.b->shownDate : TODAY(), c.b->firstDate,
                                             static_cast<int>(LOWORD(lParam)) % kYearRows);
        ViewDateFollowUp(c);
        // Posted: the switch destroys this view and its grid, which sent this.
        PostMessageA(c.window, WM_COMMAND, CMD_VIEW_MONTHLY, 0);
        return;
    default:
        return;
    }
}

// The year grid has one selection, so the entry and the clip entry are the same. The call fills
// notOwn through its pointer, which is why clipNotOwn is copied only afterwards.
ViewEntries EntriesOf(const ViewContext& c) {
    ViewEntries e;
    e.entry = e.clip = ViewSelectedEntry(c.b->list, &e.notOwn);
    e.clipNotOwn = e.notOwn;
    return e;
}

// Offers the id to the shared range and search commands first, then to the shared entry commands,
// and handles insert, edit and delete here only if both declined.
void OnItemCommand(const ViewContext& c, UINT id) {
    // The three callbacks hold c by reference and must not be kept beyond this call. The second
    // passes event 0, so the span is computed again without a beep or an announcement.
    const ViewSearchMoves moves{[&c] { Changed(c); }, [&c] { MoveTo(c, c.b->shownDate, 0); }, [&c](uint32_t found) {
                                    if (c.b->list) SendMessageA(c.b->list, PLM_SELECTRECORD, 0, static_cast<LPARAM>(found));
                                }};
    if (ViewRangeOrSearchCommand(c, id, moves)) return;
    bool notOwn = false;
    HGLOBAL entry = ViewSelectedEntry(c.b->list, &notOwn);
    if (ViewEntryCommand(c, id, EntriesOf(c), ViewNewPlaceOf(c), [&c] { Changed(c); })) return;
    switch (id) {
    case CMD_INSERT:
        // The menu command inserts on the shown date at the start of the work day, whereas
        // PLN_INSERT uses the selected cell.
        if (c.calendar && PlannerItems().Insert(ViewItemsOf(c), c.b->shownDate, c.prefs ? c.prefs->WorkDayStart : 540,
                                                c.prefs ? c.prefs->DefaultDuration : 60))
            Changed(c);
        MacroAnnounceEvent(1100);
        return;
    case CMD_EDIT:
        if (c.calendar && entry && PlannerItems().Edit(ViewItemsOf(c), entry, notOwn)) Changed(c);
        MacroAnnounceEvent(1105);
        return;
    case CMD_DELETE:
        if (ViewDeleteEntry(c, entry, notOwn)) Changed(c);
        MacroAnnounceEvent(1106);
        return;
    default:
        return;
    }
}

// Returns 1 only when an item was really moved, copied or made from a task, and only then refills
// and notifies. The last argument of AppFromTask tells a dropped task from a copied one.
LRESULT OnDrop(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Released on a frame or a calendar window: nothing moves.
    if (lParam == kDropNoList || !c.calendar) return 0;
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(wParam);
    int done = 0;
    if (msg == PLN_APPDROPPED) done = PlannerItems().DragMove(ViewItemsOf(c), entry, c.b->firstDate);
    else if (msg == PLN_APPDROPCOPY) done = PlannerItems().DragCopy(ViewItemsOf(c), entry, c.b->firstDate);
    else done = AppFromTask(ViewItemsOf(c), entry, c.b->firstDate, c.b->shownDate, msg == PLN_TASKDROPPED);
    if (!done) return 0;
    Changed(c);
    return 1;
}

// The grid is a child with the id kListId, so its notices arrive as WM_COMMAND with the notice
// code in the high word. Other ids are commands.
LRESULT OnCommand(const ViewContext& c, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == kListId) {
        OnListNotice(c, HIWORD(wParam), lParam);
        return 0;
    }
    if (OnDateCommand(c, id)) return 0;
    OnItemCommand(c, id);
    return 0;
}

// The steps depend on each other: the class is registered before the window is made, the title
// measured and the buttons created before Layout places them, and the list configured before
// SpanChange fills it. The list starts with no size, which Layout then gives it.
LRESULT OnCreate(const ViewContext& c) {
    YearListRegister(Planner().instance);
    ViewMeasureTitle(c);
    c.b->list = CreateWindowExA(0, kYearListClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, c.view,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Planner().instance, nullptr);
    ViewCreateButtons(c, 2);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    SpanChange(c);
    SetFocus(c.view);
    return 0;
}

LRESULT ToList(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    return c.b->list ? SendMessageA(c.b->list, msg, wParam, lParam) : 0;
}

}  // namespace

LRESULT YearViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ViewContext c = ViewContextOf(view);
    // A window without view state gets the default handling; the cases below may therefore use c.b
    // unchecked.
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        if (c.b->list) DestroyWindow(c.b->list);
        // Cleared so that a later Refill, Layout or ToList finds no list instead of a destroyed
        // window.
        c.b->list = nullptr;
        return 0;
    case WM_SIZE:
        ViewMeasureTitle(c);
        Layout(c);
        return 0;
    case WM_SETFOCUS:
        // The view hands the focus on, so the SetFocus in OnCreate also ends at the grid.
        if (c.b->list) SetFocus(c.b->list);
        return 0;
    case WM_PAINT:
        OnPaint(c);
        return 0;
    case WM_DRAWITEM:
        ViewDrawNavButton(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SETFONT:
        // Another font can change the title height, so the layout is done again. The list gets the
        // view's stored font, not the one in wParam.
        ViewMeasureTitle(c);
        Layout(c);
        if (c.b->viewFont) ToList(c, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 0);
        InvalidateRect(view, nullptr, TRUE);
        return 0;
    case WM_COMMAND:
        return OnCommand(c, wParam, lParam);
    case FRM_MACROVALUE:
        MacroAnswerVariable(view);
        return 1;
    case WM_INITMENU: {
        // Read when the menu opens, so the items match the entry selected at that moment.
        const ViewEntries e = EntriesOf(c);
        ViewPlannerMenuState(c, reinterpret_cast<HMENU>(wParam), CMD_VIEW_YEARLY, e.entry, e.notOwn);
        ViewEntryMenuState(c, reinterpret_cast<HMENU>(wParam), e);
        return 0;
    }
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
    case PLM_SETLINECOLOUR:
    case PLM_SETWORKWEEK:
    case PLM_GETSELITEM:
        // The list's result is passed back, which a sender of PLM_GETSELITEM needs.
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
    case PLN_SHOWDATE:
        ViewShowDate(c, lParam);
        return 0;
    default:
        return DefWindowProcA(view, msg, wParam, lParam);
    }
}

}  // namespace timemgr
