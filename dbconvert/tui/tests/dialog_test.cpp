/*
 * Drives dialogs from opening to closing with scripted keys and clicks, and compares the cells,
 * the focus and the answers with what is expected. Opening saves the cells beneath a dialog in
 * blocks from the pool, running reads input until an element or Esc ends it, and closing puts the
 * cells back. A run answers with the element's exit code, -1 when the dialog is accepted without
 * one, or -2 for Esc. A dialog stays open between runs, so many tests run the same one several
 * times and carry its focus along.
 */
#include <gtest/gtest.h>

#include "dbconvert/tui/boxes.h"
#include "dbconvert/tui/dialog.h"
#include "tui_fixture.h"

using namespace tui;
using tuitest::Attrs;
using tuitest::Text;

namespace {

class Dialogs : public tuitest::TuiTest {};

// A form: an edit field, two buttons, a check box, two buttons with the same
// hot key and a default button.
class Form : public tuitest::TuiTest {
protected:
    // These are indexes into e and also the neighbour links, so the order here has to match the
    // elements set up in the constructor.
    enum { kField, kPlain, kFive, kCheck, kFirstX, kSecondX, kOkButton, kCount };

    Form() {
        field.width = 10;
        field.value = value;
        // The arguments after the element are row, column, enabled, hot key, exit code, kind and
        // data, then the neighbours up, down, left and right, with -1 for none.
        DlgInitElement(e[kField], 0, 8, 1, 'N', 0, KindEdit, &field, -1, kPlain, -1, -1);
        DlgInitElement(e[kPlain], 2, 0, 1, 'A', 0, KindButton, plain, kField, -1, -1, kFive);
        DlgInitElement(e[kFive], 2, 10, 1, 'B', 5, KindButton, five, kField, -1, kPlain, kCheck);
        DlgInitElement(e[kCheck], 6, 0, 1, 'C', 0, KindCheckBox, &check, -1, -1, kFive, -1);
        DlgInitElement(e[kFirstX], 7, 0, 1, 'X', 8, KindButton, x1, -1, -1, -1, -1);
        DlgInitElement(e[kSecondX], 7, 10, 1, 'X', 9, KindButton, x2, -1, -1, -1, -1);
        DlgInitElement(e[kOkButton], 10, 0, 1, 'O', 7, KindDefaultButton, ok, -1, -1, -1, -1);
        // Row 2, column 10, then the inner height 14 and width 40; the frame lies outside those.
        // Element positions count from the inside of the frame.
        DlgInitDialog(dialog, 2, 10, 14, 40, kDialogColours1, 1, kCount, 0, e);
    }
    // Runs while the elements, the dialog and the fixture's tui are still alive, so the tests need
    // not close the dialog themselves.
    ~Form() override { DlgClose(tui, dialog); }

    // Opens the dialog, so it is for the first run of a test only; later runs call DlgRun on the
    // open dialog.
    int Run() {
        EXPECT_TRUE(DlgOpen(tui, dialog, true, true));
        return DlgRun(tui, dialog);
    }

    // Ten characters, the field's width, and the NUL.
    char value[11] = "";
    TuiEditField field;
    char plain[7] = "_Apply", five[5] = "_Bee", x1[4] = "_X1", x2[4] = "_X2", ok[6] = "  _Ok";
    TuiCheckBox check{0, "_Check"};
    TuiElement e[kCount];
    TuiDialog dialog;
};

}  // namespace

TEST_F(Dialogs, ABoxOverAnOpenDialogAndBothClosedRestoreEveryCell) {
    tuitest::FillPattern(tui.screen);
    const TuiScreen original = tui.screen;
    TuiDialog d;
    // Inner size 2 by 6, so with its frame the dialog covers rows 3 to 6 and columns 5 to 12.
    DlgInitDialog(d, 3, 5, 2, 6, kDialogColours1, 2, 0, 0, nullptr);
    ASSERT_TRUE(DlgOpen(tui, d, true, true));
    EXPECT_EQ("╔══════╗", Text(tui.screen, 5, 3, 8));
    EXPECT_EQ("║      ║", Text(tui.screen, 5, 4, 8));
    EXPECT_EQ("╚══════╝", Text(tui.screen, 5, 6, 8));
    EXPECT_EQ("70*8", Attrs(tui.screen, 5, 5, 8));
    // The shadow changes attributes only.
    EXPECT_EQ("08*8", Attrs(tui.screen, 6, 7, 8));
    for (int r = 4; r <= 6; ++r) EXPECT_EQ(0x08, tui.screen.at(13, r).attr);
    EXPECT_EQ(Text(original, 6, 7, 8), Text(tui.screen, 6, 7, 8));
    EXPECT_EQ(original.at(13, 5).ch, tui.screen.at(13, 5).ch);
    EXPECT_EQ(original.at(5, 7).attr, tui.screen.at(5, 7).attr);
    EXPECT_EQ(original.at(13, 3).attr, tui.screen.at(13, 3).attr);
    const TuiScreen withDialog = tui.screen;

    input.After(100).Key(vk::kEscape, 27);
    DlgErrorBox(tui, "%s", "Oops");
    // What the box showed while it waited: set 2, the exclamation icon, the
    // message at inner column 5 and its focused Ok button.
    const TuiScreen& box = input.shown;
    EXPECT_EQ("┌──────────┐", Text(box, 35, 9, 12));
    EXPECT_EQ("4F*12", Attrs(box, 35, 9, 12));
    EXPECT_EQ(" █ ", Text(box, 37, 10, 3));
    EXPECT_EQ(" ▄ ", Text(box, 37, 12, 3));
    EXPECT_EQ("Oops", Text(box, 41, 11, 4));
    EXPECT_EQ("╔════════╗", Text(box, 36, 13, 10));
    EXPECT_EQ("║   Ok   ║", Text(box, 36, 14, 10));
    // The hot letter O has an attribute of its own, after the frame and three blanks.
    EXPECT_EQ("2F*4 2E 2F*5", Attrs(box, 36, 14, 10));
    EXPECT_EQ("08*12", Attrs(box, 36, 17, 12));
    // The box has to put back the dialog it covered, and not the pattern beneath that.
    EXPECT_TRUE(tuitest::SameCells(withDialog, tui.screen));

    DlgClose(tui, d);
    EXPECT_TRUE(tuitest::SameCells(original, tui.screen));
    // Both saved screens have been given back to the pool.
    EXPECT_EQ(0u, pool.blocks_in_use());
}

TEST_F(Dialogs, ColoursZeroAndOneStandForTheFirstTwoSets) {
    TuiDialog first, second;
    DlgInitDialog(first, 0, 0, 1, 4, kDialogColours1, 1, 0, 0, nullptr);
    DlgInitDialog(second, 5, 0, 1, 4, kDialogColours2, 1, 0, 0, nullptr);
    ASSERT_TRUE(DlgOpen(tui, first, true, true));
    ASSERT_TRUE(DlgOpen(tui, second, true, false));
    // DlgOpen replaces the placeholder in colours with the address of the real set, so this holds
    // only after opening.
    EXPECT_EQ(&tui.DlgColours1, first.colours);
    EXPECT_EQ(&tui.DlgColours2, second.colours);
    EXPECT_EQ(0x70, tui.screen.at(0, 0).attr);
    EXPECT_EQ(0x47, tui.screen.at(0, 5).attr);  // an inactive dialog takes the disabled colour
    DlgClose(tui, second);
    DlgClose(tui, first);
}

TEST_F(Form, EnterAcceptsThroughFieldsAndPressesButtons) {
    input.Key(vk::kReturn, 13);
    EXPECT_EQ(-1, Run());  // the field passes Enter back and has no exit code
    // A button whose exit code is 0 takes Enter and Space and goes on.
    input.Key(vk::kTab, 9).Key(vk::kReturn, 13).Type(" ").Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, dialog));
    EXPECT_EQ(kPlain, dialog.focus);
    // Right moves from Apply to Bee, its neighbour, and Enter returns Bee's exit code 5.
    input.Key(vk::kRight).Key(vk::kReturn, 13);
    EXPECT_EQ(5, DlgRun(tui, dialog));
    // Ctrl+Enter accepts the dialog as a whole: the focus is still on Bee, yet the answer is -1
    // and not 5.
    input.Key(vk::kReturn, 10, kLeftCtrl);
    EXPECT_EQ(-1, DlgRun(tui, dialog));
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Form, HotKeysLettersCtrlLettersAndTheFirstOfTwo) {
    // The edit field would take the letters as text, so the focus has to be on a button before hot
    // keys are tried.
    dialog.focus = kPlain;
    input.Type("b");
    EXPECT_EQ(5, Run());
    input.Ctrl('B');
    EXPECT_EQ(5, DlgRun(tui, dialog));
    input.Type("X");
    EXPECT_EQ(8, DlgRun(tui, dialog));
    // With the first X disabled, the same letter reaches the second, and the answer changes from 8
    // to 9.
    e[kFirstX].enabled = 0;
    input.Type("x");
    EXPECT_EQ(9, DlgRun(tui, dialog));
    // A check box's hot key toggles it; with exit code 0 the run goes on.
    input.Type("c").Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, dialog));
    EXPECT_EQ(1, check.value);
    EXPECT_EQ(kCheck, dialog.focus);
    // In the edit field the letter is typed, not a hot key.
    dialog.focus = kField;
    input.Type("b").Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, dialog));
    EXPECT_STREQ("b", value);
}

TEST_F(Form, ArrowsFollowTheNeighboursAndStayWhereNoneCanTakeTheFocus) {
    dialog.focus = kPlain;
    e[kFive].enabled = 0;
    input.Key(vk::kRight).Key(vk::kLeft).Key(vk::kDown).Key(vk::kEscape, 27);
    EXPECT_EQ(-2, Run());
    EXPECT_EQ(kPlain, dialog.focus);  // right names a disabled element, left and down none
    input.Key(vk::kUp).Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, dialog));
    EXPECT_EQ(kField, dialog.focus);
    // Tab skips the disabled element; Shift+Tab wraps to the last.
    input.Key(vk::kTab, 9).Key(vk::kTab, 9).Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, dialog));
    EXPECT_EQ(kCheck, dialog.focus);
    dialog.focus = kField;
    input.Key(vk::kTab, 9, kShift).Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, dialog));
    EXPECT_EQ(kOkButton, dialog.focus);
}

TEST_F(Form, ClicksFocusAndPressWhatTheyHit) {
    // The Bee button's face: screen columns 21 to 27, rows 5 to 7.
    input.Click(50, 20).Key(vk::kEscape, 27);
    EXPECT_EQ(-2, Run());
    EXPECT_EQ(kField, dialog.focus);  // a click outside every element changes nothing
    // The face starts at 10 + 1 + 10 = 21 across and 2 + 1 + 2 = 5 down: the dialog's position,
    // its frame and the element's position.
    input.Click(22, 6);
    EXPECT_EQ(5, DlgRun(tui, dialog));
    EXPECT_EQ(kFive, dialog.focus);
    // A click in the edit field places its cursor (column 3 within it).
    input.Type("abc").Click(22, 3).Type("-").Key(vk::kEscape, 27);
    dialog.focus = kField;
    EXPECT_EQ(-2, DlgRun(tui, dialog));
    EXPECT_STREQ("ab-c", value);
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Form, TheFocusMovesOnScreenAndTheTextCursorComesBack) {
    ScrSetCursor(tui.screen, 3, 4);
    ScrCursorShape(tui.screen, kCursorUnderline);
    input.Key(vk::kTab, 9).Key(vk::kEscape, 27);
    EXPECT_EQ(-2, Run());
    // The field was drawn focused with its cursor, then the button.
    EXPECT_EQ("1F*7", Attrs(tui.screen, 11, 5, 7));
    // Twelve cells for a width of 10: the field has a margin cell on either side.
    EXPECT_EQ("70*12", Attrs(tui.screen, 19, 3, 12));
    int col, row, shape;
    // DlgRun restores the caller's cursor when it returns, although the dialog is still open.
    EXPECT_EQ(kCursorUnderline, ScrGetCursor(tui.screen, col, row, shape));
    EXPECT_EQ(3, col);
    EXPECT_EQ(4, row);
}

TEST_F(Dialogs, ADialogWithNothingToFocusEndsWithEsc) {
    char text[] = "only text";
    TuiElement texts[2];
    DlgInitElement(texts[0], 0, 0, 1, 'T', 3, KindText, text, -1, -1, -1, -1);
    DlgInitElement(texts[1], 1, 0, 0, 0, 4, KindButton, text, -1, -1, -1, -1);  // disabled
    TuiDialog d;
    // The starting focus names element 1, which is disabled, so there is nothing the focus could
    // rest on.
    DlgInitDialog(d, 5, 5, 3, 20, kDialogColours1, 1, 2, 1, texts);
    ASSERT_TRUE(DlgOpen(tui, d, true, true));
    input.Key(vk::kTab, 9).Key(vk::kTab, 9, kShift).Type("t").Key(vk::kReturn, 13);
    // Tab, Shift+Tab and the letter t do nothing here, and the text's exit code 3 is not returned.
    // Enter still accepts with -1.
    EXPECT_EQ(-1, DlgRun(tui, d));
    input.Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, d));
    DlgClose(tui, d);

    TuiDialog empty;
    DlgInitDialog(empty, 5, 5, 3, 20, kDialogColours1, 1, 0, 0, nullptr);
    ASSERT_TRUE(DlgOpen(tui, empty, true, true));
    input.Key(vk::kTab, 9).Key(vk::kEscape, 27);
    EXPECT_EQ(-2, DlgRun(tui, empty));
    DlgClose(tui, empty);
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Dialogs, WithoutMemoryForTheSavedScreenTheDialogStaysClosed) {
    // The dialog with its frame covers 10 by 32 cells, 320 in all, so even one byte for each would
    // not fit in 256.
    store::StorePool small(16);  // 256 bytes
    Tui t(small, lang, input);
    TuiDialog d;
    DlgInitDialog(d, 3, 5, 8, 30, kDialogColours1, 1, 0, 0, nullptr);
    ScrClear(t.screen, '.', 0x07);
    EXPECT_FALSE(DlgOpen(t, d, true, true));
    EXPECT_EQ(nullptr, d.savedScreen);
    EXPECT_EQ('.', t.screen.at(5, 3).ch);
    // Running a dialog that is not open answers as Esc would and waits for no input.
    EXPECT_EQ(-2, DlgRun(t, d));
    DlgClose(t, d);
    EXPECT_EQ(0, input.waits);
    // A box that cannot open answers at once.
    EXPECT_EQ(-2, DlgButtonBox(t, DlgButtonBoxText{}));
    // Without memory the question is answered with 0, the same value the input box gives when it
    // was not accepted.
    EXPECT_EQ(0, DlgAskYesNo(t, "a", "b", "c"));
    char buffer[9] = "x";
    EXPECT_EQ(0, DlgInputBox(t, "T", "P:", buffer, 8, false));
    EXPECT_EQ(nullptr, DlgProgressOpen(t, "Copying"));
}

TEST_F(Dialogs, ClosingADialogClosesItsNestedDialog) {
    tuitest::FillPattern(tui.screen);
    const TuiScreen original = tui.screen;
    char inner[] = "inner";
    TuiElement nestedElements[1];
    DlgInitElement(nestedElements[0], 0, 0, 1, 0, 0, KindText, inner, -1, -1, -1, -1);
    TuiDialog nested;
    DlgInitDialog(nested, 6, 8, 1, 10, kDialogColours2, 1, 1, 0, nestedElements);
    TuiElement outerElements[1];
    // This element is the link through which closing the outer dialog finds the nested one.
    DlgInitElement(outerElements[0], 3, 2, 1, 0, 0, KindSubDialog, &nested, -1, -1, -1, -1);
    TuiDialog outer;
    DlgInitDialog(outer, 2, 5, 8, 30, kDialogColours1, 1, 1, 0, outerElements);
    ASSERT_TRUE(DlgOpen(tui, outer, true, true));
    ASSERT_TRUE(DlgOpen(tui, nested, true, true));
    // The nested dialog's position is counted on the screen and not inside the outer one: 8 + 1 =
    // 9 across and 6 + 1 = 7 down.
    EXPECT_EQ("inner", Text(tui.screen, 9, 7, 5));
    DlgClose(tui, outer);
    EXPECT_EQ(nullptr, nested.savedScreen);
    EXPECT_TRUE(tuitest::SameCells(original, tui.screen));
    EXPECT_EQ(0u, pool.blocks_in_use());
}
