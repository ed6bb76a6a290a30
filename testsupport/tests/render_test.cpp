// The render check itself: it passes a window that paints the same picture
// for any update area, and finds the faults it is there to find.
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const char kPainterClass[] = "RenderCheckPainter";

enum class Fault {
    kNone,         // stripes over the whole client area
    kUpdateAtZero, // draws the update area's picture at 0,0 of an off-screen copy, as a clip in device units did
    kNothing,      // never paints: its area keeps what was there
};

LRESULT CALLBACK PainterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto fault = static_cast<Fault>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (fault != Fault::kNothing) {
        RECT client;
        GetClientRect(hwnd, &client);
        const int dx = fault == Fault::kUpdateAtZero ? ps.rcPaint.left : 0;
        const int dy = fault == Fault::kUpdateAtZero ? ps.rcPaint.top : 0;
        for (int y = 0; y < client.bottom; y += 4) {
            RECT band = {0, y, client.right, y + 4};
            OffsetRect(&band, dx, dy);
            SetDCBrushColor(dc, (y / 4) % 2 ? RGB(0, 0, 0x80) : RGB(0xFF, 0xFF, 0));
            FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        }
    }
    EndPaint(hwnd, &ps);
    return 0;
}

class RenderCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PainterProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kPainterClass;
        RegisterClassA(&wc);
    }
    HWND Painter(Fault fault, int x, int y, int w, int h) {
        HWND hwnd = parent_.CreateChild(kPainterClass, "", 0, x, y, w, h, 500 + static_cast<int>(fault));
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(fault));
        InvalidateRect(hwnd, nullptr, TRUE);
        return hwnd;
    }
    void SetUp() override { ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE); }

    RecordingParent parent_{320, 240, WS_OVERLAPPEDWINDOW};  // its ground under the children
};

TEST_F(RenderCheck, PassesAWindowThatPaintsAlike) {
    HWND sound = Painter(Fault::kNone, 10, 10, 120, 90);
    EXPECT_TRUE(RepaintsWhole(sound));
    EXPECT_TRUE(RepaintsWhole(parent_.hwnd()));
    EXPECT_TRUE(ShowsEveryControl(parent_.hwnd(), GetSysColor(COLOR_BTNFACE)));
}

TEST_F(RenderCheck, FindsAPictureThatFollowsTheUpdateArea) {
    HWND faulty = Painter(Fault::kUpdateAtZero, 10, 10, 120, 90);
    auto result = RepaintsWhole(faulty);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("pixels differ"), std::string::npos) << result.message();
}

TEST_F(RenderCheck, FindsAWindowThatIsNeverPainted) {
    HWND blank = Painter(Fault::kNothing, 150, 10, 60, 40);
    Painter(Fault::kNone, 10, 10, 120, 90);
    // The parent's ground shows through the child that draws nothing.
    PictureOf(parent_.hwnd());
    auto result = ShowsEveryControl(parent_.hwnd(), GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("id 502"), std::string::npos) << result.message();
    EXPECT_TRUE(ShowsEveryControl(parent_.hwnd(), GetSysColor(COLOR_BTNFACE), {502}));
    EXPECT_FALSE(ShowsEveryControl(parent_.hwnd())) << "the ground taken from the picture";
    // And a cover shown and hidden over it leaves its own picture behind.
    EXPECT_FALSE(RepaintsWhole(blank));
}

TEST_F(RenderCheck, PartialAreasStayInsideAndAwayFromTheOrigin) {
    for (const RECT& r : PartialAreas(120, 90)) {
        EXPECT_TRUE(r.left > 0 || r.top > 0);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 120);
        EXPECT_LE(r.bottom, 90);
        EXPECT_LT(r.left, r.right);
        EXPECT_LT(r.top, r.bottom);
    }
}

}  // namespace
