// Full paths natively.
#ifndef _WIN32
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/cvnappdb/fullpath.h"

namespace cvnappdb {

// Makes a name absolute by putting the current directory in front, leaving dots and links
// unresolved, and moves files with rename().
std::string FullPath(const std::string& name) {
    if (name.empty()) return {};
    if (name[0] == '/') return name;
    char dir[PATH_MAX];
    if (!getcwd(dir, sizeof dir)) return {};
    std::string full = dir;
    // In the root directory dir already ends in a slash.
    if (full.back() != '/') full += '/';
    return full + name;
}

bool MoveOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

}  // namespace cvnappdb
#endif
