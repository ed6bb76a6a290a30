// The installation as the world library sees it: the program directory, the
// profile file and the folders it names, and the two shared files (profile
// and users) read and changed under a lock so that every program of the
// installation sees the others' changes.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cvnworld/profile.h"
#include "platform/cvnworld/usersfile.h"

namespace world {

void SetModule(HMODULE module);  // from DllMain

std::string ProgramDirectory();
std::string ProfilePath();

// The whole file; nullopt when it does not exist or cannot be read
// (*missing tells which).
std::optional<std::vector<uint8_t>> ReadSharedFile(const std::string& path, bool* missing = nullptr);
// Read-modify-write under an exclusive lock: change gets the current bytes
// (empty when the file is missing) and answers the new bytes, or nullopt to
// leave the file as it is. The new file replaces the old one at once.
bool UpdateSharedFile(const std::string& path,
                      const std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&, bool missing)>& change);

// Profile file.
ProfileText ReadProfile();
bool ChangeProfile(const std::function<bool(ProfileText&)>& change);

// A folder of [Installation] (made absolute, no trailing backslash), or ""
// when it is not set.
std::string InstallationFolder(const char* key);
std::string SharedDataFolder();
std::string LocalDataFolder();
std::string PostOfficeFolder();

// Users file <SharedData>\USERS.DAT.
std::string UsersPath();
// The users of the installation; an empty set when the file is missing.
// nullopt when the file is damaged or there is no shared folder.
std::optional<UserDb> ReadUsers();
// Read-modify-write of the users file; change answers false to abandon.
bool ChangeUsers(const std::function<bool(UserDb&)>& change);

// 16 random bytes for a salt.
bool RandomSalt(std::array<uint8_t, kSaltSize>* out);

// Copies text into out (size bytes with NUL); false (and out "") when it
// does not fit.
bool CopyOut(const std::string& text, char* out, int size);

}  // namespace world
