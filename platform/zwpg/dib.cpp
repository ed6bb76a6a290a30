/*
 * Builds an uncompressed bitmap in one block: a 40-byte header, four bytes per palette colour up
 * to 8 bits, then the pixel rows. The constructor sizes and zeroes it all, and leaves the block
 * empty when it refuses the format or size. Row needs a built block and y below the height.
 */
#include "platform/zwpg/dib.h"

#include "common/bytecodec.h"

namespace zwpg {

namespace {

constexpr uint64_t kDibMax = 64ull << 20;
constexpr size_t kInfoHeaderSize = 40;

}  // namespace

PackedDib::PackedDib(uint32_t width, uint32_t height, int bits, uint32_t sideMax) {
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || width == 0 || height == 0 || width > sideMax ||
        height > sideMax)
        return;
    // Rows fill whole 32-bit words: three pixels at 24 bits are 72 bits, so 12 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const uint64_t size = kInfoHeaderSize + colours * 4ull + stride * height;
    if (size > kDibMax) return;
    bytes_.assign(static_cast<size_t>(size), 0);
    uint8_t* h = bytes_.data();
    codec::put_u32(h, 0, kInfoHeaderSize);
    codec::put_u32(h, 4, width);
    codec::put_u32(h, 8, height);
    codec::put_u16(h, 12, 1);
    codec::put_u16(h, 14, static_cast<uint16_t>(bits));
    codec::put_u32(h, 32, colours);
    height_ = height;
    stride_ = static_cast<uint32_t>(stride);
    colours_ = colours;
}

void PackedDib::SetColour(uint32_t i, uint8_t red, uint8_t green, uint8_t blue) {
    if (i >= colours_) return;
    uint8_t* q = bytes_.data() + kInfoHeaderSize + 4 * i;
    q[0] = blue;
    q[1] = green;
    q[2] = red;
}

// Rows are stored bottom up, so y 0 is the last.
uint8_t* PackedDib::Row(uint32_t y) {
    return bytes_.data() + kInfoHeaderSize + 4 * colours_ + static_cast<size_t>(stride_) * (height_ - 1 - y);
}

}  // namespace zwpg
