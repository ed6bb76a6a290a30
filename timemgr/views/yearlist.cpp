// YearList: the yearly planner grid (yearlist.h).
#include "timemgr/views/yearlist.h"

#include <windowsx.h>

#include <string>

#include "platform/cvntools.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/weeklist.h"
#include "timemgr/views/windowstate.h"

namespace timemgr {

namespace {

// Draws a year as rows of months with one cell per day, each cell split into two halves that can
// each hold one entry, and lets the user select, drag and open those entries. The window procedure
// routes messages to small handlers that share one state object: its grid part turns points and
// day indexes into cells, its places part knows which entry sits in which half and which one is
// selected. Entries arrive through PLM_ADDITEM, and the results of keys and mouse go to the parent
// window as notifications or commands. The state must exist before a handler runs, so creation,
// destruction and drops are dealt with first.
constexpr COLORREF kInitialWorking = 0xC0FFFF, kInitialOther = 0x7FFFFF, kOutside = 0x7F7F7F, kInitialLine = 0xFF0000;

YearListState* StateOf(HWND grid) { return WindowStateOf<YearListState>(grid); }

// FALSE leaves the background unerased, which avoids flicker; PaintGrid fills the cells and the
// grey margins itself.
void Invalidate(HWND grid) { InvalidateRect(grid, nullptr, FALSE); }

// The day cell of an index repainted.
void InvalidateDay(HWND grid, const YearListState* s, int index) {
    int row = 0, column = 0;
    if (!YearGridCellOfIndex(s->grid, index, &row, &column)) return;
    const YearCell c = YearGridCell(s->grid, row, column);
    // RECT excludes its right and bottom edge, so e + 1 takes in the separator at e, and b + 2
    // takes in the line at b and one pixel row more.
    RECT r = {c.x, c.t, c.e + 1, c.b + 2};
    InvalidateRect(grid, &r, FALSE);
}

HGLOBAL Selected(const YearListState* s) { return s->places.Selected(); }

// The flag lives in the entry block, not in the window state, and PaintHalf reads it there. With
// nothing selected the lock yields no block and nothing happens.
void SetFocusFlag(HWND grid, YearListState* s, bool on) {
    LockedEntry e(Selected(s));
    if (!e.block()) return;
    e.block()->focus = on ? 1 : 0;
    InvalidateDay(grid, s, s->places.selectedDay());
}

void ClearSelection(HWND grid, YearListState* s) {
    // The flag must go first: SetFocusFlag finds its entry through the selection, so after
    // Unselect the old entry would keep its focus frame.
    SetFocusFlag(grid, s, false);
    s->places.Unselect();
}

void Select(HWND grid, YearListState* s, int day, int half) {
    // The reverse order of ClearSelection: the place has to be selected before the flag can reach
    // its block. Callers clear the old selection beforehand, or two entries would carry the flag.
    s->places.Select(day, half);
    SetFocusFlag(grid, s, true);
}

void ResetItems(YearListState* s) {
    s->places.Reset();
    // An armed drag refers to the selected entry, so it must not outlive the places.
    s->armed = false;
}

// --- layout and painting ------------------------------------------------------------------

void Layout(HWND grid, YearListState* s) {
    PlannerGridLayout(grid, s->font, [s](const TextMeasure& measure, int text_height, int width, int height) {
        YearGridLayout(s->grid, measure, text_height, width, height);
    });
}

// The bounds are inclusive, hence the + 1 for FillRect. An empty half has no block and keeps the
// cell colour painted before it.
void PaintHalf(HDC dc, HGLOBAL slot, int left, int top, int right, int bottom) {
    LockedEntry e(slot);
    if (!e.block() || right < left || bottom < top) return;
    HBRUSH brush = CreateSolidBrush(e.block()->typeColour);
    RECT r = {left, top, right + 1, bottom + 1};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    if (e.block()->focus) {
        RECT f = {left + 1, top, right, bottom + 1};
        DrawFocusRect(dc, &f);
    }
}

void PaintCells(HDC dc, const YearListState* s) {
    const YearGrid& g = s->grid;
    const int32_t base = YearGridBase(g);
    // Packs the first working day into the low word and the last into the high word, the same form
    // as workWeek in WeekListState: 1 and 5 give 0x00050001.
    const uint32_t week = static_cast<uint32_t>(s->firstWorking) | (static_cast<uint32_t>(s->lastWorking) << 16);
    HGDIOBJ oldPen = SelectObject(dc, s->linePen);
    for (int r = 0; r < kYearRows; ++r) {
        const YearRowMonth rm = YearGridRowMonth(g, r);
        // Index of the first day of this row's month, counted from the grid's base day. If that
        // day lies 31 days after the base, first is 31 and day 5 of the month gets index 31 + 5 -
        // 1 = 35.
        const int32_t first = DATETOJULIAN(1, rm.month, rm.year) - base;
        for (int c = 0; c < kYearColumns; ++c) {
            const YearCell cell = YearGridCell(g, r, c);
            const int day = YearGridCellDay(g, r, c);
            // Day 0 marks a cell that belongs to no day of the month; it gets the outside colour
            // and, further down, no entries.
            HBRUSH brush = !day ? s->outsideBrush
                           : ViewIsWorkWeekDay(YearGridColumnWeekday(g, c), week) ? s->workingBrush
                                                                                  : s->otherBrush;
            PlannerFill(dc, cell.x, cell.t, g.cellWidth - 1, cell.b - cell.t, brush);
            if (c < kYearColumns - 1) PlannerLine(dc, cell.e, cell.t, cell.e, cell.b + 1);
            PlannerLine(dc, cell.x, cell.b, cell.e, cell.b);
            if (!day) continue;
            const int index = first + day - 1;
            // The places cover kYearDays indexes only, so a day outside that range is drawn as a
            // plain cell.
            if (index < 0 || index >= kYearDays) continue;
            // The halves meet without a gap: with t = 10, m = 20 and b = 30 the first fills rows
            // 10 to 19 and the second 20 to 30. They are painted after the lines and cover those
            // at e and b.
            PaintHalf(dc, s->places.At(index, 0), cell.x, cell.t, cell.e, cell.m - 1);
            PaintHalf(dc, s->places.At(index, 1), cell.x, cell.m, cell.e, cell.b);
        }
    }
    SelectObject(dc, oldPen);
}

void PaintGrid(HWND grid, HDC dc, const YearListState* s) {
    RECT client;
    GetClientRect(grid, &client);
    const int W = client.right, H = client.bottom;
    const YearGrid& g = s->grid;
    const PlannerTools& t = Planner().tools;
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen ? t.blackPen : GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The old font, brush and pen are put back at the end, because the device context may belong
    // to the sender of WM_PRINTCLIENT.
    HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawSunkenBox(dc, 4, 4, W - 8, H - 8);
    for (int r = 0; r < kYearRows; ++r) {
        const int top = g.headerHeight + r * g.rowHeight + 4;
        // Rectangle fills with the selected brush, so the null brush leaves just the outline.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        SelectObject(dc, t.blackPen ? t.blackPen : GetStockObject(BLACK_PEN));
        Rectangle(dc, 3, top - 1, g.monthColumnWidth + 4, top + g.rowHeight);
        DrawRaisedPanel(dc, 4, top, g.monthColumnWidth + 2, top + g.rowHeight - 2);
        char name[CVN_NAME_MAX] = "";
        // MONTHNAME is called with months counted from 0, while the row's month counts from 1.
        MONTHNAME(YearGridRowMonth(g, r).month - 1, name);
        // Cuts the name to the length kept in the grid, which must stay below CVN_NAME_MAX for
        // this write to remain inside the buffer.
        name[g.nameLength] = 0;
        RECT box = {4, top, g.monthColumnWidth + 2, top + g.rowHeight - 2};
        SetTextColor(dc, 0);
        DrawTextA(dc, name, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    for (int c = 0; c < kYearColumns; ++c) {
        const int x = g.monthColumnWidth + c * g.cellWidth + 4;
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        SelectObject(dc, t.blackPen ? t.blackPen : GetStockObject(BLACK_PEN));
        Rectangle(dc, x - 1, 4, x + g.cellWidth, g.headerHeight + 4);
        DrawRaisedPanel(dc, x, 4, x + g.cellWidth - 2, g.headerHeight + 2);
        const int weekday = YearGridColumnWeekday(g, c);
        char name[CVN_NAME_MAX] = "";
        DAYNAME(ToolsWeekday(weekday), name);
        // Leaves one character, since the column is no wider than a day cell.
        name[1] = 0;
        RECT box = {x, 4, x + g.cellWidth - 2, g.headerHeight + 2};
        SetTextColor(dc, PlannerWeekdayColour(weekday));
        DrawTextA(dc, name, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    PaintCells(dc, s);
    // The formula for a row's top with r = kYearRows, so the first pixel row after the last month.
    // The grey fills cover what lies below it and the corner above the month names.
    const int below = g.headerHeight + kYearRows * g.rowHeight + 4;
    PlannerFill(dc, 4, below, W - 7, H - 3 - below, t.lightGreyBrush);
    PlannerFill(dc, 4, 4, g.monthColumnWidth - 1, g.headerHeight - 1, t.lightGreyBrush);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void OnPaint(HWND grid, const YearListState* s) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it Windows would go on sending
    // WM_PAINT.
    HDC dc = BeginPaint(grid, &ps);
    PaintGrid(grid, dc, s);
    EndPaint(grid, &ps);
}

// --- entries ------------------------------------------------------------------------------

void AddItem(HWND grid, YearListState* s, const AppListEntry* given) {
    if (!given) return;
    // A taken place keeps the first entry given.
    if (s->places.Store(*given, given->start >= 720 ? 1 : 0)) InvalidateDay(grid, s, given->dayIndex);
}

LRESULT SelectRecord(HWND grid, YearListState* s, LPARAM record) {
    // Cleared before the search, so a record that is not found leaves the grid with no selection
    // and the answer 0.
    ClearSelection(grid, s);
    int day = 0, place = 0;
    if (!s->places.Find(static_cast<uint32_t>(record), &day, &place)) return 0;
    Select(grid, s, day, place);
    return 1;
}

// --- keys and mouse ---------------------------------------------------------------------------

void Tab(HWND grid, YearListState* s) {
    int day = 0, place = 0;
    // Asked before anything is cleared, so a grid without entries returns here untouched.
    if (!s->places.Next(&day, &place)) return;  // no entries
    ClearSelection(grid, s);
    Select(grid, s, day, place);
}

void OnKey(HWND grid, YearListState* s, WPARAM key) {
    HWND parent = GetParent(grid);
    switch (key) {
    case VK_TAB: Tab(grid, s); return;
    case VK_RETURN:
        if (HGLOBAL h = Selected(s)) PlannerGridNotify(grid, PLN_EDIT, reinterpret_cast<LPARAM>(h));
        return;
    case VK_PRIOR: case VK_LEFT: case VK_UP: SendMessageA(parent, WM_COMMAND, kListPageUp, 0); return;
    case VK_NEXT: case VK_RIGHT: case VK_DOWN: SendMessageA(parent, WM_COMMAND, kListPageDown, 0); return;
    case VK_DELETE: {
        LockedEntry e(Selected(s));
        // Only an entry marked notOwn blocks the command; with nothing selected it still goes to
        // the parent.
        if (!e.block() || !e.block()->notOwn) SendMessageA(parent, WM_COMMAND, kListDeleteCommand, 0);
        return;
    }
    default: return;
    }
}

bool InClient(HWND grid, int x, int y) {
    RECT r;
    GetClientRect(grid, &r);
    // While the mouse is captured, points can lie outside the window and be negative. Right and
    // bottom are exclusive: a width of 200 allows x from 0 to 199.
    return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

// A day of this grid under the point, -1 for none.
YearHit HitIn(HWND grid, const YearListState* s, int x, int y) {
    return InClient(grid, x, y) ? YearGridHit(s->grid, x, y) : YearHit{};
}

void OnButtonDown(HWND grid, YearListState* s, int x, int y) {
    ClearSelection(grid, s);
    s->armed = s->moved = false;
    const YearHit hit = HitIn(grid, s, x, y);
    if (hit.index >= 0) {
        // Kept even when the half is empty, because PLM_GETSELDAY and PLM_GETSELTIME answer from
        // these fields and not from the selection.
        s->clickedDay = hit.index;
        s->clickedHalf = hit.half;
        if (HGLOBAL h = s->places.At(hit.index, hit.half)) {
            Select(grid, s, hit.index, hit.half);
            LockedEntry e(h);
            // An entry that is not movable can be selected but never arms a drag.
            s->armed = e.block() && e.block()->movable;
            SetFocus(grid);
            // Capture keeps the moves and the release coming here when the pointer leaves the
            // grid, which dropping on another window depends on.
            SetCapture(grid);
            return;
        }
    }
    if (hit.monthRow >= 0) PlannerGridNotify(grid, PLN_MONTHCLICKED, hit.monthRow);
}

// The dragged entry to a free half under the point.
void DragTo(HWND grid, YearListState* s, const YearHit& hit) {
    // Read before the move, because MoveSelected changes the selected day; both the old and the
    // new cell need repainting.
    const int oldDay = s->places.selectedDay();
    if (hit.index < 0 || !s->places.MoveSelected(hit.index, hit.half)) return;
    InvalidateDay(grid, s, oldDay);
    InvalidateDay(grid, s, hit.index);
}

void OnMouseMove(HWND grid, YearListState* s, WPARAM keys, int x, int y) {
    const YearHit hit = HitIn(grid, s, x, y);
    // Sent on every move, dragging or not; 0 tells the parent that no day is under the pointer.
    SendMessageA(GetParent(grid), PLN_SHOWDATE, 0, hit.index >= 0 ? YearGridBase(s->grid) + hit.index : 0);
    if (!(keys & MK_LBUTTON) || !s->armed) return;
    // Any move with the button held counts, even one within the same half.
    s->moved = true;
    // With Ctrl held the entry stays where it is, as the copy is made at the release. Without it
    // the entry follows the pointer at once in this grid, while the parent hears of the move only
    // in OnButtonUp.
    if (keys & MK_CONTROL) {
        PlannerGridSetCursor(kDragCopy);
    } else if (hit.index >= 0) {
        DragTo(grid, s, hit);
        PlannerGridSetCursor(kDragMove);
    } else {
        PlannerGridSetCursor(kDragOutside);
    }
}

void OnButtonUp(HWND grid, YearListState* s, WPARAM keys, int x, int y) {
    // Capture is given up before any notification, so the receivers run without the mouse bound to
    // this grid.
    ReleaseCapture();
    // A press released where it was moves and copies nothing.
    if (s->armed && s->moved) {
        HGLOBAL h = Selected(s);
        // Ctrl is tested first, so a copy is a drop even inside this grid. Otherwise a release
        // over a day reports the place DragTo has already set, and a release anywhere else hands
        // the entry over with its point.
        if (h && (keys & MK_CONTROL)) PlannerGridDropOn(grid, PLN_APPDROPCOPY, h, x, y);
        else if (h && HitIn(grid, s, x, y).index >= 0) PlannerGridNotify(grid, PLN_MOVED, reinterpret_cast<LPARAM>(h));
        else if (h) PlannerGridDropOn(grid, PLN_APPDROPPED, h, x, y);
    }
    s->armed = s->moved = false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void OnDoubleClick(HWND grid, YearListState* s, int x, int y) {
    ClearSelection(grid, s);
    const YearHit hit = HitIn(grid, s, x, y);
    HGLOBAL h = nullptr;
    if (hit.index >= 0) {
        s->clickedDay = hit.index;
        s->clickedHalf = hit.half;
        h = s->places.At(hit.index, hit.half);
    }
    SetFocus(grid);
    if (h) {
        // Selected after SetFocus, so the parent finds the entry selected when PLN_EDIT arrives.
        Select(grid, s, hit.index, hit.half);
        PlannerGridNotify(grid, PLN_EDIT, reinterpret_cast<LPARAM>(h));
    } else {
        PlannerGridNotify(grid, PLN_INSERT, 0);
    }
}

// Another grid's entry dropped here: the day under the point into its
// block, then on to the view.
LRESULT OnDrop(HWND grid, YearListState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Drops are routed here before the window procedure tests the state, so s can be null; that
    // counts as no hit and is refused.
    const YearHit hit = s ? HitIn(grid, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) : YearHit{};
    // Off every day the block would keep another list's day index, which
    // means another day here: refused.
    if (hit.index < 0) return 0;
    PlannerGridWriteDropDay(msg, reinterpret_cast<HGLOBAL>(wParam), hit.index);
    // The point has served its purpose, so lParam now tells the parent which kind of grid took the
    // drop.
    return SendMessageA(GetParent(grid), msg, wParam, kDropYearList);
}

LRESULT OnCreate(HWND grid, YearListState* s) {
    // A COLORREF holds blue, green and red from the high byte down: 0xC0FFFF is a light yellow and
    // 0xFF0000 is blue.
    s->workingBrush = CreateSolidBrush(kInitialWorking);
    s->otherBrush = CreateSolidBrush(kInitialOther);
    s->outsideBrush = CreateSolidBrush(kOutside);
    s->linePen = CreatePen(PS_SOLID, 1, kInitialLine);
    Layout(grid, s);
    return 0;
}

// Frees the drawing objects but not the state, which goes on WM_NCDESTROY. The handles are nulled
// because messages may still come in between. The font is left alone, as it belongs to the sender
// of WM_SETFONT.
void OnDestroy(YearListState* s) {
    ResetItems(s);
    for (HBRUSH* b : {&s->workingBrush, &s->otherBrush, &s->outsideBrush}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    if (s->linePen) DeleteObject(s->linePen);
    s->linePen = nullptr;
}

}  // namespace

bool YearListRegister(HINSTANCE instance) { return PlannerGridRegister(instance, kYearListClass, YearListWndProc); }

YearListState* YearListStateOf(HWND grid) {
    char name[32] = "";
    GetClassNameA(grid, name, sizeof name);
    // The class is checked before slot 0 is read, since another class may keep something else
    // there. A failed GetClassNameA leaves the name empty and gives nullptr.
    return lstrcmpiA(name, kYearListClass) == 0 ? StateOf(grid) : nullptr;
}

extern "C" LRESULT CALLBACK YearListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    if (WindowStateLifecycle<YearListState>(grid, msg, wParam, lParam, &made)) return made;
    YearListState* s = StateOf(grid);
    if (msg == PLN_APPDROPPED || msg == PLN_APPDROPCOPY || msg == PLN_TASKDROPPED || msg == PLN_TASKDROPCOPY)
        return OnDrop(grid, s, msg, wParam, lParam);
    // Some messages arrive before WM_NCCREATE or after the state is freed. The planner's own
    // queries then answer 0 and the rest get the default handling.
    if (!s) {
        switch (msg) {
        case PLM_GETSELITEM: case PLM_GETSELTIME: case PLM_GETSELDAY: case PLM_GETENTRYSTATE: case PLM_SELECTRECORD:
            return 0;
        default:
            return DefWindowProcA(grid, msg, wParam, lParam);
        }
    }
    if (PlannerGridSetColour(grid, msg, lParam, s->workingBrush, s->otherBrush, s->linePen)) return 0;
    // Decoded for every message, but meaningful only in the mouse cases.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(grid, s);
    case WM_DESTROY:
        OnDestroy(s);
        return 0;
    case WM_SIZE:
        Layout(grid, s);
        Invalidate(grid);
        return 0;
    case WM_SETFOCUS:
        SetFocusFlag(grid, s, true);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus drops the selection altogether, so a later WM_SETFOCUS has no entry to
        // mark unless one was selected in the meantime.
        ClearSelection(grid, s);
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
    case WM_GETDLGCODE:
        // Without this a dialog manager would keep Tab, Return and the arrows for itself and OnKey
        // would not see them.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        OnKey(grid, s, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(grid, s, wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(grid, s, x, y);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(grid, s, wParam, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(grid, s, x, y);
        return 0;
    case PLM_ADDITEM:
        AddItem(grid, s, reinterpret_cast<const AppListEntry*>(lParam));
        // The answer is 1 whether the entry was stored or its place was already taken.
        return 1;
    case PLM_GETSELITEM:
        return PlannerGridSelection(Selected(s));
    case PLM_RESETITEMS:
        ResetItems(s);
        return 0;
    case PLM_SETWORKWEEK:
        s->firstWorking = static_cast<int16_t>(LOWORD(lParam));
        s->lastWorking = static_cast<int16_t>(HIWORD(lParam));
        Invalidate(grid);
        return 0;
    case PLM_GETSELTIME:
        return s->clickedHalf;
    case PLM_GETSELDAY:
        return s->clickedDay;
    case PLM_SETDATE:
        if (static_cast<int32_t>(lParam) != s->grid.firstDate) {
            // Entries keep their day index when the first date changes, so they have to be reset
            // and added again to match the new dates.
            s->grid.firstDate = static_cast<int32_t>(lParam);
            Invalidate(grid);
        }
        return 0;
    case PLM_SELECTRECORD:
        return SelectRecord(grid, s, lParam);
    case PLM_SETFIRSTMONTH:
        // Wraps into 0 to 11, so 12 becomes 0 and 14 becomes 2.
        s->grid.firstMonth = static_cast<int>(wParam) % 12;
        Invalidate(grid);
        return 0;
    case PLM_SETWEEKSTART:
        s->grid.weekStart = static_cast<int>(wParam) % 7;
        Invalidate(grid);
        return 0;
    case PLM_GETENTRYSTATE:
        return PlannerGridEntryState(wParam);
    default:
        return DefWindowProcA(grid, msg, wParam, lParam);
    }
}

}  // namespace timemgr
