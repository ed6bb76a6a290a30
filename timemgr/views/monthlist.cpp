// MonthList: the monthly planner grid (monthlist.h).
#include "timemgr/views/monthlist.h"

#include <windowsx.h>

#include <string>

#include "platform/cvntools.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/view.h"
#include "timemgr/views/weeklist.h"
#include "timemgr/views/windowstate.h"

namespace timemgr {

namespace {

// Draws one month as a grid of day cells and turns keys, clicks and drags on it into notices for
// the parent view. The window procedure finds the window's MonthListState on each message. The
// PLM_ messages fill in its dates, working days and entries, Layout works out the cell sizes, and
// painting reads the result without changing it. Selection, Tab, dragging and painting all use the
// same table of places, so a change there needs only the touched days redrawn. The calendar is not
// written here: edits, moves and drops are reported to the view, which changes the items.
constexpr COLORREF kInitialWorking = 0xC0FFFF, kInitialOther = 0x7FFFFF, kOutside = 0xC0C0C0, kInitialGrid = 0xFF0000;
// A COLORREF holds blue in its high byte and red in its low one, so 0xFF0000 is blue and 0xC0FFFF
// a pale yellow.
constexpr COLORREF kTentative = 0xC0C0C0, kTentativeOnBlack = 0x7F7F7F;
constexpr int kMark = 8, kBar = 4;
constexpr uint16_t kAlarmFlag = 1, kTentativeFlag = 4;
// The status marks in the order they are looked for, by their index in the
// frame's small marks (each followed by its tentative form).
struct StatusMark {
    uint16_t flag;
    int index;
};
// The first flag that matches wins, so the order is a precedence: an entry with both 0x20 and 0x40
// shows mark 2, or 3 when it is tentative.
constexpr StatusMark kStatusMarks[] = {{0x10, 0}, {0x20, 2}, {0x40, 6}, {0x08, 8}, {0x80, 10}};
// The alarm mark has a tentative form at 5; the recurring mark is drawn the same for tentative
// entries.
constexpr int kAlarmMark = 4, kRecurringMark = 12;

MonthListState* StateOf(HWND grid) { return WindowStateOf<MonthListState>(grid); }

// No background erase is asked for: painting fills the cells again itself, and erasing first would
// flicker.
void Invalidate(HWND grid) { InvalidateRect(grid, nullptr, FALSE); }

// Redraws one day's cell, or nothing when the index has no cell. The rectangle reaches one pixel
// past the cell because the left and top grid lines are drawn at c.x - 1 and c.y - 1.
void InvalidateDay(HWND grid, const MonthListState* s, int index) {
    int row = 0, column = 0;
    if (!MonthGridCellOfIndex(s->grid, index, &row, &column)) return;
    const MonthCell c = MonthGridCell(s->grid, row, column);
    RECT r = {c.x - 1, c.y - 1, c.x + s->grid.cellWidth + 1, c.y + s->grid.rowHeight + 1};
    InvalidateRect(grid, &r, FALSE);
}

HGLOBAL Selected(const MonthListState* s) { return s->places.Selected(); }

// The flag lives in the entry's own block, where PaintEntry reads it to draw the focus frame. With
// nothing selected there is no block and nothing happens.
void SetFocusFlag(HWND grid, MonthListState* s, bool on) {
    LockedEntry e(Selected(s));
    if (!e.block()) return;
    e.block()->focus = on ? 1 : 0;
    InvalidateDay(grid, s, s->places.selectedDay());
}

// The flag has to go off before Unselect: afterwards Selected no longer leads to the entry, and it
// would keep its focus frame.
void ClearSelection(HWND grid, MonthListState* s) {
    SetFocusFlag(grid, s, false);
    s->places.Unselect();
}

void Select(HWND grid, MonthListState* s, int day, int place) {
    s->places.Select(day, place);
    SetFocusFlag(grid, s, true);
}

// Ends a running drag too, since the entry being dragged goes with the places. clickedDay and
// clickedPlace stay, so the view can still ask for the last click after a refill.
void ResetItems(MonthListState* s) {
    s->places.Reset();
    s->more.fill(false);
    s->dragging = false;
}

// --- layout and painting ------------------------------------------------------------------

void Layout(HWND grid, MonthListState* s) {
    // The shared helper supplies the text measure and client size, the window-free rules do the
    // arithmetic. It has to run again after each change of size or font, since cells, hits and
    // painting all read s->grid.
    PlannerGridLayout(grid, s->font, [s](const TextMeasure& measure, int text_height, int width, int height) {
        MonthGridLayout(s->grid, measure, text_height, width, height);
    });
}

// One entry into its box, through a memory bitmap of the box's size.
void PaintEntry(HDC dc, const MonthListState* s, HGLOBAL slot, const MonthBox& box) {
    LockedEntry e(slot);
    const PlannerEntryBlock* b = e.block();
    const int w = box.right - box.left, h = box.bottom - box.top;
    // An empty place arrives here as a slot without a block, so PaintDays can call this for both
    // places of each day without testing them.
    if (!b || w <= 0 || h <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    // When either object can't be made, the other is freed and the entry is left undrawn.
    if (!mem || !bitmap) {
        if (mem) DeleteDC(mem);
        if (bitmap) DeleteObject(bitmap);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const bool tentative = (b->flags & kTentativeFlag) != 0;
    HGDIOBJ oldPen = SelectObject(mem, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(mem, tentative ? s->tentativeBrush : s->entryBrush);
    Rectangle(mem, 0, 0, w, h);
    HBRUSH colour = CreateSolidBrush(b->typeColour);
    // Bars in the entry's type colour inside both edges: with w 60 they cover columns 1 to 4 and
    // 55 to 58, leaving the black outline at 0 and 59.
    PlannerFill(mem, 1, 1, kBar, h - 2, colour);
    PlannerFill(mem, w - 1 - kBar, 1, kBar, h - 2, colour);
    DeleteObject(colour);
    const PlannerBitmaps& bits = Planner().bitmaps;
    int mark = -1;
    for (const StatusMark& m : kStatusMarks)
        if (b->flags & m.flag) {
            mark = m.index + (tentative ? 1 : 0);
            break;
        }
    // Recurrence is the weakest sign: it shows only when no status flag gave a mark.
    if (mark < 0 && b->repeat) mark = kRecurringMark;
    if (mark >= 0) ViewDrawBitmap(mem, 4, 2, bits.smallMarks[mark], kMark, kMark, SRCCOPY);
    // The alarm goes under the other mark when there is one: that mark starts at 2 and is 8 high,
    // so the alarm starts at 10. Alone, it takes the upper spot.
    if (b->flags & kAlarmFlag)
        ViewDrawBitmap(mem, 4, mark >= 0 ? 10 : 2, bits.smallMarks[kAlarmMark + (tentative ? 1 : 0)], kMark, kMark,
                       SRCCOPY);
    const bool marked = mark >= 0 || (b->flags & kAlarmFlag);
    HGDIOBJ oldFont = SelectObject(mem, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm = {};
    GetTextMetricsA(mem, &tm);
    // The text starts at 8, or at 16 with a mark, as the marks cover columns 4 to 11.
    RECT text = {8 + (marked ? 8 : 0), 0, w - 8, h};
    // A box lower than one line of the font shows its bars and marks but no cut-off text.
    if (h >= tm.tmHeight) {
        SetBkMode(mem, TRANSPARENT);
        SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextA(mem, PlannerEntryText(b), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
    }
    if (b->focus) {
        // Three pixels wider than the text on each side: without a mark the frame starts at column
        // 5, just past the left bar, and on the right it ends just before the bar at w - 5.
        RECT f = {text.left - 3, text.top, text.right + 3, text.bottom};
        DrawFocusRect(mem, &f);
    }
    BitBlt(dc, box.left, box.top, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBrush);
    SelectObject(mem, oldPen);
    // The bitmap and the brushes must be out of the memory DC before it goes, since GDI won't
    // delete a bitmap that is still selected and the brushes are used for the next entry.
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
}

// Draws seven raised boxes with the weekday names. Pens and brushes are selected freely here and
// in PaintDays, because PaintGrid puts the caller's objects back at the end.
void PaintHeader(HDC dc, const MonthListState* s) {
    const MonthGrid& g = s->grid;
    const PlannerTools& t = Planner().tools;
    for (int i = 0; i < 7; ++i) {
        const int x = i * g.cellWidth + 3;
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        // Rectangle leaves out its right edge, so the extra 1 makes neighbours share a border:
        // with cellWidth 50 the first box spans 3 to 53 and the second starts at 53.
        Rectangle(dc, x, 3, x + g.cellWidth + 1, g.headerHeight + 4);
        SelectObject(dc, t.whitePen);
        PlannerLine(dc, x + 1, g.headerHeight + 2, x + 1, 4);
        PlannerLine(dc, x + 1, 4, x + g.cellWidth, 4);
        SelectObject(dc, t.darkGreyPen);
        PlannerLine(dc, x + g.cellWidth - 1, 4, x + g.cellWidth - 1, g.headerHeight + 3);
        PlannerLine(dc, x + 1, g.headerHeight + 2, x + g.cellWidth, g.headerHeight + 2);
        // Columns count from the week's first day: with weekStart 1 the last column, 6, gives
        // weekday 0.
        const int weekday = (i + g.weekStart) % 7;
        char name[CVN_NAME_MAX] = "";
        DAYNAME(ToolsWeekday(weekday), name);
        // Cuts the name to the letters the layout found room for; a count of 0 or one past the
        // buffer leaves the name whole.
        if (g.dayNameLetters > 0 && g.dayNameLetters < CVN_NAME_MAX) name[g.dayNameLetters] = 0;
        SetTextColor(dc, PlannerWeekdayColour(weekday));
        TextOutA(dc, x + 3, 5, name, lstrlenA(name));
    }
}

void PaintDays(HDC dc, const MonthListState* s) {
    const MonthGrid& g = s->grid;
    // Packed as PLM_SETWORKWEEK receives it, first day in the low word and last in the high one: 1
    // and 5 give 0x00050001.
    const uint32_t week = static_cast<uint32_t>(s->firstWorking) | (static_cast<uint32_t>(s->lastWorking) << 16);
    SIZE digits = {};
    GetTextExtentPoint32A(dc, "00", 2, &digits);
    for (int r = 0; r < kMonthRows; ++r)
        for (int col = 0; col < 7; ++col) {
            const MonthCell c = MonthGridCell(g, r, col);
            const int index = MonthGridCellIndex(g, r, col);
            const int narrow = col == 6 ? 1 : 0;
            // Cells outside the month are filled in full, right and bottom line included, and get
            // no lines, number or entries.
            if (index < 0) {
                PlannerFill(dc, c.x, c.y, g.cellWidth - narrow, g.rowHeight, s->outsideBrush);
                continue;
            }
            const int weekday = (col + g.weekStart) % 7;
            PlannerFill(dc, c.x, c.y, g.cellWidth - 1 - narrow, g.rowHeight - 1,
                 ViewIsWorkWeekDay(weekday, week) ? s->workingBrush : s->otherBrush);
            SelectObject(dc, s->gridPen);
            // Each day draws its left and top lines as well as its right and bottom ones. An
            // outside cell painted earlier has filled over the line it shares with this day, so
            // the line must be drawn again.
            if (col > 0) PlannerLine(dc, c.x - 1, c.y - 1, c.x - 1, c.y + g.rowHeight);
            if (col < 6) PlannerLine(dc, c.x + g.cellWidth - 1, c.y - 1, c.x + g.cellWidth - 1, c.y + g.rowHeight);
            if (r > 0) PlannerLine(dc, c.x - 1, c.y - 1, c.x + g.cellWidth, c.y - 1);
            PlannerLine(dc, c.x - 1, c.y + g.rowHeight - 1, c.x + g.cellWidth, c.y + g.rowHeight - 1);
            // Set anew for each day, as the "+" of an earlier cell leaves the colour black.
            SetTextColor(dc, PlannerWeekdayColour(weekday));
            const std::string number = std::to_string(index + 1);
            TextOutA(dc, c.x + 2, c.y + 2, number.c_str(), static_cast<int>(number.size()));
            // The moon is left out where it would crowd the number. With digits 14 wide the cell
            // must be at least 31: the number then ends at 16 and the moon starts at 20.
            if (g.cellWidth - 5 >= digits.cx + 12) ViewDrawMoonPhase(dc, s->firstDate + index, c.x + g.cellWidth - 11, c.y + 2);
            PaintEntry(dc, s, s->places.At(index, 0), c.upper);
            PaintEntry(dc, s, s->places.At(index, 1), c.lower);
            if (s->more[static_cast<size_t>(index)]) {
                // "+" at the lower right: more entries than the places show.
                SetTextColor(dc, 0);
                SIZE plus = {};
                GetTextExtentPoint32A(dc, "+", 1, &plus);
                TextOutA(dc, c.x + g.cellWidth - 3 - plus.cx, c.y + g.rowHeight - 1 - plus.cy, "+", 1);
            }
        }
}

// Used for both WM_PAINT and WM_PRINTCLIENT, so the objects selected into the DC are put back.
// That also frees the grid pen from the DC, without which it could not be deleted later.
void PaintGrid(HWND grid, HDC dc, const MonthListState* s) {
    RECT client;
    GetClientRect(grid, &client);
    const int W = client.right, H = client.bottom;
    const MonthGrid& g = s->grid;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawSunkenBox(dc, 4, 4, W - 8, H - 8);
    PaintHeader(dc, s);
    PaintDays(dc, s);
    // The rows seldom divide the height evenly; the strip left under the last one is filled in
    // light grey.
    const int below = g.headerHeight + kMonthRows * g.rowHeight + 4;
    if (below < H - 4) PlannerFill(dc, 4, below, W - 7, H - 4 - below, Planner().tools.lightGreyBrush);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void OnPaint(HWND grid, const MonthListState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(grid, &ps);
    PaintGrid(grid, dc, s);
    EndPaint(grid, &ps);
}

// --- entries ------------------------------------------------------------------------------

void MarkMore(HWND grid, MonthListState* s, int day) {
    // The day comes straight from a message parameter, so it is checked before it indexes the
    // array.
    if (day < 0 || day >= kMonthDays) return;
    s->more[static_cast<size_t>(day)] = true;
    InvalidateDay(grid, s, day);
}

void AddItem(HWND grid, MonthListState* s, const AppListEntry* given) {
    if (!given) return;
    // A taken place keeps the first entry given; the day shows that it holds more.
    if (s->places.Store(*given, MonthPlaceOf(given->start))) InvalidateDay(grid, s, given->dayIndex);
    else MarkMore(grid, s, given->dayIndex);
}

// Selects the entry of a record and takes the focus, returning 1. When the record is not in the
// grid the old selection is gone all the same, the focus stays where it was and the answer is 0.
LRESULT SelectRecord(HWND grid, MonthListState* s, LPARAM record) {
    ClearSelection(grid, s);
    int day = 0, place = 0;
    if (!s->places.Find(static_cast<uint32_t>(record), &day, &place)) return 0;
        SetFocus(grid);
    Select(grid, s, day, place);
    return 1;
}

// --- keys and mouse ---------------------------------------------------------------------------

void Tab(HWND grid, MonthListState* s) {
    int day = 0, place = 0;
    // Next is asked while the present selection still stands, and with no entries nothing is
    // changed.
    if (!s->places.Next(&day, &place)) return;  // no entries
    ClearSelection(grid, s);
    Select(grid, s, day, place);
    SetFocus(grid);
}

void OnKey(HWND grid, MonthListState* s, WPARAM key) {
    HWND parent = GetParent(grid);
    const LPARAM id = GetDlgCtrlID(grid);
    switch (key) {
    case VK_TAB: Tab(grid, s); return;
    case VK_RETURN:
        if (HGLOBAL h = Selected(s)) PlannerGridNotify(grid, PLN_EDIT, reinterpret_cast<LPARAM>(h));
        return;
    case VK_LEFT: case VK_UP: SendMessageA(parent, WM_COMMAND, kListLeftUp, id); return;
    case VK_RIGHT: case VK_DOWN: SendMessageA(parent, WM_COMMAND, kListRightDown, id); return;
    case VK_PRIOR: SendMessageA(parent, WM_COMMAND, kListPageUp, id); return;
    case VK_NEXT: SendMessageA(parent, WM_COMMAND, kListPageDown, id); return;
    case VK_DELETE: {
        LockedEntry e(Selected(s));
        // A selected entry marked notOwn sends no delete command.
        if (!e.block() || !e.block()->notOwn) SendMessageA(parent, WM_COMMAND, kListDeleteCommand, 0);
        return;
    }
    default: return;
    }
}

// Needed because a captured mouse also reports points outside the window, with negative
// coordinates or ones past the edge.
bool InClient(HWND grid, int x, int y) {
    RECT r;
    GetClientRect(grid, &r);
    return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

MonthHit HitIn(HWND grid, const MonthListState* s, int x, int y) {
    return InClient(grid, x, y) ? MonthGridHit(s->grid, x, y) : MonthHit{};
}

// A press selects the entry under the pointer and may start a drag. Off every day the last clicked
// day and place are kept.
void OnButtonDown(HWND grid, MonthListState* s, int x, int y) {
    ClearSelection(grid, s);
    s->dragging = s->moved = false;
    const MonthHit hit = HitIn(grid, s, x, y);
    if (hit.index >= 0) {
        s->clickedDay = hit.index;
        s->clickedPlace = hit.place;
        // A press on the day number means the day itself, so it picks no entry even when the place
        // holds one.
        HGLOBAL h = hit.onNumber ? nullptr : s->places.At(hit.index, hit.place);
        if (h) {
            s->places.Select(hit.index, hit.place);
            LockedEntry e(h);
            // Only a movable entry can be dragged; others are just selected.
            s->dragging = e.block() && e.block()->movable;
        }
    }
    PlannerGridNotify(grid, PLN_DAYCLICKED, 0);
    SetFocus(grid);
    // Called even though WM_SETFOCUS does the same: when the grid already has the focus, SetFocus
    // sends no such message and the entry would get no frame.
    SetFocusFlag(grid, s, true);
    SetCapture(grid);
}

// The selected entry to the place under the point, when it is free.
void DragTo(HWND grid, MonthListState* s, const MonthHit& hit) {
    // The old day has to be read before the move, as both the day left and the day reached are
    // redrawn.
    const int oldDay = s->places.selectedDay();
    if (hit.index < 0 || !s->places.MoveSelected(hit.index, hit.place)) return;
    InvalidateDay(grid, s, oldDay);
    InvalidateDay(grid, s, hit.index);
}

void OnMouseMove(HWND grid, MonthListState* s, WPARAM keys, int x, int y) {
    const MonthHit hit = HitIn(grid, s, x, y);
    // The parent hears the date under the pointer on every move, pressed or not, and 0 off the
    // days.
    SendMessageA(GetParent(grid), PLN_SHOWDATE, 0, hit.index >= 0 ? s->firstDate + hit.index : 0);
    if (!(keys & MK_LBUTTON) || !s->dragging || !Selected(s)) return;
    s->moved = true;
    // With Ctrl held the entry stays put, as a copy is to be made; without it the entry travels
    // along, from one free place to the next.
    if (keys & MK_CONTROL) {
        PlannerGridSetCursor(kDragCopy);
    } else if (hit.index >= 0) {
        DragTo(grid, s, hit);
        PlannerGridSetCursor(kDragMove);
    } else {
        PlannerGridSetCursor(kDragOutside);
    }
}

void OnButtonUp(HWND grid, MonthListState* s, WPARAM keys, int x, int y) {
    ReleaseCapture();
    // The selection is read afresh, since a refill during the drag may have taken the entry away.
    HGLOBAL h = Selected(s);
    // A press released where it was moves and copies nothing.
    if (s->dragging && s->moved && h) {
        if (keys & MK_CONTROL) {
            // A copy goes through the drop messages wherever it is released, inside this grid as
            // well.
            PlannerGridDropOn(grid, PLN_APPDROPCOPY, h, x, y);
        } else if (!InClient(grid, x, y)) {
            PlannerGridDropOn(grid, PLN_APPDROPPED, h, x, y);
        } else {
            const MonthHit hit = HitIn(grid, s, x, y);
            DragTo(grid, s, hit);
            // When the place under the pointer is taken, the entry stays at the last free place it
            // reached, and that move is still reported.
            if (hit.index >= 0) PlannerGridNotify(grid, PLN_MOVED, reinterpret_cast<LPARAM>(h));
        }
    }
    s->dragging = s->moved = false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

// Opens the entry under the pointer, or asks for a new one when the place is empty or the day
// number was hit. The clicked day and place are stored first, because the view asks for them while
// handling PLN_INSERT.
void OnDoubleClick(HWND grid, MonthListState* s, int x, int y) {
    ClearSelection(grid, s);
    const MonthHit hit = HitIn(grid, s, x, y);
    HGLOBAL h = nullptr;
    if (hit.index >= 0) {
        s->clickedDay = hit.index;
        s->clickedPlace = hit.place;
        h = hit.onNumber ? nullptr : s->places.At(hit.index, hit.place);
    }
    if (h) {
        s->places.Select(hit.index, hit.place);
        PlannerGridNotify(grid, PLN_EDIT, reinterpret_cast<LPARAM>(h));
    } else {
        PlannerGridNotify(grid, PLN_INSERT, 0);
    }
    SetFocus(grid);
    // The notice may have refilled the grid, so the flag goes to whatever is selected now and h is
    // not used again.
    SetFocusFlag(grid, s, true);
}

// Another list's entry dropped here: the day under the point into its
// block, then on to the view.
LRESULT OnDrop(HWND grid, MonthListState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    const MonthHit hit = s ? HitIn(grid, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) : MonthHit{};
    // Off every day the block would keep another list's day index, which
    // means another day here: refused.
    if (hit.index < 0) return 0;
    // The day has to be in the block before the view hears of the drop, as the view passes on just
    // a base date with the entry. The lParam changes from the point to kDropMonthList, which tells
    // it which base to use.
    PlannerGridWriteDropDay(msg, reinterpret_cast<HGLOBAL>(wParam), hit.index);
    return SendMessageA(GetParent(grid), msg, wParam, kDropMonthList);
}

LRESULT OnCreate(HWND grid, MonthListState* s) {
    s->workingBrush = CreateSolidBrush(kInitialWorking);
    s->otherBrush = CreateSolidBrush(kInitialOther);
    s->outsideBrush = CreateSolidBrush(kOutside);
    s->entryBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    // On a black window background the tentative grey is the darker one.
    s->tentativeBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW) == 0 ? kTentativeOnBlack : kTentative);
    s->gridPen = CreatePen(PS_SOLID, 1, kInitialGrid);
    Layout(grid, s);
    return 0;
}

// Runs on WM_DESTROY, while the state itself lives until WM_NCDESTROY. The font is not deleted: it
// belongs to whoever sent WM_SETFONT.
void OnDestroy(MonthListState* s) {
    ResetItems(s);
    for (HBRUSH* b : {&s->workingBrush, &s->otherBrush, &s->outsideBrush, &s->entryBrush, &s->tentativeBrush}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    if (s->gridPen) DeleteObject(s->gridPen);
    s->gridPen = nullptr;
}

}  // namespace

bool MonthListRegister(HINSTANCE instance) { return PlannerGridRegister(instance, kMonthListClass, MonthListWndProc); }

// The class is compared before the state is fetched; another class's window data must not be read
// as a MonthListState.
MonthListState* MonthListStateOf(HWND grid) {
    char name[32] = "";
    GetClassNameA(grid, name, sizeof name);
    return lstrcmpiA(name, kMonthListClass) == 0 ? StateOf(grid) : nullptr;
}

extern "C" LRESULT CALLBACK MonthListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    if (WindowStateLifecycle<MonthListState>(grid, msg, wParam, lParam, &made)) return made;
    MonthListState* s = StateOf(grid);
    // Drops come before the test for missing state, as OnDrop answers 0 by itself without one.
    if (msg == PLN_APPDROPPED || msg == PLN_APPDROPCOPY || msg == PLN_TASKDROPPED || msg == PLN_TASKDROPCOPY)
        return OnDrop(grid, s, msg, wParam, lParam);
    if (!s) {
        switch (msg) {
        case PLM_GETSELITEM: case PLM_GETSELTIME: case PLM_GETSELDAY: case PLM_GETENTRYSTATE: case PLM_SELECTRECORD:
            return 0;
        default:
            return DefWindowProcA(grid, msg, wParam, lParam);
        }
    }
    if (PlannerGridSetColour(grid, msg, lParam, s->workingBrush, s->otherBrush, s->gridPen)) return 0;
    // The signed macros matter while the mouse is captured: LOWORD would turn an x of -1 into
    // 65535.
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
        // Losing the focus drops the selection, so a view with a second list can tell which entry
        // is meant.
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
        return 1;
    case PLM_DAYHASMORE:
        MarkMore(grid, s, static_cast<int>(wParam));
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
    case PLM_SETFIRSTWEEKDAY:
        s->grid.firstWeekday = static_cast<int>(wParam) % 7;
        Invalidate(grid);
        return 0;
    // Answers the place last clicked, 0 upper or 1 lower, not a time of day; the view turns it
    // into one.
    case PLM_GETSELTIME:
        return s->clickedPlace;
    case PLM_GETSELDAY:
        return s->clickedDay;
    case PLM_SETDAYSPAN:
        // Capped because painting indexes s->more by day without another check.
        s->grid.daySpan = static_cast<int>(wParam) > kMonthDays ? kMonthDays : static_cast<int>(wParam);
        Invalidate(grid);
        return 0;
    case PLM_SETDATE:
        // The date serves the moon phases and the dates reported to the parent. Where the days
        // stand comes from the first weekday, week start and day span, which have their own
        // messages.
        if (static_cast<int32_t>(lParam) != s->firstDate) {
            s->firstDate = static_cast<int32_t>(lParam);
            Invalidate(grid);
        }
        return 0;
    case PLM_SELECTRECORD:
        return SelectRecord(grid, s, lParam);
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
