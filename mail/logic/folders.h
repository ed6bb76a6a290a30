// Folder rules without windows: the stored form of a folder password, the
// three attempts of the password check, and the folder file name of the
// 183-byte folder record (MailFolderLayout of platform/cvnmail.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zmail {

// Passwords are at most 16 characters, stored lower-cased and scrambled
// with the store's key (store/scramble.h: obfuscation, not encryption).
inline constexpr size_t kFolderPasswordMax = 16;
// The file name field holds 80 characters and its NUL.
inline constexpr size_t kFolderFileNameMax = 80;

// Writes the stored form of `password` into the record's password length
// and bytes; false (the record unchanged) for a password over 16.
bool FolderSetPassword(uint8_t* record, std::string_view password, std::string_view key);
// Whether a typed password matches the record's (letters in any case).
bool FolderPasswordMatches(const uint8_t* record, std::string_view typed, std::string_view key);

// FolderBuildRecord: a zeroed record with the private flag, the file name
// (the chosen path without its extension), the description (cut to 63) and
// the password. A file name too long for its field, or a password over 16,
// is refused (false) and never cut.
bool FolderBuildRecord(uint8_t* record, bool isPrivate, const std::string& path, const std::string& description,
                       std::string_view password, std::string_view key);

// A folder path without its extension: only a dot after the last path
// separator starts one, so dotted directories keep their names.
std::string FolderNameWithoutExtension(const std::string& path);

// The password check of a private folder: `ask` shows the password dialog
// and answers 1 OK (with the typed text), 2 Cancel, anything else a failed
// dialog; `open` tries a typed password and answers 1 opened, 0 wrong, or
// an error that ends the attempts. Results: 1 opened, 0 cancelled, 2 the
// dialog failed, 29 three wrong passwords, else `open`'s error.
using PasswordAsk = std::function<int(std::string* typed)>;
using PasswordOpen = std::function<int(const std::string& typed)>;
int FolderPasswordAttempts(const PasswordAsk& ask, const PasswordOpen& open);

}  // namespace zmail
