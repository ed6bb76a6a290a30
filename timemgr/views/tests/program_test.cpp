// ZTIME.EXE as a process of its own on a throw-away installation: its frame,
// menu, status bar, launch bar and the calendar window of the default
// diary or of its command line; a second start that brings the first
// forward; the settings written back on closing and at the end of the
// Windows session; and the free-time view of several users.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "store/fixfile.h"
#include "store/header.h"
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

// The view of the first calendar window once it stands.
HWND FirstView(HWND frame, const char* list) {
    HWND view = nullptr;
    const bool stands = testsupport::WaitFor(
        [&] {
            HWND cal = FirstCalendarWindow(frame);
            view = cal ? FindWindowExA(cal, nullptr, "AppViewWClass", nullptr) : nullptr;
            return view && FindWindowExA(view, nullptr, list, nullptr) != nullptr;
        },
        10000);
    return stands ? view : nullptr;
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
    // Started on the weekly view of the default diary: its frame and view,
    // nullptr when it did not stand.
    HWND StartOnTheWeek(Process& p, HWND* view) {
        HWND frame = StartAndWait(p, "/p");
        *view = frame ? FirstView(frame, "WeekList") : nullptr;
        return *view ? frame : nullptr;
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

namespace {

namespace apr = cvnappdb;

// A stored appointment of ANNA's, its text with it.
void AddAppointment(HAPPDB h, int32_t day, int16_t start, int16_t end, const char* text) {
    uint8_t r[apr::AppRecord::kSize] = {};
    codec::put<apr::AppRecord::Date>(r, static_cast<uint32_t>(day));
    codec::put<apr::AppRecord::EndDate>(r, static_cast<uint32_t>(day));
    codec::put_i16(r, apr::AppRecord::Start::offset, start);
    codec::put_i16(r, apr::AppRecord::End::offset, end);
    codec::put<apr::AppRecord::Flags>(r, apr::kFlagConfirmed);
    codec::put_text<apr::AppRecord::Owner>(r, "ANNA");
    codec::put_text<apr::AppRecord::SetBy>(r, "ANNA");
    ASSERT_TRUE(WRITE_APPNOTES(h, r, text));
    ASSERT_NE(ADD_APP(h, r, 1), 0u);
}

// A visible dialog of the process: the one with this caption, or with
// none given any.
HWND DialogOf(DWORD pid, const char* title, DWORD bound_ms = 10000) {
    HWND d = nullptr;
    testsupport::WaitFor(
        [&] {
            if (title) return (d = testsupport::TopWindowOf(pid, title)) != nullptr;
            struct Find {
                DWORD pid;
                HWND found;
            } f{pid, nullptr};
            EnumWindows(
                [](HWND w, LPARAM l) -> BOOL {
                    auto* f = reinterpret_cast<Find*>(l);
                    DWORD owner = 0;
                    GetWindowThreadProcessId(w, &owner);
                    char c[16] = "";
                    GetClassNameA(w, c, sizeof c);
                    if (owner != f->pid || lstrcmpA(c, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
                    f->found = w;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&f));
            return (d = f.found) != nullptr;
        },
        bound_ms);
    return d;
}

// The texts of a dialog's static controls, asked across the process line.
std::string StaticTexts(HWND dialog) {
    std::string out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "", t[512] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") != 0) continue;
        SendMessageA(c, WM_GETTEXT, sizeof t, reinterpret_cast<LPARAM>(t));
        out += t;
    }
    return out;
}

using testsupport::ClipboardBytes;
using testsupport::PutOnClipboard;

// One item of a clip block: the record, the text with its NUL, no list.
void AppendItem(std::vector<uint8_t>* block, int32_t day, uint16_t kind, const std::string& text) {
    uint8_t r[apr::AppRecord::kSize] = {};
    codec::put<apr::AppRecord::Date>(r, static_cast<uint32_t>(day));
    codec::put<apr::AppRecord::EndDate>(r, static_cast<uint32_t>(day));
    codec::put_i16(r, apr::AppRecord::Start::offset, 540);
    codec::put_i16(r, apr::AppRecord::End::offset, 600);
    codec::put<apr::AppRecord::Flags>(r, apr::kFlagConfirmed);
    codec::put_text<apr::AppRecord::Owner>(r, "ANNA");
    codec::put<apr::AppRecord::Kind>(r, kind);
    block->insert(block->end(), r, r + sizeof r);
    const uint16_t n = static_cast<uint16_t>(text.size() + 1);
    block->push_back(static_cast<uint8_t>(n & 0xFF));
    block->push_back(static_cast<uint8_t>(n >> 8));
    block->insert(block->end(), text.c_str(), text.c_str() + n);
    block->push_back(0);
    block->push_back(0);
}

std::vector<uint8_t> Block(uint16_t count) {
    return {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)};
}

std::string NumericDate(int32_t day) {
    int d = 0, m = 0, y = 0;
    DATEFROMJULIAN(day, &d, &m, &y);
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    const int a = intl.dateOrder == DATE_ORDER_MDY ? m : intl.dateOrder == DATE_ORDER_YMD ? y : d;
    const int b = intl.dateOrder == DATE_ORDER_MDY ? d : m;
    const int c = intl.dateOrder == DATE_ORDER_YMD ? d : y;
    return std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(c);
}

std::string TimeText(int16_t minutes) {
    char out[CVN_TEXT_MAX] = "";
    return STRTIME(minutes, out);
}

constexpr int kDateSet = WM_USER + 1;  // the date control's "set date"

}  // namespace

TEST_F(Program, CopyRangeLeavesItsThreeFormatsForAnotherProcess) {
    const int32_t june4 = DATETOJULIAN(4, 6, 1997), june5 = june4 + 1;
    {
        HAPPDB h = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(h, 0u);
        AddAppointment(h, june4, 540, 600, "Budget");
        AddAppointment(h, june5, 540, 600, "Say \"hi\"");
        CLOSE_APPOINT(h);
    }
    const UINT appoint = RegisterClipboardFormatA("CorvaneAppoint"), csvFormat = RegisterClipboardFormatA("Csv");
    Process p;
    HWND view = nullptr;
    HWND frame = StartOnTheWeek(p, &view);
    ASSERT_NE(frame, nullptr);
    const DWORD pid = GetProcessId(p.handle());
    const std::string times = "," + TimeText(540) + ",";
    struct Case {
        int32_t day;
        size_t blockSize;
        std::string csv;
    } cases[] = {
        {june4, 125, NumericDate(june4) + times + NumericDate(june4) + "," + TimeText(600) + ",\"Budget\"\r\n"},
        {june5, 127, NumericDate(june5) + times + NumericDate(june5) + "," + TimeText(600) + ",\"Say \"\"hi\"\"\"\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.csv);
        PutOnClipboard({});
        PostMessageA(view, WM_COMMAND, 169, 0);
        HWND dialog = DialogOf(pid, "Copy Appointments");
        ASSERT_NE(dialog, nullptr);
        for (int id : {100, 103}) SendMessageA(GetDlgItem(dialog, id), kDateSet, 0, k.day);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        // Asked without opening the clipboard, which would keep the program
        // from opening it; all three formats, since the program puts them
        // one after another while it holds the clipboard open.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                return IsClipboardFormatAvailable(appoint) && IsClipboardFormatAvailable(csvFormat) &&
                       IsClipboardFormatAvailable(CF_TEXT);
            },
            10000));
        // The program may not have closed the clipboard yet: read until it opens.
        std::vector<uint8_t> block;
        ASSERT_TRUE(testsupport::WaitFor([&] { return !(block = ClipboardBytes(appoint)).empty(); }, 10000));
        // One item: count, record, n, the text with its NUL, m = 0.
        ASSERT_GE(block.size(), k.blockSize);
        EXPECT_EQ(codec::get_u16(block.data(), 0), 1u);
        const uint16_t n = codec::get_u16(block.data(), 2 + apr::AppRecord::kSize);
        EXPECT_EQ(2u + apr::AppRecord::kSize + 2 + n + 2, k.blockSize);
        EXPECT_EQ(codec::get_u16(block.data(), k.blockSize - 2), 0u);
        EXPECT_EQ(codec::get<apr::AppRecord::Date>(block.data() + 2), static_cast<uint32_t>(k.day));
        const std::vector<uint8_t> csv = ClipboardBytes(csvFormat);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(csv.data()), strnlen(reinterpret_cast<const char*>(csv.data()), csv.size())), k.csv);
        EXPECT_FALSE(ClipboardBytes(CF_TEXT).empty());
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(p.Ended(30000));
}

TEST_F(Program, PastesCheckTheBlockAnotherProcessLeft) {
    const int32_t june4 = DATETOJULIAN(4, 6, 1997);
    const UINT appoint = RegisterClipboardFormatA("CorvaneAppoint");
    Process p;
    HWND view = nullptr;
    HWND frame = StartOnTheWeek(p, &view);
    ASSERT_NE(frame, nullptr);
    const DWORD pid = GetProcessId(p.handle());
    // Whatever box the paste shows is read and closed; an editor opened
    // instead is cancelled and reported.
    auto paste = [&](HWND to) {
        PostMessageA(to, WM_COMMAND, 170, 0);
        HWND box = DialogOf(pid, nullptr);
        if (!box) return std::string("(nothing shown)");
        const std::string text = StaticTexts(box);
        const std::string title = TextOf(box);
        PostMessageA(box, WM_COMMAND, text.empty() ? IDCANCEL : IDOK, 0);
        testsupport::WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
        return text.empty() ? "(dialog " + title + ")" : text;
    };

    // Damaged blocks beside a text: nothing is pasted, the box says why.
    std::vector<uint8_t> good = Block(1);
    AppendItem(&good, june4, 0, "Budget");
    const size_t textAt = 2 + apr::AppRecord::kSize;  // the first item's n
    auto with = [&](size_t at, uint16_t v) {
        std::vector<uint8_t> b = good;
        codec::put_u16(b.data(), at, v);
        return b;
    };
    std::vector<uint8_t> unterminated = good;
    unterminated[textAt + 2 + 6] = 'x';  // the NUL of "Budget"
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    std::vector<uint8_t> badList = with(good.size() - 2, 17);  // a list of 17 bytes naming one member
    badList.resize(good.size() + 17, 0);
    badList[good.size()] = 1;
    const std::vector<std::vector<uint8_t>> damaged = {
        Block(0),                  // no items
        with(0, 2),                // a count past the bytes
        with(textAt, 0),           // a text of length 0
        with(textAt, 30001),       // longer than a text may be
        unterminated,              // no NUL within n
        badList,                   // a list whose size does not fit its count
        cut,                       // the item runs past the block
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string typed = "typed text";
        PutOnClipboard({{appoint, damaged[i]}, {CF_TEXT, std::vector<uint8_t>(typed.begin(), typed.end() + 1)}});
        EXPECT_EQ(paste(view), "The items on the clipboard are damaged and were not pasted");
    }

    // Into the task list: an appointment block whose second item repeats
    // pastes the first and says so once.
    std::vector<uint8_t> two = Block(2);
    AppendItem(&two, june4, 0, "First");
    AppendItem(&two, june4, 2, "Repeats");
    PutOnClipboard({{appoint, two}});
    PostMessageA(frame, WM_COMMAND, 304, 0);
    HWND tasks = FirstView(frame, "TodoList");
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(paste(tasks), "You can't paste a repeating appointment into the task list");
    EXPECT_EQ(DialogOf(pid, nullptr, 1000), nullptr);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.Ended(30000));

    HAPPDB h = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(COUNT_APPOINTMENTS(h), 0u);
    EXPECT_EQ(COUNT_TODOS(h), 1u);
    CLOSE_APPOINT(h);
}

TEST_F(Program, AnInsertMeetingAStoredTimeAsksAndANewTimeReopensTheEditor) {
    const int32_t today = TODAY();
    {
        HAPPDB h = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(h, 0u);
        AddAppointment(h, today, 540, 600, "Stored");
        CLOSE_APPOINT(h);
    }
    inst_.SetProfile("Time Manager", "CheckConflicting", "1");
    inst_.SetProfile("Time Manager", "DefaultDuration", "60");
    constexpr int kTimeGet = WM_USER + 5;  // the time control's "get time"
    // Insert offers the shown day from WorkDayStart for the default length.
    struct Case {
        const char* start;  // WorkDayStart
        bool asked;
    } cases[] = {{"570", true}, {"600", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.start);
        inst_.SetProfile("Time Manager", "WorkDayStart", k.start);
        Process p;
        HWND view = nullptr;
        HWND frame = StartOnTheWeek(p, &view);
        ASSERT_NE(frame, nullptr);
        const DWORD pid = GetProcessId(p.handle());
        PostMessageA(view, WM_COMMAND, 150, 0);
        HWND editor = DialogOf(pid, "Appointment");
        ASSERT_NE(editor, nullptr);
        // The editor may show before its fields are filled.
        auto startShown = [&](HWND e, LRESULT want) {
            return testsupport::WaitFor([&] { return SendMessageA(GetDlgItem(e, 101), kTimeGet, 0, 0) == want; }, 5000);
        };
        EXPECT_TRUE(startShown(editor, std::atoi(k.start)));
        PostMessageA(editor, WM_COMMAND, IDOK, 0);
        HWND question = DialogOf(pid, "Conflicting appointment", k.asked ? 10000 : 1500);
        EXPECT_EQ(question != nullptr, k.asked);
        if (question) {
            PostMessageA(question, WM_COMMAND, 100, 0);  // Choose a new time
            ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(question); }, 5000));
            editor = DialogOf(pid, "Appointment");
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(startShown(editor, 570));
            PostMessageA(editor, WM_COMMAND, IDCANCEL, 0);
            ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(editor); }, 5000));
        }
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p.Ended(30000));
    }
    // The question's new time stored nothing; the free hour was stored.
    HAPPDB h = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(COUNT_APPOINTMENTS(h), 2u);
    uint8_t rec[apr::AppRecord::kSize] = {};
    uint8_t key[apr::AppIndexKey::kSize] = {};
    codec::put_text<apr::AppIndexKey::User>(key, "ANNA");
    codec::put<apr::AppIndexKey::Date>(key, static_cast<uint32_t>(today));
    codec::put_i16(key, apr::AppIndexKey::Time::offset, 600);
    ASSERT_NE(FIRST_APP(h, rec, key), 0u);
    EXPECT_EQ(codec::get_i16(rec, apr::AppRecord::Start::offset), 600);
    EXPECT_EQ(codec::get_i16(rec, apr::AppRecord::End::offset), 660);
    CLOSE_APPOINT(h);
}

namespace {

constexpr int kSelRange = WM_USER + 11;  // the planner list's swept range
constexpr int kSelectRecord = WM_USER + 41;
constexpr int kTimeValue = WM_USER + 5;  // the time control's "get time"

// The appointments of the calendar's .ADT read from the file itself: each
// live slot's number and record, in the file's order.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> RawAppointments(const std::string& base) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
    const std::vector<uint8_t> adt = testsupport::Installation::ReadFileBytes(base + ".ADT");
    if (adt.size() < store::RecFixFileHeader::kSize) return out;
    const store::DataKey key = store::StoreDataKey(adt.data(), store::kStoreShape);
    uint32_t slot = codec::get<store::RecFixFileHeader::First>(adt.data());
    for (size_t bound = adt.size() / (10 + apr::AppRecord::kSize); slot && bound; --bound) {
        if (slot + 10 + apr::AppRecord::kSize > adt.size()) break;
        std::vector<uint8_t> r(adt.begin() + slot + 10, adt.begin() + slot + 10 + apr::AppRecord::kSize);
        key.apply(r.data(), r.size(), store::kUnscramble);
        if (codec::get_u16(adt.data(), slot + 8) == 0) out.emplace_back(slot, std::move(r));
        slot = codec::get_u32(adt.data(), slot);
    }
    return out;
}

// The planner view moved to the week of a day through "another date"
// (the Select Date dialog's date field is 182).
bool ShowWeekOf(DWORD pid, HWND view, int32_t day) {
    PostMessageA(view, WM_COMMAND, 310, 0);
    HWND ask = DialogOf(pid, "Select Date");
    if (!ask) return false;
    SendMessageA(GetDlgItem(ask, 182), kDateSet, 0, day);
    PostMessageA(ask, WM_COMMAND, IDOK, 0);
    return testsupport::WaitFor([&] { return !IsWindow(ask); }, 5000);
}

// The slot a press at (x, y) of a planner list anchors, -1 off its grid; the
// press is let go at once, so no range stays behind.
int AnchoredSlot(HWND list, int x, int y) {
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    const int slot = static_cast<int16_t>(LOWORD(SendMessageA(list, kSelRange, 0, 0)));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return slot;
}

// A point of the list whose slot is the one wanted, looked for from the
// bottom up (never into the headers) and then sideways; false when none.
bool PointOfSlot(HWND list, int slot, POINT* at) {
    RECT r;
    GetClientRect(list, &r);
    int x = r.right / 2, y = r.bottom - 8;
    for (; y > 0; --y) {
        const int s = AnchoredSlot(list, x, y);
        if (s >= 0 && s % 1440 == slot % 1440) break;
    }
    if (y <= 0) return false;
    for (; x > 0; --x)
        if (AnchoredSlot(list, x, y) == slot) break;
    if (x <= 0) return false;
    *at = {x, y};
    return true;
}

}  // namespace

// A range swept from 01:00 of the second shown day, counted from the first
// shown day, starts at minute 1500: the insert carries it into that day and
// stores a confirmed appointment there. Made tentative in the editor, it is
// written anew under another number and identifier before the old one goes.
TEST_F(Program, AnInsertPastMidnightRollsOverAndATentativeEditWritesItAnew) {
    const int32_t march3 = DATETOJULIAN(3, 3, 1997), march4 = march3 + 1;
    inst_.SetProfile("Time Manager", "CheckConflicting", "0");
    inst_.SetProfile("Time Manager", "DayInterval", "30");
    inst_.SetProfile("Time Manager", "AlarmNew", "0");
    // Shows the week of 3 March (a Monday) scrolled to midnight: the view.
    auto showMarch = [&](Process& p, HWND* frame) -> HWND {
        HWND view = nullptr;
        *frame = StartOnTheWeek(p, &view);
        if (!*frame || !ShowWeekOf(GetProcessId(p.handle()), view, march3)) return nullptr;
        SendMessageA(FindWindowExA(view, nullptr, "WeekList", nullptr), WM_VSCROLL, SB_TOP, 0);
        return view;
    };
    uint32_t first = 0, firstId = 0;
    {
        Process p;
        HWND frame = nullptr;
        HWND view = showMarch(p, &frame);
        ASSERT_NE(view, nullptr);
        HWND list = FindWindowExA(view, nullptr, "WeekList", nullptr);
        POINT from{}, to{};
        ASSERT_TRUE(PointOfSlot(list, 1440 + 60, &from));
        ASSERT_TRUE(PointOfSlot(list, 1440 + 90, &to));
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        ASSERT_EQ(SendMessageA(list, kSelRange, 0, 0), MAKELONG(1500, 1530));
        // Insert: start 1500, the range and a row, 60 minutes.
        PostMessageA(view, WM_COMMAND, 150, 0);
        HWND editor = DialogOf(GetProcessId(p.handle()), "Appointment");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(testsupport::WaitFor([&] { return SendMessageA(GetDlgItem(editor, 101), kTimeValue, 0, 0) == 60; }, 5000));
        SetDlgItemTextA(editor, 110, "Night shift");
        PostMessageA(editor, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(editor); }, 15000));
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p.Ended(30000));
    }
    auto stored = RawAppointments(diary_);
    ASSERT_EQ(stored.size(), 1u);
    {
        const uint8_t* r = stored[0].second.data();
        EXPECT_EQ(codec::get<apr::AppRecord::Date>(r), static_cast<uint32_t>(march4));
        EXPECT_EQ(codec::get_i16(r, apr::AppRecord::Start::offset), 60);
        EXPECT_EQ(codec::get_i16(r, apr::AppRecord::End::offset), 120);
        EXPECT_EQ(codec::get<apr::AppRecord::Flags>(r), 0x0002u);  // confirmed, type 0
        first = stored[0].first;
        firstId = codec::get<apr::AppRecord::Id>(r);
    }
    {
        Process p;
        HWND frame = nullptr;
        HWND view = showMarch(p, &frame);
        ASSERT_NE(view, nullptr);
        HWND list = FindWindowExA(view, nullptr, "WeekList", nullptr);
        ASSERT_TRUE(testsupport::WaitFor([&] { return SendMessageA(list, kSelectRecord, 0, first) == 1; }, 5000));
        PostMessageA(view, WM_COMMAND, 151, 0);
        HWND editor = DialogOf(GetProcessId(p.handle()), "Appointment");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(testsupport::WaitFor([&] { return SendMessageA(GetDlgItem(editor, 101), kTimeValue, 0, 0) == 60; }, 5000));
        SendMessageA(GetDlgItem(editor, 113), BM_CLICK, 0, 0);  // Tentative
        EXPECT_EQ(SendMessageA(GetDlgItem(editor, 112), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        PostMessageA(editor, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(editor); }, 15000));
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p.Ended(30000));
    }
    stored = RawAppointments(diary_);
    ASSERT_EQ(stored.size(), 1u);
    const uint8_t* r = stored[0].second.data();
    EXPECT_NE(stored[0].first, first);
    EXPECT_NE(codec::get<apr::AppRecord::Id>(r), firstId);
    EXPECT_EQ(codec::get<apr::AppRecord::Date>(r), static_cast<uint32_t>(march4));
    EXPECT_EQ(codec::get_i16(r, apr::AppRecord::Start::offset), 60);
    EXPECT_EQ(codec::get_i16(r, apr::AppRecord::End::offset), 120);
    EXPECT_EQ(codec::get<apr::AppRecord::Flags>(r), 0x0004u);  // tentative, not confirmed
}

namespace {

// A program folder of its own under root: ZTIME.EXE and every DLL of the
// program folder, with the mail stand-in as CVNMAIL.DLL; "" when a copy
// failed.
std::string FolderWithMailStandIn(const std::string& root) {
    const std::string to = root + "\\STANDIN", from = ProgramDir();
    if (!CreateDirectoryA(to.c_str(), nullptr)) return "";
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((from + "\\*.DLL").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return "";
    bool ok = true;
    do {
        if (lstrcmpiA(found.cFileName, "CVNMAIL.DLL") == 0) continue;
        ok = ok && CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    ok = ok && CopyFileA((from + "\\ZTIME.EXE").c_str(), (to + "\\ZTIME.EXE").c_str(), FALSE) &&
         CopyFileA(MAIL_STANDIN_DLL, (to + "\\CVNMAIL.DLL").c_str(), FALSE);
    return ok ? to : "";
}

// An environment variable of this process (and the programs it starts)
// for the scope.
struct ScopedVariable {
    ScopedVariable(const char* name, const std::string& value) : name_(name) { SetEnvironmentVariableA(name, value.c_str()); }
    ~ScopedVariable() { SetEnvironmentVariableA(name_, nullptr); }
    const char* name_;
};

// The record numbers of a user's appointments of a day, through the keys.
std::vector<uint32_t> KeyedRecords(const std::string& base, const char* user, uint32_t day) {
    std::vector<uint32_t> out;
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 0);
    if (!cal) return {0};
    timemgr::AppImage rec{};
    timemgr::WalkKey key = timemgr::AppWalkKey(user, day, 0);
    timemgr::AppWalkFrom(cal, timemgr::WalkOrder::kAppointments, rec.data(), key.data(),
                         [&](const uint8_t* r, const uint8_t* k) {
                             return codec::get<timemgr::AppRecord::Date>(r) == day && codec::get_text(k, 0, 9) == user;
                         },
                         [&](uint32_t number, const uint8_t*, const uint8_t*) {
                             out.push_back(number);
                             return true;
                         });
    CLOSE_APPOINT(cal);
    return out;
}

}  // namespace

// Three users chosen in the free-time view: the appointment stored for them
// is one group item with a key for each, its notice goes through the
// program folder's mail library to all three, and a delete by one member
// takes every key and the item.
TEST_F(Program, AGroupItemsNoticeReachesTheMailLibraryAndADeleteByAMemberTakesEveryKey) {
    const int32_t a = inst_.AddUser("A", "Ada Aho", testsupport::AllRights());
    const int32_t b = inst_.AddUser("B", "Bo Berg", testsupport::AllRights());
    const int32_t c = inst_.AddUser("C", "Cy Cole", testsupport::AllRights());
    inst_.SignInAs("A");
    inst_.SetProfile("Time Manager", "CheckConflicting", "0");
    inst_.SetProfile("Time Manager", "GroupMail", "1");
    const std::string folder = FolderWithMailStandIn(inst_.root());
    ASSERT_FALSE(folder.empty());
    const std::string log = inst_.root() + "\\NOTICES.LOG";
    ScopedVariable logName("MAIL_STANDIN_LOG", log);
    uint32_t day = static_cast<uint32_t>(TODAY());
    while (DAYOFWEEK(static_cast<int32_t>(day)) > 4) ++day;

    Process p;
    ASSERT_TRUE(p.StartPath(folder + "\\ZTIME.EXE", "/p"));
    HWND frame = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (frame = ReadyFrame()) != nullptr; }, 30000));
    const DWORD pid = GetProcessId(p.handle());
    HWND window = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (window = FirstCalendarWindow(frame)) != nullptr; }, 5000));
    SendMessageA(window, WM_COMMAND, 305, 0);  // the free-time view
    HWND view = FindWindowExA(window, nullptr, "AppViewWClass", nullptr);
    ASSERT_NE(view, nullptr);
    HWND users = GetDlgItem(view, 1301);
    ASSERT_NE(users, nullptr);
    const LRESULT count = SendMessageA(users, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const int32_t id = static_cast<int32_t>(SendMessageA(users, LB_GETITEMDATA, i, 0));
        SendMessageA(users, LB_SETSEL, id == a || id == b || id == c, i);
    }
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(1301, LBN_SELCHANGE), reinterpret_cast<LPARAM>(users));
    ASSERT_EQ(SelectedIds(users), (std::vector<int32_t>{a, b, c}));
    PostMessageA(view, WM_COMMAND, 201, 0);
    HWND find = WaitForDialog("Find Free Time");
    ASSERT_NE(find, nullptr);
    SetDlgItemTextA(find, 450, "60");
    PostMessageA(find, WM_COMMAND, IDOK, 0);
    HWND offered = WaitForDialog("Found Free Time");
    ASSERT_NE(offered, nullptr);
    PostMessageA(offered, WM_COMMAND, IDOK, 0);
    HWND editor = WaitForDialog("Appointment");
    ASSERT_NE(editor, nullptr);
    SetDlgItemTextA(editor, 110, "Review");
    PostMessageA(editor, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(editor); }, 15000));

    // One item, a key for each member.
    const std::vector<uint32_t> keyed = KeyedRecords(diary_, "A", day);
    ASSERT_EQ(keyed.size(), 1u);
    EXPECT_EQ(KeyedRecords(diary_, "B", day), keyed);
    EXPECT_EQ(KeyedRecords(diary_, "C", day), keyed);
    {
        HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
        ASSERT_NE(cal, 0u);
        EXPECT_EQ(COUNT_APPOINTMENTS(cal), 1u);
        CLOSE_APPOINT(cal);
    }
    // The one notice: the names, each with its NUL and an empty one last.
    const std::vector<uint8_t> notices = testsupport::Installation::ReadFileBytes(log);
    EXPECT_EQ(std::string(notices.begin(), notices.end()), std::string("A\0B\0C\0\0", 7) + "Group appointment\n");

    // Deleted by A from the weekly view.
    SendMessageA(window, WM_COMMAND, 301, 0);
    view = FindWindowExA(window, nullptr, "AppViewWClass", nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowWeekOf(pid, view, static_cast<int32_t>(day)));
    HWND list = FindWindowExA(view, nullptr, "WeekList", nullptr);
    ASSERT_TRUE(testsupport::WaitFor([&] { return SendMessageA(list, kSelectRecord, 0, keyed[0]) == 1; }, 5000));
    PostMessageA(view, WM_COMMAND, 152, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return KeyedRecords(diary_, "A", day).empty(); }, 10000));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.Ended(30000));
    for (const char* user : {"A", "B", "C"}) EXPECT_TRUE(KeyedRecords(diary_, user, day).empty()) << user;
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), 0u);
    CLOSE_APPOINT(cal);
}
