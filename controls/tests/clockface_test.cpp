// Corvane ClockFace under Wine: kept values, caption copies, sizing, the
// time shown with its offset, notices and the class cursor.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::RecordingParent;

namespace {

constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);

class ClockFaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        clock_ = parent_.CreateChild(CLOCKFACE_CLASS, "London", 0, 0, 0, 40, 40, 370);
        ASSERT_NE(clock_, nullptr);
        // Pins a stock font, so tests can measure text with the same font the clock uses.
        SendMessageA(clock_, CLK_SETFONT, 0, reinterpret_cast<LPARAM>(GetStockObject(SYSTEM_FONT)));
    }
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    SIZE Size() {
        RECT rc;
        GetClientRect(clock_, &rc);
        return {rc.right, rc.bottom};
    }
    // The tile drawn for a time and an offset.
    void Draw(Canvas& canvas, LPARAM seconds, int offset) {
        SendMessageA(clock_, CLK_SETSECONDS, 0, seconds);
        // The offset travels as a 16-bit word: -60 is sent as 65476, and the control has to read
        // it back as signed.
        SendMessageA(clock_, CLK_SETOFFSET, 0, static_cast<LPARAM>(static_cast<WORD>(offset)));
        canvas.PrintClient(clock_);
    }
    // Walks the size of the first canvas, so both must have equal dimensions. The caller creates
    // them all from one measured size.
    static bool Same(const Canvas& a, const Canvas& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
        return true;
    }

    RecordingParent parent_;
    HWND clock_ = nullptr;
};

TEST_F(ClockFaceTest, KeepsValuesForTheOwner) {
    SendMessageA(clock_, CLK_SETREAL1, 0, -5);
    SendMessageA(clock_, CLK_SETREAL3, 0, 123456);
    // A negative value shows that the sign survives the round trip.
    EXPECT_EQ(SendMessageA(clock_, CLK_GETREAL1, 0, 0), -5);
    EXPECT_EQ(SendMessageA(clock_, CLK_GETREAL3, 0, 0), 123456);
    SendMessageA(clock_, CLK_SETOFFSET, 0, static_cast<LPARAM>(static_cast<WORD>(-60)));
    EXPECT_EQ(SendMessageA(clock_, CLK_GETOFFSET, 0, 0), -60);
    SendMessageA(clock_, CLK_SETNOTE, 0, reinterpret_cast<LPARAM>("note text"));
    char note[16] = {};
    SendMessageA(clock_, CLK_GETNOTE, sizeof note, reinterpret_cast<LPARAM>(note));
    EXPECT_STREQ(note, "note text");
}

TEST_F(ClockFaceTest, CaptionCopiesStopAtTheBuffer) {
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // A limit of 4 leaves room for three letters and the null, hence "Lon". Index 4 is the first
    // byte past the limit and must keep its filler.
    SendMessageA(clock_, CLK_GETCAPTION, 4, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "Lon");
    EXPECT_EQ(buf[4], '#');
    SendMessageA(clock_, CLK_SETCAPTION, 0, 0);  // null changes nothing
    SendMessageA(clock_, CLK_GETCAPTION, sizeof buf, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "London");
}

TEST_F(ClockFaceTest, SizesItselfToItsContents) {
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm = testsupport::MetricsOf(font);
    // For a font 16 pixels high this gives 2 * 18 + 10 = 46.
    EXPECT_EQ(Size().cy, 2 * (tm.tmHeight + 2) + 10);
    const char* wide = "A rather long caption for a clock";
    SendMessageA(clock_, CLK_SETCAPTION, 0, reinterpret_cast<LPARAM>(wide));
    // The width is the caption's own extent plus two average characters.
    EXPECT_EQ(Size().cx, 2 * tm.tmAveCharWidth + testsupport::TextExtent(font, wide).cx);
}

TEST_F(ClockFaceTest, ResizesWithoutRepaintingUnlessAsked) {
    // Windows collects no update region for a hidden window, so the parent has to be shown.
    // SW_SHOWNA does it without activating it.
    ShowWindow(parent_.hwnd(), SW_SHOWNA);
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool repaints;
    };
    // The cases run in order on one clock, so each starts from the caption and font the one before
    // left. The second puts back the short caption and the fourth the first font.
    const Case cases[] = {
        {"caption, wParam 0", CLK_SETCAPTION, 0, reinterpret_cast<LPARAM>("A much longer caption than before"), false},
        {"caption, wParam 1", CLK_SETCAPTION, 1, reinterpret_cast<LPARAM>("London"), true},
        {"font, wParam 0", CLK_SETFONT, 0, reinterpret_cast<LPARAM>(GetStockObject(ANSI_VAR_FONT)), false},
        {"font, wParam 1", CLK_SETFONT, 1, reinterpret_cast<LPARAM>(GetStockObject(SYSTEM_FONT)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paints what is pending and then empties the clock's update region, so that a region left
        // by the previous case is not taken for a repaint of this one.
        UpdateWindow(parent_.hwnd());
        ValidateRect(clock_, nullptr);
        const SIZE before = Size();
        SendMessageA(clock_, c.msg, c.wParam, c.lParam);
        // With a null rectangle the call just tells whether an update region exists; it neither
        // validates nor erases.
        EXPECT_EQ(GetUpdateRect(clock_, nullptr, FALSE) != FALSE, c.repaints);
        // Growth proves that the new caption took effect although no repaint was requested.
        if (c.msg == CLK_SETCAPTION && !c.repaints) {
            EXPECT_GT(Size().cx, before.cx);
        }
    }
}

TEST_F(ClockFaceTest, ShowsTheTimeWithItsOffset) {
    SIZE size = Size();
    // All four canvases take the size measured before the caption changes, which keeps them
    // comparable.
    Canvas empty(size.cx, size.cy), earlier(size.cx, size.cy), shifted(size.cx, size.cy), now(size.cx, size.cy);
    SendMessageA(clock_, CLK_SETCAPTION, 0, reinterpret_cast<LPARAM>(""));
    Draw(empty, 0, 0);
    // No time and no caption: the inside is the plain face.
    RECT inside = {3, 3, size.cx - 3, size.cy - 3};
    EXPECT_EQ(empty.CountOther(inside, kLightGray), 0);
    const LPARAM t = 1000000000;
    Draw(now, t, 0);
    Draw(shifted, t, -60);
    // An offset of -60 minutes equals 3600 seconds less, so 1000000000 with the offset must look
    // like 999996400 without it.
    Draw(earlier, t - 3600, 0);
    EXPECT_GT(now.CountOther(inside, kLightGray), 0);
    EXPECT_TRUE(Same(shifted, earlier));
    // Guards the equality above against passing just because different times draw alike.
    EXPECT_FALSE(Same(shifted, now));
}

TEST_F(ClockFaceTest, NotifiesTheParentAndHasTheGrabCursor) {
    // Drops what creation and the font change may have sent, so the first recorded message is the
    // button-down.
    parent_.Clear();
    SendMessageA(clock_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 6));
    SendMessageA(clock_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    SendMessageA(clock_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 6));
    const WPARAM self = reinterpret_cast<WPARAM>(clock_);
    // Button notices carry the clock's handle and the point, while the move notice carries
    // neither.
    EXPECT_TRUE(parent_.Matches({
        {CLKN_LBUTTONDOWN, self, MAKELPARAM(4, 6)},
        {CLKN_MOUSEMOVE, 0, 0},
        {CLKN_DBLCLK, self, MAKELPARAM(4, 6)},
    }));
    const testsupport::RecordedMessage& down = parent_.messages().front();
    // The helpers must unpack the handle and point from the raw message parameters.
    EXPECT_EQ(ClockNoticeWindow(down.wParam), clock_);
    EXPECT_EQ(ClockNoticePoint(down.lParam).y, 6);
    EXPECT_NE(GetClassLongPtrA(clock_, GCLP_HCURSOR), 0);
}

}  // namespace
