// Calendar base names and the holidays file: made on first use with its
// 372 empty days, read and written at each day's place, and refused when
// it is not a holidays file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/signature.h"
#include "timemgr/items/calname.h"
#include "timemgr/items/holidays.h"

using namespace timemgr;

namespace {

// Each test works in a new directory of its own, where path_ names a file that does not exist
// until the test or the holidays code makes it.
class HolidaysFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("holidays-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "CORVANE.ANN").string();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::vector<uint8_t> Bytes() const {
        // Binary mode matters on Windows: in text mode the 0x1A in the header would be taken as
        // the end of the file.
        std::ifstream in(path_, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Builds a record with day and month counted from zero, as the file keeps them. The place in
    // the file comes from the day and month given to AnniWriteDay, not from these fields.
    static AnniRecord Holiday(int day, int month, const std::string& text) {
        AnniRecord r{};
        codec::put<AnniDayRecord::Day>(r.data(), static_cast<uint32_t>(day - 1));
        codec::put<AnniDayRecord::Month>(r.data(), static_cast<uint32_t>(month - 1));
        codec::put_text<AnniDayRecord::Text>(r.data(), text);
        return r;
    }
    std::filesystem::path dir_;
    std::string path_;
};

}  // namespace

// The cut is at the first dot after the last separator, so WORK.APP.BAK becomes WORK while the dot
// in DIARY.OLD stays. Slash, backslash and the drive's colon all end the directory part.
TEST(CalendarName, OnlyTheFileNamesExtensionIsCut) {
    struct Row {
        const char* name;
        const char* base;
    };
    const Row rows[] = {
        {"C:\\DIARY.OLD\\WORK.APP", "C:\\DIARY.OLD\\WORK"}, {"WORK.APP", "WORK"},      {"WORK", "WORK"},
        {"C:\\DATA\\WORK.APP.BAK", "C:\\DATA\\WORK"},      {"/srv/a.b/CAL.app", "/srv/a.b/CAL"},
        {"D:.HIDDEN", "D:"},                                {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(CalBaseName(r.name), r.base) << r.name;
}

TEST_F(HolidaysFile, MadeOnFirstUseWithEveryDayEmpty) {
    AnniRecord r;
    EXPECT_EQ(AnniReadDay(path_, 29, 2, &r), 0u);
    std::vector<uint8_t> f = Bytes();
    ASSERT_EQ(f.size(), kAnniFileSize);
    EXPECT_EQ(sig::signature_text(f.data(), 16), "Z6ANN Vers 1.0");
    EXPECT_EQ(f[14], 0x1A);
    EXPECT_EQ(codec::get_u16(f.data(), 16), 256);
    // 29 February at 18 + 1457 + 28 x 47 = 2791: day 28, month 1.
    EXPECT_EQ(codec::get_u16(f.data(), 2791), 28);
    EXPECT_EQ(codec::get_u16(f.data(), 2793), 1);
    // Each month has 31 places of 47 bytes, or 1457, so a day is found without knowing the month's
    // length. 31 December is the last, at 17455, and ends at 17502.
    EXPECT_EQ(codec::get_u16(f.data(), 18 + 11 * 1457 + 30 * 47), 30);
}

// Both calls return the length of the text, 13 for Christmas Day. A 0 can mean an empty day as
// well as a refused one, so callers cannot tell the two apart by it.
TEST_F(HolidaysFile, DaysAreWrittenAndReadAtTheirPlaces) {
    ASSERT_EQ(AnniWriteDay(path_, 25, 12, Holiday(25, 12, "Christmas Day")), 13u);
    ASSERT_EQ(AnniWriteDay(path_, 1, 1, Holiday(1, 1, "New Year's Day")), 14u);
    AnniRecord r;
    EXPECT_EQ(AnniReadDay(path_, 25, 12, &r), 13u);
    EXPECT_EQ(codec::get_text<AnniDayRecord::Text>(r.data()), "Christmas Day");
    EXPECT_EQ(AnniReadDay(path_, 1, 1, &r), 14u);
    EXPECT_EQ(AnniReadDay(path_, 24, 12, &r), 0u);
    std::vector<uint8_t> f = Bytes();
    EXPECT_EQ(f.size(), kAnniFileSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[18 + 11 * 1457 + 24 * 47 + 6])), "Christmas Day");
    // Days outside 1-31 and months outside 1-12 have no place.
    EXPECT_EQ(AnniReadDay(path_, 32, 1, &r), 0u);
    EXPECT_EQ(AnniReadDay(path_, 1, 13, &r), 0u);
    EXPECT_EQ(AnniWriteDay(path_, 0, 1, Holiday(1, 1, "x")), 0u);
    // A text that fills its field is read up to the field.
    AnniRecord full = Holiday(2, 1, "");
    // The whole text field is filled, leaving no ending zero. Reading has to stop by the field's
    // size and gives 40 characters.
    std::fill(full.begin() + 6, full.end(), 'x');
    AnniWriteDay(path_, 2, 1, full);
    EXPECT_EQ(AnniReadDay(path_, 2, 1, &r), 40u);
}

TEST_F(HolidaysFile, AFileOfAnotherKindIsNeitherReadNorWritten) {
    {
        std::ofstream out(path_, std::ios::binary);
        // The size is that of a real holidays file, so the refusal can only come from the
        // contents. Neither call may make the file anew over it.
        std::string other(kAnniFileSize, 'x');
        out << other;
    }
    AnniRecord r;
    EXPECT_EQ(AnniReadDay(path_, 1, 1, &r), 0u);
    EXPECT_EQ(AnniWriteDay(path_, 1, 1, Holiday(1, 1, "New Year")), 0u);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>(kAnniFileSize, 'x'));
    EXPECT_EQ(AnniPathOf(""), "CORVANE.ANN");
    EXPECT_EQ(AnniPathOf("D:\\HOL.ANN"), "D:\\HOL.ANN");
}
