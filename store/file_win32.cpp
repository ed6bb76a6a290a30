// Store files under Windows: CreateFileA with read, write and delete
// sharing, positioned ReadFile/WriteFile, LockFileEx byte ranges (which
// conflict between two handles of one process as between processes).
#ifdef _WIN32

#include <windows.h>

#include "store/file.h"

namespace store::os {

namespace {
// Maps the os calls of store/file.h onto Win32 handles, which are stored as the integer Handle and
// cast back for each call. Offsets travel in an OVERLAPPED built for the single call, and because
// files are opened without FILE_FLAG_OVERLAPPED a transfer is complete when its call returns.
// Failures come back as kNoFile, -1 or false.
HANDLE to_win(Handle h) { return reinterpret_cast<HANDLE>(h); }
OVERLAPPED at(uint64_t off) {
    // The 64-bit offset is split in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    // The other members must stay zero, hEvent among them.
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(off);
    ov.OffsetHigh = static_cast<DWORD>(off >> 32);
    return ov;
}
}  // namespace

Handle open(const std::string& path, int access, bool create) {
    DWORD want = GENERIC_READ | (access ? GENERIC_WRITE : 0);
    HANDLE h = CreateFileA(path.c_str(), want, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kNoFile;
    return reinterpret_cast<Handle>(h);
}

void close(Handle h) { CloseHandle(to_win(h)); }

bool read_at(Handle h, uint64_t off, void* buf, size_t n, size_t* got) {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        // ReadFile counts in a DWORD while n may be larger, so 0x18000000 bytes go as 0x10000000
        // and then 0x08000000.
        DWORD chunk = static_cast<DWORD>(n - done > 0x10000000 ? 0x10000000 : n - done);
        OVERLAPPED ov = at(off + done);
        DWORD r = 0;
        if (!ReadFile(to_win(h), p + done, chunk, &r, &ov)) {
            // With an offset given, a read starting at or past the end fails with this code
            // instead of delivering 0 bytes. It counts as a normal end: the result is true and
            // *got is short.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            *got = done;
            return false;
        }
        if (r == 0) break;
        done += r;
    }
    *got = done;
    return true;
}

bool write_at(Handle h, uint64_t off, const void* buf, size_t n) {
    size_t done = 0;
    auto* p = static_cast<const uint8_t*>(buf);
    while (done < n) {
        DWORD chunk = static_cast<DWORD>(n - done > 0x10000000 ? 0x10000000 : n - done);
        OVERLAPPED ov = at(off + done);
        DWORD w = 0;
        // Zero bytes written counts as failure, since the loop would otherwise never advance.
        if (!WriteFile(to_win(h), p + done, chunk, &w, &ov) || w == 0) return false;
        done += w;
    }
    return true;
}

int64_t size(Handle h) {
    LARGE_INTEGER li;
    if (!GetFileSizeEx(to_win(h), &li)) return -1;
    return li.QuadPart;
}

bool try_lock(Handle h, uint64_t off, uint64_t len, bool /*writable*/) {
    OVERLAPPED ov = at(off);
    // An exclusive lock needs only read or write access on the handle, so the writable flag makes
    // no difference here.
    return LockFileEx(to_win(h), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      static_cast<DWORD>(len), static_cast<DWORD>(len >> 32), &ov) != 0;
}

bool unlock(Handle h, uint64_t off, uint64_t len) {
    OVERLAPPED ov = at(off);
    // The range must be exactly one that was locked; Windows does not release part of a locked
    // range.
    return UnlockFileEx(to_win(h), 0, static_cast<DWORD>(len), static_cast<DWORD>(len >> 32), &ov) != 0;
}

bool lockable(Handle h, uint64_t off, uint64_t len, bool writable) {
    // The range is tested by locking it and letting go at once, so the answer holds for that
    // moment only.
    if (!try_lock(h, off, len, writable)) return false;
    unlock(h, off, len);
    return true;
}

bool truncate(Handle h, uint64_t size) {
    // Sets the length directly, without moving the handle's file pointer as SetEndOfFile would
    // require.
    FILE_END_OF_FILE_INFO eof{};
    eof.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(to_win(h), FileEndOfFileInfo, &eof, sizeof eof) != 0;
}

bool sync(Handle h) { return FlushFileBuffers(to_win(h)) != 0; }

bool remove_file(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

}  // namespace store::os

#endif  // _WIN32
