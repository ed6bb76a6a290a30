// ZTIME.EXE as a process of its own on a throw-away installation: its frame,
// menu, status bar, launch bar and the calendar window of the default
// diary or of its command line; a second start that brings the first
// forward; the settings written back on closing and at the end of the
// Windows session; and the free-time view of several users.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/records.h"
#include "timemgr/items/tests/calfixture.h"
#include "timemgr/items/walk.h"

namespace {

using testsupport::ProgramDir;

struct Process : testsupport::ProgramProcess {
    bool Start(const std::string& arguments = "") { return ProgramProcess::Start("ZTIME.EXE", arguments); }
};

// The time manager's frame once it answers that it stands.
HWND ReadyFrame() {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramTimeManager);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, kProgramTimeManager)) {
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        if (codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()) != 1) continue;
        return suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
    }
    return nullptr;
}

std::string TextOf(HWND w) {
    char t[256] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

HWND FirstCalendarWindow(HWND frame) {
    HWND mdi = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    return mdi ? FindWindowExA(mdi, nullptr, "AppChildWClass", nullptr) : nullptr;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(suitemsg::RegisterMessages());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        diary_ = inst_.sharedDir() + "\\WORK";
        HAPPDB h = CREATE_APPOINT(diary_.c_str(), "Work", "", "");
        ASSERT_NE(h, 0u);
        CLOSE_APPOINT(h);
        inst_.SetProfile("Time Manager", "DefaultDiary", diary_);
        inst_.SetProfile("Time Manager", "Toolbar", "0");
        inst_.SetProfile("Time Manager", "WindowMaximised", "0");
        inst_.SetProfile("Time Manager", "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
    }
    HWND StartAndWait(Process& p, const std::string& arguments = "") {
        if (!p.Start(arguments)) return nullptr;
        HWND frame = nullptr;
        testsupport::WaitFor([&] { return (frame = ReadyFrame()) != nullptr; }, 30000);
        return frame;
    }
    testsupport::Installation inst_;
    std::string diary_;
};

}  // namespace

TEST_F(Program, StandsAsOneInstanceAndWritesItsSettingsWhenClosed) {
    Process first;
    HWND frame = StartAndWait(first, "/P");
    ASSERT_NE(frame, nullptr);
    char cls[64] = "";
    GetClassNameA(frame, cls, sizeof cls);
    EXPECT_STREQ(cls, "ZTIMEMainClass");
    EXPECT_EQ(TextOf(frame).rfind("Corvane Time Manager", 0), 0u) << TextOf(frame);
    EXPECT_NE(GetMenu(frame), nullptr);
    HWND status = FindWindowExA(frame, nullptr, "CvnStatusBar", nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(IsWindowVisible(status));
    EXPECT_NE(FindWindowExA(frame, nullptr, "CvnLaunchBar", nullptr), nullptr);
    HWND cal = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (cal = FirstCalendarWindow(frame)) != nullptr; }, 5000));
    EXPECT_EQ(TextOf(cal), "ANNA: WORK");

    // A second start brings the first forward and ends with 0.
    ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsIconic(frame) != 0; }, 5000));
    {
        Process second;
        ASSERT_TRUE(second.Start(diary_));
        ASSERT_TRUE(second.Ended(30000));
        EXPECT_EQ(second.ExitCode(), 0u);
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return !IsIconic(frame); }, 5000));
    EXPECT_EQ(suitemsg::FindFrames(kProgramTimeManager).size(), 1u);

    // Closing ends it with 0 and writes the frame's place.
    ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, 60, 50, 620, 430, TRUE);
    testsupport::PumpMessages();
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.Ended(30000));
    EXPECT_EQ(first.ExitCode(), 0u);
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "WindowX", -1), 60);
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "WindowY", -1), 50);
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "WindowWidth", -1), 620);
    EXPECT_TRUE(suitemsg::FindFrames(kProgramTimeManager).empty());
}

TEST_F(Program, OpensTheCommandLinesCalendarAndSavesAtTheEndOfTheSession) {
    const std::string dotted = inst_.sharedDir() + "\\DIARY.OLD";
    CreateDirectoryA(dotted.c_str(), nullptr);
    HAPPDB h = CREATE_APPOINT((dotted + "\\HOME").c_str(), "Home", "", "");
    ASSERT_NE(h, 0u);
    CLOSE_APPOINT(h);
    Process p;
    HWND frame = StartAndWait(p, "/p " + dotted + "\\HOME.APP");
    ASSERT_NE(frame, nullptr);
    HWND cal = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (cal = FirstCalendarWindow(frame)) != nullptr; }, 5000));
    EXPECT_EQ(TextOf(cal), "ANNA: HOME");

    MoveWindow(frame, 70, 40, 640, 420, TRUE);
    testsupport::PumpMessages();
    SendMessageA(frame, WM_ENDSESSION, TRUE, 0);
    ASSERT_TRUE(p.Ended(30000));
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "WindowX", -1), 70);
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "WindowHeight", -1), 420);
}

TEST_F(Program, ShowsTheYearlyViewAMonthFromItsMonthNamesAndTheTaskList) {
    inst_.SetProfile("Time Manager", "DefaultView", "2");  // the yearly planner
    inst_.SetProfile("Time Manager", "YearFirstMonth", "3");
    Process p;
    HWND frame = StartAndWait(p, "/p");
    ASSERT_NE(frame, nullptr);
    HWND cal = nullptr, view = nullptr, year = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            cal = FirstCalendarWindow(frame);
            view = cal ? FindWindowExA(cal, nullptr, "AppViewWClass", nullptr) : nullptr;
            year = view ? FindWindowExA(view, nullptr, "YearList", nullptr) : nullptr;
            return year != nullptr;
        },
        5000));
    EXPECT_EQ(GetDlgCtrlID(year), 1300);
    // The first month name (row 0): the monthly view with its grid and day list.
    RECT r;
    GetClientRect(year, &r);
    const int rowHeight = (r.bottom - 8 - 16) / 12;
    PostMessageA(year, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 20 + rowHeight / 2));
    PostMessageA(year, WM_LBUTTONUP, 0, MAKELPARAM(8, 20 + rowHeight / 2));
    HWND month = nullptr, day = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            view = FindWindowExA(cal, nullptr, "AppViewWClass", nullptr);
            month = view ? FindWindowExA(view, nullptr, "MonthList", nullptr) : nullptr;
            day = view ? FindWindowExA(view, nullptr, "WeekList", nullptr) : nullptr;
            return month && day;
        },
        5000));
    EXPECT_EQ(GetDlgCtrlID(month), 1300);
    EXPECT_EQ(GetDlgCtrlID(day), 1301);
    EXPECT_EQ(FindWindowExA(view, nullptr, "YearList", nullptr), nullptr);
    // Ctrl+T's command: the task list.
    PostMessageA(frame, WM_COMMAND, 304, 0);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            view = FindWindowExA(cal, nullptr, "AppViewWClass", nullptr);
            return view && FindWindowExA(view, nullptr, "TodoList", nullptr) != nullptr;
        },
        5000));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(p.Ended(30000));
}

namespace {

// The notes of a user's day as the calendar holds them: the record keyed
// (user, day, -1) with start -1; "-" when there is none.
std::string StoredNotes(const std::string& base, const char* user, int32_t day) {
    HAPPDB h = OPEN_APPOINT(base.c_str(), "", "", 0);
    if (!h) return "?";
    uint8_t rec[cvnappdb::AppRecord::kSize] = {};
    uint8_t key[cvnappdb::AppIndexKey::kSize] = {};
    codec::put_text<cvnappdb::AppIndexKey::User>(key, user);
    codec::put<cvnappdb::AppIndexKey::Date>(key, static_cast<uint32_t>(day));
    codec::put_i16(key, cvnappdb::AppIndexKey::Time::offset, -1);
    std::string out = "-";
    if (FIRST_APP(h, rec, key) && codec::get<cvnappdb::AppRecord::Date>(rec) == static_cast<uint32_t>(day) &&
        codec::get_i16(rec, cvnappdb::AppRecord::Start::offset) == -1 &&
        codec::get_text<cvnappdb::AppRecord::Owner>(rec) == user) {
        std::vector<char> text(30000, 0);
        if (READ_APPNOTES(h, rec, text.data())) out = text.data();
    }
    CLOSE_APPOINT(h);
    return out;
}

// An edit's text asked of it (GetWindowText does not ask another
// process's window).
std::string EditText(HWND edit) {
    char t[256] = "";
    SendMessageA(edit, WM_GETTEXT, sizeof t, reinterpret_cast<LPARAM>(t));
    return t;
}

// The edit of the first calendar window's notes window.
HWND NotesEdit(HWND frame) {
    HWND cal = FirstCalendarWindow(frame);
    HWND notes = cal ? FindWindowExA(cal, nullptr, "NotesWClass", nullptr) : nullptr;
    return notes ? FindWindowExA(notes, nullptr, "Edit", nullptr) : nullptr;
}

}  // namespace

TEST_F(Program, NotesForTheDayAreKeptOverADayStepAndARestart) {
    const int32_t today = TODAY();
    {
        Process p;
        HWND frame = StartAndWait(p);
        ASSERT_NE(frame, nullptr);
        HWND edit = nullptr;
        ASSERT_TRUE(testsupport::WaitFor([&] { return (edit = NotesEdit(frame)) != nullptr; }, 5000));
        ASSERT_TRUE(testsupport::WaitFor([&] { return FirstCalendarWindow(frame) && FindWindowExA(FirstCalendarWindow(frame), nullptr, "AppViewWClass", nullptr); }, 5000));
        HWND view = FindWindowExA(FirstCalendarWindow(frame), nullptr, "AppViewWClass", nullptr);
        ASSERT_NE(view, nullptr);
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Auditors at ten"));
        SendMessageA(view, WM_COMMAND, 1001, 0);  // a day on
        EXPECT_EQ(EditText(edit), "");
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Tomorrow's note"));
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p.Ended(30000));
    }
    EXPECT_EQ(StoredNotes(diary_, "ANNA", today), "Auditors at ten");
    EXPECT_EQ(StoredNotes(diary_, "ANNA", today + 1), "Tomorrow's note");
    Process again;
    HWND frame = StartAndWait(again);
    ASSERT_NE(frame, nullptr);
    HWND edit = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (edit = NotesEdit(frame)) != nullptr; }, 5000));
    // The window is made before the day's notes are loaded into it.
    EXPECT_TRUE(testsupport::WaitFor([&] { return EditText(edit) == "Auditors at ten"; }, 5000)) << EditText(edit);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(again.Ended(30000));
}

namespace {

// A top-level window of this caption, once it shows.
HWND WaitForDialog(const char* caption) {
    HWND w = nullptr;
    testsupport::WaitFor([&] { return (w = FindWindowA(nullptr, caption)) != nullptr && IsWindowVisible(w); }, 15000);
    return w;
}

// The item data of each selected line of a list box in another process.
std::vector<int32_t> SelectedIds(HWND box) {
    std::vector<int32_t> ids;
    const LRESULT count = SendMessageA(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageA(box, LB_GETSEL, i, 0) > 0) ids.push_back(static_cast<int32_t>(SendMessageA(box, LB_GETITEMDATA, i, 0)));
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::pair<int, int>> StoredTimes(HAPPDB cal, const char* user, uint32_t day) {
    std::vector<std::pair<int, int>> out;
    timemgr::AppImage rec{};
    timemgr::WalkKey key = timemgr::AppWalkKey(user, day, 0);
    timemgr::AppWalkFrom(cal, timemgr::WalkOrder::kAppointments, rec.data(), key.data(),
                         [&](const uint8_t* r, const uint8_t* k) {
                             return codec::get<timemgr::AppRecord::Date>(r) == day && codec::get_text(k, 0, 9) == user;
                         },
                         [&](uint32_t, const uint8_t* r, const uint8_t*) {
                             out.emplace_back(codec::get_i16(r, timemgr::AppRecord::Start::offset),
                                              codec::get_i16(r, timemgr::AppRecord::End::offset));
                             return true;
                         });
    return out;
}

}  // namespace

// Four users, a group of two and appointments of each kind: choosing the
// group in the free-time view chooses its members, and the day search
// offers the first slot in which neither is busy, counting the group item
// and the repeating lunch, and stores the appointment for both.
TEST_F(Program, TheFreeTimeViewsGroupChoosesItsMembersWhoseSearchStoresForBoth) {
    const int32_t bob = inst_.AddUser("BOB", "Bob Carr", testsupport::AllRights());
    const int32_t carl = inst_.AddUser("CARL", "Carl Dahl", testsupport::AllRights());
    inst_.AddUser("DORA", "Dora Eck", testsupport::AllRights());
    inst_.AddGroup("TEAM", "The team", {bob, carl});
    for (const char* key : {"FreeViewIncomplete", "FreeViewGroup", "FreeViewRepeating"})
        inst_.SetProfile("Time Manager", key, "1");
    inst_.SetProfile("Time Manager", "CheckConflicting", "0");
    inst_.SetProfile("Time Manager", "DefaultView", "1");
    // The first working day from today is the first one searched.
    uint32_t day = static_cast<uint32_t>(TODAY());
    while (DAYOFWEEK(static_cast<int32_t>(day)) > 4) ++day;
    {
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        auto app = [day](const char* owner, int32_t offset, int16_t s, int16_t e) {
            return timemgr::AppNewRecord(day + offset, s, e, cvnappdb::kFlagConfirmed, owner, owner);
        };
        ASSERT_NE(timemgr::testcal::AddPlain(cal, app("BOB", 0, 600, 630)), 0u);
        ASSERT_NE(timemgr::testcal::AddGroup(cal, app("ANNA", 0, 660, 690), {"CARL", "DORA"}), 0u);
        ASSERT_NE(timemgr::testcal::AddRepeating(cal, app("CARL", -7, 720, 750), timemgr::kRuleDaily, {0}), 0u);
        ASSERT_NE(timemgr::testcal::AddPlain(cal, app("DORA", 0, 750, 900)), 0u);  // not chosen
        CLOSE_APPOINT(cal);
    }
    Process p;
    HWND frame = StartAndWait(p);
    ASSERT_NE(frame, nullptr);
    HWND window = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (window = FirstCalendarWindow(frame)) != nullptr; }, 5000));
    SendMessageA(window, WM_COMMAND, 305, 0);
    HWND view = FindWindowExA(window, nullptr, "AppViewWClass", nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(FindWindowExA(view, nullptr, "FreeList", nullptr), nullptr);
    HWND users = GetDlgItem(view, 1301), groups = GetDlgItem(view, 1302);
    ASSERT_NE(users, nullptr);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(SendMessageA(users, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SelectedIds(users), (std::vector<int32_t>{FIND_USER("ANNA")}));
    SendMessageA(groups, LB_SETSEL, TRUE, 0);
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(1302, LBN_SELCHANGE), reinterpret_cast<LPARAM>(groups));
    EXPECT_EQ(SelectedIds(users), (std::vector<int32_t>{bob, carl}));

    // 90 minutes: 9:00 runs into BOB's 10:00, 10:30 into the group item,
    // 11:30 into CARL's lunch; 12:30 is free for both.
    PostMessageA(view, WM_COMMAND, 201, 0);
    HWND find = WaitForDialog("Find Free Time");
    ASSERT_NE(find, nullptr);
    SetDlgItemTextA(find, 450, "90");
    PostMessageA(find, WM_COMMAND, IDOK, 0);
    HWND found = WaitForDialog("Found Free Time");
    ASSERT_NE(found, nullptr);
    char offered[64] = "", expected[CVN_TEXT_MAX] = "";
    GetDlgItemTextA(found, 701, offered, sizeof offered);
    EXPECT_STREQ(offered, STRTIME(750, expected));
    PostMessageA(found, WM_COMMAND, IDOK, 0);
    HWND editor = WaitForDialog("Appointment");
    ASSERT_NE(editor, nullptr);
    SetDlgItemTextA(editor, 110, "Planning");
    PostMessageA(editor, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(editor); }, 15000));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.Ended(30000));

    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    using Times = std::vector<std::pair<int, int>>;
    EXPECT_EQ(StoredTimes(cal, "BOB", day), (Times{{600, 630}, {750, 840}}));
    EXPECT_EQ(StoredTimes(cal, "CARL", day), (Times{{660, 690}, {750, 840}}));
    EXPECT_EQ(StoredTimes(cal, "DORA", day), (Times{{660, 690}, {750, 900}}));
    CLOSE_APPOINT(cal);
}
