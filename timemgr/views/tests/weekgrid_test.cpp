// The day and week planner grid's rules: layout with its remainders, time
// at y, day at x, header hits, the grid's bounds, scrolling, the overlap
// placement, the marks and dragged entries.
#include <gtest/gtest.h>

#include <vector>

#include "timemgr/views/logic/weekgrid.h"

using namespace timemgr;

namespace {

// "12:00" 30 x 12 pixels, a scroll bar 16 wide: rows 14 high, the header
// 16, the time column 44 (+ the remainder), 25 rows on 400 pixels.
WeekGrid Laid(int width = 603, int height = 400, int columns = 7, int interval = 30, int first = 480) {
    WeekGrid g;
    g.clientWidth = width;
    g.clientHeight = height;
    g.columns = columns;
    g.interval = interval;
    g.firstTime = first;
    WeekGridLayout(g, 30, 12, 16);
    return g;
}

int Sum(const WeekGrid& g) {
    return g.columns * g.columnWidth + (g.columns - 1) * kColumnGap + 8 + g.timeColumnWidth + g.scrollBarWidth;
}

}  // namespace

TEST(WeekGrid, LayoutGivesTheRemainderToTheTimeColumn) {
    struct Case {
        int width, height, columns, interval, first;
        int rows, columnWidth, timeColumn, scrollBar, firstAfter;
    } cases[] = {
        {603, 400, 7, 30, 480, 25, 70, 47, 16, 480},   // 3 pixels left over
        {600, 400, 7, 30, 480, 25, 70, 44, 16, 480},
        {600, 400, 1, 30, 700, 25, 532, 44, 16, 690},  // the rows end at midnight
        {603, 400, 7, 60, 480, 24, 72, 49, 0, 0},      // the whole day fits: no scroll bar, 24 rows
        {603, 600, 7, 50, 480, 29, 72, 49, 0, 0},      // 28 rows leave 40 minutes: one more
        {603, 400, 14, 30, 480, 25, 31, 54, 16, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " columns " << c.columns << " interval "
                                        << c.interval);
        WeekGrid g = Laid(c.width, c.height, c.columns, c.interval, c.first);
        EXPECT_EQ(g.rowHeight, 14);
        EXPECT_EQ(g.headerHeight, 16);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.columnWidth, c.columnWidth);
        EXPECT_EQ(g.timeColumnWidth, c.timeColumn);
        EXPECT_EQ(g.scrollBarWidth, c.scrollBar);
        EXPECT_EQ(g.firstTime, c.firstAfter);
        EXPECT_EQ(Sum(g), c.width);
        EXPECT_EQ(WeekGridScrolls(g), c.scrollBar != 0);
    }
    // Too small for a row or a column: nothing negative.
    WeekGrid tiny = Laid(20, 10);
    EXPECT_EQ(tiny.rows, 0);
    EXPECT_EQ(tiny.columnWidth, 0);
    WeekGrid none = Laid(603, 400, 0);
    EXPECT_EQ(none.columnWidth, 0);
}

TEST(WeekGrid, ANewIntervalRoundsAndClampsTheFirstTime) {
    WeekGrid g = Laid();
    g.interval = 45;
    WeekGridLayout(g, 30, 12, 16);
    WeekGridRoundFirstTime(g);
    EXPECT_EQ(g.firstTime, 1440 - 25 * 45);
    g.interval = 0;
    WeekGridRoundFirstTime(g);
    EXPECT_EQ(g.firstTime, 0);
}

TEST(WeekGrid, TimeAtYDayAtXAndHeaderHits) {
    WeekGrid g = Laid();  // grid from y 21, rows 15 apart; columns from x 51, 77 apart
    struct {
        int y, time;
    } times[] = {{21, 480}, {20, 480}, {34, 480}, {35, 510}, {0, 450}, {-5, 480}, {10000, 1230}};
    for (auto t : times) EXPECT_EQ(WeekGridTimeAt(g, t.y), t.time) << "y " << t.y;
    // Every row shown reads its own time down to the last (rows 15 apart).
    ASSERT_EQ(WeekGridVisibleRows(g), 25);
    for (int row = 0; row < 25; ++row)
        for (int y : {21 + row * 15, 21 + row * 15 + 13}) EXPECT_EQ(WeekGridTimeAt(g, y), 480 + 30 * row) << "y " << y;
    WeekGrid late = g;
    late.firstTime = 1400;  // past midnight reads as the last row
    EXPECT_EQ(WeekGridTimeAt(late, 10000), 1410);
    WeekGrid flat = g;
    flat.rowHeight = 0;
    EXPECT_EQ(WeekGridTimeAt(flat, 100), 0);

    struct {
        int x, day;
    } days[] = {{0, 0}, {50, 0}, {51, 0}, {127, 0}, {128, 1}, {5000, 6}};
    for (auto d : days) EXPECT_EQ(WeekGridDayAt(g, d.x), d.day) << "x " << d.x;

    struct {
        int x, y, day;
    } hits[] = {{51, 4, 0}, {51, 3, -1}, {51, 20, 0}, {51, 21, -1}, {50, 10, -1}, {128, 10, 1}, {590, 12, 6}};
    for (auto h : hits) EXPECT_EQ(WeekGridHeaderHit(g, h.x, h.y), h.day) << h.x << "," << h.y;
    WeekGrid narrow = g;
    narrow.columnWidth = 0;
    EXPECT_EQ(WeekGridHeaderHit(narrow, 60, 10), -1);

    struct {
        int x, y;
        bool in;
    } bounds[] = {{590, 0, true}, {591, 0, false}, {0, -24, true}, {0, -25, false}, {0, 424, true}, {0, 425, false},
                  {-1, 100, false}};
    for (auto b : bounds) EXPECT_EQ(WeekGridInGrid(g, b.x, b.y), b.in) << b.x << "," << b.y;
}

TEST(WeekGrid, ASweptSlotScrollsTheFirstTimeAlong) {
    WeekGrid g = Laid();
    EXPECT_EQ(WeekGridSlotAt(g, 128 + 77, 36), 2 * 1440 + 510);
    EXPECT_EQ(g.firstTime, 480);
    EXPECT_EQ(WeekGridSlotAt(g, 60, 0), 450);  // above the grid: one row up
    EXPECT_EQ(g.firstTime, 450);
    WeekGrid small = Laid(603, 200);  // 11 rows: the bottom reads first + 330
    EXPECT_EQ(WeekGridSlotAt(small, 60, 10000), 480 + 330);
    EXPECT_EQ(small.firstTime, 480);
    EXPECT_TRUE(WeekGridFollow(small, 900));
    EXPECT_EQ(small.firstTime, 900 - 330);
    EXPECT_FALSE(WeekGridFollow(small, 600));
}

TEST(WeekGrid, ScrollRequests) {
    WeekGrid g = Laid();  // 25 rows of 30 minutes: 750 shown
    struct {
        GridScroll request;
        int first;
        unsigned position;
        int after;
    } cases[] = {
        {GridScroll::kLineUp, 480, 0, 450},   {GridScroll::kLineUp, 0, 0, 0},
        {GridScroll::kLineDown, 480, 0, 510}, {GridScroll::kLineDown, 690, 0, 690},
        {GridScroll::kPageUp, 480, 0, 0},     {GridScroll::kPageDown, 480, 0, 690},
        {GridScroll::kPageDown, 0, 0, 690},   {GridScroll::kThumb, 480, 500, 480},
        {GridScroll::kTop, 480, 0, 0},        {GridScroll::kBottom, 480, 0, 690},
        {GridScroll::kTrack, 480, 100, 480},
    };
    for (auto c : cases) {
        g.firstTime = c.first;
        EXPECT_EQ(WeekGridScrolled(g, c.request, c.position), c.after) << static_cast<int>(c.request) << " " << c.first;
    }
    EXPECT_EQ(WeekGridScrollRange(g), 690);
    EXPECT_EQ(WeekGridScrollRange(Laid(603, 400, 7, 60)), 0);
}

TEST(WeekGrid, OverlappingEntriesShareTheirColumnLongestFirst) {
    WeekGrid g = Laid();  // column width 70: halves of 36
    const std::vector<GridSpan> spans = {{540, 600, 0}, {570, 660, 0}, {630, 720, 0}, {420, 510, 1}, {600, 660, 7},
                                         {800, 800, 2}};
    const std::vector<size_t> order = WeekGridOrder(spans);
    EXPECT_EQ(order, (std::vector<size_t>{1, 2, 3, 0, 4, 5}));
    const std::vector<GridPlace> p = WeekGridPlace(g, spans, order);
    // 9:30-11:00 left, 10:30-12:00 and 9:00-10:00 right.
    EXPECT_EQ(p[1].x, 50);
    EXPECT_EQ(p[2].x, 86);
    EXPECT_EQ(p[0].x, 86);
    for (int i : {0, 1, 2}) EXPECT_EQ(p[i].width, 37);
    EXPECT_EQ(p[0].y, 50);
    EXPECT_EQ(p[0].height, 31);
    EXPECT_EQ(p[1].y, 65);
    EXPECT_EQ(p[1].height, 46);
    // Beginning above the first time: cut at the grid's top.
    EXPECT_EQ(p[3].x, 127);
    EXPECT_EQ(p[3].width, 73);
    EXPECT_EQ(p[3].y, 20);
    EXPECT_EQ(p[3].height, 16);
    EXPECT_TRUE(p[3].shown);
    // A day past the columns is hidden; an empty span is one row high.
    EXPECT_FALSE(p[4].shown);
    EXPECT_EQ(p[5].height, 15);

    // Three at once: thirds, in the order placed.
    const std::vector<GridSpan> three = {{540, 600, 0}, {540, 600, 0}, {540, 600, 0}};
    const std::vector<GridPlace> t = WeekGridPlace(g, three, WeekGridOrder(three));
    EXPECT_EQ(t[0].x, 50);
    EXPECT_EQ(t[1].x, 74);
    EXPECT_EQ(t[2].x, 98);
    // A column too narrow to share still shows each entry 5 pixels wide.
    WeekGrid thin = g;
    thin.columnWidth = 0;
    EXPECT_EQ(WeekGridPlace(thin, three, WeekGridOrder(three))[0].width, 6);
}

TEST(WeekGrid, EntriesWithNoTimeOfDayGoOnTheTopRowShown) {
    WeekGrid g = Laid();  // scrolled to 8:00; column width 70
    const std::vector<GridSpan> spans = {{-1, 29, 0}, {480, 540, 0}, {-1, 29, 1}, {-1, 29, 1}, {540, 600, 1}};
    const std::vector<GridPlace> p = WeekGridPlace(g, spans, WeekGridOrder(spans));
    struct { size_t i; int x, y, width, height; } cases[] = {
        {0, 50, 20, 73, 15},   // alone on its day: the whole column, one row
        {1, 50, 20, 73, 31},   // the timed entry keeps its column: untimed ones take no minutes
        {2, 127, 20, 37, 15},  // two on a day share the top row
        {3, 163, 20, 37, 15},
        {4, 127, 50, 73, 31},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(p[c.i].shown) << c.i;
        EXPECT_EQ(p[c.i].x, c.x) << c.i;
        EXPECT_EQ(p[c.i].y, c.y) << c.i;
        EXPECT_EQ(p[c.i].width, c.width) << c.i;
        EXPECT_EQ(p[c.i].height, c.height) << c.i;
    }
    const GridMarks m = WeekGridMarks(g, {spans[0]});  // shown, so no mark above
    EXPECT_FALSE(m.up);
    EXPECT_FALSE(m.down);
}

TEST(WeekGrid, MarksForEntriesAboveAndBelowTheRowsShown) {
    WeekGrid g = Laid();  // 25 visible rows: 480 to 1230
    EXPECT_EQ(WeekGridVisibleRows(g), 25);
    struct {
        GridSpan span;
        bool up, down;
    } cases[] = {{{420, 480, 0}, true, false},
                 {{420, 481, 0}, false, false},
                 {{1230, 1260, 0}, false, true},
                 {{1229, 1260, 0}, false, false}};
    for (auto c : cases) {
        GridMarks m = WeekGridMarks(g, {c.span});
        EXPECT_EQ(m.up, c.up) << c.span.start;
        EXPECT_EQ(m.down, c.down) << c.span.start;
    }
}

TEST(WeekGrid, EntriesShownWithAnEndAndDraggedInsideTheDay) {
    EXPECT_EQ(WeekGridShownEnd(540, 600, 30), 600);
    EXPECT_EQ(WeekGridShownEnd(540, 540, 30), 570);
    EXPECT_EQ(WeekGridShownEnd(540, 0, 30), 570);
    EXPECT_EQ(WeekGridShownEnd(540, 500, 30), 570);

    WeekGrid g = Laid();
    g.firstTime = 690;  // scrolled to the end of the day
    GridDrag d = WeekGridDragMove(g, {600, 660, 0}, 5000, 10000, 0);
    EXPECT_EQ(d.start, 1380);
    EXPECT_EQ(d.end, 1440);
    EXPECT_EQ(d.day, 6);
    EXPECT_TRUE(d.moved);
    EXPECT_FALSE(d.scrolled);
    // Above the grid: the first time follows the start.
    d = WeekGridDragMove(g, {600, 660, 0}, 60, -100, 0);
    EXPECT_EQ(d.start, 690);
    EXPECT_EQ(g.firstTime, 690);
    d = WeekGridDragMove(g, {690, 750, 0}, 60, 36, 10);
    EXPECT_FALSE(d.moved);
    d = WeekGridDragMove(g, {690, 750, 0}, 60, 0, 0);
    EXPECT_EQ(d.start, 660);
    EXPECT_TRUE(d.scrolled);
    EXPECT_EQ(g.firstTime, 660);

    // Shift: only the start moves, at most an interval before the end.
    g = Laid();
    d = WeekGridDragStart(g, {540, 600, 3}, 10000, 0);
    EXPECT_EQ(d.start, 570);
    EXPECT_EQ(d.end, 600);
    EXPECT_EQ(d.day, 3);
    d = WeekGridDragStart(g, {540, 600, 3}, 36, 0);
    EXPECT_EQ(d.start, 510);
}

TEST(WeekGrid, WorkingTimeHoursSiestaAndWeek) {
    const uint32_t week = 1 | (5u << 16);  // Monday to Friday
    struct {
        int time, weekday;
        bool working;
    } cases[] = {{540, 1, true}, {539, 1, false}, {1019, 5, true}, {1020, 5, false},
                 {720, 2, false}, {780, 2, true},  {600, 0, false}, {600, 6, false}};
    for (auto c : cases)
        EXPECT_EQ(WeekGridWorking(c.time, c.weekday, 540, 1020, 720, 780, week), c.working) << c.time << " " << c.weekday;
    EXPECT_EQ(WeekGridWeekday(5, 3), 1);
}
