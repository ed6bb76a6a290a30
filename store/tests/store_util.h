// Helpers of the record, contact and keyword store tests.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "store/index.h"

namespace storetest {

// Every entry of one index in order: key bytes (as text, NUL included)
// and record address.
inline std::vector<std::pair<std::string, uint32_t>> entries(store::IdxHandle& h, int index) {
    std::vector<std::pair<std::string, uint32_t>> out;
    store::IdxKey k;
    for (store::Result r = store::IdxFirstKey(h, index, k); !r; r = store::IdxNextKey(h, index, k))
        out.emplace_back(std::string(reinterpret_cast<const char*>(k.bytes), static_cast<size_t>(k.length)), k.rec);
    return out;
}

inline std::string text_key(const std::string& s) { return s + '\0'; }

inline std::string int_key(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// Makes a file open read-only while it lives: under Windows another handle
// shares reading only; natively the file loses its write rights (which
// root ignores: then active() is false).
class ReadOnlyHold {
public:
    explicit ReadOnlyHold(const std::string& path) {
#ifdef _WIN32
        h_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        active_ = h_ != INVALID_HANDLE_VALUE;
#else
        namespace fs = std::filesystem;
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        active_ = geteuid() != 0;
#endif
    }
    ~ReadOnlyHold() {
#ifdef _WIN32
        if (active_) CloseHandle(h_);
#endif
    }
    ReadOnlyHold(const ReadOnlyHold&) = delete;
    ReadOnlyHold& operator=(const ReadOnlyHold&) = delete;
    bool active() const { return active_; }

private:
#ifdef _WIN32
    HANDLE h_;
#endif
    bool active_ = false;
};

}  // namespace storetest
