// The command line's words (cmdline.h).
#include "timemgr/views/logic/cmdline.h"

namespace timemgr {

// Splits a command line at spaces and sorts each word by use, stepping through the text without
// changing it.
const char* TextNextWord(const char* text, std::string* word) {
    word->clear();
    if (!text) return text;
    while (*text == ' ') ++text;
    const char* start = text;
    while (*text && *text != ' ') ++text;
    word->assign(start, text);
    return text;
}

std::vector<CommandWord> CommandLineWords(const char* line) {
    std::vector<CommandWord> words;
    std::string word;
    // An empty word comes only from a null line or the end of the text, so it ends the loop.
    for (const char* at = TextNextWord(line, &word); !word.empty(); at = TextNextWord(at, &word)) {
        CommandWord w{word, WordUse::kOpen};
        // Exactly two characters are needed; "/print" stays a name.
        if (word.size() == 2 && word[0] == '/' && (word[1] == 'p' || word[1] == 'P')) w.use = WordUse::kIgnore;
        else if (word.size() > kCommandWordMax) w.use = WordUse::kTooLong;
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace timemgr
