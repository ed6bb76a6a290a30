/*
 * Decides what becomes of one typed character, from the rule in the low byte of the flag word;
 * other bits, such as the password flag, change nothing. InitialFlags builds the first such word
 * from style bits.
 */
#include "controls/text_logic.h"

namespace cvnctl::textfield {

Action CaseAction(unsigned flags, char c, bool shift, char before) {
    switch (flags & kRuleMask) {
    case kUpper:
        return Action::kUpper;
    case kLowerUnlessShift:
        return shift ? Action::kUpper : Action::kLower;
    case kCapitalWords:
        return (before == 0 || before == ' ' || before == '.' || shift) ? Action::kUpper : Action::kLower;
    case kNumbers:
        return (c >= '0' && c <= '9') || c == '-' || c == '+' ? Action::kKeep : Action::kSwallow;
    default:
        return Action::kKeep;
    }
}

unsigned InitialFlags(bool lowercase, bool uppercase, bool password) {
    unsigned flags = lowercase ? kLowerUnlessShift : uppercase ? kUpper : kNone;
    if (password) flags |= kPasswordFlag;
    return flags;
}

}  // namespace cvnctl::textfield
