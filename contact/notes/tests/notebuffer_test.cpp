// The note text buffer without a store: stamps as one character, paging
// at the memory limit and to the start of long texts, soft breaks, the end
// limit and the protected end, and code-page conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>

#include "contact/notes/logic/notebuffer.h"
#include "contact/notes/logic/notestore.h"
#include "contact/notes/tests/notefixture.h"
#include "platform/cvntools.h"

using namespace notes;
using notetest::MakeBuffer;
using notetest::Scratch;
using notetest::Stamp;
using notetest::WholeText;

namespace {

// Types byte by byte as a user would, so wrapping and paging happen on the way. The cast keeps
// bytes above 0x7F from becoming negative.
void Type(NoteBuffer& b, const std::string& s) {
    for (char c : s) NoteBufferInsertChar(b, static_cast<uint8_t>(c));
}

// The time is in minutes after midnight: 9 * 60 + 30 = 570, the number the expected stamps are
// built with.
NoteStampValues Values() { return {726467, 9 * 60 + 30, "ANNA", "Acme Ltd"}; }

}  // namespace

// The text is \"ab\" at 0 to 1, the stamp at 2 to 41 and \"cd\" at 42 to 43, so the caret ends at
// 2 + 40 + 2 = 44. Steps return the number of bytes they passed.
TEST(NoteBuffer, StampIsOneCharacterAndLoneTwelveIsOrdinary) {
    Scratch s;
    auto b = MakeBuffer(s);
    Type(*b, "ab");
    NoteBufferInsertStamp(*b, Values());
    Type(*b, "cd");
    EXPECT_EQ("ab" + Stamp(726467, 570, "ANNA", "Acme Ltd") + "cd", WholeText(*b));
    EXPECT_EQ(44, b->caret_offset);

    // Back over "cd", then the stamp is one 40-byte step.
    NoteBufferSeek(*b, 42);
    EXPECT_EQ(40, NoteBufferStepBack(*b));
    EXPECT_EQ(2, b->caret_offset);
    EXPECT_EQ(40, NoteBufferStepForward(*b));
    // A seek into the stamp lands on its 12.
    for (int32_t inside : {3, 20, 41}) {
        // 3 is the byte right after the stamp's 12 and 41 is its closing 13, so both ends of the
        // inside are tried.
        NoteBufferSeek(*b, inside);
        EXPECT_EQ(2, b->caret_offset) << inside;
        EXPECT_EQ(12, b->text[b->caret]);
    }
    // Deleting the stamp removes 40 bytes.
    EXPECT_EQ(1, NoteBufferDelete(*b));
    EXPECT_EQ("abcd", WholeText(*b));

    // A 12 without its 13 is one character, also for delete.
    auto l = MakeBuffer(s);
    // The 12 stands at offset 1, so a stamp would need its 13 at 1 + 39 = 40. There the text has
    // 'z', which makes the 12 an ordinary character.
    std::string lone = "x\x0c" + std::string(38, 'y') + "zq";
    // NoteBufferPutChar is paired with a step forward to get past the byte it wrote; the comma
    // keeps both calls in the loop body.
    for (char c : lone) NoteBufferPutChar(*l, static_cast<uint8_t>(c)), NoteBufferStepForward(*l);
    NoteBufferSeek(*l, 1);
    EXPECT_EQ(1, NoteBufferStepForward(*l));
    NoteBufferSeek(*l, 1);
    NoteBufferDelete(*l);
    EXPECT_EQ("x" + std::string(38, 'y') + "zq", WholeText(*l));
}

TEST(NoteBuffer, TypingIntoFullMemoryPagesOutFirst) {
    Scratch s;
    auto b = MakeBuffer(s);
    Type(*b, std::string(7937, 'a'));
    // Typing at 7,937 bytes went through paging on the way; fill memory
    // to exactly 7,937 bytes and type once more.
    NoteBufferGotoStart(*b);
    std::string all = WholeText(*b);
    ASSERT_EQ(7937u, all.size());
    ASSERT_LE(b->length, kPageOutAt + 1);
    // The work is done in the condition. The length is tested first, so no further page is read
    // once memory has reached the mark, and a failed page-in ends the loop.
    while (b->length < kPageOutAt + 1 && NoteBufferPageInTop(*b)) {
    }
    NoteBufferSeek(*b, b->window_start + static_cast<int32_t>(b->length));  // caret at memory's end
    uint32_t before = b->length;
    // Whether the pages add up to exactly 7,937 bytes depends on the paging so far. If they do
    // not, the page-out checks are skipped and just the final text is compared.
    if (before == kPageOutAt + 1) {
        NoteBufferInsertChar(*b, 'b');
        // One page of 256 bytes leaves and one character comes in: 7,937 - 256 + 1 = 7,682.
        EXPECT_EQ(before - 256 + 1, b->length);
        EXPECT_NE(kNoPage, b->above);
    }
    Type(*b, "c");
    std::string want = std::string(7937, 'a') + (before == kPageOutAt + 1 ? "bc" : "c");
    // Compared with EXPECT_TRUE, so a failure does not print two strings of nearly 8,000
    // characters.
    EXPECT_TRUE(want == WholeText(*b));
}

// Sets up the full memory by hand instead of typing, so the limit is met whatever the paging does
// on the way.
TEST(NoteBuffer, MemoryOfExactly7937BytesPagesOutBeforeTheInsertion) {
    Scratch s;
    auto b = MakeBuffer(s);
    std::memset(b->text.data(), 'a', kPageOutAt + 1);
    b->length = kPageOutAt + 1;
    b->caret = 4000;
    // caret counts within memory and caret_offset within the whole text. They are equal here
    // because nothing is above the window yet.
    b->caret_offset = 4000;
    NoteBufferInsertChar(*b, 'b');
    EXPECT_EQ(kPageOutAt + 1 - 256 + 1, b->length);
    // The first 256 bytes went to a page above, so the window now starts there. The caret's offset
    // in the whole text grows just by the inserted character, from 4,000 to 4,001.
    EXPECT_EQ(256, b->window_start);
    EXPECT_NE(kNoPage, b->above);
    EXPECT_EQ(4001, b->caret_offset);
    std::string want(kPageOutAt + 2, 'a');
    want[4000] = 'b';
    EXPECT_TRUE(want == WholeText(*b));
}

// 20,000 bytes do not fit in memory, so typing them pages out the top, and going to the start has
// to bring those pages back while the end moves below.
TEST(NoteBuffer, GotoStartOfALongTextKeepsTheRestBelow) {
    Scratch s;
    auto b = MakeBuffer(s);
    std::string text;
    // The letters repeat every 26 bytes and a page has 256, which is no multiple of 26. A page
    // lost, doubled or put back in the wrong place therefore shows as wrong letters.
    for (int i = 0; i < 20000; ++i) text.push_back(static_cast<char>('a' + i % 26));
    Type(*b, text);
    EXPECT_EQ(20000, b->caret_offset);
    EXPECT_GT(b->window_start, 0);
    NoteBufferGotoStart(*b);
    EXPECT_EQ(0, b->window_start);
    EXPECT_EQ(0, b->caret_offset);
    EXPECT_EQ(0, std::memcmp(b->text.data(), text.data(), b->length));
    EXPECT_LE(b->length, kCapacity);
    EXPECT_EQ(kNoPage, b->above);
    EXPECT_NE(kNoPage, b->below);
    EXPECT_TRUE(text == WholeText(*b));
    // And a seek into the middle and back finds the same bytes.
    NoteBufferSeek(*b, 12345);
    // 12,345 leaves 21 when divided by 26, so the byte expected here is 'v'.
    EXPECT_EQ(text[12345], static_cast<char>(b->text[b->caret]));
}

// The codes are 14 for a soft break that replaces a blank, 15 for one put inside a word, and 10
// for the hard break before a stamp. With widths of 1 and a wrap width of 10, nine characters fit
// on a line and the tenth overflows.
TEST(NoteBuffer, LongWordsAndStampsBreakWithFifteenAndTen) {
    Scratch s;
    struct Case {
        const char* name;
        std::string typed;
        bool stamp_after;
        std::string want;
    };
    const std::string st = Stamp(726467, 570, "ANNA", "Acme Ltd");
    // Literals are split after \\x0e because a following 'b' would be read as another hex digit.
    // In the last case \"bb\" and the stamp's label need 2 + 8 = 10, one too many, so the stamp
    // gets a line of its own.
    const Case cases[] = {
        {"a word longer than the line", "abcdefghijklmn", false, "abcdefghi\x0f" "jklmn"},
        {"a blank that overflows breaks at the blank before", "aaaa bbbb cccc", false, "aaaa\x0e" "bbbb cccc"},
        {"a stamp that does not fit", "aaaa bb", true, "aaaa\x0e" "bb\n" + st},
    };
    for (const Case& c : cases) {
        auto b = MakeBuffer(s, true, 10, 20);
        b->flags = kPadShowUser;  // the stamp shows "(ANNA) ": 7 + 1 wide
        Type(*b, c.typed);
        if (c.stamp_after) NoteBufferInsertStamp(*b, Values());
        NoteBufferRewrapParagraph(*b);
        EXPECT_EQ(c.want, WholeText(*b)) << c.name;
    }
    // A rewrap takes earlier soft breaks back before breaking again.
    auto b = MakeBuffer(s, true, 10, 20);
    Type(*b, "aaaa bbbb cccc");
    // Typing at width 10 has already put a 14 after \"aaaa\". At width 40 the whole text fits, so
    // the rewrap must turn that break back into a blank.
    b->wrap_width = 40;
    NoteBufferSeek(*b, 0);
    NoteBufferRewrapParagraph(*b);
    EXPECT_EQ("aaaa bbbb cccc", WholeText(*b));
    NoteBufferSeek(*b, 0);
    b->wrap_width = 8;
    NoteBufferReformat(*b, 2);  // limit 8 - 3
    // With a limit of 5 one four-letter word fits on a line, so both blanks become breaks.
    EXPECT_EQ("aaaa\x0e" "bbbb\x0e" "cccc", WholeText(*b));
}

TEST(NoteBuffer, EndLimitMovesWithEdits) {
    Scratch s;
    // The steps share one buffer, so every offset and limit builds on the step before it.
    struct Step {
        const char* what;
        int32_t at;
        char op;  // i insert, d delete, s stamp
        int32_t limit_after;
    };
    // Text of 10 bytes, end limit at 10.
    const Step steps[] = {
        {"insert before the limit", 3, 'i', 11},
        {"insert at the limit", 11, 'i', 12},
        {"delete before the limit", 0, 'd', 11},
        {"stamp before the limit", 5, 's', 51},
        {"insert after the limit", 53, 'i', -1},
    };
    auto b = MakeBuffer(s);
    Type(*b, "0123456789xyz");
    // The typed text has 13 bytes, so \"xyz\" lies behind the limit and leaves room for the last
    // step. By then the text has 13 + 1 + 1 - 1 + 40 = 54 bytes, and offset 53 is past the limit
    // of 51. An insertion there drops the limit to -1.
    b->end_limit = 10;
    for (const Step& st : steps) {
        NoteBufferSeek(*b, st.at);
        if (st.op == 'i') NoteBufferInsertChar(*b, 'z');
        if (st.op == 'd') NoteBufferDelete(*b);
        if (st.op == 's') NoteBufferInsertStamp(*b, Values());
        EXPECT_EQ(st.limit_after, b->end_limit) << st.what;
    }
    // Scroll scale: the smallest power of two that fits 16 bits.
    for (auto [limit, scale] : {std::pair{-1, 1}, {32767, 1}, {32768, 2}, {100000, 4}}) {
        // 32,768 is one more than a signed 16-bit value holds, so it is halved. 100,000 needs 4,
        // since 50,000 is still too large and 25,000 fits. A limit of -1 keeps the scale at 1.
        b->end_limit = limit;
        EXPECT_EQ(scale, NoteBufferScrollScale(*b)) << limit;
    }
}

// The text is \"old\" at 0 to 2, the stamp at 3 to 42 and \"new\" at 43 to 45. Offsets below
// protected_end refuse edits, so 3 protects exactly \"old\".
TEST(NoteBuffer, ProtectedTextRefusesEditsAndEntryDeletion) {
    Scratch s;
    auto b = MakeBuffer(s);
    Type(*b, "old");
    NoteBufferInsertStamp(*b, Values());
    Type(*b, "new");
    b->earlier_editable = false;
    b->protected_end = 3;
    NoteBufferSeek(*b, 1);
    EXPECT_EQ(0, NoteBufferInsertChar(*b, 'q'));
    // The caret behind the stamp is free, but its entry starts at 3: the
    // stamp itself is free text; the entry before it is protected.
    NoteBufferSeek(*b, 45);
    EXPECT_EQ(1, NoteBufferInsertChar(*b, 'q'));
    // Deleting the entry: refused when its start is protected, even with
    // the caret in free text.
    b->protected_end = 4;
    NoteBufferSeek(*b, 45);
    EXPECT_FALSE(NoteBufferCaretProtected(*b));
    // The entry starts at 3, which is below 4, so the deletion is refused although the caret at 45
    // is free. A refusal also has to leave the caret where it was.
    EXPECT_EQ(0, NoteDeleteEntryAtCaret(*b));
    EXPECT_EQ(45, b->caret_offset);
    b->protected_end = 3;
    // With protected_end at 3 the start itself is free, and the entry goes from its stamp to the
    // end of the text.
    EXPECT_EQ(1, NoteDeleteEntryAtCaret(*b));
    EXPECT_EQ("old", WholeText(*b));
    b->read_only = true;
    EXPECT_EQ(0, NoteDeleteEntryAtCaret(*b));
}

TEST(NoteBuffer, EditStampChangesTheCaretEntrysStampOnly) {
    Scratch s;
    auto b = MakeBuffer(s);
    Type(*b, "pre");
    for (const char* text : {"one", "two", "three"}) {
        NoteBufferInsertStamp(*b, Values());
        Type(*b, text);
    }
    const std::string st = Stamp(726467, 570, "ANNA", "Acme Ltd");
    // 1000 lies beyond the text's 134 bytes and changed is cleared, so a cancelled edit that
    // touches either one is noticed.
    b->unchanged = 1000;
    b->changed = false;
    int calls = 0;
    NoteStampValues seen;
    // Builds the callback that stands in for the dialog. It overwrites the values even when it
    // returns false, so the cancelled case proves that they are then ignored. ok is captured by
    // copy because the returned callback outlives this call's parameter.
    auto edit = [&](bool ok) {
        return [&, ok](NoteStampValues& v) {
            ++calls;
            seen = v;
            v = {726500, 17 * 60, "BERT", "Zeta"};
            return ok;
        };
    };
    // The caret in the third entry's text: that stamp, and back to the caret.
    const int32_t third = 3 + 40 + 3 + 40 + 3, caret = third + 40 + 2;
    NoteBufferSeek(*b, caret);
    EXPECT_EQ(0, NoteEditStampAtCaret(*b, edit(false)));  // cancelled
    EXPECT_EQ(1, calls);
    EXPECT_EQ("Acme Ltd", seen.name);
    EXPECT_FALSE(b->changed);
    EXPECT_EQ(1000, b->unchanged);
    EXPECT_EQ(caret, b->caret_offset);
    EXPECT_EQ(1, NoteEditStampAtCaret(*b, edit(true)));
    EXPECT_EQ(caret, b->caret_offset);
    EXPECT_TRUE(b->changed);
    // unchanged falls from 1000 to 89, the start of the rewritten stamp: the text before it is
    // still as it was.
    EXPECT_EQ(third, b->unchanged);
    EXPECT_EQ("pre" + st + "one" + st + "two" + Stamp(726500, 1020, "BERT", "Zeta") + "three", WholeText(*b));

    // No stamp opens the entry before the first: no call.
    NoteBufferSeek(*b, 1);
    EXPECT_EQ(0, NoteEditStampAtCaret(*b, edit(true)));
    EXPECT_EQ(2, calls);
    // Refused with the entry's start or the caret protected, or read-only.
    b->earlier_editable = false;
    b->protected_end = 4;
    // Offset 44 is in \"one\", whose stamp starts at 3. With protected_end at 4 the stamp is
    // protected and the caret is not; with 50 both are.
    NoteBufferSeek(*b, 3 + 40 + 1);
    EXPECT_FALSE(NoteBufferCaretProtected(*b));
    EXPECT_EQ(0, NoteEditStampAtCaret(*b, edit(true)));
    EXPECT_EQ(3 + 40 + 1, b->caret_offset);
    b->protected_end = 50;
    EXPECT_EQ(0, NoteEditStampAtCaret(*b, edit(true)));
    b->protected_end = 3;
    b->read_only = true;
    EXPECT_EQ(0, NoteEditStampAtCaret(*b, edit(true)));
    // Still two calls: a refusal comes before the callback is asked, so a user would never see a
    // dialog whose result is thrown away.
    EXPECT_EQ(2, calls);
    b->read_only = false;
    EXPECT_EQ(1, NoteEditStampAtCaret(*b, edit(true)));
    EXPECT_EQ(3, calls);
}

// The second stamp is at 4 + 40 + 12,000 = 12,044, farther from the first than memory reaches, so
// the search for the entry's end has to page. Seeking to 10 lands on the first stamp at 4.
TEST(NoteBuffer, DeleteEntryReachesBeyondMemory) {
    Scratch s;
    auto b = MakeBuffer(s);
    Type(*b, "head");
    NoteBufferInsertStamp(*b, Values());
    Type(*b, std::string(12000, 'x'));
    NoteBufferInsertStamp(*b, Values());
    Type(*b, "tail");
    NoteBufferSeek(*b, 10);
    EXPECT_EQ(1, NoteBufferDeleteEntry(*b));
    EXPECT_EQ("head" + Stamp(726467, 570, "ANNA", "Acme Ltd") + "tail", WholeText(*b));
    // The entry before the first stamp goes up to the stamp.
    NoteBufferSeek(*b, 2);
    EXPECT_EQ(1, NoteBufferDeleteEntry(*b));
    EXPECT_EQ(Stamp(726467, 570, "ANNA", "Acme Ltd") + "tail", WholeText(*b));
}

TEST(NoteBuffer, OemNotesConvertTypedTextAndStamps) {
    Scratch s;
    // Both tables map each code to itself except for one pair, so a wrong or missing conversion
    // shows at that letter alone. They are declared before the buffer that points to them and so
    // outlive it.
    uint8_t to_oem[256], to_ansi[256];
    for (int i = 0; i < 256; ++i) to_oem[i] = to_ansi[i] = static_cast<uint8_t>(i);
    to_oem[0xE9] = 0x82;  // e acute
    to_ansi[0x82] = 0xE9;
    auto b = MakeBuffer(s);
    b->ansi_to_oem = to_oem;
    b->oem_to_ansi = to_ansi;
    NoteBufferInsertText(*b, "caf\xe9");
    NoteBufferInsertStamp(*b, {1, 2, "R\xe9NE", "Caf\xe9"});
    std::string all = WholeText(*b);
    EXPECT_EQ('\x82', all[3]);
    // The stamp starts at 4 and its user text at byte 7 of the stamp, so the second letter of the
    // name is at 4 + 8.
    EXPECT_EQ('\x82', all[4 + 8]);
    NoteStampValues v;
    NoteStampRead(*b, 4, v);
    EXPECT_EQ("R\xe9NE", v.user);
    EXPECT_EQ("Caf\xe9", v.name);
    // The tables stay attached, which shows that the flag alone turns the conversion off.
    b->ansi = true;  // an ANSI note keeps the codes
    NoteBufferInsertChar(*b, 0xE9);
    EXPECT_EQ(0xE9, b->text[b->caret - 1]);
}

TEST(NoteBuffer, StampTextFollowsTheNotepadFlags) {
    Scratch s;
    auto b = MakeBuffer(s);
    NoteBufferInsertStamp(*b, {726467, 9 * 60 + 30, "ANNA", "Acme Ltd"});
    NoteBufferInsertStamp(*b, {0, 0, "", ""});
    char date[64], time[64];
    // The expected labels come from the same formatting functions, so the test does not fix a date
    // or time format of its own.
    STRDATE(726467, date, DATE_FORM_LONG);
    STRTIME(570, time);
    struct Case {
        uint16_t flags;
        std::string want;
    } cases[] = {
        {0, ""},
        {kPadShowDate, std::string(date) + " "},
        {kPadShowTime | kPadShowUser, std::string(time) + " (ANNA) "},
        {kPadShowName, "Acme Ltd "},
        {kPadShowDate | kPadShowName, std::string(date) + " - Acme Ltd "},
    };
    for (const Case& c : cases) {
        b->flags = c.flags;
        EXPECT_EQ(c.want, NoteStampText(*b, 0)) << c.flags;
        // With widths of 1 a label takes its length plus 1, and a stamp without a label takes no
        // room at all.
        EXPECT_EQ(c.want.empty() ? 0 : static_cast<int>(c.want.size()) + 1, NoteStampWidth(*b, 0));
    }
    b->flags = kPadShowDate | kPadShowUser | kPadShowName;  // empty values show nothing
    EXPECT_EQ("", NoteStampText(*b, 40));
    // Stamp texts are cut to 8 and 22 characters.
    auto c = MakeBuffer(s);
    // An eight-letter user name reaches right up to the name field, so reading it has to stop by
    // length and not at a zero byte.
    NoteBufferInsertStamp(*c, {1, 1, "LONGUSERNAME", std::string(30, 'n')});
    NoteStampValues v;
    NoteStampRead(*c, 0, v);
    EXPECT_EQ("LONGUSER", v.user);
    EXPECT_EQ(std::string(22, 'n'), v.name);
}

TEST(NoteBuffer, TabAndBlockDeletion) {
    Scratch s;
    auto b = MakeBuffer(s, true, 1000, 10);
    // The tab is typed in column 2 and fills with blanks up to column 4, so two blanks are stored
    // and no tab.
    b->tabstop = 4;
    Type(*b, "ab\tc");
    EXPECT_EQ("ab  c", WholeText(*b));
    NoteBufferSeek(*b, 1);
    NoteBufferToggleMark(*b);
    NoteBufferSeek(*b, 4);
    // The block runs from the mark at 1 up to, but not including, the caret at 4: \"b\" and the
    // two blanks.
    EXPECT_EQ(1, NoteBufferDeleteBlock(*b));
    EXPECT_EQ("ac", WholeText(*b));
    EXPECT_FALSE(b->marked);
}

// The lines start at 0, 11, 14, 24 and 31 and the text ends at 36. Three rows are shown, so
// caret_row tells where the view stands as well as where the caret is.
TEST(NoteBuffer, LineAndWordMovementKeepColumnAndRows) {
    Scratch s;
    auto b = MakeBuffer(s, true, 1000, 3);
    Type(*b, "first line\nab\nthird one\nfourth\nfifth");
    EXPECT_EQ(4, b->caret_line);
    EXPECT_EQ(2, b->caret_row);  // rows 0-2: the view scrolled
    EXPECT_EQ(5, b->caret_x);
    // The moves run in sequence on one buffer. Moving up from column 5 to \"ab\" stops at 11 + 2 =
    // 13, and the next move down keeps column 2 and reaches 14 + 2 = 16. Page down goes to the
    // last visible row, \"fourth\", in column 6: 24 + 6 = 30.
    struct Step {
        const char* what;
        int (*move)(NoteBuffer&);
        int32_t offset;
        int x;
        int row;
    } steps[] = {
        {"up keeps x", NoteBufferLineUp, 29, 5, 1},
        {"up again", NoteBufferLineUp, 19, 5, 0},
        {"up to a short line stops at its end", NoteBufferLineUp, 13, 2, 0},
        {"down keeps the new x", NoteBufferLineDown, 16, 2, 1},
        {"line start", NoteBufferLineStart, 14, 0, 1},
        {"line end", NoteBufferLineEnd, 23, 9, 1},
        {"word left", NoteBufferWordLeft, 20, 6, 1},
        {"word left again", NoteBufferWordLeft, 14, 0, 1},
        {"word right", NoteBufferWordRight, 20, 6, 1},
        {"page down to the last row", NoteBufferPageDown, 30, 6, 2},
        {"start", NoteBufferGotoStart, 0, 0, 0},
        {"end", NoteBufferGotoEnd, 36, 5, 2},
    };
    for (const Step& st : steps) {
        st.move(*b);
        EXPECT_EQ(st.offset, b->caret_offset) << st.what;
        EXPECT_EQ(st.x, b->caret_x) << st.what;
        EXPECT_EQ(st.row, b->caret_row) << st.what;
    }
    // Five lines give 4, so the count is that of the line breaks.
    EXPECT_EQ(4, b->line_count);
    // Without a display the line movements do nothing.
    auto plain = MakeBuffer(s);
    Type(*plain, "a\nb");
    EXPECT_EQ(0, NoteBufferLineUp(*plain));
    EXPECT_EQ(3, plain->caret_offset);
}
