// File > Import and Export in ZTIME.EXE as a process of its own: an
// iCalendar file as a calendar service writes it goes into the default
// diary through ZT_ICAL.DLL, checked item by item against the wall times
// of this installation's zone, a CSV file from a spreadsheet through
// ZT_CSV.DLL, and a file with a fault is refused with its line while the
// calendar stays as it was; in the task list a to-do list comes in and
// the tasks go out to a CSV file.
#include <windows.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

struct Process : testsupport::ProgramProcess {
    bool Start() { return ProgramProcess::Start("ZTIME.EXE", ""); }
};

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

HWND CalendarWindow(HWND frame) {
    HWND mdi = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    HWND cal = mdi ? FindWindowExA(mdi, nullptr, "AppChildWClass", nullptr) : nullptr;
    return cal && FindWindowExA(cal, nullptr, "AppViewWClass", nullptr) ? cal : nullptr;
}

// A dialog of the program's with this caption; file dialogs and message
// boxes told apart by the file name control.
HWND WaitDialog(const char* caption, bool file_dialog) {
    HWND found = nullptr;
    testsupport::WaitFor(
        [&] {
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", caption); w;
                 w = FindWindowExA(nullptr, w, "#32770", caption)) {
                const bool file = GetDlgItem(w, cmb13) || GetDlgItem(w, edt1);
                if (IsWindowVisible(w) && file == file_dialog) return (found = w) != nullptr;
            }
            return false;
        },
        20000);
    return found;
}

std::string TextOf(HWND w) {
    char t[1024] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

// Chooses the filter, answers the file dialog and closes the box at the
// end; the box's text.
std::string RunCommand(HWND frame, UINT command, const char* filter, const std::string& file, bool with_range = false) {
    PostMessageA(frame, WM_COMMAND, command, 0);
    HWND chooser = WaitDialog("Select File Type", false);
    if (!chooser) return "no chooser";
    const LRESULT at = SendDlgItemMessageA(chooser, 800, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(filter));
    if (at < 0) return "filter not listed";
    SendDlgItemMessageA(chooser, 800, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    const char* caption = command == 103 ? "Import" : "Export";
    if (command == 104 && with_range) {
        HWND range = WaitDialog("Date range", false);
        if (!range) return "no range";
        PostMessageA(range, WM_COMMAND, IDOK, 0);
    }
    HWND open = WaitDialog(caption, true);
    if (!open) return "no file dialog";
    for (const int id : {cmb13, edt1})
        if (GetDlgItem(open, id)) SendMessageA(GetDlgItem(open, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
    PostMessageA(open, WM_COMMAND, IDOK, 0);
    HWND box = WaitDialog(caption, false);
    if (!box) return "no box";
    const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    testsupport::WaitFor([&] { return !IsWindow(box); }, 10000);
    return text;
}

struct Item {
    uint32_t date;
    int16_t start, end;
    std::string text;
    bool operator==(const Item&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Item& i) {
    return o << "{" << i.date << " " << i.start << "-" << i.end << " \"" << i.text << "\"}";
}

std::vector<Item> Items(const std::string& diary) {
    std::vector<Item> items;
    HAPPDB cal = OPEN_APPOINT(diary.c_str(), "", "", 0);
    if (!cal) return items;
    using A = cvnappdb::AppRecord;
    uint8_t r[A::kSize] = {}, key[cvnappdb::AppIndexKey::kSize] = {};
    codec::put_text<cvnappdb::AppIndexKey::User>(key, "ANNA");
    std::vector<char> text(cvnappdb::kTextMax);
    uint32_t n = FIRST_APP(cal, r, key), previous = 0;
    while (n && n != previous && items.size() < 100) {
        text[0] = 0;
        READ_APPNOTES(cal, r, text.data());
        items.push_back({codec::get<A::Date>(r), codec::get_i16(r, A::Start::offset), codec::get_i16(r, A::End::offset),
                         text.data()});
        previous = n;
        n = NEXT_APP(cal, r, key, 1);
    }
    CLOSE_APPOINT(cal);
    return items;
}

// The wall time here of a UTC moment: day number and minutes.
std::pair<uint32_t, int16_t> LocalOf(int year, int month, int day, int hour, int minute) {
    SYSTEMTIME utc{}, local{};
    utc.wYear = static_cast<WORD>(year);
    utc.wMonth = static_cast<WORD>(month);
    utc.wDay = static_cast<WORD>(day);
    utc.wHour = static_cast<WORD>(hour);
    utc.wMinute = static_cast<WORD>(minute);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return {static_cast<uint32_t>(DATETOJULIAN(local.wDay, local.wMonth, local.wYear)),
            static_cast<int16_t>(local.wHour * 60 + local.wMinute)};
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ImportProgram : public ::testing::Test {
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
        inst_.SetProfile("Time Manager", "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
    }
    testsupport::Installation inst_;
    std::string diary_;
};

TEST_F(ImportProgram, FilesComeInThroughTheFileMenu) {
    Process p;
    ASSERT_TRUE(p.Start());
    HWND frame = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (frame = ReadyFrame()) != nullptr; }, 30000));
    ASSERT_TRUE(testsupport::WaitFor([&] { return CalendarWindow(frame) != nullptr; }, 10000));

    // Times in UTC on both sides of the summer, an all-day event, a fold
    // inside a character.
    const std::string ics = inst_.root() + "\\service.ics";
    Write(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Service//EN\r\n"
               "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20270115T140000Z\r\nDTEND:20270115T150000Z\r\nSUMMARY:Winter\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20270715T140000Z\r\nDTEND:20270715T143000Z\r\nSUMMARY:Sum\xC3\r\n"
               " \xA9mer\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20270301\r\nSUMMARY:Day off\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
    const std::string report = RunCommand(frame, 103, "ZT_ICAL.DLL", ics);
    EXPECT_NE(report.find("Items read: 3"), std::string::npos) << report;
    const auto winter = LocalOf(2027, 1, 15, 14, 0), winterEnd = LocalOf(2027, 1, 15, 15, 0);
    const auto summer = LocalOf(2027, 7, 15, 14, 0), summerEnd = LocalOf(2027, 7, 15, 14, 30);
    const std::vector<Item> want = {{winter.first, winter.second, winterEnd.second, "Winter"},
                                    {static_cast<uint32_t>(DATETOJULIAN(1, 3, 2027)), -1, -1, "Day off"},
                                    {summer.first, summer.second, summerEnd.second, "Sum\xE9mer"}};
    EXPECT_EQ(Items(diary_), want);

    // A spreadsheet's CSV with ";" in Windows-1252.
    const std::string csv = inst_.root() + "\\sheet.csv";
    Write(csv, "Subject;Start Date;Start Time;End Time\r\n\"Caf\xE9; big\";2027-08-02;2:30 PM;3:00 PM\r\n");
    EXPECT_NE(RunCommand(frame, 103, "ZT_CSV.DLL", csv).find("Items imported: 1"), std::string::npos);
    const std::vector<Item> after = Items(diary_);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after.back(), (Item{static_cast<uint32_t>(DATETOJULIAN(2, 8, 2027)), 870, 900, "Caf\xE9; big"}));

    // A fault is refused with its line, and the calendar's files stay.
    Write(ics, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20270105T090000Z\r\nRRULE:FREQ=SOMETIMES\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n");
    const std::string fault = RunCommand(frame, 103, "ZT_ICAL.DLL", ics);
    EXPECT_NE(fault.find("line 5: unknown FREQ SOMETIMES"), std::string::npos) << fault;
    EXPECT_EQ(Items(diary_), after);

    // In the task list the commands move tasks: in from a to-do list, out
    // again to a file of the user's tasks.
    PostMessageA(frame, WM_COMMAND, 304, 0);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            HWND cal = CalendarWindow(frame);
            HWND view = cal ? FindWindowExA(cal, nullptr, "AppViewWClass", nullptr) : nullptr;
            return view && FindWindowExA(view, nullptr, "TodoList", nullptr) != nullptr;
        },
        10000));
    const std::string todo = inst_.root() + "\\todo.ics";
    Write(todo, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t\r\nDTSTART;VALUE=DATE:20270201\r\n"
                "DUE;VALUE=DATE:20270205\r\nPRIORITY:2\r\nSUMMARY:Quarterly report\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    EXPECT_NE(RunCommand(frame, 103, "ZT_ICAL.DLL", todo).find("Items imported: 1"), std::string::npos);
    HAPPDB cal = OPEN_APPOINT(diary_.c_str(), "", "", 0);
    ASSERT_NE(cal, 0u);
    EXPECT_EQ(COUNT_TODOS(cal), 1u);
    CLOSE_APPOINT(cal);
    const std::string out = inst_.root() + "\\tasks.csv";
    EXPECT_NE(RunCommand(frame, 104, "ZT_CSV.DLL", out).find("Items written: 1"), std::string::npos);
    std::ifstream in(out, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Quarterly report,2027-02-01,2027-02-05,1,\r\n"), std::string::npos) << written;

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(p.Ended(30000));
}

}  // namespace
