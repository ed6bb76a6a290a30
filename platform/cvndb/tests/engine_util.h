// Helpers of the engine tests: a scratch folder, whole-file reads, images.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/cvndb.h"

namespace enginetest {

// Gives each engine test a temporary folder of its own and the means to look at or damage the
// database files in it. Tests build file names through the folder object, whose destructor removes
// everything, so handles are best closed before it goes out of scope. Whole-file reads and writes
// bypass the engine, and the record images start out cleared.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("cvndbtest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The error_code overload reports a failed removal instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> read_all(const std::string& path) {
    // A file that cannot be opened yields an empty vector, so callers check the size.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool contains(const std::vector<uint8_t>& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// Images are large; tests keep them on the heap.
struct Images {
    cvndb::RecordImage rec;
    cvndb::RecordImage other;
    Images() {
        CLEAR_RECORDBUFFER(&rec);
        CLEAR_RECORDBUFFER(&other);
    }
};

inline std::string slot(const cvndb::RecordImage& r, int s) {
    // Stops at kSlotSize, so a slot without a NUL is not read past its end.
    return std::string(r.slot[s], strnlen(r.slot[s], cvndb::kSlotSize));
}

}  // namespace enginetest
