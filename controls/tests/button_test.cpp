/*
 * Sends mouse, focus and setup messages to the two button classes of CVNCTL.DLL and checks the
 * notices their parent records and the pixels they paint. The click and drag test runs once for
 * each class through the test parameter. The other tests use the same fixture under an alias and
 * name their class themselves, so they must not call GetParam. Every button is created by Make,
 * which empties the parent's record, so expectations start with the test's own input.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 90;
constexpr int kWidth = 80, kHeight = 30;

// Returns a 4 by 4 bitmap of one colour, which the caller owns and must delete.
HBITMAP SolidBitmap(COLORREF colour) {
    HDC screen = GetDC(nullptr);
    // Made to match the screen, not the memory context: a new memory context holds a monochrome
    // bitmap, and a bitmap compatible with it would lose the colour.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r = {0, 0, 4, 4};
    SetDCBrushColor(dc, colour);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    // Takes the bitmap out of the context, so that the caller can select or delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bmp;
}

class ButtonTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    // The focus tests need an active window, so the parent is shown and brought to the front
    // first.
    void SetUp() override {
        ShowWindow(parent_.hwnd(), SW_SHOW);
        SetForegroundWindow(parent_.hwnd());
    }
    HWND Make(const char* cls, const char* text = "", DWORD style = 0) {
        HWND h = parent_.CreateChild(cls, text, style, 10, 10, kWidth, kHeight, kId);
        // ASSERT_NE returns without a value and cannot be used in a function that returns a
        // handle, so a failure is only recorded here.
        EXPECT_NE(h, nullptr);
        parent_.Clear();
        return h;
    }
    // Screen-independent mouse points: inside and well outside the button.
    static LPARAM In() { return MAKELPARAM(5, 5); }
    // The x of -50 is stored as the 16-bit value 0xFFCE. Read back as a signed number it is -50
    // again, left of the button.
    static LPARAM Out() { return MAKELPARAM(static_cast<WORD>(-50), 5); }
    // The flag says which buttons are held during the message, and at WM_LBUTTONUP the left one no
    // longer is.
    static void Mouse(HWND h, UINT msg, LPARAM at) { SendMessageA(h, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at); }

    RecordingParent parent_;
};

// Both buttons report presses the same way.
TEST_P(ButtonTest, ClickAndDragTable) {
    HWND h = Make(GetParam(), "Go");
    const LPARAM w = reinterpret_cast<LPARAM>(h);
    Mouse(h, WM_LBUTTONDOWN, In());
    Mouse(h, WM_MOUSEMOVE, Out());
    Mouse(h, WM_MOUSEMOVE, In());
    Mouse(h, WM_LBUTTONUP, In());
    Mouse(h, WM_LBUTTONDOWN, In());
    Mouse(h, WM_MOUSEMOVE, Out());
    Mouse(h, WM_LBUTTONUP, Out());
    // Two gestures, one click: the first drags out and back and is released inside, the second is
    // released outside and reports nothing.
    EXPECT_TRUE(parent_.Matches({Expected::Command(kId, BN_CLICKED, w)}));
    EXPECT_EQ(GetFocus(), h);

    parent_.Clear();
    EXPECT_EQ(SendMessageA(h, BTN_SETNOTIFY, 1, 0), 0);
    EXPECT_EQ(SendMessageA(h, BTN_GETNOTIFY, 0, 0), 1);
    Mouse(h, WM_LBUTTONDOWN, In());
    Mouse(h, WM_MOUSEMOVE, Out());
    Mouse(h, WM_LBUTTONUP, In());
    Mouse(h, WM_LBUTTONDOWN, In());
    Mouse(h, WM_LBUTTONUP, Out());
    // With notices on, the first gesture clicks although no move back inside came before the
    // release, since only the place of the release counts. The second is released outside and
    // sends BTNN_RELEASED without a click.
    EXPECT_TRUE(parent_.Matches({
        Expected::Command(kId, BTNN_PRESSED, w), Expected::Command(kId, BTNN_MOVED, w),
        Expected::Command(kId, BN_CLICKED, w), Expected::Command(kId, BTNN_RELEASED, w),
        Expected::Command(kId, BTNN_PRESSED, w), Expected::Command(kId, BTNN_RELEASED, w),
    }));
    EXPECT_EQ(SendMessageA(h, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
    parent_.Clear();
    SendMessageA(h, WM_KEYDOWN, VK_SPACE, 1);  // no keyboard
    SendMessageA(h, WM_KEYUP, VK_SPACE, 1);
    EXPECT_TRUE(parent_.Matches({}));
}

INSTANTIATE_TEST_SUITE_P(BothButtons, ButtonTest, ::testing::Values(BUTTON_CLASS, BMPBUTTON_CLASS));

using PushButtonTest = ButtonTest;

TEST_F(PushButtonTest, RaisedSunkenAndCaption) {
    HWND h = Make(BUTTON_CLASS, "");
    Canvas canvas(kWidth, kHeight);
    canvas.PrintClient(h);
    EXPECT_EQ(canvas.Pixel(0, kHeight / 2), RGB(255, 255, 255));        // raised
    EXPECT_EQ(canvas.Pixel(kWidth - 1, kHeight / 2), RGB(0x80, 0x80, 0x80));
    // Leaves out the two outer pixels on each side, where the raised or sunken edge is drawn.
    const RECT face = {2, 2, kWidth - 2, kHeight - 2};
    EXPECT_EQ(canvas.CountOther(face, GetSysColor(COLOR_BTNFACE)), 0);  // empty text: face only
    SetFocus(h);
    canvas.PrintClient(h);
    EXPECT_EQ(canvas.CountOther(face, GetSysColor(COLOR_BTNFACE)), 0);  // no focus rectangle either

    SetWindowTextA(h, "OK");
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    canvas.PrintClient(h);
    EXPECT_EQ(canvas.Pixel(0, kHeight / 2), RGB(0x80, 0x80, 0x80));      // sunken while held
    EXPECT_GT(canvas.Count(face, GetSysColor(COLOR_BTNTEXT)), 0);
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EnableWindow(h, FALSE);
    canvas.PrintClient(h);
    EXPECT_GT(canvas.Count(face, GetSysColor(COLOR_GRAYTEXT)), 0);
}

TEST_F(PushButtonTest, BordersOnChosenSides) {
    HWND h = Make(BUTTON_CLASS, "", WS_BORDER);
    RECT rc;
    GetClientRect(h, &rc);
    // One pixel on each side: 80 by 30 becomes 78 by 28. With the top border alone it is 80 by 29.
    EXPECT_EQ(rc.right, kWidth - 2);
    EXPECT_EQ(rc.bottom, kHeight - 2);
    SendMessageA(h, BTN_SETBORDERS, BTN_BORDER_TOP, 0);
    // SWP_FRAMECHANGED makes Windows calculate the client area again. Without it GetClientRect
    // would still give the size from before BTN_SETBORDERS.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, kWidth);
    EXPECT_EQ(rc.bottom, kHeight - 1);
    HWND plain = Make(BUTTON_CLASS, "");
    SendMessageA(plain, BTN_SETBORDERS, 15, 0);
    SetWindowPos(plain, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(plain, &rc);
    EXPECT_EQ(rc.right, kWidth);  // without WS_BORDER no non-client area
}

TEST_F(PushButtonTest, DisabledButtonGivesTheFocusBack) {
    HWND other = parent_.CreateChild("EDIT", "", 0, 0, 100, 50, 20, 91);
    HWND h = Make(BUTTON_CLASS, "OK");
    // Another control has to hold the focus first, so that there is a window for the disabled
    // button to give it back to.
    SetFocus(other);
    EnableWindow(h, FALSE);
    SetFocus(h);
    EXPECT_EQ(GetFocus(), other);
    EnableWindow(h, TRUE);
    SetFocus(h);
    EXPECT_EQ(GetFocus(), h);
}

using BitmapButtonTest = ButtonTest;

TEST_F(BitmapButtonTest, LooksPickTheirBitmaps) {
    HWND h = Make(BMPBUTTON_CLASS, "");
    HBITMAP normal = SolidBitmap(RGB(255, 0, 0)), disabled = SolidBitmap(RGB(0, 255, 0));
    HBITMAP pressed = SolidBitmap(RGB(0, 0, 255)), checked = SolidBitmap(RGB(255, 255, 0));
    Canvas canvas(kWidth, kHeight);
    // Paints afresh and reads the centre pixel, (40, 15). Each bitmap has one colour, so this
    // pixel tells which one was drawn.
    auto colour = [&]() {
        canvas.PrintClient(h);
        return canvas.Pixel(kWidth / 2, kHeight / 2);
    };
    // The order is normal, disabled, pressed, checked. Empty places are filled with the normal
    // bitmap, which is why BTN_GETBITMAPS returns it four times.
    HBITMAP only_normal[4] = {normal, nullptr, nullptr, nullptr};
    SendMessageA(h, BTN_SETBITMAPS, 0, reinterpret_cast<LPARAM>(only_normal));
    HBITMAP got[4] = {};
    SendMessageA(h, BTN_GETBITMAPS, 0, reinterpret_cast<LPARAM>(got));
    for (HBITMAP b : got) EXPECT_EQ(b, normal);
    // Sent by hand instead of through EnableWindow, so the window's own enabled state does not
    // change, only the look the control keeps.
    SendMessageA(h, WM_ENABLE, FALSE, 0);
    EXPECT_EQ(colour(), RGB(255, 0, 0));  // the normal bitmap in every look
    SendMessageA(h, WM_ENABLE, TRUE, 0);

    HBITMAP all[4] = {normal, disabled, pressed, checked};
    SendMessageA(h, BTN_SETBITMAPS, 0, reinterpret_cast<LPARAM>(all));
    EXPECT_EQ(colour(), RGB(255, 0, 0));
    // The check stays on until the end, so the next colours show the order of precedence: pressed
    // wins over checked, and disabled wins over both.
    SendMessageA(h, BTN_SETCHECK, 1, 0);
    EXPECT_EQ(colour(), RGB(255, 255, 0));
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, In());
    EXPECT_EQ(colour(), RGB(0, 0, 255));
    SendMessageA(h, WM_LBUTTONUP, 0, In());
    SendMessageA(h, WM_ENABLE, FALSE, 0);  // drawing only
    EXPECT_EQ(colour(), RGB(0, 255, 0));
    parent_.Clear();
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, In());
    SendMessageA(h, WM_LBUTTONUP, 0, In());
    EXPECT_TRUE(parent_.Matches({Expected::Command(kId, BN_CLICKED, reinterpret_cast<LPARAM>(h))}));  // input stays on
    // The button goes first, so that DeleteObject can show its bitmaps still exist: it fails for a
    // handle that was already deleted.
    DestroyWindow(h);
    for (HBITMAP b : all) EXPECT_TRUE(DeleteObject(b));  // the caller's bitmaps were left alone
}

}  // namespace
