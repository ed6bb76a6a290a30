/*
 * Turns the files of a database into a set of numbered backup disks and such a set back into
 * files. WriteBackup pulls bytes from each input's source, frames them as blocks and appends these
 * to the disks a BackupMedia hands out, moving on when one is full. BackupReader takes the disks
 * in ascending order and joins their blocks into RestoredFile entries; WriteRestoredFiles asks its
 * Finish first and then swaps the files into place. Both directions share the header and block
 * codecs and the kBackupFiles table, whose order is also the order of the files in a set.
 */
#include "contact/card/logic/backup.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace contact {

// A row's position is the file's kind: the first eleven rows also index the header's dates, and
// AddDisk refuses blocks whose kinds go backwards. Moving a row therefore changes the format. HIX
// and HDT, kinds 9 and 10, are optional and still have a date.
const BackupFileKind kBackupFiles[kBackupFileKinds] = {
    {"RDT", false}, {"RIX", false}, {"NDT", false}, {"KDT", false}, {"KIX", false},
    {"CDT", false}, {"CIX", false}, {"MDT", false}, {"CVN", false}, {"HIX", true},
    {"HDT", true},
    // The engine's own files, made on its first open for writing.
    {"XRM", true}, {"XCM", true}, {"XDT", true}, {"IDT", true}, {"EIX", true},
};

namespace {

// Fills the array exactly: 14 characters, 0x1A and the NUL make 16 bytes. The decoder compares all
// 16, so the NUL is part of the signature.
constexpr char kSignature[16] = "ZWBUP Vers 1.0\x1a";  // and its NUL
constexpr uint16_t kLastDiskMarker = 0xFFFF;

using H = BackupHeaderLayout;
using B = BackupBlockLayout;

}  // namespace

// The comparison is case-sensitive: "RDT" gives 0, "rdt" gives -1.
int BackupFileIndex(std::string_view extension) {
    for (int i = 0; i < kBackupFileKinds; ++i)
        if (extension == kBackupFiles[i].extension) return i;
    return -1;
}

std::string BackupDatabaseFile(std::string_view base, std::string_view extension) {
    std::string path(base);
    path += '.';
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char c : extension) path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

std::string BackupFileName(std::string_view folder, int disk) {
    // Eleven characters and the NUL for disks up to 9999: disk 12 gives CVN0012.BUP.
    // IsBackupFileName accepts just this length.
    char name[16];
    std::snprintf(name, sizeof name, "CVN%.4d.BUP", disk);
    return std::string(folder) + name;
}

// Decides what RemoveOldBackupFiles may delete, so it tests every position: 0 to 2 the letters, 3
// to 6 digits, 7 the dot, 8 to 10 the extension.
bool IsBackupFileName(std::string_view name) {
    if (name.size() != 11) return false;
    auto upper = [&](size_t i) { return std::toupper(static_cast<unsigned char>(name[i])); };
    if (upper(0) != 'C' || upper(1) != 'V' || upper(2) != 'N' || name[7] != '.') return false;
    for (size_t i = 3; i < 7; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return upper(8) == 'B' && upper(9) == 'U' && upper(10) == 'P';
}

bool DosStampOf(int year, int month, int day, int hour, int minute, int second, DosStamp* out) {
    *out = DosStamp{};
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // The year has 7 bits, which is why 2107 (1980 + 127) is the last one. 15 March 2024 gives 44
    // << 9 | 3 << 5 | 15 = 22639.
    out->date = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
    // Seconds have 5 bits and are stored halved, so an odd second is lost: 13:45:31 gives 13 << 11
    // | 45 << 5 | 15 = 28079, which reads back as 13:45:30.
    out->time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
    return true;
}

bool EncodeBackupHeader(const BackupHeader& header, uint8_t* out) {
    // The header is put together here and copied out at the end, so a failure leaves the caller's
    // bytes untouched. The zero fill also supplies the unused tail.
    uint8_t bytes[H::kSize] = {};
    std::memcpy(bytes + H::Signature::offset, kSignature, H::Signature::width);
    codec::put<H::Version>(bytes, kBackupVersion);
    if (!codec::put_text<H::BasePath>(bytes, header.base)) return false;
    codec::put<H::TotalBytes>(bytes, header.total_bytes);
    codec::put<H::Time>(bytes, header.time);
    codec::put<H::Disk>(bytes, static_cast<uint16_t>(header.disk));
    codec::put<H::LastDisk>(bytes, header.last ? kLastDiskMarker : 0);
    for (int i = 0; i < kBackupDatedFiles; ++i) {
        // Each file takes four bytes, date then time. The last one, index 10, starts at 111 + 40 =
        // 151 and ends at 155, where the zero area begins.
        codec::put_u16(bytes, H::Dates::offset + 4 * i, header.dates[i].date);
        codec::put_u16(bytes, H::Dates::offset + 4 * i + 2, header.dates[i].time);
    }
    std::memcpy(out, bytes, H::kSize);
    return true;
}

void EncodeBackupBlock(std::string_view extension, const uint8_t* data, size_t count, uint8_t* out) {
    assert(count >= 1 && count <= kBackupBlockData && extension.size() == 3);
    // WriteBackup reuses one buffer for all blocks; without this a short block would carry bytes
    // of the block before it behind its own data. It also leaves the fourth extension byte zero,
    // which AddDisk insists on.
    std::memset(out, 0, B::kSize);
    codec::put_text<B::Extension>(out, extension);
    codec::put<B::Count>(out, static_cast<uint16_t>(count));
    std::memcpy(out + B::Data::offset, data, count);
}

BackupError DecodeBackupHeader(const uint8_t* data, size_t size, BackupHeader* out) {
    // The 155 used bytes are enough here, so OfSet can read just those; AddDisk asks for the full
    // 2,048 itself. The fields of out are filled after all checks have passed.
    if (size < H::kUsed) return BackupError::kShortHeader;
    if (std::memcmp(data + H::Signature::offset, kSignature, H::Signature::width) != 0)
        return BackupError::kSignature;
    if (codec::get<H::Version>(data) != kBackupVersion) return BackupError::kVersion;
    uint16_t marker = codec::get<H::LastDisk>(data);
    // Only 0 and 0xFFFF are valid markers; another value means the bytes are not taken for a
    // backup header at all.
    if (marker != 0 && marker != kLastDiskMarker) return BackupError::kSignature;
    out->base = codec::get_text<H::BasePath>(data);
    out->total_bytes = codec::get<H::TotalBytes>(data);
    out->time = codec::get<H::Time>(data);
    out->disk = codec::get<H::Disk>(data);
    out->last = marker == kLastDiskMarker;
    for (int i = 0; i < kBackupDatedFiles; ++i) {
        out->dates[i].date = codec::get_u16(data, H::Dates::offset + 4 * i);
        out->dates[i].time = codec::get_u16(data, H::Dates::offset + 4 * i + 2);
    }
    return BackupError::kNone;
}

const char* BackupErrorText(BackupError error) {
    switch (error) {
    case BackupError::kNone: return "";
    case BackupError::kShortHeader: return "The backup file is too short.";
    case BackupError::kSignature: return "The file is not a backup file.";
    case BackupError::kVersion: return "The backup file has an unknown version.";
    case BackupError::kDiskOrder: return "This is not the next disk of the backup.";
    case BackupError::kOtherSet: return "This disk belongs to another backup.";
    case BackupError::kForeignExtension: return "The backup file holds a file of no database.";
    case BackupError::kBlockCount: return "The backup file is damaged.";
    case BackupError::kFileOrder: return "The backup file's blocks are out of order.";
    case BackupError::kTruncated: return "The backup file is truncated.";
    case BackupError::kMissingFile: return "The backup lacks a file of the database.";
    case BackupError::kIncomplete: return "The backup has more disks.";
    case BackupError::kTooSmall: return "The disk is too small for a backup file.";
    case BackupError::kReadFailed: return "A database file could not be read.";
    case BackupError::kWriteFailed: return "A database file could not be written.";
    case BackupError::kCancelled: return "The backup was cancelled.";
    }
    return "";
}

namespace {
// The file is an earlier disk of the set of keep.
bool OfSet(const std::filesystem::path& file, const BackupHeader& keep) {
    // A file that cannot be opened, is shorter than this or does not decode counts as not of the
    // set, and the caller then removes it.
    uint8_t head[H::kUsed];
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    BackupHeader h;
    // The disk test is strict: with keep at disk 3, disks 1 and 2 of the set stay, while an older
    // CVN0003.BUP goes to make room.
    return got == sizeof head && DecodeBackupHeader(head, got, &h) == BackupError::kNone && h.base == keep.base &&
           h.time == keep.time && h.total_bytes == keep.total_bytes && h.disk < keep.disk;
}
}  // namespace

bool RemoveOldBackupFiles(const std::string& folder, const BackupHeader* keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return true;  // nothing there to remove
    bool ok = true;
    // Paths are collected first and removed afterwards, because it is unspecified whether a
    // directory iterator notices changes made while it runs.
    std::vector<fs::path> old;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->is_regular_file(ec) && IsBackupFileName(it->path().filename().string()))
            old.push_back(it->path());
    }
    for (const fs::path& p : old) {
        if (keep && OfSet(p, *keep)) continue;
        // remove also returns false for a file that is already gone, which counts as a failure
        // here. The loop still goes on to the remaining files.
        if (!fs::remove(p, ec) || ec) ok = false;
    }
    return ok;
}

// --- writing ---

BackupError WriteBackup(BackupHeader header, const std::vector<BackupInput>& inputs,
                        BackupMedia& media) {
    // header is the function's own copy: the caller's disk number, last flag and dates are ignored
    // and rebuilt here.
    header.disk = 0;
    header.last = false;
    for (DosStamp& d : header.dates) d = DosStamp{};
    uint8_t head[H::kSize];
    uint8_t block[B::kSize];
    bool block_full = false;  // a block read and not yet written whole
    std::unique_ptr<BackupDisk> disk;
    bool disk_has_block = false;
    // The next disk's file, its header written with the dates known now.
    auto start_disk = [&]() {
        // Counts up before use, so the first disk is number 1. A null disk from the media ends the
        // backup as cancelled.
        ++header.disk;
        disk = media.StartDisk(header.disk);
        if (!disk) return BackupError::kCancelled;
        // A base path that does not fit its field ends as kTooSmall too, like a disk that cannot
        // hold the header.
        if (!EncodeBackupHeader(header, head) || disk->Append(head, H::kSize) != H::kSize)
            return BackupError::kTooSmall;
        disk_has_block = false;
        return BackupError::kNone;
    };
    int last_kind = -1;
    for (const BackupInput& in : inputs) {
        // Kinds must rise strictly, so no file comes twice and the blocks come out in the order
        // AddDisk demands.
        assert(in.kind > last_kind && in.kind < kBackupFileKinds);
        last_kind = in.kind;
        // A skipped optional file keeps its zero date, which the reader takes as "was not there".
        if (!in.source) {
            if (kBackupFiles[in.kind].optional) continue;
            return BackupError::kMissingFile;
        }
        // Set before the first read, so a disk started for this file already has its date, and an
        // empty file, which yields no block, is still recorded.
        if (in.kind < kBackupDatedFiles) header.dates[in.kind] = in.stamp;
        // Each pass either reads a new block or retries the one a full disk refused. A file of
        // 5,000 bytes read in full blocks gives 2,042 + 2,042 + 916; on disks of 6,144 bytes the
        // header and two blocks fill the first, and the third block goes to disk 2.
        for (;;) {
            if (!block_full) {
                uint8_t data[kBackupBlockData];
                int n = in.source->Read(data, static_cast<int>(kBackupBlockData));
                if (n < 0 || n > static_cast<int>(kBackupBlockData)) return BackupError::kReadFailed;
                if (n == 0) break;
                EncodeBackupBlock(kBackupFiles[in.kind].extension, data, static_cast<size_t>(n), block);
                block_full = true;
            }
            // Started only when a block is waiting, so the media is not asked for another disk
            // after the last block has fitted.
            if (!disk) {
                BackupError e = start_disk();
                if (e != BackupError::kNone) return e;
            }
            if (disk->Append(block, B::kSize) != B::kSize) {
                // A fresh disk that cannot take one block would be followed by others just like
                // it, so without this test the loop might never end.
                if (!disk_has_block) return BackupError::kTooSmall;  // would never fit
                // Part of the block may stay at the end of the full disk; the reader's division
                // into whole blocks drops it.
                disk.reset();  // full: the same block again on the next disk
                continue;
            }
            disk_has_block = true;
            block_full = false;
        }
    }
    if (!disk) {  // no block at all: one disk with the header only
        BackupError e = start_disk();
        if (e != BackupError::kNone) return e;
    }
    // All dates are known only now. Earlier disks keep the dates known when they were started, so
    // the reader takes them from the last header.
    header.last = true;
    if (!EncodeBackupHeader(header, head) || !disk->RewriteHeader(head, H::kSize))
        return BackupError::kTooSmall;
    return BackupError::kNone;
}

namespace {

class MemoryDisk : public BackupDisk {
public:
    MemoryDisk(std::vector<uint8_t>* bytes, size_t capacity) : bytes_(bytes), capacity_(capacity) {}
    size_t Append(const uint8_t* data, size_t n) override {
        // The min keeps the subtraction from wrapping when the vector already holds more than the
        // capacity.
        size_t room = capacity_ - std::min(capacity_, bytes_->size());
        size_t k = std::min(room, n);
        bytes_->insert(bytes_->end(), data, data + k);
        return k;
    }
    bool RewriteHeader(const uint8_t* header, size_t n) override {
        // Overwrites in place and never grows the vector, so the header must have been appended
        // whole before.
        if (bytes_->size() < n) return false;
        std::memcpy(bytes_->data(), header, n);
        return true;
    }

private:
    std::vector<uint8_t>* bytes_;
    size_t capacity_;
};

}  // namespace

std::unique_ptr<BackupDisk> MemoryBackupMedia::StartDisk(int disk) {
    assert(disk == static_cast<int>(disks.size()) + 1);
    (void)disk;
    // Growing the outer vector may move its elements, which leaves the pointer in an earlier
    // MemoryDisk dangling. WriteBackup meets this by resetting its disk before it asks for the
    // next.
    disks.emplace_back();
    return std::make_unique<MemoryDisk>(&disks.back(), capacity_);
}

int MemoryBackupSource::Read(uint8_t* out, int max) {
    // at_ never passes the size, so the subtraction cannot wrap; at the end n is 0, which tells
    // WriteBackup to go to the next file.
    size_t n = std::min(bytes_.size() - at_, static_cast<size_t>(max));
    if (n) std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
}

// --- reading ---

namespace {
bool HasKind(const std::vector<RestoredFile>& files, int kind) {
    return std::any_of(files.begin(), files.end(), [&](const RestoredFile& f) { return f.kind == kind; });
}
}  // namespace

// Works in two passes, check then keep, so a refused disk changes nothing and the right one can
// still be added to the same reader. After the last disk every further one is refused.
BackupError BackupReader::AddDisk(const uint8_t* data, size_t size) {
    if (complete_) return BackupError::kDiskOrder;
    BackupHeader h;
    BackupError e = DecodeBackupHeader(data, size, &h);
    if (e != BackupError::kNone) return e;
    if (size < H::kSize) return BackupError::kShortHeader;
    if (h.disk != disks_ + 1) return BackupError::kDiskOrder;
    if (disks_ && (h.base != first_.base || h.time != first_.time || h.total_bytes != first_.total_bytes))
        return BackupError::kOtherSet;
    // Rounds down: 7,000 bytes leave 4,952 after the header, that is 2 blocks and 856 bytes over.
    // Such a rest is ignored on an earlier disk and an error on the last.
    const size_t blocks = (size - H::kSize) / B::kSize;
    if (h.last && (size - H::kSize) % B::kSize) return BackupError::kTruncated;

    // Check every block before keeping any.
    int kind = files_.empty() ? -1 : files_.back().kind;
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t* p = data + H::kSize + b * B::kSize;
        if (p[3] != 0) return BackupError::kForeignExtension;
        int k = BackupFileIndex(codec::get_text<B::Extension>(p));
        if (k < 0) return BackupError::kForeignExtension;
        uint16_t count = codec::get<B::Count>(p);
        if (count < 1 || count > kBackupBlockData) return BackupError::kBlockCount;
        // Starting from the last kept file's kind carries the order check across disks. An equal
        // kind is fine: it continues the same file.
        if (k < kind) return BackupError::kFileOrder;
        kind = k;
    }

    if (!disks_) first_ = h;
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t* p = data + H::kSize + b * B::kSize;
        int k = BackupFileIndex(codec::get_text<B::Extension>(p));
        // A block of the same kind as the last file extends it, also when it comes from the next
        // disk.
        if (files_.empty() || files_.back().kind != k) files_.push_back(RestoredFile{k, {}, {}});
        RestoredFile& f = files_.back();
        const uint8_t* d = p + B::Data::offset;
        f.bytes.insert(f.bytes.end(), d, d + codec::get<B::Count>(p));
    }
    ++disks_;
    complete_ = h.last;
    if (complete_) {
        // first_ is the header of disk 1, so in a set of several disks its flag is still false
        // here. Its disk number and dates stay those of disk 1.
        first_.last = true;
        // The last header holds every date; a dated file without blocks
        // was empty when it was backed up.
        for (int k = 0; k < kBackupDatedFiles; ++k) {
            if (!HasKind(files_, k) && !(h.dates[k] == DosStamp{})) files_.push_back(RestoredFile{k, {}, {}});
        }
        for (RestoredFile& f : files_)
            if (f.kind < kBackupDatedFiles) f.stamp = h.dates[f.kind];
        // Files just added for their date alone stand behind the engine's files, so the kind order
        // has to be restored.
        std::stable_sort(files_.begin(), files_.end(),
                         [](const RestoredFile& a, const RestoredFile& b) { return a.kind < b.kind; });
    }
    return BackupError::kNone;
}

BackupError BackupReader::Finish() const {
    if (!complete_) return BackupError::kIncomplete;
    for (int k = 0; k < kBackupFileKinds; ++k) {
        if (kBackupFiles[k].optional) continue;
        // An empty file passes if AddDisk added it for its date; one with neither blocks nor date
        // is missing.
        if (!HasKind(files_, k)) return BackupError::kMissingFile;
    }
    return BackupError::kNone;
}

BackupError WriteRestoredFiles(const BackupReader& reader, const std::string& base) {
    namespace fs = std::filesystem;
    BackupError e = reader.Finish();
    if (e != BackupError::kNone) return e;
    std::vector<std::string> written;
    auto drop = [&]() {
        std::error_code ec;
        for (const std::string& p : written) fs::remove(p + ".new", ec);
        return BackupError::kWriteFailed;
    };
    for (const RestoredFile& f : reader.files()) {
        std::string path = BackupDatabaseFile(base, kBackupFiles[f.kind].extension);
        // Noted before the file is opened, so that drop also removes a file that was only partly
        // written.
        written.push_back(path);
        std::FILE* out = std::fopen((path + ".new").c_str(), "wb");
        if (!out) return drop();
        bool ok = f.bytes.empty() || std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
        // Buffered bytes may fail to reach the disk only at the close, so its result counts. It is
        // called first so that the file is closed after a failed write too.
        if (std::fclose(out) != 0 || !ok) return drop();
    }
    // Every file is there: the old ones step aside under ".old", the new
    // ones take their places, and a rename that fails puts all back.
    std::error_code ec;
    std::vector<std::string> aside, placed;
    auto undo = [&]() {
        std::error_code ignored;
        // The new files go first to free the names the old ones return to; drop then removes the
        // ".new" files not yet placed.
        for (const std::string& p : placed) fs::remove(p, ignored);
        for (const std::string& p : aside) fs::rename(p + ".old", p, ignored);
        return drop();
    };
    // Runs over all kinds and not just the written ones, so an old file that the set lacks is
    // moved away as well and cannot mix with the restored ones.
    for (int k = 0; k < kBackupFileKinds; ++k) {
        const std::string p = BackupDatabaseFile(base, kBackupFiles[k].extension);
        if (!fs::exists(p, ec)) continue;
        fs::rename(p, p + ".old", ec);
        if (ec) return undo();
        // Listed only after its rename worked, so undo touches just what was really moved; placed
        // is kept the same way.
        aside.push_back(p);
    }
    for (const std::string& p : written) {
        fs::rename(p + ".new", p, ec);
        if (ec) return undo();
        placed.push_back(p);
    }
    for (const std::string& p : aside) fs::remove(p + ".old", ec);
    return BackupError::kNone;
}

}  // namespace contact
