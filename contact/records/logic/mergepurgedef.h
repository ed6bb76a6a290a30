// Merge/purge definitions: how two records are recognised as duplicates and
// what is done with them, and the MPD file that keeps one. Window-free.
//
// MPD file, 420 bytes, little-endian:
//   header (59 bytes)
//     0   16  "ZWMPD Vers 1.0", 0x1A, NUL
//     16   2  version 0x0100
//     18  41  description (OEM), NUL-terminated; bytes after the NUL are
//             not significant
//   body (361 bytes, at 59)
//     0    2  sort field
//     2  152  76 match words: 0x0001 compared, 0x0002 compared exactly
//     154  2  duplicate action: 0 nothing, 1 tag, 2 user tag, 3 keyword,
//             4 delete
//     156  2  options (low byte: 0x01 contacts, 0x02 keywords, 0x04 notes,
//             0x08 user tags, 0x10 field update; high byte 0x02:
//             unstamped notes of the source replace the destination's)
//     158 152 76 update words: 0x0001 copied, 0x0002 not from a blank
//     310 51  keyword of action 3 (at most 16 characters and a NUL)
// A header with another signature or version is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cvndb.h"

namespace contact {

constexpr size_t kMergePurgeBodyBytes = 361;
constexpr size_t kMergePurgeFileBytes = 59 + kMergePurgeBodyBytes;
constexpr size_t kMergePurgeKeywordSlot = 51;
constexpr size_t kMergePurgeDescriptionMax = 40;

enum MergePurgeMode : uint16_t { kMergePurgeMerge = 0, kMergePurgePurge = 1 };
enum MergePurgeAction : uint16_t {
    kDupNothing = 0,
    kDupTag = 1,
    kDupUserTag = 2,
    kDupKeyword = 3,
    kDupDelete = 4,
};
constexpr uint16_t kMatchCompared = 0x0001;
constexpr uint16_t kMatchExact = 0x0002;
constexpr uint16_t kUpdateCopied = 0x0001;
constexpr uint16_t kUpdateNotBlank = 0x0002;
constexpr uint16_t kCombineContacts = 0x0001;
constexpr uint16_t kCombineKeywords = 0x0002;
constexpr uint16_t kCombineNotes = 0x0004;
constexpr uint16_t kCombineUserTags = 0x0008;
constexpr uint16_t kCombineUpdate = 0x0010;
constexpr uint16_t kCombineReplaceUnstamped = 0x0200;

struct MergePurgeDefinition {
    uint16_t mode = kMergePurgeMerge;  // set by the caller, never stored
    uint16_t sortField = 0;
    uint16_t match[cvndb::kFields] = {};
    uint16_t action = kDupNothing;
    uint16_t options = 0;
    uint16_t update[cvndb::kFields] = {};
    char keyword[kMergePurgeKeywordSlot] = {};
};

// The body's stored bytes and back.
void MergePurgeEncodeBody(const MergePurgeDefinition& d, uint8_t out[kMergePurgeBodyBytes]);
void MergePurgeDecodeBody(const uint8_t in[kMergePurgeBodyBytes], MergePurgeDefinition* d);
// The whole file: header with the description (already OEM; false when it
// is longer than 40 characters) and the body.
bool MergePurgeEncodeFile(const MergePurgeDefinition& d, const std::string& oemDescription,
                          uint8_t out[kMergePurgeFileBytes]);
// Refuses a short file or a header that does not pass; the mode is kept.
bool MergePurgeDecodeFile(const uint8_t* bytes, size_t size, MergePurgeDefinition* d);

// The body of a new definition; the mode is left as it was.
void MergePurgeDefaultDefinition(MergePurgeDefinition* d);
// Load and save by name; a name without extension gets ".MPD". Load may
// leave the body partly changed when it fails; save truncates an existing
// file. ansiToOem: 256 codes for the description, null to keep it.
bool MergePurgeLoadDefinition(MergePurgeDefinition* d, const std::string& name);
bool MergePurgeSaveDefinition(const MergePurgeDefinition& d, const std::string& name,
                              const std::string& description, const uint8_t* ansiToOem);
std::string MergePurgeFileName(const std::string& name);

}  // namespace contact
