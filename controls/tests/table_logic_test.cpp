// Table model: sorting, row edits, column edges, keyboard, scroll and mouse.
#include "controls/table_logic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace tablelogic;

namespace {

// The width is a percentage unless flags contains kColumnPixels, in which case it is in pixels.
ColumnSpec Col(uint16_t kind, uint16_t flags, uint16_t width, uint16_t minimum = 0) {
    ColumnSpec c;
    c.heading = "h";
    c.kind = kind;
    c.flags = flags;
    c.width = width;
    c.minimum = minimum;
    return c;
}

// A table of a text column and a date column, 16-pixel font, 400 x 200.
struct TableFixture : ::testing::Test {
    TableModel t;
    void SetUp() override { Make(kLayoutSorted, 0); }
    // Without columns it uses the default pair. Calling it again in a test starts over with an
    // empty table. The font height is set before LayOut, because row and header heights follow
    // from it.
    void Make(uint16_t flags, uint16_t sort, std::vector<ColumnSpec> cols = {}) {
        if (cols.empty()) cols = {Col(kTextCell, 0, 60), Col(kDateTimeCell, 0, 40)};
        ASSERT_TRUE(t.SetLayout(flags, sort, cols));
        t.SetFontHeight(16);
        t.LayOut(400, 200);
    }
    // Returns the row's index after insertion, which in a sorted table depends on its contents.
    // The data value is therefore attached through that index and serves as the row's identity
    // when a test checks the order.
    int Add(const char* text, uint32_t day = 0, uint16_t minutes = 0, uint32_t data = 0) {
        CellIn cells[3];
        cells[0].text = text;
        cells[1].day = day;
        cells[1].minutes = minutes;
        int r = t.AddRow(-1, cells);
        if (r >= 0) t.SetRowData(r, data);
        return r;
    }
    // Lists the row data from top to bottom, which shows the order of the rows when each was given
    // its own number.
    std::vector<uint32_t> Data() {
        std::vector<uint32_t> d;
        for (int i = 0; i < t.rowCount(); ++i) d.push_back(t.GetRowData(i));
        return d;
    }
    std::vector<int> Selected() {
        std::vector<int> s;
        for (int i = 0; i < t.rowCount(); ++i)
            if (t.GetSel(i)) s.push_back(i);
        return s;
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            char name[16];
            // Zero padding makes text order equal number order, so r0002 sorts before r0010 and
            // row i carries data i even in a sorted table.
            std::snprintf(name, sizeof name, "r%04d", i);
            Add(name, 0, 0, static_cast<uint32_t>(i));
        }
    }
};

// The two "b" rows, 1 and 3, compare equal and stay in the order they were added, after "a".
TEST_F(TableFixture, SortedInsertKeepsArrivalOrderOfEqualRows) {
    Add("b", 0, 0, 1);
    Add("a", 0, 0, 2);
    Add("b", 0, 0, 3);
    Add(nullptr, 0, 0, 4);  // no text goes before every text
    EXPECT_EQ(Data(), (std::vector<uint32_t>{4, 2, 1, 3}));
}

TEST_F(TableFixture, SortByDateColumnAndNewestFirst) {
    Add("x", 20, 5, 1);
    Add("y", 10, 0, 2);
    Add("z", 20, 1, 3);
    ASSERT_TRUE(t.SetSortColumn(1));
    // Minutes decide between equal days: day 10 comes first, then day 20 with minute 1, then day
    // 20 with minute 5.
    EXPECT_EQ(Data(), (std::vector<uint32_t>{2, 3, 1}));
    Make(kLayoutSorted, 1, {Col(kTextCell, 0, 60), Col(kDateTimeCell, kColumnNewestFirst, 40)});
    Add("x", 20, 5, 1);
    Add("y", 10, 0, 2);
    Add("z", 20, 1, 3);
    EXPECT_EQ(Data(), (std::vector<uint32_t>{1, 3, 2}));
}

TEST_F(TableFixture, SortClearsSelectionAndIsRangeChecked) {
    Add("b", 0, 0, 1);
    Add("a", 0, 0, 2);
    // Both dates are 0, so this sort changes nothing by value. It makes column 1 the sort column,
    // which the two refused calls below must leave in place.
    t.SetSortColumn(1);
    t.SetSel(1, true);
    EXPECT_FALSE(t.SetSortColumn(2));
    EXPECT_FALSE(t.SetSortColumn(-1));
    EXPECT_EQ(t.sortColumn(), 1);
    EXPECT_TRUE(t.SetSortColumn(0));
    EXPECT_EQ(Data(), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_TRUE(Selected().empty());
}

// Pictures have no order to compare by, so sorting on such a column simply turns the present order
// round: 1, 2, 3, 4 becomes 4, 3, 2, 1.
TEST_F(TableFixture, PictureColumnSortReversesOrder) {
    Make(kLayoutSorted, 0, {Col(kTextCell, 0, 50), Col(kPictureCell, 0, 50)});
    for (uint32_t i = 1; i <= 4; ++i) {
        CellIn cells[2];
        cells[0].text = "same";
        t.SetRowData(t.AddRow(-1, cells), i);
    }
    ASSERT_TRUE(t.SetSortColumn(1));
    EXPECT_EQ(Data(), (std::vector<uint32_t>{4, 3, 2, 1}));
    // A new row in a picture-sorted table goes first.
    CellIn cells[2];
    t.SetRowData(t.AddRow(-1, cells), 9);
    EXPECT_EQ(t.GetRowData(0), 9u);
}

TEST_F(TableFixture, UnsortedTableInsertsAtPosition) {
    Make(0, 0);
    CellIn cells[2];
    cells[0].text = "a";
    EXPECT_EQ(t.AddRow(0, cells), 0);
    EXPECT_EQ(t.AddRow(0, cells), 0);
    // A position beyond the end is cut back to the end: with two rows present, 99 gives index 2.
    EXPECT_EQ(t.AddRow(99, cells), 2);
    EXPECT_EQ(t.rowCount(), 3);
}

TEST_F(TableFixture, ReplaceWithNullCellsKeepsOldValuesAndRowState) {
    Make(kLayoutSorted, 0, {Col(kTextCell, 0, 40), Col(kPictureCell, 0, 30), Col(kDateTimeCell, 0, 30)});
    CellIn cells[3];
    cells[0].text = "keep";
    cells[1].bitmap = 11;
    cells[2].day = 700000;
    cells[2].minutes = 60;
    int r = t.AddRow(-1, cells);
    t.SetRowData(r, 42);
    t.SetRowText(r, "own");
    t.SetSel(r, true);
    // A null text and a zero day mean "leave as it is". Only the picture cell is filled in, so
    // only that one changes, while row data, row text and selection stay with the row.
    CellIn fresh[3];
    fresh[1].bitmap = 22;
    fresh[1].mask = 23;
    ASSERT_TRUE(t.ReplaceRow(r, fresh));
    EXPECT_STREQ(t.CellAt(r, 0).text, "keep");
    EXPECT_EQ(t.CellAt(r, 1).bitmap, 22u);
    EXPECT_EQ(t.CellAt(r, 1).mask, 23u);
    EXPECT_EQ(t.CellAt(r, 2).day, 700000u);
    EXPECT_EQ(t.CellAt(r, 2).minutes, 60);
    EXPECT_EQ(t.GetRowData(r), 42u);
    EXPECT_STREQ(t.RowText(r), "own");
    EXPECT_TRUE(t.GetSel(r));
    EXPECT_FALSE(t.ReplaceRow(5, fresh));
}

TEST_F(TableFixture, DeleteMovesCurrentRow) {
    Fill(5);
    t.SetSel(3, true);
    // Removing a row above the current one moves the current index from 3 to 2, so it still names
    // the same row. Removing the current row itself leaves none, which is -1.
    ASSERT_TRUE(t.DeleteRow(1));
    EXPECT_EQ(t.currentRow(), 2);
    ASSERT_TRUE(t.DeleteRow(2));
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_FALSE(t.DeleteRow(3));
    // Rows 0, 2 and 4 of the original five remain, so data 4 is now at index 2.
    EXPECT_EQ(t.FindRowData(4), 2);
    EXPECT_EQ(t.FindRowData(77), -1);
}

TEST_F(TableFixture, RowTextIsFoundCaseSensitively) {
    Fill(3);
    t.SetRowText(1, "mail");
    EXPECT_EQ(t.FindRowText("Mail"), -1);
    EXPECT_EQ(t.FindRowText("mail"), 1);
    t.SetRowText(1, nullptr);
    EXPECT_EQ(t.RowText(1), nullptr);
}

TEST_F(TableFixture, CopyRowHandsOutCells) {
    Add("hello", 5, 6, 1);
    // The caller owns the copy and has to release it with FREEMEMLISTITEM once its cells have been
    // read.
    HMEMITEM copy = t.CopyRow(0);
    ASSERT_NE(copy, nullptr);
    std::vector<Cell> cells = t.CellsOf(copy);
    EXPECT_STREQ(cells[0].text, "hello");
    EXPECT_EQ(cells[1].day, 5u);
    EXPECT_EQ(cells[1].minutes, 6);
    FREEMEMLISTITEM(copy);
}

// A 13-pixel font gives a 15-pixel line, and this layout adds 3 for the header, so the rows start
// at 18 + 7 = 25. Asking for a column that doesn't exist gives a width of -1.
TEST(TableLayout, BuiltInLayoutSpansTheWidth) {
    TableModel t;
    ASSERT_TRUE(t.SetLayout(2, 0, TableModel::BuiltInColumns()));
    t.SetFontHeight(13);
    t.LayOut(300, 100);
    ASSERT_EQ(t.columnCount(), 1);
    EXPECT_EQ(t.columns()[0].spec.heading, "empty");
    EXPECT_EQ(t.columns()[0].left, 4);
    EXPECT_EQ(t.ColumnWidth(0), 300 - 10);
    EXPECT_EQ(t.ColumnWidth(1), -1);
    EXPECT_EQ(t.headerHeight(), 15 + 3);
    EXPECT_EQ(t.rowsTop(), 18 + 7);
}

TEST(TableLayout, EdgesOfPercentPixelAndHiddenColumns) {
    TableModel t;
    std::vector<ColumnSpec> cols = {Col(kTextCell, 0, 33), Col(kPictureCell, kColumnPixels | kColumnHidden, 20),
                                    Col(kTextCell, 0, 33), Col(kTextCell, 0, 34)};
    ASSERT_TRUE(t.SetLayout(kLayoutSorted, 0, cols));
    t.SetFontHeight(10);
    t.LayOut(500, 300);
    // Three visible columns: 500 - 6 - 8 - 2.
    EXPECT_EQ(t.availableWidth(), 484);
    const auto& c = t.columns();
    int total = 0;
    for (const Column& col : c) total += col.width;
    // The hidden column's 20 pixels are part of this sum, so the percentage columns share the
    // other 464.
    EXPECT_EQ(total, 484);
    EXPECT_EQ(c[0].left, 4);
    EXPECT_EQ(c[2].left, c[0].right + 4);
    // A hidden column has no place of its own. Its width is handed to the next visible column,
    // which starts at the same left edge and is drawn 20 pixels wider than its own width.
    EXPECT_EQ(c[2].hiddenBefore, 20);
    EXPECT_EQ(c[1].left, c[2].left);
    EXPECT_EQ(c[2].right, c[2].left + 20 + c[2].width);
    EXPECT_EQ(c[3].right, 500 - 4);
    // A row is the font height plus 2, so 300 - 24 - 3 = 273 pixels hold 22 whole rows of 12.
    EXPECT_EQ(t.rowsPerPage(), (300 - (12 + 5 + 7) - 3) / 12);
}

// The two columns want 400 pixels but have 288. The last one gives up the missing 112 and ends at
// 88, still above its minimum of 50, so the first keeps its 200.
TEST(TableLayout, TooWideColumnsShrinkFromTheLastDownToTheirMinimum) {
    TableModel t;
    ASSERT_TRUE(t.SetLayout(0, 0, {Col(kTextCell, kColumnPixels, 200, 150), Col(kTextCell, kColumnPixels, 200, 50)}));
    t.SetFontHeight(10);
    t.LayOut(300, 100);  // available 288
    EXPECT_EQ(t.columns()[0].width, 200);
    EXPECT_EQ(t.columns()[1].width, 88);
}

TEST_F(TableFixture, EmptyTableIgnoresMovementKeys) {
    for (NavKey k : {NavKey::kUp, NavKey::kDown, NavKey::kPageUp, NavKey::kPageDown, NavKey::kHome, NavKey::kEnd}) {
        EXPECT_FALSE(t.Navigate(k, false));
        EXPECT_FALSE(t.Navigate(k, true));
    }
    t.Scroll(ScrollMove::kBottom, 0);
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_EQ(t.topRow(), 0);
}

// Right and Left act like Down and Up. The first Shift move fixes the anchor at the row it leaves,
// here row 1, and a move without Shift drops both the anchor and the old range.
TEST_F(TableFixture, ArrowKeysMoveAndShiftExtends) {
    Fill(50);
    int page = t.rowsPerPage();
    ASSERT_GT(page, 3);
    EXPECT_TRUE(t.Navigate(NavKey::kUp, false));  // no current row: row 0
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_TRUE(t.Navigate(NavKey::kUp, false));  // stays on row 0
    EXPECT_EQ(t.currentRow(), 0);
    t.Navigate(NavKey::kDown, false);
    t.Navigate(NavKey::kDown, true);
    t.Navigate(NavKey::kRight, true);
    EXPECT_EQ(t.currentRow(), 3);
    EXPECT_EQ(t.anchorRow(), 1);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    t.Navigate(NavKey::kLeft, false);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_EQ(t.anchorRow(), -1);
    // Down past the page scrolls by one row.
    for (int i = 0; i < page; ++i) t.Navigate(NavKey::kDown, false);
    EXPECT_EQ(t.currentRow(), 2 + page);
    // The page shows rows 3 to 2 + page, with the current row at its bottom: the top moves only as
    // far as needed to keep that row visible.
    EXPECT_EQ(t.topRow(), 3);
}

// PageDown and PageUp put the new current row at the top of the page. Home and End stay within the
// visible page, so End from top row 2 * page + 1 reaches 3 * page.
TEST_F(TableFixture, PageHomeAndEndKeys) {
    Fill(100);
    int page = t.rowsPerPage();
    t.Navigate(NavKey::kPageDown, false);  // no current row
    EXPECT_EQ(t.currentRow(), page + 1);
    EXPECT_EQ(t.topRow(), page + 1);
    t.Navigate(NavKey::kPageDown, false);
    EXPECT_EQ(t.currentRow(), 2 * page + 1);
    EXPECT_EQ(t.topRow(), 2 * page + 1);
    t.Navigate(NavKey::kEnd, false);  // bottom of the page, not the last row
    EXPECT_EQ(t.currentRow(), 3 * page);
    t.Navigate(NavKey::kHome, true);
    EXPECT_EQ(t.currentRow(), 2 * page + 1);
    EXPECT_EQ(static_cast<int>(Selected().size()), page);
    t.Navigate(NavKey::kPageUp, false);
    EXPECT_EQ(t.currentRow(), page + 1);
    EXPECT_EQ(t.topRow(), page + 1);
    // Last row: Down does not move.
    t.Scroll(ScrollMove::kBottom, 0);
    EXPECT_EQ(t.currentRow(), 99);
    EXPECT_EQ(t.topRow(), 100 - page);
    t.Navigate(NavKey::kDown, false);
    EXPECT_EQ(t.currentRow(), 99);
}

TEST_F(TableFixture, ScrollBarMovesCurrentRowWithoutSelecting) {
    Fill(100);
    int page = t.rowsPerPage();
    t.Scroll(ScrollMove::kThumb, 60);
    EXPECT_EQ(t.currentRow(), 60);
    // Row 60 lies below the page, so it becomes the bottom row. Row 10 further down lies above the
    // page and becomes the top row.
    EXPECT_EQ(t.topRow(), 60 - page + 1);
    t.Scroll(ScrollMove::kThumb, 10);
    EXPECT_EQ(t.topRow(), 10);
    t.Scroll(ScrollMove::kPageDown, 0);
    EXPECT_EQ(t.currentRow(), 10 + page);
    t.Scroll(ScrollMove::kLineUp, 0);
    EXPECT_EQ(t.currentRow(), 9 + page);
    t.Scroll(ScrollMove::kTop, 0);
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_TRUE(Selected().empty());
}

// Shift selects from the row clicked before up to the new one, Ctrl adds a single row to what is
// there, and a plain click replaces everything.
TEST_F(TableFixture, ClicksSelectWithShiftAndCtrl) {
    Fill(20);
    t.Click(3, false, false);
    t.Click(7, true, false);
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5, 6, 7}));
    t.Click(10, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5, 6, 7, 10}));
    EXPECT_EQ(t.clickedRow(), 10);
    t.Click(1, false, false);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

// A Shift range stays on its rows while rows come and go around it, and
// mixes with rows selected one by one.
TEST_F(TableFixture, SelectionFollowsItsRowsThroughEdits) {
    Make(0, 0);
    Fill(10);
    // With no current row the first Down goes to row 0 and the second to row 1, which becomes the
    // anchor of the Shift moves.
    t.Navigate(NavKey::kDown, false);
    t.Navigate(NavKey::kDown, false);
    for (int i = 0; i < 3; ++i) t.Navigate(NavKey::kDown, true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
    // Old rows 1, 3 and 4 stay selected and close up to indexes 1, 2 and 3. The range can still be
    // extended from there, so its anchor has to shift along with its rows.
    ASSERT_TRUE(t.DeleteRow(2));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.currentRow(), 3);
    t.Navigate(NavKey::kDown, true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
    CellIn cells[2];
    cells[0].text = "new";
    ASSERT_EQ(t.AddRow(2, cells), 2);  // inside the range, not selected
    // The insertion pushes the selected rows 2, 3 and 4 down by one and splits the range around
    // the new row.
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(t.currentRow(), 5);
    ASSERT_TRUE(t.SetSel(4, false));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 5}));
    t.Click(7, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 5, 7}));
    t.Navigate(NavKey::kDown, true);  // a Shift move starts over from the current row
    EXPECT_EQ(Selected(), (std::vector<int>{7, 8}));

    t.Click(5, false, false);
    t.Click(7, true, false);
    t.Click(8, false, true);  // next to the range
    t.Click(2, false, true);  // apart from it
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5, 6, 7, 8}));
    t.SetSel(6, false);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5, 7, 8}));
    // The search starts after the given row, so selected row 2 doesn't find itself.
    EXPECT_EQ(t.NextSelected(2), 5);
    t.Navigate(NavKey::kUp, true);  // from row 6, which SetSel made current
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6}));
    t.Reset();
    Fill(3);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(TableFixture, HitTests) {
    Fill(3);
    int top = t.rowsTop();
    int h = t.rowHeight();
    // The first pixel line belongs to no row. Row i covers top + i * h + 1 to top + (i + 1) * h,
    // both included.
    EXPECT_EQ(t.RowAt(top), -1);
    EXPECT_EQ(t.RowAt(top + 1), 0);
    EXPECT_EQ(t.RowAt(top + h), 0);
    EXPECT_EQ(t.RowAt(top + h + 1), 1);
    EXPECT_EQ(t.RowAt(top + 3 * h + 1), -1);  // below the last row
    const auto& c = t.columns();
    EXPECT_EQ(t.HeadingAt(c[1].left + 2, 10), 1);
    EXPECT_EQ(t.HeadingAt(c[1].left + 2, t.headerHeight() + 5), -1);
    // A gap is named by the column on its left, the one that a drag there resizes.
    EXPECT_EQ(t.GapAt(c[0].right + 1), 0);
    EXPECT_EQ(t.GapAt(c[1].right + 1), -1);  // no gap after the last column
    EXPECT_EQ(t.GapAt(c[0].left + 5), -1);
}

TEST_F(TableFixture, ResizeStopsBeforeTheNextColumnsRightEdge) {
    int nextRight = t.columns()[1].right;
    ASSERT_TRUE(t.FinishResize(0, nextRight + 50));
    // The drag stops 6 short of the neighbour's right edge. After the 4-pixel gap the neighbour is
    // still 2 pixels wide.
    EXPECT_EQ(t.columns()[0].right, nextRight - 6);
    EXPECT_EQ(t.columns()[1].left, nextRight - 2);
    EXPECT_TRUE(t.columnsResized());
    ASSERT_TRUE(t.FinishResize(0, 0));
    // Dragging to the far left leaves the column 4 pixels, from its left edge at 4 to 8.
    EXPECT_EQ(t.columns()[0].right, 8);
    EXPECT_FALSE(t.FinishResize(1, 100));  // the last column has no gap
    // A wider window spreads the change and keeps the last edge 4 from the right.
    t.LayOut(420, 200);
    EXPECT_EQ(t.columns()[1].right, 416);
}

}  // namespace
