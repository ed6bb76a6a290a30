// The daily and weekly view's rules: date steps, pages, months and years
// with their events, the places of the list and the buttons, the personal
// captions and the twinkle's frames.
#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "timemgr/views/logic/dayview.h"

using namespace timemgr;

// The range starts on 29 January with the shown date three days in. Single steps move both dates
// by one and keep that distance; pages, months and years put the shown date on the new first date.
TEST(DayView, DateCommandsMoveTheRangeAndNameTheirEvents) {
    const int32_t first = DATETOJULIAN(29, 1, 1990), shown = first + 3;
    struct {
        unsigned command;
        DayRange after;
        uint32_t event;
    } cases[] = {
        {1000, {first - 1, shown - 1}, 1001}, {1146, {first - 1, shown - 1}, 1001},
        {1001, {first + 1, shown + 1}, 1000}, {1145, {first + 1, shown + 1}, 1000},
        {1002, {first - 7, first - 7}, 1003}, {1148, {first - 7, first - 7}, 1003}, {1152, {first - 7, first - 7}, 1003},
        {1003, {first + 7, first + 7}, 1002}, {1147, {first + 7, first + 7}, 1002}, {1151, {first + 7, first + 7}, 1002},
        {1153, {DATETOJULIAN(28, 2, 1990), DATETOJULIAN(28, 2, 1990)}, 1004},  // the month's last day at most
        {1154, {DATETOJULIAN(29, 12, 1989), DATETOJULIAN(29, 12, 1989)}, 1005},
        {1155, {DATETOJULIAN(29, 1, 1991), DATETOJULIAN(29, 1, 1991)}, 1006},
        {1156, {DATETOJULIAN(29, 1, 1989), DATETOJULIAN(29, 1, 1989)}, 1007},
    };
    for (auto c : cases) {
        const DateStep s = DayViewDateStep(c.command, {first, shown}, 7);
        EXPECT_TRUE(s.handled) << c.command;
        EXPECT_EQ(s.range, c.after) << c.command;
        EXPECT_EQ(s.event, c.event) << c.command;
    }
    // The last argument is the page length: the command that moved 7 days above moves 14 here.
    EXPECT_EQ(DayViewDateStep(1003, {first, shown}, 14).range.first, first + 14);
    EXPECT_FALSE(DayViewDateStep(309, {first, shown}, 7).handled);
}

// With a title height of 16 the list starts at 16 + 8 = 24 and is 300 - 16 - 10 = 274 high.
// Buttons 2 and 3 stand outermost, 0 and 1 inside them, each pair 18 apart, so that neighbours 19
// wide share one pixel column.
TEST(DayView, ListAndButtonsLeaveTheTitleBetweenTheButtons) {
    const DayViewPlaces p = DayViewLayoutOf(400, 300, 16);
    EXPECT_EQ(p.list, (Place{1, 24, 398, 274}));
    EXPECT_EQ(p.buttons[2], (Place{4, 4, 19, 19}));
    EXPECT_EQ(p.buttons[0], (Place{22, 4, 19, 19}));
    EXPECT_EQ(p.buttons[1], (Place{359, 4, 19, 19}));
    EXPECT_EQ(p.buttons[3], (Place{377, 4, 19, 19}));
}

TEST(DayView, PersonalCaptionsAndTwinkleFrames) {
    EXPECT_EQ(DayViewPersonalCaption("corvane"), 1);
    EXPECT_EQ(DayViewPersonalCaption("Valentine"), 2);
    // The whole name has to match: one more letter and there is no caption.
    EXPECT_EQ(DayViewPersonalCaption("VALENTINES"), 0);
    EXPECT_EQ(DayViewPersonalCaption(nullptr), 0);
    EXPECT_STREQ(DayViewPersonalText(0), "");
    struct {
        int frame;
        // The white pixels grow from 0 to all 17 in frame 3 and shrink again the same way; frame 7
        // has no pixels, which ends the twinkle.
        size_t pixels, whites;
    } frames[] = {{0, 17, 0}, {1, 17, 5}, {2, 17, 9}, {3, 17, 17}, {4, 17, 9}, {5, 17, 5}, {6, 17, 0}, {7, 0, 0}};
    for (auto f : frames) {
        const auto px = DayViewTwinkle(10, 10, f.frame);
        size_t whites = 0;
        for (const TwinklePixel& p : px) whites += p.white;
        EXPECT_EQ(px.size(), f.pixels) << f.frame;
        EXPECT_EQ(whites, f.whites) << f.frame;
    }
}
