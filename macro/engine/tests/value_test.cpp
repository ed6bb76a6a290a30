// Values: conversions, arithmetic, truth and comparisons, by tables.
#include <gtest/gtest.h>

#include "macro/engine/env.h"
#include "macro/engine/value.h"
#include "platform/cvntools.h"

namespace {

using namespace mtype;

// Each test gets a fresh fixture, so a setting changed in env, such as number_decimals, does not
// reach the next test. The international settings are held by the tools library outside the
// fixture, which is why they are set and cleared around each test.
class Values : public ::testing::Test {
protected:
    // The expected texts, such as "02/01/1990", "$2.00" and "1:30am", are written for the default
    // settings and would not match under others.
    void SetUp() override {
        CVNINTL intl;
        DEFAULTINTLSETTINGS(&intl);
        SETINTLSETTINGS(&intl);
    }
    void TearDown() override { SETINTLSETTINGS(nullptr); }
    MacroEnv env;
};

MacroValue S(const char* s) { return MacValueString(s); }
MacroValue N(double d) { return MacValueDouble(kNumber, d); }
MacroValue C(double d) { return MacValueDouble(kCurrency, d); }
MacroValue D(int32_t d) { return MacValueDay(d); }
MacroValue T(int16_t m) { return MacValueMinutes(m); }
MacroValue F(uint16_t w) { return MacValueWord(kFlag, w); }
// Holds two bytes, while an empty TOOLBAR value has eight; the word is read from the first two in
// either case.
MacroValue B(uint16_t w) { return MacValueWord(kToolbar, w); }
MacroValue Empty(MacroTypeCode t) {
    MacroValue v;
    MacValueInit(v, t);
    return v;
}

// Gives type, byte length and decoded content, so one string comparison covers all three. Types
// without a branch of their own are read as an unsigned word: TIME -30 shows as 65506, and a value
// with no data shows 0. Doubles show six decimals only.
std::string show(const MacroValue& v) {
    std::string s = "type " + std::to_string(v.type) + " len " + std::to_string(v.data.size()) + ":";
    if (v.type == kString) s += " \"" + MacValueText(v) + "\"";
    else if (v.type == kNumber || v.type == kCurrency) s += " " + std::to_string(MacValueGetDouble(v));
    else if (v.type == kDate) s += " " + std::to_string(MacValueGetDay(v));
    else s += " " + std::to_string(MacValueGetWord(v));
    return s;
}

// Builds expected texts with the same tools function the engine calls. Cases passing 6 rely on
// that being the number of decimals a new environment starts with.
std::string number_text(double v, int decimals) {
    char buf[CVN_TEXT_MAX];
    return STRNUMBER(v, decimals, buf);
}

// The day number of 1 January 1990 plus the 31 days of January, 726498.
constexpr int32_t k1Feb1990 = 726467 + 31;

}  // namespace

TEST_F(Values, EmptyValuesOfEachType) {
    struct Case {
        MacroTypeCode type;
        size_t length;
    } cases[] = {{kString, 1}, {kNumber, 8}, {kDate, 4}, {kTime, 2}, {kCurrency, 8}, {kFlag, 2},
                 {kMenu, 8},   {kToolbar, 8}, {kDde, 8}, {kNone, 0}, {3, 0}};
    // The expected data is all zero bytes. An empty STRING still has one, its terminator, while
    // type 0 and the object type 3 have none.
    for (const Case& c : cases) {
        MacroValue v = Empty(c.type);
        EXPECT_EQ(c.type, v.type);
        EXPECT_EQ(std::vector<uint8_t>(c.length, 0), v.data) << c.type;
    }
}

TEST_F(Values, Conversions) {
    // Each row converts from into the type to. 1500.7 as a TIME is cut to 1500 and reduced by a
    // day of 1440 minutes to 60; -1500 gives -60. Pairs without a rule are listed too and expect
    // the empty or zero value of the target type.
    struct Case {
        MacroValue from;
        MacroTypeCode to;
        MacroValue want;
    } cases[] = {
        {S("12.5"), kNumber, N(12.5)},
        {S("x"), kNumber, N(0)},
        {S("$3.25"), kCurrency, C(3.25)},
        {S("02/01/1990"), kDate, D(k1Feb1990)},
        {S("9:30"), kTime, T(0)},
        {S("a"), kFlag, F(1)},
        {S(""), kFlag, F(0)},
        {N(5), kString, S(number_text(5, 6).c_str())},
        {N(-3.9), kDate, D(-3)},
        {N(1500.7), kTime, T(60)},
        {N(-1500), kTime, T(-60)},
        {N(2.5), kCurrency, C(2.5)},
        {N(-3.5), kFlag, F(1)},
        {N(0), kFlag, F(0)},
        {N(1e300), kDate, D(2147483647)},
        {D(k1Feb1990), kString, S("02/01/1990")},
        {D(k1Feb1990), kNumber, N(k1Feb1990)},
        {D(7), kCurrency, C(7)},
        {D(7), kTime, T(0)},
        {D(7), kFlag, F(1)},
        {T(90), kString, S("1:30am")},
        {T(90), kNumber, N(90)},
        {T(90), kFlag, F(0)},
        {C(2), kString, S("$2.00")},
        {C(2.9), kDate, D(2)},
        {C(2.5), kNumber, N(2.5)},
        {F(0), kString, S("[false]")},
        {F(3), kString, S("[true]")},
        {F(0), kNumber, N(0)},
        {F(1), kNumber, N(1)},
        {F(1), kCurrency, C(0)},
        {F(1), kDate, D(0)},
        {B(42), kString, S("42")},
        {B(42), kNumber, N(0)},
        {B(42), kFlag, F(0)},
        {S("x"), kMenu, Empty(kMenu)},
        {S("x"), kDde, Empty(kDde)},
        {S("x"), 2, Empty(2)},
        {MacValueWord(kMenu, 4), kString, Empty(kString)},
        {Empty(kNone), kNumber, Empty(kNumber)},
        {S("same"), kString, S("same")},
    };
    for (const Case& c : cases) {
        // The type already set in the target is what selects the conversion.
        MacroValue target = Empty(c.to);
        ASSERT_EQ(1, MacValueConvert(env, target, c.from));
        EXPECT_EQ(show(c.want), show(target)) << show(c.from) << " to " << c.to;
        // show() rounds doubles to six decimals, so the bytes are compared as well.
        EXPECT_EQ(c.want.data, target.data) << show(c.from) << " to " << c.to;
    }
    // In place; type 0 or the value's own type changes nothing.
    MacroValue v = N(4);
    ASSERT_EQ(1, MacValueConvertTo(env, v, kNone));
    ASSERT_EQ(1, MacValueConvertTo(env, v, kNumber));
    EXPECT_EQ(show(N(4)), show(v));
    ASSERT_EQ(1, MacValueConvertTo(env, v, kFlag));
    EXPECT_EQ(show(F(1)), show(v));
    // Decimals of number texts follow the environment.
    env.number_decimals = 2;
    MacroValue t = Empty(kString);
    MacValueConvert(env, t, N(1.0 / 3));
    EXPECT_EQ(number_text(1.0 / 3, 2), MacValueText(t));
}

TEST_F(Values, ArithmeticFromLeftToRight) {
    // 1020 characters plus the seven of "bcdefgh" would make 1027; the expected result keeps 1023,
    // so only "bcd" is added.
    std::string long_text(1020, 'a');
    struct Case {
        MacroValue l;
        char op;
        MacroValue r;
        MacroValue want;
    } cases[] = {
        {S("abc"), '+', N(5), S(("abc" + number_text(5, 6)).c_str())},
        {S("ab"), '+', S("cd"), S("abcd")},
        {S("d "), '+', D(k1Feb1990), S("d 02/01/1990")},
        {S("t "), '+', T(60), S("t 1:00am")},
        {S("$"), '+', C(1), S("$$1.00")},
        {S("f"), '+', F(1), S("f")},
        {N(2), '+', S("x"), S((number_text(2, 6) + "x").c_str())},
        {T(0), '+', S("!"), S("12:00am!")},
        {N(1), '+', N(2), N(3)},
        {N(1), '+', C(2), C(3)},
        {C(1), '+', N(2), C(3)},
        {N(7.9), '+', D(100), D(107)},
        {D(100), '+', N(7.9), D(107)},
        {D(100), '+', C(1), Empty(kDate)},
        {N(30), '+', T(1430), T(20)},
        {T(1430), '+', N(30), T(20)},
        {F(1), '+', F(1), Empty(kFlag)},
        {Empty(kNone), '+', N(1), Empty(kNone)},
        {N(5), '-', N(7), N(-2)},
        {C(5), '-', N(7), C(-2)},
        {D(110), '-', D(100), N(10)},
        {D(110), '-', N(3), D(107)},
        {D(110), '-', C(3), D(107)},
        {T(30), '-', T(10), N(20)},
        {T(30), '-', N(60), T(-30)},
        {S("x"), '-', N(1), S("x")},
        {N(3), '*', N(4), N(12)},
        {C(3), '*', N(4), C(12)},
        {N(3), '*', C(4), C(12)},
        {D(3), '*', N(4), Empty(kDate)},
        {N(3), '/', N(4), N(0.75)},
        {C(3), '/', C(4), C(0.75)},
        {N(3), '/', N(0), N(0)},
        {C(3), '/', N(0), C(0)},
        {S(long_text.c_str()), '+', S("bcdefgh"), S((long_text + "bcd").c_str())},
    };
    for (const Case& c : cases) {
        MacroValue v;
        // Arithmetic writes its result over the left operand. Working on a copy keeps the table
        // row intact for the failure message.
        MacValueCopy(v, c.l);
        // An operator other than '+', '-' and '*' is taken as division.
        int r = c.op == '+'   ? MacValueAdd(env, v, c.r)
                : c.op == '-' ? MacValueSubtract(env, v, c.r)
                : c.op == '*' ? MacValueMultiply(env, v, c.r)
                              : MacValueDivide(env, v, c.r);
        ASSERT_EQ(1, r);
        EXPECT_EQ(show(c.want), show(v)) << show(c.l) << " " << c.op << " " << show(c.r);
    }
}

TEST_F(Values, TruthAndComparisons) {
    struct Truth {
        MacroValue v;
        // Amounts, dates and times must be above zero to be true, so 0.1 is true and -3.5 is not.
        // A TOOLBAR value is false even with a word set.
        int16_t want;
    } truths[] = {{S("a"), 1}, {S(""), 0},  {N(0.1), 1}, {N(-3.5), 0}, {C(-1), 0}, {D(1), 1},
                  {D(0), 0},   {T(0), 0},   {T(1), 1},   {F(2), 1},    {F(0), 0},  {B(5), 0},
                  {Empty(kNone), 0}};
    for (const Truth& t : truths) EXPECT_EQ(t.want, MacValueTruth(t.v)) << show(t.v);

    // Results of = ! < > [ ] in that order.
    struct Case {
        MacroValue l, r;
        // One digit for each comparison. Equal values give "100011": =, <= and >= hold. A pair
        // that cannot be ordered gives "010000", since only "not equal" holds. The right side
        // takes the type of the left first, so 2 equals the text "2", yet "10" is below 9 because
        // they meet as texts.
        const char* want;
    } cases[] = {
        {S("abc"), S("ABC"), "100011"},
        {S("10"), N(9), "011010"},   // "10" against the text of 9: lower
        {N(1), N(2), "011010"},
        {N(2), S("2"), "100011"},
        {C(2), N(1), "010101"},
        {D(5), D(5), "100011"},
        {D(-1), D(1), "011010"},
        {T(-5), T(5), "011010"},
        {F(1), F(2), "010000"},
        {F(1), F(1), "100011"},
        {F(0), N(0), "100011"},
        {B(1), B(1), "010000"},
        {MacValueWord(kMenu, 1), MacValueWord(kMenu, 1), "010000"},
        {MacValueWord(kDde, 1), N(1), "010000"},
    };
    for (const Case& c : cases) {
        std::string got;
        // Each comparison returns 0 or 1, so adding it to '0' gives one digit.
        got += '0' + MacValueEqual(env, c.l, c.r);
        got += '0' + MacValueNotEqual(env, c.l, c.r);
        got += '0' + MacValueLess(env, c.l, c.r);
        got += '0' + MacValueGreater(env, c.l, c.r);
        got += '0' + MacValueLessEqual(env, c.l, c.r);
        got += '0' + MacValueGreaterEqual(env, c.l, c.r);
        EXPECT_EQ(c.want, got) << show(c.l) << " vs " << show(c.r);
    }
}

TEST_F(Values, MenuValuesShareTheirBlockAndDdeValuesDuplicateIt) {
    struct Block : MacroValueBlock {
        bool shared;
        explicit Block(bool s) : shared(s) {}
        // Sharing is decided by the block, not by the value's type: returning self adds an owner,
        // returning a new block makes a duplicate.
        std::shared_ptr<MacroValueBlock> copy_for(const std::shared_ptr<MacroValueBlock>& self) const override {
            return shared ? self : std::make_shared<Block>(false);
        }
    };
    MacroValue menu = MacValueWord(kMenu, 1), dde = MacValueWord(kDde, 2), a, b;
    menu.block = std::make_shared<Block>(true);
    dde.block = std::make_shared<Block>(false);
    ASSERT_EQ(1, MacValueCopy(a, menu));
    ASSERT_EQ(1, MacValueCopy(b, dde));
    EXPECT_EQ(menu.block, a.block);
    // The two owners are menu and a.
    EXPECT_EQ(2, menu.block.use_count());
    EXPECT_NE(dde.block, b.block);
    // Freeing the copy gives up only its own share; the block lives on in menu, and the freed
    // value falls back to type kNone.
    MacValueFree(a);
    EXPECT_EQ(1, menu.block.use_count());
    EXPECT_EQ(kNone, a.type);
}
