// CVNSHADE under Wine: what each kind paints.
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::RecordingParent;

namespace {

// Makes shade controls of several kinds, prints their client area into a canvas and checks single
// pixels or counts of a colour. An edge's direction shows in the order of its colours: dark gray
// above or left of white is dented, the reverse is raised. The canvas has the same 120 by 24 size
// that Make() gives the control.
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kDarkGray = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

class ShadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    HWND Make(DWORD kind, const char* text = "") {
        return parent_.CreateChild(SHADE_CLASS, text, kind, 0, 0, 120, 24, 350);
    }
    RecordingParent parent_;
};

TEST_F(ShadeTest, KindsWithoutDrawingShowOnlyTheBackground) {
    for (DWORD kind : {0u, 8u}) {
        HWND shade = Make(kind);
        Canvas canvas(120, 24);
        canvas.PrintClient(shade);
        EXPECT_EQ(canvas.Count(kLightGray), 120 * 24) << kind;
        EXPECT_EQ(SendMessageA(shade, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    }
}

TEST_F(ShadeTest, SunkenPanelWithItsText) {
    HWND shade = Make(SHADE_DENTEDRECT, "Field");
    Canvas canvas(120, 24);
    canvas.PrintClient(shade);
    EXPECT_EQ(canvas.Pixel(0, 0), kDarkGray);     // dented: dark top and left
    EXPECT_EQ(canvas.Pixel(119, 23), kWhite);     // white bottom and right
    // The text starts two pixels in from the left.
    RECT left = {1, 2, 2, 22};
    EXPECT_EQ(canvas.CountOther(left, kLightGray), 0);
    RECT text = {2, 2, 60, 22};
    // Only some ink is asked for, since the exact pixels depend on the font.
    EXPECT_GT(canvas.CountOther(text, kLightGray), 0);
}

TEST_F(ShadeTest, LinesAndFrames) {
    HWND line = Make(SHADE_DENTEDHLINE);
    Canvas canvas(120, 24);
    canvas.PrintClient(line);
    EXPECT_EQ(canvas.Pixel(50, 0), kDarkGray);
    EXPECT_EQ(canvas.Pixel(50, 1), kWhite);
    EXPECT_EQ(canvas.Pixel(50, 5), kLightGray);
    HWND raised = Make(SHADE_RAISEDVLINE);
    // The canvas is used again; row 10 lies clear of the horizontal line's rows 0 and 1.
    canvas.PrintClient(raised);
    EXPECT_EQ(canvas.Pixel(0, 10), kWhite);
    EXPECT_EQ(canvas.Pixel(1, 10), kDarkGray);
}

}  // namespace
