// The mapping rules of import and export, and the record moves through a
// calendar of the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "platform/ztfilter.h"
#include "timemgr/filters/impexp.h"
#include "timemgr/filters/tests/records.h"
#include "timemgr/items/daynotes.h"

namespace timemgr {
namespace {

using ztfilter::FilterRecord;
using impexptest::Rec;
using impexptest::Record;

// Times are read as signed values, because an item without a time holds -1 in both start and end.
int16_t I16(const AppImage& a, size_t off) { return codec::get_i16(a.data(), off); }

TEST(ImpExpRules, ImportedAppointments) {
    // The two days differ so that a record which falls back to the default date can be told from
    // one that keeps its own.
    constexpr uint32_t kDefault = 740000, kDay = 740100;
    struct Case {
        const char* name;
        Record record;
        uint32_t date, end_date;
        int16_t start, end;
        bool alarm;
        int16_t lead;
    };
    // The first five values of a record are date, end date, start, end and length. Start 600 with
    // no end and length 45 gives 600 + 45 = 645. A reference time of 570 before a start of 600
    // switches the alarm on with a lead of 30, and the 99 in the record is not used. An end before
    // its start becomes the start, unless the end date is later, as with 1380 to 60 across
    // midnight.
    const std::vector<Case> cases = {
        {"no time", Rec(kDay, kDay, 0, 0, 0), kDay, kDay, -1, -1, false, 0},
        {"end from the length", Rec(kDay, kDay, 600, 0, 45), kDay, kDay, 600, 645, false, 0},
        {"end date before the date", Rec(kDay, kDay - 3, 600, 660, 60), kDay, kDay, 600, 660, false, 0},
        {"alarm reference time", Rec(kDay, kDay, 600, 660, 60, 0, 570, 99), kDay, kDay, 600, 660, true, 30},
        {"alarm with its lead", Rec(kDay, kDay, 600, 660, 60, 1, 0, 15), kDay, kDay, 600, 660, true, 15},
        {"default date", Rec(0, 0, 600, 660, 60), kDefault, kDefault, 600, 660, false, 0},
        {"end before start", Rec(kDay, kDay, 600, 500, 0), kDay, kDay, 600, 600, false, 0},
        {"across midnight", Rec(kDay, kDay + 1, 1380, 60, 0), kDay, kDay + 1, 1380, 60, false, 0},
        {"negative start", Rec(kDay, kDay, -5, 500, 0), kDay, kDay, -5, -5, false, 0},
    };
    for (const Case& c : cases) {
        // Owner and setter get different names so that a mix-up of the two arguments shows.
        const AppImage a = ImpExpAppFromRecord(c.record.data(), kDefault, "ANNA", "BOSS");
        EXPECT_EQ(codec::get<AppRecord::Date>(a.data()), c.date) << c.name;
        EXPECT_EQ(codec::get<AppRecord::EndDate>(a.data()), c.end_date) << c.name;
        EXPECT_EQ(I16(a, AppRecord::Start::offset), c.start) << c.name;
        EXPECT_EQ(I16(a, AppRecord::End::offset), c.end) << c.name;
        const uint16_t flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(a.data()));
        // The whole flag word is compared, so an extra flag fails as well as a lacking one.
        EXPECT_EQ(flags, cvnappdb::kFlagConfirmed | (c.alarm ? cvnappdb::kFlagAlarm : 0)) << c.name;
        // Without an alarm the lead is compared with itself, which leaves its value open.
        EXPECT_EQ(I16(a, AppRecord::AlarmLead::offset), c.alarm ? c.lead : I16(a, AppRecord::AlarmLead::offset)) << c.name;
        EXPECT_EQ(codec::get_text<AppRecord::Owner>(a.data()), "ANNA");
        EXPECT_EQ(codec::get_text<AppRecord::SetBy>(a.data()), "BOSS");
    }
}

TEST(ImpExpRules, ImportedTasks) {
    constexpr uint32_t kDefault = 740000;
    struct Case {
        Record record;
        uint32_t commence, due;
        uint16_t flags;
    };
    // The value at offset 14 is written into the bytes by hand. It comes out as the flags of the
    // task, 2 here; the export test below goes the other way.
    Record prio = Rec(740010, 740020, 0, 0, 0);
    codec::put_u16(prio.data(), 14, 2);
    // A missing commencement takes the default date 740000, but not past the completion: with
    // completion 739990 both dates become 739990.
    const std::vector<Case> cases = {
        {prio, 740010, 740020, 2},
        {Rec(0, 740020, 0, 0, 0), kDefault, 740020, 0},
        {Rec(0, 739990, 0, 0, 0), 739990, 739990, 0},  // completion before the default date
        {Rec(740010, 0, 0, 0, 0), 740010, 740010, 0},   // no completion: the commencement
    };
    for (const Case& c : cases) {
        const AppImage t = ImpExpTaskFromRecord(c.record.data(), kDefault, "ANNA", "ANNA");
        EXPECT_EQ(codec::get<TaskRecord::Commence>(t.data()), c.commence);
        EXPECT_EQ(codec::get<TaskRecord::Due>(t.data()), c.due);
        EXPECT_EQ(codec::get<TaskRecord::Flags>(t.data()), c.flags);
    }
}

TEST(ImpExpRules, ExportedRecordsAreTheFixturesBytes) {
    AppImage a = AppNewRecord(740100, 600, 645, cvnappdb::kFlagConfirmed | cvnappdb::kFlagAlarm, "ANNA", "");
    // The end date is set apart from the constructor's one date, to show that export carries both
    // days.
    codec::put<AppRecord::EndDate>(a.data(), 740101);
    codec::put_i16(a.data(), AppRecord::AlarmLead::offset, 15);
    // The buffer starts full of 0xEE, so any byte the export leaves unwritten makes the comparison
    // of the whole record fail.
    Record got(FilterRecord::kSize, 0xEE);
    ImpExpRecordFromApp(a.data(), "Review", got.data());
    EXPECT_EQ(got, Rec(740100, 740101, 600, 645, 45, 1, 600, 15, "Review"));
    // Without time: start, end and length 0, and no alarm.
    AppImage n = AppNewRecord(740100, -1, -1, cvnappdb::kFlagAlarm, "ANNA", "");
    // The buffer still holds the record before, with its alarm, times and longer text, so equality
    // also proves that nothing of it stays behind.
    ImpExpRecordFromApp(n.data(), "Day", got.data());
    EXPECT_EQ(got, Rec(740100, 740100, 0, 0, 0, 0, 0, 0, "Day"));
    // A text over 4,095 characters is cut.
    const std::string longText(5000, 'x');
    ImpExpRecordFromApp(a.data(), longText.c_str(), got.data());
    EXPECT_EQ(codec::get_text<FilterRecord::Text>(got.data()).size(), 4095u);
    AppImage t{};
    codec::put<TaskRecord::Commence>(t.data(), 740010);
    codec::put<TaskRecord::Due>(t.data(), 740020);
    // Of 0x43 only the 3 is expected in the record; the bit 0x40 is not carried out.
    codec::put<TaskRecord::Flags>(t.data(), 0x43);
    ImpExpRecordFromTask(t.data(), "Task", got.data());
    Record want = Rec(740010, 740020, 0, 0, 0, 0, 0, 0, "Task");
    codec::put_u16(want.data(), 14, 3);
    EXPECT_EQ(got, want);
}

// A filter run over a list of records.
class ListPort : public FilterPort {
public:
    explicit ListPort(std::vector<Record> in = {}) : in_(std::move(in)) {}
    // At the end of the list it returns false and leaves the buffer as it was, which is how an
    // import learns that no record is left.
    bool Next(uint8_t* record) override {
        if (next_ == in_.size()) return false;
        std::memcpy(record, in_[next_++].data(), FilterRecord::kSize);
        return true;
    }
    // The bytes are copied because the tests hand one working buffer to all the moves, and the
    // next record may overwrite it.
    void Take(const uint8_t* record) override { out.emplace_back(record, record + FilterRecord::kSize); }
    std::vector<Record> out;

private:
    std::vector<Record> in_;
    size_t next_ = 0;
};

class ImpExpMoves : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // A random number in the name keeps runs at the same time out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("impexp-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        cal_ = CREATE_APPOINT((dir_ / "CAL").string().c_str(), "Test", "", "");
        ASSERT_NE(cal_, 0u);
    }
    void TearDown() override {
        // The calendar is closed before its folder goes, since Windows does not delete files that
        // are held open. The error code keeps a failed removal from throwing.
        CLOSE_APPOINT(cal_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
    HAPPDB cal_ = 0;
    // Working buffers for one record and one text, which the caller of a move has to provide.
    Record record_ = Record(FilterRecord::kSize, 0);
    std::vector<char> text_ = std::vector<char>(cvnappdb::kTextMax, 0);
};

TEST_F(ImpExpMoves, ExportThenImportGivesEqualItems) {
    // "Early" has no end and only a reference time, so it is stored as 600 to 645 with a lead of
    // 30.
    ListPort in({Rec(740100, 740100, 600, 0, 45, 0, 570, 0, "Early"), Rec(740103, 740104, 0, 0, 0, 0, 0, 0, "Away"),
                 Rec(740120, 740120, 540, 600, 60, 0, 0, 0, "Outside the range"),
                 Rec(740100, 740100, 0, 0, 0, 0, 0, 0, "First day, no time")});
    EXPECT_EQ(ImpExpMoveImportApps(cal_, 740000, "ANNA", "ANNA", in, record_.data(), text_.data()), 4u);
    // The notes and Bert's appointment both lie inside the exported range, so only their kind and
    // their user can keep them out.
    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", 740102, "Notes of the day, not an appointment"));
    ListPort other({Rec(740101, 740101, 600, 660, 60, 0, 0, 0, "Bert's")});
    EXPECT_EQ(ImpExpMoveImportApps(cal_, 740000, "BERT", "BERT", other, record_.data(), text_.data()), 1u);
    ListPort out;
    // The user is given in small letters and still matches ANNA. Of her four items the one on
    // 740120 lies outside the range, which leaves 3.
    EXPECT_EQ(ImpExpMoveExportApps(cal_, 740100, 740107, "anna", out, record_.data(), text_.data()), 3u);
    ASSERT_EQ(out.out.size(), 3u);
    // The item without a time comes first on its day although it was imported last.
    EXPECT_EQ(out.out[0], Rec(740100, 740100, 0, 0, 0, 0, 0, 0, "First day, no time"));
    EXPECT_EQ(out.out[1], Rec(740100, 740100, 600, 645, 45, 1, 600, 30, "Early"));
    EXPECT_EQ(out.out[2], Rec(740103, 740104, 0, 0, 0, 0, 0, 0, "Away"));
    // Through the iCalendar filter's writer and reader the exported records
    // come back as the same appointments. (Handed straight back they would
    // not: the reference time the export sets is the start, which import
    // reads as a lead of 0; the filters carry the lead instead.)
    std::vector<ztfilter::Item> items;
    for (const Record& r : out.out) items.push_back(ztfilter::ItemFromRecord(r.data()));
    ztfilter::ReadResult read;
    ztfilter::ReadFault fault;
    ASSERT_TRUE(ztfilter::IcalRead(ztfilter::IcalWrite(items, {}, ztfilter::WriteOptions{}), ztfilter::ReadOptions{},
                                   &read, &fault));
    std::vector<Record> file;
    for (const ztfilter::Item& i : read.appointments) {
        file.emplace_back(FilterRecord::kSize);
        ztfilter::ItemToRecord(i, file.back().data());
    }
    ListPort back(file);
    EXPECT_EQ(ImpExpMoveImportApps(cal_, 740000, "CARL", "CARL", back, record_.data(), text_.data()), 3u);
    ListPort again;
    EXPECT_EQ(ImpExpMoveExportApps(cal_, 740100, 740107, "CARL", again, record_.data(), text_.data()), 3u);
    // Comparing the two exports, not the stored items, checks the whole way out and back for each
    // field of the record.
    EXPECT_EQ(again.out, out.out);
}

TEST_F(ImpExpMoves, TasksOfTheUserOnly) {
    // The later task goes in first, so the export must order by date to give "First" before
    // "Mine". The group's task on 740005 would fall between them if it were let through.
    ListPort in({Rec(740010, 740020, 0, 0, 0, 0, 0, 0, "Mine"), Rec(740001, 740002, 0, 0, 0, 0, 0, 0, "First")});
    EXPECT_EQ(ImpExpMoveImportTasks(cal_, 740000, "ANNA", "ANNA", in, record_.data(), text_.data()), 2u);
    ListPort group({Rec(740005, 740006, 0, 0, 0, 0, 0, 0, "Group")});
    EXPECT_EQ(ImpExpMoveImportTasks(cal_, 740000, cvnappdb::kGroupOwner, "ANNA", group, record_.data(), text_.data()), 1u);
    ListPort out;
    EXPECT_EQ(ImpExpMoveExportTasks(cal_, "ANNA", out, record_.data(), text_.data()), 2u);
    ASSERT_EQ(out.out.size(), 2u);
    EXPECT_EQ(codec::get_text<FilterRecord::Text>(out.out[0].data()), "First");
    EXPECT_EQ(codec::get_text<FilterRecord::Text>(out.out[1].data()), "Mine");
}

}  // namespace
}  // namespace timemgr
