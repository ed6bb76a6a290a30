// The WPG reader: the first bitmap record's rows through every run-length
// code, its colours from the colour map or the defaults, and damaged files
// refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zwpg/wpg.h"

namespace {

// Sixteen bytes, with that same length as the record offset in bytes 4 to 7, so records appended
// straight after it lie where the prefix says. The test of damaged files overwrites single bytes
// of it by position.
std::vector<uint8_t> Prefix() { return {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0}; }

// Appends v as two bytes, the low one first.
void U16(std::vector<uint8_t>& f, uint32_t v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)}); }

// A record with its length in the short, the u16 or the 31-bit form.
void Record(std::vector<uint8_t>& f, uint8_t type, const std::vector<uint8_t>& body, int form = 0) {
    f.push_back(type);
    const auto n = static_cast<uint32_t>(body.size());
    // A length byte of 0xFF announces the longer forms, so a body of 255 bytes or more takes the
    // u16 form even when the short one is asked for.
    if (form == 0 && n < 0xFF) {
        f.push_back(static_cast<uint8_t>(n));
    } else if (form <= 1) {
        f.push_back(0xFF);
        U16(f, n);
    } else {
        f.push_back(0xFF);
        // The high half comes first, with its top bit marking the 31-bit form, then the low 16
        // bits. A body of 22 bytes gives 0xFF, 0x00, 0x80, 0x16, 0x00.
        U16(f, 0x8000 | n >> 16);
        U16(f, n & 0xFFFF);
    }
    f.insert(f.end(), body.begin(), body.end());
}

std::vector<uint8_t> Bitmap1(uint16_t width, uint16_t height, uint16_t depth, const std::vector<uint8_t>& rle) {
    std::vector<uint8_t> b;
    // Five u16 fields, ten bytes in all, come before the run-length codes.
    for (uint16_t v : {width, height, depth, uint16_t(75), uint16_t(75)}) U16(b, v);
    b.insert(b.end(), rle.begin(), rle.end());
    return b;
}

std::vector<uint8_t> File(const std::vector<uint8_t>& bitmap, uint8_t type = 0x0B, int form = 0) {
    std::vector<uint8_t> f = Prefix();
    // A start record goes before the bitmap and an end record after it, so the reader has to step
    // over one record to reach the picture.
    Record(f, 0x0F, {1, 0, 0, 0, 10, 0, 10, 0});  // start
    Record(f, type, bitmap, form);
    Record(f, 0x10, {});
    return f;
}

uint32_t Stride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// Gives ints so that the bytes compare directly with the expected lists.
std::vector<int> Row(const std::vector<uint8_t>& d, size_t at, size_t n) {
    return std::vector<int>(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + n));
}

}  // namespace

TEST(Wpg, TheRunLengthCodesGiveTheRowsBottomUp) {
    // 4 x 3 at 8 bits, the rows top-down in each case.
    struct Case {
        std::string what;
        // A code with the top bit set repeats the byte after it, so 0x84 7 is four sevens. Without
        // that bit it counts literals, so 0x04 takes the next four bytes. 0x80 and 0x00 are
        // special: each is followed by a count, of 0xFF bytes for the first and of copies of the
        // row before for the second.
        std::vector<uint8_t> rle;
        std::vector<int> top, middle, bottom;
    } cases[] = {
        {"runs and literals", {0x84, 7, 0x04, 1, 2, 3, 4, 0x82, 9, 0x02, 5, 6}, {7, 7, 7, 7}, {1, 2, 3, 4}, {9, 9, 5, 6}},
        {"0x80 repeats 0xFF", {0x80, 4, 0x04, 1, 2, 3, 4, 0x80, 4}, {255, 255, 255, 255}, {1, 2, 3, 4},
         {255, 255, 255, 255}},
        {"0 repeats the previous row", {0x04, 1, 2, 3, 4, 0x00, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The same bitmap goes through each length form, since the form must not affect the
        // pixels.
        for (int form : {0, 1, 2}) {
            const std::vector<uint8_t> f = File(Bitmap1(4, 3, 8, c.rle), 0x0B, form);
            const std::vector<uint8_t> d = zwpg::WpgToPackedDib(f.data(), f.size());
            ASSERT_EQ(d.size(), 40u + 1024 + Stride(4, 8) * 3) << c.what << " " << form;
            const size_t rows = 40 + 1024;
            // Rows of 4 bytes need no padding, so they follow each other directly, the bottom one
            // first.
            EXPECT_EQ(Row(d, rows, 4), c.bottom) << c.what;
            EXPECT_EQ(Row(d, rows + 4, 4), c.middle) << c.what;
            EXPECT_EQ(Row(d, rows + 8, 4), c.top) << c.what;
        }
    }
}

TEST(Wpg, ColoursComeFromTheMapOrTheDefaultsAndTheSecondBitmapKindReads) {
    // 1 bit without a map: black and white.
    std::vector<uint8_t> f = File(Bitmap1(8, 1, 1, {0x01, 0xA5}));
    std::vector<uint8_t> d = zwpg::WpgToPackedDib(f.data(), f.size());
    ASSERT_EQ(d.size(), 40u + 8 + 4);
    // Offset 44 is colour 1, the second entry after the 40-byte header.
    EXPECT_EQ(Row(d, 44, 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(d[48], 0xA5);
    // 4 bits with a map of entries 2 and 3; the others the standard colours.
    f = Prefix();
    // The map starts with its first entry and its number of entries, both 2 here, then red, green
    // and blue for each. The DIB holds them turned round, so 10, 20, 30 is expected as 30, 20, 10.
    Record(f, 0x0E, {2, 0, 2, 0, 10, 20, 30, 40, 50, 60});
    Record(f, 0x0B, Bitmap1(2, 1, 4, {0x01, 0x23}));
    d = zwpg::WpgToPackedDib(f.data(), f.size());
    ASSERT_EQ(d.size(), 40u + 64 + 4);
    EXPECT_EQ(Row(d, 40 + 2 * 4, 3), (std::vector<int>{30, 20, 10})) << "blue, green, red";
    EXPECT_EQ(Row(d, 40 + 3 * 4, 3), (std::vector<int>{60, 50, 40}));
    // Entry 15 lies outside the map and keeps its default white.
    EXPECT_EQ(Row(d, 40 + 15 * 4, 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(d[40 + 64], 0x23);
    // The second kind: an angle and four corners before the same fields.
    std::vector<uint8_t> second(10, 0);
    const std::vector<uint8_t> rest = Bitmap1(1, 1, 8, {0x81, 42});
    second.insert(second.end(), rest.begin(), rest.end());
    f = File(second, 0x14);
    d = zwpg::WpgToPackedDib(f.data(), f.size());
    ASSERT_EQ(d.size(), 40u + 1024 + 4);
    EXPECT_EQ(d[40 + 1024], 42);
}

TEST(Wpg, DamagedFilesAndFilesWithoutABitmapGiveNothing) {
    const std::vector<uint8_t> good = File(Bitmap1(4, 1, 8, {0x84, 7}));
    // The pokes and cuts below start from this file, so it must read while whole.
    ASSERT_FALSE(zwpg::WpgToPackedDib(good.data(), good.size()).empty());
    std::vector<uint8_t> noBitmap = Prefix();
    Record(noBitmap, 0x0F, {1, 0});
    Record(noBitmap, 0x10, {});
    std::vector<uint8_t> bigMap = Prefix();
    // Two entries from 255 on would reach 256. A good bitmap follows, so only the map can be the
    // reason for the refusal.
    Record(bigMap, 0x0E, {0xFF, 0, 2, 0, 1, 2, 3, 4, 5, 6});
    Record(bigMap, 0x0B, Bitmap1(1, 1, 8, {0x81, 1}));
    struct Case {
        std::string what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"no bitmap before the end", noBitmap},
        {"a colour map past entry 255", bigMap},
        {"runs short of the rows", File(Bitmap1(4, 2, 8, {0x84, 7}))},
        {"a literal past the record", File(Bitmap1(4, 1, 8, {0x04, 1, 2}))},
        {"a row repeat with no row before", File(Bitmap1(4, 2, 8, {0x00, 1}))},
        {"a run without its byte", File(Bitmap1(4, 1, 8, {0x84}))},
        {"2 bits", File(Bitmap1(4, 1, 2, {0x81, 1}))},
        {"no width", File(Bitmap1(0, 1, 8, {0x81, 1}))},
        {"huge", File(Bitmap1(60000, 60000, 8, {0x81, 1}))},
    };
    for (const Case& c : cases) EXPECT_TRUE(zwpg::WpgToPackedDib(c.file.data(), c.file.size()).empty()) << c.what;
    struct Poke {
        std::string what;
        // Offset 17 is the length byte of the start record, which follows the 16-byte prefix; 0xF0
        // claims 240 bytes in a file of 42.
        size_t at;
        uint8_t value;
    } pokes[] = {
        {"not WPC", 1, 'X'}, {"records past the end", 4, 0xF0}, {"another file type", 9, 0x17},
        {"encrypted", 12, 1}, {"a record longer than the file", 16 + 1, 0xF0},
    };
    for (const Poke& p : pokes) {
        std::vector<uint8_t> f = good;
        f[p.at] = p.value;
        EXPECT_TRUE(zwpg::WpgToPackedDib(f.data(), f.size()).empty()) << p.what;
    }
    // The end record is the last two bytes, so the bitmap is whole from 40 bytes on; the loop
    // stops at 38.
    for (size_t n = 0; n + 3 < good.size(); ++n)  // the end record may go
        EXPECT_TRUE(zwpg::WpgToPackedDib(good.data(), n).empty()) << "cut at " << n;
}
