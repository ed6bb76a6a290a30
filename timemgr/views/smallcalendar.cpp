// CalendarWClass: the side panel's small month calendar (sidepanel.h).
#include <windowsx.h>

#include <algorithm>

#include "platform/cvntools.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/sidepanel.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/windowstate.h"
#include "timemgr/views/sidepanel.h"

namespace timemgr {

namespace {

// Draws one month as a grid of days and lets the user pick a date by a click or by the two month
// buttons. Font, week-number column and week start go into a MonthGrid, which sets the window's
// size and is then shared by painting and hit testing, so both agree on where a day lies. A change
// by the user is stored first and then reported to the parent, which fetches it with CLM_GETDATE;
// a date set by CLM_SETDATE is not reported. The buttons' ids below are also the commands they
// send here.
constexpr int kPrevious = 1000, kNext = 1001;

struct SmallCalendarState {
    // Borrowed from whoever sent WM_SETFONT and not deleted here; null means the device context's
    // default font.
    HFONT font = nullptr;
    int32_t date = 0;  // 0: today
    bool weekNumbers = false;
    // Replaced as a whole by Measure, except that weekStart is carried over.
    MonthGrid grid;
    HWND buttons[2] = {};
};

SmallCalendarState* StateOf(HWND w) { return reinterpret_cast<SmallCalendarState*>(GetWindowLongPtrA(w, 0)); }

// Resolved anew at each use, so a date of 0 moves on with the day.
int32_t Shown(const SmallCalendarState* s) { return s->date ? s->date : TODAY(); }

// Has to run after each change of the font or the week-number column. Resizing the window may send
// WM_SIZE at once, so the new grid is stored before SetWindowPos.
void Measure(HWND w, SmallCalendarState* s) {
    HDC dc = GetDC(w);
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    // The old weekStart is passed in because the assignment overwrites the whole grid and would
    // otherwise lose it.
    s->grid = MonthGridOf(tm.tmHeight + tm.tmExternalLeading, tm.tmAveCharWidth, s->weekNumbers, s->grid.weekStart);
    SetWindowPos(w, nullptr, 0, 0, s->grid.width, s->grid.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Creates the buttons on the first call and moves them on later ones, so WM_CREATE and WM_SIZE may
// call it in either order.
void PlaceButtons(HWND w, SmallCalendarState* s) {
    RECT c;
    GetClientRect(w, &c);
    // The buttons overlap the window's edge by one pixel. With a header 18 high and a client width
    // of 150 the side is 20: the left one covers x -1 to 18, the right one starts at 131.
    const int side = s->grid.headerHeight + 2;
    const POINT at[2] = {{-1, -1}, {c.right - side + 1, -1}};
    for (int i = 0; i < 2; ++i) {
        if (!s->buttons[i])
            s->buttons[i] = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, at[i].x, at[i].y,
                                            side, side, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPrevious + i)),
                                            Planner().instance, nullptr);
        else MoveWindow(s->buttons[i], at[i].x, at[i].y, side, side, TRUE);
    }
}

// The message carries no date; the parent asks for it while handling this, so s->date must be set
// before.
void Notify(HWND w) {
    SendMessageA(GetParent(w), WM_COMMAND, MAKEWPARAM(kSmallCalendarId, 1), reinterpret_cast<LPARAM>(w));
}

void Cell(HDC dc, const MonthGrid& g, int column, int row, int y0, const char* text, COLORREF colour) {
    RECT r = {MonthGridCellX(g, column), y0 + row * g.rowHeight, MonthGridCellX(g, column + 1) - 1,
              y0 + (row + 1) * g.rowHeight};
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Draws the complete client area into the buffer: background, header, weekday names, week numbers,
// then the days.
void PaintInto(HDC dc, const SmallCalendarState* s, int W, int H) {
    const MonthGrid& g = s->grid;
    const PlannerTools& t = Planner().tools;
    RECT all = {0, 0, W, H};
    FillRect(dc, &all, t.lightGreyBrush);
    HGDIOBJ oldFont = s->font ? SelectObject(dc, s->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen);
    MoveToEx(dc, 0, g.headerHeight, nullptr);
    LineTo(dc, W + 1, g.headerHeight);
    const int32_t d = Shown(s);
    int day = 0, month = 0, year = 0;
    DATEFROMJULIAN(d, &day, &month, &year);
    DrawRaisedPanel(dc, g.headerHeight + 1, 0, W - g.headerHeight - 2, g.headerHeight - 1);
    const std::string title = MonthGridTitle(d);
    RECT head = {g.headerHeight + 1, 0, W - g.headerHeight - 2, g.headerHeight - 1};
    SetTextColor(dc, 0);
    DrawTextA(dc, title.c_str(), -1, &head, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawRaisedPanel(dc, 0, g.headerHeight + 1, W - 1, H - 1);
    for (int i = 0; i < 7; ++i) {
        // Column to weekday, 0 being Sunday: with weekStart 1, column 0 is Monday and column 6
        // gives 7 % 7, Sunday.
        const int wd = (g.weekStart + i) % 7;
        char full[40] = "";
        DAYNAME(ToolsWeekday(wd), full);
        // Cuts the weekday name to its first two characters.
        full[2] = 0;
        const COLORREF colour = wd == 0 ? kColourSunday : wd == 6 ? kColourSaturday : 0;
        Cell(dc, g, i, 0, g.headerHeight + 2, full, colour);
    }
    const int y0 = MonthGridRowY(g, 0);
    const int32_t first = DATETOJULIAN(1, month, year);
    const int days = DAYSINMONTH(month, year);
    int c = MonthGridFirstColumn(g, SundayWeekday(first));
    if (s->weekNumbers) {
        // Rounds up to whole weeks: 31 days starting in column 5 need (31 + 5 + 6) / 7 = 6 rows,
        // 28 days starting in column 0 need 4.
        const int rows = (days + c + 6) / 7;
        for (int r = 0; r < rows; ++r) {
            char text[16];
            // first + 7 * r lies in row r under the first of the month. In the last row it may
            // fall into the next month, but still in the same week.
            wsprintfA(text, "%d:", WEEKNO(first + 7 * r, MonthGridToolsWeekStart(g.weekStart)));
            RECT cell = {0, y0 + r * g.rowHeight, g.columnWidth - 1, y0 + (r + 1) * g.rowHeight};
            SetTextColor(dc, 0);
            DrawTextA(dc, text, -1, &cell, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    for (int n = 1, r = 0; n <= days; ++n) {
        char text[8];
        wsprintfA(text, "%d", n);
        const int32_t date = first + n - 1;
        // The box is drawn before the number, which would otherwise be covered by it.
        if (date == d) {
            SelectObject(dc, t.whiteBrush);
            DrawSunkenBox(dc, MonthGridCellX(g, c) + 1, y0 + r * g.rowHeight + 1, g.columnWidth - 3, g.rowHeight - 2);
        }
        Cell(dc, g, c, r, y0, text, ViewDateColour(date));
        // After column 6 the next day starts a new row; only the first row begins at the month's
        // own first column.
        if (++c > 6) {
            c = 0;
            ++r;
        }
    }
    SelectObject(dc, oldPen);
    if (oldFont) SelectObject(dc, oldFont);
}

// Paints through a bitmap and copies it in one step, so the window does not flicker.
void OnPaint(HWND w, const SmallCalendarState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT c;
    GetClientRect(w, &c);
    HDC memory = CreateCompatibleDC(dc);
    // Made from the window's context, as a new memory context holds a monochrome bitmap and would
    // yield another. At least 1 x 1, since a zero size also gives a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(c.right, 1), std::max<LONG>(c.bottom, 1));
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintInto(memory, s, c.right, c.bottom);
    BitBlt(dc, 0, 0, c.right, c.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(w, &ps);
}

// The date is stored before the parent hears of it. No erase is asked for, because painting covers
// the whole client area.
void SetDate(HWND w, SmallCalendarState* s, int32_t date, bool notify) {
    s->date = date;
    if (notify) Notify(w);
    InvalidateRect(w, nullptr, FALSE);
}

// Reports each click, also one that leaves the date as it was.
void OnClick(HWND w, SmallCalendarState* s, int x, int y) {
    RECT c;
    GetClientRect(w, &c);
    SetDate(w, s, MonthGridHit(s->grid, c.right, Shown(s), x, y), true);
}

}  // namespace

extern "C" LRESULT CALLBACK CALENDARWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    if (WindowStateLifecycle<SmallCalendarState>(w, msg, wParam, lParam, &made)) return made;
    SmallCalendarState* s = StateOf(w);
    if (!s) return msg == CLM_GETDATE ? 0 : DefWindowProcA(w, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        Measure(w, s);
        PlaceButtons(w, s);
        return 0;
    case WM_SIZE:
        PlaceButtons(w, s);
        return 0;
    case WM_PAINT:
        OnPaint(w, s);
        return 0;
    case WM_DRAWITEM:
        ViewDrawNavButton(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        Measure(w, s);
        // Measure sends WM_SIZE only if the size changed, while the header height may differ in
        // any case, so the buttons are placed explicitly.
        PlaceButtons(w, s);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_COMMAND:
        // Steps from the shown date, so a 0 for today becomes a real day number here.
        if (LOWORD(wParam) == kPrevious) SetDate(w, s, PREVMONTH(Shown(s)), true);
        if (LOWORD(wParam) == kNext) SetDate(w, s, NEXTMONTH(Shown(s)), true);
        return 0;
    case WM_LBUTTONDOWN:
        OnClick(w, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case CLM_SETDATE:
        SetDate(w, s, static_cast<int32_t>(lParam), false);
        return 0;
    case CLM_GETDATE:
        // The raw value: 0 tells the caller that the calendar follows today.
        return s->date;
    case CLM_SETWEEKNUMBERS:
        s->weekNumbers = wParam != 0;
        Measure(w, s);
        PlaceButtons(w, s);
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    case CLM_SETWEEKSTART:
        // Keeps the week start within 0 to 6, so 7 becomes 0, Sunday. Measure carries it along
        // afterwards.
        s->grid.weekStart = static_cast<int>(wParam % 7);
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProcA(w, msg, wParam, lParam);
    }
}

}  // namespace timemgr
