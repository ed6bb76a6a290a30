// The yearly grid's and view's rules (yeargrid.h).
#include "timemgr/views/logic/yeargrid.h"

#include <algorithm>
#include <cstdio>

#include "platform/cvntools.h"

namespace timemgr {

namespace {

int YearOf(int32_t day) {
    int d, m, y;
    DATEFROMJULIAN(day, &d, &m, &y);
    return y;
}

// Weekday (0 Sunday) of the 1st of a month.
int FirstWeekday(int month, int year) { return SundayWeekday(DATETOJULIAN(1, month, year)); }

// The number of blank cells before the 1st of a month. Adding 14 keeps the left side of the
// remainder positive: a 1st on a Sunday with weeks from Monday gives (0 - 1 + 14) % 7 = 6.
int Shift(const YearGrid& g, int month, int year) {
    return (FirstWeekday(month, year) - g.weekStart % 7 + 14) % 7;
}

std::string Cut(const std::string& text, int n) { return text.substr(0, static_cast<size_t>(n)); }

}  // namespace

int32_t YearViewFirstDate(int32_t day, int first_month) {
    int d, m, y;
    DATEFROMJULIAN(day, &d, &m, &y);
    // first_month counts from 0 and the date library's months from 1, hence the + 1. With
    // first_month 3, a day in February 1990 belongs to the year that began on 1 April 1989.
    if (m < first_month + 1) --y;
    return DATETOJULIAN(1, first_month + 1, y);
}

std::string YearViewTitle(int32_t shown, int first_month) {
    int d, m, y;
    DATEFROMJULIAN(shown, &d, &m, &y);
    char text[32];
    if (first_month == 0) std::snprintf(text, sizeof text, "%4.4d", y);
    else if (m < first_month + 1) std::snprintf(text, sizeof text, "%4.4d/%4.4d", y - 1, y);
    else std::snprintf(text, sizeof text, "%4.4d/%4.4d", y, y + 1);
    return text;
}

// Settles the widths in a fixed order: the widest weekday initial, the cells that can hold it, the
// month column from what is left, and last the length of the month names.
void YearGridLayout(YearGrid& g, const TextMeasure& measure, int text_height, int width, int height) {
    g.width = width;
    g.height = height;
    g.headerHeight = text_height + 2;
    g.rowHeight = std::max(0, (height - 8 - g.headerHeight) / kYearRows);
    int initial = 0;
    for (int w = 0; w < 7; ++w) {
        char name[CVN_NAME_MAX] = "";
        DAYNAME(ToolsWeekday(w), name);
        initial = std::max(initial, measure(Cut(name, 1)));
    }
    auto widestMonth = [&](int n) {
        int widest = 0;
        for (int m = 0; m < 12; ++m) {
            char name[CVN_NAME_MAX] = "";
            MONTHNAME(m, name);
            widest = std::max(widest, measure(Cut(name, n)));
        }
        return widest;
    };
    // Tries month names of 3, 2 and 1 letters until a cell holds a weekday initial with 2 pixels
    // to spare. If none does, the values for one letter stand.
    for (int n = 3; n >= 1; --n) {
        g.monthColumnWidth = widestMonth(n) + 4;
        g.cellWidth = std::max(0, (width - 6 - g.monthColumnWidth) / kYearColumns);
        if (g.cellWidth >= initial + 2) break;
    }
    // The month column takes the remainder of the division, so that it and the cells fill width -
    // 6 exactly.
    g.monthColumnWidth = std::max(0, width - 6 - kYearColumns * g.cellWidth);
    // Measured again instead of reusing n, as the remainder may have made room for a longer form.
    // A name must be narrower than the space, and one letter is used without a test.
    g.nameLength = widestMonth(3) < g.monthColumnWidth - 4 ? 3 : widestMonth(2) < g.monthColumnWidth - 4 ? 2 : 1;
}

// Day indices count from this date. Only the year of firstDate is used, so its day and month have
// no effect.
int32_t YearGridBase(const YearGrid& g) { return DATETOJULIAN(1, g.firstMonth + 1, YearOf(g.firstDate)); }

YearRowMonth YearGridRowMonth(const YearGrid& g, int row) {
    const int k = g.firstMonth + row;
    // Rows run on into the next year: with firstMonth 3, row 10 gives k 13, which is February a
    // year later.
    return {k % 12 + 1, YearOf(g.firstDate) + k / 12};
}

int YearGridCellDay(const YearGrid& g, int row, int column) {
    if (row < 0 || row >= kYearRows || column < 0 || column >= kYearColumns) return 0;
    const YearRowMonth rm = YearGridRowMonth(g, row);
    // With 5 blank cells, column 5 holds day 1 and column 4 comes out as 0. Days past the end of
    // the month also read as 0.
    const int d = column + 1 - Shift(g, rm.month, rm.year);
    return d >= 1 && d <= DAYSINMONTH(rm.month, rm.year) ? d : 0;
}

// The reverse of YearGridCellDay. row and column are written only when the result is true.
bool YearGridCellOfIndex(const YearGrid& g, int index, int* row, int* column) {
    if (index < 0 || index >= kYearDays) return false;
    int d, m, y;
    DATEFROMJULIAN(YearGridBase(g) + index, &d, &m, &y);
    const int r = (y - YearOf(g.firstDate)) * 12 + (m - 1) - g.firstMonth;
    if (r < 0 || r >= kYearRows) return false;
    *row = r;
    *column = d - 1 + Shift(g, m, y);
    return true;
}

int YearGridColumnWeekday(const YearGrid& g, int column) { return (g.weekStart + column) % 7; }

YearHit YearGridHit(const YearGrid& g, int x, int y) {
    YearHit hit;
    // The offset of 4 pixels and the header and month column sizes are those YearGridCell draws
    // by, so both must change together.
    const int dx = x - 4 - g.monthColumnWidth, dy = y - 4 - g.headerHeight;
    // A point left of the first column or above the first row lies on no
    // cell (it is not taken into column or row 0).
    const int column = dx < 0 ? -1 : g.cellWidth ? dx / g.cellWidth : 0;
    const int row = dy < 0 ? -1 : g.rowHeight ? dy / g.rowHeight : 0;
    // Negative rows and columns need no test here, because YearGridCellDay returns 0 for them.
    if (x >= 0 && y >= 0 && row < kYearRows && column < kYearColumns) {
        const int day = YearGridCellDay(g, row, column);
        if (day) {
            const YearRowMonth rm = YearGridRowMonth(g, row);
            hit.index = DATETOJULIAN(day, rm.month, rm.year) - YearGridBase(g);
            // With a rowHeight of 20, offsets 0 to 10 are half 0 and 11 to 19 half 1.
            hit.half = dy - row * g.rowHeight > g.rowHeight / 2 ? 1 : 0;
        }
    }
    if (x > 3 && x <= g.monthColumnWidth + 4 && dy >= 0 && row >= 0 && row < kYearRows) hit.monthRow = row;
    return hit;
}

YearCell YearGridCell(const YearGrid& g, int row, int column) {
    YearCell c;
    c.t = g.headerHeight + row * g.rowHeight + 4;
    // Bottom and right edges are the cell's own last pixels: a top of 42 with rowHeight 20 gives
    // 61, and the next row starts at 62.
    c.b = c.t + g.rowHeight - 1;
    c.m = c.t + 1 + (g.rowHeight - 1) / 2;
    c.x = g.monthColumnWidth + column * g.cellWidth + 4;
    c.e = c.x + g.cellWidth - 1;
    return c;
}

int32_t YearViewYearStep(int32_t shown, int years, int32_t today) {
    int d, m, y;
    DATEFROMJULIAN(shown ? shown : today, &d, &m, &y);
    const int32_t day = DATETOJULIAN(d, m, y + years);
    // A result that is not above 0 leaves the view on the day it started from. A shown of 0 stands
    // for today throughout.
    return day > 0 ? day : (shown ? shown : today);
}

int32_t YearViewMonthChoice(int32_t shown, int32_t first_date, int row) {
    int d, m, y, fd, fm, fy;
    DATEFROMJULIAN(shown, &d, &m, &y);
    DATEFROMJULIAN(first_date, &fd, &fm, &fy);
    int month = fm + row;
    while (month > 12) {
        month -= 12;
        ++fy;
    }
    // The month must be brought into 1-12 and the year carried before the month's length is asked
    // for. The day is capped to that length: the 31st shown and April chosen give 30 April.
    return DATETOJULIAN(std::min(d, DAYSINMONTH(month, fy)), month, fy);
}

YearViewPlaces YearViewLayoutOf(int width, int height, int h) {
    YearViewPlaces p;
    p.grid = {1, h + 8, width - 3, height - h - 10};
    p.back = {4, 4, h + 3, h + 3};
    // Mirrors the back button: with width 400 and h 16 it starts at 377 and is 19 wide, which
    // leaves the same 4 pixels at the right edge.
    p.forward = {width - h - 7, 4, h + 3, h + 3};
    return p;
}

}  // namespace timemgr
