#include <windows.h>

#include <gtest/gtest.h>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 120;
constexpr int kWidth = 416, kHeight = 200;

class TabDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        ShowWindow(parent_.hwnd(), SW_SHOW);
        SetForegroundWindow(parent_.hwnd());
        other_ = parent_.CreateChild("EDIT", "", 0, 0, 300, 50, 20, 5);
        SetFocus(other_);
        tabs_ = parent_.CreateChild(TABDIALOG_CLASS, "", 0, 0, 0, kWidth, kHeight, kId);
        ASSERT_NE(tabs_, nullptr);
        const TEXTMETRICA tm = testsupport::MetricsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
        tab_height_ = tm.tmHeight + tm.tmExternalLeading + 4;
        Send(TABDLG_SETCOLUMNS, 4);
        Send(TABDLG_SETROWS, 2);
        tab_width_ = (kWidth - 2 * 16 + 16) / 4 - 1;
        static const char* const kTitles[8] = {"General", "Fields", "Keys", "Sort", "Users", "Groups", "Notes", "Misc"};
        for (int i = 0; i < 8; ++i) Send(TABDLG_SETTITLE, i, reinterpret_cast<LPARAM>(kTitles[i]));
        parent_.Clear();
    }
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageA(tabs_, msg, wParam, lParam); }
    // A point inside the tab of column c on row position j (0 at the back).
    LPARAM TabPoint(int j, int c) const {
        return MAKELPARAM((2 - 1 - j) * 16 + c * tab_width_ + tab_width_ / 2, j * tab_height_ + tab_height_ / 2);
    }
    void Key(UINT vk) { SendMessageA(tabs_, WM_KEYDOWN, vk, 1); }

    RecordingParent parent_;
    HWND tabs_ = nullptr, other_ = nullptr;
    int tab_height_ = 0, tab_width_ = 0;
};

TEST_F(TabDialogTest, SelectionByMessageSendsNothing) {
    EXPECT_EQ(Send(TABDLG_GETSEL), 0);
    EXPECT_EQ(Send(WM_GETDLGCODE), DLGC_WANTARROWS);
    Send(TABDLG_SETSEL, 6);
    EXPECT_EQ(Send(TABDLG_GETSEL), 6);
    Send(TABDLG_SETSEL, 8);   // beyond tabs per row x rows: ignored
    Send(TABDLG_SETSEL, static_cast<WPARAM>(-1));
    EXPECT_EQ(Send(TABDLG_GETSEL), 6);
    EXPECT_TRUE(parent_.Matches({}, testsupport::NoticesOf(kId)));
}

TEST_F(TabDialogTest, ClicksKeysAndFocusNotices) {
    const LPARAM w = reinterpret_cast<LPARAM>(tabs_);
    Send(TABDLG_ENABLEPAGE, 1, MAKELPARAM(0, 0));  // page 1 greyed
    // Page 0 selected: row 0 in front (position 1), row 1 behind (position 0).
    SendMessageA(tabs_, WM_LBUTTONDOWN, MK_LBUTTON, TabPoint(1, 1));  // greyed page 1
    EXPECT_TRUE(parent_.Matches({}, testsupport::NoticesOf(kId)));
    SendMessageA(tabs_, WM_LBUTTONDOWN, MK_LBUTTON, TabPoint(0, 2));  // page 6 on the back row
    EXPECT_EQ(Send(TABDLG_GETSEL), 6);
    EXPECT_EQ(GetFocus(), tabs_);
    Key(VK_RIGHT);  // 7
    Key(VK_RIGHT);  // the last of a row goes to the first of the same row: 4
    Key(VK_UP);     // same column, previous row: 0
    Key(VK_RIGHT);  // 1 is greyed: 2
    Key(VK_HOME);
    SetFocus(other_);
    // The edit field's own notices left out.
    EXPECT_TRUE(parent_.Matches({
        Expected::Command(kId, TABDLGN_CHANGED, w),   // focus gained
        Expected::Command(kId, TABDLGN_CHANGING, w),
        Expected::Command(kId, TABDLGN_CHANGING, w),
        Expected::Command(kId, TABDLGN_CHANGING, w),
        Expected::Command(kId, TABDLGN_CHANGING, w),
        Expected::Command(kId, TABDLGN_CHANGING, w),
        Expected::Command(kId, TABDLGN_CHANGED, w),   // focus lost
    }, testsupport::NoticesOf(kId)));
    EXPECT_EQ(Send(TABDLG_GETSEL), 2);
}

TEST_F(TabDialogTest, PaintsTheStaircaseAndTheSelectedTabJoined) {
    Send(TABDLG_SETSEL, 6);
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(tabs_);
    const int page_top = 2 * tab_height_;
    // Row 0 behind, 16 pixels to the right; row 1 in front at the left edge.
    EXPECT_EQ(canvas.Pixel(16, tab_height_ / 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(8, tab_height_ / 2), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(canvas.Pixel(0, tab_height_ + tab_height_ / 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(1, tab_height_ + tab_height_ / 2), RGB(255, 255, 255));
    // The page edge: white under page 4, joined under the selected page 6.
    EXPECT_EQ(canvas.Pixel(tab_width_ / 2, page_top), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(2 * tab_width_ + tab_width_ / 2, page_top), RGB(0xC0, 0xC0, 0xC0));
    // The page frame.
    EXPECT_EQ(canvas.Pixel(0, kHeight - 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(kWidth / 2, kHeight - 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(kWidth / 2, kHeight - 2), RGB(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(canvas.Pixel(4 * tab_width_, kHeight - 20), RGB(0, 0, 0));
    // The focus rectangle around the selected title comes with the focus.
    const RECT title = {2 * tab_width_ + 5, tab_height_ + 2, 3 * tab_width_ - 5, 2 * tab_height_ - 2};
    const int before = canvas.CountOther(title, RGB(0xC0, 0xC0, 0xC0));
    SetFocus(tabs_);
    canvas.PrintClient(tabs_);
    EXPECT_GT(canvas.CountOther(title, RGB(0xC0, 0xC0, 0xC0)), before);
}

TEST_F(TabDialogTest, TabWidthsAndPagesStayInRange) {
    Send(TABDLG_SETCOLUMNS, 0);  // 0 counts as 1
    Send(TABDLG_SETROWS, 0);
    Send(TABDLG_SETSEL, 0);
    Send(TABDLG_SETCOLUMNS, 500);  // more tabs than the width holds, more pages than kept
    Send(TABDLG_SETROWS, 40);
    Send(TABDLG_SETSEL, 40);       // beyond the 32 pages: ignored
    EXPECT_EQ(Send(TABDLG_GETSEL), 0);
    Send(TABDLG_SETSEL, 31);
    EXPECT_EQ(Send(TABDLG_GETSEL), 31);
    Key(VK_DOWN);                  // wraps within the pages that exist
    EXPECT_LT(Send(TABDLG_GETSEL), 32);
    for (int x = 0; x < kWidth; x += 7)
        SendMessageA(tabs_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 3));
    EXPECT_LT(Send(TABDLG_GETSEL), 32);
    Send(TABDLG_SETTITLE, 32, reinterpret_cast<LPARAM>("ignored"));
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(tabs_);
}

}  // namespace
