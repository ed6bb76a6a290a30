// Stop-watch: the elapsed time, its limit, its text and the layout.
#include "controls/stopwatch_logic.h"

#include <gtest/gtest.h>

using namespace stopwatchlogic;

namespace {

TEST(StopWatchText, HoursMinutesSecondsAndTheLimit) {
    struct Case {
        uint32_t ms;
        const char* text;
    } cases[] = {
        {0, "000:00:00"},
        {999, "000:00:00"},
        {61000, "000:01:01"},
        {3600000u * 25 + 59999, "025:00:59"},
        {2073599999u, "575:59:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.ms), c.text) << c.ms;
    EXPECT_EQ(Limited(2073599999u), 2073599999u);
    EXPECT_EQ(Limited(2073600000u), 0u);
    EXPECT_EQ(Limited(static_cast<uint32_t>(-5)), 0u);  // a negative value, unsigned
}

TEST(StopWatchClock, FollowsTheMonotonicClockAcrossStops) {
    Watch w;
    w.Tick(500);  // stopped: nothing
    EXPECT_EQ(w.elapsed(), 0u);
    w.Start(1000);
    EXPECT_TRUE(w.Tick(2500));
    EXPECT_TRUE(w.Tick(3100));
    EXPECT_EQ(w.elapsed(), 2100u);
    w.Stop(3400);  // the part since the last tick counts
    EXPECT_EQ(w.elapsed(), 2400u);
    w.Tick(9000);
    EXPECT_EQ(w.elapsed(), 2400u);
    w.Start(10000);  // restarting continues
    w.Tick(10600);
    EXPECT_EQ(w.elapsed(), 3000u);
    w.Set(kLimit - 100);
    w.Tick(10700);
    EXPECT_EQ(w.elapsed(), 0u);  // reaching 576 hours wraps to zero
}

TEST(StopWatchLayout, ButtonsByFlags) {
    struct Case {
        int flags;
        int sx, sy, rx, ry;
        Box text;
    } cases[] = {
        {0, 80, 0, 80, 20, {0, 0, 80, 40}},
        {6, 80, 0, 80, 20, {0, 0, 80, 40}},  // 2 and 4 change nothing
        {8, 60, 10, 80, 10, {0, 0, 60, 40}},
        {1, 0, 0, 0, 20, {20, 0, 100, 40}},
        {9, 0, 10, 20, 10, {40, 0, 100, 40}},
    };
    for (const Case& c : cases) {
        Placement p = Place(c.flags, 100, 40, 20, 20);
        EXPECT_EQ(p.startX, c.sx) << c.flags;
        EXPECT_EQ(p.startY, c.sy) << c.flags;
        EXPECT_EQ(p.resetX, c.rx) << c.flags;
        EXPECT_EQ(p.resetY, c.ry) << c.flags;
        EXPECT_EQ(p.text.left, c.text.left) << c.flags;
        EXPECT_EQ(p.text.right, c.text.right) << c.flags;
    }
    // Narrower than two buttons: the text keeps one button's width.
    Placement narrow = Place(8, 30, 40, 20, 20);
    EXPECT_EQ(narrow.text.right - narrow.text.left, 20);
    Placement narrowLeft = Place(9, 30, 40, 20, 20);
    EXPECT_EQ(narrowLeft.text.left, 10);
    EXPECT_EQ(Place(8, 100, 5, 20, 20).startY, -7);  // a signed half
}

}  // namespace
