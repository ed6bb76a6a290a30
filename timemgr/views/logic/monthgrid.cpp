// The monthly grid's and view's rules (monthgrid.h).
#include "timemgr/views/logic/monthgrid.h"

#include <algorithm>
#include <string>

#include "platform/cvntools.h"
#include "timemgr/views/logic/dayview.h"

namespace timemgr {

namespace {

// The column shift: the week start, one week back when the month's 1st
// comes before it in the week.
int Shift(const MonthGrid& g) { return g.firstWeekday < g.weekStart ? g.weekStart - 7 : g.weekStart; }

// Measured from the cell's top: a number band of 18 in a row of 98 gives 58, halving the 80 pixels
// below the band.
int Mid(const MonthGrid& g) { return g.numberHeight + (g.rowHeight - g.numberHeight) / 2; }

}  // namespace

void MonthGridLayout(MonthGrid& g, const TextMeasure& measure, int text_height, int width, int height) {
    g.width = width;
    g.height = height;
    g.headerHeight = g.numberHeight = text_height + 2;
    // The clamps keep a tiny window from giving negative sizes; MonthGridHit checks for 0 before
    // it divides.
    g.cellWidth = std::max(0, (width - 6) / 7);
    g.rowHeight = std::max(0, (height - 8 - g.headerHeight) / kMonthRows);
    const int room = g.cellWidth - 8;
    g.dayNameLetters = 1;
    // Tries whole names, then three letters, then two; the 1 set above stands when none of them
    // fits all seven columns.
    for (int letters : {0, 3, 2}) {
        bool fits = true;
        for (int w = 0; w < 7 && fits; ++w) {
            char name[CVN_NAME_MAX] = "";
            DAYNAME(ToolsWeekday(w), name);
            std::string text = name;
            if (letters) text = text.substr(0, static_cast<size_t>(letters));
            const int width_of = measure(text);
            // The last column must leave one pixel more free than the others.
            fits = w == 6 ? width_of < room : width_of <= room;
        }
        if (fits) {
            g.dayNameLetters = letters;
            break;
        }
    }
}

int MonthGridCellIndex(const MonthGrid& g, int row, int column) {
    if (row < 0 || row >= kMonthRows || column < 0 || column > 6) return -1;
    // With weeks starting on Monday (1) and the 1st on a Saturday (6), column 5 of row 0 gives 0,
    // the 1st. Column 0 gives -5, which the next line turns into 30, the 31st; daySpan then
    // decides whether the month has that day.
    int d = column + 7 * row + Shift(g) - g.firstWeekday;
    if (d < 0) d += 35;  // the sixth week in the first row's free cells
    return d < g.daySpan && d < kMonthDays ? d : -1;
}

bool MonthGridCellOfIndex(const MonthGrid& g, int index, int* row, int* column) {
    if (index < 0 || index >= g.daySpan || index >= kMonthDays) return false;
    // The inverse of MonthGridCellIndex: in the same month index 30 gives 35, which folds back to
    // row 0, column 0.
    int k = index - Shift(g) + g.firstWeekday;
    if (k >= 35) k -= 35;
    if (k < 0) return false;
    *row = k / 7;
    *column = k % 7;
    // Mapping the cell back confirms that both functions agree before the caller uses the result.
    return MonthGridCellIndex(g, *row, *column) == index;
}

MonthHit MonthGridHit(const MonthGrid& g, int x, int y) {
    MonthHit hit;
    // The divisions truncate toward zero: the header row counts as the
    // first week row.
    const int column = g.cellWidth ? (x - 4) / g.cellWidth : 0;
    const int row = g.rowHeight ? (y - 4 - g.headerHeight) / g.rowHeight : 0;
    if (column < 0 || column > 6 || row < 0 || row >= kMonthRows) return hit;
    hit.index = MonthGridCellIndex(g, row, column);
    if (hit.index < 0) return hit;
    // Negative for a point in the header, which therefore reports the number band and the upper
    // place.
    const int yy = y - 4 - g.headerHeight - row * g.rowHeight;
    hit.place = yy > Mid(g) ? 1 : 0;
    hit.onNumber = yy < g.numberHeight;
    return hit;
}

MonthCell MonthGridCell(const MonthGrid& g, int row, int column) {
    MonthCell c;
    c.x = column * g.cellWidth + 4;
    c.y = g.headerHeight + row * g.rowHeight + 4;
    const int mid = Mid(g);
    c.upper = {c.x, c.y + g.numberHeight, c.x + g.cellWidth - 1, c.y + mid};
    // Begins one pixel above the bottom of the upper box, so the two share their dividing line.
    c.lower = {c.x, c.y + mid - 1, c.x + g.cellWidth - 1, c.y + g.rowHeight - 1};
    return c;
}

int32_t ViewFirstOfMonth(int32_t day) {
    int d, m, y;
    DATEFROMJULIAN(day, &d, &m, &y);
    return DATETOJULIAN(1, m, y);
}

MonthViewPlaces MonthViewLayoutOf(int width, int height, int h) {
    MonthViewPlaces p;
    // About two thirds of the width, as a multiple of 7 plus the 6 that MonthGridLayout takes off.
    // A width of 640 gives 426, hence cells of exactly 60.
    const int g = ((width - 1) * 2 / 21) * 7 + 6;
    p.grid = {1, h + 8, g, height - h - 10};
    p.dayList = {g, h + 8, width - g - 1, height - h - 10};
    // The buttons come from the daily view's layout, so a change there moves them here too.
    const DayViewPlaces day = DayViewLayoutOf(width, height, h);
    for (int i = 0; i < 4; ++i) p.buttons[i] = day.buttons[i];
    return p;
}

MonthStep MonthViewDateStep(unsigned command, int32_t shown) {
    switch (command) {
    // The event is not the command received: all four commands here record 1005. Keep the two
    // apart when adding a command.
    case 1000: case 1004: case 1148: case 1154: return {true, PREVMONTH(shown), 1005};
    case 1001: case 1005: case 1147: case 1153: return {true, NEXTMONTH(shown), 1004};
    case 1002: case 1006: case 1156: return {true, PREVYEAR(shown), 1007};
    case 1003: case 1007: case 1155: return {true, NEXTYEAR(shown), 1006};
    default: return {false, shown, 0};
    }
}

}  // namespace timemgr
