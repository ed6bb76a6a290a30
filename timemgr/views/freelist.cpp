// FreeList: the free-time grid (freelist.h).
#include "timemgr/views/freelist.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "timemgr/views/draw.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannergrid.h"
#include "timemgr/views/view.h"
#include "timemgr/views/windowstate.h"

namespace timemgr {

namespace {

// Paints a grid of days against times in which each cell shows as busy, working time or other
// time, and reports double clicks and the date under the pointer to its parent. FreeListWndProc
// keeps one FreeListState per window; messages change it, and the painting functions only read it.
// A change of font, size, interval or column count must go through Layout before the repaint,
// since Layout measures the text, computes the grid and rebuilds the scroll bar. Busy times are
// gathered one PLM_ADDITEM at a time in s->busy, indexed by column.
constexpr COLORREF kInitialWorking = 0xC0FFFF, kInitialOther = 0x7FFFFF, kBusy = 0x7F7F7F, kInitialLine = 0xFF0000;
constexpr int kScrollBarId = 0x7000;

FreeListState* StateOf(HWND grid) { return WindowStateOf<FreeListState>(grid); }

void Invalidate(HWND grid, bool erase = false) { InvalidateRect(grid, nullptr, erase); }

// --- layout and scrolling --------------------------------------------------------------------

void MakeScrollBar(HWND grid, FreeListState* s) {
    const FreeGrid& g = s->grid;
    if (s->scrollBar) DestroyWindow(s->scrollBar);
    const int V = g.scrollWidth;
    // In a client 300 high with a header of 20, the bar runs from 24 down to 298. The lower bound
    // of 0 keeps a very small window from asking for a negative height.
    s->scrollBar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, g.clientWidth - V - 3,
                                   g.headerHeight + 4, V, std::max(0, g.clientHeight - g.headerHeight - 6), grid,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScrollBarId)), Planner().instance,
                                   nullptr);
    if (!s->scrollBar) return;
    SetScrollRange(s->scrollBar, SB_CTL, 0, std::max(0, kMinutesPerDay - g.visibleRows * g.interval), FALSE);
    SetScrollPos(s->scrollBar, SB_CTL, g.firstTime, TRUE);
}

// Measures the text of 12 o'clock in the grid's own font and hands its size to FreeGridLayout. The
// client size and scroll bar width must be stored before that call, and the scroll bar comes last
// because it uses the header height and visible rows.
void Layout(HWND grid, FreeListState* s) {
    RECT r;
    GetClientRect(grid, &r);
    HDC dc = GetDC(grid);
    HGDIOBJ old = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    const std::string noon = PlannerShortTime(720);
    SIZE size = {};
    GetTextExtentPoint32A(dc, noon.c_str(), static_cast<int>(noon.size()), &size);
    // The font has to be out of the DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(grid, dc);
    s->grid.clientWidth = r.right;
    s->grid.clientHeight = r.bottom;
    s->grid.scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    FreeGridLayout(s->grid, size.cx, size.cy);
    MakeScrollBar(grid, s);
}

// Does not check the range of t; the caller passes a time that FreeScrolled has worked out. An
// unchanged time returns early and saves the repaint.
void ScrollTo(HWND grid, FreeListState* s, int t) {
    if (t == s->grid.firstTime) return;
    s->grid.firstTime = t;
    if (s->scrollBar) SetScrollPos(s->scrollBar, SB_CTL, t, TRUE);
    Invalidate(grid);
}

void OnScroll(HWND grid, FreeListState* s, WPARAM wParam) {
    const WORD code = LOWORD(wParam);
    // Dragging the thumb does not move the grid; it follows when the thumb is released and its
    // final position arrives.
    if (code == SB_ENDSCROLL || code == SB_THUMBTRACK) return;
    ScrollTo(grid, s, FreeScrolled(s->grid, PlannerScrollRequest(code), HIWORD(wParam)));
    // Brings the keyboard back to the grid after the bar was used, so that WM_KEYDOWN scrolling
    // keeps working.
    SetFocus(grid);
}

// --- painting ----------------------------------------------------------------------------------

int PanelWidth(const FreeGrid& g, int c) {
    int width = c == 0 ? g.timeWidth + g.columnWidth : g.columnWidth;
    if (c == g.columns - 1) width += g.scrollWidth - 1;
    return width;
}

void PaintFrame(HDC dc, const FreeListState* s, int H) {
    const FreeGrid& g = s->grid;
    for (int c = 0; c < g.columns; ++c) {
        const int x = c == 0 ? 4 : FreeColumnLeft(g, c);
        // The box is filled with the selected brush, so this relies on the null brush that
        // PaintGrid has selected.
        DrawSunkenBox(dc, x, 4, PanelWidth(g, c), H - 8);
    }
    SelectObject(dc, Planner().tools.blackPen);
    // The rows left until midnight: from 1200 with an interval of 30 there are 8. The line beside
    // the times ends below the last of them when the day ends above the bottom edge.
    const int rows = (kMinutesPerDay - g.firstTime) / g.interval;
    PlannerLine(dc, g.timeWidth + 3, 4, g.timeWidth + 3,
                std::min(g.headerHeight + 4 + rows * (g.rowHeight + 1), H - 4) + 1);
    PlannerLine(dc, 4, g.headerHeight + 4, g.timeWidth + 4, g.headerHeight + 4);
}

void PaintTimeLabels(HDC dc, const FreeListState* s, int H) {
    const FreeGrid& g = s->grid;
    // PaintSlots uses the same start and the same step, and the two loops must stay alike or
    // labels and cells drift apart. The extra pixel in each step is the room for the dividing
    // line.
    for (int y = g.headerHeight + 5, t = g.firstTime; y < H - 4 && t < kMinutesPerDay;
         y += g.rowHeight + 1, t += g.interval) {
        PlannerRaisedCell(dc, 4, y, g.timeWidth - 2, g.rowHeight, H - 4);
        const std::string label = PlannerTimeLabel(t);
        RECT r = {4, y + 1, 4 + g.timeWidth - 4, std::min(y + g.rowHeight, H - 3)};
        DrawTextA(dc, label.c_str(), -1, &r, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void PaintHeaders(HDC dc, const FreeListState* s, int H) {
    const FreeGrid& g = s->grid;
    const int nameFit = ViewDayNameFit(dc, g.columnWidth - 6);
    for (int c = 0; c < g.columns; ++c) {
        const int x = FreeColumnLeft(g, c);
        int width = g.columnWidth;
        // The last header also spans the strip above the scroll bar, while its text rectangle
        // below keeps the plain column width, so the names are placed alike in each column.
        if (c == g.columns - 1) width += g.scrollWidth - 1;
        PlannerRaisedCell(dc, x, 4, width, g.headerHeight, H - 4);
        const RECT r = {x + 2, 5, x + g.columnWidth - 4, g.headerHeight + 5};
        PlannerDayHeader(dc, s->firstDate + c, r, nameFit);
    }
    SetTextColor(dc, 0);
}

void PaintSlots(HDC dc, const FreeListState* s, int H) {
    const FreeGrid& g = s->grid;
    HGDIOBJ oldPen = SelectObject(dc, s->linePen);
    for (int y = g.headerHeight + 5, t = g.firstTime; y < H - 4 && t < kMinutesPerDay;
         y += g.rowHeight + 1, t += g.interval) {
        for (int c = 0; c < g.columns; ++c) {
            const int x = FreeColumnLeft(g, c);
            // Wraps at the end of the week: with firstWeekday 5, column 3 has weekday 8 % 7 = 1.
            const int weekday = (s->firstWeekday + c) % 7;
            const FreeSlotKind kind = FreeSlotOf(s->busy, c, t, g.interval, weekday, s->work);
            HBRUSH brush = kind == FreeSlotKind::kBusy      ? s->busyBrush
                           : kind == FreeSlotKind::kWorking ? s->workingBrush
                                                        : s->otherBrush;
            // The last row may be cut off, so its height is limited to the space above the bottom
            // edge, and its dividing line is drawn only when it still fits.
            PlannerFill(dc, x, y, g.columnWidth + 1, std::min(g.rowHeight, H - 3 - y), brush);
            if (y + g.rowHeight + 1 < H - 4) PlannerLine(dc, x, y + g.rowHeight, x + g.columnWidth + 1, y + g.rowHeight);
        }
    }
    SelectObject(dc, oldPen);
}

// Serves both WM_PAINT and WM_PRINTCLIENT, so it must work with a DC it did not get itself. The
// drawing helpers change the selected pen and brush; the caller's three objects are put back at
// the end so none of the grid's own stays selected.
void PaintGrid(HWND grid, HDC dc, const FreeListState* s) {
    RECT client;
    GetClientRect(grid, &client);
    const int H = client.bottom;
    const PlannerTools& t = Planner().tools;
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen ? t.blackPen : GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    if (s->grid.columns > 0) {
        PaintFrame(dc, s, H);
        PaintTimeLabels(dc, s, H);
        PaintHeaders(dc, s, H);
        PaintSlots(dc, s, H);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void OnPaint(HWND grid, const FreeListState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(grid, &ps);
    PaintGrid(grid, dc, s);
    EndPaint(grid, &ps);
}

// --- messages --------------------------------------------------------------------------------

void SetInterval(HWND grid, FreeListState* s, WPARAM wParam) {
    const int interval = FreeIntervalSetting(static_cast<int>(wParam));
    if (interval == s->grid.interval) return;
    // Computed while the grid still holds the old interval, which FreeFirstTimeForInterval reads;
    // assigning the new one first would give it the wrong starting point.
    s->grid.firstTime = FreeFirstTimeForInterval(s->grid, interval);
    s->grid.interval = interval;
    Layout(grid, s);
    Invalidate(grid);
}

void SetColumns(HWND grid, FreeListState* s, WPARAM wParam) {
    // The map holds 14 days.
    const int columns = std::clamp(static_cast<int>(wParam), 1, kFreeMaxColumns);
    if (columns == s->grid.columns) return;
    s->grid.columns = columns;
    Layout(grid, s);
    Invalidate(grid);
}

// A null entry is ignored, and the grid is repainted only when Mark answers true.
void AddItem(HWND grid, FreeListState* s, const AppListEntry* e) {
    if (e && s->busy.Mark(e->dayIndex, e->start, e->end)) Invalidate(grid);
}

// Column c stands for the date firstDate + c, so the pointer over column 2 reports the first date
// plus two days.
void OnMouseMove(HWND grid, const FreeListState* s, int x) {
    SendMessageA(GetParent(grid), PLN_SHOWDATE, 0, s->firstDate + FreeColumnAt(s->grid, x));
}

void OnDoubleClick(HWND grid, FreeListState* s, int x, int y) {
    // Stored before the parent is notified, since PLM_GETSELTIME and PLM_GETSELDAY answer from
    // these two fields.
    s->clickedColumn = FreeColumnAt(s->grid, x);
    s->clickedTime = FreeTimeAt(s->grid, y);
    PlannerGridNotify(grid, PLN_INSERT, reinterpret_cast<LPARAM>(grid));
}

LRESULT OnCreate(HWND grid, FreeListState* s) {
    // A COLORREF holds blue in its high byte and red in its low one, so 0xC0FFFF is a pale yellow
    // and the line colour 0xFF0000 is blue. These objects belong to the state and must exist
    // before the first paint.
    s->workingBrush = CreateSolidBrush(kInitialWorking);
    s->otherBrush = CreateSolidBrush(kInitialOther);
    s->busyBrush = CreateSolidBrush(kBusy);
    s->linePen = CreatePen(PS_SOLID, 1, kInitialLine);
    Layout(grid, s);
    return 0;
}

// The font is not deleted here: the window gets it through WM_SETFONT, and it stays the property
// of the sender.
void OnDestroy(FreeListState* s) {
    for (HBRUSH* b : {&s->workingBrush, &s->otherBrush, &s->busyBrush}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    if (s->linePen) DeleteObject(s->linePen);
    s->linePen = nullptr;
}

}  // namespace

bool FreeListRegister(HINSTANCE instance) { return PlannerGridRegister(instance, kFreeListClass, FreeListWndProc); }

// Compares the class name before reading the state, because a window of another class would keep
// something else in its place. Any other window gives null.
FreeListState* FreeListStateOf(HWND grid) {
    char name[32] = "";
    GetClassNameA(grid, name, sizeof name);
    return lstrcmpiA(name, kFreeListClass) == 0 ? StateOf(grid) : nullptr;
}

extern "C" LRESULT CALLBACK FreeListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    // Runs before all else, as it ties the state to the window's life; when it answers true, the
    // message is finished and made is the result.
    if (WindowStateLifecycle<FreeListState>(grid, msg, wParam, lParam, &made)) return made;
    // Drops go on to the view, which answers them.
    if (msg == PLN_APPDROPPED || msg == PLN_APPDROPCOPY || msg == PLN_TASKDROPPED || msg == PLN_TASKDROPCOPY)
        return SendMessageA(GetParent(grid), msg, wParam, lParam);
    FreeListState* s = StateOf(grid);
    if (!s) {
        // Without a state there is no clicked time, and 0xFFFF lies outside any minute of a day.
        if (msg == PLM_GETSELTIME) return 0xFFFF;
        if (msg == PLM_GETSELDAY) return 0;
        return DefWindowProcA(grid, msg, wParam, lParam);
    }
    // This helper and the next answer true when the message was theirs, which is why the switch
    // below has no cases for colours or working hours.
    if (PlannerGridSetColour(grid, msg, lParam, s->workingBrush, s->otherBrush, s->linePen)) return 0;
    if (PlannerGridSetWorkTime(grid, msg, wParam, lParam, s->work, s->firstWeekday)) return 0;
    switch (msg) {
    case WM_CREATE:
        return OnCreate(grid, s);
    case WM_DESTROY:
        OnDestroy(s);
        return 0;
    case WM_PAINT:
        OnPaint(grid, s);
        return 0;
    case WM_PRINTCLIENT:
        PaintGrid(grid, reinterpret_cast<HDC>(wParam), s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        Layout(grid, s);
        Invalidate(grid);
        return 0;
    case WM_SIZE:
        Layout(grid, s);
        Invalidate(grid);
        return 0;
    case WM_GETDLGCODE:
        // Within a dialog this makes the arrow keys arrive here as WM_KEYDOWN instead of moving
        // the focus to another control.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        PlannerKeyScroll(grid, wParam, false);
        return 0;
    case WM_VSCROLL:
        OnScroll(grid, s, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(grid, s, GET_X_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(grid, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case PLM_SETINTERVAL:
        SetInterval(grid, s, wParam);
        return 0;
    case PLM_ADDITEM:
        AddItem(grid, s, reinterpret_cast<const AppListEntry*>(lParam));
        return 1;
    case PLM_SETDAYCOLUMNS:
        SetColumns(grid, s, wParam);
        return 0;
    case PLM_RESETITEMS:
        // Clears the map without a repaint, so the old cells stay on the screen until something
        // invalidates the grid, such as the next item that is marked.
        s->busy.Clear();
        return 0;
    case PLM_GETSELTIME:
        return s->clickedTime;
    case PLM_GETSELDAY:
        return s->clickedColumn;
    case PLM_SETDATE:
        // Moves only the dates of the columns. The busy marks are kept by column and not by date,
        // so they have to be reset and added again to fit the new first day.
        s->firstDate = static_cast<int32_t>(lParam);
        return 0;
    default:
        return DefWindowProcA(grid, msg, wParam, lParam);
    }
}

}  // namespace timemgr
