// Blocks of lines: what a copied block carries, pasting with merged tables
// and translated ids checked by bytes, labels around a paste, a paste into
// a full macro, deleting a block and the text listing.
#include <gtest/gtest.h>

#include <string>

#include "macro/edit/logic/block.h"
#include "macro/edit/logic/lineedit.h"
#include "macro/edit/tests/docview.h"

namespace zmacro {
namespace {

using namespace mtest;

// Exercises the block functions on documents in memory, without any window. A test typically fills
// source, copies a half-open range of its lines into store, pastes store into target at
// current_line, and then compares reference counts, label lines or the whole View text. The three
// documents share one World, which supplies their environment, the module and system variable ids,
// and the list of messages shown. Line bodies hold table ids, so each variable, module or label
// must be added before the line that names it.
class Blocks : public ::testing::Test {
protected:
    void Comments(MacroDocument& d, int n) {
        // The ASSERT leaves this helper alone on failure; the calling test runs on. The body is
        // one character and its closing zero.
        for (int i = 0; i < n; ++i) ASSERT_GE(add_line(d, line('!', {'c', 0})), 0);
    }
    int LabelLine(const MacroDocument& d, const std::string& name) {
        MacDescriptor x;
        // For a label, type_or_line holds its line. -99 stands for a missing label, since it can't
        // be mistaken for a line number.
        return MacLabelDescriptor(d, MacLabelFindByName(d, name), &x) ? x.type_or_line : -99;
    }
    // Must stay declared before the documents: members are initialised in order, and each document
    // takes w.env.
    World w;
    MacroDocument source{w.env}, store{w.env}, target{w.env};
};

TEST_F(Blocks, ACopyCarriesOnlyWhatItsLinesNameWithLabelsRelativeToTheBlock) {
    const int16_t unused = MacVarAdd(source, {mtype::kString, "Unused"});
    const int16_t v = MacVarAdd(source, {mtype::kNumber, "V"});
    const int16_t distant = MacLabelAdd(source, {20, "Far"});
    MacLabelAdd(source, {6, "Inside"});   // placed in the block, named by none of its lines
    // Never named by a system variable, this module reference gets its single count in the store
    // from the call in call7.
    const int16_t stray = MacRefAddModule(source, w.module("STRAY"), 0);
    ASSERT_TRUE(unused && stray);
    Comments(source, 5);
    const Bytes call7 = line('@', expr(v, {call(':', 2, stray, {})}));
    ASSERT_GE(add_line(source, line(' ')), 0);
    ASSERT_GE(add_line(source, line('>', branch('>', '!', distant))), 0);
    ASSERT_GE(add_line(source, call7), 0);
    Comments(source, 17);

    // The end is exclusive: 5 to 8 takes the blank line, the Goto and the call. Unused and Inside
    // stay behind, while V keeps its source id 2 in the store, because ids are translated at the
    // paste and not at the copy.
    ASSERT_TRUE(MacBlockCopy(source, 5, 8, store));
    EXPECT_EQ(store.line_count(), 3u);
    EXPECT_EQ(View(store),
              "module 1 x1 #" + std::to_string(w.module("STRAY")) + "\n"
              "var " + std::to_string(v) + " x1 V:-2\n"
              "label " + std::to_string(distant) + " x1 Far@3\n"   // 20 - 5 = 15, held to the block's 3 lines
              "line 20 00 00 00 \n"
              "line 3E 00 04 00 3E 21 01 00 \n"
              "line " + hex(call7) + "\n");
}

TEST_F(Blocks, APasteMergesTheTablesAndTranslatesEveryIdByBytes) {
    // The source's ids: variable A 1, B 2; STRAY module reference 1; system
    // variable [Today] -1; label Loop 1.
    const int16_t a = MacVarAdd(source, {mtype::kNumber, "A"}), b = MacVarAdd(source, {mtype::kNumber, "B"});
    const int16_t stray = MacRefAddModule(source, w.module("STRAY"), 0);
    const int16_t today = MacRefAddSysVar(source, w.sysvar("CVNMACRO", 900), 0);
    const int16_t loop = MacLabelAdd(source, {1, "Loop"});
    // A is named here as the result, in the next line as an argument and in the Gosub's condition,
    // which makes the x3 expected after the paste. B is named twice here and once as the next
    // result; with the target's own line that gives x4.
    ASSERT_GE(add_line(source, line('@', expr(a, {var(':', b), var('+', b), var('-', today)}))), 0);
    ASSERT_GE(add_line(source, line('@', expr(b, {call(':', 1, stray, {expr(0, {var(':', a)}), empty()})}))), 0);
    ASSERT_GE(add_line(source, line('>', branch('<', '?', loop, condition(0, '=', expr(0, {var(':', a)}), empty())))), 0);
    ASSERT_TRUE(MacBlockCopy(source, 0, 3, store));

    // The target already has B (as its 2nd variable), a module reference to
    // CVNMACRO (id 1), a system variable [Now] (-1) and two lines.
    MacVarAdd(target, {mtype::kString, "X"});
    const int16_t tb = MacVarAdd(target, {mtype::kNumber, "B"});
    const int16_t own = MacRefAddModule(target, w.module("CVNMACRO"), 0);
    const int16_t now = MacRefAddSysVar(target, w.sysvar("CVNMACRO", 901), 0);
    ASSERT_GE(add_line(target, line('@', expr(0, {call(':', 9001, own, {})}))), 0);
    ASSERT_GE(add_line(target, line('@', expr(tb, {var(':', now)}))), 0);
    // The paste goes in before this line, so the target's second line ends up below the three new
    // ones, and current_line stays on the first pasted line.
    target.current_line = 1;
    ASSERT_TRUE(MacBlockPaste(target, store));

    // A is new (3), B is the target's 2, STRAY gets module reference 2,
    // [Today] -2, Loop 1 at 1 + 1.
    const std::string n = "\n";
    // Comparing the whole View also catches side effects, such as X losing its entry or its zero
    // count. Each system variable holds a count on its module too, so CVNMACRO gets x3 from one
    // call and two system variables.
    EXPECT_EQ(View(target),
              "module 1 x3 #" + std::to_string(w.module("CVNMACRO")) + n +   // the call, [Now], [Today]
              "module 2 x1 #" + std::to_string(w.module("STRAY")) + n +
              "sysvar -1 x1 #" + std::to_string(w.sysvar("CVNMACRO", 901)) + n +
              "sysvar -2 x1 #" + std::to_string(w.sysvar("CVNMACRO", 900)) + n +
              "var 1 x0 X:-1" + n + "var 2 x4 B:-2" + n + "var 3 x3 A:-2" + n +
              "label 1 x1 Loop@2" + n +
              "line " + hex(line('@', expr(0, {call(':', 9001, own, {})}))) + n +
              "line " + hex(line('@', expr(3, {var(':', 2), var('+', 2), var('-', -2)}))) + n +
              "line " + hex(line('@', expr(2, {call(':', 1, 2, {expr(0, {var(':', 3)}), empty()})}))) + n +
              "line " + hex(line('>', branch('<', '?', 1, condition(0, '=', expr(0, {var(':', 3)}), empty())))) + n +
              "line " + hex(line('@', expr(tb, {var(':', now)}))) + n);
    EXPECT_EQ(target.current_line, 1);
    EXPECT_TRUE(target.modified);
}

TEST_F(Blocks, LabelsAroundAPaste) {
    // Lines 1 .. 3 make the block: a Goto to New (placed on the block's
    // line 1) and one to Old.
    Comments(source, 1);
    const int16_t fresh = MacLabelAdd(source, {2, "New"}), old = MacLabelAdd(source, {3, "Old"});
    ASSERT_GE(add_line(source, line('>', branch('>', '!', fresh))), 0);
    ASSERT_GE(add_line(source, line('>', branch('>', '!', old))), 0);
    Comments(source, 1);
    ASSERT_TRUE(MacBlockCopy(source, 1, 4, store));
    ASSERT_EQ(store.labels.size(), 2u);
    Comments(target, 14);
    MacLabelAdd(target, {12, "Below"});
    MacLabelAdd(target, {4, "Old"});   // the target's own Old keeps its place
    target.current_line = 10;
    ASSERT_TRUE(MacBlockPaste(target, store));
    EXPECT_EQ(LabelLine(target, "Below"), 15);
    EXPECT_EQ(LabelLine(target, "New"), 11);
    EXPECT_EQ(LabelLine(target, "Old"), 4);
    EXPECT_EQ(target.labels.size(), 3u);
}

TEST_F(Blocks, AVariableNamedTwiceGainsTwo) {
    const int16_t v = MacVarAdd(source, {mtype::kNumber, "V"});
    ASSERT_GE(add_line(source, line('@', expr(v, {var(':', v)}))), 0);
    ASSERT_TRUE(MacBlockCopy(source, 0, 1, store));
    const int16_t tv = MacVarAdd(target, {mtype::kNumber, "V"});
    // Raises the count without any line naming V, so the paste must add to an existing count: 5 +
    // 2 = 7, once for the result and once for the operand.
    MacVarAddRef(target, static_cast<MacHolder>(tv), 5);
    ASSERT_TRUE(MacBlockPaste(target, store));
    EXPECT_EQ(MacVarEntry(target, tv)->count, 7);
}

TEST_F(Blocks, APasteIntoAFullMacroChangesNothing) {
    const int16_t v = MacVarAdd(source, {mtype::kNumber, "Fresh"});
    ASSERT_GE(add_line(source, line('@', expr(v, {number(':', 1)}))), 0);
    ASSERT_GE(add_line(source, line('*')), 0);
    // The block needs two lines, some code bytes and one new variable, so each case below can run
    // out of a different one of these.
    ASSERT_TRUE(MacBlockCopy(source, 0, 2, store));

    struct Case {
        const char* what;
        std::function<void(MacroDocument&)> fill;
    };
    const Case cases[] = {
        {"the line limit", [](MacroDocument& d) {
             while (d.line_count() < kMacMaxLines - 1) MacDocInsertLine(d, static_cast<int>(d.line_count()), ' ', 0, nullptr);
         }},
        {"the code bytes", [](MacroDocument& d) {
             // Each text line takes 204 bytes, a 4-byte line header and 200 of text. Blank lines
             // of 4 bytes then close the gap until 20 to 23 bytes remain below kMacMaxCode.
             const Bytes text(200, 'x');
             auto end = [&] { return static_cast<int>(d.line_count()); };
             while (d.code.size() + 204 <= kMacMaxCode - 20) MacDocInsertLine(d, end(), '!', text.size(), text.data());
             while (d.code.size() + 4 <= kMacMaxCode - 20) MacDocInsertLine(d, end(), ' ', 0, nullptr);
         }},
        {"the variable table", [](MacroDocument& d) {
             // Filled directly: adding them one by one looks for a free id each time.
             for (size_t i = 0; i < kMacMaxVariables; ++i) {
                 MacVariable v;
                 v.id = static_cast<int16_t>(i + 1);
                 v.type = mtype::kString;
                 // None of these names is Fresh, so the paste can't reuse an entry and needs one
                 // more than the table holds.
                 v.name = "v" + std::to_string(i);
                 d.variables.push_back(v);
             }
         }},
    };
    for (const Case& c : cases) {
        MacroDocument full(w.env);
        c.fill(full);
        MacLabelAdd(full, {0, "Kept"});
        full.current_line = 0;
        // Taken after the label is added, so it covers the tables, the label's line and every code
        // line. A paste that fails halfway has to restore them all.
        const std::string before = View(full);
        const size_t shown = w.shown.size();
        EXPECT_EQ(MacBlockPaste(full, store), 0) << c.what;
        EXPECT_EQ(View(full), before) << c.what;
        EXPECT_FALSE(full.modified) << c.what;
        // Exactly one message is expected for a refused paste, whichever limit was hit.
        EXPECT_EQ(w.shown.size(), shown + 1) << c.what;
    }
}

TEST_F(Blocks, DeletingABlockReleasesItsReferencesAndMovesTheLabelsBelow) {
    Comments(source, 2);
    const int16_t v = MacVarAdd(source, {mtype::kNumber, "V"});
    ASSERT_GE(add_line(source, line('@', expr(v, {var(':', v)}))), 0);
    Comments(source, 2);
    MacLabelAdd(source, {4, "Low"});
    MacLabelAdd(source, {1, "At"});
    source.block_selected = true;
    source.anchor_line = 3;
    source.current_line = 1;
    int lo = 0, hi = 0;
    ASSERT_TRUE(MacBlockRange(source, &lo, &hi));
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(MacBlockDeleteLines(source, lo, hi), 1);
    EXPECT_EQ(source.line_count(), 3u);
    EXPECT_EQ(MacVarEntry(source, v)->count, 0);
    // Two lines are gone, so Low moves from 4 to 2, while At on the block's first line keeps its
    // number.
    EXPECT_EQ(LabelLine(source, "Low"), 2);
    EXPECT_EQ(LabelLine(source, "At"), 1);
    EXPECT_FALSE(source.block_selected);
    EXPECT_EQ(source.current_line, 1);
    // The current line alone, and nothing on the position after the last.
    source.current_line = 3;
    // With three lines left, position 3 is the place after the last line and gives no range. The
    // old anchor no longer counts, as block_selected was cleared by the delete.
    EXPECT_FALSE(MacBlockRange(source, &lo, &hi));
    source.current_line = 2;
    EXPECT_TRUE(MacBlockRange(source, &lo, &hi) && lo == 2 && hi == 3);
}

TEST_F(Blocks, TheListingIsNumberedWithTheLabelColumnAndCrLf) {
    const int16_t a = MacVarAdd(source, {mtype::kNumber, "A"}), b = MacVarAdd(source, {mtype::kNumber, "B"});
    ASSERT_GE(add_line(source, line('@', expr(a, {var(':', b), number('/', 2)}))), 0);
    ASSERT_GE(add_line(source, line('!', {'h', 'i', 0})), 0);
    ASSERT_GE(add_line(source, line('.')), 0);
    MacLabelAdd(source, {0, "Start"});
    HMEMBUF buf = CREATEMEMBUF();
    // Line numbers in the listing start at 1, though the range is counted from 0. The label column
    // keeps its tab when empty, so the statement text stays in the third column.
    ASSERT_TRUE(MacBlockListing(source, 0, 3, buf));
    EXPECT_EQ(std::string(MEMBUFTEXT(buf)),
              "0001:\t{Start}\tA := B / 2\r\n"
              "0002:\t\t* hi\r\n"
              "0003:\t\tEnd\r\n");
    DESTROYMEMBUF(buf);
}

}  // namespace
}  // namespace zmacro
