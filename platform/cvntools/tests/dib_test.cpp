// Checking packed bitmaps from outside, on small byte fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/cvntools.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A 40-byte header, then `extra` bytes (colour table, masks and pixels).
std::vector<uint8_t> Info(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t clrUsed,
                          size_t extra, uint32_t sizeImage = 0) {
    std::vector<uint8_t> b(40 + extra, 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<uint32_t>(w));
    Put32(b, 8, static_cast<uint32_t>(h));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    Put32(b, 16, compression);
    Put32(b, 20, sizeImage);
    Put32(b, 32, clrUsed);
    return b;
}

int Check(const std::vector<uint8_t>& b, CVNDIBINFO* info = nullptr) {
    CVNDIBINFO scratch;
    return CHECKPACKEDDIB(b.data(), static_cast<uint32_t>(b.size()), info ? info : &scratch);
}

TEST(PackedDib, SoundBitmaps) {
    CVNDIBINFO info;
    // 2 x 2 at 24 bits: rows of 6 bytes padded to 8.
    auto rgb = Info(2, 2, 24, 0, 0, 16);
    ASSERT_EQ(Check(rgb, &info), CVNDIB_OK);
    EXPECT_EQ(info.bitsOffset, 40u);
    EXPECT_EQ(info.bitsSize, 16u);
    EXPECT_EQ(info.colourCount, 0u);
    // 3 x 1 at 1 bit: two colours, one row of 4 bytes; top-down.
    auto mono = Info(3, -1, 1, 0, 0, 8 + 4);
    ASSERT_EQ(Check(mono, &info), CVNDIB_OK);
    EXPECT_EQ(info.bitsOffset, 48u);
    EXPECT_EQ(info.height, -1);
    // 8 bits with 16 colours used.
    auto pal = Info(4, 4, 8, 0, 16, 64 + 16);
    ASSERT_EQ(Check(pal, &info), CVNDIB_OK);
    EXPECT_EQ(info.bitsOffset, 104u);
    // 16-bit bit fields: three masks after the header.
    auto fields = Info(2, 1, 16, 3, 0, 12 + 4);
    ASSERT_EQ(Check(fields, &info), CVNDIB_OK);
    EXPECT_EQ(info.bitsOffset, 52u);
    // RLE8 takes its size from the header.
    auto rle = Info(4, 4, 8, 1, 2, 8 + 6, 6);
    ASSERT_EQ(Check(rle, &info), CVNDIB_OK);
    EXPECT_EQ(info.bitsSize, 6u);
    // Core header: 12 bytes, colour entries of 3.
    std::vector<uint8_t> core(12 + 6 + 4, 0);
    Put32(core, 0, 12);
    Put16(core, 4, 3);
    Put16(core, 6, 1);
    Put16(core, 8, 1);
    Put16(core, 10, 1);
    ASSERT_EQ(Check(core, &info), CVNDIB_OK);
    EXPECT_EQ(info.bitsOffset, 18u);
}

TEST(PackedDib, DamagedBitmapsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int want;
    };
    auto cut = Info(2, 2, 24, 0, 0, 15);             // one pixel byte missing
    auto noTable = Info(4, 4, 8, 0, 0, 16);          // 256 colours not there
    auto planes = Info(2, 2, 24, 0, 0, 16);
    planes[12] = 2;
    auto header41 = Info(2, 2, 24, 0, 0, 16);
    header41[0] = 41;
    auto half = Info(2, 2, 24, 0, 0, 0);
    half.resize(20);  // the size field says 40
    std::vector<Case> cases = {
        {"cut pixels", cut, CVNDIB_SHORT},
        {"missing colour table", noTable, CVNDIB_SHORT},
        {"two planes", planes, CVNDIB_HEADER},
        {"odd header size", header41, CVNDIB_HEADER},
        {"bit count 7", Info(2, 2, 7, 0, 0, 64), CVNDIB_HEADER},
        {"too many colours", Info(2, 2, 4, 0, 17, 200), CVNDIB_HEADER},
        {"rle4 at 8 bits", Info(2, 2, 8, 2, 0, 2000, 4), CVNDIB_HEADER},
        {"top-down rle", Info(2, -2, 8, 1, 0, 2000, 4), CVNDIB_HEADER},
        {"compression 9", Info(2, 2, 24, 9, 0, 64), CVNDIB_HEADER},
        {"zero width", Info(0, 2, 24, 0, 0, 64), CVNDIB_SIZE},
        {"zero height", Info(2, 0, 24, 0, 0, 64), CVNDIB_SIZE},
        {"huge", Info(100000, 100000, 24, 0, 0, 64), CVNDIB_SIZE},
        {"rle without size", Info(2, 2, 8, 1, 1, 64, 0), CVNDIB_SIZE},
        {"header only half there", half, CVNDIB_SHORT},
    };
    for (const Case& c : cases) {
        CVNDIBINFO info;
        EXPECT_EQ(Check(c.bytes, &info), c.want) << c.what;
        EXPECT_EQ(info.bitsSize, 0u) << c.what;  // nothing is reported for a damaged one
    }
    EXPECT_EQ(CHECKPACKEDDIB(nullptr, 100, nullptr), CVNDIB_SHORT);
    uint8_t three[3] = {40, 0, 0};
    EXPECT_EQ(CHECKPACKEDDIB(three, 3, nullptr), CVNDIB_SHORT);
}

}  // namespace
