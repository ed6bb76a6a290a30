// Helpers of the store tests: a scratch folder, whole-file reads and
// writes, and an environment whose lock waits are counted, not slept.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "store/env.h"
#include "store/index.h"
#include "store/result.h"

namespace storetest {

class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("storetest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The scrambler written out once more, to check stored bytes against.
inline void reference_scramble(uint8_t* b, size_t n, const uint8_t* key, size_t klen) {
    uint8_t c = 0;
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(b[i] ^ key[i % (klen + 1)] ^ c);
        c = b[i];
    }
}

// What an open or create hands out, null when it failed:
//     auto h = made<IdxHandle>(IdxCreate, env, path, "");
template <class T, class... P, class... A>
std::unique_ptr<T> made(store::Result (*make)(P...), A&&... args) {
    std::unique_ptr<T> out;
    (void)make(std::forward<A>(args)..., out);
    return out;
}

// The number IdxAddIndex gives the new index, -1 when it failed.
inline int add_index(store::IdxHandle& h, int key_type) {
    int n = -1;
    return store::IdxAddIndex(h, key_type, n) ? -1 : n;
}

struct TestEnv : store::StoreEnv {
    std::atomic<int> waits{0};
    uint32_t now = 0x12345678;
    TestEnv() {
        lock_wait = [this] { ++waits; };
        clock = [this] { return now; };
    }
};

}  // namespace storetest
