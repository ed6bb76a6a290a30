/*
 * Opens, cuts, flushes and locks one file of the mail store. Reads and writes go through the
 * shared StoreFile, while cutting and flushing name the file again by its path. Writers of
 * different processes take turns by locking one byte beyond the data.
 */
#include "platform/cvnmail/diskfile.h"

#include <chrono>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mail {

namespace {

constexpr uint64_t kLockByte = 0x7FFFFFF0ull;  // above LogFile::kMaxEnd

#ifdef _WIN32
HANDLE OpenForWrite(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

bool DiskFile::open(const std::string& path, bool create) {
    if (create) {
        // Append mode creates a missing file and never cuts an existing one.
        if (std::FILE* f = std::fopen(path.c_str(), "ab")) std::fclose(f);
    }
    // A file that could be opened for reading only counts as a failure, in agreement with
    // is_open().
    return f_.open_shared(path, store::kOpenReadWrite, false) && !f_.read_only();
}

bool DiskFile::truncate(uint64_t size) {
#ifdef _WIN32
    HANDLE h = OpenForWrite(f_.path());
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the file pointer, so the pointer must be moved first.
    bool ok = SetFilePointerEx(h, li, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    return ok;
#else
    return ::truncate(f_.path().c_str(), static_cast<off_t>(size)) == 0;
#endif
}

bool DiskFile::sync() {
    // With syncing off this reports success, so a caller need not know the setting.
    if (!sync_) return true;
#ifdef _WIN32
    HANDLE h = OpenForWrite(f_.path());
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = FlushFileBuffers(h) != 0;
    CloseHandle(h);
    return ok;
#else
    int fd = ::open(f_.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

// Tries at least once, even with ms 0. The first 49 failures only yield, for a short wait; later
// ones sleep a millisecond each so that a long wait does not burn the processor.
bool DiskFile::lock(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int spins = 0;
    while (!f_.try_lock(kLockByte, 1)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        if (++spins < 50) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    locked_ = true;
    return true;
}

void DiskFile::unlock() {
    // The flag makes a call without a held lock, or a second call, do nothing.
    if (locked_) f_.unlock(kLockByte, 1);
    locked_ = false;
}

bool RemoveFile(const std::string& path) { return store::os::remove_file(path); }

bool FileExists(const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

}  // namespace mail
