// AppSideWClass: the side panel with its small calendar and legend
// (sidepanel.h). The font and the shown date live in the calendar
// window's block; the panel keeps its two children.
#include "timemgr/views/sidepanel.h"

#include <cstring>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/windowstate.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

// Creates the small calendar with the legend below it, gives both the panel's font and passes
// messages between them and the calendar window. The calendar sizes itself from its font, and the
// panel's width and the legend's place follow from that size, so font and week settings must reach
// the calendar before anything is measured. A date picked in the calendar goes into the window's
// block and up as CMD_SHOW_DATE; the same command sent down to the panel sets the calendar from
// the block. Legend rows are read from the calendar file on each LGM_GETROW and not kept.
struct SidePanelState {
    HWND calendar = nullptr;  // the small calendar
    HWND legend = nullptr;
};

SidePanelState* StateOf(HWND w) { return reinterpret_cast<SidePanelState*>(GetWindowLongPtrA(w, 0)); }
const PrefRecord* Prefs() { return Planner().prefs.get(); }

// A null window gives 0 x 0, so the layout can run before the calendar exists and after WM_DESTROY
// has cleared the handles.
SIZE ClientOf(HWND w) {
    RECT r = {};
    if (w) GetClientRect(w, &r);
    return {r.right, r.bottom};
}

// The block owns the font. The old handle is deleted while the children may still hold it, so a
// caller has to send them WM_SETFONT before they draw again. Without preferences the present font
// stays.
void MakeFont(CalendarWindowBlock* b) {
    const PrefRecord* p = Prefs();
    if (!p) return;
    if (b->sidePanelFont) DeleteObject(b->sidePanelFont);
    LOGFONTA lf = {};
    lf.lfHeight = p->SidePanelFontSize;
    lstrcpynA(lf.lfFaceName, p->SidePanelFontName, LF_FACESIZE);
    b->sidePanelFont = CreateFontIndirectA(&lf);
}

void WeekSettings(HWND calendar) {
    const PrefRecord* p = Prefs();
    if (!p) return;
    SendMessageA(calendar, CLM_SETWEEKNUMBERS, static_cast<WPARAM>(p->ShowWeekNumbers), 0);
    SendMessageA(calendar, CLM_SETWEEKSTART, static_cast<WPARAM>(p->WeekStart), 0);
}

// The legend fills what the calendar leaves free. With a panel of 200 x 500 and a calendar 150
// high it stands at y 160, 190 wide and 336 high, which leaves 4 pixels below it.
void PlaceLegend(HWND panel, const SidePanelState* s) {
    const SIZE panelSize = ClientOf(panel), cal = ClientOf(s->calendar);
    if (s->legend) MoveWindow(s->legend, 5, cal.cy + 10, panelSize.cx - 10, panelSize.cy - cal.cy - 14, TRUE);
}

// Position and height stay. When the size really changes, WM_SIZE arrives before SetWindowPos
// returns, and its handler places the legend again.
void SetWidth(HWND panel, int width) {
    RECT r;
    GetWindowRect(panel, &r);
    SetWindowPos(panel, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT OnCreate(HWND panel, SidePanelState* s, CalendarWindowBlock* b) {
    MakeFont(b);
    HINSTANCE instance = Planner().instance;
    // 1 x 1 is only a start: the WM_SETFONT below makes the calendar measure the font and resize
    // itself.
    s->calendar = CreateWindowExA(0, kSmallCalendarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 6, 5, 1, 1, panel,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSmallCalendarId)), instance, nullptr);
    SendMessageA(s->calendar, WM_SETFONT, reinterpret_cast<WPARAM>(b->sidePanelFont), 0);
    SendMessageA(s->calendar, CLM_SETDATE, 0, TODAY());
    WeekSettings(s->calendar);
    // Read only after the font and the week-number setting, since both change the calendar's size.
    const SIZE before = ClientOf(panel), cal = ClientOf(s->calendar);
    SetWidth(panel, cal.cx + 12);
    s->legend = CreateWindowExA(0, kLegendClass, "Legend", WS_CHILD | WS_VISIBLE, 5, cal.cy + 10, before.cx - 10,
                                before.cy - cal.cy - 14, panel,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLegendId)), instance, nullptr);
    SendMessageA(s->legend, WM_SETFONT, reinterpret_cast<WPARAM>(b->sidePanelFont), 0);
    SendMessageA(s->legend, LGM_SETCOUNT, kLegendTypes, 0);
    return 0;
}

// The calendar resizes itself while it handles WM_SETFONT and the week-number message, so the
// layout steps come last.
void OnReconfigure(HWND panel, SidePanelState* s, CalendarWindowBlock* b) {
    if (Prefs()) {
        MakeFont(b);
        SendMessageA(s->calendar, WM_SETFONT, reinterpret_cast<WPARAM>(b->sidePanelFont), 0);
        SendMessageA(s->legend, WM_SETFONT, reinterpret_cast<WPARAM>(b->sidePanelFont), 0);
        WeekSettings(s->calendar);
    }
    // Needed besides the WM_SIZE that SetWidth may cause: if only the calendar's height changed,
    // the panel keeps its size and gets no WM_SIZE.
    PlaceLegend(panel, s);
    SetWidth(panel, ClientOf(s->calendar).cx + 11);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void OnPaint(HWND panel, const SidePanelState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(panel, &ps);
    const SIZE c = ClientOf(panel), cal = ClientOf(s->calendar);
    const int W = c.cx, H = c.cy;
    const PlannerTools& t = Planner().tools;
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // LineTo leaves out its end point, hence H + 1 to reach the bottom edge.
    Line(dc, 0, 0, 0, H + 1);
    Line(dc, W - 1, 0, W - 1, H + 1);
    SelectObject(dc, t.whitePen);
    Line(dc, 1, 0, W - 1, 0);
    Line(dc, 1, 0, 1, H - 1);
    SelectObject(dc, t.darkGreyPen);
    Line(dc, W - 2, H - 1, W - 2, 0);
    Line(dc, W - 2, H - 1, 0, H - 1);
    DrawSunkenBox(dc, 6, 5, cal.cx - 1, cal.cy - 1);
    DrawSunkenBox(dc, 6, cal.cy + 11, cal.cx - 1, H - cal.cy - 17);
    // The pens are shared by the whole program and the brush is a stock object, so they are only
    // deselected, not deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(panel, &ps);
}

// A type of the calendar as a legend row; an icon number outside the
// frame's table draws none.
void FillRow(HWND panel, WPARAM index, LegendRowRecord* row) {
    if (!row) return;
    *row = {};
    HAPPDB calendar = CalCalendar(GetParent(panel));
    uint8_t type[cvnappdb::AppTypeRecord::kSize] = {};
    // The row is already cleared here, so without a calendar or a readable type it stays empty: no
    // text, colour 0, no picture.
    if (!calendar || !GET_APPTYPE(calendar, static_cast<int>(index), type)) return;
    const std::string text = codec::get_text<cvnappdb::AppTypeRecord::Description>(type);
    lstrcpynA(row->text, text.c_str(), sizeof row->text);
    row->colour = codec::get<cvnappdb::AppTypeRecord::Colour>(type);
    // The icon number sits above the low eight bits: Switches 0x0305 gives icon 3, and 0 means no
    // icon. The bitmap stays the frame's; the row only borrows its handle.
    const unsigned icon = codec::get<cvnappdb::AppTypeRecord::Switches>(type) >> 8;
    row->picture = icon > 0 && icon < static_cast<unsigned>(kTypeIcons) ? Planner().bitmaps.types[icon] : nullptr;
}

void OnCommand(HWND panel, SidePanelState* s, CalendarWindowBlock* b, WPARAM wParam, LPARAM lParam) {
    HWND window = GetParent(panel);
    switch (LOWORD(wParam)) {
    case CMD_REFRESH:
        InvalidateRect(s->legend, nullptr, TRUE);
        return;
    case CMD_SHOW_DATE:
        // CLM_SETDATE does not notify, so this cannot come back as a new kSmallCalendarId command.
        SendMessageA(s->calendar, CLM_SETDATE, 0, b->shownDate);
        return;
    case kLegendId:
        // The legend's id equals CMD_EDIT_TYPE, so the window receives its command unchanged.
        // SendMessage returns only when the window has handled it, and the repaint then fetches
        // the rows afresh.
        SendMessageA(window, WM_COMMAND, wParam, lParam);
        InvalidateRect(s->legend, nullptr, TRUE);
        return;
    case kSmallCalendarId: {
        // The calendar answers 0 while it follows today. The block gets a real day number instead,
        // and gets it before the window handles the command.
        const int32_t date = static_cast<int32_t>(SendMessageA(s->calendar, CLM_GETDATE, 0, 0));
        b->shownDate = date ? date : TODAY();
        SendMessageA(window, WM_COMMAND, CMD_SHOW_DATE, b->shownDate);
        return;
    }
    default:
        return;
    }
}

}  // namespace

bool SidePanelRegister(HINSTANCE instance) {
    auto one = [instance](const char* name, WNDPROC proc, UINT style) {
        WNDCLASSA existing;
        // A class that is already registered counts as success, so a repeated call does no harm.
        if (GetClassInfoA(instance, name, &existing)) return true;
        WNDCLASSA wc = {};
        wc.style = style;
        wc.lpfnWndProc = proc;
        // Room for one pointer at offset 0, where StateOf reads the window's state.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = name;
        return RegisterClassA(&wc) != 0;
    };
    return one(kSidePanelClass, APPSIDEWNDPROC, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS) &&
           one(kSmallCalendarClass, CALENDARWNDPROC, 0) &&
           one(kLegendClass, LEGENDWNDPROC, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
}

extern "C" LRESULT CALLBACK APPSIDEWNDPROC(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    if (WindowStateLifecycle<SidePanelState>(panel, msg, wParam, lParam, &made)) return made;
    SidePanelState* s = StateOf(panel);
    CalendarWindowBlock* b = CalBlock(GetParent(panel));
    // Without its state or the parent's block the panel falls back to default handling; the code
    // below relies on both.
    if (!s || !b) return DefWindowProcA(panel, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(panel, s, b);
    case WM_DESTROY:
        if (b->sidePanelFont) DeleteObject(b->sidePanelFont);
        // Cleared so that a later MakeFont does not delete the same handle again.
        b->sidePanelFont = nullptr;
        s->calendar = s->legend = nullptr;
        return 0;
    case WM_SIZE:
        PlaceLegend(panel, s);
        return 0;
    case WM_PAINT:
        OnPaint(panel, s);
        return 0;
    case WM_COMMAND:
        OnCommand(panel, s, b, wParam, lParam);
        return 0;
    case PVM_RECONFIGURE:
        OnReconfigure(panel, s, b);
        return 0;
    case LGM_GETROW:
        FillRow(panel, wParam, reinterpret_cast<LegendRowRecord*>(lParam));
        return 0;
    default:
        return DefWindowProcA(panel, msg, wParam, lParam);
    }
}

}  // namespace timemgr
