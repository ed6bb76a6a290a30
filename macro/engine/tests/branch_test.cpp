// Branch statements run by a small interpreter loop over a fake server:
// each "mark k" line calls a function that records k.
#include <gtest/gtest.h>

#include "macro/engine/branch.h"
#include "macro/engine/eval.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/fake_server.h"
#include "macro/engine/tests/test_util.h"

using namespace mtest;
using namespace mcode;

namespace {

struct Program {
    World w;
    FakeServer server;
    MacroDocument doc{w.env};
    int16_t ms, i;

    Program() {
        w.env.server = &server;
        ms = MacRefAddModule(doc, w.module("STRAY"), 1);
        i = MacVarAdd(doc, {mtype::kNumber, "I"});
        MacVarInitValues(doc);
    }

    // Lines.
    Bytes mark_expr(double k) { return expr(0, {call(':', 2, ms, {expr(0, {number(':', k)})})}); }
    // The call names its module by ms, the document's reference id, not by the catalogue number.
    // The expression has no target variable, so its one effect is the recorded mark.
    Bytes mark(double k) { return line('@', mark_expr(k)); }
    // A condition that records k and holds when k > 0.
    Bytes test(double k) { return condition(0, '+', mark_expr(k), empty()); }
    // Strictly below: with k = 3 the condition holds for I = 0, 1 and 2 and fails at 3.
    Bytes i_below(double k) { return condition(0, '<', expr(0, {var(':', i)}), expr(0, {number(':', k)})); }
    // The first argument of expr is the target: passing i stores I + 1 back into I, where the
    // other expressions pass 0 and store nothing.
    Bytes count_up() { return line('@', expr(i, {var(':', i), number('+', 1)})); }
    Bytes mark_i() { return line('@', expr(0, {call(':', 2, ms, {expr(0, {var(':', i)})})})); }
    int16_t label(const char* name) { return MacLabelAdd(doc, {0, name}); }
    void place(int16_t id) {
        MacDescriptor d;
        MacLabelDescriptor(doc, id, &d);
        d.type_or_line = static_cast<int16_t>(doc.line_count());
        MacLabelSet(doc, id, d);
    }
    // ASSERT_GE leaves only this method, not the test that called it, and it needs the void return
    // type.
    void add(const Bytes& l) { ASSERT_GE(add_line(doc, l), 0); }

    // The loop: skip blank and comment lines, dispatch by line code.
    // Answers the line the run ended at (the line count when it fell off
    // the end, -1 when a line failed).
    int run(int limit = 2000) {
        int n = 0;
        for (int steps = 0; steps < limit; ++steps) {
            n = MacNextCodeLine(doc, n);
            // A handler's -1 is not checked where it is returned; it goes through MacNextCodeLine
            // in the next step and ends the run here.
            if (n < 0 || n >= static_cast<int>(doc.line_count())) return n;
            switch (MacDocLineCode(doc, n)) {
            case kBranch: n = MacBranchExecute(doc, n); break;
            case kEnd: n = MacBranchEnd(doc, n); break;
            case kReturn: n = MacBranchReturn(doc); break;
            case kExpression: n = MacEvalCalcLine(doc, n); break;
            case kCondition: n = MacEvalConditionLine(doc, n); break;
            // A stop answers its own line, so a test can tell it from a run that fell off the end,
            // which answers the line count.
            case kStop: return n;
            default: n += 1;
            }
        }
        // Turns a loop that would never finish into an ordinary test failure.
        return -2;   // did not end
    }
};

}  // namespace

TEST(Branches, RepeatRunsItsBlockCountTimes) {
    for (int count : {3, 1, 0, -2}) {
        Program p;
        p.add(line('>', branch(kBegin, kRepeat, 0, expr(0, {number(':', count)}))));
        p.add(line(' '));
        p.add(p.mark(1));
        p.add(line('.'));
        p.add(p.mark(9));
        // Five lines, 0 to 4, so 5 means the run went past the last one. Counts 0 and -2 must skip
        // the block and still reach mark 9.
        EXPECT_EQ(5, p.run()) << count;
        std::string want;
        for (int k = 0; k < count; ++k) want += "1 ";
        EXPECT_EQ(want + "9", p.server.marks()) << count;
        EXPECT_TRUE(p.doc.branch_stack.empty());
    }
}

TEST(Branches, IfElseIfChains) {
    struct Case {
        double a, b;
        const char* marks;
    } cases[] = {
        {1, 2, "1 10 3"},      // A holds: B is not evaluated after the first End
        {-1, 2, "-1 2 20 3"},
        {-1, -2, "-1 -2 3"},
    };
    for (const Case& c : cases) {
        Program p;
        p.add(line('>', branch(kBegin, kIf, 0, p.test(c.a))));
        p.add(p.mark(10));
        p.add(line('.'));
        // A comment line between the End and the ElseIf must not break the chain.
        p.add(line('!', {'x', 0}));
        p.add(line('>', branch(kBegin, kElseIf, 0, p.test(c.b))));
        p.add(p.mark(20));
        p.add(line('.'));
        p.add(p.mark(3));
        EXPECT_EQ(8, p.run());
        EXPECT_EQ(c.marks, p.server.marks());
    }
    // If A Goto L1, ElseIf B Goto L2: A fails, B holds -> L2.
    Program p;
    int16_t l1 = p.label("L1"), l2 = p.label("L2");
    p.add(line('>', branch(kGoto, kIf, l1, p.test(-1))));
    p.add(line('>', branch(kGoto, kElseIf, l2, p.test(2))));
    p.add(line('*'));
    p.place(l1);
    p.add(p.mark(100));
    p.add(line('*'));
    p.place(l2);
    p.add(p.mark(200));
    EXPECT_EQ(6, p.run());
    EXPECT_EQ("-1 2 200", p.server.marks());
}

TEST(Branches, WhileGosubCallsTheSubroutineUntilItsConditionFails) {
    Program p;
    int16_t sub = p.label("Sub");
    p.add(line('>', branch(kGosub, kWhile, sub, p.i_below(3))));
    p.add(p.mark(9));
    p.add(line('*'));
    p.place(sub);
    p.add(p.mark_i());
    // A Begin block left open by the Return is dropped with it.
    p.add(line('>', branch(kBegin, kNoCondition, 0)));
    p.add(p.count_up());
    p.add(line('<'));
    p.add(line('.'));
    EXPECT_EQ(2, p.run());
    EXPECT_EQ("0 1 2 9", p.server.marks());
    EXPECT_TRUE(p.doc.branch_stack.empty());
}

TEST(Branches, WhileBeginAndNestedBlocksMatchTheirEnds) {
    Program p;
    p.add(line('>', branch(kBegin, kWhile, 0, p.i_below(2))));
    p.add(line('>', branch(kBegin, kIf, 0, p.test(-5))));
    p.add(line('>', branch(kBegin, kNoCondition, 0)));   // nested, skipped whole
    p.add(p.mark(1));
    p.add(line('.'));
    p.add(line('.'));
    p.add(line('>', branch(kBegin, kElseIf, 0, p.test(-6))));   // counts as a Begin
    p.add(line('.'));
    p.add(p.count_up());
    p.add(line('.'));
    p.add(p.mark(7));
    EXPECT_EQ(11, p.run());
    EXPECT_EQ("-5 -6 -5 -6 7", p.server.marks());
}

TEST(Branches, GotoLeavesTheBlocksItJumpsOutOf) {
    // A Goto to a label inside the same block keeps the block; one to a
    // label after its End drops it.
    Program p;
    int16_t inside = p.label("Inside"), after = p.label("After");
    p.add(line('>', branch(kBegin, kNoCondition, 0)));
    p.place(inside);
    p.add(p.count_up());
    p.add(line('>', branch(kGoto, kIf, inside, p.i_below(3))));
    p.add(line('>', branch(kGoto, kNoCondition, after)));
    p.add(line('.'));
    p.place(after);
    p.add(p.mark_i());
    p.add(line('*'));
    EXPECT_EQ(6, p.run());
    EXPECT_EQ("3", p.server.marks());
    EXPECT_TRUE(p.doc.branch_stack.empty());
}

TEST(Branches, MistakesEndTheRunWithTheirText) {
    struct Case {
        const char* what;
        std::vector<Bytes> lines;
        const char* text;   // null: ends without a message
    } cases[] = {
        {"End without Begin", {line('.')}, "End without corresponding Begin."},
        {"Return without Gosub", {line('>', branch(kBegin, kNoCondition, 0)), line('<')},
         "Return without corresponding Gosub."},
        {"ElseIf without If", {line('>', branch(kBegin, kElseIf, 0, condition(0, '=', empty(), empty())))},
         "ElseIf without corresponding If."},
        {"Begin without End", {line('>', branch(kBegin, kRepeat, 0, expr(0, {number(':', 0)}))), line(' ')},
         "Begin without corresponding End."},
        {"On", {line('>', branch(kGoto, kOn, 0, expr(0, {number(':', 1)})))}, nullptr},
        {"a condition that cannot be evaluated",
         {line('>', branch(kBegin, kIf, 0, condition(0, '+', expr(0, {call(':', 99, 1, {})}), empty()))), line('.')},
         nullptr},
        {"a While that cannot be evaluated",
         {line('>', branch(kBegin, kWhile, 0, condition(0, '+', expr(0, {call(':', 99, 1, {})}), empty()))),
          line('.')},
         nullptr},
        {"a Repeat count that cannot be evaluated",
         {line('>', branch(kBegin, kRepeat, 0, expr(0, {call(':', 99, 1, {})}))), line('.')}, nullptr},
    };
    for (const Case& c : cases) {
        Program p;
        for (const Bytes& l : c.lines) p.add(l);
        EXPECT_EQ(-1, p.run()) << c.what;
        if (c.text) {
            // Stops the test before shown[0] is read from an empty list.
            ASSERT_EQ(1u, p.w.shown.size()) << c.what;
            EXPECT_EQ(c.text, p.w.shown[0]);
        } else {
            EXPECT_TRUE(p.w.shown.empty()) << c.what;
        }
    }
    // The 257th open block.
    Program p;
    // The blocks are all opened before the first End, so 256 of them fill the stack and the next
    // Begin fails.
    for (int k = 0; k < 257; ++k) p.add(line('>', branch(kBegin, kNoCondition, 0)));
    for (int k = 0; k < 257; ++k) p.add(line('.'));
    EXPECT_EQ(-1, p.run());
    ASSERT_EQ(1u, p.w.shown.size());
    EXPECT_EQ("Maximum number of branch statements reached.", p.w.shown[0]);
    // The failed run leaves its open blocks on the stack; MacBranchClear empties it, after which a
    // pop answers 0.
    EXPECT_EQ(kMacBranchStackMax, p.doc.branch_stack.size());
    MacBranchClear(p.doc);
    EXPECT_EQ(0, MacBranchPop(p.doc, nullptr));
}
