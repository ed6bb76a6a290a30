// AppFillList against a list that records what it is sent: the message
// sequence, and the entries of plain, group, day-note and repeating items
// as the view's filters and the types' planner switches let them through.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "timemgr/items/fill.h"
#include "timemgr/items/records.h"

using namespace timemgr;

namespace {

// Runs AppFillListTo on a calendar created in a temporary directory and checks what it passes to a
// list port. The fixture's helpers write records and their index entries, a PrefRecord holds the
// view switches, and RecordingList logs each message and copies each added entry. The log is
// compared with the opening messages from Setup, a number of adds and a closing selection. The
// port also answers: the packed entry 77 goes back into EntryRecordNumber, and its 4242 has to
// return in PLM_SELECTRECORD. Types and switches must be set before the fill, since the expected
// entries depend on them.
struct Sent {
    unsigned msg;
    uintptr_t w;
    intptr_t l;
};

// Values copied out of an AppListEntry while Send runs, the text as a std::string, so the
// comparison after the fill does not need the entry to exist any longer.
struct Got {
    uint32_t number;
    uint16_t notOwn, movable, repeat;
    uint32_t colour;
    uint16_t icon, flags;
    int16_t start, end, day;
    std::string text;
    bool operator==(const Got& o) const {
        return number == o.number && notOwn == o.notOwn && movable == o.movable && repeat == o.repeat &&
               colour == o.colour && icon == o.icon && flags == o.flags && start == o.start && end == o.end &&
               day == o.day && text == o.text;
    }
};

// gtest prints this when two entries differ. Only the colour is hexadecimal; std::dec switches
// back, because the base would otherwise stay in force for the numbers after it.
std::ostream& operator<<(std::ostream& o, const Got& g) {
    return o << "{#" << g.number << " notOwn " << g.notOwn << " movable " << g.movable << " repeat " << g.repeat
             << " colour " << std::hex << g.colour << std::dec << " icon " << g.icon << " flags " << g.flags << " "
             << g.start << "-" << g.end << " day " << g.day << " '" << g.text << "'}";
}

class RecordingList : public PlannerListPort {
public:
    std::vector<Sent> sent;
    std::vector<Got> items;
    // Rises with Busy(true) and falls with Busy(false), so 0 after a fill means the calls were
    // paired.
    int busy = 0;
    // Logs the message before answering it, so the log keeps the order of the calls. Messages
    // other than PLM_GETSELITEM get 1.
    intptr_t Send(unsigned msg, uintptr_t w, intptr_t l) override {
        sent.push_back({msg, w, l});
        // The selected entry 77, set by another user: both in one answer.
        if (msg == PLM_GETSELITEM) return PlannerPackSelection(77, true);
        // Here l carries the address of the entry, which is why the expected sequence cannot name
        // its value.
        if (msg == PLM_ADDITEM) {
            const auto* e = reinterpret_cast<const AppListEntry*>(l);
            EXPECT_EQ(e->reserved, 0);
            items.push_back({e->recordNumber, e->notOwn, e->movable, e->repeat, e->typeColour, e->typeIcon, e->flags,
                             e->start, e->end, e->dayIndex, e->text});
        }
        return 1;
    }
    // Knows only entry 77, so 4242 in the closing message shows that the entry was unpacked
    // correctly from the answer to PLM_GETSELITEM.
    uint32_t EntryRecordNumber(intptr_t entry) override { return entry == 77 ? 4242 : 0; }
    void Busy(bool on) override { busy += on ? 1 : -1; }
};

using cvnappdb::kFlagCancelled;
using cvnappdb::kFlagComplete;
using cvnappdb::kFlagConfirmed;
// Day numbers in the tests are offsets from this date. It has to be a Monday for the weekly rule
// to fall on day 0.
const int32_t kFirst = DATETOJULIAN(5, 2, 1990);  // a Monday

// day may be negative for an item that starts before the listed span. set_by is separate from
// owner, because notOwn depends on who set the item, not on whose calendar it is in.
AppImage App(const char* owner, int day, int16_t start, int16_t end, uint16_t flags = kFlagConfirmed,
             const char* set_by = "ANNA") {
    return AppNewRecord(static_cast<uint32_t>(kFirst + day), start, end, flags, owner, set_by);
}

// Turns a plain 08:00 to 08:30 record (480 to 510) into a repeating one. The words of w go into
// the rule in order; count matters to the tests only together with kEndDuration.
AppImage Repeating(const char* owner, int day, uint16_t rule, std::vector<uint16_t> w, uint16_t end_kind = kEndNone,
                   uint16_t count = 0) {
    AppImage r = App(owner, day, 480, 510);
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
    codec::put<AppRecord::RuleKind>(r.data(), rule);
    codec::put<AppRecord::EndKind>(r.data(), end_kind);
    codec::put<AppRecord::DurationCount>(r.data(), count);
    for (size_t i = 0; i < w.size(); ++i) codec::put_u16(r.data(), AppRecord::RuleWord(i), w[i]);
    return r;
}

class FillTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's calendar.
        dir_ = std::filesystem::temp_directory_path() / ("filltest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        cal_ = CREATE_APPOINT((dir_ / "FILL").string().c_str(), "", "", "");
        // A fatal failure in SetUp makes gtest skip the test body, so no test works on handle 0.
        ASSERT_NE(cal_, 0u);
        prefs_.WeekStart = 0;
        prefs_.WorkWeekStart = 1;
        prefs_.WorkWeekEnd = 5;
        prefs_.DayInterval = 30;
        // prefs_ starts all zero, so what is not named here is off: complete and cancelled items
        // in the week view, group and repeating items in the month view.
        prefs_.WeekViewIncomplete = prefs_.WeekViewGroup = prefs_.WeekViewRepeating = 1;
        prefs_.MonthViewIncomplete = prefs_.MonthViewComplete = 1;
        // Types: 5 only in the month view, 6 in the week view (and so the day's).
        SetType(5, 0x2233AA, 0x0302);
        SetType(6, 0x00FF00, 0x0401);
    }
    void TearDown() override {
        // The calendar is closed before its directory is deleted, since Windows does not remove
        // files that are held open. The error_code overload keeps a failed removal from throwing.
        CLOSE_APPOINT(cal_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Reads the type first and changes two fields, so the rest of the record stays as the calendar
    // made it. The high byte of switches comes back as the entry's icon: 0x0401 gives icon 4. The
    // low byte chooses the views, 1 for the week and 2 for the month.
    void SetType(int t, uint32_t colour, uint16_t switches) {
        uint8_t rec[cvnappdb::AppTypeRecord::kSize];
        ASSERT_TRUE(GET_APPTYPE(cal_, t, rec));
        codec::put<cvnappdb::AppTypeRecord::Colour>(rec, colour);
        codec::put<cvnappdb::AppTypeRecord::Switches>(rec, switches);
        ASSERT_TRUE(PUT_APPTYPE(cal_, t, rec));
    }
    // Takes the image by value, so the caller's record is not changed. Callers that pass key 0 add
    // the index entries themselves with ADD_APPINDEXES.
    uint32_t Add(AppImage r, const char* text = "", int key = 1) { return AddImage(r, text, key); }
    // Works on the caller's own image, because Group goes on with it after the call. The notes are
    // written before ADD_APP, so the record is added in the state WRITE_APPNOTES left it in.
    uint32_t AddImage(AppImage& r, const char* text, int key) {
        EXPECT_TRUE(WRITE_APPNOTES(cal_, r.data(), text));
        uint32_t n = ADD_APP(cal_, r.data(), key);
        EXPECT_NE(n, 0u);
        return n;
    }
    // Builds one stored record that several users share. The owner in r is replaced by
    // kGroupOwner, so the name a test passes to App does not count here.
    uint32_t Group(AppImage r, std::vector<std::string> members, const char* text) {
        codec::put_text<AppRecord::Owner>(r.data(), cvnappdb::kGroupOwner);
        codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
        uint32_t n = AddImage(r, text, 0);
        std::vector<uint8_t> l(AppUserList::SizeFor(members.size()), 0);
        codec::put<AppUserList::Count>(l.data(), static_cast<uint32_t>(members.size()));
        for (size_t i = 0; i < members.size(); ++i) codec::put_text(l.data(), AppUserList::NameAt(i), 9, members[i]);
        EXPECT_TRUE(WRITE_APPUSERLIST(cal_, r.data(), l.data(), static_cast<uint32_t>(l.size())));
        // The record was added before its member list was written, so it is written again under
        // the same number to store the image as WRITE_APPUSERLIST left it.
        EXPECT_TRUE(WRITE_APP(cal_, r.data(), n));
        // Each member gets an index entry made from a copy with the member as owner. All of them
        // lead to record n, whose stored owner stays kGroupOwner.
        for (const std::string& m : members) {
            AppImage k = r;
            codec::put_text<AppRecord::Owner>(k.data(), m);
            EXPECT_TRUE(ADD_APPINDEXES(cal_, k.data(), n));
        }
        return n;
    }
    // The seven messages expected before the first entry. Only the reset value, the first day and
    // the number of days differ between the fills compared with it.
    std::vector<Sent> Setup(uintptr_t reset, uint32_t first, uint16_t count) const {
        return {{PLM_GETSELITEM, 0, 0},       {PLM_RESETITEMS, reset, 0},       {PLM_SETDATE, 0, static_cast<intptr_t>(first)},
                {PLM_SETFIRSTWEEKDAY, 1, 0},  {PLM_SETDAYSPAN, count, 1},       {PLM_SETFIRSTMONTH, 0, 0},
                {PLM_SETWEEKSTART, 0, 0}};
    }

    std::filesystem::path dir_;
    HAPPDB cal_ = 0;
    PrefRecord prefs_{};
};

void ExpectSequence(const RecordingList& list, std::vector<Sent> want, size_t adds, uint32_t selected) {
    // An l of -1 means "not compared", as the address of an entry cannot be known beforehand.
    for (size_t i = 0; i < adds; ++i) want.push_back({PLM_ADDITEM, 0, -1});
    want.push_back({PLM_SELECTRECORD, 0, static_cast<intptr_t>(selected)});
    // Guards the indexing below. ASSERT leaves only this helper, not the calling test, so the
    // tests check the size of items again themselves.
    ASSERT_EQ(list.sent.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(list.sent[i].msg, want[i].msg) << i;
        EXPECT_EQ(list.sent[i].w, want[i].w) << i;
        if (want[i].l != -1) {
            EXPECT_EQ(list.sent[i].l, want[i].l) << i;
        }
    }
    EXPECT_EQ(list.busy, 0);
}

}  // namespace

TEST_F(FillTest, WeekOfOneUserWithItsFiltersAndRepeatingDays) {
    uint32_t call = Add(App("ANNA", 0, 540, 600), "Sales call");
    Add(App("ANNA", 1, 540, 600, kFlagConfirmed | kFlagCancelled), "cancelled");
    Add(App("ANNA", 1, 600, 660, kFlagConfirmed | kFlagComplete), "done");
    // Start -1 with end 0 must not reach the list, unlike the next item, whose start and end are
    // both -1.
    Add(App("ANNA", 2, -1, 0, 0), "notes of the day");
    uint32_t all_day = Add(App("ANNA", 2, -1, -1), "All day");  // no time of day: listed, not notes
    // Set by BERT but listed for ANNA, so the entry is expected with notOwn 1 and movable 0.
    uint32_t board = Group(App("ANNA", 2, 660, 720, kFlagConfirmed | 0x0080, "BERT"), {"ANNA", "BERT"}, "Board");
    // The type sits in the flags from bit 8 up. Type 5 is switched on for the month view only, so
    // the week leaves this item out.
    Add(App("ANNA", 3, 540, 600, kFlagConfirmed | 5 << 8), "month only");
    uint32_t site = Add(App("ANNA", 3, 600, 630, kFlagConfirmed | 6 << 8), "Site visit");
    // End 0 stands for no end: the entry is given one DayInterval, 900 + 30 = 930.
    uint32_t open_end = Add(App("ANNA", 4, 900, 0), "open end");
    Add(App("ANNA", 7, 540, 600), "next week");
    Add(App("BERT", 0, 540, 600, kFlagConfirmed, "BERT"), "Bert's");
    uint32_t mondays = Add(Repeating("ANNA", -14, kRuleWeekly, {kWeekMonday}), "Mondays", 0);
    // The record was added with key 0 and is now indexed under date 0 and start 0, while the
    // stored record keeps its start two weeks back. The next item is indexed by ADD_APP itself;
    // the fill must find both.
    AppImage k = Repeating("ANNA", -14, kRuleWeekly, {kWeekMonday});
    codec::put<AppRecord::Date>(k.data(), 0);
    codec::put<AppRecord::Start>(k.data(), 0);
    ASSERT_TRUE(ADD_APPINDEXES(cal_, k.data(), mondays));
    // Steps of 2 from day 1 give days 1, 3 and 5. The next would be day 7, outside the listed days
    // 0 to 6.
    uint32_t other_day = Add(Repeating("ANNA", 1, kRuleDaily, {2}, kEndDuration, 4), "Every other day");
    Add(Repeating("CARL", 0, kRuleDaily, {0}), "Carl's");

    RecordingList list;
    AppFillListTo(list, cal_, &prefs_, "ANNA", "ANNA", kFirst, 7, kFillWeek, 3);
    // Nine entries: four plain items, the group item, one Monday and three days of the daily rule.
    ExpectSequence(list, Setup(3, kFirst, 7), 9, 4242);
    const uint32_t blue = 0xFF0000;  // type 0
    // Plain and group items come first, by day and start. The repeating ones follow item by item,
    // so Mondays on day 0 stands after the open end on day 4.
    std::vector<Got> want = {
        {call, 0, 1, 0, blue, 0, kFlagConfirmed, 540, 600, 0, "Sales call"},
        {all_day, 0, 1, 0, blue, 0, kFlagConfirmed, -1, -1, 2, "All day"},
        {board, 1, 0, 0, blue, 0, kFlagConfirmed | 0x0080, 660, 720, 2, "Board"},
        {site, 0, 1, 0, 0x00FF00, 4, kFlagConfirmed | 6 << 8, 600, 630, 3, "Site visit"},
        {open_end, 0, 1, 0, blue, 0, kFlagConfirmed, 900, 930, 4, "open end"},
        {mondays, 0, 0, 1, blue, 0, kFlagConfirmed, 480, 510, 0, "Mondays"},
        {other_day, 0, 0, 1, blue, 0, kFlagConfirmed, 480, 510, 1, "Every other day"},
        {other_day, 0, 0, 1, blue, 0, kFlagConfirmed, 480, 510, 3, "Every other day"},
        {other_day, 0, 0, 1, blue, 0, kFlagConfirmed, 480, 510, 5, "Every other day"},
    };
    ASSERT_EQ(list.items.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(list.items[i], want[i]) << i;
}

TEST_F(FillTest, EachViewTakesItsOwnSwitches) {
    Add(App("ANNA", 0, 540, 600, kFlagConfirmed | kFlagComplete), "done");
    uint32_t month_type = Add(App("ANNA", 1, 540, 600, kFlagConfirmed | 5 << 8), "month only");
    Add(App("ANNA", 2, 540, 600, kFlagConfirmed | 6 << 8), "week only");
    uint32_t group = Group(App("ANNA", 3, 540, 600), {"ANNA", "BERT"}, "group");
    Add(Repeating("ANNA", 0, kRuleDaily, {0}), "daily");

    // The month view: complete items on, group and repeating items off.
    RecordingList month;
    AppFillListTo(month, cal_, &prefs_, "ANNA", "ANNA", kFirst, 28, kFillMonth, 0);
    // Two entries remain: the complete item, which the week view would drop, and the item of type
    // 5. Type 6 is not on for the month.
    ExpectSequence(month, Setup(0, kFirst, 28), 2, 4242);
    ASSERT_EQ(month.items.size(), 2u);
    EXPECT_EQ(month.items[0].text, "done");
    EXPECT_EQ(month.items[1].number, month_type);

    // The day view with every switch off but the repeating one still lists
    // the repeating days; a group item needs the group switch.
    PrefRecord off{};
    off.DayViewRepeating = 1;
    RecordingList day;
    // The span starts at day 1, and the entry's day counts from the start of the span, so the item
    // is expected with day 0.
    AppFillListTo(day, cal_, &off, "ANNA", "ANNA", kFirst + 1, 1, kFillDay, 0);
    ASSERT_EQ(day.items.size(), 1u);
    EXPECT_EQ(day.items[0].text, "daily");
    EXPECT_EQ(day.items[0].day, 0);
    off.DayViewIncomplete = off.DayViewGroup = 1;
    RecordingList with_group;
    // Lists BERT's day for ANNA. The group item is found through BERT's index entry, and notOwn is
    // 0 because ANNA set it. The daily item is ANNA's own and stays out, although the repeating
    // switch is still on.
    AppFillListTo(with_group, cal_, &off, "BERT", "ANNA", kFirst + 3, 1, kFillDay, 0);
    ASSERT_EQ(with_group.items.size(), 1u);
    EXPECT_EQ(with_group.items[0].number, group);
    EXPECT_EQ(with_group.items[0].notOwn, 0);
}

// With null settings the fill must stop before its first message; not even the selection is asked
// for.
TEST_F(FillTest, WithoutSettingsNothingIsSent) {
    Add(App("ANNA", 0, 540, 600), "x");
    RecordingList list;
    AppFillListTo(list, cal_, nullptr, "ANNA", "ANNA", kFirst, 7, kFillWeek, 0);
    EXPECT_TRUE(list.sent.empty());
}

TEST_F(FillTest, MonthAndYearGridsAreSentOneEntryForEachHalfOfADay) {
    const uint32_t first = Add(App("ANNA", 0, 540, 600), "first morning");
    Add(App("ANNA", 0, 600, 660), "second morning");
    const uint32_t afternoon = Add(App("ANNA", 0, 840, 900), "afternoon");
    const uint32_t daily = Add(Repeating("ANNA", 0, kRuleDaily, {0}), "daily at eight");
    PrefRecord p = prefs_;
    p.MonthViewRepeating = p.YearViewIncomplete = p.YearViewRepeating = 1;
    // The month and year grids expect 4: a morning and an afternoon for day 0, then a morning each
    // for days 1 and 2. The week expects all 6, three plain items and three repeating days.
    struct Case {
        int view;
        uint16_t days;
        size_t sent;
    } cases[] = {{kFillMonth, 3, 4}, {kFillYear, 3, 4}, {kFillWeek, 3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        RecordingList list;
        AppFillListTo(list, cal_, &p, "ANNA", "ANNA", kFirst, c.days, c.view, 0);
        ASSERT_EQ(list.items.size(), c.sent);
        if (c.view == kFillWeek) continue;
        // Day 0's morning keeps the first item given, its afternoon its own;
        // the repeating item fills the free mornings of the other days.
        EXPECT_EQ(list.items[0].number, first);
        EXPECT_EQ(list.items[0].text, "first morning");
        EXPECT_EQ(list.items[1].number, afternoon);
        // Indexes 2 and 3 are days 1 and 2. On day 0 the daily item gets no entry although 480 is
        // earlier than 540, because the plain items are given first.
        for (size_t i : {2u, 3u}) {
            EXPECT_EQ(list.items[i].number, daily);
            EXPECT_EQ(list.items[i].day, static_cast<int16_t>(i - 1));
            EXPECT_EQ(list.items[i].text, "daily at eight");
        }
    }
}
