// The converter's view of the file system: the few questions its path and
// drive routines ask. One implementation runs on Win32 (drive letters,
// GetDriveTypeA, GetDiskFreeSpaceExA; an unreadable drive is what the
// critical-error flag stood for), one on POSIX for the native tests (no
// drive letters, statvfs); tests may put a fake of their own in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace conv {

// Drive table bits.
enum : uint16_t { kDriveExists = 1, kDriveFixed = 2, kDriveRemote = 4 };
constexpr int kDrives = 26;

// Attribute bits of a directory entry, as the system sets them.
enum : uint16_t { kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrDirectory = 0x10 };

struct ConvDirEntry {
    std::string name;
    uint16_t attributes = 0;
};

class ConvFs {
public:
    virtual ~ConvFs() = default;
    // The separator the system writes into paths ('\\' or '/'); both are
    // read as separators everywhere.
    virtual char separator() const = 0;
    // The separator of the entries of PATH.
    virtual char listSeparator() const = 0;
    // Whether names are the same in either case (then paths are kept in
    // capitals, as typed paths always were).
    virtual bool ignoresCase() const = 0;

    virtual bool getEnv(const std::string& name, std::string& value) = 0;
    // The current directory as a full path; empty when it cannot be read.
    virtual std::string currentDir() = 0;
    virtual bool changeDir(const std::string& dir) = 0;
    // Whether a file or directory of that name is there.
    virtual bool exists(const std::string& path) = 0;
    // Its size in bytes; false when it is not there.
    virtual bool size(const std::string& path, uint64_t& bytes) = 0;
    virtual bool remove(const std::string& path) = 0;
    // Gives a file another name; false when it cannot or a file of that
    // name is there.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // The entries of a directory (dir ends in a separator), "." and ".."
    // included when the system lists them; false when it cannot be read.
    virtual bool list(const std::string& dir, std::vector<ConvDirEntry>& entries) = 0;

    // Drives 1 (A) to 26 (Z): 0 when the drive does not exist, else the
    // kDrive bits.
    virtual uint16_t driveKind(int drive) = 0;
    // The current drive, 1-26; 0 on a system without drive letters.
    virtual int currentDrive() = 0;
    // Makes the drive current and reads its current directory; false when
    // the drive cannot be read (no disk, not ready).
    virtual bool selectDrive(int drive) = 0;
    // Free and whole space of the file system that holds path (empty: the
    // current directory); false when it cannot be asked.
    virtual bool space(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes) = 0;
};

// The system's own: Win32 in the Windows tree, POSIX natively.
std::unique_ptr<ConvFs> ConvSystemFs();

}  // namespace conv
