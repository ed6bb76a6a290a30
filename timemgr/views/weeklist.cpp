// WeekList: the day and week planner grid (weeklist.h).
#include "timemgr/views/weeklist.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cvntools.h"
#include "timemgr/items/holidays.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannergrid.h"
#include "timemgr/views/windowstate.h"
#include "timemgr/views/view.h"

namespace timemgr {

namespace {

// A COLORREF holds blue, green, red from the high byte down, so these are a pale yellow, a
// stronger yellow and blue. They last until the PLM_SETCOLOUR and PLM_SETLINECOLOUR messages
// replace them.
constexpr COLORREF kInitialWorking = 0xC0FFFF;
constexpr COLORREF kInitialOther = 0x7FFFFF;
constexpr COLORREF kInitialGrid = 0xFF0000;
// The darker grey is taken when the system's window colour is black.
constexpr COLORREF kTentative = 0xC0C0C0, kTentativeOnBlack = 0x7F7F7F;
constexpr int kMarkSize = 6;
// Names, fallbacks and the enum below share one index, so they must be kept in the same order.
const char* const kCursorNames[3] = {"FourHeadArrow", "DragAppArrow", "CopyAppArrow"};
const LPCSTR kCursorFallbacks[3] = {IDC_SIZEALL, IDC_ARROW, IDC_ARROW};
enum { kCursorMove = 0, kCursorOutside = 1, kCursorCopy = 2 };

// The state pointer sits in the window's extra bytes, which WeekListRegister reserves. It can be
// null, so the window procedure tests it before most messages.
WeekListState* StateOf(HWND list) { return reinterpret_cast<WeekListState*>(GetWindowLongPtrA(list, 0)); }

HWND Parent(HWND list) { return GetParent(list); }
int ListId(HWND list) { return GetDlgCtrlID(list); }

// Sent like a control's notification, except that lParam carries what the code needs, an entry's
// block or the list. The parent's handler runs before this returns and may refill the list, so
// callers do not touch the block afterwards.
void Notify(HWND list, unsigned code, LPARAM lParam) {
    SendMessageA(Parent(list), WM_COMMAND, MAKEWPARAM(ListId(list), code), lParam);
}

void ReplaceBrush(HBRUSH& brush, COLORREF colour) {
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(colour);
}

// The old pen must not be selected in a device context when it is deleted; PaintGrid puts the
// former pen back before it ends.
void ReplacePen(HPEN& pen, COLORREF colour) {
    if (pen) DeleteObject(pen);
    pen = CreatePen(PS_SOLID, 1, colour);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// FillRect leaves out the right and bottom edge, so exactly w by h pixels are painted. Empty sizes
// are skipped, which lets callers pass a clipped remainder.
void Fill(HDC dc, int x, int y, int w, int h, HBRUSH brush) {
    if (w <= 0 || h <= 0) return;
    RECT r = {x, y, x + w, y + h};
    FillRect(dc, &r, brush);
}

SIZE TextSize(HDC dc, const std::string& text) {
    SIZE s = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
}

// --- entries -------------------------------------------------------------------------

GridSpan SpanOf(HWND entry) {
    // An entry without a readable block still yields a span, on day -1, so that the spans stay
    // parallel to the entries.
    LockedEntry e(AppEntryBlock(entry));
    if (!e.block()) return {0, 0, -1};
    return {e.block()->start, e.block()->end, e.block()->dayIndex};
}

// Frees every entry's block; the windows are kept hidden for the next
// fill, or destroyed with the list.
void ResetEntries(WeekListState* s, bool destroy) {
    std::vector<HWND> windows;
    // The list is emptied before any window is touched, because hiding or destroying windows sends
    // messages, and a handler must not meet half-freed entries.
    windows.swap(s->entries);
    s->focused = nullptr;
    for (HWND e : windows) {
        HGLOBAL block = AppEntryBlock(e);
        // The slot is cleared before the block is freed, so a message to the window cannot reach a
        // dead handle.
        SetWindowLongPtrA(e, 0, 0);
        if (block) GlobalFree(block);
        if (destroy) {
            DestroyWindow(e);
        } else {
            ShowWindow(e, SW_HIDE);
            s->spare.push_back(e);
        }
    }
    // The spare windows still exist here, since a parent gets WM_DESTROY before its children are
    // destroyed.
    if (destroy) {
        for (HWND e : s->spare) DestroyWindow(e);
        s->spare.clear();
    }
}

// Computes each entry's rectangle, moves the windows in one batch and leaves the entries sorted in
// placement order, which NextEntry follows for Tab. It runs before each paint, so scrolling and
// adding need only invalidate the list.
void PlaceEntries(WeekListState* s) {
    if (s->entries.empty()) return;
    std::vector<GridSpan> spans;
    spans.reserve(s->entries.size());
    for (HWND e : s->entries) spans.push_back(SpanOf(e));
    const std::vector<size_t> order = WeekGridOrder(spans);
    const std::vector<GridPlace> places = WeekGridPlace(s->grid, spans, order);
    std::vector<HWND> sorted;
    sorted.reserve(order.size());
    for (size_t i : order) sorted.push_back(s->entries[i]);
    HDWP batch = BeginDeferWindowPos(static_cast<int>(order.size()));
    for (size_t i : order) {
        // `places` is indexed like the unsorted entries: with the order 2, 0, 1 the first window
        // moved is entries[2], using places[2].
        const GridPlace& p = places[i];
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (p.shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        // When no batch is to be had, the entry is moved on its own.
        if (batch) batch = DeferWindowPos(batch, s->entries[i], nullptr, p.x, p.y, p.width, p.height, flags);
        else SetWindowPos(s->entries[i], nullptr, p.x, p.y, p.width, p.height, flags);
    }
    if (batch) EndDeferWindowPos(batch);
    // Replaced only now, because the loop above still uses the old indices.
    s->entries = std::move(sorted);
}

// Copies the given entry into a movable block of its own, with the text and its terminator right
// behind the structure, and hangs the block on an entry window. The window's slot then owns the
// block until ResetEntries frees it. On a failure the block is freed and false returned.
bool AddEntry(HWND list, WeekListState* s, const AppListEntry* given) {
    const char* text = given->text ? given->text : "";
    const size_t length = strlen(text);
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PlannerEntrySize<PlannerEntryBlock>(length));
    if (!handle) return false;
    {
        LockedEntry e(handle);
        PlannerEntryBlock* b = e.block();
        if (!b) {
            GlobalFree(handle);
            return false;
        }
        b->calendar = given->calendar;
        b->recordNumber = given->recordNumber;
        b->notOwn = given->notOwn;
        b->reserved = given->reserved;
        b->movable = given->movable;
        b->repeat = given->repeat;
        b->typeColour = given->typeColour;
        b->typeIcon = given->typeIcon;
        b->flags = given->flags;
        b->start = given->start;
        // The shown end depends on the interval, while `length` keeps the true duration. OnDrop
        // computes the new end from `length`, so an entry of 10 minutes dropped at 600 ends at 610
        // however tall it was drawn.
        b->end = static_cast<int16_t>(WeekGridShownEnd(given->start, given->end, s->grid.interval));
        b->length = static_cast<int16_t>(given->end - given->start);
        b->focus = 0;
        b->dayIndex = given->dayIndex;
        memcpy(reinterpret_cast<char*>(b + 1), text, length + 1);
    }
    const WeekGrid& g = s->grid;
    HWND entry = nullptr;
    if (!s->spare.empty()) {
        entry = s->spare.back();  // hidden: shown and painted by the next placement
        s->spare.pop_back();
    } else {
        // Made without WS_VISIBLE; the size is provisional, and the next PlaceEntries sets the
        // real one and shows the window.
        entry = CreateWindowExA(0, kAppEntryClass, "", WS_CHILD | WS_BORDER, WeekGridEntryX(g, given->dayIndex),
                                g.headerHeight + 5, g.columnWidth + 3, g.rowHeight, list, nullptr, Planner().instance,
                                nullptr);
    }
    if (!entry) {
        GlobalFree(handle);
        return false;
    }
    SetWindowLongPtrA(entry, 0, reinterpret_cast<LONG_PTR>(handle));
    s->entries.push_back(entry);
    return true;
}

// --- layout and scrolling ---------------------------------------------------------------

void Layout(HWND list, WeekListState* s) {
    // Measures the client area and a sample time, 720 minutes or noon, in the list's font, and
    // derives the column and row sizes from them. It must run again after a change of size, font,
    // interval or number of columns.
    RECT c;
    GetClientRect(list, &c);
    s->grid.clientWidth = c.right;
    s->grid.clientHeight = c.bottom;
    HDC dc = GetDC(list);
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    const SIZE size = TextSize(dc, PlannerShortTime(720));
    if (old) SelectObject(dc, old);
    ReleaseDC(list, dc);
    WeekGridLayout(s->grid, size.cx, size.cy, GetSystemMetrics(SM_CXVSCROLL));
}

// Creates, moves or removes the scroll bar to suit the grid. It reads the sizes Layout computed,
// so it has to come after it.
void FollowScrollBar(HWND list, WeekListState* s) {
    const WeekGrid& g = s->grid;
    if (!WeekGridScrolls(g)) {
        if (s->scrollBar) DestroyWindow(s->scrollBar);
        s->scrollBar = nullptr;
        return;
    }
    const int x = g.clientWidth - g.scrollBarWidth - 3, y = g.headerHeight + 4;
    const int height = g.clientHeight - g.headerHeight - 6;
    if (!s->scrollBar) {
        s->scrollBar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, x, y, g.scrollBarWidth,
                                       height, list, reinterpret_cast<HMENU>(kGridScrollBarId), Planner().instance,
                                       nullptr);
    } else {
        MoveWindow(s->scrollBar, x, y, g.scrollBarWidth, height, TRUE);
    }
    // If the bar could not be created the grid works on without it; ScrollTo makes the same test.
    if (!s->scrollBar) return;
    SetScrollRange(s->scrollBar, SB_CTL, 0, WeekGridScrollRange(g), FALSE);
    // The position is the first visible time itself, in minutes, so a dragged thumb reports a
    // time.
    SetScrollPos(s->scrollBar, SB_CTL, g.firstTime, TRUE);
    EnableWindow(s->scrollBar, TRUE);
}

void Relayout(HWND list, WeekListState* s) {
    Layout(list, s);
    FollowScrollBar(list, s);
}

// Only records the new first time and asks for a repaint. The entry windows move when that paint
// places them.
void ScrollTo(HWND list, WeekListState* s, int first) {
    if (first == s->grid.firstTime) return;
    s->grid.firstTime = first;
    if (s->scrollBar) SetScrollPos(s->scrollBar, SB_CTL, first, TRUE);
    InvalidateRect(list, nullptr, FALSE);
}

// Serves the scroll bar and, through OnKey, the keyboard. The high word is the thumb position; the
// keys pass plain codes, which leave it 0.
void OnVScroll(HWND list, WeekListState* s, WPARAM wParam) {
    GridScroll request;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: request = GridScroll::kLineUp; break;
    case SB_LINEDOWN: request = GridScroll::kLineDown; break;
    case SB_PAGEUP: request = GridScroll::kPageUp; break;
    case SB_PAGEDOWN: request = GridScroll::kPageDown; break;
    case SB_THUMBPOSITION: request = GridScroll::kThumb; break;
    case SB_TOP: request = GridScroll::kTop; break;
    case SB_BOTTOM: request = GridScroll::kBottom; break;
    default: request = GridScroll::kTrack; break;
    }
    ScrollTo(list, s, WeekGridScrolled(s->grid, request, HIWORD(wParam)));
    // Takes the focus back from the scroll bar; WM_SETFOCUS then hands it on to an entry.
    SetFocus(list);
}

// --- painting ------------------------------------------------------------------------------

// The width of column i's frame, as the column frames and headers draw it.
int ColumnFrameWidth(const WeekGrid& g, int i) {
    // The last column's frame also spans the scroll bar: a column 100 wide with a bar of 17 gets a
    // frame of 116.
    int width = g.columnWidth;
    if (i == g.columns - 1 && g.scrollBarWidth) width += g.scrollBarWidth - 1;
    return width;
}

void PaintHeaders(HDC dc, const WeekListState* s, int H) {
    const WeekGrid& g = s->grid;
    // Fitted once for the common column width, so the day names come out in the same form in each
    // column.
    const int nameFit = ViewDayNameFit(dc, g.columnWidth - 4);
    // The column positions must step exactly as in PaintCells and in PaintGrid's frames, or
    // headers and cells drift apart.
    for (int i = 0, x = g.timeColumnWidth + 4; i < g.columns; ++i, x += g.columnWidth + kColumnGap) {
        const int32_t date = s->firstDate + i;
        PlannerRaisedCell(dc, x, 4, ColumnFrameWidth(g, i), g.headerHeight, H - 4);
        const RECT r = {x + 2, 5, x + g.columnWidth - 2, g.headerHeight + 5};
        PlannerDayHeader(dc, date, r, nameFit);
    }
    // Black is set again for whatever is drawn after the headers.
    SetTextColor(dc, 0);
}

void PaintTimeLabels(HDC dc, const WeekListState* s, int H) {
    const WeekGrid& g = s->grid;
    const PlannerBitmaps& b = Planner().bitmaps;
    std::vector<GridSpan> spans;
    for (HWND e : s->entries) spans.push_back(SpanOf(e));
    // The marks point to entries outside the visible rows: the upward one goes on the first row,
    // the downward one on the last visible row.
    const GridMarks marks = WeekGridMarks(g, spans);
    const int visible = WeekGridVisibleRows(g);
    int row = 0;
    // Rows end at the bottom edge or at midnight; the test of the interval keeps a zero step from
    // looping forever. With a header of 20, rows of 15, an interval of 30 and a first time of 480,
    // the rows for 480 and 510 start at y 25 and 41.
    for (int y = g.headerHeight + 5, time = g.firstTime; y < H - 4 && time < kMinutesPerDay && g.interval > 0;
         y += g.rowHeight + 1, time += g.interval, ++row) {
        PlannerRaisedCell(dc, 4, y, g.timeColumnWidth - 2, g.rowHeight, H - 4);
        const std::string label = PlannerTimeLabel(time);
        RECT r = {4, y + 1, 4 + g.timeColumnWidth - 4, std::min(y + g.rowHeight, H - 3)};
        DrawTextA(dc, label.c_str(), -1, &r, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        if (row == 0 && marks.up) ViewDrawBitmap(dc, r.right, r.top + 2, b.arrows[4], kMarkSize, kMarkSize, SRCCOPY);
        if (row == visible - 1 && marks.down)
            ViewDrawBitmap(dc, r.right, r.top + 2, b.arrows[5], kMarkSize, kMarkSize, SRCCOPY);
    }
}

// The cells in the working or the other brush, each column in runs of
// one brush, then every grid line at once.
void PaintCells(HDC dc, const WeekListState* s, int H) {
    const WeekGrid& g = s->grid;
    // The same start and step as in PaintTimeLabels, so that each label stands beside its cells.
    const int top = g.headerHeight + 5;
    int y = top;
    std::vector<POINT> points;
    std::vector<DWORD> counts;
    for (int i = 0, x = g.timeColumnWidth + 4; i < g.columns; ++i, x += g.columnWidth + kColumnGap) {
        const int weekday = WeekGridWeekday(s->firstWeekday, i);
        HBRUSH run = nullptr;
        int runTop = top, runBottom = top;
        y = top;
        for (int time = g.firstTime; y < H - 4 && time < kMinutesPerDay && g.interval > 0;
             y += g.rowHeight + 1, time += g.interval) {
            const bool working = WeekGridWorking(time, weekday, s->workStart, s->workEnd, s->siestaStart,
                                                 s->siestaEnd, s->workWeek);
            HBRUSH brush = working ? s->workingBrush : s->otherBrush;
            // A change of brush ends the run: the cells gathered so far are filled in one call and
            // a new run starts at this row. The pixel between two runs stays unfilled and is
            // covered by the grid line.
            if (brush != run) {
                if (run) Fill(dc, x, runTop, g.columnWidth + 1, runBottom - runTop, run);
                run = brush;
                runTop = y;
            }
            // A row cut off by the bottom edge is shortened: at y 100 with rows of 15 and H 110,
            // the run ends at 107 instead of 115.
            runBottom = y + std::min(g.rowHeight, H - 4 - y + 1);
            // A line is collected only when another row could start above the bottom edge. Each
            // line is a separate pair of points, hence the count of 2.
            if (y + g.rowHeight + 1 < H - 4) {
                points.push_back({x, y + g.rowHeight});
                points.push_back({x + g.columnWidth + 1, y + g.rowHeight});
                counts.push_back(2);
            }
        }
        // The last run has no change of brush after it to trigger its fill.
        if (run) Fill(dc, x, runTop, g.columnWidth + 1, runBottom - runTop, run);
    }
    if (!counts.empty()) {
        SelectObject(dc, s->gridPen);
        PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
    }
    // Space is left when midnight comes before the bottom edge. `y` is the same after each column,
    // so the value from the last one serves for the whole strip.
    if (y < H - 4) {
        const HBRUSH grey = Planner().tools.lightGreyBrush;
        // One fill covers the time column and the first day column, which share a frame; the loop
        // below does the other columns.
        Fill(dc, 4, y, g.timeColumnWidth + 1 + g.columnWidth + 3, H - 4 - y, grey);
        for (int i = 1, x = g.timeColumnWidth + 4 + g.columnWidth + kColumnGap; i < g.columns;
             ++i, x += g.columnWidth + kColumnGap)
            Fill(dc, x, y, g.columnWidth + 1, H - 4 - y, grey);
    }
}

// Shared by WM_PAINT and WM_PRINTCLIENT. Background and frames go first, since labels, headers and
// cells are drawn over them. Entries are windows of their own and are not painted here.
void PaintGrid(HWND list, HDC dc, const WeekListState* s) {
    RECT c;
    GetClientRect(list, &c);
    const int W = c.right, H = c.bottom;
    const WeekGrid& g = s->grid;
    const PlannerTools& t = Planner().tools;
    HGDIOBJ oldFont = s->font ? SelectObject(dc, s->font) : nullptr;
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen);
    HGDIOBJ oldBrush = SelectObject(dc, t.lightGreyBrush);
    SetBkMode(dc, TRANSPARENT);

    Fill(dc, 0, 0, W, 3, t.lightGreyBrush);
    Fill(dc, 0, 0, 3, H, t.lightGreyBrush);
    Fill(dc, 0, H - 3, W, 4, t.lightGreyBrush);
    Fill(dc, W - 3, 0, 4, H, t.lightGreyBrush);
    for (int i = 0, x = 4; i < g.columns; ++i) {
        // The first frame takes in the time column. With a time column of 40 and days of 100, it
        // starts at 4 and the second at 144 plus the gap, just where PaintHeaders puts the second
        // day.
        const int width = ColumnFrameWidth(g, i) + (i == 0 ? g.timeColumnWidth : 0);
        Fill(dc, x + width + 1, 3, 5, H - 6, t.lightGreyBrush);
        SelectObject(dc, t.lightGreyBrush);
        DrawSunkenBox(dc, x, 4, width, H - 8);
        x += width + kColumnGap;
    }
    Fill(dc, 4, 4, g.timeColumnWidth, g.headerHeight, t.lightGreyBrush);
    SelectObject(dc, t.blackPen);
    // The divider beside the time column stops where the day does. With a header of 20, rows of
    // 15, an interval of 30 and a first time of 1200, eight rows are left and it ends at 24 + 8 *
    // 16 = 152, or at H - 4 if that is higher up.
    const int dayEnd = g.interval > 0
                           ? std::min(g.headerHeight + 4 + (kMinutesPerDay - g.firstTime) / g.interval * (g.rowHeight + 1),
                                      H - 4)
                           : H - 4;
    Line(dc, g.timeColumnWidth + 3, 4, g.timeColumnWidth + 3, dayEnd + 1);
    Line(dc, 4, g.headerHeight + 4, g.timeColumnWidth + 4, g.headerHeight + 4);

    PaintTimeLabels(dc, s, H);
    PaintHeaders(dc, s, H);
    PaintCells(dc, s, H);

    // The former objects must go back in, because the list's pen may be deleted by a later change
    // of colour and the font belongs to whoever set it.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (oldFont) SelectObject(dc, oldFont);
}

void OnPaint(HWND list, WeekListState* s) {
    // Placed before BeginPaint, so that the areas uncovered by moving entries join this paint's
    // region and need no second one.
    PlaceEntries(s);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    PaintGrid(list, dc, s);
    EndPaint(list, &ps);
}

// --- keyboard and focus ------------------------------------------------------------------

// The entry after the focused one in the placement's order, the first
// when none has the focus, nullptr after the last.
HWND NextEntry(const WeekListState* s) {
    if (s->entries.empty()) return nullptr;
    if (!s->focused) return s->entries.front();
    auto it = std::find(s->entries.begin(), s->entries.end(), s->focused);
    // A focused window that is no longer among the entries counts as no focus.
    if (it == s->entries.end()) return s->entries.front();
    return ++it == s->entries.end() ? nullptr : *it;
}

// Control and the left and right arrows go to the parent, both on press and release and even
// without a state. The remaining keys act on the press only, and the scrolling ones reuse the
// scroll bar's codes.
void OnKey(HWND list, WeekListState* s, UINT msg, WPARAM key, LPARAM lParam) {
    if (key == VK_CONTROL || key == VK_LEFT || key == VK_RIGHT) {
        SendMessageA(Parent(list), msg, key, lParam);
        return;
    }
    if (msg != WM_KEYDOWN || !s) return;
    switch (key) {
    case VK_TAB:
        // After the last entry Tab does nothing and the focus stays where it is.
        if (HWND next = NextEntry(s)) SetFocus(next);
        return;
    case VK_PRIOR: OnVScroll(list, s, SB_PAGEUP); return;
    case VK_NEXT: OnVScroll(list, s, SB_PAGEDOWN); return;
    case VK_END: OnVScroll(list, s, SB_BOTTOM); return;
    case VK_HOME: OnVScroll(list, s, SB_TOP); return;
    case VK_UP: OnVScroll(list, s, SB_LINEUP); return;
    case VK_DOWN: OnVScroll(list, s, SB_LINEDOWN); return;
    case VK_RETURN:
        if (HGLOBAL block = s->focused ? AppEntryBlock(s->focused) : nullptr)
            Notify(list, PLN_EDIT, reinterpret_cast<LPARAM>(block));
        return;
    case VK_DELETE:
        if (s->focused) {
            LockedEntry e(AppEntryBlock(s->focused));
            // The key is ignored for an entry another user set; otherwise the parent gets the same
            // kind of command as from a menu.
            if (e.block() && !e.block()->notOwn) SendMessageA(Parent(list), WM_COMMAND, kListDeleteCommand, 0);
        }
        return;
    default:
        return;
    }
}

// --- mouse, dragging and drops -------------------------------------------------------------

void OnMouseMove(HWND list, WeekListState* s, WPARAM keys, int x, int y) {
    // Sent on each move, with or without a button, so the date pane follows the pointer across the
    // columns.
    SendMessageA(Parent(list), PLN_SHOWDATE, 0, s->firstDate + WeekGridDayAt(s->grid, x));
    if (!(keys & MK_LBUTTON)) return;
    // Without a drag, a held button sweeps a range: the anchor stays where the press was and
    // `current` follows the pointer.
    if (!s->dragging) {
        s->sweep = {x, y};
        // Read before the slot lookup, which may scroll the grid. A scrolled grid needs a repaint
        // even when the slot number is unchanged.
        const int first = s->grid.firstTime;
        const int slot = WeekGridSlotAt(s->grid, x, y);
        if (slot != s->current || first != s->grid.firstTime) {
            s->current = slot;
            InvalidateRect(list, nullptr, FALSE);
        }
        return;
    }
    const HCURSOR* cursors = Planner().dragCursors;
    if (keys & MK_CONTROL) SetCursor(cursors[kCursorCopy]);
    // The drag edits the entry's own block as the pointer moves. The parent hears of the result
    // only when OnButtonUp sends its notification.
    LockedEntry e(AppEntryBlock(s->focused));
    PlannerEntryBlock* b = e.block();
    if (!b) return;
    const GridSpan span{b->start, b->end, b->dayIndex};
    GridDrag d;
    // With Shift only the start moves and the end stays; without it start, end and day move
    // together.
    if (keys & MK_SHIFT) {
        d = WeekGridDragStart(s->grid, span, y, s->grabY);
        b->start = static_cast<int16_t>(d.start);
        SetCursor(LoadCursorA(nullptr, IDC_SIZENS));
    } else if (WeekGridInGrid(s->grid, x, y)) {
        d = WeekGridDragMove(s->grid, span, x, y, s->grabY);
        b->start = static_cast<int16_t>(d.start);
        b->end = static_cast<int16_t>(d.end);
        b->dayIndex = static_cast<int16_t>(d.day);
        if (!(keys & MK_CONTROL)) SetCursor(cursors[kCursorMove]);
    } else {
        if (!(keys & MK_CONTROL)) SetCursor(cursors[kCursorOutside]);
        // Outside the grid the entry keeps its last place and only the cursor changes; the release
        // then offers it to the window under the pointer.
        return;
    }
    // A scroll shifts everything, and the full repaint places the entries too. Without one, moving
    // the entry windows is enough.
    if (d.scrolled) InvalidateRect(list, nullptr, FALSE);
    else if (d.moved || (keys & MK_SHIFT)) PlaceEntries(s);
}

// Sends a drop notification to the window under the point (list client
// coordinates); beeps when it is refused.
void DropOn(HWND list, UINT notice, HGLOBAL block, int x, int y) {
    // The point is converted to the target's own client coordinates, which is how OnDrop reads it
    // on the receiving side. No window under the point counts as a refusal.
    int tx = 0, ty = 0;
    HWND target = ViewWindowFromPoint(list, POINT{x, y}, &tx, &ty);
    LRESULT answer = target ? SendMessageA(target, notice, reinterpret_cast<WPARAM>(block), MAKELPARAM(tx, ty)) : 0;
    if (!answer) MessageBeep(static_cast<UINT>(-1));
}

void OnButtonUp(HWND list, WeekListState* s, WPARAM keys, int x, int y) {
    ReleaseCapture();
    if (!s->dragging) {
        // A press and release on slot 18 leaves both at -1, while a sweep from 18 to 21 stays for
        // PLM_GETSELRANGE to report.
        if (s->anchor == s->current) s->anchor = s->current = -1;  // a click, no sweep
        return;
    }
    // Cleared before any notification, because the parent may refill the list while it handles
    // one.
    s->dragging = false;
    HGLOBAL block = AppEntryBlock(s->focused);
    if (!block) return;
    // Control copies wherever the button is released, also over this list, which then receives its
    // own drop. Without it, a release in the grid is a move and one outside a drop on another
    // window.
    if (keys & MK_CONTROL) DropOn(list, PLN_APPDROPCOPY, block, x, y);
    else if (WeekGridInGrid(s->grid, x, y)) Notify(list, PLN_MOVED, reinterpret_cast<LPARAM>(block));
    else DropOn(list, PLN_APPDROPPED, block, x, y);
}

// Writes the time and day under the point into the dropped block and passes the message to the
// parent, whose answer goes back to the sender. Without a state the block goes on unchanged.
LRESULT OnDrop(HWND list, WeekListState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(wParam);
    if (s && (msg == PLN_APPDROPPED || msg == PLN_APPDROPCOPY)) {
        LockedEntry e(handle);
        if (PlannerEntryBlock* b = e.block()) {
            b->start = static_cast<int16_t>(WeekGridTimeAt(s->grid, y));
            // The entry keeps its true duration: 45 minutes dropped at 600 end at 645.
            b->end = static_cast<int16_t>(b->start + b->length);
            b->dayIndex = static_cast<int16_t>(WeekGridDayAt(s->grid, x));
        }
    } else if (s && handle && GlobalSize(handle) >= sizeof(TaskEntryBlock)) {
        if (auto* b = static_cast<TaskEntryBlock*>(GlobalLock(handle))) {
            b->dropStart = static_cast<int16_t>(WeekGridTimeAt(s->grid, y));
            // A task is given one interval: dropped at 600 with an interval of 30 it ends at 630.
            b->dropEnd = static_cast<int16_t>(b->dropStart + s->grid.interval);
            b->dropDay = static_cast<int16_t>(WeekGridDayAt(s->grid, x));
            GlobalUnlock(handle);
        }
    }
    // Both blocks are unlocked by now. The point is used up, so lParam tells the parent which kind
    // of list took the drop.
    return SendMessageA(Parent(list), msg, wParam, kDropWeekList);
}

void OnLButtonDown(HWND list, WeekListState* s, int x, int y) {
    // A negative day means the press missed the headers. The value is stored before the
    // notification, so the parent can ask for it with PLM_GETSELDAY.
    s->chosenDay = WeekGridHeaderHit(s->grid, x, y);
    if (s->chosenDay >= 0) Notify(list, PLN_HEADERCLICKED, reinterpret_cast<LPARAM>(list));
    // A press on the free grid anchors a swept range; a plain click leaves
    // no range behind.
    else if (WeekGridInGrid(s->grid, x, y)) s->anchor = s->current = WeekGridSlotAt(s->grid, x, y);
    SetFocus(list);
}

void OnDoubleClick(HWND list, WeekListState* s, int x, int y) {
    // Time and day must be in place first: the notification carries only the list, and the parent
    // fetches them with PLM_GETSELTIME and PLM_GETSELDAY.
    s->chosenTime = WeekGridTimeAt(s->grid, y);
    s->chosenDay = WeekGridDayAt(s->grid, x);
    Notify(list, PLN_INSERT, reinterpret_cast<LPARAM>(list));
}

// Drops the swept range and the selection. With no focused entry left, the SetFocus below makes
// NextEntry start again at the first one.
void OnRButtonDown(HWND list, WeekListState* s) {
    s->anchor = s->current = -1;
    s->focused = nullptr;
    InvalidateRect(list, nullptr, FALSE);
    SetFocus(list);
    ReleaseCapture();
}

// --- settings -----------------------------------------------------------------------------

void Invalidate(HWND list, bool erase) { InvalidateRect(list, nullptr, erase ? TRUE : FALSE); }

void OnSetInterval(HWND list, WeekListState* s, WPARAM minutes) {
    if (static_cast<int>(minutes) == s->grid.interval) return;
    s->grid.interval = static_cast<int>(minutes);
    // Relayout is not used here because the first time must be rounded to the new interval between
    // the two steps; otherwise the scroll bar would show the unrounded position.
    Layout(list, s);
    WeekGridRoundFirstTime(s->grid);
    FollowScrollBar(list, s);
    Invalidate(list, false);
}

LRESULT OnCreate(HWND list, WeekListState* s) {
    // The list owns these objects; OnDestroy deletes them. The font is not among them, as
    // WM_SETFONT only lends it.
    s->workingBrush = CreateSolidBrush(kInitialWorking);
    s->otherBrush = CreateSolidBrush(kInitialOther);
    s->entryBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    s->tentativeBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW) == 0 ? kTentativeOnBlack : kTentative);
    s->gridPen = CreatePen(PS_SOLID, 1, kInitialGrid);
    Relayout(list, s);
    return 0;
}

void OnDestroy(WeekListState* s) {
    ResetEntries(s, true);
    if (s->paintDC) {
        // A bitmap cannot be deleted while it is selected, so the original one goes back in before
        // the bitmap and then the device context are deleted.
        SelectObject(s->paintDC, s->paintOld);
        DeleteObject(s->paintBitmap);
        DeleteDC(s->paintDC);
    }
    s->paintDC = nullptr;
    s->paintBitmap = nullptr;
    for (HBRUSH* b : {&s->workingBrush, &s->otherBrush, &s->entryBrush, &s->tentativeBrush}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    if (s->gridPen) DeleteObject(s->gridPen);
    s->gridPen = nullptr;
}

// Gives the focus to the first entry with this record number and answers 1, or 0 when no entry has
// it.
LRESULT OnSelectRecord(WeekListState* s, LPARAM record) {
    for (HWND e : s->entries) {
        LockedEntry b(AppEntryBlock(e));
        if (b.block() && b.block()->recordNumber == static_cast<uint32_t>(record)) {
            // A window taken again by the refill may still hold the focus it
            // had for another entry: it must take it anew to be the selection.
            if (GetFocus() == e) SetFocus(nullptr);
            SetFocus(e);
            return 1;
        }
    }
    return 0;
}

// Answers 0 without a focused entry or a readable block. The handle stays the list's property and
// is valid only until the next reset.
LRESULT OnSelItem(WeekListState* s) {
    if (!s->focused) return 0;
    HGLOBAL handle = AppEntryBlock(s->focused);
    LockedEntry e(handle);
    if (!e.block()) return 0;
    return PlannerPackSelection(reinterpret_cast<uintptr_t>(handle), e.block()->notOwn != 0);
}

// Takes a block's handle, not a window; an unreadable block counts as not locked.
LRESULT OnEntryState(WPARAM handle) {
    LockedEntry e(reinterpret_cast<HGLOBAL>(handle));
    return e.block() ? e.block()->notOwn : 0;
}

LRESULT PairStore(HWND list, int& low, int& high, WPARAM erase, LPARAM lParam) {
    // The halves are read as signed, so a -1 survives the packing. Work hours packed as 480 and
    // 1020 are stored as just those minutes.
    low = static_cast<int16_t>(LOWORD(lParam));
    high = static_cast<int16_t>(HIWORD(lParam));
    Invalidate(list, erase != 0);
    return 0;
}

// Messages that pass through without a state.
bool Forwarded(HWND list, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_COMMAND:
    case PLN_SHOWDATE:
        SendMessageA(Parent(list), msg, wParam, lParam);
        *result = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace

// GlobalSize gives 0 for a handle that is not valid, so null, stale and too small blocks leave
// block() null. Callers must test it before use.
LockedEntry::LockedEntry(HGLOBAL handle) : handle_(handle) {
    if (!handle_ || GlobalSize(handle_) < sizeof(PlannerEntryBlock)) return;
    block_ = static_cast<PlannerEntryBlock*>(GlobalLock(handle_));
}

LockedEntry::~LockedEntry() {
    // Unlocks only what the constructor locked, which keeps the lock count balanced.
    if (block_) GlobalUnlock(handle_);
}

// Returns an off-screen surface of at least the given size, kept in the state and reused. It only
// grows: after 100 x 40, a request for 60 x 80 makes it 100 x 80. The list owns the device
// context, so callers must not delete it.
HDC WeekListPaintSurface(WeekListState* s, HDC like, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (s->paintDC && width <= s->paintSize.cx && height <= s->paintSize.cy) return s->paintDC;
    if (!s->paintDC) {
        s->paintDC = CreateCompatibleDC(like);
        if (!s->paintDC) return nullptr;
        // The original bitmap is remembered for OnDestroy to put back.
        s->paintOld = GetCurrentObject(s->paintDC, OBJ_BITMAP);
    }
    const SIZE size = {std::max<LONG>(width, s->paintSize.cx), std::max<LONG>(height, s->paintSize.cy)};
    HBITMAP bitmap = CreateCompatibleBitmap(like, size.cx, size.cy);
    // The former bitmap and size are still in place here, so a later, smaller request can succeed.
    if (!bitmap) return nullptr;
    // The new bitmap is selected first, which frees the old one to be deleted.
    SelectObject(s->paintDC, bitmap);
    if (s->paintBitmap) DeleteObject(s->paintBitmap);
    s->paintBitmap = bitmap;
    s->paintSize = size;
    return s->paintDC;
}

// The class name is compared first, because another class may keep something else in its extra
// bytes, or have none.
WeekListState* WeekListStateOf(HWND list) {
    if (!list || !IsWindow(list)) return nullptr;
    char name[16] = "";
    GetClassNameA(list, name, sizeof name);
    return lstrcmpiA(name, kWeekListClass) == 0 ? StateOf(list) : nullptr;
}

bool WeekListRegister(HINSTANCE instance) {
    WNDCLASSA existing;
    // A repeated call succeeds at once when both classes are there.
    if (GetClassInfoA(instance, kWeekListClass, &existing) && GetClassInfoA(instance, kAppEntryClass, &existing))
        return true;
    PlannerInstanceState& p = Planner();
    for (int i = 0; i < 3; ++i) {
        // The cursors are shared through the planner's state and loaded once; a missing resource
        // falls back to a system cursor.
        if (p.dragCursors[i]) continue;
        p.dragCursors[i] = LoadCursorA(instance, kCursorNames[i]);
        if (!p.dragCursors[i]) p.dragCursors[i] = LoadCursorA(nullptr, kCursorFallbacks[i]);
    }
    WNDCLASSA wc = {};
    // Without CS_DBLCLKS the window gets no WM_LBUTTONDBLCLK, and a double click could not insert.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WeekListWndProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWeekListClass;
    if (!RegisterClassA(&wc)) return false;
    // The rest of the structure is reused, including the extra bytes, in which an entry window
    // keeps its block's handle.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = AppEntryWndProc;
    wc.lpszClassName = kAppEntryClass;
    return RegisterClassA(&wc) != 0;
}

extern "C" LRESULT CALLBACK WeekListWndProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    // The state's creation and removal come first. Forwarding, keys and drops follow because they
    // cope without a state; the switch below relies on one.
    if (WindowStateLifecycle<WeekListState>(list, msg, wParam, lParam, &made)) return made;
    WeekListState* s = StateOf(list);
    LRESULT forwarded = 0;
    if (Forwarded(list, msg, wParam, lParam, &forwarded)) return forwarded;
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
        OnKey(list, s, msg, wParam, lParam);
        return 0;
    }
    if (msg == PLN_APPDROPPED || msg == PLN_APPDROPCOPY || msg == PLN_TASKDROPPED || msg == PLN_TASKDROPCOPY)
        return OnDrop(list, s, msg, wParam, lParam);
    // The answer is -1 because 0 would mean midnight.
    if (!s) return msg == PLM_GETSELTIME ? -1 : DefWindowProcA(list, msg, wParam, lParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(list, s);
    case WM_DESTROY:
        OnDestroy(s);
        return 0;
    case WM_SIZE:
        Relayout(list, s);
        Invalidate(list, true);
        return 0;
    case WM_SETFOCUS:
        // The list does not keep the focus while NextEntry finds an entry to pass it to.
        if (HWND next = NextEntry(s)) SetFocus(next);
        return 0;
    case WM_PAINT:
        OnPaint(list, s);
        return 0;
    case WM_PRINTCLIENT:
        PlaceEntries(s);
        PaintGrid(list, reinterpret_cast<HDC>(wParam), s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // Row height and time column depend on the font, so they are measured again at once.
        Relayout(list, s);
        if (LOWORD(lParam)) Invalidate(list, true);
        return 0;
    case WM_VSCROLL:
        OnVScroll(list, s, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(list, s, wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(list, s, x, y);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(list, s, wParam, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(list, s, x, y);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(list, s);
        return 0;
    case PLM_SETINTERVAL:
        OnSetInterval(list, s, wParam);
        return 0;
    case PLM_SETCOLOUR1:
    case PLM_SETCOLOUR2:
        ReplaceBrush(msg == PLM_SETCOLOUR1 ? s->workingBrush : s->otherBrush, static_cast<COLORREF>(lParam));
        if (wParam) Invalidate(list, true);
        return 0;
    case PLM_SETLINECOLOUR:
        ReplacePen(s->gridPen, static_cast<COLORREF>(lParam));
        if (wParam) Invalidate(list, true);
        return 0;
    case PLM_ADDITEM: {
        const auto* entry = reinterpret_cast<const AppListEntry*>(lParam);
        // An entry with both start and end at 0 is not taken, and the answer is 0.
        if (!entry || (entry->start == 0 && entry->end == 0)) return 0;
        if (AddEntry(list, s, entry)) Invalidate(list, false);
        return 1;
    }
    case PLM_GETSELITEM:
        return OnSelItem(s);
    case PLM_GETSELRANGE:
        // Without a range both halves are -1, so the whole answer reads as -1.
        return MAKELONG(static_cast<WORD>(s->anchor), static_cast<WORD>(s->current));
    case PLM_SETDAYCOLUMNS:
        if (static_cast<int>(wParam) != s->grid.columns) {
            s->grid.columns = static_cast<int>(wParam);
            Relayout(list, s);
            Invalidate(list, false);
        }
        return 0;
    // The window passed in wParam becomes the focused entry. The capture brings the following
    // moves and the release to the list, even from outside it; OnButtonUp gives it back.
    case PLM_BEGINDRAG:
        s->focused = reinterpret_cast<HWND>(wParam);
        s->grabY = GET_Y_LPARAM(lParam);
        s->dragging = true;
        SetCapture(list);
        return 0;
    case PLM_RESETITEMS:
        ResetEntries(s, false);
        // Range and drag refer to the old contents, so they end with them.
        s->anchor = s->current = -1;
        s->dragging = false;
        return 0;
    case PLM_SETWORKHOURS:
        return PairStore(list, s->workStart, s->workEnd, wParam, lParam);
    case PLM_SETSIESTA:
        return PairStore(list, s->siestaStart, s->siestaEnd, wParam, lParam);
    case PLM_SETWORKWEEK:
        s->workWeek = static_cast<uint32_t>(lParam);
        Invalidate(list, wParam != 0);
        return 0;
    case PLM_SETFIRSTWEEKDAY:
        // Brings the number into the week: 8 becomes 1.
        s->firstWeekday = static_cast<int>(wParam) % 7;
        Invalidate(list, LOWORD(lParam) != 0);
        return 0;
    case PLM_GETSELTIME:
        return s->chosenTime;
    case PLM_GETSELDAY:
        return s->chosenDay;
    case PLM_SETDATE:
        // No repaint is asked for, so new dates show in the headers with the next paint.
        s->firstDate = static_cast<int32_t>(lParam);
        return 0;
    case PLM_SELECTRECORD:
        return OnSelectRecord(s, lParam);
    case PLM_GETENTRYSTATE:
        return OnEntryState(wParam);
    default:
        return DefWindowProcA(list, msg, wParam, lParam);
    }
}

}  // namespace timemgr
