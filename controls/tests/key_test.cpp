/*
 * Sends key messages to a real key field and checks the stored combination, the dialog code and
 * the drawn pixels. The field shows its value only by painting, so DrawnRight prints it to a
 * canvas and measures how far the drawing reaches. That width is then compared with the extent of
 * the expected text.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::RecordingParent;

namespace {

constexpr int kWidth = 240, kHeight = 24;

class KeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        // The click test checks GetFocus, so the parent has to be visible and in front first.
        ShowWindow(parent_.hwnd(), SW_SHOW);
        SetForegroundWindow(parent_.hwnd());
        key_ = parent_.CreateChild(KEY_CLASS, "", 0, 0, 0, kWidth, kHeight, 60);
        ASSERT_NE(key_, nullptr);
        parent_.Clear();
    }
    void Down(UINT vk) { SendMessageA(key_, WM_KEYDOWN, vk, 1); }
    // Repeat count 1 with the two top bits set, as Windows sends for a key that was down and is
    // now released.
    void Up(UINT vk) { SendMessageA(key_, WM_KEYUP, vk, 0xC0000001); }
    LRESULT Key() { return SendMessageA(key_, KEY_GETKEY, 0, 0); }
    // The width of what is drawn, found from the pixels that are not the window colour.
    int DrawnRight() {
        // The two outer rows at top and bottom are skipped, so a focus line along those edges does
        // not count as text. The result is one past the last drawn column, or 0 for a blank field.
        Canvas canvas(kWidth, kHeight);
        canvas.PrintClient(key_);
        int right = 0;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 2; y < kHeight - 2; ++y)
                if (canvas.Pixel(x, y) != GetSysColor(COLOR_WINDOW)) right = x + 1;
        return right;
    }

    RecordingParent parent_;
    HWND key_ = nullptr;
};

TEST_F(KeyTest, PressedCombinationIsKeptAndShown) {
    Down(VK_CONTROL);
    Down(VK_SHIFT);
    Down(VK_F5);
    Up(VK_F5);
    Up(VK_SHIFT);
    Up(VK_CONTROL);
    // Modifiers are in the low word and the key code in the high word: 3 is Ctrl with Shift, 116
    // is F5.
    EXPECT_EQ(Key(), MAKELONG(3, 116));
    const SIZE extent = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), "Ctrl + Shift + F5");
    const int right = DrawnRight();
    // The last letter may end up to three pixels before the measured extent, which can include
    // blank space after it.
    EXPECT_GT(right, extent.cx - 4);
    EXPECT_LE(right, extent.cx + 1);
    EXPECT_TRUE(parent_.Matches({}));  // no notifications
}

TEST_F(KeyTest, RulesForNewCombinations) {
    Down(VK_CONTROL);
    Up(VK_CONTROL);  // released before a key: dropped
    EXPECT_EQ(Key(), 0);
    EXPECT_EQ(DrawnRight(), 0);
    Down(VK_CONTROL);
    Down('A');
    Down('B');  // a key is set: B alone changes nothing
    EXPECT_EQ(Key(), MAKELONG(KEY_MOD_CTRL, 'A'));
    Down(VK_SHIFT);
    Down('B');
    EXPECT_EQ(Key(), MAKELONG(KEY_MOD_SHIFT, 'B'));
    Down(VK_CONTROL);
    Down('5');      // digits refused
    Down(VK_HOME);  // and Home
    // The new Ctrl has already dropped Shift + B, and neither refused key takes its place, so the
    // key word is 0.
    EXPECT_EQ(Key(), MAKELONG(KEY_MOD_CTRL, 0));
    EXPECT_EQ(SendMessageA(key_, WM_CHAR, 'x', 1), 0);
    EXPECT_EQ(SendMessageA(key_, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS);
}

TEST_F(KeyTest, SetKeyShowsOnlyAfterTheNextRepaint) {
    // Empties the update region, so that anything found in it later could only come from
    // KEY_SETKEY.
    ValidateRect(key_, nullptr);
    EXPECT_EQ(SendMessageA(key_, KEY_SETKEY, 0, MAKELONG(KEY_MOD_ALT, 'Z')), 0);
    EXPECT_EQ(Key(), MAKELONG(4, 90));
    EXPECT_FALSE(GetUpdateRect(key_, nullptr, FALSE));
    const SIZE extent = testsupport::TextExtent(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), "Alt + Z");
    // DrawnRight asks for a fresh print, which shows the new value even though nothing was
    // invalidated.
    EXPECT_LE(DrawnRight(), extent.cx + 1);
    EXPECT_GT(DrawnRight(), extent.cx - 4);
}

TEST_F(KeyTest, ClickTakesTheFocusAndDrawsTheFocusRectangle) {
    EXPECT_EQ(DrawnRight(), 0);
    SendMessageA(key_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(GetFocus(), key_);
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(key_);
    const RECT top = {0, 0, kWidth, 1};
    // A focus rectangle is dotted, so only part of the top row is coloured; more than 60 of 240
    // pixels is enough.
    EXPECT_GT(canvas.CountOther(top, GetSysColor(COLOR_WINDOW)), kWidth / 4);
}

}  // namespace
