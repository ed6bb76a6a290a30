// The expression dialog's token rules: operands and pending operators, the
// commit of the two entry fields, removing and moving, the 256-byte limit
// and the references of variable tokens and the result variable.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "macro/edit/logic/exprtokens.h"
#include "macro/edit/tests/docview.h"

namespace zmacro {
namespace {

using namespace mtest;

// Drives the token editor through the calls of the expression dialog and compares the resulting
// bytes with an expression built by the test helpers. Edit puts the starting bytes into the
// fixture's buffer and loads an editor on them; the editor works in that same buffer, so Got reads
// the result straight from there. Typed text waits in MacExprEntries until an operator, a caret
// move or Finish turns it into a token. Reference counts are read from the document, which is new
// for each test.
class Tokens : public ::testing::Test {
protected:
    void SetUp() override {
        a = MacVarAdd(doc, {mtype::kNumber, "A"});
        b = MacVarAdd(doc, {mtype::kNumber, "B"});
    }
    // An editor on these bytes, loaded.
    MacExprEdit& Edit(const Bytes& expression) {
        // The whole buffer is cleared first, so no bytes of a longer earlier expression stay
        // behind a shorter one. The copy has no length check: the expression may hold at most
        // kMacExprMax bytes.
        std::fill(buffer, buffer + kMacExprMax, 0);
        std::copy(expression.begin(), expression.end(), buffer);
        // This destroys the preceding editor, so a reference returned by an earlier Edit call must
        // not be used after it.
        edit = std::make_unique<MacExprEdit>(doc, buffer);
        EXPECT_TRUE(edit->Load());
        return *edit;
    }
    // Needs an earlier Edit call, because edit is null until then.
    Bytes Got() const { return Bytes(buffer, buffer + edit->Size()); }
    int Count(int16_t id) { return MacVarEntry(doc, id)->count; }

    // The order of these members matters: doc is built on w.env, and the editor on doc and buffer.
    // Members are destroyed in reverse order, so the editor goes before the things it refers to.
    World w;
    MacroDocument doc{w.env};
    int16_t a = 0, b = 0;
    uint8_t buffer[kMacExprMax] = {};
    std::unique_ptr<MacExprEdit> edit;
    MacExprEntries fields;
};

// The steps are lambdas without captures, so the ids of A and B reach them as arguments. The rows
// share one document, and this table compares bytes and fields only, not reference counts.
TEST_F(Tokens, TheTokenRulesAsATable) {
    using Steps = std::function<void(MacExprEdit&, MacExprEntries&, int16_t, int16_t)>;
    // left stands last and has a default, so a row that leaves it out expects both fields to be
    // empty afterwards.
    struct Case {
        const char* what;
        Bytes start;
        Steps steps;
        Bytes want;
        MacExprEntries left = {};   // what the fields hold afterwards
    };
    const Case cases[] = {
        {"5, plus, variable B, OK", empty(),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t b) {
             f.number = "5";
             // Operator commits the typed 5 before it puts in the '+'. The variable then takes
             // over that pending '+', which is why the result holds var('+', b) and no separate
             // operator item.
             e.Operator('+', f);
             e.Variable(static_cast<MacHolder>(b));
             e.Finish(f);
         },
         expr(0, {number(':', 5), var('+', b)})},
        {"minus then plus replaces the pending minus; OK drops a pending operator", empty(),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             f.number = "1";
             e.Operator('-', f);
             e.Operator('+', f);
             // The four items are the opening one, the NUMBER, one pending operator and the
             // closing one; a '-' left beside the '+' would make five. A failing ASSERT here
             // leaves only the lambda, so the comparisons after the steps still run.
             ASSERT_EQ(e.Count(), 4);
             e.Finish(f);
         },
         expr(0, {number(':', 1)})},
        {"an operator right after the opening item is not put in", empty(),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) { e.Operator('*', f); },
         empty()},
        {"the String field goes first; its token ends in its NUL", empty(),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             f.text = "abc";
             f.number = "9";
             // Only one operand fits without an operator between. The text becomes the token, and
             // the 9 would have to follow it directly, so it stays in its field.
             e.Finish(f);
         },
         expr(0, {text(':', "abc")}), {"", "9"}},
        {"the Number field's leading decimal number", empty(),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             f.number = "12.5x";
             // Moving the caret commits the entry too. The number is read as far as 12.5, and the
             // field is emptied together with the unread x.
             e.Move(-1, f);
         },
         expr(0, {number(':', 12.5)})},
        {"an entry after an operand stays in its field", expr(0, {var(':', a)}),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             f.text = "kept";
             EXPECT_EQ(e.Finish(f), MacStep::kDone);
         },
         expr(0, {var(':', a)}), {"kept", ""}},
        {"a flag after an operator takes it; after an operand it is refused", empty(),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             // The first flag needs no operator: it follows the opening item and is stored with
             // ':'.
             EXPECT_EQ(e.Flag(true), MacStep::kDone);
             EXPECT_EQ(e.Flag(false), MacStep::kRefused);
             e.Operator('/', f);
             e.Flag(false);
         },
         expr(0, {flag(':', 1), flag('/', 0)})},
        {"a variable after an operand is refused", expr(0, {var(':', a)}),
         [](MacExprEdit& e, MacExprEntries&, int16_t a, int16_t) {
             EXPECT_EQ(e.Variable(static_cast<MacHolder>(a)), MacStep::kRefused);
         },
         expr(0, {var(':', a)})},
        {"backspace over a NUMBER gives its text back to the Number field", expr(0, {text(':', "x"), number('+', 12)}),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             f.text = "typed";
             MacRefill r;
             // Remove overwrites both fields: the text typed before it is lost, and the removed 12
             // comes back as the only entry.
             EXPECT_EQ(e.Remove(f, &r), MacStep::kDone);
             EXPECT_EQ(r, MacRefill::kNumber);
         },
         expr(0, {text(':', "x")}), {"", "12"}},
        {"backspace over a STRING gives it to the String field", expr(0, {text(':', "x")}),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             f.number = "3";
             MacRefill r;
             e.Remove(f, &r);
             EXPECT_EQ(r, MacRefill::kText);
             MacRefill none;
             // The refused call must also leave the fields alone, since the row still expects the
             // x given back by the first Remove.
             EXPECT_EQ(e.Remove(f, &none), MacStep::kRefused);   // nothing before the caret
         },
         empty(), {"x", ""}},
        {"the caret moves between the opening and the closing item only", expr(0, {var(':', a), var('+', b)}),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             // The caret is the index of the item it stands in front of. With the opening item at
             // 0, A at 1 and B at 2, the closing item is 3, so the caret can take the values 1 to
             // 3.
             EXPECT_EQ(e.Caret(), 3);
             EXPECT_EQ(e.Move(+1, f), MacStep::kRefused);
             EXPECT_EQ(e.Move(-1, f), MacStep::kDone);
             EXPECT_EQ(e.Move(-1, f), MacStep::kDone);
             EXPECT_EQ(e.Move(-1, f), MacStep::kRefused);
             EXPECT_EQ(e.Caret(), 1);
             e.Flag(true);   // in front of the first operand
         },
         expr(0, {flag(':', 1), var(':', a), var('+', b)})},
        {"a pending operator before the caret goes when the caret moves", expr(0, {var(':', a), var('+', b)}),
         [](MacExprEdit& e, MacExprEntries& f, int16_t, int16_t) {
             e.Move(-1, f);
             // The caret is between A and B here, so the '*' waits in the middle of the
             // expression. Moving on without an operand drops it, and the starting bytes come
             // back.
             e.Operator('*', f);
             e.Move(+1, f);
         },
         expr(0, {var(':', a), var('+', b)})},
    };
    for (const Case& c : cases) {
        fields = {};
        MacExprEdit& e = Edit(c.start);
        c.steps(e, fields, a, b);
        EXPECT_EQ(hex(Got()), hex(c.want)) << c.what;
        EXPECT_EQ(fields.text, c.left.text) << c.what;
        EXPECT_EQ(fields.number, c.left.number) << c.what;
    }
}

// Follows the counts through putting in, replacing and removing. A is used twice, as an operand
// and as the result, so each use has to be counted and released by itself.
TEST_F(Tokens, VariableTokensAndTheResultHoldOneReferenceEach) {
    MacExprEdit& e = Edit(empty());
    const uint16_t today = w.sysvar("CVNMACRO", 900);
    ASSERT_EQ(e.Variable(MacHolderOfSysVar(today)), MacStep::kDone);
    ASSERT_EQ(doc.sysvars.size(), 1u);
    EXPECT_EQ(doc.sysvars[0].count, 1);
    fields.text = "";
    e.Operator('+', fields);
    e.Variable(static_cast<MacHolder>(a));
    EXPECT_EQ(Count(a), 1);
    ASSERT_TRUE(e.SetResult(static_cast<MacHolder>(b)));
    ASSERT_TRUE(e.SetResult(static_cast<MacHolder>(a)));   // B's reference goes back
    EXPECT_EQ(Count(a), 2);
    EXPECT_EQ(Count(b), 0);
    // The system variable is stored as -1, a negative id that leads to its entry in the document,
    // while the macro's own variables keep the ids MacVarAdd gave them.
    EXPECT_EQ(hex(Got()), hex(expr(a, {var(':', -1), var('+', a)})));
    MacRefill r;
    e.Remove(fields, &r);   // A
    e.Remove(fields, &r);   // the system variable
    EXPECT_EQ(e.Remove(fields, &r), MacStep::kRefused);
    EXPECT_EQ(Count(a), 1);   // the result stays
    // An entry for a system variable lasts only as long as something refers to it; with the last
    // token gone, the list is empty again.
    EXPECT_TRUE(doc.sysvars.empty());
    EXPECT_FALSE(e.SetResult(MacHolderOfSysVar(999)));
}

// 248 bytes of STRING and a pending '+' make 250: a NUMBER token (14 bytes)
// does not fit. What was typed stays in its field.
TEST_F(Tokens, ATokenPastTheLimitIsRefusedAndTheTypedNumberStays) {
    MacExprEdit& e = Edit(expr(0, {text(':', std::string(235, 's'))}));
    ASSERT_EQ(e.Size(), 248u);
    e.Operator('+', fields);
    ASSERT_EQ(e.Size(), 250u);
    fields.number = "7";
    EXPECT_EQ(e.Finish(fields), MacStep::kRefused);
    EXPECT_EQ(fields.number, "7");
    EXPECT_EQ(e.Size(), 250u);
    // The new operator would first have to commit the 7, which still does not fit, so the operator
    // is refused along with it.
    EXPECT_EQ(e.Operator('-', fields), MacStep::kRefused);
    EXPECT_EQ(e.Variable(static_cast<MacHolder>(a)), MacStep::kDone);   // 4 bytes still go
    // The size grows by only 2, because the variable takes the place of the pending '+' that was
    // already counted: 250 becomes 252.
    EXPECT_EQ(e.Size(), 252u);
    EXPECT_EQ(Count(a), 1);
    fields.number.clear();
    e.Operator('+', fields);
    e.Operator('-', fields);   // 254 + 2: a pending operator is measured before it gives way
    EXPECT_EQ(e.Size(), 254u);
    // Refused at 254, although the variable before it added just 2 bytes net: the pending
    // operator's bytes are not credited in advance.
    EXPECT_EQ(e.Variable(static_cast<MacHolder>(b)), MacStep::kRefused);
    EXPECT_EQ(Count(b), 0);   // no reference kept for a refused token
}

}  // namespace
}  // namespace zmacro
