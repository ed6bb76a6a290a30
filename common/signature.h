// File signature headers shared by the suite's files.
//
// Plain signature header (selection, merge/purge, clip, backup files ...):
//   offset 0  16 bytes  signature text, then 0x1A, then NUL padding
//   offset 16  2 bytes  version word
//
// Store header (set, menu, index and record files of a database):
//   offset 0  16 bytes  signature text, 0x1A, NUL padding
//   offset 16 17 bytes  password slot (scrambled; bytes after the password 0)
//   offset 33  2 bytes  password length (0 = none)
//   offset 35  2 bytes  version word
// The notes file uses a 15-byte signature, which moves the slot to 15, the
// length to 32 and the version to 34.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/bytecodec.h"

namespace sig {

constexpr uint8_t kEof = 0x1A;
constexpr size_t kSignatureSize = 16;
constexpr size_t kNoteSignatureSize = 15;
constexpr size_t kPasswordSlotSize = 17;

struct PlainHeader {
    using Signature = codec::Field<0, kSignatureSize>;
    using Version = codec::Field<16, 2>;
    static constexpr size_t kSize = codec::end_of<Version>;
};
static_assert(PlainHeader::kSize == 18);

// Store header, parameterised by the signature width (16, or 15 for notes).
template <size_t SigWidth>
struct StoreHeaderT {
    using Signature = codec::Field<0, SigWidth>;
    using PasswordSlot = codec::Field<SigWidth, kPasswordSlotSize>;
    using PasswordLength = codec::Field<PasswordSlot::end, 2>;
    using Version = codec::Field<PasswordLength::end, 2>;
    static constexpr size_t kSize = codec::end_of<Version>;
};
using StoreHeader = StoreHeaderT<kSignatureSize>;
using NoteStoreHeader = StoreHeaderT<kNoteSignatureSize>;
static_assert(StoreHeader::kSize == 37);
static_assert(StoreHeader::Version::offset == 35);
static_assert(NoteStoreHeader::Version::offset == 34);

// Writes text, 0x1A and NUL padding into width bytes. The text must leave
// room for the 0x1A and at least one NUL.
inline bool write_signature(uint8_t* p, size_t width, std::string_view text) {
    if (text.size() + 2 > width) return false;
    std::memset(p, 0, width);
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = kEof;
    return true;
}

// True when the width bytes at p are exactly the signature of text.
inline bool check_signature(const uint8_t* p, size_t width, std::string_view text) {
    uint8_t want[64];
    if (width > sizeof want || !write_signature(want, width, text)) return false;
    return std::memcmp(p, want, width) == 0;
}

// The text of a signature: the bytes before the 0x1A (or the first NUL).
inline std::string signature_text(const uint8_t* p, size_t width) {
    size_t n = 0;
    while (n < width && p[n] != kEof && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

inline void write_plain_header(uint8_t* p, std::string_view text, uint16_t version) {
    write_signature(p, kSignatureSize, text);
    codec::put<PlainHeader::Version>(p, version);
}

}  // namespace sig
