// The header check of database set files as the file dialogs use it (the
// database file type "CVN", "Database"; setup files pass the same check).
//
// A set file starts with the store header (common/signature.h): 16 bytes
// of signature, the 17-byte password slot and its length, the version word
// at offset 35 and, at 37, the description (NUL-terminated, OEM). Accepted:
// "ZWSET Vers 2.0" with version 0x0200, and "Z6SET Vers 1.0" with 0x0121,
// 0x0120, 0x0110 or 0x0100. The signature counts up to its first NUL, 0x1A
// included. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace contact {

constexpr size_t kDbFileHeaderBytes = 78;
constexpr size_t kDbFileDescriptionOffset = 37;

// True when the bytes (size read from the start of the file) are a full
// header of an accepted version.
bool DbFileHeaderValid(const uint8_t* bytes, size_t size);
// The header's description as stored (OEM), at most 40 characters.
std::string DbFileDescription(const uint8_t* bytes, size_t size);

}  // namespace contact
