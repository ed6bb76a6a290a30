// The notes for the day: saved, replaced under a new identifier with one
// record left, removed by an empty text, kept apart per user and day, and
// never seen as an appointment of the day.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "timemgr/items/daynotes.h"
#include "timemgr/items/walk.h"

using namespace timemgr;

namespace {

class DayNotes : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("daynotes-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        cal_ = CREATE_APPOINT((dir_ / "NOTES").string().c_str(), "", "", "");
        ASSERT_NE(cal_, 0u);
    }
    void TearDown() override {
        if (cal_) CLOSE_APPOINT(cal_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
    HAPPDB cal_ = 0;
};

constexpr uint32_t kDay = 740000;

}  // namespace

TEST_F(DayNotes, SavingTwiceLeavesOneRecordWithANewIdentifier) {
    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", kDay, "Call the bank"));
    AppImage first{};
    const uint32_t n1 = DayNotesFind(cal_, "ANNA", kDay, &first);
    ASSERT_NE(n1, 0u);
    ASSERT_TRUE(DayNotesSave(cal_, "anna", kDay, "Call the bank\r\nand the school"));
    AppImage second{};
    ASSERT_NE(DayNotesFind(cal_, "ANNA", kDay, &second), 0u);
    EXPECT_NE(codec::get<AppRecord::Id>(first.data()), codec::get<AppRecord::Id>(second.data()));
    EXPECT_EQ(DayNotesLoad(cal_, "ANNA", kDay), "Call the bank\r\nand the school");
    EXPECT_EQ(COUNT_APPOINTMENTS(cal_), 1u);
    EXPECT_EQ(codec::get_i16(second.data(), AppRecord::Start::offset), -1);
    EXPECT_EQ(codec::get_text<AppRecord::Owner>(second.data()), "anna");  // as the last saver named it
}

TEST_F(DayNotes, AnEmptyTextRemovesTheNotesAndOthersStay) {
    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", kDay, "Mine"));
    ASSERT_TRUE(DayNotesSave(cal_, "BOB", kDay, "His"));
    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", kDay + 1, "Tomorrow"));
    // An appointment at midnight of the same day is not the notes.
    AppImage app = AppNewRecord(kDay, 0, 30, 0, "ANNA", "");
    AppNewId(app.data());
    ASSERT_NE(ADD_APP(cal_, app.data(), 1), 0u);
    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", kDay, ""));
    EXPECT_EQ(DayNotesFind(cal_, "ANNA", kDay, nullptr), 0u);
    EXPECT_EQ(DayNotesLoad(cal_, "ANNA", kDay), "");
    EXPECT_EQ(DayNotesLoad(cal_, "BOB", kDay), "His");
    EXPECT_EQ(DayNotesLoad(cal_, "ANNA", kDay + 1), "Tomorrow");
    EXPECT_EQ(COUNT_APPOINTMENTS(cal_), 3u);
    // Saving nothing where there is nothing changes nothing.
    EXPECT_TRUE(DayNotesSave(cal_, "CARL", kDay, ""));
    EXPECT_EQ(COUNT_APPOINTMENTS(cal_), 3u);
    EXPECT_FALSE(DayNotesSave(0, "ANNA", kDay, "x"));
    EXPECT_FALSE(DayNotesSave(cal_, "ANNA", kDay, std::string(30000, 'x')));
}

TEST_F(DayNotes, AnAppointmentWithNoTimeOfDayIsNotTheNotes) {
    // An imported all-day item: start -1 like the notes, but confirmed and
    // with an end of -1. Added first, it comes before the notes at -1.
    AppImage app = AppNewRecord(kDay, -1, -1, cvnappdb::kFlagConfirmed, "ANNA", "ANNA");
    AppNewId(app.data());
    ASSERT_TRUE(WRITE_APPNOTES(cal_, app.data(), "Holiday"));
    const uint32_t holiday = ADD_APP(cal_, app.data(), 1);
    ASSERT_NE(holiday, 0u);
    EXPECT_EQ(DayNotesFind(cal_, "ANNA", kDay, nullptr), 0u);
    EXPECT_EQ(DayNotesLoad(cal_, "ANNA", kDay), "");

    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", kDay, "Pack"));
    AppImage notes{};
    const uint32_t n = DayNotesFind(cal_, "ANNA", kDay, &notes);
    ASSERT_NE(n, 0u);
    EXPECT_NE(n, holiday);
    EXPECT_TRUE(AppIsDayNotes(notes.data()));
    EXPECT_EQ(DayNotesLoad(cal_, "ANNA", kDay), "Pack");
    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", kDay, "Pack the bags"));
    ASSERT_TRUE(DayNotesSave(cal_, "ANNA", kDay, ""));  // the notes go, the appointment stays
    EXPECT_EQ(COUNT_APPOINTMENTS(cal_), 1u);
    AppImage left{};
    ASSERT_TRUE(READ_APP(cal_, left.data(), holiday));
    EXPECT_EQ(codec::get<AppRecord::Id>(left.data()), codec::get<AppRecord::Id>(app.data()));
}
