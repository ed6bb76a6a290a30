// HALVORIXTIMER under Wine: consent to start, stop and reset, elapsed time on
// an injected monotonic clock, the limit, the text on the clipboard, button
// placement and painting.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "controls/cvnctl.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 360;
// Time stands still unless a test assigns this variable, so expected elapsed times are exact
// differences and not ranges.
uint64_t g_now = 1000;
uint64_t CVNAPI FakeTicks() { return g_now; }

// Each test drives a real control inside a recording parent. Nothing waits for a timer: a test
// sets g_now, calls the control's own timer procedure through Tick, and reads the result back by
// message.
class StopWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        HMODULE lib = LoadLibraryA("CVNCTL.DLL");
        ASSERT_NE(lib, nullptr);
        // Going through void* keeps the compiler from warning about a cast between unrelated
        // function pointer types.
        tick_ = reinterpret_cast<TIMERPROC>(reinterpret_cast<void*>(GetProcAddress(lib, "TIMECALLBACK")));
        ASSERT_NE(tick_, nullptr);
    }
    void SetUp() override {
        // The fake clock goes in before the control exists, so a reading taken during creation
        // already comes from g_now.
        SETCVNCLOCK(FakeTicks, nullptr);
        g_now = 1000;
        watch_ = parent_.CreateChild(STOPWATCH_CLASS, "", 0, 0, 0, 150, 40, kId);
        ASSERT_NE(watch_, nullptr);
        // Drops whatever creation sent to the parent, so that Matches compares only what the test
        // itself caused.
        parent_.Clear();
    }
    void TearDown() override { SETCVNCLOCK(nullptr, nullptr); }
    // The time argument is 0 on purpose: the elapsed time must come from the injected clock and
    // not from the value WM_TIMER passes along.
    void Tick() { tick_(watch_, WM_TIMER, 1, 0); }
    // Reads the displayed text by way of the clipboard, where a double click on the text area puts
    // it. The result is empty if the clipboard can't be opened or holds no text.
    std::string Shown() {
        SendMessageA(watch_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        std::string out;
        if (OpenClipboard(parent_.hwnd())) {
            if (HANDLE h = GetClipboardData(CF_TEXT)) {
                // The string is copied while the block is locked. The handle stays the clipboard's
                // property, so it is unlocked but not freed.
                out = static_cast<const char*>(GlobalLock(h));
                GlobalUnlock(h);
            }
            CloseClipboard();
        }
        return out;
    }
    LRESULT Elapsed() { return SendMessageA(watch_, TMR_GETELAPSED, 0, 0); }
    bool Running() { return SendMessageA(watch_, TMR_ISRUNNING, 0, 0) != 0; }

    static TIMERPROC tick_;
    RecordingParent parent_;
    HWND watch_ = nullptr;
};
TIMERPROC StopWatchTest::tick_ = nullptr;

// Both click messages toggle: the notice depends on whether the watch runs, not on which message
// came in. A refused step still sends its notice, hence two TMRN_START entries.
TEST_F(StopWatchTest, TheParentConsentsToEachStep) {
    SendMessageA(watch_, TMR_CLICKSTART, 0, 0);  // the parent answers 0
    EXPECT_FALSE(Running());
    parent_.SetCommandReply(TMRN_START, 1);
    parent_.SetCommandReply(TMRN_STOP, 1);
    SendMessageA(watch_, TMR_CLICKSTOP, 0, 0);  // a stopped watch starts
    EXPECT_TRUE(Running());
    // No reply was set for TMRN_RESET, so the parent answers 0.
    SendMessageA(watch_, TMR_CLICKRESET, 0, 0);  // refused
    SendMessageA(watch_, TMR_CLICKSTART, 0, 0);
    EXPECT_FALSE(Running());
    const LPARAM self = reinterpret_cast<LPARAM>(watch_);
    EXPECT_TRUE(parent_.Matches({
        Expected::Command(kId, TMRN_START, self),
        Expected::Command(kId, TMRN_START, self),
        Expected::Command(kId, TMRN_RESET, self),
        Expected::Command(kId, TMRN_STOP, self),
    }));
    EXPECT_EQ(StopWatchNoticeWindow(parent_.messages().front().lParam), watch_);
}

TEST_F(StopWatchTest, ElapsedTimeFollowsTheMonotonicClock) {
    parent_.SetCommandReply(TMRN_START, 1);
    parent_.SetCommandReply(TMRN_STOP, 1);
    parent_.SetCommandReply(TMRN_RESET, 1);
    SendMessageA(watch_, TMR_CLICKSTART, 0, 0);
    g_now = 4500;
    Tick();
    EXPECT_EQ(Elapsed(), 3500);
    g_now = 5000;
    // Stopping adds the 500 ms since the last tick: 3500 + 500 = 4000.
    SendMessageA(watch_, TMR_CLICKSTOP, 0, 0);
    EXPECT_EQ(Elapsed(), 4000);
    g_now = 60000;
    Tick();
    EXPECT_EQ(Elapsed(), 4000);
    SendMessageA(watch_, TMR_CLICKSTART, 0, 0);  // continues from where it stopped
    g_now = 61000;
    Tick();
    EXPECT_EQ(Elapsed(), 5000);
    EXPECT_EQ(Shown(), "000:00:05");
    // Counting goes on from the moment of the reset at 61000, so the tick at 62000 gives 1000.
    SendMessageA(watch_, TMR_CLICKRESET, 0, 0);  // resets without stopping
    EXPECT_EQ(Elapsed(), 0);
    EXPECT_TRUE(Running());
    g_now = 62000;
    Tick();
    EXPECT_EQ(Elapsed(), 1000);
}

TEST_F(StopWatchTest, ElapsedTimeStaysBelow576Hours) {
    // 576 hours are 576 * 3600000 = 2073600000 ms. One less is the largest value kept, and the
    // text cuts off its 999 ms.
    EXPECT_EQ(SendMessageA(watch_, TMR_SETELAPSED, 0, 2073599999), 1);
    EXPECT_EQ(Shown(), "575:59:59");
    SendMessageA(watch_, TMR_SETELAPSED, 0, 2073600000);
    EXPECT_EQ(Shown(), "000:00:00");
    SendMessageA(watch_, TMR_SETELAPSED, 0, -1);
    EXPECT_EQ(Elapsed(), 0);
}

TEST_F(StopWatchTest, ButtonsFollowTheLayout) {
    HWND startStop = GetDlgItem(watch_, 1);
    HWND reset = GetDlgItem(watch_, 2);
    ASSERT_NE(startStop, nullptr);
    ASSERT_NE(reset, nullptr);
    auto at = [&](HWND b) {
        RECT r;
        GetWindowRect(b, &r);
        // A RECT is laid out as two POINTs, so one call maps both corners from screen to client
        // coordinates.
        MapWindowPoints(nullptr, watch_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT sz = at(startStop);
    int bw = sz.right - sz.left, bh = sz.bottom - sz.top;
    EXPECT_EQ(bw, 18);  // the 16-pixel picture plus 2
    RECT rc;
    GetClientRect(watch_, &rc);
    EXPECT_EQ(at(startStop).left, rc.right - bw);
    EXPECT_EQ(at(reset).top, rc.bottom - bh);
    SendMessageA(watch_, TMR_SETLAYOUT, 1, TMR_LAYOUT_LEFT | TMR_LAYOUT_SIDEBYSIDE);
    EXPECT_EQ(at(startStop).left, 0);
    EXPECT_EQ(at(reset).left, bw);
    EXPECT_EQ(at(reset).top, (rc.bottom - bh) / 2);
}

TEST_F(StopWatchTest, PaintsTheTextOnItsBackground) {
    SendMessageA(watch_, TMR_SETBKCOLOR, 0, RGB(0, 0, 255));
    Canvas canvas(150, 40);
    canvas.PrintClient(watch_);
    RECT text = {0, 0, 150 - 18, 40};
    int blue = canvas.Count(text, RGB(0, 0, 255));
    // The text area has 132 * 40 = 5280 pixels. More than half must be background, yet not all of
    // them, or no digits were drawn.
    EXPECT_GT(blue, (150 - 18) * 40 / 2);
    EXPECT_LT(blue, (150 - 18) * 40);  // the digits are drawn over it
}

}  // namespace
