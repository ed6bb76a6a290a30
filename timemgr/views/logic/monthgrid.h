// The monthly grid's and the monthly view's window-free rules: the grid's
// layout, which day each cell holds (a sixth week folded into the first
// row's free cells), what a point hits, and the places of the grid, the
// day list and the buttons.
//
// Day indexes count from the 1st of the month (0 to 30). Each day has an
// upper place (appointments starting before noon) and a lower place.
// Weekdays are 0 Sunday to 6 Saturday.
#pragma once

#include <cstdint>

#include "timemgr/views/logic/layout.h"
#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

constexpr int kMonthRows = 5;
constexpr int kMonthDays = 31;
constexpr int kNoon = 720;

struct MonthGrid {
    int width = 0, height = 0;
    int headerHeight = 0;
    int numberHeight = 0;
    int dayNameLetters = 0;  // 0 whole names
    int cellWidth = 0;
    int rowHeight = 0;
    int weekStart = 0;
    int firstWeekday = 0;  // of the 1st
    int daySpan = 30;
};
void MonthGridLayout(MonthGrid& g, const TextMeasure& measure, int text_height, int width, int height);

// The day index a cell holds, -1 for none.
int MonthGridCellIndex(const MonthGrid& g, int row, int column);
// Where a day index is shown; false for none.
bool MonthGridCellOfIndex(const MonthGrid& g, int index, int* row, int* column);

struct MonthHit {
    int index = -1;  // -1 on no day
    int place = 0;   // 0 upper, 1 lower
    bool onNumber = false;  // on the day-number band, not on a place
};
MonthHit MonthGridHit(const MonthGrid& g, int x, int y);
// The place an appointment starting at `start` minutes takes.
inline int MonthPlaceOf(int start) { return start >= kNoon ? 1 : 0; }

// Top left of a cell and the boxes of its two places (left, top, right,
// bottom).
struct MonthBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const MonthBox&) const = default;
};
struct MonthCell {
    int x = 0, y = 0;
    MonthBox upper, lower;
};
MonthCell MonthGridCell(const MonthGrid& g, int row, int column);

// The 1st of the month that holds the day.
int32_t ViewFirstOfMonth(int32_t day);

// The grid (control 1300), the day list (1301) and the four buttons
// (1000-1003) in a view of width x height with a title font h high.
struct MonthViewPlaces {
    Place grid, dayList;
    Place buttons[4];
};
MonthViewPlaces MonthViewLayoutOf(int width, int height, int h);

// A month or year command of the monthly view (1000-1007, 1147, 1148,
// 1153-1156): the new shown date and the event; handled false otherwise.
struct MonthStep {
    bool handled = false;
    int32_t shown = 0;
    uint32_t event = 0;
};
MonthStep MonthViewDateStep(unsigned command, int32_t shown);

}  // namespace timemgr
