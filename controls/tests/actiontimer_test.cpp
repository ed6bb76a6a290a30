/*
 * Drives the action timer control of CVNCTL.DLL with window messages and checks its elapsed time,
 * its notices to the parent and its painting. Both library clocks are replaced by functions that
 * return g_ticks and g_wall, so time moves only when a test changes them. The timer callback is
 * fetched from the DLL and called directly through Tick, so no test waits for a real timer. Each
 * test gets its own parent and control.
 */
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

constexpr int kId = 117;
constexpr int kWidth = 70, kHeight = 80;
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);

uint64_t g_ticks = 0;
CVNWALLTIME g_wall = {};
uint64_t CVNAPI FakeTicks() { return g_ticks; }
void CVNAPI FakeWall(CVNWALLTIME* out) { *out = g_wall; }

using TimerProc = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

class ActionTimerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        // Starts far above zero so that a raw tick count cannot pass for an elapsed time: after
        // 1500 ms the clock reads 5001500, but the control must report 1500.
        g_ticks = 5000000;
        g_wall = {2026, 12, 21, 10, 0, 0, 0, 0, 0};
        SETCVNCLOCK(FakeTicks, FakeWall);
        tick_ = reinterpret_cast<TimerProc>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("CVNCTL.DLL"), "ACTIONTIMECALLBACK")));
        ASSERT_NE(tick_, nullptr);
        timer_ = parent_.CreateChild(ACTIONTIMER_CLASS, "", 0, 0, 0, kWidth, kHeight, kId);
        ASSERT_NE(timer_, nullptr);
        // Drops what creation sent to the parent, so that Matches sees only what the test itself
        // causes.
        parent_.Clear();
    }
    // The clock setting is not tied to timer_ or any other window, so it has to be undone here or
    // the fakes would still be in place for later tests.
    void TearDown() override { SETCVNCLOCK(nullptr, nullptr); }

    // The clock must move before the callback runs, because the callback measures the time at its
    // call. Tick(0) runs the callback with no time passed.
    void Tick(uint64_t advance_ms) {
        g_ticks += advance_ms;
        tick_(timer_, WM_TIMER, 1, 0);
    }
    LRESULT Send(UINT msg, LPARAM lParam = 0) { return SendMessageA(timer_, msg, 0, lParam); }

    // Whether the canvas shows the library's bitmap `name` centred.
    bool ShowsBitmap(const Canvas& canvas, const char* name) {
        HBITMAP bmp = LoadBitmapA(GetModuleHandleA("CVNCTL.DLL"), name);
        if (!bmp) return false;
        // The bitmap is drawn onto a canvas of its own so that both sides are read through
        // Canvas::Pixel and can be compared exactly.
        Canvas picture(52, 26);
        picture.Paint([&](HDC dc) {
            HDC src = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(src, bmp);
            BitBlt(dc, 0, 0, 52, 26, src, 0, 0, SRCCOPY);
            // A bitmap still selected into a device context cannot be deleted, so the old one goes
            // back before DeleteDC and the later DeleteObject.
            SelectObject(src, old);
            DeleteDC(src);
        });
        DeleteObject(bmp);
        // Centred means x0 = (70 - 52) / 2 = 9 and y0 = (80 - 26) / 2 = 27, so the picture covers
        // rows 27 to 52.
        const int x0 = (kWidth - 52) / 2, y0 = (kHeight - 26) / 2;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 52; ++x)
                if (canvas.Pixel(x0 + x, y0 + y) != picture.Pixel(x, y)) return false;
        return true;
    }

    RecordingParent parent_;
    HWND timer_ = nullptr;
    TimerProc tick_ = nullptr;
};

TEST_F(ActionTimerTest, CountsMonotonicMillisecondsWhileRunning) {
    EXPECT_EQ(Send(ACT_ISRUNNING), 0);
    Send(ACT_START);
    EXPECT_EQ(Send(ACT_ISRUNNING), 1);
    Tick(1000);
    Tick(500);
    EXPECT_EQ(Send(ACT_GETELAPSED), 1500);
    // A change of the wall clock does not change the time of the call.
    g_wall.hour = 3;
    g_wall.utcSeconds = -86400;
    Tick(1000);
    EXPECT_EQ(Send(ACT_GETELAPSED), 2500);
    Send(ACT_START);  // already running: nothing changes
    Tick(0);
    EXPECT_EQ(Send(ACT_GETELAPSED), 2500);
    Send(ACT_STOP);
    Tick(5000);  // stopped: the tick adds nothing
    EXPECT_EQ(Send(ACT_GETELAPSED), 2500);
    EXPECT_EQ(Send(ACT_ISRUNNING), 0);
    Send(ACT_START);  // stopped: starts again from zero
    EXPECT_EQ(Send(ACT_GETELAPSED), 0);
}

TEST_F(ActionTimerTest, ResetAndThe576HourRule) {
    // 576 hours are 576 * 3600 * 1000 = 2073600000 ms. Setting exactly that is accepted, but the
    // time reads back as zero, so the limit itself is already out of range.
    EXPECT_EQ(Send(ACT_SETELAPSED, 2073600000), 1);
    EXPECT_EQ(Send(ACT_GETELAPSED), 0);
    Send(ACT_SETELAPSED, 4000);
    Send(ACT_RESET);  // stopped: the time stays
    EXPECT_EQ(Send(ACT_GETELAPSED), 4000);
    Send(ACT_START);
    Tick(3000);
    Send(ACT_RESET);
    Tick(1000);
    EXPECT_EQ(Send(ACT_GETELAPSED), 1000);
    // This is 500 ms below the limit. The tick takes it to 2073600500, and the result must be
    // zero, not the 500 ms left over.
    Send(ACT_SETELAPSED, 2073599500);
    Tick(1000);  // grown to 576 hours: back to zero
    EXPECT_EQ(Send(ACT_GETELAPSED), 0);
    EXPECT_EQ(Send(WM_USER + 6, RGB(255, 0, 0)), 0);
}

TEST_F(ActionTimerTest, ClicksAreReportedAndTheParentDecides) {
    // The same click gives a different notice by state: ACTN_CLICKSTART while stopped,
    // ACTN_CLICKSTOP while running. ACT_START comes from the test, in the role of the parent.
    SendMessageA(timer_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Send(ACT_START);
    SendMessageA(timer_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(timer_, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    const LPARAM window = reinterpret_cast<LPARAM>(timer_);
    EXPECT_TRUE(parent_.Matches({
        Expected::Command(kId, ACTN_CLICKSTART, window),
        Expected::Command(kId, ACTN_CLICKSTOP, window),
        Expected::Command(kId, ACTN_HOVER, window),
    }));
    EXPECT_EQ(Send(ACT_ISRUNNING), 1);  // still running until the parent stops it
}

TEST_F(ActionTimerTest, PaintsPicturesHandAndTime) {
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(timer_);
    EXPECT_EQ(canvas.Count(kLightGray), kWidth * kHeight);  // hidden at creation

    Send(ACT_SHOWSTART);
    canvas.PrintClient(timer_);
    EXPECT_TRUE(ShowsBitmap(canvas, "STARTSTOP0"));
    Send(ACT_SHOWSTOP);
    canvas.PrintClient(timer_);
    EXPECT_TRUE(ShowsBitmap(canvas, "STARTSTOP1"));

    Send(ACT_START);
    canvas.PrintClient(timer_);
    EXPECT_TRUE(ShowsBitmap(canvas, "HAND0"));
    Tick(7000);
    canvas.PrintClient(timer_);
    EXPECT_TRUE(ShowsBitmap(canvas, "HAND2"));
    // Ticks add up, so the hand is now the one for 10000 ms, not for 3000.
    Tick(3000);
    canvas.PrintClient(timer_);
    EXPECT_TRUE(ShowsBitmap(canvas, "HAND5"));
    // The time in dark red at the bottom, below the picture.
    const RECT bottom = {0, (kHeight + 26) / 2, kWidth, kHeight};
    EXPECT_GT(canvas.Count(bottom, RGB(128, 0, 0)), 0);

    Send(ACT_STOP);  // stopped after running: the start picture again
    canvas.PrintClient(timer_);
    EXPECT_TRUE(ShowsBitmap(canvas, "STARTSTOP0"));
    EXPECT_EQ(canvas.Count(bottom, RGB(128, 0, 0)), 0);
    Send(ACT_HIDE);
    canvas.PrintClient(timer_);
    EXPECT_EQ(canvas.Count(kLightGray), kWidth * kHeight);
}

TEST_F(ActionTimerTest, DoubleClickCopiesTheElapsedTime) {
    // 3723 seconds are 1 * 3600 + 2 * 60 + 3, hence one hour, two minutes and three seconds, with
    // the hours padded to three digits.
    Send(ACT_SETELAPSED, 3723000);
    SendMessageA(timer_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    // The string copies the text while the memory is locked. The handle still belongs to the
    // clipboard, so it is unlocked but not freed.
    std::string text(static_cast<const char*>(GlobalLock(data)));
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(text, "001:02:03");
}

}  // namespace
