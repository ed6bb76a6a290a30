// Text buffers and text helpers.
#include <gtest/gtest.h>

#include <string>

#include "platform/cvntools.h"

namespace {

// A buffer is filled through calls that return how many characters they added, then read, cleared
// and destroyed, after which its handle must be refused. The helper tests cover case-blind
// searching and prefix comparison on plain C strings.
TEST(MemBuf, GrowsAndCounts) {
    HMEMBUF b = CREATEMEMBUF();
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(MEMBUFTEXT(b), "");
    EXPECT_EQ(_BPUTS(b, "Goto "), 5);
    EXPECT_EQ(_BPUTC(b, 'L'), 1);
    EXPECT_EQ(_BPUTS(b, ""), 0);
    EXPECT_EQ(_BPUTC(b, 0), 0);  // NUL never enters the text
    EXPECT_EQ(_BPUTS(b, nullptr), 0);
    std::string big(100000, 'x');
    EXPECT_EQ(_BPUTS(b, big.c_str()), 100000);
    // "Goto " gives 5, 'L' gives 1 and the long text 100000. The empty, null and NUL puts must
    // have added nothing.
    EXPECT_EQ(MEMBUFLENGTH(b), 100006u);
    EXPECT_EQ(std::string(MEMBUFTEXT(b)).substr(0, 7), "Goto Lx");
    CLEARMEMBUF(b);
    EXPECT_EQ(MEMBUFLENGTH(b), 0u);
    DESTROYMEMBUF(b);
    // A destroyed buffer is refused, not used.
    EXPECT_EQ(_BPUTS(b, "x"), 0);
    EXPECT_EQ(MEMBUFTEXT(b), nullptr);
    EXPECT_EQ(MEMBUFLENGTH(b), 0u);
    DESTROYMEMBUF(b);
}

TEST(TextHelpers, FindStringIgnoresCase) {
    const char* value = "Mail via CvnWin gateway";
    // The result points into the searched text itself. "Mail via " is 9 characters, and "CvnWin "
    // adds 7 more to reach 16.
    EXPECT_EQ(FINDSTRING(value, "CVNWIN"), value + 9);
    EXPECT_EQ(FINDSTRING(value, "gateway"), value + 16);
    // The text ends before the final s can match, so the search has to stop at the terminator.
    EXPECT_EQ(FINDSTRING(value, "gateways"), nullptr);
    EXPECT_EQ(FINDSTRING(value, ""), value);
    EXPECT_EQ(FINDSTRING("", "a"), nullptr);
    EXPECT_EQ(FINDSTRING(nullptr, "a"), nullptr);
}

TEST(TextHelpers, ComparePrefix) {
    EXPECT_EQ(COMPAREPREFIX("NoWin /play", "nowin", 5), 0);
    // At most 5 characters are compared, so the rest of the command line does not matter.
    EXPECT_EQ(COMPAREPREFIX("play", "nowin", 5), 1);
    EXPECT_EQ(COMPAREPREFIX("now", "nowin", 5), -1);  // the shorter text ends first
    EXPECT_EQ(COMPAREPREFIX("abc", "abd", 2), 0);
    // The length exceeds both texts; the comparison ends at their common terminator and counts as
    // equal.
    EXPECT_EQ(COMPAREPREFIX("abc", "abc", 10), 0);
}

}  // namespace
