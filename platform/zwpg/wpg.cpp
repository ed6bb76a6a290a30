/*
 * Turns the bytes of a WPG 1 file into a packed DIB held in memory. The prefix is checked first,
 * then the records are walked until a bitmap turns up, with colour map entries gathered on the
 * way. Only then are the rows unpacked into one contiguous buffer, the palette filled and the rows
 * copied into the DIB. Each check that fails gives an empty vector, so a caller never gets a
 * partial picture.
 */
#include "platform/zwpg/wpg.h"

#include <algorithm>
#include <cstring>

#include "common/bytecodec.h"
#include "platform/zwpg/dib.h"

namespace zwpg {

namespace {

constexpr size_t kPrefixSize = 16;
constexpr uint8_t kColourMap = 0x0E, kBitmap1 = 0x0B, kBitmap2 = 0x14, kEnd = 0x10;
constexpr uint32_t kSideMax = 16384;
constexpr size_t kRecordsMax = 1 << 16;

// The 16 standard colours, red green blue.
constexpr uint8_t kStandard[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},   {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},  {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

struct Bitmap {
    uint32_t width = 0, height = 0, depth = 0;
    // Points into the caller's file buffer and owns nothing; null means that no bitmap record has
    // been met yet.
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The run-length rows into `out` (rows x rowBytes); false when the data run
// out first or a repeat has no row before it.
bool Unpack(const uint8_t* in, size_t n, std::vector<uint8_t>& out, size_t rowBytes) {
    size_t i = 0, o = 0;
    auto fill = [&](uint8_t value, size_t count) {
        // A run may cross from one row into the next, but is cut at the end of the output rather
        // than refused.
        count = std::min(count, out.size() - o);
        std::memset(out.data() + o, value, count);
        o += count;
    };
    while (o < out.size()) {
        if (i >= n) return false;
        const uint8_t b = in[i++];
        const size_t count = b & 0x7F;
        if (b & 0x80) {
            if (i >= n) return false;
            if (count) fill(in[i++], count);
            else fill(0xFF, in[i++]);
        } else if (count) {
            // The literal bytes must all be present in the input, even when the output has room
            // for only some of them. As i never passes n, the subtraction cannot wrap.
            if (count > n - i) return false;
            const size_t take = std::min(count, out.size() - o);
            std::memcpy(out.data() + o, in + i, take);
            i += count;
            o += take;
        } else {
            if (i >= n) return false;
            size_t times = in[i++];
            // The previous whole row, when the output stands at a row's start.
            if (o % rowBytes || o < rowBytes) return false;
            // Both o and the output size are multiples of rowBytes here, so a whole row fits;
            // surplus repeats are dropped.
            for (; times > 0 && o < out.size(); --times) {
                std::memmove(out.data() + o, out.data() + o - rowBytes, rowBytes);
                o += rowBytes;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> WpgToPackedDib(const uint8_t* file, size_t size) {
    if (!file || size < kPrefixSize || file[0] != 0xFF || file[1] != 'W' || file[2] != 'P' || file[3] != 'C')
        return {};
    if (file[8] != 1 || file[9] != 0x16 || file[10] != 1 || codec::get_u16(file, 12) != 0) return {};
    size_t at = codec::get_u32(file, 4);
    uint8_t map[256][3];
    // Marks which entries of map were filled, as the others stay uninitialised and must not be
    // read.
    bool mapped[256] = {};
    Bitmap bitmap;
    // The walk ends at the first bitmap, so a colour map behind it has no effect. The record limit
    // bounds a file made of many tiny records.
    for (size_t records = 0; at < size && records < kRecordsMax && !bitmap.data; ++records) {
        const uint8_t type = file[at++];
        if (at >= size) return {};
        uint64_t length = file[at++];
        if (length == 0xFF) {
            if (size - at < 2) return {};
            length = codec::get_u16(file, at);
            at += 2;
            if (length & 0x8000) {
                if (size - at < 2) return {};
                // Length words 0x8001 and 0x0002 give 1 << 16 | 2 = 65538.
                length = (length & 0x7FFF) << 16 | codec::get_u16(file, at);
                at += 2;
            }
        }
        // Comparing with what is left avoids an overflowing sum and keeps the later advance of at
        // within the file.
        if (length > size - at) return {};
        const uint8_t* r = file + at;
        switch (type) {
        case kColourMap: {
            if (length < 4) return {};
            const uint32_t first = codec::get_u16(r, 0), count = codec::get_u16(r, 2);
            // First 250 with count 6 just fits the table; count 7 is refused.
            if (first + count > 256 || 4 + 3ull * count > length) return {};
            for (uint32_t i = 0; i < count; ++i) {
                std::memcpy(map[first + i], r + 4 + 3 * i, 3);
                mapped[first + i] = true;
            }
            break;
        }
        case kBitmap1:
        case kBitmap2: {
            const size_t head = type == kBitmap1 ? 10 : 20, skip = type == kBitmap1 ? 0 : 10;
            if (length < head) return {};
            bitmap.width = codec::get_u16(r, skip);
            bitmap.height = codec::get_u16(r, skip + 2);
            bitmap.depth = codec::get_u16(r, skip + 4);
            bitmap.data = r + head;
            bitmap.size = static_cast<size_t>(length - head);
            break;
        }
        case kEnd: return {};
        default: break;
        }
        at += static_cast<size_t>(length);
    }
    if (!bitmap.data) return {};
    const uint32_t depth = bitmap.depth;
    if (depth != 1 && depth != 4 && depth != 8) return {};
    // Tested before the row buffer is sized from the file's own width and height.
    PackedDib dib(bitmap.width, bitmap.height, static_cast<int>(depth), kSideMax);
    if (!dib.ok()) return {};
    // Rounded up to whole bytes: 9 pixels of 1 bit take 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(bitmap.width) * depth + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * bitmap.height);
    if (!Unpack(bitmap.data, bitmap.size, rows, rowBytes)) return {};
    const uint32_t colours = 1u << depth;
    for (uint32_t i = 0; i < colours; ++i) {
        // Decided per entry, so a partial colour map is completed from the defaults for the depth.
        if (mapped[i]) dib.SetColour(i, map[i][0], map[i][1], map[i][2]);
        else if (depth == 1) dib.SetColour(i, i ? 255 : 0, i ? 255 : 0, i ? 255 : 0);
        else if (depth == 4) dib.SetColour(i, kStandard[i][0], kStandard[i][1], kStandard[i][2]);
        else dib.SetColour(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    }
    // Copied row by row because DIB rows are padded to four bytes and the unpacked ones are not.
    for (uint32_t y = 0; y < bitmap.height; ++y) std::memcpy(dib.Row(y), rows.data() + rowBytes * y, rowBytes);
    return dib.Take();
}

}  // namespace zwpg
