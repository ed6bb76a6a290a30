// Message file headers, the view filter dialog's rules and the spelling
// walk, without windows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mail/logic/filterdlg.h"
#include "mail/logic/msgfile.h"
#include "mail/logic/picturefile.h"
#include "mail/logic/wordwalk.h"

using namespace zmail;

namespace {

// The buffer starts as 0xEE, so a byte that the builder leaves unwritten shows up in the tests
// that expect zeros.
std::vector<uint8_t> Header(std::string_view description, uint32_t length) {
    std::vector<uint8_t> h(kMessageHeaderSize, 0xEE);
    BuildMessageHeader(h.data(), description, length);
    return h;
}

}  // namespace

// Fixes the layout byte by byte: the signature text with zeros up to 32, the description up to 96,
// eight fixed bytes up to 104, then the item length up to 108.
TEST(MessageFile, HeaderBytesOfANoteHi) {
    auto h = Header("Hi", 1234);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data()), 20), "Corvane Mail Message");
    for (int i = 20; i < 32; ++i) EXPECT_EQ(h[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 32), 3), std::string("Hi\0", 3));
    for (int i = 35; i < 96; ++i) EXPECT_EQ(h[i], 0) << i;
    // Compared as bytes rather than as numbers, so their order in the file is fixed too.
    const uint8_t words[] = {0xA5, 0x5A, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(h.data() + 96, words, 8), 0);
    EXPECT_EQ(MessageItemLength(h.data()), 1234u);
    EXPECT_TRUE(CheckMessageHeader(h.data()));
    EXPECT_EQ(MessageDescription(h.data()), "Hi");
}

// A header check does not vouch for the length: with its four bytes set to 0xFF the header still
// passes. A reader therefore needs CheckMessageLength as well.
TEST(MessageFile, AnyChangedSignatureOrWordByteIsNotValidButTheLengthIsNotTested) {
    auto good = Header("x", 5);
    // Bytes 0 and 19 are the ends of the signature text, 20 and 31 the ends of its zero padding,
    // and 96 to 103 the fixed bytes behind the description.
    for (size_t at : {0u, 19u, 20u, 31u, 96u, 97u, 98u, 99u, 100u, 101u, 102u, 103u}) {
        auto h = good;
        // Flipping a bit changes the byte whatever it held, so no altered copy can equal the good
        // header.
        h[at] ^= 0x20;
        EXPECT_FALSE(CheckMessageHeader(h.data())) << "byte " << at;
    }
    auto h = good;
    h[104] = h[105] = h[106] = h[107] = 0xFF;
    EXPECT_TRUE(CheckMessageHeader(h.data()));
}

// The description field has 64 bytes, and the last one, at 32 + 63 = 95, stays zero as the
// terminator. A longer text is cut, not refused.
TEST(MessageFile, DescriptionKeepsSixtyThreeCharacters) {
    std::string longText(100, 'd');
    auto h = Header(longText, 0);
    EXPECT_EQ(MessageDescription(h.data()), std::string(63, 'd'));
    EXPECT_EQ(h[32 + 63], 0);
}

// The length must fit behind the 108-byte header and the whole must stay below 64 KB. In a file of
// 118 bytes 10 fit and 11 give 524; 65427 + 108 = 65535 is the largest total.
TEST(MessageFile, LengthsAgainstTheFile) {
    struct Case {
        uint32_t length;
        uint64_t fileSize;
        unsigned result;
    } cases[] = {
        {10, 118, 0},                 // exactly the bytes behind the header
        {10, 200, 0},                 // trailing bytes are left alone
        {11, 118, 524},               // one byte beyond the file
        {0xFFFFFFFFu, 118, 524},      // a huge length allocates nothing
        {65427, 65427 + 108, 0},      // the largest item
        {65428, 65428 + 108, 524},    // a whole file of 64 KB
        {0, 107, 524},                // no whole header
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckMessageLength(c.length, c.fileSize), c.result) << c.length << " in " << c.fileSize;
    // MessageFits applies the same upper limit without a file to compare with.
    EXPECT_TRUE(MessageFits(65427));
    EXPECT_FALSE(MessageFits(65428));
}

// A stored kind without a radio button of its own, such as 7 or -1, opens as disabled instead of
// leaving the dialog without a choice.
TEST(FilterDialog, OpeningRadioAndDays) {
    const std::pair<int, int> kinds[] = {{0, kFilterDisabled}, {1, kFilterSender}, {2, kFilterRecipient},
                                         {3, kFilterDate},     {4, kFilterSubject}, {7, kFilterDisabled},
                                         {-1, kFilterDisabled}};
    for (auto [kind, radio] : kinds) EXPECT_EQ(FilterRadioOfKind(kind), radio) << kind;
    ViewFilter none;
    // 1000 is the current day here. A filter without days opens on the week up to it, 1000 - 7 =
    // 993 to 1000.
    EXPECT_EQ(FilterOpeningDays(none, 1000), std::make_pair(993, 1000));
    ViewFilter dated;
    // Days already stored are shown as they are, and the current day plays no part.
    dated.from = 500;
    dated.to = 600;
    EXPECT_EQ(FilterOpeningDays(dated, 1000), std::make_pair(500, 600));
}

// The text field and the two dates are never enabled together. The focus goes to the first field
// the choice enables, or is 0 when it enables none.
TEST(FilterDialog, FieldsOfEachRadio) {
    struct Case {
        int radio;
        bool text, dates;
        unsigned label;
        int focus;
    } cases[] = {
        {kFilterSender, true, false, kFilterNameLabel, kFilterText},
        {kFilterRecipient, true, false, kFilterNameLabel, kFilterText},
        {kFilterSubject, true, false, kFilterSubjectLabel, kFilterText},
        {kFilterDate, false, true, kFilterNameLabel, kFilterStart},
        {kFilterDisabled, false, false, kFilterNameLabel, 0},
    };
    for (const auto& c : cases) {
        FilterFields f = FilterFieldsOf(c.radio);
        EXPECT_EQ(f.textEnabled, c.text) << c.radio;
        EXPECT_EQ(f.datesEnabled, c.dates) << c.radio;
        EXPECT_EQ(f.label, c.label) << c.radio;
        EXPECT_EQ(f.focus, c.focus) << c.radio;
    }
}

// Days are stored for the date choice alone, while the text is stored for each choice, so it is
// still there when the user switches back. With no button checked the record gets kind 1, the same
// as for the sender.
TEST(FilterDialog, StoredRecordKeepsTheTextForEveryKindAndOrdersTheDays) {
    struct Case {
        int radio;
        int32_t start, end;
        uint16_t kind;
        // A start of 30 and an end of 20 are stored as 20 and 30. An end of 0 means no end day, so
        // 30 and 0 must not be swapped although 0 is smaller.
        int32_t from, to;
    } cases[] = {
        {kFilterDisabled, 10, 20, 0, 0, 0},
        {kFilterSender, 10, 20, 1, 0, 0},
        {kFilterRecipient, 10, 20, 2, 0, 0},
        {kFilterSubject, 10, 20, 4, 0, 0},
        {kFilterDate, 10, 20, 3, 10, 20},
        {kFilterDate, 30, 20, 3, 20, 30},  // reversed: swapped
        {kFilterDate, 30, 0, 3, 30, 0},    // no end: the start day alone
        {0, 10, 20, 1, 0, 0},              // nothing checked
    };
    for (const auto& c : cases) {
        ViewFilter f = FilterFromDialog(c.radio, c.start, c.end, "Ann");
        EXPECT_EQ(f.kind, c.kind) << c.radio;
        EXPECT_EQ(f.from, c.from) << c.radio;
        EXPECT_EQ(f.to, c.to) << c.radio;
        EXPECT_EQ(f.text, "Ann") << c.radio;
    }
    // A text of 200 characters is cut to 127.
    EXPECT_EQ(FilterFromDialog(kFilterSubject, 0, 0, std::string(200, 's')).text.size(), 127u);
}

namespace {

// A text with the message text control's word rules: a start record at 0,
// words at the positions after blanks, word letters only.
class ModelText : public SpellText {
public:
    // The "#" takes position 0 as the start record, so the first character of the given text is at
    // 1 and text() has to drop one character.
    explicit ModelText(std::string t) : text_("#" + std::move(t)) {}
    // From 0 it goes straight to 1, as the first word has no blank before it; from elsewhere it
    // first leaves the current word. In "Teh x" the calls give 1, then 5, then 0, which stands for
    // the end.
    int NextWord(int p) override {
        size_t i = static_cast<size_t>(p);
        if (i >= text_.size()) return 0;
        if (i == 0) i = 1;
        else {
            while (i < text_.size() && text_[i] != ' ') ++i;
        }
        while (i < text_.size() && text_[i] == ' ') ++i;
        return i >= text_.size() ? 0 : static_cast<int>(i);
    }
    // Counts letters from p and gives 0 for a position on another character or past the end. The
    // cast is needed because isalpha takes no negative char values.
    int WordLength(int p) override {
        int n = 0;
        while (p + n < static_cast<int>(text_.size()) && std::isalpha(static_cast<unsigned char>(text_[p + n]))) ++n;
        return n;
    }
    std::string Word(int p) override { return text_.substr(p, WordLength(p)); }
    void Select(int p) override { selected_ = p; }
    // Measures the word again in the current text, so the replacement may be longer or shorter
    // than the word. Select has to come first, since selected_ starts at -1.
    void ReplaceSelection(const std::string& t) override {
        text_.replace(selected_, WordLength(selected_), t);
    }
    std::string text() const { return text_.substr(1); }
    // Public so that a test can read where the walk selected last; -1 until the first selection.
    int selected_ = -1;

private:
    std::string text_;
};

// A dictionary that compares exactly, case included. It records what the walk asks about, and a
// test fills its replacements.
class ListWords : public SpellWords {
public:
    explicit ListWords(std::vector<std::string> known) : known_(std::move(known)) {}
    bool Known(const std::string& w) override {
        // Noted before the lookup, so known and unknown words both appear, in the order of the
        // walk.
        asked.push_back(w);
        for (auto& k : known_)
            if (k == w) return true;
        return false;
    }
    // No value means that the word has no stored replacement, which differs from a replacement by
    // an empty text.
    std::optional<std::string> AutoReplacement(const std::string& w) override {
        auto it = changes.find(w);
        if (it == changes.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> changes;
    std::vector<std::string> asked;

private:
    std::vector<std::string> known_;
};

// Collects the words SpellWalk stops at. Position and word live across the calls, because each
// call continues behind the previous stop; false ends the walk.
std::vector<std::string> Stops(ModelText& text, ListWords& words) {
    std::vector<std::string> stops;
    int position = 0;
    std::string word;
    while (SpellWalk(text, words, position, word)) stops.push_back(word);
    return stops;
}

}  // namespace

// The list lacks "x", yet the walk does not stop there: a single letter passes without being
// known. The first and last words asked about show that neither end of the text is skipped.
TEST(SpellWalk, FirstAndLastWordsAreCheckedAndSingleLettersPass) {
    ListWords words({"is", "a"});
    ModelText text("Teh x is a wrod");
    EXPECT_EQ(Stops(text, words), (std::vector<std::string>{"Teh", "wrod"}));
    EXPECT_EQ(words.asked.front(), "Teh");
    EXPECT_EQ(words.asked.back(), "wrod");
    ListWords none({});
    ModelText empty("");
    EXPECT_TRUE(Stops(empty, none).empty());
}

// The stored pair must be in place before the walk goes on. The second "teh" is then replaced by
// the walk itself, which reaches the end without another stop.
TEST(SpellWalk, ChangeAllReplacesLaterOccurrencesWithoutStopping) {
    ListWords words({"the", "cat", "and"});
    ModelText text("teh cat and teh cat");
    int position = 0;
    std::string word;
    ASSERT_TRUE(SpellWalk(text, words, position, word));
    EXPECT_EQ(word, "teh");
    // The user's Change All: the pair kept, this word replaced.
    words.changes["teh"] = "the";
    // Works on the selection that SpellWalk left on the word it stopped at.
    text.ReplaceSelection("the");
    EXPECT_FALSE(SpellWalk(text, words, position, word));
    EXPECT_EQ(text.text(), "the cat and the cat");
}

// The long word fills positions 1 to 81 and a blank follows at 82, so the word of 80 letters
// starts at 83. Eighty letters are still checked.
TEST(SpellWalk, AWordLongerThanEightyIsPassedOverUnselected) {
    ListWords words({""});
    ModelText text(std::string(81, 'q') + " " + std::string(80, 'r'));
    int position = 0;
    std::string word;
    ASSERT_TRUE(SpellWalk(text, words, position, word));
    EXPECT_EQ(word, std::string(80, 'r'));
    EXPECT_EQ(text.selected_, 83);
}

// ---------------------------------------------------------------- print layout

#include "mail/logic/printlayout.h"

namespace {

// Every character 10 units wide; what was drawn, page by page.
struct Drawn {
    // One drawn thing with its page and place; for rules and boxes the text field holds a short
    // description instead.
    int page, x, y;
    std::string text;
};
// Draws nothing and keeps a list of what the layout asked for. The fixed character width lets the
// expected positions be worked out by hand: "page 1" is 60 units wide.
class RecordingCanvas : public PrintCanvas {
public:
    int TextWidth(std::string_view t) override { return static_cast<int>(t.size()) * 10; }
    void Text(int x, int y, std::string_view t) override { texts.push_back({page, x, y, std::string(t)}); }
    // Keeps the left end, the height and whether the rule was black; the right end is taken but
    // not recorded.
    void Rule(int x1, int x2, int y, int, bool black) override { rules.push_back({page, x1, y, black ? "black" : "text"}); (void)x2; }
    // Stores the side as text, with a "v" behind it when ticked: "10v" is a ticked box of side 10.
    void Box(int x, int y, int side, int, bool ticked) override { boxes.push_back({page, x, y, std::to_string(side) + (ticked ? "v" : "")}); }
    void Picture(int id, int x, int y, int width, int height) override {
        pictures.push_back(std::to_string(page) + ":" + std::to_string(x) + "," + std::to_string(y) + ":" +
                           std::to_string(width) + "x" + std::to_string(height) + "#" + std::to_string(id));
    }
    // Counts the page first and then answers whether it may be used. With pagesAllowed at 1 the
    // first page break already fails, which is how the tests play an aborted print.
    bool NextPage() override {
        ++page;
        return page <= pagesAllowed;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const Drawn& d : texts) out.push_back(std::to_string(d.x) + "," + std::to_string(d.y) + ":" + d.text);
        return out;
    }
    int page = 1;
    int pagesAllowed = 1000;
    std::vector<Drawn> texts, rules, boxes;
    std::vector<std::string> pictures;  // page:x,y:room#id
};

// Lines are 10 high, tab stops 30 apart and values start at 60. The page header is off, so text
// starts at the top of the area.
MailPrintLayout Layout(RecordingCanvas& c, PrintRect area, bool pageNumbers = false) {
    return MailPrintLayout(c, area, 10, 30, 60, false, pageNumbers, PrintTexts{});
}

}  // namespace

// Covers the steps before any layout: the paper code gives the page size, and the margins then cut
// the printable rectangle from it.
TEST(PrintLayout, PaperSizesAndThePrintableRectangle) {
    struct Case {
        int code;
        PageSize size;
    } cases[] = {{1, {2550, 3300}}, {9, {2480, 3507}}, {4, {5100, 3300}}, {256, {2000, 3000}}, {999, {2000, 3000}}};
    // Codes 256 and 999 take the size passed in, 2000 x 3000, instead of one from the paper table.
    for (const Case& c : cases) {
        PageSize s = MailPaperSize(c.code, 300, 300, 2000, 3000);
        EXPECT_EQ(s.width, c.size.width) << c.code;
        EXPECT_EQ(s.height, c.size.height) << c.code;
    }
    PrintMargins inches;  // top 0.5, bottom 0.5, left 1, right 0.5
    // Positions count from the device's printable corner at 50, 40, so left is 1 x 300 - 50 = 250
    // and top 0.5 x 300 - 40 = 110. Right is 2550 - 150 = 2400 and bottom 3300 - 150 = 3150,
    // without that offset.
    PrintRect r = MailPrintableRect({2550, 3300}, 50, 40, 300, 300, inches);
    EXPECT_EQ(r.left, 250);
    EXPECT_EQ(r.top, 110);
    EXPECT_EQ(r.right, 2400);
    EXPECT_EQ(r.bottom, 3150);
    PrintMargins none{0, 0, 0, 0, true};
    r = MailPrintableRect({2550, 3300}, 50, 40, 300, 300, none);
    EXPECT_EQ(r.left, -50) << "from the paper's edge";
    EXPECT_EQ(r.right, 2550);
    // 2.54 cm are one inch, which makes 300 units across and 600 down, since each direction uses
    // its own resolution.
    PrintMargins cm{2.54, 2.54, 2.54, 2.54, false};
    r = MailPrintableRect({2550, 3300}, 0, 0, 300, 600, cm);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 600);
    // The next stop lies strictly beyond the position, so a tab at 30 goes to 60 and never stays
    // in place.
    EXPECT_EQ(MailNextTabStop(0, 30), 30);
    EXPECT_EQ(MailNextTabStop(30, 30), 60);
    EXPECT_EQ(MailNextTabStop(31, 30), 60);
}

// The area is 100 wide, ten characters. In the fourth case three tabs reach 90, and the eight
// letters would end at 170, so the word moves to the next line in one piece.
TEST(PrintLayout, MessageTextWrapsAtWordsTabsAndLineEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaaa bbbb cccc", {"0,0:aaaa bbbb ", "0,10:cccc"}},
        {"abcdefghijklmno", {"0,0:abcdefghij", "0,10:klmno"}},     // a word longer than the line breaks
        {"a\tb\r\nc", {"0,0:a", "30,0:b", "0,10:c"}},               // CR skipped, tab to 30
        {"\t\t\tabcdefgh", {"0,10:abcdefgh"}},                     // after a tab the word moves on whole
        {"aaaaaaaaa  b", {"0,0:aaaaaaaaa  ", "0,10:b"}},           // a blank that passes the edge is printed
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        MailPrintLayout l = Layout(canvas, {0, 0, 100, 1000});
        l.Begin();
        ASSERT_TRUE(l.MessageText(c.text));
        EXPECT_EQ(canvas.Lines(), c.lines) << c.text;
    }
}

// Pictures take room in the line and make it as tall as they are; one
// taller than the page is scaled down to it rather than breaking pages.
TEST(PrintLayout, PicturesTakeTheirRoomInTheLineAndATallOneIsScaledToThePage) {
    struct Case {
        const char* what;
        const char* text;
        // A picture is given as text position, width, height and id. In the first case it sits at
        // position 1 with 20 x 30, so "b" starts at 10 + 20 = 30 and the next line at 30.
        std::vector<PrintPicture> pictures;
        // Scaling keeps the proportions and rounds down: 50 x 400 on a page of 100 becomes 12 x
        // 100. With two lines already on the page 80 are left, which gives 10 x 80.
        std::vector<std::string> lines, drawn;
        int pages;
    } cases[] = {
        {"between two letters", "ab\nc", {{1, 20, 30, 7}}, {"0,0:a", "30,0:b", "0,30:c"}, {"1:10,0:20x30#7"}, 1},
        {"past the edge: a new line first", "aaaaaaaa", {{8, 30, 5, 1}}, {"0,0:aaaaaaaa"}, {"1:0,10:30x10#1"}, 1},
        {"taller than the page", "x", {{0, 50, 400, 2}}, {"12,0:x"}, {"1:0,0:12x100#2"}, 1},
        {"taller than a page, half a page left: scaled to it", "a\nb\n", {{4, 50, 400, 2}}, {"0,0:a", "0,10:b"},
         {"1:0,20:10x80#2"}, 1},
        {"taller than a page, less left: the next page", "1\n2\n3\n4\n5\n6\n", {{12, 50, 400, 2}},
         {"0,0:1", "0,10:2", "0,20:3", "0,30:4", "0,40:5", "0,50:6"}, {"2:0,0:12x100#2"}, 2},
        {"no room below: the next page", "a\nb\nc\n", {{6, 10, 95, 3}}, {"0,0:a", "0,10:b", "0,20:c"},
         {"2:0,0:10x95#3"}, 2},
        {"two at one place, one past the end", "a", {{0, 5, 5, 1}, {0, 5, 5, 2}, {9, 5, 5, 3}},
         {"10,0:a"}, {"1:0,0:5x10#1", "1:5,0:5x10#2", "1:20,0:5x10#3"}, 1},
        {"no size: no room", "a", {{0, 0, 0, 1}}, {"0,0:a"}, {}, 1},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        MailPrintLayout l = Layout(canvas, {0, 0, 100, 100});
        l.Begin();
        ASSERT_TRUE(l.MessageText(c.text, c.pictures)) << c.what;
        EXPECT_EQ(canvas.Lines(), c.lines) << c.what;
        EXPECT_EQ(canvas.pictures, c.drawn) << c.what;
        EXPECT_EQ(l.page(), c.pages) << c.what;
    }
    // With the page header and page numbers a page holds 100 - 40 - 20.
    RecordingCanvas numbered;
    // The header takes the top 40 and the page number the bottom 20, which leaves 40. A picture of
    // 80 x 160 is scaled to 20 x 40 and starts at 40, below the header.
    MailPrintLayout n(numbered, {0, 0, 100, 100}, 10, 30, 60, true, true, PrintTexts{});
    n.Begin();
    ASSERT_TRUE(n.MessageText("", {{0, 80, 160, 1}}));
    EXPECT_EQ(numbered.pictures, (std::vector<std::string>{"1:0,40:20x40#1"}));
    RecordingCanvas aborting;
    // The picture of 95 fits a page but not below two lines, so it needs a second page, which the
    // canvas refuses. MessageText then returns false before anything is drawn there.
    aborting.pagesAllowed = 1;
    MailPrintLayout a = Layout(aborting, {0, 0, 100, 100});
    a.Begin();
    EXPECT_FALSE(a.MessageText("a\nb\n", {{4, 10, 95, 1}})) << "aborted at the page break";
    EXPECT_TRUE(aborting.pictures.empty());
}

// The page number keeps the lowest 20 of the 100 units, so eight lines fit on a page. "page 1" is
// 60 wide and centred in 100, hence its x of 20.
TEST(PrintLayout, PagesBreakAboveThePageNumberAndAnAbortEndsTheText) {
    RecordingCanvas canvas;
    MailPrintLayout l = Layout(canvas, {0, 0, 100, 100}, true);
    l.Begin();
    ASSERT_TRUE(l.MessageText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
    // The last page has no page break after it, so its number is printed by Finish.
    l.Finish();
    // Usable bottom 80: lines at 0-70 on a page, then the number at 90.
    std::vector<std::string> expected;
    for (int i = 1; i <= 8; ++i) expected.push_back("0," + std::to_string((i - 1) * 10) + ":" + std::to_string(i));
    expected.push_back("20,90:page 1");
    for (int i = 9; i <= 11; ++i) expected.push_back("0," + std::to_string((i - 9) * 10) + ":" + std::to_string(i));
    expected.push_back("20,90:page 2");
    EXPECT_EQ(canvas.Lines(), expected);
    EXPECT_EQ(l.page(), 2);

    RecordingCanvas aborting;
    aborting.pagesAllowed = 1;
    MailPrintLayout a = Layout(aborting, {0, 0, 100, 100}, true);
    a.Begin();
    EXPECT_FALSE(a.MessageText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
}

// "Ann" is 30 wide and ends at 90, so the next name starts at 95. ",  Carla" would run from 160 to
// 240, past the edge at 200, and goes to the value column of the next line.
TEST(PrintLayout, FieldsNamesAndCheckBoxesFollowTheLabelColumnAndTheMeasuredWidths) {
    RecordingCanvas canvas;
    MailPrintLayout l = Layout(canvas, {0, 0, 200, 1000});
    l.Begin();
    ASSERT_TRUE(l.Field("To", "B"));
    ASSERT_TRUE(l.Names("Cc", {"Ann", "Bob", "Carla"}, true));
    EXPECT_EQ(canvas.Lines(), (std::vector<std::string>{"0,0:To:", "60,0:B", "0,10:Cc:", "60,10:Ann",
                                                        "95,10:,  Bob", "60,20:,  Carla"}))
        << "each Cc name five units further; one past the edge on the next line";
    RecordingCanvas boxes;
    MailPrintLayout b = Layout(boxes, {0, 0, 1000, 1000});
    b.Begin();
    const bool flags[4] = {true, false, false, true};
    ASSERT_TRUE(b.CheckBoxes({"please call", "returned", "urgent", "will call"}, flags));
    ASSERT_EQ(boxes.boxes.size(), 4u);
    // g = (1000 - 40 - 440 - 36) / 5 = 96; next box = caption + h + w + 7 + g.
    EXPECT_EQ(boxes.boxes[0].x, 96);
    // The caption stands behind the box of side 10 and a gap of 7: 96 + 10 + 7 = 113.
    EXPECT_EQ(boxes.texts[0].x, 113);
    EXPECT_EQ(boxes.boxes[1].x, 113 + 10 + 110 + 7 + 96);
    EXPECT_EQ(boxes.boxes[0].text, "10v");
    EXPECT_EQ(boxes.boxes[1].text, "10");
}

// ---------------------------------------------------------------- picture files

namespace {

// Writes the low byte first, as bitmap files store numbers. It overwrites four bytes in place, so
// the buffer must already reach that far.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap file of width x height at `bits` per pixel with a full colour table.
std::vector<uint8_t> BitmapFile(int32_t width, int32_t height, uint16_t bits) {
    // A full table exists up to 8 bits: 4 bits give 16 colours of 4 bytes each, 24 bits give none.
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    // Rows are padded to 32 bits: three pixels at 24 bits are 72 bits and take 12 bytes.
    const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
    // A negative height marks a bitmap stored top row first; the number of rows is its absolute
    // value.
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    std::vector<uint8_t> b(14 + 40 + colours * 4 + stride * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 14 + 40 + colours * 4);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    return b;
}

}  // namespace

// The packed DIB is the file without its 14-byte file header, hence the start at 14. Each damaged
// case spoils one thing in an otherwise whole file, so a refusal points at that check.
TEST(PictureFiles, BitmapFilesGiveTheirPackedDibOnlyWhenEveryRowIsThere) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
    };
    std::vector<Case> cases;
    for (uint16_t bits : {1, 4, 8, 24}) cases.push_back({"whole", BitmapFile(3, 2, bits), true});
    cases.push_back({"top-down", BitmapFile(3, -2, 8), true});
    auto shortRow = BitmapFile(3, 2, 24);
    shortRow.pop_back();
    cases.push_back({"one byte short", shortRow, false});
    auto tall = BitmapFile(3, 2, 8);
    // At a stride of 4 these rows need exactly 2^32 bytes, which is 0 in 32 bits. The size has to
    // be worked out in a wider type to notice that the rows are missing.
    Put32(tall, 22, 0x40000000);
    cases.push_back({"height past the file", tall, false});
    auto wide = BitmapFile(3, 2, 32);
    // Width times 32 bits exceeds 32-bit arithmetic as well, this time already in the length of
    // one row.
    Put32(wide, 18, 0x7FFFFFFF);
    cases.push_back({"width past the file", wide, false});
    auto colours = BitmapFile(3, 2, 4);
    // The number of colours used; 4 bits can address 16.
    Put32(colours, 14 + 32, 17);
    cases.push_back({"more colours than 4 bits hold", colours, false});
    auto rle = BitmapFile(3, 2, 8);
    // The compression field: 1 means run-length coded rows, whose size does not follow from width
    // and height.
    Put32(rle, 14 + 16, 1);
    cases.push_back({"compressed", rle, false});
    auto header = BitmapFile(3, 2, 8);
    // Added in 32 bits to the 14 bytes before it and the 1024 of the colour table, this size would
    // wrap round to a small number.
    Put32(header, 14, 0xFFFFFFF0u);
    cases.push_back({"header size past the file", header, false});
    auto offset = BitmapFile(3, 2, 8);
    Put32(offset, 10, 0x10000000);
    cases.push_back({"bits offset past the file", offset, false});
    auto sig = BitmapFile(3, 2, 8);
    sig[1] = 'X';
    cases.push_back({"not BM", sig, false});
    auto cut = BitmapFile(3, 2, 8);
    // Keeps the file header and 16 bytes of the 40-byte header behind it, so later fields must not
    // be read.
    cut.resize(30);
    cases.push_back({"header only", cut, false});
    for (const Case& c : cases) {
        size_t at = 0, size = 0;
        EXPECT_EQ(zmail::PackedDibOfBitmapFile(c.file.data(), c.file.size(), &at, &size), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(at, 14u) << c.what;
            EXPECT_EQ(size, c.file.size() - 14) << c.what;
        }
    }
}

// The header counts its size in 16-bit words: 12 words are the 24 bytes of the file. The placeable
// header is 22 bytes in front of that and is left out of the result.
TEST(PictureFiles, WindowsMetafilesWithOrWithoutThePlaceableHeaderAndDamagedSizes) {
    // An 18-byte metafile header and one 3-word end record: 12 words in all.
    std::vector<uint8_t> plain = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    std::vector<uint8_t> placeable(22, 0);
    Put32(placeable, 0, 0x9AC6CDD7u);
    placeable.insert(placeable.end(), plain.begin(), plain.end());
    auto longer = plain;
    // One word more than is there, 26 bytes against 24.
    longer[6] = 13;
    auto kind = plain;
    kind[0] = 7;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
        size_t at;
    } cases[] = {{"plain", plain, true, 0},
                 {"placeable", placeable, true, 22},
                 {"size past the file", longer, false, 0},
                 {"unknown type", kind, false, 0},
                 {"truncated header", std::vector<uint8_t>(plain.begin(), plain.begin() + 10), false, 0}};
    for (const Case& c : cases) {
        // Starts at 99 so that the expected 0 of the plain file must have been written by the
        // call.
        size_t at = 99, size = 0;
        EXPECT_EQ(zmail::WindowsMetafileBits(c.file.data(), c.file.size(), &at, &size), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(at, c.at) << c.what;
            EXPECT_EQ(size, 24u) << c.what;
        }
    }
}


// ---------------------------------------------------------------- printed bitmaps

#include "mail/logic/printbitmap.h"

// Equal numbers mean different colours at different depths: entry 7 is dark grey at 4 bits and
// light grey at 8. At 8 bits the colours sit at both ends of the table, while entries 8 and 247
// are black.
TEST(PrintBitmap, ColourTablesFollowTheRuleOfTheirDepth) {
    struct Case {
        int bits, entry;
        uint8_t red, green, blue;
    } cases[] = {
        {1, 0, 0, 0, 0},       {1, 1, 255, 255, 255}, {4, 1, 0, 0, 128},       {4, 4, 128, 0, 0},
        {4, 7, 128, 128, 128}, {4, 8, 192, 192, 192}, {4, 10, 0, 255, 0},      {4, 15, 255, 255, 255},
        {8, 6, 128, 128, 0},   {8, 7, 192, 192, 192}, {8, 8, 0, 0, 0},         {8, 247, 0, 0, 0},
        {8, 248, 128, 128, 128}, {8, 249, 0, 0, 255}, {8, 252, 255, 0, 0},     {8, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> t = zmail::MailPrintColours(c.bits);
        ASSERT_EQ(t.size(), (size_t{4} << c.bits)) << c.bits;
        // Four bytes per colour, stored blue, green, red and a zero, so the red value is at q[2].
        const uint8_t* q = t.data() + 4 * c.entry;
        EXPECT_EQ((std::vector<int>{q[2], q[1], q[0], q[3]}), (std::vector<int>{c.red, c.green, c.blue, 0}))
            << c.bits << " bits, entry " << c.entry;
    }
    // 24-bit pixels carry their colour themselves and need no table.
    EXPECT_TRUE(zmail::MailPrintColours(24).empty());
}

// The device delivers the top row first and the DIB stores the bottom row first, so the rows
// change places while the bytes within a row keep their order.
TEST(PrintBitmap, RowsTurnBottomUpAndShortOrOddBitmapsAreRefused) {
    // 3 x 2 at 8 bits, rows 4 bytes apart (the device pads to words).
    const uint8_t bits[] = {1, 2, 3, 0, 4, 5, 6, 0};
    std::vector<uint8_t> d = zmail::MailBitmapToDib(3, 2, 8, bits, sizeof bits, 4);
    // The 40-byte header, 256 colours of 4 bytes and two rows of 4 bytes.
    ASSERT_EQ(d.size(), 40u + 1024 + 2 * 4);
    EXPECT_EQ(d[0], 40);
    EXPECT_EQ(d[4], 3);
    EXPECT_EQ(d[8], 2) << "a positive height: bottom-up";
    EXPECT_EQ(d[14], 8);
    const uint8_t* rows = d.data() + 40 + 1024;
    EXPECT_EQ((std::vector<int>(rows, rows + 8)), (std::vector<int>{4, 5, 6, 0, 1, 2, 3, 0}));
    // 24 bits: no table, rows padded to 32 bits.
    const uint8_t rgb[] = {9, 8, 7, 6, 5, 4};
    // The source rows are 3 bytes apart and the rows of the DIB 4, so the second source row starts
    // the bits at 40 and the first one follows at 44.
    d = zmail::MailBitmapToDib(1, 2, 24, rgb, sizeof rgb, 3);
    ASSERT_EQ(d.size(), 40u + 8);
    EXPECT_EQ(d[40], 6);
    EXPECT_EQ(d[44], 9);
    // Seven bytes are refused although the last row's three pixels end there: a row counts with
    // its padding. Refusal shows as an empty vector.
    struct Bad {
        const char* what;
        int width, height, depth;
        size_t size, stride;
    } bad[] = {
        {"rows past the bits", 3, 2, 8, 7, 4}, {"stride below a row", 3, 2, 8, 8, 2}, {"16 bits", 2, 2, 16, 8, 4},
        {"no width", 0, 2, 8, 8, 4},          {"huge", 1 << 20, 1, 1, 8, 4},
    };
    for (const Bad& b : bad)
        EXPECT_TRUE(zmail::MailBitmapToDib(b.width, b.height, b.depth, bits, b.size, b.stride).empty()) << b.what;
}
