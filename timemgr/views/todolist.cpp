// TodoList: the task list grid (todolist.h).
#include "timemgr/views/todolist.h"

#include <windowsx.h>

#include <cstring>
#include <string>

#include "common/textload.h"
#include "platform/cvntools.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannergrid.h"
#include "timemgr/views/taskstore.h"
#include "timemgr/views/view.h"
#include "timemgr/views/windowstate.h"

namespace timemgr {

namespace {

// Shows tasks as rows against a run of days and lets the user select, scroll, drag and
// double-click them. Messages enter through the window procedure, change the grid's state and
// invalidate what they touched; painting only reads that state. The entries are global memory
// blocks that the grid owns from the moment they are added until a reset or its destruction frees
// them, and the selected and top rows are indexes into that list. Column and row positions come
// from the last layout, so a new size or font has to pass through it before painting or hit
// testing. Deleting, editing and receiving drops are left to other windows, which the grid only
// notifies.
constexpr COLORREF kInitialWorking = 0xC0FFFF, kInitialOther = 0x7FFFFF, kInitialLine = 0xFF0000;
constexpr COLORREF kTentativeOnBlack = 0x7F7F7F;
// The advance is two pixels wider than the icon, which keeps neighbouring icons and the text after
// them apart.
constexpr int kIcon = 16, kAdvance = 18;
constexpr int kDescriptionText = 2331;
// The frame's marks (planner.h): done, cancelled, delegated and linked, each
// followed by its tentative form.
constexpr int kDoneMark = 6, kCancelledMark = 8, kDelegatedMark = 2, kLinkedMark = 10;

TodoListState* StateOf(HWND grid) { return WindowStateOf<TodoListState>(grid); }

int Count(const TodoListState* s) { return static_cast<int>(s->entries.size()); }

// Null stands both for a row outside the list and for an entry whose allocation failed, so callers
// test the handle and need no range check of their own.
HGLOBAL EntryAt(const TodoListState* s, int row) { return row >= 0 && row < Count(s) ? s->entries[row] : nullptr; }

void ResetItems(TodoListState* s) {
    for (HGLOBAL h : s->entries)
        if (h) GlobalFree(h);
    s->entries.clear();
    s->rows.selected = 0;
    // Ends a press begun before the reset; otherwise the button release could drop whichever new
    // entry has taken the selected index.
    s->pressed = s->moved = false;
}

// The scroll bar's range and position; drawn again only when redraw is set
// (a fill adds entry after entry and redraws it once the grid paints).
void SetScrollRange(const TodoListState* s, bool redraw = true) {
    if (!s->scrollBar) return;
    // This five-argument call reaches the Win32 function, found through the type of its window
    // handle although the local overload has the same name. The maximum is the last top row that
    // still fills the grid: 12 entries with 5 visible rows give 0 to 7, and a list that fits gives
    // 0 to 0.
    SetScrollRange(s->scrollBar, SB_CTL, 0, std::max(0, Count(s) - s->grid.visibleRows), FALSE);
    SetScrollPos(s->scrollBar, SB_CTL, s->rows.top, redraw ? TRUE : FALSE);
    // Invalidations add up to a single later paint, so adding many entries does not draw the bar
    // once for each.
    if (!redraw) InvalidateRect(s->scrollBar, nullptr, FALSE);
}

// Measures the font, derives the geometry from it and places the child windows. It runs on
// creation, on each size change and on each font change, and makes a new scroll bar every time, so
// no one may keep the bar's handle across a call.
void Layout(HWND grid, TodoListState* s) {
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    RECT r;
    GetClientRect(grid, &r);
    HDC dc = GetDC(grid);
    // The measuring has to use the font PaintGrid draws with, including the same fallback, or the
    // rows would not fit their text.
    HGDIOBJ old = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SIZE zero = {}, digits = {}, two = {};
    GetTextExtentPoint32A(dc, "0", 1, &zero);
    GetTextExtentPoint32A(dc, "00", 2, &digits);
    GetTextExtentPoint32A(dc, "MM", 2, &two);
    SelectObject(dc, old);
    ReleaseDC(grid, dc);
    s->grid = TodoGridLayout(r.right, r.bottom, zero.cy, digits.cx, two.cx, v);
    if (s->scrollBar) DestroyWindow(s->scrollBar);
    const Place sb = TodoScrollBarPlace(s->grid, v);
    s->scrollBar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, sb.x, sb.y, sb.width, sb.height,
                                   grid, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTodoScrollBarId)),
                                   Planner().instance, nullptr);
    // A new scroll bar knows nothing of the list, so it is given the range and the current top row
    // again.
    SetScrollRange(s);
    for (int i = 0; i < 4; ++i) {
        const Place p = TodoButtonPlace(s->grid, 1000 + i);
        // The buttons carry the ids 1000 to 1003 in array order; one that could not be created is
        // passed over.
        if (s->buttons[i]) MoveWindow(s->buttons[i], p.x, p.y, p.width, p.height, TRUE);
    }
}

// --- painting -------------------------------------------------------------------------------

void Outlined(HDC dc, int left, int top, int right, int bottom) {
    // The pen and brush chosen here stay selected; PaintGrid puts the former ones back at its end.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right and bottom edges, so adding 2 puts the border at right + 1
    // and bottom + 1, matching left - 1 and top - 1 on the other sides.
    Rectangle(dc, left - 1, top - 1, right + 2, bottom + 2);
    DrawRaisedPanel(dc, left, top, right, bottom);
}

void CentredText(HDC dc, const std::string& text, int left, int top, int right, int bottom) {
    RECT r = {left, top, right, bottom};
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the
    // text from turning into an underline.
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The selection outranks the task's own colour, because the text must stay readable on the
// highlight. A row without an entry gets the plain window text colour, and the others are coloured
// by comparing the due date with today.
COLORREF TextColour(const TodoListState* s, const TaskEntryBlock* b, bool selected) {
    if (selected) return GetSysColor(COLOR_HIGHLIGHTTEXT);
    if (!b) return GetSysColor(COLOR_WINDOWTEXT);
    switch (TaskColourOf(b->due, static_cast<uint32_t>(TODAY()))) {
    case TaskColour::kCurrent: return s->currentColour;
    case TaskColour::kPast: return s->pastColour;
    default: return s->futureColour;
    }
}

// Paints the i-th visible row, not the i-th entry: with top row 10, i = 2 shows entry 12. Rows
// beyond the end of the list are painted too, with blank columns and the day cells in their
// working or other colour.
void PaintRow(HDC dc, const TodoListState* s, int i) {
    const TodoGrid& g = s->grid;
    const int row = s->rows.top + i, y = TodoRowTop(g, i);
    const int P = g.priorityWidth, S = g.statusWidth, E = g.descriptionWidth;
    // An empty list still has row 0 selected; the count test keeps that blank row from being
    // highlighted.
    const bool selected = row == s->rows.selected && row < Count(s);
    // The lock lasts for the whole function, since b and the entry's text point into the locked
    // block.
    LockedTask t(EntryAt(s, row));
    const TaskEntryBlock* b = t.block();
    const bool tentative = b && (b->flags & cvnappdb::kFlagTentative);
    HBRUSH back = nullptr;
    // Only the brush made for tentative rows on a black window belongs to this function. The
    // system and stock brushes are shared and must not be deleted.
    if (selected) back = GetSysColorBrush(COLOR_HIGHLIGHT);
    else if (tentative && GetSysColor(COLOR_WINDOW) == 0) back = CreateSolidBrush(kTentativeOnBlack);
    else if (tentative) back = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    else back = GetSysColorBrush(COLOR_WINDOW);
    PlannerFill(dc, 4, y, P + S + E, g.rowHeight - 1, back);
    // This condition has to match the one that created the brush; if they drift apart, a brush
    // leaks on each paint or a shared one is deleted.
    if (tentative && !selected && GetSysColor(COLOR_WINDOW) == 0) DeleteObject(back);
    SetTextColor(dc, TextColour(s, b, selected));
    // The row before this one left the grid's line pen selected, so black is chosen again for the
    // column lines.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    if (b) CentredText(dc, TaskPriorityText(b->priority, s->priorityFormat != 0), 6, y, P + 2, y + g.rowHeight);
    PlannerLine(dc, P + 3, y, P + 3, y + g.rowHeight);
    const PlannerBitmaps& bits = Planner().bitmaps;
    // Each mark is followed by its tentative form, so adding 1 selects it. A selected row uses the
    // normal form and inverts it instead.
    const int tent = tentative && !selected ? 1 : 0;
    const DWORD rop = selected ? NOTSRCCOPY : SRCCOPY;
    // Done outranks cancelled when both are set. A tentative, unselected task that is done draws
    // mark 6 + 1 = 7.
    if (b && (b->done || (b->flags & cvnappdb::kFlagCancelled)))
        ViewDrawBitmap(dc, P + 4, y, bits.marks[(b->done ? kDoneMark : kCancelledMark) + tent], kIcon, kIcon, rop);
    PlannerLine(dc, P + S + 3, y, P + S + 3, y + g.rowHeight);
    if (b) {
        // x moves on by 18 for each icon drawn, so the text starts right after the last one: a
        // delegated task with a type icon has its text at P + S + 6 + 36.
        int x = P + S + 6;
        // Delegated and linked share one place; a task with both flags shows only the delegated
        // mark.
        if (b->flags & cvnappdb::kFlagDelegated) {
            ViewDrawBitmap(dc, x, y, bits.marks[kDelegatedMark + tent], kIcon, kIcon, rop);
            x += kAdvance;
        } else if (b->flags & cvnappdb::kFlagLinked) {
            ViewDrawBitmap(dc, x, y, bits.marks[kLinkedMark + tent], kIcon, kIcon, rop);
            x += kAdvance;
        }
        // Icons a calendar numbers beyond the table draw nothing.
        if (b->typeIcon > 0 && b->typeIcon < kTypeIcons) {
            ViewDrawBitmap(dc, x, y, tent ? bits.tentativeTypes[b->typeIcon] : bits.types[b->typeIcon], kIcon, kIcon,
                           rop);
            x += kAdvance;
        }
        const std::string line = TaskFirstLine(PlannerEntryText(b));
        RECT r = {x, y, P + S + 6 + E - 4, y + g.rowHeight};
        DrawTextA(dc, line.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    PlannerLine(dc, P + S + E + 1, y, P + S + E + 1, y + g.rowHeight);
    PlannerLine(dc, P + S + E + 3, y, P + S + E + 3, y + g.rowHeight);
    // The first working day goes into the low word and the last into the high word; 1 and 5 give
    // 0x50001.
    const uint32_t week = static_cast<uint32_t>(s->firstWorking) | (static_cast<uint32_t>(s->lastWorking) << 16);
    for (int k = 0; k < g.dayCount; ++k) {
        const int32_t date = s->firstDate + k;
        const int x = P + S + E + 4 + k * g.dayWidth;
        // Both ends belong to the span. With firstDate 101, a task from 100 to 102 fills columns 0
        // and 1 and leaves column 2 in its day colour.
        if (b && b->spanStart <= static_cast<uint32_t>(date) && static_cast<uint32_t>(date) <= b->due) {
            HBRUSH bar = CreateSolidBrush(b->typeColour);
            PlannerFill(dc, x, y, g.dayWidth - 1, g.rowHeight - 1, bar);
            // The colour differs by entry, so the brush is made for the cell and deleted at once;
            // keeping it would use up GDI handles with every paint.
            DeleteObject(bar);
        } else {
            PlannerFill(dc, x, y, g.dayWidth - 1, g.rowHeight - 1,
                        ViewIsWorkWeekDay(SundayWeekday(date), week) ? s->workingBrush : s->otherBrush);
        }
        if (k < g.dayCount - 1) PlannerLine(dc, x + g.dayWidth - 1, y, x + g.dayWidth - 1, y + g.rowHeight);
    }
    SelectObject(dc, s->linePen);
    PlannerLine(dc, 4, y + g.rowHeight - 1, g.gridRight + 3, y + g.rowHeight - 1);
    if (selected && s->focus) {
        // DrawFocusRect inverts pixels, so a second call over the same ones would erase the frame.
        // It comes last, over the background this row has just filled.
        RECT f = {P + S + 5, y, P + S + 5 + E - 5, y + g.rowHeight - 1};
        DrawFocusRect(dc, &f);
    }
}

// Takes the device context from outside so that WM_PAINT and WM_PRINTCLIENT share the drawing. The
// first three selections save the caller's pen, brush and font; the helpers may then select others
// freely, as long as the saved ones are restored at the end.
void PaintGrid(HWND grid, HDC dc, const TodoListState* s) {
    RECT client;
    GetClientRect(grid, &client);
    const int W = client.right, H = client.bottom;
    const TodoGrid& g = s->grid;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawSunkenBox(dc, 4, 4, W - 8, H - 8);
    SetTextColor(dc, 0);
    const int a = TodoTitleLeft(g), b = TodoTitleRight(g);
    // A grid too narrow to leave room between the title's edges shows no title.
    if (b > a) {
        Outlined(dc, a, 4, b, g.bandHeight + 2);
        CentredText(dc, ViewFormatRangeTitle(dc, s->firstDate, g.dayCount, b - a - 4, s->weekStart, s->weekNumbers), a,
                    4, b, g.bandHeight + 2);
    }
    // The headings stand in a second band below the title: with a band height of 20 they run from
    // 24 to 42.
    const int top = g.bandHeight + 4, bottom = 2 * g.bandHeight + 2;
    const int P = g.priorityWidth, S = g.statusWidth, E = g.descriptionWidth;
    Outlined(dc, 4, top, P + 2, bottom);
    CentredText(dc, "*", 4, top, P + 2, bottom);
    Outlined(dc, P + 4, top, P + S + 2, bottom);
    ViewDrawBitmap(dc, P + 5, top + 1, Planner().bitmaps.marks[kDoneMark + 1], kIcon, kIcon, SRCCOPY);
    Outlined(dc, P + S + 4, top, P + S + E + 2, bottom);
    CentredText(dc, TextLoad(kDescriptionText), P + S + 4, top, P + S + E + 2, bottom);
    for (int k = 0; k < g.dayCount; ++k) {
        const int x = P + S + E + 4 + k * g.dayWidth;
        Outlined(dc, x, top, x + g.dayWidth - 2, bottom);
        int d, m, y;
        DATEFROMJULIAN(s->firstDate + k, &d, &m, &y);
        CentredText(dc, std::to_string(d), x, top, x + g.dayWidth - 2, bottom);
    }
    for (int i = 0; i < g.visibleRows; ++i) PaintRow(dc, s, i);
    const PlannerTools& t = Planner().tools;
    const int below = TodoRowTop(g, g.visibleRows);
    // The grid invalidates itself without erasing, so the space left under the last row has to be
    // painted here or old pixels would stay.
    if (below < H - 4) PlannerFill(dc, 4, below, W - 7, H - 4 - below, t.lightGreyBrush);
    PlannerFill(dc, 4, 4, g.stripLeft - 1, g.bandHeight - 1, t.lightGreyBrush);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void OnPaint(HWND grid, const TodoListState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(grid, &ps);
    PaintGrid(grid, dc, s);
    EndPaint(grid, &ps);
}

void InvalidateRow(HWND grid, const TodoListState* s, int row) {
    // Turns an entry index into a visible row; with top row 10 and 5 visible rows, entry 12 is row
    // 2 while entry 15 is out of view and needs no redraw.
    const int i = row - s->rows.top;
    if (i < 0 || i >= s->grid.visibleRows || s->entries.empty()) return;
    RECT r = {0, TodoRowTop(s->grid, i), s->grid.width, TodoRowTop(s->grid, i + 1)};
    InvalidateRect(grid, &r, FALSE);
}

// A new selection and top row: the whole grid when the top row moved, else
// the old and the new selected row.
void MoveTo(HWND grid, TodoListState* s, TodoRows to) {
    const TodoRows from = s->rows;
    // Stored before the redraw calls, which read the top row from the state.
    s->rows = to;
    if (to.top != from.top) {
        SetScrollRange(s);
        InvalidateRect(grid, nullptr, FALSE);
    } else if (to.selected != from.selected) {
        InvalidateRow(grid, s, from.selected);
        InvalidateRow(grid, s, to.selected);
    }
}

// --- keys, scrolling and the mouse ---------------------------------------------------------

void OnKey(HWND grid, TodoListState* s, WPARAM key) {
    const int n = Count(s), v = s->grid.visibleRows;
    switch (key) {
    case VK_TAB: MoveTo(grid, s, TodoKeyStep(s->rows, TodoKey::kTab, n, v)); return;
    case VK_UP: MoveTo(grid, s, TodoKeyStep(s->rows, TodoKey::kUp, n, v)); return;
    case VK_DOWN: MoveTo(grid, s, TodoKeyStep(s->rows, TodoKey::kDown, n, v)); return;
    case VK_HOME: MoveTo(grid, s, TodoKeyStep(s->rows, TodoKey::kHome, n, v)); return;
    case VK_END: MoveTo(grid, s, TodoKeyStep(s->rows, TodoKey::kEnd, n, v)); return;
    case VK_PRIOR: MoveTo(grid, s, TodoKeyStep(s->rows, TodoKey::kPageUp, n, v)); return;
    case VK_NEXT: MoveTo(grid, s, TodoKeyStep(s->rows, TodoKey::kPageDown, n, v)); return;
    case VK_DELETE: {
        LockedTask t(EntryAt(s, s->rows.selected));
        // The grid does not remove the entry itself but asks its parent, and only for an entry not
        // marked notOwn; for others the key does nothing.
        if (t.block() && !t.block()->notOwn) SendMessageA(GetParent(grid), WM_COMMAND, kListDeleteCommand, 0);
        return;
    }
    default: return;
    }
}

void OnScroll(HWND grid, TodoListState* s, WPARAM wParam) {
    TodoScroll how;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: how = TodoScroll::kLineUp; break;
    case SB_LINEDOWN: how = TodoScroll::kLineDown; break;
    case SB_PAGEUP: how = TodoScroll::kPageUp; break;
    case SB_PAGEDOWN: how = TodoScroll::kPageDown; break;
    case SB_THUMBPOSITION: how = TodoScroll::kThumb; break;
    case SB_TOP: how = TodoScroll::kTop; break;
    case SB_BOTTOM: how = TodoScroll::kBottom; break;
    // Other codes, such as SB_THUMBTRACK, are ignored, so the list follows a dragged thumb only
    // when it is released.
    default: return;
    }
    // The thumb position arrives in 16 bits, so dragging reaches rows up to 32767. The selection
    // is not changed by scrolling and may leave the view.
    const int top = TodoScrollStep(s->rows.top, how, static_cast<int16_t>(HIWORD(wParam)), Count(s), s->grid.visibleRows);
    if (top != s->rows.top) {
        s->rows.top = top;
        SetScrollPos(s->scrollBar, SB_CTL, top, TRUE);
        InvalidateRect(grid, nullptr, FALSE);
    }
    // Gives the keyboard back to the grid after a click on the bar, even if the top row stayed the
    // same.
    SetFocus(grid);
}

// Serves both the first press and a drag without Ctrl inside the grid, so the selection follows
// the pointer there. The entry dropped later is the one selected at release, not necessarily the
// one first pressed.
void PressAt(HWND grid, TodoListState* s, int y) {
    MoveTo(grid, s, TodoPressAt(s->rows, TodoRowAt(s->grid, y, s->rows.top), Count(s), s->grid.visibleRows));
}

void OnButtonDown(HWND grid, TodoListState* s, int y) {
    PressAt(grid, s, y);
    s->pressed = true;
    s->moved = false;
    // With the capture the moves and the release still arrive after the pointer has left the grid;
    // OnButtonUp gives it back.
    SetCapture(grid);
    SetFocus(grid);
}

void OnMouseMove(HWND grid, TodoListState* s, WPARAM keys, int x, int y) {
    // The pressed flag excludes moves whose button went down in another window.
    if (!(keys & MK_LBUTTON) || !s->pressed) return;
    s->moved = true;
    // With Ctrl held the selection stays put, so the entry to be copied does not change on the
    // way.
    if (keys & MK_CONTROL) {
        PlannerGridSetCursor(kDragCopy);
    } else if (TodoInGrid(s->grid, x, y)) {
        PressAt(grid, s, y);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    } else {
        PlannerGridSetCursor(kDragOutside);
    }
}

// The task is dropped only after the pointer moved with the button down,
// and never on this grid itself (or its scroll bar and buttons), where it
// would come back as a second copy.
void OnButtonUp(HWND grid, TodoListState* s, WPARAM keys, int x, int y) {
    ReleaseCapture();
    // Worked out before the next line clears the flags it depends on.
    const bool drag = s->pressed && s->moved && !s->entries.empty();
    s->pressed = s->moved = false;
    HGLOBAL h = EntryAt(s, s->rows.selected);
    if (!drag || !h) return;
    const bool copy = (keys & MK_CONTROL) != 0;
    // A release inside the grid without Ctrl was only a change of selection. A Ctrl release there
    // passes this line and is stopped by the target test below.
    if (!copy && TodoInGrid(s->grid, x, y)) return;
    int tx = 0, ty = 0;
    HWND target = ViewWindowFromPoint(grid, POINT{x, y}, &tx, &ty);
    if (target == grid || (target && IsChild(grid, target))) return;
    PlannerGridDropOn(grid, copy ? PLN_TASKDROPCOPY : PLN_TASKDROPPED, h, x, y);
}

void OnDoubleClick(HWND grid, TodoListState* s, int y) {
    const int row = TodoRowAt(s->grid, y, s->rows.top);
    // A double-click where no entry stands asks for a new task; a row whose block could not be
    // allocated counts as such a place too.
    if (HGLOBAL h = EntryAt(s, row)) PlannerGridNotify(grid, PLN_EDIT, reinterpret_cast<LPARAM>(h));
    else PlannerGridNotify(grid, PLN_INSERT, 0);
}

// --- entries -------------------------------------------------------------------------------

void AddItem(HWND grid, TodoListState* s, const TaskListEntry* given) {
    // Copies the given entry into one block with its text directly behind the structure, so the
    // caller's strings need not outlive the call. A null text is stored as an empty one.
    if (!given) return;
    const char* text = given->text ? given->text : "";
    const size_t length = strlen(text);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PlannerEntrySize<TaskEntryBlock>(length));
    if (h) {
        LockedTask t(h);
        if (TaskEntryBlock* b = t.block()) {
            b->calendar = given->calendar;
            b->recordNumber = given->recordNumber;
            b->notOwn = given->notOwn;
            b->reserved = given->reserved;
            b->typeColour = given->typeColour;
            b->typeIcon = given->typeIcon;
            b->flags = given->flags;
            b->priority = given->priority;
            b->done = given->done;
            b->spanStart = given->spanStart;
            b->due = given->due;
            b->dropDay = -1;
            b->dropStart = b->dropEnd = 0;
            // The extra byte is the terminating zero, which the readers of the entry's text rely
            // on.
            memcpy(reinterpret_cast<char*>(b + 1), text, length + 1);
        } else {
            GlobalFree(h);
            h = nullptr;
        }
    }
    s->entries.push_back(h);  // an entry without a block shows as an empty row
    // While a fill is held only the list grows; OnSetRedraw brings the bar and the grid up to date
    // when it is switched on again.
    if (s->held) return;
    SetScrollRange(s, false);
    InvalidateRect(grid, nullptr, FALSE);
}

// A fill holds the redrawing over its entries: the scroll bar and the grid
// follow once at its end.
void OnSetRedraw(HWND grid, TodoListState* s, bool on) {
    // Only AddItem looks at this flag; other messages still invalidate the grid during a hold.
    s->held = !on;
    if (!on) return;
    SetScrollRange(s);
    InvalidateRect(grid, nullptr, FALSE);
}

// Selects the first entry with the record number as if its row had been pressed. Without a match
// the selection stays, and the grid is redrawn either way.
void SelectRecord(HWND grid, TodoListState* s, LPARAM record) {
    for (int i = 0; i < Count(s); ++i) {
        LockedTask t(s->entries[i]);
        if (t.block() && t.block()->recordNumber == static_cast<uint32_t>(record)) {
            MoveTo(grid, s, TodoPressAt(s->rows, i, Count(s), s->grid.visibleRows));
            break;
        }
    }
    InvalidateRect(grid, nullptr, FALSE);
}

// Packs the entry's handle together with its notOwn state into one result, 0 if nothing usable is
// selected. The block still belongs to the grid, so the handle is good only until the next reset.
LRESULT SelItem(const TodoListState* s) {
    HGLOBAL h = EntryAt(s, s->rows.selected);
    LockedTask t(h);
    return t.block() ? PlannerPackSelection(reinterpret_cast<uintptr_t>(h), t.block()->notOwn != 0) : 0;
}

// Answers for the entry whose handle is passed in, selected or not. A result of 0 means either
// that notOwn is clear or that the block could not be read.
LRESULT EntryState(WPARAM handle) {
    LockedTask t(reinterpret_cast<HGLOBAL>(handle));
    return t.block() ? t.block()->notOwn : 0;
}

LRESULT OnCreate(HWND grid, TodoListState* s) {
    s->workingBrush = CreateSolidBrush(kInitialWorking);
    s->otherBrush = CreateSolidBrush(kInitialOther);
    s->linePen = CreatePen(PS_SOLID, 1, kInitialLine);
    // The buttons are made without a size and before Layout, which moves only buttons that already
    // exist.
    for (int i = 0; i < 4; ++i)
        s->buttons[i] = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, grid,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000 + i)), Planner().instance,
                                        nullptr);
    Layout(grid, s);
    return 0;
}

// Frees what the grid made itself. The font is not among it: a font passed with WM_SETFONT stays
// the property of its sender.
void OnDestroy(TodoListState* s) {
    ResetItems(s);
    for (HBRUSH* b : {&s->workingBrush, &s->otherBrush}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    if (s->linePen) DeleteObject(s->linePen);
    s->linePen = nullptr;
}

void Invalidate(HWND grid) { InvalidateRect(grid, nullptr, FALSE); }

}  // namespace

bool TodoListRegister(HINSTANCE instance) { return PlannerGridRegister(instance, kTodoListClass, TodoListWndProc); }

// Compares the class name first, since reading another class's window as this state type would
// misinterpret its memory. The comparison ignores case, as Windows does for class names, and a
// failed name query leaves an empty name that does not match.
TodoListState* TodoListStateOf(HWND grid) {
    char name[32] = "";
    GetClassNameA(grid, name, sizeof name);
    return lstrcmpiA(name, kTodoListClass) == 0 ? StateOf(grid) : nullptr;
}

extern "C" LRESULT CALLBACK TodoListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    // Comes before the state is fetched, because this call ties the state's lifetime to the
    // window's messages and may finish a message by itself.
    if (WindowStateLifecycle<TodoListState>(grid, msg, wParam, lParam, &made)) return made;
    TodoListState* s = StateOf(grid);
    // Drops are passed up even before there is a state, and the sender receives the parent's
    // answer.
    if (msg == PLN_APPDROPPED || msg == PLN_APPDROPCOPY || msg == PLN_TASKDROPPED || msg == PLN_TASKDROPCOPY)
        return SendMessageA(GetParent(grid), msg, wParam, lParam);
    // Without a state the queries answer 0 and the rest gets default handling; everything below
    // may rely on s.
    if (!s) {
        switch (msg) {
        case PLM_GETSELITEM: case PLM_GETDAYCOUNT: case PLM_GETENTRYSTATE: return 0;
        default: return DefWindowProcA(grid, msg, wParam, lParam);
        }
    }
    if (PlannerGridSetColour(grid, msg, lParam, s->workingBrush, s->otherBrush, s->linePen)) return 0;
    // The macros keep the sign, so a captured drag to the left of or above the grid gives negative
    // coordinates. For messages without a position the values mean nothing.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(grid, s);
    case WM_DESTROY:
        OnDestroy(s);
        return 0;
    case WM_SIZE:
        Layout(grid, s);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focus = msg == WM_SETFOCUS;
        // Only the selected row shows the focus, so redrawing it is enough.
        InvalidateRow(grid, s, s->rows.selected);
        return 0;
    case WM_SETREDRAW:
        OnSetRedraw(grid, s, wParam != 0);
        return 0;
    case WM_PAINT:
        OnPaint(grid, s);
        return 0;
    case WM_PRINTCLIENT:
        PaintGrid(grid, reinterpret_cast<HDC>(wParam), s);
        return 0;
    case WM_DRAWITEM:
        ViewDrawNavButton(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // Row height and column widths depend on the font, so the geometry is computed anew before
        // the repaint.
        Layout(grid, s);
        Invalidate(grid);
        return 0;
    case WM_KEYDOWN:
        OnKey(grid, s, wParam);
        return 0;
    case WM_COMMAND:
        // The grid is the parent of its buttons and so receives their commands; it passes them on
        // with their ids unchanged.
        SendMessageA(GetParent(grid), WM_COMMAND, wParam, lParam);
        return 0;
    case WM_VSCROLL:
        OnScroll(grid, s, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(grid, s, wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(grid, s, y);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(grid, s, wParam, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(grid, s, y);
        return 0;
    case PLM_ADDITEM:
        AddItem(grid, s, reinterpret_cast<const TaskListEntry*>(lParam));
        return 0;
    case PLM_GETSELITEM:
        return SelItem(s);
    case PLM_RESETITEMS:
        ResetItems(s);
        Invalidate(grid);
        return 0;
    case PLM_SETWORKWEEK:
        s->firstWorking = static_cast<int16_t>(LOWORD(lParam));
        s->lastWorking = static_cast<int16_t>(HIWORD(lParam));
        Invalidate(grid);
        return 0;
    case PLM_SETDATE:
        // Setting the date already shown causes no repaint.
        if (static_cast<int32_t>(lParam) != s->firstDate) {
            s->firstDate = static_cast<int32_t>(lParam);
            Invalidate(grid);
        }
        return 0;
    case PLM_SELECTRECORD:
        SelectRecord(grid, s, lParam);
        return 0;
    case PLM_SETPRIORITYFORMAT:
        s->priorityFormat = static_cast<int>(wParam);
        Invalidate(grid);
        return 0;
    case PLM_SETWEEKSTART:
        s->weekStart = static_cast<int>(wParam);
        Invalidate(grid);
        return 0;
    case PLM_SETWEEKNUMBERS:
        s->weekNumbers = static_cast<int>(wParam);
        Invalidate(grid);
        return 0;
    case PLM_GETDAYCOUNT:
        // The count comes from the last layout, so it can change whenever the grid is resized or
        // given another font.
        return s->grid.dayCount;
    case PLM_SETPASTCOLOUR:
        s->pastColour = static_cast<COLORREF>(lParam);
        Invalidate(grid);
        return 0;
    case PLM_SETCURRENTCOLOUR:
        s->currentColour = static_cast<COLORREF>(lParam);
        Invalidate(grid);
        return 0;
    case PLM_SETFUTURECOLOUR:
        s->futureColour = static_cast<COLORREF>(lParam);
        Invalidate(grid);
        return 0;
    case PLM_GETENTRYSTATE:
        return EntryState(wParam);
    default:
        return DefWindowProcA(grid, msg, wParam, lParam);
    }
}

}  // namespace timemgr
