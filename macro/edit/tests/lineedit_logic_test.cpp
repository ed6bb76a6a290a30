// Line editing and labels on a document: labels that move with their lines,
// the label rules, amends of function lines whose function changed, and an
// amend whose rebuilt line the full store refuses.
#include <gtest/gtest.h>

#include <string>

#include "macro/edit/logic/lineedit.h"
#include "macro/edit/tests/docview.h"

namespace zmacro {
namespace {

using namespace mtest;

class LineEdit : public ::testing::Test {
protected:
    void Comments(int n) {
        for (int i = 0; i < n; ++i) ASSERT_GE(add_line(doc, line('!', {'c', static_cast<uint8_t>('0' + i % 10), 0})), 0);
    }
    MacWorkLine Built(uint16_t code, const Bytes& body = {}) {
        MacWorkLine w;
        const Bytes l = line(code, body);
        std::copy(l.begin(), l.end(), w.bytes);
        return w;
    }
    int LabelLine(int16_t id) {
        MacDescriptor d;
        return MacLabelDescriptor(doc, id, &d) ? d.type_or_line : -99;
    }
    World w;
    MacroDocument doc{w.env};
};

TEST_F(LineEdit, AnInsertMovesTheLabelsAtAndBelowItAndKeepsTheCursorOnItsLine) {
    Comments(8);
    const int16_t five = MacLabelPlaceAt(doc, 5, "Five"), four = MacLabelPlaceAt(doc, 4, "Four");
    doc.modified = false;
    doc.current_line = 5;
    ASSERT_TRUE(MacEditPutLine(doc, 5, Built('*')));
    EXPECT_EQ(LabelLine(five), 6);
    EXPECT_EQ(LabelLine(four), 4);
    EXPECT_EQ(doc.current_line, 6);
    EXPECT_EQ(MacDocLineCode(doc, 5), '*');
    EXPECT_TRUE(doc.modified);

    // At the position after the last line: appended, the cursor stays there.
    doc.current_line = 9;
    ASSERT_TRUE(MacEditPutLine(doc, 9, Built('.')));
    EXPECT_EQ(doc.line_count(), 10u);
    EXPECT_EQ(doc.current_line, 10);
    EXPECT_EQ(MacDocLineCode(doc, 9), '.');
}

TEST_F(LineEdit, TheLabelRulesAsATable) {
    Comments(3);
    const int16_t start = MacLabelPlaceAt(doc, 1, "Start");
    ASSERT_NE(start, 0);
    struct Case {
        int16_t id;
        std::string name;
        int refusal;
    };
    const Case cases[] = {
        {0, "", kTextLabelBlank}, {0, "Start", kTextLabelTaken}, {0, "start", 0},   // names are case-sensitive
        {start, "Start", 0},      {start, "", kTextLabelBlank},  {0, "Other", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MacLabelNameRefusal(doc, c.id, c.name), c.refusal) << c.id << " " << c.name;

    // A second label on the same line is allowed; the line's label is then
    // the most recently used one, which renaming and removing act on.
    const int16_t again = MacLabelPlaceAt(doc, 1, "Again");
    EXPECT_EQ(MacLabelAtLine(doc, 1, nullptr), again);
    doc.modified = false;
    ASSERT_TRUE(MacLabelRenameTo(doc, MacLabelAtLine(doc, 1, nullptr), "Renamed"));
    EXPECT_TRUE(doc.modified && doc.repaint_all);
    MacDescriptor d;
    ASSERT_TRUE(MacLabelDescriptor(doc, again, &d));
    EXPECT_EQ(d.name, "Renamed");

    // Removing a label that a Goto names is refused; once that line is
    // deleted (its reference released) it is allowed.
    ASSERT_EQ(add_line(doc, line('>', branch('>', '!', start))), 3);
    doc.modified = false;
    EXPECT_EQ(MacLabelRemoveId(doc, start), -1);
    EXPECT_FALSE(doc.modified);
    ASSERT_TRUE(MacEditDeleteLine(doc, 3));
    EXPECT_EQ(MacLabelRemoveId(doc, start), 1);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(MacLabelDescriptor(doc, start, nullptr), 0);
    EXPECT_EQ(MacLabelRemoveId(doc, start), 0);
    EXPECT_EQ(MacEditDeleteLine(doc, 3), 0);   // beyond the lines
}

TEST_F(LineEdit, LabelsMoveWithTheCurrentLineWithinZeroAndTheEnd) {
    Comments(2);
    const int16_t id = MacLabelPlaceAt(doc, 0, "L");
    struct Step {
        int step;
        int moved;   // 1 moved, 0 refused
        int line;    // the label's line and the current line afterwards
    };
    doc.current_line = 0;
    const Step steps[] = {{-1, 0, 0}, {+1, 1, 1}, {+1, 1, 2}, {+1, 0, 2}, {-1, 1, 1}};
    for (const Step& s : steps) {
        doc.modified = false;
        EXPECT_EQ(MacLabelStep(doc, id, s.step), s.moved) << s.step << " to " << s.line;
        EXPECT_EQ(LabelLine(id), s.line);
        EXPECT_EQ(doc.current_line, s.line);
        EXPECT_EQ(doc.modified, s.moved == 1);
    }
}

// A function line of STRAY's Three (3 parameters) saved with one argument,
// and one of Find (2 parameters) saved with three.
TEST_F(LineEdit, AmendingAFunctionLineFollowsThePresentParameterCount) {
    const int16_t v = MacVarAdd(doc, {mtype::kNumber, "V"});
    const int16_t module = MacRefAddModule(doc, w.module("STRAY"), 0);
    const Bytes withV = expr(0, {var(':', v)});
    ASSERT_EQ(add_line(doc, line('@', expr(0, {call(':', 3, module, {withV})}))), 0);
    ASSERT_EQ(add_line(doc, line('@', expr(0, {call(':', 1, module, {withV, empty(), withV})}))), 1);
    ASSERT_EQ(MacVarEntry(doc, v)->count, 3);
    ASSERT_EQ(doc.modules[0].count, 2);

    struct Case {
        int line;
        int params;
        Bytes rebuilt;
        int vCount;
    };
    const Case cases[] = {
        {0, 3, line('@', expr(0, {call(':', 3, module, {withV, empty(), empty()})})), 3},
        {1, 2, line('@', expr(0, {call(':', 1, module, {withV, empty()})})), 2},   // the third goes with its reference
    };
    for (const Case& c : cases) {
        const MacAmend r = MacEditAmend(doc, c.line, [&](MacWorkLine& work) {
            std::vector<MacExprBuffer> args;
            if (!MacCallArgBuffers(work, c.params, &args)) return false;
            std::vector<const uint8_t*> p;
            for (const MacExprBuffer& a : args) p.push_back(a.data());
            return MacRebuildCall(doc, work, 0, p.data(), c.params) == 1;
        });
        EXPECT_EQ(r, MacAmend::kDone);
        const uint8_t* got = MacDocLockLine(doc, c.line);
        EXPECT_EQ(hex(Bytes(got, got + 4 + codec::get_u16(got, 2))), hex(c.rebuilt)) << c.line;
        EXPECT_EQ(MacVarEntry(doc, v)->count, c.vCount) << c.line;
    }
    EXPECT_EQ(doc.modules[0].count, 2);   // the function and its module stay
    EXPECT_EQ(doc.line_count(), 2u);
    EXPECT_EQ(MacEditAmend(doc, 2, [](MacWorkLine&) { return true; }), MacAmend::kNothing);
}

TEST_F(LineEdit, ACancelledAmendLeavesBytesAndCountsAsTheyWere) {
    const int16_t v = MacVarAdd(doc, {mtype::kNumber, "V"});
    const uint16_t today = w.sysvar("CVNMACRO", 900);
    ASSERT_EQ(add_line(doc, line('@', expr(v, {var(':', MacRefAddSysVar(doc, today, 0))}))), 0);
    const std::string before = View(doc);
    // The edit drops the only reference to the system variable, then gives up.
    const MacAmend r = MacEditAmend(doc, 0, [&](MacWorkLine& work) {
        MacCodeLineReleaseRefs(doc, work.bytes);
        MacCodeLineAddRefs(doc, work.bytes);
        return false;
    });
    EXPECT_EQ(r, MacAmend::kCancelled);
    EXPECT_EQ(View(doc), before);
}

// The code store is within 7 bytes of its limit: the rebuilt line cannot go
// in before the old one comes out.
TEST_F(LineEdit, AnAmendTheStoreRefusesKeepsTheOldLineWithItsCounts) {
    const int16_t v = MacVarAdd(doc, {mtype::kNumber, "V"});
    const int16_t x = MacVarAdd(doc, {mtype::kNumber, "X"});
    const uint16_t today = w.sysvar("CVNMACRO", 900);
    ASSERT_EQ(add_line(doc, line('@', expr(v, {var(':', MacRefAddSysVar(doc, today, 0))}))), 0);
    const Bytes filler = line('!', cat({Bytes(255, 'f'), Bytes{0}}));
    while (doc.code.size() + filler.size() <= kMacMaxCode - 8) ASSERT_GE(add_line(doc, filler), 0);
    while (doc.code.size() + 4 <= kMacMaxCode - 8) ASSERT_GE(add_line(doc, line(' ')), 0);
    const std::string before = View(doc);
    const size_t shown = w.shown.size();
    // The edit swaps the system variable for X, which makes the line 0 bytes
    // longer but the store still needs room for both copies.
    const MacAmend r = MacEditAmend(doc, 0, [&](MacWorkLine& work) {
        MacCodeLineReleaseRefs(doc, work.bytes);
        const Bytes rebuilt = line('@', expr(v, {var(':', x)}));
        std::copy(rebuilt.begin(), rebuilt.end(), work.bytes);
        MacCodeLineAddRefs(doc, work.bytes);
        return true;
    });
    EXPECT_EQ(r, MacAmend::kRefused);
    EXPECT_EQ(View(doc), before);   // the system variable's entry is there with its id
    ASSERT_EQ(w.shown.size(), shown + 1);
    EXPECT_EQ(w.shown.back(), w.env.text(kTextCannotInsert));
}

}  // namespace
}  // namespace zmacro
