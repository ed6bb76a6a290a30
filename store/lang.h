// Language tables: case and sort order of the OEM characters 128-255.
//
// CORVANE.LNG, little-endian:
//   offset 0    7 bytes  not interpreted
//   offset 7    2 bytes  format version, must be 0x0100
//   offset 9  128 bytes  lower-case form of characters 128-255
//   offset 137 128 bytes upper-case form of characters 128-255
//   offset 265 128 bytes sort weight of characters 128-255
// Characters 0-127 follow plain ASCII rules. Without the file (or with a
// short or wrong-version file) characters from 128 up have no case and
// sort by their code: the built-in tables are the identity.
//
// Texts are NUL-terminated byte strings; the N compares never look past n
// bytes, so they serve keys that carry no NUL of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytecodec.h"
#include "store/pool.h"

namespace store {

struct LangFileLayout {
    using Skip = codec::Field<0, 7>;
    using Version = codec::Field<7, 2>;
    using Lower = codec::Field<9, 128>;
    using Upper = codec::Field<137, 128>;
    using Weight = codec::Field<265, 128>;
    static constexpr size_t kHeaderSize = codec::end_of<Version>;
    static constexpr size_t kSize = codec::end_of<Weight>;
    static constexpr uint16_t kVersion = 0x0100;
};
static_assert(LangFileLayout::kHeaderSize == 9);
static_assert(LangFileLayout::kSize == 393);

inline constexpr char kLangFileName[] = "CORVANE.LNG";

class StoreLang {
public:
    explicit StoreLang(StorePool& pool) : pool_(pool) {}
    ~StoreLang() { unload(); }
    StoreLang(const StoreLang&) = delete;
    StoreLang& operator=(const StoreLang&) = delete;

    bool loaded() const { return loaded_; }
    // Loads the tables from the file at path; false (and the built-in
    // tables) when it is missing or damaged.
    bool load_file(const std::string& path);
    void unload();

    uint8_t lower(uint8_t c) const { return loaded_ ? lower_[c - 128] : c; }
    uint8_t upper(uint8_t c) const { return loaded_ ? upper_[c - 128] : c; }
    uint8_t weight(uint8_t c) const { return loaded_ ? weight_[c - 128] : c; }

private:
    StorePool& pool_;
    bool loaded_ = false;
    uint8_t* lower_ = nullptr;
    uint8_t* upper_ = nullptr;
    uint8_t* weight_ = nullptr;
};

// Loads CORVANE.LNG from the program directory.
void StoreLangLoad(StoreLang& lang, const std::string& program_dir);

int StoreCharLower(const StoreLang& lang, int c);
int StoreCharUpper(const StoreLang& lang, int c);
char* StoreStrLower(const StoreLang& lang, char* text);
char* StoreStrUpper(const StoreLang& lang, char* text);
void StoreStrUpper(const StoreLang& lang, std::string& text);
int StoreCharCompare(const StoreLang& lang, int a, int b);
int StoreStrCompare(const StoreLang& lang, const char* s1, const char* s2);
int StoreStrCompareNoCase(const StoreLang& lang, const char* s1, const char* s2);
int StoreStrNCompare(const StoreLang& lang, const char* s1, const char* s2, size_t n);
int StoreStrNCompareNoCase(const StoreLang& lang, const char* s1, const char* s2, size_t n);
// 1 upper-case letter, 2 lower-case letter, 0 anything else.
int StoreCharClass(const StoreLang& lang, int c);
// First position of pattern in text, or null.
const char* StoreStrSearch(const StoreLang& lang, const char* text, const char* pattern);
// Start of the last word (letters and apostrophes) of text.
const char* StoreLastWord(const StoreLang& lang, const char* text);

// Upper-cases with plain ASCII rules (a-z only), as the index and record
// files do with their passwords.
void StoreAsciiUpper(std::string& text);

}  // namespace store
