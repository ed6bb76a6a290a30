// The appointment store: the files and their bytes, records kept byte for
// byte, texts and member lists with their size rules, keys of plain, group,
// repeating and day-note items and of tasks in both sorts, re-keying,
// deletes, alarms, types, checked handles and the write lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvnappdb/tests/appdb_util.h"
#include "platform/cvndb.h"
#include "store/header.h"

using namespace appdbtest;
using namespace cvnappdb;

namespace {

// Exercises the appointment store through its public calls, each test on a new calendar in a
// scratch folder of its own. SetUp creates the calendar and keeps its handle in cal_ and its path
// without extension in base_. The tests add records built by the helpers, then check them by
// record number, by walking the keys or in the raw files. A test that closes the calendar itself
// sets cal_ to zero, so that TearDown does not close it again. Tests that need a second user of
// the same files open another handle on base_.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dir_.file("WORK");
        cal_ = CREATE_APPOINT(base_.c_str(), "Sales", "", "");
        // A fatal failure here keeps gtest from running the test body, so the tests can take cal_
        // as open. The error is asked of handle 0 because a failed create gives no handle.
        ASSERT_NE(cal_, 0u) << APPDB_LASTERROR(0);
    }
    void TearDown() override {
        // This runs before dir_ is destroyed, so the files are closed by the time their folder is
        // removed.
        if (cal_) CLOSE_APPOINT(cal_);
    }
    // With key 1 the store also enters the key under the record's owner. The record is passed by
    // value, which lets a test hand in a temporary.
    uint32_t Add(Rec r, int key = 1) { return ADD_APP(cal_, r.data(), key); }
    ScratchDir dir_;
    std::string base_;
    HAPPDB cal_ = 0;
};

}  // namespace

TEST_F(Store, CreateWritesTheHeaderAndEveryFileOfTheSet) {
    std::vector<uint8_t> app = ReadAll(base_ + ".APP");
    // A new .APP file is the header and nothing more.
    ASSERT_EQ(app.size(), CalendarHeader::kSize);
    // The last two bytes are the version, low byte first: 0x00, 0x02 is 0x0200, the 512 that
    // APPOINT_VERSION gives below.
    const uint8_t sig[18] = {'Z', '6', 'A', 'P', 'P', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0, 0x00, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(app.begin(), app.begin() + 18), std::vector<uint8_t>(sig, sig + 18));
    // The description follows the 18 signature bytes. "Sales" fills 18 to 22, so its closing zero
    // is at 23.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&app[18])), "Sales");
    EXPECT_EQ(app[23], 0);
    for (const char* ext : {".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"})
        EXPECT_FALSE(ReadAll(base_ + ext).empty()) << ext;
    EXPECT_EQ(APPOINT_VERSION(cal_), 512);
    EXPECT_EQ(ISTODOOPEN(cal_), 1);
    // Room for 40 characters and the closing zero.
    char desc[41];
    ASSERT_TRUE(GET_APPDESC(cal_, desc));
    EXPECT_STREQ(desc, "Sales");
    char path[kPathMax];
    ASSERT_TRUE(APPOINT_FNAME(cal_, path));
    EXPECT_EQ(std::string(path), base_ + ".APP");

    // The description takes 40 characters and no more; a set is never
    // created over another.
    EXPECT_TRUE(PUT_APPDESC(cal_, std::string(40, 'd').c_str()));
    EXPECT_FALSE(PUT_APPDESC(cal_, std::string(41, 'd').c_str()));
    EXPECT_EQ(APPDB_LASTERROR(cal_), kAppTooLong);
    EXPECT_EQ(CREATE_APPOINT(base_.c_str(), "Again", "", ""), 0u);
    EXPECT_EQ(APPDB_LASTERROR(0), kAppExists);
    // Neither the refused description nor the refused create has changed what is stored.
    GET_APPDESC(cal_, desc);
    EXPECT_EQ(std::string(desc), std::string(40, 'd'));
}

TEST_F(Store, RecordsAreKeptByteForByteAtTheirNumbers) {
    Rec r = App("ANNA", kMonday, 540, 600, kFlagConfirmed);
    // A pattern in the bytes from Rule up to TextPos would show one that is lost, moved or
    // altered. The fields from TextPos on are left alone, since the store would take a pattern
    // there for the position of a text or list.
    for (size_t i = 0; i < r.size(); ++i)
        if (i >= AppRecord::Rule::offset && i < AppRecord::TextPos::offset) r[i] = static_cast<uint8_t>(i * 7 + 3);
    codec::put<AppRecord::Id>(r.data(), 0xA1B2C3D4);
    uint32_t n1 = Add(r), n2 = Add(App("BERT", kMonday, 600, 660));
    ASSERT_NE(n1, 0u);
    // A record number is the offset of its slot in .ADT: 10 bytes of head and 112 of record put
    // the next slot 122 further on.
    EXPECT_EQ(n2, n1 + 122);  // slot head and record
    Rec back{};
    ASSERT_TRUE(READ_APP(cal_, back.data(), n1));
    EXPECT_EQ(back, r);

    // Raw from the file at the number, under the header's key.
    std::vector<uint8_t> adt = ReadAll(base_ + ".ADT");
    // Checked first, because the copy below reads up to n1 + 10 + 112.
    ASSERT_GE(adt.size(), n1 + 10 + 112);
    Rec raw;
    std::memcpy(raw.data(), &adt[n1 + 10], raw.size());
    // Records lie scrambled on disk. The key is made from the start of the file, which is why the
    // whole file was read and not just the slot.
    store::StoreDataKey(adt.data(), store::kStoreShape).apply(raw.data(), raw.size(), store::kUnscramble);
    EXPECT_EQ(raw, r);

    // The database engine's generic file reads the same record at the same
    // address, keyed with the store key.
    HDBFILE f = OPEN_FIXFILE((base_ + ".ADT").c_str(), "Z6KEYS");
    ASSERT_TRUE(f);
    EXPECT_EQ(FIRST_FIXRECORD(f), n1);
    Rec via{};
    // Success is 0 here, while READ_APP gives a true value.
    EXPECT_EQ(READ_FIXRECORD(f, n1, via.data()), 0);
    EXPECT_EQ(via, r);
    CLOSE_FIXFILE(f);
}

TEST_F(Store, RecordNumbersThatNameNoRecordAreRefused) {
    uint32_t n = Add(App("ANNA", kMonday, 540, 600));
    ASSERT_NE(n, 0u);
    Rec r{};
    // Zero, an offset inside the header, one byte to either side of a real slot, the slot after
    // the last record, and one a hundred slots on (100 * 122 = 12200).
    for (uint32_t bad : {0u, 1u, n + 1, n - 1, n + 122, n + 12200})
        EXPECT_FALSE(READ_APP(cal_, r.data(), bad)) << bad;
    ASSERT_TRUE(DEL_APP(cal_, n, 1));
    EXPECT_FALSE(READ_APP(cal_, r.data(), n));
    EXPECT_EQ(APPDB_LASTERROR(cal_), kAppNotFound);
    // A deleted number can be neither deleted again nor written to; a write does not bring the
    // record back.
    EXPECT_FALSE(DEL_APP(cal_, n, 1));
    EXPECT_FALSE(WRITE_APP(cal_, App("ANNA", kMonday, 0, 1).data(), n));
    // Its slot is taken again by the next add.
    EXPECT_EQ(Add(App("CARL", kMonday, 0, 1)), n);
}

TEST_F(Store, TextsUpTo30000BytesAreKeptLongerOnesRefused) {
    Rec r = App("ANNA", kMonday, 540, 600);
    // The text is written before the record is added, as this call puts the text's position into
    // r. Reading the text through back then shows that the position was stored with the record.
    ASSERT_TRUE(WRITE_APPNOTES(cal_, r.data(), "Budget\r\nreview"));
    uint32_t pos = codec::get<AppRecord::TextPos>(r.data());
    EXPECT_NE(pos, 0u);
    uint32_t n = Add(r);
    Rec back{};
    ASSERT_TRUE(READ_APP(cal_, back.data(), n));
    std::vector<char> text(kTextMax);
    ASSERT_TRUE(READ_APPNOTES(cal_, back.data(), text.data()));
    EXPECT_STREQ(text.data(), "Budget\r\nreview");

    // kTextMax counts the closing zero, so kTextMax - 1 characters are the most that fit and
    // kTextMax are one too many.
    std::string longest(kTextMax - 1, 'x');
    ASSERT_TRUE(WRITE_APPNOTES(cal_, back.data(), longest.c_str()));
    EXPECT_EQ(codec::get<AppRecord::TextPos>(back.data()), pos);  // rewritten in place
    ASSERT_TRUE(READ_APPNOTES(cal_, back.data(), text.data()));
    EXPECT_EQ(std::string(text.data()), longest);
    std::string over(kTextMax, 'y');
    EXPECT_FALSE(WRITE_APPNOTES(cal_, back.data(), over.c_str()));
    EXPECT_EQ(APPDB_LASTERROR(cal_), kAppTooLong);
    // The refused text must leave the old one whole, not cut short or half replaced.
    ASSERT_TRUE(READ_APPNOTES(cal_, back.data(), text.data()));
    EXPECT_EQ(std::string(text.data()), longest);

    ASSERT_TRUE(DEL_APPNOTES(cal_, back.data()));
    EXPECT_EQ(codec::get<AppRecord::TextPos>(back.data()), 0u);
    // A record without a text reads as an empty one; that is not an error.
    ASSERT_TRUE(READ_APPNOTES(cal_, back.data(), text.data()));
    EXPECT_STREQ(text.data(), "");
}

TEST_F(Store, MemberListsMustBeCountTimes13Plus17) {
    Rec r = App("ANNA", kMonday, 540, 600);
    std::vector<uint8_t> l = List({"ANNA", "BERT", "CARL"}, 1);
    // 3 * 13 + 17 = 56.
    ASSERT_EQ(l.size(), 56u);
    // Size 0 stands for a record that has no list yet.
    EXPECT_EQ(SIZE_APPUSERLIST(cal_, r.data()), 0u);
    ASSERT_TRUE(WRITE_APPUSERLIST(cal_, r.data(), l.data(), 56));
    EXPECT_EQ(SIZE_APPUSERLIST(cal_, r.data()), 56u);
    uint8_t back[AppUserList::kMaxSize] = {};
    ASSERT_TRUE(READ_APPUSERLIST(cal_, r.data(), back, sizeof back));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 56), l);
    // A buffer one byte too short is refused rather than filled in part.
    EXPECT_FALSE(READ_APPUSERLIST(cal_, r.data(), back, 55));

    std::vector<uint8_t> empty = List({});
    ASSERT_EQ(empty.size(), 17u);
    // The size is kept apart from the bytes so that the two can disagree. The cases are one byte
    // off either way, less than the 17 bytes of an empty list, and 256 members, whose 256 * 13 +
    // 17 = 3345 bytes obey the formula but are too many.
    struct Bad {
        std::vector<uint8_t> bytes;
        uint32_t size;
    } bad[] = {
        {l, 55}, {l, 57}, {empty, 16}, {empty, 3},
        {List(std::vector<std::string>(256, "U")), static_cast<uint32_t>(AppUserList::SizeFor(256))},
    };
    bad[0].bytes.resize(56);
    // The buffer grows with the size claimed, so the store may read all 57 bytes without leaving
    // it.
    bad[1].bytes.resize(57);
    for (const Bad& b : bad) {
        // A new record for each case, so that a list position of 0 afterwards shows the refused
        // call wrote nothing into it.
        Rec other = App("ANNA", kMonday, 540, 600);
        EXPECT_FALSE(WRITE_APPUSERLIST(cal_, other.data(), b.bytes.data(), b.size)) << b.size;
        EXPECT_EQ(APPDB_LASTERROR(cal_), kAppBadList);
        EXPECT_EQ(codec::get<AppRecord::ListPos>(other.data()), 0u);
    }
    // A list whose count disagrees with its size is refused as well.
    std::vector<uint8_t> lying = l;
    // Four members would take 4 * 13 + 17 = 69 bytes, but 56 are given.
    codec::put<AppUserList::Count>(lying.data(), 4);
    EXPECT_FALSE(WRITE_APPUSERLIST(cal_, r.data(), lying.data(), 56));
    ASSERT_TRUE(DEL_APPUSERLIST(cal_, r.data()));
    EXPECT_EQ(SIZE_APPUSERLIST(cal_, r.data()), 0u);
}

TEST_F(Store, GroupItemsAreFoundOnceByEachMemberAndNeverUnderGroup) {
    // Anna's own items lie on both sides of the group item, at 480 the same day and on the next
    // day, so the walk also shows that its key sorts among hers.
    uint32_t before = Add(App("ANNA", kMonday, 480, 500));
    // The owner given here does not last: AddGroupApp puts the group owner in its place. Anna
    // finds the item because she is in the member list.
    uint32_t g = AddGroupApp(cal_, App("ANNA", kMonday, 540, 600), {"ANNA", "BERT", "CARL"}, "Planning");
    uint32_t after = Add(App("ANNA", kMonday + 1, 480, 500));
    ASSERT_NE(g, 0u);
    EXPECT_EQ(Numbers(Walk(cal_, "ANNA", kMonday, 0)), (std::vector<uint32_t>{before, g, after}));
    for (const char* m : {"BERT", "CARL"}) {
        std::vector<Found> w = Walk(cal_, m, 0, 0);
        ASSERT_EQ(w.size(), 1u) << m;
        EXPECT_EQ(w[0], (Found{g, m, static_cast<uint32_t>(kMonday), 540}));
    }
    // The record carries the group owner but was added without a key, so nothing can be found
    // under that name.
    EXPECT_TRUE(Walk(cal_, kGroupOwner, 0, 0).empty());
    // Member names compare without regard to case.
    Key k = MakeKey("bert", 0, 0);
    Rec r{};
    EXPECT_EQ(FIRST_APP(cal_, r.data(), k.data()), g);

    // Deleting the item removes every member's key.
    ASSERT_TRUE(DeleteApp(cal_, g));
    for (const char* m : {"BERT", "CARL"}) EXPECT_TRUE(Walk(cal_, m, 0, 0).empty()) << m;
    // Only the group item's key has left Anna's walk; her own two stay.
    EXPECT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0)), (std::vector<uint32_t>{before, after}));
}

TEST_F(Store, RepeatingItemsComeFirstAndDayNotesBeforeTheDay) {
    uint32_t plain = Add(App("ANNA", kMonday + 5, 540, 600));
    // Time -1 sorts before minute 0, which puts a day note ahead of the timed items of its day.
    uint32_t notes = Add(App("ANNA", kMonday + 5, -1, -1));
    Rec rep = App("ANNA", kMonday + 30, 600, 660, kFlagConfirmed | kFlagAlarm, kItemRepeating);
    uint32_t repeating = Add(rep);
    // Added last but dated first, so the walk below cannot pass by following the order of adding.
    uint32_t early = Add(App("ANNA", kMonday, 700, 760));
    std::vector<Found> w = Walk(cal_, "ANNA", 0, 0);
    ASSERT_EQ(w.size(), 4u);
    // The key of a repeating item holds date 0 and time 0, not its first day kMonday + 30. That is
    // why it leads the walk though its date is the latest.
    EXPECT_EQ(w[0], (Found{repeating, "ANNA", 0, 0}));
    EXPECT_EQ(w[1].number, early);
    EXPECT_EQ(w[2], (Found{notes, "ANNA", static_cast<uint32_t>(kMonday + 5), -1}));
    EXPECT_EQ(w[3].number, plain);
    // A day's walk from time 0 passes its notes by; from -1 meets them first.
    EXPECT_EQ(Walk(cal_, "ANNA", kMonday + 5, 0)[0].number, plain);
    EXPECT_EQ(Walk(cal_, "ANNA", kMonday + 5, -1)[0].number, notes);
    // A repeating item has no alarm key, whatever its flags.
    Key k = MakeKey("ANNA", 0, 0);
    Rec r{};
    EXPECT_EQ(FIRST_APPALARM(cal_, r.data(), k.data()), 0u);
}

TEST_F(Store, ChangeTimeReKeysEveryKeyHolder) {
    uint32_t plain = Add(App("ANNA", kMonday, 540, 600));
    uint32_t g = AddGroupApp(cal_, App("ANNA", kMonday, 600, 660), {"BERT", "CARL"});
    uint8_t block[AppTimeBlock::kSize];
    // The block holds just the two dates and two times, which is all that CHG_APP changes.
    auto set_block = [&](uint32_t date, int16_t start, int16_t end) {
        codec::put<AppTimeBlock::Date>(block, date);
        codec::put_i16(block, AppTimeBlock::Start::offset, start);
        codec::put<AppTimeBlock::EndDate>(block, date);
        codec::put_i16(block, AppTimeBlock::End::offset, end);
    };
    set_block(kMonday + 3, 900, 960);
    ASSERT_TRUE(CHG_APP(cal_, block, plain));
    set_block(kMonday + 4, 420, 480);
    // One call moves the keys of both members. It is given no names, so the store has to take them
    // from the item's own list.
    ASSERT_TRUE(CHG_APP(cal_, block, g));
    // A single entry shows that the old key at 540 is gone and not merely joined by the new one.
    EXPECT_EQ(Walk(cal_, "ANNA", 0, 0), (std::vector<Found>{{plain, "ANNA", kMonday + 3, 900}}));
    for (const char* m : {"BERT", "CARL"})
        EXPECT_EQ(Walk(cal_, m, 0, 0), (std::vector<Found>{{g, m, kMonday + 4, 420}}));
    Rec r{};
    // The record must have moved with its key, its end as well as its start.
    ASSERT_TRUE(READ_APP(cal_, r.data(), plain));
    EXPECT_EQ(codec::get<AppRecord::EndDate>(r.data()), static_cast<uint32_t>(kMonday + 3));
    EXPECT_EQ(codec::get_i16(r.data(), AppRecord::End::offset), 960);
}

TEST_F(Store, TasksAreKeyedInBothSorts) {
    struct T {
        const char* owner;
        int32_t due;
        uint16_t priority;
    } tasks[] = {{"ANNA", 20, 2}, {"ANNA", 10, 3}, {"ANNA", 30, 0}, {"BERT", 5, 1}, {"ANNA", 10, 1}};
    std::vector<uint32_t> n;
    // n keeps the order of the table, so n[1] is the task due on day 10 with priority 3.
    for (const T& t : tasks) n.push_back(ADD_TODO(cal_, Task(t.owner, kMonday + t.due, t.priority).data(), 1));
    // By date: (10,1) (10,3) (20,2) (30,0); by priority: (0,30) (1,10) (2,20) (3,10).
    EXPECT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0, 0)), (std::vector<uint32_t>{n[4], n[1], n[0], n[2]}));
    EXPECT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0, 1)), (std::vector<uint32_t>{n[2], n[4], n[0], n[1]}));
    // The count takes in every owner, Bert's task included.
    EXPECT_EQ(COUNT_TODOS(cal_), 5u);

    // A group task: one key per member in both sorts.
    Rec g = Task(kGroupOwner, kMonday + 15, 2, kItemGroup);
    // Added with 0, the task has no key until ADD_TODOINDEXES enters one for each member.
    uint32_t gn = ADD_TODO(cal_, g.data(), 0);
    for (const char* m : {"BERT", "CARL"}) {
        Rec k = g;
        codec::put_text<TaskRecord::Owner>(k.data(), m);
        ASSERT_TRUE(ADD_TODOINDEXES(cal_, k.data(), gn));
    }
    for (int sort : {0, 1}) {
        EXPECT_EQ(Numbers(Walk(cal_, "CARL", 0, 0, sort)), (std::vector<uint32_t>{gn})) << sort;
        // Bert's own task comes first in either sort: day 5 before day 15, priority 1 before 2.
        EXPECT_EQ(Numbers(Walk(cal_, "BERT", 0, 0, sort)), (std::vector<uint32_t>{n[3], gn})) << sort;
    }
    Rec k = g;
    codec::put_text<TaskRecord::Owner>(k.data(), "CARL");
    // The name in the copy says whose key goes, and one call takes it out of both sorts.
    ASSERT_TRUE(DEL_TODOINDEXES(cal_, k.data(), gn));
    EXPECT_TRUE(Walk(cal_, "CARL", 0, 0, 1).empty());
    ASSERT_TRUE(DEL_TODO(cal_, n[1], 1));
    // The deleted task, priority 3, was the last in this sort; the others keep their order.
    EXPECT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0, 1)), (std::vector<uint32_t>{n[2], n[4], n[0]}));
}

TEST_F(Store, AlarmsAreFoundFromAMomentAndFollowTheirAppointment) {
    const uint32_t day = kMonday + 100;
    uint32_t nine = Add(App("ANNA", day, 540, 600, kFlagConfirmed | kFlagAlarm));  // lead 0: 9:00
    Rec r11 = App("ANNA", day, 660, 700, kFlagConfirmed | kFlagAlarm);
    codec::put_i16(r11.data(), AppRecord::AlarmLead::offset, 15);  // 10:45
    uint32_t eleven = Add(r11);
    Add(App("ANNA", day, 600, 630));  // no alarm
    // This alarm has no lead, so it stands at 720 under each member.
    uint32_t group = AddGroupApp(cal_, App("ANNA", day, 720, 780, kFlagConfirmed | kFlagAlarm), {"ANNA", "BERT"});

    // The key goes in as the moment to search from and comes back as that of the alarm found,
    // which found hands to the caller.
    auto first_from = [&](const char* user, uint32_t d, int16_t minute, Key* found = nullptr) {
        Key k = MakeKey(user, d, minute);
        Rec r{};
        uint32_t n = FIRST_APPALARM(cal_, r.data(), k.data());
        if (found) *found = k;
        return n;
    };
    Key k;
    EXPECT_EQ(first_from("ANNA", day, 0, &k), nine);
    EXPECT_EQ(k, MakeKey("ANNA", day, 540));
    // One minute past the 9:00 alarm at 540, so the search goes on to 660 - 15 = 645.
    EXPECT_EQ(first_from("ANNA", day, 541, &k), eleven);
    EXPECT_EQ(k, MakeKey("ANNA", day, 645));
    // Past 645 the next alarm is the group's at 720. The item at 600 has its alarm off and does
    // not turn up.
    EXPECT_EQ(first_from("ANNA", day, 646), group);
    EXPECT_EQ(first_from("BERT", day, 0), group);

    // The lead changes: rewritten and entered again, the alarm moves.
    Rec r{};
    ASSERT_TRUE(READ_APP(cal_, r.data(), nine));
    codec::put_i16(r.data(), AppRecord::AlarmLead::offset, 30);
    ASSERT_TRUE(WRITE_APP(cal_, r.data(), nine));
    // Writing the record does not move its alarm, so it is entered again: 540 - 30 = 510.
    ASSERT_TRUE(ADD_APPALARM(cal_, r.data(), nine));
    EXPECT_EQ(first_from("ANNA", day, 0, &k), nine);
    EXPECT_EQ(k, MakeKey("ANNA", day, 510));
    // From 511 the old moment 540 would still lie ahead. Finding eleven shows that it was
    // replaced.
    EXPECT_EQ(first_from("ANNA", day, 511), eleven);

    // Switched off and rewritten without removing its alarm: passed over.
    codec::put<AppRecord::Flags>(r.data(), kFlagConfirmed);
    ASSERT_TRUE(WRITE_APP(cal_, r.data(), nine));
    // The alarm entered at 510 was not removed, so the search has to look at the record's flags
    // and not at the key alone.
    EXPECT_EQ(first_from("ANNA", day, 0), eleven);
    ASSERT_TRUE(DEL_APPALARM(cal_, r.data(), eleven));
    EXPECT_EQ(first_from("ANNA", day, 0), group);
    ASSERT_TRUE(DeleteApp(cal_, group));
    EXPECT_EQ(first_from("ANNA", day, 0), 0u);
    // Deleting the group item has taken Bert's alarm as well as Anna's.
    EXPECT_EQ(first_from("BERT", day, 0), 0u);

    // An alarm before midnight of the day before.
    Rec early = App("CARL", day, 10, 40, kFlagConfirmed | kFlagAlarm);
    // 10 - 30 = -20 minutes, which is counted back from midnight: 1440 - 20 = 1420 on the day
    // before.
    codec::put_i16(early.data(), AppRecord::AlarmLead::offset, 30);
    uint32_t e = Add(early);
    EXPECT_EQ(first_from("CARL", day - 1, 0, &k), e);
    EXPECT_EQ(k, MakeKey("CARL", day - 1, 1420));
}

TEST_F(Store, TypesAreBuiltInOrCopiedFromTheLegend) {
    uint8_t t[AppTypeRecord::kSize];
    for (int i = 0; i < kTypes; ++i) {
        ASSERT_TRUE(GET_APPTYPE(cal_, i, t)) << i;
        EXPECT_NE(t[0], 0) << i;
        // The built-in types have all four low switches on.
        EXPECT_EQ(codec::get<AppTypeRecord::Switches>(t) & 0x0F, 0x0Fu);
    }
    EXPECT_FALSE(GET_APPTYPE(cal_, 16, t));
    EXPECT_FALSE(GET_APPTYPE(cal_, -1, t));
    GET_APPTYPE(cal_, 3, t);
    codec::put_text<AppTypeRecord::Description>(t, "Site visit");
    codec::put<AppTypeRecord::Colour>(t, 0x123456);
    // The low four bits are 2 here, unlike those of a built-in type, so the copy checked below
    // cannot be mistaken for one.
    codec::put<AppTypeRecord::Switches>(t, 0x0702);
    ASSERT_TRUE(PUT_APPTYPE(cal_, 3, t));

    std::string other = dir_.file("HOME");
    // The last argument names the calendar whose types the new one takes over, by its path without
    // extension. That calendar is still open under cal_ meanwhile.
    HAPPDB home = CREATE_APPOINT(other.c_str(), "", "", base_.c_str());
    ASSERT_NE(home, 0u);
    uint8_t copied[AppTypeRecord::kSize];
    ASSERT_TRUE(GET_APPTYPE(home, 3, copied));
    EXPECT_EQ(std::vector<uint8_t>(copied, copied + sizeof copied), std::vector<uint8_t>(t, t + sizeof t));
    CLOSE_APPOINT(home);
}

TEST_F(Store, HandlesAreChecked) {
    uint32_t n = Add(App("ANNA", kMonday, 540, 600));
    Rec r{};
    // The name may carry the .APP extension; the other tests open the same calendar without it.
    // Each open gives a handle of its own.
    HAPPDB other = OPEN_APPOINT((base_ + ".APP").c_str(), "", "", 1);
    ASSERT_NE(other, 0u);
    EXPECT_NE(other, cal_);
    EXPECT_TRUE(READ_APP(other, r.data(), n));
    ASSERT_EQ(CLOSE_APPOINT(other), 1);
    // A closed handle stays refused: closing it again gives 0 and reading through it fails.
    EXPECT_EQ(CLOSE_APPOINT(other), 0);
    EXPECT_FALSE(READ_APP(other, r.data(), n));
    EXPECT_EQ(APPDB_LASTERROR(other), kAppBadHandle);
    // Numbers that no call here has given out must be refused too, each call failing with its own
    // zero result.
    for (HAPPDB made_up : {other + 1000, 0u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(READ_APP(made_up, r.data(), n));
        EXPECT_EQ(ADD_APP(made_up, r.data(), 1), 0u);
        EXPECT_EQ(APPOINT_VERSION(made_up), 0);
    }
    // Closing the second handle has left the first one working.
    EXPECT_TRUE(READ_APP(cal_, r.data(), n));
}

TEST_F(Store, OpeningRefusesWhatIsNotAWholeCalendar) {
    // Closed before its .APP file is written over directly.
    CLOSE_APPOINT(cal_);
    cal_ = 0;
    EXPECT_EQ(OPEN_APPOINT(dir_.file("NONE").c_str(), "", "", 1), 0u);
    EXPECT_EQ(APPDB_LASTERROR(0), kAppNoFile);
    EXPECT_EQ(OPEN_APPOINT(base_.c_str(), "OTHER", "", 1), 0u);
    EXPECT_EQ(APPDB_LASTERROR(0), kAppBadFile);

    std::vector<uint8_t> app = ReadAll(base_ + ".APP");
    // An older calendar opens and says so; a damaged signature does not.
    std::vector<uint8_t> old = app;
    // Bytes 16 and 17 hold the version, so this makes it 0x0100, or 256.
    old[16] = 0x00;
    old[17] = 0x01;
    WriteAll(base_ + ".APP", old);
    HAPPDB h = OPEN_APPOINT(base_.c_str(), "", "", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(APPOINT_VERSION(h), 256);
    ASSERT_TRUE(APPOINT_UPDATEVERSION(h));
    EXPECT_EQ(APPOINT_VERSION(h), 512);
    CLOSE_APPOINT(h);
    // The version was all that differed, so after the update the file must again equal the first
    // copy byte for byte.
    EXPECT_EQ(ReadAll(base_ + ".APP"), app);
    // Byte 3 is the first P of "Z6APP", in the signature's text and not in its version.
    app[3] = 'X';
    WriteAll(base_ + ".APP", app);
    EXPECT_EQ(OPEN_APPOINT(base_.c_str(), "", "", 1), 0u);
    EXPECT_EQ(APPDB_LASTERROR(0), kAppBadFile);
}

TEST_F(Store, ABracketHoldsOffEveryOtherWriterUntilItEnds) {
    // A second handle on the same files plays the other program, and the thread below writes
    // through it.
    HAPPDB other = OPEN_APPOINT(base_.c_str(), "", "", 1);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(BEGIN_APPCHANGE(cal_));
    uint32_t mine = Add(App("ANNA", kMonday, 540, 600));
    // Both are written by the thread and read by the test, hence atomic.
    std::atomic<uint32_t> theirs{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        theirs = ADD_APP(other, App("BERT", kMonday, 540, 600).data(), 1);
        done = true;
    });
    // Long enough for the thread to reach its add, which must still be waiting when done is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    // Still inside the bracket: more changes of this handle go through.
    Rec r = App("ANNA", kMonday, 600, 660);
    ASSERT_TRUE(WRITE_APPNOTES(cal_, r.data(), "inside"));
    uint32_t mine2 = Add(r);
    EXPECT_NE(mine2, 0u);
    ASSERT_TRUE(END_APPCHANGE(cal_));
    // The thread is joined before its result is read and before the handle it writes through is
    // closed.
    writer.join();
    EXPECT_NE(theirs.load(), 0u);
    EXPECT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0)), (std::vector<uint32_t>{mine, mine2}));
    EXPECT_EQ(Numbers(Walk(cal_, "BERT", 0, 0)), (std::vector<uint32_t>{theirs.load()}));
    CLOSE_APPOINT(other);
}

TEST_F(Store, ReindexBuildsEveryKeyAfreshFromTheRecords) {
    uint32_t plain = Add(App("ANNA", kMonday, 540, 600, kFlagConfirmed | kFlagAlarm));
    uint32_t g = AddGroupApp(cal_, App("ANNA", kMonday, 600, 660), {"BERT", "CARL"});
    uint32_t rep = Add(App("ANNA", kMonday, 700, 760, kFlagConfirmed, kItemRepeating));
    uint32_t task = ADD_TODO(cal_, Task("ANNA", kMonday + 3, 2).data(), 1);
    // Records rewritten in place keep their old keys: the plain one under
    // ANNA, although it now belongs to DORA.
    Rec r = App("DORA", kMonday + 1, 480, 500, kFlagConfirmed | kFlagAlarm);
    ASSERT_TRUE(WRITE_APP(cal_, r.data(), plain));
    // The repeating item leads because its key has date 0. The plain one is still found at its old
    // place.
    ASSERT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0)), (std::vector<uint32_t>{rep, plain}));
    // The calendar is closed for the rebuild and opened again afterwards, so the checks below go
    // through a new handle.
    CLOSE_APPOINT(cal_);
    cal_ = 0;

    ASSERT_EQ(REINDEX_APPOINT(base_.c_str(), ""), 1) << APPDB_LASTERROR(0);
    cal_ = OPEN_APPOINT(base_.c_str(), "", "", 1);
    ASSERT_NE(cal_, 0u);
    // The plain item has left Anna, since the rebuild goes by the owner now in the record.
    EXPECT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0)), (std::vector<uint32_t>{rep}));
    EXPECT_EQ(Walk(cal_, "DORA", 0, 0), (std::vector<Found>{{plain, "DORA", kMonday + 1, 480}}));
    // The record itself names only the group owner, so these keys have to come from the stored
    // member list.
    for (const char* m : {"BERT", "CARL"}) EXPECT_EQ(Numbers(Walk(cal_, m, 0, 0)), (std::vector<uint32_t>{g})) << m;
    for (int sort : {0, 1}) EXPECT_EQ(Numbers(Walk(cal_, "ANNA", 0, 0, sort)), (std::vector<uint32_t>{task})) << sort;
    // The alarm follows the record's new moment.
    Key k = MakeKey("DORA", kMonday + 1, 0);
    Rec found{};
    // The moment is 480 with no lead, on the new day and under the new owner.
    EXPECT_EQ(FIRST_APPALARM(cal_, found.data(), k.data()), plain);
    EXPECT_EQ(k, MakeKey("DORA", kMonday + 1, 480));
    EXPECT_EQ(REINDEX_APPOINT(dir_.file("NONE").c_str(), ""), 0);
}

TEST_F(Store, SyncWritesAreZeroOrOneAndChangesStandUnderEither) {
    // Values other than 0 and 1 are refused with 0; taking one gives 1.
    EXPECT_EQ(SET_APPSYNCWRITES(2), 0);
    EXPECT_EQ(SET_APPSYNCWRITES(-1), 0);
    // Dated before the group items of both rounds, so that it should still lead Anna's walk at the
    // end.
    uint32_t plain = Add(App("ANNA", kMonday, 540, 600));
    for (int on : {1, 0}) {
        ASSERT_EQ(SET_APPSYNCWRITES(on), 1);
        HAPPDB other = OPEN_APPOINT(base_.c_str(), "", "", 1);
        ASSERT_NE(other, 0u);
        // The round with 1 comes first and uses kMonday + 2, the one with 0 uses kMonday + 1, so
        // the two items have different days.
        Rec r = App("ANNA", kMonday + 1 + on, 540, 600);
        uint32_t n = AddGroupApp(other, r, {"ANNA", "BERT"}, "synced");
        EXPECT_NE(n, 0u) << on;
        CLOSE_APPOINT(other);
        // Read through the first handle: Bert has 2 - 1 = 1 item after the first round and 2 - 0 =
        // 2 after the second.
        EXPECT_EQ(Numbers(Walk(cal_, "BERT", 0, 0)).size(), static_cast<size_t>(2 - on)) << on;
    }
    EXPECT_EQ(Walk(cal_, "ANNA", 0, 0).front().number, plain);
    // The journal stands beside the calendar's nine files.
    EXPECT_TRUE(std::filesystem::exists(base_ + ".JNL"));
}
