/*
 * Builds folder records and checks passwords against them. StoredForm gives both the setter and
 * the matcher the same lower-cased, scrambled bytes, so passwords are compared in stored form and
 * the record's bytes are not unscrambled here. FolderBuildRecord refuses bad input before it
 * clears the record. FolderPasswordAttempts works through its two callbacks and touches no record
 * itself.
 */
#include "mail/logic/folders.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/cvnmail.h"
#include "store/scramble.h"

namespace zmail {

namespace {

using Rec = MailFolderLayout;
constexpr int kAttempts = 3;
constexpr size_t kDescriptionMax = Rec::Description::width - 1;

struct Stored {
    uint16_t length = 0;
    uint8_t bytes[Rec::Password::width] = {};
};

bool StoredForm(std::string_view password, std::string_view key, Stored* out) {
    if (password.size() > kFolderPasswordMax) return false;
    *out = Stored();
    out->length = static_cast<uint16_t>(password.size());
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; i < password.size(); ++i)
        out->bytes[i] = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(password[i])));
    store::StoreScramblePassword(out->bytes, out->length, key);
    return true;
}

}  // namespace

bool FolderSetPassword(uint8_t* record, std::string_view password, std::string_view key) {
    Stored s;
    if (!StoredForm(password, key, &s)) return false;
    codec::put<Rec::PasswordLength>(record, s.length);
    // The full field is copied, not just the length, so no tail of a longer earlier password
    // remains.
    std::memcpy(record + Rec::Password::offset, s.bytes, Rec::Password::width);
    return true;
}

bool FolderPasswordMatches(const uint8_t* record, std::string_view typed, std::string_view key) {
    Stored s;
    if (!StoredForm(typed, key, &s)) return false;
    uint32_t length = codec::get<Rec::PasswordLength>(record);
    // Comparing lengths first also limits memcmp to 16 bytes, whatever length the record claims.
    return length == s.length && std::memcmp(record + Rec::Password::offset, s.bytes, length) == 0;
}

bool FolderBuildRecord(uint8_t* record, bool isPrivate, const std::string& path, const std::string& description,
                       std::string_view password, std::string_view key) {
    std::string name = FolderNameWithoutExtension(path);
    if (name.empty() || name.size() > kFolderFileNameMax || password.size() > kFolderPasswordMax) return false;
    std::memset(record, 0, Rec::kSize);
    codec::put<Rec::Private>(record, isPrivate ? 1 : 0);
    codec::put_text<Rec::FileName>(record, name);
    codec::put_text<Rec::Description>(record, description.substr(0, kDescriptionMax));
    // This has to follow the memset, which would wipe the password.
    return FolderSetPassword(record, password, key);
}

std::string FolderNameWithoutExtension(const std::string& path) {
    size_t start = path.find_last_of("\\/:");
    size_t dot = path.rfind('.');
    // "C:\a.b\mail" comes back whole, as its last dot lies before the last separator; "C:\mail.x"
    // gives "C:\mail".
    if (dot == std::string::npos || (start != std::string::npos && dot < start)) return path;
    return path.substr(0, dot);
}

int FolderPasswordAttempts(const PasswordAsk& ask, const PasswordOpen& open) {
    for (int i = 0; i < kAttempts; ++i) {
        std::string typed;
        int answer = ask(&typed);
        if (answer == 2) return 0;
        if (answer != 1) return 2;
        int r = open(typed);
        // Just a 0 leads to another try: answers 0, 0, 1 open the folder at the third dialog.
        if (r != 0) return r;
    }
    return MAIL_ERR_PASSWORD;
}

}  // namespace zmail
