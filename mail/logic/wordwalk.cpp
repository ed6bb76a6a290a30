/*
 * Loops over the words until one needs the user; the caller's position is all that carries over
 * between calls.
 */
#include "mail/logic/wordwalk.h"

namespace zmail {

bool SpellWalk(SpellText& text, SpellWords& words, int& position, std::string& word) {
    for (;;) {
        position = text.NextWord(position);
        if (position == 0) return false;
        word.clear();
        // An over-long word stays empty, so the length test below passes it over.
        if (text.WordLength(position) <= kSpellWordMax) {
            word = text.Word(position);
            text.Select(position);
        }
        if (words.Known(word)) continue;
        if (auto replacement = words.AutoReplacement(word)) {
            text.ReplaceSelection(*replacement);
            continue;
        }
        if (word.size() <= 1) continue;
        return true;
    }
}

}  // namespace zmail
