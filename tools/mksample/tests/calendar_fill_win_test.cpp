// AppFillList on the sample calendar under Wine: a recording list window
// receives the week view's message sequence, checked against a table, and
// the entries of the week of the sample's Thursday.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "tools/mksample/tests/calendar_util.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/fill_win.h"
#include "tools/mksample/calendar.h"

using namespace timemgr;
using testsupport::Expected;

namespace {

using calendartest::kMonday;
using calendartest::kToday;

// The settings as the profile leaves them when it holds nothing.
class EmptyProfile : public PrefWorld {
public:
    // The default is cut to size - 1 characters, the room a C buffer of that size has beside its
    // terminator: a size of 4 gives at most 3.
    std::string GetProfileString(const char*, const char*, const char* def, int size) override {
        return std::string(def).substr(0, static_cast<size_t>(size - 1));
    }
    int32_t GetProfileInt(const char*, const char*, int32_t def) override { return def; }
    void WriteProfileString(const char*, const char*, const char*) override {}
    void WriteProfileInt(const char*, const char*, int32_t) override {}
    bool GetUser(std::string*) override { return false; }
    std::string GetPostOfficePath(int) override { return {}; }
};

// A copy of the fields compared at the end. The text is held by value, so the check does not
// depend on the sender's entry still existing after the message.
struct Entry {
    std::string text;
    int16_t day, start, end;
    uint16_t notOwn, movable, repeat, flags, icon;
    uint32_t colour;
};

}  // namespace

TEST(SampleCalendarFill, WeekViewSendsTheListItsSequence) {
    calendartest::Scratch dir;
    const std::string base = dir.file("CORVANE");
    mksample::CalendarOptions options;
    options.today = kToday;
    options.user = "ANNA";
    std::string message;
    ASSERT_EQ(mksample::WriteSampleCalendar(base, options, &message), mksample::CalendarOutcome::kWritten) << message;
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 1);
    ASSERT_NE(cal, 0u);
    EmptyProfile profile;
    // With the empty profile every string and number read through it is the caller's own default,
    // so the expected messages depend on no settings of the machine.
    auto prefs = PrefLoad(profile, PrefStartup{});
    ASSERT_TRUE(prefs);

    // The list's selected entry: an entry block of record 12345.
    HGLOBAL selected = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PlannerEntryBlock) + 1);
    ASSERT_TRUE(selected);
    // The block is movable memory, so it has an address only while locked. GMEM_ZEROINIT leaves
    // its other fields zero.
    static_cast<PlannerEntryBlock*>(GlobalLock(selected))->recordNumber = 12345;
    GlobalUnlock(selected);

    // The replies must be set before AppFillList runs, since it sends its messages during the
    // call.
    testsupport::RecordingParent list;
    std::vector<Entry> entries;
    list.SetReply(PLM_GETSELITEM, reinterpret_cast<LRESULT>(selected));
    // The entry arrives as a pointer in lParam and is copied during the message; the replies to
    // the other planner messages carry no entry.
    list.SetReply(PLM_ADDITEM, [&](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
        const auto* e = reinterpret_cast<const AppListEntry*>(l);
        EXPECT_EQ(e->calendar, cal);
        entries.push_back({e->text, e->dayIndex, e->start, e->end, e->notOwn, e->movable, e->repeat, e->flags,
                           e->typeIcon, e->typeColour});
        return 1;
    });
    // Seven days from Monday in week mode. The 7 comes back in PLM_SETDAYSPAN and the 5 in
    // PLM_RESETITEMS in the table below.
    AppFillList(list.hwnd(), cal, prefs.get(), "ANNA", "ANNA", static_cast<uint32_t>(kMonday), 7, kFillWeek, 5);

    // The order matters: the selection is asked for before the reset and put back, by record
    // number, after the last item.
    std::vector<Expected> want = {
        {PLM_GETSELITEM, 0, 0},
        {PLM_RESETITEMS, 5, 0},
        {PLM_SETDATE, 0, kMonday},
        {PLM_SETFIRSTWEEKDAY, 1, 0},
        {PLM_SETDAYSPAN, 7, 1},
        {PLM_SETFIRSTMONTH, 0, 0},
        {PLM_SETWEEKSTART, 0, 0},
    };
    // One message for each of the twelve rows of items below. No lParam is given, since it is the
    // address of the entry.
    for (int i = 0; i < 12; ++i) want.push_back({PLM_ADDITEM, 0});
    want.push_back({PLM_SELECTRECORD, 0, 12345});
    // Only the planner messages count.
    EXPECT_TRUE(testsupport::SequenceMatches(list.messages(), want, [](const testsupport::RecordedMessage& m) {
        // Messages outside the planner's number range are dropped before the comparison, so
        // ordinary window traffic cannot upset the sequence.
        return m.msg >= PLM_SETINTERVAL && m.msg <= PLM_GETENTRYSTATE;
    }));

    const uint16_t confirmed = cvnappdb::kFlagConfirmed;
    // Dated items come first, by day and time, then the repeating ones, spread out to one row for
    // each day they fall on. Day 0 is Monday and times are minutes after midnight: 540 to 600 is
    // 9:00 to 10:00. Rows that are repeating or not the user's own are not movable.
    const std::vector<Entry> items = {
        {"Sales meeting with Northwind Traders", 0, 540, 600, 0, 1, 0, 0x0100 | confirmed | 1, 1, 0x008000},
        {"Call Harriet Dunn about the spring order", 0, 840, 870, 1, 0, 0, 0x0200 | confirmed, 2, 0x0080FF},
        {"Visit Fabrikam, Leeds", 1, 660, 750, 0, 1, 0, 0x0300 | confirmed, 3, 0x800080},
        {"Lunch with Tom Kerr", 2, 750, 810, 0, 1, 0, 0x0800 | cvnappdb::kFlagTentative, 0, 0x00C0C0},
        {"Team meeting", 2, 900, 960, 0, 1, 0, 0x0100 | confirmed, 1, 0x008000},
        {"Dentist", 4, 600, 630, 0, 1, 0, 0x0700 | confirmed, 0, 0xFF00FF},
        {"Weekly planning", 0, 510, 540, 0, 0, 1, 0x0A00 | confirmed, 0, 0x804000},
        {"Check the post", 0, 480, 495, 0, 0, 1, confirmed, 0, 0xFF0000},
        {"Check the post", 1, 480, 495, 0, 0, 1, confirmed, 0, 0xFF0000},
        {"Check the post", 2, 480, 495, 0, 0, 1, confirmed, 0, 0xFF0000},
        {"Check the post", 3, 480, 495, 0, 0, 1, confirmed, 0, 0xFF0000},
        {"Check the post", 4, 480, 495, 0, 0, 1, confirmed, 0, 0xFF0000},
    };
    // This must stop the test on a mismatch, as the loop indexes both vectors by the size of
    // items.
    ASSERT_EQ(entries.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].text);
        EXPECT_EQ(entries[i].text, items[i].text);
        EXPECT_EQ(entries[i].day, items[i].day);
        EXPECT_EQ(entries[i].start, items[i].start);
        EXPECT_EQ(entries[i].end, items[i].end);
        EXPECT_EQ(entries[i].notOwn, items[i].notOwn);
        EXPECT_EQ(entries[i].movable, items[i].movable);
        EXPECT_EQ(entries[i].repeat, items[i].repeat);
        EXPECT_EQ(entries[i].flags, items[i].flags);
        EXPECT_EQ(entries[i].icon, items[i].icon);
        EXPECT_EQ(entries[i].colour, items[i].colour);
    }
    // The block must still be readable after the fill, so the test keeps ownership and frees it
    // only below. A null handle gives record number 0.
    EXPECT_EQ(AppEntryRecordNumber(selected), 12345u);
    EXPECT_EQ(AppEntryRecordNumber(nullptr), 0u);
    GlobalFree(selected);
    CLOSE_APPOINT(cal);
}
