// The reports' geometry: box placement as pure functions, the grids of the
// day, week, month, year and task pages on a small and a large paper, the
// task filter with its restrict rules, the task page breaks and the title
// texts.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cvntools.h"
#include "timemgr/print/logic/layout.h"

using namespace timemgr;

namespace {

// Checks the arithmetic behind the report pages without drawing anything: each test passes plain
// numbers, such as areas, text heights and dates, and compares the returned columns, rows and
// rectangles. Dates are day numbers, so the cases are written as offsets from this Monday or made
// with Day(). Job() supplies a job with equal margins, from which the page areas come that the day
// and week grids are then tried on. The remaining tests cover the month, year and task columns,
// the choice and paging of tasks, the title texts and the sizes of each paper class.
constexpr int32_t kMonday = 726467;  // 1 January 1990

int32_t Day(int d, int m, int y) { return DATETOJULIAN(d, m, y); }

TEST(PrintBoxes, EachBoxTakesTheLowestFreeColumnAndTheRunsOverlap) {
    struct Case {
        const char* name;
        std::vector<BoxSpan> spans;
        std::vector<BoxPlace> places;
    };
    // A span ends before its end minute, so 540-600 and 600-660 do not overlap. In the first case
    // the third box starts just as the first ends and takes column 0 again, while all three keep
    // the count 2 because the middle box links them into one run.
    const Case cases[] = {
        {"three in a chain", {{540, 600}, {570, 630}, {600, 660}}, {{0, 2}, {1, 2}, {0, 2}}},
        {"apart", {{540, 600}, {600, 660}}, {{0, 1}, {0, 1}}},
        {"nested", {{540, 720}, {560, 580}, {600, 620}, {570, 610}}, {{0, 3}, {1, 3}, {1, 3}, {2, 3}}},
        {"walk order is not start order", {{600, 660}, {540, 620}}, {{1, 2}, {0, 2}}},
        {"no time and outside the day", {{-1, -1}, {1500, 1600}, {0, 0}}, {{0, 1}, {0, 1}, {0, 1}}},
        // The long box meets three at once only at its start; the later one
        // goes to the column freed below it and the run keeps three.
        {"freed column", {{480, 720}, {480, 540}, {480, 540}, {600, 660}}, {{0, 3}, {1, 3}, {2, 3}, {1, 3}}},
        {"two runs", {{480, 540}, {500, 520}, {600, 660}}, {{0, 2}, {1, 2}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BoxPlace> got = PlaceBoxes(c.spans);
        ASSERT_EQ(got.size(), c.places.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].column, c.places[i].column) << i;
            EXPECT_EQ(got[i].count, c.places[i].count) << i;
        }
        // No two overlapping boxes share any width of the column.
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = i + 1; j < got.size(); ++j) {
                if (!(c.spans[i].start < c.spans[j].end && c.spans[j].start < c.spans[i].end)) continue;
                if (c.spans[i].end <= 0 || c.spans[j].end <= 0) continue;
                // Boxes are compared as fractions of the day column, since their counts may
                // differ: column 1 of 2 covers 0.5 to 1.0.
                const double a0 = double(got[i].column) / got[i].count, a1 = double(got[i].column + 1) / got[i].count;
                const double b0 = double(got[j].column) / got[j].count, b1 = double(got[j].column + 1) / got[j].count;
                EXPECT_TRUE(a1 <= b0 || b1 <= a0) << i << " and " << j;
            }
    }
}

TEST(PrintBoxes, RowsAndRectangles) {
    // From 8:00 by 30 minutes, 10 rows of 20 at (100, 200), width 300.
    struct Case {
        int start, end;
        BoxPlace place;
        int startRow, endRow;
        int32_t left, top, right, bottom;
    };
    // Rows are (time - 480) / 30, cut and then held between 0 and 9. For 540-600 that gives rows 2
    // and 4, so top = 200 + 2 x 20 - 1 = 239 and bottom = 200 + 4 x 20 = 280. The second of two
    // columns starts at 100 + 150 = 250. For 700-1000 the rows are 7 and 17, the latter held at 9.
    const Case cases[] = {
        {540, 600, {0, 1}, 2, 4, 100, 239, 401, 280},
        {540, 600, {1, 2}, 2, 4, 250, 239, 401, 280},
        {420, 450, {0, 1}, 0, 0, 100, 199, 401, 200},   // ends before the from time: flat on row 0
        {900, 960, {0, 1}, 9, 9, 100, 379, 401, 380},   // starts after the last row
        {700, 1000, {0, 1}, 7, 9, 100, 339, 401, 380},  // runs past the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const BoxRects r = BoxRectsOf(c.start, c.end, 480, 30, 10, 200, 100, 300, 20, c.place, 8);
        EXPECT_EQ(r.startRow, c.startRow);
        EXPECT_EQ(r.endRow, c.endRow);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
    }
    // The last argument, 8, sets the insets: the side lines lie half of it inside the box at 104
    // and 396, and the fill lies the whole of it inside, from 108 with width 300 - 16 = 284. The
    // text starts another 4 in, at 112.
    const BoxRects r = BoxRectsOf(540, 600, 480, 30, 10, 200, 100, 300, 20, {0, 1}, 8);
    EXPECT_EQ(r.sideLeft, 104);
    EXPECT_EQ(r.sideRight, 396);
    EXPECT_EQ(r.fillLeft, 108);
    EXPECT_EQ(r.fillWidth, 284);
    EXPECT_EQ(r.fillHeight, 39);
    EXPECT_EQ(r.textLeft, 112);
    EXPECT_EQ(r.textRight, 392);
    EXPECT_EQ(r.textTop, 240);
    EXPECT_EQ(r.textBottom, 260);
}

PrintJob Job(int paper, bool landscape) {
    PrintJob j;
    j.paper = static_cast<uint16_t>(paper);
    j.landscape = landscape;
    j.topMargin = j.bottomMargin = j.leftMargin = j.rightMargin = 720;
    // The page size follows from the paper and orientation, so both must be set before this call.
    PrintSetPageSize(&j);
    return j;
}

TEST(PrintGrids, DayAndWeekOnASmallAndALargePaper) {
    // 'Pocket' (4592 x 6803) and A3 (16838 x 23812) at 300 dpi, margins half an inch.
    const PageArea small = PrintPageAreaOf(Job(6, false), 300, 300);
    // Half an inch is 720 x 300 / 1440 = 150 dots. The right edge is 4592 x 300 / 1440 = 956 less
    // 150, which is 806.
    EXPECT_EQ(small.left, 150);
    EXPECT_EQ(small.right, 806);
    EXPECT_EQ(small.top, 150);
    EXPECT_EQ(small.bottom, 1267);
    const PageArea large = PrintPageAreaOf(Job(7, true), 300, 300);
    EXPECT_EQ(large.right, 4810);
    EXPECT_EQ(large.bottom, 3357);

    struct Case {
        PageArea a;
        int32_t y, legend;
        bool notes;
        int pct;
        int32_t h, tw, sp;
        int32_t rows, timeWidth, gridLeft, gridWidth, notesLines, weekDay;
    };
    // The area below y and above the legend is shared between rows and notes, and both counts are
    // cut to whole lines. In the last case 3357 - 400 - 120 = 2837 dots are free; 70% of that is
    // 1986, giving 47 rows of 42, and the remaining 863 dots hold 20 lines of notes.
    const Case cases[] = {
        // Small page, 25% notes: rows area MulDiv(1267-300-0, 75, 100) = 725.
        {small, 300, 0, true, 25, 25, 80, 6, 29, 86, 236, 570, 9, 81},
        // Notes off: the whole area.
        {small, 300, 40, false, 25, 25, 80, 6, 37, 86, 236, 570, 0, 81},
        // 100%: no time column on the day page, the notes fill the area.
        {small, 300, 0, true, 100, 25, 80, 6, 0, 0, 150, 656, 38, 81},
        // Large landscape page with a legend.
        {large, 400, 120, true, 30, 42, 170, 10, 47, 180, 330, 4480, 20, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        TimeGridInput in{c.a.left, c.a.right, c.y, c.a.bottom, c.legend, c.notes, c.pct, c.h, c.tw, c.sp};
        const TimeGrid d = DayGridOf(in);
        EXPECT_EQ(d.rows, c.rows);
        EXPECT_EQ(d.timeWidth, c.timeWidth);
        EXPECT_EQ(d.gridLeft, c.gridLeft);
        EXPECT_EQ(d.gridWidth, c.gridWidth);
        EXPECT_EQ(d.gridHeight, c.rows * c.h);
        EXPECT_EQ(d.notesLines, c.notesLines);
        // The week grid gets the same input. At 100% notes it has no rows either, but unlike the
        // day grid it still starts after the time column, at 150 + 80 + 6 = 236, and a day is 570
        // / 7 = 81 wide.
        const TimeGrid w = WeekGridOf(in);
        EXPECT_EQ(w.rows, c.rows);
        EXPECT_EQ(w.gridLeft, c.a.left + c.tw + c.sp);  // the day columns keep their place
        EXPECT_EQ(w.dayWidth, c.weekDay);
    }
    // WorkWeekStart 1 and a Sunday from date: the following Monday.
    EXPECT_EQ(WeekPageStart(kMonday + 6, 1), kMonday + 7);
    // A Thursday goes back to the Monday of its week; with the week starting at 0 it goes back to
    // the Sunday before. So a Sunday moves forward only where it lies outside the working week
    // that has just ended.
    EXPECT_EQ(WeekPageStart(kMonday + 3, 1), kMonday);
    EXPECT_EQ(WeekPageStart(kMonday + 3, 0), kMonday - 1);
}

TEST(PrintGrids, MonthYearAndTaskColumns) {
    // February 2009 starts on a Sunday: with WeekStart 0 it fills four rows.
    const int32_t feb = Day(1, 2, 2009);
    MonthGrid m = MonthGridOf(700, 100, 1300, 100, feb, 0);
    EXPECT_EQ(m.dayWidth, 100);
    // The height is divided by six rows even though this month needs four: (1300 - 100 - 100) / 6
    // = 183. Cells therefore keep their height from month to month.
    EXPECT_EQ(m.cellHeight, 183);
    EXPECT_EQ(m.firstColumn, 0);
    EXPECT_EQ(m.days, 28);
    int32_t x, y;
    MonthCell(m, 50, 100, 28, &x, &y);
    // The 28th has index 27 from column 0, hence 27 % 7 = 6 and 27 / 7 = 3.
    EXPECT_EQ(x, 50 + 6 * 100);
    EXPECT_EQ(y, 100 + 3 * 183);
    // A 31-day month that starts in the last column uses all six rows.
    const int32_t mar2009 = Day(1, 3, 2009);  // a Sunday
    m = MonthGridOf(700, 100, 1300, 0, mar2009, 1);
    EXPECT_EQ(m.firstColumn, 6);
    MonthCell(m, 0, 0, 31, &x, &y);
    // With the first in column 6, the 31st has index 6 + 30 = 36, which falls in row 5, the last
    // of the six.
    EXPECT_EQ(y, 5 * m.cellHeight);

    const YearGrid yg = YearGridOf(4480, 300, 400, 3357);
    EXPECT_EQ(yg.halfQuarter, 105);
    EXPECT_EQ(yg.dayWidth, 112);
    EXPECT_EQ(YearFirstColumn(feb, 1), 6);
    EXPECT_EQ(YearFirstColumn(feb, 0), 0);

    const TaskColumns t = TaskColumnsOf(150, 4480, 30, 40, 20, 50);
    EXPECT_EQ(t.priority, 60);
    EXPECT_EQ(t.done, 80);
    // The left half of the width, 2240, carries the priority, done and text columns; the day
    // columns share the other half.
    EXPECT_EQ(t.text, 2240 - 60 - 80 - 20);
    EXPECT_EQ(t.day, 53);
    // A day column is the measured number width plus 3, here 53, and 2240 / 53 gives 42 whole
    // columns. On the small page 328 / 28 gives 11.
    EXPECT_EQ(t.days, 42);
    EXPECT_EQ(t.gridLeft, 150 + 2240);
    const TaskColumns ts = TaskColumnsOf(150, 656, 15, 20, 10, 25);
    EXPECT_EQ(ts.days, 11);
    EXPECT_EQ(ts.gridLeft, 150 + 328);
}

TEST(PrintTasks, FilterWithItsRestrictRules) {
    PrefRecord p;
    std::memset(&p, 0, sizeof p);
    p.TaskViewIncomplete = 1;
    const int32_t from = kMonday + 100;
    struct Case {
        const char* name;
        int16_t old, newer, cancelled, complete, incomplete;
        uint16_t flags;
        int32_t due, commence;
        bool printed;
    };
    // Both cuts exclude their own limit: with 14 days a task due at from - 14 is dropped and one
    // due at from - 13 stays; with 7 days a commencement at from + 7 is dropped and one at from +
    // 6 stays. The flag 0x08 marks a cancelled task and 0x40 a complete one.
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 1, 0, from, from, true},
        {"old cut at exactly fourteen days", 1, 0, 0, 0, 1, 0, from - 14, 0, false},
        {"a day later printed", 1, 0, 0, 0, 1, 0, from - 13, 0, true},
        {"new cut", 0, 1, 0, 0, 1, 0, from + 30, from + 7, false},
        {"new kept", 0, 1, 0, 0, 1, 0, from + 30, from + 6, true},
        {"cancelled hidden", 0, 0, 0, 0, 1, 0x08, from, from, false},
        {"cancelled shown", 0, 0, 1, 0, 1, 0x08, from, from, true},
        {"complete hidden", 0, 0, 0, 0, 1, 0x40, from, from, false},
        {"complete shown", 0, 0, 0, 1, 1, 0x40, from, from, true},
        {"incomplete hidden", 0, 0, 0, 1, 0, 0, from, from, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the restrict and view settings are written again for each case, so none carries over
        // from the case before.
        p.TaskRestrictOld = c.old;
        p.TaskOldDays = 14;
        p.TaskRestrictNew = c.newer;
        p.TaskNewDays = 7;
        p.TaskViewCancelled = c.cancelled;
        p.TaskViewComplete = c.complete;
        p.TaskViewIncomplete = c.incomplete;
        EXPECT_EQ(TaskPrinted({c.flags, c.due, c.commence}, p, from), c.printed);
    }
}

TEST(PrintTasks, PageBreaksAndBars) {
    struct Case {
        std::vector<int> lines;
        int32_t available;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {{}, 100, {}},
        {{1, 1, 1}, 30, {0, 0, 0}},
        {{1, 1, 1, 1}, 30, {0, 0, 0, 1}},
        {{2, 2, 1}, 40, {0, 0, 1}},
        {{5, 1, 1}, 30, {0, 1, 1}},   // taller than a page: drawn past, the next starts anew
        {{1, 3, 1}, 30, {0, 1, 2}},    // a full page starts the next task anew
    };
    for (const Case& c : cases) EXPECT_EQ(TaskPages(c.lines, 10, c.available), c.pages);
    EXPECT_EQ(TextLineCount(""), 1);
    // The text after the last line break counts as a line even when it is blank, so this gives 3.
    // An empty text still takes one line.
    EXPECT_EQ(TextLineCount("a\nb\n"), 3);

    const int32_t from = kMonday + 10;
    int a = -1, b = -1;
    EXPECT_TRUE(TaskBarColumns(0, from + 2, from, 20, &a, &b));  // no commencement: from the first column
    // Column 0 is the day before the from date, so a day stands in column day - from + 1: due at
    // from + 2 ends in column 3.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);
    EXPECT_TRUE(TaskBarColumns(from + 5, from + 100, from, 20, &a, &b));
    EXPECT_EQ(a, 6);
    // The due date lies at column 101 and is held at the last column, 19.
    EXPECT_EQ(b, 19);
    EXPECT_FALSE(TaskBarColumns(from - 9, from - 2, from, 20, &a, &b));
    // Commencing at from + 19 would be column 20, just past the 20 columns, so there is no bar.
    // The case before ends at column -1 and has none either.
    EXPECT_FALSE(TaskBarColumns(from + 19, from + 30, from, 20, &a, &b));
}

TEST(PrintTitles, DayWeekMonthAndTaskTexts) {
    const int32_t d = Day(3, 1, 1990);  // a Wednesday
    EXPECT_EQ(DayTitleText(d, false, 1, false), "Wednesday January 3, 1990");
    // The number in brackets is the week of the year, counted here with weeks that start on day 1,
    // Monday.
    EXPECT_EQ(DayTitleText(d, true, 1, false), "Wednesday January 3, 1990 [1]");
    EXPECT_EQ(DayTitleText(d, false, 1, true), "Wed Jan 3, 1990");
    EXPECT_EQ(WeekDayHeadingText(d, false), "Wednesday 3");
    EXPECT_EQ(WeekDayHeadingText(d, true), "Wed 3");

    struct Week {
        int32_t first;
        bool numbers, shortForm;
        const char* text;
    };
    // A page crossing a month names both months, and one crossing a year names both years. 28
    // January 1990 is a Sunday, so with weeks from Monday it closes week 4 and the days after it
    // lie in week 5, hence [4-5].
    const Week weeks[] = {
        {Day(8, 1, 1990), false, false, "January 1990"},
        {Day(8, 1, 1990), true, false, "January 1990 [2]"},
        {Day(28, 1, 1990), false, false, "January/February 1990"},
        {Day(28, 1, 1990), false, true, "Jan/Feb 90"},
        {Day(28, 1, 1990), true, true, "Jan/Feb 90 [4-5]"},
        {Day(29, 12, 2008), false, false, "December/January 2008/2009"},
        {Day(29, 12, 2008), false, true, "Dec/Jan 08/09"},
    };
    for (const Week& w : weeks) EXPECT_EQ(WeekTitleText(w.first, w.numbers, 1, w.shortForm), w.text);

    EXPECT_EQ(MonthTitleText(Day(15, 1, 1990), false, 1), "January 1990");
    // Any day of the month will do: the 15th still yields the weeks of the 1st and the 31st, 1 and
    // 5.
    EXPECT_EQ(MonthTitleText(Day(15, 1, 1990), true, 1), "January 1990 [1-5]");
    // The first and last months are named and the ones between are left out, here February.
    EXPECT_EQ(TaskRangeText(Day(30, 1, 2009), Day(5, 3, 2009)), "January/March 2009");
    EXPECT_EQ(TaskRangeText(Day(3, 1, 2009), Day(5, 1, 2009)), "January 2009");
    EXPECT_EQ(TaskRangeText(Day(30, 12, 2008), Day(5, 1, 2009)), "December/January 2008/2009");

    // Class 0 is the smallest paper: its legend has two columns against four in class 2, and its
    // year page uses short month names.
    EXPECT_EQ(SizesOfClass(0).legendColumns, 2);
    EXPECT_EQ(SizesOfClass(2).legendColumns, 4);
    EXPECT_EQ(SizesOfClass(1).weekHoliday, 8);
    EXPECT_TRUE(SizesOfClass(0).yearShortNames);
}

}  // namespace
