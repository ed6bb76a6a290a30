// The link store's file on a POSIX system (the native build): pread and
// pwrite, and open-file-description locks, which hold between processes
// and between two opens in one process alike.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cvnlink/linkstore.h"

namespace cvnlink {
namespace {

// Implements the link store's file operations on one descriptor that the object owns and closes.
// Reads and writes carry their own offset and loop until the whole range is done, so a partial
// transfer is continued rather than reported. The lock calls go through one helper that waits for
// a single byte at kLockOffset.
class PosixLinkFile final : public LinkFile {
public:
    explicit PosixLinkFile(int fd) : fd_(fd) {}
    ~PosixLinkFile() override { close(fd_); }

    bool ReadAt(uint64_t offset, void* data, size_t size) override {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            ssize_t n = pread(fd_, p, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            // Zero from pread is the end of the file, so a range reaching past it fails, though
            // data may already be partly filled.
            if (n <= 0) return false;
            p += n;
            size -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return true;
    }
    bool WriteAt(uint64_t offset, const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return true;
    }
    bool Size(uint64_t* size) override {
        // Moving the descriptor's position does no harm, since pread and pwrite don't use it.
        off_t end = lseek(fd_, 0, SEEK_END);
        if (end < 0) return false;
        *size = static_cast<uint64_t>(end);
        return true;
    }
    bool Lock(bool exclusive) override { return SetLock(exclusive ? F_WRLCK : F_RDLCK); }
    void Unlock() override { SetLock(F_UNLCK); }
    bool Flush() override { return fsync(fd_) == 0; }

private:
    bool SetLock(short type) {
        // The zeroing matters: open-file-description locks require l_pid to be 0.
        struct flock fl = {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(kLockOffset);
        fl.l_len = 1;
        while (fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
            if (errno != EINTR) return false;
        }
        return true;
    }
    int fd_;
};

}  // namespace

std::unique_ptr<LinkFile> OpenLinkFile(const std::string& path, bool create) {
    // A shared lock needs read access and an exclusive one write access, which O_RDWR covers.
    // O_CLOEXEC keeps the descriptor, and any lock held through it, out of programs started by
    // exec.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixLinkFile>(fd);
}

}  // namespace cvnlink
