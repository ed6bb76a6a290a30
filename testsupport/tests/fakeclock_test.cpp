// FakeClock drives the tools library's clock and gives it back at its end.
#include "testsupport/fakeclock.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FakeClock;

TEST(FakeClock, TodayNowAndTicksFollowTheFake) {
    {
        FakeClock clock(1990, 1, 1, 23, 59, 30);
        EXPECT_EQ(TODAY(), 726467);
        EXPECT_EQ(NOW(), 23 * 60 + 59);
        uint64_t t0 = CVNTICKS();
        clock.Advance(45000);  // past midnight
        EXPECT_EQ(TODAY(), 726468);
        EXPECT_EQ(NOW(), 0);
        EXPECT_EQ(CVNTICKS() - t0, 45000u);
        CVNWALLTIME w;
        CVNGETWALLTIME(&w);
        EXPECT_EQ(w.year, 1990);
        EXPECT_EQ(w.month, 1);
        EXPECT_EQ(w.day, 2);
        EXPECT_EQ(w.second, 15);
        EXPECT_EQ(w.utcSeconds, 631238400 + 15);  // 2 January 1990 00:00:15 UTC
        clock.ShiftWall(-60000);                  // wall clock set back a minute
        EXPECT_EQ(TODAY(), 726467);
        EXPECT_EQ(CVNTICKS() - t0, 45000u);       // monotonic time does not go back
        clock.Set(2000, 2, 29, 12, 0);
        EXPECT_EQ(TODAY(), DATETOJULIAN(29, 2, 2000));
        EXPECT_EQ(NOW(), 720);
    }
    // The real clock is back: a date in this century.
    EXPECT_GT(TODAY(), DATETOJULIAN(1, 1, 2020));
}

}  // namespace
