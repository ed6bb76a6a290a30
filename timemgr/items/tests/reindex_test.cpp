// The rebuild of a calendar's indexes and the conversion of an old
// calendar: the keys and alarm entries each kind of item gets, Cancel and
// failure keeping the old files byte for byte, and the converted records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/cvnappdb.h"
#include "timemgr/items/convert.h"
#include "timemgr/items/records.h"
#include "timemgr/items/reindex.h"

using namespace timemgr;
using cvnappdb::AppIndexKey;
using cvnappdb::AppRecord;
using cvnappdb::AppUserList;
using cvnappdb::TaskRecord;

namespace {

// The day the tests date their items from; what they expect is always relative to it.
constexpr uint32_t kDay = 726467 + 100;
// The nine files of a calendar that SetBytes compares; a file with another extension goes
// unnoticed there.
const char* const kSetFiles[] = {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"};

using Key = std::vector<uint8_t>;
// Builds an index key by hand: the name padded with zeros, the date at 9 and the signed time at
// 13. For a task the last field is the priority. The name has to fit the nine bytes before the
// date, as its length is not checked here.
Key K(const char* user, int32_t date, int16_t time) {
    Key k(AppIndexKey::kSize, 0);
    std::memcpy(k.data(), user, std::strlen(user));
    codec::put_u32(k.data(), 9, static_cast<uint32_t>(date));
    codec::put_i16(k.data(), 13, time);
    return k;
}

// Records what a run reports and cancels at the nth question.
struct Progress : CalRunProgress {
    std::vector<unsigned> phases;
    std::vector<int> scales;
    // Questions are counted from 1, so 0 lets a run go to its end.
    int cancel_at = 0;
    int asked = 0;
    void Phase(unsigned id) override { phases.push_back(id); }
    void Scale(int p) override { scales.push_back(p); }
    bool Cancelled() override { return ++asked == cancel_at; }
};

std::vector<uint8_t> List(const std::vector<std::string>& members) {
    std::vector<uint8_t> l(AppUserList::SizeFor(members.size()), 0);
    codec::put<AppUserList::Count>(l.data(), static_cast<uint32_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) codec::put_text(l.data(), AppUserList::NameAt(i), 9, members[i]);
    return l;
}

// Gives each test a calendar of its own in a fresh directory. The runs under test take the path
// and not the handle, so a test adds its items, calls Close, starts the run, and calls Reopen to
// look at the result.
class CalendarSet : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run side by side out of each
        // other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("reindex-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        base_ = (dir_ / "WORK").string();
        cal_ = CREATE_APPOINT(base_.c_str(), "Sales", "", "");
        ASSERT_NE(cal_, 0u);
    }
    void TearDown() override {
        // The calendar is closed before its directory goes, as Windows does not as a rule delete a
        // file that is still open. The error code keeps a failed removal from throwing.
        if (cal_) CLOSE_APPOINT(cal_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Reopen() {
        if (cal_) CLOSE_APPOINT(cal_);
        cal_ = OPEN_APPOINT(base_.c_str(), "", "", 1);
        ASSERT_NE(cal_, 0u);
    }
    void Close() {
        CLOSE_APPOINT(cal_);
        // Zero marks the calendar as closed; without it Reopen and TearDown would close the same
        // handle again.
        cal_ = 0;
    }
    // Items written without keys: only a rebuild gives them theirs.
    uint32_t App(const char* owner, int16_t start, uint16_t flags, uint16_t kind = 0,
                 const std::vector<std::string>& members = {}) {
        AppImage r = AppNewRecord(kDay, start, static_cast<int16_t>(start + 60), flags, owner, owner);
        codec::put<AppRecord::Kind>(r.data(), kind);
        codec::put<AppRecord::AlarmLead>(r.data(), 15);
        // The record goes in first, for its number. A group item's list is then written with the
        // same record image, and the image is stored again under that number. A failure on the way
        // gives 0, so a caller has one value to check.
        uint32_t n = ADD_APP(cal_, r.data(), 0);
        if (n && !members.empty()) {
            std::vector<uint8_t> l = List(members);
            if (!WRITE_APPUSERLIST(cal_, r.data(), l.data(), static_cast<uint32_t>(l.size())) || !WRITE_APP(cal_, r.data(), n))
                return 0;
        }
        return n;
    }
    uint32_t Task(const char* owner, uint32_t due, uint16_t priority, const std::vector<std::string>& members = {}) {
        AppImage r{};
        codec::put<TaskRecord::Due>(r.data(), due);
        // The priority goes in as the whole flags word and comes back as the last field of the
        // task's key. Like App, this adds the item without keys.
        codec::put<TaskRecord::Flags>(r.data(), priority);
        codec::put_text<TaskRecord::Owner>(r.data(), owner);
        codec::put<TaskRecord::Kind>(r.data(), members.empty() ? 0 : 1);
        uint32_t n = ADD_TODO(cal_, r.data(), 0);
        if (n && !members.empty()) {
            std::vector<uint8_t> l = List(members);
            if (!WRITE_TODOUSERLIST(cal_, r.data(), l.data(), static_cast<uint32_t>(l.size())) ||
                !WRITE_TODO(cal_, r.data(), n))
                return 0;
        }
        return n;
    }
    // Every entry of an index as (key, record).
    std::multimap<Key, uint32_t> Entries(bool tasks, int sort) {
        // The map sorts by the bytes of the key, not by the order of the index, so comparing two
        // of them checks which entries exist and not how the index sorts them. It is a multimap so
        // that equal keys of different records all count. The sort argument matters for tasks
        // only.
        std::multimap<Key, uint32_t> out;
        uint8_t rec[AppRecord::kSize];
        Key key(AppIndexKey::kSize, 0);
        uint32_t n = tasks ? FIRST_TODO(cal_, rec, key.data(), sort) : FIRST_APP(cal_, rec, key.data());
        // The limit ends the walk if a damaged index leads in a circle; a test with more than 100
        // entries would have to raise it.
        for (int i = 0; n && i < 100; ++i) {
            out.emplace(key, n);
            n = tasks ? NEXT_TODO(cal_, rec, key.data(), sort, 1) : NEXT_APP(cal_, rec, key.data(), 1);
        }
        return out;
    }
    // The first alarm entry of user, when it is the user's.
    uint32_t Alarm(const char* user, Key* at = nullptr) {
        uint8_t rec[AppRecord::kSize];
        // The search starts from the user's lowest key, and the call puts the key it finds in the
        // same buffer. For a user without alarms that can be the next user's entry, hence the
        // comparison of names before the number is passed on.
        Key key = K(user, 0, 0);
        uint32_t n = FIRST_APPALARM(cal_, rec, key.data());
        if (!n || cvnappdb::CompareNames(reinterpret_cast<const char*>(key.data()), 9, user, 9)) return 0;
        if (at) *at = key;
        return n;
    }
    std::map<std::string, std::vector<uint8_t>> SetBytes() const {
        std::map<std::string, std::vector<uint8_t>> out;
        for (const char* ext : kSetFiles) {
            // A file that cannot be opened reads as empty, so a missing file and an empty one
            // compare equal.
            std::ifstream in(base_ + ext, std::ios::binary);
            out[ext].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }
    bool LeftOver() const {
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            // A tilde marks the working files of a run. Only the file name is searched, because
            // the path of a temporary directory may contain a tilde itself.
            const std::string n = e.path().filename().string();
            if (n.find('~') != std::string::npos) return true;
        }
        return false;
    }

    std::filesystem::path dir_;
    std::string base_;
    HAPPDB cal_ = 0;
};

}  // namespace

TEST(CalendarKeyOrder, NamesWithoutCaseThenSignedFields) {
    struct Row {
        Key a, b;
        // The expected answers are exactly -1, 0 or 1. The first holds for appointments and for
        // tasks by date, the second for tasks by priority.
        int apps, by_priority;
    };
    const Row rows[] = {
        {K("anna", 5, 1), K("ANNA", 5, 1), 0, 0},
        {K("ANNA", 5, 9), K("BOB", 1, 0), -1, -1},
        {K("ANNA", -1, 0), K("ANNA", 0, 0), -1, -1},   // the date is signed
        {K("ANNA", 5, -1), K("ANNA", 5, 0), -1, -1},   // and so is the time
        {K("ANNA", 6, 1), K("ANNA", 5, 2), 1, -1},     // priority before date
        {K("ANNA", 5, 3), K("ANNA", 9, 2), -1, 1},
        {K("ANN", 5, 3), K("ANNA", 5, 3), -1, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CalCompareAppKeys(r.a.data(), r.b.data()), r.apps);
        EXPECT_EQ(CalCompareTaskKeysByDate(r.a.data(), r.b.data()), r.apps);
        EXPECT_EQ(CalCompareTaskKeysByPriority(r.a.data(), r.b.data()), r.by_priority);
        // With the arguments swapped the sign has to turn, or a sort by this function would have
        // no fixed order.
        EXPECT_EQ(CalCompareTaskKeysByPriority(r.b.data(), r.a.data()), -r.by_priority);
    }
}

TEST_F(CalendarSet, RebuildGivesEachKindItsKeysAndAlarms) {
    // App and Task add items without keys, so each entry found after the run comes from the
    // rebuild.
    const uint32_t plain = App("ANNA", 600, cvnappdb::kFlagAlarm);
    const uint32_t group = App(cvnappdb::kGroupOwner, 660, cvnappdb::kFlagAlarm, cvnappdb::kItemGroup,
                               {"ANNA", "BOB", "CARL"});
    const uint32_t repeating = App("DORA", 720, cvnappdb::kFlagAlarm, cvnappdb::kItemRepeating);
    const uint32_t task = Task("ANNA", kDay + 3, 2);
    const uint32_t group_task = Task(cvnappdb::kGroupOwner, kDay + 5, 1, {"BOB", "CARL"});
    ASSERT_TRUE(plain && group && repeating && task && group_task);
    Close();

    Progress p;
    EXPECT_EQ(CalReindexCalendar(base_, p), CalRunResult::kDone);
    EXPECT_EQ(p.phases, (std::vector<unsigned>{kReindexAppsText, kReindexTasksText}));
    // Three appointments and two tasks make five items, so each one done adds 20 percent, and the
    // scale runs on from appointments to tasks without starting again.
    EXPECT_EQ(p.scales, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_FALSE(LeftOver());

    Reopen();
    // The group item is entered once for each member and not under the group owner's name. The
    // repeating item gets date 0 and time 0 in place of its own day and start.
    const std::multimap<Key, uint32_t> apps = {
        {K("ANNA", kDay, 600), plain}, {K("ANNA", kDay, 660), group}, {K("BOB", kDay, 660), group},
        {K("CARL", kDay, 660), group}, {K("DORA", 0, 0), repeating},
    };
    EXPECT_EQ(Entries(false, 0), apps);
    // Alarms 15 minutes ahead for each member; none for the repeating one.
    Key at;
    EXPECT_EQ(Alarm("BOB", &at), group);
    // 660 less the lead of 15 is 645.
    EXPECT_EQ(at, K("BOB", kDay, 645));
    EXPECT_EQ(Alarm("CARL"), group);
    // ANNA has two alarms, her own at 585 and the group's at 645; the earlier one comes first.
    EXPECT_EQ(Alarm("ANNA", &at), plain);
    EXPECT_EQ(at, K("ANNA", kDay, 585));
    EXPECT_EQ(Alarm("DORA"), 0u);
    // Both task indexes hold the plain task's key and each member's.
    const std::multimap<Key, uint32_t> tasks = {
        {K("ANNA", kDay + 3, 2), task}, {K("BOB", kDay + 5, 1), group_task}, {K("CARL", kDay + 5, 1), group_task}};
    EXPECT_EQ(Entries(true, 0), tasks);
    EXPECT_EQ(Entries(true, 1), tasks);
}

TEST_F(CalendarSet, AnEmptyCalendarGetsEmptyIndexes) {
    Close();
    Progress p;
    EXPECT_EQ(CalReindexCalendar(base_, p), CalRunResult::kDone);
    // Without items there is no share to report, so Scale is not called at all.
    EXPECT_TRUE(p.scales.empty());
    Reopen();
    EXPECT_TRUE(Entries(false, 0).empty());
    EXPECT_TRUE(Entries(true, 1).empty());
}

TEST_F(CalendarSet, CancelKeepsTheOldIndexesByteForByte) {
    // Keyed items: the old indexes are good, and stay.
    AppImage r = AppNewRecord(kDay, 600, 660, cvnappdb::kFlagAlarm, "ANNA", "ANNA");
    // The last argument of 1 enters the item's keys at once, unlike in App, so there are working
    // indexes to lose.
    ASSERT_TRUE(ADD_APP(cal_, r.data(), 1));
    r = AppNewRecord(kDay + 1, 600, 660, cvnappdb::kFlagAlarm, "BOB", "BOB");
    ASSERT_TRUE(ADD_APP(cal_, r.data(), 1));
    ASSERT_TRUE(Task("ANNA", kDay, 3));
    Close();
    const auto before = SetBytes();
    // With three items in the calendar, stopping at the third question shows that a cancel is
    // still honoured late in the run, when keys have already been gathered.
    for (int at : {1, 2, 3}) {
        Progress p;
        p.cancel_at = at;
        EXPECT_EQ(CalReindexCalendar(base_, p), CalRunResult::kCancelled) << at;
        EXPECT_EQ(SetBytes(), before) << at;
        EXPECT_FALSE(LeftOver()) << at;
    }
    Reopen();
    EXPECT_EQ(Entries(false, 0).size(), 2u);
    // BOB sorts behind ANNA, so the last entry of the map is his appointment; his alarm must still
    // lead to the same record.
    EXPECT_EQ(Alarm("BOB"), Entries(false, 0).rbegin()->second);
}

TEST_F(CalendarSet, OnlyACurrentCalendarIsRebuilt) {
    Close();
    {
        // Opening for both reading and writing keeps the contents, where writing alone would empty
        // the file. The block closes the stream, so the changed bytes are on disk before the run
        // starts.
        std::fstream f(base_ + ".APP", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(16);
        // Low byte first, 0 and 1 read as 0x0100. A current calendar has 512.
        f.put(0).put(1);  // version 256
    }
    const auto before = SetBytes();
    Progress p;
    // An older version and a missing calendar get the same answer, and neither attempt may change
    // the files.
    EXPECT_EQ(CalReindexCalendar(base_, p), CalRunResult::kOpenFailed);
    EXPECT_EQ(CalReindexCalendar((dir_ / "NONE").string(), p), CalRunResult::kOpenFailed);
    EXPECT_EQ(SetBytes(), before);
}

#ifndef _WIN32
TEST_F(CalendarSet, AProcessKilledDuringTheRunLeavesTheOldIndexes) {
    AppImage r = AppNewRecord(kDay, 600, 660, cvnappdb::kFlagAlarm, "ANNA", "ANNA");
    const uint32_t n = ADD_APP(cal_, r.data(), 1);
    ASSERT_TRUE(n);
    // Closed before the fork, so that the child works on a handle it opened itself and shares none
    // with the parent.
    Close();
    const auto before = SetBytes();
    pid_t child = fork();
    if (child == 0) {
        // Halfway through a run: keys and an alarm entered, then gone.
        HAPPDB h = REINDEX_OPEN(base_.c_str(), "", CalCompareAppKeys, CalCompareTaskKeysByDate,
                                CalCompareTaskKeysByPriority);
        // A name that no item has: if the child's unfinished work reached the real index, the
        // entry would stand out.
        Key k = K("ZED", 1, 1);
        uint8_t rec[AppRecord::kSize];
        // Leaving by _exit skips destructors and the fixture's TearDown, which would delete the
        // directory under the parent; REINDEX_OPEN's handle is left unclosed, as in a killed
        // process. Status 0 tells the parent that each step worked, and 3 that the child did not
        // get that far.
        _exit(h && REINDEX_ADDKEY(h, 0, 0, k.data(), n) && REINDEX_RECORD(h, 0, 0, rec) == n &&
                      ADD_APPALARM(h, rec, n)
                  ? 0
                  : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(SetBytes(), before);
    Reopen();
    EXPECT_EQ(Entries(false, 0), (std::multimap<Key, uint32_t>{{K("ANNA", kDay, 600), n}}));
    // The next run replaces what the killed one left.
    Close();
    Progress p;
    EXPECT_EQ(CalReindexCalendar(base_, p), CalRunResult::kDone);
    EXPECT_FALSE(LeftOver());
}
#endif

namespace {

// Old records carry user identifiers at 12 (owner) and 16 (set by).
bool Names(uint32_t id, char* out) {
    // An identifier not listed here, 0 among them, answers false and leaves the output as it was.
    // The caller's buffer must hold the name and its NUL.
    static const std::map<uint32_t, std::string> users = {{7, "ANNA"}, {9, "BOB"}};
    auto it = users.find(id);
    if (it == users.end()) return false;
    std::strcpy(out, it->second.c_str());
    return true;
}

}  // namespace

TEST_F(CalendarSet, ConversionRewritesEveryRecordWithAFreshIdentifier) {
    struct Old {
        int16_t start, end;
        uint32_t owner, set_by;
        const char *want_owner, *want_set_by;
        int16_t want_end;
    };
    // An end before the start becomes the start plus 30 minutes: 600 to 540 gives 630, and 480 to
    // 420 gives 510. An end behind the start stays, as 700 does. The set-by identifier 0 in the
    // second row leaves that name blank, though the record held OLDSET.
    const Old old[] = {
        {600, 540, 7, 9, "ANNA", "BOB", 630},
        {600, 700, 9, 0, "BOB", "", 700},
        {480, 420, 7, 7, "ANNA", "ANNA", 510},
    };
    std::vector<uint32_t> numbers;
    for (const Old& o : old) {
        AppImage r = AppNewRecord(kDay, o.start, o.end, 0, "OLD", "OLDSET");
        // Values the conversion has to replace: the end date returns to the item's own day, and
        // the two identifiers and the word at 89 become zero.
        codec::put<AppRecord::EndDate>(r.data(), kDay + 9);
        codec::put_u32(r.data(), 12, o.owner);
        codec::put_u32(r.data(), 16, o.set_by);
        codec::put_u16(r.data(), 89, 0xBEEF);
        numbers.push_back(ADD_APP(cal_, r.data(), 1));
        ASSERT_TRUE(numbers.back());
    }
    AppImage t{};
    codec::put<TaskRecord::Due>(t.data(), kDay);
    codec::put_text<TaskRecord::Owner>(t.data(), "OLD");
    codec::put_u16(t.data(), 4, 77);
    codec::put_u32(t.data(), 12, 9);
    const uint32_t task = ADD_TODO(cal_, t.data(), 1);
    ASSERT_TRUE(task);
    Close();
    {
        std::fstream f(base_ + ".APP", std::ios::in | std::ios::out | std::ios::binary);
        // Marks the calendar as version 256, so that the conversion accepts it.
        f.seekp(16);
        f.put(0).put(1);
    }

    Progress p;
    AppIdSource ids(1, 2, "TEST");
    EXPECT_EQ(CalConvertCalendar(base_, p, Names, ids), CalRunResult::kDone);
    EXPECT_EQ(p.phases, (std::vector<unsigned>{kConvertAppsText, kConvertTasksText}));
    EXPECT_EQ(p.scales.back(), 100);
    EXPECT_FALSE(LeftOver());

    Reopen();
    EXPECT_EQ(APPOINT_VERSION(cal_), 512);
    std::set<uint32_t> seen;
    for (size_t i = 0; i < numbers.size(); ++i) {
        uint8_t r[AppRecord::kSize];
        ASSERT_TRUE(READ_APP(cal_, r, numbers[i]));
        EXPECT_EQ(codec::get_text<AppRecord::Owner>(r), old[i].want_owner) << i;
        EXPECT_EQ(codec::get_text<AppRecord::SetBy>(r), old[i].want_set_by) << i;
        EXPECT_EQ(codec::get_i16(r, AppRecord::End::offset), old[i].want_end) << i;
        EXPECT_EQ(codec::get<AppRecord::EndDate>(r), kDay) << i;
        // Joined with OR, the three fields give 0 only if each of them is 0.
        EXPECT_EQ(codec::get_u32(r, 12) | codec::get_u32(r, 16) | codec::get_u16(r, 89), 0u) << i;
        seen.insert(codec::get<AppRecord::Id>(r));
    }
    uint8_t r[AppRecord::kSize];
    ASSERT_TRUE(READ_TODO(cal_, r, task));
    EXPECT_EQ(codec::get_text<TaskRecord::Owner>(r), "BOB");
    EXPECT_EQ(codec::get_u16(r, 4), 0u);
    seen.insert(codec::get<TaskRecord::Id>(r));
    // Three appointments and one task make four identifiers, all different, across both kinds of
    // item.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.count(0), 0u);

    // A second conversion keeps the names the first one gave.
    Close();
    {
        std::fstream f(base_ + ".APP", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(16);
        f.put(0).put(1);
    }
    EXPECT_EQ(CalConvertCalendar(base_, p, Names, ids), CalRunResult::kDone);
    Reopen();
    // Both old identifiers are 0 by now, so nothing is left to look up and the names in the record
    // must stand.
    ASSERT_TRUE(READ_APP(cal_, r, numbers[0]));
    EXPECT_EQ(codec::get_text<AppRecord::Owner>(r), "ANNA");
    EXPECT_EQ(codec::get_text<AppRecord::SetBy>(r), "BOB");
}

TEST_F(CalendarSet, ACancelledConversionLeavesAllNineFilesAsTheyWere) {
    for (int i = 0; i < 3; ++i) {
        AppImage r = AppNewRecord(kDay + i, 600, 540, 0, "OLD", "");
        codec::put_u32(r.data(), 12, 7);
        ASSERT_TRUE(ADD_APP(cal_, r.data(), 1));
    }
    AppImage t{};
    codec::put<TaskRecord::Due>(t.data(), kDay);
    codec::put_text<TaskRecord::Owner>(t.data(), "OLD");
    ASSERT_TRUE(ADD_TODO(cal_, t.data(), 1));
    Close();
    {
        std::fstream f(base_ + ".APP", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(16);
        f.put(0).put(1);
    }
    const auto before = SetBytes();
    // Three appointments and a task are waiting. Cancelling at the third and fourth question
    // checks that records already converted do not reach the real files.
    for (int at : {1, 3, 4}) {
        Progress p;
        p.cancel_at = at;
        EXPECT_EQ(CalConvertCalendar(base_, p, Names), CalRunResult::kCancelled) << at;
        EXPECT_EQ(SetBytes(), before) << at;
        EXPECT_FALSE(LeftOver()) << at;
    }
    Progress p;
    EXPECT_EQ(CalConvertCalendar((dir_ / "NONE").string(), p, Names), CalRunResult::kOpenFailed);
}
