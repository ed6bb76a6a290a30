// Checks a packed device-independent bitmap (as the clipboard and the mail
// store hold it) before anything draws it.
//
// Layout (little-endian), either header:
//   BITMAPINFOHEADER and its successors (header size 40, 52, 56, 108, 124):
//     0 u32 header size, 4 i32 width, 8 i32 height (negative: top-down),
//     12 u16 planes (1), 14 u16 bits per pixel, 16 u32 compression
//     (0 RGB, 1 RLE8, 2 RLE4, 3 bit fields), 20 u32 image size,
//     24 i32, 28 i32 resolution, 32 u32 colours used, 36 u32 important.
//     A 40-byte header with bit fields is followed by three u32 masks.
//     Colour table: 4 bytes an entry.
//   BITMAPCOREHEADER: 0 u32 size (12), 4 u16 width, 6 u16 height,
//     8 u16 planes, 10 u16 bits per pixel; colour table 3 bytes an entry.
// Then the colour table, then the pixel rows (each padded to 4 bytes).
#include "common/bytecodec.h"
#include "platform/cvntools/internal.h"

namespace {

struct InfoHeader {
    using Size = codec::Field<0, 4>;
    using Width = codec::Field<4, 4>;
    using Height = codec::Field<8, 4>;
    using Planes = codec::Field<12, 2>;
    using BitCount = codec::Field<14, 2>;
    using Compression = codec::Field<16, 4>;
    using SizeImage = codec::Field<20, 4>;
    using ClrUsed = codec::Field<32, 4>;
    static constexpr size_t kSize = codec::end_of<codec::Field<36, 4>>;
};
static_assert(InfoHeader::kSize == 40);

struct CoreHeader {
    using Size = codec::Field<0, 4>;
    using Width = codec::Field<4, 2>;
    using Height = codec::Field<6, 2>;
    using Planes = codec::Field<8, 2>;
    using BitCount = codec::Field<10, 2>;
    static constexpr size_t kSize = codec::end_of<BitCount>;
};
static_assert(CoreHeader::kSize == 12);

const int64_t kMaxPixels = 64LL * 1024 * 1024;

}  // namespace

extern "C" {

int CVNAPI CHECKPACKEDDIB(const void* data, uint32_t size, CVNDIBINFO* info) {
    if (info) *info = CVNDIBINFO{};
    if (!data || size < 4) return CVNDIB_SHORT;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t header = codec::get_u32(p, 0);
    CVNDIBINFO r{};
    uint32_t entrySize, compression = 0, clrUsed = 0, sizeImage = 0;
    int planes;
    if (header == CoreHeader::kSize) {
        if (size < CoreHeader::kSize) return CVNDIB_SHORT;
        r.width = codec::get<CoreHeader::Width>(p);
        r.height = codec::get<CoreHeader::Height>(p);
        planes = static_cast<int>(codec::get<CoreHeader::Planes>(p));
        r.bitCount = static_cast<int>(codec::get<CoreHeader::BitCount>(p));
        entrySize = 3;
    } else if (header == 40 || header == 52 || header == 56 || header == 108 || header == 124) {
        if (size < header) return CVNDIB_SHORT;
        r.width = static_cast<int32_t>(codec::get<InfoHeader::Width>(p));
        r.height = static_cast<int32_t>(codec::get<InfoHeader::Height>(p));
        planes = static_cast<int>(codec::get<InfoHeader::Planes>(p));
        r.bitCount = static_cast<int>(codec::get<InfoHeader::BitCount>(p));
        compression = codec::get<InfoHeader::Compression>(p);
        sizeImage = codec::get<InfoHeader::SizeImage>(p);
        clrUsed = codec::get<InfoHeader::ClrUsed>(p);
        entrySize = 4;
    } else {
        return CVNDIB_HEADER;
    }
    if (planes != 1) return CVNDIB_HEADER;
    int b = r.bitCount;
    if (!(b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) return CVNDIB_HEADER;
    if (compression > 3 || (compression == 1 && b != 8) || (compression == 2 && b != 4) ||
        (compression == 3 && b != 16 && b != 32))
        return CVNDIB_HEADER;
    int64_t h = r.height < 0 ? -static_cast<int64_t>(r.height) : r.height;
    if (r.width <= 0 || h == 0 || static_cast<int64_t>(r.width) * h > kMaxPixels) return CVNDIB_SIZE;
    if (compression != 0 && r.height < 0) return CVNDIB_HEADER;  // only plain rows run top-down
    // Colour table.
    uint64_t colours = 0;
    if (b <= 8) {
        uint64_t full = 1ULL << b;
        if (clrUsed > full) return CVNDIB_HEADER;
        colours = clrUsed ? clrUsed : full;
    } else {
        if (clrUsed > 256) return CVNDIB_HEADER;
        colours = clrUsed;
    }
    uint64_t masks = (compression == 3 && header == 40) ? 12 : 0;
    uint64_t bitsOffset = header + masks + colours * entrySize;
    uint64_t stride = ((static_cast<uint64_t>(r.width) * b + 31) / 32) * 4;
    uint64_t bits = (compression == 1 || compression == 2) ? sizeImage : stride * static_cast<uint64_t>(h);
    if (bits == 0) return CVNDIB_SIZE;
    if (bitsOffset > size || bits > size - bitsOffset) return CVNDIB_SHORT;
    r.headerSize = header;
    r.colourCount = static_cast<uint32_t>(colours);
    r.bitsOffset = static_cast<uint32_t>(bitsOffset);
    r.bitsSize = static_cast<uint32_t>(bits);
    r.compression = compression;
    if (info) *info = r;
    return CVNDIB_OK;
}

}  // extern "C"
