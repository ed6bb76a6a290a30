// LegendWClass: the legend of appointment types under the small calendar
// (sidepanel.h). Its rows come from the parent with LGM_GETROW.
#include <windowsx.h>


#include "timemgr/views/draw.h"
#include "timemgr/views/logic/sidepanel.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/windowstate.h"
#include "timemgr/views/sidepanel.h"

namespace timemgr {

namespace {

// Paints and scrolls a titled list of coloured rows in a child window that keeps no row contents
// itself. LGM_SETCOUNT gives the number of rows, and painting asks the parent for each row it
// draws. Size, font and count changes go through Layout, which works out the geometry and creates,
// moves or destroys the scroll bar; painting, scrolling and hit tests then read the stored result.
// Clicks go back to the parent as WM_COMMAND.
constexpr int kTitleMax = 80;
constexpr int kIcon = 16;

// The font is the handle from WM_SETFONT and is not deleted here; null leaves the device context's
// own font. layout.firstRow is the scroll position.
struct LegendState {
    HWND scrollBar = nullptr;
    HFONT font = nullptr;
    int rows = 0;
    LegendLayout layout;
};

LegendState* StateOf(HWND w) { return reinterpret_cast<LegendState*>(GetWindowLongPtrA(w, 0)); }

void Layout(HWND w, LegendState* s) {
    HDC dc = GetDC(w);
    // The font has to be selected before measuring, because its line height goes into the layout.
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    RECT c;
    GetClientRect(w, &c);
    // The old first row is passed in so that the scroll position can carry over into the new
    // layout.
    s->layout = LegendLayoutOf(tm.tmHeight + tm.tmExternalLeading, c.bottom, s->rows, s->layout.firstRow);
    const LegendLayout& l = s->layout;
    if (!l.scrollBar) {
        if (s->scrollBar) DestroyWindow(s->scrollBar);
        // The handle is cleared so that a later Layout creates a new bar instead of moving a
        // destroyed one.
        s->scrollBar = nullptr;
        return;
    }
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    // The bar stands at the right edge below the title: in a client area of 120 by 100 with a bar
    // width of 17 and a title height of 16, it starts at (103, 16) and is 84 high.
    if (!s->scrollBar)
        s->scrollBar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, c.right - width,
                                       l.titleHeight, width, c.bottom - l.titleHeight, w, nullptr, Planner().instance,
                                       nullptr);
    else MoveWindow(s->scrollBar, c.right - width, l.titleHeight, width, c.bottom - l.titleHeight, TRUE);
    if (!s->scrollBar) return;
    // The range is set without redrawing, as the position set next redraws the bar.
    SetScrollRange(s->scrollBar, SB_CTL, 0, l.scrollMax, FALSE);
    SetScrollPos(s->scrollBar, SB_CTL, l.firstRow, TRUE);
}

void OnScroll(HWND w, LegendState* s, WPARAM wParam) {
    LegendScroll request = LegendScroll::kOther;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: request = LegendScroll::kLineUp; break;
    case SB_LINEDOWN: request = LegendScroll::kLineDown; break;
    case SB_PAGEUP: request = LegendScroll::kPageUp; break;
    case SB_PAGEDOWN: request = LegendScroll::kPageDown; break;
    default: break;
    }
    const int first = LegendScrolled(s->layout, s->rows, request);
    if (first != s->layout.firstRow) {
        s->layout.firstRow = first;
        InvalidateRect(w, nullptr, TRUE);
    }
    if (s->scrollBar) SetScrollPos(s->scrollBar, SB_CTL, s->layout.firstRow, TRUE);
}

void DrawRow(HDC dc, const LegendRowRecord& row, int y) {
    int x = 6;
    // Centres the 8 pixel square in the row; a row height of 16 would put it 4 pixels down.
    const int t = y + (kLegendRowHeight - 8) / 2;
    DrawSunkenBox(dc, x + 1, t + 1, 5, 5);
    HBRUSH colour = CreateSolidBrush(row.colour);
    HGDIOBJ old = SelectObject(dc, colour);
    // The pen is not put back here; OnPaint restores the one it saved.
    SelectObject(dc, Planner().tools.blackPen);
    Rectangle(dc, x, t, x + 8, t + 8);
    // The brush must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(colour);
    // The square starts at 6, so what follows starts at 17; with a picture there, the text moves
    // on to 35.
    x += 11;
    if (row.picture) {
        ViewDrawBitmap(dc, x, y, row.picture, kIcon, kIcon, SRCCOPY);
        x += 18;
    }
    TextOutA(dc, x, y, row.text, lstrlenA(row.text));
}

void OnPaint(HWND w, const LegendState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT c;
    GetClientRect(w, &c);
    const int W = c.right, H = c.bottom, th = s->layout.titleHeight;
    const PlannerTools& t = Planner().tools;
    HGDIOBJ oldFont = s->font ? SelectObject(dc, s->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen);
    // The null brush makes Rectangle draw only the frame.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, W, H);
    DrawRaisedPanel(dc, 1, 1, W - 2, th - 1);
    SelectObject(dc, t.blackPen);
    MoveToEx(dc, 1, th, nullptr);
    LineTo(dc, W - 1, th);
    char title[kTitleMax + 1] = "";
    GetWindowTextA(w, title, sizeof title);
    RECT band = {1, 1, W - 2, th - 1};
    DrawTextA(dc, title, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawRaisedPanel(dc, 1, th + 1, W - 2, H - 2);
    const int first = s->layout.firstRow;
    // The <= takes in one row beyond the full ones, for a part row at the bottom: first row 2 with
    // 5 visible asks for rows 2 to 7.
    for (int i = first; i < s->rows && i - first <= s->layout.visibleRows; ++i) {
        LegendRowRecord row{};
        // SendMessage returns only after the parent has handled it, so a row on the stack can be
        // filled in.
        SendMessageA(GetParent(w), LGM_GETROW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row));
        // DrawRow measures the text with lstrlenA, so a terminator is forced.
        row.text[sizeof row.text - 1] = 0;
        DrawRow(dc, row, th + 2 + (i - first) * kLegendRowHeight);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(w, &ps);
}

void Tell(HWND w, int row) {
    // The row travels in the high word, where a notification code usually stands; the title's -1
    // arrives as 0xFFFF.
    SendMessageA(GetParent(w), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), static_cast<WORD>(row)),
                 reinterpret_cast<LPARAM>(w));
}

}  // namespace

extern "C" LRESULT CALLBACK LEGENDWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    if (WindowStateLifecycle<LegendState>(w, msg, wParam, lParam, &made)) return made;
    LegendState* s = StateOf(w);
    if (!s) return DefWindowProcA(w, msg, wParam, lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_CREATE:
        Layout(w, s);
        return 0;
    case WM_SIZE:
        Layout(w, s);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        Layout(w, s);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case LGM_SETCOUNT:
        s->rows = static_cast<int>(wParam);
        Layout(w, s);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        OnPaint(w, s);
        return 0;
    case WM_VSCROLL:
        OnScroll(w, s, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        // The title answers a single click, rows only a double one. With a title height of 20, y
        // 19 is title and y 20 is rows.
        if (y < s->layout.titleHeight) Tell(w, -1);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (y >= s->layout.titleHeight) Tell(w, LegendRowAt(s->layout, s->rows, y));
        return 0;
    default:
        return DefWindowProcA(w, msg, wParam, lParam);
    }
}

}  // namespace timemgr
