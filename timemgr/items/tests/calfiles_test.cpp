// The calendar file commands as the frame runs them: Open of an old
// calendar answered with Cancel, New by name and through the dialogs (the
// header's bytes), the file dialog's callbacks, Re-index and Convert from
// the menu with their events, and Cancel in their progress windows, which
// keeps the files and says so.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"
#include "testsupport/testsupport.h"
#include "timemgr/automation/calfilecmds.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/tests/frame_util.h"

using namespace timemgr;
using namespace ztimetest;
using cvnappdb::AppRecord;

namespace {

using CalendarFiles = FrameTest;
// Runs the calendar file commands inside the test's own process, on the frame that the fixture
// starts. Because a command returns only when its dialogs are closed, their answers are queued in
// a DialogDriver before the command is sent. Message box texts gather in boxes_ and event numbers
// in an EventLog, while byte copies of the whole file set show whether a calendar was touched.
// Re-index and Convert are proved with a group item that has no keys: the keys can be listed only
// after a rebuild.
constexpr uint32_t kDay = 726467 + 200;
const char* const kSetFiles[] = {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"};

// A file that cannot be opened reads as empty, so the size is asserted before header bytes are
// indexed.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Comparing two of these maps compares all nine files at once, and a failure shows under which
// extension they differ. A missing file has an empty entry.
std::map<std::string, std::vector<uint8_t>> SetBytes(const std::string& base) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const char* ext : kSetFiles) out[ext] = FileBytes(base + ext);
    return out;
}

// Presses Cancel in every progress window as soon as it is made.
class CancelProgress {
public:
    // The hook covers the current thread only, so the command under test has to run on the thread
    // that made this object.
    CancelProgress() { hook_ = SetWindowsHookExA(WH_CBT, Proc, nullptr, GetCurrentThreadId()); }
    // Tests hold the object in a block of its own: once it ends, the next run of the same command
    // is no longer cancelled.
    ~CancelProgress() { UnhookWindowsHookEx(hook_); }
    CancelProgress(const CancelProgress&) = delete;
    CancelProgress& operator=(const CancelProgress&) = delete;

private:
    // The hook is called while the window is still being created, before it has seen its first
    // messages. Cancel is therefore posted and waits in the queue until the command handles
    // messages.
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            char name[64] = "";
            GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
            if (lstrcmpiA(name, "CvnToolsStatusWindow") == 0)
                PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDCANCEL, 0);
        }
        // The result is passed on because a nonzero value here would stop the window from being
        // created.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
};

// A group appointment of three members with an alarm, written without
// keys: only a rebuild gives it its keys.
uint32_t KeylessGroup(const std::string& base) {
    // Returns the record's number, or 0 when any step fails; the calendar is closed in both cases
    // once it was opened.
    HAPPDB h = OPEN_APPOINT(base.c_str(), "", "", 1);
    if (!h) return 0;
    // Times are minutes of the day: 600 to 660 is 10:00 to 11:00.
    AppImage r = AppNewRecord(kDay, 600, 660, cvnappdb::kFlagAlarm, cvnappdb::kGroupOwner, "ANNA");
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
    std::vector<uint8_t> list(cvnappdb::AppUserList::SizeFor(3), 0);
    codec::put<cvnappdb::AppUserList::Count>(list.data(), 3);
    const char* names[] = {"ANNA", "BOB", "CARL"};
    for (size_t i = 0; i < 3; ++i) codec::put_text(list.data(), cvnappdb::AppUserList::NameAt(i), 9, names[i]);
    // The last argument 0 leaves the keys out; the plain appointment of the Convert test passes 1
    // and gets its key at once.
    uint32_t n = ADD_APP(h, r.data(), 0);
    // The member list needs a record that exists, so it follows ADD_APP. The record is then
    // written again under its number, after the list has been stored for it.
    if (n && !(WRITE_APPUSERLIST(h, r.data(), list.data(), static_cast<uint32_t>(list.size())) && WRITE_APP(h, r.data(), n)))
        n = 0;
    CLOSE_APPOINT(h);
    return n;
}

// The records of index 0 of .AIX, in key order.
std::vector<std::string> KeyUsers(const std::string& base) {
    std::vector<std::string> users;
    HAPPDB h = OPEN_APPOINT(base.c_str(), "", "", 1);
    if (!h) return users;
    uint8_t rec[AppRecord::kSize];
    uint8_t key[cvnappdb::AppIndexKey::kSize] = {};
    // Each step gives one key, not one record, so a group of three members appears three times.
    // The limit of 20 ends the loop even if an index leads back into itself. An empty result can
    // also mean that the calendar did not open.
    for (uint32_t n = FIRST_APP(h, rec, key); n && users.size() < 20; n = NEXT_APP(h, rec, key, 1))
        users.push_back(reinterpret_cast<const char*>(key));
    CLOSE_APPOINT(h);
    return users;
}

// Only queues the answer. The path is captured by value because the script runs later, when the
// caller's temporary string is gone.
void ChooseFile(testsupport::DialogDriver& driver, const char* caption, const std::string& path) {
    driver.Expect(caption, [path](testsupport::DialogControl& d) {
        d.SetText(1100, path);
        d.Click(IDOK);
    });
}

}  // namespace

TEST_F(CalendarFiles, TheFileDialogsCallbacksReadTheHeaderAsItIs) {
    const std::string old = inst_.sharedDir() + "\\OLD";
    ASSERT_TRUE(MakeCalendar(old, "Old one"));
    SetCalendarVersion(old, 256);
    // True here means a calendar of the older version, 256. The current one, a missing file and
    // one too short for a header all give false.
    EXPECT_TRUE(APPISVALID((old + ".APP").c_str()));
    EXPECT_FALSE(APPISVALID((diary_ + ".APP").c_str()));
    EXPECT_FALSE(APPISVALID((inst_.sharedDir() + "\\NONE.APP").c_str()));
    // A damaged signature still gives the description.
    {
        std::fstream f(old + ".APP", std::ios::in | std::ios::out | std::ios::binary);
        // Only the first four bytes change, so version and description stay where they were.
        f.write("XXXX", 4);
    }
    char text[64] = "";
    EXPECT_TRUE(APPDESCRIPTION((old + ".APP").c_str(), text));
    EXPECT_STREQ(text, "Old one");
    // A file shorter than the header gives nothing.
    const std::string shortFile = inst_.sharedDir() + "\\SHORT.APP";
    std::ofstream(shortFile, std::ios::binary) << "Z6APP";
    EXPECT_FALSE(APPDESCRIPTION(shortFile.c_str(), text));
    EXPECT_FALSE(APPISVALID(shortFile.c_str()));
}

TEST_F(CalendarFiles, AnOldCalendarOpenedAndNotConvertedLeavesNoneAndIsStillRecorded) {
    Start(testsupport::AllRights());
    const std::string old = inst_.sharedDir() + "\\OLD";
    ASSERT_TRUE(MakeCalendar(old));
    SetCalendarVersion(old, 256);
    // Taken after the version was changed, so the old mark itself is part of what must survive.
    const auto before = SetBytes(old);
    // Made after Start, so events from starting up are not in the list.
    EventLog events;
    testsupport::DialogDriver driver;
    ChooseFile(driver, "Open Appointments Calendar", old + ".APP");
    driver.ExpectClick("Incorrect Version", IDCANCEL);
    SendMessageA(frame(), WM_COMMAND, CMD_OPEN, 0);
    testsupport::PumpMessages();
    // No script left over proves that both dialogs really came up.
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(events.numbers, std::vector<uint32_t>{1051});
    // The window made for it is gone; the default diary's stays.
    ASSERT_EQ(CalendarWindows().size(), 1u);
    EXPECT_EQ(Text(CalendarWindows()[0]), "ANNA: WORK");
    EXPECT_EQ(OpenCalendars(), std::vector<std::string>{diary_});
    EXPECT_EQ(SetBytes(old), before);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(CalendarFiles, NewByNameAndThroughTheDialogsWritesTheHeader) {
    Start(testsupport::AllRights());
    const std::string work = inst_.sharedDir() + "\\DIARY.OLD";
    CreateDirectoryA(work.c_str(), nullptr);
    // The new calendar takes the place of the one in the active window: the list of open calendars
    // below still has one entry.
    ASSERT_TRUE(AutomationNewCalendar(frame(), *Planner().prefs, work + "\\WORK.APP", "Sales"));
    const std::vector<uint8_t> h = FileBytes(work + "\\WORK.APP");
    ASSERT_GE(h.size(), 59u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data()), 15), std::string("Z6APP Vers 1.0\x1A"));
    EXPECT_EQ(h[16], 0x00);
    EXPECT_EQ(h[17], 0x02);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 18), 6), std::string("Sales\0", 6));
    EXPECT_EQ(Text(Active()), "ANNA: WORK");
    // The default diary's window also reads "ANNA: WORK", so the caption alone would not show the
    // change; the full path does.
    EXPECT_EQ(OpenCalendars(), std::vector<std::string>{work + "\\WORK"});
    // A name the store refuses (the set is there) leaves the window's calendar.
    EXPECT_FALSE(AutomationNewCalendar(frame(), *Planner().prefs, work + "\\WORK", "Again"));
    EXPECT_EQ(OpenCalendars(), std::vector<std::string>{work + "\\WORK"});

    // Without a name the window's own dialogs run; Cancel keeps it.
    testsupport::DialogDriver driver;
    const std::string fresh = inst_.sharedDir() + "\\FRESH";
    ChooseFile(driver, "New Appointments Calendar", fresh + ".APP");
    driver.ExpectClick("Appointments Calendar description", IDCANCEL);
    // True although the description was cancelled: the result does not tell whether a calendar was
    // made, so the open calendar is checked as well.
    EXPECT_TRUE(AutomationNewCalendar(frame(), *Planner().prefs, "", ""));
    EXPECT_EQ(OpenCalendars(), std::vector<std::string>{work + "\\WORK"});
    ChooseFile(driver, "New Appointments Calendar", fresh + ".APP");
    driver.Expect("Appointments Calendar description", [](testsupport::DialogControl& d) {
        d.SetText(153, "Fresh");
        d.Click(IDOK);
    });
    EXPECT_TRUE(AutomationNewCalendar(frame(), *Planner().prefs, "", ""));
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(OpenCalendars(), std::vector<std::string>{fresh});
    char text[64] = "";
    ASSERT_TRUE(APPDESCRIPTION((fresh + ".APP").c_str(), text));
    EXPECT_STREQ(text, "Fresh");
    // Open without a name, cancelled, keeps the calendar too.
    EXPECT_TRUE(AutomationOpenCalendar(frame(), ""));
    EXPECT_EQ(OpenCalendars(), std::vector<std::string>{fresh});
}

TEST_F(CalendarFiles, ReindexFromTheMenuKeysEachMemberAndCancelKeepsTheOldIndexes) {
    Start(testsupport::AllRights());
    const std::string other = inst_.sharedDir() + "\\DIARY.OLD\\OTHER";
    CreateDirectoryA((inst_.sharedDir() + "\\DIARY.OLD").c_str(), nullptr);
    ASSERT_TRUE(MakeCalendar(other));
    ASSERT_TRUE(KeylessGroup(other));
    // Shows that the group really starts without keys; otherwise the list after the rebuild would
    // prove nothing.
    EXPECT_TRUE(KeyUsers(other).empty());
    const auto untouched = SetBytes(other);

    // Cancelled at once: the files stay as they were, and that is said.
    {
        CancelProgress cancel;
        CalReindexByName(frame(), other + ".APP");
    }
    EXPECT_EQ(SetBytes(other), untouched);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Re-indexing was cancelled. The calendar keeps its old indexes.");
    // Emptied so that the later check speaks of the second run alone.
    boxes_.clear();

    EventLog events;
    testsupport::DialogDriver driver;
    ChooseFile(driver, "Select Calendar To Re-index", other + ".APP");
    SendMessageA(frame(), WM_COMMAND, CMD_REINDEX, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(events.numbers, std::vector<uint32_t>{1052});
    EXPECT_TRUE(boxes_.empty());
    // One group record, three keys, in order of the member names.
    EXPECT_EQ(KeyUsers(other), (std::vector<std::string>{"ANNA", "BOB", "CARL"}));

    // A calendar that is not there: text 2210.
    CalReindexByName(frame(), inst_.sharedDir() + "\\NONE");
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to open calendar files"});
}

TEST_F(CalendarFiles, ConvertFromTheMenuMakesTheCalendarCurrentAndCancelLeavesItAsItWas) {
    Start(testsupport::AllRights());
    const std::string old = inst_.sharedDir() + "\\OLD";
    ASSERT_TRUE(MakeCalendar(old));
    ASSERT_TRUE(KeylessGroup(old));
    {
        HAPPDB h = OPEN_APPOINT(old.c_str(), "", "", 1);
        // 08:00 to 09:00 for ANNA alone, with its key, so the calendar holds both a keyed and a
        // keyless item before conversion.
        AppImage r = AppNewRecord(kDay, 480, 540, 0, "ANNA", "ANNA");
        ASSERT_TRUE(ADD_APP(h, r.data(), 1));
        CLOSE_APPOINT(h);
    }
    // The version is lowered last, when the calendar has been filled and closed.
    SetCalendarVersion(old, 256);
    const auto before = SetBytes(old);
    {
        CancelProgress cancel;
        CalConvertByName(frame(), old);
    }
    EXPECT_EQ(SetBytes(old), before);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "The conversion was cancelled. The calendar was left as it was.");
    boxes_.clear();

    EventLog events;
    testsupport::DialogDriver driver;
    ChooseFile(driver, "Select Calendar To Convert", old + ".APP");
    SendMessageA(frame(), WM_COMMAND, CMD_CONVERT, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(events.numbers, std::vector<uint32_t>{1060});
    EXPECT_TRUE(boxes_.empty());
    // False now that the header no longer carries the older version.
    EXPECT_FALSE(APPISVALID((old + ".APP").c_str()));
    // The rebuild that follows gives the group its member keys.
    EXPECT_EQ(KeyUsers(old), (std::vector<std::string>{"ANNA", "ANNA", "BOB", "CARL"}));
}

TEST_F(CalendarFiles, ReindexOfTheOpenCalendarKeepsItsWindowWorking) {
    // Written before Start, while no window has the diary open.
    ASSERT_TRUE(KeylessGroup(diary_));
    Start(testsupport::AllRights());
    CalReindexByName(frame(), diary_);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(KeyUsers(diary_), (std::vector<std::string>{"ANNA", "BOB", "CARL"}));
    // The window's own handle walks the new keys.
    HAPPDB h = CalCalendar(Active());
    uint8_t rec[AppRecord::kSize];
    uint8_t key[cvnappdb::AppIndexKey::kSize] = {};
    EXPECT_NE(FIRST_APP(h, rec, key), 0u);
}
