/*
 * Folds case, compares, searches and classifies texts whose characters 128-255 follow tables
 * loaded at run time. load_file reads three 128-byte tables into pool blocks; until it succeeds,
 * each table lookup hands back its own argument. Folding goes through StoreCharLower and
 * StoreCharUpper, weighing through StoreCharCompare. The four text compares share one loop, and
 * StoreStrSearch builds on them.
 */
#include "store/lang.h"

#include <cstring>

#include "store/file.h"

namespace store {

bool StoreLang::load_file(const std::string& path) {
    // The old tables go first, so a failed load leaves the identity mapping in force, not the
    // tables of an earlier file.
    unload();
    StoreFile f = StoreFileOpenShared(path, kOpenRead, false);
    if (!f.is_open()) return false;
    uint8_t head[LangFileLayout::kHeaderSize];
    if (!StoreFileReadBlock(f, head, sizeof head)) return false;
    if (codec::get<LangFileLayout::Version>(head) != LangFileLayout::kVersion) return false;
    // The blocks stay in t until all three are read; a failure on a later one frees those already
    // taken, and the members remain null.
    uint8_t* t[3] = {};
    for (auto& p : t) {
        p = static_cast<uint8_t*>(pool_.alloc(128));
        if (!p || !StoreFileReadBlock(f, p, 128)) {
            for (auto* q : t)
                if (q) pool_.free(q);
            return false;
        }
    }
    lower_ = t[0];
    upper_ = t[1];
    weight_ = t[2];
    loaded_ = true;
    return true;
}

void StoreLang::unload() {
    for (auto* p : {lower_, upper_, weight_})
        if (p) pool_.free(p);
    lower_ = upper_ = weight_ = nullptr;
    loaded_ = false;
}

void StoreLangLoad(StoreLang& lang, const std::string& program_dir) {
    std::string path = program_dir;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    lang.load_file(path + kLangFileName);
}

// The tables are indexed by c - 128, so only 128-255 may reach them; values outside 0-255 come
// back unchanged.
int StoreCharLower(const StoreLang& lang, int c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 128 && c <= 255) return lang.lower(static_cast<uint8_t>(c));
    return c;
}

int StoreCharUpper(const StoreLang& lang, int c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 128 && c <= 255) return lang.upper(static_cast<uint8_t>(c));
    return c;
}

char* StoreStrLower(const StoreLang& lang, char* text) {
    // The cast to uint8_t matters where char is signed: byte 0xE4 would arrive as -28 and miss the
    // table.
    for (char* p = text; *p; ++p) *p = static_cast<char>(StoreCharLower(lang, static_cast<uint8_t>(*p)));
    return text;
}

char* StoreStrUpper(const StoreLang& lang, char* text) {
    for (char* p = text; *p; ++p) *p = static_cast<char>(StoreCharUpper(lang, static_cast<uint8_t>(*p)));
    return text;
}

void StoreStrUpper(const StoreLang& lang, std::string& text) {
    for (char& c : text) {
        if (c == 0) break;
        c = static_cast<char>(StoreCharUpper(lang, static_cast<uint8_t>(c)));
    }
}

void StoreAsciiUpper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

namespace {
int weigh(const StoreLang& lang, int c) { return c >= 128 ? lang.weight(static_cast<uint8_t>(c)) : c; }

size_t bounded_len(const char* s, size_t n) {
    size_t k = 0;
    while (k < n && s[k]) ++k;
    return k;
}

// Returns the weight difference at the first pair that differs in weight, else the difference of
// the remaining lengths within n: "abc" against "abcde" gives -2. Without case, letters weigh as
// lower case, so '_' (95) sorts before 'Z' (folded to 122), but after it (90) with case.
int compare(const StoreLang& lang, const char* s1, const char* s2, size_t n, bool nocase) {
    size_t i = 0;
    for (; i < n && s1[i] && s2[i]; ++i) {
        if (s1[i] == s2[i]) continue;  // alike bytes weigh alike
        int a = static_cast<uint8_t>(s1[i]);
        int b = static_cast<uint8_t>(s2[i]);
        if (nocase) {
            a = StoreCharLower(lang, a);
            b = StoreCharLower(lang, b);
        }
        int d = StoreCharCompare(lang, a, b);
        if (d) return d;
    }
    if (i == n) return 0;
    return static_cast<int>(bounded_len(s1 + i, n - i)) - static_cast<int>(bounded_len(s2 + i, n - i));
}
}  // namespace

int StoreCharCompare(const StoreLang& lang, int a, int b) { return weigh(lang, a) - weigh(lang, b); }

int StoreStrCompare(const StoreLang& lang, const char* s1, const char* s2) {
    return compare(lang, s1, s2, SIZE_MAX, false);
}
int StoreStrCompareNoCase(const StoreLang& lang, const char* s1, const char* s2) {
    return compare(lang, s1, s2, SIZE_MAX, true);
}
int StoreStrNCompare(const StoreLang& lang, const char* s1, const char* s2, size_t n) {
    return compare(lang, s1, s2, n, false);
}
int StoreStrNCompareNoCase(const StoreLang& lang, const char* s1, const char* s2, size_t n) {
    return compare(lang, s1, s2, n, true);
}

int StoreCharClass(const StoreLang& lang, int c) {
    if (c < 0 || c > 255) return 0;
    // A loaded table classes a high character by its weight: one that weighs the same as 'E'
    // counts as upper case.
    int k = c >= 128 && lang.loaded() ? lang.weight(static_cast<uint8_t>(c)) : c;
    if (k >= 'A' && k <= 'Z') return 1;
    if (k >= 'a' && k <= 'z') return 2;
    return 0;
}

// Matches by weight, so different bytes of equal weight match. An empty pattern matches at the
// start of text, even when text is empty.
const char* StoreStrSearch(const StoreLang& lang, const char* text, const char* pattern) {
    size_t n = std::strlen(pattern);
    for (const char* p = text;; ++p) {
        if (StoreStrNCompare(lang, p, pattern, n) == 0) return p;
        if (!*p) return nullptr;
    }
}

// Steps back over trailing non-word characters, then over the word: "say don't!" gives "don't!".
// Without a word the result is the start of text.
const char* StoreLastWord(const StoreLang& lang, const char* text) {
    const char* p = text + std::strlen(text);
    auto wordish = [&](char c) { return c == '\'' || StoreCharClass(lang, static_cast<uint8_t>(c)) != 0; };
    while (p > text && !wordish(p[-1])) --p;
    while (p > text && wordish(p[-1])) --p;
    return p;
}

}  // namespace store
