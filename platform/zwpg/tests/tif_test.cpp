// The TIFF reader: each kind read into the right DIB pixels and colours,
// in either byte order, and damaged or unread files refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zwpg/tif.h"

namespace {

// One directory entry to write. The values are kept as plain numbers; Tiff gives them their width
// and byte order, two bytes for type 3 and four for any other type.
struct Tag {
    uint16_t tag, type;  // 3 short, 4 long
    std::vector<uint32_t> values;
};

// A TIFF file: the header, `data` from offset 8, then the directory and
// the values that do not fit their entries.
std::vector<uint8_t> Tiff(const std::vector<Tag>& tags, const std::vector<uint8_t>& data, bool big = false) {
    std::vector<uint8_t> f;
    // Writes the low `width` bytes of v in the file's byte order. It overwrites and does not
    // append, so f must already reach past at + width.
    auto put = [&](size_t at, uint32_t v, int width) {
        for (int i = 0; i < width; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * (big ? width - 1 - i : i)));
    };
    f.resize(8);
    f[0] = f[1] = big ? 'M' : 'I';
    put(2, 42, 2);
    f.insert(f.end(), data.begin(), data.end());
    // Pads the data so that the directory starts at an even offset: one data byte ends at 9 and
    // the directory goes to 10.
    if (f.size() % 2) f.push_back(0);
    const size_t directory = f.size();
    put(4, static_cast<uint32_t>(directory), 4);
    // Room for the two-byte entry count, 12 bytes an entry and four zero bytes for the offset of a
    // next directory, meaning there is none.
    f.resize(directory + 2 + 12 * tags.size() + 4);
    put(directory, static_cast<uint32_t>(tags.size()), 2);
    for (size_t i = 0; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        const size_t e = directory + 2 + 12 * i;
        const int width = t.type == 3 ? 2 : 4;
        put(e, t.tag, 2);
        put(e + 2, t.type, 2);
        put(e + 4, static_cast<uint32_t>(t.values.size()), 4);
        size_t at = e + 8;
        // Up to four bytes of values stay inside the entry. More go to the end of the file, with
        // their offset in the entry: three shorts take 6 bytes and move out, one long stays.
        if (t.values.size() * width > 4) {
            at = f.size();
            put(e + 8, static_cast<uint32_t>(at), 4);
            f.resize(f.size() + t.values.size() * width);
        }
        for (size_t v = 0; v < t.values.size(); ++v) put(at + v * width, t.values[v], width);
    }
    return f;
}

// The tags of a width x height picture in one uncompressed strip at 8.
std::vector<Tag> Plain(uint32_t width, uint32_t height, uint32_t bits, uint32_t photometric, uint32_t bytes) {
    // In order: width, height, bits per sample, compression (1 is none), photometric kind, strip
    // offset, rows per strip and strip byte count. The strip offset is 8 because Tiff puts the
    // data straight after the header. Each of the eight tags has one value, so nothing is stored
    // behind the directory.
    return {{256, 3, {width}}, {257, 4, {height}}, {258, 3, {bits}},      {259, 3, {1}},
            {262, 3, {photometric}}, {273, 4, {8}}, {278, 4, {height}}, {279, 4, {bytes}}};
}

// Replaces the tag of the same number or appends a new one. The list is taken by value, so a
// shared base list stays unchanged for the next case.
std::vector<Tag> With(std::vector<Tag> tags, const Tag& t) {
    for (Tag& old : tags)
        if (old.tag == t.tag) {
            old = t;
            return tags;
        }
    tags.push_back(t);
    return tags;
}

uint32_t Stride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// Colour i of a DIB as red, green, blue.
std::vector<int> Colour(const std::vector<uint8_t>& d, int i) {
    // A colour table entry holds blue first, so the bytes are picked in reverse.
    return {d[40 + 4 * i + 2], d[40 + 4 * i + 1], d[40 + 4 * i]};
}

}  // namespace

TEST(Tiff, GreyPicturesInEitherByteOrderGiveBottomUpRowsAndARamp) {
    // 2 x 2 at 8 bits, black is zero: top row 10 20, bottom row 30 40.
    const std::vector<uint8_t> pixels = {10, 20, 30, 40};
    // Only the header and directory change with the byte order; the 8-bit pixels are the same
    // bytes in both files.
    for (bool big : {false, true}) {
        const std::vector<uint8_t> f = Tiff(Plain(2, 2, 8, 1, 4), pixels, big);
        const std::vector<uint8_t> d = zwpg::TiffToPackedDib(f.data(), f.size());
        ASSERT_EQ(d.size(), 40u + 1024 + Stride(2, 8) * 2) << big;
        EXPECT_EQ(d[14], 8);
        EXPECT_EQ(Colour(d, 255), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(Colour(d, 0), (std::vector<int>{0, 0, 0}));
        const uint8_t* rows = d.data() + 40 + 1024;
        // Each 2-byte row is padded to 4, so the second row stored, the top one, starts at
        // rows[4].
        EXPECT_EQ((std::vector<int>{rows[0], rows[1], rows[4], rows[5]}), (std::vector<int>{30, 40, 10, 20})) << big;
    }
    // 3 x 1 at 1 bit, white is zero: entry 0 is white; 4 bits: a 16-step ramp.
    std::vector<uint8_t> f = Tiff(Plain(3, 1, 1, 0, 1), {0xA0});
    std::vector<uint8_t> d = zwpg::TiffToPackedDib(f.data(), f.size());
    ASSERT_EQ(d.size(), 40u + 8 + 4);
    EXPECT_EQ(Colour(d, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Colour(d, 1), (std::vector<int>{0, 0, 0}));
    // The pixel bits arrive unchanged although white is zero; the swap shows only in the colour
    // table.
    EXPECT_EQ(d[48], 0xA0);
    f = Tiff(Plain(2, 1, 4, 1, 1), {0x3F});
    d = zwpg::TiffToPackedDib(f.data(), f.size());
    ASSERT_EQ(d.size(), 40u + 64 + 4);
    EXPECT_EQ(Colour(d, 15), (std::vector<int>{255, 255, 255}));
    // Entry 3 of 16 is 3 * 255 / 15 = 51.
    EXPECT_EQ(Colour(d, 3), (std::vector<int>{51, 51, 51}));
    EXPECT_EQ(d[40 + 64], 0x3F);
}

TEST(Tiff, PaletteAndRgbPicturesAndPackBitsStrips) {
    // 2 x 1 at 4 bits with a colour map: entry 1 is (0x12, 0x34, 0x56).
    std::vector<uint32_t> map(48, 0);
    // A colour map lists all reds, then all greens, then all blues, here 16 of each, so entry 1 is
    // at 1, 17 and 33. The values are 16 bits wide and the DIB keeps the high byte: 0x1200 becomes
    // 0x12.
    map[1] = 0x1200;
    map[16 + 1] = 0x3400;
    map[32 + 1] = 0x5600;
    std::vector<uint8_t> f = Tiff(With(Plain(2, 1, 4, 3, 1), {320, 3, map}), {0x10});
    std::vector<uint8_t> d = zwpg::TiffToPackedDib(f.data(), f.size());
    ASSERT_EQ(d.size(), 40u + 64 + 4);
    EXPECT_EQ(Colour(d, 1), (std::vector<int>{0x12, 0x34, 0x56}));
    EXPECT_EQ(d[40 + 64], 0x10);

    // 2 x 2 RGB, PackBits, one row a strip: row 0 a run of red, row 1 two
    // literal pixels.
    const std::vector<uint8_t> row0 = {0x00, 200, 0xFF, 0, 0x00, 200, 0xFF, 0};  // 200, 0 0, 200, 0 0
    // A PackBits count from 0 to 127 is followed by one literal byte more than it says, so 0x05
    // brings six. In the first row 0xFF is -1 as a signed byte and repeats the next byte twice.
    const std::vector<uint8_t> row1 = {0x05, 1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> data = row0;
    data.insert(data.end(), row1.begin(), row1.end());
    // The second strip starts at 16, behind the header and the 8 bytes of the first row, and is 7
    // bytes long. Three values of tag 258 do not fit an entry, so this file also covers values
    // stored elsewhere.
    const std::vector<Tag> rgb = {{256, 3, {2}},       {257, 3, {2}},  {258, 3, {8, 8, 8}}, {259, 3, {32773}},
                                  {262, 3, {2}},       {273, 4, {8, 8 + 8}}, {277, 3, {3}}, {278, 3, {1}},
                                  {279, 4, {8, 7}}};
    for (bool big : {false, true}) {
        f = Tiff(rgb, data, big);
        d = zwpg::TiffToPackedDib(f.data(), f.size());
        ASSERT_EQ(d.size(), 40u + Stride(2, 24) * 2) << big;
        EXPECT_EQ(d[14], 24);
        const uint8_t* bottom = d.data() + 40;
        const uint8_t* top = bottom + Stride(2, 24);
        EXPECT_EQ((std::vector<int>(top, top + 6)), (std::vector<int>{0, 0, 200, 0, 0, 200})) << "red, as BGR";
        EXPECT_EQ((std::vector<int>(bottom, bottom + 6)), (std::vector<int>{3, 2, 1, 6, 5, 4}));
    }
}

TEST(Tiff, DamagedAndUnreadFilesGiveNothing) {
    const std::vector<uint8_t> pixels = {10, 20, 30, 40};
    // The base picture is readable, and most cases below change a single tag of it, so that tag is
    // what gets the file refused.
    const std::vector<Tag> good = Plain(2, 2, 8, 1, 4);
    // Some cases turn on small counts: one row a strip needs two strips but has one offset; 3
    // strip bytes are less than the 2 x 2 needed; in the short PackBits strip 0x03 asks for four
    // literals where the count of 2 leaves one.
    struct Case {
        std::string what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"a strip past the end", Tiff(With(good, {273, 4, {4000}}), pixels)},
        {"a strip count past the end", Tiff(With(good, {279, 4, {400}}), pixels)},
        {"a strip shorter than its rows", Tiff(With(good, {279, 4, {3}}), pixels)},
        {"fewer strips than rows need", Tiff(With(good, {278, 4, {1}}), pixels)},
        {"LZW", Tiff(With(good, {259, 3, {5}}), pixels)},
        {"planes apart", Tiff(With(good, {284, 3, {2}}), pixels)},
        {"a predictor", Tiff(With(good, {317, 3, {2}}), pixels)},
        {"16 bits", Tiff(With(good, {258, 3, {16}}), pixels)},
        {"a palette without colours", Tiff(With(good, {262, 3, {3}}), pixels)},
        {"CMYK", Tiff(With(good, {262, 3, {5}}), pixels)},
        {"no width", Tiff(With(good, {256, 3, {0}}), pixels)},
        {"huge", Tiff(With(With(good, {256, 4, {100000}}), {257, 4, {100000}}), pixels)},
        {"PackBits running short", Tiff(With(With(good, {259, 3, {32773}}), {279, 4, {2}}), {0x03, 1, 2, 3})},
        {"PackBits without counts",
         Tiff({{256, 3, {2}}, {257, 3, {2}}, {258, 3, {8}}, {259, 3, {32773}}, {262, 3, {1}}, {273, 4, {8}}}, pixels)},
    };
    for (const Case& c : cases) EXPECT_TRUE(zwpg::TiffToPackedDib(c.file.data(), c.file.size()).empty()) << c.what;

    std::vector<uint8_t> f = Tiff(good, pixels);
    // Shows that the undamaged file reads, as otherwise the damage below would prove nothing.
    ASSERT_FALSE(zwpg::TiffToPackedDib(f.data(), f.size()).empty());
    struct Cut {
        std::string what;
        // The directory is found from the end of the file: four bytes for the next offset, eight
        // entries of 12 and the two-byte count. Adding 2 + 4 reaches the value count of the first
        // entry, where 0x0FFFFFFF shorts cannot fit.
        size_t at;
        std::vector<uint8_t> bytes;
    } cuts[] = {
        {"not TIFF", 0, {'P', 'K'}},
        {"not 42", 2, {43, 0}},
        {"a directory past the end", 4, {0xF0, 0xFF, 0, 0}},
        {"more entries than the file holds", f.size() - 2 - 12 * 8 - 4, {0xFF, 0x7F}},
        {"a value array past the end", f.size() - 2 - 12 * 8 - 4 + 2 + 4, {0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Cut& c : cuts) {
        std::vector<uint8_t> damaged = f;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(c.at));
        EXPECT_TRUE(zwpg::TiffToPackedDib(damaged.data(), damaged.size()).empty()) << c.what;
    }
    // The directory lies last and its closing four bytes are needed too, so even a file one byte
    // short is refused.
    for (size_t n = 0; n < f.size(); ++n)
        EXPECT_TRUE(zwpg::TiffToPackedDib(f.data(), n).empty()) << "cut at " << n;
}
