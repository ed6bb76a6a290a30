// The link store's file on Windows: CreateFile shared for reading and
// writing, LockFileEx on one byte for the store's lock.
#include <windows.h>

#include "platform/cvnlink/linkstore.h"

namespace cvnlink {
namespace {

// Carries out the link store's file operations on one handle that the object owns and closes.
// Transfers and lock calls take their position from an OVERLAPPED built by At, but the handle is
// opened for synchronous use, so they return only when done. Transfers loop until the whole range
// is moved.
class Win32LinkFile final : public LinkFile {
public:
    explicit Win32LinkFile(HANDLE h) : h_(h) {}
    ~Win32LinkFile() override { CloseHandle(h_); }

    bool ReadAt(uint64_t offset, void* data, size_t size) override {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            OVERLAPPED ov = At(offset);
            // ReadFile counts in a DWORD while size_t can be wider, so big ranges go in pieces of
            // at most 0x10000000 bytes.
            DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
            DWORD got = 0;
            if (!ReadFile(h_, p, chunk, &got, &ov) || got == 0) return false;
            p += got;
            size -= got;
            offset += got;
        }
        return true;
    }
    bool WriteAt(uint64_t offset, const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            OVERLAPPED ov = At(offset);
            DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
            DWORD put = 0;
            if (!WriteFile(h_, p, chunk, &put, &ov) || put == 0) return false;
            p += put;
            size -= put;
            offset += put;
        }
        return true;
    }
    bool Size(uint64_t* size) override {
        LARGE_INTEGER li;
        if (!GetFileSizeEx(h_, &li)) return false;
        *size = static_cast<uint64_t>(li.QuadPart);
        return true;
    }
    bool Lock(bool exclusive) override {
        OVERLAPPED ov = At(kLockOffset);
        // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the byte is free.
        return LockFileEx(h_, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &ov) != 0;
    }
    void Unlock() override {
        OVERLAPPED ov = At(kLockOffset);
        // The range has to be the same one that Lock took.
        UnlockFileEx(h_, 0, 1, 0, &ov);
    }
    bool Flush() override { return FlushFileBuffers(h_) != 0; }

private:
    static OVERLAPPED At(uint64_t offset) {
        OVERLAPPED ov = {};
        // The cast keeps the low 32 bits: offset 0x123456789 gives Offset 0x23456789 and
        // OffsetHigh 1.
        ov.Offset = static_cast<DWORD>(offset);
        ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return ov;
    }
    HANDLE h_;
};

}  // namespace

std::unique_ptr<LinkFile> OpenLinkFile(const std::string& path, bool create) {
    // OPEN_ALWAYS keeps the contents of an existing file, so LinkStore::Create can check them.
    // Without FILE_SHARE_DELETE the file can't be deleted or renamed while a program has it open.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32LinkFile>(h);
}

}  // namespace cvnlink
