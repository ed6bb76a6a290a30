// Calendar merge: items found again by key, date, start, owner and
// identifier; existing or incoming items win; notes of the day joined
// once and bounded; the option filters; and the copy of the nine files,
// which leaves the destination alone unless every file could be copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "timemgr/items/tests/calfixture.h"
#include "timemgr/items/calmerge.h"
#include "timemgr/items/clipfile.h"
#include "timemgr/items/calname.h"
#include "timemgr/items/daynotes.h"
#include "timemgr/items/walk.h"

using namespace timemgr;

namespace {

namespace fs = std::filesystem;
// Merges and copies between two small calendars that each case fills afresh in temporary folders.
// The merge calls take the target first and the source second, and are judged by the counts they
// return, by the number of records left in the target and by the texts met on a walk over its
// keys. Records and keys differ in number, since a group item has one key for each member. The
// copy tests work on base paths instead of handles and compare the bytes of all the files before
// and after.
constexpr uint32_t kJune3 = 738000;

// What stays at zero matters as much: MergePrecedence 0 lets the incoming item win, MergeUsers 0
// takes only the items of the user named in the call, and MergeFrom 0 sets no first day. Tests
// change these fields one by one.
MergeOptions AllOn() {
    MergeOptions o{};
    o.MergeAppoints = o.MergeTasks = o.MergeNotes = 1;
    o.MergeTentative = o.MergeDelegated = o.MergeResched = o.MergeComplete = o.MergeCancelled = 1;
    o.MergeIncomplete = o.MergeGroup = o.MergeRepeating = 1;
    return o;
}

// A half-hour appointment, by default 09:00 to 09:30. The identifier is set by hand so that two
// calendars can hold what counts as the same item.
AppImage Appt(uint32_t id, int16_t start = 540, const char* owner = "ANNA", uint32_t date = kJune3) {
    AppImage a = AppNewRecord(date, start, static_cast<int16_t>(start + 30), 0, owner, owner);
    codec::put<AppRecord::Id>(a.data(), id);
    return a;
}

std::vector<std::string> Texts(HAPPDB cal) {
    std::vector<std::string> out;
    AppImage r{};
    // An empty owner, date 0 and the lowest 16-bit start sort before the real keys, so the walk
    // begins at the first one.
    WalkKey k = AppWalkKey("", 0, -32768);
    std::vector<char> buf(cvnappdb::kTextMax);
    ItemWalk(cal, WalkOrder::kAppointments, r.data(), k.data(), {}, [&](uint32_t, const uint8_t* rec, const uint8_t*) {
        // The buffer is shared by all the steps; without this a record that has no text would show
        // the text of the one before.
        buf[0] = 0;
        if (codec::get<AppRecord::TextPos>(rec)) READ_APPNOTES(cal, rec, buf.data());
        out.push_back(buf.data());
        // True keeps the walk going.
        return true;
    });
    return out;
}

}  // namespace

TEST(CalMerge, SecondMergeWithExistingWinningAddsNothing) {
    testcal::Calendar target("MTARGET"), source("MSOURCE");
    ASSERT_NE(source.Plain(Appt(11), "Dentist"), 0u);
    ASSERT_NE(source.Group(Appt(12, 600), {"ANNA", "BEN"}, "Board"), 0u);
    ASSERT_NE(source.Repeating(Appt(13, 480), kRuleDaily, {0}, "Standup"), 0u);
    MergeOptions o = AllOn();
    // With 1 an item already in the target wins and is counted as kept; nothing is written for it.
    o.MergePrecedence = 1;
    o.MergeUsers = 1;
    MergeCounts c = CalMergeApps(target.Handle(), source.Handle(), o, "ANNA");
    // Three items, though they bring four keys: the group is added once and keyed for ANNA and
    // BEN.
    EXPECT_EQ(c.added, 3u);
    EXPECT_EQ(COUNT_APPOINTMENTS(target.Handle()), 3u);
    c = CalMergeApps(target.Handle(), source.Handle(), o, "ANNA");
    EXPECT_EQ(c.added, 0u);
    EXPECT_EQ(c.kept, 3u);
    EXPECT_EQ(COUNT_APPOINTMENTS(target.Handle()), 3u);
    // The order follows the keys. The repeating item is keyed with date 0 and start 0 and so
    // leads, then come 09:00 and 10:00 for ANNA, and last the group again under BEN.
    EXPECT_EQ(Texts(target.Handle()), (std::vector<std::string>{"Standup", "Dentist", "Board", "Board"}));
}

TEST(CalMerge, IncomingWinningReplacesAndTellsWhatMoved) {
    testcal::Calendar target("MTARGET"), source("MSOURCE");
    const uint32_t old = target.Plain(Appt(21), "old text");
    ASSERT_NE(source.Plain(Appt(21), "new text"), 0u);
    MergeOptions o = AllOn();
    std::vector<MergeReplaced> moved;
    // The callback gets the old number, the new number and the new record, so a caller that
    // remembers an item by its number can follow it.
    MergeCounts c = CalMergeApps(target.Handle(), source.Handle(), o, "ANNA",
                                 [&](const MergeReplaced& m) { moved.push_back(m); });
    EXPECT_EQ(c.replaced, 1u);
    // Still one record: the old one was removed, not left beside the new one.
    EXPECT_EQ(COUNT_APPOINTMENTS(target.Handle()), 1u);
    EXPECT_EQ(Texts(target.Handle()), (std::vector<std::string>{"new text"}));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].oldNumber, old);
    EXPECT_NE(moved[0].newNumber, 0u);
    EXPECT_EQ(codec::get<AppRecord::Id>(moved[0].newRecord.data()), 21u);
}

TEST(CalMerge, IdentityNeedsKeyDateStartOwnerAndIdentifier) {
    const struct {
        const char* what;
        AppImage incoming;
        bool match;
    } cases[] = {
        {"the same item", Appt(31), true},
        {"owner in other case", Appt(31, 540, "anna"), true},
        {"another identifier", Appt(32), false},
        {"another start", Appt(31, 570), false},
        {"another day", Appt(31, 540, "ANNA", kJune3 + 1), false},
        {"another owner", Appt(31, 540, "BEN"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testcal::Calendar target("MTARGET"), source("MSOURCE");
        ASSERT_NE(target.Plain(Appt(31)), 0u);
        ASSERT_NE(source.Plain(c.incoming), 0u);
        MergeOptions o = AllOn();
        // Merging all users keeps the user filter out of the way. Otherwise BEN's item would be
        // left out and the target would hold 1 record instead of 2.
        o.MergeUsers = 1;
        o.MergePrecedence = 1;
        MergeCounts n = CalMergeApps(target.Handle(), source.Handle(), o, "ANNA");
        // A match is counted as kept and the target stays at 1; any difference in identity makes a
        // second item.
        EXPECT_EQ(n.kept, c.match ? 1u : 0u);
        EXPECT_EQ(COUNT_APPOINTMENTS(target.Handle()), c.match ? 1u : 2u);
    }
}

TEST(CalMerge, NotesOfTheDayAreJoinedOnce) {
    testcal::Calendar target("MTARGET"), source("MSOURCE");
    ASSERT_TRUE(DayNotesSave(target.Handle(), "ANNA", kJune3, "Target"));
    ASSERT_TRUE(DayNotesSave(source.Handle(), "ANNA", kJune3, "Source"));
    ASSERT_TRUE(DayNotesSave(source.Handle(), "ANNA", kJune3 + 1, "Only here"));
    MergeOptions o = AllOn();
    // The second run meets notes that already contain "Source" and must not append it again.
    for (int run = 0; run < 2; ++run) {
        CalMergeApps(target.Handle(), source.Handle(), o, "ANNA");
        EXPECT_EQ(DayNotesLoad(target.Handle(), "ANNA", kJune3), "Target\n\nSource") << run;
        EXPECT_EQ(DayNotesLoad(target.Handle(), "ANNA", kJune3 + 1), "Only here") << run;
    }
    // Notes of a day are counted as appointment records, one for each of the two days; the joined
    // text did not make a third.
    EXPECT_EQ(COUNT_APPOINTMENTS(target.Handle()), 2u);
    // With notes switched off the changed source text must not reach the target.
    o.MergeNotes = 0;
    ASSERT_TRUE(DayNotesSave(source.Handle(), "ANNA", kJune3, "Later"));
    CalMergeApps(target.Handle(), source.Handle(), o, "ANNA");
    EXPECT_EQ(DayNotesLoad(target.Handle(), "ANNA", kJune3), "Target\n\nSource");
}

TEST(CalMerge, JoinedNotesStayWithinTheTextLimit) {
    // Chosen to sit on the limit: 29990 characters, 2 line breaks and 7 more make 29999, or 30000
    // with the closing null. One character more no longer fits, and the source is then dropped
    // whole, not cut.
    const std::string big(29990, 'a');
    const struct {
        std::string target, source, want;
    } cases[] = {
        {"T", "S", "T\n\nS"},
        {"T", "", "T"},
        {"", "S", "S"},
        {"Call\n\nBank", "Bank", "Call\n\nBank"},
        {big, "0123456", big + "\n\n0123456"},
        {big, "01234567", big},
    };
    for (const auto& c : cases) {
        const std::string got = MergeJoinNotes(c.target, c.source);
        EXPECT_EQ(got, c.want) << c.target.size() << "+" << c.source.size();
        // The extra 1 is the closing null, which has to fit in the text buffer too.
        EXPECT_LE(got.size() + 1, cvnappdb::kTextMax);
    }
}

TEST(CalMerge, OptionsChooseWhatComes) {
    const struct {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*set)(MergeOptions&);
        uint32_t added;
    } cases[] = {
        {"everything of ANNA", [](MergeOptions&) {}, 4},
        {"no repeating", [](MergeOptions& o) { o.MergeRepeating = 0; }, 3},
        {"no group", [](MergeOptions& o) { o.MergeGroup = 0; }, 3},
        {"no complete", [](MergeOptions& o) { o.MergeComplete = 0; }, 3},
        {"no incomplete", [](MergeOptions& o) { o.MergeIncomplete = 0; }, 1},
        {"from the next day", [](MergeOptions& o) { o.MergeFrom = kJune3 + 1; }, 1},
        {"all users", [](MergeOptions& o) { o.MergeUsers = 1; }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testcal::Calendar target("MTARGET"), source("MSOURCE");
        // The source holds five items: 41 plain, 42 complete, 43 a group, 44 repeating, all with
        // ANNA, and 45 of BEN alone. So ANNA gets 4 and all users 5. Without incomplete items only
        // 42 is left; from the next day on only 44, which repeats without end.
        ASSERT_NE(source.Plain(Appt(41)), 0u);
        AppImage done = Appt(42, 600);
        codec::put<AppRecord::Flags>(done.data(), cvnappdb::kFlagComplete);
        ASSERT_NE(source.Plain(done), 0u);
        ASSERT_NE(source.Group(Appt(43, 660), {"ANNA", "BEN"}), 0u);
        ASSERT_NE(source.Repeating(Appt(44, 480), kRuleDaily, {0}), 0u);
        ASSERT_NE(source.Plain(Appt(45, 540, "BEN")), 0u);
        // Each case starts from all options on, so its setter changes just the one thing it names.
        MergeOptions o = AllOn();
        c.set(o);
        EXPECT_EQ(CalMergeApps(target.Handle(), source.Handle(), o, "ANNA").added, c.added);
    }
}

TEST(CalMerge, AGroupItemBetweenTwoUsersDoesNotEndTheWalk) {
    // ANNA's last key and BEN's first are the one group item.
    testcal::Calendar target("MTARGET"), source("MSOURCE");
    // The keys run ANNA 14:00, BEN 14:00, BEN 15:00, and the first two lead to the same record. A
    // walk that took a repeated record for the end would never reach item 72.
    ASSERT_NE(source.Group(Appt(71, 840), {"ANNA", "BEN"}), 0u);
    ASSERT_NE(source.Plain(Appt(72, 900, "BEN")), 0u);
    MergeOptions o = AllOn();
    o.MergeUsers = 1;
    // Two, as the group met a second time under BEN is not added again.
    EXPECT_EQ(CalMergeApps(target.Handle(), source.Handle(), o, "ANNA").added, 2u);
    EXPECT_EQ(COUNT_APPOINTMENTS(target.Handle()), 2u);
}

TEST(CalMerge, TasksMatchByDateOwnerAndIdentifier) {
    testcal::Calendar target("MTARGET"), source("MSOURCE");
    // Due date, owner and identifier are the fields a task is matched by; the rest stays zero.
    auto task = [](HAPPDB cal, uint32_t id, const char* owner) {
        AppImage t{};
        codec::put<TaskRecord::Due>(t.data(), kJune3);
        codec::put_text<TaskRecord::Owner>(t.data(), owner);
        codec::put<TaskRecord::Id>(t.data(), id);
        return ADD_TODO(cal, t.data(), 1);
    };
    ASSERT_NE(task(target.Handle(), 51, "ANNA"), 0u);
    ASSERT_NE(task(source.Handle(), 51, "ANNA"), 0u);
    ASSERT_NE(task(source.Handle(), 52, "ANNA"), 0u);
    ASSERT_NE(task(source.Handle(), 53, "BEN"), 0u);
    MergeOptions o = AllOn();
    o.MergePrecedence = 1;
    MergeCounts c = CalMergeTasks(target.Handle(), source.Handle(), o, "ANNA");
    // 52 is new and 51 is already there. 53 belongs to BEN and is neither added nor kept, since
    // MergeUsers is 0.
    EXPECT_EQ(c.added, 1u);
    EXPECT_EQ(c.kept, 1u);
    EXPECT_EQ(COUNT_TODOS(target.Handle()), 2u);
}

TEST(CalMerge, SameCalendarComparesFullPathsWithoutCase) {
    const fs::path here = fs::current_path();
    // A bare name is resolved against the current folder, and the extension and case do not count.
    EXPECT_TRUE(CalSameCalendar("WORK.APP", (here / "work").string()));
    EXPECT_TRUE(CalSameCalendar("c:\\diary\\Work.app", "C:\\DIARY\\WORK"));
    EXPECT_FALSE(CalSameCalendar("c:\\diary\\work", "c:\\other\\work"));
    // Cutting the first path at its first full stop would leave C:\DIARY and make the two look
    // equal.
    EXPECT_FALSE(CalSameCalendar("C:\\DIARY.OLD\\WORK", "C:\\DIARY"));
}

namespace {

class CalCopy : public ::testing::Test {
protected:
    void SetUp() override {
        from_ = std::make_unique<testcal::Calendar>("CPFROM");
        to_ = std::make_unique<testcal::Calendar>("CPTO");
        // Different texts on the two sides tell afterwards whose files are in place.
        ASSERT_NE(from_->Plain(Appt(61), "copied"), 0u);
        ASSERT_NE(to_->Plain(Appt(62), "kept"), 0u);
        char name[cvnappdb::kPathMax];
        ASSERT_TRUE(APPOINT_FNAME(from_->Handle(), name));
        fromBase_ = CalBaseName(name);
        ASSERT_TRUE(APPOINT_FNAME(to_->Handle(), name));
        toBase_ = CalBaseName(name);
        // The destination is closed because its files are to be replaced. The source stays open,
        // and a test that removes one of its files closes it first.
        CLOSE_APPOINT(to_->Handle());
    }
    // Contents in the order of the extension table; a missing file counts as empty.
    std::vector<std::vector<char>> Files(const std::string& base) {
        std::vector<std::vector<char>> out;
        for (const char* ext : kCalendarExtensions) {
            std::ifstream in(base + ext, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }
    std::unique_ptr<testcal::Calendar> from_, to_;
    std::string fromBase_, toBase_;
};

}  // namespace

TEST_F(CalCopy, CopiesAllNineFilesAndTheCopyOpens) {
    std::vector<std::string> shown;
    // One name has the extension and the other has not; both lead to the base path.
    EXPECT_EQ(CalCopyCalendar(toBase_ + ".APP", fromBase_, [&](const std::string& s) { shown.push_back(s); }),
              CalCopyResult::kOk);
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[0], toBase_ + ".APP");
    EXPECT_EQ(shown[8], toBase_ + ".ATP");
    EXPECT_EQ(Files(toBase_), Files(fromBase_));
    HAPPDB copy = OPEN_APPOINT(toBase_.c_str(), "", "", 0);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"copied"}));
    CLOSE_APPOINT(copy);
    // The copies are first written under names ending in "~", and none of these may remain.
    for (const char* ext : kCalendarExtensions) EXPECT_FALSE(fs::exists(toBase_ + ext + "~"));
}

TEST_F(CalCopy, SourceWithoutATaskFileLeavesTheDestinationUntouched) {
    const auto before = Files(toBase_);
    CLOSE_APPOINT(from_->Handle());
    fs::remove(fromBase_ + ".TDO");
    // An empty callback is allowed. The missing file is reported and no part of the set is
    // replaced, though the other eight could have been copied.
    EXPECT_EQ(CalCopyCalendar(toBase_, fromBase_, {}), CalCopyResult::kMissingSource);
    EXPECT_EQ(Files(toBase_), before);
    for (const char* ext : kCalendarExtensions) EXPECT_FALSE(fs::exists(toBase_ + ext + "~"));
}

TEST_F(CalCopy, AFailureWhileCopyingOrReplacingLeavesTheDestinationAsItWas) {
    CLOSE_APPOINT(from_->Handle());
    // A folder where a temporary copy or a set-aside old file must go.
    const struct {
        const char* blocker;
        CalCopyResult want;
    } cases[] = {{".ADT~", CalCopyResult::kCopyFailed}, {".TDO-", CalCopyResult::kReplaceFailed}};
    // ".ADT~" stops the run while the temporary copies are being made. ".TDO-" stops it later,
    // when old files are being set aside, so whatever was already moved has to be put back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocker);
        const auto before = Files(toBase_);
        // The inner folder keeps the blocker from being empty, so a plain delete cannot clear it
        // away.
        fs::create_directories(fs::path(toBase_ + c.blocker) / "inside");
        EXPECT_EQ(CalCopyCalendar(toBase_, fromBase_, {}), c.want);
        EXPECT_EQ(Files(toBase_), before);
        // The blocker goes first, or the check for leftovers would find it and fail.
        fs::remove_all(toBase_ + c.blocker);
        for (const char* ext : kCalendarExtensions) {
            EXPECT_FALSE(fs::exists(toBase_ + ext + "~")) << ext;
            EXPECT_FALSE(fs::exists(toBase_ + ext + "-")) << ext;
        }
    }
    // Beyond equal bytes, the calendar still opens after both failures and holds its own item.
    HAPPDB kept = OPEN_APPOINT(toBase_.c_str(), "", "", 0);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(Texts(kept), (std::vector<std::string>{"kept"}));
    CLOSE_APPOINT(kept);
}
