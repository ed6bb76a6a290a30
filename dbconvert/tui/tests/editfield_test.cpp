/*
 * Feeds key and mouse codes straight to the edit field's handler in the kind table, then checks
 * the text, the cursor, the bound variable and the returned code. A field must be prepared before
 * its first event, since that settles its width, cursor and text. A result of 0 normally means the
 * field used the code; otherwise the code comes back for the dialog to act on. Integer, real, date
 * and time fields edit text apart from the variable, and typed digits are converted when a code
 * such as Tab commits them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dbconvert/tui/dialog.h"
#include "tui_fixture.h"

using namespace tui;

namespace {

class EditFields : public tuitest::TuiTest {
protected:
    TuiEventCode Send(TuiEditField& f, TuiEventCode code, bool hit = false, int col = 0) {
        return DlgKindOps(KindEdit)->event(tui, hit, col, 0, code, &f);
    }
    // The default cursor of 1000 lies past every width used here and relies on preparation to pull
    // it back into the text. DlgEditPrepare runs last because it works from the members set above
    // it. For number, date and time fields the caller must pass the result to DlgEditRelease.
    TuiEditField Field(uint16_t type, int width, void* value, int cursor = 1000, bool insert = true) {
        TuiEditField f;
        f.editType = type;
        f.width = static_cast<uint16_t>(width);
        f.value = value;
        f.cursor = static_cast<uint16_t>(cursor);
        f.insertMode = insert;
        DlgEditPrepare(tui, f);
        return f;
    }
};

constexpr TuiEventCode kCtrlX = EvCtrl('X'), kCtrlY = EvCtrl('Y'), kCtrlK = EvCtrl('K'), kCtrlC = EvCtrl('C'),
                       kCtrlP = EvCtrl('P');

}  // namespace

// The cursor is a zero-based cell that cannot pass width - 1: End on "abc" gives 3 in a field 8
// wide but 2 in one 3 wide. A selection includes the cell under the cursor, so two Shift-Right
// steps from cell 1 cover b, c and d.
TEST_F(EditFields, TextFieldKeys) {
    struct Case {
        const char* text;
        int width, cursor;
        bool insert;
        std::vector<TuiEventCode> keys;
        const char* want;
        int wantCursor;
        TuiEventCode lastAnswer;
    } cases[] = {
        {"abc", 8, 3, true, {'d'}, "abcd", 4, 0},
        {"abcdefgh", 8, 2, true, {'x'}, "abxcdefg", 3, 0},      // the last one is pushed out
        {"abcdefgh", 8, 7, false, {'z'}, "abcdefgz", 7, 0},     // overwrite at width - 1 stays
        {"abc", 8, 3, false, {'d'}, "abcd", 4, 0},
        {"abc", 8, 3, true, {EvBackspace}, "ab", 2, 0},
        {"abc", 8, 0, true, {EvBackspace}, "abc", 0, 0},
        {"abc", 8, 1, true, {EvDel}, "ac", 1, 0},
        {"one two three", 16, 4, true, {EvCtrlBackspace}, "one three", 4, 0},
        {"abc", 8, 1, true, {EvEnd}, "abc", 3, 0},
        {"abc", 3, 0, true, {EvEnd}, "abc", 2, 0},
        {"abc", 8, 2, true, {EvHome}, "abc", 0, 0},
        {"abc", 8, 0, true, {EvLeft}, "abc", 0, EvLeft},
        {"abc", 8, 3, true, {EvRight}, "abc", 3, EvRight},
        {"abc", 8, 1, true, {EvRight}, "abc", 2, 0},
        {"one two", 16, 7, true, {EvCtrlLeft}, "one two", 4, 0},
        {"one two", 16, 0, true, {EvCtrlRight}, "one two", 4, 0},
        {"abc", 8, 1, true, {kCtrlY}, "", 0, 0},
        {"abcdef", 8, 1, true, {kCtrlX, EvShiftRight, EvShiftRight, EvDel}, "aef", 1, 0},
        {"abcdef", 8, 4, true, {EvShiftLeft, EvShiftLeft, kCtrlK}, "abf", 2, 0},
        {"abcdef", 8, 2, true, {kCtrlK}, "", 0, 0},
        {"abcdef", 8, 2, true, {kCtrlC, kCtrlP}, "abcdef", 2, 0},  // the scrap stays empty
        {"abc", 8, 1, true, {EvIns, 'x'}, "axc", 2, 0},
        {"abc", 8, 1, true, {EvTab}, "abc", 1, EvTab},
        {"abc", 8, 1, true, {EvEnter}, "abc", 1, EvEnter},
        {"abc", 8, 1, true, {EvEsc}, "abc", 1, EvEsc},
        {"abc", 8, 1, true, {EvUp}, "abc", 1, EvUp},
        {"abc", 8, 1, true, {EvAltSpace}, "abc", 1, EvAltSpace},
        {"abc", 8, 1, true, {0}, "abc", 1, 0},
        {"abc", 8, 1, true, {0x3B00}, "abc", 1, 0x3B00},
    };
    for (const Case& c : cases) {
        char value[20] = {};
        std::strcpy(value, c.text);
        TuiEditField f = Field(kEditText, c.width, value, c.cursor, c.insert);
        TuiEventCode answer = 0;
        for (TuiEventCode k : c.keys) answer = Send(f, k);
        EXPECT_STREQ(c.want, value) << c.text << " key " << std::hex << c.keys.back();
        EXPECT_EQ(c.wantCursor, f.cursor) << c.text << " key " << std::hex << c.keys.back();
        EXPECT_EQ(c.lastAnswer, answer) << c.text << " key " << std::hex << c.keys.back();
    }
}

TEST_F(EditFields, MouseSelectsAndPlacesTheCursor) {
    char value[9] = "abcdef";
    TuiEditField f = Field(kEditText, 8, value, 0);
    EXPECT_EQ(0, Send(f, EvLeftClick, true, 3));
    EXPECT_EQ(2, f.cursor);
    EXPECT_EQ(EvLeftClick, Send(f, EvLeftClick, false));
    // The first held event starts the selection, not the earlier click. Columns 2 and 4 are cells
    // 1 and 3, as column 0 is the bracket, so b, c and d are marked; starting from the click would
    // have spared b.
    EXPECT_EQ(0, Send(f, EvLeftHeld, true, 2));
    EXPECT_EQ(0, Send(f, EvLeftHeld, true, 4));
    EXPECT_EQ(0, Send(f, EvLeftUp, true, 4));
    EXPECT_EQ(1, f.selecting);
    EXPECT_EQ(0, f.dragging);
    EXPECT_EQ(0, Send(f, EvDel));
    EXPECT_STREQ("aef", value);
    EXPECT_EQ(EvEnter, Send(f, EvLeftDouble, true, 1));
}

TEST_F(EditFields, HiddenTextShowsCrossesAndNeverReachesTheScrap) {
    char value[9] = "secret";
    TuiEditField f = Field(kEditHidden, 8, value);
    DrawAlone(KindEdit, &f, true);
    EXPECT_EQ("[XXXXXX  ]", tuitest::Text(tui.screen, 1, 1, 10));
    Send(f, kCtrlC);
    Send(f, EvHome);
    Send(f, kCtrlP);  // nothing to paste: the copy went nowhere
    EXPECT_STREQ("secret", value);
    Send(f, kCtrlK);
    EXPECT_STREQ("", value);
}

// Typing is limited by the width, not by the range of the int16_t behind it. All twelve digits
// stay in the text until Tab commits them; the number is then held to 32767 and the text rewritten
// from it.
TEST_F(EditFields, AnIntegerFieldHoldsTypingToItsWidth) {
    int16_t number = 7;
    TuiEditField f = Field(kEditInteger, 12, &number);
    EXPECT_STREQ("7", f.text);
    Send(f, kCtrlY);
    for (char c : std::string("123456789012")) Send(f, static_cast<TuiEventCode>(c));
    EXPECT_STREQ("123456789012", f.text);
    EXPECT_EQ(EvTab, Send(f, EvTab));
    EXPECT_EQ(32767, number);
    EXPECT_STREQ("32767", f.text);
    EXPECT_EQ(5, f.cursor);
    Send(f, kCtrlY);
    for (char c : std::string(" -42x")) Send(f, static_cast<TuiEventCode>(c));
    Send(f, EvEnter);
    EXPECT_EQ(-42, number);
    DlgEditRelease(tui, f);
    // The text buffer comes from the fixture's pool, so the release must bring the count back to
    // 0.
    EXPECT_EQ(0u, pool.blocks_in_use());
}

TEST_F(EditFields, ARealFieldTakesDigitsAndShowsItsDecimals) {
    double real = 3.5;
    TuiEditField f = Field(kEditReal, 10, &real);
    // Set after Field has prepared the text, so the text must be rebuilt: "3.50" then stands
    // right-aligned behind six blanks.
    f.decimals = 2;
    DlgEditRefresh(tui, f);
    EXPECT_STREQ("      3.50", f.text);
    Send(f, kCtrlY);
    for (char c : std::string("12.5")) Send(f, static_cast<TuiEventCode>(c));
    EXPECT_EQ('a', Send(f, 'a'));  // not a number character: commit and pass back
    EXPECT_DOUBLE_EQ(12.5, real);
    EXPECT_STREQ("     12.50", f.text);
    DlgEditRelease(tui, f);
}

TEST_F(EditFields, DateFieldsTypeMoveAndClear) {
    int32_t day = 0;
    TuiEditField f = Field(kEditDate, 0, &day, 5);
    // Preparation replaces the width of 0 with 14, the length of "Thu 15/03/1990".
    EXPECT_EQ(14, f.width);
    EXPECT_EQ(0, f.cursor);
    EXPECT_STREQ("              ", f.text);
    // Without a date P and N pass back (and may reach a hot key).
    EXPECT_EQ('p', Send(f, 'p'));
    EXPECT_EQ('N', Send(f, 'N'));
    for (char c : std::string("15/3")) EXPECT_EQ(0, Send(f, static_cast<TuiEventCode>(c)));
    EXPECT_STREQ("15/3", f.text);
    EXPECT_EQ(4, f.cursor);
    EXPECT_EQ(EvTab, Send(f, EvTab));
    EXPECT_EQ(DATETOJULIAN(15, 3, 1990), day);
    EXPECT_STREQ("Thu 15/03/1990", f.text);
    // With a date present and nothing typed, p and n step one day back or forward.
    EXPECT_EQ(0, Send(f, 'p'));
    EXPECT_STREQ("Wed 14/03/1990", f.text);
    EXPECT_EQ(0, Send(f, 'n'));
    EXPECT_EQ(DATETOJULIAN(15, 3, 1990), day);
    // A relative date from today; units only after a character.
    EXPECT_EQ('w', Send(f, 'w'));
    // The first typed character replaces the date shown. Backspace removes the unit so that d can
    // follow the 3: three days after 1 January 1990 is the 4th.
    for (char c : std::string("+3w")) Send(f, static_cast<TuiEventCode>(c));
    Send(f, EvBackspace);
    Send(f, 'd');
    EXPECT_STREQ("+3D", f.text);
    Send(f, 0);  // the notice before a mouse event stores the typed date
    EXPECT_EQ(DATETOJULIAN(4, 1, 1990), day);
    EXPECT_EQ(0, Send(f, 'b'));
    EXPECT_EQ(0, day);
    EXPECT_STREQ("", f.text);
    tui.events.today = DATETOJULIAN(1, 1, 1990);  // as the event reader keeps it
    EXPECT_EQ(0, Send(f, 't'));
    EXPECT_EQ(DATETOJULIAN(1, 1, 1990), day);
    Send(f, kCtrlK);
    EXPECT_EQ(0, day);
    Send(f, 'C');  // the date picker hook picks nothing
    EXPECT_EQ(0, day);
    DlgEditRelease(tui, f);
}

TEST_F(EditFields, ADateTheLibraryCannotReadLeavesNoDateAndIsReported) {
    int32_t day = DATETOJULIAN(1, 5, 1990);
    TuiEditField f = Field(kEditDate, 0, &day);
    for (char c : std::string("31/2/90")) Send(f, static_cast<TuiEventCode>(c));
    // Queued before Tab is sent, because that call shows the error box and does not return until
    // it is closed.
    input.After(50).Key(vk::kReturn, 13);  // closes the error box
    EXPECT_EQ(EvTab, Send(f, EvTab));
    EXPECT_EQ(0, day);
    EXPECT_STREQ("              ", f.text);
    EXPECT_GE(input.presents, 1);
    EXPECT_EQ(0, input.exhausted);
    DlgEditRelease(tui, f);
}

// The variable counts minutes from midnight: 600 is 10:00am and 09:30pm is 21 * 60 + 30 = 1290.
// Typing and Left step over the colon in cell 2, and p changes the half of the day while the
// cursor stays on the last digit.
TEST_F(EditFields, TimeFieldsKeepTheirLayout) {
    int16_t minutes = 600;
    TuiEditField f = Field(kEditTime, 0, &minutes, 0);
    EXPECT_EQ(7, f.width);
    EXPECT_STREQ("10:00am", f.text);
    for (char c : std::string("0930p")) EXPECT_EQ(0, Send(f, static_cast<TuiEventCode>(c)));
    EXPECT_STREQ("09:30pm", f.text);
    EXPECT_EQ(4, f.cursor);
    EXPECT_EQ(EvRight, Send(f, EvRight));
    EXPECT_EQ(1290, minutes);
    Send(f, EvLeft);
    EXPECT_EQ(3, f.cursor);
    Send(f, EvLeft);
    EXPECT_EQ(1, f.cursor);
    // Del blanks the cell instead of closing the gap, so the colon keeps its place.
    Send(f, EvDel);
    EXPECT_STREQ("0 :30pm", f.text);
    EXPECT_EQ(EvTab, Send(f, EvTab));
    EXPECT_EQ(750, minutes);  // hour 0 in the afternoon
    Send(f, 'B');
    EXPECT_STREQ("  :    ", f.text);
    EXPECT_EQ(EvTab, Send(f, EvTab));
    EXPECT_EQ(-1, minutes);  // a blank time is no time, not midnight
    DlgEditRelease(tui, f);
}

// The bytes have no terminator, hence memcmp over exactly 3. Alt-Space, Backspace and Ctrl-A are
// stored as 0, 8 and 1, while Del still acts as a command and clears the byte under the cursor.
TEST_F(EditFields, FixedLengthFieldsTakeEveryByte) {
    char value[3] = {'a', 'b', 'c'};
    TuiEditField f = Field(kEditFixed, 3, value, 0, false);
    EXPECT_EQ(0, Send(f, EvAltSpace));
    EXPECT_EQ(0, Send(f, EvBackspace));
    EXPECT_EQ(0, Send(f, EvCtrl('A')));
    EXPECT_EQ(0, std::memcmp(value, "\0\x08\x01", 3));
    EXPECT_EQ(2, f.cursor);
    EXPECT_EQ(0, Send(f, EvDel));
    EXPECT_EQ(0, std::memcmp(value, "\0\x08\0", 3));
}

// Ctrl-Y is stored as 0x19 instead of emptying the field, but Backspace still deletes and takes
// the a away again.
TEST_F(EditFields, ControlTextTakesControlCharacters) {
    char value[6] = "";
    TuiEditField f = Field(kEditControlText, 5, value);
    Send(f, EvCtrl('Y'));
    Send(f, 'a');
    Send(f, EvBackspace);
    Send(f, EvCtrl('B'));
    EXPECT_STREQ("\x19\x02", value);
}

TEST_F(EditFields, WithoutMemoryANumberFieldShowsNothingAndPassesKeysOn) {
    // This pool cannot supply the text buffer, so preparation leaves text null. The fixture's
    // helpers use its own tui, so the field is built and driven by hand.
    store::StorePool none(1);
    Tui t(none, lang, input);
    int16_t number = 5;
    TuiEditField f;
    f.editType = kEditInteger;
    f.width = 6;
    f.value = &number;
    DlgEditPrepare(t, f);
    EXPECT_EQ(nullptr, f.text);
    EXPECT_EQ('1', DlgKindOps(KindEdit)->event(t, false, 0, 0, '1', &f));
    EXPECT_EQ(EvTab, DlgKindOps(KindEdit)->event(t, false, 0, 0, EvTab, &f));
    // Without text Tab must not commit, or the 5 would be lost.
    EXPECT_EQ(5, number);
}
