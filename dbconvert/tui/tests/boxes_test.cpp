/*
 * Runs the library's ready-made boxes on scripted input and checks both their answers and the
 * cells they draw. Input is queued before the call, because a box does not return until it is
 * answered. After(50) delays the first key, so the box has to wait, and the screen it presents
 * meanwhile stays in input.shown for the checks. An exhausted count of 0 at the end proves that no
 * box fell back on the Esc keys the backend supplies once its script is empty. The progress window
 * works differently: the test itself opens, polls and closes it and reads tui.screen directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbconvert/tui/boxes.h"
#include "tui_fixture.h"

using namespace tui;
using Rows = std::vector<std::string>;
using tuitest::Attrs;
using tuitest::Text;

namespace {

class Boxes : public tuitest::TuiTest {
protected:
    // What the screen showed while the box waited for its first key.
    const TuiScreen& Shown() const { return input.shown; }
    // The left frame column of the box drawn on row.
    int LeftEdge(int row) const {
        // 0xDA is the single-line corner ┌ in code page 437. Unfocused buttons have it too, so row
        // must be the box's top row: 9 for the message boxes, 8 for the input box.
        for (int c = 0; c < kScreenColumns; ++c)
            if (Shown().at(c, row).ch == 0xDA) return c;
        return -1;
    }
};

}  // namespace

// The left frame column is (80 - inner width) / 2, rounded down: 76 gives 2 and 10 gives 35. The
// second text has 71 characters and keeps 67 of them plus three dots, which makes 70 again.
TEST_F(Boxes, MessagesOfSeventyCharactersShowWholeLongerOnesAreCut) {
    const std::string seventy(70, 'm'), seventyOne = std::string(67, 'a') + "bcde";
    input.After(50).Key(vk::kEscape, 27);
    DlgInfoBox(tui, "%s", seventy.c_str());
    EXPECT_EQ(2, LeftEdge(9));  // inner width 76
    EXPECT_EQ(seventy, Text(Shown(), 8, 11, 70));
    EXPECT_EQ(0x70, Shown().at(8, 11).attr);

    input.After(50).Key(vk::kReturn, 13);
    DlgErrorBox(tui, "%s", seventyOne.c_str());
    EXPECT_EQ(2, LeftEdge(9));
    EXPECT_EQ(std::string(67, 'a') + "...", Text(Shown(), 8, 11, 70));
    // The error box draws in dialog set 2 (normal 0x4F), the info box above in set 1 (0x70).
    EXPECT_EQ(0x4F, Shown().at(8, 11).attr);

    input.After(50).Type("o");
    DlgErrorBox(tui, "No");
    EXPECT_EQ(35, LeftEdge(9));  // at least 10 wide
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Boxes, YesNoBoxLayoutAndAnswers) {
    input.After(50).Key(vk::kEscape, 27);
    EXPECT_EQ(0, DlgAskYesNo(tui, "Delete it?", "", ""));
    // Width 24 at column 28; the question icon; buttons at inner row 4,
    // columns 1 and 13, the first focused.
    const Rows faces = {"╔════════╗  ┌────────┐", "║  Yes   ║  │   No   │", "╚════════╝  └────────┘"};
    EXPECT_EQ(faces, tuitest::TextRows(Shown(), 30, 14, 22, 3));
    // Set 3 across both buttons: the focused Yes takes 0F with its hot key Y in 0E. The 60*6 run
    // is the two-cell gap plus the frame and three blanks before N, which is 64.
    EXPECT_EQ("0F*3 0E 0F*6 60*6 64 60*5", Attrs(Shown(), 30, 15, 22));
    EXPECT_EQ((Rows{"▄▀▄", " ▄▀", " ▄ "}), tuitest::TextRows(Shown(), 30, 10, 3, 3));
    EXPECT_EQ("Delete it?", Text(Shown(), 35, 10, 10));
    EXPECT_EQ("┌", Text(Shown(), 28, 9, 1));
    EXPECT_EQ("┐", Text(Shown(), 53, 9, 1));

    input.Type("y");
    EXPECT_EQ(1, DlgAskYesNo(tui, "a", "b", "c"));
    // Right moves the focus from Yes to No, so Enter answers 0 here, while Enter alone takes the
    // first button.
    input.Key(vk::kRight).Key(vk::kReturn, 13);
    EXPECT_EQ(0, DlgAskYesNo(tui, "a", "b", "c"));
    input.Key(vk::kReturn, 13);
    EXPECT_EQ(1, DlgAskOkCancel(tui, "a", "", ""));
    input.Type("c");
    EXPECT_EQ(0, DlgAskOkCancel(tui, "a", "", ""));
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Boxes, ButtonBoxesAnswerTheButtonCountedFromZero) {
    DlgButtonBoxText text;
    text.lines[1] = "Error accessing drive A:";
    // The underscore marks the hot key and is not drawn, which is why a typed r answers button 1.
    text.buttons[0] = "_Abort ";
    text.buttons[1] = "_Retry ";
    input.Type("r");
    EXPECT_EQ(1, DlgButtonBox(tui, text));
    input.Key(vk::kReturn, 10, kLeftCtrl);  // accept without a button: the first
    EXPECT_EQ(0, DlgButtonBox(tui, text));
    input.After(50).Key(vk::kEscape, 27);
    // Esc gives -2, which cannot be mistaken for a button number.
    EXPECT_EQ(-2, DlgButtonBox(tui, text));
    // Width: the longest line plus 7 = 31; gap (31 - 22) / 3 + 1 = 4.
    EXPECT_EQ(24, LeftEdge(9));
    EXPECT_EQ("╔", Text(Shown(), 24 + 1 + 4, 14, 1));
    // A button is its 7 label characters plus 4 wide, so the second starts at inner column 4 + 11
    // + 4 = 19, screen column 44.
    EXPECT_EQ("┌", Text(Shown(), 24 + 1 + 4 + 7 + 4 + 4, 14, 1));
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Boxes, CancelAndContinueBoxes) {
    input.After(50).Key(vk::kReturn, 13);
    DlgContinueBox(tui, "Database converted", "", "");
    EXPECT_EQ(27, LeftEdge(9));  // 18 + 7 = 25 wide
    EXPECT_EQ((Rows{" ▀ ", "▀█ ", "▄█▄"}), tuitest::TextRows(Shown(), 29, 10, 3, 3));
    // The 12 wide button is centred in 25 columns: (25 - 12) / 2 = 6.
    EXPECT_EQ("╔══════════╗", Text(Shown(), 27 + 1 + 6, 14, 12));
    EXPECT_EQ(0x70, Shown().at(34, 10).attr);
    input.After(50).Type("c");
    DlgCancelBox(tui, "x", "", "");
    EXPECT_EQ(34, LeftEdge(9));  // at least the button: 7 + 4
    EXPECT_EQ(0x4F, Shown().at(35, 10).attr);
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Boxes, InputBoxWidthsAndAnswers) {
    char path[41] = "C:\\";
    input.After(50).Type("BTR").Key(vk::kReturn, 13);
    EXPECT_EQ(1, DlgInputBox(tui, "ENTER PATH OF BTRIEVE.EXE", "Path:", path, 40, false));
    EXPECT_STREQ("C:\\BTR", path);
    // The inner width is the field, the label and 5 more: 40 + 5 + 5. A longer title widens the
    // box, as the last case shows.
    EXPECT_EQ(15, LeftEdge(8));  // 50 wide
    EXPECT_EQ("┐", Text(Shown(), 15 + 51, 8, 1));
    EXPECT_EQ("ENTER PATH OF BTRIEVE.EXE", Text(Shown(), 16 + 12, 9, 25));
    EXPECT_EQ(std::string("Path: [C:\\") + std::string(37, ' ') + "]", Text(Shown(), 17, 11, 48));
    // Ok under the field at (50 - 20) / 3, Cancel at (50 - 20) * 2 / 3 + 10.
    EXPECT_EQ("╔", Text(Shown(), 16 + 10, 13, 1));
    EXPECT_EQ("┌", Text(Shown(), 16 + 30, 13, 1));

    char password[16] = "";
    input.After(50).Type("pw").Key(vk::kEscape, 27);
    EXPECT_EQ(0, DlgInputBox(tui, "PASSWORD FOR SALES", "Password:", password, 15, true));
    EXPECT_STREQ("", password);  // a cancelled box leaves the buffer as it was
    EXPECT_EQ(25, LeftEdge(8));  // 15 + 9 + 5 = 29 wide
    // The second After makes the box wait again once pw is typed; that wait presents the field
    // with an X for each character.
    input.After(50).Type("pw").After(50).Key(vk::kTab, 9).Key(vk::kReturn, 13);
    EXPECT_EQ(1, DlgInputBox(tui, "PASSWORD FOR A VERY LONG NAME HERE", "Password:", password, 15, true));
    EXPECT_STREQ("pw", password);
    EXPECT_EQ(23, LeftEdge(8));  // the title's 34
    EXPECT_EQ("[XX ", Text(Shown(), 24 + 11, 11, 4));
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Boxes, ProgressWindowsPollWithoutWaitingAndRestoreTheScreen) {
    tuitest::FillPattern(tui.screen);
    const TuiScreen original = tui.screen;
    uint8_t* saved = DlgProgressOpen(tui, "CONVERTING DATABASES");  // 20 characters
    ASSERT_NE(nullptr, saved);
    // A second window is refused while one is open, since the Tui keeps the state of one at a
    // time.
    EXPECT_EQ(nullptr, DlgProgressOpen(tui, "again"));
    EXPECT_EQ(40, tui.progress.width);
    // progress.left is the first inner column, (80 - 40) / 2 = 20, so the frame starts one column
    // before it, at 19.
    EXPECT_EQ("┌" + [] { std::string s; for (int i = 0; i < 40; ++i) s += "─"; return s; }() + "┐",
              Text(tui.screen, 19, 8, 42));
    EXPECT_EQ("CONVERTING DATABASES", Text(tui.screen, 30, 9, 20));
    EXPECT_EQ((Rows{"┌────────┐", "│ Cancel │", "└────────┘"}), tuitest::TextRows(tui.screen, 35, 13, 10, 3));
    EXPECT_EQ("1F*2 1E 1F*7", Attrs(tui.screen, 35, 14, 10));
    EXPECT_EQ("08*42", Attrs(tui.screen, 20, 17, 42));
    EXPECT_EQ(0x08, tui.screen.at(61, 9).attr);
    // The shadow changes the attribute of the cells it falls on and keeps their characters.
    EXPECT_EQ(original.at(61, 9).ch, tui.screen.at(61, 9).ch);

    DlgProgressSetText(tui, "SALES");
    EXPECT_EQ(std::string(15, ' ') + "SALES" + std::string(16, ' '), Text(tui.screen, 22, 11, 36));
    DlgProgressSetText(tui, std::string(50, 'L').c_str());  // kept inside the window
    EXPECT_EQ("│  " + std::string(36, 'L') + "  │", Text(tui.screen, 19, 11, 42));

    EXPECT_EQ(0, DlgProgressPollCancel(tui));
    input.Type("x");
    EXPECT_EQ(0, DlgProgressPollCancel(tui));
    EXPECT_EQ(0, DlgProgressPollCancel(tui));
    // A key that does not cancel is taken off the queue, so it cannot answer a later dialog.
    EXPECT_TRUE(tui.events.keys.empty());
    input.Type("c");
    EXPECT_EQ(1, DlgProgressPollCancel(tui));
    input.Key(vk::kReturn, 13);
    EXPECT_EQ(1, DlgProgressPollCancel(tui));
    input.Click(30, 14);
    EXPECT_EQ(0, DlgProgressPollCancel(tui));  // beside the button
    // Polling does not move the fake clock. Without this step the next press would be due 520 ms
    // after the first one and the poll would not see it yet.
    clock.Advance(1000);
    // Column 44, row 15 is the button's bottom right corner, so the frame counts as part of the
    // button.
    input.Click(44, 15);
    EXPECT_EQ(1, DlgProgressPollCancel(tui));
    EXPECT_GT(input.presents, 0);  // polling shows the window

    DlgProgressClose(tui, saved);
    EXPECT_TRUE(tuitest::SameCells(original, tui.screen));
    // Closing also gives the saved screen back to the pool.
    EXPECT_EQ(0u, pool.blocks_in_use());

    ASSERT_NE(nullptr, saved = DlgProgressOpen(tui, std::string(60, 'T').c_str()));
    EXPECT_EQ(64, tui.progress.width);
    EXPECT_EQ(8, tui.progress.left);
    DlgProgressClose(tui, saved);
}
