// The header every store file starts with.
//
// StoreFileHeader, 37 bytes (common/signature.h, sig::StoreHeader):
//   offset 0  16 bytes  signature: 14 characters, 0x1A, NUL
//   offset 16 17 bytes  owner password, upper-cased and scrambled with the
//                       built-in key; bytes behind the password are 0
//   offset 33  2 bytes  password length L (0 = no password, at most 17)
//   offset 35  2 bytes  format version
// The file's own fields follow at offset 37. The notes file uses a 15-byte
// signature, which moves the slot to 15, the length to 32 and the version
// to 34 (sig::NoteStoreHeader).
//
// A file with L > 0 opens only when the offered password, upper-cased and
// scrambled the same way, equals the stored one in length and every byte;
// its data units are scrambled with the slot as key (DataKey).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/signature.h"
#include "store/result.h"
#include "store/scramble.h"

namespace store {

class StoreLang;

// How a password is upper-cased before scrambling: index and record files
// with ASCII rules, the notes file with the language tables; the set file
// of a converted database keeps it as typed.
enum class PasswordCase { kAscii, kLanguage, kAsTyped };

struct StoredPassword {
    uint8_t slot[kPasswordSlotSize] = {};
    uint16_t length = 0;
};

// Upper-cases as how says (lang for kLanguage) and scrambles a password;
// at most 17 characters are kept (a longer one is cut, here and when it is
// checked, alike).
StoredPassword StoreMakePassword(std::string_view password, PasswordCase how, const StoreLang* lang,
                                 std::string_view builtin_key);

// Layout of one header by its signature width (16, or 15 for notes).
struct HeaderShape {
    size_t sig_width;
    constexpr size_t slot() const { return sig_width; }
    constexpr size_t length() const { return sig_width + kPasswordSlotSize; }
    constexpr size_t version() const { return length() + 2; }
    constexpr size_t size() const { return version() + 2; }
};
inline constexpr HeaderShape kStoreShape{sig::kSignatureSize};
inline constexpr HeaderShape kNoteShape{sig::kNoteSignatureSize};
static_assert(kStoreShape.version() == sig::StoreHeader::Version::offset);
static_assert(kNoteShape.version() == sig::NoteStoreHeader::Version::offset);
static_assert(kStoreShape.size() == sig::StoreHeader::kSize);

// Writes signature, slot, length and version into hdr (the rest of the
// header is the caller's).
void StoreHeaderWrite(uint8_t* hdr, HeaderShape shape, std::string_view signature, const StoredPassword& pw,
                      uint16_t version);

// Checks signature (kBadSignature), version, one of versions
// (kBadVersion), and password length (kDamaged); the password itself is
// checked by StorePasswordMatches.
Result StoreHeaderCheck(const uint8_t* hdr, HeaderShape shape, std::string_view signature,
                              std::initializer_list<uint16_t> versions);

// True when the file has no password or offered matches the stored one.
bool StorePasswordMatches(const uint8_t* hdr, HeaderShape shape, const StoredPassword& offered);

uint16_t StoreHeaderVersion(const uint8_t* hdr, HeaderShape shape);
uint16_t StorePasswordLength(const uint8_t* hdr, HeaderShape shape);

// The key the file's data units are scrambled with.
DataKey StoreDataKey(const uint8_t* hdr, HeaderShape shape);

}  // namespace store
