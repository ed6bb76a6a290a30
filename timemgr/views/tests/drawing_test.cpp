// The planner windows' drawing routines and the Swatch control, drawn into
// memory bitmaps; the window under the pointer; the settings sent to a list.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "testsupport/testsupport.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/tests/frame_util.h"
#include "timemgr/views/view.h"

using namespace timemgr;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
constexpr COLORREF kDark = 0x7F7F7F, kLight = 0xC0C0C0;
constexpr COLORREF kMoonLit = RGB(255, 255, 160);

// Each test gets its own drawing objects, made after the instance is set and deleted again in
// TearDown, so no test depends on what another left behind.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ztimetest::RegisterClassesOnce());
        Planner().instance = GetModuleHandleA(nullptr);
        FrameCreateDrawing();
    }
    void TearDown() override { FrameDeleteDrawing(); }
};

// The top-left black pixel inside r, or (-1, -1).
POINT FirstBlack(const testsupport::Canvas& c, RECT r) {
    // Rows are the outer loop, so the topmost pixel wins and then the leftmost; the right and
    // bottom edges of r are not searched.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (c.Pixel(x, y) == kBlack) return {x, y};
    return {-1, -1};
}

}  // namespace

// The box takes a position with a width and height and draws its edges outside them: for 10, 10,
// 20, 10 the black lines lie at x 9 and 31 and y 9 and 21, with the dark and white edges one pixel
// further out.
TEST_F(Drawing, SunkenBoxAndRaisedPanel) {
    testsupport::Canvas c(60, 40);
    c.Paint([](HDC dc) {
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DrawSunkenBox(dc, 10, 10, 20, 10);  // right edge 32, bottom 22
    });
    EXPECT_EQ(c.Pixel(20, 8), kDark);
    EXPECT_EQ(c.Pixel(8, 15), kDark);
    EXPECT_EQ(c.Pixel(32, 15), kWhite);
    EXPECT_EQ(c.Pixel(20, 22), kWhite);
    for (POINT p : {POINT{9, 15}, POINT{31, 15}, POINT{20, 9}, POINT{20, 21}}) EXPECT_EQ(c.Pixel(p.x, p.y), kBlack);
    EXPECT_EQ(c.Pixel(20, 15), kWhite);
    // A point well outside the box still has the canvas's starting colour, so nothing was drawn
    // beyond the edges.
    EXPECT_EQ(c.Pixel(40, 30), RGB(255, 0, 255));

    testsupport::Canvas p(40, 30);
    // Here the numbers are the edges themselves and the last ones are drawn on: white at 5, dark
    // at x 30 and y 20. That leaves x 6 to 29 and y 6 to 19 for the face, 24 by 14 pixels.
    p.Paint([](HDC dc) { DrawRaisedPanel(dc, 5, 5, 30, 20); });
    EXPECT_EQ(p.Pixel(5, 12), kWhite);
    EXPECT_EQ(p.Pixel(15, 5), kWhite);
    EXPECT_EQ(p.Pixel(30, 12), kDark);
    EXPECT_EQ(p.Pixel(15, 20), kDark);
    EXPECT_EQ(p.Count(RECT{6, 6, 30, 20}, kLight), 24 * 14);
}

// The same button is drawn released and then pressed, and the two pictures are compared by their
// first black pixel and their number of white ones.
TEST_F(Drawing, APressedNavigationButtonShiftsItsPictureAndLosesItsHighlight) {
    POINT at[2];
    int whites[2];
    for (int pressed = 0; pressed < 2; ++pressed) {
        testsupport::Canvas c(19, 19);
        c.Paint([&](HDC dc) {
            DRAWITEMSTRUCT d = {};
            d.CtlType = ODT_BUTTON;
            d.CtlID = 1001;
            d.hDC = dc;
            d.rcItem = {0, 0, 19, 19};
            d.itemState = pressed ? ODS_SELECTED : 0;
            ViewDrawNavButton(1001, &d);
        });
        // The search keeps 3 pixels away from the border, whose black frame would otherwise be
        // found before the picture.
        at[pressed] = FirstBlack(c, RECT{3, 3, 16, 16});
        whites[pressed] = c.Count(kWhite);
        EXPECT_EQ(c.Pixel(0, 9), kBlack);
        EXPECT_EQ(c.Pixel(9, 18), kBlack);
    }
    // Without a picture there is no black pixel to compare, so the test stops here.
    ASSERT_NE(at[0].x, -1);
    EXPECT_EQ(at[1].x, at[0].x + 1);
    EXPECT_EQ(at[1].y, at[0].y + 1);
    EXPECT_GT(whites[0], 20);
    EXPECT_EQ(whites[1], 0);
}

TEST_F(Drawing, MoonPicturesOnlyOnPhaseDays) {
    // Both searches walk forward from the same day, one to the first day of phase 3 and the other
    // to the first of phase 0, so no calendar dates need to be known.
    int32_t full = 726467, plain = 726467;
    while (LUNARPHASE(full) != 3) ++full;
    while (LUNARPHASE(plain) != 0) ++plain;
    testsupport::Canvas c(20, 20, kWhite);
    c.Paint([&](HDC dc) { ViewDrawMoonPhase(dc, full, 4, 4); });
    EXPECT_GT(c.Count(RECT{4, 4, 12, 12}, kMoonLit), 30);
    // All 64 pixels of the 8 by 8 square are either lit or still the canvas's white; the picture
    // brings no third colour.
    EXPECT_EQ(c.Count(RECT{4, 4, 12, 12}, kWhite), 64 - c.Count(RECT{4, 4, 12, 12}, kMoonLit));
    testsupport::Canvas none(20, 20, kWhite);
    none.Paint([&](HDC dc) { ViewDrawMoonPhase(dc, plain, 4, 4); });
    // On a day of phase 0 all 20 * 20 = 400 pixels stay untouched.
    EXPECT_EQ(none.Count(kWhite), 400);
}

TEST_F(Drawing, ASwatchPaintsItsColourBlackAtFirst) {
    HWND s = CreateWindowExA(0, kSwatchClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 16, 12, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(s, nullptr);
    testsupport::Canvas c(16, 12, kWhite);
    c.PrintClient(s);
    EXPECT_EQ(c.Count(kBlack), 16 * 12);
    // The new colour travels in lParam; the following print must show it on all 192 pixels, with
    // no border left in black.
    SendMessageA(s, WM_USER + 1, 0, RGB(0, 128, 255));
    c.PrintClient(s);
    EXPECT_EQ(c.Count(RGB(0, 128, 255)), 16 * 12);
    DestroyWindow(s);
}

TEST_F(Drawing, TheWindowUnderAPointIsFoundWithThePointInIt) {
    testsupport::RecordingParent parent(300, 200);
    HWND child = parent.CreateChild("EDIT", "", 0, 50, 40, 60, 30, 7);  // a static lets the pointer through
    ShowWindow(parent.hwnd(), SW_SHOWNORMAL);
    // The lookup works on real windows on the screen, so the parent is shown, brought to the top
    // and its messages handled before the point is tried.
    SetWindowPos(parent.hwnd(), HWND_TOP, 10, 10, 300, 200, 0);
    testsupport::PumpMessages();
    RECT pr, cr;
    GetWindowRect(parent.hwnd(), &pr);
    GetWindowRect(child, &cr);
    // The point is measured from the corner of the parent's window rectangle, not of its client
    // area. It lies 5 and 6 pixels inside the child, and those are the coordinates expected back.
    POINT in = {cr.left - pr.left + 5, cr.top - pr.top + 6};
    int x = -1, y = -1;
    EXPECT_EQ(ViewWindowFromPoint(parent.hwnd(), in, &x, &y), child);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

// One set of preferences is sent for three kinds of view; the message order and every value must
// agree, and only the day columns and the interval depend on the kind.
TEST_F(Drawing, ListsAreSentThePlannerSettingsInTheirOrder) {
    PrefRecord p{};
    p.WorkDayStart = 540;
    p.WorkDayEnd = 1020;
    p.WorkWeekStart = 1;
    p.WorkWeekEnd = 5;
    p.WeekStart = 1;
    p.ShowWeekNumbers = 1;
    // -1 arrives as 0xFFFF in each half of the packed lParam.
    p.SiestaStart = p.SiestaEnd = -1;
    p.Colour = 2;
    p.LineColour = 9;  // past its table: the default, blue
    p.TaskPastColour = 12;
    p.TaskCurrentColour = 9;
    p.TaskFutureColour = 2;
    // The daily view is expected to get 1 column in spite of this 3, and the other two kinds get
    // 7.
    p.DayColumns = 3;
    p.DayInterval = 30;
    p.FreeInterval = 60;
    CalendarWindowBlock b;
    b.viewFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    testsupport::RecordingParent list;
    list.RecordAll(true);
    using testsupport::Expected;
    // The start of a span goes into the low word and its end into the high word, so 540 to 1020
    // becomes one lParam.
    const auto pair = [](int low, int high) { return static_cast<LPARAM>(MAKELONG(low, high)); };
    for (int16_t kind : {kViewWeekly, kViewDaily, kViewFreeTime}) {
        b.viewKind = kind;
        list.Clear();
        ViewConfigureList(list.hwnd(), &p, &b);
        const std::vector<Expected> want = {
            {PLM_SETWORKHOURS, 0, pair(540, 1020)},
            {PLM_SETWORKWEEK, 0, pair(1, 5)},
            {PLM_SETWEEKSTART, 1, 0},
            {PLM_SETWEEKNUMBERS, 1, 0},
            {PLM_SETSIESTA, 0, pair(0xFFFF, 0xFFFF)},
            {PLM_SETCOLOUR1, 1, static_cast<LPARAM>(PrefBackgroundColours[2][0])},
            {PLM_SETCOLOUR2, 1, static_cast<LPARAM>(PrefBackgroundColours[2][1])},
            {PLM_SETLINECOLOUR, 1, static_cast<LPARAM>(PrefLineColours[1])},
            {PLM_SETPASTCOLOUR, 1, static_cast<LPARAM>(PrefPalette[12])},
            {PLM_SETCURRENTCOLOUR, 1, static_cast<LPARAM>(PrefPalette[9])},
            {PLM_SETFUTURECOLOUR, 1, static_cast<LPARAM>(PrefPalette[2])},
            {PLM_SETDAYCOLUMNS, static_cast<WPARAM>(kind == kViewDaily ? 1 : 7), 0},
            {PLM_SETINTERVAL, static_cast<WPARAM>(kind == kViewFreeTime ? 60 : 30), 1},
            {WM_SETFONT, reinterpret_cast<WPARAM>(b.viewFont), 1},
        };
        // The expected messages also supply the list of message numbers that is handed to the
        // comparison.
        std::vector<UINT> numbers;
        for (const Expected& e : want) numbers.push_back(e.msg);
        EXPECT_TRUE(list.Matches(want, testsupport::MessagesOf(numbers))) << kind;
    }
}
