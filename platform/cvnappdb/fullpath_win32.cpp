// Full paths in the Windows tree.
#ifdef _WIN32
#include <windows.h>

#include "platform/cvnappdb/fullpath.h"

namespace cvnappdb {

// Lets Windows resolve a name against the current directory, and moves files over existing ones.
std::string FullPath(const std::string& name) {
    if (name.empty()) return {};
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    // When full is too small, n is the size needed.
    if (n == 0 || n >= sizeof full) return {};
    return full;
}

bool MoveOver(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace cvnappdb
#endif
