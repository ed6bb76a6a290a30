/*
 * Reads a picture file whole into memory, passes the bytes to a reader and copies its DIB into a
 * moveable global block. Each failing step gives an empty vector, which ReadDibFile turns into a
 * null handle. A block it returns is unlocked and belongs to the caller.
 */
#include "platform/zwpg/dll/filter.h"

#include <cstring>

namespace zwpg {

namespace {

constexpr LONGLONG kFileMax = 64ll << 20;

std::vector<uint8_t> ReadWhole(LPCSTR path) {
    std::vector<uint8_t> out;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER n;
    if (GetFileSizeEx(f, &n) && n.QuadPart > 0 && n.QuadPart <= kFileMax) {
        out.resize(static_cast<size_t>(n.QuadPart));
        DWORD got = 0;
        // A short read counts as a failure, so a reader sees the whole file or is not called.
        if (!ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) || got != out.size()) out.clear();
    }
    CloseHandle(f);
    return out;
}

}  // namespace

std::vector<uint8_t> ReadFileWith(LPCSTR path, DibReader read) {
    if (!path) return {};
    std::vector<uint8_t> file = ReadWhole(path);
    if (file.empty()) return {};
    return read(file.data(), file.size());
}

HANDLE ReadDibFile(LPCSTR path, DibReader read) {
    std::vector<uint8_t> dib = ReadFileWith(path, read);
    if (dib.empty()) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, dib.data(), dib.size());
    GlobalUnlock(block);
    return block;
}

}  // namespace zwpg
