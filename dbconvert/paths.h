// Paths, drives and program search of the converter, over its file system
// layer (dbconvert/fs.h). Paths are read with "\" or "/" as separators and
// written with the system's; a directory keeps a final separator. A path
// may be as long as kPathMax; a routine whose result would be longer
// refuses (answers false and leaves its output as it was), it never cuts.
#pragma once

#include <cstdint>
#include <string>

#include "dbconvert/conv.h"

namespace conv {

bool PathIsSeparator(char ch);
// Turns a-z into capitals where the file system ignores case.
void PathCapitals(const Conv& c, std::string& text);

// A path taken apart: drive ("C:" or empty), directory part (up to and
// with the last separator) and name (the rest).
struct PathParts {
    std::string drive, dir, name;
};
PathParts PathSplit(const std::string& path);
// The drive number (1 = A) of a path that starts with a letter and ":",
// else 0.
int PathDrive(const std::string& path);

// Looks for fileName in the current directory, the directory of ownPath,
// then each directory of PATH; the first that holds it goes to result
// with a final separator. False when none does or the current directory
// cannot be read.
bool PathSearchProgram(Conv& c, const std::string& ownPath, const std::string& fileName, std::string& result);

// Expands "%NAME" variables and the first "+" (the program directory) and
// turns a-z into capitals, in place.
bool PathExpand(Conv& c, std::string& text);
// The same, then a final separator.
bool PathExpandDir(Conv& c, std::string& text);
// A non-empty text that does not end in a separator gets one.
void PathAddBackslash(const Conv& c, std::string& text);
// A path as the screens show it: "." parts and each "NAME" part followed
// by ".." taken out (a ".." at the start stays), the separators the path
// had; when longer than width, "..." and its last width - 3 characters,
// so that the folder and the name stay in sight.
std::string PathForDisplay(const std::string& path, size_t width);
// The file part of the path without its extension.
std::string PathBaseName(const std::string& path);

bool FileExists(Conv& c, const std::string& path);
// Its size in bytes, 0 when it cannot be found.
uint64_t FileSize(Conv& c, const std::string& path);

void DriveTableRefresh(Conv& c);
// Drive 1 = A, ... (0 the current drive): the free bytes, or with percent
// the free part in percent; 0 when it cannot be asked.
uint64_t DriveFreeSpace(Conv& c, int drive, bool percent);
// The same for the file system that holds path.
uint64_t PathFreeSpace(Conv& c, const std::string& path, bool percent);
// Makes the drive current; when it cannot be read, asks "Error accessing
// drive ?:" with Abort and Retry. True when it could be read.
bool DriveSelectChecked(Conv& c, int drive);
bool PathChangeDir(Conv& c, const std::string& path);

// Rewrites text as a full directory path: drive (the current one when
// none), directory part, the name without extension as one more
// directory, a final separator, in capitals.
bool PathMakeFull(Conv& c, std::string& text);
// The name's drive and directory taken from base where missing; false
// with an empty result when the name has no file part.
bool PathCombine(const std::string& base, const std::string& name, std::string& result);
bool DriveIsFixed(const Conv& c, int index);      // index 0 = A
bool DriveIsRemovable(const Conv& c, int index);  // there and not fixed
bool PathIsOnFixedDrive(Conv& c, const std::string& path);
bool PathIsOnRemovableDrive(Conv& c, const std::string& path);

}  // namespace conv
