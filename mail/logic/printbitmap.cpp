/*
 * Turns raw bitmap rows, stored top row first, into a packed DIB with an info header, a fixed
 * colour table and padded rows. MailBitmapToDib validates the input, takes the table from
 * MailPrintColours and copies the rows in reverse order. Unsupported or inconsistent input gives
 * an empty vector.
 */
#include "mail/logic/printbitmap.h"

#include <cstring>

#include "common/bytecodec.h"

namespace zmail {

namespace {

constexpr size_t kInfoHeaderSize = 40;
// Bounds the output: at 24 bits the widest row is 98,304 bytes, and 32,768 of them make
// 3,221,225,472, which still fits 32 bits.
constexpr int kMostSide = 1 << 15;

// Table entries are stored blue, green, red, then a zero byte. Bits 4, 2 and 1 choose red, green
// and blue, so 3 at level 255 gives yellow's complement-free mix of green and blue, cyan.
void Entry(std::vector<uint8_t>& table, int n, int level, int bits) {
    uint8_t* q = table.data() + 4 * n;
    q[2] = bits & 4 ? static_cast<uint8_t>(level) : 0;
    q[1] = bits & 2 ? static_cast<uint8_t>(level) : 0;
    q[0] = bits & 1 ? static_cast<uint8_t>(level) : 0;
}

void Grey(std::vector<uint8_t>& table, int n, uint8_t level) { std::memset(table.data() + 4 * n, level, 3); }

}  // namespace

std::vector<uint8_t> MailPrintColours(int bitsPerPixel) {
    std::vector<uint8_t> t;
    switch (bitsPerPixel) {
    case 1:
        t.assign(8, 0);
        Grey(t, 1, 255);
        break;
    case 4:
        t.assign(16 * 4, 0);
        for (int n = 0; n < 8; ++n) Entry(t, n, 128, n);
        Grey(t, 8, 192);
        // Only the low three bits of n count here: 9 gives bright blue and 15 white.
        for (int n = 9; n < 16; ++n) Entry(t, n, 255, n);
        break;
    case 8:
        t.assign(256 * 4, 0);
        for (int n = 0; n < 7; ++n) Entry(t, n, 128, n);
        Grey(t, 7, 192);
        Grey(t, 248, 128);
        // Subtracting 248 maps 249 to 255 onto colours 1 to 7. Entries 8 to 247 stay black.
        for (int n = 249; n < 256; ++n) Entry(t, n, 255, n - 248);
        break;
    default: break;
    }
    return t;
}

std::vector<uint8_t> MailBitmapToDib(int width, int height, int bitsPerPixel, const uint8_t* bits, size_t size,
                                     size_t stride) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) return {};
    if (!bits || width <= 0 || height <= 0 || width > kMostSide || height > kMostSide) return {};
    // The bytes of a row that hold pixels, against the padded length below: 10 pixels at 1 bit use
    // 2 bytes of a 4-byte row.
    const size_t used = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
    if (stride < used || stride * static_cast<size_t>(height) > size) return {};
    const size_t row = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::vector<uint8_t> colours = MailPrintColours(bitsPerPixel);
    std::vector<uint8_t> dib(kInfoHeaderSize + colours.size() + row * static_cast<size_t>(height), 0);
    uint8_t* h = dib.data();
    codec::put_u32(h, 0, kInfoHeaderSize);
    codec::put_u32(h, 4, static_cast<uint32_t>(width));
    codec::put_u32(h, 8, static_cast<uint32_t>(height));
    codec::put_u16(h, 12, 1);
    codec::put_u16(h, 14, static_cast<uint16_t>(bitsPerPixel));
    // The compression field at 16 keeps its zero, which means uncompressed.
    codec::put_u32(h, 20, static_cast<uint32_t>(row * static_cast<size_t>(height)));
    codec::put_u32(h, 32, static_cast<uint32_t>(colours.size() / 4));
    if (!colours.empty()) std::memcpy(h + kInfoHeaderSize, colours.data(), colours.size());
    uint8_t* out = h + kInfoHeaderSize + colours.size();
    // A positive height means bottom-up, so source row 0 lands last. Only the used bytes are
    // copied, leaving the padding zero.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + row * static_cast<size_t>(height - 1 - y), bits + stride * static_cast<size_t>(y), used);
    return dib;
}

}  // namespace zmail
