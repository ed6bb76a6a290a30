// Backup sets of a contact database: one backup file per disk, named
// "<folder>CVN0001.BUP", "<folder>CVN0002.BUP", ..., little-endian:
//
//   header, 2,048 bytes
//     0    16  "ZWBUP Vers 1.0", 0x1A, NUL
//     16    2  version 0x0110
//     18   81  the database base path, NUL-terminated
//     99    4  total bytes of the database files
//     103   4  time of the backup, seconds since 1 January 1970
//     107   2  disk number, from 1
//     109   2  last-disk marker: -1 on the last disk, else 0
//     111  44  eleven {MS-DOS date, MS-DOS time} of the first eleven files
//              below; 0 for a skipped file and one not reached when the
//              header was written
//     155 1893 zero
//   blocks, 2,048 bytes each
//     0     4  extension of the file it belongs to: three letters, NUL
//     4     2  data bytes, 1 to 2,042
//     6  2042  the data, zero after the count
//
// The files go in the order of kBackupFiles, each as a run of blocks that
// may go on on the next disk. A disk that filled up may end with part of a
// block; the whole block is repeated at the start of the next disk. The
// last disk's header is written again at the end with the marker and all
// dates. An empty file has no blocks; its date in the last header tells
// it was there.
//
// Invariants the reader checks on every disk before it keeps anything:
// the signature and version; disk numbers 1, 2, ... of one set (same base
// path, size and time); only the extensions of kBackupFiles, in their
// order; counts 1 to 2,042; whole blocks, but for a partial one at the
// end of a disk that is not the last. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"

namespace contact {

struct BackupHeaderLayout {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    using BasePath = codec::Field<18, 81>;
    using TotalBytes = codec::Field<99, 4>;
    using Time = codec::Field<103, 4>;
    using Disk = codec::Field<107, 2>;
    using LastDisk = codec::Field<109, 2>;
    using Dates = codec::Field<111, 44>;  // 11 x {date, time}
    using Zero = codec::Field<155, 1893>;
    static constexpr size_t kUsed = Zero::offset;
    static constexpr size_t kSize = codec::end_of<Zero>;
};
static_assert(BackupHeaderLayout::kUsed == 155 && BackupHeaderLayout::kSize == 2048);

struct BackupBlockLayout {
    using Extension = codec::Field<0, 4>;
    using Count = codec::Field<4, 2>;
    using Data = codec::Field<6, 2042>;
    static constexpr size_t kSize = codec::end_of<Data>;
};
static_assert(BackupBlockLayout::kSize == 2048);

constexpr size_t kBackupBlockSize = BackupBlockLayout::kSize;
constexpr size_t kBackupBlockData = BackupBlockLayout::Data::width;
constexpr uint16_t kBackupVersion = 0x0110;
constexpr int kBackupDatedFiles = 11;

// The database files in backup order: the eleven of the header's dates,
// then the engine's own files (extras, further slots, items, its index).
struct BackupFileKind {
    const char* extension;
    bool optional;  // a missing file is skipped
};
constexpr int kBackupFileKinds = 16;
extern const BackupFileKind kBackupFiles[kBackupFileKinds];
// The index in kBackupFiles of an upper-case extension; -1 when it is none.
int BackupFileIndex(std::string_view extension);
// "<base>.<extension lower-cased>".
std::string BackupDatabaseFile(std::string_view base, std::string_view extension);
// "<folder>CVN%.4d.BUP"; the folder ends in a separator or is empty.
std::string BackupFileName(std::string_view folder, int disk);
// True for a name (no folder) of the form CVN????.BUP, any case, ? a digit.
bool IsBackupFileName(std::string_view name);

struct DosStamp {
    uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
    uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
    bool operator==(const DosStamp& o) const { return date == o.date && time == o.time; }
};
// Years 1980-2107; false (and a zero stamp) outside them or for a bad field.
bool DosStampOf(int year, int month, int day, int hour, int minute, int second, DosStamp* out);

struct BackupHeader {
    std::string base;
    uint32_t total_bytes = 0;
    uint32_t time = 0;
    int disk = 0;
    bool last = false;
    DosStamp dates[kBackupDatedFiles];
};
// False (nothing written) when the base path does not fit its 80 bytes.
bool EncodeBackupHeader(const BackupHeader& header, uint8_t* out /* kSize */);
// One block of count (1..2,042) bytes.
void EncodeBackupBlock(std::string_view extension, const uint8_t* data, size_t count, uint8_t* out);

enum class BackupError {
    kNone,
    kShortHeader,        // less than a header
    kSignature,
    kVersion,
    kDiskOrder,          // not the disk that comes next
    kOtherSet,           // a disk of another backup
    kForeignExtension,   // a block of no database file
    kBlockCount,         // a count outside 1..2,042
    kFileOrder,          // a file's blocks out of the backup order
    kTruncated,          // the last disk ends inside a block
    kMissingFile,        // a needed database file is not in the set
    kIncomplete,         // the set has no last disk yet
    kTooSmall,           // a disk holds not even a header
    kReadFailed,
    kWriteFailed,
    kCancelled,
};
const char* BackupErrorText(BackupError error);

// Writing. A disk takes bytes at its end until it is full, and can have
// its header rewritten.
class BackupDisk {
public:
    virtual ~BackupDisk() = default;
    // Bytes taken; fewer than n when the disk is full.
    virtual size_t Append(const uint8_t* data, size_t n) = 0;
    virtual bool RewriteHeader(const uint8_t* header, size_t n) = 0;
};
class BackupMedia {
public:
    virtual ~BackupMedia() = default;
    // The next disk's empty file; null when the user cancelled (or the
    // disk cannot be had).
    virtual std::unique_ptr<BackupDisk> StartDisk(int disk) = 0;
};
class BackupSource {
public:
    virtual ~BackupSource() = default;
    // Up to max bytes; 0 at the end, -1 on an error.
    virtual int Read(uint8_t* out, int max) = 0;
};
struct BackupInput {
    int kind;              // index into kBackupFiles
    BackupSource* source;  // null: the file is missing
    DosStamp stamp;
};

// Writes the files (in kBackupFiles order) to as many disks as they need.
// header gives base, total and time; disk numbers and dates are filled in.
// kNone, kMissingFile (a needed file is missing), kReadFailed, kTooSmall
// or kCancelled.
BackupError WriteBackup(BackupHeader header, const std::vector<BackupInput>& inputs,
                        BackupMedia& media);

// Disks in memory of a given capacity each (bytes of the backup file).
class MemoryBackupMedia : public BackupMedia {
public:
    explicit MemoryBackupMedia(size_t capacity) : capacity_(capacity) {}
    std::unique_ptr<BackupDisk> StartDisk(int disk) override;
    std::vector<std::vector<uint8_t>> disks;

private:
    size_t capacity_;
};
class MemoryBackupSource : public BackupSource {
public:
    explicit MemoryBackupSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int Read(uint8_t* out, int max) override;

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Reading: disks are added in order; each is checked whole before any of
// it is kept.
struct RestoredFile {
    int kind;  // index into kBackupFiles
    std::vector<uint8_t> bytes;
    DosStamp stamp;  // from the last disk's header; 0 for the engine's files
};
class BackupReader {
public:
    BackupError AddDisk(const uint8_t* data, size_t size);
    bool complete() const { return complete_; }
    const BackupHeader& header() const { return first_; }
    int disks() const { return disks_; }
    // The set read, once complete: kNone, kIncomplete or kMissingFile.
    BackupError Finish() const;
    const std::vector<RestoredFile>& files() const { return files_; }

private:
    BackupHeader first_;
    int disks_ = 0;
    bool complete_ = false;
    std::vector<RestoredFile> files_;
};
BackupError DecodeBackupHeader(const uint8_t* data, size_t size, BackupHeader* out);

// Removes the CVN????.BUP files of a folder and nothing else; with keep,
// a file whose header is of that set (same base, size and time) and of a
// disk before keep->disk stays, so disks of one backup written into one
// folder keep each other. False when one of them could not be removed.
bool RemoveOldBackupFiles(const std::string& folder, const BackupHeader* keep = nullptr);

// Writes a complete set as the database <base>: every file first under
// "<file>.new", then, once all were written, the old database's files
// renamed aside ("<file>.old"), the new ones into place, and the old ones
// removed (so the files the set lacks go). A failure at any step removes
// the new files and renames the old ones back: the old database stays as
// it was. kNone, or the reader's Finish() error, or kWriteFailed. Dates are
// the caller's to set.
BackupError WriteRestoredFiles(const BackupReader& reader, const std::string& base);

}  // namespace contact
