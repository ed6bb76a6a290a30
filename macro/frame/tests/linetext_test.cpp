// The statement text of macro lines: a fixture macro with every statement
// form against texts worked out by hand, the fonts of the pieces and the
// caret positions of an expression.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"
#include "macro/frame/logic/linetext.h"
#include "platform/cvntools.h"

namespace {

using namespace mtest;
using zmacro::MacPutLine;

// The day the table expects as '02/01/1990'. The first number plus the 31 days of January lands on
// 1 February, so month and day differ and a swapped date order would show.
constexpr int32_t kFeb1st1990 = 726467 + 31;

// Google Test builds a new object of this fixture for each test, so a test starts with a document
// that holds no lines, only the names added in SetUp. The ids are kept because the line bytes
// refer to variables, labels and references by id.
class LineText : public ::testing::Test {
protected:
    // The number and date texts depend on settings shared by the whole process, so they are fixed
    // here before any text is made and given up again in TearDown. Otherwise the expected strings
    // would depend on the machine or on an earlier test.
    void SetUp() override {
        CVNINTL intl;
        DEFAULTINTLSETTINGS(&intl);
        intl.dayLeadingZero = 1;
        SETINTLSETTINGS(&intl);
        a_ = MacVarAdd(doc_, {mtype::kNumber, "A"});
        b_ = MacVarAdd(doc_, {mtype::kNumber, "B"});
        c_ = MacVarAdd(doc_, {mtype::kNumber, "C"});
        l1_ = MacLabelAdd(doc_, {0, "L1"});
        l2_ = MacLabelAdd(doc_, {3, "L2"});
        stray_ = MacRefAddModule(doc_, w_.module("STRAY"), 1);
        today_ = MacRefAddSysVar(doc_, w_.sysvar("CVNMACRO", 900), 1);
        // An id of 0 means that the entry was not added. It has to stop the test here, because 0
        // in a line means "no target" and the expected texts would then differ for a misleading
        // reason.
        ASSERT_TRUE(a_ && b_ && c_ && l1_ && l2_ && stray_ && today_);
    }
    void TearDown() override { SETINTLSETTINGS(nullptr); }

    // The stream text of a line made of these bytes.
    std::string Text(const Bytes& line) {
        // The count before the insert is the index of the new last line, so each call appends and
        // earlier lines stay in the document. The checks are EXPECT because ASSERT can't be used
        // in a function that returns a value.
        const int n = static_cast<int>(doc_.line_count());
        EXPECT_EQ(MacDocInsertLineRecord(doc_, n, line.data(), line.size()), n);
        HMEMBUF buf = CREATEMEMBUF();
        const int put = MacPutLine(buf, doc_, n);
        std::string text = MEMBUFTEXT(buf);
        DESTROYMEMBUF(buf);
        // The returned count must equal the characters really written, also for lines whose text
        // is empty.
        EXPECT_EQ(put, static_cast<int>(text.size())) << text;
        return text;
    }
    // Target id 0 gives an expression without the "A := " part, and ':' marks the first item,
    // which has no operator text before it.
    Bytes Var(int16_t id) { return expr(0, {var(':', id)}); }
    Bytes Num(double v) { return expr(0, {number(':', v)}); }

    // The document is built from the environment of w_, so w_ must stay declared first: members
    // are constructed in this order and destroyed in reverse.
    World w_;
    MacroDocument doc_{w_.env};
    int16_t a_ = 0, b_ = 0, c_ = 0, l1_ = 0, l2_ = 0, stray_ = 0, today_ = 0;
};

TEST_F(LineText, EveryStatementFormReadsAsWorkedOutByHand) {
    // A literal this long must come back whole, 302 characters with its quotes.
    const std::string longText(300, 'x');
    // In a branch the first byte picks the ending ('>' Goto, '<' Gosub, '!' Begin) and the second
    // the opening: '!' none, '?' If, '/' ElseIf, '*' While, '#' Repeat, ':' On. So '<' with '/'
    // reads "ElseIf (...) Gosub {L1}". Find takes two parameters: one empty argument still gives
    // "Find(*, *)", while the third of three, the 9, is dropped.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {line('!', {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 0}), "* Hello world"},
        {line('@', expr(a_, {var(':', b_), var('*', c_)})), "A := B x C"},
        {line('@', expr(a_, {sub(':', 0, expr(0, {var(':', b_), number('/', 2)})), var('-', c_), number('+', 1.5)})),
         "A := (B / 2) - C + 1.5"},
        {line('@', expr(a_, {sub(':', 0, expr(0, {sub(':', 0, expr(0, {var(':', b_), number('+', 1)})),
                                                    number('*', 2)}))})),
         "A := ((B + 1) x 2)"},
        {line('@', expr(0, {number(':', 5)})), "5"},
        // Calls: the catalogue's parameter count; "*" for empty, missing and
        // unshown arguments; nothing for a function the catalogue lacks.
        {line('@', expr(a_, {call(':', 1, stray_, {empty()})})), "A := Find(*, *)"},
        {line('@', expr(a_, {call(':', 3, stray_, {expr(0, {text(':', "x y")}), expr(0, {day(':', kFeb1st1990)}),
                                                   expr(0, {flag(':', 2)})})})),
         "A := Three(\"x y\", '02/01/1990', [true])"},
        {line('@', expr(0, {call(':', 1, stray_, {expr(0, {number(':', 2.5, mtype::kCurrency)}), Var(b_), Num(9)})})),
         "Find(*, B)"},
        {line('@', expr(a_, {call(':', 77, stray_, {Var(b_)})})), "A := "},
        {line('@', expr(0, {var(':', today_), text('+', " days")})), "[Today] + \" days\""},
        {line('@', expr(0, {text(':', longText)})), "\"" + longText + "\""},
        {line('@', expr(0, {flag(':', 0)})), "[false]"},
        {line('@', expr(0, {minutes(':', 90)})), ""},
        // Conditions: the right side only when it is not empty.
        {line('?', condition(a_, '>', Var(b_), Num(3))), "A ?= B > 3"},
        {line('?', condition(0, '+', Var(b_), empty())), "B"},
        // Branches.
        {line('>', branch('>', '!', l1_)), "Goto {L1}"},
        {line('>', branch('>', '?', l2_, condition(0, '>', Var(a_), Num(10)))), "If (A > 10) Goto {L2}"},
        {line('>', branch('<', '/', l1_, condition(0, '!', Var(b_), Num(2)))), "ElseIf (B <> 2) Gosub {L1}"},
        {line('>', branch('!', '*', 0, condition(0, '+', Var(b_), empty()))), "While (B) Begin "},
        {line('>', branch('!', '#', 0, Num(3))), "Repeat (3) Begin "},
        {line('>', branch('<', '#', l1_, Num(5))), "Repeat (5) Gosub {L1}"},
        {line('>', branch('>', ':', l2_, Var(a_))), "On (A) Goto {L2}"},
        {line('.'), "End"},
        {line('<'), "Return"},
        {line('*'), "Stop"},
        {line(','), "Pause"},
        {line(' '), ""},
        // Ids the tables lack: empty names.
        {line('>', branch('>', '!', 99)), "Goto {}"},
        {line('@', expr(0, {var(':', 42), number('+', 1)})), " + 1"},
        // Bytes that break a rule: nothing.
        {line('@', {0, 0, '(', 0, ':', 2}), ""},
    };
    // The lines share one document, and a mismatch doesn't stop the loop. The bytes in hex tell
    // which entry failed.
    for (const auto& [bytes, want] : cases) EXPECT_EQ(Text(bytes), want) << hex(bytes);
}

TEST_F(LineText, ComparisonTexts) {
    // '+' and '-' both read as "=" and put [true] or [false] in front of the right side. With an
    // empty right side '+' leaves just the left one, as the conditions in the table above show.
    const std::vector<std::pair<uint8_t, std::string>> cases = {
        {'=', "B = 1"},  {'!', "B <> 1"},         {'>', "B > 1"},          {'<', "B < 1"},
        {']', "B >= 1"}, {'[', "B <= 1"},         {'+', "B = [true]1"},    {'-', "B = [false]1"},
    };
    // A uint8_t is streamed as a character, so a failure prints the comparison sign itself.
    for (const auto& [how, want] : cases) EXPECT_EQ(Text(line('?', condition(0, how, Var(b_), Num(1)))), want) << how;
}

// A sink that keeps each piece with its font, answering its length.
class Pieces : public zmacro::MacTextSink {
public:
    explicit Pieces(bool screen) : screen_(screen) {}
    int put(std::string_view text, bool bold) override {
        // The view is copied into a string because the characters behind it need not outlive the
        // call.
        got.push_back({std::string(text), bold});
        return static_cast<int>(text.size());
    }
    // The answer selects the screen form: with true a division is written with the single byte F7,
    // where the stream text has "/".
    bool screen() const override { return screen_; }
    std::vector<std::pair<std::string, bool>> got;

private:
    bool screen_;
};

TEST_F(LineText, ScreenPiecesCarryTheirFontsAndTheDivisionSign) {
    const Bytes bytes = line('@', expr(a_, {call(':', 1, stray_, {expr(0, {var(':', b_), number('/', 2)})})}));
    ASSERT_EQ(MacDocInsertLineRecord(doc_, 0, bytes.data(), bytes.size()), 0);
    Pieces screen(true);
    // The total is the sum of what put returned: "A := " 5, "Find(" 5, "B" 1, the spaced division
    // sign 3, "2" 1, ", " 2, "*" 1 and ")" 1 make 19.
    EXPECT_EQ(zmacro::MacWriteLine(doc_, 0, screen), 19);
    // Operators, the function name, brackets and commas are bold; variables, numbers and the "*"
    // for the missing second argument are not. The order and the cuts between pieces count too,
    // since the whole list is compared.
    const std::vector<std::pair<std::string, bool>> want = {
        {"A", false}, {" := ", true}, {"Find", true}, {"(", true}, {"B", false}, {" \xF7 ", true},
        {"2", false}, {", ", true},   {"*", false},   {")", true},
    };
    EXPECT_EQ(screen.got, want);
}

TEST_F(LineText, CaretPositionsCountTheOpeningItemEachItemAndTheClosingItem) {
    const Bytes e = expr(a_, {var(':', b_), number('+', 5)});   // "A := B + 5"
    // Position 0 is the opening item, which ends after "A := " at 5. Position 1 is B, starting at
    // the same 5, position 2 is "+ 5", starting after B at 6, and position 3 is the closing item
    // at the full length 10. There is no position 4, so x is -1.
    for (const auto& [wanted, x] : std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 6}, {3, 10}, {4, -1}}) {
        Pieces sink(true);
        zmacro::MacPositionCounter positions;
        positions.wanted = wanted;
        // Writing moves the cursor to the end of the bytes, so each round needs a new one, just as
        // it needs a new counter.
        MacroCursor cursor{e.data(), e.data() + e.size()};
        // The length is 10 whichever position is wanted: looking for the caret must not shorten
        // the writing.
        EXPECT_EQ(zmacro::MacWriteExpression(doc_, cursor, 0, sink, &positions), 10);
        EXPECT_EQ(positions.x, x) << wanted;
        EXPECT_EQ(cursor.p, e.data() + e.size());
    }
}

// This test doesn't use the fixture, so it installs and removes the settings itself; the commas in
// 1,234,567 come from them.
TEST(NumberText, AsManyDecimalsAsTheValueNeeds) {
    CVNINTL intl;
    DEFAULTINTLSETTINGS(&intl);
    SETINTLSETTINGS(&intl);
    char out[CVN_TEXT_MAX];
    // With kMacLiteralDecimals trailing zeros are dropped and a third is cut off at nine decimals.
    for (const auto& [v, want] : std::vector<std::pair<double, std::string>>{
             {5, "5"}, {1.5, "1.5"}, {-0.25, "-0.25"}, {1234567, "1,234,567"}, {1.0 / 3, "0.333333333"}})
        EXPECT_EQ(std::string(zmacro::MacNumberText(v, out, zmacro::kMacLiteralDecimals)), want) << v;
    // A plain count of decimals is kept exactly, so 5 is filled up with zeros.
    EXPECT_EQ(std::string(zmacro::MacNumberText(5, out, 2)), "5.00");
    SETINTLSETTINGS(nullptr);
}

}  // namespace
