// The yearly and monthly views in a started frame, on a calendar with
// appointments over two years: the yearly span from YearFirstMonth, pages
// by year with their events, a month-name click opening the monthly view
// (the 31st into a 30-day month shows its last day), halves keeping their
// first appointment; the monthly grid's cells, a day click moving the day
// list without refilling the grid, pages by months and years; drags in
// both grids reaching the store, drops off a day or on a calendar window
// refused, a Ctrl-click without movement copying nothing; range deletes
// and description searches in both views with their menu state; range
// copies in every planner view; value
// requests of the macro server answered by each view; and the task
// priority control staying in its range.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/talk.h"
#include "controls/cvnctl_date.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"
#include "timemgr/automation/service.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/items/priority_win.h"
#include "timemgr/items/records.h"
#include "timemgr/items/walk.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/itemclip.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/logic/monthgrid.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/logic/yeargrid.h"
#include "timemgr/views/monthlist.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"
#include "timemgr/views/weeklist.h"
#include "timemgr/views/yearlist.h"

using namespace timemgr;
using testsupport::AllRights;

namespace {

int32_t D(int d, int m, int y) { return DATETOJULIAN(d, m, y); }

class YearMonthView : public ztimetest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        inst_.SetProfile("Time Manager", "YearFirstMonth", "3");  // spans from April
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        Add(cal, D(15, 5, 1996), 540, 600, "May meeting");
        Add(cal, D(15, 5, 1996), 600, 660, "Second morning");  // the morning is taken
        Add(cal, D(15, 5, 1996), 840, 900, "Afternoon");
        Add(cal, D(3, 2, 1997), 540, 600, "February");
        Add(cal, D(20, 6, 1997), 540, 600, "Next span");
        Add(cal, D(10, 1, 1998), 720, 780, "Far");
        CLOSE_APPOINT(cal);
    }
    void TearDown() override {
        SetPlannerItemOperations(nullptr);
        FrameTest::TearDown();
    }
    static void Add(HAPPDB cal, int32_t day, int16_t start, int16_t end, const char* text) {
        AppImage r = AppNewRecord(static_cast<uint32_t>(day), start, end, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
        ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), text));
        ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
    }
    // Starts the frame and switches its window to a view on a shown date.
    void StartIn(UINT view, int32_t shown) {
        Start(AllRights());
        window_ = Active();
        ASSERT_NE(window_, nullptr);
        b_ = CalBlock(window_);
        ASSERT_NE(b_, nullptr);
        b_->shownDate = shown;
        SendMessageA(window_, WM_COMMAND, view, 0);
        testsupport::PumpMessages();
        ASSERT_NE(b_->list, nullptr);
    }
    void Command(UINT id) {
        SendMessageA(b_->view, WM_COMMAND, id, 0);
        testsupport::PumpMessages();
    }
    static std::string TextOf(HGLOBAL h) {
        LockedEntry e(h);
        return e.block() ? PlannerEntryText(e.block()) : "";
    }
    // The date of a stored appointment found by its text.
    static int32_t StoredDateOf(HAPPDB cal, uint32_t record) {
        AppImage rec{};
        if (!READ_APP(cal, rec.data(), record)) return 0;
        return static_cast<int32_t>(codec::get<AppRecord::Date>(rec.data()));
    }
    static uint32_t RecordOf(HGLOBAL h) {
        LockedEntry e(h);
        return e.block() ? e.block()->recordNumber : 0;
    }

    // Yearly grid: the point inside a day's half.
    POINT YearPoint(int32_t day, int half) const {
        const YearListState* s = YearListStateOf(b_->list);
        int row = 0, column = 0;
        EXPECT_TRUE(YearGridCellOfIndex(s->grid, day - YearGridBase(s->grid), &row, &column));
        const YearCell c = YearGridCell(s->grid, row, column);
        return {c.x + 1, half ? c.b - 1 : c.t + 1};
    }
    HGLOBAL YearAt(int32_t day, int half) const {
        const YearListState* s = YearListStateOf(b_->list);
        return s->places.At(day - YearGridBase(s->grid), half);
    }
    // Monthly grid: a point in a day's place.
    POINT MonthPoint(int index, int place) const {
        const MonthListState* s = MonthListStateOf(b_->list);
        int row = 0, column = 0;
        EXPECT_TRUE(MonthGridCellOfIndex(s->grid, index, &row, &column));
        const MonthCell c = MonthGridCell(s->grid, row, column);
        const MonthBox& box = place ? c.lower : c.upper;
        return {box.left + 10, place ? box.bottom - 2 : box.top + 2};
    }
    std::vector<std::string> DayListTexts() const {
        std::vector<std::string> out;
        for (HWND e : WeekListStateOf(b_->secondList)->entries) out.push_back(TextOf(AppEntryBlock(e)));
        std::sort(out.begin(), out.end());
        return out;
    }
    void Drag(HWND list, POINT from, POINT to, WPARAM keys = 0) {
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
        SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(to.x, to.y));
        SendMessageA(list, WM_LBUTTONUP, keys, MAKELPARAM(to.x, to.y));
        testsupport::PumpMessages();
    }

    HWND window_ = nullptr;
    CalendarWindowBlock* b_ = nullptr;
};

}  // namespace

TEST_F(YearMonthView, TheYearlyViewSpansFromTheFirstMonthPagesByYearAndOpensAMonth) {
    StartIn(CMD_VIEW_YEARLY, D(15, 2, 1997));
    ASSERT_EQ(b_->viewKind, kViewYearly);
    ASSERT_NE(YearListStateOf(b_->list), nullptr);
    EXPECT_EQ(b_->firstDate, D(1, 4, 1996));
    EXPECT_EQ(b_->gridDayCount, kYearDays);
    EXPECT_EQ(YearViewTitle(b_->shownDate, 3), "1996/1997");
    // Each half keeps its first appointment; 14:00 is the afternoon.
    EXPECT_EQ(TextOf(YearAt(D(15, 5, 1996), 0)), "May meeting");
    EXPECT_EQ(TextOf(YearAt(D(15, 5, 1996), 1)), "Afternoon");
    EXPECT_EQ(TextOf(YearAt(D(3, 2, 1997), 0)), "February");

    ztimetest::EventLog log;
    Command(CMD_NAV_FORWARD);
    EXPECT_EQ(b_->shownDate, D(15, 2, 1998));
    EXPECT_EQ(b_->firstDate, D(1, 4, 1997));
    EXPECT_EQ(TextOf(YearAt(D(20, 6, 1997), 0)), "Next span");
    EXPECT_EQ(TextOf(YearAt(D(10, 1, 1998), 1)), "Far");
    EXPECT_EQ(YearAt(D(15, 5, 1996) + 365, 0), nullptr);
    // The grid's keys page too.
    SendMessageA(b_->list, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(b_->firstDate, D(1, 4, 1996));
    SendMessageA(b_->list, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageA(b_->list, WM_KEYDOWN, VK_UP, 0);
    Command(1145);  // NextDay inside the span
    EXPECT_EQ(b_->firstDate, D(1, 4, 1996));
    EXPECT_EQ(log.numbers, (std::vector<uint32_t>{1006, 1007, 1006, 1007, 1000}));

    // Tab walks the entries in day order and wraps; Enter opens the selected one.
    SetFocus(b_->list);
    SendMessageA(b_->list, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(TextOf(YearListStateOf(b_->list)->places.Selected()), "May meeting");
    SendMessageA(b_->list, WM_KEYDOWN, VK_TAB, 0);
    SendMessageA(b_->list, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(TextOf(YearListStateOf(b_->list)->places.Selected()), "February");
    SendMessageA(b_->list, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(TextOf(YearListStateOf(b_->list)->places.Selected()), "May meeting");

    // From the 31st a click on April's name shows 30 April in the monthly view.
    b_->shownDate = D(31, 3, 1997);
    Command(CMD_SHOW_DATE);
    const YearGrid& g = YearListStateOf(b_->list)->grid;
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, YearGridCell(g, 0, 0).t + 3));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(8, YearGridCell(g, 0, 0).t + 3));
    testsupport::PumpMessages();
    ASSERT_EQ(b_->viewKind, kViewMonthly);
    EXPECT_EQ(b_->shownDate, D(30, 4, 1996));
    EXPECT_EQ(b_->firstDate, D(1, 4, 1996));
    EXPECT_EQ(b_->gridDayCount, 30);
}

TEST_F(YearMonthView, AYearGridDragMovesTheAppointmentToTheDayReleasedOn) {
    StartIn(CMD_VIEW_YEARLY, D(15, 2, 1997));
    SetPlannerItemOperations(nullptr);  // the grids' own store operations
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_APPOINTMENTS(cal);
    const uint32_t may = RecordOf(YearAt(D(15, 5, 1996), 0));
    ASSERT_NE(may, 0u);

    // A Ctrl-click without movement copies nothing; neither does a release
    // beside the grid's days.
    const POINT at = YearPoint(D(15, 5, 1996), 0);
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(at.x, at.y));
    SendMessageA(b_->list, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(at.x, at.y));
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    // Dropped on the calendar window, or off every day of the grid: refused.
    EXPECT_EQ(SendMessageA(window_, PLN_APPDROPPED, reinterpret_cast<WPARAM>(YearAt(D(15, 5, 1996), 0)), 0), 0);
    EXPECT_EQ(SendMessageA(b_->list, PLN_APPDROPPED, reinterpret_cast<WPARAM>(YearAt(D(15, 5, 1996), 0)),
                           MAKELPARAM(2, 2)),
              0);
    EXPECT_EQ(StoredDateOf(cal, may), D(15, 5, 1996));

    // Onto the afternoon of 20 May: the day changes, the time stays.
    Drag(b_->list, at, YearPoint(D(20, 5, 1996), 1));
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    EXPECT_EQ(StoredDateOf(cal, may), D(20, 5, 1996));
    AppImage rec{};
    ASSERT_TRUE(READ_APP(cal, rec.data(), may));
    EXPECT_EQ(static_cast<int16_t>(codec::get<AppRecord::Start>(rec.data())), 540);
    // After the refill it stands in the morning again; the second morning
    // appointment of the 15th now shows.
    EXPECT_EQ(TextOf(YearAt(D(20, 5, 1996), 0)), "May meeting");
    EXPECT_EQ(TextOf(YearAt(D(15, 5, 1996), 0)), "Second morning");
}

TEST_F(YearMonthView, TheMonthlyGridFollowsTheMonthAndTheDayListTheDay) {
    StartIn(CMD_VIEW_MONTHLY, D(15, 5, 1996));
    ASSERT_EQ(b_->viewKind, kViewMonthly);
    const MonthListState* s = MonthListStateOf(b_->list);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(b_->secondList, nullptr);
    EXPECT_EQ(b_->firstDate, D(1, 5, 1996));
    EXPECT_EQ(b_->gridDayCount, 31);
    // 1 May 1996 is a Wednesday: with Sunday first it stands in column 3.
    int row = -1, column = -1;
    ASSERT_TRUE(MonthGridCellOfIndex(s->grid, 0, &row, &column));
    EXPECT_EQ(row * 7 + column, 3);
    EXPECT_EQ(TextOf(s->places.At(14, 0)), "May meeting");  // the occupied place keeps the first
    EXPECT_EQ(TextOf(s->places.At(14, 1)), "Afternoon");
    EXPECT_EQ(DayListTexts(), (std::vector<std::string>{"Afternoon", "May meeting", "Second morning"}));
    // The day holds one more than its places show, and says so; the others do not.
    for (int day = 0; day < 31; ++day) EXPECT_EQ(s->more[static_cast<size_t>(day)], day == 14) << day;

    // A day click moves the day list; the grid keeps its entries.
    const HGLOBAL kept = s->places.At(14, 0);
    const POINT third = MonthPoint(2, 0);
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(third.x, third.y));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(third.x, third.y));
    testsupport::PumpMessages();
    EXPECT_EQ(b_->shownDate, D(3, 5, 1996));
    EXPECT_TRUE(DayListTexts().empty());
    EXPECT_EQ(s->places.At(14, 0), kept);

    ztimetest::EventLog log;
    Command(CMD_NAV_FORWARD);
    EXPECT_EQ(b_->shownDate, D(3, 6, 1996));
    EXPECT_EQ(b_->firstDate, D(1, 6, 1996));
    EXPECT_EQ(b_->gridDayCount, 30);
    EXPECT_EQ(s->places.At(14, 0), nullptr);
    EXPECT_FALSE(s->more[14]);
    SendMessageA(b_->list, WM_KEYDOWN, VK_NEXT, 0);  // a year on
    EXPECT_EQ(b_->firstDate, D(1, 6, 1997));
    EXPECT_EQ(TextOf(MonthListStateOf(b_->list)->places.At(19, 0)), "Next span");
    SendMessageA(b_->list, WM_KEYDOWN, VK_LEFT, 0);
    Command(1147);  // NextPage: a month here
    Command(1151);  // NextWeek: seven days
    EXPECT_EQ(b_->shownDate, D(10, 6, 1997));
    EXPECT_EQ(log.numbers, (std::vector<uint32_t>{1004, 1006, 1005, 1004, 1002}));
}

TEST_F(YearMonthView, AMonthlyDragMovesToAFreePlaceAndReachesTheStore) {
    StartIn(CMD_VIEW_MONTHLY, D(15, 5, 1996));
    SetPlannerItemOperations(nullptr);
    HAPPDB cal = CalCalendar(window_);
    const uint32_t before = COUNT_APPOINTMENTS(cal);
    const MonthListState* s = MonthListStateOf(b_->list);
    const uint32_t afternoon = RecordOf(s->places.At(14, 1));
    ASSERT_NE(afternoon, 0u);

    // Over the 15th's taken upper place nothing moves; on to the free upper
    // place of the 16th it does, and keeps 14:00.
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(MonthPoint(14, 1).x, MonthPoint(14, 1).y));
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(MonthPoint(14, 0).x, MonthPoint(14, 0).y));
    EXPECT_EQ(TextOf(s->places.At(14, 1)), "Afternoon");
    SendMessageA(b_->list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(MonthPoint(15, 0).x, MonthPoint(15, 0).y));
    EXPECT_EQ(TextOf(s->places.At(15, 0)), "Afternoon");
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(MonthPoint(15, 0).x, MonthPoint(15, 0).y));
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    EXPECT_EQ(StoredDateOf(cal, afternoon), D(16, 5, 1996));
    AppImage rec{};
    ASSERT_TRUE(READ_APP(cal, rec.data(), afternoon));
    EXPECT_EQ(static_cast<int16_t>(codec::get<AppRecord::Start>(rec.data())), 840);
    s = MonthListStateOf(b_->list);
    EXPECT_EQ(TextOf(s->places.At(15, 1)), "Afternoon");  // shown by its time after the refill

    // A Ctrl-click copies nothing; a Ctrl-drag onto the 20th copies.
    const POINT may = MonthPoint(14, 0);
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(may.x, may.y));
    SendMessageA(b_->list, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(may.x, may.y));
    testsupport::PumpMessages();
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before);
    Drag(b_->list, may, MonthPoint(19, 0), MK_CONTROL);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), before + 1);
    EXPECT_EQ(TextOf(MonthListStateOf(b_->list)->places.At(19, 0)), "May meeting");
    EXPECT_EQ(TextOf(MonthListStateOf(b_->list)->places.At(14, 0)), "May meeting");
}

TEST_F(YearMonthView, ThePriorityControlStepsWithinItsRange) {
    Start(AllRights());
    HWND owner = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    HWND p = CreateWindowExA(0, kPriorityClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, owner, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(p, nullptr);
    SendMessageA(p, PRM_SETRANGE, 0, MAKELPARAM(1, 4));
    SendMessageA(p, PRM_SETVALUE, 1, 0);
    SendMessageA(p, WM_COMMAND, 100, 0);  // up: already at the top
    EXPECT_EQ(SendMessageA(p, PRM_GETVALUE, 0, 0), 1);
    for (int i = 0; i < 5; ++i) SendMessageA(p, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageA(p, PRM_GETVALUE, 0, 0), 4);
    SendMessageA(p, WM_COMMAND, 100, 0);
    EXPECT_EQ(SendMessageA(p, PRM_GETVALUE, 0, 0), 3);
    // A value set outside the range stays until a step brings it back.
    SendMessageA(p, PRM_SETVALUE, 9, 0);
    EXPECT_EQ(SendMessageA(p, PRM_GETVALUE, 0, 0), 9);
    SendMessageA(p, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessageA(p, PRM_GETVALUE, 0, 0), 4);
    EXPECT_EQ(SendMessageA(p, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    DestroyWindow(owner);
}

TEST_F(YearMonthView, EntryCommandsWorkOnTheGridsSelectionAndNeverOnALockedOne) {
    {
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        AppImage r =
            AppNewRecord(static_cast<uint32_t>(D(16, 5, 1996)), 540, 600, cvnappdb::kFlagConfirmed, "ANNA", "BOB");
        ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), "Set by Bob"));
        ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
        CLOSE_APPOINT(cal);
    }
    struct Case {
        UINT view;
        bool locked;
        UINT command;
        uint16_t flag;  // expected in the store afterwards
    } cases[] = {
        {CMD_VIEW_MONTHLY, false, CMD_DONE, cvnappdb::kFlagComplete},
        {CMD_VIEW_MONTHLY, false, CMD_CANCEL_ITEM, cvnappdb::kFlagCancelled},
        {CMD_VIEW_MONTHLY, true, CMD_DONE, 0},
        {CMD_VIEW_YEARLY, false, CMD_DONE, cvnappdb::kFlagComplete},
        {CMD_VIEW_YEARLY, true, CMD_CANCEL_ITEM, 0},
    };
    StartIn(CMD_VIEW_MONTHLY, D(15, 5, 1996));
    HAPPDB cal = CalCalendar(window_);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.view << " " << k.locked << " " << k.command);
        SendMessageA(window_, WM_COMMAND, k.view, 0);
        testsupport::PumpMessages();
        const int32_t day = k.locked ? D(16, 5, 1996) : D(15, 5, 1996);
        const POINT p = k.view == CMD_VIEW_MONTHLY ? MonthPoint(day - D(1, 5, 1996), 0) : YearPoint(day, 0);
        SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        testsupport::PumpMessages();
        const LRESULT selected = SendMessageA(b_->view, PLM_GETSELITEM, 0, 0);
        const uint32_t record = RecordOf(reinterpret_cast<HGLOBAL>(PlannerSelectedEntry(selected)));
        ASSERT_NE(record, 0u);
        AppImage before{};
        ASSERT_TRUE(READ_APP(cal, before.data(), record));
        Command(k.command);
        AppImage after{};
        ASSERT_TRUE(READ_APP(cal, after.data(), record));
        EXPECT_EQ(codec::get<AppRecord::Flags>(after.data()),
                  static_cast<uint16_t>(codec::get<AppRecord::Flags>(before.data()) | k.flag));
        // Put back for the next case.
        ASSERT_TRUE(WRITE_APP(cal, before.data(), record));
    }

    // Copy and Cut take the monthly grid's selection: the appointment on
    // the clipboard, then gone from the store.
    SendMessageA(window_, WM_COMMAND, CMD_VIEW_MONTHLY, 0);
    testsupport::PumpMessages();
    const POINT p = MonthPoint(14, 1);
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(b_->list, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    testsupport::PumpMessages();
    const uint32_t apps = COUNT_APPOINTMENTS(cal);
    Command(CMD_COPY);
    EXPECT_TRUE(IsClipboardFormatAvailable(Planner().appointFormat));
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), apps);
    Command(CMD_CUT);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), apps - 1);
    EXPECT_EQ(MonthListStateOf(b_->list)->places.At(14, 1), nullptr);

    // An entry picked in the day list is copied as well.
    testsupport::PutOnClipboard({});
    const std::vector<HWND>& day = WeekListStateOf(b_->secondList)->entries;
    ASSERT_FALSE(day.empty());
    SetFocus(day[0]);
    testsupport::PumpMessages();
    HMENU menu = GetMenu(Planner().frame);
    SendMessageA(b_->view, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_FALSE(GetMenuState(menu, CMD_COPY, MF_BYCOMMAND) & MF_GRAYED);
    Command(CMD_COPY);
    EXPECT_TRUE(IsClipboardFormatAvailable(Planner().appointFormat));
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), apps - 1);
}

TEST_F(YearMonthView, RangeDeletesAndDescriptionSearchesWorkInBothViews) {
    struct Case {
        UINT view;
        int32_t firstDate;     // after the search found "Far" on 10 January 1998
        int32_t deleteFrom;    // the range deleted up to the day before it
        const char* deleted;   // the one appointment in that range
    } cases[] = {
        {CMD_VIEW_YEARLY, D(1, 4, 1997), D(1, 6, 1997), "Next span"},
        {CMD_VIEW_MONTHLY, D(1, 1, 1998), D(1, 1, 1997), "February"},
    };
    StartIn(CMD_VIEW_MONTHLY, D(15, 5, 1996));
    Planner().prefs->DayViewIncomplete = Planner().prefs->WeekViewIncomplete = 1;
    HAPPDB cal = CalCalendar(window_);
    testsupport::DialogDriver driver;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.view);
        b_->shownDate = D(15, 5, 1996);
        SendMessageA(window_, WM_COMMAND, k.view, 0);
        testsupport::PumpMessages();

        // The menu: the range and search commands with a calendar.
        HMENU menu = GetMenu(Planner().frame);
        SendMessageA(b_->view, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        for (UINT id : {CMD_DELETE_RANGE, CMD_COPY_RANGE, CMD_SEARCH_TEXT, CMD_SEARCH_FREE})
            EXPECT_FALSE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;

        driver.Expect("Search by Description", [&](testsupport::DialogControl& d) {
            d.SetText(400, "far");
            SendMessageA(d.Item(103), DATE_SETDATE, 0, static_cast<LPARAM>(D(31, 12, 1998)));
            d.Click(IDOK);
        });
        Command(CMD_SEARCH_TEXT);
        EXPECT_EQ(b_->shownDate, D(10, 1, 1998));
        EXPECT_EQ(b_->firstDate, k.firstDate);
        // The entry the item commands act on.
        const LRESULT selected = SendMessageA(b_->view, PLM_GETSELITEM, 0, 0);
        EXPECT_EQ(TextOf(reinterpret_cast<HGLOBAL>(PlannerSelectedEntry(selected))), "Far");

        // Delete range offers day 0 to the day before the shown date.
        const uint32_t before = COUNT_APPOINTMENTS(cal);
        int32_t offeredFrom = -1, offeredTo = -1;
        driver.Expect("Delete Appointments", [&](testsupport::DialogControl& d) {
            offeredFrom = static_cast<int32_t>(SendMessageA(d.Item(100), DATE_GETDATE, 0, 0));
            offeredTo = static_cast<int32_t>(SendMessageA(d.Item(103), DATE_GETDATE, 0, 0));
            SendMessageA(d.Item(100), DATE_SETDATE, 0, static_cast<LPARAM>(k.deleteFrom));
            d.Click(IDOK);
        });
        Command(CMD_DELETE_RANGE);
        EXPECT_EQ(offeredFrom, 0);
        EXPECT_EQ(offeredTo, D(9, 1, 1998));
        EXPECT_EQ(COUNT_APPOINTMENTS(cal), before - 1);
        AppImage rec{};
        std::vector<char> text(30000);
        bool found = false;
        WalkKey key = AppWalkKey("ANNA", 0, -10);
        AppWalkFrom(cal, WalkOrder::kAppointments, rec.data(), key.data(), nullptr,
                    [&](uint32_t, const uint8_t* r, const uint8_t*) {
                        if (READ_APPNOTES(cal, r, text.data()) && std::string(text.data()) == k.deleted) found = true;
                        return true;
                    });
        EXPECT_FALSE(found) << k.deleted;
    }
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

namespace {

using testsupport::ClipboardBytes;

std::string ClipboardString(UINT format) {
    const std::vector<uint8_t> b = ClipboardBytes(format);
    const auto* c = reinterpret_cast<const char*>(b.data());
    return std::string(c, strnlen(c, b.size()));
}

void EmptyTheClipboard() { testsupport::PutOnClipboard({}); }

}  // namespace

TEST_F(YearMonthView, CopyRangePutsTheShownUsersAppointmentsOfTheDaysOnTheClipboardInEveryView) {
    StartIn(CMD_VIEW_MONTHLY, D(15, 5, 1996));
    Planner().prefs->DayViewIncomplete = Planner().prefs->WeekViewIncomplete = 1;
    testsupport::DialogDriver driver;
    for (UINT view : {CMD_VIEW_DAILY, CMD_VIEW_WEEKLY, CMD_VIEW_MONTHLY, CMD_VIEW_YEARLY}) {
        SCOPED_TRACE(testing::Message() << view);
        b_->shownDate = D(15, 5, 1996);
        SendMessageA(window_, WM_COMMAND, view, 0);
        testsupport::PumpMessages();
        HMENU menu = GetMenu(Planner().frame);
        SendMessageA(b_->view, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        EXPECT_FALSE(GetMenuState(menu, CMD_COPY_RANGE, MF_BYCOMMAND) & MF_GRAYED);

        // Offered the shown date; taken up to 3 February 1997.
        EmptyTheClipboard();
        int32_t offeredFrom = -1, offeredTo = -1;
        driver.Expect("Copy Appointments", [&](testsupport::DialogControl& d) {
            offeredFrom = static_cast<int32_t>(SendMessageA(d.Item(100), DATE_GETDATE, 0, 0));
            offeredTo = static_cast<int32_t>(SendMessageA(d.Item(103), DATE_GETDATE, 0, 0));
            SendMessageA(d.Item(103), DATE_SETDATE, 0, static_cast<LPARAM>(D(3, 2, 1997)));
            d.Click(IDOK);
        });
        Command(CMD_COPY_RANGE);
        EXPECT_EQ(offeredFrom, D(15, 5, 1996));
        EXPECT_EQ(offeredTo, D(15, 5, 1996));
        const std::vector<uint8_t> block = ClipboardBytes(Planner().appointFormat);
        std::vector<ClipItem> items;
        ASSERT_EQ(AppClipRead(block.data(), block.size(), &items), ClipError::kNone);
        std::vector<std::string> texts;
        std::string lines;
        for (const ClipItem& i : items) {
            texts.push_back(i.text);
            lines += AppItemText(i) + "\r\n";
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"May meeting", "Second morning", "Afternoon", "February"}));
        EXPECT_EQ(ClipboardString(CF_TEXT), lines);
        const std::string csv = ClipboardString(Planner().textFormat);
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
        EXPECT_NE(csv.find(",\"February\"\r\n"), std::string::npos) << csv;
    }

    // A reversed range copies nothing and says why.
    EmptyTheClipboard();
    driver.Expect("Copy Appointments", [&](testsupport::DialogControl& d) {
        SendMessageA(d.Item(103), DATE_SETDATE, 0, static_cast<LPARAM>(D(1, 1, 1996)));
        d.Click(IDOK);
    });
    Command(CMD_COPY_RANGE);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "TO date must be the same as or later than FROM date");
    EXPECT_TRUE(ClipboardBytes(Planner().appointFormat).empty());
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(YearMonthView, EachViewAnswersTheMacroServersValueRequest) {
    StartIn(CMD_VIEW_MONTHLY, D(15, 5, 1996));
    AutomationState* s = Automation();
    ASSERT_NE(s, nullptr);
    const UINT views[] = {CMD_VIEW_DAILY, CMD_VIEW_WEEKLY, CMD_VIEW_MONTHLY, CMD_VIEW_YEARLY, CMD_VIEW_TASKS};
    uint16_t id = 1;
    for (UINT view : views) {
        SCOPED_TRACE(view);
        SendMessageA(window_, WM_COMMAND, view, 0);
        testsupport::PumpMessages();
        ASSERT_NE(b_->view, nullptr);
        // The view itself answers what the frame hands on.
        const std::vector<uint8_t> kind = talk::WriteVariable(++id, 103);
        ASSERT_TRUE(s->queue.Push(automation::PendingKind::kVariable, kind.data(), kind.size(), 0));
        EXPECT_EQ(SendMessageA(window_, FRM_MACROVALUE, 0, 0), 1);
        ASSERT_EQ(s->variableReply.size(), 31u);
        EXPECT_EQ(s->variableReply[0], id);
        EXPECT_EQ(talk::ReadDouble(s->variableReply.data() + 23), static_cast<double>(ViewKindOfCommand(view)));
        // Through the frame, the shown date.
        b_->shownDate = D(2, 3, 1997) + static_cast<int32_t>(id);
        const std::vector<uint8_t> date = talk::WriteVariable(++id, 102);
        ASSERT_TRUE(s->queue.Push(automation::PendingKind::kVariable, date.data(), date.size(), 0));
        SendMessageA(Planner().frame, FRM_MACROVALUE, 0, 0);
        ASSERT_EQ(s->variableReply.size(), 27u);
        uint32_t day = 0;
        std::memcpy(&day, s->variableReply.data() + 23, 4);
        EXPECT_EQ(day, static_cast<uint32_t>(D(2, 3, 1997) + id - 1));
    }
    EXPECT_EQ(s->queue.size(), 0u);
}
