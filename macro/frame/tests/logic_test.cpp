// Window-free rules of the macro manager's frame: the command line and its
// hand-over, the launch table, the recent-file list and the code view's
// arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/frame/logic/commandline.h"
#include "macro/frame/logic/menurules.h"
#include "macro/frame/logic/settings.h"
#include "macro/frame/logic/viewrules.h"

namespace {

using namespace zmacro;

TEST(CommandLine, FirstWordAndSwitches) {
    struct Case {
        const char* line;
        const char* name;
        unsigned flags;
    };
    // A slash outside quotes ends the name even without a blank before it, and inside quotes it
    // belongs to the name. Switches ignore case and must be there in full length: "/nowindow"
    // begins with "/nowin" and counts, "/no" is too short. An unclosed quote takes the rest of the
    // line, so the "/play" in it sets no flag.
    const Case cases[] = {
        {"", "", 0},
        {"TEST /play", "TEST", kCmdPlay},
        {"   TEST/nowin", "TEST", kCmdNoWindow},
        {"/play", "", kCmdPlay},
        {"c:\\macros\\a.mac /NOWIN /Play", "c:\\macros\\a.mac", kCmdNoWindow | kCmdPlay},
        {"TEST /nowindow", "TEST", kCmdNoWindow},   // matched over the switch's length
        {"TEST /no /pla", "TEST", 0},
        {"A B /play", "A", kCmdPlay},               // a second word is skipped
        {"\"C:\\My macros\\A.MAC\" /play", "C:\\My macros\\A.MAC", kCmdPlay},
        {" \"C:\\a/b\"/nowin", "C:\\a/b", kCmdNoWindow},
        {"\"unclosed /play", "unclosed /play", 0},
    };
    for (const Case& c : cases) {
        // The "?" shows that the parser writes the name even when there is none; a name left
        // untouched would fail the empty cases.
        std::string name = "?";
        EXPECT_EQ(MacParseCommandLine(c.line, &name), c.flags) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

TEST(CommandLine, HandOverIsLengthChecked) {
    std::vector<uint8_t> bytes = MacMakeHandOver("TEST /play");
    // Ten characters and the closing NUL, which travels with the text.
    ASSERT_EQ(bytes.size(), 11u);
    std::string line;
    ASSERT_TRUE(MacReadHandOver(bytes.data(), bytes.size(), &line));
    EXPECT_EQ(line, "TEST /play");

    // The limit counts the NUL, so the longest line that can be handed over has kMacHandOverMax -
    // 1 characters.
    EXPECT_TRUE(MacMakeHandOver(std::string(kMacHandOverMax, 'x')).empty());
    EXPECT_FALSE(MacMakeHandOver(std::string(kMacHandOverMax - 1, 'x')).empty());
    const char noNul[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(MacReadHandOver(noNul, sizeof noNul, &line));   // the text runs past the bytes
    EXPECT_FALSE(MacReadHandOver(nullptr, 5, &line));
    EXPECT_FALSE(MacReadHandOver("x", 0, &line));
    // One byte over the limit is refused by size alone, although the very first byte is already a
    // NUL.
    std::vector<char> big(kMacHandOverMax + 1, 0);
    EXPECT_FALSE(MacReadHandOver(big.data(), big.size(), &line));
    // The array has four bytes, with a NUL after A and one after B. Reading ends at the first, so
    // bytes behind it are accepted but ignored.
    const char two[] = "A\0B";
    ASSERT_TRUE(MacReadHandOver(two, sizeof two, &line));
    EXPECT_EQ(line, "A");
}

TEST(LaunchTable, EightEntriesWithTheSeparatorAndF9) {
    ASSERT_EQ(std::size(kMacLaunchTable), 8u);
    // Command 0 marks the separator, which is why looking up id 0 below must give no program.
    EXPECT_EQ(kMacLaunchTable[4].command, 0);
    EXPECT_EQ(kMacLaunchTable[7].command, CMD_LAUNCH_CALC);
    // Program numbers don't simply follow the ids: 855 gives 6 but 856 gives 8. The result 0 means
    // that the id starts nothing.
    const std::vector<std::pair<unsigned, uint16_t>> programs = {
        {850, 1}, {851, 2}, {852, 3}, {853, 4}, {854, 5}, {855, 6}, {856, 8}, {857, 0}, {860, 0}, {0, 0}};
    for (const auto& [id, program] : programs) EXPECT_EQ(MacLaunchProgramOf(id), program) << id;
}

TEST(RecentFiles, OrderCapitalsAndLimits) {
    MacRecentList list;
    for (const char* name : {"a.mac", "b.mac", "c.mac", "d.mac"}) MacRecentAdd(list, name);
    EXPECT_EQ(list, (MacRecentList{"d.mac", "c.mac", "b.mac", "a.mac"}));
    // Names are compared without regard to case, and the newest spelling replaces the stored one.
    MacRecentAdd(list, "B.MAC");   // third: becomes first, the others keep their order
    EXPECT_EQ(list, (MacRecentList{"B.MAC", "d.mac", "c.mac", "a.mac"}));
    MacRecentAdd(list, "e.mac");   // a fifth name: the oldest goes
    EXPECT_EQ(list, (MacRecentList{"e.mac", "B.MAC", "d.mac", "c.mac"}));
    // A name over the limit is not shortened; the list stays as it was, with "e.mac" first.
    MacRecentAdd(list, std::string(kMacRecentNameMax + 1, 'x'));
    EXPECT_EQ(list[0], "e.mac");

    MacRecentList read = {"", "x.mac", "", "y.mac"};
    // Gaps close towards the front with the order kept, and the empty entries move to the end.
    MacRecentCompact(read);
    EXPECT_EQ(read, (MacRecentList{"x.mac", "y.mac", "", ""}));
    // Empty entries give no menu item. The call also changes the list passed in: its names are in
    // capitals afterwards, as the check of read[0] shows.
    std::vector<MacRecentItem> items = MacRecentItems(read);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 115u);
    EXPECT_EQ(items[0].text, "&1 X.MAC");
    EXPECT_EQ(items[1].id, 116u);
    EXPECT_EQ(items[1].text, "&2 Y.MAC");
    EXPECT_EQ(read[0], "X.MAC");
    // The index counts from 0, the number in the key from 1.
    EXPECT_EQ(MacRecentKey(3), "sLastOpen4");
}

TEST(Settings, ShowCommandAndFontFace) {
    // Starting minimized without activation wins over the saved maximized flag; the other show
    // command tested gives way to it.
    EXPECT_EQ(MacPlacementShow(kShowMinNoActive, 1), kShowMinNoActive);
    EXPECT_EQ(MacPlacementShow(1, 1), kShowMaximized);
    EXPECT_EQ(MacPlacementShow(1, 0), 1);
    MacPlacement p;
    // Only x is set, and one coordinate alone must not move the window.
    p.x = 10;
    EXPECT_FALSE(p.moves());   // iYpos -1: the default position stays
    EXPECT_EQ(MacFontFace(std::string(40, 'f')).size(), kMacFontFaceMax);
}

TEST(ViewRules, KeepVisibleAndTheLineUnderTheMouse) {
    struct Keep {
        int top, rows, lines, current, wantTop;
        bool changed;
    };
    const Keep keeps[] = {
        {0, 20, 400, 400, 381, true},    // Bottom of a 400-line macro
        {50, 20, 45, 44, 26, true},      // the macro was cut down under the top
        {0, 20, 10, 5, 0, false},
        {30, 20, 400, 10, 10, true},     // above the top
        {5, 20, 400, 24, 5, false},      // on the last whole row
        {5, 0, 400, 300, 5, false},      // no whole row
    };
    for (const Keep& k : keeps) {
        // The top is passed in and out, so a copy is used and the table keeps its starting value
        // for the message.
        int top = k.top;
        EXPECT_EQ(MacViewKeepVisibleTop(&top, k.rows, k.lines, k.current), k.changed) << k.top << " " << k.current;
        EXPECT_EQ(top, k.wantTop) << k.top << " " << k.current;
    }
    const int h = 16;
    EXPECT_EQ(MacViewLineAtY(MacViewRowTop(3, h) + h - 1, 10, h, 100), 13);   // the lowest pixel of a row
    EXPECT_EQ(MacViewLineAtY(MacViewRowTop(3, h) + h, 10, h, 100), 14);
    EXPECT_EQ(MacViewLineAtY(MacViewRowTop(5, h), 0, h, 5), 5);              // the empty position n
    EXPECT_EQ(MacViewLineAtY(MacViewRowTop(6, h), 0, h, 5), -1);             // below it
    // A row height of 0 must answer -1 before anything is divided by it.
    EXPECT_EQ(MacViewLineAtY(50, 0, 0, 5), -1);
    for (int line = 0; line < 8; ++line) {
        const bool inside = line >= 3 && line < 6;
        EXPECT_EQ(MacViewLineSelected(true, 3, 6, line), inside) << line;
        EXPECT_EQ(MacViewLineSelected(true, 6, 3, line), inside) << line;
        EXPECT_FALSE(MacViewLineSelected(false, 3, 6, line));
    }
}

}  // namespace
