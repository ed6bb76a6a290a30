// The PCX reader: each kind read into the right DIB pixels, and damaged
// files refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/zwpg/pcx.h"

namespace {

// A header for width x height with `bits` per pixel in `planes` planes.
std::vector<uint8_t> Header(uint16_t width, uint16_t height, uint8_t bits, uint8_t planes, uint16_t perLine) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = bits;
    h[8] = static_cast<uint8_t>(width - 1);
    h[9] = static_cast<uint8_t>((width - 1) >> 8);
    h[10] = static_cast<uint8_t>(height - 1);
    h[11] = static_cast<uint8_t>((height - 1) >> 8);
    h[65] = planes;
    h[66] = static_cast<uint8_t>(perLine);
    return h;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two rows of 2 pixels at 8 bits: top row 1 1 (one run), bottom row 2 3;
// palette entry n is (n, 10 + n, 20 + n).
std::vector<uint8_t> EightBit() {
    std::vector<uint8_t> f = Join(Header(2, 2, 8, 1, 2), {0xC2, 1, 2, 3});
    f.push_back(0x0C);
    for (int i = 0; i < 256; ++i) f.insert(f.end(), {uint8_t(i), uint8_t(10 + i), uint8_t(20 + i)});
    return f;
}

uint32_t Stride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

}  // namespace

TEST(Pcx, EachKindGivesABottomUpDibWithItsPixelsAndColours) {
    // 8 bits: palette to BGR, rows turned bottom-up.
    const std::vector<uint8_t> eight = EightBit();
    std::vector<uint8_t> d = zwpg::PcxToPackedDib(eight.data(), eight.size());
    ASSERT_EQ(d.size(), 40u + 256 * 4 + Stride(2, 8) * 2);
    EXPECT_EQ(d[14], 8);
    EXPECT_EQ(d[40 + 3 * 4], 23);  // blue of colour 3
    EXPECT_EQ(d[40 + 3 * 4 + 2], 3);
    const uint8_t* rows = d.data() + 40 + 1024;
    EXPECT_EQ(rows[0], 2);  // bottom row first
    EXPECT_EQ(rows[1], 3);
    EXPECT_EQ(rows[4], 1);
    EXPECT_EQ(rows[5], 1);

    // 24 bits: one line of R, G and B planes for a 1 x 1 picture.
    auto rgb = Join(Header(1, 1, 8, 3, 1), {0xC1, 200, 100, 50});
    d = zwpg::PcxToPackedDib(rgb.data(), rgb.size());
    ASSERT_EQ(d.size(), 40u + 4);
    EXPECT_EQ(d[14], 24);
    EXPECT_EQ(d[40], 50);
    EXPECT_EQ(d[41], 100);
    EXPECT_EQ(d[42], 200);

    // 1 bit: 10 pixels 1010101010, black and white.
    auto mono = Join(Header(10, 1, 1, 1, 2), {0xC1, 0xAA, 0xC1, 0xAA});
    d = zwpg::PcxToPackedDib(mono.data(), mono.size());
    ASSERT_EQ(d.size(), 40u + 8 + 4);
    EXPECT_EQ(d[40 + 4], 0xFF);
    EXPECT_EQ(d[48], 0xAA);
    EXPECT_EQ(d[49], 0x80);

    // 4 planes of 1 bit: pixel 0 has planes 0 and 2 set (colour 5).
    auto ega = Join(Header(2, 1, 1, 4, 1), {0xC1, 0x80, 0xC1, 0x00, 0xC1, 0x80, 0xC1, 0x40});
    ega[16 + 5 * 3] = 77;
    d = zwpg::PcxToPackedDib(ega.data(), ega.size());
    ASSERT_EQ(d.size(), 40u + 64 + 4);
    EXPECT_EQ(d[40 + 5 * 4 + 2], 77);
    EXPECT_EQ(d[104], 0x58);  // pixel 0 colour 5, pixel 1 colour 8
}

// Single-plane pictures of 2 and 4 bits: pixels packed leftmost-first,
// colours from the header's palette, into a 4-bit DIB.
TEST(Pcx, PackedSinglePlaneKindsGiveFourBitDibs) {
    struct Case {
        const char* what;
        uint16_t width, height;
        uint8_t bits, perLine;
        std::vector<uint8_t> rows;      // run-length rows, top first
        std::vector<uint8_t> dibRows;   // DIB rows, bottom first, unpadded
    } cases[] = {
        // pixels 0 1 2 3 2
        {"2 bits", 5, 1, 2, 2, {0x1B, 0x80}, {0x01, 0x23, 0x20}},
        // top A 5 F, bottom 1 2 3; 0xF0 needs a run of one
        {"4 bits", 3, 2, 4, 2, {0xA5, 0xC1, 0xF0, 0x12, 0x30}, {0x12, 0x30, 0xA5, 0xF0}},
    };
    for (const Case& c : cases) {
        auto file = Join(Header(c.width, c.height, c.bits, 1, c.perLine), c.rows);
        file[16 + 3 * 3] = 99;      // red of colour 3
        file[16 + 15 * 3 + 2] = 42;  // blue of colour 15
        std::vector<uint8_t> d = zwpg::PcxToPackedDib(file.data(), file.size());
        const uint32_t stride = Stride(c.width, 4);
        ASSERT_EQ(d.size(), 40u + 16 * 4 + stride * c.height) << c.what;
        EXPECT_EQ(d[14], 4) << c.what;
        EXPECT_EQ(d[32], 16) << c.what;
        EXPECT_EQ(d[40 + 3 * 4 + 2], 99) << c.what;
        EXPECT_EQ(d[40 + 15 * 4], 42) << c.what;
        const size_t used = c.dibRows.size() / c.height;
        for (uint32_t y = 0; y < c.height; ++y)
            for (size_t i = 0; i < stride; ++i)
                EXPECT_EQ(d[40 + 64 + y * stride + i], i < used ? c.dibRows[y * used + i] : 0)
                    << c.what << " row " << y << " byte " << i;
    }
}

TEST(Pcx, DamagedOrUnreadFilesGiveNothing) {
    auto truncatedRows = EightBit();
    truncatedRows.erase(truncatedRows.begin() + 129, truncatedRows.begin() + 131);
    auto noPalette = EightBit();
    noPalette[noPalette.size() - 769] = 0;
    auto wideLine = Header(100, 1, 8, 3, 2);
    wideLine.insert(wideLine.end(), {0xFF, 0});
    auto huge = Header(1, 1, 8, 3, 1);
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    huge.insert(huge.end(), {0xFF, 0});
    auto reversed = Header(1, 1, 8, 3, 1);
    reversed[4] = 5;
    auto bits2 = Join(Header(4, 1, 2, 4, 1), {0xC4, 0});
    auto plain = Join(Header(1, 1, 8, 3, 1), {1, 2, 3});
    plain[2] = 0;
    auto wrongMaker = Join(Header(1, 1, 8, 3, 1), {1, 2, 3});
    wrongMaker[0] = 0x0B;
    auto runAtEnd = Join(Header(1, 1, 8, 3, 1), {1, 2, 0xC1});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {{"rows cut short", truncatedRows}, {"no 256-colour palette", noPalette},
                 {"line shorter than the width", wideLine}, {"65536 x 65536", huge},
                 {"xmax before xmin", reversed}, {"2 bits in 4 planes", bits2},
                 {"not run-length", plain}, {"not a PCX file", wrongMaker},
                 {"run count as the last byte", runAtEnd}, {"header only", Header(1, 1, 8, 3, 1)},
                 {"shorter than a header", std::vector<uint8_t>(60, 0x0A)}};
    for (const Case& c : cases) EXPECT_TRUE(zwpg::PcxToPackedDib(c.file.data(), c.file.size()).empty()) << c.what;
}
