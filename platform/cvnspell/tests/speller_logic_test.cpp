// The speller's words: the list and the user's words, ignore-all and
// change-all, suggestions by edit distance.
#include <gtest/gtest.h>

#include "platform/cvnspell/speller_logic.h"

using namespace cvnspell;

TEST(Lexicon, KnowsListedAddedAndIgnoredWordsWithoutCase) {
    Lexicon l;
    // Three words count: the second "the" is a duplicate, and the empty line, the 80-byte line and
    // the line with a blank are skipped.
    EXPECT_EQ(3u, l.AddList("the\r\nquick\nbrown\n\nthe\n" + std::string(80, 'x') + "\nwith blank\n"));
    for (const char* w : {"the", "The", "QUICK", "brown"}) EXPECT_TRUE(l.Knows(w)) << w;
    EXPECT_FALSE(l.Knows("brwn"));
    l.Ignore("brwn");
    EXPECT_TRUE(l.Knows("BRWN"));
    l.Add("Halvorix");
    EXPECT_TRUE(l.Knows("halvorix"));
    // Add refuses a word with a blank without any sign, so the test has to ask Knows.
    l.Add("two words");
    EXPECT_FALSE(l.Knows("two words"));
    std::string r;
    EXPECT_FALSE(l.Replacement("teh", r));
    l.ChangeAll("teh", "the");
    ASSERT_TRUE(l.Replacement("Teh", r));
    EXPECT_EQ("the", r);
    EXPECT_EQ("word\r\n", UserFileLine("word"));
    EXPECT_EQ("", UserFileLine("a b"));
    // 80 bytes is one more than kWordMax allows.
    EXPECT_EQ("", UserFileLine(std::string(80, 'y')));
}

TEST(Lexicon, SuggestsNearWordsNearestFirst) {
    struct Case {
        const char* a;
        const char* b;
        size_t distance;
    };
    // The limit of 3 lets the largest distance here through uncut: "kitten" to "sitting" takes two
    // changes and one insertion.
    for (const Case& c : {Case{"brwn", "brown", 1}, Case{"teh", "the", 1}, Case{"form", "from", 1},
                          Case{"abc", "abc", 0}, Case{"kitten", "sitting", 3}, Case{"", "ab", 2}})
        EXPECT_EQ(c.distance, EditDistance(c.a, c.b, 3)) << c.a << " " << c.b;
    // All six letters differ, yet the answer is limit + 1 and not 6.
    EXPECT_EQ(3u, EditDistance("abcdef", "uvwxyz", 2));
    Lexicon l;
    l.AddList("brown\ngrown\nbrow\nblown\nfox\nbread\n");
    // Folded to "brwn", the word is 1 edit from "brown" and 2 from "blown", "brow" and "grown".
    // The maximum of 3 cuts off "grown", the last of these by alphabet, while "bread" at 3 edits
    // is too far.
    std::vector<std::string> s = l.Suggest("Brwn", 3);
    ASSERT_EQ(3u, s.size());
    EXPECT_EQ("brown", s[0]);
    EXPECT_EQ("blown", s[1]);  // distance 2, then alphabetical
    EXPECT_EQ("brow", s[2]);
    EXPECT_TRUE(l.Suggest("zzzzzz", 5).empty());
}
