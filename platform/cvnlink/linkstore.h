// The link store: the links between contact records and time-manager items,
// one file in the installation's shared folder, used by several programs
// at once. Window-free; the DLL's exports (platform/cvnlink.h) wrap it.
//
// File format (all numbers little-endian; the file is <name>.LNK)
// ----------------------------------------------------------------
//   offset  0  18 bytes  plain signature header: "ZWLNK Vers 1.0", 0x1A,
//                        NUL padding to 16 bytes, u16 version 1
//   offset 18  u32       slots: number of slots written
//   offset 22  10 bytes  0 (reserved)
//   offset 32  slots of 40 bytes each, back to back:
//                u16 state   0 free, 1 in use
//                38 bytes    the LinkRecord (below)
// LinkRecord, 38 bytes (the link key of an item's contact link):
//    0 char[9]  contact database name (NUL-terminated, NUL-padded)
//    9 i32      identity of the organisation record
//   13 i32      identity of the contact
//   17 u16      item kind: 1 appointment, 0 task
//   19 u32      item record number in its calendar
//   23 char[9]  item owner (NUL-terminated, NUL-padded)
//   32 u32      item date (a task's completion date)
//   36 i16      item start in minutes (tasks 0)
// Invariants: 32 + slots * 40 <= file size (bytes past the last slot are
// the rest of an interrupted append and are overwritten by the next one);
// a state is 0 or 1. A file that breaks one of them is damaged: every
// operation on it fails and nothing is written. Each change is one write
// that leaves the file valid: a delete clears one state word; an add writes
// its slot and then, when it appended, the slot count.
//
// Two programs at once: every operation takes a byte-range lock (shared
// for a search, exclusive for a change) on one byte far past the data
// (kLockOffset), then reads the header and the slots afresh, so each
// program sees what another wrote. An add writes its slot before the
// header that counts it.
//
// Searches (Find):
//   mode 0, by the contact side: the record identity must be equal and not
//     0; the database name, the contact identity, the owner and the date
//     must be equal where the key gives them (a name or owner that is empty
//     or an identity or date of 0 matches any);
//   mode 1, by the item side: the kind and the item record number must be
//     equal; the owner too where the key gives one.
// Names are compared without regard to case. The first matching slot in
// file order is the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/bytecodec.h"

namespace cvnlink {

struct LinkRecord {
    using DbName = codec::Field<0, 9>;
    using RecordId = codec::Field<9, 4>;
    using ContactId = codec::Field<13, 4>;
    using Kind = codec::Field<17, 2>;
    using ItemRecord = codec::Field<19, 4>;
    using Owner = codec::Field<23, 9>;
    using Date = codec::Field<32, 4>;
    using Start = codec::Field<36, 2>;
    static constexpr size_t kSize = codec::end_of<Start>;
};
static_assert(LinkRecord::kSize == 38);

struct StoreHeader {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    using Slots = codec::Field<18, 4>;
    using Reserved = codec::Field<22, 10>;
    static constexpr size_t kSize = codec::end_of<Reserved>;
};
static_assert(StoreHeader::kSize == 32);

struct Slot {
    using State = codec::Field<0, 2>;
    using Record = codec::Field<2, LinkRecord::kSize>;
    static constexpr size_t kSize = codec::end_of<Record>;
};
static_assert(Slot::kSize == 40);

constexpr const char* kSignature = "ZWLNK Vers 1.0";
constexpr uint16_t kVersion = 1;
constexpr uint64_t kLockOffset = 0x7FFFFFF0u;
constexpr uint32_t kMaxSlots = 1u << 24;  // far beyond any real store

// The file under the store: byte access and one lockable byte.
class LinkFile {
public:
    virtual ~LinkFile() = default;
    virtual bool ReadAt(uint64_t offset, void* data, size_t size) = 0;  // all or nothing
    virtual bool WriteAt(uint64_t offset, const void* data, size_t size) = 0;
    virtual bool Size(uint64_t* size) = 0;
    virtual bool Lock(bool exclusive) = 0;  // waits for the lock
    virtual void Unlock() = 0;
    virtual bool Flush() = 0;
};

// Opens an existing file for reading and writing (shared with other
// programs), or opens it creating it when missing. Null on failure.
std::unique_ptr<LinkFile> OpenLinkFile(const std::string& path, bool create);

// The store's file name for a path: ".LNK" appended when the last part of
// the path has no extension. Empty when the result would exceed max_path - 1
// characters or the path is empty.
std::string StoreFileName(const std::string& path, size_t max_path);

enum class Result { kOk, kNotFound, kDamaged, kIoError, kBadRecord };

class LinkStore {
public:
    explicit LinkStore(std::unique_ptr<LinkFile> file) : file_(std::move(file)) {}

    // Checks an existing store whole (Open), or writes the header of an
    // empty file and checks a non-empty one whole (Create).
    Result Open();
    Result Create();

    // Adds a record (an equal record already there counts as added). A name
    // or owner that fills its 9 bytes without a NUL is refused (kBadRecord),
    // never cut.
    Result Add(const uint8_t record[LinkRecord::kSize]);
    // Finds the first record matching key by mode; copies it into out.
    Result Find(const uint8_t key[LinkRecord::kSize], int mode, uint8_t out[LinkRecord::kSize]);
    // Removes the first record equal to record.
    Result Delete(const uint8_t record[LinkRecord::kSize]);
    // Number of links (for tests and checks).
    Result Count(uint32_t* live);

private:
    struct Image;
    Result Load(Image* image);
    std::unique_ptr<LinkFile> file_;
};

// Whether two records are the same link (texts compared up to their NUL,
// without regard to case).
bool SameLink(const uint8_t a[LinkRecord::kSize], const uint8_t b[LinkRecord::kSize]);
// Whether record matches key under a search mode (rules above).
bool Matches(const uint8_t key[LinkRecord::kSize], const uint8_t record[LinkRecord::kSize], int mode);

}  // namespace cvnlink
