// A record log: the file form of mailboxes and mail folders.
//
// File format, little-endian:
//   Header page, 512 bytes:
//     0   16 signature, NUL-padded ("CVNMAIL BOX 1", "CVNMAIL FML 1")
//     16  4  version 1
//     20  4  generation: raised whenever the records are rewritten
//     24  4  end: offset of the first byte after the last record
//     28  4  number of records
//     32  4  dead bytes: bytes of records that later records superseded
//     36  28 reserved, 0
//     64  440 the owner's area (counts, the folder record)
//     504 4  reserved, 0
//     508 4  CRC-32 of bytes 0-507
//   Records from offset 512 to end, one after the other:
//     0 2 kind (1-255, the owner's); 2 2 0xA55A; 4 4 payload length L;
//     8 4 CRC-32 of the payload; 12 L payload.
// Invariants: 512 <= end <= file size < 2 GiB; every record lies inside
// [512, end) and is at least 12 bytes, so a walk takes at most
// (end - 512) / 12 steps; nothing past end is read.
//
// Concurrency and crashes: every read and change runs under the file's
// write lock (DiskFile::lock). A change journals the header page into
// <file>.JNL, appends its records, writes the header once and commits; a
// change whose process died is rolled back by the next caller before it
// reads. An open LogFile keeps the state its owner built from the records
// it has seen, and catches up on the records other processes appended
// (or reads all again after a rewrite) at the start of every call but a
// header read, which checks the header page alone. Flushing to the disk at
// each commit is off unless set_sync_writes asks for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cvnmail/diskfile.h"

namespace mail {

struct LogRecord {
    uint16_t kind = 0;
    std::vector<uint8_t> data;
};

class LogFile;

// What a change may do to the file.
class LogChange {
public:
    // Appends a record; the owner's apply() sees it at once.
    bool append(uint16_t kind, const std::vector<uint8_t>& data);
    // Counts bytes of earlier records as superseded.
    void dead(uint32_t bytes);
    uint8_t* owner();

private:
    friend class LogFile;
    explicit LogChange(LogFile& f) : f_(f) {}
    LogFile& f_;
    bool failed_ = false;
};

class LogFile {
public:
    static constexpr uint32_t kHeaderSize = 512;
    static constexpr uint32_t kOwnerOffset = 64;
    static constexpr uint32_t kOwnerSize = 440;
    static constexpr uint32_t kRecordHead = 12;
    static constexpr uint32_t kMaxEnd = 0x7F000000u;
    static constexpr int kLockWaitMs = 20000;

    struct Owner {
        std::function<void()> reset;  // forget everything: all records follow
        // One record; false marks the file damaged. `at` is its offset.
        std::function<bool(uint16_t kind, const uint8_t* p, size_t n, uint32_t at)> apply;
        // The live state as records, for a rewrite.
        std::function<std::vector<LogRecord>()> snapshot;
    };

    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens (with create: makes) the file; signature at most 15 characters.
    // Answers MAIL_OK, MAIL_ERR_NOTFOUND, MAIL_ERR_FAILED.
    int open(const std::string& path, const std::string& signature, bool create, Owner owner);
    void close();
    bool is_open() const { return file_.is_open(); }
    const std::string& path() const { return file_.path(); }
    // With syncing, each commit flushes the journal and then the file to
    // the disk (a power cut loses nothing committed); without, the commit
    // order alone keeps the file whole when a process is killed.
    void set_sync_writes(bool on) {
        file_.set_sync_writes(on);
        journal_.set_sync_writes(on);
    }

    // fn runs under the lock with the state caught up; its answer is the
    // call's. Answers MAIL_ERR_BUSY, MAIL_ERR_DAMAGED, MAIL_ERR_FAILED of
    // their own.
    int read(const std::function<int()>& fn);
    // fn runs under the lock with the file's header checked and its owner
    // area, without catching up on the records.
    int read_header(const std::function<int(const uint8_t* owner)>& fn);
    // As read; fn may append; a fn answer other than MAIL_OK undoes the
    // change. With `rewrite`, or when most of the file is dead, the
    // records are rewritten from the owner's snapshot in the same change.
    int change(const std::function<int(LogChange&)>& fn, bool rewrite = false);

    // The owner's area as of the last catch-up (or as the change left it).
    const uint8_t* owner() const { return header_ + kOwnerOffset; }
    // Reads bytes of a record payload seen by apply (under read or change).
    bool read_at(uint32_t off, void* buf, size_t n) { return file_.read_at(off, buf, n); }
    uint32_t end() const { return end_; }

private:
    friend class LogChange;
    int begin();        // lock, roll back, initialise, catch up
    int recover();      // lock, roll back, initialise
    void end_call();    // unlock
    int read_checked_header(uint8_t* h, int64_t* size);
    int catch_up();
    bool replay(uint32_t from, uint32_t to);
    void write_fresh_header();
    void seal_header();
    bool append_record(uint16_t kind, const std::vector<uint8_t>& data);
    int rewrite_records();

    DiskFile file_, journal_;
    std::string signature_;
    Owner owner_;
    uint8_t header_[kHeaderSize] = {};
    uint32_t generation_ = 0, end_ = 0, count_ = 0, dead_ = 0;
    bool known_ = false;  // the owner's state matches generation_ and end_
};

}  // namespace mail
