// The time manager's command line, window-free: words separated by blanks
// (only the space character; a tab belongs to a word). "/p" in any case
// opens nothing; every other word names a calendar. A word holds at most
// 81 characters (what a calendar name may hold); a longer one is refused
// whole, never cut.
#pragma once

#include <string>
#include <vector>

namespace timemgr {

constexpr size_t kCommandWordMax = 81;

// Skips spaces, copies the run of other characters into word (empty at the
// end of the text) and returns the position after it.
const char* TextNextWord(const char* text, std::string* word);

enum class WordUse { kOpen, kIgnore, kTooLong };
struct CommandWord {
    std::string text;
    WordUse use = WordUse::kOpen;
};
std::vector<CommandWord> CommandLineWords(const char* line);

}  // namespace timemgr
