// ZTIME.EXE as a process of its own on a throw-away installation: its frame,
// menu, status bar, launch bar and the calendar window of the default
// diary or of its command line; a second start that brings the first
// forward; and the settings written back on closing and at the end of the
// Windows session.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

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
