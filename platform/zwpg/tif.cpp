/*
 * Turns the first directory of a TIFF file into a packed DIB. TiffToPackedDib settles the byte
 * order, Directory collects the entries, LayoutOf accepts or refuses the kind of picture, and
 * Strips joins the strips into one buffer of rows, which are then copied into the DIB. Reader's
 * byte access does not check its bounds: Directory::Read and Strips call Has first, and Value
 * relies on the check made in Read. A failure at any stage gives an empty vector.
 */
#include "platform/zwpg/tif.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/zwpg/dib.h"

namespace zwpg {

namespace {

constexpr size_t kHeaderSize = 8, kEntrySize = 12;
constexpr uint32_t kSideMax = 16384;
constexpr uint64_t kRawMax = 64ull << 20;
constexpr uint16_t kNone = 1, kPackBits = 32773;
enum Photometric : uint16_t { kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2, kPalette = 3 };

// The file's bytes in its own order.
class Reader {
public:
    Reader(const uint8_t* file, size_t size, bool big) : file_(file), size_(size), big_(big) {}
    size_t size() const { return size_; }
    // Subtracting instead of adding at and n keeps a huge offset or length from wrapping round.
    // With 100 bytes, 8 from offset 96 fail because only 4 are left.
    bool Has(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
    uint16_t U16(size_t at) const {
        const uint8_t* p = file_ + at;
        return static_cast<uint16_t>(big_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    }
    uint32_t U32(size_t at) const {
        const uint8_t* p = file_ + at;
        // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 would not
        // fit an int.
        return big_ ? static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                    : static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
    const uint8_t* At(size_t at) const { return file_ + at; }

private:
    const uint8_t* file_;
    size_t size_;
    bool big_;
};

// One directory entry: its values, wherever they lie.
struct Entry {
    uint16_t type = 0;
    uint32_t count = 0;
    size_t at = 0;  // where the values start
    // Bytes per value for types 1, 3 and 4; 0 marks a type that Read passes over.
    static size_t Width(uint16_t type) { return type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0; }
};

class Directory {
public:
    explicit Directory(const Reader& r) : r_(r) {}
    // Fills the table from the directory at `offset`. It returns false when the directory or the
    // values of an entry of known type reach past the end of the file, even for a tag that is not
    // kept.
    bool Read(uint32_t offset) {
        if (!r_.Has(offset, 2)) return false;
        const uint32_t count = r_.U16(offset);
        // The entries and the offset of the next directory.
        if (!r_.Has(offset + 2ull, uint64_t{count} * kEntrySize + 4)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = offset + 2 + i * kEntrySize;
            const uint16_t tag = r_.U16(e);
            Entry v;
            v.type = r_.U16(e + 2);
            v.count = r_.U32(e + 4);
            const size_t width = Entry::Width(v.type);
            if (width == 0) continue;  // a type no tag read here has
            const uint64_t bytes = uint64_t{v.count} * width;
            // Values of four bytes or less sit in the entry itself, otherwise the entry holds
            // their offset: one long is read in place, three shorts are looked up elsewhere.
            v.at = bytes <= 4 ? e + 8 : r_.U32(e + 8);
            if (!r_.Has(v.at, bytes)) return false;
            // A tag that occurs twice keeps its last entry.
            if (tag < kTags) entries_[tag] = v;
        }
        return true;
    }
    bool Present(uint16_t tag) const { return tag < kTags && entries_[tag].count > 0; }
    uint32_t Count(uint16_t tag) const { return tag < kTags ? entries_[tag].count : 0; }
    // Value i of a tag, or `otherwise` when it has none.
    uint32_t Value(uint16_t tag, uint32_t i = 0, uint32_t otherwise = 0) const {
        if (tag >= kTags || i >= entries_[tag].count) return otherwise;
        const Entry& e = entries_[tag];
        const size_t at = e.at + i * Entry::Width(e.type);
        return e.type == 1 ? *r_.At(at) : e.type == 3 ? r_.U16(at) : r_.U32(at);
    }

private:
    // The table is indexed by tag number, so this must stay above the highest tag asked for, 320.
    static constexpr uint16_t kTags = 340;
    // Held by reference: the Reader must outlive the Directory.
    const Reader& r_;
    Entry entries_[kTags] = {};
};

// A PackBits strip into `out` (exactly its size); false when it runs short.
bool UnpackBits(const uint8_t* in, size_t n, uint8_t* out, size_t want) {
    size_t i = 0, o = 0;
    while (o < want) {
        if (i >= n) return false;
        // Read as a signed byte: 0 to 127 copies c + 1 literal bytes, -1 to -127 repeats the next
        // byte 1 - c times, and -128 does nothing. 0x05 copies six bytes, 0xFF repeats one twice.
        const auto c = static_cast<int8_t>(in[i++]);
        if (c >= 0) {
            size_t run = static_cast<size_t>(c) + 1;
            if (run > n - i) return false;
            // Output past the strip's size is cut off, but the input still moves past the whole
            // literal.
            run = std::min(run, want - o);
            std::memcpy(out + o, in + i, run);
            i += static_cast<size_t>(c) + 1;
            o += run;
        } else if (c != -128) {
            if (i >= n) return false;
            const size_t run = std::min(static_cast<size_t>(1 - c), want - o);
            std::memset(out + o, in[i++], run);
            o += run;
        }
    }
    return true;
}

struct Layout {
    uint32_t width, height, bits, samples;
    uint16_t compression, photometric;
    uint64_t rowBytes;
};

std::optional<Layout> LayoutOf(const Directory& d) {
    Layout l;
    l.width = d.Value(256);
    l.height = d.Value(257);
    l.samples = d.Value(277, 0, 1);
    l.bits = d.Value(258, 0, 1);
    l.compression = static_cast<uint16_t>(d.Value(259, 0, kNone));
    // There is no default for a missing photometric tag: 0xFFFF matches no kind and the file is
    // refused below.
    l.photometric = static_cast<uint16_t>(d.Value(262, 0, 0xFFFF));
    if (l.width == 0 || l.height == 0 || l.width > kSideMax || l.height > kSideMax) return std::nullopt;
    if (l.compression != kNone && l.compression != kPackBits) return std::nullopt;
    // Planar configuration, predictor and orientation must each be 1, their default: samples
    // stored together, no prediction, top row first. The row copy depends on all three.
    if (d.Value(284, 0, 1) != 1 || d.Value(317, 0, 1) != 1 || d.Value(266, 0, 1) != 1) return std::nullopt;
    for (uint32_t i = 1; i < l.samples; ++i)
        if (d.Value(258, i, l.bits) != l.bits) return std::nullopt;
    const bool grey = l.photometric == kWhiteIsZero || l.photometric == kBlackIsZero;
    const bool one = l.samples == 1 && (l.bits == 1 || l.bits == 4 || l.bits == 8);
    if (!((grey && one) || (l.photometric == kPalette && one) || (l.photometric == kRgb && l.samples == 3 && l.bits == 8)))
        return std::nullopt;
    // The map needs three values for each colour, 3 * 2^bits, so 48 at 4 bits.
    if (l.photometric == kPalette && d.Count(320) < 3u << l.bits) return std::nullopt;
    // Rows start on whole bytes, so the bits are rounded up: 3 pixels at 1 bit take one byte.
    l.rowBytes = (uint64_t{l.width} * l.bits * l.samples + 7) / 8;
    if (l.rowBytes * l.height > kRawMax) return std::nullopt;
    return l;
}

// Every strip, uncompressed, one row after the other.
std::optional<std::vector<uint8_t>> Strips(const Reader& r, const Directory& d, const Layout& l) {
    // Without a rows-per-strip tag the whole picture is one strip.
    const uint64_t perStrip = std::min<uint64_t>(d.Value(278, 0, 0xFFFFFFFFu), l.height);
    if (perStrip == 0) return std::nullopt;
    // Rounded up for a shorter last strip: 5 rows at 2 a strip make 3 strips, the last with one
    // row.
    const uint64_t strips = (l.height + perStrip - 1) / perStrip;
    if (d.Count(273) < strips) return std::nullopt;
    const bool counted = d.Count(279) >= strips;
    // Missing byte counts can be worked out from the rows only when the strips are not compressed.
    if (!counted && l.compression != kNone) return std::nullopt;
    std::vector<uint8_t> raw(static_cast<size_t>(l.rowBytes * l.height));
    for (uint64_t s = 0; s < strips; ++s) {
        const uint64_t rows = std::min<uint64_t>(perStrip, l.height - s * perStrip);
        const size_t want = static_cast<size_t>(rows * l.rowBytes);
        const uint32_t at = d.Value(273, static_cast<uint32_t>(s));
        const uint64_t n = counted ? d.Value(279, static_cast<uint32_t>(s)) : want;
        // Checked before At, which hands out a bare pointer. An uncompressed strip may be longer
        // than its rows need, and the rest is ignored.
        if (!r.Has(at, n)) return std::nullopt;
        uint8_t* out = raw.data() + static_cast<size_t>(s * perStrip * l.rowBytes);
        if (l.compression == kNone) {
            if (n < want) return std::nullopt;
            std::memcpy(out, r.At(at), want);
        } else if (!UnpackBits(r.At(at), static_cast<size_t>(n), out, want)) {
            return std::nullopt;
        }
    }
    return raw;
}

}  // namespace

std::vector<uint8_t> TiffToPackedDib(const uint8_t* file, size_t size) {
    if (!file || size < kHeaderSize) return {};
    const bool big = file[0] == 'M' && file[1] == 'M';
    if (!big && !(file[0] == 'I' && file[1] == 'I')) return {};
    const Reader r(file, size, big);
    if (r.U16(2) != 42) return {};
    Directory d(r);
    if (!d.Read(r.U32(4))) return {};
    const std::optional<Layout> l = LayoutOf(d);
    if (!l) return {};
    const std::optional<std::vector<uint8_t>> raw = Strips(r, d, *l);
    if (!raw) return {};

    const int dibBits = l->photometric == kRgb ? 24 : static_cast<int>(l->bits);
    PackedDib dib(l->width, l->height, dibBits, kSideMax);
    if (!dib.ok()) return {};
    const uint32_t colours = dibBits <= 8 ? 1u << dibBits : 0;
    for (uint32_t i = 0; i < colours; ++i) {
        if (l->photometric == kPalette) {
            // The map holds all reds, then all greens, then all blues, as 16-bit values of which
            // the high byte is kept.
            dib.SetColour(i, static_cast<uint8_t>(d.Value(320, i) >> 8), static_cast<uint8_t>(d.Value(320, colours + i) >> 8),
                          static_cast<uint8_t>(d.Value(320, 2 * colours + i) >> 8));
        } else {
            // An even ramp from 0 to 255: at 4 bits entry 3 is 3 * 255 / 15 = 51.
            auto level = static_cast<uint8_t>(i * 255 / (colours - 1));
            // White-is-zero pictures get the ramp reversed, so the pixel bits can be copied as
            // they are.
            if (l->photometric == kWhiteIsZero) level = static_cast<uint8_t>(255 - level);
            dib.SetColour(i, level, level, level);
        }
    }
    for (uint32_t y = 0; y < l->height; ++y) {
        const uint8_t* line = raw->data() + l->rowBytes * y;
        uint8_t* row = dib.Row(y);
        if (dibBits == 24) {
            for (uint32_t x = 0; x < l->width; ++x) {
                row[x * 3] = line[x * 3 + 2];
                row[x * 3 + 1] = line[x * 3 + 1];
                row[x * 3 + 2] = line[x * 3];
            }
        } else {
            // Both formats pack the leftmost pixel in the high bits, and a DIB row, padded to 32
            // bits, is at least as long as rowBytes.
            std::memcpy(row, line, static_cast<size_t>(l->rowBytes));
        }
    }
    return dib.Take();
}

}  // namespace zwpg
