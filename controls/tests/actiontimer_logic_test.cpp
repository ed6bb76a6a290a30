/*
 * Pins down the timer's arithmetic and text formats with fixed millisecond values, so no clock or
 * window is needed.
 */
#include "controls/actiontimer_logic.h"

#include <gtest/gtest.h>

namespace cvnctl::actiontimer {
namespace {

TEST(ActionTimerLogic, LimitWrapsAt576Hours) {
    EXPECT_EQ(Limit(2073599999u), 2073599999u);
    EXPECT_EQ(Limit(2073600000u), 0u);
    // Past the limit the result is zero, not the remainder 147767295.
    EXPECT_EQ(Limit(0xFFFFFFFFull), 0u);
    EXPECT_EQ(Advance(2073599000u, 100, 1100), 0u);  // grown to the limit
}

TEST(ActionTimerLogic, AdvanceAddsMonotonicDifference) {
    EXPECT_EQ(Advance(0, 5000, 6000), 1000u);
    EXPECT_EQ(Advance(1500, 5000, 5999), 2499u);
    EXPECT_EQ(Advance(1500, 6000, 5000), 1500u);  // a clock that reads earlier adds nothing
    // Cut to 32 bits, the second reading would be 0x10 and look earlier than the first.
    EXPECT_EQ(Advance(0, 0xFFFFFFF0ull, 0x100000010ull), 32u);  // beyond 32 bits of ticks
}

TEST(ActionTimerLogic, HandPictureTable) {
    // Whole seconds modulo 5 pick the hand, but nonzero multiples of 5 give 5: 7 s gives 2, 10 s
    // gives 5.
    struct { uint32_t ms; int hand; } cases[] = {
        {0, 0}, {999, 0}, {1000, 1}, {4999, 4}, {5000, 5}, {7000, 2}, {10000, 5},
        {59000, 4}, {60000, 5}, {61000, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(HandIndex(c.ms), c.hand) << c.ms;
}

TEST(ActionTimerLogic, Texts) {
    EXPECT_EQ(PaintText(0), "00:00:00");
    EXPECT_EQ(PaintText(3723999), "01:02:03");  // milliseconds dropped
    // 3723 s is 3600 + 120 + 3; the clipboard form pads hours to three digits.
    EXPECT_EQ(ClipboardText(3723000), "001:02:03");
    EXPECT_EQ(ClipboardText(2073599999u), "575:59:59");
}

}  // namespace
}  // namespace cvnctl::actiontimer
