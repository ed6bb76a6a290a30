// The case rules of the text field, window-free: what happens to one typed
// character (32 and above).
#pragma once

namespace cvnctl::textfield {

enum Rule : int { kNone = 0, kUpper = 1, kLowerUnlessShift = 2, kCapitalWords = 3, kNumbers = 4 };
constexpr unsigned kRuleMask = 0x00FF;
constexpr unsigned kPasswordFlag = 0x0800;

enum class Action { kKeep, kUpper, kLower, kSwallow };

// before: the character before the caret, or 0 when there is none.
Action CaseAction(unsigned flags, char c, bool shift, char before);

// The flag word a field starts with, from its ES_LOWERCASE, ES_UPPERCASE and
// ES_PASSWORD style bits.
unsigned InitialFlags(bool lowercase, bool uppercase, bool password);

}  // namespace cvnctl::textfield
