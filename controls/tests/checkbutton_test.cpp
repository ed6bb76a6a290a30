/*
 * Sends mouse, key and button messages straight to a live check button and compares what its
 * parent received, what state it reports and what it paints. The fixture builds a fresh parent and
 * button for each test and clears the parent's record, so a test sees just the notices it caused.
 * A click only reports BN_CLICKED; the check changes when a set message is sent, and the paint
 * test relies on that split to keep the mark through a press.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 33;
constexpr int kWidth = 120, kHeight = 26;
constexpr COLORREF kDark = RGB(0x7F, 0x7F, 0x7F);

class CheckButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        ShowWindow(parent_.hwnd(), SW_SHOW);
        SetForegroundWindow(parent_.hwnd());
        button_ = parent_.CreateChild("checkbutton", "&Keywords", 0, 0, 0, kWidth, kHeight, kId);
        ASSERT_NE(button_, nullptr);
        parent_.Clear();
    }
    // SendMessageA returns after the control has handled the message, so no pumping is needed. The
    // button-up carries no MK_LBUTTON because wParam holds the buttons still down.
    void Mouse(UINT msg, int x, int y) { SendMessageA(button_, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y)); }
    LRESULT Checked() { return SendMessageA(button_, CHKB_GETCHECK, 0, 0); }
    // Gives the inside of the check box. With a height of 26 the box starts at y = 7, so this is
    // {9, 10, 16, 17}, or one pixel lower while pressed.
    RECT Box(bool pressed = false) const {
        const int y = (kHeight - 12) / 2 + (pressed ? 1 : 0);
        return {6 + 3, y + 3, 6 + 10, y + 10};
    }

    RecordingParent parent_;
    HWND button_ = nullptr;
};

TEST_F(CheckButtonTest, PressesReportClicksAndTheParentSetsTheCheck) {
    const LPARAM w = reinterpret_cast<LPARAM>(button_);
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(Checked(), 0);  // a click does not check
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_MOUSEMOVE, 500, 10);
    Mouse(WM_LBUTTONUP, 500, 10);  // released outside: no click
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_MOUSEMOVE, 500, 10);
    Mouse(WM_MOUSEMOVE, 20, 10);
    Mouse(WM_LBUTTONUP, 20, 10);   // back inside before releasing: a click
    SendMessageA(button_, WM_KEYDOWN, VK_SPACE, 1);
    SendMessageA(button_, WM_KEYUP, VK_SPACE, 1);
    SendMessageA(button_, BM_CLICK, 0, 0);
    // Four notices are due: the plain click, the drag that came back, the space bar and BM_CLICK.
    // The drag released outside adds none.
    EXPECT_TRUE(parent_.Matches({
        Expected::Command(kId, BN_CLICKED, w), Expected::Command(kId, BN_CLICKED, w),
        Expected::Command(kId, BN_CLICKED, w), Expected::Command(kId, BN_CLICKED, w),
    }));
    EXPECT_EQ(GetFocus(), button_);
    SendMessageA(button_, CHKB_SETCHECK, 1, 0);
    EXPECT_EQ(Checked(), 1);
    EXPECT_EQ(SendMessageA(button_, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(button_, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(Checked(), 0);
    EXPECT_EQ(SendMessageA(button_, WM_GETDLGCODE, 0, 0), 0x2020);
}

TEST_F(CheckButtonTest, DisabledIgnoresPresses) {
    EnableWindow(button_, FALSE);
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_LBUTTONUP, 10, 10);
    SendMessageA(button_, WM_KEYDOWN, VK_SPACE, 1);
    SendMessageA(button_, WM_KEYUP, VK_SPACE, 1);
    SendMessageA(button_, BM_CLICK, 0, 0);
    EXPECT_TRUE(parent_.Matches({}));
}

TEST_F(CheckButtonTest, PaintsRaisedSunkenCheckAndCaption) {
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(button_);
    EXPECT_EQ(canvas.Pixel(0, kHeight / 2), RGB(0, 0, 0));             // outline
    EXPECT_EQ(canvas.Pixel(1, kHeight / 2), RGB(255, 255, 255));       // raised
    EXPECT_EQ(canvas.Pixel(kWidth - 2, kHeight / 2), kDark);
    EXPECT_EQ(canvas.Count(Box(), RGB(255, 255, 255)), 7 * 7);         // empty box
    EXPECT_EQ(canvas.Pixel(6, (kHeight - 12) / 2), kDark);
    const RECT caption = {22, 2, kWidth - 2, kHeight - 2};
    EXPECT_GT(canvas.Count(caption, RGB(0, 0, 0)), 0);

    SendMessageA(button_, CHKB_SETCHECK, 1, 0);
    canvas.PrintClient(button_);
    EXPECT_GT(canvas.Count(Box(), RGB(0, 0, 0)), 5);                   // the check mark

    // The button is held down without a release so that the sunken look can be painted.
    Mouse(WM_LBUTTONDOWN, 10, 10);
    canvas.PrintClient(button_);
    EXPECT_EQ(canvas.Pixel(1, kHeight / 2), kDark);                    // sunk
    EXPECT_EQ(canvas.Pixel(kWidth - 2, kHeight / 2), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_GT(canvas.Count(Box(true), RGB(0, 0, 0)), 5);               // contents one pixel lower
    // Ends the press so the disabled picture below is measured at the unpressed position.
    Mouse(WM_LBUTTONUP, 10, 10);

    EnableWindow(button_, FALSE);
    canvas.PrintClient(button_);
    // The check set earlier is still on, so the mark must now show in grey with no black left.
    EXPECT_EQ(canvas.Count(Box(), RGB(0, 0, 0)), 0);                   // the disabled picture
    EXPECT_GT(canvas.Count(Box(), RGB(128, 128, 128)), 5);
    EXPECT_EQ(canvas.Count(caption, RGB(0, 0, 0)), 0);                 // grey caption
    EXPECT_GT(canvas.Count(caption, kDark), 0);
}

TEST_F(CheckButtonTest, FocusRectangleAroundTheCaption) {
    Canvas canvas(kWidth, kHeight);
    // The rectangle runs one pixel left of the caption, from the box's top.
    const int top = (kHeight - 12) / 2;
    const RECT left_edge = {21, top, 22, top + 8};
    // Moves the focus away first, which gives a bare strip to compare with.
    SetFocus(parent_.hwnd());
    canvas.PrintClient(button_);
    EXPECT_EQ(canvas.CountOther(left_edge, RGB(0xC0, 0xC0, 0xC0)), 0);
    SetFocus(button_);
    canvas.PrintClient(button_);
    // Any differing pixel is enough, so a dotted line passes.
    EXPECT_GT(canvas.CountOther(left_edge, RGB(0xC0, 0xC0, 0xC0)), 0);
}

}  // namespace
