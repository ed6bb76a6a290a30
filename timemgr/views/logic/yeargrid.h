// The yearly grid's and the yearly view's window-free rules: the span a
// date lies in and its title, the grid's layout, which day each cell holds,
// what a point hits, and the view's year steps and month choice.
//
// The grid shows twelve month rows from the first month of the span, each
// of 37 weekday columns; a day cell has a morning and an afternoon half.
// Day indexes count from the 1st of the span's first month (0 to 365).
// Weekdays are 0 Sunday to 6 Saturday.
#pragma once

#include <cstdint>
#include <string>

#include "timemgr/views/logic/layout.h"
#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

constexpr int kYearRows = 12;
constexpr int kYearColumns = 37;
constexpr int kYearDays = 366;

// The 1st of the twelve-month span that holds `day`: the span starts on
// the 1st of month first_month + 1 (first_month 0 January .. 11 December).
int32_t YearViewFirstDate(int32_t day, int first_month);
// "1997", or "1996/1997" when the span starting at first_month touches two
// years.
std::string YearViewTitle(int32_t shown, int first_month);

struct YearGrid {
    int width = 0, height = 0;  // client size
    int headerHeight = 0;
    int monthColumnWidth = 0;
    int nameLength = 3;  // characters of each month name shown
    int cellWidth = 0;
    int rowHeight = 0;
    int32_t firstDate = 0;  // its year is the first row's year
    int firstMonth = 0;     // 0 January .. 11 December
    int weekStart = 0;
};
// The layout of a client of width x height in a font `text_height` high.
void YearGridLayout(YearGrid& g, const TextMeasure& measure, int text_height, int width, int height);

// The day number the day indexes count from.
int32_t YearGridBase(const YearGrid& g);
// Month (1-12) and year of a row.
struct YearRowMonth {
    int month = 1, year = 1;
};
YearRowMonth YearGridRowMonth(const YearGrid& g, int row);
// The day of its month (1-31) a cell holds, 0 for an outside cell.
int YearGridCellDay(const YearGrid& g, int row, int column);
// The row and column where a day index stands; false outside the span.
bool YearGridCellOfIndex(const YearGrid& g, int index, int* row, int* column);
// Weekday (0 Sunday) heading a column.
int YearGridColumnWeekday(const YearGrid& g, int column);

// What a point of the client hits.
struct YearHit {
    int index = -1;  // day index, -1 on no day
    int half = 0;    // 0 morning, 1 afternoon
    int monthRow = -1;  // 0-11 on the month-name column, else -1
};
YearHit YearGridHit(const YearGrid& g, int x, int y);

// The cell rectangle of a row and column (left, top, right, bottom
// inclusive) and the middle line that splits its halves.
struct YearCell {
    int x = 0, t = 0, e = 0, b = 0, m = 0;
};
YearCell YearGridCell(const YearGrid& g, int row, int column);

// One year earlier (years -1) or later (+1) on the same day and month,
// from today when the shown date is 0 (`today` is given).
int32_t YearViewYearStep(int32_t shown, int years, int32_t today);
// The date a click on the month name in `row` shows: the shown date's day
// in that month, or the month's last day when it is shorter.
int32_t YearViewMonthChoice(int32_t shown, int32_t first_date, int row);

// The places of the grid and the two buttons (1000 back, 1001 forward) in
// a view of width x height with a title font h high.
struct YearViewPlaces {
    Place grid;
    Place back, forward;
};
YearViewPlaces YearViewLayoutOf(int width, int height, int h);

}  // namespace timemgr
