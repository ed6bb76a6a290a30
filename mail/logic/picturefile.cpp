/*
 * Checks the sizes and header fields of bitmap and metafile data against the bytes present, and
 * reports where the usable part lies. PackedDibOfBitmapFile relies on PackedDibFits for what
 * follows the file header. The output parameters are written only on success.
 */
#include "mail/logic/picturefile.h"

namespace zmail {

namespace {

// The top byte is cast before the shift, because shifting it as an int could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kMetaHeaderSize = 18;

}  // namespace

bool PackedDibFits(const uint8_t* dib, size_t size) {
    if (!dib || size < kInfoHeaderSize) return false;
    const uint64_t headerSize = U32(dib);
    const int32_t width = static_cast<int32_t>(U32(dib + 4));
    const int32_t height = static_cast<int32_t>(U32(dib + 8));
    const uint16_t planes = U16(dib + 12), bitCount = U16(dib + 14);
    const uint32_t compression = U32(dib + 16), used = U32(dib + 32);
    if (headerSize < kInfoHeaderSize || headerSize > size || width <= 0 || height == 0 || height == INT32_MIN ||
        planes != 1 || compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    // The largest colour table for the depth, such as 256 entries at 8 bits; deeper formats need
    // none. A stored count of 0 means the full table.
    const uint64_t most = bitCount <= 8 ? (1u << bitCount) : 0;
    const uint64_t colours = used ? used : most;
    if (bitCount <= 8 && colours > most) return false;
    if (bitCount > 8 && used > 256) return false;
    // A negative height marks a top-down bitmap; its row count is the magnitude.
    const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, giving a stride of 32.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    // Width and height are below 2^31, so this sum cannot wrap in 64 bits.
    return headerSize + colours * 4 + stride * rows <= size;
}

bool PackedDibOfBitmapFile(const uint8_t* file, size_t size, size_t* at, size_t* dibSize) {
    if (!file || size < kBitmapFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') return false;
    if (!PackedDibFits(file + kBitmapFileHeaderSize, size - kBitmapFileHeaderSize)) return false;
    const uint64_t bitsAt = U32(file + 10);
    // Zero is accepted as no offset given; otherwise the pixels must start at byte 54 or later and
    // within the file.
    if (bitsAt != 0 && (bitsAt < kBitmapFileHeaderSize + kInfoHeaderSize || bitsAt > size)) return false;
    *at = kBitmapFileHeaderSize;
    *dibSize = size - kBitmapFileHeaderSize;
    return true;
}

bool WindowsMetafileBits(const uint8_t* file, size_t size, size_t* at, size_t* bitsSize) {
    if (!file) return false;
    size_t start = 0;
    if (size >= 4 && U32(file) == 0x9AC6CDD7u) start = kPlaceableSize;
    if (size < start + kMetaHeaderSize) return false;
    const uint8_t* m = file + start;
    const uint16_t type = U16(m), headerWords = U16(m + 2);
    const uint64_t words = U32(m + 6);
    // The header counts in 16-bit words: 9 words are its own 18 bytes, and the total is doubled
    // for bytes. Bytes after that total are left out of the result.
    if ((type != 1 && type != 2) || headerWords != 9 || words < 9 || words * 2 > size - start) return false;
    *at = start;
    *bitsSize = static_cast<size_t>(words * 2);
    return true;
}

}  // namespace zmail
