// CorvaneTableClass under Wine: filling, sorting, keys, mouse, notifications,
// the hold timer and painting.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

// Also the id each expected WM_COMMAND must carry, since SetUp creates the table with it and
// Notice builds its expectations from it.
constexpr int kId = 310;
constexpr int kRows = 300;

// The value is the row or column a notification reports, and -1 stands for no row. The cast to
// LPARAM keeps the sign, so -1 compares as -1.
Expected Notice(int code, int value) { return Expected::Command(kId, code, static_cast<LPARAM>(value)); }

class TableTest : public ::testing::Test {
protected:
    // Runs once before the first SetUp, so the control library is loaded by the time a window of
    // its class is created. The handle is not freed, which keeps the library loaded for all the
    // tests.
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }

    void SetUp() override {
        table_ = parent_.CreateChild(TABLE_CLASS, "", WS_VSCROLL, 0, 0, 400, 300, kId);
        ASSERT_NE(table_, nullptr);
        font_ = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        TEXTMETRICA tm = testsupport::MetricsOf(font_);
        // These two repeat the control's own geometry, and every row coordinate in the tests
        // depends on them. With a font 16 pixels high a row takes 18 and the first row starts at
        // 18 + 5 + 7 = 30.
        rowHeight_ = tm.tmHeight + 2;
        rowsTop_ = rowHeight_ + 5 + 7;
    }

    // The columns and the layout live on this stack frame, which is enough because SendMessage
    // returns only after the table has handled them. A failed ASSERT leaves only this helper, and
    // the test itself runs on.
    void Layout(WORD flags = TBL_LAYOUT_SORTED) {
        TableColumn cols[2] = {};
        lstrcpyA(cols[0].heading, "Name");
        cols[0].kind = TBL_CELL_TEXT;
        cols[0].width = 60;
        lstrcpyA(cols[1].heading, "When");
        cols[1].kind = TBL_CELL_DATETIME;
        cols[1].width = 40;
        TableLayout layout = {font_, flags, 0, 2, cols};
        ASSERT_EQ(SendMessageA(table_, TBL_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&layout)), 1);
    }

    // Rows named n0000 .. in a scrambled order; data value = number, day = 1000 - number.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            // 7919 is prime, so for any n that is not a multiple of it each number below n comes
            // up exactly once. With n = 300 the order begins 0, 119, 238, 57.
            int k = (i * 7919) % n;
            char name[16];
            // Padding to four digits makes text order equal number order; without it "n10" would
            // sort before "n2".
            std::snprintf(name, sizeof name, "n%04d", k);
            TableCell cells[2] = {};
            cells[0].text = name;
            // Days fall as names rise, so sorting by the second column gives exactly the reverse
            // order. Keep n at 1000 or below, or the unsigned day wraps round.
            cells[1].day = static_cast<DWORD>(1000 - k);
            cells[1].minutes = 60;
            LRESULT row = SendMessageA(table_, TBL_ADDROWS, 0, reinterpret_cast<LPARAM>(cells));
            ASSERT_GE(row, 0);
            // The row number is used at once because a later insertion into the sorted table can
            // shift it. From here on the data value identifies the row wherever it moves.
            SendMessageA(table_, TBL_SETROWDATA, row, k);
        }
    }

    int Data(int row) { return static_cast<int>(SendMessageA(table_, TBL_GETROWDATA, row, 0)); }
    // Takes a position on the page, not a row of the table; the two agree only while the table is
    // not scrolled. Aiming at the middle of the row keeps the point clear of its edges.
    int RowY(int pageRow) { return rowsTop_ + pageRow * rowHeight_ + rowHeight_ / 2; }
    // The modifier state must exist while the message is handled, so held stays in scope across
    // the send. No key-up follows; a test that needs one sends it itself.
    void Key(UINT vk, unsigned mods = testsupport::kNoModifiers) {
        testsupport::KeyboardState held(mods);
        SendMessageA(table_, WM_KEYDOWN, vk, testsupport::KeyLParam(vk, false, false));
    }
    // MK_LBUTTON is left out of the release because wParam gives the buttons still down after the
    // event.
    void Click(int y, WPARAM keys = 0) {
        SendMessageA(table_, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(100, y));
        SendMessageA(table_, WM_LBUTTONUP, keys, MAKELPARAM(100, y));
    }
    std::vector<int> Selected() {
        std::vector<int> out;
        // Starting from -1 asks for the first selected row, and each answer is the starting point
        // for the next question. A negative answer ends the loop.
        for (int r = static_cast<int>(SendMessageA(table_, TBL_GETNEXTSEL, static_cast<WPARAM>(-1), 0)); r >= 0;
             r = static_cast<int>(SendMessageA(table_, TBL_GETNEXTSEL, r, 0)))
            out.push_back(r);
        return out;
    }

    RecordingParent parent_;
    HWND table_ = nullptr;
    HFONT font_ = nullptr;
    int rowHeight_ = 0;
    int rowsTop_ = 0;
};

TEST_F(TableTest, WithoutLayoutAnswersZeroOrMinusOne) {
    EXPECT_EQ(SendMessageA(table_, TBL_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(table_, TBL_GETCURROW, 0, 0), -1);
    EXPECT_EQ(SendMessageA(table_, TBL_GETCOLWIDTH, 0, 0), -1);
    EXPECT_EQ(SendMessageA(table_, TBL_SETSORTCOL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(table_, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
}

TEST_F(TableTest, FillsSortsAndRangeChecksTheSortColumn) {
    Layout();
    Fill(kRows);
    ASSERT_EQ(SendMessageA(table_, TBL_GETCOUNT, 0, 0), kRows);
    // The data value equals the number in the name, so ascending names mean that row r holds the
    // value r.
    for (int r = 0; r < kRows; ++r) ASSERT_EQ(Data(r), r) << r;
    TableCell cells[2] = {};
    ASSERT_EQ(SendMessageA(table_, TBL_GETROWCELLS, 5, reinterpret_cast<LPARAM>(cells)), 1);
    EXPECT_STREQ(cells[0].text, "n0005");
    EXPECT_EQ(cells[1].day, 995u);

    EXPECT_EQ(SendMessageA(table_, TBL_SETSORTCOL, 2, 0), 0);
    // As a WPARAM, -1 becomes a huge unsigned number, so this tries the far end of the range check
    // while 2 tries the first column past the end.
    EXPECT_EQ(SendMessageA(table_, TBL_SETSORTCOL, static_cast<WPARAM>(-1), 0), 0);
    EXPECT_EQ(SendMessageA(table_, TBL_GETSORTCOL, 0, 0), 0);
    ASSERT_EQ(SendMessageA(table_, TBL_SETSORTCOL, 1, 0), 1);
    // Row 0 now has the earliest day, 1000 - 299 = 701, and therefore the value 299.
    for (int r = 0; r < kRows; ++r) ASSERT_EQ(Data(r), kRows - 1 - r) << r;
    EXPECT_EQ(SendMessageA(table_, TBL_GETCURROW, 0, 0), -1);

    // A WM_COMMAND with a column sorts and tells the parent.
    parent_.Clear();
    SendMessageA(table_, WM_COMMAND, 0, 0);
    EXPECT_TRUE(parent_.Matches({Notice(TBLN_COLCHANGE, 0)}));
    EXPECT_EQ(Data(0), 0);
    SendMessageA(table_, WM_COMMAND, 7, 0);  // no such column
    // The record was not cleared in between, so a match with the same single notice shows that
    // column 7 added none.
    EXPECT_TRUE(parent_.Matches({Notice(TBLN_COLCHANGE, 0)}));
}

TEST_F(TableTest, FindsDeletesAndKeepsRowTexts) {
    Layout();
    Fill(20);
    SendMessageA(table_, TBL_SETROWTEXT, 4, reinterpret_cast<LPARAM>("mail"));
    EXPECT_EQ(SendMessageA(table_, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>("Mail")), -1);
    EXPECT_EQ(SendMessageA(table_, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>("mail")), 4);
    EXPECT_EQ(SendMessageA(table_, TBL_GETROWTEXTLEN, 4, 0), 4);
    char text[8] = {};
    EXPECT_EQ(SendMessageA(table_, TBL_GETROWTEXT, 4, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_STREQ(text, "mail");
    EXPECT_EQ(SendMessageA(table_, TBL_FINDROWDATA, 0, 12), 12);
    SendMessageA(table_, TBL_SETSEL, 10, 1);
    // With row -1 the row is found by its data value, here 4. Its text "mail" goes with it, and
    // the current row moves from 10 to 9.
    EXPECT_EQ(SendMessageA(table_, TBL_DELETEROW, static_cast<WPARAM>(-1), 4), 1);
    EXPECT_EQ(SendMessageA(table_, TBL_GETCURROW, 0, 0), 9);
    EXPECT_EQ(SendMessageA(table_, TBL_FINDROWTEXT, 0, reinterpret_cast<LPARAM>("mail")), -1);
    // Deleting the current row itself leaves no current row, rather than passing the role to a
    // neighbour.
    EXPECT_EQ(SendMessageA(table_, TBL_DELETEROW, 9, 0), 1);
    EXPECT_EQ(SendMessageA(table_, TBL_GETCURROW, 0, 0), -1);
    EXPECT_EQ(SendMessageA(table_, TBL_DELETEROW, 50, 0), 0);
}

TEST_F(TableTest, KeysMoveTheSelectionAndNotify) {
    Layout();
    Fill(kRows);
    SetFocus(table_);
    parent_.Clear();
    Key(VK_DOWN);                       // no current row: row 0
    Key(VK_DOWN);
    Key(VK_DOWN, testsupport::kShift);  // extends from row 1
    Key(VK_UP);                         // back to row 1 alone
    Key(VK_CONTROL);
    SendMessageA(table_, WM_KEYUP, VK_CONTROL, testsupport::KeyLParam(VK_CONTROL, true, false));
    SendMessageA(table_, WM_CHAR, 13, 0);
    // Each movement key first sends TBLN_CLICKEND with -1 and then the new row. Pressing Ctrl also
    // begins with it, but releasing Ctrl does not, and Enter reports a double click on the current
    // row.
    EXPECT_TRUE(parent_.Matches({
        Notice(TBLN_CLICKEND, -1), Notice(TBLN_SELCHANGE, 0),
        Notice(TBLN_CLICKEND, -1), Notice(TBLN_SELCHANGE, 1),
        Notice(TBLN_CLICKEND, -1), Notice(TBLN_SELCHANGE, 2),
        Notice(TBLN_CLICKEND, -1), Notice(TBLN_SELCHANGE, 1),
        Notice(TBLN_CLICKEND, -1), Notice(TBLN_CTRLKEY, 1),
        Notice(TBLN_CTRLKEY, 0),
        Notice(TBLN_DBLCLK, 1),
    }));
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    // End goes to the bottom of the page; the scroll bar follows the current row.
    Key(VK_END);
    int end = static_cast<int>(SendMessageA(table_, TBL_GETCURROW, 0, 0));
    EXPECT_GT(end, 1);
    EXPECT_LT(end, 40);
    EXPECT_EQ(GetScrollPos(table_, SB_VERT), end);
    // Scrolling moves the current row and not just the view, so the next Up starts from row 299.
    SendMessageA(table_, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageA(table_, TBL_GETCURROW, 0, 0), kRows - 1);
    Key(VK_UP);
    EXPECT_EQ(SendMessageA(table_, TBL_GETCURROW, 0, 0), kRows - 2);
    EXPECT_EQ(GetScrollPos(table_, SB_VERT), kRows - 2);
}

TEST_F(TableTest, MovementKeysOnAnEmptyTableSendNoSelectionNotice) {
    Layout();
    parent_.Clear();
    for (UINT vk : {VK_UP, VK_DOWN, VK_NEXT, VK_PRIOR, VK_HOME, VK_END}) Key(vk);
    // One TBLN_CLICKEND for each of the six keys, and no TBLN_SELCHANGE because there is no row to
    // go to.
    EXPECT_TRUE(parent_.Matches(std::vector<Expected>(6, Notice(TBLN_CLICKEND, -1))));
    EXPECT_EQ(SendMessageA(table_, TBL_GETCURROW, 0, 0), -1);
}

TEST_F(TableTest, MouseSelectsRangesAndNotifies) {
    Layout();
    Fill(kRows);
    // A long hold time keeps TBLN_TIMER out of the exact lists below.
    SendMessageA(table_, TBL_SETHOLDTIME, 100000, 0);
    parent_.Clear();
    Click(RowY(3));
    Click(RowY(7), MK_SHIFT);
    Click(RowY(10), MK_CONTROL);
    // The press sends the first two notices of each line and the release sends the third.
    EXPECT_TRUE(parent_.Matches({
        Notice(TBLN_SELCHANGE, 3), Notice(TBLN_CLICKEND, 3), Notice(TBLN_CLICKEND, 3),
        Notice(TBLN_SELCHANGE, 7), Notice(TBLN_CLICKEND, 7), Notice(TBLN_CLICKEND, 7),
        Notice(TBLN_SELCHANGE, 10), Notice(TBLN_CLICKEND, 10), Notice(TBLN_CLICKEND, 10),
    }));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5, 6, 7, 10}));
    EXPECT_EQ(SendMessageA(table_, TBL_GETCLICKPOS, 0, 0), MAKELONG(100, RowY(10)));

    // A drag starts once the pointer leaves the click by more than half a row.
    parent_.Clear();
    SendMessageA(table_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, RowY(2)));
    // Exactly half a row must not start a drag, and one pixel more must. With rows of 18 pixels, 9
    // is too little and 10 is enough.
    SendMessageA(table_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, RowY(2) + rowHeight_ / 2));
    SendMessageA(table_, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(100, RowY(2) + rowHeight_ / 2 + 1));
    SendMessageA(table_, WM_LBUTTONUP, 0, MAKELPARAM(100, RowY(2) + rowHeight_ / 2 + 1));
    EXPECT_TRUE(parent_.Matches({
        Notice(TBLN_SELCHANGE, 2), Notice(TBLN_CLICKEND, 2),
        Notice(TBLN_DRAGSTART, 1), Notice(TBLN_CLICKEND, 2),
    }));
    parent_.Clear();
    SendMessageA(table_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, RowY(2)));
    EXPECT_TRUE(parent_.Matches({Notice(TBLN_DBLCLK, 2)}));

    // A click below the last row of a short table changes nothing.
    SendMessageA(table_, TBL_RESET, 0, 0);
    // No new Layout is needed, as Fill would fail if TBL_RESET had dropped the columns.
    Fill(3);
    parent_.Clear();
    Click(RowY(5));
    EXPECT_TRUE(parent_.Matches({}));
}

TEST_F(TableTest, ClickOnAHeadingSorts) {
    Layout();
    Fill(10);
    LRESULT width0 = SendMessageA(table_, TBL_GETCOLWIDTH, 0, 0);
    // Ten pixels into the second heading, past the left edge, the first column and the gap. The
    // width is asked for because it need not be the 60 given in Layout.
    int x = static_cast<int>(4 + width0 + 4 + 10);
    SendMessageA(table_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 8));
    SendMessageA(table_, WM_LBUTTONUP, 0, MAKELPARAM(x, 8));
    EXPECT_EQ(SendMessageA(table_, TBL_GETSORTCOL, 0, 0), 1);
    EXPECT_EQ(Data(0), 9);
}

TEST_F(TableTest, HoldingTheButtonFiresTheHoldTimerOnce) {
    Layout();
    Fill(10);
    SendMessageA(table_, TBL_SETHOLDTIME, 1, 0);
    parent_.Clear();
    SendMessageA(table_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, RowY(4)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return parent_.CountCommands(TBLN_TIMER) > 0; }));
    SendMessageA(table_, WM_LBUTTONUP, 0, MAKELPARAM(100, RowY(4)));
    // Delivers anything still queued, so a second timer notice would break the exact list below.
    testsupport::PumpMessages();
    EXPECT_TRUE(parent_.Matches({
        Notice(TBLN_SELCHANGE, 4), Notice(TBLN_CLICKEND, 4), Notice(TBLN_TIMER, 4), Notice(TBLN_CLICKEND, 4),
    }));
}

TEST_F(TableTest, ScrollBarAppearsWhenRowsOverflowThePage) {
    Layout();
    Fill(3);
    RECT before;
    GetClientRect(table_, &before);
    // The window was created with WS_VSCROLL, so the table itself must have taken the style away.
    EXPECT_FALSE(GetWindowLongA(table_, GWL_STYLE) & WS_VSCROLL);
    Fill(60);
    RECT after;
    GetClientRect(table_, &after);
    EXPECT_TRUE(GetWindowLongA(table_, GWL_STYLE) & WS_VSCROLL);
    EXPECT_LT(after.right, before.right);
    int lo = 0, hi = 0;
    GetScrollRange(table_, SB_VERT, &lo, &hi);
    // Fill adds to the 3 rows already there, which makes 63 rows, the last of them number 62.
    EXPECT_EQ(hi, 62);
}

TEST_F(TableTest, ScrollingRepaintsOnlyTheRowsArea) {
    Layout();
    Fill(kRows);
    // A hidden window collects no update region, so the parent has to be shown. Painting and
    // validating then clear the region, and what is found later comes from the scrolling alone.
    ShowWindow(parent_.hwnd(), SW_SHOWNA);
    UpdateWindow(table_);
    ValidateRect(table_, nullptr);
    SendMessageA(table_, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageA(table_, WM_VSCROLL, SB_PAGEDOWN, 0);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(table_, &update, FALSE));
    RECT client;
    GetClientRect(table_, &client);
    // The update rectangle bounds the whole region, so checking its top and bottom covers every
    // repainted part.
    EXPECT_GE(update.top, rowsTop_);              // frame and headings stay
    EXPECT_LE(update.bottom, client.bottom - 7);  // so does the frame below the rows
}

TEST_F(TableTest, PaintsHeadingsSelectedRowsAndOnlyThePage) {
    Layout();
    Fill(kRows);
    SendMessageA(table_, TBL_SELECTONLY, 1, 0);
    RECT rc;
    GetClientRect(table_, &rc);
    Canvas canvas(rc.right, rc.bottom);
    canvas.PrintClient(table_);
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Probe the end of the first column, right of its short texts.
    int x = static_cast<int>(4 + SendMessageA(table_, TBL_GETCOLWIDTH, 0, 0)) - 8;
    COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(canvas.Pixel(20, 4 + rowHeight_ / 2 + 2), RGB(0xC0, 0xC0, 0xC0));  // heading face
    // Each probe is 4 by 4 pixels, so a count of 16 means that the whole patch has the colour.
    RECT row1 = {x, RowY(1) - 2, x + 4, RowY(1) + 2};
    EXPECT_EQ(canvas.Count(row1, highlight), 16);
    RECT row2 = {x, RowY(2) - 2, x + 4, RowY(2) + 2};
    EXPECT_EQ(canvas.Count(row2, window), 16);
    // Scrolled to the bottom the last row is on the page and row 1 is not.
    SendMessageA(table_, WM_VSCROLL, SB_BOTTOM, 0);
    SendMessageA(table_, TBL_SELECTONLY, kRows - 1, 0);
    canvas.PrintClient(table_);
    // Integer division drops a row that fits only in part. With a client height of 300 and rows of
    // 18 starting at 30, 267 / 18 gives 14 full rows, the last at page position 13.
    int pageRows = (rc.bottom - rowsTop_ - 3) / rowHeight_;
    RECT last = {x, RowY(pageRows - 1) - 2, x + 4, RowY(pageRows - 1) + 2};
    EXPECT_EQ(canvas.Count(last, highlight), 16);
    // The patch is a fixed place on the page, which now shows a different and unselected row.
    EXPECT_EQ(canvas.Count(row1, highlight), 0);
}

}  // namespace
