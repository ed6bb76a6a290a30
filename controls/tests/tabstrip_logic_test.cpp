/*
 * Checks the tab strip's arithmetic and text rules through plain function calls, with no window or
 * message involved. Lengths computed for the tabs are what the row start and the hit test work
 * from, so all three must agree that neighbouring tabs share one border pixel. The mnemonic cases
 * cover parsing one text first and then searching a list of them.
 */
#include "controls/tabstrip_logic.h"

#include <gtest/gtest.h>

#include <vector>

namespace cvnctl::tabstrip {
namespace {

TEST(TabStripLogic, ThicknessFollowsFontAndMargin) {
    EXPECT_EQ(Thickness(16, 2, 0), 23);
    EXPECT_EQ(Thickness(16, 2, kOuterMargin), 24);
}

struct LengthCase {
    uint32_t style;
    int count;
    int strip;
    // Text widths, which affect the result only under kSizeToText; the other cases ignore them.
    std::vector<int> extents;
    std::vector<int> expected;
};

TEST(TabStripLogic, LengthsTable) {
    const LengthCase cases[] = {
        {0, 4, 301, {1, 2, 3, 4}, {75, 75, 75, 75}},                 // 302 shared by 4
        {kSpreadRest, 4, 301, {1, 2, 3, 4}, {76, 76, 75, 75}},      // rest to the first tabs
        {kOuterMargin, 4, 301, {0, 0, 0, 0}, {75, 75, 75, 75}},     // 300 shared
        {kOuterMargin | kSpreadRest, 3, 301, {0, 0, 0}, {100, 100, 100}},
        {kSizeToText, 3, 301, {50, 7, 0}, {60, 17, 10}},             // extent + 10
        {kSpreadRest, 3, 10, {0, 0, 0}, {4, 4, 3}},
    };
    for (const auto& c : cases) {
        std::vector<int> got(c.count);
        // The function writes through a bare pointer, so got must already hold count elements.
        // Shared borders add one pixel to the strip: 10 becomes 11, and 11 / 3 leaves 2 over for
        // the first two tabs.
        ComputeLengths(c.style, c.count, c.strip, c.extents.data(), got.data());
        EXPECT_EQ(got, c.expected) << "style " << c.style << " strip " << c.strip;
    }
}

TEST(TabStripLogic, RowStartByAlignment) {
    const int lengths[] = {40, 60};
    EXPECT_EQ(RowStart(0, 200, lengths, 2), 0);
    // The lengths sum to 100, so the start is 200 + 1 - 100 = 101, and centring halves that to 50.
    EXPECT_EQ(RowStart(kAlignEnd, 200, lengths, 2), 101);
    EXPECT_EQ(RowStart(kAlignCentre, 200, lengths, 2), 50);
}

TEST(TabStripLogic, HitTestBordersAndGaps) {
    const int lengths[] = {40, 60};
    struct { uint32_t style; int along; int tab; } cases[] = {
        {0, 0, -1},   {0, 1, 0},   {0, 39, 0}, {0, 40, -1},  // shared border
        {0, 41, 1},   {0, 99, 1},  {0, 100, -1}, {0, 150, -1},
        {kAlignEnd, 50, -1}, {kAlignEnd, 102, 0}, {kAlignEnd, 199, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HitTest(c.style, 200, lengths, 2, c.along), c.tab) << c.style << " at " << c.along;
    }
    EXPECT_EQ(HitTest(0, 200, lengths, 0, 10), -1);
}

TEST(TabStripLogic, MnemonicTable) {
    const struct {
        const char* text;
        unsigned char expected;
    } cases[] = {
        {"&Daily", 'D'},        {"Task &list", 'L'}, {"&&Both &x", 'X'}, {"A&&B", 0},
        {"No letter", 0},       {"", 0},             {"Trailing&", 0},   {"&\xe9t\xe9", 0xC9},
        {"&7 days", '7'},
    };
    for (const auto& c : cases) EXPECT_EQ(Mnemonic(c.text), c.expected) << c.text;
    EXPECT_EQ(WithoutMnemonic("&Daily"), "Daily");
    EXPECT_EQ(WithoutMnemonic("&&Both &x&"), "&Both x");
    EXPECT_EQ(WithoutMnemonic(nullptr), "");
    EXPECT_EQ(Mnemonic(nullptr), 0);
}

TEST(TabStripLogic, TabWithMnemonicTakesTheFirstInAnyCase) {
    const char* const texts[] = {"&Daily", "&Weekly", "No letter", "&People", "&Day again"};
    EXPECT_EQ(TabWithMnemonic(texts, 5, 'w'), 1);
    EXPECT_EQ(TabWithMnemonic(texts, 5, 'P'), 3);
    EXPECT_EQ(TabWithMnemonic(texts, 5, 'd'), 0);
    EXPECT_EQ(TabWithMnemonic(texts, 5, 'N'), -1);
    EXPECT_EQ(TabWithMnemonic(texts, 3, 'p'), -1);  // beyond the count
    // Texts without a mnemonic yield 0 as well, so key 0 must not match "No letter".
    EXPECT_EQ(TabWithMnemonic(texts, 5, 0), -1);
}

}  // namespace
}  // namespace cvnctl::tabstrip
