// Rollback journal for stores that change their files in place.
//
// A change to one or more files ("targets") runs like this:
//   1. begin(): the journal file (empty) receives its header and the table
//      of the targets with their sizes before the change.
//   2. protect(target, offset, length) before every write to a target: the
//      bytes that lie there now (the part below the target's size at
//      begin) are appended to the journal as a before-image, the journal is
//      synced, then its header's record count is raised and synced again.
//      Only then may the caller write that range.
//   3. commit(): every target is synced, then the journal is cut to 0 bytes
//      and synced. A journal of 0 bytes (or none) is not hot.
// The next opener that finds a hot journal calls roll_back() before it
// reads anything: every counted before-image is written back, every target
// is cut to its size at begin, the targets are synced and the journal is
// cut to 0 bytes. A journal whose header is incomplete or damaged was never
// followed by a write to a target, and is simply cut. Rolling back twice
// (a crash during a roll-back) gives the same result.
//
// Journal file format, little-endian:
//   Header, 32 bytes:
//     0  8  magic "CVNJRNL1"
//     8  4  version 1
//     12 4  number of targets T (1..64)
//     16 4  number of counted before-images R
//     20 4  reserved, 0
//     24 4  CRC-32 of bytes 0-23 and of the target table
//     28 4  reserved, 0
//   Target table, T x 12 bytes: 4 target id, 8 size at begin.
//   Before-images, one after the other: 4 magic "JIMG", 4 target id,
//     8 offset, 4 length L (1..16 MiB), 4 CRC-32 of the data, L data bytes.
// Invariants: R counts only images that were synced complete; an image
// never reaches past its target's size at begin; roll_back reads at most
// R images and never past the journal's end.
//
// The journal reaches files only through journal::File, so any store can
// use it over its own file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace journal {

// What the journal needs of a file: exact positioned transfers, its size,
// cutting and syncing.
class File {
public:
    virtual ~File() = default;
    virtual bool read_at(uint64_t off, void* buf, size_t n) = 0;   // all n bytes or false
    virtual bool write_at(uint64_t off, const void* buf, size_t n) = 0;
    virtual int64_t size() = 0;                                      // -1 on an error
    virtual bool truncate(uint64_t size) = 0;
    virtual bool sync() = 0;
};

struct Target {
    uint32_t id;
    File* file;
};

enum class Result { kOk, kIo, kDamaged, kArgument };

uint32_t Crc32(const void* data, size_t n, uint32_t crc = 0);

class Journal {
public:
    static constexpr size_t kHeaderSize = 32;
    static constexpr size_t kTargetEntrySize = 12;
    static constexpr size_t kImageHeadSize = 24;
    static constexpr uint32_t kMaxTargets = 64;
    static constexpr uint32_t kMaxImage = 16u << 20;

    explicit Journal(File& journalFile) : j_(journalFile) {}

    // The journal file must be empty (not hot). Records the targets' sizes.
    Result begin(const std::vector<Target>& targets);
    // Saves the bytes of [off, off + n) of the target that existed at
    // begin; a range above the old size needs no image.
    Result protect(uint32_t id, uint64_t off, uint64_t n);
    // Syncs the targets and empties the journal: the change is kept.
    Result commit();
    // Puts every target back as it was at begin and empties the journal.
    Result abandon();

    bool active() const { return active_; }

private:
    struct Entry {
        uint32_t id;
        File* file;
        uint64_t size;
    };
    Result writeHeader();
    Entry* find(uint32_t id);

    File& j_;
    std::vector<Entry> targets_;
    uint32_t images_ = 0;
    uint64_t end_ = 0;
    bool active_ = false;
};

// True when the journal file holds a change that must be rolled back.
bool IsHot(File& journalFile);

// Rolls a hot journal back; `resolve` gives the file of a target id (null
// for an unknown id, which makes the journal damaged). kOk also when the
// journal was not hot.
Result RollBack(File& journalFile, const std::function<File*(uint32_t)>& resolve);

}  // namespace journal
