// The header checks of the file types the file dialogs list: database set
// files ("CVN"; setup files "SUP" pass the same check), clip files ("CLP")
// and merge/purge definitions ("MPD"). Selection files have theirs beside
// their codec (selcriteria.h).
//
// A set file starts with the store header (common/signature.h): 16 bytes
// of signature, the 17-byte password slot and its length, the version word
// at offset 35 and, at 37, the description (NUL-terminated, OEM). Accepted:
// "ZWSET Vers 2.0" with version 0x0200, and "Z6SET Vers 1.0" with 0x0121,
// 0x0120, 0x0110 or 0x0100. The signature counts up to its first NUL, 0x1A
// included.
//
// A clip file: signature (16 bytes), version word at 35, description at
// 37; "Z6CLP Vers 1.0" with 0x0100, "ZWCLP Vers 1.0" with 0x0100 or 0x0110;
// 82 bytes are read. A merge/purge definition: signature, version word at
// 16 (0x0100 with "ZWMPD Vers 1.0"), description at 18; 59 bytes.
// Window-free.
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

constexpr size_t kClipFileHeaderBytes = 82;
constexpr size_t kClipFileDescriptionOffset = 37;
constexpr size_t kMergePurgeHeaderBytes = 59;
constexpr size_t kMergePurgeDescriptionOffset = 18;

// The largest header any type reads.
constexpr size_t kFileHeaderMaxBytes = kClipFileHeaderBytes;
static_assert(kDbFileHeaderBytes <= kFileHeaderMaxBytes && kMergePurgeHeaderBytes <= kFileHeaderMaxBytes);

bool ClipHeaderValid(const uint8_t* bytes, size_t size);
std::string ClipHeaderDescription(const uint8_t* bytes, size_t size);
bool MergePurgeHeaderValid(const uint8_t* bytes, size_t size);
std::string MergePurgeHeaderDescription(const uint8_t* bytes, size_t size);

}  // namespace contact
