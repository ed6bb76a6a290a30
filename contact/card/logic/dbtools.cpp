#include "contact/card/logic/dbtools.h"

#include <algorithm>

#include "contact/card/logic/cardtexts.h"
#include "platform/cvnfile_paths.h"

namespace contact {

namespace {

constexpr size_t kPathChars = 80;

std::string InFolder(std::string_view folder, std::string_view file) {
    if (folder.empty()) return {};
    std::string path(folder);
    if (path.back() != '\\' && path.back() != '/' && path.back() != ':') path.push_back('\\');
    return path + std::string(file);
}

}  // namespace

bool PrimaryNeedsFix(const std::vector<uint16_t>& markers) {
    if (markers.empty()) return false;
    if (markers[0] != 0) return true;
    return std::any_of(markers.begin() + 1, markers.end(), [](uint16_t m) { return m == 0; });
}

std::vector<std::string> LocateCandidates(std::string_view name, std::string_view defaultDatabase,
                                          std::string_view databaseFolder) {
    std::vector<std::string> out;
    if (name.empty()) return out;
    const std::string_view file = name.substr(cvnfile::LastPartStart(name));
    auto add = [&](std::string path) {
        if (path.empty() || path.size() > kPathChars) return;
        for (const std::string& c : out)
            if (SameNameNoCase(c, path)) return;
        out.push_back(std::move(path));
    };
    add(std::string(name));
    add(InFolder(cvnfile::FolderOf(defaultDatabase), file));
    add(InFolder(databaseFolder, file));
    return out;
}

}  // namespace contact
