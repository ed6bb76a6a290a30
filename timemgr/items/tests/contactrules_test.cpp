// The contact talk's rules: numbers answered as text, and the execute
// string that shows a linked record, which a stored name cannot extend.
#include <gtest/gtest.h>

#include "timemgr/items/logic/contactrules.h"

using namespace timemgr;

TEST(ContactRules, NumbersAnsweredAsText) {
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {
        {"00123", 123}, {"", 0}, {" \t42x", 42}, {"-7", -7}, {"+9", 9}, {"abc", 0}, {"4294967295", -1},
        {"2147483648", INT32_MIN}, {"99999999999", static_cast<int32_t>(99999999999LL & 0xFFFFFFFF)},
    };
    for (const auto& c : cases) EXPECT_EQ(ContactNumber(c.text), c.number) << c.text;
}

TEST(ContactRules, RecordFindNamesTheLinkAndNothingMore) {
    EXPECT_EQ(RecordFindCommand("CONTACTS", 123, 45), "[RecordFind(CONTACTS,123,45)]");
    EXPECT_EQ(RecordFindCommand("DB", -1, 0), "[RecordFind(DB,-1,0)]");
    for (const char* bad : {"", "A)][Exit", "A,B", "A]", "A(", "\"A\"", "A\nB"})
        EXPECT_FALSE(RecordFindCommand(bad, 1, 2).has_value()) << bad;
}
