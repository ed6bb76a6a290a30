// The branch dialog's rules: what each condition kind enables and shows,
// where a disabled action passes its selection, and loading and storing
// the branch body with the references the dropped parts held.
#include <gtest/gtest.h>

#include "macro/edit/logic/branchform.h"
#include "macro/edit/tests/docview.h"

namespace zmacro {
namespace {

using namespace mtest;

// Checks the rules of the branch dialog and the way a branch body passes through MacBranchForm.
// The first test covers the pure rules by kind and action. The Branches fixture then loads a body
// with its references counted, lets a test change the form, stores it and compares both the bytes
// and the counts left in the document.
TEST(BranchForm, TheEnablingRulesAsATable) {
    struct Case {
        uint8_t kind;
        MacBranchControls want;
    };
    //                            sides  cond   count  shown  goto   gosub  begin
    const Case cases[] = {
        {mcode::kIf, {true, true, false, false, true, true, true}},
        {mcode::kElseIf, {true, true, false, false, true, true, true}},
        {mcode::kWhile, {true, true, false, false, false, true, true}},
        {mcode::kRepeat, {false, false, true, true, false, true, true}},
        {mcode::kNoCondition, {false, false, false, false, true, true, false}},
        {0, {false, false, false, false, true, true, false}},   // On: no kind selected
    };
    for (const Case& c : cases) EXPECT_EQ(MacBranchRules(c.kind), c.want) << c.kind;

    struct Pass {
        uint8_t kind, action, after;
    };
    // Goto is disabled for While and Repeat, and Begin without a condition. Gosub is enabled in
    // every row above, so it can take over from either; an action that is still enabled passes
    // unchanged.
    const Pass passes[] = {
        {mcode::kWhile, mcode::kGoto, mcode::kGosub},      {mcode::kRepeat, mcode::kGoto, mcode::kGosub},
        {mcode::kNoCondition, mcode::kBegin, mcode::kGosub}, {mcode::kIf, mcode::kBegin, mcode::kBegin},
        {mcode::kWhile, mcode::kGosub, mcode::kGosub},     {mcode::kNoCondition, mcode::kGoto, mcode::kGoto},
    };
    for (const Pass& p : passes) EXPECT_EQ(MacBranchPassAction(p.kind, p.action), p.after) << p.kind << p.action;
    EXPECT_TRUE(MacBranchLabelOn(mcode::kGoto) && MacBranchLabelOn(mcode::kGosub));
    EXPECT_FALSE(MacBranchLabelOn(mcode::kBegin));
}

class Branches : public ::testing::Test {
protected:
    void SetUp() override {
        a = MacVarAdd(doc, {mtype::kNumber, "A"});
        b = MacVarAdd(doc, {mtype::kNumber, "B"});
        l = MacLabelAdd(doc, {0, "L"});
    }
    // Adds the body's references as its line would hold them, loads it.
    void Load(const Bytes& body) {
        stored = body;
        // The spare zero bytes give Store room for a body longer than the loaded one; the end
        // pointers below still mark the real body.
        stored.resize(600, 0);
        MacCodeBranchAddRefs(doc, stored.data(), stored.data() + body.size());
        ASSERT_TRUE(MacBranchLoad(stored.data(), stored.data() + body.size(), &form));
    }
    Bytes Store() {
        // Writes over the loaded body in the same buffer and cuts the result to the n bytes
        // written, so the padding never reaches a comparison.
        const uint16_t n = MacBranchStore(doc, form, stored.data(), stored.size());
        return Bytes(stored.begin(), stored.begin() + n);
    }
    int Count(int16_t id) { return MacVarEntry(doc, id)->count; }
    // Index 0 is L, the one label SetUp adds.
    int LabelCount() { return doc.labels[0].count; }

    World w;
    MacroDocument doc{w.env};
    int16_t a = 0, b = 0, l = 0;
    Bytes stored;
    MacBranchForm form;
};

TEST_F(Branches, SwitchingFromIfToRepeatDropsTheConditionAndItsReferences) {
    Load(branch('>', '?', l, condition(0, '>', expr(0, {var(':', a)}), expr(0, {number(':', 10)}))));
    EXPECT_EQ(form.kind, mcode::kIf);
    EXPECT_EQ(form.comparison, '>');
    EXPECT_EQ(Count(a), 1);
    form.kind = mcode::kRepeat;
    form.action = mcode::kGosub;
    const Bytes count = expr(0, {var(':', b)});
    std::copy(count.begin(), count.end(), form.count);
    // Storing doesn't count the new expression itself: B is counted here once and must still be 1
    // afterwards, while A falls from 1 to 0 with the dropped condition.
    MacVarAddRef(doc, static_cast<MacHolder>(b), 1);   // as the expression dialog adds it
    EXPECT_EQ(hex(Store()), hex(branch('<', '#', l, count)));
    EXPECT_EQ(Count(a), 0);
    EXPECT_EQ(Count(b), 1);
    EXPECT_EQ(LabelCount(), 1);
}

TEST_F(Branches, BeginReleasesTheLabelAndNoConditionDropsAllThreeBuffers) {
    Load(branch('>', '*', l, condition(0, '=', expr(0, {var(':', a)}), empty())));
    form.action = mcode::kBegin;
    // Begin has no target, so the label id is written as 0 and L loses its count; the While
    // condition and its reference to A stay.
    EXPECT_EQ(hex(Store()), hex(branch('!', '*', 0, condition(0, '=', expr(0, {var(':', a)}), empty()))));
    EXPECT_EQ(LabelCount(), 0);
    EXPECT_EQ(Count(a), 1);

    // A second load into the same document brings A to 2 and B to 1. Dropping the condition takes
    // one from each, leaving 1 and 0.
    Load(branch('>', '?', 0, condition(0, '!', expr(0, {var(':', a)}), expr(0, {var(':', b)}))));
    form.kind = mcode::kNoCondition;
    EXPECT_EQ(hex(Store()), hex(branch('>', '!', 0)));   // a Goto without a label keeps label 0
    EXPECT_EQ(Count(a), 1);   // the first branch's reference only
    EXPECT_EQ(Count(b), 0);
}

TEST_F(Branches, AnOnBranchLoadsWithNoKindAndIsStoredWithoutCondition) {
    Load(branch('<', ':', l, expr(0, {var(':', a)})));
    // Kind 0 follows the same rules as no condition, so storing turns ':' into '!' and releases A,
    // but keeps the Gosub and its label.
    EXPECT_EQ(form.kind, 0);
    EXPECT_EQ(MacBranchRules(form.kind), MacBranchRules(mcode::kNoCondition));
    EXPECT_EQ(hex(Store()), hex(branch('<', '!', l)));
    EXPECT_EQ(Count(a), 0);
    EXPECT_EQ(LabelCount(), 1);
}

TEST_F(Branches, AComparisonWithoutItsRadioIsStoredBackAsItWas) {
    Load(branch('<', '?', l, condition(0, '+', expr(0, {var(':', a)}), empty())));
    // The form keeps the comparison byte as loaded, so an unchanged branch survives the round trip
    // even though no radio button can show '+'.
    EXPECT_EQ(form.comparison, '+');
    EXPECT_EQ(hex(Store()), hex(branch('<', '?', l, condition(0, '+', expr(0, {var(':', a)}), empty()))));
    EXPECT_EQ(Count(a), 1);
}

}  // namespace
}  // namespace zmacro
