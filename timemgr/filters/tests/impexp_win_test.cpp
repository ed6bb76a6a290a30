// Import and export under Wine: the chooser follows the asked abilities,
// the host drives a filter through its entry points in their order and
// hands over the records, bad names and libraries are refused and never
// called, and the program's own filters carry calendar files in and out.
#include <windows.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "platform/ztfilter.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/filters/impexp_win.h"
#include "timemgr/filters/tests/records.h"
#include "timemgr/items/filterdlg_win.h"
#include "timemgr/items/tests/boxes.h"

namespace timemgr {
namespace {

using ztfilter::FilterRecord;
using impexptest::Rec;
using impexptest::Record;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the CR LF pairs and record bytes as given. The stream closes on return, so
    // the file is complete before a filter opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// What the tests compare of a stored appointment. The user is left out, so that the items of two
// users can be held against the same list.
struct Found {
    uint32_t date, end_date;
    int16_t start, end, lead;
    uint16_t flags;
    std::string text;
    bool operator==(const Found&) const = default;
};
// Lets a failed comparison print the values instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Found& f) {
    return o << "{" << f.date << " " << f.end_date << " " << f.start << " " << f.end << " lead " << f.lead << " flags "
             << f.flags << " \"" << f.text << "\"}";
}

// The stand-ins copied into the program folder for the test's while.
constexpr const char* kStandins[] = {"ZT_STANDA.DLL", "ZT_STANDB.DLL", "ZT_REFUSE.DLL", "ZT_NONAME.DLL", "ZT_NOREC.DLL"};

class ImpExp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ready());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        char folder[MAX_PATH] = "";
        ASSERT_TRUE(GETCVNPROGRAMPATH(folder, sizeof folder));
        program_ = folder;
        for (const char* f : kStandins) Place(f, f);
        // The same library as ZT_STANDB.DLL under another name, so that only the name can be the
        // reason when it is not listed.
        Place("ZT_STANDB.DLL", "ZT_BAD-1.DLL");
        dir_ = inst_.root() + "\\standin";
        CreateDirectoryA(dir_.c_str(), nullptr);
        SetEnvironmentVariableA("ZT_STANDIN_DIR", dir_.c_str());
        cal_ = CREATE_APPOINT((inst_.root() + "\\CAL").c_str(), "Test", "", "");
        ASSERT_NE(cal_, 0u);
    }
    void TearDown() override {
        if (cal_) CLOSE_APPOINT(cal_);
        // Windows does not delete a library that is still loaded, so this relies on the filters
        // having been released by now.
        for (const std::string& f : placed_) DeleteFileA(f.c_str());
    }
    void Place(const char* from, const char* as) {
        // The path is noted before the copy, so TearDown also clears up after a copy that failed
        // halfway. An older copy of the same name is overwritten.
        placed_.push_back(program_ + "\\" + as);
        ASSERT_TRUE(CopyFileA((std::string(STANDIN_DIR) + "/" + from).c_str(), placed_.back().c_str(), FALSE)) << from;
    }
    // Reading also deletes the log, so each call returns just the lines written since the one
    // before. Calls made earlier in a test cannot leak into a later check.
    std::vector<std::string> Calls() {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(dir_ + "\\calls.txt"));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        DeleteFileA((dir_ + "\\calls.txt").c_str());
        return lines;
    }
    void Choose(const char* filter) {
        // This only queues the answer and has to come before the operation that opens the dialog,
        // which does not return until the dialog is closed. The name is captured by value because
        // the script runs after this method has returned.
        driver_.Expect("Select File Type", [filter](testsupport::DialogControl& d) {
            EXPECT_TRUE(d.SelectString(800, filter)) << filter;
            d.Click(IDOK);
        });
    }
    std::vector<std::string> Listed(uint16_t flags) {
        std::vector<std::string> listed;
        // Capturing by reference is fine here, since the dialog opens and closes within this
        // method.
        driver_.Expect("Select File Type", [&](testsupport::DialogControl& d) {
            HWND list = d.Item(800);
            for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
                char text[MAX_PATH] = "";
                SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                listed.push_back(text);
            }
            d.Click(IDCANCEL);
        });
        std::string chosen;
        FilterChooseDialog(nullptr, &chosen, flags);
        // Sorted, so that the tests do not depend on the order in which the folder is read.
        std::sort(listed.begin(), listed.end());
        return listed;
    }
    // The file dialog of a real filter, answered with path.
    void AnswerFile(const char* caption, const std::string& path) {
        driver_.Expect(caption, [path](testsupport::DialogControl& d) {
            // The name field of a file dialog is a combo box or an edit control depending on its
            // style, so whichever exists is filled.
            for (const int id : {cmb13, edt1})
                if (d.Item(id)) d.SetText(id, path);
            d.Click(IDOK);
        });
    }
    std::vector<Found> Appointments(const char* user) {
        std::vector<Found> found;
        uint8_t r[cvnappdb::AppRecord::kSize] = {}, key[cvnappdb::AppIndexKey::kSize] = {};
        // The key starts with just the user and then serves as the position, which NEXT_APP moves
        // on.
        codec::put_text<cvnappdb::AppIndexKey::User>(key, user);
        uint32_t n = FIRST_APP(cal_, r, key), previous = 0;
        std::vector<char> text(cvnappdb::kTextMax);
        // The walk ends when the key passes to another user. An unchanged record number also ends
        // it, and the limit of 1000 keeps a broken chain from looping for good.
        while (n && n != previous && found.size() < 1000 && codec::get_text<cvnappdb::AppIndexKey::User>(key) == user) {
            // Emptied each time, so an item without a text does not show the text of the one
            // before.
            text[0] = 0;
            READ_APPNOTES(cal_, r, text.data());
            using A = cvnappdb::AppRecord;
            found.push_back({codec::get<A::Date>(r), codec::get<A::EndDate>(r), codec::get_i16(r, A::Start::offset),
                             codec::get_i16(r, A::End::offset), codec::get_i16(r, A::AlarmLead::offset),
                             static_cast<uint16_t>(codec::get<A::Flags>(r)), text.data()});
            previous = n;
            n = NEXT_APP(cal_, r, key, 1);
        }
        return found;
    }

    // Members are destroyed from the bottom up, so the driver goes before the installation and the
    // host goes last.
    itemtest::DialogHost host_;
    testsupport::Installation inst_;
    testsupport::DialogDriver driver_;
    std::string program_, dir_;
    std::vector<std::string> placed_;
    HAPPDB cal_ = 0;
};

TEST_F(ImpExp, ChooserFollowsTheFlagsAndRefusesBadLibrariesUncalled) {
    // 0x05 is offered for importing appointments, not tasks; the library
    // without the named information entry and the one with a bad name are
    // never listed (the first is asked nothing, the second never loaded).
    const auto standins = [](std::vector<std::string> all) {
        std::vector<std::string> out;
        for (const std::string& s : all)
            if (s.rfind("ZT_ST", 0) == 0 || s.rfind("ZT_NO", 0) == 0 || s.rfind("ZT_BAD", 0) == 0 || s.rfind("ZT_RE", 0) == 0)
                out.push_back(s);
        return out;
    };
    // ZT_STANDA.DLL is the one that tells the two masks apart: it is offered for 0x05 and drops
    // out for 0x09.
    EXPECT_EQ(standins(Listed(0x05)), (std::vector<std::string>{"ZT_NOREC.DLL", "ZT_REFUSE.DLL", "ZT_STANDA.DLL", "ZT_STANDB.DLL"}));
    EXPECT_EQ(standins(Listed(0x09)), (std::vector<std::string>{"ZT_NOREC.DLL", "ZT_REFUSE.DLL", "ZT_STANDB.DLL"}));
    const std::vector<std::string> calls = Calls();
    for (const std::string& c : calls) {
        EXPECT_EQ(c.find("ZT_BAD-1"), std::string::npos) << c;
        // Listing may load a library and ask for its information, but must not open it.
        EXPECT_TRUE(c == "info" || c.rfind("load ", 0) == 0) << c;
    }
    // A library without a record entry, or whose preparation refuses, ends
    // the operation with 0; the first is never opened, the second closed.
    Choose("ZT_NOREC.DLL");
    EXPECT_EQ(ImpExpImportApps(nullptr, cal_, 740000, "ANNA", "ANNA"), 0);
    for (const std::string& c : Calls()) EXPECT_TRUE(c == "info" || c.rfind("load ", 0) == 0) << c;
    Choose("ZT_REFUSE.DLL");
    EXPECT_EQ(ImpExpImportApps(nullptr, cal_, 740000, "ANNA", "ANNA"), 0);
    // The chooser causes load and info lines for the libraries it looks at, so they are dropped
    // and only the operation's own calls are left.
    std::vector<std::string> refused;
    for (const std::string& c : Calls())
        if (c != "info" && c.rfind("load ", 0) != 0) refused.push_back(c);
    // The 7 from opening is handed to each later call. After the refusal there is no import and no
    // finish, but the close still comes.
    EXPECT_EQ(refused, (std::vector<std::string>{"open 0 1", "prepare 7", "close 7"}));
    EXPECT_TRUE(Appointments("ANNA").empty());
}

TEST_F(ImpExp, ImportAndExportDriveTheEntryPointsInOrder) {
    // The second record has neither dates nor times, so it takes the default date 740102 given to
    // the import and is stored with start -1.
    const Record in[] = {Rec(740100, 740100, 600, 0, 45, 0, 570, 0, "Early"), Rec(0, 0, 0, 0, 0, 1, 0, 10, "Day")};
    std::string bytes;
    for (const Record& r : in) bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    WriteText(dir_ + "\\in.bin", bytes);
    // Throws away what was logged so far.
    Calls();
    Choose("ZT_STANDB.DLL");
    EXPECT_EQ(ImpExpImportApps(nullptr, cal_, 740102, "ANNA", "ANNA"), 1);
    std::vector<std::string> calls;
    for (const std::string& c : Calls())
        if (c != "info" && c.rfind("load ", 0) != 0) calls.push_back(c);
    // Two records need three import calls, the last one to learn that there are no more. The
    // second number after open is 1 here and 0 for the export below.
    EXPECT_EQ(calls, (std::vector<std::string>{"open 0 1", "prepare 7", "prepare more 7", "import app", "import app",
                                               "import app", "finish 7", "close 7"}));
    const std::vector<Found> got = Appointments("ANNA");
    const uint16_t confirmed = cvnappdb::kFlagConfirmed, alarm = cvnappdb::kFlagAlarm;
    ASSERT_EQ(got.size(), 2u);
    // The end is 600 + 45 = 645, and the lead is 600 - 570 = 30.
    EXPECT_EQ(got[0], (Found{740100, 740100, 600, 645, 30, static_cast<uint16_t>(confirmed | alarm), "Early"}));
    EXPECT_EQ(got[1].date, 740102u);
    EXPECT_EQ(got[1].start, -1);
    // An item without a time keeps its alarm flag in the calendar; it is the export below that
    // leaves it out.
    EXPECT_EQ(got[1].flags, confirmed | alarm);

    // Export asks the range (from the default date a week on) and hands
    // over the records the fixture shows.
    Choose("ZT_STANDB.DLL");
    driver_.Expect("Date range", [](testsupport::DialogControl& d) { d.Click(IDOK); });
    EXPECT_EQ(ImpExpExportApps(nullptr, cal_, 740100, "ANNA"), 1);
    calls.clear();
    for (const std::string& c : Calls())
        if (c != "info" && c.rfind("load ", 0) != 0) calls.push_back(c);
    // Here two calls are enough for two records, as the host knows itself when it has handed over
    // the last one.
    EXPECT_EQ(calls, (std::vector<std::string>{"open 0 0", "prepare 7", "prepare more 7", "export app", "export app",
                                               "finish 7", "close 7"}));
    const std::string out = ReadText(dir_ + "\\out.bin");
    // Checked first, because the two records are cut out of these bytes by position.
    ASSERT_EQ(out.size(), 2 * FilterRecord::kSize);
    const Record first(out.begin(), out.begin() + FilterRecord::kSize);
    const Record second(out.begin() + FilterRecord::kSize, out.end());
    EXPECT_EQ(first, Rec(740100, 740100, 600, 645, 45, 1, 600, 30, "Early"));
    // The stored alarm is gone and the times of -1 are written as 0, since a record has no alarm
    // without a time.
    EXPECT_EQ(second, Rec(740102, 740102, 0, 0, 0, 0, 0, 0, "Day"));
}

TEST_F(ImpExp, TheProgramsFiltersCarryFilesInAndOut) {
    // An all-day event over two days and a daily rule with an alarm; then a file
    // with a fault, which leaves the calendar as it was.
    const std::string ics = inst_.root() + "\\in.ics";
    WriteText(ics,
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
              "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20270105\r\nDTEND;VALUE=DATE:20270107\r\n"
              "SUMMARY:Fair\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20270110T090000\r\nDTEND:20270110T101500\r\nSUMMARY:Caf\xC3\xA9\r\n"
              "RRULE:FREQ=DAILY;COUNT=2\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
    Choose("ZT_ICAL.DLL");
    AnswerFile("Import", ics);
    // The daily rule makes the filter ask about repeating events before it reads them in.
    driver_.Expect("Repeating events", [](testsupport::DialogControl& d) { d.Click(IDOK); });
    EXPECT_EQ(ImpExpImportApps(nullptr, cal_, 740000, "ANNA", "ANNA"), 1);
    // No script is left over, so each expected dialog did appear, the one on repeating events
    // included.
    EXPECT_EQ(driver_.PendingScripts(), 0u);
    const int32_t jan5 = DATETOJULIAN(5, 1, 2027), jan10 = DATETOJULIAN(10, 1, 2027);
    const uint16_t confirmed = cvnappdb::kFlagConfirmed, alarm = cvnappdb::kFlagAlarm;
    // DTEND of an all-day event names the day after the last, so January 5 to 7 is stored as the
    // 5th to the 6th. COUNT=2 gives the 10th and the 11th, each from 9:00 = 540 to 10:15 = 615
    // with a lead of 10. The UTF-8 letter arrives as one byte of Windows-1252.
    const std::vector<Found> want = {
        {static_cast<uint32_t>(jan5), static_cast<uint32_t>(jan5 + 1), -1, -1, 0, confirmed, "Fair"},
        {static_cast<uint32_t>(jan10), static_cast<uint32_t>(jan10), 540, 615, 10, static_cast<uint16_t>(confirmed | alarm), "Caf\xE9"},
        {static_cast<uint32_t>(jan10 + 1), static_cast<uint32_t>(jan10 + 1), 540, 615, 10, static_cast<uint16_t>(confirmed | alarm), "Caf\xE9"},
    };
    EXPECT_EQ(Appointments("ANNA"), want);
    bool reported = false;
    // Two events were read, but the rule counts twice in the calendar, which is why three items
    // are stored.
    for (const testsupport::ShownDialog& s : driver_.shown())
        if (s.StaticContains("Items read: 2") && s.StaticContains("Occurrences expanded: 2")) reported = true;
    EXPECT_TRUE(reported);

    // Export, then import into another user: the same items.
    const std::string back = inst_.root() + "\\out.ics";
    Choose("ZT_ICAL.DLL");
    driver_.Expect("Date range", [](testsupport::DialogControl& d) { d.Click(IDOK); });
    AnswerFile("Export", back);
    // The week offered from January 5 reaches past the 11th, so all three items go out.
    EXPECT_EQ(ImpExpExportApps(nullptr, cal_, jan5, "ANNA"), 1);
    Choose("ZT_ICAL.DLL");
    AnswerFile("Import", back);
    // The two days of the rule are separate appointments by now, so no answer for repeating events
    // is queued.
    EXPECT_EQ(ImpExpImportApps(nullptr, cal_, 740000, "BERT", "BERT"), 1);
    EXPECT_EQ(Appointments("BERT"), want);

    // A file with a fault: refused with its line, nothing imported.
    WriteText(ics, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270105T090000\r\nDTEND:20270105T080000\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    driver_.Clear();
    Choose("ZT_ICAL.DLL");
    AnswerFile("Import", ics);
    EXPECT_EQ(ImpExpImportApps(nullptr, cal_, 740000, "CARL", "CARL"), 0);
    bool named = false;
    // DTEND with 8:00, before the start at 9:00, stands on the fourth line of the file, and that
    // is the line the message must name.
    for (const testsupport::ShownDialog& s : driver_.shown())
        if (s.StaticContains("line 4: an end before its start")) named = true;
    EXPECT_TRUE(named);
    EXPECT_TRUE(Appointments("CARL").empty());
}

TEST_F(ImpExp, ZonesByTheSystemsNamesAndByIanaNames) {
    // The same wall time in the system's name and in the IANA name of one
    // zone, without a VTIMEZONE, gives the same local time here.
    const std::string ics = inst_.root() + "\\zones.ics";
    // The two starts are 30 minutes apart so that the items have a fixed order. A day in July
    // makes both names apply summer time.
    WriteText(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                   "BEGIN:VEVENT\r\nUID:w\r\nDTSTART;TZID=W. Europe Standard Time:20270715T090000\r\nSUMMARY:W\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:i\r\nDTSTART;TZID=Europe/Berlin:20270715T093000\r\nSUMMARY:I\r\nEND:VEVENT\r\n"
                   "END:VCALENDAR\r\n");
    Choose("ZT_ICAL.DLL");
    AnswerFile("Import", ics);
    EXPECT_EQ(ImpExpImportApps(nullptr, cal_, 740000, "DORA", "DORA"), 1);
    const std::vector<Found> got = Appointments("DORA");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "W");
    EXPECT_EQ(got[1].date, got[0].date);
    // Only the difference is checked, 9:30 less 9:00, because the local time itself depends on the
    // zone of the machine running the test.
    EXPECT_EQ(got[1].start, got[0].start + 30);
}

}  // namespace
}  // namespace timemgr
