// Status window: text, progress bar pixels and the Cancel button.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::Canvas;

// Drives the status window through its exported calls and window messages, then checks handles,
// the text and scale read back, and painted pixels. The fixture makes a fresh owner window for a
// test and destroys it afterwards, so a test destroys the status windows it made before it
// returns. Pixel checks paint the window into a Canvas and measure the bar as the longest
// horizontal stretch of this colour.
const COLORREF kDone = RGB(0, 0, 0x80);

// The longest run of the done colour on any row.
int LongestDoneRun(const Canvas& c) {
    int best = 0;
    for (int y = 0; y < c.height(); ++y) {
        int run = 0;
        for (int x = 0; x < c.width(); ++x) {
            // Another colour sets the run back to 0, so separate dark spots do not add up: 3 done
            // pixels, 1 other and 5 done give 5.
            run = c.Pixel(x, y) == kDone ? run + 1 : 0;
            if (run > best) best = run;
        }
    }
    return best;
}

class StatusWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The owner is never shown. Its title is the caption the first test expects, and its class
        // makes it a window that is not a status window for the last test.
        owner_ = CreateWindowExA(0, "STATIC", "Owner title", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override { DestroyWindow(owner_); }
    int Scale(HWND w) { return static_cast<int>(SendMessageA(w, CVNSTATUS_GETSCALE, 0, 0)); }
    std::string Text(HWND w) {
        char buf[256];
        // The reply is used as the number of characters copied, so the string is built from that
        // length and not by looking for a NUL.
        LRESULT n = SendMessageA(w, CVNSTATUS_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
        return std::string(buf, static_cast<size_t>(n));
    }
    HWND owner_ = nullptr;
};

TEST_F(StatusWindowTest, MadeHiddenWithOwnerCaptionAndCancel) {
    HWND w = CREATESTATUSWINDOW(GetModuleHandleA(nullptr), owner_, TRUE);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(GetWindow(w, GW_OWNER), owner_);
    char caption[64];
    GetWindowTextA(w, caption, sizeof caption);
    EXPECT_STREQ(caption, "Owner title");
    EXPECT_NE(GetDlgItem(w, IDCANCEL), nullptr);
    DESTROYSTATUSWINDOW(w);
    EXPECT_FALSE(IsWindow(w));

    // Instance and owner may both be null, and FALSE for the last argument leaves out the Cancel
    // button.
    HWND plain = CREATESTATUSWINDOW(nullptr, nullptr, FALSE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetDlgItem(plain, IDCANCEL), nullptr);
    DESTROYSTATUSWINDOW(plain);
}

TEST_F(StatusWindowTest, TextAndScale) {
    HWND w = CREATESTATUSWINDOW(nullptr, owner_, FALSE);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(SETSTATUSTEXT(w, "Merging Email Address\n\nSearching for match"));
    EXPECT_EQ(Text(w), "Merging Email Address\n\nSearching for match");
    EXPECT_TRUE(SETSTATUSSCALE(w, 40));
    EXPECT_EQ(Scale(w), 40);
    // A scale outside 0 to 100 is brought to the nearer end: 250 reads back as 100 and -3 as 0.
    SETSTATUSSCALE(w, 250);
    EXPECT_EQ(Scale(w), 100);
    SETSTATUSSCALE(w, -3);
    EXPECT_EQ(Scale(w), 0);
    EXPECT_FALSE(DIDSTATUSWINDOWCANCEL(w));
    DESTROYSTATUSWINDOW(w);
}

// Lines longer than the window's first width widen it, so that a text of
// three lines shows as three lines, none wrapped into a fourth.
TEST_F(StatusWindowTest, LongLinesWidenTheWindowToKeepThreeLines) {
    HWND w = CREATESTATUSWINDOW(nullptr, owner_, FALSE);
    ASSERT_NE(w, nullptr);
    RECT before;
    // The first width is the lower bound for both texts, so the short second text must not make
    // the window narrower than it began.
    GetClientRect(w, &before);
    const char* texts[] = {
        "This is not a Version 2 database and you cannot use\nnew features such as history. Convert this database\n"
        "by choosing Database tools in the File menu.",
        "Merging\nEmail Address",
    };
    HDC dc = GetDC(w);
    // Line height and wrapping depend on the selected font, so it goes in before the metrics are
    // read and the texts measured.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    for (const char* text : texts) {
        EXPECT_TRUE(SETSTATUSTEXT(w, text));
        RECT client;
        GetClientRect(w, &client);
        EXPECT_GE(client.right, before.right) << text;
        RECT r = {0, 0, client.right - 20, 0};  // the text area inside the margins
        // DT_CALCRECT draws nothing. With DT_WORDBREAK it keeps the width and moves r.bottom to
        // the height the wrapped lines need.
        DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
        // With a line height of 13 and no leading the limit is 39; a fourth line would give 52 and
        // fail.
        EXPECT_LE(r.bottom, 3 * (tm.tmHeight + tm.tmExternalLeading)) << text;
    }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    DESTROYSTATUSWINDOW(w);
}

TEST_F(StatusWindowTest, BarFillsWithThePercentage) {
    HWND w = CREATESTATUSWINDOW(nullptr, owner_, FALSE);
    ASSERT_NE(w, nullptr);
    RECT client;
    GetClientRect(w, &client);
    Canvas c(client.right, client.bottom);
    SETSTATUSTEXT(w, "Printing");
    c.PrintClient(w);
    EXPECT_EQ(LongestDoneRun(c), 0);
    EXPECT_GT(c.Count(RGB(0, 0, 0)), 0);  // the text
    SETSTATUSSCALE(w, 100);
    c.PrintClient(w);
    int full = LongestDoneRun(c);
    EXPECT_GT(full, client.right / 2);
    SETSTATUSSCALE(w, 50);
    c.PrintClient(w);
    int half = LongestDoneRun(c);
    // One pixel either way allows for rounding: a full bar of 201 pixels gives 100, so 99 to 101
    // pass.
    EXPECT_NEAR(half, full / 2, 1);
    DESTROYSTATUSWINDOW(w);
}

TEST_F(StatusWindowTest, CancelButtonAndEscape) {
    HWND w = CREATESTATUSWINDOW(nullptr, owner_, TRUE);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOWNA);
    EXPECT_FALSE(DIDSTATUSWINDOWCANCEL(w));
    // SendMessage returns after the click has been handled, so the next question already sees the
    // cancel.
    SendMessageA(GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(DIDSTATUSWINDOWCANCEL(w));
    EXPECT_TRUE(DIDSTATUSWINDOWCANCEL(w));  // stays cancelled
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, IDCANCEL)));
    // A cancel taken back: the run goes on and Cancel can be pressed again.
    EXPECT_EQ(SendMessageA(w, CVNSTATUS_RESUME, 0, 0), 1);
    EXPECT_FALSE(DIDSTATUSWINDOWCANCEL(w));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, IDCANCEL)));
    SendMessageA(GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(DIDSTATUSWINDOWCANCEL(w));
    DESTROYSTATUSWINDOW(w);

    w = CREATESTATUSWINDOW(nullptr, owner_, TRUE);
    ShowWindow(w, SW_SHOWNA);
    // An Escape waiting in the queue is seen by the next question.
    PostMessageA(GetDlgItem(w, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
    // The key is only posted and the test runs no message loop, so a TRUE here shows that the
    // question itself handles waiting messages.
    EXPECT_TRUE(DIDSTATUSWINDOWCANCEL(w));
    DESTROYSTATUSWINDOW(w);
}

TEST_F(StatusWindowTest, OtherWindowsAreLeftAlone) {
    EXPECT_FALSE(SETSTATUSTEXT(owner_, "x"));
    EXPECT_FALSE(SETSTATUSSCALE(owner_, 5));
    EXPECT_FALSE(DIDSTATUSWINDOWCANCEL(owner_));
    // The call must leave a window of another class standing; the fixture still has to destroy
    // this one.
    DESTROYSTATUSWINDOW(owner_);
    EXPECT_TRUE(IsWindow(owner_));
    EXPECT_FALSE(DIDSTATUSWINDOWCANCEL(nullptr));
}

}  // namespace
