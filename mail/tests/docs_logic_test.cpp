// Message file headers, the view filter dialog's rules and the spelling
// walk, without windows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mail/logic/filterdlg.h"
#include "mail/logic/msgfile.h"
#include "mail/logic/wordwalk.h"

using namespace zmail;

namespace {

std::vector<uint8_t> Header(std::string_view description, uint32_t length) {
    std::vector<uint8_t> h(kMessageHeaderSize, 0xEE);
    BuildMessageHeader(h.data(), description, length);
    return h;
}

}  // namespace

TEST(MessageFile, HeaderBytesOfANoteHi) {
    auto h = Header("Hi", 1234);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data()), 20), "Corvane Mail Message");
    for (int i = 20; i < 32; ++i) EXPECT_EQ(h[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 32), 3), std::string("Hi\0", 3));
    for (int i = 35; i < 96; ++i) EXPECT_EQ(h[i], 0) << i;
    const uint8_t words[] = {0xA5, 0x5A, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(h.data() + 96, words, 8), 0);
    EXPECT_EQ(MessageItemLength(h.data()), 1234u);
    EXPECT_TRUE(CheckMessageHeader(h.data()));
    EXPECT_EQ(MessageDescription(h.data()), "Hi");
}

TEST(MessageFile, AnyChangedSignatureOrWordByteIsNotValidButTheLengthIsNotTested) {
    auto good = Header("x", 5);
    for (size_t at : {0u, 19u, 20u, 31u, 96u, 97u, 98u, 99u, 100u, 101u, 102u, 103u}) {
        auto h = good;
        h[at] ^= 0x20;
        EXPECT_FALSE(CheckMessageHeader(h.data())) << "byte " << at;
    }
    auto h = good;
    h[104] = h[105] = h[106] = h[107] = 0xFF;
    EXPECT_TRUE(CheckMessageHeader(h.data()));
}

TEST(MessageFile, DescriptionKeepsSixtyThreeCharacters) {
    std::string longText(100, 'd');
    auto h = Header(longText, 0);
    EXPECT_EQ(MessageDescription(h.data()), std::string(63, 'd'));
    EXPECT_EQ(h[32 + 63], 0);
}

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
    EXPECT_TRUE(MessageFits(65427));
    EXPECT_FALSE(MessageFits(65428));
}

TEST(FilterDialog, OpeningRadioAndDays) {
    const std::pair<int, int> kinds[] = {{0, kFilterDisabled}, {1, kFilterSender}, {2, kFilterRecipient},
                                         {3, kFilterDate},     {4, kFilterSubject}, {7, kFilterDisabled},
                                         {-1, kFilterDisabled}};
    for (auto [kind, radio] : kinds) EXPECT_EQ(FilterRadioOfKind(kind), radio) << kind;
    ViewFilter none;
    EXPECT_EQ(FilterOpeningDays(none, 1000), std::make_pair(993, 1000));
    ViewFilter dated;
    dated.from = 500;
    dated.to = 600;
    EXPECT_EQ(FilterOpeningDays(dated, 1000), std::make_pair(500, 600));
}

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

TEST(FilterDialog, StoredRecordKeepsTheTextForEveryKindAndOrdersTheDays) {
    struct Case {
        int radio;
        int32_t start, end;
        uint16_t kind;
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
    EXPECT_EQ(FilterFromDialog(kFilterSubject, 0, 0, std::string(200, 's')).text.size(), 127u);
}

namespace {

// A text with the message text control's word rules: a start record at 0,
// words at the positions after blanks, word letters only.
class ModelText : public SpellText {
public:
    explicit ModelText(std::string t) : text_("#" + std::move(t)) {}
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
    int WordLength(int p) override {
        int n = 0;
        while (p + n < static_cast<int>(text_.size()) && std::isalpha(static_cast<unsigned char>(text_[p + n]))) ++n;
        return n;
    }
    std::string Word(int p) override { return text_.substr(p, WordLength(p)); }
    void Select(int p) override { selected_ = p; }
    void ReplaceSelection(const std::string& t) override {
        text_.replace(selected_, WordLength(selected_), t);
    }
    std::string text() const { return text_.substr(1); }
    int selected_ = -1;

private:
    std::string text_;
};

class ListWords : public SpellWords {
public:
    explicit ListWords(std::vector<std::string> known) : known_(std::move(known)) {}
    bool Known(const std::string& w) override {
        asked.push_back(w);
        for (auto& k : known_)
            if (k == w) return true;
        return false;
    }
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

std::vector<std::string> Stops(ModelText& text, ListWords& words) {
    std::vector<std::string> stops;
    int position = 0;
    std::string word;
    while (SpellWalk(text, words, position, word)) stops.push_back(word);
    return stops;
}

}  // namespace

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

TEST(SpellWalk, ChangeAllReplacesLaterOccurrencesWithoutStopping) {
    ListWords words({"the", "cat", "and"});
    ModelText text("teh cat and teh cat");
    int position = 0;
    std::string word;
    ASSERT_TRUE(SpellWalk(text, words, position, word));
    EXPECT_EQ(word, "teh");
    // The user's Change All: the pair kept, this word replaced.
    words.changes["teh"] = "the";
    text.ReplaceSelection("the");
    EXPECT_FALSE(SpellWalk(text, words, position, word));
    EXPECT_EQ(text.text(), "the cat and the cat");
}

TEST(SpellWalk, AWordLongerThanEightyIsPassedOverUnselected) {
    ListWords words({""});
    ModelText text(std::string(81, 'q') + " " + std::string(80, 'r'));
    int position = 0;
    std::string word;
    ASSERT_TRUE(SpellWalk(text, words, position, word));
    EXPECT_EQ(word, std::string(80, 'r'));
    EXPECT_EQ(text.selected_, 83);
}
