// The notepad's tools on a buffer: the entry sort and its work file, find
// and replace with the case rules, words, text-file and clipboard forms
// and the keyword at the caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/notes/logic/notetools.h"
#include "contact/notes/tests/notefixture.h"

using namespace notes;
using notetest::MakeBuffer;
using notetest::Scratch;
using notetest::Stamp;
using notetest::WholeText;

namespace {

// Puts bytes as they are (stamps included) and leaves the caret at the end.
void Put(NoteBuffer& b, const std::string& bytes) {
    // The bytes go in one at a time and both caret fields are moved by hand, so the 40 bytes of a
    // stamp are written like any others. The two fields must advance together, or the offset would
    // no longer name the place being written.
    for (char c : bytes) {
        NoteBufferPutChar(b, static_cast<uint8_t>(c));
        ++b.caret;
        ++b.caret_offset;
    }
}

// Time, user and name are fixed, so entries made here differ only in day and text, and the day
// alone decides their order. A stamp takes 40 bytes: Entry(9, "a") is 41 bytes long, and offset 41
// in an entry is the second character of its text.
std::string Entry(int32_t day, const std::string& text) { return Stamp(day, 600, "ANNA", "Acme") + text; }

// The marked block lies between anchor and caret, whichever is larger. Callers use both
// directions, so a tool that assumes the anchor comes first fails in these tests.
void Mark(NoteBuffer& b, int32_t anchor, int32_t caret) {
    NoteBufferSeek(b, caret);
    b.anchor = anchor;
    b.marked = true;
}

}  // namespace

TEST(NoteSort, EntriesByDateEitherWayKeepingTextInFrontAndTheCaretsEntry) {
    Scratch s;
    struct Case {
        uint16_t flags;
        std::string sorted;
    };
    // The length 4 is passed because a plain literal would end at the 0 byte. The 12 in "one" is
    // the byte a stamp begins with, but no stamp follows it, so the sort must not count a fourth
    // entry there.
    const std::string three = Entry(3, "three\n"), one = Entry(1, "one\x0c\n"), two = Entry(2, std::string("t\0o\n", 4));
    // Without flags the oldest entry comes first; with kPadOpenAtStart the newest does. "head\n"
    // belongs to no entry and stays in front both ways.
    for (const Case& c : {Case{0, "head\n" + one + two + three}, Case{kPadOpenAtStart, "head\n" + three + two + one}}) {
        auto b = MakeBuffer(s);
        b->flags = c.flags;
        // The entries go in as days 3, 1, 2, an order that is neither of the two expected ones, so
        // both runs have to move something.
        Put(*b, "head\n" + three + one + two);
        // The caret in "one"'s text.
        const int32_t in_one = static_cast<int32_t>(5 + three.size() + 41);
        NoteBufferSeek(*b, in_one);
        NoteSortOutcome o = NoteBufferSortRange(*b, s.file("work"), nullptr);
        EXPECT_EQ(NoteSortResult::kDone, o.result);
        EXPECT_TRUE(o.moved);
        EXPECT_EQ(3, o.entries);
        EXPECT_EQ(c.sorted, WholeText(*b)) << c.flags;  // the lone 12 and the 0 carried whole
        EXPECT_TRUE(b->changed);
    }
    // The caret moves with its entry.
    auto b = MakeBuffer(s);
    Put(*b, "head\n" + three + one + two);
    // The offset is 5 for "head\n", 46 for the entry of day 3, and 41 to pass the stamp and one
    // letter: 92. Once sorted, the entry of day 1 directly follows the head, so the same letter is
    // at 5 + 41 = 46.
    NoteBufferSeek(*b, static_cast<int32_t>(5 + three.size() + 41));
    NoteBufferSortRange(*b, s.file("work"), nullptr);
    EXPECT_EQ(5 + 41, b->caret_offset);

    // Equal stamps keep their order; no stamps, nothing moves.
    auto e = MakeBuffer(s);
    // Day 4 has to move in front of both entries of day 5, so the sort really rewrites the text
    // while "first" and "second" must not change places.
    const std::string same = Entry(5, "first") + Entry(5, "second") + Entry(4, "x");
    Put(*e, same);
    NoteBufferSortRange(*e, s.file("work"), nullptr);
    EXPECT_EQ(Entry(4, "x") + Entry(5, "first") + Entry(5, "second"), WholeText(*e));
    auto n = MakeBuffer(s);
    Put(*n, "no stamps here");
    NoteSortOutcome none = NoteBufferSortRange(*n, s.file("work"), nullptr);
    EXPECT_FALSE(none.moved);
    EXPECT_EQ(0, none.entries);
    EXPECT_EQ("no stamps here", WholeText(*n));
}

TEST(NoteSort, MarkedBlockRefusalsAndCancel) {
    Scratch s;
    // Each entry is 41 bytes, so the stamps begin at 0, 41, 82 and 123. The days fall from 9 to 1,
    // so sorting one entry too many would show in the text.
    const std::string a = Entry(9, "a"), b3 = Entry(3, "b"), c2 = Entry(2, "c"), d1 = Entry(1, "d");
    auto b = MakeBuffer(s);
    Put(*b, a + b3 + c2 + d1);
    // A block from c's stamp to d's holds one entry: nothing moves. One from
    // b's stamp into d's sorts b and c only.
    Mark(*b, static_cast<int32_t>(a.size() + 41), static_cast<int32_t>(a.size() + b3.size() + 41));
    NoteBufferSortRange(*b, s.file("work"), nullptr);
    EXPECT_EQ(a + b3 + c2 + d1, WholeText(*b));  // one entry only: c
    // The anchor is 124, one byte into d's stamp, and the caret is 41, at b's stamp. An entry
    // takes part only if its stamp lies wholly in the block, so d stays last although its day is
    // the earliest, and a stays first.
    Mark(*b, static_cast<int32_t>(a.size() + b3.size() + c2.size() + 1), static_cast<int32_t>(a.size()));
    NoteBufferSortRange(*b, s.file("work"), nullptr);
    EXPECT_EQ(a + c2 + b3 + d1, WholeText(*b));

    auto r = MakeBuffer(s);
    Put(*r, b3 + d1);
    r->read_only = true;
    EXPECT_EQ(NoteSortResult::kRefused, NoteBufferSortRange(*r, s.file("work"), nullptr).result);
    r->read_only = false;
    int calls = 0;
    // Other phases always go on, and the short circuit keeps them from being counted. The first
    // call while reading returns true and the second false, so the sort is stopped before it has
    // written anything back to the buffer.
    auto cancel_reading = [&calls](NoteSortPhase p, int, int, int) { return p != NoteSortPhase::kReading || ++calls < 2; };
    EXPECT_EQ(NoteSortResult::kCancelled, NoteBufferSortRange(*r, s.file("work"), cancel_reading).result);
    EXPECT_EQ(b3 + d1, WholeText(*r));
    // The folders in this path do not exist, so the work file cannot be created. The text must be
    // as it was, since the sort needs that file before it may touch the buffer.
    EXPECT_EQ(NoteSortResult::kNoWorkFile, NoteBufferSortRange(*r, s.file("no/such/work"), nullptr).result);
    EXPECT_EQ(b3 + d1, WholeText(*r));
}

TEST(NoteFind, MatchCaseTypesAndReplace) {
    Scratch s;
    struct Match {
        const char* text;
        const char* find;
        int options;
        int type;
    };
    // With option 1 case is ignored and the result tells how the found text is written: 1 all
    // capitals, 2 a capital first letter only, 3 anything else. With option 0 only an exact match
    // counts and gives 3. 0 means no match, also when the text ends too early or the search text
    // is empty. The \xc4 and \xe4 pair shows that case is folded beyond ASCII as well.
    for (const Match& m : {Match{"ABC", "abc", 1, 1}, Match{"Abc", "abc", 1, 2}, Match{"aBc", "abc", 1, 3},
                           Match{"ABC", "abc", 0, 0}, Match{"abc", "abc", 0, 3}, Match{"ab", "abc", 1, 0},
                           Match{"\xc4x", "\xe4X", 1, 2}, Match{"abc", "", 1, 0}}) {
        auto b = MakeBuffer(s);
        Put(*b, m.text);
        NoteBufferGotoStart(*b);
        EXPECT_EQ(m.type, NoteFindMatchAt(*b, m.find, m.options)) << m.text << " " << m.find;
    }
    auto b = MakeBuffer(s);
    Put(*b, "ABC Abc aBc");
    NoteBufferGotoStart(*b);
    // The replacement takes on the case type of each match: type 1 gives "XYZ", type 2 "Xyz", and
    // type 3 leaves "xyz" as it was passed.
    EXPECT_EQ(3, NoteReplaceAll(*b, "abc", "xyz", 1));
    EXPECT_EQ("XYZ Xyz xyz", WholeText(*b));
    auto exact = MakeBuffer(s);
    Put(*exact, "ABC abc");
    NoteBufferGotoStart(*exact);
    // With option 0 "ABC" is no match, and the replacement goes in exactly as given, its inner
    // capital included.
    EXPECT_EQ(1, NoteReplaceAll(*exact, "abc", "xYz", 0));
    EXPECT_EQ("ABC xYz", WholeText(*exact));
    auto grow = MakeBuffer(s);
    Put(*grow, "a a a");
    NoteBufferGotoStart(*grow);
    // The replacement contains the search text, so the search has to go on behind what was
    // inserted; starting again inside it would never end.
    EXPECT_EQ(3, NoteReplaceAll(*grow, "a", "aa", 1));
    EXPECT_EQ("aa aa aa", WholeText(*grow));

    // Find next goes on after the match; a stamp is one character.
    auto f = MakeBuffer(s);
    // User and name in the stamp are "xx" too, yet they must not be found. The second match is
    // therefore at 2 + 40 = 42.
    Put(*f, "xx" + Stamp(1, 2, "xx", "xx") + "xx");
    NoteBufferGotoStart(*f);
    EXPECT_EQ(3, NoteFindForward(*f, "xx", 0));
    // A match leaves the caret at its start and the anchor at its end. The caller has to seek to
    // the anchor before searching on, or the same match would be found again.
    EXPECT_EQ(0, f->caret_offset);
    EXPECT_EQ(2, f->anchor);
    NoteBufferSeek(*f, f->anchor);
    EXPECT_EQ(3, NoteFindForward(*f, "xx", 0));
    EXPECT_EQ(42, f->caret_offset);
    NoteBufferSeek(*f, f->anchor);
    EXPECT_EQ(0, NoteFindForward(*f, "xx", 0));
    EXPECT_FALSE(f->marked);

    // A replace at a caret without a match replaces nothing; protected text
    // is stepped over.
    auto p = MakeBuffer(s);
    Put(*p, "abc abc");
    NoteBufferSeek(*p, 1);
    EXPECT_EQ(0, NoteReplaceOne(*p, "abc", "x", 1));
    p->earlier_editable = false;
    // The first "abc" covers offsets 0 to 3 and so lies wholly in the protected part; the second
    // begins at 4 and is the one replacement counted.
    p->protected_end = 3;
    NoteBufferGotoStart(*p);
    EXPECT_EQ(1, NoteReplaceAll(*p, "abc", "x", 1));
    EXPECT_EQ("abc x", WholeText(*p));
}

TEST(NoteWords, CountWordAtCaretAndGuardedReplacement) {
    Scratch s;
    auto b = MakeBuffer(s);
    Put(*b, "one, two  three 42");
    NoteBufferSeek(*b, 6);
    // "42" is not counted as a word. Counting must also leave the caret where it was and no mark
    // behind.
    EXPECT_EQ(3, NoteWordCount(*b));
    EXPECT_EQ(6, b->caret_offset);
    EXPECT_FALSE(b->marked);

    NoteBufferGotoStart(*b);
    std::vector<std::string> words;
    // Each call leaves the caret behind the word it returns, so calling again walks through the
    // text. An empty string ends the loop; it comes at "42", where no further word follows.
    for (std::string w; !(w = NoteBufferWordAtCaret(*b)).empty();) words.push_back(w);
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), words);

    // "brwn" replaced by "brown": the range end moves by one.
    auto r = MakeBuffer(s);
    Put(*r, "The quick brwn fox");
    NoteBufferSeek(*r, 10);
    EXPECT_EQ("brwn", NoteBufferWordAtCaret(*r));
    EXPECT_EQ(10, r->anchor);
    EXPECT_EQ(14, r->caret_offset);
    // 18 is the length of the text, the end of a range being checked word by word. "brown" is one
    // byte longer than "brwn", so the end has to become 19 or the last byte would drop out of the
    // range.
    int32_t end = 18;
    EXPECT_TRUE(NoteReplaceMarkedWord(*r, "brown", &end));
    EXPECT_EQ(19, end);
    EXPECT_EQ("The quick brown fox", WholeText(*r));

    // A word reaching into protected text, or a read-only buffer: nothing.
    auto p = MakeBuffer(s);
    Put(*p, "brwn fox");
    p->earlier_editable = false;
    // The word covers 0 to 4 and only its first two bytes are protected, but that is enough to
    // refuse the whole replacement.
    p->protected_end = 2;
    NoteBufferGotoStart(*p);
    NoteBufferWordAtCaret(*p);
    EXPECT_FALSE(NoteReplaceMarkedWord(*p, "brown", &end));
    p->earlier_editable = true;
    p->read_only = true;
    EXPECT_FALSE(NoteReplaceMarkedWord(*p, "brown", &end));
    EXPECT_EQ("brwn fox", WholeText(*p));
}

TEST(NoteFiles, WrittenByTheTableAndReadAsTypedText) {
    Scratch s;
    auto b = MakeBuffer(s);
    b->flags = kPadShowUser | kPadShowName;
    // The second stamp has an empty name, so its written form is "(BEN) " without the dash. The
    // soft breaks 14 and 15 are written as blanks, a line feed as CR LF, and a tab stays.
    Put(*b, Stamp(1, 60, "ANNA", "Acme Ltd") + "first line\nsoft\x0ewrapped\ttab\x0f" "x\n" +
                Stamp(2, 0, "BEN", "") + "second\n");
    std::string file;
    // The text arrives in pieces that are joined here; the comma expression makes the sink return
    // true after each.
    auto sink = [&file](const std::string& piece) { return file += piece, true; };
    EXPECT_TRUE(NoteWriteRange(*b, 1, true, sink, nullptr));
    EXPECT_EQ("(ANNA) - Acme Ltd first line\r\nsoft wrapped\ttab x\r\n(BEN) second\r\n", file);
    file.clear();
    NoteWriteRange(*b, 1, false, sink, nullptr);
    EXPECT_EQ("first line\r\nsoft wrapped\ttab x\r\nsecond\r\n", file);
    // The current note (the caret in the second) and a block marked either way.
    file.clear();
    NoteBufferSeek(*b, static_cast<int32_t>(WholeText(*b).size()) - 2);
    NoteWriteRange(*b, 0, true, sink, nullptr);
    EXPECT_EQ("(BEN) second\r\n", file);
    // The first stamp fills offsets 0 to 39, so 40 to 45 is exactly "first". Writing must give the
    // same text from either direction and put the caret back at its own end of the block.
    for (auto [anchor, caret] : {std::pair{40, 45}, std::pair{45, 40}}) {
        file.clear();
        Mark(*b, anchor, caret);
        NoteWriteRange(*b, 2, true, sink, nullptr);
        EXPECT_EQ("first", file);
        EXPECT_EQ(caret, b->caret_offset);
    }
    // An end limit of 0 writes nothing.
    b->end_limit = 0;
    file.clear();
    NoteWriteRange(*b, 1, true, sink, nullptr);
    EXPECT_EQ("", file);

    auto r = MakeBuffer(s);
    // The result counts characters put into the buffer, not bytes read: the six bytes become five
    // because CR LF turns into one line feed.
    EXPECT_EQ(5, NoteInsertFileText(*r, "a\r\nb\nc", nullptr));
    EXPECT_EQ("a\nb\nc", WholeText(*r));
    auto forged = MakeBuffer(s);
    // The file text begins like a stamp, with a 12 and 38 bytes before a CR. The 12 comes in as a
    // blank, so no stamp can arise from a file.
    NoteInsertFileText(*forged, "\x0c" + std::string(38, 'y') + "\r\x01z", nullptr);
    EXPECT_EQ(" " + std::string(38, 'y') + " z", WholeText(*forged));
}

TEST(NoteClipboard, BothFormsAndPasteThatCannotForgeStamps) {
    Scratch s;
    auto b = MakeBuffer(s);
    b->flags = kPadShowUser | kPadShowName;
    const std::string stamp = Stamp(7, 90, "ANNA", "Acme");
    Put(*b, "ab" + stamp + "c\td\ne");
    Mark(*b, 1, static_cast<int32_t>(WholeText(*b).size()));
    NoteClipForms forms;
    ASSERT_TRUE(NoteCopyForms(*b, forms, nullptr));
    // The notes form keeps the raw stamp and line feeds, while the plain form spells the stamp out
    // by the pad's flags and uses CR LF. The tab becomes a blank in both.
    EXPECT_EQ("b" + stamp + "c d\ne", forms.notes);
    EXPECT_EQ("b(ANNA) - Acme c d\r\ne", forms.plain);
    EXPECT_TRUE(b->marked);
    b->marked = false;
    EXPECT_FALSE(NoteCopyForms(*b, forms, nullptr));

    // Our own form gives a real stamp; a stamp cut by the block's size does
    // not; plain text never carries one.
    auto to = MakeBuffer(s);
    to->flags = b->flags;
    // The block handed over includes a closing 0 byte, which ends the text and must not appear in
    // the buffer.
    std::string own = forms.notes + '\0';
    ASSERT_TRUE(NotePasteData(*to, reinterpret_cast<const uint8_t*>(own.data()), own.size(), true));
    EXPECT_EQ("b" + stamp + "c d\ne", WholeText(*to));
    EXPECT_TRUE(NoteBufferIsStampAt(*to, 1));
    struct Case {
        std::string data;
        size_t size;
        bool own;
        std::string text;
    };
    const std::string forged = "\x0c" + std::string(38, 'y') + "\x0d";
    // The second case has the notes form but lacks the closing 13, so its 12 turns into a blank.
    // The others show that all three line ends become one line feed, and that text stops at the
    // given size or at a 0 byte, whichever comes first.
    for (const Case& c : {Case{forged, forged.size(), false, " " + std::string(38, 'y') + "\n"},
                          Case{forged, forged.size() - 1, true, " " + std::string(38, 'y')},
                          Case{"a\r\nb\rc\nd", 8, false, "a\nb\nc\nd"}, Case{"abcdef", 3, false, "abc"},
                          Case{std::string("ab\0cd", 5), 5, false, "ab"}}) {
        auto p = MakeBuffer(s);
        NotePasteData(*p, reinterpret_cast<const uint8_t*>(c.data.data()), c.size, c.own);
        EXPECT_EQ(c.text, WholeText(*p)) << c.size;
    }
    // Paste over a marked block replaces it.
    auto over = MakeBuffer(s);
    Put(*over, "keep OLD keep");
    Mark(*over, 5, 8);
    NotePasteData(*over, reinterpret_cast<const uint8_t*>("new"), 3, false);
    EXPECT_EQ("keep new keep", WholeText(*over));
}

TEST(NoteKeyword, WordAtCaretOrMarkedBlockInCapitals) {
    Scratch s;
    struct Case {
        std::string text;
        int32_t caret;
        int32_t anchor;  // -1: nothing marked
        std::string keyword;
    };
    // Without a mark, a caret directly behind the word still finds it (offset 8 is the comma), and
    // a caret between a blank and a comma finds nothing. Keywords end after 16 characters. Outer
    // blanks are removed before that cut: "alpha beta gamma" has exactly 16 and stays whole, while
    // "alpha betas gamma" has 17 and loses its last letter.
    for (const Case& c : {Case{"see acme, then", 5, -1, "ACME"}, Case{"see acme, then", 8, -1, "ACME"},
                          Case{"see acme. then", 4, -1, "ACME"}, Case{"a  , b", 2, -1, ""},
                          Case{"abcdefghijklmnopqrst", 3, -1, "ABCDEFGHIJKLMNOP"},
                          Case{"x  one two six  y", 1, 16, "ONE TWO SIX"},
                          Case{"  one two three  ", 17, 0, "ONE TWO THREE"},
                          Case{"  alpha beta gamma  ", 0, 20, "ALPHA BETA GAMMA"},
                          Case{"  alpha betas gamma  ", 0, 21, "ALPHA BETAS GAMM"}}) {
        auto b = MakeBuffer(s);
        Put(*b, c.text);
        NoteBufferSeek(*b, c.caret);
        if (c.anchor >= 0) Mark(*b, c.anchor, c.caret);
        EXPECT_EQ(c.keyword, NoteKeywordAtCaret(*b)) << c.text << " " << c.caret;
        EXPECT_EQ(c.caret, b->caret_offset);
    }
}

TEST(NoteScopes, RangesOfTheThreeScopes) {
    Scratch s;
    auto b = MakeBuffer(s);
    const std::string first = Entry(1, "one\n"), second = Entry(2, "two\n");
    Put(*b, "pre" + first + second);
    // "pre" takes 3 bytes and each entry 44, so the second stamp is at 47 and the text ends at 91.
    const int32_t second_at = static_cast<int32_t>(3 + first.size()), total = second_at + static_cast<int32_t>(second.size());
    NoteBufferSeek(*b, second_at + 42);
    NoteRange r = NoteScopeRange(*b, 0);
    EXPECT_EQ(second_at, r.start);
    EXPECT_EQ(total, r.end);
    NoteBufferSeek(*b, second_at);  // on a stamp: the entry before it
    r = NoteScopeRange(*b, 0);
    EXPECT_EQ(3, r.start);
    EXPECT_EQ(second_at, r.end);
    r = NoteScopeRange(*b, 1);
    EXPECT_EQ(0, r.start);
    EXPECT_EQ(total, r.end);
    // Arguments count from 1 and scopes from 0; anything outside 1 to 3 falls back to scope 0, the
    // current entry.
    for (int32_t n : {1, 2, 3, 0, 4, -1}) EXPECT_EQ(n >= 1 && n <= 3 ? n - 1 : 0, NoteScopeFromArgument(n));
}

namespace {

// Every character one unit wide; what was drawn, "*" marking the stamp font.
struct Recorder : NotePrintSurface {
    std::vector<std::string> drawn;
    int Width(const std::string& text, bool) override { return static_cast<int>(text.size()); }
    void Draw(int x, int y, const std::string& text, bool stamp) override {
        // A record reads "row:column", then "*" or a blank, then the text. For one-digit positions
        // that prefix is 4 characters long.
        drawn.push_back(std::to_string(y) + ":" + std::to_string(x) + (stamp ? "*" : " ") + text);
    }
};

std::vector<std::string> PrintAll(NoteBuffer& b, bool stamps, int right) {
    Recorder r;
    NoteBufferGotoStart(b);
    const int32_t end = static_cast<int32_t>(WholeText(b).size());
    NoteBufferGotoStart(b);
    // Printing depends on NotePrintLine moving the caret past what it drew. The limit of 100 rows
    // ends the loop should the caret ever stand still.
    for (int y = 0; b.caret_offset < end && y < 100; ++y) NotePrintLine(b, r, stamps, end, y, 0, right);
    return r.drawn;
}

}  // namespace

TEST(NotePrint, LinesBreakAfterTheLastBlankThatFitsAndStampsUseTheirFont) {
    Scratch s;
    auto b = MakeBuffer(s);
    b->flags = kPadShowUser;
    // The literal is split after \x0e because the "c" that follows would otherwise be read as
    // another hex digit.
    Put(*b, Stamp(1, 0, "ANNA", "") + "aaa bbb\x0e" "ccc dd\neeeeeeeeeeee");
    // The stamp takes 7 of 10 units, which leaves room for "aaa" only. "bbb ccc dd" fills the next
    // line exactly, the soft break counting as a blank. The run of twelve letters has no blank, so
    // it is cut at 10. Without stamps "aaa bbb ccc" would need 11 units, so the break falls before
    // "ccc".
    EXPECT_EQ((std::vector<std::string>{"0:0*(ANNA) ", "0:7 aaa", "1:0 bbb ccc dd", "2:0 eeeeeeeeee", "3:0 ee"}),
              PrintAll(*b, true, 10));
    EXPECT_EQ((std::vector<std::string>{"0:0 aaa bbb", "1:0 ccc dd", "2:0 eeeeeeeeee", "3:0 ee"}),
              PrintAll(*b, false, 10));
    // A line longer than the line buffer goes on in the next one.
    auto l = MakeBuffer(s);
    Put(*l, std::string(3000, 'x'));
    // At this width 3000 units never reach the right edge, so only the line buffer can end the
    // row. It holds kPrintLineMax - 1 characters, and the 4 in the checks below is the recorder's
    // prefix.
    std::vector<std::string> drawn = PrintAll(*l, true, 100000);
    ASSERT_EQ(2u, drawn.size());
    EXPECT_EQ(4 + kPrintLineMax - 1, drawn[0].size());
    EXPECT_EQ(4 + 3000 - (kPrintLineMax - 1), drawn[1].size());
}
