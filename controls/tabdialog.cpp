// TabbedDialog: draws rows of page tabs and the page frame, and moves the
// selection by mouse and arrow keys. Pages never go beyond the 32 the
// control keeps.
#include <windows.h>

#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_tabdialog.h"
#include "controls/library.h"
#include "controls/tabdialog_logic.h"

namespace cvnctl {
namespace {

using namespace tabdialog;

constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kDarkGray = RGB(0x7F, 0x7F, 0x7F);

// State of one control. The arrays are indexed by page number, which is row times per_row plus
// column, so a new column count moves titles and greying to other places in the grid.
struct TabDialog {
    // Null means the system font (see FontOf). The font belongs to the sender of WM_SETFONT and is
    // not deleted here.
    HFONT font = nullptr;
    Layout layout;
    bool focus = false;
    bool has_title[kMaxPages] = {};
    std::string titles[kMaxPages];
    bool greyed[kMaxPages] = {};
    HPEN dark_pen = nullptr;
};

TabDialog* State(HWND hwnd) { return StateOf<TabDialog>(hwnd); }

HGDIOBJ FontOf(const TabDialog* s) { return s->font ? static_cast<HGDIOBJ>(s->font) : GetStockObject(SYSTEM_FONT); }

// Tab width and height and the front row, after a change of the counts.
void Relayout(HWND hwnd, TabDialog* s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The tab height follows from the font, so the font is selected into a window DC just for
    // measuring and taken out again before the DC is released.
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    Layout& l = s->layout;
    l.tab_width = TabWidth(rc.right, l.rows, l.per_row);
    l.tab_height = TabHeight(tm.tmHeight, tm.tmExternalLeading);
    // Depends on all three values, so the counts and a valid selection must be stored before this
    // runs.
    l.first_row = FirstRow(l.selected, l.per_row, l.rows);
}

// Paints before returning instead of waiting for the queue, so a change is visible before any
// notice that follows it.
void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

// Joins the points in order; the list must hold at least one. LineTo leaves out its end point, so
// the last pixel of a chain is not drawn, and callers give an end one pixel further on where they
// need it.
void Poly(HDC dc, HPEN pen, std::initializer_list<POINT> points) {
    HGDIOBJ old = SelectObject(dc, pen);
    auto it = points.begin();
    MoveToEx(dc, it->x, it->y, nullptr);
    for (++it; it != points.end(); ++it) LineTo(dc, it->x, it->y);
    SelectObject(dc, old);
}

HPEN White() { return static_cast<HPEN>(GetStockObject(WHITE_PEN)); }
HPEN Black() { return static_cast<HPEN>(GetStockObject(BLACK_PEN)); }

// Draws the outline in black, the light edge at the left and top and the dark edge at the right.
// The right line at x + w is also the left line of the next tab, so neighbours share one column.
void DrawTab(HDC dc, const TabDialog* s, int page, int x, int y) {
    const Layout& l = s->layout;
    const int w = l.tab_width, h = l.tab_height;
    const int foot = y + h;  // the row below the tab
    Poly(dc, Black(), {{x, foot}, {x, y + 4}, {x + 4, y}, {x + w - 4, y}, {x + w, y + 4}, {x + w, foot}});
    Poly(dc, White(), {{x + 1, foot}, {x + 1, y + 4}, {x + 4, y + 1}, {x + w - 3, y + 1}});
    Poly(dc, s->dark_pen, {{x + w - 1, y + 4}, {x + w - 1, foot}});
    // The grid can have more places than there are pages: 10 columns by 4 rows make 40, and places
    // 32 to 39 get an outline only. The test also keeps the array reads below in range.
    if (page >= kMaxPages) return;
    RECT tr = {x + 5, y + 2, x + w - 5, foot - 2};
    if (s->has_title[page]) {
        HGDIOBJ old = SelectObject(dc, FontOf(s));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, s->greyed[page] ? kDarkGray : RGB(0, 0, 0));
        DrawTextA(dc, s->titles[page].c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
    }
    if (page == l.selected && s->focus) DrawFocusRect(dc, &tr);
}

void Paint(HWND hwnd, const TabDialog* s, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    SetDCBrushColor(dc, kLightGray);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const Layout& l = s->layout;
    const int page_top = l.rows * l.tab_height;
    const int right = l.per_row * l.tab_width;
    const int bottom = rc.bottom - 1;

    // Rows from the back (top) to the front (bottom, the selected page's row).
    for (int j = 0; j < l.rows; ++j) {
        // j counts rows on the screen from the top, row is the row of pages shown there. Each row
        // further back is shifted one more kRowStep to the right, so the front row starts at 0.
        const int row = RowAt(l, j);
        const int y = j * l.tab_height, x0 = (l.rows - 1 - j) * kRowStep;
        for (int c = 0; c < l.per_row; ++c) DrawTab(dc, s, row * l.per_row + c, x0 + c * l.tab_width, y);
        if (j < l.rows - 1) {
            // The edge of this row's page: a step to the right of the page.
            const int ex = right + (l.rows - 1 - j) * kRowStep;
            Poly(dc, Black(), {{ex, y + 4}, {ex, y + l.tab_height + kRowStep}});
            Poly(dc, s->dark_pen, {{ex - 1, y + 4}, {ex - 1, y + l.tab_height + kRowStep}});
        }
    }

    // The page frame; the front row opens into the page, the selected tab
    // has no line across its foot.
    const int sel_column = l.selected % l.per_row;
    // No row shift is needed here, because FirstRow puts the selected page's row in front, where
    // the shift is 0.
    const int sel_left = sel_column * l.tab_width, sel_right = sel_left + l.tab_width;
    Poly(dc, White(), {{1, page_top}, {sel_left + 1, page_top}});
    Poly(dc, White(), {{sel_right, page_top}, {right, page_top}});
    SetDCBrushColor(dc, kLightGray);
    RECT join = {sel_left + 2, page_top - 1, sel_right - 1, page_top + 1};
    // Wipes the two pixel rows where the selected tab meets the page, between its side lines, so
    // that tab and page look like one sheet. It has to follow the tabs and the white top line, or
    // they would draw over the gap.
    FillRect(dc, &join, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    Poly(dc, Black(), {{0, page_top}, {0, bottom}, {right, bottom}, {right, page_top - 1}});
    Poly(dc, White(), {{1, page_top}, {1, bottom}});
    Poly(dc, s->dark_pen, {{1, bottom - 1}, {right - 1, bottom - 1}, {right - 1, page_top}});
}

void Notify(HWND hwnd, int code) {
    SendNotice(hwnd, code);
}

// Stores the selection before the notice goes out, so a parent that answers with TABDLG_GETSEL
// already gets the new page. The caller has to make sure that the page exists.
void Select(HWND hwnd, TabDialog* s, int page, bool notify) {
    s->layout.selected = page;
    if (notify) Notify(hwnd, TABDLGN_CHANGING);
    // The parent may destroy the control while handling the notice, so the state is looked up
    // again before it is used.
    if ((s = State(hwnd)) == nullptr) return;
    s->layout.first_row = FirstRow(page, s->layout.per_row, s->layout.rows);
    Repaint(hwnd);
}

// A repeated focus message changes nothing and sends no notice. The notice comes last because the
// parent may do anything in it, and the state is not touched afterwards.
void SetFocusFlag(HWND hwnd, TabDialog* s, bool on) {
    if (s->focus == on) return;
    s->focus = on;
    Repaint(hwnd);
    Notify(hwnd, TABDLGN_CHANGED);
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK TABDIALOGWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TabDialog* s = State(hwnd);
    // Without state there is no selection to report, so the query gets -1 and other messages go to
    // the default procedure.
    if (!s && msg != WM_NCCREATE) {
        if (msg == TABDLG_GETSEL) return -1;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCCREATE:
        s = CreateState<TabDialog>(hwnd, lParam);
        if (!s) return FALSE;
        s->dark_pen = CreatePen(PS_SOLID, 1, kDarkGray);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        Relayout(hwnd, s);
        return 0;
    case WM_NCDESTROY:
        // The pen's handle lies in the state, so it is deleted before the state is detached.
        if (s->dark_pen) DeleteObject(s->dark_pen);
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case TABDLG_SETCOLUMNS:
    case TABDLG_SETROWS: {
        // Refers to the count the message is about, so both messages share the clamping, the
        // selection check and the new layout.
        int& count = msg == TABDLG_SETCOLUMNS ? s->layout.per_row : s->layout.rows;
        const int n = CountFrom(static_cast<unsigned>(wParam));
        if (n != count) {
            count = n;
            // Keep the selection on a page that exists.
            const int pages = s->layout.per_row * s->layout.rows;
            // With 4 columns, 2 rows and page 7 selected, a change to 1 row leaves 4 pages, and
            // the selection goes back to page 0. No notice is sent for this.
            if (s->layout.selected >= pages || s->layout.selected >= kMaxPages) s->layout.selected = 0;
            Relayout(hwnd, s);
            Repaint(hwnd);
        }
        return 0;
    }
    case TABDLG_SETTITLE:
        // wParam is unsigned, so this one test also turns away negative page numbers.
        if (wParam < kMaxPages) {
            const char* text = reinterpret_cast<const char*>(lParam);
            s->has_title[wParam] = text != nullptr;
            // The text is copied, so the caller may free its buffer afterwards. A null pointer
            // removes the title.
            s->titles[wParam] = text ? text : "";
            Repaint(hwnd);
        }
        return 0;
    case TABDLG_SETSEL:
        // Checks the grid and the page limit but not the greying: a program may select a page that
        // mouse and keys cannot reach. It gets no notice of its own change.
        if (static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < s->layout.per_row * s->layout.rows &&
            wParam < kMaxPages) {
            Select(hwnd, s, static_cast<int>(wParam), false);
        }
        return 0;
    case TABDLG_GETSEL:
        return s->layout.selected;
    case TABDLG_ENABLEPAGE:
        if (wParam < kMaxPages) {
            // The low word enables the page, the high word asks for a repaint. Greying the
            // selected page leaves it selected.
            s->greyed[wParam] = LOWORD(lParam) == 0;
            if (HIWORD(lParam)) Repaint(hwnd);
        }
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would take the arrow keys to move the focus between its controls,
        // and WM_KEYDOWN would not see them.
        return DLGC_WANTARROWS;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) Repaint(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE: {
        // Only the tab width depends on the client size; height and row order stay. The class
        // styles CS_HREDRAW and CS_VREDRAW see to the repaint.
        s->layout.tab_width = TabWidth(LOWORD(lParam), s->layout.rows, s->layout.per_row);
        return 0;
    }
    case WM_SETFOCUS:
        SetFocusFlag(hwnd, s, true);
        return 0;
    case WM_KILLFOCUS:
        SetFocusFlag(hwnd, s, false);
        return 0;
    case WM_LBUTTONDOWN: {
        // The casts to short keep the sign of the coordinates, so a negative one is recognised as
        // outside the tabs.
        const int page = HitTest(s->layout, s->greyed, static_cast<short>(LOWORD(lParam)),
                                 static_cast<short>(HIWORD(lParam)));
        if (page < 0) return 0;
        SetFocus(hwnd);
        // SetFocus delivers WM_SETFOCUS before it returns, and that notifies the parent, which may
        // destroy the control; hence the fresh lookup.
        if ((s = State(hwnd)) != nullptr) Select(hwnd, s, page, true);
        return 0;
    }
    case WM_KEYDOWN: {
        Key key;
        switch (wParam) {
        case VK_LEFT: key = Key::kLeft; break;
        case VK_RIGHT: key = Key::kRight; break;
        case VK_UP: key = Key::kUp; break;
        case VK_DOWN: key = Key::kDown; break;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        const int page = Move(s->layout, s->greyed, key);
        // Move gives -1 when no other page in that direction can be chosen; the selection then
        // stays and no notice goes out.
        if (page >= 0) Select(hwnd, s, page, true);
        return 0;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kTabDialogClass = {
    .name = TABDIALOG_CLASS,
    .proc = TABDIALOGWNDPROC,
    .styles = CS_HREDRAW | CS_VREDRAW,
    .background = Background::kLightGray,
    .exit_rank = 19,
};
}  // namespace cvnctl
