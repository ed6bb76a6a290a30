// A change of a database's store files: whole or not at all, under one
// write lock, committed once.
//
// Files bound to the change (StoreFile::bind) hold their writes back in
// memory while it is open: a read sees the file with the change's writes
// over it, a header lock once taken stays taken until the change ends, and
// a commit by reopening does nothing. commit() then
//   1. gathers the before-image of every byte the change overwrites (the
//      bytes read under a held header lock are kept for this; the rest is
//      read once more) and each file's length before the change,
//   2. stages them in the journal <base>.JNL (common/journal.h): images
//      first, then the header that makes the journal hot,
//   3. writes the held-back bytes into the files,
//   4. empties the journal's header (the commit), and lets the locks go.
// With sync on, the journal is flushed before and after its header, the
// files after step 3 and the journal after step 4: a change that returned
// survives a power cut. Without it a killed process loses nothing, a power
// cut may lose the last changes or leave a journal that rolls them back.
// abort() forgets the held-back bytes; no file was touched.
//
// The write lock is one byte of the journal file at kWriteLockOffset (never
// data). A writer holds it from begin() to the end of commit() or abort().
// A journal whose header stands while nobody holds the write lock is hot:
// its writer died. begin() rolls such a journal back before the change
// starts, and check() (a reader's) does so when it finds one; a journal
// that does not check (common/journal.h) is left alone and both report
// kDamaged. A file's journal target id is its extension, three ASCII
// letters 'R' << 16 | 'D' << 8 | 'T'.
//
// The change counter (common/journal.h: the reserved word at offset 28 of
// the journal's header, a file of our own, so that the record and index
// files keep their layout) moves with every commit and roll-back. A
// reader's check() reads it with the journal's header in one read: when no
// header stands and the counter is the one seen last, no other program
// changed a file since, and what the handles cached from the files is
// still theirs. epoch() counts the times the counter was found moved by
// another program (or this program's caches became doubtful); a handle
// that notes the epoch under its lock may serve the reads of a later call
// of the same epoch from what it cached, without lock or read. current()
// says whether this call may do so: between check() and end_call(), when
// check() found no header.
//
// Invariants: nothing reaches a bound file while a change is open; the
// held-back intervals of a file are disjoint and apart; a before-image
// lies inside its file's length before the change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/journal.h"
#include "store/file.h"
#include "store/result.h"

namespace store {

// A store file as the journal (common/journal.h) sees it.
class StoreJournalFile : public journal::File {
public:
    explicit StoreJournalFile(StoreFile& f) : f_(f) {}
    bool read_at(uint64_t off, void* buf, size_t n) override { return f_.read_at(off, buf, n); }
    bool write_at(uint64_t off, const void* buf, size_t n) override { return f_.write_at(off, buf, n); }
    int64_t size() override { return f_.size(); }
    bool truncate(uint64_t size) override { return f_.truncate(size); }
    bool sync() override { return f_.sync(); }

private:
    StoreFile& f_;
};

class StoreTxn {
public:
    static constexpr uint64_t kWriteLockOffset = 1ull << 40;
    // Bytes kept from reads for the before-images, at most.
    static constexpr size_t kMaxKept = 8u << 20;

    StoreTxn();
    ~StoreTxn();
    StoreTxn(const StoreTxn&) = delete;
    StoreTxn& operator=(const StoreTxn&) = delete;

    // Opens <base>.JNL; with create a missing one is made. kNotFound when
    // it is missing, kReadOnly when it opens for reading only (check()
    // still looks at it; begin() refuses), kIo when it cannot be made.
    Result open(const std::string& base, bool create);
    void close();
    bool is_open() const { return jnl_.is_open(); }
    void set_sync(bool on) { sync_ = on; }
    // How long begin() waits for the write lock.
    void set_lock_timeout_ms(int ms) { lock_timeout_ms_ = ms; }
    // Called after a roll-back or an abandoned change: what the files hold
    // may differ from what their handles cached.
    void set_reset(std::function<void()> fn) { reset_ = std::move(fn); }

    // A reader's look at the journal before it reads: rolls back a hot
    // one. kOk, kDamaged, kIo.
    Result check();
    // An opener's: waits for the write lock, rolls back a hot journal and
    // lets the lock go. kOk, kLocked, kDamaged, kIo.
    Result recover();
    // Takes the write lock (kLocked when it cannot be had in time), rolls
    // back a hot journal and opens a change.
    Result begin();
    // kOk, or kIo (the change is then rolled back or left to the next
    // writer's roll-back).
    Result commit();
    void abort();
    bool active() const { return active_; }
    // See the change counter above.
    uint64_t epoch() const { return epoch_; }
    bool current() const { return current_ && !active_; }
    // Whether a handle that noted the epoch now may keep what it cached:
    // this call's or the open change's epoch.
    bool settled() const { return current_ || active_; }
    void end_call() { current_ = false; }
    // A reader's wait for a change under way (of this program or another)
    // to end: true when none is, or none was by the time it waited; a
    // change of its own is none.
    bool wait_for_writer();

    // Disjoint intervals of one file's bytes by their offset.
    using Ranges = std::map<uint64_t, std::vector<uint8_t>>;

private:
    friend class StoreFile;
    struct Part {
        StoreFile* file = nullptr;  // null once the file was closed
        os::Handle h = os::kNoFile;
        uint32_t id = 0;
        bool fixed = false;   // base is the length before the change
        bool held = false;    // a header lock is held: the file is stable
        uint64_t base = 0;
        uint64_t end = 0;     // end of the held-back bytes
        std::vector<std::pair<uint64_t, uint64_t>> locks;
        Ranges kept, written;
    };

    // The hooks of bound files (StoreFile).
    bool read(StoreFile& f, uint64_t off, void* buf, size_t n, size_t* got);
    bool write(StoreFile& f, uint64_t off, const void* buf, size_t n);
    void holds(StoreFile& f, uint64_t off, const void* bytes, size_t n);
    int64_t size(StoreFile& f);
    bool lock(StoreFile& f, uint64_t off, uint64_t len);
    bool unlock(StoreFile& f, uint64_t off, uint64_t len);
    void adopt(StoreFile& f);
    void moved(StoreFile& from, StoreFile& to);

    Part& part(StoreFile& f);
    uint64_t disk_size(const Part& p) const;
    // Fixes the length before the change: the one the file was left with
    // by this program's last change when no other program changed a file
    // since (the epoch is the same), else the file's length now.
    void fix(Part& p);
    Result roll_back();
    const uint8_t* old_bytes(Part& p, uint64_t off, size_t n, std::vector<std::vector<uint8_t>>& olds);
    Result write_out();
    bool flush_files();
    void end_change();
    bool take_write_lock();
    // One read of the journal's header: whether one stands, and the counter.
    bool peek(bool* written, uint32_t* counter);
    // The counter as found on disk: another program's move bumps the epoch.
    void saw(uint32_t counter);

    StoreFile jnl_;
    std::string base_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::function<void()> reset_;
    size_t kept_bytes_ = 0;
    int lock_timeout_ms_ = 10000;
    bool sync_ = false;
    bool active_ = false;
    uint32_t counter_ = 0;  // the change counter as last seen or written
    uint64_t epoch_ = 1;
    bool current_ = false;
};

// The journal target id of a file: its extension's three letters; 0 when
// the path has no such extension.
uint32_t StoreTxnTargetId(const std::string& path);

}  // namespace store
