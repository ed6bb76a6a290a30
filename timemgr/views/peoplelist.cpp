// PeopleList: the people grid (peoplelist.h).
#include "timemgr/views/peoplelist.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/cvntools.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannergrid.h"
#include "timemgr/views/windowstate.h"

namespace timemgr {

namespace {

// Draws a scrolling grid of people against quarter hours and reports clicks on it. Layout turns
// the client size and font into the PeopleGrid geometry that painting, scrolling and hit tests all
// read, so it runs again after each change of either. Callers send the person count first, then
// names and appointments by row. A click stores its row, and a double-click also its hour, before
// the notification goes out, so the receiver can ask for them with PLM_GETSELDAY and
// PLM_GETSELTIME.
constexpr COLORREF kInitialWorking = 0xC0FFFF, kInitialOther = 0x7FFFFF, kInitialLine = 0xFF0000;
constexpr int kVScrollId = 0x7000, kHScrollId = 0x7001;

PeopleListState* StateOf(HWND grid) { return WindowStateOf<PeopleListState>(grid); }

void Invalidate(HWND grid, bool erase = false) { InvalidateRect(grid, nullptr, erase); }

// Replaces the old bar with a new one, which starts with an empty range, so the caller must set
// range and position again. Sizes are held at 0 or more because a very small window makes the
// computed ones negative.
HWND MakeBar(HWND grid, HWND old, DWORD style, int id, int x, int y, int w, int h) {
    if (old) DestroyWindow(old);
    return CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | style, x, y, std::max(w, 0), std::max(h, 0),
                           grid, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Planner().instance, nullptr);
}

// The range goes in before the position, since Windows clamps a position to the current range and
// a new bar would stay at 0.
void SetPersonRange(const PeopleListState* s) {
    if (!s->vScroll) return;
    SetScrollRange(s->vScroll, SB_CTL, 0, PeoplePersonRange(s->grid), FALSE);
    SetScrollPos(s->vScroll, SB_CTL, s->grid.firstPerson, FALSE);
}

void Layout(HWND grid, PeopleListState* s) {
    RECT r;
    GetClientRect(grid, &r);
    HDC dc = GetDC(grid);
    // The system font stands in until WM_SETFONT; PaintGrid makes the same choice, so measured and
    // drawn text agree.
    HGDIOBJ old = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SIZE size = {};
    // A sample hour heading, measured so that the column width can follow the font.
    GetTextExtentPoint32A(dc, "00:00AM", 7, &size);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(grid, dc);
    PeopleGrid& g = s->grid;
    g.clientWidth = r.right;
    g.clientHeight = r.bottom;
    g.scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    g.scrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    // Client and scroll bar sizes must be stored in the grid before this call, and the bars below
    // are placed from its results.
    PeopleGridLayout(g, size.cx, size.cy, tm.tmAveCharWidth);
    const int W = g.clientWidth, H = g.clientHeight, V = g.scrollWidth, G = g.scrollHeight;
    // For W = 400, H = 300, bars 17 thick, headerHeight 20 and nameWidth 100, this bar starts at
    // (381, 24) and is 258 high, ending at 282. The horizontal bar starts at (105, 281) and is 277
    // wide, ending at 382, so their borders share one pixel at the corner.
    s->vScroll = MakeBar(grid, s->vScroll, SBS_VERT, kVScrollId, W - V - 2, g.headerHeight + 4, V,
                         H - g.headerHeight - G - 5);
    SetPersonRange(s);
    s->hScroll = MakeBar(grid, s->hScroll, SBS_HORZ, kHScrollId, g.nameWidth + 5, H - G - 2, W - g.nameWidth - V - 6, G);
    if (s->hScroll) {
        SetScrollRange(s->hScroll, SB_CTL, 0, PeopleHourRange(g), FALSE);
        SetScrollPos(s->hScroll, SB_CTL, g.firstTime, TRUE);
    }
}

void OnScroll(HWND grid, PeopleListState* s, bool hours, WPARAM wParam) {
    const WORD code = LOWORD(wParam);
    // Thumb tracking is ignored, so the grid moves when the thumb is released and not during the
    // drag.
    if (code == SB_ENDSCROLL || code == SB_THUMBTRACK) return;
    const GridScroll request = PlannerScrollRequest(code);
    const int position = HIWORD(wParam);
    // A reference, so the assignment below changes whichever of the two scroll origins this bar
    // controls.
    int& value = hours ? s->grid.firstTime : s->grid.firstPerson;
    const int next = hours ? PeopleScrolledHours(s->grid, request, position)
                           : PeopleScrolledPersons(s->grid, request, position);
    if (next != value) {
        value = next;
        if (HWND bar = hours ? s->hScroll : s->vScroll) SetScrollPos(bar, SB_CTL, next, TRUE);
        Invalidate(grid);
    }
    // Runs even when nothing scrolled, so that the arrow keys reach the grid after the bar is
    // used.
    SetFocus(grid);
}

// --- painting ----------------------------------------------------------------------------------

// A raised cell framed in black, cut at `limit`.
void FramedCell(HDC dc, int x, int y, int w, int h, int limit) {
    if (limit < y) return;
    const int b = y + h, r = x + w;
    SelectObject(dc, Planner().tools.blackPen);
    // The bottom edge is drawn only when the whole cell fits. With y = 100, h = 20 and limit 110
    // it is left out and the sides stop at 110; with limit 130 it lies at 120 and the sides run to
    // 121.
    if (limit >= b) PlannerLine(dc, x, b, r + 2, b);
    PlannerLine(dc, x, y - 1, r + 2, y - 1);
    PlannerLine(dc, r + 1, y, r + 1, std::min(b + 1, limit));
    PlannerLine(dc, x - 1, y, x - 1, std::min(b + 1, limit));
    PlannerRaisedCell(dc, x, y, w, h, limit);
}

void PaintHeads(HDC dc, const PeopleListState* s) {
    const PeopleGrid& g = s->grid;
    for (int j = 0; j < g.hourColumns; ++j) {
        const int x = PeopleHourLeft(g, j);
        // The last heading also covers the strip above the vertical scroll bar, so it is
        // scrollWidth - 1 wider than the others.
        const int wide = j == g.hourColumns - 1 ? g.scrollWidth - 1 : 0;
        FramedCell(dc, x, 4, g.hourWidth + wide, g.headerHeight, g.headerHeight + 5);
        char text[32] = "";
        // Times count in minutes: with firstTime 480, column 2 gives 600, which is 10:00.
        STRTIME(static_cast<int16_t>(g.firstTime + 60 * j), text);
        RECT r = {x + 2, 4, x + g.hourWidth - 2 + wide, 4 + g.headerHeight};
        DrawTextA(dc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// k is the person's index and y the row's top. The caller must keep k below the number of names,
// as PaintGrid's loop does. Drawing stops at H - 4, so the last row may be cut.
void PaintRow(HDC dc, const PeopleListState* s, int k, int y, int W, int H) {
    const PeopleGrid& g = s->grid;
    FramedCell(dc, 4, y, g.nameWidth, g.rowHeight, H - 4);
    RECT r = {6, y, g.nameWidth + 2, std::min(y + g.rowHeight, H - 5)};
    DrawTextA(dc, s->names[static_cast<size_t>(k)].c_str(), -1, &r,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // FramedCell has selected the black pen, so the line pen has to be selected after it.
    SelectObject(dc, s->linePen);
    const int quarter = g.hourWidth / 4;
    for (int j = 0; j < g.hourColumns && y < H - 4; ++j) {
        const int x = PeopleHourLeft(g, j);
        for (int n = 0; n < 4; ++n) {
            // With firstTime 480, j = 1 and n = 2 this is 570, or 9:30.
            const int t = g.firstTime + 60 * j + 15 * n;
            // Only weekday and times are passed, no date, so the row's items must already be those
            // of the shown day.
            const PeopleQuarter q = PeopleQuarterOf(s->items[static_cast<size_t>(k)], t, s->weekday, s->work);
            const int height = std::min(g.rowHeight, H - 4 - y);
            if (q.kind == FreeSlotKind::kBusy) {
                // The colour differs between appointments, so the brush lives for one fill;
                // keeping it would leak a GDI handle for each busy quarter on every paint.
                HBRUSH own = CreateSolidBrush(q.colour);
                PlannerFill(dc, x + n * quarter, y, quarter + 1, height, own);
                DeleteObject(own);
            } else {
                // Each fill is one pixel wider than a quarter, so the next one overlaps it and no
                // seam shows.
                PlannerFill(dc, x + n * quarter, y, quarter + 1, height,
                            q.kind == FreeSlotKind::kWorking ? s->workingBrush : s->otherBrush);
            }
        }
        if (j < g.hourColumns - 1) {
            // The separator sits just right of each column but the last. With nameWidth 100 and
            // hourWidth 40 the first is at 147 and the next at 189.
            const int line = g.nameWidth + 7 + j * (g.hourWidth + 2) + g.hourWidth;
            PlannerLine(dc, line, y, line, std::min(y + g.rowHeight, H - 4));
        }
    }
    if (y + g.rowHeight < H - 4) PlannerLine(dc, g.nameWidth + 6, y + g.rowHeight, W - 3, y + g.rowHeight);
}

// Kept apart from BeginPaint so that WM_PRINTCLIENT can draw the same picture into a DC supplied
// by its sender.
void PaintGrid(HWND grid, HDC dc, const PeopleListState* s) {
    RECT client;
    GetClientRect(grid, &client);
    const int W = client.right, H = client.bottom;
    const PeopleGrid& g = s->grid;
    const PlannerTools& t = Planner().tools;
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen ? t.blackPen : GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawSunkenBox(dc, 4, 4, W - 8, H - 8);
    PaintHeads(dc, s);
    const int count = static_cast<int>(s->names.size());
    for (int i = 0; i < g.visibleRows && g.firstPerson + i < count; ++i)
        PaintRow(dc, s, g.firstPerson + i, PeopleRowTop(g, i), W, H);
    // The first free row: with 3 people and firstPerson 1, two rows are taken and this is the top
    // of row 2. Most repaints ask for no erase, so the area below must be filled here or old rows
    // would stay visible. When the rows reach the bottom edge, nothing is filled.
    const int below = PeopleRowTop(g, count - g.firstPerson);
    if (below < H - 4) PlannerFill(dc, 4, below, W - 7, H - 3 - below, t.lightGreyBrush);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void OnPaint(HWND grid, const PeopleListState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(grid, &ps);
    PaintGrid(grid, dc, s);
    EndPaint(grid, &ps);
}

// --- messages --------------------------------------------------------------------------------

void ResetItems(PeopleListState* s) {
    // Clears all the slots, also those beyond the current count. Names turn empty but keep their
    // number, so the count stands and names must be sent again. Nothing is repainted here.
    for (auto& person : s->items) person.clear();
    std::fill(s->names.begin(), s->names.end(), std::string());
}

void SetPeopleCount(HWND grid, PeopleListState* s, WPARAM wParam, LPARAM lParam) {
    // The limit is applied while the value is still unsigned, so even a -1 passed as wParam
    // becomes kPeopleMax and not a negative count.
    const int count = static_cast<int>(std::min<WPARAM>(wParam, kPeopleMax));
    s->grid.personCount = count;
    // This drops the old names, so they must be sent after the count. Appointments stay until
    // PLM_RESETITEMS.
    s->names.assign(static_cast<size_t>(count), std::string());
    s->grid.firstPerson = 0;
    SetPersonRange(s);
    Invalidate(grid, LOWORD(lParam) != 0);
}

void SetPersonName(PeopleListState* s, WPARAM row, const char* name) {
    // The row is unsigned, so this one test also rejects negative values; names past the current
    // count are ignored.
    if (row >= s->names.size() || !name) return;
    s->names[row].assign(name, strnlen(name, kPeopleNameMax));
}

LRESULT AddItem(HWND grid, PeopleListState* s, WPARAM row, const AppListEntry* e) {
    // The bound is the array size and not the person count, so items may arrive before the count
    // is set.
    if (row >= kPeopleMax || !e) return 0;
    // Only the colour and times are copied, so the entry need not outlive the message.
    s->items[row].push_back({e->typeColour, e->start, e->end});
    Invalidate(grid);
    return 1;
}

void OnButtonDown(HWND grid, PeopleListState* s, int x, int y) {
    // A miss is stored too, as a negative row, and replaces the earlier selection without a
    // notification.
    s->clickedPerson = PeopleHit(s->grid, x, y, true);
    if (s->clickedPerson >= 0) PlannerGridNotify(grid, PLN_DAYCLICKED, reinterpret_cast<LPARAM>(grid));
}

// The row is hit-tested again with the last argument false, so the click need not be on a name. A
// time of -1 means x lies outside the hour columns, and nothing is sent.
void OnDoubleClick(HWND grid, PeopleListState* s, int x, int y) {
    s->clickedPerson = PeopleHit(s->grid, x, y, false);
    if (s->clickedPerson < 0) return;
    s->clickedTime = PeopleHourAt(s->grid, x);
    if (s->clickedTime != -1) PlannerGridNotify(grid, PLN_INSERT, reinterpret_cast<LPARAM>(grid));
}

LRESULT OnCreate(HWND grid, PeopleListState* s) {
    // COLORREF holds blue in the high byte, so the starting line colour 0xFF0000 is blue and
    // 0xC0FFFF a pale yellow.
    s->workingBrush = CreateSolidBrush(kInitialWorking);
    s->otherBrush = CreateSolidBrush(kInitialOther);
    s->linePen = CreatePen(PS_SOLID, 1, kInitialLine);
    Layout(grid, s);
    return 0;
}

void OnDestroy(PeopleListState* s) {
    ResetItems(s);
    // Goes through pointers to the fields so that the state itself is cleared and no handle can be
    // deleted twice. The font stays alive, as it belongs to the sender of WM_SETFONT.
    for (HBRUSH* b : {&s->workingBrush, &s->otherBrush}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    if (s->linePen) DeleteObject(s->linePen);
    s->linePen = nullptr;
}

}  // namespace

bool PeopleListRegister(HINSTANCE instance) {
    return PlannerGridRegister(instance, kPeopleListClass, PeopleListWndProc);
}

PeopleListState* PeopleListStateOf(HWND grid) {
    // Stays empty if the class name can't be read, as for a null window, and the comparison then
    // fails. The check comes before StateOf because another class may keep different data with its
    // windows.
    char name[32] = "";
    GetClassNameA(grid, name, sizeof name);
    return lstrcmpiA(name, kPeopleListClass) == 0 ? StateOf(grid) : nullptr;
}

extern "C" LRESULT CALLBACK PeopleListWndProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    if (WindowStateLifecycle<PeopleListState>(grid, msg, wParam, lParam, &made)) return made;
    // Drops are passed to the parent before the state is looked up, as the grid needs nothing of
    // its own for them.
    if (msg == PLN_APPDROPPED || msg == PLN_APPDROPCOPY || msg == PLN_TASKDROPPED || msg == PLN_TASKDROPCOPY)
        return SendMessageA(GetParent(grid), msg, wParam, lParam);
    PeopleListState* s = StateOf(grid);
    if (!s) {
        if (msg == PLM_GETSELTIME || msg == PLM_GETSELDAY) return 0;
        return DefWindowProcA(grid, msg, wParam, lParam);
    }
    // The colour and work-time messages are handled by these shared helpers ahead of the switch,
    // which has no cases for them.
    if (PlannerGridSetColour(grid, msg, lParam, s->workingBrush, s->otherBrush, s->linePen)) return 0;
    if (PlannerGridSetWorkTime(grid, msg, wParam, lParam, s->work, s->weekday)) return 0;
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
        // Without this a dialog would use the arrow keys to move between controls and WM_KEYDOWN
        // would not see them.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        PlannerKeyScroll(grid, wParam, true);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScroll(grid, s, msg == WM_HSCROLL, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        // These macros keep the sign, so coordinates left of or above the client area stay
        // negative.
        OnButtonDown(grid, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(grid, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case PLM_ADDITEM:
        return AddItem(grid, s, wParam, reinterpret_cast<const AppListEntry*>(lParam));
    case PLM_RESETITEMS:
        ResetItems(s);
        return 0;
    case PLM_GETSELTIME:
        return s->clickedTime;
    case PLM_GETSELDAY:
        return s->clickedPerson;
    case PLM_SETDATE:
        // Only stored: the painting code here does not read it, and no repaint follows.
        s->date = static_cast<int32_t>(lParam);
        return 0;
    case PLM_SETPEOPLECOUNT:
        SetPeopleCount(grid, s, wParam, lParam);
        return 0;
    case PLM_SETPERSONNAME:
        SetPersonName(s, wParam, reinterpret_cast<const char*>(lParam));
        return 0;
    default:
        return DefWindowProcA(grid, msg, wParam, lParam);
    }
}

}  // namespace timemgr
