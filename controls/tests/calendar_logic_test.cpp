#include "controls/calendar_logic.h"

#include <gtest/gtest.h>

namespace cvnctl::calendar {
namespace {

TEST(CalendarLogic, SizesFollowTheMonth) {
    EXPECT_EQ(Weeks(28, 0), 4);   // February starting on a Sunday
    EXPECT_EQ(Weeks(31, 6), 6);   // 31 days starting on a Saturday
    EXPECT_EQ(Weeks(30, 5), 5);
    EXPECT_EQ(ClientHeight(20, 31, 6), 8 * 20 + 1);
    EXPECT_EQ(ClientWidth(25), 175);
    EXPECT_EQ(CellWidth(60, 10), 23);   // (60 + 9) / 3
    EXPECT_EQ(CellWidth(30, 20), 26);   // "00" + 6
    EXPECT_EQ(CellHeight(13), 19);
}

TEST(CalendarLogic, HitTestTable) {
    // Cells 20 by 10; the 1st in column 3 of a 30-day month.
    struct { int x, y, code; } cases[] = {
        {0, 0, kPrevYear}, {25, 5, kPrevMonth}, {45, 5, kNone}, {105, 5, kNextMonth},
        {139, 9, kNextYear}, {5, 15, kNone},               // weekday row
        {5, 25, kNone}, {65, 25, kFirstDay},               // before the 1st; the 1st
        {125, 25, kFirstDay + 3}, {5, 35, kFirstDay + 4},
        {25, 65, kFirstDay + 26}, {85, 65, kFirstDay + 29}, {105, 65, kNone},  // after the 30th
        {145, 25, kNone}, {-1, 25, kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(HitTest(c.x, c.y, 20, 10, 3, 30), c.code) << c.x << "," << c.y;
    int column = 0, row = 0;
    DayCell(0, 3, &column, &row);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 2);
    DayCell(29, 3, &column, &row);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(row, 6);
}

TEST(CalendarLogic, Keys) {
    EXPECT_EQ(KeyCode(0x25, false), kPrevDay);
    EXPECT_EQ(KeyCode(0x27, false), kNextDay);
    EXPECT_EQ(KeyCode(0x26, false), kPrevWeek);
    EXPECT_EQ(KeyCode(0x28, false), kNextWeek);
    EXPECT_EQ(KeyCode(0x21, false), kPrevMonth);
    EXPECT_EQ(KeyCode(0x21, true), kPrevYear);
    EXPECT_EQ(KeyCode(0x22, false), kNextMonth);
    EXPECT_EQ(KeyCode(0x22, true), kNextYear);
    EXPECT_EQ(KeyCode(0x41, false), kNone);
}

TEST(CalendarLogic, PlacementBesideTheOwnerAndOnTheScreen) {
    PlaceInput in{0, 0, 100, 200, 300, 220, 140, 20, 18, 1024, 768};
    Placement p = Place(in);
    EXPECT_EQ(p.x, 301);
    EXPECT_EQ(p.y, 200);
    in.owner_top = 700;   // runs off the bottom: above the owner's bottom
    in.owner_bottom = 720;
    p = Place(in);
    EXPECT_EQ(p.y, 720 - 161);
    in.owner_right = 950;  // runs off the right: against the screen's edge
    p = Place(in);
    EXPECT_EQ(p.x, 1024 - 140 - 1);
    PlaceInput given{500, 700, 0, 0, 0, 0, 140, 20, 18, 1024, 768};
    p = Place(given);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 700 + 18 - 161 - 1);
    given.given_x = 900;
    EXPECT_EQ(Place(given).x, 760);
}

}  // namespace
}  // namespace cvnctl::calendar
