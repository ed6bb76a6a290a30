// Clip files (.ACL): appointments and tasks with their texts and member
// lists, carried from one calendar to another. Window-free.
//
// Format (integers little-endian):
//   header, 130 bytes
//     0  43  "Corvane for Windows Time Manager Clipfile", 0x1A, NUL
//    43   2  version 256
//    45   4  number of items (the sum of every upload since the file was made)
//    49  81  description, NUL-terminated, zero-filled
//   then items up to the end of the file
//     0   2  kind: 0 appointment, 1 task
//     2   4  length of the rest: 116 + n + m
//     6 112  the record as the store keeps it (AppRecord / TaskRecord)
//   118   2  n: the text's length with its NUL, 1 to 30000
//   120   n  the text and its NUL
//     then 2  m: the member list's size, 0 or count x 13 + 17
//     then m  the AppUserList
// A header is valid when its signature text (up to its NUL) and version
// are right; nothing else in it is trusted. Every item is checked whole
// before anything of it is used: a damaged item ends a download there and
// the items added before it stay.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"
#include "timemgr/items/walk.h"

namespace timemgr {

struct ClipfileHeader {
    using Signature = codec::Field<0, 43>;
    using Version = codec::Field<43, 2>;
    using Count = codec::Field<45, 4>;
    using Description = codec::Field<49, 81>;
    static constexpr size_t kSize = codec::end_of<Description>;
};
static_assert(ClipfileHeader::kSize == 130);

struct ClipfileItem {
    using Kind = codec::Field<0, 2>;
    using Length = codec::Field<2, 4>;
    using Record = codec::Field<6, 112>;
    using TextLength = codec::Field<118, 2>;
    static constexpr size_t kHeadSize = codec::end_of<Length>;
    static constexpr size_t kFixed = 116;  // of the length: record and the two length words
};
static_assert(ClipfileItem::TextLength::offset == 118);

inline constexpr char kClipSignature[] = "Corvane for Windows Time Manager Clipfile\x1A";
static_assert(sizeof kClipSignature == 43);
constexpr uint16_t kClipVersion = 256;
constexpr size_t kClipDescriptionMax = 80;
enum : uint16_t { kClipApp = 0, kClipTask = 1 };

using ClipHeader = std::array<uint8_t, ClipfileHeader::kSize>;
ClipHeader ClipNewHeader(const std::string& description);
bool ClipHeaderValid(const uint8_t* header);
// The description, at most 80 characters whatever the bytes hold.
std::string ClipHeaderDescription(const uint8_t* header);

// "DIARY" is "DIARY.ACL": upper case, and ".ACL" added unless the file's
// own name holds it.
std::string ClipFileName(const std::string& path);

// One item of the stream.
struct ClipEntry {
    uint16_t kind = kClipApp;
    AppImage record{};
    std::string text;           // without its NUL
    std::vector<uint8_t> list;  // empty: none
};
std::vector<uint8_t> ClipEncodeItem(const ClipEntry& item);

enum class ClipItemError {
    kNone,
    kEnd,        // no item left (fewer than 6 bytes)
    kCut,        // the item runs past the end of the file
    kBadKind,    // a kind other than 0 and 1
    kBadLength,  // the length is not 116 + n + m
    kBadText,    // n of 0 or over 30000, or the text without its NUL
    kBadList,    // m neither 0 nor count x 13 + 17
    kIo,
};
// Reads the next item of f, whose remaining bytes are `left` (updated).
ClipItemError ClipReadItem(std::FILE* f, uint64_t* left, ClipEntry* item);

// What the upload dialogs choose.
struct ClipUploadOptions {
    bool currentItem = false;
    bool itemAvailable = false;
    uint32_t from = 0, to = 0;
    bool byCompletion = false;  // tasks: the range is of the completion date
    bool allUsers = false;
};
// Writes the chosen items at f's position: the selected record (number,
// 0 none) or the range. The number of items written; *failed when a
// write or a read of the store failed.
uint32_t ClipWriteApps(std::FILE* f, HAPPDB calendar, const std::string& user, uint32_t selected,
                       const ClipUploadOptions& o, bool* failed);
uint32_t ClipWriteTasks(std::FILE* f, HAPPDB calendar, const std::string& user, uint32_t selected,
                        const ClipUploadOptions& o, bool* failed);

enum class ClipFileResult { kOk, kNotClipfile, kCannotCreate, kWriteFailed };
// Appends to an existing clip file (its header must be valid) or makes
// it anew with the description; writer puts the items and answers their
// number. The count is added to the header; a failed write cuts the file
// back to what it was.
using ClipWriter = std::function<uint32_t(std::FILE* f, bool* failed)>;
ClipFileResult ClipUploadFile(const std::string& path, bool append, const std::string& description,
                              const ClipWriter& writer, uint32_t* written);

// Stores a copy of an item in the calendar under one bracket of changes,
// its identifier as the record holds it: the text, the member list and
// its keys: a group item one per member, a repeating appointment
// (owner, 0, 0), any other its owner's. The new record number, 0 when
// the store refused (nothing of it stands).
uint32_t ItemStoreCopy(HAPPDB calendar, bool task, AppImage record, const std::string& text,
                       const std::vector<uint8_t>& list);
// The walk of the uploads and merges: as AppWalkFrom (walk.h), but the
// same record twice in a row ends it only when its key did not move on,
// so a group item that is the last of one user's keys and the first of
// the next user's does not end the walk. Bounded by the calendar's
// records times the most keys one record can have.
uint32_t ItemWalk(HAPPDB calendar, WalkOrder order, uint8_t* record, uint8_t* key, const WalkRange& in_range,
                  const WalkVisit& visit);
// Member-list bytes that check: count x 13 + 17 of them, 1 to 255 members.
bool ItemListValid(const std::vector<uint8_t>& list);

// The download's choices: which items 1 both, 2 appointments, 3 tasks;
// whose 0 the current user's only, 256 each for its owner, 512 all for
// the current user.
enum : int { kClipBoth = 1, kClipAppsOnly = 2, kClipTasksOnly = 3 };
enum : int { kClipCurrentUser = 0, kClipEachOwner = 256, kClipToCurrentUser = 512 };
struct ClipDownloadResult {
    uint32_t added = 0;
    ClipItemError error = ClipItemError::kNone;  // the damage that ended it
    bool storeFailed = false;
    bool cancelled = false;
};
// Adds the items of f (positioned after the header, `left` bytes to go)
// to the calendar, each with a new identifier. keepOn gets the per cent
// before each item and ends the run by answering false.
ClipDownloadResult ClipDownloadRun(std::FILE* f, uint64_t left, HAPPDB calendar, int which, int whose,
                                   const std::string& user, uint32_t count,
                                   const std::function<bool(int percent)>& keepOn);

}  // namespace timemgr
