// The free-time rules: the busy map, the colour of a slot, the settings
// read as the grid takes them, the grid's geometry, scrolling and hits,
// and the day search.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cvntools.h"
#include "timemgr/views/logic/freetime.h"

using namespace timemgr;

namespace {

// Checks the free-time rules on plain values, without a window or a calendar: busy maps are marked
// by hand, and FreeSearch receives its maps from a callback that plays the part of the stored
// appointments. Days are day numbers, made here from day, month and year in that order. Times are
// minutes from midnight, and a span excludes its end. Most cases sit on a limit, where a changed
// comparison would show first.
int32_t D(int d, int m, int y) { return DATETOJULIAN(d, m, y); }

}  // namespace

// Mark reports whether it marked anything. Columns run from 0 to 13, and a column outside them is
// refused without touching the map.
TEST(FreeTime, TheBusyMapMarksEachMinuteOnceWhateverTheOverlap) {
    FreeBusyMap map;
    EXPECT_TRUE(map.Mark(0, 540, 600));  // one user
    EXPECT_TRUE(map.Mark(0, 570, 630));  // another, overlapping
    EXPECT_FALSE(map.Mark(0, 700, 700));  // no length, no mark
    EXPECT_FALSE(map.Mark(14, 0, 60));    // past the last column
    EXPECT_FALSE(map.Mark(-1, 0, 60));
    // Only the minutes 1430 to 1439 are marked, since a column holds one day of 1440 minutes.
    EXPECT_TRUE(map.Mark(13, 1430, 1500));  // cut at midnight
    struct Row {
        int column, from, length;
        bool busy;
    } rows[] = {
        {0, 510, 30, false}, {0, 539, 2, true}, {0, 629, 1, true}, {0, 630, 30, false},  // ends as the slot begins
        {0, 600, 30, true},  {1, 540, 60, false}, {13, 1439, 1, true}, {13, 1420, 10, false},
    };
    // The two overlapping marks cover 540 to 629. A slot that only touches them, such as 510 to
    // 540 or the one from 630, stays free.
    for (const Row& r : rows) EXPECT_EQ(map.Busy(r.column, r.from, r.length), r.busy) << r.column << " " << r.from;
    // Bit n is minute n, least significant bit first.
    EXPECT_EQ(map.Day(0)[540 / 8], 0xF0);  // 540 = 67 * 8 + 4
    map.Clear();
    EXPECT_FALSE(map.Busy(0, 0, 1440));
}

TEST(FreeTime, SlotsAreBusyWhenAnyMinuteIsElseWorkingOrOtherTime) {
    FreeBusyMap map;
    map.Mark(0, 550, 560);  // 9:10-9:20
    FreeWorkTime w;         // 9:00-17:00, Monday to Friday
    EXPECT_EQ(FreeSlotOf(map, 0, 540, 30, 1, w), FreeSlotKind::kBusy);
    // The busy minutes 550 to 559 reach into both quarter hours, 540 to 555 and 555 to 570, but
    // not into the one at 570.
    EXPECT_EQ(FreeSlotOf(map, 0, 540, 15, 1, w), FreeSlotKind::kBusy);
    EXPECT_EQ(FreeSlotOf(map, 0, 555, 15, 1, w), FreeSlotKind::kBusy);
    EXPECT_EQ(FreeSlotOf(map, 0, 570, 15, 1, w), FreeSlotKind::kWorking);
    struct Row {
        int t, weekday, siestaStart, siestaEnd;
        FreeSlotKind slot;
    } rows[] = {
        {720, 1, 720, 780, FreeSlotKind::kOther},   {690, 1, 720, 780, FreeSlotKind::kWorking},
        {780, 1, 720, 780, FreeSlotKind::kWorking}, {720, 1, 0, 0, FreeSlotKind::kWorking},
        {720, 1, -1, -1, FreeSlotKind::kWorking},   {720, 0, 0, 0, FreeSlotKind::kOther},
        {720, 6, 0, 0, FreeSlotKind::kOther},       {1020, 3, 0, 0, FreeSlotKind::kOther},
        {510, 3, 0, 0, FreeSlotKind::kOther},
    };
    // The siesta from 720 to 780 includes its start and excludes its end, and 0 to 0 or -1 to -1
    // means none. Weekdays count from Sunday as 0, so 0 and 6 fall outside the working week.
    for (const Row& r : rows) {
        w.siestaStart = r.siestaStart;
        w.siestaEnd = r.siestaEnd;
        // Column 1 has no marks, so the kind depends on the working time alone.
        EXPECT_EQ(FreeSlotOf(map, 1, r.t, 30, r.weekday, w), r.slot) << r.t << " " << r.weekday;
    }
}

TEST(FreeTime, SettingsOutOfRangeReadAsTheDefaults) {
    EXPECT_EQ(FreeIntervalSetting(0), 30);
    EXPECT_EQ(FreeIntervalSetting(-15), 30);
    EXPECT_EQ(FreeIntervalSetting(2000), 30);
    EXPECT_EQ(FreeIntervalSetting(15), 15);
    // The setting is an index into these counts; an index outside the table reads as 7 days.
    const int days[] = {1, 2, 5, 7, 14};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FreeColumnCount(i), days[i]);
    EXPECT_EQ(FreeColumnCount(5), 7);
    EXPECT_EQ(FreeColumnCount(-1), 7);
}

TEST(FreeTime, TheGridLaysOutScrollsAndHitsByColumnAndRow) {
    FreeGrid g;
    g.clientWidth = 600;
    g.clientHeight = 400;
    g.scrollWidth = 16;
    g.columns = 7;
    g.interval = 0;  // read as 30
    // The layout works in place: it replaces the interval of 0 by 30 and fills in the sizes
    // checked below.
    FreeGridLayout(g, 30, 14);
    EXPECT_EQ(g.interval, 30);
    EXPECT_EQ(g.rowHeight, 16);
    EXPECT_EQ(g.headerHeight, 18);
    EXPECT_EQ(g.visibleRows, (400 - 18) / 16);
    // 500 / 7 gives 71 pixels. Seven columns of 71 + 7 take 546, which leaves 37 for the time
    // column.
    EXPECT_EQ(g.columnWidth, (600 - 16 - 42 - 34 - 8) / 7);
    // The columns fill the width exactly: the time column takes the rest.
    EXPECT_EQ(g.columns * (g.columnWidth + 7) + g.timeWidth + 2, 600 - 16 + 1);
    // Points left of the first column or right of the last count as the nearest column.
    EXPECT_EQ(FreeColumnAt(g, 0), 0);
    EXPECT_EQ(FreeColumnAt(g, FreeColumnLeft(g, 3) + 1), 3);
    EXPECT_EQ(FreeColumnAt(g, 599), 6);
    // The first row begins five pixels below the header and rows are 17 apart, so the third row
    // shows 480 + 2 * 30 = 540.
    EXPECT_EQ(FreeTimeAt(g, g.headerHeight + 5), 480);
    EXPECT_EQ(FreeTimeAt(g, g.headerHeight + 5 + 2 * 17 + 3), 540);
    EXPECT_EQ(FreeTimeAt(g, 100000), std::min(480 + g.visibleRows * 30, 1410));

    // 23 rows of 30 minutes make a page of 690, so the last possible first time is 1440 - 690 =
    // 750.
    const int page = g.visibleRows * 30;
    struct Row {
        int first;
        GridScroll request;
        int position, expected;
    } rows[] = {
        {480, GridScroll::kLineUp, 0, 450},       {0, GridScroll::kLineUp, 0, 0},
        {480, GridScroll::kLineDown, 0, 510},     {1440 - page, GridScroll::kLineDown, 0, 1440 - page},
        {480, GridScroll::kPageUp, 0, 0},         {480, GridScroll::kPageDown, 0, 1440 - page},
        {0, GridScroll::kPageDown, 0, page},      {480, GridScroll::kThumb, 725, 720},
        {480, GridScroll::kTop, 0, 0},            {480, GridScroll::kBottom, 0, 1440 - page},
    };
    // Results are kept between 0 and 750: a page down from 480 would be 1170 and stops at 750. A
    // thumb position is rounded down to a whole slot, 725 to 720.
    for (const Row& r : rows) {
        g.firstTime = r.first;
        EXPECT_EQ(FreeScrolled(g, r.request, r.position), r.expected) << r.first << " " << static_cast<int>(r.request);
    }
    g.firstTime = 510;  // 8:30 shown first at 30 minutes: 8:00 at 60
    g.visibleRows = 10;
    EXPECT_EQ(FreeFirstTimeForInterval(g, 60), 480);
    g.firstTime = 1400;
    // Ten rows of 60 minutes need 600, so the grid may start no later than 840.
    EXPECT_EQ(FreeFirstTimeForInterval(g, 60), 1440 - 600);
    EXPECT_EQ(FreeFirstTimeForInterval(g, 0), 1440 - 300);  // 0 read as 30
}

TEST(FreeTime, TheDaySearchFindsTheFirstFreeSlotOfTheWorkingTime) {
    const int32_t saturday = D(4, 1, 1997), monday = D(6, 1, 1997);
    FreeWorkTime w;
    struct Busy {
        int32_t day;
        int start, end;
    };
    // A request holds the first day, the last day (0 for no end), the minutes wanted, and whether
    // to keep to the working week and to the working time.
    struct Row {
        const char* what;
        FreeRequest request;
        int siestaStart, siestaEnd;
        std::vector<Busy> busy;
        bool found;
        int32_t day;
        int start;
    } rows[] = {
        {"empty calendar from a Saturday", {saturday, 0, 30, true, true}, 0, 0, {}, true, monday, 540},
        {"the weekend when the week is not asked", {saturday, 0, 30, false, true}, 0, 0, {}, true, saturday, 540},
        {"the whole day without working time", {saturday, 0, 30, false, false}, 0, 0, {}, true, saturday, 0},
        {"busy 9:00-9:20", {monday, 0, 30, true, true}, 0, 0, {{monday, 540, 560}}, true, monday, 560},
        {"a slot running past the working day", {monday, 0, 60, true, true}, 0, 0, {{monday, 540, 1000}}, true,
         monday, 1000},
        {"no start at or after the working day's end", {monday, monday + 1, 30, true, true}, 0, 0,
         {{monday, 540, 1020}, {monday + 1, 540, 1020}}, false, 0, -1},
        {"a siesta start is never offered", {monday, 0, 30, true, true}, 720, 780, {{monday, 540, 705}, {monday, 730, 790}},
         true, monday, 790},
        {"a slot may run into the siesta", {monday, 0, 30, true, true}, 720, 780, {{monday, 540, 705}}, true, monday,
         705},
        {"busy days pass to the next free one", {monday, 0, 480, true, true}, 0, 0,
         {{monday, 600, 1440}, {monday + 1, 1000, 1440}}, true, monday + 2, 540},
        {"a slot of more than a day", {monday, 0, 1441, false, false}, 0, 0, {}, false, 0, -1},
    };
    // In the siesta case 705 fails because 705 to 735 meets the busy time at 730, so the answer is
    // 790. In the case of 480 minutes Tuesday offers only 540 to 1000, which is 460, so Wednesday
    // is taken.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        w.siestaStart = r.siestaStart;
        w.siestaEnd = r.siestaEnd;
        int asked = 0;
        // Called once for each day tried, with a map that has to arrive empty: Monday's marks, if
        // kept, would spoil Wednesday's 540 to 1020.
        const FreeFound f = FreeSearch(r.request, w, [&](int32_t day, FreeBusyMap* map) {
            ++asked;
            for (const Busy& b : r.busy)
                if (b.day == day) map->Mark(0, b.start, b.end);
            return asked < 100;  // the caller's Cancel
        });
        EXPECT_EQ(f.found, r.found);
        if (r.found) {
            EXPECT_EQ(f.day, r.day);
            EXPECT_EQ(f.start, r.start);
        }
        if (r.request.minutes > 1440) {
            EXPECT_EQ(asked, 0);  // answered at once
        }
    }
}

// With 0 as the last day and every day fully busy, only the callback can end the search. It
// returns false on call 40, and no further day may be asked for.
TEST(FreeTime, AnOpenEndedSearchStopsWhenTheCallerCancels) {
    FreeWorkTime w;
    FreeRequest r{D(6, 1, 1997), 0, 30, false, false};
    int asked = 0;
    const FreeFound f = FreeSearch(r, w, [&](int32_t, FreeBusyMap* map) {
        map->Mark(0, 0, 1440);
        return ++asked < 40;
    });
    EXPECT_FALSE(f.found);
    EXPECT_EQ(asked, 40);
}
