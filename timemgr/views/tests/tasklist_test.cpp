// The task list's rules: the strip's first date (never after the shown
// date), the grid's layout, the colour by due date, priority texts, whose
// tasks are listed, and the selection under keys, scrolling and presses.
#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "timemgr/views/logic/tasklist.h"

using namespace timemgr;

// Each case gives the shown date, the first weekday as a number with 0 for Sunday, and the
// expected start. The start is the latest such weekday on or before the shown date: for Monday the
// 6th with start 3, that week's Wednesday is still ahead, so the strip goes back five days to the
// 1st.
TEST(TaskList, TheStripStartsOnTheWorkingWeeksFirstDayNeverAfterTheShownDate) {
    const int32_t monday = DATETOJULIAN(6, 1, 1997);
    struct {
        int32_t shown;
        int start;
        int32_t first;
    } cases[] = {
        {monday, 1, monday},           {monday + 2, 1, monday},   {monday + 6, 1, monday},  // Sunday: six days back
        {monday + 3, 0, monday - 1},   {monday + 6, 0, monday - 1},                           // WorkWeekStart 0: Sundays
        {monday, 3, monday - 5},       {monday + 1, 3, monday - 5},                           // Wednesday would lie after
        {monday + 2, 3, monday + 2},   {monday + 5, 3, monday + 2},
    };
    for (auto c : cases) EXPECT_EQ(TaskViewFirstDate(c.shown, c.start), c.first) << c.shown - monday << " " << c.start;
}

TEST(TaskList, TheLayoutGivesTheStripAboutHalfTheWidth) {
    // "0" 12 high, "00" 14 wide, two characters 14 wide, scroll bars 16.
    const TodoGrid g = TodoGridLayout(600, 400, 12, 14, 14, 16);
    EXPECT_EQ(g.bandHeight, 19);
    EXPECT_EQ(g.headerHeight, 19);
    EXPECT_EQ(g.rowHeight, 18);
    // The height left after 8 pixels of margins and the two 19-pixel heading rows is 354, which
    // holds 19 whole rows; the remainder stays empty.
    EXPECT_EQ(g.visibleRows, (400 - 8 - 38) / 18);
    EXPECT_EQ(g.priorityWidth, 18);
    EXPECT_EQ(g.statusWidth, 19);
    EXPECT_EQ(g.dayWidth, 18);
    // Here 577 pixels hold 32 day columns and half of them, 16, go to the strip. The description
    // then takes what is left, 254 pixels, so the strip begins at 291 and the grid ends at 579.
    EXPECT_EQ(g.dayCount, ((600 - 16 - 7) / 18) / 2);
    EXPECT_EQ(g.descriptionWidth, 600 - 16 - 5 - 18 - 19 - g.dayCount * 18);
    EXPECT_EQ(g.stripLeft, 18 + 19 + g.descriptionWidth);
    EXPECT_EQ(g.gridRight, g.stripLeft + g.dayCount * 18);
    EXPECT_EQ(TodoButtonPlace(g, 1002), (Place{g.stripLeft + 3, 3, 20, 20}));
    EXPECT_EQ(TodoButtonPlace(g, 1000), (Place{g.stripLeft + 22, 3, 20, 20}));
    // The buttons with ids 1001 and 1003 are placed from the window's right edge, the other two
    // from the strip's left edge.
    EXPECT_EQ(TodoButtonPlace(g, 1001), (Place{600 - 41, 3, 20, 20}));
    EXPECT_EQ(TodoButtonPlace(g, 1003), (Place{600 - 22, 3, 20, 20}));
    EXPECT_EQ(TodoScrollBarPlace(g, 16), (Place{582, 22, 16, 376}));
    EXPECT_EQ(TodoRowTop(g, 2), 2 * 19 + 4 + 36);
    // A wide status text widens its column; a tiny window keeps sizes at 0 or more.
    EXPECT_EQ(TodoGridLayout(600, 400, 12, 14, 20, 16).statusWidth, 23);
    // With these sizes the plain sums fall below zero, for example 10 - 8 - 38 for the rows, so
    // the layout has to clamp them.
    const TodoGrid tiny = TodoGridLayout(10, 10, 12, 14, 14, 16);
    EXPECT_EQ(tiny.visibleRows, 0);
    EXPECT_EQ(tiny.dayCount, 0);
    EXPECT_GE(tiny.descriptionWidth, 0);
}

TEST(TaskList, ColoursPrioritiesAndOwners) {
    EXPECT_EQ(TaskColourOf(100, 100), TaskColour::kCurrent);
    EXPECT_EQ(TaskColourOf(99, 100), TaskColour::kPast);
    EXPECT_EQ(TaskColourOf(101, 100), TaskColour::kFuture);
    EXPECT_EQ(TaskPriorityText(0, false), "1");
    EXPECT_EQ(TaskPriorityText(3, false), "4");
    EXPECT_EQ(TaskPriorityText(0, true), "A");
    EXPECT_EQ(TaskPriorityText(3, true), "D");
    EXPECT_EQ(TaskFirstLine("Call Bob\r\nabout the order"), "Call Bob");
    EXPECT_EQ(TaskFirstLine(std::string(200, 'x').c_str()).size(), 127u);
    // An empty setter counts as the user's own, and names are compared without regard to case.
    EXPECT_FALSE(TaskIsSetByOther("", "ANNA"));
    EXPECT_FALSE(TaskIsSetByOther("anna", "ANNA"));
    EXPECT_TRUE(TaskIsSetByOther("BOB", "ANNA"));
    EXPECT_TRUE(TaskBelongsToUser("anna", "ANNA", "ANNA", false));
    EXPECT_FALSE(TaskBelongsToUser("$$GROUP", "ANNA", "ANNA", false));
    // A group task is listed only with the last argument true and both user names equal; the two
    // lines after this one break one condition each.
    EXPECT_TRUE(TaskBelongsToUser("$$GROUP", "ANNA", "ANNA", true));
    EXPECT_FALSE(TaskBelongsToUser("$$GROUP", "BOB", "ANNA", true));
    EXPECT_FALSE(TaskBelongsToUser("BOB", "ANNA", "ANNA", true));
}

TEST(TaskList, KeysScrollingAndPressesMoveTheSelectionInView) {
    struct {
        TodoRows from;
        TodoKey key;
        TodoRows to;
    } keys[] = {
        {{0, 0}, TodoKey::kUp, {0, 0}},         {{0, 4}, TodoKey::kDown, {1, 5}},  // kept in view (5 rows)
        {{0, 9}, TodoKey::kDown, {5, 9}},       {{5, 9}, TodoKey::kTab, {0, 0}},   // Tab wraps
        {{3, 7}, TodoKey::kHome, {0, 0}},       {{0, 2}, TodoKey::kEnd, {5, 9}},
        {{5, 6}, TodoKey::kPageUp, {1, 1}},     {{0, 6}, TodoKey::kPageDown, {5, 9}},
        {{2, 2}, TodoKey::kUp, {1, 1}},
    };
    for (auto k : keys) EXPECT_EQ(TodoKeyStep(k.from, k.key, 10, 5), k.to) << static_cast<int>(k.key);
    // A list shorter than the rows shown keeps its top row.
    EXPECT_EQ(TodoKeyStep({0, 0}, TodoKey::kEnd, 3, 5), (TodoRows{0, 2}));
    EXPECT_EQ(TodoScrollStep(0, TodoScroll::kPageDown, 0, 3, 5), 0);
    // The highest top row is the count less the rows shown, 12 - 5 = 7, so a second page step from
    // 5 ends at 7 and not at 10.
    EXPECT_EQ(TodoScrollStep(0, TodoScroll::kPageDown, 0, 12, 5), 5);
    EXPECT_EQ(TodoScrollStep(5, TodoScroll::kPageDown, 0, 12, 5), 7);
    EXPECT_EQ(TodoScrollStep(7, TodoScroll::kLineDown, 0, 12, 5), 7);
    EXPECT_EQ(TodoScrollStep(2, TodoScroll::kPageUp, 0, 12, 5), 0);
    EXPECT_EQ(TodoScrollStep(2, TodoScroll::kThumb, 6, 12, 5), 6);
    EXPECT_EQ(TodoScrollStep(2, TodoScroll::kBottom, 0, 12, 5), 7);
    const TodoGrid g = TodoGridLayout(600, 400, 12, 14, 14, 16);
    // The last argument is the top row: the fourth visible row of a list scrolled by 2 is row 5.
    EXPECT_EQ(TodoRowAt(g, TodoRowTop(g, 3) + 1, 2), 5);
    EXPECT_EQ(TodoRowAt(g, TodoRowTop(g, 0) - 1, 0), -1);
    EXPECT_EQ(TodoPressAt({0, 0}, 12, 10, 5), (TodoRows{5, 9}));
    EXPECT_EQ(TodoPressAt({0, 3}, -1, 10, 5), (TodoRows{0, 0}));
    // An empty list gives row 0 as well, not -1.
    EXPECT_EQ(TodoPressAt({0, 3}, 4, 0, 5), (TodoRows{0, 0}));
    EXPECT_TRUE(TodoInGrid(g, 10, -20));
    EXPECT_FALSE(TodoInGrid(g, g.gridRight + 1, 10));
}
