// The set file and menu file of a converted database; their bytes are
// described in dbconvert/setfile.h.
#include "dbconvert/setfile.h"

#include <algorithm>
#include <cstring>

#include "common/bytecodec.h"
#include "dbconvert/oldrecords.h"
#include "dbconvert/paths.h"
#include "store/file.h"
#include "store/header.h"
#include "store/scramble.h"

namespace conv {

namespace {
using Body = store::SetFileBody;
using Old = OldConfigLayout;

constexpr char kDescription[] = "Converted Database";
constexpr size_t kPreparedBytes = 1685;  // of the template; the rest is zero
constexpr uint16_t kNotepadWord = 15;

// The index is the body slot. Slots 10 and 11, "Mobile" and "Home", keep these names in a
// converted file because slot_of passes over them.
constexpr const char* kTemplateNames[37] = {
    "Company name", "Title", "Contact name", "Street address 1", "Street address 2", "Suburb", "State",
    "Postcode", "Office", "Facsimile", "Mobile", "Home", "Position", "Department", "Type of business",
    "Size of business", "Representative", "First contact", "Last contact", "Next contact", "Next visit",
    "Mail address 1", "Mail address 2", "Mail suburb", "Mail state", "Postcode", "User 1", "User 2",
    "User 3", "User 4", "User 5", "User 6", "User 7", "User 8", "User 9", "User 10", "User 11"};

// The field definition area: 28 records of twelve words, then a word 0.
constexpr int kDefinitions = 28;
// The last three records are left empty and are written as zero words like the others, so the area
// keeps its full length.
constexpr uint16_t kDefinitionWords[kDefinitions][12] = {
    {1, 33, 2, 4, 3, 18, 6, 8, 7, 3, 0, 0},    {8, 10, 1, 22, 3, 16, 6, 14, 7, 4, 0, 0},
    {15, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0}, {16, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0},
    {17, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0}, {26, 10, 1, 22, 3, 16, 24, 14, 25, 4, 0, 0},
    {27, 20, 1, 22, 28, 20, 0, 0, 0, 0, 0, 0}, {28, 20, 1, 22, 29, 20, 0, 0, 0, 0, 0, 0},
    {29, 20, 1, 22, 30, 20, 0, 0, 0, 0, 0, 0}, {30, 20, 1, 22, 31, 20, 0, 0, 0, 0, 0, 0},
    {31, 20, 1, 22, 32, 20, 0, 0, 0, 0, 0, 0}, {32, 20, 1, 22, 33, 20, 0, 0, 0, 0, 0, 0},
    {33, 20, 1, 22, 34, 20, 0, 0, 0, 0, 0, 0}, {34, 20, 1, 22, 35, 20, 0, 0, 0, 0, 0, 0},
    {35, 20, 1, 22, 36, 20, 0, 0, 0, 0, 0, 0}, {36, 20, 1, 22, 37, 20, 0, 0, 0, 0, 0, 0},
    {37, 20, 1, 22, 36, 20, 0, 0, 0, 0, 0, 0}, {3, 23, 1, 26, 7, 3, 9, 15, 0, 0, 0, 0},
    {3, 23, 1, 26, 7, 3, 9, 15, 0, 0, 0, 0},   {13, 18, 1, 23, 3, 20, 7, 4, 0, 0, 0, 0},
    {14, 18, 1, 20, 3, 12, 6, 12, 7, 4, 0, 0}, {18, 15, 3, 20, 1, 28, 7, 4, 0, 0, 0, 0},
    {19, 15, 1, 20, 6, 12, 7, 4, 3, 16, 0, 0}, {20, 15, 19, 15, 2, 3, 3, 20, 6, 10, 0, 0},
    {21, 15, 20, 15, 2, 3, 3, 20, 6, 10, 0, 0}, {},
    {},                                         {}};
// Twelve two-byte words make 24 bytes a record; 28 of them and the closing word come to 674.
static_assert(Body::FieldDefinitions::width == kDefinitions * 24 + 2);

// Old field name i goes to this body slot.
size_t slot_of(size_t i) { return i < 10 ? i : i + 2; }

// An old name: up to its NUL, never past the 20 characters a slot holds.
std::string old_name(const uint8_t* config, size_t offset) {
    return codec::get_text(config, offset, Old::kNameRead);
}

// Removes spaces only, not tabs. For a string of nothing but spaces find_last_not_of answers npos,
// and npos + 1 wraps to 0, so the first erase empties it; the min then keeps the second erase
// within the string.
std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    return s;
}

// Reads the old configuration record; bytes the file does not hold are 0.
bool read_config(const std::string& path, uint8_t* config) {
    // Cleared first, so a file shorter than the record leaves zeros behind the bytes it does hold.
    std::memset(config, 0, Old::kSize);
    store::StoreFile f = store::StoreFileOpenShared(path, store::kOpenRead, false);
    if (!f.is_open()) return false;
    const int64_t size = f.size();
    const size_t n = size < 0 ? 0 : std::min<size_t>(static_cast<size_t>(size), Old::kSize);
    // An empty file counts as read and gives a record of zeros; a failed open or read answers
    // false.
    return n == 0 || f.read_at(0, config, n);
}

// Tells the steps apart so that ConvWriteSetFile can name the one that failed.
enum class Written { kWhole, kNotCreated, kFirstFailed, kSecondFailed };

// Creates path and writes the two parts; the second only when the first
// was written.
Written write_parts(const std::string& path, const uint8_t* first, size_t firstSize, const uint8_t* second,
                    size_t secondSize) {
    store::StoreFile f = store::StoreFileCreate(path, false);
    if (!f.is_open()) return Written::kNotCreated;
    if (!store::StoreFileWriteBlock(f, first, firstSize)) return Written::kFirstFailed;
    if (!store::StoreFileWriteBlock(f, second, secondSize)) return Written::kSecondFailed;
    return Written::kWhole;
}
}  // namespace

// Builds the template that ConvWriteSetFile copies for each database, so it must run before the
// first set file is written.
void ConvPrepareSetBody(Conv& c) {
    uint8_t* b = c.setBody.data();
    std::memset(b, 0, Body::kSize);
    for (size_t i = 0; i < 37; ++i) codec::put_text(b, i * Body::kNameSize, Body::kNameSize, kTemplateNames[i]);
    // Record r, word w lands at 24r + 2w within the area: record 2, word 3 at byte 54. The closing
    // zero word comes from the memset.
    for (int r = 0; r < kDefinitions; ++r)
        for (int w = 0; w < 12; ++w)
            codec::put_u16(b, Body::FieldDefinitions::offset + 24 * static_cast<size_t>(r) + 2 * static_cast<size_t>(w),
                           kDefinitionWords[r][w]);
    // Gives the ten notepads the names "Notepad 1" to "Notepad 10" and each its word in the Words
    // area.
    for (size_t n = 0; n < 10; ++n) {
        codec::put_text(b, Body::NotepadNames::offset + n * Body::kNameSize, Body::kNameSize,
                        "Notepad " + std::to_string(n + 1));
        codec::put_u16(b, Body::Words::offset + 2 * n, kNotepadWord);
    }
    // Ties the constant to the layout, so moving that field stops the build instead of shifting
    // the border between prepared and zero bytes.
    static_assert(Body::Word1685::offset == kPreparedBytes);
    std::memset(b + kPreparedBytes, 0, Body::kSize - kPreparedBytes);
}

// Lays the old names over the template, builds the header, scrambles the body if there is a
// password and writes both. An unreadable configuration file is reported but doesn't stop it: the
// set file then carries the template's names.
bool ConvWriteSetFile(Conv& c, const std::string& destBase, const std::string& shownName,
                      const std::string& configFile, const std::string& password) {
    uint8_t body[Body::kSize];
    // Works on a copy, because the names and the scrambling change the body and the template must
    // serve the next database unchanged.
    std::memcpy(body, c.setBody.data(), sizeof body);
    uint8_t config[Old::kSize];
    if (read_config(configFile, config)) {
        // Field names lose their outer spaces on the way; the notepad names further down are taken
        // over as they are.
        for (size_t i = 0; i < Old::kFieldNames; ++i)
            codec::put_text(body, slot_of(i) * Body::kNameSize, Body::kNameSize,
                            trimmed(old_name(config, Old::FieldNames::offset + i * Old::kNameSize)));
        for (size_t n = 0; n < Old::kNotepadNames; ++n)
            codec::put_text(body, Body::NotepadNames::offset + n * Body::kNameSize, Body::kNameSize,
                            old_name(config, Old::NotepadNames::offset + n * Old::kNameSize));
    } else {
        ConvError(c, "Unable to read %s, field names not converted", PathSplit(configFile).name.c_str());
    }

    uint8_t header[store::SetFileHeader::kSize] = {};
    store::StoredPassword pw;
    if (!password.empty())
        pw = store::StoreMakePassword(password, store::PasswordCase::kAsTyped, nullptr, c.env.builtin_key);
    // Has to come before the scrambling, which reads its key out of the finished header. Without a
    // password pw stays as constructed.
    store::StoreHeaderWrite(header, store::kStoreShape, store::kSetSignature, pw, store::kSetVersion);
    codec::put_text(header, store::SetFileHeader::Description::offset, store::SetFileHeader::Description::width,
                    kDescription);
    // The body's key is the slot as the header holds it, with the byte
    // behind it.
    if (pw.length)
        store::StoreScrambleBlock(body, sizeof body, header + store::kStoreShape.slot(), pw.length, store::kScramble);
    switch (write_parts(destBase + ".CVN", header, sizeof header, body, sizeof body)) {
    case Written::kWhole: return true;
    // Messages use shownName, while the file itself is created under destBase.
    case Written::kNotCreated: ConvWriteFailed(c, ("Unable to create " + shownName + ".CVN").c_str()); break;
    case Written::kFirstFailed: ConvWriteFailed(c, "Unable to write config header"); break;
    case Written::kSecondFailed: ConvWriteFailed(c, "Unable to write config details"); break;
    }
    return false;
}

// Writes a menu file with an empty body. Unlike the set file, it uses the caller's key both as the
// password and as the key that StoreMakePassword works with, and the zero body is written without
// scrambling.
bool ConvWriteMenuFile(Conv& c, const std::string& destBase, const std::string& shownName, std::string_view key) {
    uint8_t header[store::MenuFileHeader::kSize] = {};
    store::StoreHeaderWrite(header, store::kStoreShape, store::kMenuSignature,
                            store::StoreMakePassword(key, store::PasswordCase::kAsTyped, nullptr, key),
                            store::kMenuVersion);
    const uint8_t empty[store::MenuFileHeader::kEmptyBody] = {};
    // Whichever step failed, the user gets the same message, so the results of write_parts are not
    // told apart here.
    if (write_parts(destBase + ".MDT", header, sizeof header, empty, sizeof empty) == Written::kWhole) return true;
    ConvWriteFailed(c, ("Unable to write " + shownName + ".MDT").c_str());
    return false;
}

}  // namespace conv
