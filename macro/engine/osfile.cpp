// Whole-file reads and replacing writes: C files for the transfers; the
// temporary file takes the target's place with std::filesystem::rename,
// which replaces a file that is there (MoveFileEx under Windows, rename(2)
// elsewhere).
#include "macro/engine/osfile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

bool put_in_place(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), ec);
    return !ec;
}

}  // namespace

bool MacReadFile(const std::string& path, size_t limit, std::vector<uint8_t>* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    out->clear();
    uint8_t buf[8192];
    bool ok = true;
    while (out->size() < limit) {
        size_t want = limit - out->size() < sizeof buf ? limit - out->size() : sizeof buf;
        size_t got = std::fread(buf, 1, want, f);
        out->insert(out->end(), buf, buf + got);
        if (got < want) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    return ok;
}

bool MacReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, size_t piece) {
    const std::string temp = path + ".~tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += piece) {
        size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
        ok = std::fwrite(bytes.data() + at, 1, n, f) == n;
    }
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = put_in_place(temp, path);
    if (!ok) std::remove(temp.c_str());
    return ok;
}
