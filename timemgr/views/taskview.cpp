// TaskViewProc: the task list view (taskview.h). The sort switch lives in
// the calendar window's block (1 by priority, 0 by completion date), set
// from TaskSortedBy when the view is made and afterwards only by the sort
// commands.
#include "timemgr/views/taskview.h"

#include "common/textload.h"
#include "platform/cvntools.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/tasklist.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/taskfill.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/todolist.h"
#include "timemgr/views/view.h"
#include "timemgr/views/viewframe.h"

namespace timemgr {

namespace {

constexpr int kTitleText = 2330;

void Refill(const ViewContext& c) { TaskFillList(c.b->list, c.calendar, c.b, c.prefs, c.b->taskSort != 0); }

void Changed(const ViewContext& c) {
    Refill(c);
    ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
}

void InvalidateTitle(const ViewContext& c) {
    RECT client;
    GetClientRect(c.view, &client);
    RECT r = {5, 5, client.right - 5, 5 + c.b->titleHeight};
    InvalidateRect(c.view, &r, TRUE);
}

void SetFirstDate(const ViewContext& c, int32_t first) {
    c.b->firstDate = first;
    if (c.b->list) SendMessageA(c.b->list, PLM_SETDATE, 1, first);
}

void FromShownDate(const ViewContext& c) {
    SetFirstDate(c, TaskViewFirstDate(c.b->shownDate ? c.b->shownDate : TODAY(), c.prefs ? c.prefs->WorkWeekStart : 1));
}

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
    DrawRaisedPanel(dc, band.left, band.top, band.right, band.bottom);
    HGDIOBJ oldFont = c.b->titleFont ? SelectObject(dc, c.b->titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, TextLoad(kTitleText), -1, &band, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(c.view, &ps);
}

HGLOBAL Entry(const ViewContext& c, bool* locked) { return ViewSelectedEntry(c.b->list, locked); }

void Insert(const ViewContext& c) {
    if (c.calendar && TaskInsertItem(ViewItemsOf(c), c.b->shownDate ? c.b->shownDate : TODAY())) Changed(c);
    MacroAnnounceEvent(1100);
}

void Edit(const ViewContext& c, HGLOBAL entry, bool locked) {
    if (c.calendar && entry && TaskEditItem(ViewItemsOf(c), entry, locked)) Changed(c);
    MacroAnnounceEvent(1105);
}

void Sort(const ViewContext& c, int by_priority) {
    c.b->taskSort = static_cast<int16_t>(by_priority);
    Refill(c);
    InvalidateTitle(c);
    MacroAnnounceEvent(by_priority ? 1209 : 1208);
}

void OnListNotice(const ViewContext& c, unsigned code, LPARAM lParam) {
    HGLOBAL entry = reinterpret_cast<HGLOBAL>(lParam);
    if (code == PLN_INSERT) Insert(c);
    if (code == PLN_EDIT) Edit(c, entry, SendMessageA(c.b->list, PLM_GETENTRYSTATE, reinterpret_cast<WPARAM>(entry), 0) != 0);
}

LRESULT OnCommand(const ViewContext& c, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    bool locked = false;
    switch (id) {
    case kListId:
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
    case CMD_DELETE: {
        HGLOBAL entry = Entry(c, &locked);
        // The lock holds also for a Delete from a macro or an execute string.
        if (c.calendar && entry && !locked && TaskDeleteItem(ViewItemsOf(c), entry)) Changed(c);
        else if (entry && locked) MessageBeep(MB_ICONEXCLAMATION);
        MacroAnnounceEvent(1106);
        return 0;
    }
    case CMD_TODAY:
    case 1143:
        c.b->shownDate = TODAY();
        FromShownDate(c);
        Refill(c);
        InvalidateTitle(c);
        MacroAnnounceEvent(1206);
        return 0;
    case CMD_ANOTHER_DATE: {
        int32_t day = c.b->shownDate;
        if (CVNGETDATE(c.view, Planner().helpStack, CMD_ANOTHER_DATE, "", "", &day) && day > 0) c.b->shownDate = day;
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
        Refill(c);
        return 0;
    case CMD_SHOW_DATE:
        FromShownDate(c);
        Refill(c);
        InvalidateTitle(c);
        return 0;
    case CMD_NAV_BACK:
    case CMD_NAV_FORWARD:
    case CMD_NAV_PAGE_BACK:
    case CMD_NAV_PAGE_FORWARD: {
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
    ViewPlannerMenuState(c, menu, CMD_VIEW_TASKS, entry, locked);
    for (UINT id : {CMD_SORT_PRIORITY, CMD_SORT_DATE})
        EnableMenuItem(menu, id, MF_BYCOMMAND | (c.calendar ? MF_ENABLED : MF_GRAYED));
    if (HMENU frameMenu = Planner().frame ? GetMenu(Planner().frame) : nullptr) {
        CheckMenuItem(frameMenu, CMD_SORT_PRIORITY, MF_BYCOMMAND | (c.b->taskSort ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(frameMenu, CMD_SORT_DATE, MF_BYCOMMAND | (c.b->taskSort ? MF_UNCHECKED : MF_CHECKED));
    }
}

LRESULT OnCreate(const ViewContext& c) {
    TodoListRegister(Planner().instance);
    ViewMeasureTitle(c);
    c.b->list = CreateWindowExA(0, kTodoListClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, c.view,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Planner().instance, nullptr);
    Layout(c);
    ViewConfigureList(c.view, c.prefs, c.b);
    c.b->taskSort = static_cast<int16_t>(c.prefs && c.prefs->TaskSortedBy != 0 ? 0 : 1);
    FromShownDate(c);
    Refill(c);
    SetFocus(c.view);
    return 0;
}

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

LRESULT ToList(const ViewContext& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    return c.b->list ? SendMessageA(c.b->list, msg, wParam, lParam) : 0;
}

}  // namespace

LRESULT TaskViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ViewContext c = ViewContextOf(view);
    if (!c.b) return DefWindowProcA(view, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(c);
    case WM_DESTROY:
        if (c.b->list) DestroyWindow(c.b->list);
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
        if (c.b->viewFont) ToList(c, WM_SETFONT, reinterpret_cast<WPARAM>(c.b->viewFont), 0);
        InvalidateRect(view, nullptr, TRUE);
        return 0;
    case WM_COMMAND:
        return OnCommand(c, wParam, lParam);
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
