// Our record manager's file format; described in dbconvert/recmgr/format.h.
#include "dbconvert/recmgr/format.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace recmgr {

namespace {
using H = RmFileHeader;
using S = RmSegmentLayout;

// These are the standard 64-bit FNV offset basis and prime. Changing either one, or the round
// count below, makes the digests already stored in files stop matching their owner names.
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int kDigestRounds = 4096;

// Takes the running hash and returns the new one, so chained calls hash their inputs as if joined
// end to end. The multiplication wraps modulo 2^64, which FNV relies on.
uint64_t fnv(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
    return h;
}

// Bounds are checked against the shortest record, so RmRecordKey can copy segments without looking
// at a record's length. With a shortest length of 9, offset 6 and width 2 end at 8 and pass;
// offset 8 and width 2 end at 10 and fail.
bool valid_segment(const RmSegment& s, uint16_t min_length) {
    if (s.width == 0 || static_cast<size_t>(s.offset) + s.width > min_length) return false;
    if (s.type == kRmInteger) return s.width == 1 || s.width == 2 || s.width == 4;
    return s.type == kRmBytes;
}

// A width other than 1 or 2 is read as 4 bytes, so callers must pass a width that valid_segment
// accepts.
uint32_t integer(const uint8_t* p, uint8_t width) {
    return width == 1 ? p[0] : width == 2 ? codec::get_u16(p, 0) : codec::get_u32(p, 0);
}
}  // namespace

size_t RmFileShape::keySize() const {
    size_t n = 0;
    for (const RmSegment& s : key) n += s.width;
    return n;
}

std::array<uint8_t, 8> RmOwnerDigest(const std::array<uint8_t, 8>& salt, std::string_view name) {
    const auto* text = reinterpret_cast<const uint8_t*>(name.data());
    uint64_t h = kFnvOffset;
    std::array<uint8_t, 8> d{};
    for (int round = 0; round < kDigestRounds; ++round) {
        // The hash is not reset between rounds: each round continues from the last one's h and
        // also feeds in its digest bytes, which are zero in round one.
        h = fnv(h, d.data(), d.size());
        h = fnv(h, salt.data(), salt.size());
        h = fnv(h, text, name.size());
        // Low byte first whatever the host's byte order: 0x1122334455667788 gives d[0] = 0x88 and
        // d[7] = 0x11.
        for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(h >> (8 * i));
    }
    return d;
}

void RmSetOwner(RmFileShape& shape, const std::array<uint8_t, 8>& salt, std::string_view name) {
    shape.ownerCheck = name.empty() ? kRmOwnerNone : kRmOwnerDigest;
    // An empty name also clears salt and digest, so nothing of an earlier owner stays in the
    // shape.
    shape.salt = name.empty() ? std::array<uint8_t, 8>{} : salt;
    shape.digest = name.empty() ? std::array<uint8_t, 8>{} : RmOwnerDigest(salt, name);
}

void RmRecordKey(const RmFileShape& shape, const uint8_t* record, uint8_t* key) {
    for (const RmSegment& s : shape.key) {
        std::memcpy(key, record + s.offset, s.width);
        key += s.width;
    }
}

int RmCompareKeys(const RmFileShape& shape, const uint8_t* a, const uint8_t* b) {
    for (const RmSegment& s : shape.key) {
        if (s.type == kRmInteger) {
            // Integers are decoded first because their stored bytes do not sort by value: 256 is
            // 00 01 00 00 and would come before 1, 01 00 00 00, under memcmp.
            const uint32_t x = integer(a, s.width), y = integer(b, s.width);
            if (x != y) return x < y ? -1 : 1;
        } else if (int c = std::memcmp(a, b, s.width)) {
            return c;
        }
        a += s.width;
        b += s.width;
    }
    return 0;
}

void RmWriteHeader(uint8_t* hdr, const RmFileShape& shape, uint32_t count) {
    // A ninth segment would be written at 30 + 8 * 4 = 62, over the owner check.
    assert(!shape.key.empty() && shape.key.size() <= kRmMaxSegments);
    std::memset(hdr, 0, H::kSize);
    sig::write_signature(hdr, H::Signature::width, kRmSignature);
    codec::put<H::Version>(hdr, kRmFormatVersion);
    codec::put<H::Flags>(hdr, shape.flags);
    codec::put<H::MinLength>(hdr, shape.minLength);
    codec::put<H::MaxLength>(hdr, shape.maxLength);
    codec::put<H::Count>(hdr, count);
    codec::put<H::SegmentCount>(hdr, static_cast<uint32_t>(shape.key.size()));
    for (size_t i = 0; i < shape.key.size(); ++i) {
        uint8_t* seg = hdr + H::Segments::offset + i * S::kSize;
        codec::put<S::Offset>(seg, shape.key[i].offset);
        codec::put<S::Width>(seg, shape.key[i].width);
        codec::put<S::Type>(seg, shape.key[i].type);
    }
    codec::put<H::OwnerCheck>(hdr, shape.ownerCheck);
    std::memcpy(hdr + H::Salt::offset, shape.salt.data(), shape.salt.size());
    std::memcpy(hdr + H::Digest::offset, shape.digest.data(), shape.digest.size());
}

RmParseResult RmParse(std::vector<uint8_t> bytes, RmImage& image) {
    // The image is emptied first and filled only after the last check, so a failed parse leaves it
    // empty.
    image = RmImage{};
    if (bytes.size() < H::kSize) return RmParseResult::kNotOurs;
    const uint8_t* hdr = bytes.data();
    if (!sig::check_signature(hdr, H::Signature::width, kRmSignature) || codec::get<H::Version>(hdr) != kRmFormatVersion)
        return RmParseResult::kNotOurs;
    // Positions are 32 bits.
    if (bytes.size() > UINT32_MAX) return RmParseResult::kDamaged;
    RmFileShape shape;
    shape.flags = static_cast<uint16_t>(codec::get<H::Flags>(hdr));
    shape.minLength = static_cast<uint16_t>(codec::get<H::MinLength>(hdr));
    shape.maxLength = static_cast<uint16_t>(codec::get<H::MaxLength>(hdr));
    const uint32_t count = codec::get<H::Count>(hdr);
    const uint32_t segments = codec::get<H::SegmentCount>(hdr);
    shape.ownerCheck = static_cast<uint16_t>(codec::get<H::OwnerCheck>(hdr));
    std::memcpy(shape.salt.data(), hdr + H::Salt::offset, shape.salt.size());
    std::memcpy(shape.digest.data(), hdr + H::Digest::offset, shape.digest.size());
    if (shape.minLength == 0 || shape.minLength > shape.maxLength) return RmParseResult::kDamaged;
    // This bound must come before the loop below, which reads the segment entries from the fixed
    // header area.
    if (segments == 0 || segments > kRmMaxSegments) return RmParseResult::kDamaged;
    if (shape.ownerCheck != kRmOwnerNone && shape.ownerCheck != kRmOwnerDigest) return RmParseResult::kDamaged;
    for (uint32_t i = 0; i < segments; ++i) {
        const uint8_t* seg = hdr + H::Segments::offset + i * S::kSize;
        RmSegment s;
        s.offset = static_cast<uint16_t>(codec::get<S::Offset>(seg));
        s.width = static_cast<uint8_t>(codec::get<S::Width>(seg));
        s.type = static_cast<uint8_t>(codec::get<S::Type>(seg));
        if (!valid_segment(s, shape.minLength)) return RmParseResult::kDamaged;
        shape.key.push_back(s);
    }
    // Every record within its bounds, exactly count of them, nothing after.
    std::vector<uint32_t> positions;
    // The count comes from the file, so the reservation is capped by what its size could hold. The
    // shortest length is at least 1 here, so the divisor is at least 3.
    positions.reserve(std::min<size_t>(count, bytes.size() / (kRmLengthWord + shape.minLength)));
    size_t at = H::kSize;
    while (at < bytes.size()) {
        if (positions.size() == count || bytes.size() - at < kRmLengthWord) return RmParseResult::kDamaged;
        const uint16_t length = codec::get_u16(bytes.data(), at);
        // The check above left at least two bytes, so this subtraction cannot wrap below zero.
        if (length < shape.minLength || length > shape.maxLength || bytes.size() - at - kRmLengthWord < length)
            return RmParseResult::kDamaged;
        positions.push_back(static_cast<uint32_t>(at));
        at += kRmLengthWord + length;
    }
    if (positions.size() != count) return RmParseResult::kDamaged;
    image.shape = std::move(shape);
    image.bytes = std::move(bytes);
    image.positions = std::move(positions);
    return RmParseResult::kOk;
}

// Space for the header is set aside at once, so the first record gets position 80; bytes() fills
// the header in.
RmFileWriter::RmFileWriter(const RmFileShape& shape) : shape_(shape), bytes_(H::kSize, 0) {}

uint32_t RmFileWriter::add(const uint8_t* record, size_t length) {
    // Zero cannot be mistaken for a position, since records start after the header.
    if (length < shape_.minLength || length > shape_.maxLength) return 0;
    const auto at = static_cast<uint32_t>(bytes_.size());
    bytes_.push_back(static_cast<uint8_t>(length));
    bytes_.push_back(static_cast<uint8_t>(length >> 8));
    bytes_.insert(bytes_.end(), record, record + length);
    ++count_;
    return at;
}

std::vector<uint8_t> RmFileWriter::bytes() const {
    // The header goes into a copy, so more records can be added afterwards and bytes() called
    // again.
    std::vector<uint8_t> out = bytes_;
    RmWriteHeader(out.data(), shape_, count_);
    return out;
}

}  // namespace recmgr
