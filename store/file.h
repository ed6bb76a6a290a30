// Files of the store: shared opens, exact reads and writes, header locks.
//
// A StoreFile is one open file. Files are opened deny-none (other openers
// may read and write the same file at the same time); an open for writing
// that fails falls back to read-only and the handle says so. Byte-range
// locks are exclusive between handles, also between two handles of one
// process (open-file-description locks natively, LockFileEx under
// Windows); a lock that is held elsewhere fails at once, and
// StoreLockRange retries it ten more times, waiting between tries.
//
// Modes: 0 read only, 1 read and write, 2 read and write with every write
// at the end. Block reads and writes are always untranslated; in text mode
// the byte, line and text operations turn CR LF into LF when reading (a
// 0x1A ends the file) and LF into CR LF when writing.
//
// Commit: reopen() closes the file and opens it again with the same
// access, so that what was written is handed to the operating system.
//
// A file bound to a change (bind, store/txn.h) hands its transfers, locks
// and commits to the change while one is open: writes are held back until
// the change commits, reads see them, a lock taken stays taken and
// reopening does nothing. Outside a change it works as above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace store {

namespace os {
using Handle = intptr_t;
constexpr Handle kNoFile = -1;
// access: 0 read, 1 read and write. create: create or truncate.
Handle open(const std::string& path, int access, bool create);
void close(Handle h);
// Reads up to n bytes at off; *got is what arrived. False on an error.
bool read_at(Handle h, uint64_t off, void* buf, size_t n, size_t* got);
bool write_at(Handle h, uint64_t off, const void* buf, size_t n);
int64_t size(Handle h);
// Exclusive lock (shared on a handle without write access) that fails at
// once when another handle holds any of the range.
bool try_lock(Handle h, uint64_t off, uint64_t len, bool writable);
bool unlock(Handle h, uint64_t off, uint64_t len);
// Whether try_lock would take the range now (another handle holds none
// of it); takes nothing.
bool lockable(Handle h, uint64_t off, uint64_t len, bool writable);
bool truncate(Handle h, uint64_t size);
// Hands what was written to the disk (fdatasync, FlushFileBuffers).
bool sync(Handle h);
bool remove_file(const std::string& path);
}  // namespace os

class StoreTxn;

enum StoreOpenMode { kOpenRead = 0, kOpenReadWrite = 1, kOpenAppend = 2 };

class StoreFile {
public:
    StoreFile() = default;
    ~StoreFile() { close(); }
    StoreFile(StoreFile&& o) noexcept { *this = std::move(o); }
    StoreFile& operator=(StoreFile&& o) noexcept;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Opens an existing file in mode; on failure tries read-only.
    bool open_shared(const std::string& path, int mode, bool text);
    // Creates or truncates, read and write.
    bool create(const std::string& path, bool text);
    void close();
    // Commit: close and open again with the same access. False (and no
    // file left) when the reopening fails.
    bool reopen();

    // Binds the file to a change (null: none).
    void bind(StoreTxn* txn) { txn_ = txn; }

    bool is_open() const { return h_ != os::kNoFile; }
    bool read_only() const { return access_ == 0; }
    bool text() const { return text_; }
    const std::string& path() const { return path_; }

    // Exact positioned transfers: true only when all n bytes moved.
    bool read_at(uint64_t off, void* buf, size_t n);
    // Up to n bytes: *got says how many there were before the end.
    bool read_some(uint64_t off, void* buf, size_t n, size_t* got);
    // The file holds these bytes at off (a copy its owner kept): a change
    // may keep them for its before-images instead of reading them again.
    void holds(uint64_t off, const void* bytes, size_t n);
    bool write_at(uint64_t off, const void* buf, size_t n);
    int64_t size() const;
    // Outside a change only.
    bool truncate(uint64_t size) {
        known_epoch_ = 0;
        return is_open() && !read_only() && os::truncate(h_, size);
    }
    bool sync() { return is_open() && (read_only() || os::sync(h_)); }

    // Sequential transfers from the current position.
    size_t read(void* buf, size_t n);
    bool write(const void* buf, size_t n);
    int64_t tell() const { return pos_; }
    int64_t seek(int64_t pos);

    bool try_lock(uint64_t off, uint64_t len);
    bool unlock(uint64_t off, uint64_t len);
    bool lockable(uint64_t off, uint64_t len) const { return is_open() && os::lockable(h_, off, len, !read_only()); }

    // Whether a change holds this file's writes back now.
    bool in_change() const;

private:
    friend class StoreTxn;

    os::Handle h_ = os::kNoFile;
    StoreTxn* txn_ = nullptr;
    void* change_ = nullptr;  // this file's part of the open change
    // The file's length after the last change it was in, as of that
    // change's epoch (store/txn.h; 0: not known).
    int64_t known_size_ = -1;
    uint64_t known_epoch_ = 0;
    std::string path_;
    int mode_ = 0;
    int access_ = 0;  // 0 read, 1 read and write, as opened
    bool text_ = false;
    int64_t pos_ = 0;
};

// How a lock waits before its try number `attempt` (1-10) after the first
// (one second each in the converter).
using LockWait = std::function<void(int attempt)>;
void StoreWaitOneSecond(int attempt);

// Locks the range, trying again up to 10 more times with wait() between
// the tries. True when locked.
bool StoreLockRange(StoreFile& f, uint64_t off, uint64_t len, const LockWait& wait);

// The file helpers under their store names. A StoreFile that is not open
// stands for "no file".
StoreFile StoreFileOpenShared(const std::string& path, int mode, bool text);
StoreFile StoreFileCreate(const std::string& path, bool text);
bool StoreFileReadBlock(StoreFile& f, void* buf, size_t n);
bool StoreFileWriteBlock(StoreFile& f, const void* buf, size_t n);
// Reads up to a newline, a NUL or the end of the file; the newline is not
// kept. Returns true when the end of the file was reached.
bool StoreFileReadLine(StoreFile& f, std::string& line);
int StoreFileReadByte(StoreFile& f);        // 0-255, or -1
int64_t StoreFileUnreadByte(StoreFile& f);  // steps back one byte; new position
int StoreFileWriteByte(StoreFile& f, int b);  // the byte, or -1
void StoreFileWriteText(StoreFile& f, const std::string& text);
// Reads a little-endian word; false when fewer than two bytes remain.
bool StoreFileReadWord(StoreFile& f, uint16_t& w);
int StoreFileWriteWord(StoreFile& f, uint16_t w);  // bytes written

}  // namespace store
