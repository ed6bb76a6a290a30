// The side panel's window-free rules: the small month calendar's measures,
// its first column and hit test, and the legend's layout, scrolling and
// row under a point. Weekdays are 0 Sunday to 6 Saturday.
#pragma once

#include <cstdint>
#include <string>

namespace timemgr {

// --- small month calendar -------------------------------------------------

// Measures from the font's text height (with external leading) and its
// average character width.
struct MonthGrid {
    int headerHeight = 0, dayNameHeight = 0, rowHeight = 0, unit = 0, columnWidth = 0;
    int weekColumn = 0;  // the week-number column's width, 0 without
    int weekStart = 0;
    int width = 0, height = 0;  // the window's size
};
MonthGrid MonthGridOf(int text_height, int average_width, bool week_numbers, int week_start);
// The column of the first of a month whose first day falls on `weekday`.
int MonthGridFirstColumn(const MonthGrid& g, int weekday);
// The left edge of a column's cell.
inline int MonthGridCellX(const MonthGrid& g, int column) { return column * g.columnWidth + 3 + g.weekColumn; }
// The top of a day row (0 the first week) under the weekday names.
inline int MonthGridRowY(const MonthGrid& g, int row) { return g.headerHeight + 2 + g.dayNameHeight + row * g.rowHeight; }
// The title over the month of `date`: "December, 2026".
std::string MonthGridTitle(int32_t date);
// The date a click at (x, y) picks, in the cells as they are painted, from
// the shown date d: d itself above the grid, beside it, before the first
// or after the last day of its month.
int32_t MonthGridHit(const MonthGrid& g, int client_width, int32_t d, int x, int y);
// The tools library's first weekday for WEEKNO (0 Monday) of a week start.
inline int MonthGridToolsWeekStart(int week_start) { return week_start == 0 ? 6 : week_start - 1; }

// --- legend -----------------------------------------------------------------

constexpr int kLegendRowHeight = 17;
struct LegendLayout {
    int titleHeight = 0;
    int visibleRows = 0;
    int firstRow = 0;
    bool scrollBar = false;
    int scrollMax = 0;  // range 0 to it
};
// Lays the legend out for a client height and row count; the first row is
// kept, limited to the new maximum (0 without a scroll bar).
LegendLayout LegendLayoutOf(int text_height, int client_height, int rows, int first_row);
enum class LegendScroll { kLineUp, kLineDown, kPageUp, kPageDown, kOther };
int LegendScrolled(const LegendLayout& l, int rows, LegendScroll request);
// The row under y, -1 past the last row.
int LegendRowAt(const LegendLayout& l, int rows, int y);

}  // namespace timemgr
