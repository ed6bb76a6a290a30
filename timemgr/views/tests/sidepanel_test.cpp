// The side panel's rules: the small calendar's measures, first column and
// clicks, and the legend's layout, scrolling and rows under a point.
#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "timemgr/views/logic/sidepanel.h"

using namespace timemgr;

TEST(SmallCalendar, MeasuresGrowByAColumnWithWeekNumbers) {
    const MonthGrid g = MonthGridOf(13, 6, false, 0);
    EXPECT_EQ(g.headerHeight, 18);
    EXPECT_EQ(g.rowHeight, 13);
    EXPECT_EQ(g.columnWidth, 21);
    EXPECT_EQ(g.width, 152);
    EXPECT_EQ(g.height, 6 * 13 + 18 + 13 + 6);
    const MonthGrid w = MonthGridOf(13, 6, true, 0);
    EXPECT_EQ(w.width, 152 + 21);
    EXPECT_EQ(MonthGridCellX(w, 0), MonthGridCellX(g, 0) + 21);
    // Monday first: a month beginning on a Sunday starts in the last column.
    EXPECT_EQ(MonthGridFirstColumn(MonthGridOf(13, 6, false, 1), 0), 6);
    EXPECT_EQ(MonthGridFirstColumn(g, 0), 0);
    EXPECT_EQ(MonthGridToolsWeekStart(0), 6);
    EXPECT_EQ(MonthGridToolsWeekStart(1), 0);
}

TEST(SmallCalendar, ClicksPickTheDayPaintedThereOrKeepTheDate) {
    const MonthGrid g = MonthGridOf(13, 6, false, 0);  // cells 21 wide from x 3, rows from y 33
    const int32_t d = DATETOJULIAN(15, 4, 1990);       // April 1990 begins on a Sunday, 30 days
    ASSERT_EQ(MonthGridRowY(g, 0), 33);
    struct {
        int x, y;
        int32_t date;
    } cases[] = {
        {24, 85, DATETOJULIAN(30, 4, 1990)},  // row 4, column 1: the 30th
        {45, 85, d},                          // the empty cell after it
        {10, 10, d},                          // header
        {10, 32, d},                          // weekday row, its last line
        {3, 33, DATETOJULIAN(1, 4, 1990)},
        {2, 40, d},                           // left of the first column
        {146, 33, DATETOJULIAN(7, 4, 1990)},
        {149, 45, DATETOJULIAN(7, 4, 1990)},  // the last pixel of the 7th
        {149, 46, DATETOJULIAN(14, 4, 1990)}, // the row below begins there
        {150, 33, d},                         // right of the last column
    };
    for (auto c : cases) EXPECT_EQ(MonthGridHit(g, g.width, d, c.x, c.y), c.date) << c.x << "," << c.y;
    // Every pixel of each day's painted cell picks that day.
    for (int k = 0; k < 30; ++k) {
        const int column = k % 7, row = k / 7;
        const int left = MonthGridCellX(g, column), right = MonthGridCellX(g, column + 1) - 1;
        const int top = MonthGridRowY(g, row), bottom = MonthGridRowY(g, row + 1) - 1;
        for (int x : {left, right})
            for (int y : {top, bottom}) EXPECT_EQ(MonthGridHit(g, g.width, d, x, y), d - 14 + k) << k << " " << x << "," << y;
    }
}

TEST(SmallCalendar, TheTitleNamesTheShownMonth) {
    EXPECT_EQ(MonthGridTitle(DATETOJULIAN(28, 12, 2026)), "December, 2026");
    EXPECT_EQ(MonthGridTitle(DATETOJULIAN(1, 1, 1990)), "January, 1990");
    EXPECT_EQ(MonthGridTitle(DATETOJULIAN(30, 4, 1990)), "April, 1990");
}

TEST(Legend, LayoutScrollingAndRows) {
    const LegendLayout all = LegendLayoutOf(13, 18 + 6 + 16 * 17, 16, 3);
    EXPECT_EQ(all.titleHeight, 18);
    EXPECT_EQ(all.visibleRows, 16);
    EXPECT_FALSE(all.scrollBar);
    EXPECT_EQ(all.firstRow, 0);
    LegendLayout ten = LegendLayoutOf(13, 18 + 6 + 10 * 17, 16, 9);
    EXPECT_TRUE(ten.scrollBar);
    EXPECT_EQ(ten.scrollMax, 6);
    EXPECT_EQ(ten.firstRow, 6);  // limited to the new maximum
    ten.firstRow = 4;
    EXPECT_EQ(LegendScrolled(ten, 16, LegendScroll::kPageDown), 6);
    EXPECT_EQ(LegendScrolled(ten, 16, LegendScroll::kPageUp), 0);
    EXPECT_EQ(LegendScrolled(ten, 16, LegendScroll::kLineDown), 5);
    EXPECT_EQ(LegendScrolled(ten, 16, LegendScroll::kLineUp), 3);
    EXPECT_EQ(LegendScrolled(ten, 16, LegendScroll::kOther), 4);
    EXPECT_EQ(LegendRowAt(ten, 16, 18), 4);
    EXPECT_EQ(LegendRowAt(ten, 16, 18 + 17 * 11 + 1), 15);
    EXPECT_EQ(LegendRowAt(ten, 16, 18 + 17 * 12 + 1), -1);
    const LegendLayout shortOne = LegendLayoutOf(13, 24, 16, 0);
    EXPECT_EQ(shortOne.visibleRows, 0);
    EXPECT_FALSE(shortOne.scrollBar);
}
