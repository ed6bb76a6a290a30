// The yearly and monthly grids' and views' rules: the span's first date
// and title, which day each cell holds for several months and week starts
// (a sixth week folded into the first row), what points hit, the views'
// year and month steps and month choice, and the priority control's steps.
#include <gtest/gtest.h>

#include <string>

#include "platform/cvntools.h"
#include "timemgr/views/logic/monthgrid.h"
#include "timemgr/views/logic/yeargrid.h"

using namespace timemgr;

namespace {

int32_t D(int d, int m, int y) { return DATETOJULIAN(d, m, y); }
// Every letter 6 pixels wide.
int Measure(const std::string& s) { return static_cast<int>(s.size()) * 6; }

}  // namespace

TEST(YearGrid, TheSpanStartsAtTheFirstMonthAndTitlesTheYearsItTouches) {
    struct {
        int32_t shown;
        int firstMonth;
        int32_t first;
        const char* title;
    } cases[] = {
        {D(15, 2, 1997), 3, D(1, 4, 1996), "1996/1997"},
        {D(1, 4, 1997), 3, D(1, 4, 1997), "1997/1998"},
        {D(31, 3, 1997), 3, D(1, 4, 1996), "1996/1997"},
        {D(31, 12, 1997), 0, D(1, 1, 1997), "1997"},
        {D(1, 1, 1997), 11, D(1, 12, 1996), "1996/1997"},
        {D(1, 12, 1997), 11, D(1, 12, 1997), "1997/1998"},
    };
    for (auto c : cases) {
        EXPECT_EQ(YearViewFirstDate(c.shown, c.firstMonth), c.first) << c.title;
        EXPECT_EQ(YearViewTitle(c.shown, c.firstMonth), c.title);
    }
}

TEST(YearGrid, RowsRunFromTheFirstMonthAndCellsHoldTheirMonthsDays) {
    YearGrid g;
    g.firstDate = D(1, 4, 1996);
    g.firstMonth = 3;  // April
    g.weekStart = 0;
    YearGridLayout(g, Measure, 12, 6 + 18 + 37 * 10, 8 + 14 + 12 * 20);
    // April 1996 begins on a Monday: column 1 with Sunday first.
    EXPECT_EQ(YearGridRowMonth(g, 0).month, 4);
    EXPECT_EQ(YearGridRowMonth(g, 9).month, 1);
    EXPECT_EQ(YearGridRowMonth(g, 9).year, 1997);
    EXPECT_EQ(YearGridCellDay(g, 0, 0), 0);
    EXPECT_EQ(YearGridCellDay(g, 0, 1), 1);
    EXPECT_EQ(YearGridCellDay(g, 0, 30), 30);
    EXPECT_EQ(YearGridCellDay(g, 0, 31), 0);
    // February 1997 (row 10) starts on a Saturday and has 28 day cells.
    int days = 0;
    for (int c = 0; c < kYearColumns; ++c) days += YearGridCellDay(g, 10, c) ? 1 : 0;
    EXPECT_EQ(days, 28);
    EXPECT_EQ(YearGridCellDay(g, 10, 6), 1);
    // Indexes keep counting across the year end; a week start of Monday
    // moves every month one column left.
    int row = 0, column = 0;
    ASSERT_TRUE(YearGridCellOfIndex(g, D(1, 2, 1997) - D(1, 4, 1996), &row, &column));
    EXPECT_EQ(row, 10);
    EXPECT_EQ(column, 6);
    EXPECT_FALSE(YearGridCellOfIndex(g, D(1, 4, 1997) - D(1, 4, 1996), &row, &column));
    g.weekStart = 1;
    EXPECT_EQ(YearGridCellDay(g, 0, 0), 1);
    EXPECT_EQ(YearGridColumnWeekday(g, 0), 1);
    EXPECT_EQ(YearGridColumnWeekday(g, 36), 2);
}

TEST(YearGrid, ThePointsHitDaysHalvesAndMonthNames) {
    YearGrid g;
    g.firstDate = D(1, 1, 1997);
    YearGridLayout(g, Measure, 12, 6 + 23 + 37 * 10, 8 + 14 + 12 * 20);
    ASSERT_EQ(g.cellWidth, 10);
    ASSERT_EQ(g.rowHeight, 20);
    ASSERT_EQ(g.monthColumnWidth, 23);  // the pixels left over
    EXPECT_EQ(g.nameLength, 3);
    // 1 January 1997 is a Wednesday: column 3.
    const YearCell c = YearGridCell(g, 0, 3);
    YearHit h = YearGridHit(g, c.x + 2, c.t + 2);
    EXPECT_EQ(h.index, 0);
    EXPECT_EQ(h.half, 0);
    EXPECT_EQ(h.monthRow, -1);
    h = YearGridHit(g, c.x + 2, c.t + 15);
    EXPECT_EQ(h.half, 1);
    EXPECT_EQ(YearGridHit(g, YearGridCell(g, 1, 6).x + 1, YearGridCell(g, 1, 6).t + 1).index, 31);  // 1 February
    EXPECT_EQ(YearGridHit(g, YearGridCell(g, 0, 0).x + 1, c.t + 1).index, -1);  // outside cell
    // The month names; a point just left of column 0 is on no day.
    h = YearGridHit(g, 10, YearGridCell(g, 11, 0).t + 3);
    EXPECT_EQ(h.monthRow, 11);
    EXPECT_EQ(h.index, -1);
    EXPECT_EQ(YearGridHit(g, 10, 5).monthRow, -1);  // the header
    // Narrow windows shorten the month names to two and one letters.
    YearGridLayout(g, Measure, 12, 319, 300);
    EXPECT_EQ(g.cellWidth, 8);
    EXPECT_EQ(g.nameLength, 2);
    YearGridLayout(g, Measure, 12, 312, 300);
    EXPECT_EQ(g.monthColumnWidth, 10);
    EXPECT_EQ(g.nameLength, 1);
    YearGridLayout(g, Measure, 12, 3, 3);
    EXPECT_GE(g.cellWidth, 0);
    EXPECT_GE(g.rowHeight, 0);
}

TEST(YearGrid, YearStepsAndMonthChoices) {
    const int32_t today = D(10, 6, 2026);
    EXPECT_EQ(YearViewYearStep(D(15, 2, 1997), -1, today), D(15, 2, 1996));
    EXPECT_EQ(YearViewYearStep(D(15, 2, 1997), 1, today), D(15, 2, 1998));
    EXPECT_EQ(YearViewYearStep(0, -1, today), D(10, 6, 2025));
    // Row 11 from April: March of the next year, keeping the day.
    EXPECT_EQ(YearViewMonthChoice(D(15, 2, 1997), D(1, 4, 1996), 11), D(15, 3, 1997));
    EXPECT_EQ(YearViewMonthChoice(D(15, 2, 1997), D(1, 4, 1996), 0), D(15, 4, 1996));
    // A day the month lacks gives its last day.
    EXPECT_EQ(YearViewMonthChoice(D(31, 1, 1997), D(1, 1, 1997), 3), D(30, 4, 1997));
    EXPECT_EQ(YearViewMonthChoice(D(31, 1, 1997), D(1, 1, 1997), 1), D(28, 2, 1997));
    const YearViewPlaces p = YearViewLayoutOf(400, 300, 16);
    EXPECT_EQ(p.grid, (Place{1, 24, 397, 274}));
    EXPECT_EQ(p.back, (Place{4, 4, 19, 19}));
    EXPECT_EQ(p.forward, (Place{377, 4, 19, 19}));
}

TEST(MonthGrid, EachDayStandsInItsCellForSeveralMonthsAndWeekStarts) {
    // Each row lists the day numbers (index + 1) of the five week rows,
    // 0 for a cell without a day.
    struct {
        int month, year, weekStart;
        int cells[5][7];
    } cases[] = {
        // August 1998: 31 days from a Saturday; days 30 and 31 fold into row 0.
        {8, 1998, 0, {{30, 31, 0, 0, 0, 0, 1}, {2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15},
                      {16, 17, 18, 19, 20, 21, 22}, {23, 24, 25, 26, 27, 28, 29}}},
        // The same month with Monday first: the 1st in column 5, the 31st folds.
        {8, 1998, 1, {{31, 0, 0, 0, 0, 1, 2}, {3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16},
                      {17, 18, 19, 20, 21, 22, 23}, {24, 25, 26, 27, 28, 29, 30}}},
        // February 2015: 28 days from a Sunday fill four rows exactly.
        {2, 2015, 0, {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}, {15, 16, 17, 18, 19, 20, 21},
                      {22, 23, 24, 25, 26, 27, 28}, {0, 0, 0, 0, 0, 0, 0}}},
        // January 1997 from a Wednesday, week start Saturday.
        {1, 1997, 6, {{0, 0, 0, 0, 1, 2, 3}, {4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17},
                      {18, 19, 20, 21, 22, 23, 24}, {25, 26, 27, 28, 29, 30, 31}}},
    };
    for (const auto& c : cases) {
        MonthGrid g;
        g.weekStart = c.weekStart;
        g.firstWeekday = SundayWeekday(D(1, c.month, c.year));
        g.daySpan = DAYSINMONTH(c.month, c.year);
        for (int r = 0; r < kMonthRows; ++r)
            for (int col = 0; col < 7; ++col) {
                EXPECT_EQ(MonthGridCellIndex(g, r, col) + 1, c.cells[r][col])
                    << c.month << "/" << c.year << " row " << r << " column " << col;
                const int index = c.cells[r][col] - 1;
                int rr = -1, cc = -1;
                if (index >= 0) {
                    EXPECT_TRUE(MonthGridCellOfIndex(g, index, &rr, &cc));
                    EXPECT_EQ(rr * 7 + cc, r * 7 + col) << index;
                }
            }
    }
}

TEST(MonthGrid, PointsHitPlacesNumbersAndTheHeaderCountsAsTheFirstRow) {
    MonthGrid g;
    g.firstWeekday = SundayWeekday(D(1, 8, 1998));
    g.daySpan = 31;
    MonthGridLayout(g, Measure, 12, 6 + 7 * 60, 8 + 14 + 5 * 50);
    ASSERT_EQ(g.cellWidth, 60);
    ASSERT_EQ(g.rowHeight, 50);
    EXPECT_EQ(g.dayNameLetters, 3);  // "Wednesday" is 54 wide, 52 fit
    const MonthCell c = MonthGridCell(g, 1, 2);  // Tuesday 4 August
    EXPECT_EQ(MonthGridHit(g, c.x + 5, c.y + 20).index, 3);
    EXPECT_EQ(MonthGridHit(g, c.x + 5, c.y + 20).place, 0);
    EXPECT_EQ(MonthGridHit(g, c.x + 5, c.y + 40).place, 1);
    EXPECT_TRUE(MonthGridHit(g, c.x + 5, c.y + 3).onNumber);
    EXPECT_EQ(c.upper, (MonthBox{c.x, c.y + 14, c.x + 59, c.y + 32}));
    EXPECT_EQ(c.lower, (MonthBox{c.x, c.y + 31, c.x + 59, c.y + 49}));
    // The header row lies over column 6's first-row day, the 1st.
    EXPECT_EQ(MonthGridHit(g, MonthGridCell(g, 0, 6).x + 3, 6).index, 0);
    EXPECT_EQ(MonthGridHit(g, MonthGridCell(g, 0, 3).x + 3, 30).index, -1);  // outside the month
    EXPECT_EQ(MonthGridHit(g, 6 + 7 * 60 + 2, 30).index, -1);                 // beyond column 6
    MonthGridLayout(g, Measure, 12, 6 + 7 * 21, 300);
    EXPECT_EQ(g.dayNameLetters, 2);
    MonthGridLayout(g, Measure, 12, 6 + 7 * 20, 300);  // "Sa" must be narrower than the room
    EXPECT_EQ(g.dayNameLetters, 1);
    MonthGridLayout(g, Measure, 12, 6 + 7 * 10, 300);
    EXPECT_EQ(g.dayNameLetters, 1);
    EXPECT_EQ(MonthPlaceOf(719), 0);
    EXPECT_EQ(MonthPlaceOf(720), 1);
}

TEST(MonthGrid, TheViewsStepsAndPlaces) {
    const int32_t shown = D(31, 1, 1997);
    struct {
        unsigned command;
        int32_t after;
        uint32_t event;
    } cases[] = {
        {1001, D(28, 2, 1997), 1004}, {1005, D(28, 2, 1997), 1004}, {1147, D(28, 2, 1997), 1004},
        {1153, D(28, 2, 1997), 1004}, {1000, D(31, 12, 1996), 1005}, {1004, D(31, 12, 1996), 1005},
        {1148, D(31, 12, 1996), 1005}, {1154, D(31, 12, 1996), 1005}, {1002, D(31, 1, 1996), 1007},
        {1006, D(31, 1, 1996), 1007}, {1156, D(31, 1, 1996), 1007}, {1003, D(31, 1, 1998), 1006},
        {1007, D(31, 1, 1998), 1006}, {1155, D(31, 1, 1998), 1006},
    };
    for (auto c : cases) {
        const MonthStep s = MonthViewDateStep(c.command, shown);
        EXPECT_TRUE(s.handled) << c.command;
        EXPECT_EQ(s.shown, c.after) << c.command;
        EXPECT_EQ(s.event, c.event) << c.command;
    }
    EXPECT_FALSE(MonthViewDateStep(1151, shown).handled);  // NextWeek is a day step
    EXPECT_EQ(ViewFirstOfMonth(shown), D(1, 1, 1997));
    const MonthViewPlaces p = MonthViewLayoutOf(640, 400, 16);
    EXPECT_EQ(p.grid, (Place{1, 24, 426, 374}));  // (639 * 2 / 21) * 7 + 6
    EXPECT_EQ(p.dayList, (Place{426, 24, 213, 374}));
    EXPECT_EQ(p.buttons[3], (Place{617, 4, 19, 19}));
}

