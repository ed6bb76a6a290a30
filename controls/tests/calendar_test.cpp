/*
 * Opens the pop-up calendar for a recording owner window, drives it with key, mouse and timer
 * messages, and checks the date it hands back, its size and place, the focus and its colours. Open
 * sets the owner's answer to DATE_GETDATE, from which the calendar takes its first date. A choice
 * closes the calendar and reaches the owner as DATE_SETDATE, which Chose looks for. A fake wall
 * clock fixes today at 21 December 2026, and dates travel as the day numbers of DATETOJULIAN.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controls/cvnctl.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

CVNWALLTIME g_wall = {};
void CVNAPI FakeWall(CVNWALLTIME* out) { *out = g_wall; }

int32_t Day(int d, int m, int y) { return DATETOJULIAN(d, m, y); }

class CalendarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        g_wall = {2026, 12, 21, 9, 0, 0, 0, 0, 0};
        SETCVNCLOCK(nullptr, FakeWall);
        ShowWindow(owner_.hwnd(), SW_SHOW);
        SetForegroundWindow(owner_.hwnd());
    }
    void TearDown() override {
        // Some tests, such as those for size and painting, end with the calendar still open. It is
        // closed here so that the next test does not find it.
        if (HWND cal = FindWindowA(CALENDAR_CLASS, nullptr)) DestroyWindow(cal);
        SETCVNCLOCK(nullptr, nullptr);
    }
    // The answer is set before the window is created, because the calendar may ask for it during
    // creation. Width and height are 0 because the calendar sizes itself. An owner_date of 0 means
    // the owner has no date.
    HWND Open(int32_t owner_date, void* param = nullptr) {
        owner_.SetReply(DATE_GETDATE, static_cast<LRESULT>(owner_date));
        HWND cal = CreateWindowExA(0, CALENDAR_CLASS, "", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0,
                                   owner_.hwnd(), nullptr, GetModuleHandleA(nullptr), param);
        owner_.Clear();
        return cal;
    }
    // The owner was handed this date with DATE_SETDATE, or none.
    ::testing::AssertionResult Chose(std::optional<int32_t> date) const {
        // Without a date the list stays empty, so the match then demands that no DATE_SETDATE was
        // sent at all.
        std::vector<Expected> want;
        if (date) want.push_back({DATE_SETDATE, 0, static_cast<LPARAM>(*date)});
        return owner_.Matches(want, testsupport::MessagesOf({DATE_SETDATE}));
    }
    // SendMessage does not change the key state Windows keeps, so Ctrl is shown to the calendar as
    // a key down and key up of its own around the key. The final Enter chooses the date and closes
    // the window, so cal is no longer valid afterwards.
    void EnterAfter(HWND cal, const std::vector<std::pair<UINT, bool>>& keys) {
        for (const auto& [vk, ctrl] : keys) {
            if (ctrl) SendMessageA(cal, WM_KEYDOWN, VK_CONTROL, 1);
            SendMessageA(cal, WM_KEYDOWN, vk, 1);
            if (ctrl) SendMessageA(cal, WM_KEYUP, VK_CONTROL, 1);
        }
        SendMessageA(cal, WM_KEYDOWN, VK_RETURN, 1);
    }
    struct Grid {
        int cell_width, cell_height;
    };
    // The grid has seven columns, and a title row and a weekday row above the weeks, plus one
    // pixel at the bottom. With five weeks and 20-pixel cells the height is 141, and (141 - 1) / 7
    // gives 20 again. The caller must pass the number of weeks of the month shown.
    Grid GridOf(HWND cal, int weeks) const {
        RECT rc;
        GetClientRect(cal, &rc);
        return {rc.right / 7, (rc.bottom - 1) / (weeks + 2)};
    }

    RecordingParent owner_;
};

TEST_F(CalendarTest, KeysMoveTheShownDateTable) {
    struct Case {
        int32_t start;
        std::vector<std::pair<UINT, bool>> keys;
        int32_t expected;
    };
    // Keys apply in order: from 1 March, Left gives 28 February and Up then 21 February. From 25
    // March, Down gives 1 April, and Home changes nothing.
    const Case cases[] = {
        {Day(31, 1, 2026), {{VK_NEXT, false}}, Day(28, 2, 2026)},   // clipped to the month
        {Day(31, 1, 2028), {{VK_NEXT, false}}, Day(29, 2, 2028)},
        {Day(15, 3, 2026), {{VK_PRIOR, false}}, Day(15, 2, 2026)},
        {Day(15, 3, 2026), {{VK_PRIOR, true}}, Day(15, 3, 2025)},
        {Day(15, 3, 2026), {{VK_NEXT, true}}, Day(15, 3, 2027)},
        {Day(31, 3, 2026), {{VK_RIGHT, false}}, Day(1, 4, 2026)},
        {Day(1, 3, 2026), {{VK_LEFT, false}, {VK_UP, false}}, Day(21, 2, 2026)},
        {Day(25, 3, 2026), {{VK_DOWN, false}, {VK_HOME, false}}, Day(1, 4, 2026)},
        {0, {}, Day(21, 12, 2026)},                                // the owner has no date: today
    };
    for (const auto& c : cases) {
        HWND cal = Open(c.start);
        ASSERT_NE(cal, nullptr);
        EnterAfter(cal, c.keys);
        EXPECT_TRUE(Chose(c.expected)) << "from " << c.start;
        EXPECT_FALSE(IsWindow(cal));
    }
}

TEST_F(CalendarTest, TodayLetterCreationParameterAndEscape) {
    HWND cal = Open(Day(5, 5, 2023));
    SendMessageA(cal, WM_CHAR, 't', 1);
    EnterAfter(cal, {});
    EXPECT_TRUE(Chose(Day(21, 12, 2026)));
    cal = Open(Day(5, 5, 2023), reinterpret_cast<void*>(1));  // a parameter starts at today
    EnterAfter(cal, {});
    EXPECT_TRUE(Chose(Day(21, 12, 2026)));
    cal = Open(Day(5, 5, 2023));
    SendMessageA(cal, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(IsWindow(cal));
    EXPECT_TRUE(Chose(std::nullopt));
    // Closing with Escape hands the focus back to the owner.
    EXPECT_EQ(GetFocus(), owner_.hwnd());
}

TEST_F(CalendarTest, SizedForItsWeeksAndPlacedBesideTheOwner) {
    // February 2026 starts on a Sunday: four rows of weeks; May 2026 (Friday) six.
    HWND cal = Open(Day(10, 2, 2026));
    RECT feb;
    GetClientRect(cal, &feb);
    RECT owner, win;
    GetWindowRect(owner_.hwnd(), &owner);
    GetWindowRect(cal, &win);
    EXPECT_EQ(win.top, owner.top);
    EXPECT_EQ(win.left, owner.right + 1);
    // Three months on, from February through March and April to May, so the window has to grow
    // while it is open.
    SendMessageA(cal, WM_KEYDOWN, VK_NEXT, 1);
    SendMessageA(cal, WM_KEYDOWN, VK_NEXT, 1);
    SendMessageA(cal, WM_KEYDOWN, VK_NEXT, 1);
    RECT may;
    GetClientRect(cal, &may);
    // February has 4 + 2 = 6 rows and May 6 + 2 = 8. Cells keep their size, so with 20-pixel cells
    // the heights are 121 and 161, and the width does not change.
    const int cell_height = (feb.bottom - 1) / 6;
    EXPECT_EQ(feb.bottom, 6 * cell_height + 1);
    EXPECT_EQ(may.bottom, 8 * cell_height + 1);
    EXPECT_EQ(may.right, feb.right);
}

TEST_F(CalendarTest, ClickOnADayChoosesItAndButtonsRepeat) {
    HWND cal = Open(Day(10, 7, 2026));  // July 2026: the 1st is a Wednesday
    Grid g = GridOf(cal, 5);
    // Next-month button (column 5 of row 0): once at once, again on each tick.
    const LPARAM next = MAKELPARAM(5 * g.cell_width + 2, 2);
    // The press steps to August and the first timer tick to September. The tick after the release
    // must not step on to October.
    SendMessageA(cal, WM_LBUTTONDOWN, MK_LBUTTON, next);
    SendMessageA(cal, WM_MOUSEMOVE, MK_LBUTTON, next);
    SendMessageA(cal, WM_TIMER, 1, 0);
    SendMessageA(cal, WM_LBUTTONUP, 0, next);
    SendMessageA(cal, WM_TIMER, 1, 0);  // released: no more steps
    // September 2026 starts on a Tuesday (column 2) and has five weeks.
    g = GridOf(cal, 5);
    // Row 2 is the first row of weeks, below title and weekdays, so column 2 there is 1 September.
    SendMessageA(cal, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 * g.cell_width + 2, 2 * g.cell_height + 2));
    EXPECT_FALSE(IsWindow(cal));
    testsupport::PumpMessages();  // a click posts the choice
    EXPECT_TRUE(Chose(Day(1, 9, 2026)));
}

TEST_F(CalendarTest, ClicksOnTitleWeekdaysAndEmptyCellsDoNothing) {
    HWND cal = Open(Day(10, 7, 2026));
    const Grid g = GridOf(cal, 5);
    // Three dead places in turn: the title between the month buttons, the weekday row, and column
    // 0 of the first week, which is empty because July starts in column 3.
    SendMessageA(cal, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 * g.cell_width, 2));
    SendMessageA(cal, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, g.cell_height + 2));
    SendMessageA(cal, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2 * g.cell_height + 2));  // before the 1st
    testsupport::PumpMessages();
    EXPECT_TRUE(IsWindow(cal));
    // Enter then returns 10 July, which shows that the clicks did not move the date either.
    EnterAfter(cal, {});
    EXPECT_TRUE(Chose(Day(10, 7, 2026)));
}

TEST_F(CalendarTest, ASecondPopUpClosesTheFirst) {
    HWND first = Open(Day(1, 1, 2026));
    HWND second = Open(Day(1, 2, 2026));
    // The calendar is a single pop-up: opening another one closes the one already there, and the
    // new one has the focus.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    EXPECT_EQ(GetFocus(), second);
    EnterAfter(second, {});
    EXPECT_TRUE(Chose(Day(1, 2, 2026)));
}

TEST_F(CalendarTest, ClosingOnFocusLossLeavesTheFocusWhereTheUserPutIt) {
    HWND edit = owner_.CreateChild("EDIT", "", 0, 0, 0, 80, 20, 5);
    HWND cal = Open(Day(1, 1, 2026));
    ASSERT_EQ(GetFocus(), cal);
    // The focus change itself closes the calendar. Unlike Escape it must not return the focus to
    // the owner, or the user would be pulled out of the edit field.
    SetFocus(edit);
    EXPECT_FALSE(IsWindow(cal));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(Chose(std::nullopt));
}

TEST_F(CalendarTest, PaintsWeekendColoursAndTheShownDay) {
    HWND cal = Open(Day(10, 7, 2026));  // Friday the 10th; the 5th is a Sunday, the 4th a Saturday
    const Grid g = GridOf(cal, 5);
    RECT rc;
    GetClientRect(cal, &rc);
    Canvas canvas(rc.right, rc.bottom);
    canvas.PrintClient(cal);
    // The inside of a cell, two pixels in from each side to leave out its edges. Row 2 holds the
    // first week, so the 10th is at 3 + 9 = 12 cells from its start: column 5, row 3.
    auto cell = [&](int column, int row) {
        return RECT{column * g.cell_width + 2, row * g.cell_height + 2, (column + 1) * g.cell_width - 2,
                    (row + 1) * g.cell_height - 2};
    };
    EXPECT_GT(canvas.Count(cell(0, 3), RGB(255, 0, 0)), 0);   // Sunday 5th
    EXPECT_GT(canvas.Count(cell(6, 2), RGB(0, 0, 255)), 0);   // Saturday 4th
    EXPECT_GT(canvas.Count(cell(0, 1), RGB(255, 0, 0)), 0);   // the S of Sunday
    EXPECT_EQ(canvas.Count(cell(3, 3), RGB(255, 0, 0)), 0);   // Wednesday 8th in black
    EXPECT_GT(canvas.Count(cell(3, 3), RGB(0, 0, 0)), 0);
    // Thursday the 9th, one cell to the left, has no white inside, so the white here comes from
    // the box around the shown day.
    EXPECT_GT(canvas.Count(cell(5, 3), RGB(255, 255, 255)), 4); // the 10th: white box
    EXPECT_EQ(canvas.Count(cell(4, 3), RGB(255, 255, 255)), 0);
    EXPECT_EQ(canvas.Pixel(0, g.cell_height + 1), RGB(255, 255, 255));  // raised cell edge
}

}  // namespace
