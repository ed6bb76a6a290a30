// The converter's file system on Win32: drive letters through
// GetDriveTypeA, free space through GetDiskFreeSpaceExA. Critical errors
// (a drive without a disk) never bring up the system's box: the call
// fails, and the converter asks the user itself.
#include <windows.h>

#include "dbconvert/fs.h"

namespace conv {

namespace {

// Answers the converter's questions about files and drives with direct Win32 calls, handing a
// failure back as a plain result such as false, 0 or an empty string. Methods that hold a
// QuietErrors object keep the system's box away until they return. Drive numbers become roots (3
// gives C:\) without a range check, so driveKind and selectDrive test for 1 to 26 first. No state
// is kept here, but changeDir and selectDrive move the current directory of the process, which
// currentDir, currentDrive and space with an empty path then go by.
std::string root_of(int drive) { return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\"; }

// Keeps the system's critical-error box away for one call.
class QuietErrors {
public:
    // The mode belongs to the whole process, and SetErrorMode returns the one it replaces; that
    // value is kept so that the destructor can put it back.
    QuietErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietErrors() { SetErrorMode(old_); }
    // A copy would put the old mode back a second time, at the end of its own life.
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    UINT old_;
};

class WinFs final : public ConvFs {
public:
    char separator() const override { return '\\'; }
    char listSeparator() const override { return ';'; }
    bool ignoresCase() const override { return true; }

    bool getEnv(const std::string& name, std::string& value) override {
        // Asked without a buffer, the call counts the final NUL; the second call, which fills the
        // buffer, does not. For a value of 5 characters n is 6 and then 5, so the resize cuts the
        // NUL off.
        DWORD n = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
        if (n == 0) return false;
        std::string v(n, '\0');
        n = GetEnvironmentVariableA(name.c_str(), v.data(), n);
        v.resize(n);
        value = v;
        return true;
    }
    std::string currentDir() override {
        QuietErrors quiet;
        DWORD n = GetCurrentDirectoryA(0, nullptr);
        if (n == 0) return {};
        std::string d(n, '\0');
        n = GetCurrentDirectoryA(n, d.data());
        d.resize(n);
        return d;
    }
    bool changeDir(const std::string& dir) override {
        QuietErrors quiet;
        return SetCurrentDirectoryA(dir.c_str()) != 0;
    }
    bool exists(const std::string& path) override {
        QuietErrors quiet;
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    bool size(const std::string& path, uint64_t& bytes) override {
        QuietErrors quiet;
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return false;
        // The high half must be 64 bits wide before the shift, or it would be lost: high 1 and low
        // 5 make 4,294,967,301.
        bytes = (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
        return true;
    }
    bool remove(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }
    bool rename(const std::string& from, const std::string& to) override {
        // Without the flag for replacing, the move fails when the new name is taken, as the
        // interface demands. Write-through holds the return back until the move is on the disk.
        return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }
    bool list(const std::string& dir, std::vector<ConvDirEntry>& entries) override {
        QuietErrors quiet;
        WIN32_FIND_DATAA found;
        entries.clear();
        HANDLE h = FindFirstFileA((dir + "*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty directory
        do {
            const DWORD a = found.dwFileAttributes;
            uint16_t attributes = 0;
            if (a & FILE_ATTRIBUTE_HIDDEN) attributes |= kAttrHidden;
            if (a & FILE_ATTRIBUTE_SYSTEM) attributes |= kAttrSystem;
            if (a & FILE_ATTRIBUTE_DIRECTORY) attributes |= kAttrDirectory;
            entries.push_back({found.cFileName, attributes});
        } while (FindNextFileA(h, &found));
        FindClose(h);
        return true;
    }

    uint16_t driveKind(int drive) override {
        if (drive < 1 || drive > kDrives) return 0;
        switch (GetDriveTypeA(root_of(drive).c_str())) {
        case DRIVE_REMOVABLE:
        case DRIVE_CDROM: return kDriveExists;
        case DRIVE_FIXED:
        case DRIVE_RAMDISK: return kDriveExists | kDriveFixed;
        // A network drive carries the fixed bit as well, so tests for a removable drive leave it
        // out.
        case DRIVE_REMOTE: return kDriveExists | kDriveFixed | kDriveRemote;
        default: return 0;
        }
    }
    int currentDrive() override {
        const std::string d = currentDir();
        if (d.size() < 2 || d[1] != ':') return 0;
        // Clearing bit 0x20 turns a small letter into its capital: 'c' (0x63) becomes 'C' (0x43),
        // drive 3. A network path such as \\HOST\DIR has no colon in second place and has already
        // given 0.
        const char c = static_cast<char>(d[0] & ~0x20);
        return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
    }
    bool selectDrive(int drive) override {
        if (drive < 1 || drive > kDrives) return false;
        QuietErrors quiet;
        // The letter and colon alone lead to the directory last current on that drive; with the
        // backslash the call would go to its root instead.
        const std::string letter = root_of(drive).substr(0, 2);
        char dir[MAX_PATH];
        // The steps run in order and stop at the first failure. The free space is asked for only
        // to see whether the drive answers, so its figures are not taken.
        return SetCurrentDirectoryA(letter.c_str()) && GetCurrentDirectoryA(sizeof dir, dir) != 0 &&
               GetDiskFreeSpaceExA(root_of(drive).c_str(), nullptr, nullptr, nullptr);
    }
    bool space(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) override {
        QuietErrors quiet;
        ULARGE_INTEGER avail, total;
        // A null pointer stands for the current directory. The first figure is what the calling
        // user may still use, which a quota can make smaller than the free space of the volume.
        if (!GetDiskFreeSpaceExA(path.empty() ? nullptr : path.c_str(), &avail, &total, nullptr)) return false;
        freeBytes = avail.QuadPart;
        totalBytes = total.QuadPart;
        return true;
    }
};

}  // namespace

std::unique_ptr<ConvFs> ConvSystemFs() { return std::make_unique<WinFs>(); }

}  // namespace conv
