// CorvaneTableClass: the table control's window. The model (columns, rows,
// sorting, selection and moves) is in table_logic; this file measures,
// paints, takes the keyboard and the mouse and tells the parent.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_table.h"
#include "controls/library.h"
#include "controls/table_logic.h"
#include "platform/cvntools.h"

// Turns window messages into calls on a table model, and the model's answers into painting, scroll
// bar updates and notices to the parent. The window procedure finds the per-window state, answers
// on its own while there is no model, and otherwise hands each message to one handler. Handlers
// change the model first, then invalidate what changed, and drawing follows on the next paint. A
// press on a row starts drag tracking and the hold timer, which all tables share through
// g_holdTable. The font has to be measured before the model is laid out, and the layout has to be
// done before the scroll bar is set.
extern "C" LRESULT CALLBACK TABLEWNDPROC(HWND, UINT, WPARAM, LPARAM);
extern "C" void CALLBACK TABLETIMER(HWND, UINT, UINT_PTR, DWORD);

namespace cvnctl {
namespace {

using tablelogic::TableModel;

constexpr UINT_PTR kHoldTimerId = 0xFFFF;
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kDarkGray = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Lives from WM_NCCREATE to WM_NCDESTROY. The model goes earlier, at WM_DESTROY, so handlers
// running after that must cope with a null model again.
struct TableWindow {
    int id = 0;
    // Null stands for the system font, and WM_GETFONT then answers null too. This code never
    // deletes the font, so it stays the caller's and must outlive its use here.
    HFONT font = nullptr;
    // While this is false Paint returns at once; changes still reach the model and show when
    // redrawing is switched on again.
    bool redraw = true;
    // Milliseconds a press must last before TBLN_TIMER is sent. Each successful SetLayout puts it
    // back to 1000, so a different time has to be set after the layout.
    int holdDelay = 1000;
    std::unique_ptr<TableModel> model;  // null until the first layout
    // Column resize under way.
    bool resizing = false;
    // The column whose width is being changed, as found by GapAt. It has a meaning only while
    // resizing is true and is not cleared afterwards.
    int resizeColumn = -1;
    // Where the inverted line now stands, -1 for no line. It must match the screen exactly,
    // because the line is removed by inverting the same pixels again.
    int resizeLineX = -1;
    // Click tracking and the last click.
    bool tracking = false;
    // Client position of the press; OnMouseMove measures the distance from here to tell a drag
    // from a click.
    POINT trackStart = {};
    // Set only by a press on a row, not by one on a heading or a column gap.
    POINT lastClick = {};
    // The copy handed out by TBL_GETROWCELLS, valid until the next one.
    HMEMITEM rowCellsCopy = nullptr;
};

// The one hold timer of the library: the table that runs it.
HWND g_holdTable = nullptr;

TableWindow* State(HWND hwnd) { return StateOf<TableWindow>(hwnd); }

// lstrcmpA compares by the user's locale, not by byte value. SetLayout gives this to the model
// before the model gets its columns.
int CompareText(const char* a, const char* b) { return lstrcmpA(a, b); }

// A stock font needs no deleting, so callers can treat both results alike.
HFONT FontOf(const TableWindow& s) {
    return s.font ? s.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// What value means depends on the code: a row for TBLN_SELCHANGE and TBLN_CLICKEND, a column for
// TBLN_COLCHANGE, 1 or 0 for TBLN_CTRLKEY and TBLN_DRAGSTART.
void Notify(HWND hwnd, const TableWindow& s, int code, int value) {
    SendNotice(hwnd, s.id, code, static_cast<LPARAM>(value));
}

// Only the direct parent is looked at. Layout and painting are skipped while it is minimised, so
// the model keeps the geometry it had.
bool ParentIconic(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    return parent && IsIconic(parent);
}

// Gives the model the height of the current font. s.font must already be set, and LayOut has to
// follow so that the geometry is worked out from the new height.
void Measure(HWND hwnd, TableWindow& s) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // The old font goes back before the DC is released, so the DC does not keep hold of a font its
    // owner may delete.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    s.model->SetFontHeight(tm.tmHeight);
}

void LayOut(HWND hwnd, TableWindow& s) {
    if (ParentIconic(hwnd)) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    s.model->LayOut(rc.right, rc.bottom);
}

// The scroll bar: range 0 .. rowCount - 1 while the rows overflow the page,
// hidden otherwise; its position is the current row.
void UpdateScrollBar(HWND hwnd, TableWindow& s) {
    TableModel& m = *s.model;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    // The page size stays 0 on purpose of the range: with a real page Windows would stop the thumb
    // at nMax - page + 1, and the last row could not be shown as the position.
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    if (m.ScrollBarNeeded()) {
        si.nMax = m.rowCount() - 1;
        si.nPos = m.currentRow() < 0 ? 0 : m.currentRow();
    } else {
        // The zeros left in si make the range 0 to 0, for which Windows hides the bar.
        m.ScrollBarHidden();
    }
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    // Showing or hiding the bar resizes the client area (WM_SIZE lays out).
}

// Moves the thumb only; the range stays as UpdateScrollBar left it. Without a current row the
// thumb stands at 0.
void SetScrollPosition(HWND hwnd, const TableWindow& s) {
    if (s.model->ScrollBarNeeded()) SetScrollPos(hwnd, SB_VERT, s.model->currentRow() < 0 ? 0 : s.model->currentRow(), TRUE);
}

// The full client width from below the headings to 7 pixels above the bottom, the same limit
// PaintRows clips to. In a very low window the area becomes empty rather than upside down.
RECT RowsArea(HWND hwnd, const TableModel& m) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.top = m.rowsTop();
    rc.bottom -= 7;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

// Repaints n rows from row (n < 0: to the end of the page).
void RepaintRows(HWND hwnd, const TableWindow& s, int row, int n) {
    const TableModel& m = *s.model;
    RECT rc = RowsArea(hwnd, m);
    // Rows scrolled off above the page have no place on the screen, so the area starts at the top
    // row at the earliest.
    int first = row < m.topRow() ? m.topRow() : row;
    if (first >= m.topRow() + m.rowsPerPage()) return;
    rc.top = m.rowsTop() + (first - m.topRow()) * m.rowHeight();
    if (n >= 0) {
        // The area takes in one row more than n. With rows 16 high from y = 24, top row 3, row 5
        // and n = 1, it runs from 56 to 24 + 4 * 16 = 88, which is rows 5 and 6.
        int bottom = m.rowsTop() + (row + n + 1 - m.topRow()) * m.rowHeight();
        if (bottom < rc.bottom) rc.bottom = bottom;
    }
    // Rows wholly above the page end with bottom at or above top and invalidate nothing.
    if (rc.bottom > rc.top) InvalidateRect(hwnd, &rc, FALSE);
}

// For changes that can touch several rows at once, such as a new selection or a scroll; frame and
// headings are left alone.
void RepaintPage(HWND hwnd, const TableWindow& s) {
    RECT rc = RowsArea(hwnd, *s.model);
    InvalidateRect(hwnd, &rc, FALSE);
}

// Stops the timer whichever table runs it, and also drops that table's mouse capture. A caller
// that still needs the capture must take it again afterwards.
void StopHoldTimer() {
    if (g_holdTable) {
        KillTimer(g_holdTable, kHoldTimerId);
        if (GetCapture() == g_holdTable) ReleaseCapture();
        g_holdTable = nullptr;
    }
}

// The model's sort column must be set before this is called. The whole window is invalidated
// because the headings show which column is sorted.
void SortWithHourglass(HWND hwnd, TableWindow& s) {
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    s.model->Sort();
    SetCursor(old);
    UpdateScrollBar(hwnd, s);
    // UpdateScrollBar has just put the thumb at the current row; after a sort it goes to 0
    // instead.
    SetScrollPos(hwnd, SB_VERT, 0, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// ---- painting -------------------------------------------------------------


void FillColour(HDC dc, const RECT& rc, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &rc, b);
    DeleteObject(b);
}

// Text that fits follows the column's alignment, with right going before centred. Text that is too
// wide is drawn from the left so that its beginning stays readable: 80 pixels of text in a 60
// pixel cell loses its last 20.
void DrawCellText(HDC dc, const char* text, RECT rc, uint16_t flags) {
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand as it
    // is instead of underlining the next letter.
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    if (size.cx <= rc.right - rc.left) {
        if (flags & tablelogic::kColumnRight) format |= DT_RIGHT;
        else if (flags & tablelogic::kColumnCentred) format |= DT_CENTER;
    }
    DrawTextA(dc, text, -1, &rc, format);
}

// Draws only the content. The caller has already filled the background, set the text colours and
// clipped to the cell, so an empty cell needs no drawing.
void DrawCell(HDC dc, const tablelogic::Column& col, const tablelogic::Cell& cell, RECT rc) {
    if (cell.empty) return;
    switch (cell.kind) {
    case tablelogic::kTextCell:
        DrawCellText(dc, cell.text, rc, col.spec.flags);
        break;
    case tablelogic::kPictureCell: {
        // CellsIn stores sizes 2 pixels larger than the bitmap, and this takes them off again. A
        // bitmap 16 wide is stored as 18 and drawn as 16; centred in 60 pixels it starts 22 from
        // the left.
        int w = cell.pictureWidth > 2 ? cell.pictureWidth - 2 : 0;
        int h = cell.pictureHeight > 2 ? cell.pictureHeight - 2 : 0;
        RECT at = rc;
        int room = rc.right - rc.left;
        // A picture wider than the cell keeps the left edge, and the caller's clipping cuts off
        // the rest.
        if (w < room) {
            if (col.spec.flags & tablelogic::kColumnRight) at.left = rc.right - w;
            else if (col.spec.flags & tablelogic::kColumnCentred) at.left = rc.left + (room - w) / 2;
        }
        if (h < rc.bottom - rc.top) at.top = rc.top + (rc.bottom - rc.top - h) / 2;
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(cell.bitmap));
        HBITMAP mask = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(cell.mask));
        if (bitmap) {
            if (mask) DRAWBITMAPMASKED(dc, bitmap, mask, &at);
            else DRAWBITMAP(dc, bitmap, &at);
        }
        break;
    }
    case tablelogic::kDateTimeCell: {
        char date[CVN_TEXT_MAX];
        char time[CVN_TEXT_MAX];
        // A right-aligned column gets the short date as well, even without the short date flag.
        bool shortForm = (col.spec.flags & (tablelogic::kColumnShortDate | tablelogic::kColumnRight)) != 0;
        STRDATE(static_cast<int32_t>(cell.day), date, shortForm ? 0 : 1);
        STRTIME(static_cast<int16_t>(cell.minutes), time);
        std::string text = std::string(date) + " " + time;
        DrawCellText(dc, text.c_str(), rc, col.spec.flags);
        break;
    }
    }
}

// Sets every second pixel and leaves out x1, so the line stays inside a range whose right edge is
// exclusive.
void DottedH(HDC dc, int x0, int x1, int y) {
    for (int x = x0; x < x1; x += 2) SetPixel(dc, x, y, kDarkGray);
}
void DottedV(HDC dc, int x, int y0, int y1) {
    for (int y = y0; y < y1; y += 2) SetPixel(dc, x, y, kDarkGray);
}

// Draws the rows of the page that touch the update area. For each visible column it fills the
// background, then draws the hidden columns just before it, then its own content, and last the
// focus frame.
void PaintRows(HWND hwnd, HDC dc, const TableWindow& s, const RECT& update, const RECT& client) {
    const TableModel& m = *s.model;
    int last = m.topRow() + m.rowsPerPage();
    if (last > m.rowCount()) last = m.rowCount();
    int clipBottom = client.bottom - 7;
    bool focused = GetFocus() == hwnd;
    // Without a current row the frame goes round the top row, the same choice OnFocus makes when
    // it repaints.
    int focusRow = m.currentRow() >= 0 ? m.currentRow() : m.topRow();
    const auto& cols = m.columns();
    for (int row = m.topRow(); row < last; ++row) {
        int top = m.rowsTop() + (row - m.topRow()) * m.rowHeight();
        int bottom = top + m.rowHeight();
        // The lowest row may be cut off at the limit; its text, background and focus frame then
        // all use the shortened height.
        if (bottom > clipBottom) bottom = clipBottom;
        // Skips rows with no height left and rows outside the update area, so a small repaint does
        // not draw the whole page.
        if (bottom <= top || bottom <= update.top || top >= update.bottom) continue;
        bool selected = m.GetSel(row);
        COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        SetTextColor(dc, fore);
        SetBkColor(dc, back);
        SetBkMode(dc, TRANSPARENT);
        for (int c = 0; c < m.columnCount(); ++c) {
            const tablelogic::Column& col = cols[c];
            if (col.hidden()) continue;
            // The 2 pixel margins keep the fill off the black frame that Paint draws round the
            // column.
            RECT cell = {col.left + 2, top, col.right - 2, bottom};
            if (cell.right > cell.left) FillColour(dc, cell, back);
            // Hidden columns before this one draw at its left.
            for (int h = c - 1; h >= 0 && cols[h].hidden(); --h) {
                RECT hr = {cols[h].left + 2, top, cols[h].right, bottom};
                // A hidden column must not draw past the visible column that it shares the space
                // with.
                if (hr.right > cell.right) hr.right = cell.right;
                if (hr.right > hr.left) {
                    ClipTo clip(dc, hr);
                    DrawCell(dc, cols[h], m.CellAt(row, h), hr);
                }
            }
            // The column's own content starts after the space of the hidden columns. With left 100
            // and hiddenBefore 20 it begins at 122, while the background was filled from 102.
            RECT content = {col.left + col.hiddenBefore + 2, top, col.right - 2, bottom};
            if (content.right > content.left) {
                ClipTo clip(dc, content);
                DrawCell(dc, col, m.CellAt(row, c), content);
            }
        }
        // The frame comes after the cells of the row, because filling a cell would wipe it out.
        if (focused && row == focusRow) {
            int first = m.firstVisible(), lastCol = m.lastVisible();
            for (int c = 0; c < m.columnCount(); ++c) {
                if (cols[c].hidden()) continue;
                DottedH(dc, cols[c].left + 2, cols[c].right - 2, top);
                DottedH(dc, cols[c].left + 2, cols[c].right - 2, bottom - 1);
            }
            if (first >= 0) DottedV(dc, cols[first].left + 2, top, bottom);
            // The fill ends before right - 2, so right - 3 is the last pixel column inside it.
            if (lastCol >= 0) DottedV(dc, cols[lastCol].right - 3, top, bottom);
        }
    }
}

// Draws from back to front: window background, outer edge, column frames, headings, rows. The
// order matters because the rectangles of the column frames fill their inside and would cover rows
// drawn earlier.
void Paint(HWND hwnd, HDC target, const RECT& update) {
    TableWindow* s = State(hwnd);
    if (!s || !s->model || !s->redraw || ParentIconic(hwnd)) return;
    const TableModel& m = *s->model;
    RECT client;
    GetClientRect(hwnd, &client);
    OffScreen off(target, update);
    HDC dc = off.dc();
    int w = client.right, h = client.bottom;
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    DrawLine(dc, 0, 0, w, 0, kWhite);
    DrawLine(dc, 0, 0, 0, h, kWhite);
    DrawLine(dc, w - 1, 0, w - 1, h, kDarkGray);
    DrawLine(dc, 0, h - 1, w, h - 1, kDarkGray);
    // With the null brush the two rectangles below draw only outlines and leave the background as
    // it is.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN light = CreatePen(PS_SOLID, 1, kLightGray);
    HGDIOBJ oldPen = SelectObject(dc, light);
    Rectangle(dc, 1, 1, w - 1, h - 1);
    Rectangle(dc, 2, 2, w - 2, h - 2);
    // A pen still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, oldPen);
    DeleteObject(light);
    const auto& cols = m.columns();
    // A sunken frame round each visible column.
    for (const tablelogic::Column& c : cols) {
        if (c.hidden()) continue;
        DrawLine(dc, c.left - 1, 3, c.right + 1, 3, kDarkGray);
        DrawLine(dc, c.left - 1, 3, c.left - 1, h - 3, kDarkGray);
        DrawLine(dc, c.left - 2, 3, c.left - 2, h - 3, kLightGray);
        DrawLine(dc, c.right + 1, 3, c.right + 1, h - 3, kLightGray);
        DrawLine(dc, c.right, 3, c.right, h - 3, kWhite);
        DrawLine(dc, c.left - 1, h - 4, c.right + 1, h - 4, kWhite);
        // System colour brushes and stock pens belong to Windows and must not be deleted, unlike
        // the pen and brushes created in this function.
        SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, c.left, 4, c.right, h - 4);
    }
    SelectObject(dc, oldBrush);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(*s));
    // Headings.
    if (!(m.flags() & tablelogic::kLayoutNoHeadings)) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kBlack);
        for (int i = 0; i < m.columnCount(); ++i) {
            const tablelogic::Column& c = cols[i];
            if (c.hidden()) continue;
            int bottom = m.headerHeight() + 4;
            HBRUSH face = CreateSolidBrush(kLightGray);
            HGDIOBJ ob = SelectObject(dc, face);
            SelectObject(dc, GetStockObject(BLACK_PEN));
            // The heading covers the upper part of the black column frame, from the same top and
            // with the same sides.
            Rectangle(dc, c.left, 4, c.right, bottom);
            SelectObject(dc, ob);
            DeleteObject(face);
            // Only a sorted table gives its headings an edge: the sort column looks pressed in,
            // with dark lines at top and left, and the others look raised, with white there and
            // dark lines at right and bottom.
            if (m.sorted()) {
                if (i == m.sortColumn()) {
                    DrawLine(dc, c.left + 1, 5, c.right - 1, 5, kDarkGray);
                    DrawLine(dc, c.left + 1, 5, c.left + 1, bottom - 1, kDarkGray);
                } else {
                    DrawLine(dc, c.left + 1, 5, c.right - 1, 5, kWhite);
                    DrawLine(dc, c.left + 1, 5, c.left + 1, bottom - 1, kWhite);
                    DrawLine(dc, c.right - 2, 5, c.right - 2, bottom - 1, kDarkGray);
                    DrawLine(dc, c.left + 1, bottom - 2, c.right - 1, bottom - 2, kDarkGray);
                }
            }
            RECT text = {c.left + 2, 4, c.right - 2, bottom};
            SIZE size = {};
            GetTextExtentPoint32A(dc, c.spec.heading.c_str(), static_cast<int>(c.spec.heading.size()), &size);
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
            // A heading too wide for its column starts at the left instead of losing both ends.
            if (size.cx <= text.right - text.left) format |= DT_CENTER;
            DrawTextA(dc, c.spec.heading.c_str(), -1, &text, format);
        }
    }
    PaintRows(hwnd, dc, *s, update, client);
    SelectObject(dc, oldFont);
}

// The resize line: dotted, drawn by inverting the screen over the rows area.
void InvertResizeLine(HWND hwnd, const TableWindow& s, int x) {
    // A position of -1 means no line has been drawn yet, so there is nothing to remove.
    if (x < 0) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Drawing and removing go through the same test, so a position outside the limits is skipped
    // both times and leaves no stray line.
    if (x < 4 || x > rc.right - 3) return;
    HDC dc = GetDC(hwnd);
    // R2_NOT flips the pixels under the pen, so a second call with the same x restores the screen.
    // Each line drawn therefore needs exactly one matching call to remove it.
    int old = SetROP2(dc, R2_NOT);
    for (int y = 3; y < rc.bottom - 3; y += 2) {
        MoveToEx(dc, x, y, nullptr);
        // LineTo leaves out its end point, so this sets the single pixel at y.
        LineTo(dc, x, y + 1);
    }
    SetROP2(dc, old);
    ReleaseDC(hwnd, dc);
}

// ---- layout and cells -----------------------------------------------------

void CellsIn(const TableModel& m, const TableCell* cells, std::vector<tablelogic::CellIn>& out) {
    out.assign(m.columnCount(), {});
    for (int i = 0; i < m.columnCount(); ++i) {
        tablelogic::CellIn& c = out[i];
        c.text = cells[i].text;
        c.bitmap = reinterpret_cast<uintptr_t>(cells[i].bitmap);
        c.mask = reinterpret_cast<uintptr_t>(cells[i].mask);
        c.day = cells[i].day;
        c.minutes = cells[i].minutes;
        BITMAP bm;
        // GetObjectA answers the number of bytes it filled in. A handle that is not a bitmap fails
        // the test, and the picture size is then not set here.
        if (cells[i].bitmap && GetObjectA(cells[i].bitmap, sizeof bm, &bm) == sizeof bm) {
            c.pictureWidth = static_cast<uint16_t>(bm.bmWidth + 2);
            c.pictureHeight = static_cast<uint16_t>(bm.bmHeight + 2);
        }
    }
}

// Builds and checks a complete new model before touching the old one, so a refused layout leaves
// the table as it was. A good one replaces the old model and its rows. A null layout gives the
// built-in columns.
bool SetLayout(HWND hwnd, TableWindow& s, const TableLayout* layout) {
    std::vector<tablelogic::ColumnSpec> columns;
    uint16_t flags = 2, sort = 0;
    HFONT font = nullptr;
    if (!layout) {
        columns = TableModel::BuiltInColumns();
    } else {
        if (layout->columnCount < 1 || !layout->columns) return false;
        flags = layout->flags;
        sort = layout->sortColumn;
        font = layout->font;
        for (int i = 0; i < layout->columnCount; ++i) {
            const TableColumn& c = layout->columns[i];
            tablelogic::ColumnSpec spec;
            // The heading is a fixed array that may be filled to its last byte without a closing
            // zero, so the length is limited to the array's size.
            spec.heading.assign(c.heading, strnlen(c.heading, sizeof c.heading));
            spec.kind = c.kind;
            spec.flags = c.flags;
            spec.width = c.width;
            spec.minimum = c.minWidth;
            columns.push_back(spec);
        }
    }
    auto model = std::make_unique<TableModel>();
    model->SetTextCompare(CompareText);
    if (!model->SetLayout(flags, sort, columns)) return false;
    s.model = std::move(model);
    // The layout's font replaces one set by WM_SETFONT, even when it is null. It must be in place
    // before Measure, which reads it.
    s.font = font;
    s.holdDelay = 1000;
    Measure(hwnd, s);
    if (!ParentIconic(hwnd)) {
        LayOut(hwnd, s);
        UpdateScrollBar(hwnd, s);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

// ---- input ----------------------------------------------------------------

LRESULT OnKeyDown(HWND hwnd, TableWindow& s, WPARAM vk) {
    TableModel& m = *s.model;
    StopHoldTimer();
    Notify(hwnd, s, TBLN_CLICKEND, m.clickedRow());
    tablelogic::NavKey key;
    switch (vk) {
    case VK_CONTROL:
        Notify(hwnd, s, TBLN_CTRLKEY, 1);
        SetScrollPosition(hwnd, s);
        return 0;
    case VK_UP: key = tablelogic::NavKey::kUp; break;
    case VK_LEFT: key = tablelogic::NavKey::kLeft; break;
    case VK_DOWN: key = tablelogic::NavKey::kDown; break;
    case VK_RIGHT: key = tablelogic::NavKey::kRight; break;
    case VK_PRIOR: key = tablelogic::NavKey::kPageUp; break;
    case VK_NEXT: key = tablelogic::NavKey::kPageDown; break;
    case VK_HOME: key = tablelogic::NavKey::kHome; break;
    case VK_END: key = tablelogic::NavKey::kEnd; break;
    default:
        SetScrollPosition(hwnd, s);
        return 0;
    }
    // GetKeyState tells how Shift stood when this key message was queued, not how it stands now; a
    // negative value means it was down.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    if (!m.Navigate(key, shift)) return 0;  // an empty table: nothing moves, nothing is told
    RepaintPage(hwnd, s);
    Notify(hwnd, s, TBLN_SELCHANGE, m.currentRow());
    SetScrollPosition(hwnd, s);
    return 0;
}

// Thumb moves count only when the thumb is let go; tracking messages fall under default and leave
// the page still.
LRESULT OnVScroll(HWND hwnd, TableWindow& s, WPARAM wParam) {
    TableModel& m = *s.model;
    tablelogic::ScrollMove move;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: move = tablelogic::ScrollMove::kLineUp; break;
    case SB_LINEDOWN: move = tablelogic::ScrollMove::kLineDown; break;
    case SB_PAGEUP: move = tablelogic::ScrollMove::kPageUp; break;
    case SB_PAGEDOWN: move = tablelogic::ScrollMove::kPageDown; break;
    case SB_THUMBPOSITION: move = tablelogic::ScrollMove::kThumb; break;
    case SB_TOP: move = tablelogic::ScrollMove::kTop; break;
    case SB_BOTTOM: move = tablelogic::ScrollMove::kBottom; break;
    default: return 0;
    }
    int thumb = HIWORD(wParam);
    if (move == tablelogic::ScrollMove::kThumb) {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        // The message has only 16 bits for the position, so row 70000 would arrive as 4464. The
        // scroll bar itself gives the full number.
        if (GetScrollInfo(hwnd, SB_VERT, &si)) thumb = si.nTrackPos;
        // At the real top both values are 0, so this changes nothing there; otherwise a position
        // carried by the message itself is still used.
        if (thumb == 0) thumb = HIWORD(wParam);
    }
    m.Scroll(move, thumb);
    SetScrollPosition(hwnd, s);
    // Only the rows of the page are drawn again; the frame and headings stay.
    RepaintPage(hwnd, s);
    return 0;
}

// The press is tried in turn as the end of a resize, the start of one on a column gap, a sort on a
// heading and at last a click on a row. Only the last starts tracking and the hold timer.
LRESULT OnButtonDown(HWND hwnd, TableWindow& s, WPARAM keys, LPARAM at) {
    TableModel& m = *s.model;
    // With the mouse captured the position can lie left of or above the window, so the words are
    // read as signed: 0xFFFB is -5, not 65531.
    const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
    SetFocus(hwnd);
    if (s.resizing) {
        // The line has to go while the screen under it is still the one it was drawn on.
        InvertResizeLine(hwnd, s, s.resizeLineX);
        m.FinishResize(s.resizeColumn, x);
        s.resizing = false;
        s.resizeLineX = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    int gap = m.GapAt(x);
    if (gap >= 0) {
        s.resizing = true;
        s.resizeColumn = gap;
        s.resizeLineX = -1;
        SetCapture(hwnd);
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        return 0;
    }
    int row = m.RowAt(y);
    if (row < 0) {
        int col = m.sorted() ? m.HeadingAt(x, y) : -1;
        // A press on the heading of the column already sorted by does nothing; the order is not
        // reversed.
        if (col >= 0 && col != m.sortColumn()) {
            m.SetSortColumn(col);
            SortWithHourglass(hwnd, s);
        }
        return 0;
    }
    m.Click(row, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
    s.tracking = true;
    s.trackStart = {x, y};
    SetCapture(hwnd);
    RepaintPage(hwnd, s);
    Notify(hwnd, s, TBLN_SELCHANGE, m.currentRow());
    // Must come before SetTimer, since g_holdTable can remember only one table and another one may
    // still be running its timer.
    StopHoldTimer();
    Notify(hwnd, s, TBLN_CLICKEND, m.clickedRow());
    if (SetTimer(hwnd, kHoldTimerId, static_cast<UINT>(s.holdDelay), TABLETIMER)) g_holdTable = hwnd;
    // StopHoldTimer may just have released the capture taken above, if this table's own timer was
    // still running, so it is taken again.
    SetCapture(hwnd);
    s.lastClick = {x, y};
    SetScrollPosition(hwnd, s);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, TableWindow& s, WPARAM keys, LPARAM at) {
    TableModel& m = *s.model;
    const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
    if (m.GapAt(x) >= 0 || s.resizing) SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
    if (s.tracking) {
        // The press becomes a drag once the mouse is more than half a row away in either
        // direction: with rows 16 high, 8 pixels are still a click and 9 are a drag.
        int limit = m.rowHeight() / 2;
        if (abs(x - s.trackStart.x) > limit || abs(y - s.trackStart.y) > limit) {
            // Cleared before the notices, so one press reports at most one drag, and OnButtonUp
            // sends no second TBLN_CLICKEND.
            s.tracking = false;
            Notify(hwnd, s, TBLN_DRAGSTART, (keys & MK_CONTROL) ? 1 : 0);
            StopHoldTimer();
            Notify(hwnd, s, TBLN_CLICKEND, m.clickedRow());
        }
    }
    if (s.resizing) {
        // Takes the old line away and draws the new one. On the first move the old position is -1
        // and the first call does nothing.
        InvertResizeLine(hwnd, s, s.resizeLineX);
        s.resizeLineX = x;
        InvertResizeLine(hwnd, s, s.resizeLineX);
    }
    return 0;
}

LRESULT OnButtonUp(HWND hwnd, TableWindow& s, LPARAM at) {
    TableModel& m = *s.model;
    const int x = static_cast<short>(LOWORD(at));
    // Stopped first on either path, so that no hold notice comes for a button already let go.
    StopHoldTimer();
    if (s.resizing) {
        InvertResizeLine(hwnd, s, s.resizeLineX);
        m.FinishResize(s.resizeColumn, x);
        s.resizing = false;
        s.resizeLineX = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
    } else if (s.tracking) {
        Notify(hwnd, s, TBLN_CLICKEND, m.clickedRow());
        if (GetCapture() == hwnd) ReleaseCapture();
        s.tracking = false;
    }
    return 0;
}

// ---- the window's own messages ---------------------------------------------

LRESULT OnNcCreate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!CreateState<TableWindow>(hwnd, lParam)) return FALSE;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The timer and the row copy are released while the state is still attached, because the copy's
// handle is kept in it. The copy may outlive the model, which WM_DESTROY has already dropped.
LRESULT OnNcDestroy(HWND hwnd, TableWindow* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_holdTable == hwnd) StopHoldTimer();
    if (s && s->rowCellsCopy) FREEMEMLISTITEM(s->rowCellsCopy);
    DetachState(hwnd, s);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT OnDestroy(TableWindow& s) {
    s.model.reset();
    return 0;
}

// Serves WM_PAINT and WM_PRINTCLIENT with the same drawing code.
LRESULT OnPaint(HWND hwnd, UINT msg, WPARAM wParam) {
    return PaintMessage(hwnd, msg, wParam, [&](HDC dc, const RECT& area) { Paint(hwnd, dc, area); });
}

// A laid-out table paints its whole client area itself.
LRESULT OnEraseBackground(HWND hwnd, const TableWindow& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    return s.model ? 1 : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The message does not reach DefWindowProc, so the window stays visible and goes on getting paint
// messages, which Paint ignores while redraw is off. Switching it on repaints everything missed.
LRESULT OnSetRedraw(HWND hwnd, TableWindow& s, WPARAM on) {
    s.redraw = on != 0;
    if (s.redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// Before the first layout the font is only remembered. The redraw flag in lParam is not looked at;
// a laid-out table is always repainted.
LRESULT OnSetFont(HWND hwnd, TableWindow& s, WPARAM font) {
    s.font = reinterpret_cast<HFONT>(font);
    if (s.model) {
        Measure(hwnd, s);
        LayOut(hwnd, s);
        UpdateScrollBar(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT OnSize(HWND hwnd, TableWindow& s) {
    LayOut(hwnd, s);
    // Showing or hiding the bar changes the client width and can bring another WM_SIZE into this
    // handler before the call returns; this ends when the bar no longer changes.
    UpdateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// WM_COMMAND with a column number: sort by that column.
LRESULT OnSortCommand(HWND hwnd, TableWindow& s, WPARAM column) {
    TableModel& m = *s.model;
    int c = static_cast<int>(column);
    // Numbers outside the columns are ignored, which also covers commands with a notice code in
    // the high word: code 1 with number 2 arrives as 65538.
    if (c >= 0 && c < m.columnCount() && c != m.sortColumn()) {
        m.SetSortColumn(c);
        SortWithHourglass(hwnd, s);
        // Only this way of changing the sort column tells the parent; a heading press and
        // TBL_SETSORTCOL sort without this notice.
        Notify(hwnd, s, TBLN_COLCHANGE, m.sortColumn());
    }
    return 0;
}

LRESULT OnKeyUp(HWND hwnd, const TableWindow& s, WPARAM vk) {
    if (vk == VK_CONTROL) Notify(hwnd, s, TBLN_CTRLKEY, 0);
    return 0;
}

// Enter opens the current row as a double click does.
LRESULT OnChar(HWND hwnd, const TableWindow& s, WPARAM ch) {
    if (ch == 13 && s.model->currentRow() >= 0) Notify(hwnd, s, TBLN_DBLCLK, s.model->currentRow());
    return 0;
}

// Reports the current row rather than looking up the row under the mouse.
LRESULT OnDoubleClick(HWND hwnd, const TableWindow& s) {
    if (s.model->currentRow() >= 0) Notify(hwnd, s, TBLN_DBLCLK, s.model->currentRow());
    return 0;
}

// The focus frame goes round the current row, or the top row without one.
LRESULT OnFocus(HWND hwnd, const TableWindow& s) {
    const TableModel& m = *s.model;
    // Used for gaining and losing the focus alike, since PaintRows asks for itself whether the
    // window has the focus.
    RepaintRows(hwnd, s, m.currentRow() >= 0 ? m.currentRow() : m.topRow(), 1);
    return 0;
}

// ---- the table's messages --------------------------------------------------

LRESULT OnSetLayout(HWND hwnd, TableWindow& s, LPARAM layout) {
    return SetLayout(hwnd, s, reinterpret_cast<const TableLayout*>(layout)) ? 1 : 0;
}

LRESULT OnReset(HWND hwnd, TableWindow& s) {
    s.model->Reset();
    UpdateScrollBar(hwnd, s);
    return 0;
}

// Answers the row number the model gave the new row, or -1 when the cells are missing or the model
// refuses them.
LRESULT OnAddRow(HWND hwnd, TableWindow& s, WPARAM position, LPARAM cellsIn) {
    TableModel& m = *s.model;
    if (!cellsIn) return -1;
    std::vector<tablelogic::CellIn> cells;
    CellsIn(m, reinterpret_cast<const TableCell*>(cellsIn), cells);
    int at = m.AddRow(static_cast<int>(position), cells.data());
    if (at < 0) return -1;
    UpdateScrollBar(hwnd, s);
    // The rows from the new one down have moved, so the repaint goes on to the end of the page. A
    // row outside the page needs none.
    if (at >= m.topRow() && at < m.topRow() + m.rowsPerPage()) RepaintRows(hwnd, s, at, -1);
    return at;
}

// A row by number, or with a negative number the row of a data value.
LRESULT OnDeleteRow(HWND hwnd, TableWindow& s, WPARAM row, LPARAM data) {
    TableModel& m = *s.model;
    int r = static_cast<int>(row);
    int target = r < 0 ? m.FindRowData(static_cast<uint32_t>(data)) : r;
    // Worked out before the row is deleted, because the deletion may change the rows on the page.
    bool onPage = target >= m.topRow() && target < m.topRow() + m.rowsPerPage();
    if (target < 0 || !m.DeleteRow(target)) return 0;
    if (onPage) RepaintPage(hwnd, s);
    UpdateScrollBar(hwnd, s);
    return 1;
}

LRESULT OnReplaceRow(HWND hwnd, TableWindow& s, WPARAM row, LPARAM cellsIn) {
    TableModel& m = *s.model;
    int r = static_cast<int>(row);
    // The number is checked first, so that no cells are converted for a row that does not exist.
    if (!cellsIn || r < 0 || r >= m.rowCount()) return 0;
    std::vector<tablelogic::CellIn> cells;
    CellsIn(m, reinterpret_cast<const TableCell*>(cellsIn), cells);
    if (!m.ReplaceRow(r, cells.data())) return 0;
    RepaintRows(hwnd, s, r, 1);
    return 1;
}

LRESULT OnSetSel(TableWindow& s, WPARAM row, LPARAM selected) {
    int r = static_cast<int>(row);
    return r >= 0 && s.model->SetSel(r, LOWORD(selected) != 0) ? 1 : 0;
}

LRESULT OnGetSel(const TableWindow& s, WPARAM row) { return s.model->GetSel(static_cast<int>(row)) ? 1 : 0; }

LRESULT OnSetRowData(TableWindow& s, WPARAM row, LPARAM data) {
    return s.model->SetRowData(static_cast<int>(row), static_cast<uint32_t>(data)) ? 1 : 0;
}

// Going through a signed 32-bit value gives the same answer in 32-bit and 64-bit programs:
// 0xFFFFFFFF comes back as -1.
LRESULT OnGetRowData(const TableWindow& s, WPARAM row) {
    return static_cast<LRESULT>(static_cast<int32_t>(s.model->GetRowData(static_cast<int>(row))));
}

LRESULT OnSetRowText(TableWindow& s, WPARAM row, LPARAM text) {
    return s.model->SetRowText(static_cast<int>(row), reinterpret_cast<const char*>(text)) ? 1 : 0;
}

// The length leaves out the closing zero, so a buffer for TBL_GETROWTEXT needs one byte more. A
// row without a text answers 0, as an empty text does.
LRESULT OnGetRowTextLength(const TableWindow& s, WPARAM row) {
    const char* t = s.model->RowText(static_cast<int>(row));
    return t ? lstrlenA(t) : 0;
}

LRESULT OnGetRowText(const TableWindow& s, WPARAM row, LPARAM out) {
    const char* t = s.model->RowText(static_cast<int>(row));
    if (!t || !out) return 0;
    // No buffer size comes with the message; the caller must have made room for the whole text and
    // its closing zero.
    lstrcpyA(reinterpret_cast<char*>(out), t);
    return 1;
}

LRESULT OnFindRowText(const TableWindow& s, LPARAM text) {
    return s.model->FindRowText(reinterpret_cast<const char*>(text));
}

LRESULT OnGetCount(const TableWindow& s) { return s.model->rowCount(); }

LRESULT OnGetCurrentRow(const TableWindow& s) { return s.model->currentRow(); }

LRESULT OnFindRowData(const TableWindow& s, LPARAM data) { return s.model->FindRowData(static_cast<uint32_t>(data)); }

LRESULT OnGetSortColumn(const TableWindow& s) { return s.model->sortColumn(); }

// Answers 1 for any existing column, even when it is the sort column already and nothing is sorted
// again.
LRESULT OnSetSortColumn(HWND hwnd, TableWindow& s, WPARAM column) {
    TableModel& m = *s.model;
    int c = static_cast<int>(column);
    if (c < 0 || c >= m.columnCount()) return 0;
    if (c != m.sortColumn()) {
        m.SetSortColumn(c);
        SortWithHourglass(hwnd, s);
    }
    return 1;
}

// The cells of a row; their texts lie in a copy kept until the next call.
LRESULT OnGetRowCells(TableWindow& s, WPARAM row, LPARAM out) {
    const TableModel& m = *s.model;
    int r = static_cast<int>(row);
    if (!out || r < 0 || r >= m.rowCount()) return 0;
    // The new copy is made before the old one is freed, so a call that fails leaves the texts
    // handed out earlier valid.
    HMEMITEM copy = m.CopyRow(r);
    if (!copy) return 0;
    if (s.rowCellsCopy) FREEMEMLISTITEM(s.rowCellsCopy);
    s.rowCellsCopy = copy;
    std::vector<tablelogic::Cell> cells = m.CellsOf(copy);
    auto* cellsOut = reinterpret_cast<TableCell*>(out);
    for (int i = 0; i < m.columnCount(); ++i) {
        cellsOut[i] = {};
        // The pointer leads into the kept copy, so the caller must neither free it nor use it
        // after the next successful call or the end of the window. Pictures and dates get a null
        // text.
        cellsOut[i].text = cells[i].kind == tablelogic::kTextCell ? cells[i].text : nullptr;
        cellsOut[i].bitmap = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(cells[i].bitmap));
        cellsOut[i].mask = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(cells[i].mask));
        cellsOut[i].day = cells[i].day;
        cellsOut[i].minutes = cells[i].minutes;
    }
    return 1;
}

LRESULT OnGetNextSel(const TableWindow& s, WPARAM row) { return s.model->NextSelected(static_cast<int>(row)); }

LRESULT OnSelectOnly(HWND hwnd, TableWindow& s, WPARAM row) {
    if (!s.model->SelectOnly(static_cast<int>(row))) return 0;
    RepaintPage(hwnd, s);
    return 1;
}

LRESULT OnGetColumnWidth(const TableWindow& s, WPARAM column) { return s.model->ColumnWidth(static_cast<int>(column)); }

// Answers the previous time. A timer already running keeps its own delay, and the new one applies
// from the next press on a row.
LRESULT OnSetHoldTime(TableWindow& s, WPARAM ms) {
    int old = s.holdDelay;
    s.holdDelay = static_cast<int>(ms);
    return old;
}

// Puts x in the low word and y in the high word: 10, 20 becomes 0x0014000A.
LRESULT OnGetClickPos(const TableWindow& s) { return MAKELONG(s.lastClick.x, s.lastClick.y); }

// Until its layout arrives the table has no model: its own messages answer
// 0 (-1 those that answer a row, a width or the hold time), and size and
// input go to DefWindowProc.
bool NeedsModel(UINT msg) {
    // Painting, erasing, fonts and destruction are not listed because their handlers check for a
    // missing model themselves. A new handler that uses the model unchecked has to be covered
    // here.
    switch (msg) {
    case WM_SIZE: case WM_COMMAND: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_VSCROLL:
    case WM_LBUTTONDOWN: case WM_MOUSEMOVE: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_SETFOCUS: case WM_KILLFOCUS:
        return true;
    }
    // Relies on the table's messages lying in one run of numbers from TBL_RESET to
    // TBL_GETCLICKPOS; a message added outside it would reach its handler without a model.
    return msg >= TBL_RESET && msg <= TBL_GETCLICKPOS && msg != TBL_SETLAYOUT;
}

LRESULT WithoutModel(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TBL_FINDROWTEXT: case TBL_GETCURROW: case TBL_FINDROWDATA: case TBL_GETCOLWIDTH: case TBL_SETHOLDTIME:
        return -1;
    }
    if (msg >= TBL_RESET && msg <= TBL_GETCLICKPOS) return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS is needed for Windows to send WM_LBUTTONDBLCLK at all; without it the second press
// would arrive as another WM_LBUTTONDOWN.
extern const ControlClass kTableClass = {
    .name = TABLE_CLASS,
    .proc = TABLEWNDPROC,
    .styles = CS_DBLCLKS,
    .icon = ClassIcon::kApplication,
    .exit_rank = 12,
};

}  // namespace cvnctl

using namespace cvnctl;

// Fires once per press: Windows timers repeat, so it is killed first. The shared timer state and
// the capture are given up before the notice, so the parent can start something with the mouse
// itself, and the state is not used after the notice.
extern "C" void CALLBACK TABLETIMER(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    if (g_holdTable == hwnd) g_holdTable = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
    TableWindow* s = State(hwnd);
    if (s && s->model && s->model->clickedRow() != -1) Notify(hwnd, *s, TBLN_TIMER, s->model->clickedRow());
}

extern "C" LRESULT CALLBACK TABLEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return OnNcCreate(hwnd, msg, wParam, lParam);
    TableWindow* s = State(hwnd);
    // No state exists before WM_NCCREATE and after WM_NCDESTROY has detached it, yet Windows can
    // still send messages then.
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Handlers below use the model without checking it, so this test must stay ahead of the
    // switch.
    if (!s->model && NeedsModel(msg)) return WithoutModel(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY: return OnNcDestroy(hwnd, s, msg, wParam, lParam);
    case WM_DESTROY: return OnDestroy(*s);
    case WM_PAINT:
    case WM_PRINTCLIENT: return OnPaint(hwnd, msg, wParam);
    case WM_ERASEBKGND: return OnEraseBackground(hwnd, *s, msg, wParam, lParam);
    // Without the arrows flag a dialog box would use the arrow keys to move between its controls
    // and the table would not see them.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETREDRAW: return OnSetRedraw(hwnd, *s, wParam);
    case WM_SETFONT: return OnSetFont(hwnd, *s, wParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE: return OnSize(hwnd, *s);
    case WM_COMMAND: return OnSortCommand(hwnd, *s, wParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam);
    case WM_KEYUP: return OnKeyUp(hwnd, *s, wParam);
    case WM_CHAR: return OnChar(hwnd, *s, wParam);
    case WM_VSCROLL: return OnVScroll(hwnd, *s, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *s, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, wParam, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, *s, lParam);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(hwnd, *s);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocus(hwnd, *s);
    case TBL_SETLAYOUT: return OnSetLayout(hwnd, *s, lParam);
    case TBL_RESET: return OnReset(hwnd, *s);
    case TBL_ADDROWS: return OnAddRow(hwnd, *s, wParam, lParam);
    case TBL_DELETEROW: return OnDeleteRow(hwnd, *s, wParam, lParam);
    case TBL_REPLACEROW: return OnReplaceRow(hwnd, *s, wParam, lParam);
    case TBL_SETSEL: return OnSetSel(*s, wParam, lParam);
    case TBL_GETSEL: return OnGetSel(*s, wParam);
    case TBL_SETROWDATA: return OnSetRowData(*s, wParam, lParam);
    case TBL_GETROWDATA: return OnGetRowData(*s, wParam);
    case TBL_SETROWTEXT: return OnSetRowText(*s, wParam, lParam);
    case TBL_GETROWTEXTLEN: return OnGetRowTextLength(*s, wParam);
    case TBL_GETROWTEXT: return OnGetRowText(*s, wParam, lParam);
    case TBL_FINDROWTEXT: return OnFindRowText(*s, lParam);
    case TBL_GETCOUNT: return OnGetCount(*s);
    case TBL_GETCURROW: return OnGetCurrentRow(*s);
    case TBL_FINDROWDATA: return OnFindRowData(*s, lParam);
    case TBL_GETSORTCOL: return OnGetSortColumn(*s);
    case TBL_SETSORTCOL: return OnSetSortColumn(hwnd, *s, wParam);
    case TBL_GETROWCELLS: return OnGetRowCells(*s, wParam, lParam);
    case TBL_GETNEXTSEL: return OnGetNextSel(*s, wParam);
    case TBL_SELECTONLY: return OnSelectOnly(hwnd, *s, wParam);
    case TBL_GETCOLWIDTH: return OnGetColumnWidth(*s, wParam);
    case TBL_SETHOLDTIME: return OnSetHoldTime(*s, wParam);
    case TBL_GETCLICKPOS: return OnGetClickPos(*s);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
