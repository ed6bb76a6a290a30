/*
 * Turns paths, descriptions, header passwords and phone fields into the short texts and byte keys
 * a card works with. The functions keep no state; the path ones share a single cut after the last
 * separator, and the comparisons share a single folding of A-Z, so bytes outside ASCII compare
 * exactly. The link functions form a pair: one fills a key, the other tests a stored key against
 * the same three values and allows for the blanks the first may leave.
 */
#include "contact/card/logic/cardtexts.h"

#include <cstring>

namespace contact {

namespace {

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string_view AfterFolder(std::string_view path) {
    // A colon also ends the folder, so "c:sample.cvn" gives "sample.cvn"; a path that ends in a
    // separator gives an empty name.
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = LowerChar(c);
    return s;
}

std::string BaseNameOf(std::string_view path) {
    std::string_view name = AfterFolder(path);
    // The dot is sought after the folder is cut off, so a dot in a folder name does no harm. Only
    // the last extension goes: "a.b.cvn" gives "a.b".
    size_t dot = name.find_last_of('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string FileNameOf(std::string_view path) { return std::string(AfterFolder(path)); }

bool DatabaseHasPassword(const cvndb::DbHeader& header) { return header.password_length != 0; }

PasswordMatch MatchDatabasePassword(std::string_view entry, const cvndb::DbHeader& header) {
    // strnlen keeps the view inside the field even when no NUL ends it.
    std::string_view normal(header.password, strnlen(header.password, sizeof header.password));
    std::string_view restricted(header.restricted, strnlen(header.restricted, sizeof header.restricted));
    // The normal password is tried first, so it wins when both are the same.
    if (SameNameNoCase(entry, normal)) return PasswordMatch::kNormal;
    if (header.restricted_length != 0 && !restricted.empty() && SameNameNoCase(entry, restricted))
        return PasswordMatch::kRestricted;
    return PasswordMatch::kWrong;
}

std::string CardTabText(std::string_view description, std::string_view path, std::string_view none) {
    if (!description.empty()) return std::string(description);
    std::string_view name = AfterFolder(path);
    return std::string(name.empty() ? none : name);
}

std::string CardTitleText(std::string_view description, std::string_view path) {
    return std::string(description.empty() ? path : description);
}

size_t CollectDialNumbers(const FieldValues& values, const cvndb::DbHeader& header, char* out, size_t size) {
    if (size < 2) return 0;
    out[0] = out[1] = 0;
    size_t n = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!(header.config.fields[f].attributes & kAttrPhone) || FieldIsDate(f)) continue;
        const char* text = values.Text(f);
        size_t length = std::strlen(text);
        // The text, its NUL and the closing NUL must all fit. With size 8 and an empty list, 6
        // digits pass (7 < 8) and the result is 8; 7 digits are skipped.
        if (length == 0 || length + n + 1 >= size) continue;
        std::memcpy(out + n, text, length + 1);
        n += length + 1;
    }
    if (n == 0) return 2;
    out[n] = 0;
    return n + 1;
}

void BuildLinkKey(uint8_t* key, std::string_view baseName, int32_t record, int32_t contact) {
    std::memset(key, 0, LinkKey::kSize);
    codec::put_text<LinkKey::DbName>(key, baseName);  // refused (left empty) when too long
    codec::put<LinkKey::RecordId>(key, static_cast<uint32_t>(record));
    codec::put<LinkKey::ContactId>(key, static_cast<uint32_t>(contact));
}

bool LinkCountsFor(const uint8_t* found, std::string_view baseName, int32_t record, int32_t contact) {
    if (static_cast<int32_t>(codec::get<LinkKey::RecordId>(found)) != record || record == 0) return false;
    // A contact of 0 accepts a link to any contact of the record.
    if (contact != 0 && static_cast<int32_t>(codec::get<LinkKey::ContactId>(found)) != contact) return false;
    std::string name = codec::get_text<LinkKey::DbName>(found);
    // A blank name in the link matches any database, since BuildLinkKey leaves it blank for a long
    // base name.
    return name.empty() || SameNameNoCase(name, baseName);
}

}  // namespace contact
