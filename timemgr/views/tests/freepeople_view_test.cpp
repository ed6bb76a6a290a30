// The free-time and people views in a started frame, on an installation
// of four users and a group of two with plain, group and repeating
// appointments: the busy map of the chosen users, a group choosing its
// members, the day search counting what the grid shows and inserting for
// every chosen user; the people rows from the settings and from Select
// users, a name click behind the person's password, a double-click
// inserting for that person at that hour.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/records.h"
#include "timemgr/items/tests/calfixture.h"
#include "timemgr/items/walk.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/freelist.h"
#include "timemgr/views/freeview.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/peoplelist.h"
#include "timemgr/views/peopleview.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"

using namespace timemgr;
using testsupport::AllRights;
using testsupport::DialogControl;

namespace {

// Drives both views as a user would, sending commands, list box notices and mouse messages to a
// calendar window in a started frame, and reads the outcome from the lists' state, the stored
// appointments and painted pixels. SetUp writes users, settings and appointments before the frame
// exists. StartIn then starts the frame, fixes the preferences and switches to the view, so it has
// to run before any helper that uses window_ or b_. Answers to dialogs are queued in a
// DialogDriver before the message that opens them. Times are minutes from midnight: 540 is 9:00.
const int32_t kMonday = DATETOJULIAN(2, 3, 1998);

class FreePeopleView : public ztimetest::FrameTest {
protected:
    // Everything written here has to be in place before StartIn calls Start. The ids returned for
    // BOB and CARL are kept because AddGroup takes its members by id, and DORA alone gets a
    // password, which the name click test relies on.
    void SetUp() override {
        FrameTest::SetUp();
        // ANNA first: the frame's own AddUser of her is then refused.
        inst_.AddUser("ANNA", "Anna Berg", AllRights());
        bob_ = inst_.AddUser("BOB", "Bob Carr", AllRights());
        carl_ = inst_.AddUser("CARL", "Carl Dahl", AllRights());
        inst_.AddUser("DORA", "Dora Eck", AllRights(), "pw");
        // This is an index into the column counts 1, 2, 5, 7 and 14, not a number of days: 3 gives
        // the 7 days the first test expects in dayCount.
        inst_.SetProfile("Time Manager", "FreeColumns", "3");
        inst_.SetProfile("Time Manager", "FreeInterval", "30");
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        auto app = [](const char* owner, int32_t day, int16_t s, int16_t e) {
            return AppNewRecord(static_cast<uint32_t>(day), s, e, cvnappdb::kFlagConfirmed, owner, owner);
        };
        ASSERT_NE(testcal::AddPlain(cal, app("ANNA", kMonday, 540, 600), "Anna"), 0u);
        ASSERT_NE(testcal::AddPlain(cal, app("BOB", kMonday, 600, 630), "Bob"), 0u);
        // ANNA owns this item but is not among its members. That is why the first test finds her
        // busy from 540 to 600 only, while CARL is busy from 660 to 690 as well.
        ASSERT_NE(testcal::AddGroup(cal, app("ANNA", kMonday, 660, 690), {"CARL", "DORA"}, "Group"), 0u);
        // The series starts a week early, so Monday's lunch comes from the repeat rule and not
        // from a record of that day. BusyRuns therefore shows 720 to 750 for CARL, while Stored
        // does not list it.
        ASSERT_NE(testcal::AddRepeating(cal, app("CARL", kMonday - 7, 720, 750), kRuleDaily, {0}, "Lunch"), 0u);
        ASSERT_NE(testcal::AddPlain(cal, app("DORA", kMonday, 900, 960), "Dora"), 0u);
        CLOSE_APPOINT(cal);
    }
    // Takes back the item operations StartIn installed before the base class takes down the frame
    // and the installation.
    void TearDown() override {
        SetPlannerItemOperations(nullptr);
        FrameTest::TearDown();
    }
    // The order matters: the group is added before Start, the preferences are overwritten after
    // Start, and the view command comes last so that the view is built from these values and from
    // the shown date.
    void StartIn(UINT view, int32_t shown) {
        team_ = inst_.AddGroup("TEAM", "The team", {bob_, carl_});
        Start(AllRights());
        window_ = Active();
        ASSERT_NE(window_, nullptr);
        b_ = CalBlock(window_);
        PrefRecord& p = *Planner().prefs;
        // A working day from 9:00 to 17:00, Monday (1) to Friday (5). A siesta of -1 to -1 means
        // there is none.
        p.WorkDayStart = 540;
        p.WorkDayEnd = 1020;
        p.SiestaStart = p.SiestaEnd = -1;
        p.WorkWeekStart = 1;
        p.WorkWeekEnd = 5;
        p.CheckConflicting = 0;
        // Decides the length of an appointment inserted by a double-click: one begun at 600 ends
        // at 660.
        p.DefaultDuration = 60;
        // With these on, incomplete, group and repeating items count as busy time; the expected
        // runs for CARL need the last two.
        p.FreeViewIncomplete = p.FreeViewGroup = p.FreeViewRepeating = 1;
        p.PeopleViewIncomplete = p.PeopleViewGroup = 1;
        SetPlannerItemOperations(&PlannerDialogItems());
        // Set before the view command, since the view lays out its range of days around this date.
        b_->shownDate = shown;
        SendMessageA(window_, WM_COMMAND, view, 0);
        testsupport::PumpMessages();
        ASSERT_NE(b_->list, nullptr);
    }
    // A line of a list box chosen (or not) as the user would, with the
    // list box's own notice.
    void Choose(HWND box, const char* text, bool on) {
        // A start index of -1 searches the whole list box. A missing text gives LB_ERR, which is
        // negative and stops the helper before it selects anything.
        const LRESULT line = SendMessageA(box, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_GE(line, 0) << text;
        SendMessageA(box, LB_SETSEL, on, line);
        // Windows sends no LBN_SELCHANGE for a selection made with LB_SETSEL, so without this
        // message the view would keep its old choice of users.
        SendMessageA(b_->view, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
        testsupport::PumpMessages();
    }
    // The minutes of Monday's column marked busy, as runs [from, to).
    std::vector<std::pair<int, int>> BusyRuns() const {
        // The busy map is indexed by column, the distance in days from firstDate, so Monday must
        // lie in the range shown when this is called.
        const FreeListState* s = FreeListStateOf(b_->list);
        const int column = kMonday - s->firstDate;
        std::vector<std::pair<int, int>> runs;
        for (int m = 0; m < 1440; ++m) {
            if (!s->busy.Busy(column, m, 1)) continue;
            // A busy minute that begins where the last run ends extends that run. Appointments
            // that touch therefore merge: 540 to 600 and 600 to 630 come out as one run, 540 to
            // 630.
            if (!runs.empty() && runs.back().second == m) runs.back().second = m + 1;
            else runs.emplace_back(m, m + 1);
        }
        return runs;
    }
    // The start and end of each appointment keyed to the user on a day.
    std::vector<std::pair<int, int>> Stored(const char* user, int32_t day) const {
        std::vector<std::pair<int, int>> out;
        AppImage rec{};
        // The walk starts at the user's first possible key of that day, with start time 0.
        WalkKey key = AppWalkKey(user, static_cast<uint32_t>(day), 0);
        AppWalkFrom(CalCalendar(window_), WalkOrder::kAppointments, rec.data(), key.data(),
                    [&](const uint8_t* r, const uint8_t* k) {
                        // The user is compared with the name in the key, not with the record's
                        // owner. ANNA's group item is found this way under CARL, one of its
                        // members.
                        return codec::get<AppRecord::Date>(r) == static_cast<uint32_t>(day) &&
                               codec::get_text(k, 0, 9) == user;
                    },
                    [&](uint32_t, const uint8_t* r, const uint8_t*) {
                        // Records are reported one by one, so appointments that touch stay apart
                        // here, unlike in BusyRuns.
                        out.emplace_back(codec::get_i16(r, AppRecord::Start::offset), codec::get_i16(r, AppRecord::End::offset));
                        return true;
                    });
        return out;
    }
    // A person's name, or a point of the grid in an hour column.
    POINT NamePoint(int row) const {
        // The point lies in the name column, left of the hours, two pixels below the top of the
        // row so that it misses the dividing line.
        return {10, PeopleRowTop(PeopleListStateOf(b_->list)->grid, row) + 2};
    }
    POINT HourPoint(int row, int minutes) const {
        // Turns a time into an hour column relative to the first hour shown. If the grid starts at
        // 480, 600 falls in column (600 - 480) / 60 = 2.
        const PeopleGrid& g = PeopleListStateOf(b_->list)->grid;
        return {PeopleHourLeft(g, (minutes - g.firstTime) / 60) + 30, PeopleRowTop(g, row) + 2};
    }
    std::vector<std::string> Rows() const { return PeopleListStateOf(b_->list)->names; }

    // The user ids are set by SetUp, the group's id by StartIn.
    int32_t bob_ = 0, carl_ = 0, team_ = 0;
    HWND window_ = nullptr;
    // Obtained from the window by StartIn and not owned by the test.
    CalendarWindowBlock* b_ = nullptr;
};

using Runs = std::vector<std::pair<int, int>>;

// The expected runs follow from the appointments made in SetUp, and each choice replaces the
// previous picture completely.
TEST_F(FreePeopleView, ChosenUsersMarkTheUnionOfTheirBusyTimesAndAGroupChoosesItsMembers) {
    StartIn(CMD_VIEW_FREE, kMonday);
    EXPECT_EQ(b_->viewKind, kViewFreeTime);
    EXPECT_EQ(b_->dayCount, 7);
    // The shown user starts chosen.
    EXPECT_EQ(FreeViewChosenUsers(b_->usersList), (std::vector<std::string>{"ANNA"}));
    EXPECT_EQ(BusyRuns(), (Runs{{540, 600}}));
    // BOB's 600 to 630 touches ANNA's 540 to 600, so the union is a single run.
    Choose(b_->usersList, "Bob Carr", true);
    EXPECT_EQ(BusyRuns(), (Runs{{540, 630}}));
    // The group's members replace the users chosen by hand; CARL's group
    // item and his daily lunch count.
    Choose(b_->groupsList, "The team", true);
    EXPECT_EQ(FreeViewChosenUsers(b_->usersList), (std::vector<std::string>{"BOB", "CARL"}));
    // ANNA's 540 to 600 is gone, since choosing the group dropped her from the chosen users.
    EXPECT_EQ(BusyRuns(), (Runs{{600, 630}, {660, 690}, {720, 750}}));
    const FreeListState* s = FreeListStateOf(b_->list);
    const int column = kMonday - s->firstDate;
    struct Slot {
        int t;
        FreeSlotKind kind;
    } slots[] = {{540, FreeSlotKind::kWorking}, {600, FreeSlotKind::kBusy}, {630, FreeSlotKind::kWorking},
                 {720, FreeSlotKind::kBusy},    {1020, FreeSlotKind::kOther}};
    // Slots are 30 minutes long and weekday 1 is Monday. The slot at 630 is working time because
    // BOB's item ends at 630 and the group item starts at 660; 1020 is the end of the working day
    // and no longer part of it.
    for (const Slot& x : slots)
        EXPECT_EQ(FreeSlotOf(s->busy, column, x.t, 30, 1, s->work), x.kind) << x.t;
    // Nobody chosen: nothing busy. A step moves both dates.
    Choose(b_->usersList, "Bob Carr", false);
    Choose(b_->usersList, "Carl Dahl", false);
    EXPECT_TRUE(BusyRuns().empty());
    const int32_t first = b_->firstDate;
    // One step moves a single day, even though seven are shown.
    SendMessageA(b_->view, WM_COMMAND, CMD_NAV_FORWARD, 0);
    EXPECT_EQ(b_->firstDate, first + 1);
    EXPECT_EQ(b_->shownDate, kMonday + 1);
    InitMenu();
    EXPECT_TRUE(Checked(CMD_VIEW_FREE));
    for (UINT id : {CMD_EDIT, CMD_DELETE, CMD_ANOTHER_USER, CMD_SELECT_USERS, CMD_SEARCH_TEXT}) EXPECT_TRUE(Grey(id)) << id;
    for (UINT id : {CMD_INSERT, CMD_SEARCH_FREE}) EXPECT_FALSE(Grey(id)) << id;
    EXPECT_EQ(SendMessageA(b_->view, PLN_APPDROPPED, 0, -1), 0);
}

// Starts on a Saturday so that the search has to pass the weekend, and requires a time that suits
// both members of the group.
TEST_F(FreePeopleView, TheDaySearchSkipsWhatTheGridShowsBusyAndInsertsForEveryChosenUser) {
    StartIn(CMD_VIEW_FREE, kMonday - 2);  // a Saturday
    Choose(b_->groupsList, "The team", true);
    testsupport::DialogDriver driver;
    // 90 minutes: 9:00 runs into BOB's 10:00, 10:30 into the group item,
    // 11:30 into CARL's lunch; 12:30 is free for both.
    driver.Expect("Find Free Time", [](DialogControl& d) {
        d.SetText(450, "90");
        // A click toggles the box, so one that is already checked must be left alone.
        if (!d.IsChecked(451)) d.Click(451);
        if (!d.IsChecked(452)) d.Click(452);
        d.Click(IDOK);
    });
    std::string offered;
    driver.Expect("Found Free Time", [&](DialogControl& d) {
        offered = d.Text(701);
        d.Click(IDOK);
    });
    driver.Expect("Appointment", [](DialogControl& d) {
        d.SetText(110, "Planning");
        d.Click(IDOK);
    });
    SendMessageA(b_->view, WM_COMMAND, CMD_SEARCH_FREE, 0);
    testsupport::PumpMessages();
    char t[CVN_TEXT_MAX];
    // 750 is 12:30. It is formatted with the program's own STRTIME so that the comparison holds
    // whatever the time format is.
    EXPECT_EQ(offered, STRTIME(750, t));
    EXPECT_EQ(b_->shownDate, kMonday);
    // The 90 minutes from 750 end at 840, and both chosen users receive the appointment.
    EXPECT_EQ(Stored("BOB", kMonday), (Runs{{600, 630}, {750, 840}}));
    EXPECT_EQ(Stored("CARL", kMonday), (Runs{{660, 690}, {750, 840}}));
    // CARL's lunch from 720 to 750 touches the new item, so the map shows one run from 720 to 840.
    EXPECT_EQ(BusyRuns(), (Runs{{600, 630}, {660, 690}, {720, 840}}));
    EXPECT_EQ(driver.PendingScripts(), 0u);

    // A slot longer than a day is answered at once.
    driver.Expect("Find Free Time", [](DialogControl& d) {
        // 1500 minutes exceed the 1440 of a day. No answer is queued for a second dialog, because
        // only a message box is expected.
        d.SetText(450, "1500");
        d.Click(IDOK);
    });
    boxes_.clear();
    SendMessageA(b_->view, WM_COMMAND, CMD_SEARCH_FREE, 0);
    testsupport::PumpMessages();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("No free time found"), std::string::npos) << boxes_[0];
    // A search without a result leaves the shown date where it was.
    EXPECT_EQ(b_->shownDate, kMonday);
}

TEST_F(FreePeopleView, PeopleRowsFollowTheSettingsAndSelectUsersForTheLifeOfTheView) {
    // These settings have to be written before StartIn, which builds the rows from them.
    inst_.SetProfile("Time Manager", "PeopleViewUsers", "0");
    inst_.SetProfile("Time Manager", "PeopleViewOnlyGroup", "TEAM");
    StartIn(CMD_VIEW_PEOPLE, kMonday);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Bob Carr", "Carl Dahl"}));
    // CARL's row: the group item, never the repeating lunch.
    const auto& carl = PeopleListStateOf(b_->list)->items[1];
    // The second row belongs to CARL. The reference points into the list's state, so it is used up
    // before Select users fills the rows again.
    ASSERT_EQ(carl.size(), 1u);
    EXPECT_EQ(carl[0].start, 660);
    testsupport::DialogDriver driver;
    driver.Expect("Select users", [](DialogControl& d) {
        // LB_SETSEL adds to the selection. BOB and CARL are already chosen in the dialog, so
        // adding two names gives four rows.
        for (const char* name : {"Anna Berg", "Dora Eck"}) {
            const LRESULT line =
                SendMessageA(d.Item(650), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
            SendMessageA(d.Item(650), LB_SETSEL, TRUE, line);
        }
        d.Click(IDOK);
    });
    SendMessageA(b_->view, WM_COMMAND, CMD_SELECT_USERS, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(Rows().size(), 4u);
    SendMessageA(b_->view, WM_COMMAND, CMD_NAV_FORWARD, 0);
    EXPECT_EQ(Rows().size(), 4u);  // kept over refills
    // Another view and back: the settings again.
    SendMessageA(window_, WM_COMMAND, CMD_VIEW_DAILY, 0);
    SendMessageA(window_, WM_COMMAND, CMD_VIEW_PEOPLE, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Bob Carr", "Carl Dahl"}));
}

TEST_F(FreePeopleView, ANameClickNeedsThePersonsPasswordAndADoubleClickInsertsForThePerson) {
    inst_.SetProfile("Time Manager", "PeopleViewUsers", "1");
    StartIn(CMD_VIEW_PEOPLE, kMonday);
    // Asserted rather than expected, because the points below address CARL as row 2 and DORA as
    // row 3.
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Anna Berg", "Bob Carr", "Carl Dahl", "Dora Eck"}));
    testsupport::DialogDriver driver;
    // Types the same password up to three times and stops once the dialog has gone. A wrong one
    // can use up its tries, while the right one closes the dialog at the first.
    auto answer = [](const char* typed) {
        return [typed](DialogControl& d) {
            for (int i = 0; i < 3 && IsWindow(d.hwnd()); ++i) {
                d.SetText(1301, typed);
                d.Click(IDOK);
            }
        };
    };
    // A double-click in the 10:00 column of the third person.
    const POINT p = HourPoint(2, 600);
    driver.Expect("Appointment", [](DialogControl& d) {
        d.SetText(110, "For Carl");
        d.Click(IDOK);
    });
    SendMessageA(b_->list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(p.x, p.y));
    testsupport::PumpMessages();
    // The point lies inside the 10:00 column, yet the appointment starts on the full hour and
    // lasts the default 60 minutes.
    EXPECT_EQ(Stored("CARL", kMonday), (Runs{{600, 660}, {660, 690}}));
    // The new item and the group item; the repeating lunch is not among them.
    EXPECT_EQ(PeopleListStateOf(b_->list)->items[2].size(), 2u);

    const POINT dora = NamePoint(3);
    driver.Expect("Enter password", answer("wrong"));
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(dora.x, dora.y));
    testsupport::PumpMessages();
    // After the wrong password both the user and the view are unchanged.
    EXPECT_STREQ(b_->shownUser, "ANNA");
    EXPECT_EQ(b_->viewKind, kViewPeople);
    driver.Expect("Enter password", answer("pw"));
    SendMessageA(b_->list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(dora.x, dora.y));
    testsupport::PumpMessages();
    // The right password switches to DORA and also leaves the people view for her week.
    EXPECT_STREQ(b_->shownUser, "DORA");
    EXPECT_EQ(b_->viewKind, kViewWeekly);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(FreePeopleView, BothGridsPaintBusyWorkingAndOtherTime) {
    StartIn(CMD_VIEW_FREE, kMonday);
    const PrefRecord& p = *Planner().prefs;
    const COLORREF working = ViewBackgroundColour(p, 0), other = ViewBackgroundColour(p, 1), busy = 0x7F7F7F;
    // If the two backgrounds were equal, the pixel checks below could not tell working time from
    // other time.
    ASSERT_NE(working, other);
    RECT r;
    GetClientRect(b_->list, &r);
    {
        // The block ends the references into the free-time list's state before the command below
        // replaces that view.
        testsupport::Canvas canvas(r.right, r.bottom);
        canvas.PrintClient(b_->list);
        const FreeGrid& g = FreeListStateOf(b_->list)->grid;
        const int monday = kMonday - FreeListStateOf(b_->list)->firstDate;
        // Reads a pixel just inside a slot. Rows are rowHeight + 1 apart, the extra pixel being
        // the dividing line. The row must be visible, otherwise the pixel would not belong to the
        // slot.
        auto slot = [&](int column, int t) {
            const int row = (t - g.firstTime) / g.interval;
            EXPECT_LT(row, g.visibleRows) << t;
            return canvas.Pixel(FreeColumnLeft(g, column) + 3, g.headerHeight + 5 + row * (g.rowHeight + 1) + 2);
        };
        EXPECT_EQ(slot(monday, 540), busy);        // ANNA's 9:00
        EXPECT_EQ(slot(monday, 600), working);
        EXPECT_EQ(slot(monday, 510), other);       // before the working day
        EXPECT_EQ(slot(monday + 5, 600), other);   // Saturday
    }
    SendMessageA(window_, WM_COMMAND, CMD_VIEW_PEOPLE, 0);
    testsupport::PumpMessages();
    GetClientRect(b_->list, &r);
    testsupport::Canvas canvas(r.right, r.bottom);
    canvas.PrintClient(b_->list);
    const PeopleGrid& g = PeopleListStateOf(b_->list)->grid;
    // Each hour column is divided into four quarters. For 615 the remainder 15 / 15 = 1 selects
    // the second quarter of the 10:00 column.
    auto quarter = [&](int row, int t) {
        const int column = (t - g.firstTime) / 60;
        EXPECT_LT(column, g.hourColumns) << t;
        return canvas.Pixel(PeopleHourLeft(g, column) + (t % 60) / 15 * (g.hourWidth / 4) + 2, PeopleRowTop(g, row) + 2);
    };
    const COLORREF bob = quarter(1, 600);  // BOB's 10:00-10:30 in his type's colour
    EXPECT_NE(bob, working);
    EXPECT_NE(bob, other);
    // BOB's half hour fills two quarters, 600 and 615; the one at 630 is background again.
    EXPECT_EQ(quarter(1, 615), bob);
    EXPECT_EQ(quarter(1, 630), working);
    EXPECT_EQ(quarter(0, 540), bob);       // ANNA's 9:00, the same type
    EXPECT_EQ(quarter(0, 600), working);
}

}  // namespace
