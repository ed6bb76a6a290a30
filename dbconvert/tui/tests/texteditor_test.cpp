/*
 * Drives the text editor element through its kind's event function, one code at a time as a dialog
 * would, and checks the text, the cursor and the first visible line. The editor works in place in
 * a buffer the test owns and keeps pointers into it, so positions are compared as offsets from the
 * start of the text. Make() sets up a fresh buffer and editor, Send() and Type() feed it, and the
 * expected offsets below are counted by hand from the sample texts, with a line feed as one
 * character.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbconvert/tui/dialog.h"
#include "tui_fixture.h"

using namespace tui;

namespace {

// Holds the editor under test and its buffer. The buffer must not be resized while the editor is
// in use, because the text, cursor and top pointers all point into it.
class TextEditor : public tuitest::TuiTest {
protected:
    ~TextEditor() override {
        // A test that doesn't call Make() has no prepared editor to release.
        if (ready_) DlgEditorRelease(tui, editor);
    }
    // Capacity counts the terminating zero: a capacity of 8 has room for seven characters. The
    // fields are filled in before DlgEditorPrepare, which sets the editor up from them.
    void Make(int rows, int columns, int capacity, const std::string& text) {
        buffer.assign(capacity, '\0');
        std::memcpy(buffer.data(), text.c_str(), std::min<size_t>(text.size() + 1, capacity));
        editor = TuiTextEditor{};
        editor.rows = static_cast<uint16_t>(rows);
        editor.columns = static_cast<uint16_t>(columns);
        editor.capacity = static_cast<uint16_t>(capacity);
        editor.text = buffer.data();
        DlgEditorPrepare(tui, editor);
        ready_ = true;
    }
    // Returns what the editor passes back to the dialog: 0 for the mouse events it used up, the
    // code itself for those it leaves to the dialog, or another code in its place. The column and
    // row count from the editor's border.
    TuiEventCode Send(TuiEventCode code, bool hit = false, int col = 0, int row = 0) {
        return DlgKindOps(KindTextEditor)->event(tui, hit, col, row, code, &editor);
    }
    void Type(const std::string& text) {
        // Goes through unsigned char so that a CP437 byte above 0x7F isn't sign-extended into some
        // other event code.
        for (char c : text) Send(static_cast<TuiEventCode>(static_cast<unsigned char>(c)));
    }
    void Send(std::initializer_list<TuiEventCode> codes) {
        for (TuiEventCode c : codes) Send(c);
    }
    std::string Text() const { return editor.text; }
    int Cursor() const { return static_cast<int>(editor.cursorPtr - editor.text); }
    int Top() const { return static_cast<int>(editor.topPtr - editor.text); }

    std::vector<char> buffer;
    TuiTextEditor editor;

private:
    bool ready_ = false;
};

}  // namespace

// At a space, the wrap turns the space into a line feed, so the length stays 10. A word that fills
// the line has no space to give up, and a line feed is put in after its eighth character.
TEST_F(TextEditor, TypingPastTheWidthMovesTheLastWordOrBreaksALongOne) {
    Make(4, 10, 100, "");
    Type("abc defghi");
    EXPECT_EQ("abc\ndefghi", Text());
    EXPECT_EQ(1, editor.cursorLine);
    EXPECT_EQ(6, editor.cursorCol);
    EXPECT_EQ(10, editor.length);

    Make(4, 10, 100, "");
    Type("abcdefghij");
    EXPECT_EQ("abcdefgh\nij", Text());  // the line keeps columns - 2 characters
    EXPECT_EQ(1, editor.cursorLine);
    EXPECT_EQ(2, editor.cursorCol);

    // Enter types a line feed; a line wraps when the cursor passes the
    // edge, not while it grows behind the cursor.
    Make(4, 10, 100, "");
    Type("ab\rcd efgh");
    Send({EvLeft, EvLeft});
    Type("xy");
    // Two steps left put the cursor after "ef", at column 5, and typing moves it to 7. The line is
    // now nine characters long, but the cursor hasn't passed the edge. After End the next key does
    // pass it, and "efxygh" moves down.
    EXPECT_EQ("ab\ncd efxygh", Text());
    EXPECT_EQ(1, editor.cursorLine);
    EXPECT_EQ(7, editor.cursorCol);
    Send(EvEnd);
    Type("\r");
    EXPECT_EQ("ab\ncd\nefxygh\n", Text());
    EXPECT_EQ(3, editor.cursorLine);
    EXPECT_EQ(0, editor.cursorCol);
}

// The text ends at offset 6, on an empty third line. With two rows visible the view then starts at
// 4, the "x". The wrap adds a line, which pushes the top to 6. Going left from there reaches the
// end of "x" at offset 5, so the view must scroll back to 4.
TEST_F(TextEditor, WrappingOnTheLastVisibleLineScrollsTheViewAndLeftScrollsBack) {
    for (const char* typed : {"abcdefghij", "abc defghi"}) {
        Make(2, 10, 100, "top\nx\n");
        Send(EvCtrlPgDn);
        EXPECT_EQ(1, editor.cursorLine);
        EXPECT_EQ(4, Top());
        Type(typed);
        EXPECT_EQ(1, editor.cursorLine) << typed;
        EXPECT_EQ(6, Top()) << typed;  // the first line of the typed text
        Send(EvCtrlHome);
        EXPECT_EQ(6, Cursor());
        Send(EvLeft);
        EXPECT_EQ(4, Top()) << typed;
        EXPECT_EQ(0, editor.cursorLine);
        EXPECT_EQ(1, editor.cursorCol);
    }
}

TEST_F(TextEditor, ShiftSelectionsCutInBothDirectionsAndPaste) {
    Make(4, 20, 100, "abcdef");
    Send({EvShiftRight, EvShiftRight, EvShiftRight, EvCtrl('K')});
    EXPECT_EQ("def", Text());
    EXPECT_EQ(3, editor.cutLength);
    Send(EvCtrl('P'));
    EXPECT_EQ("abcdef", Text());

    Make(4, 20, 100, "abcdef");
    // The anchor is at 3, the 'd', and the cursor ends at 0, so b, c and d are cut. Selecting
    // forwards follows the same rule: the anchor's character goes and the one under the cursor
    // stays.
    Send({EvRight, EvRight, EvRight, EvShiftLeft, EvShiftLeft, EvShiftLeft, EvCtrl('K')});
    EXPECT_EQ("aef", Text());  // the anchor's character goes, the cursor's stays
    EXPECT_EQ(0, Cursor());
    EXPECT_EQ(0, editor.selecting);

    // Copy leaves the text and moves the cursor to an anchor before it.
    Make(4, 20, 100, "abcdef");
    Send({EvCtrl('B'), EvRight, EvRight, EvCtrl('C')});
    EXPECT_EQ("abcdef", Text());
    EXPECT_EQ(0, Cursor());
    EXPECT_EQ(2, editor.cutLength);
    Send({EvEnd, EvCtrl('P')});
    EXPECT_EQ("abcdefab", Text());
    // Without a selection Ctrl+C and Ctrl+K do nothing.
    Send({EvCtrl('K'), EvCtrl('C')});
    EXPECT_EQ("abcdefab", Text());
}

TEST_F(TextEditor, NothingPassesTheCapacity) {
    Make(4, 20, 8, "abcdef");  // room for seven characters
    Send(EvCtrlPgDn);
    Type("x");
    Type("y");
    EXPECT_EQ("abcdefx", Text());
    EXPECT_EQ(7, editor.length);
    // A paste that does not fit is refused whole.
    Make(4, 20, 8, "abcdef");
    Send({EvShiftRight, EvShiftRight, EvCtrl('C'), EvCtrl('P')});
    EXPECT_EQ("abcdef", Text());
    EXPECT_EQ(0, Cursor());
    // A character whose wrap has no room for its line feed is refused.
    Make(4, 5, 6, "");
    Type("abcde");
    EXPECT_EQ("abcd", Text());
    EXPECT_EQ(4, editor.length);
    // Overwriting needs no room.
    Make(4, 20, 7, "abcdef");
    // Ins switches from inserting, the state after DlgEditorPrepare, to overwriting. Six
    // characters and the zero already fill this buffer.
    Send(EvIns);
    Type("XY");
    EXPECT_EQ("XYcdef", Text());
}

// The selection is 1200 characters. A refusal leaves the text, the cut length and the selection as
// they were, so nothing is cut that could not be pasted back.
TEST_F(TextEditor, ACutLongerThanTheCutBufferIsRefused) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "word word\n";
    Make(4, 20, 2000, text);
    Send({EvCtrl('B'), EvCtrlPgDn, EvCtrl('K')});
    EXPECT_EQ(text, Text());
    EXPECT_EQ(0, editor.cutLength);
    Send(EvCtrl('C'));
    EXPECT_EQ(0, editor.cutLength);
    EXPECT_EQ(1, editor.selecting);
}

// Lines start at offsets 0, 11, 18, 29 and 36. Going down from column 8 stops at the end of
// "second", column 6, and the next line is entered at 6: the shorter line's column is kept, not
// the first one.
TEST_F(TextEditor, MovementKeys) {
    Make(3, 20, 200, "first line\nsecond\nthird line\nfourth\nfifth");
    Send({EvRight, EvRight, EvRight, EvRight, EvRight, EvRight, EvRight, EvRight});
    Send(EvDown);
    EXPECT_EQ(17, Cursor());  // "second" is shorter: its end
    Send(EvDown);
    EXPECT_EQ(24, Cursor());  // its column 6 on the next line
    Send(EvUp);
    EXPECT_EQ(17, Cursor());
    Send(EvHome);
    EXPECT_EQ(11, Cursor());
    Send(EvEnd);
    EXPECT_EQ(17, Cursor());
    Send(EvCtrlLeft);
    EXPECT_EQ(11, Cursor());
    Send(EvCtrlLeft);
    EXPECT_EQ(10, Cursor());  // over the line feed
    Send(EvCtrlLeft);
    EXPECT_EQ(6, Cursor());
    Send(EvCtrlRight);
    // Ctrl+Right stops at the end of the line before crossing to the next.
    EXPECT_EQ(10, Cursor());
    Send(EvPgDn);
    EXPECT_EQ(2, editor.cursorLine);
    Send(EvPgDn);
    // The first page down goes to the last visible line; the second has to scroll.
    EXPECT_EQ(2, editor.cursorLine);
    EXPECT_GT(Top(), 0);
    Send(EvCtrlPgUp);
    EXPECT_EQ(0, Cursor());
    EXPECT_EQ(0, Top());
    Send(EvCtrlEnd);
    EXPECT_EQ(28, Cursor());  // end of the last visible line
    // Empties the line but leaves its line feed, so a blank line remains for the Backspace below
    // to remove.
    Send(EvCtrl('Y'));
    EXPECT_EQ("first line\nsecond\n\nfourth\nfifth", Text());
    // Backspace joins lines and does nothing at the start of the text.
    Send(EvBackspace);
    EXPECT_EQ("first line\nsecond\nfourth\nfifth", Text());
    Send({EvCtrlPgUp, EvBackspace});
    EXPECT_EQ("first line\nsecond\nfourth\nfifth", Text());
    EXPECT_EQ(EvTab, Send(EvTab));
    EXPECT_EQ(EvEsc, Send(EvEsc));
    EXPECT_EQ(EvCtrlEnter, Send(EvCtrlEnter));
    // Ins is passed back although the editor has acted on it, as the mode now being 0 shows.
    EXPECT_EQ(EvIns, Send(EvIns));
    EXPECT_EQ(0, editor.insertMode);
}

// The border takes one column and one row, so (4, 2) is column 3 of the second line: 8 + 3 = 11.
// The drag sets its anchor at offset 0 and ends at 3, and the cut takes "one". After it the third
// line starts at 16, and the double click at column 1 gives 17.
TEST_F(TextEditor, TheMousePlacesTheCursorDragsASelectionAndADoubleClickAccepts) {
    Make(3, 20, 200, "one two\nthree four\nfive");
    EXPECT_EQ(0, Send(EvLeftClick, true, 4, 2));  // column 3 of the second line
    EXPECT_EQ(11, Cursor());
    EXPECT_EQ(0, Send(EvLeftHeld, true, 1, 1));
    EXPECT_EQ(0, Send(EvLeftHeld, true, 4, 1));
    EXPECT_EQ(0, Send(EvLeftUp, true, 4, 1));
    EXPECT_EQ(1, editor.selecting);  // the dragged selection stays after the release
    Send(EvCtrl('K'));
    EXPECT_EQ(" two\nthree four\nfive", Text());
    EXPECT_EQ(EvCtrlEnter, Send(EvLeftDouble, true, 2, 3));
    EXPECT_EQ(17, Cursor());
    // A release outside the editor, without a drag, is handed back.
    EXPECT_EQ(EvLeftUp, Send(EvLeftUp, false));
    // The scroll-bar arrows move a line.
    Send(EvLeftClick, true, 21, 1);
    EXPECT_EQ(1, editor.cursorLine);
}

// The anchor is at 1 and the cursor at 3, so the second and third cells are marked and the
// cursor's own is not.
TEST_F(TextEditor, SelectedCharactersShowInAttributeSeven) {
    Make(2, 8, 50, "abcdef");
    Send({EvRight, EvShiftRight, EvShiftRight});
    DrawAlone(KindTextEditor, &editor, true);
    EXPECT_EQ("abcdef  ", tuitest::Text(tui.screen, 2, 2, 8));
    EXPECT_EQ("70 07*2 70*5", tuitest::Attrs(tui.screen, 2, 2, 8));
}

TEST_F(TextEditor, WithoutACutBufferCutCopyAndPasteDoNothing) {
    // A pool this small cannot supply the cut buffer. DlgEditorPrepare then leaves cutAllocated at
    // 0 and the editor goes on without it.
    store::StorePool none(1);
    Tui t(none, lang, input);
    std::vector<char> text(32, '\0');
    std::strcpy(text.data(), "abc");
    TuiTextEditor e{2, 10, 0, 32, text.data()};
    DlgEditorPrepare(t, e);
    EXPECT_EQ(0, e.cutAllocated);
    for (TuiEventCode c : {EvShiftRight, EvCtrl('K'), EvCtrl('C'), EvCtrl('P')})
        DlgKindOps(KindTextEditor)->event(t, false, 0, 0, c, &e);
    EXPECT_STREQ("abc", text.data());
    DlgEditorRelease(t, e);
}
