// The side panel's rules (sidepanel.h).
#include "timemgr/views/logic/sidepanel.h"

#include <algorithm>
#include <cstdio>

#include "platform/cvntools.h"
#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

// Measures the small month calendar and the legend, and turns points and scroll requests into
// dates and rows. MonthGridOf supplies the measures that the cell positions and MonthGridHit
// share, so painting and clicking agree only while both use the same MonthGrid. LegendLayoutOf
// does the same for the legend: LegendScrolled and LegendRowAt start from its firstRow and
// visibleRows.
MonthGrid MonthGridOf(int text_height, int average_width, bool week_numbers, int week_start) {
    MonthGrid g;
    g.headerHeight = text_height + 5;
    g.dayNameHeight = g.rowHeight = text_height;
    g.unit = average_width + 1;
    g.columnWidth = 3 * g.unit;
    g.weekColumn = week_numbers ? g.columnWidth : 0;
    g.weekStart = week_start;
    g.width = g.weekColumn + 7 * g.columnWidth + 5;
    g.height = 6 * g.rowHeight + g.headerHeight + g.dayNameHeight + 6;
    return g;
}

int MonthGridFirstColumn(const MonthGrid& g, int weekday) {
    const int c = weekday - g.weekStart;
    // With weeks from Monday (1), a Sunday gives 0 - 1 = -1 and wraps to column 6.
    return c < 0 ? c + 7 : c;
}

std::string MonthGridTitle(int32_t date) {
    int day = 0, month = 0, year = 0;
    DATEFROMJULIAN(date, &day, &month, &year);
    char name[CVN_NAME_MAX] = "";
    MONTHNAME(month - 1, name);
    char year_text[16];
    std::snprintf(year_text, sizeof year_text, ", %4d", year);
    return std::string(name) + year_text;
}

int32_t MonthGridHit(const MonthGrid& g, int, int32_t d, int x, int y) {
    const int left = MonthGridCellX(g, 0), top = MonthGridRowY(g, 0);
    // Points above or left must go first: division rounds toward 0 and would put them in the first
    // row or column.
    if (y < top || x < left || g.columnWidth <= 0 || g.rowHeight <= 0) return d;
    const int column = (x - left) / g.columnWidth;
    const int row = (y - top) / g.rowHeight;
    if (column > 6 || row > 5) return d;
    int day = 0, month = 0, year = 0;
    DATEFROMJULIAN(d, &day, &month, &year);
    const int32_t first = DATETOJULIAN(1, month, year);
    // The day's offset from the first. With weeks from Monday and a first on Wednesday (column 2),
    // row 1, column 0 gives 7 - 2 = 5, the 6th.
    const int k = row * 7 + column - MonthGridFirstColumn(g, SundayWeekday(first));
    if (k < 0 || k >= DAYSINMONTH(month, year)) return d;
    return first + k;
}

LegendLayout LegendLayoutOf(int text_height, int client_height, int rows, int first_row) {
    LegendLayout l;
    l.titleHeight = text_height + 5;
    const int space = client_height - l.titleHeight - 6;
    l.visibleRows = space > 0 ? space / kLegendRowHeight : 0;
    l.scrollBar = space > 0 && l.visibleRows < rows;
    if (l.scrollBar) {
        l.scrollMax = rows - l.visibleRows;
        // With 5 rows and 3 visible, scrollMax is 2 and a first row of 4 becomes 2.
        l.firstRow = std::clamp(first_row, 0, l.scrollMax);
    }
    return l;
}

int LegendScrolled(const LegendLayout& l, int rows, LegendScroll request) {
    // Negative when there is more room than rows; the comparisons below then leave the first row
    // alone on a step down.
    const int first = l.firstRow, last = rows - l.visibleRows;
    switch (request) {
    case LegendScroll::kLineUp: return first > 0 ? first - 1 : first;
    case LegendScroll::kLineDown: return first < last ? first + 1 : first;
    case LegendScroll::kPageUp: return first != 0 ? std::max(0, first - l.visibleRows) : first;
    case LegendScroll::kPageDown: return first < last ? std::min(last, first + l.visibleRows) : first;
    case LegendScroll::kOther: break;
    }
    return first;
}

int LegendRowAt(const LegendLayout& l, int rows, int y) {
    const int index = (y - l.titleHeight) / kLegendRowHeight + l.firstRow;
    // The test on y is needed because a point just above the rows also divides to 0.
    return index >= rows || y < l.titleHeight ? -1 : index;
}

}  // namespace timemgr
