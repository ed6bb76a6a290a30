/*
 * Keeps sets of known and ignored words and a map of replacements, and finds near words by edit
 * distance. Words pass one acceptance test and are folded to lower case before they are stored,
 * and look-ups fold the same way, which makes the comparison blind to case. Suggest runs through
 * the known words, drops those whose length rules them out and sorts the rest by distance. Nothing
 * here touches files; UserFileLine just prepares the text of a line.
 */
#include "platform/cvnspell/speller_logic.h"

#include <algorithm>

namespace cvnspell {

namespace {

unsigned char LowerChar(unsigned char c) {
    // Both ranges lie 32 below their lower-case forms, so 'A' (65) becomes 'a' (97). 0xD7 is left
    // out, or it would compare equal to 0xF7.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 32);
    return c;
}

bool Acceptable(const std::string& word) {
    if (word.empty() || word.size() > kWordMax) return false;
    // The cast matters: where char is signed, bytes from 0x80 up would be negative, and words with
    // accented letters would be refused.
    return std::none_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace

std::string Lower(const std::string& word) {
    std::string out = word;
    for (char& c : out) c = static_cast<char>(LowerChar(static_cast<unsigned char>(c)));
    return out;
}

size_t Lexicon::AddList(const std::string& text) {
    size_t added = 0, at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Counts words that are new to the set, so a repeated line adds nothing.
        if (Acceptable(line) && words_.insert(Lower(line)).second) ++added;
        at = end + 1;
    }
    return added;
}

bool Lexicon::Knows(const std::string& word) const {
    const std::string w = Lower(word);
    return words_.count(w) != 0 || ignored_.count(w) != 0;
}

void Lexicon::Add(const std::string& word) {
    if (Acceptable(word)) words_.insert(Lower(word));
}

void Lexicon::Ignore(const std::string& word) {
    if (Acceptable(word)) ignored_.insert(Lower(word));
}

void Lexicon::ChangeAll(const std::string& word, const std::string& replacement) {
    // The key is folded but the replacement keeps its case. A second call for the same word
    // overwrites the first, and the size limit keeps the text within an 80-byte buffer.
    if (Acceptable(word) && replacement.size() <= kWordMax) changes_[Lower(word)] = replacement;
}

bool Lexicon::Replacement(const std::string& word, std::string& out) const {
    auto it = changes_.find(Lower(word));
    if (it == changes_.end()) return false;
    out = it->second;
    return true;
}

std::vector<std::string> Lexicon::Suggest(const std::string& word, size_t max) const {
    const std::string w = Lower(word);
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string& known : words_) {
        // Lengths more than 2 apart need more than 2 edits, so the costly comparison is skipped.
        // Adding 2 instead of subtracting avoids wrapping below zero with unsigned sizes.
        if (known.size() + 2 < w.size() || w.size() + 2 < known.size()) continue;
        size_t d = EditDistance(w, known, 2);
        if (d <= 2) near.emplace_back(d, known);
    }
    // Pairs compare by distance first, then by word, which gives the promised order.
    std::sort(near.begin(), near.end());
    std::vector<std::string> out;
    for (size_t i = 0; i < near.size() && out.size() < max; ++i) out.push_back(near[i].second);
    return out;
}

size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
    const size_t n = a.size(), m = b.size();
    // d[i][j] is the cost of turning the first i characters of a into the first j of b.
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (size_t i = 1; i <= n; ++i) {
        size_t row_min = limit + 1;
        for (size_t j = 1; j <= m; ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit: for "teh" and "the" the last cell takes
            // d[1][1] + 1 = 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            row_min = std::min(row_min, d[i][j]);
        }
        // No later row can fall below this row's smallest value, so the result is settled:
        // "abcdef" against "uvwxyz" with limit 2 stops at the third row and gives 3.
        if (row_min > limit) return limit + 1;
    }
    return std::min(d[n][m], limit + 1);
}

std::string UserFileLine(const std::string& word) { return Acceptable(word) ? word + "\r\n" : std::string(); }

}  // namespace cvnspell
