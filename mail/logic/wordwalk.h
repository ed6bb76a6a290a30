// The spelling walk over a message text: word by word from a position,
// each known, automatically replaced or too short word passed over, up to
// the first word the user must see. The text and the speller are reached
// through the two interfaces below (in the program: the message text
// control's word messages and CVNSPELL).
#pragma once

#include <optional>
#include <string>

namespace zmail {

constexpr int kSpellWordMax = 80;

class SpellText {
public:
    virtual ~SpellText() = default;
    // The position of the word after the one at `position` (0: the start),
    // 0 when there is none.
    virtual int NextWord(int position) = 0;
    virtual int WordLength(int position) = 0;
    virtual std::string Word(int position) = 0;
    virtual void Select(int position) = 0;
    virtual void ReplaceSelection(const std::string& text) = 0;
};

class SpellWords {
public:
    virtual ~SpellWords() = default;
    virtual bool Known(const std::string& word) = 0;
    // The replacement a Change All stored for the word.
    virtual std::optional<std::string> AutoReplacement(const std::string& word) = 0;
};

// Moves `position` on to the next word the user must see and answers true,
// with that word selected and in `word`; false at the end of the text
// (position 0). A word longer than 80 characters counts as empty and is
// never selected.
bool SpellWalk(SpellText& text, SpellWords& words, int& position, std::string& word);

}  // namespace zmail
