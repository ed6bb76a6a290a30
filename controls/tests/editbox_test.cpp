// CvnEditBox under Wine: typing, Shift selection, cut, copy and paste, word
// moves, items and their notices, read-only, word operations and painting.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

constexpr int kId = 320;

// A notice with its block as the parent saw it when it came.
Expected Notice(WORD code, WORD value) {
    // The reply is expected as 0 even where the parent then answers 1, so the bytes must be kept
    // before the answer is written.
    return Expected::Command(kId, code).Pointing(EditBoxNotice{code, value, 0});
}

class EditBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }

    void SetUp() override {
        box_ = parent_.CreateChild(EDITBOX_CLASS, "", WS_VSCROLL, 0, 0, 300, 200, kId);
        ASSERT_NE(box_, nullptr);
        SetFocus(box_);
        // Copies the block behind lParam while the message is handled; comparing it later through
        // the pointer alone would depend on how long the block lives.
        parent_.KeepBytes(WM_COMMAND, sizeof(EditBoxNotice));
        // The answer goes into the notice block, not into the return value, which stays 0. The
        // flags are read when the notice arrives, so a test can change them between two keys.
        parent_.SetCommandReply(EBN_ITEMDELETE, [this](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
            EditBoxNoticeOf(l)->reply = allowDelete_ ? 1 : 0;
            // Sent after the reply is written, so a control that reused one block for both notices
            // would lose the answer.
            if (nested_) SendMessageA(box_, EB_REMOVEITEM, 99, 0);  // raises a notice of its own
            return 0;
        });
    }

    // Text beyond 511 characters would be cut.
    std::string Text() {
        char buf[512] = {};
        SendMessageA(box_, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    // Setting the text may raise notices of its own; clearing them lets tests count only what
    // follows.
    void Set(const char* text) {
        SendMessageA(box_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        parent_.Clear();
    }
    void Key(UINT vk, unsigned mods = testsupport::kNoModifiers) { testsupport::SendKey(box_, vk, mods); }
    std::string Clipboard() {
        std::string out;
        // The marker tells a clipboard that could not be opened from one without text, which gives
        // an empty string.
        if (!OpenClipboard(parent_.hwnd())) return "<no clipboard>";
        if (HANDLE h = GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                out = p;
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
        return out;
    }
    void PutOnClipboard(const char* text) {
        ASSERT_TRUE(OpenClipboard(parent_.hwnd()));
        EmptyClipboard();
        // Clipboard memory must be movable, and one extra byte holds the null.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
        memcpy(GlobalLock(h), text, strlen(text) + 1);
        GlobalUnlock(h);
        // On success the system owns the memory, so it is not freed here.
        SetClipboardData(CF_TEXT, h);
        CloseClipboard();
    }
    ::testing::AssertionResult Told(const std::vector<Expected>& want) const {
        return parent_.Matches(want, testsupport::NoticesOf(kId));
    }
    ::testing::AssertionResult Changed(size_t times) const {
        // Demands exactly this many EBN_CHANGE notices and no other notice from the box.
        return Told(std::vector<Expected>(times, Notice(EBN_CHANGE, 0)));
    }

    RecordingParent parent_;
    HWND box_ = nullptr;
    bool allowDelete_ = false;
    bool nested_ = false;
};

TEST_F(EditBoxTest, TypingInsertsAndNotifiesEachChange) {
    testsupport::TypeText(box_, "hello world");
    EXPECT_EQ(Text(), "hello world");
    // One notice for each of the 11 characters.
    EXPECT_TRUE(Changed(11));
    SendMessageA(box_, WM_CHAR, VK_RETURN, 0);
    testsupport::TypeText(box_, "x");
    EXPECT_EQ(Text(), "hello world\r\nx");
    parent_.Clear();
    Key(VK_HOME, testsupport::kCtrl);
    SendMessageA(box_, WM_CHAR, VK_BACK, 0);  // first position: nothing changes
    EXPECT_TRUE(Changed(0));
    EXPECT_EQ(SendMessageA(box_, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(EditBoxTest, TextComesBackWithItsLineEnds) {
    Set("a\r\nb\nc");
    EXPECT_EQ(Text(), "a\r\nb\nc");
    // The count includes the terminating null: six characters, line ends among them, plus one.
    EXPECT_EQ(SendMessageA(box_, WM_GETTEXTLENGTH, 0, 0), 7);
    char small[8];
    memset(small, '#', sizeof small);
    // A cut copy returns one more than the limit, here 6 for 5, though only four characters and
    // the null are written. The result is therefore no measure of the bytes stored.
    EXPECT_EQ(SendMessageA(box_, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(small)), 6);
    EXPECT_STREQ(small, "a\r\nb");
    EXPECT_EQ(small[5], '#');
    EXPECT_EQ(SendMessageA(box_, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
}

TEST_F(EditBoxTest, ShiftArrowsSelectAndClipboardMessagesMoveText) {
    Set("hello world");
    Key(VK_END);
    for (int i = 0; i < 5; ++i) Key(VK_LEFT, testsupport::kShift);
    EXPECT_EQ(SendMessageA(box_, EB_HASSELECTION, 0, 0), 1);
    SendMessageA(box_, EB_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "world");
    EXPECT_EQ(Text(), "hello world");
    SendMessageA(box_, EB_CUT, 0, 0);
    EXPECT_EQ(Text(), "hello ");
    EXPECT_EQ(SendMessageA(box_, EB_HASSELECTION, 0, 0), 0);
    // Copying changed no text, so the cut accounts for the single notice.
    EXPECT_TRUE(Changed(1));
    testsupport::TypeText(box_, "!");  // after a cut typing deletes nothing else
    EXPECT_EQ(Text(), "hello !");
    Key(VK_HOME, testsupport::kCtrl);
    EXPECT_EQ(SendMessageA(box_, EB_CANPASTE, 0, 0), 1);
    SendMessageA(box_, EB_PASTE, 0, 0);
    EXPECT_EQ(Text(), "worldhello !");
    // Paste with a selection inserts at the caret and keeps the selected text.
    Key(VK_RIGHT, testsupport::kShift);
    PutOnClipboard("<>");
    SendMessageA(box_, EB_PASTE, 0, 0);
    EXPECT_EQ(Text(), "worldh<>ello !");
    // A right arrow without Shift ends a selection and moves one character.
    Key(VK_HOME, testsupport::kCtrl);
    for (int i = 0; i < 3; ++i) Key(VK_RIGHT, testsupport::kShift);
    // Three characters are selected, so this step leaves the caret after the fourth and the
    // underscore lands behind "worl".
    Key(VK_RIGHT);
    EXPECT_EQ(SendMessageA(box_, EB_HASSELECTION, 0, 0), 0);
    testsupport::TypeText(box_, "_");
    EXPECT_EQ(Text(), "worl_dh<>ello !");
    // Escape with a selection deletes it.
    Key(VK_LEFT, testsupport::kShift);
    SendMessageA(box_, WM_CHAR, VK_ESCAPE, 0);
    EXPECT_EQ(Text(), "worldh<>ello !");
}

TEST_F(EditBoxTest, WordMovesWithCtrl) {
    Set("alpha beta gamma");
    Key(VK_RIGHT, testsupport::kCtrl);
    Key(VK_RIGHT, testsupport::kCtrl);
    testsupport::TypeText(box_, "X");
    EXPECT_EQ(Text(), "alpha beta Xgamma");
    // The typed X has become part of the last word, so the step stops in front of it and Y goes
    // before X.
    Key(VK_LEFT, testsupport::kCtrl);
    testsupport::TypeText(box_, "Y");
    EXPECT_EQ(Text(), "alpha beta YXgamma");
    // Three steps go back from after the Y to the starts of "YXgamma", "beta" and "alpha". The
    // step right with Shift then takes the word together with its blank.
    Key(VK_LEFT, testsupport::kCtrl);
    Key(VK_LEFT, testsupport::kCtrl);
    Key(VK_LEFT, testsupport::kCtrl);
    Key(VK_RIGHT, static_cast<unsigned>(testsupport::kCtrl) | testsupport::kShift);
    SendMessageA(box_, EB_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "alpha ");
}

TEST_F(EditBoxTest, ItemsAskTheParentBeforeTheyGo) {
    Set("word");
    EditBoxItem item = {12, 10, EB_ITEM_BITMAP, 7, 0};
    // Position 1 counts characters from 0, so the item takes the place of the "o" and reads back
    // as a blank.
    SendMessageA(box_, EB_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(Text(), "w rd");
    EXPECT_EQ(SendMessageA(box_, EB_FINDITEM, 7, 0), 1);
    EXPECT_EQ(SendMessageA(box_, EB_FINDITEM, 8, 0), 0);
    Key(VK_HOME, testsupport::kCtrl);
    // Puts the caret directly before the item, where Delete meets it.
    Key(VK_RIGHT);
    parent_.Clear();
    Key(VK_DELETE);  // the parent leaves the reply at 0
    EXPECT_EQ(Text(), "w rd");
    // A refused delete still raises EBN_CHANGE after the question, so that notice alone does not
    // prove that the text differs.
    EXPECT_TRUE(Told({Notice(EBN_ITEMDELETE, 7), Notice(EBN_CHANGE, 0)}));
    allowDelete_ = true;
    Key(VK_DELETE);
    EXPECT_EQ(Text(), "wrd");
}

TEST_F(EditBoxTest, ANoticeRaisedWhileTheParentAnswersKeepsTheReply) {
    Set("abc");
    EditBoxItem item = {12, 10, EB_ITEM_BITMAP, 5, 0};
    SendMessageA(box_, EB_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item));
    Key(VK_HOME, testsupport::kCtrl);
    Key(VK_RIGHT);
    allowDelete_ = true;
    nested_ = true;  // the answer sends a message that raises EBN_CHANGE meanwhile
    parent_.Clear();
    Key(VK_DELETE);
    EXPECT_EQ(Text(), "ac");
    // The first change comes from the message sent inside the answer, the second from the delete
    // itself. Asking to remove value 99, which was never inserted, raises a notice too.
    EXPECT_TRUE(Told({Notice(EBN_ITEMDELETE, 5), Notice(EBN_CHANGE, 0), Notice(EBN_CHANGE, 0)}));
}

TEST_F(EditBoxTest, ReadOnlyIgnoresEdits) {
    Set("text");
    SendMessageA(box_, EB_SETREADONLY, 1, 0);
    // The state is mirrored in the window style, so either can be queried.
    EXPECT_TRUE(GetWindowLongA(box_, GWL_STYLE) & ES_READONLY);
    testsupport::TypeText(box_, "xy");
    Key(VK_DELETE);
    EXPECT_EQ(Text(), "text");
    EXPECT_TRUE(Changed(0));
    EXPECT_EQ(SendMessageA(box_, EB_CANPASTE, 0, 0), 0);
    SendMessageA(box_, EB_SETREADONLY, 0, 0);
    EXPECT_FALSE(GetWindowLongA(box_, GWL_STYLE) & ES_READONLY);
}

TEST_F(EditBoxTest, InsertTextRefusesWhatDoesNotFit) {
    // The 32744 characters leave 10 bytes beside the two 7-byte records of an empty text. Wrapping
    // needs another 7-byte record for each line, so the text fits until it is broken into lines.
    std::string big(32768 - 14 - 10, 'a');
    for (size_t i = 10; i < big.size(); i += 11) big[i] = ' ';
    EXPECT_EQ(SendMessageA(box_, EB_INSERTTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(big.c_str())), 0);
    // A refused insert leaves nothing behind; 1 is just the null of an empty text.
    EXPECT_EQ(SendMessageA(box_, WM_GETTEXTLENGTH, 0, 0), 1);
    // wParam limits how many characters are taken, and -1 above stands for the whole string.
    EXPECT_EQ(SendMessageA(box_, EB_INSERTTEXT, 3, reinterpret_cast<LPARAM>("abcdef")), 1);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(SendMessageA(box_, EB_INSERTTEXT, 0, 0), 0);
}

TEST_F(EditBoxTest, SpellCheckWalkThroughWordOperations) {
    Set("Spell chek here");
    std::vector<std::string> words;
    std::vector<WPARAM> positions;
    // The walk starts at 0 and ends when 0 comes back, so 0 is never a word's position.
    for (WPARAM p = SendMessageA(box_, EB_NEXTWORD, 0, 0); p; p = SendMessageA(box_, EB_NEXTWORD, p, 0)) {
        LRESULT n = SendMessageA(box_, EB_WORDLENGTH, p, 0);
        // Leaves room for the null the control writes; the string is cut back to the word
        // afterwards.
        std::string word(static_cast<size_t>(n) + 1, '\0');
        EXPECT_EQ(SendMessageA(box_, EB_GETWORD, p, reinterpret_cast<LPARAM>(&word[0])), n);
        word.resize(static_cast<size_t>(n));
        words.push_back(word);
        positions.push_back(p);
        // Stops the loop should the walk fail to end.
        if (words.size() > 5) break;
    }
    ASSERT_EQ(words, (std::vector<std::string>{"Spell", "chek", "here"}));
    // Positions are offsets into the box's buffer, whose first record takes 7 bytes. "Spell"
    // starts at 7 and "chek" at 13.
    EXPECT_EQ(positions[0], 7u);
    ASSERT_EQ(SendMessageA(box_, EB_SELECTWORD, positions[1], 0), 1);
    parent_.Clear();
    ASSERT_EQ(SendMessageA(box_, EB_REPLACESELECTION, 0, reinterpret_cast<LPARAM>("check")), 1);
    EXPECT_EQ(Text(), "Spell check here");
    EXPECT_TRUE(Changed(1));
    // The replacement has ended the selection, so there is nothing left to replace.
    EXPECT_EQ(SendMessageA(box_, EB_REPLACESELECTION, 0, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(SendMessageA(box_, EB_SELECTWORD, 0, 0), 0);
}

TEST_F(EditBoxTest, PaintsSelectionAndTabStops) {
    Set("\tX");
    RECT rc;
    GetClientRect(box_, &rc);
    Canvas canvas(rc.right, rc.bottom);
    canvas.PrintClient(box_);
    TEXTMETRICA tm = testsupport::MetricsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    HDC screen = GetDC(nullptr);
    // Tab stops lie half an inch apart after a margin of 2 pixels: 50 at 96 dots per inch.
    int stop = GetDeviceCaps(screen, LOGPIXELSX) / 2 + 2;
    ReleaseDC(nullptr, screen);
    COLORREF window = GetSysColor(COLOR_WINDOW);
    int firstInk = -1;
    // Looks from the left for the first column with a pixel that is not background. If none is
    // found, firstInk stays -1 and the check below fails.
    for (int x = 0; x < rc.right && firstInk < 0; ++x) {
        RECT column = {x, 0, x + 1, tm.tmHeight};
        if (canvas.CountOther(column, window) > 0) firstInk = x;
    }
    EXPECT_GE(firstInk, stop);
    // Allows for the blank space a glyph may have on its left.
    EXPECT_LT(firstInk, stop + tm.tmMaxCharWidth);
    // A selected word shows the highlight colour.
    Set("select me");
    Key(VK_END, testsupport::kShift);
    canvas.PrintClient(box_);
    RECT line = {0, 0, rc.right, tm.tmHeight};
    EXPECT_GT(canvas.Count(line, GetSysColor(COLOR_HIGHLIGHT)), 0);
    // A move without Shift drops the selection, so the next painting must show no highlight.
    Key(VK_RIGHT);
    canvas.PrintClient(box_);
    EXPECT_EQ(canvas.Count(line, GetSysColor(COLOR_HIGHLIGHT)), 0);
}

}  // namespace
