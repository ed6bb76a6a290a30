// Code line encoding: byte fixtures worked by hand, the reference walks and
// damaged structures.
#include <gtest/gtest.h>

#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"

using namespace mtest;

namespace {

// 1.0 and -5.0 as little-endian doubles.
#define ONE 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F
// The sign and exponent bits of 0xC014 give -1 times 2 squared and the fraction gives 1.25, which
// makes -5.0; the low byte comes first, so C0 stands last.
#define MINUS_FIVE 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0xC0
// Six bytes: a result word of 0, the opening item '(' with kind 0 and the closing item ')' with
// kind 0. The smallest expression already has both brackets.
#define EMPTY 0x00, 0x00, 0x28, 0x00, 0x29, 0x00

enum class Shape { kItem, kExpr, kCond, kBranch };

// Runs the size function that belongs to the shape over the whole vector. A result equal to
// b.size() means the structure was walked to its last byte; 0 means it did not fit or was broken.
uint16_t measure(Shape s, const Bytes& b) {
    // One past the last byte. The walk is bounded by the vector's own size, which is what lets the
    // tests cut a structure short and expect 0.
    const uint8_t* e = b.data() + b.size();
    switch (s) {
    case Shape::kItem: return MacCodeItemSize(b.data(), e);
    case Shape::kExpr: return MacCodeExprSize(b.data(), e);
    case Shape::kCond: return MacCodeConditionSize(b.data(), e);
    case Shape::kBranch: return MacCodeBranchSize(b.data(), e);
    }
    return 0;
}

// A document with variables 1 (NUMBER) and 2 (STRING), the system variable
// [Today] as -1 (which references CVNMACRO as module 2), the module
// STRAY as reference 1 and the label Top.
struct Doc {
    // Must stay declared before doc: members are initialised in declaration order, and doc's
    // initialiser uses w.env.
    World w;
    MacroDocument doc{w.env};
    Doc() {
        // The order of these calls fixes the ids that the byte fixtures spell out: N has to come
        // first to be 1 and S second to be 2. Likewise STRAY goes in before the system variable,
        // whose own module then takes reference 2.
        MacVarAdd(doc, {mtype::kNumber, "N"});
        MacVarAdd(doc, {mtype::kString, "S"});
        MacRefAddModule(doc, w.module("STRAY"), 0);
        MacRefAddSysVar(doc, w.sysvar("CVNMACRO", 900), 0);
        MacLabelAdd(doc, {0, "Top"});
    }
    // Looks an id up among the variables first and then among the system variables, whose ids are
    // negative here, so one helper serves both tables.
    uint16_t count(int16_t id) const {
        for (auto& v : doc.variables)
            if (v.id == id) return v.count;
        for (auto& s : doc.sysvars)
            if (s.id == id) return s.count;
        // Marks an id that is in neither table, so that a removed entry cannot be mistaken for one
        // whose count is 0.
        return 0xFFFF;
    }
};

}  // namespace

// Each structure exists twice, as bytes written by hand and as builder output. Comparing the two
// first means that later tests can rely on the builders instead of spelling out bytes.
TEST(CodeBytes, HandWorkedStructuresMeasureAsTheirBytes) {
    struct Case {
        const char* what;
        Shape shape;
        Bytes hand;
        Bytes built;   // the same made by the builders
    } cases[] = {
        {"empty expression", Shape::kExpr, {EMPTY}, empty()},
        {"bare operator", Shape::kItem, {0x2B, 0x00}, bare('+')},
        {"STRING abc", Shape::kItem, {0x3A, 0x01, 0xFF, 0xFF, 0x04, 0x00, 'a', 'b', 'c', 0x00}, text(':', "abc")},
        {"NUMBER 1", Shape::kItem, {0x2B, 0x01, 0xFE, 0xFF, 0x08, 0x00, ONE}, number('+', 1)},
        {"DATE", Shape::kItem, {0x3A, 0x01, 0xFD, 0xFF, 0x04, 0x00, 0xC3, 0x15, 0x0B, 0x00}, day(':', 726467)},
        {"TIME 30", Shape::kItem, {0x2D, 0x01, 0xFC, 0xFF, 0x02, 0x00, 0x1E, 0x00}, minutes('-', 30)},
        {"CURRENCY -5", Shape::kItem, {0x2A, 0x01, 0xFB, 0xFF, 0x08, 0x00, MINUS_FIVE}, number('*', -5, mtype::kCurrency)},
        {"FLAG 1", Shape::kItem, {0x2F, 0x01, 0xFA, 0xFF, 0x02, 0x00, 0x01, 0x00}, flag('/', 1)},
        {"variable 2", Shape::kItem, {0x3A, 0x02, 0x02, 0x00}, var(':', 2)},
        {"system variable -1", Shape::kItem, {0x2B, 0x02, 0xFF, 0xFF}, var('+', -1)},
        {"sub-expression", Shape::kItem, {0x3A, 0x03, 0x00, 0x00, 0x01, 0x00, 0x28, 0x00, 0x29, 0x00},
         sub(':', 0, expr(1, {}))},
        // A function of three parameters whose arguments are all empty.
        {"function item", Shape::kItem, {0x3A, 0x04, 0x03, 0x00, 0x01, 0x00, 0x03, 0x00, EMPTY, EMPTY, EMPTY},
         call(':', 3, 1, {empty(), empty(), empty()})},
        {"calculation N = 1 + S", Shape::kExpr,
         {0x01, 0x00, 0x28, 0x00, 0x3A, 0x01, 0xFE, 0xFF, 0x08, 0x00, ONE, 0x2B, 0x02, 0x02, 0x00, 0x29, 0x00},
         expr(1, {number(':', 1), var('+', 2)})},
        // A ')' inside an argument does not end the outer expression.
        {"nested arguments", Shape::kExpr,
         {0x00, 0x00, 0x28, 0x00, 0x3A, 0x04, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x28, 0x00, 0x3A,
          0x02, 0x01, 0x00, 0x29, 0x00, 0x2B, 0x02, 0x02, 0x00, 0x29, 0x00},
         expr(0, {call(':', 1, 1, {expr(0, {var(':', 1)})}), var('+', 2)})},
        {"empty condition", Shape::kCond, {0x00, 0x00, 0x3D, EMPTY, EMPTY}, condition(0, '=', empty(), empty())},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hand, c.built) << c.what << ": " << hex(c.built);
        EXPECT_EQ(c.hand.size(), measure(c.shape, c.hand)) << c.what;
        // Cut by one byte the structure no longer fits.
        Bytes cut(c.hand.begin(), c.hand.end() - 1);
        EXPECT_EQ(0, measure(c.shape, cut)) << c.what;
    }
    // An empty condition takes 2 bytes for the result word, 1 for the comparison and 6 for each of
    // the two empty expressions: 2 + 1 + 6 + 6 = 15.
    uint8_t e[15];
    MacCodeEmptyCondition(e);
    // Cases are picked by position: 14 is the empty condition and 0 the empty expression. A case
    // inserted before them shifts these numbers.
    EXPECT_EQ(cases[14].hand, Bytes(e, e + 15));
    // Reuses the buffer and overwrites its front, so just the first 6 bytes are compared next.
    MacCodeEmptyExpr(e);
    EXPECT_EQ(cases[0].hand, Bytes(e, e + 6));
    // The function line of the three empty arguments: 32 bytes of body.
    EXPECT_EQ(32u, expr(0, {call(':', 3, 1, {empty(), empty(), empty()})}).size());
}

TEST(CodeBytes, EveryComparisonAndBranchForm) {
    // The right side is left empty for all eight signs, because a condition stores both
    // expressions even when the sign, such as '+' or '-', tests the left one alone. Each comes to
    // 2 + 1 + 10 + 6 = 19 bytes.
    for (uint8_t how : {'=', '!', '<', '>', '[', ']', '+', '-'}) {
        Bytes c = condition(0, how, expr(0, {var(':', 1)}), empty());
        EXPECT_EQ(c.size(), measure(Shape::kCond, c)) << how;
    }
    struct Case {
        const char* what;
        // Byte 0 is the action, byte 1 the condition kind, and bytes 2 and 3 the label id, 0 for
        // Begin. What follows depends on the kind: nothing after '!', a condition after '?', '/'
        // and '*', a plain expression after '#' and ':'. "If N Begin" is therefore 4 + 19 = 23
        // bytes.
        Bytes hand;
    } cases[] = {
        {"Begin", {0x21, 0x21, 0x00, 0x00}},
        {"Goto Top", {0x3E, 0x21, 0x01, 0x00}},
        {"Gosub Top", {0x3C, 0x21, 0x01, 0x00}},
        {"If N Begin", {0x21, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x2B, 0x00, 0x00, 0x28, 0x00, 0x3A, 0x02, 0x01, 0x00,
                        0x29, 0x00, EMPTY}},
        {"ElseIf N Goto Top", {0x3E, 0x2F, 0x01, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x00, 0x28, 0x00, 0x3A, 0x02, 0x01,
                               0x00, 0x29, 0x00, EMPTY}},
        {"While N Gosub Top", {0x3C, 0x2A, 0x01, 0x00, 0x00, 0x00, 0x3D, 0x00, 0x00, 0x28, 0x00, 0x3A, 0x02, 0x01,
                               0x00, 0x29, 0x00, EMPTY}},
        {"Repeat 1 Begin", {0x21, 0x23, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x3A, 0x01, 0xFE, 0xFF, 0x08, 0x00, ONE,
                            0x29, 0x00}},
        {"On N Goto Top", {0x3E, 0x3A, 0x01, 0x00, 0x00, 0x00, 0x28, 0x00, 0x3A, 0x02, 0x01, 0x00, 0x29, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hand.size(), measure(Shape::kBranch, c.hand)) << c.what;
    // Ties the hand bytes to the branch builder for one form with a condition (case 3, If) and one
    // with an expression (case 6, Repeat).
    EXPECT_EQ(cases[3].hand, branch('!', '?', 0, condition(0, '+', expr(0, {var(':', 1)}), empty())));
    EXPECT_EQ(cases[6].hand, branch('!', '#', 0, expr(0, {number(':', 1)})));

    // Every line code checks against a document whose tables hold the ids.
    Doc d;
    // A line starts with four bytes: its code, a zero, and the body length as a little-endian
    // word. The abc comment states 4, three letters and the NUL.
    const Bytes lines[] = {
        {0x20, 0x00, 0x00, 0x00},
        {0x21, 0x00, 0x04, 0x00, 'a', 'b', 'c', 0x00},
        {0x21, 0x00, 0x01, 0x00, 0x00},   // an empty comment
        {0x2A, 0x00, 0x00, 0x00},
        {0x2C, 0x00, 0x00, 0x00},
        {0x2E, 0x00, 0x00, 0x00},
        {0x3C, 0x00, 0x00, 0x00},
        line('>', cases[4].hand),
        line('?', condition(2, '=', expr(0, {var(':', -1)}), expr(0, {day(':', 1)}))),
        line('@', expr(0, {call(':', 3, 1, {empty(), empty(), empty()})})),
    };
    // Unlike the size functions, this check also looks ids up in the document. The lines name
    // variables 1, 2 and -1, module reference 1 and label 1, all of which Doc creates.
    for (const Bytes& l : lines) EXPECT_TRUE(MacCodeCheckLine(d.doc, l.data(), l.size())) << hex(l);
}

TEST(CodeBytes, DamagedStructuresMeasureZeroAndFailTheCheck) {
    Doc d;
    Bytes deep = empty();
    // Each round wraps the last expression in a sub-expression item and a new pair of brackets,
    // adding 4 + 6 = 10 bytes. One round more than kMacMaxNesting gives the first depth that must
    // be refused.
    for (int i = 0; i < kMacMaxNesting + 1; ++i) deep = expr(0, {sub(':', 0, deep)});
    Bytes deep_ok = empty();
    for (int i = 0; i < kMacMaxNesting; ++i) deep_ok = expr(0, {sub(':', 0, deep_ok)});
    // Exactly kMacMaxNesting rounds still measure in full, which shows that the refusal of the
    // deeper one comes from the limit and not from the shape of the fixture.
    ASSERT_EQ(deep_ok.size(), measure(Shape::kExpr, deep_ok));

    // Some cases break the structure, others are well formed but name an id or literal type that
    // the check refuses. Case 4 is built valid and then patched by position at byte 14: 4 of line
    // header, 4 of result word and opening item, then 6 into the function item, where the argument
    // count sits.
    struct Case {
        const char* what;
        Bytes line;
    } cases[] = {
        {"kind 5", line('@', {0x00, 0x00, 0x28, 0x00, 0x3A, 0x05, 0x29, 0x00})},
        {"literal past the body", line('@', {0x00, 0x00, 0x28, 0x00, 0x3A, 0x01, 0xFF, 0xFF, 0x40, 0x00, 'a', 0x00, 0x29, 0x00})},
        {"no closing item", line('@', {0x00, 0x00, 0x28, 0x00, 0x2B, 0x00, 0x2B, 0x00})},
        {"no opening item", line('@', {0x00, 0x00, 0x3A, 0x02, 0x01, 0x00, 0x29, 0x00})},
        {"argument count past the body", line('@', expr(0, {call(':', 1, 1, {empty()})}))},
        {"nesting too deep", line('@', deep)},
        {"comparison 'x'", line('?', condition(0, 'x', empty(), empty()))},
        {"branch action 'x'", line('>', branch('x', '!', 0))},
        {"condition kind 'x'", line('>', branch('!', 'x', 0))},
        {"If without its condition", line('>', branch('!', '?', 0))},
        {"line code 'A'", line('A')},
        {"stop with a body", line('*', {0})},
        {"comment without its NUL", line('!', {'a', 'b'})},
        {"empty comment body", line('!')},
        {"variable 9 unknown", line('@', expr(9, {}))},
        {"system variable -5 unknown", line('@', expr(0, {var(':', -5)}))},
        {"module reference 3 unknown", line('@', expr(0, {call(':', 1, 3, {})}))},
        {"label 4 unknown", line('>', branch('>', '!', 4))},
        {"STRING without its NUL", line('@', expr(0, {literal(':', -1, {'a'})}))},
        {"NUMBER of 4 bytes", line('@', expr(0, {literal(':', -2, {0, 0, 0, 0})}))},
        {"MENU literal", line('@', expr(0, {literal(':', -7, {0, 0})}))},
        {"object literal", line('@', expr(0, {literal(':', 1, {})}))},
        {"sub-expression word unknown", line('@', expr(0, {sub(':', 7, empty())}))},
    };
    // The argument count case: one argument stated as three.
    cases[4].line[4 + 4 + 6] = 3;
    for (const Case& c : cases) {
        EXPECT_FALSE(MacCodeCheckLine(d.doc, c.line.data(), c.line.size())) << c.what;
        // The reference walks refuse a broken structure and change nothing.
        Bytes copy = c.line;
        // The bytes are compared only when the walk returns 0, since a line can fail the check and
        // still have a structure that the walk accepts.
        if (MacCodeLineAddRefs(d.doc, copy.data()) == 0) EXPECT_EQ(c.line, copy) << c.what;
    }
    // All cases share one document, so a count left behind by a walk that gave up halfway through
    // any of them would show here.
    for (auto& v : d.doc.variables) EXPECT_EQ(0, v.count);
    // A length word that claims more than the bytes given.
    Bytes l = line('@', empty());
    // The length word says 6 and the line is 10 bytes long, but 9 are offered.
    EXPECT_FALSE(MacCodeCheckLine(d.doc, l.data(), l.size() - 1));
}

TEST(CodeBytes, ReferenceWalksCountEveryIdAndRemapTranslates) {
    Doc d;
    MacroDocument& doc = d.doc;
    const uint16_t stray = d.w.module("STRAY");
    // [Today] and N in the argument of STRAY's function, S as result, Top
    // in a branch; N also in a kind-3 word.
    Bytes calc = line('@', expr(2, {call(':', 1, 1, {expr(0, {var(':', -1), var('+', 1)})}), sub('+', 1, empty())}));
    Bytes jump = line('>', branch('<', '*', 1, condition(1, '=', expr(0, {var(':', 1)}), empty())));
    // The walks take the line as writable bytes, so untouched copies are needed to show that
    // counting leaves the ids alone.
    const Bytes calc0 = calc, jump0 = jump;
    ASSERT_EQ(1, MacCodeLineAddRefs(doc, calc.data()));
    ASSERT_EQ(1, MacCodeLineAddRefs(doc, jump.data()));
    EXPECT_EQ(calc0, calc);
    EXPECT_EQ(4, d.count(1));   // N: argument, kind-3 word, condition result, condition item
    EXPECT_EQ(1, d.count(2));
    EXPECT_EQ(1, d.count(-1));
    EXPECT_EQ(1, doc.labels[0].count);
    EXPECT_EQ(1, doc.modules[static_cast<size_t>(MacRefModuleIndexOf(doc, stray))].count);

    // The line's function is the last reference to STRAY: releasing the
    // line removes the module reference; adding the module back reuses id 1.
    ASSERT_EQ(1, MacCodeLineReleaseRefs(doc, calc.data()));
    EXPECT_EQ(0, MacRefModuleId(doc, stray));
    // The calculation held two of N's four uses, its argument and the kind-3 word. The two in the
    // branch's condition remain.
    EXPECT_EQ(2, d.count(1));
    EXPECT_TRUE(doc.sysvars.empty());   // its count fell to 0
    EXPECT_EQ(1, MacRefAddModule(doc, stray, 1));
    ASSERT_EQ(1, MacCodeLineReleaseRefs(doc, jump.data()));
    // Variables and labels stay in their tables at count 0, whereas the module reference and
    // system variable above were removed on reaching it.
    EXPECT_EQ(0, d.count(1));
    EXPECT_EQ(0, doc.labels[0].count);

    // Remapping: ids through the tables; unknown ones become 0.
    MacroMergeTables t;
    // Pairs of old and new id. Variable 2 is left out on purpose: it is the calculation's result,
    // so that word becomes 0 in the expected line.
    t.variables = {{1, 5}, {-1, -3}};
    t.modules = {{1, 2}};
    t.labels = {{1, 9}};
    ASSERT_EQ(1, MacCodeLineRemapIds(t, calc.data()));
    // The system variable and N are translated inside the nested argument too, and so is the
    // kind-3 word, which goes from 1 to 5 like any other variable id.
    EXPECT_EQ(line('@', expr(0, {call(':', 1, 2, {expr(0, {var(':', -3), var('+', 5)})}), sub('+', 5, empty())})), calc);
    ASSERT_EQ(1, MacCodeLineRemapIds(t, jump.data()));
    EXPECT_EQ(line('>', branch('<', '*', 9, condition(5, '=', expr(0, {var(':', 5)}), empty()))), jump);
    Bytes plain = line('@', expr(0, {number(':', 1), text('+', "x")}));
    Bytes same = plain;
    // Literals hold no ids. Their type words, such as -2 for NUMBER, look like negative variable
    // ids but must not be translated.
    ASSERT_EQ(1, MacCodeLineRemapIds(t, same.data()));
    EXPECT_EQ(plain, same);
    Bytes stop = line('*');
    // A line without a body has nothing to translate and still counts as success.
    EXPECT_EQ(1, MacCodeLineRemapIds(t, stop.data()));

    // Function line or calculation: the kind byte of the first item.
    add_line(doc, line('@', expr(0, {call(':', 2, 1, {})})));
    add_line(doc, line('@', expr(2, {text(':', "x")})));
    add_line(doc, line('*'));
    // 1 is a function line, whose first item has kind 4, and 2 any other calculation.
    EXPECT_EQ(1, MacCodeCallLineKind(doc, 0));
    EXPECT_EQ(2, MacCodeCallLineKind(doc, 1));
    EXPECT_EQ(-1, MacCodeCallLineKind(doc, 2));
    EXPECT_EQ(-1, MacCodeCallLineKind(doc, 3));
}
