// CvnCalendarWClass: a pop-up month calendar. Keys, buttons and clicks run
// command codes on the shown date; a chosen day goes back to the owner.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "controls/calendar_logic.h"
#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_calendar.h"
#include "controls/library.h"
#include "platform/cvntools.h"

namespace cvnctl {
namespace {

using namespace calendar;

constexpr UINT_PTR kRepeatTimer = 1;
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kCellShadow = RGB(16, 0, 0);

// The one open pop-up of this process.
HWND g_open = nullptr;

// State of one pop-up, made in WM_NCCREATE and detached in WM_NCDESTROY, which also deletes the
// font and the four bitmaps. given_x and given_y keep the position asked for at creation, so each
// new layout starts from it again.
struct Calendar {
    int32_t date = 0;           // the shown date
    HWND owner = nullptr;
    int given_x = 0, given_y = 0;
    bool ctrl = false;
    POINT mouse = {};
    int pressed = kNone;        // the button held down
    int cell_width = 1, cell_height = 1;
    HFONT font = nullptr;
    HBITMAP buttons[4] = {};    // previous year, previous month, next month, next year
    // Set before Close moves the focus: SetFocus and DestroyWindow can bring WM_KILLFOCUS, whose
    // handler calls Close again, and that second call must do nothing.
    bool closing = false;
};

Calendar* State(HWND hwnd) { return StateOf<Calendar>(hwnd); }

struct Month {
    int day, month, year;
    int first_column;  // column of the 1st, Sunday 0
    int days;
};

Month MonthOf(int32_t date) {
    Month m{};
    DATEFROMJULIAN(date, &m.day, &m.month, &m.year);
    // Weekday 0 is Monday and 6 is Sunday here, so adding 1 modulo 7 turns Sunday into column 0
    // and Monday into column 1.
    m.first_column = (DAYOFWEEK(DATETOJULIAN(1, m.month, m.year)) + 1) % 7;
    m.days = MONTHDAYS(date);
    return m;
}

// Finds one cell size for all twelve months, so that stepping through them changes the number of
// rows but not the column width. The text "00" takes the place of the two-digit year and of a
// two-digit day.
void Measure(Calendar* s) {
    HDC dc = GetDC(s->owner);
    HGDIOBJ old = SelectObject(dc, s->font);
    int widest = 0;
    for (int m = 0; m < 12; ++m) {
        char name[CVN_NAME_MAX] = {}, title[CVN_NAME_MAX + 8];
        MONTHSHORTNAME(m, name);
        snprintf(title, sizeof title, "%s, 00", name);
        SIZE sz;
        GetTextExtentPoint32A(dc, title, static_cast<int>(strlen(title)), &sz);
        if (sz.cx > widest) widest = sz.cx;
    }
    SIZE digits;
    GetTextExtentPoint32A(dc, "00", 2, &digits);
    SelectObject(dc, old);
    ReleaseDC(s->owner, dc);
    s->cell_width = CellWidth(widest, digits.cx);
    s->cell_height = CellHeight(digits.cy);
}

// Lays the window out for the shown month, whose number of weeks sets the height. Run calls it
// after a month change; the whole client area is then invalidated, since the title and the grid
// differ.
void SizeAndPlace(HWND hwnd, Calendar* s) {
    const Month m = MonthOf(s->date);
    RECT rc = {0, 0, ClientWidth(s->cell_width), ClientHeight(s->cell_height, m.days, m.first_column)};
    AdjustWindowRectEx(&rc, static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
    RECT owner = {};
    if (s->owner) GetWindowRect(s->owner, &owner);
    PlaceInput in{s->given_x, s->given_y, owner.left, owner.top, owner.right, owner.bottom,
                  rc.right - rc.left, s->cell_height, GetSystemMetrics(SM_CYCAPTION),
                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const Placement p = Place(in);
    SetWindowPos(hwnd, nullptr, p.x, p.y, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

RECT CellRect(const Calendar* s, int column, int row, int columns = 1) {
    return {column * s->cell_width, row * s->cell_height, (column + columns) * s->cell_width,
            (row + 1) * s->cell_height};
}

// A raised box: white top and left edge, bottom and right edge in the cell shadow.
void RaisedBox(HDC dc, const RECT& r) {
    HPEN shadow = CreatePen(PS_SOLID, 1, kCellShadow);
    HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
    // The path runs bottom left, top left, top right, bottom right and back. LineTo leaves out its
    // end point, so the top right pixel takes the shadow colour and the bottom left pixel stays
    // white.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, shadow);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(shadow);
}

COLORREF ColumnColour(int column) {
    if (column == 0) return RGB(255, 0, 0);  // Sunday
    if (column == 6) return RGB(0, 0, 255);  // Saturday
    return RGB(0, 0, 0);
}

void CentredText(HDC dc, const char* text, RECT r, COLORREF colour) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Day n (0 for the 1st) of the shown month, as selected or plain.
void DrawDay(HDC dc, const Calendar* s, const Month& m, int n, bool selected) {
    int column = 0, row = 0;
    DayCell(n, m.first_column, &column, &row);
    const RECT r = CellRect(s, column, row);
    RECT inner = {r.left + 2, r.top + 2, r.right - 1, r.bottom - 1};
    if (selected) {
        HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_pen);
    } else {
        // Covers the same inner area as the black-framed white box, so redrawing a day as plain
        // wipes its old selection without an erase of the window.
        SetDCBrushColor(dc, kLightGray);
        FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
    RaisedBox(dc, r);
    char text[8];
    snprintf(text, sizeof text, "%d", n + 1);
    HGDIOBJ old = SelectObject(dc, s->font);
    CentredText(dc, text, r, ColumnColour(column));
    SelectObject(dc, old);
}

void Paint(HWND hwnd, const Calendar* s, HDC dc) {
    const Month m = MonthOf(s->date);
    RECT client;
    GetClientRect(hwnd, &client);
    SetDCBrushColor(dc, kLightGray);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    HGDIOBJ old_font = SelectObject(dc, s->font);

    // Columns 2 to 4 of row 0 belong to the title, so the buttons sit on either side of it, in the
    // order of the codes kPrevYear to kNextYear.
    static const int kButtonColumns[4] = {0, 1, 5, 6};
    for (int i = 0; i < 4; ++i) {
        const RECT r = CellRect(s, kButtonColumns[i], 0);
        RaisedBox(dc, r);
        // SRCAND leaves the gray wherever the bitmap is white.
        BlitBitmapCentred(dc, s->buttons[i], r, 0, SRCAND);
    }
    const RECT title_rect = CellRect(s, 2, 0, 3);
    RaisedBox(dc, title_rect);
    char name[CVN_NAME_MAX] = {}, title[CVN_NAME_MAX + 8];
    MONTHSHORTNAME(m.month - 1, name);
    snprintf(title, sizeof title, "%s, %2.2d", name, m.year % 100);
    CentredText(dc, title, title_rect, RGB(0, 0, 0));

    for (int column = 0; column < 7; ++column) {
        const RECT r = CellRect(s, column, 1);
        RaisedBox(dc, r);
        char day[CVN_NAME_MAX] = {};
        DAYSHORTNAME((column + 6) % 7, day);  // Sunday first
        day[1] = '\0';
        CentredText(dc, day, r, ColumnColour(column));
    }
    const int weeks = Weeks(m.days, m.first_column);
    // Boxes go into every cell of the grid first, so the cells before the 1st and after the last
    // day are framed too; DrawDay then fills in the days and selects the font itself.
    for (int row = 2; row < weeks + 2; ++row)
        for (int column = 0; column < 7; ++column) RaisedBox(dc, CellRect(s, column, row));
    SelectObject(dc, old_font);
    for (int n = 0; n < m.days; ++n) DrawDay(dc, s, m, n, n + 1 == m.day);
}

// Ends the pop-up once. DestroyWindow runs WM_NCDESTROY before it returns, which detaches the
// state, so callers leave s alone after this call.
void Close(HWND hwnd, Calendar* s, bool focus_owner) {
    if (s->closing) return;
    s->closing = true;
    if (g_open == hwnd) g_open = nullptr;
    if (focus_owner && s->owner && IsWindow(s->owner)) SetFocus(s->owner);
    DestroyWindow(hwnd);
}

// Works out the new date from a code, then picks the smallest update: a step by button or into
// another month lays the window out again, while a move inside the month redraws two day cells. A
// chosen day also goes to the owner and closes the pop-up.
void Run(HWND hwnd, Calendar* s, int code) {
    const int32_t old = s->date;
    const Month before = MonthOf(old);
    int32_t date = old;
    switch (code) {
    case kPrevYear: date = PREVYEAR(old); break;
    case kPrevMonth: date = PREVMONTH(old); break;
    case kNextMonth: date = NEXTMONTH(old); break;
    case kNextYear: date = NEXTYEAR(old); break;
    case kPrevDay: date = old - 1; break;
    case kNextDay: date = old + 1; break;
    case kPrevWeek: date = old - 7; break;
    case kNextWeek: date = old + 7; break;
    case kToday: date = TODAY(); break;
    default:
        // Code 350 is 336 + 14, which makes day 15. The limit is the length of the shown month, as
        // WM_COMMAND can bring in arbitrary codes.
        if (code >= kFirstDay && code < kFirstDay + before.days) {
            date = DATETOJULIAN(code - kFirstDay + 1, before.month, before.year);
        } else {
            return;
        }
    }
    // A step past either end is dropped and the shown date stays: going back one day from date 1
    // gives 0, which is refused.
    if (date <= 0 || date > CVN_DAY_MAX) return;
    s->date = date;
    const Month after = MonthOf(date);
    if (code <= kNextYear || after.month != before.month || after.year != before.year) {
        SizeAndPlace(hwnd, s);
        return;
    }
    HDC dc = GetDC(hwnd);
    // The old day goes first. When both are the same day, as with kToday on today's date, the
    // selected look must be drawn last.
    DrawDay(dc, s, after, before.day - 1, false);
    DrawDay(dc, s, after, after.day - 1, true);
    ReleaseDC(hwnd, dc);
    if (code >= kFirstDay) {
        PostMessageA(s->owner, DATE_SETDATE, 0, date);
        Close(hwnd, s, true);
    }
}

bool Create(HWND hwnd, Calendar* s, const CREATESTRUCTA* cs) {
    s->owner = cs->hwndParent;
    s->given_x = cs->x;
    s->given_y = cs->y;
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without internal leading: 8 points at 96
    // dots per inch give 768 / 72, rounded to 11, so -11.
    const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    s->font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
    static const char* const kButtons[4] = {"PrevYearBmp", "PrevMonthBmp", "NextMonthBmp", "NextYearBmp"};
    for (int i = 0; i < 4; ++i) s->buttons[i] = LoadBitmapA(Instance(), kButtons[i]);
    Measure(s);
    int32_t date = 0;
    // The owner, if there is one, is asked for a date only when there is no creation parameter;
    // otherwise, and for an answer outside 1 to CVN_DAY_MAX, the calendar opens on today.
    if (!cs->lpCreateParams && s->owner) date = static_cast<int32_t>(SendMessageA(s->owner, DATE_GETDATE, 0, 0));
    s->date = date > 0 && date <= CVN_DAY_MAX ? date : TODAY();
    SizeAndPlace(hwnd, s);
    g_open = hwnd;
    SetFocus(hwnd);
    return true;
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK CALENDARWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Calendar* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        // One pop-up at a time: an open one closes before the next opens.
        if (g_open && IsWindow(g_open)) {
            if (Calendar* other = State(g_open)) Close(g_open, other, false);
        }
        g_open = nullptr;
        s = CreateState<Calendar>(hwnd, lParam);
        if (!s) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        return Create(hwnd, s, reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1;
    case WM_NCDESTROY:
        if (g_open == hwnd) g_open = nullptr;
        if (s->font) DeleteObject(s->font);
        for (HBITMAP b : s->buttons) if (b) DeleteObject(b);
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case CALW_SETDATE:
        SizeAndPlace(hwnd, s);
        return 0;
    case WM_COMMAND:
        Run(hwnd, s, static_cast<int>(LOWORD(wParam)));
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_RETURN:
            SendMessageA(s->owner, DATE_SETDATE, 0, s->date);
            // The owner may destroy this window while it handles the message, so the state is
            // looked up again before use.
            if ((s = State(hwnd)) != nullptr) Close(hwnd, s, true);
            return 0;
        case VK_ESCAPE:
            Close(hwnd, s, true);
            return 0;
        case VK_CONTROL:
            s->ctrl = true;
            return 0;
        default:
            if (const int code = KeyCode(static_cast<unsigned>(wParam), s->ctrl)) Run(hwnd, s, code);
            return 0;
        }
    case WM_KEYUP:
        if (wParam == VK_CONTROL) s->ctrl = false;
        return 0;
    case WM_CHAR:
        if (wParam == 'T' || wParam == 't') Run(hwnd, s, kToday);
        return 0;
    case WM_LBUTTONDOWN: {
        const Month m = MonthOf(s->date);
        s->mouse = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int code = HitTest(s->mouse.x, s->mouse.y, s->cell_width, s->cell_height, m.first_column, m.days);
        // A day click ends in Close, so no capture or timer may follow it. A button steps once
        // now, again after 500 ms and then about every 100 ms while held.
        if (code >= kFirstDay) {
            Run(hwnd, s, code);
        } else if (code != kNone) {
            Run(hwnd, s, code);
            SetCapture(hwnd);
            s->pressed = code;
            SetTimer(hwnd, kRepeatTimer, 500, nullptr);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // Signed, because under capture the pointer can be left of or above the client area;
        // HitTest answers kNone for negative values.
        s->mouse = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            KillTimer(hwnd, kRepeatTimer);
            const Month m = MonthOf(s->date);
            // Stepping pauses while the pointer is off the held button, but the timer is set again
            // as long as the button is held, so moving back resumes it.
            if (s->pressed != kNone &&
                HitTest(s->mouse.x, s->mouse.y, s->cell_width, s->cell_height, m.first_column, m.days) == s->pressed) {
                Run(hwnd, s, s->pressed);
            }
            if (s->pressed != kNone) SetTimer(hwnd, kRepeatTimer, 100, nullptr);
        }
        return 0;
    case WM_LBUTTONUP:
        KillTimer(hwnd, kRepeatTimer);
        // A WM_TIMER already in the queue can still arrive after KillTimer; kNone makes it neither
        // step nor restart the timer.
        s->pressed = kNone;
        ReleaseCapture();
        return 0;
    case WM_KILLFOCUS: {
        // The window that takes the focus keeps it; only when none does the
        // focus go back to the owner.
        HWND to = reinterpret_cast<HWND>(wParam);
        Close(hwnd, s, to == nullptr);
        return 0;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kCalendarClass = {
    .name = CALENDAR_CLASS,
    .proc = CALENDARWNDPROC,
    .styles = CS_DBLCLKS,
    .background = Background::kLightGray,
    .exit_rank = 16,
};
}  // namespace cvnctl
