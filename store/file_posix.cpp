// Store files on POSIX systems: open(2), pread/pwrite and open-file-
// description locks, which conflict between two descriptors of one
// process as they do between processes.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/file.h"

namespace store::os {

// Maps the os calls of store/file.h onto descriptors kept in the integer Handle. Each transfer
// carries its own offset, so nothing here depends on or moves the descriptor's position, and the
// transfer loops go on after a partial result. Opens, transfers, locks, truncation and syncing
// start again when a signal interrupts them. Failures come back as kNoFile, -1 or false.
Handle open(const std::string& path, int access, bool create) {
    int flags = (access ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (create) flags |= O_CREAT | O_TRUNC;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kNoFile : fd;
}

void close(Handle h) { ::close(static_cast<int>(h)); }

bool read_at(Handle h, uint64_t off, void* buf, size_t n, size_t* got) {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        // pread may return fewer bytes than asked for, so each turn asks only for the rest, at the
        // offset moved on by done.
        ssize_t r = ::pread(static_cast<int>(h), p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            *got = done;
            return false;
        }
        // The end of the file is not an error: 100 bytes asked at offset 60 of an 80-byte file
        // give true with *got = 20, so a caller needing all n must compare.
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    *got = done;
    return true;
}

bool write_at(Handle h, uint64_t off, const void* buf, size_t n) {
    size_t done = 0;
    auto* p = static_cast<const uint8_t*>(buf);
    while (done < n) {
        ssize_t r = ::pwrite(static_cast<int>(h), p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0 && errno == EINTR) continue;
        // After a false return the first done bytes may already be in the file; nothing is rolled
        // back.
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

int64_t size(Handle h) {
    struct stat st;
    if (::fstat(static_cast<int>(h), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

namespace {
bool set_lock(Handle h, short type, uint64_t off, uint64_t len) {
    // The zeroing matters: Linux wants l_pid to be 0 for the open-file-description commands.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    // By the rule of fcntl a length of 0 means up to the end of the file, however far it grows.
    fl.l_len = static_cast<off_t>(len);
#ifdef F_OFD_SETLK
    const int cmd = F_OFD_SETLK;
#else
    const int cmd = F_SETLK;
#endif
    int r;
    do {
        r = ::fcntl(static_cast<int>(h), cmd, &fl);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}
}  // namespace

bool try_lock(Handle h, uint64_t off, uint64_t len, bool writable) {
    // fcntl refuses a write lock on a descriptor that is not open for writing, so a read-only
    // handle asks for a read lock.
    return set_lock(h, writable ? F_WRLCK : F_RDLCK, off, len);
}

bool unlock(Handle h, uint64_t off, uint64_t len) { return set_lock(h, F_UNLCK, off, len); }

bool lockable(Handle h, uint64_t off, uint64_t len, bool writable) {
    struct flock fl {};
    fl.l_type = writable ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
#ifdef F_OFD_GETLK
    const int cmd = F_OFD_GETLK;
#else
    const int cmd = F_GETLK;
#endif
    int r;
    do {
        r = ::fcntl(static_cast<int>(h), cmd, &fl);
    } while (r != 0 && errno == EINTR);
    // The kernel sets l_type to F_UNLCK when nothing conflicts and otherwise describes the
    // blocking lock. The answer holds for that moment only.
    return r == 0 && fl.l_type == F_UNLCK;
}

bool truncate(Handle h, uint64_t size) {
    int r;
    do {
        // A size beyond the present end lengthens the file, and the added range reads as zeros.
        r = ::ftruncate(static_cast<int>(h), static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

// The data and what it takes to read it back (its length), not the times.
bool sync(Handle h) {
    int r;
    do {
        r = ::fdatasync(static_cast<int>(h));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace store::os

#endif  // !_WIN32
