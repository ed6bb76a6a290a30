// Edit box model: buffer bytes, wrapping, the capacity, edits, items,
// selection, caret steps, export and the word operations.
#include "controls/editbox_logic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace editlogic;

namespace {

// Every character 8 pixels wide, font 16 high, 100 x 64 client: a line holds
// twelve characters (2 + 12 x 8 = 98).
struct EditFixture : ::testing::Test {
    EditModel m;
    std::vector<uint16_t> asked;
    bool allow = false;
    void SetUp() override {
        int widths[256];
        for (int& w : widths) w = 8;
        m.SetMetrics(widths, 16, 48);
        m.SetClientSize(100, 64);
        m.SetItemDeleteConsent([this](uint16_t v) {
            asked.push_back(v);
            return allow;
        });
    }
    void Set(const std::string& s) { m.SetText(s.data(), s.size()); }
    void Type(const std::string& s) {
        for (char c : s) ASSERT_TRUE(m.InsertText(&c, 1, false));
    }
    // The texts of the lines, soft breaks shown as '|', hard ones as '/'.
    std::string Shape() const {
        std::string out;
        const auto& b = m.buffer();
        for (size_t p = kFirstPosition; p < m.EndRecord(); p += m.ElementAt(p).size) {
            if (b[p] == 0x01) out += b[p + 1] == kSoft ? '|' : '/';
            else if (b[p] == 0x03) out += '#';
            else out += static_cast<char>(b[p]);
        }
        return out;
    }
    Item MakeItem(uint16_t value, uint16_t width = 8, uint16_t height = 16) {
        Item it;
        it.width = width;
        it.height = height;
        it.kind = 1;
        it.value = value;
        return it;
    }
};

TEST_F(EditFixture, EmptyTextIsTwoRecords) {
    const std::vector<uint8_t> want = {0x01, 5, 0, 0, 16, 0, 0x02, 0x01, 6, 16, 0, 0, 0, 0x02};
    EXPECT_EQ(m.buffer(), want);
    EXPECT_EQ(m.caret(), 7u);
    EXPECT_EQ(m.Export(), "");
}

TEST_F(EditFixture, LineEndsComeBackAsTheyWereSet) {
    const std::string text = "a\r\nb\nc\rd\n\re";
    Set(text);
    EXPECT_EQ(m.Export(), text);
    EXPECT_EQ(m.lineCount(), 4);
    // a, then a CR LF record (type 3, upper 16, own 16), then b.
    const auto& b = m.buffer();
    EXPECT_EQ(b[7], 'a');
    const std::vector<uint8_t> rec(b.begin() + 8, b.begin() + 15);
    EXPECT_EQ(rec, (std::vector<uint8_t>{0x01, 3, 16, 0, 16, 0, 0x02}));
    EXPECT_EQ(b[15], 'b');
    // Control bytes 1 to 4 enter as blanks.
    Set(std::string("x\x01\x02\x03\x04y"));
    EXPECT_EQ(m.Export(), "x    y");
}

TEST_F(EditFixture, WrapsBeforeTheWordThatDoesNotFit) {
    Set("hello world again");
    EXPECT_EQ(Shape(), "hello world |again");
    EXPECT_EQ(m.Export(), "hello world again");  // soft breaks are not exported
    Set("abcdefghijklmnopq");                      // one word wider than the line
    EXPECT_EQ(Shape(), "abcdefghijklm|nopq");
    // Typing at the end of a full line moves the last word down.
    Set("aaaa bbbbbb");
    m.Move(Step::kTextEnd);
    Type("c");
    EXPECT_EQ(Shape(), "aaaa bbbbbbc");
    Type("d");
    EXPECT_EQ(Shape(), "aaaa |bbbbbbcd");
    EXPECT_EQ(m.caretLineTop(), 16);
    // Deleting lets the word come back up.
    bool changed = false;
    ASSERT_TRUE(m.Backspace(changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(Shape(), "aaaa bbbbbbc");
    EXPECT_EQ(m.lineCount(), 0);
}

TEST_F(EditFixture, TabsGoToHalfInchStops) {
    Set("\tx");
    m.Move(Step::kTextEnd);
    EXPECT_EQ(m.caretX(), 50 + 8);
    EXPECT_EQ(m.NextTabStop(2), 50);
    EXPECT_EQ(m.NextTabStop(51), 98);
}

TEST_F(EditFixture, NeverGrowsPastTheBuffer) {
    // A single long line with blanks, cut to the capacity.
    std::string big(kCapacity, 'x');
    EXPECT_FALSE(m.SetText(big.data(), big.size()));
    EXPECT_LE(m.buffer().size(), kCapacity);
    EXPECT_EQ(m.buffer().back(), 0x02);
    EXPECT_FALSE(m.InsertText("y", 1, false));

    // Room for the bytes but not for the soft break the reflow needs: refused.
    std::string lines;
    size_t room = kCapacity - 14;
    while (lines.size() + 4 <= room - 1) lines += "abc\n";  // short lines, no wrapping
    Set(lines);
    size_t left = kCapacity - m.buffer().size();
    ASSERT_LT(left, kRecordSize + 12);
    m.Move(Step::kTextEnd);
    std::vector<uint8_t> before = m.buffer();
    std::string fill(left, 'z');  // fits byte-wise, but overflows the line
    EXPECT_FALSE(m.InsertText(fill.data(), fill.size(), false));
    EXPECT_EQ(m.buffer(), before);
    EXPECT_FALSE(m.InsertBreak() && m.buffer().size() > kCapacity);
}

TEST_F(EditFixture, BackspaceAndDeleteAtTheEnds) {
    Set("ab\r\ncd");
    bool changed = true;
    EXPECT_FALSE(m.Backspace(changed));  // first position
    EXPECT_FALSE(changed);
    m.Move(Step::kTextEnd);
    EXPECT_FALSE(m.DeleteForward(changed));
    m.Move(Step::kLineStart);
    ASSERT_TRUE(m.Backspace(changed));  // joins the lines
    EXPECT_EQ(m.Export(), "abcd");
    EXPECT_EQ(m.caret(), 9u);
    ASSERT_TRUE(m.DeleteForward(changed));
    EXPECT_EQ(m.Export(), "abd");
}

TEST_F(EditFixture, EnterSplitsTheLine) {
    Set("abcdef");
    m.Move(Step::kRight);
    m.Move(Step::kRight);
    ASSERT_TRUE(m.InsertBreak());
    EXPECT_EQ(m.Export(), "ab\r\ncdef");
    EXPECT_EQ(m.caretLineTop(), 16);
    EXPECT_EQ(m.caretX(), 2);
    EXPECT_EQ(m.scrollLine(), 1);
}

TEST_F(EditFixture, ItemsReplaceACharacterAndAskBeforeGoing) {
    Set("word");
    m.Move(Step::kRight);
    ASSERT_TRUE(m.InsertItem(-1, MakeItem(77, 20, 30)));
    EXPECT_EQ(Shape(), "w#rd");
    EXPECT_EQ(m.Export(), "w rd");
    EXPECT_EQ(m.FindItem(77), 1);
    EXPECT_EQ(m.FindItem(5), 0);
    EXPECT_EQ(m.caret(), 8u + kItemSize);
    EXPECT_EQ(m.Lines()[0].height, 30);  // the item raises its line
    // Delete on the item: the parent keeps it.
    m.Move(Step::kLeft);
    bool changed = false;
    ASSERT_TRUE(m.DeleteForward(changed));
    EXPECT_EQ(asked, (std::vector<uint16_t>{77}));
    EXPECT_EQ(Shape(), "w#rd");
    allow = true;
    ASSERT_TRUE(m.DeleteForward(changed));
    EXPECT_EQ(Shape(), "wrd");
    EXPECT_EQ(m.Lines()[0].height, 16);
    // Outside the text: refused.
    m.Move(Step::kTextEnd);
    EXPECT_FALSE(m.InsertItem(-1, MakeItem(2)));
    // Removal by value without asking.
    ASSERT_TRUE(m.InsertItem(1, MakeItem(3)));
    EXPECT_EQ(Shape(), "w#d");
    EXPECT_TRUE(m.RemoveItem(3));
    EXPECT_FALSE(m.RemoveItem(3));
}

TEST_F(EditFixture, SelectionDeleteStopsAtAKeptItem) {
    Set("abcdef");
    m.Move(Step::kRight);
    m.Move(Step::kRight);
    m.InsertItem(-1, MakeItem(9));  // replaces c
    m.Move(Step::kTextStart);
    m.BeginSelection();
    m.Move(Step::kTextEnd);
    EXPECT_EQ(m.SelectionText(), "ab def");
    bool changed = false;
    m.DeleteSelection(changed);
    m.EndSelection();
    EXPECT_EQ(Shape(), "#def");
    EXPECT_TRUE(changed);
}

TEST_F(EditFixture, ShiftSelectionAndClipboardText) {
    Set("one two\r\nthree");
    m.BeginSelection();
    for (int i = 0; i < 3; ++i) m.Move(Step::kRight);
    EXPECT_TRUE(m.HasSelection());
    EXPECT_EQ(m.SelectionText(), "one");
    m.EndSelection();
    m.Move(Step::kRight);
    EXPECT_EQ(m.caret(), 11u);
    m.BeginSelection();
    m.Move(Step::kTextEnd);
    EXPECT_EQ(m.SelectionText(), "two\r\nthree");
    Set("aaaa bbbbbbcd");  // a soft break copies as CR LF too
    m.BeginSelection();
    m.Move(Step::kTextEnd);
    EXPECT_EQ(m.SelectionText(), "aaaa \r\nbbbbbbcd");
}

TEST_F(EditFixture, WordSteps) {
    Set("alpha  beta gamma");
    m.Move(Step::kWordRight);
    EXPECT_EQ(m.caret(), 7u + 7);
    m.Move(Step::kWordRight);
    EXPECT_EQ(m.caret(), 7u + 12);
    m.Move(Step::kWordLeft);
    EXPECT_EQ(m.caret(), 7u + 7);
    m.Move(Step::kWordLeft);
    EXPECT_EQ(m.caret(), 7u);
}

TEST_F(EditFixture, LineUpAndDownKeepTheColumn) {
    Set("abcdef\r\nab\r\nabcdef");
    for (int i = 0; i < 5; ++i) m.Move(Step::kRight);
    m.Move(Step::kLineDown);
    EXPECT_EQ(m.Export().substr(0, 0), "");
    EXPECT_EQ(m.caretX(), 2 + 16);  // the short line ends at its text
    m.Move(Step::kLineDown);
    EXPECT_EQ(m.caretX(), 2 + 16);
    EXPECT_EQ(m.caretLineTop(), 32);
    EXPECT_FALSE(m.Move(Step::kLineDown));
    m.Move(Step::kLineUp);
    m.Move(Step::kLineUp);
    EXPECT_EQ(m.caretLineTop(), 0);
    EXPECT_FALSE(m.Move(Step::kLineUp));
}

TEST_F(EditFixture, HitTestTakesTheBoundaryBeforeThePoint) {
    Set("abcdef\r\nxyz");
    m.SetCaretAt(2 + 8 * 2 + 7, 5);  // inside c
    EXPECT_EQ(m.caret(), 9u);
    m.SetCaretAt(90, 20);  // beyond the second line's text
    EXPECT_EQ(m.caret(), m.EndRecord());
    EXPECT_EQ(m.caretLineTop(), 16);
}

TEST_F(EditFixture, DoubleClickSelectsTheWordBefore) {
    struct Case {
        int x;
        const char* selected;
    } cases[] = {
        {2 + 8 * 1 + 1, "hello"},  // inside the first word
        {2 + 8 * 5 + 1, "hello"},  // the blank after its last letter
        {2 + 8 * 7 + 1, "hello"},  // first letter of the next word: before the blanks
        {2 + 8 * 8 + 1, "world"},
    };
    for (const Case& c : cases) {
        Set("hello  world");
        m.SetCaretAt(c.x, 2);
        m.SelectWordAround();
        EXPECT_EQ(m.SelectionText(), c.selected) << c.x;
    }
}

TEST_F(EditFixture, CopyOutNeverWritesPastTheBuffer) {
    Set("abcdefgh");
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(m.CopyOut(out, 5), 6);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(out[5], '#');
    EXPECT_EQ(m.CopyOut(out, 0), 0);
    EXPECT_EQ(m.CopyOut(nullptr, 5), 0);
    char whole[16];
    EXPECT_EQ(m.CopyOut(whole, 16), 9);
    EXPECT_STREQ(whole, "abcdefgh");
}

TEST_F(EditFixture, WordOperationsWalkTheText) {
    Set("Spell chek here");
    std::vector<std::string> words;
    for (size_t p = m.NextWord(0); p != 0; p = m.NextWord(p)) {
        if (m.WordLength(p)) words.push_back(m.GetWord(p));
        if (words.size() > 5) break;
    }
    EXPECT_EQ(m.NextWord(0), 7u);
    EXPECT_EQ(words, (std::vector<std::string>{"Spell", "chek", "here"}));
    EXPECT_EQ(m.GetWord(7), "Spell");
    EXPECT_FALSE(m.SelectWord(0));
    EXPECT_FALSE(m.SelectWord(m.EndRecord()));
    EXPECT_FALSE(m.SelectWord(2));  // inside the first record
    ASSERT_TRUE(m.SelectWord(13));
    EXPECT_EQ(m.SelectionText(), "chek");
    ASSERT_TRUE(m.ReplaceSelection("check"));
    EXPECT_EQ(m.Export(), "Spell check here");
    EXPECT_FALSE(m.selecting());
    EXPECT_FALSE(m.ReplaceSelection("x"));
}

TEST_F(EditFixture, ScrollingFollowsTheCaret) {
    Set("1\r\n2\r\n3\r\n4\r\n5\r\n6");
    m.Move(Step::kTextEnd);
    EXPECT_TRUE(m.ScrollIntoView());
    EXPECT_EQ(m.scrollTop(), 5 * 16 + 16 - 64);
    m.Move(Step::kTextStart);
    EXPECT_TRUE(m.ScrollIntoView());
    EXPECT_EQ(m.scrollTop(), 0);
    EXPECT_TRUE(m.ScrollBy(1));
    EXPECT_EQ(m.scrollTop(), 16);
    EXPECT_TRUE(m.ScrollBy(0));
    EXPECT_FALSE(m.ScrollBy(0));
}

}  // namespace
