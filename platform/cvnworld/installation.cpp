/*
 * Finds the program directory, the profile and the folders the profile names, and reads or
 * replaces the profile and the users file under a lock. Folder lookups read the profile anew, so a
 * change made by another program is seen at the next call. ChangeProfile and ChangeUsers both go
 * through UpdateSharedFile, which locks, reads, lets a callback edit the content and swaps in a
 * new file. SetModule has to run first if paths are to follow the library's own module.
 */
#include "platform/cvnworld/installation.h"

#include <bcrypt.h>

#include <cstring>

namespace world {

namespace {

// While this is null, GetModuleFileNameA answers with the path of the process's executable instead
// of the library's.
HMODULE g_module = nullptr;

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Stops at three characters so that a root keeps its backslash: "C:\DATA\" becomes "C:\DATA", but
// "C:\" stays as it is.
std::string StripSlash(std::string s) {
    while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

// An absolute path: relative ones are taken from base.
std::string Absolute(const std::string& path, const std::string& base) {
    if (path.empty()) return {};
    std::string p = path;
    bool absolute = (p.size() >= 2 && p[1] == ':') || (p.size() >= 2 && (p[0] == '\\' || p[0] == '/'));
    if (!absolute) p = base + "\\" + p;
    char full[MAX_PATH];
    // On a buffer that is too small the call returns the size it needs, so n >= MAX_PATH means
    // full was not filled in.
    DWORD n = GetFullPathNameA(p.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return {};
    return StripSlash(full);
}

// Holds an exclusive or shared lock on <path>.LCK for its lifetime.
class FileLock {
public:
    // The lock sits on a separate file because UpdateSharedFile replaces the data file by a
    // rename, and a lock on the data file would stay with the replaced one. Full sharing lets
    // other programs open the lock file too, so they wait in LockFileEx rather than fail here.
    FileLock(const std::string& path, bool exclusive) {
        std::string lockPath = path + ".LCK";
        h_ = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                         FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h_ == INVALID_HANDLE_VALUE) return;
        OVERLAPPED ov = {};
        // Without LOCKFILE_FAIL_IMMEDIATELY this waits until the lock is granted. The locked byte
        // may lie past the end of the file, so the lock file can stay empty.
        locked_ = LockFileEx(h_, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &ov) != 0;
    }
    ~FileLock() {
        if (h_ == INVALID_HANDLE_VALUE) return;
        if (locked_) {
            OVERLAPPED ov = {};
            UnlockFileEx(h_, 0, 1, 0, &ov);
        }
        CloseHandle(h_);
    }
    bool ok() const { return locked_; }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
    bool locked_ = false;
};

std::optional<std::vector<uint8_t>> ReadUnlocked(const std::string& path, bool* missing) {
    if (missing) *missing = false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // The error is fetched before any other call can change it. Only a file or folder that is
        // not there counts as missing; a sharing or access error does not.
        DWORD e = GetLastError();
        if (missing) *missing = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    LARGE_INTEGER size = {};
    std::optional<std::vector<uint8_t>> out;
    // The limit is 64 << 20 = 67108864 bytes, and a file of that size or more is refused. An empty
    // file gives an empty vector, while a short read gives nullopt with *missing still false.
    if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart < (64 << 20)) {
        std::vector<uint8_t> buf(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (buf.empty() || (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) &&
                            got == buf.size()))
            out = std::move(buf);
    }
    CloseHandle(h);
    return out;
}

}  // namespace

void SetModule(HMODULE module) { g_module = module; }

std::string ProgramDirectory() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return FolderOf(path);
}

std::string ProfilePath() {
    char env[MAX_PATH];
    // When the variable is longer than the buffer, n is the size needed, so an overlong value is
    // passed over like an unset one.
    DWORD n = GetEnvironmentVariableA("CVNWORLD_PROFILE", env, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return Absolute(env, ProgramDirectory());
    std::string dir = ProgramDirectory();
    return dir.empty() ? std::string() : dir + "\\CORVANE.INI";
}

std::optional<std::vector<uint8_t>> ReadSharedFile(const std::string& path, bool* missing) {
    if (missing) *missing = false;
    if (path.empty()) return std::nullopt;
    // Reading goes on even if the lock could not be had, for instance where the .LCK file cannot
    // be created; UpdateSharedFile gives up in that case.
    FileLock lock(path, false);
    return ReadUnlocked(path, missing);
}

bool UpdateSharedFile(const std::string& path,
                      const std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&, bool)>& change) {
    if (path.empty()) return false;
    // Held from the read to the rename, so two programs cannot both build on the same old bytes.
    // The change callback must not read or update the same path through these functions: it would
    // wait for the lock held here.
    FileLock lock(path, true);
    if (!lock.ok()) return false;
    bool missing = false;
    std::optional<std::vector<uint8_t>> old = ReadUnlocked(path, &missing);
    // The file exists but could not be read. Going on would hand change an empty content and
    // replace the real one.
    if (!old && !missing) return false;
    std::optional<std::vector<uint8_t>> next = change(old ? *old : std::vector<uint8_t>(), missing);
    if (!next) return false;
    // The new file lies in the same folder, so the move below stays on one volume and is a plain
    // rename.
    std::string tmp = path + ".NEW";
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = next->empty() ||
              (WriteFile(h, next->data(), static_cast<DWORD>(next->size()), &put, nullptr) && put == next->size());
    // The flush comes before the rename so that the data is on disk by the time the file takes its
    // final name.
    ok = FlushFileBuffers(h) && ok;
    CloseHandle(h);
    if (ok) ok = MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(tmp.c_str());
    return ok;
}

ProfileText ReadProfile() {
    auto bytes = ReadSharedFile(ProfilePath());
    // A missing and an unreadable profile look the same to the caller: both give an empty
    // ProfileText.
    if (!bytes) return ProfileText();
    return ProfileText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool ChangeProfile(const std::function<bool(ProfileText&)>& change) {
    return UpdateSharedFile(ProfilePath(), [&](const std::vector<uint8_t>& old, bool) -> std::optional<std::vector<uint8_t>> {
        ProfileText p(std::string_view(reinterpret_cast<const char*>(old.data()), old.size()));
        // Answering nullopt leaves the file untouched and makes ChangeProfile return false, so
        // false can mean abandoned as well as failed.
        if (!change(p)) return std::nullopt;
        std::string t = p.text();
        return std::vector<uint8_t>(t.begin(), t.end());
    });
}

std::string InstallationFolder(const char* key) {
    auto v = ReadProfile().get("Installation", key);
    if (!v || v->empty()) return {};
    // Relative folders count from the profile's folder, not the program's: "DATA" in
    // D:\SUITE\CORVANE.INI means D:\SUITE\DATA.
    return Absolute(*v, FolderOf(ProfilePath()));
}

std::string SharedDataFolder() { return InstallationFolder("SharedData"); }
std::string LocalDataFolder() { return InstallationFolder("LocalData"); }
std::string PostOfficeFolder() {
    std::string p = InstallationFolder("PostOffice");
    if (!p.empty()) return p;
    std::string shared = SharedDataFolder();
    return shared.empty() ? std::string() : shared + "\\POSTOFF";
}

std::string UsersPath() {
    std::string shared = SharedDataFolder();
    return shared.empty() ? std::string() : shared + "\\USERS.DAT";
}

std::optional<UserDb> ReadUsers() {
    std::string path = UsersPath();
    if (path.empty()) return std::nullopt;
    bool missing = false;
    auto bytes = ReadSharedFile(path, &missing);
    if (!bytes) {
        if (missing) return UserDb();
        return std::nullopt;
    }
    return UserDb::decode(bytes->data(), bytes->size());
}

bool ChangeUsers(const std::function<bool(UserDb&)>& change) {
    return UpdateSharedFile(UsersPath(), [&](const std::vector<uint8_t>& old, bool missing) -> std::optional<std::vector<uint8_t>> {
        // Only a missing file starts from an empty set, which lets the first change create it. A
        // file that exists but has no bytes still goes through decode.
        std::optional<UserDb> db = missing ? std::optional<UserDb>(UserDb()) : UserDb::decode(old.data(), old.size());
        if (!db) return std::nullopt;  // a damaged file is left for repair, never overwritten
        if (!change(*db)) return std::nullopt;
        return db->encode();
    });
}

bool RandomSalt(std::array<uint8_t, kSaltSize>* out) {
    return BCryptGenRandom(nullptr, out->data(), static_cast<ULONG>(out->size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool CopyOut(const std::string& text, char* out, int size) {
    if (out == nullptr || size <= 0) return false;
    // size includes the NUL, so a text of 7 characters needs a size of at least 8.
    if (text.size() + 1 > static_cast<size_t>(size)) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace world
