/*
 * Checks the case rules of the text field as plain function calls, with no window. One table runs
 * CaseAction over flag words, characters, Shift and the preceding character; a second test builds
 * starting flag words with InitialFlags.
 */
#include "controls/text_logic.h"

#include <gtest/gtest.h>

namespace cvnctl::textfield {
namespace {

TEST(TextFieldLogic, CaseRulesTable) {
    struct { unsigned flags; char c; bool shift; char before; Action action; } cases[] = {
        {kNone, 'a', false, 'x', Action::kKeep},
        {kUpper, 'a', false, 'x', Action::kUpper},
        {kLowerUnlessShift, 'A', false, 0, Action::kLower},
        {kLowerUnlessShift, 'a', true, 0, Action::kUpper},
        {kCapitalWords, 'j', false, 0, Action::kUpper},     // start of the text
        {kCapitalWords, 'o', false, 'j', Action::kLower},
        {kCapitalWords, 's', false, ' ', Action::kUpper},   // after a blank
        {kCapitalWords, 'm', false, '.', Action::kUpper},   // right after a period
        {kCapitalWords, 'x', true, 'a', Action::kUpper},    // Shift always
        {kNumbers, '7', false, 0, Action::kKeep},
        {kNumbers, '-', false, 0, Action::kKeep},
        {kNumbers, '+', false, 0, Action::kKeep},
        {kNumbers, '.', false, 0, Action::kSwallow},
        {kNumbers, 'a', false, 0, Action::kSwallow},
        {9, 'a', false, 0, Action::kKeep},                  // unknown rule acts as none
        {kNumbers | kPasswordFlag, 'a', false, 0, Action::kSwallow},
    };
    // The flags and the character are added to a failure's message, since a bare Action mismatch
    // would not tell which row failed. The last row passes 0x0804, and the mask leaves rule 4, so
    // a letter is swallowed as without the password bit.
    for (const auto& c : cases) {
        EXPECT_EQ(CaseAction(c.flags, c.c, c.shift, c.before), c.action) << c.flags << " '" << c.c << "'";
    }
}

TEST(TextFieldLogic, InitialFlagsFromTheStyle) {
    EXPECT_EQ(InitialFlags(false, false, false), 0u);
    EXPECT_EQ(InitialFlags(true, true, false), 2u);  // lower case wins
    EXPECT_EQ(InitialFlags(false, true, false), 1u);
    EXPECT_EQ(InitialFlags(false, false, true), 0x0800u);
}

}  // namespace
}  // namespace cvnctl::textfield
