// Status bar geometry and flag groups, without windows.
#include "controls/statusbar_logic.h"

#include <gtest/gtest.h>

#include <vector>

namespace cvnctl::statusbar {
namespace {

struct PlaceCase {
    const char* what;
    int client_right;
    std::vector<int> widths;  // the last is not read
    std::vector<Span> expected;
};

class PlacePanesTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePanesTest, FromTheRightLeftwards) {
    const PlaceCase& c = GetParam();
    std::vector<Span> got(c.widths.size(), Span{-1, -1});
    PlacePanes(0, c.client_right, c.widths.data(), c.widths.size(), got.data());
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        if (c.expected[i].empty()) {
            EXPECT_TRUE(got[i].empty());
        } else {
            EXPECT_EQ(got[i].left, c.expected[i].left);
            EXPECT_EQ(got[i].right, c.expected[i].right);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacePanesTest,
    ::testing::Values(
        // Edge gap 3 right of pane 0, pane gap 2 between, the last from 3.
        PlaceCase{"two panes", 600, {150, 999}, {{447, 597}, {3, 445}}},
        PlaceCase{"three panes", 600, {100, 55, 0}, {{497, 597}, {440, 495}, {3, 438}}},
        PlaceCase{"a single pane takes all", 200, {50}, {{3, 197}}},
        // The first pane's left is raised to 3; no room is left for the rest.
        PlaceCase{"narrow bar", 60, {150, 0}, {{3, 57}, {0, 0}}},
        PlaceCase{"room just above the gap", 100, {97, 0}, {{3, 97}, {0, 0}}},
        // Exactly the gap left: pane 1 is not placed.
        PlaceCase{"room equal to a gap", 100, {95, 0}, {{3, 97}, {0, 0}}},
        PlaceCase{"nothing at all", 3, {10, 0}, {{0, 0}, {0, 0}}},
        PlaceCase{"negative width counts as none", 100, {-20, 0}, {{0, 0}, {3, 95}}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) {
        std::string n = info.param.what;
        for (char& ch : n) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return n;
    });

TEST(StatusBarLogic, MeasuredWidthGrowsUnlessTakenAnew) {
    EXPECT_EQ(Remember(80, 30, false), 80);
    EXPECT_EQ(Remember(80, 120, false), 120);
    EXPECT_EQ(Remember(80, 30, true), 30);
}

struct GroupCase {
    uint32_t current, given, expected;
    bool relayout, repaint;
};

TEST(StatusBarLogic, FlagGroupsAreReplacedOnlyWhenTouched) {
    const GroupCase cases[] = {
        // Animated pane set up hidden and automatic: show it, then stop and hide it.
        {0x00122214, 0x2104, 0x00122114, false, true},
        {0x00122114, 0x1204, 0x00121214, false, true},
        // Only the width group: lays out again.
        {0x00212142, 0x0012, 0x00212112, true, false},
        // The automatic group alone needs no repaint.
        {0x00212142, 0x1002, 0x00211142, false, false},
        // Alignment groups repaint.
        {0x00212141, 0x00040001, 0x00242141, false, true},
        {0x00212141, 0x00400001, 0x00412141, false, true},
        // A touched group with the same value changes nothing.
        {0x00212141, 0x00210141, 0x00212141, false, false},
        // The kind nibble is never replaced.
        {0x00000004, 0x00000008, 0x00000004, false, false},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.current << " with " << c.given);
        FlagUpdate u = ReplaceGroups(c.current, c.given);
        EXPECT_EQ(u.flags, c.expected);
        EXPECT_EQ(u.relayout, c.relayout);
        EXPECT_EQ(u.repaint, c.repaint);
    }
}

}  // namespace
}  // namespace cvnctl::statusbar
