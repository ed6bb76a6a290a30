// Evaluation of calculation, function and condition lines with a fake
// server.
#include <gtest/gtest.h>

#include "macro/engine/eval.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/fake_server.h"
#include "macro/engine/tests/test_util.h"
#include "platform/cvntools.h"

using namespace mtest;

namespace {

struct Eval : ::testing::Test {
    World w;
    FakeServer server;
    MacroDocument doc{w.env};
    int16_t n, m, s, f, card, today, stack, ms;

    void SetUp() override {
        CVNINTL intl;
        DEFAULTINTLSETTINGS(&intl);
        SETINTLSETTINGS(&intl);
        w.env.server = &server;
        ms = MacRefAddModule(doc, w.module("STRAY"), 1);
        n = MacVarAdd(doc, {mtype::kNumber, "N"});
        m = MacVarAdd(doc, {mtype::kNumber, "M"});
        s = MacVarAdd(doc, {mtype::kString, "S"});
        f = MacVarAdd(doc, {mtype::kFlag, "F"});
        card = MacVarAdd(doc, {w.type("STRAYCARD"), "Card"});
        today = MacRefAddSysVar(doc, w.sysvar("CVNMACRO", 900), 1);
        stack = MacRefAddSysVar(doc, w.sysvar("CVNMACRO", 990), 1);
        server.variables[w.sysvar("CVNMACRO", 900)] = MacValueDay(726467);
        server.writable = {w.sysvar("CVNMACRO", 990)};
        MacVarInitValues(doc);
    }
    void TearDown() override { SETINTLSETTINGS(nullptr); }

    int run(const Bytes& l) {
        int at = add_line(doc, l);
        if (at < 0) return -2;
        return l[0] == '?' ? MacEvalConditionLine(doc, at) : MacEvalCalcLine(doc, at);
    }
    MacroValue value(int16_t id) { return MacVarEntry(doc, id)->value; }
    Bytes mark(double v) { return call(':', 2, ms, {expr(0, {number(':', v)})}); }
};

}  // namespace

TEST_F(Eval, ItemsApplyLeftToRightAndTheResultTakesTheVariablesType) {
    EXPECT_EQ(1, run(line('@', expr(n, {number(':', 1), number('+', 2), number('*', 3)}))));
    EXPECT_EQ(9.0, MacValueGetDouble(value(n)));
    // A STRING variable receives the text of the number.
    run(line('@', expr(s, {var(':', n), number('/', 2)})));
    char buf[CVN_TEXT_MAX];
    EXPECT_EQ(STRNUMBER(4.5, 6, buf), MacValueText(value(s)));
    // A nested expression stores into its own result variable as well.
    run(line('@', expr(n, {number(':', 2), sub('+', 0, expr(m, {number(':', 3), number('*', 4)}))})));
    EXPECT_EQ(14.0, MacValueGetDouble(value(n)));
    EXPECT_EQ(12.0, MacValueGetDouble(value(m)));
    // What an expression gives is its value converted to its variable's
    // type: a FLAG here, which does not add to a NUMBER.
    run(line('@', expr(n, {number(':', 2), sub('+', 0, expr(f, {number(':', 3)}))})));
    EXPECT_EQ(0.0, MacValueGetDouble(value(n)));
    EXPECT_EQ(1, MacValueGetWord(value(f)));
    // A function call, a system variable: NUMBER + DATE is a DATE, then a
    // NUMBER again in N.
    run(line('@', expr(n, {mark(3), var('+', today)})));
    EXPECT_EQ(726470.0, MacValueGetDouble(value(n)));
    EXPECT_EQ("3", server.marks());
    // A function line without a result variable.
    EXPECT_EQ(6, run(line('@', expr(0, {call(':', 2, ms, {empty(), empty()})}))));
    EXPECT_EQ("3 -", server.marks());
}

TEST_F(Eval, ObjectValuesAreConvertedByTheirServer) {
    run(line('@', expr(card, {call(':', 1, ms, {})})));
    EXPECT_EQ(w.type("STRAYCARD"), value(card).type);
    run(line('@', expr(s, {var(':', card)})));
    EXPECT_EQ("card c1", MacValueText(value(s)));
    EXPECT_EQ(1, server.conversions);
}

TEST_F(Eval, SystemVariablesAreWrittenOnlyWhereTheyTakeValues) {
    EXPECT_EQ(1, run(line('@', expr(stack, {text(':', "pushed")}))));
    EXPECT_EQ("pushed", MacValueText(server.variables[w.sysvar("CVNMACRO", 990)]));
    EXPECT_EQ(2, run(line('@', expr(today, {number(':', 1)}))));   // kept, the line goes on
    EXPECT_EQ(726467, MacValueGetDay(server.variables[w.sysvar("CVNMACRO", 900)]));
}

TEST_F(Eval, ConditionsGiveFlags) {
    struct Case {
        Bytes condition;
        uint16_t want;
    } cases[] = {
        {condition(f, '=', expr(0, {text(':', "abc")}), expr(0, {text(':', "ABC")})), 1},
        {condition(f, '>', expr(0, {text(':', "10")}), expr(0, {number(':', 9)})), 0},
        {condition(f, '[', expr(0, {number(':', 2)}), expr(0, {number(':', 2)})), 1},
        {condition(f, ']', expr(0, {number(':', 1)}), expr(0, {number(':', 2)})), 0},
        {condition(f, '!', expr(0, {var(':', today)}), expr(0, {day(':', 1)})), 1},
        {condition(f, '+', expr(0, {number(':', -3.5)}), empty()), 0},
        {condition(f, '-', expr(0, {number(':', -3.5)}), empty()), 1},
        {condition(f, '<', expr(0, {minutes(':', 5)}), expr(0, {number(':', 6)})), 1},
    };
    for (const Case& c : cases) {
        int at = add_line(doc, line('?', c.condition));
        ASSERT_EQ(at + 1, MacEvalConditionLine(doc, at)) << hex(c.condition);
        EXPECT_EQ(mtype::kFlag, value(f).type);
        EXPECT_EQ(c.want, MacValueGetWord(value(f))) << hex(c.condition);
    }
    // Stored into a NUMBER the FLAG becomes 1.0, and that is what comes out.
    Bytes c = condition(n, '=', expr(0, {number(':', 1)}), expr(0, {flag(':', 1)}));
    MacroCursor cur{c.data(), c.data() + c.size()};
    MacroValue out;
    ASSERT_EQ(1, MacEvalCondition(doc, cur, 0, &out));
    EXPECT_EQ(mtype::kNumber, out.type);
    EXPECT_EQ(1.0, MacValueGetDouble(value(n)));
    EXPECT_EQ(c.data() + c.size(), cur.p);
}

TEST_F(Eval, FailuresEndTheLine) {
    const Bytes bad[] = {
        line('@', expr(n, {call(':', 99, ms, {})})),             // the server fails
        line('@', expr(n, {var(':', -2 - 5)})),                  // no such holder
        line('@', expr(n, {number(':', 1), number('%', 2)})),    // no such operator
        line('?', condition(0, '=', expr(0, {call(':', 99, ms, {})}), empty())),
    };
    for (const Bytes& l : bad) {
        MacDocInsertLineRecord(doc, 0, l.data(), l.size());
        int r = l[0] == '?' ? MacEvalConditionLine(doc, 0) : MacEvalCalcLine(doc, 0);
        EXPECT_EQ(-1, r) << hex(l);
        MacDocDeleteLine(doc, 0);
    }
    // A system variable the server cannot read.
    server.variables.clear();
    EXPECT_EQ(-1, run(line('@', expr(n, {var(':', today)}))));
    // A line of another code is no calculation.
    add_line(doc, line('*'));
    EXPECT_EQ(-1, MacEvalCalcLine(doc, static_cast<int>(doc.line_count()) - 1));
    // The count of a Repeat and the truth of a condition.
    bool ok = true;
    Bytes e = expr(0, {number(':', -7.9)});
    EXPECT_EQ(-7, MacEvalCount(doc, {e.data(), e.data() + e.size()}, &ok));
    EXPECT_TRUE(ok);
    Bytes failing = expr(0, {call(':', 99, ms, {})});
    EXPECT_EQ(0, MacEvalCount(doc, {failing.data(), failing.data() + failing.size()}, &ok));
    EXPECT_FALSE(ok);
    Bytes c = condition(0, '=', failing, empty());
    EXPECT_EQ(-1, MacEvalConditionTruth(doc, {c.data(), c.data() + c.size()}));
}
