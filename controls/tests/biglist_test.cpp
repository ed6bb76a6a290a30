// HALVORIXBIGLIST under Wine: slots, selection, keys, shifting with the
// parent's answers, mouse, row drawing and release notices.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 330;
using Notices = std::vector<Expected>;

// The value depends on the notice: BIGLN_SELCHANGE carries the list's window handle, BIGLN_CHAR
// the character, and the line, page, double-click and release notices a slot number.
Expected Notice(int code, LPARAM value) { return Expected::Command(kId, code, value); }

class BigListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        // Works out the expected row height from the system font on its own, so the size checks do
        // not depend on what the list reports.
        TEXTMETRICA tm = testsupport::MetricsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
        rowHeight_ = tm.tmHeight + tm.tmExternalLeading;
        // Asks for six and a half rows to show that the list cuts itself down to whole ones. With
        // 16-pixel rows, 104 pixels are requested and 96 remain.
        list_ = parent_.CreateChild(BIGLIST_CLASS, "", 0, 0, 0, 200, rowHeight_ * 6 + rowHeight_ / 2, kId);
        ASSERT_NE(list_, nullptr);
        ShowWindow(parent_.hwnd(), SW_SHOWNA);  // rows are drawn only while visible
    }
    // The list's notices against a table (the rows it has the parent draw left out).
    ::testing::AssertionResult Told(const Notices& want) const {
        return parent_.Matches(want, testsupport::NoticesOf(kId));
    }
    // Slot i gets the item 100 + i, so after a shift the value tells which slot an item came from.
    // No item is 0, because an empty slot reads as 0. The notices and draws caused by filling are
    // dropped.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) SendMessageA(list_, BIGL_SETITEM, i, 100 + i);
        parent_.Clear();
    }
    void Key(UINT vk) { SendMessageA(list_, WM_KEYDOWN, vk, 0); }
    LPARAM Self() const { return reinterpret_cast<LPARAM>(list_); }

    RecordingParent parent_;
    HWND list_ = nullptr;
    int rowHeight_ = 0;
};

TEST_F(BigListTest, HoldsWholeRowsAndEmptySlots) {
    EXPECT_EQ(SendMessageA(list_, BIGL_GETCOUNT, 0, 0), 6);
    RECT rc;
    GetClientRect(list_, &rc);
    EXPECT_EQ(rc.bottom, rowHeight_ * 6);
    // Six rows give slots 0 to 5, so slot 6 is refused with 0.
    EXPECT_EQ(SendMessageA(list_, BIGL_SETITEM, 6, 1), 0);
    EXPECT_EQ(SendMessageA(list_, BIGL_SETITEM, 2, 55), 1);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETITEM, 2, 0), 55);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETITEM, 3, 0), 0);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETSEL, 0, 0), -1);
    // With these codes a dialog passes arrow keys and characters to the list instead of using them
    // for its own navigation.
    EXPECT_EQ(SendMessageA(list_, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
    // The row is drawn by the parent.
    auto draws = parent_.Messages(WM_DRAWITEM);
    ASSERT_FALSE(draws.empty());
}

TEST_F(BigListTest, SelectionRules) {
    Fill(3);
    EXPECT_EQ(SendMessageA(list_, BIGL_SETSEL, 4, 0), 0);  // empty slot
    EXPECT_EQ(SendMessageA(list_, BIGL_SETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(list_, BIGL_SETSEL, 1, 0), 1);  // the same: nothing sent
    // Clearing the selection with -1 succeeds and counts as a change. Of the four calls, only
    // selecting slot 1 and clearing it send a notice.
    EXPECT_EQ(SendMessageA(list_, BIGL_SETSEL, static_cast<WPARAM>(-1), 0), 1);
    EXPECT_TRUE(Told({Notice(BIGLN_SELCHANGE, Self()), Notice(BIGLN_SELCHANGE, Self())}));
}

TEST_F(BigListTest, KeysMoveWithinTheFilledSlots) {
    Fill(3);
    Key(VK_DOWN);  // the first filled slot
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);  // slot 3 is empty: nothing
    EXPECT_EQ(SendMessageA(list_, BIGL_GETSEL, 0, 0), 2);
    EXPECT_TRUE(Told(Notices(3, Notice(BIGLN_SELCHANGE, Self()))));
    parent_.Clear();
    // Home, End and Page Up leave the selection alone. Each one reports the selected slot, 2, and
    // the parent decides what to show.
    Key(VK_HOME);
    Key(VK_END);
    Key(VK_PRIOR);
    SendMessageA(list_, WM_CHAR, 'k', 0);
    EXPECT_TRUE(Told({Notice(BIGLN_HOME, 2), Notice(BIGLN_END, 2), Notice(BIGLN_PAGEUP, 2), Notice(BIGLN_CHAR, 'k')}));
}

TEST_F(BigListTest, UpOnTheFirstRowLetsTheParentShiftIn) {
    Fill(6);
    // The reply runs inside the list's own notice, so these messages re-enter the list before its
    // key handling goes on. The shift must come first: item 99 set before it would overwrite item
    // 100 and then move to slot 1.
    parent_.SetCommandReply(BIGLN_LINEUP, [this](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        SendMessageA(list_, BIGL_SHIFTDOWN, 0, 0);
        SendMessageA(list_, BIGL_SETITEM, 0, 99);
        return 0;
    });
    // Selected before Clear, so that this selection's own notice is not counted below.
    SendMessageA(list_, BIGL_SETSEL, 0, 0);
    parent_.Clear();
    Key(VK_UP);
    // The shift first drops the selection (a notice), releases the slot it
    // pushes out and cannot take slot 0 again while it is empty; the key then
    // selects the item the parent put there.
    EXPECT_TRUE(Told({Notice(BIGLN_LINEUP, 0),
                      Notice(BIGLN_SELCHANGE, Self()),
                      Notice(BIGLN_RELEASE, 5),
                      Notice(BIGLN_SELCHANGE, Self())}));
    // Items 100 to 105 moved down one slot: 105 was pushed out, 104 is now in slot 5, 100 in slot
    // 1, and the new 99 is in slot 0 and selected.
    EXPECT_EQ(SendMessageA(list_, BIGL_GETSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETITEM, 0, 0), 99);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETITEM, 1, 0), 100);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETITEM, 5, 0), 104);
    // Down on the last row, answered with a shift up.
    parent_.SetCommandReply(BIGLN_LINEDOWN, [this](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        // The mirror image: 99 leaves through slot 0, 100 to 104 move up to slots 0 to 4, and the
        // emptied slot 5 takes 200.
        SendMessageA(list_, BIGL_SHIFTUP, 0, 0);
        SendMessageA(list_, BIGL_SETITEM, 5, 200);
        return 0;
    });
    SendMessageA(list_, BIGL_SETSEL, 5, 0);
    parent_.Clear();
    Key(VK_DOWN);
    EXPECT_TRUE(Told({Notice(BIGLN_LINEDOWN, 5),
                      Notice(BIGLN_SELCHANGE, Self()),
                      Notice(BIGLN_RELEASE, 0),
                      Notice(BIGLN_SELCHANGE, Self())}));
    EXPECT_EQ(SendMessageA(list_, BIGL_GETSEL, 0, 0), 5);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETITEM, 5, 0), 200);
    EXPECT_EQ(SendMessageA(list_, BIGL_GETITEM, 0, 0), 100);
}

TEST_F(BigListTest, ShiftDropsAndRetakesTheSelection) {
    struct Case {
        const char* name;
        UINT shift;
        int selected;     // before the shift, -1 none
        Notices want;
        int selection;    // after the shift
    };
    const LPARAM self = Self();
    // The selection stays with the slot, not with the item. Shifting down with slot 2 selected
    // keeps 2 selected, though it now holds 101 instead of 102. When the shift empties the
    // selected slot, the second BIGLN_SELCHANGE is missing and the selection ends at -1.
    const Case cases[] = {
        {"down, slot still filled", BIGL_SHIFTDOWN, 2,
         {Notice(BIGLN_SELCHANGE, self), Notice(BIGLN_RELEASE, 5), Notice(BIGLN_SELCHANGE, self)}, 2},
        {"down, slot 0 now empty", BIGL_SHIFTDOWN, 0, {Notice(BIGLN_SELCHANGE, self), Notice(BIGLN_RELEASE, 5)}, -1},
        {"up, last slot now empty", BIGL_SHIFTUP, 5, {Notice(BIGLN_SELCHANGE, self), Notice(BIGLN_RELEASE, 0)}, -1},
        {"up, no selection", BIGL_SHIFTUP, -1, {Notice(BIGLN_RELEASE, 0)}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one list, so the selection left by the previous case is cleared and the
        // slot its shift emptied is filled again.
        SendMessageA(list_, BIGL_SETSEL, static_cast<WPARAM>(-1), 0);
        Fill(6);
        if (c.selected >= 0) SendMessageA(list_, BIGL_SETSEL, c.selected, 0);
        parent_.Clear();
        EXPECT_EQ(SendMessageA(list_, c.shift, 0, 0), 1);
        EXPECT_TRUE(Told(c.want));
        EXPECT_EQ(SendMessageA(list_, BIGL_GETSEL, 0, 0), c.selection);
    }
}

TEST_F(BigListTest, MouseAndScrollButtons) {
    Fill(3);
    // Two pixels below the top of row 1, so the click belongs to slot 1 whatever the font's
    // height.
    SendMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, rowHeight_ + 2));
    SendMessageA(list_, WM_LBUTTONUP, 0, MAKELPARAM(10, rowHeight_ + 2));
    EXPECT_EQ(SendMessageA(list_, BIGL_GETSEL, 0, 0), 1);
    parent_.Clear();
    SendMessageA(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, rowHeight_ * 5 + 2));  // empty row
    EXPECT_TRUE(Told({}));
    // A right double-click on a filled row selects it first and then reports it, so a parent
    // handling BIGLN_DBLCLK already finds slot 0 selected.
    SendMessageA(list_, WM_RBUTTONDBLCLK, 0, MAKELPARAM(10, 2));
    EXPECT_TRUE(Told({Notice(BIGLN_SELCHANGE, Self()), Notice(BIGLN_DBLCLK, 0)}));
    // The page-down button acts as the Page Down key.
    parent_.Clear();
    HWND pageDown = GetDlgItem(list_, 4);
    ASSERT_NE(pageDown, nullptr);
    // Sends what the child button would send when clicked. The notice carries 0 because the
    // double-click above selected slot 0.
    SendMessageA(list_, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), reinterpret_cast<LPARAM>(pageDown));
    EXPECT_TRUE(Told({Notice(BIGLN_PAGEDOWN, 0)}));
}

TEST_F(BigListTest, DrawsRowsThroughTheParent) {
    Fill(2);
    SendMessageA(list_, BIGL_SETSEL, 1, 0);
    parent_.Clear();
    SendMessageA(list_, BIGL_REDRAWITEM, 1, 0);
    // Told leaves out the draw messages, so the parent is matched directly here. Redrawing one
    // item must ask for that one row only.
    ASSERT_TRUE(parent_.Matches({{WM_DRAWITEM, kId}}));
    DRAWITEMSTRUCT draw = {};
    ASSERT_TRUE(parent_.messages()[0].Read(&draw));
    EXPECT_EQ(draw.CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(draw.itemID, 1u);
    EXPECT_EQ(draw.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_TRUE(draw.itemState & ODS_SELECTED);
    EXPECT_EQ(draw.itemData, 101u);
    EXPECT_EQ(draw.rcItem.top, rowHeight_);
    // The row ends 16 pixels short of the list's 200, so the parent must not draw across the full
    // width.
    EXPECT_EQ(draw.rcItem.right, 200 - 16);
}

TEST_F(BigListTest, DestroyReleasesEachFilledSlot) {
    Fill(3);
    // The parent's record outlives the list, so it can still be matched afterwards. The three
    // empty slots send no release.
    DestroyWindow(list_);
    list_ = nullptr;
    EXPECT_TRUE(Told({Notice(BIGLN_RELEASE, 0), Notice(BIGLN_RELEASE, 1), Notice(BIGLN_RELEASE, 2)}));
}

}  // namespace
