// Our record manager's file format; described in dbconvert/recmgr/format.h.
#include "dbconvert/recmgr/format.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace recmgr {

namespace {
using H = RmFileHeader;
using S = RmSegmentLayout;

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int kDigestRounds = 4096;

uint64_t fnv(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
    return h;
}

bool valid_segment(const RmSegment& s, uint16_t min_length) {
    if (s.width == 0 || static_cast<size_t>(s.offset) + s.width > min_length) return false;
    if (s.type == kRmInteger) return s.width == 1 || s.width == 2 || s.width == 4;
    return s.type == kRmBytes;
}

uint32_t integer(const uint8_t* p, uint8_t width) {
    return width == 1 ? p[0] : width == 2 ? codec::get_u16(p, 0) : codec::get_u32(p, 0);
}
}  // namespace

size_t RmFileSpec::keySize() const {
    size_t n = 0;
    for (const RmSegment& s : key) n += s.width;
    return n;
}

std::array<uint8_t, 8> RmOwnerDigest(const std::array<uint8_t, 8>& salt, std::string_view name) {
    const auto* text = reinterpret_cast<const uint8_t*>(name.data());
    uint64_t h = kFnvOffset;
    std::array<uint8_t, 8> d{};
    for (int round = 0; round < kDigestRounds; ++round) {
        h = fnv(h, d.data(), d.size());
        h = fnv(h, salt.data(), salt.size());
        h = fnv(h, text, name.size());
        for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(h >> (8 * i));
    }
    return d;
}

void RmSetOwner(RmFileSpec& spec, const std::array<uint8_t, 8>& salt, std::string_view name) {
    spec.ownerCheck = name.empty() ? kRmOwnerNone : kRmOwnerDigest;
    spec.salt = name.empty() ? std::array<uint8_t, 8>{} : salt;
    spec.digest = name.empty() ? std::array<uint8_t, 8>{} : RmOwnerDigest(salt, name);
}

void RmRecordKey(const RmFileSpec& spec, const uint8_t* record, uint8_t* key) {
    for (const RmSegment& s : spec.key) {
        std::memcpy(key, record + s.offset, s.width);
        key += s.width;
    }
}

int RmCompareKeys(const RmFileSpec& spec, const uint8_t* a, const uint8_t* b) {
    for (const RmSegment& s : spec.key) {
        if (s.type == kRmInteger) {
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

void RmWriteHeader(uint8_t* hdr, const RmFileSpec& spec, uint32_t count) {
    assert(!spec.key.empty() && spec.key.size() <= kRmMaxSegments);
    std::memset(hdr, 0, H::kSize);
    sig::write_signature(hdr, H::Signature::width, kRmSignature);
    codec::put<H::Version>(hdr, kRmFormatVersion);
    codec::put<H::Flags>(hdr, spec.flags);
    codec::put<H::MinLength>(hdr, spec.minLength);
    codec::put<H::MaxLength>(hdr, spec.maxLength);
    codec::put<H::Count>(hdr, count);
    codec::put<H::SegmentCount>(hdr, static_cast<uint32_t>(spec.key.size()));
    for (size_t i = 0; i < spec.key.size(); ++i) {
        uint8_t* seg = hdr + H::Segments::offset + i * S::kSize;
        codec::put<S::Offset>(seg, spec.key[i].offset);
        codec::put<S::Width>(seg, spec.key[i].width);
        codec::put<S::Type>(seg, spec.key[i].type);
    }
    codec::put<H::OwnerCheck>(hdr, spec.ownerCheck);
    std::memcpy(hdr + H::Salt::offset, spec.salt.data(), spec.salt.size());
    std::memcpy(hdr + H::Digest::offset, spec.digest.data(), spec.digest.size());
}

RmParseResult RmParse(std::vector<uint8_t> bytes, RmImage& image) {
    image = RmImage{};
    if (bytes.size() < H::kSize) return RmParseResult::kNotOurs;
    const uint8_t* hdr = bytes.data();
    if (!sig::check_signature(hdr, H::Signature::width, kRmSignature) || codec::get<H::Version>(hdr) != kRmFormatVersion)
        return RmParseResult::kNotOurs;
    // Positions are 32 bits.
    if (bytes.size() > UINT32_MAX) return RmParseResult::kDamaged;
    RmFileSpec spec;
    spec.flags = static_cast<uint16_t>(codec::get<H::Flags>(hdr));
    spec.minLength = static_cast<uint16_t>(codec::get<H::MinLength>(hdr));
    spec.maxLength = static_cast<uint16_t>(codec::get<H::MaxLength>(hdr));
    const uint32_t count = codec::get<H::Count>(hdr);
    const uint32_t segments = codec::get<H::SegmentCount>(hdr);
    spec.ownerCheck = static_cast<uint16_t>(codec::get<H::OwnerCheck>(hdr));
    std::memcpy(spec.salt.data(), hdr + H::Salt::offset, spec.salt.size());
    std::memcpy(spec.digest.data(), hdr + H::Digest::offset, spec.digest.size());
    if (spec.minLength == 0 || spec.minLength > spec.maxLength) return RmParseResult::kDamaged;
    if (segments == 0 || segments > kRmMaxSegments) return RmParseResult::kDamaged;
    if (spec.ownerCheck != kRmOwnerNone && spec.ownerCheck != kRmOwnerDigest) return RmParseResult::kDamaged;
    for (uint32_t i = 0; i < segments; ++i) {
        const uint8_t* seg = hdr + H::Segments::offset + i * S::kSize;
        RmSegment s;
        s.offset = static_cast<uint16_t>(codec::get<S::Offset>(seg));
        s.width = static_cast<uint8_t>(codec::get<S::Width>(seg));
        s.type = static_cast<uint8_t>(codec::get<S::Type>(seg));
        if (!valid_segment(s, spec.minLength)) return RmParseResult::kDamaged;
        spec.key.push_back(s);
    }
    // Every record within its bounds, exactly count of them, nothing after.
    std::vector<uint32_t> positions;
    positions.reserve(std::min<size_t>(count, bytes.size() / (kRmLengthWord + spec.minLength)));
    size_t at = H::kSize;
    while (at < bytes.size()) {
        if (positions.size() == count || bytes.size() - at < kRmLengthWord) return RmParseResult::kDamaged;
        const uint16_t length = codec::get_u16(bytes.data(), at);
        if (length < spec.minLength || length > spec.maxLength || bytes.size() - at - kRmLengthWord < length)
            return RmParseResult::kDamaged;
        positions.push_back(static_cast<uint32_t>(at));
        at += kRmLengthWord + length;
    }
    if (positions.size() != count) return RmParseResult::kDamaged;
    image.spec = std::move(spec);
    image.bytes = std::move(bytes);
    image.positions = std::move(positions);
    return RmParseResult::kOk;
}

RmFileWriter::RmFileWriter(const RmFileSpec& spec) : spec_(spec), bytes_(H::kSize, 0) {}

uint32_t RmFileWriter::add(const uint8_t* record, size_t length) {
    if (length < spec_.minLength || length > spec_.maxLength) return 0;
    const auto at = static_cast<uint32_t>(bytes_.size());
    bytes_.push_back(static_cast<uint8_t>(length));
    bytes_.push_back(static_cast<uint8_t>(length >> 8));
    bytes_.insert(bytes_.end(), record, record + length);
    ++count_;
    return at;
}

std::vector<uint8_t> RmFileWriter::bytes() const {
    std::vector<uint8_t> out = bytes_;
    RmWriteHeader(out.data(), spec_, count_);
    return out;
}

}  // namespace recmgr
