// The converter's file system on POSIX (the native tree): no drive
// letters, the space of the file system that holds a path from statvfs.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "dbconvert/fs.h"

namespace conv {

namespace {

class PosixFs final : public ConvFs {
public:
    char separator() const override { return '/'; }
    char listSeparator() const override { return ':'; }
    bool ignoresCase() const override { return false; }

    bool getEnv(const std::string& name, std::string& value) override {
        const char* v = std::getenv(name.c_str());
        if (!v) return false;
        value = v;
        return true;
    }
    std::string currentDir() override {
        char* d = getcwd(nullptr, 0);
        if (!d) return {};
        std::string out = d;
        std::free(d);
        return out;
    }
    bool changeDir(const std::string& dir) override { return chdir(dir.c_str()) == 0; }
    // A link counts as there even when what it names is not: a name that
    // is taken is never written through.
    bool exists(const std::string& path) override {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    bool size(const std::string& path, uint64_t& bytes) override {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return false;
        bytes = static_cast<uint64_t>(st.st_size);
        return true;
    }
    bool remove(const std::string& path) override { return std::remove(path.c_str()) == 0; }
    bool rename(const std::string& from, const std::string& to) override {
        // link(2) refuses a name that is taken, as the converter wants.
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        return ::unlink(from.c_str()) == 0;
    }

    // Names that begin with a point are the hidden ones here.
    bool list(const std::string& dir, std::vector<ConvDirEntry>& entries) override {
        DIR* d = opendir(dir.empty() ? "." : dir.c_str());
        if (!d) return false;
        entries.clear();
        while (const dirent* e = readdir(d)) {
            ConvDirEntry entry{e->d_name, 0};
            struct stat st;
            if (stat((dir + entry.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) entry.attributes |= kAttrDirectory;
            if (entry.name[0] == '.' && entry.name != "." && entry.name != "..") entry.attributes |= kAttrHidden;
            entries.push_back(entry);
        }
        closedir(d);
        return true;
    }

    uint16_t driveKind(int) override { return 0; }
    int currentDrive() override { return 0; }
    bool selectDrive(int) override { return false; }
    bool space(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) override {
        struct statvfs s;
        if (statvfs(path.empty() ? "." : path.c_str(), &s) != 0) return false;
        freeBytes = static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
        totalBytes = static_cast<uint64_t>(s.f_blocks) * s.f_frsize;
        return true;
    }
};

}  // namespace

std::unique_ptr<ConvFs> ConvSystemFs() { return std::make_unique<PosixFs>(); }

}  // namespace conv
