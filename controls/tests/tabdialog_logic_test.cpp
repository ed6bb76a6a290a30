#include "controls/tabdialog_logic.h"

#include <gtest/gtest.h>

namespace cvnctl::tabdialog {
namespace {

Layout Make(int per_row, int rows, int selected) {
    Layout l;
    l.per_row = per_row;
    l.rows = rows;
    l.tab_width = 50;
    l.tab_height = 20;
    l.selected = selected;
    l.first_row = FirstRow(selected, per_row, rows);
    return l;
}

TEST(TabDialogLogic, CountsAndSizes) {
    EXPECT_EQ(CountFrom(0), 1);
    EXPECT_EQ(CountFrom(4), 4);
    EXPECT_EQ(CountFrom(1000), 32);
    EXPECT_EQ(TabWidth(416, 2, 4), 99);   // (416 - 32 + 16) / 4 - 1
    EXPECT_EQ(TabWidth(10, 8, 4), 1);     // never below 1
    EXPECT_EQ(TabWidth(0, 32, 32), 1);
    EXPECT_EQ(TabHeight(16, 2), 22);
}

TEST(TabDialogLogic, FrontRowTable) {
    struct { int selected, per_row, rows, first; } cases[] = {
        {6, 4, 2, 0}, {1, 4, 2, 1}, {0, 1, 1, 0}, {9, 4, 3, 0}, {5, 4, 3, 2}, {0, 4, 3, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstRow(c.selected, c.per_row, c.rows), c.first) << c.selected;
    // With page 6 of two rows of four selected, row 1 is in front.
    const Layout l = Make(4, 2, 6);
    EXPECT_EQ(RowAt(l, 0), 0);
    EXPECT_EQ(RowAt(l, 1), 1);
}

TEST(TabDialogLogic, HitTestTable) {
    bool greyed[kMaxPages] = {};
    greyed[5] = true;
    const Layout l = Make(4, 2, 6);  // row 0 at the back (offset 16), row 1 in front
    struct { int x, y, page; } cases[] = {
        {10, 5, -1},   // left of the back row's offset
        {16, 5, 0}, {70, 5, 1}, {215, 5, 3}, {216, 5, -1},
        {0, 25, 4}, {55, 25, -1},   // page 5 is greyed
        {120, 30, 6}, {199, 39, 7}, {200, 39, -1}, {10, 40, -1},  // below the rows
    };
    for (const auto& c : cases) EXPECT_EQ(HitTest(l, greyed, c.x, c.y), c.page) << c.x << "," << c.y;
}

TEST(TabDialogLogic, ArrowMovesTable) {
    bool greyed[kMaxPages] = {};
    struct { int selected; Key key; int page; } cases[] = {
        {3, Key::kRight, 0},   // last of a row to the first of the same row
        {0, Key::kLeft, 3}, {1, Key::kRight, 2}, {4, Key::kUp, 0}, {0, Key::kUp, 4},
        {6, Key::kDown, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Move(Make(4, 2, c.selected), greyed, c.key), c.page) << c.selected;
    greyed[2] = greyed[3] = true;
    EXPECT_EQ(Move(Make(4, 2, 1), greyed, Key::kRight), 0);  // skips greyed pages
    greyed[0] = true;
    EXPECT_EQ(Move(Make(4, 2, 1), greyed, Key::kRight), -1); // every candidate greyed
    EXPECT_EQ(Move(Make(1, 1, 0), greyed, Key::kRight), -1);
}

TEST(TabDialogLogic, PagesBeyondThirtyTwoAreNeverChosen) {
    bool greyed[kMaxPages] = {};
    Layout l = Make(8, 5, 31);  // 40 tabs, only 32 pages
    EXPECT_FALSE(Choosable(l, greyed, 32));
    EXPECT_EQ(Move(l, greyed, Key::kDown), 7);  // rows 4 (pages 32..39) skipped
    l = Make(8, 5, 0);
    EXPECT_EQ(Move(l, greyed, Key::kUp), 24);
    l.first_row = 0;
    EXPECT_EQ(HitTest(l, greyed, 4 * 16 + 10, 4 * 20 + 5), -1);  // a tab of page 32
}

}  // namespace
}  // namespace cvnctl::tabdialog
