// The speller's word knowledge without windows: the word list, the user's
// own words, and the words ignored or changed for the program's run.
//
// Word list (CVNSPELL.DIC beside CVNSPELL.DLL, Debian's wamerican list):
// one word a line, LF or CR LF line ends; the library hands it over in
// the ANSI code page.
// User word file (CVNSPELL.USR in the local data folder): the words added
// with SPELLADDWORD, one a line, each ended by CR LF, in ANSI as added;
// appended to, never rewritten. Lines longer than 79 bytes are skipped on
// reading.
// Words compare without regard to case (ANSI letters).
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cvnspell {

constexpr size_t kWordMax = 79;  // bytes of a word (an 80-byte buffer)

std::string Lower(const std::string& word);

class Lexicon {
public:
    // Adds every line of a list; the count added.
    size_t AddList(const std::string& text);
    bool Knows(const std::string& word) const;
    void Add(const std::string& word);
    void Ignore(const std::string& word);
    void ChangeAll(const std::string& word, const std::string& replacement);
    // The replacement given with ChangeAll, or false.
    bool Replacement(const std::string& word, std::string& out) const;
    // Words of the list within edit distance 2, nearest first, then
    // alphabetically; at most max.
    std::vector<std::string> Suggest(const std::string& word, size_t max) const;

private:
    std::set<std::string> words_;
    std::set<std::string> ignored_;
    std::map<std::string, std::string> changes_;
};

// The edit distance (insert, delete, change, swap of neighbours), stopping
// early above limit (limit + 1 then).
size_t EditDistance(const std::string& a, const std::string& b, size_t limit);

// One line for the user word file, or empty when the word cannot go there.
std::string UserFileLine(const std::string& word);

}  // namespace cvnspell
