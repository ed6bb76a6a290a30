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
// reads anything: every counted before-image is checked (magic, target,
// lengths, checksum) before the first is written back; a journal that does
// not check is left as it is and reported damaged, never applied in part.
// Then every target is cut to its size at begin, the targets are synced
// and the journal is cut to 0 bytes. A journal whose header is incomplete
// or damaged was never followed by a write to a target, and is simply cut.
// Rolling back twice (a crash during a roll-back) gives the same result.
//
// A staged change (Stage, Clear) is the other way of writing the same
// format, for a caller that holds all its writes back until the
// before-images are known: the target table and every image go out in one
// write behind an empty header, then the header that makes the journal
// hot (with sync: the journal is synced before and after that header, so
// a header on disk always stands for complete images). Only then does the
// caller write its targets; Clear empties the header again, which keeps
// the change. The journal file keeps its length between changes.
//
// Journal file format, little-endian:
//   Header, 32 bytes:
//     0  8  magic "CVNJRNL1"
//     8  4  version 1
//     12 4  number of targets T (1..64)
//     16 4  number of counted before-images R
//     20 4  reserved, 0
//     24 4  CRC-32 of bytes 0-23 and of the target table
//     28 4  change counter: a staged change's writer moves it when the
//           header goes out and again when it is emptied, so that a reader
//           that finds no header and the counter it saw last knows that no
//           staged change reached a target since (0 in a Journal's own)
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
// One read of the header's magic: false for an empty journal (not hot);
// true when a header stands (IsHot or RollBack tell the rest).
bool HeaderWritten(File& journalFile);

// A target of a staged change and its size before the change.
struct TargetSize {
    uint32_t id;
    uint64_t size;
};
// One before-image of a staged change: the bytes at [offset, offset +
// length) of target id before the change, inside its old size.
struct Image {
    uint32_t id;
    uint64_t offset;
    const uint8_t* data;
    size_t length;
};
// Writes a staged change's journal (which the caller found not hot), its
// header with the change counter `counter`. Images longer than kMaxImage
// are split. kArgument for an image that is not inside its target's old
// size or names no target.
Result Stage(File& journalFile, const std::vector<TargetSize>& targets, const std::vector<Image>& images,
             bool sync, uint32_t counter = 0);
// Empties the journal's header, leaving the change counter `counter`: the
// staged change is kept.
Result Clear(File& journalFile, bool sync, uint32_t counter = 0);
// The first n (up to kHeaderSize) bytes of a journal file, read in one go:
// whether a header stands (as HeaderWritten) and the change counter (0 for
// an empty journal).
void PeekHeader(const uint8_t* bytes, size_t n, bool* written, uint32_t* counter);

// Rolls a hot journal back; `resolve` gives the file of a target id (null
// for an unknown id, which makes the journal damaged). kOk also when the
// journal was not hot.
Result RollBack(File& journalFile, const std::function<File*(uint32_t)>& resolve);

}  // namespace journal
