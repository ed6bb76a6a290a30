/*
 * Tests the drawing calls on a bare TuiScreen of 80 by 25 cells, then the CP437 tables they rely
 * on for pictures. Each screen test has its own screen in memory and reads cells back through the
 * fixture's helpers, so no order between tests matters. Much of it concerns the edges: which calls
 * run on to the next row, which are cut off, and what is reported for cells or cursors off the
 * screen.
 */
#include <gtest/gtest.h>

#include "dbconvert/tui/cp437.h"
#include "dbconvert/tui/screen.h"
#include "tui_fixture.h"

using namespace tui;
using tuitest::Attrs;
using tuitest::Text;

namespace {

// Spaces in 07 throughout, so that a stray write shows up in either the character or the
// attribute.
TuiScreen Blank() {
    TuiScreen s;
    ScrClear(s, ' ', 0x07);
    return s;
}

}  // namespace

// Corners are given inclusively: 10 to 13 by 3 to 5 is four columns by three rows. Styles outside
// 1 to 4 draw no characters at all.
TEST(Screen, BoxStylesDrawTheirCornersEdgesAndSidesAndLeaveTheInside) {
    struct Case {
        int style;
        std::vector<std::string> rows;
    } cases[] = {
        {1, {"┌──┐", "│  │", "└──┘"}},
        {2, {"╔══╗", "║  ║", "╚══╝"}},
        {3, {"╓──╖", "║  ║", "╙──╜"}},
        {4, {"╒══╕", "│  │", "╘══╛"}},
        {0, {"    ", "    ", "    "}},
        {5, {"    ", "    ", "    "}},
    };
    for (const Case& c : cases) {
        TuiScreen s = Blank();
        ScrBox(s, 10, 3, 13, 5, c.style, 0x1F);
        EXPECT_EQ(c.rows, tuitest::TextRows(s, 10, 3, 4, 3)) << "style " << c.style;
        if (c.style >= 1 && c.style <= 4) {
            EXPECT_EQ("1F 07*2 1F", Attrs(s, 10, 4, 4));
        }
    }
}

TEST(Screen, NothingIsWrittenOutsideTheCells) {
    TuiScreen s = Blank();
    // A run past the right edge goes on at the next row ...
    ScrPutText(s, 78, 3, "abcd", 0x70);
    EXPECT_EQ("ab", Text(s, 78, 3, 2));
    EXPECT_EQ("cd", Text(s, 0, 4, 2));
    // ... and stops at the last cell.
    ScrPutRun(s, 77, 24, '#', 10, 0x70);
    EXPECT_EQ("###", Text(s, 77, 24, 3));
    EXPECT_EQ(' ', s.at(0, 0).ch);
    // Off-screen places are dropped, single cells never wrap.
    ScrPutChar(s, 80, 5, 'x', 0x70);
    ScrPutChar(s, -1, 5, 'x', 0x70);
    ScrPutChar(s, 5, 25, 'x', 0x70);
    ScrPutAttr(s, 5, -1, 0x70);
    ScrFill(s, 76, 22, 85, 30, '*', 0x1F);
    // Cells lie row after row, so an unchecked write to column 80 of row 5 would land here, in
    // column 0 of row 6.
    EXPECT_EQ(' ', s.at(0, 6).ch);
    EXPECT_EQ("****", Text(s, 76, 22, 4));
    EXPECT_EQ(' ', s.at(0, 23).ch);
    // A shadow column beyond the edge (a box 78 columns wide at column 2).
    ScrBox(s, 2, 9, 79, 15, 1, 0x70);
    for (int r = 10; r <= 16; ++r) ScrPutAttr(s, 80, r, 0x08);
    // Likewise, column 80 of row 10 would be this cell.
    EXPECT_EQ(0x07, s.at(0, 11).attr);
}

TEST(Screen, SavedRectanglesRestoreExactlyAlsoWhereTheyLeaveTheScreen) {
    TuiScreen s;
    tuitest::FillPattern(s);
    const TuiScreen before = s;
    // Each cell takes two bytes, the character and then its attribute.
    uint8_t buffer[ScrRectBytes(10, 4)];
    // Of the ten columns only 75 to 79 exist, and of the four rows only 22 to 24.
    ScrSaveRect(s, 75, 22, 10, 4, buffer);
    EXPECT_EQ(before.at(75, 22).ch, buffer[0]);
    EXPECT_EQ(before.at(75, 22).attr, buffer[1]);
    EXPECT_EQ(0, buffer[2 * 5]);  // column 80 saves as zeros
    ScrFill(s, 70, 20, 79, 24, ' ', 0);
    ScrRestoreRect(s, 75, 22, 10, 4, buffer);
    for (int c = 75; c < 80; ++c)
        for (int r = 22; r < 25; ++r) EXPECT_EQ(before.at(c, r).ch, s.at(c, r).ch) << c << "," << r;
    // Outside the saved rectangle, so it must keep the fill.
    EXPECT_EQ(' ', s.at(70, 22).ch);
}

// A line feed goes back to the starting column, here 10, not to the screen's left edge.
TEST(Screen, LinesStartAtTheColumnAndPrintfFormats) {
    TuiScreen s = Blank();
    ScrPutLines(s, 10, 3, 0x70, "ab\ncd");
    EXPECT_EQ("ab", Text(s, 10, 3, 2));
    EXPECT_EQ("cd", Text(s, 10, 4, 2));
    ScrPrintf(s, 1, 24, 0x30, "Converted databases placed in: %s", "C:\\CVN6\\DATA\\");
    EXPECT_EQ("Converted databases placed in: C:\\CVN6\\DATA\\", Text(s, 1, 24, 44));
    EXPECT_EQ("30*44", Attrs(s, 1, 24, 44));
}

TEST(Screen, CursorShapesAndTheHiddenCursor) {
    TuiScreen s = Blank();
    int col, row, shape;
    ScrSetCursor(s, 0, 23);
    ScrCursorShape(s, kCursorUnderline);
    EXPECT_EQ(kCursorUnderline, ScrGetCursor(s, col, row, shape));
    EXPECT_EQ(0, col);
    EXPECT_EQ(23, row);
    ScrCursorShape(s, 7);  // any other shape is a block
    EXPECT_EQ(kCursorBlock, ScrGetCursor(s, col, row, shape));
    ScrCursorShape(s, kCursorHidden);
    // A hidden cursor reports column 50, row 100, below the last row, in place of the position set
    // earlier.
    EXPECT_EQ(kCursorHidden, ScrGetCursor(s, col, row, shape));
    EXPECT_EQ(50, col);
    EXPECT_EQ(100, row);
}

// A forced adaptor and mode hold until detection is run, which replaces both.
TEST(Screen, DetectionFindsAnEgaInModeThreeAndAForcedDisplayStays) {
    TuiScreen s;
    ScrForceAdaptor(s, kAdaptorMono, 7, 80);
    EXPECT_EQ(kAdaptorMono, s.ScrAdaptor);
    EXPECT_EQ(7, s.ScrMode);
    ScrDetectAdaptor(s);
    EXPECT_EQ(kAdaptorEgaVga, s.ScrAdaptor);
    EXPECT_EQ(3, s.ScrMode);
    EXPECT_EQ(80, s.ScrColumns);
}

TEST(Cp437, PicturesAndLettersMapBothWays) {
    EXPECT_EQ(u'╔', Cp437ToUnicode(0xC9));
    EXPECT_EQ(u'☺', Cp437ToUnicode(0x01));
    EXPECT_EQ(u'⌂', Cp437ToUnicode(0x7F));
    EXPECT_EQ(u' ', Cp437ToUnicode(0x00));
    // Starts at 1 because byte 0 also maps to a space and would come back as 0x20. The way back
    // returns -1 for a character the code page lacks.
    for (int c = 1; c < 256; ++c) EXPECT_EQ(c, UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c)))) << c;
    EXPECT_EQ(0x84, UnicodeToCp437(u'ä'));
    EXPECT_EQ(-1, UnicodeToCp437(u'€'));
    EXPECT_EQ("Ä═", Cp437ToUtf8("\x8E\xCD"));
}
