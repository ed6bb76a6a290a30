// Profile settings, the installation's folders and the docking status.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/cvnworld.h"
#include "platform/cvnworld/installation.h"

using namespace world;

namespace {

// With no folder known, the caller's buffer is still set to an empty string, so it holds no old
// content when FALSE is returned.
bool FolderOut(const std::string& folder, LPSTR out, int size) {
    if (folder.empty()) {
        if (out && size > 0) out[0] = 0;
        return false;
    }
    return CopyOut(folder, out, size);
}

// An empty result means there is no local data folder; the docking calls test for it before
// touching the file.
std::string DockFile() {
    std::string local = LocalDataFolder();
    return local.empty() ? std::string() : local + "\\WORLD.INI";
}

}  // namespace

extern "C" {

int WINAPI GETCVNPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size) {
    // From here on size - 1 is at least 0 and leaves room for the terminating zero.
    if (out == nullptr || size <= 0) return 0;
    std::string value;
    std::optional<std::string> got;
    if (section && key) got = ReadProfile().get(section, key);
    // A stored empty value counts as found and wins over the default. The default serves a missing
    // key and a null section or key.
    if (got) value = *got;
    else if (def) value = def;
    // A long value is cut to fit: with size 4, "Arial" becomes "Ari" and the result is 3, the
    // length without the zero.
    size_t n = value.size() < static_cast<size_t>(size - 1) ? value.size() : static_cast<size_t>(size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

int32_t WINAPI GETCVNPROFILEINT(LPCSTR section, LPCSTR key, int32_t def) {
    if (section == nullptr || key == nullptr) return def;
    auto got = ReadProfile().get(section, key);
    if (!got) return def;
    // Text that is no 32-bit number, such as "12x", gives the default just like a missing key.
    return parse_profile_int(*got).value_or(def);
}

BOOL WINAPI WRITECVNPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value) {
    // Every write goes to disk at once, so the flush call has nothing left.
    if (section == nullptr && key == nullptr && value == nullptr) return TRUE;
    if (section == nullptr || key == nullptr) return FALSE;
    return ChangeProfile([&](ProfileText& p) {
        // A null value deletes the key, while an empty string stores "key=". Removing a key that
        // is not there yields false from remove.
        if (value == nullptr) return p.remove(section, key);
        return p.set(section, key, value);
    });
}

BOOL WINAPI WRITECVNPROFILEINT(LPCSTR section, LPCSTR key, int32_t value) {
    return WRITECVNPROFILESTRING(section, key, std::to_string(value).c_str());
}

BOOL WINAPI GETCVNPROGRAMPATH(LPSTR out, int size) { return FolderOut(ProgramDirectory(), out, size); }
BOOL WINAPI GETCVNLOCALDATAPATH(LPSTR out, int size) { return FolderOut(LocalDataFolder(), out, size); }
BOOL WINAPI GETCVNSHAREDDATAPATH(LPSTR out, int size) { return FolderOut(SharedDataFolder(), out, size); }
BOOL WINAPI GETCVNPOSTOFFICEPATH(LPSTR out, int size) { return FolderOut(PostOfficeFolder(), out, size); }

BOOL WINAPI GETCVNLOCALGROUPPATH(LPSTR out, int size) {
    std::string f = InstallationFolder("LocalGroup");
    // Without a configured folder the group folder is GROUP below the local data folder. If that
    // is unknown too, f stays empty and FolderOut reports failure.
    if (f.empty() && !LocalDataFolder().empty()) f = LocalDataFolder() + "\\GROUP";
    return FolderOut(f, out, size);
}

BOOL WINAPI GETCVNSHAREDGROUPPATH(LPSTR out, int size) {
    std::string f = InstallationFolder("SharedGroup");
    if (f.empty() && !SharedDataFolder().empty()) f = SharedDataFolder() + "\\GROUP";
    return FolderOut(f, out, size);
}

// Yields 1, -1 or 0. A missing folder, file or key, a text that is no number and a number such as
// 5 all end as 0.
int WINAPI CVNDOCKSTATUS(void) {
    std::string path = DockFile();
    if (path.empty()) return 0;
    auto bytes = ReadSharedFile(path);
    if (!bytes) return 0;
    ProfileText p(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    auto v = p.get("Docking", "iStatus");
    int32_t s = v ? parse_profile_int(*v).value_or(0) : 0;
    return s == 1 || s == -1 ? s : 0;
}

BOOL WINAPI SETCVNDOCKSTATUS(int status) {
    // Accepts just the values that CVNDOCKSTATUS can return, so what is written reads back the
    // same.
    if (status != 1 && status != -1 && status != 0) return FALSE;
    std::string path = DockFile();
    if (path.empty()) return FALSE;
    return UpdateSharedFile(path, [&](const std::vector<uint8_t>& old, bool) -> std::optional<std::vector<uint8_t>> {
        // Edits the old content rather than writing a new file, so the other lines of WORLD.INI
        // survive. The bytes handed back are the complete new text.
        ProfileText p(std::string_view(reinterpret_cast<const char*>(old.data()), old.size()));
        if (!p.set("Docking", "iStatus", std::to_string(status))) return std::nullopt;
        std::string t = p.text();
        return std::vector<uint8_t>(t.begin(), t.end());
    });
}

}  // extern "C"
