// The reference tables: ids, counts, dependent references, removal, label
// moves and the merge with its translation tables.
#include <gtest/gtest.h>

#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"

using namespace mtest;

namespace {

std::vector<int16_t> module_ids(const MacroDocument& d) {
    std::vector<int16_t> ids;
    for (auto& e : d.modules) ids.push_back(e.id);
    return ids;
}

}  // namespace

TEST(RefTables, ModuleIdsAreReusedAndTheLastEntryFillsTheGap) {
    // A catalogue of three modules: CVNMACRO, STRAY and a copy of STRAY
    // under another library.
    World w;
    MacroDocument doc(w.env);
    uint16_t own = w.module("CVNMACRO"), stray = w.module("STRAY");
    ASSERT_EQ(1, MacRefAddModule(doc, own, 1));
    ASSERT_EQ(2, MacRefAddModule(doc, stray, 1));
    EXPECT_EQ(2, MacRefAddModule(doc, stray, 2));   // the same entry, count 3
    EXPECT_EQ(0, MacRefAddModule(doc, 99, 1));      // not in the catalogue
    EXPECT_EQ(-1, MacRefReleaseModule(doc, 7));
    EXPECT_EQ(1, MacRefReleaseModule(doc, 1));      // count 1 -> removed
    EXPECT_EQ((std::vector<int16_t>{2}), module_ids(doc));
    EXPECT_EQ(0, MacRefModuleId(doc, own));
    EXPECT_EQ(1, MacRefAddModule(doc, own, 1));     // smallest free id again
    EXPECT_EQ(stray, MacRefModuleOfId(doc, 2));
    EXPECT_EQ(0, MacRefModuleIndexOf(doc, stray));
    EXPECT_EQ(1, MacRefModuleIndex(doc, 1));
}

TEST(RefTables, RemovingTheMiddleModuleMovesTheLastIntoItsPlace) {
    MacroCatalogue cat;
    for (int i = 0; i < 3; ++i)
        cat.add_library("s", nullptr, std::make_unique<ZmiProcLibrary>(StrayEntryPoints()));
    MacroEnv env;
    env.catalogue = &cat;
    MacroDocument doc(env);
    for (uint16_t m = 1; m <= 3; ++m) ASSERT_EQ(m, MacRefAddModule(doc, m, 1));
    MacRefReleaseModule(doc, 2);
    EXPECT_EQ((std::vector<int16_t>{1, 3}), module_ids(doc));
    EXPECT_EQ(2, MacRefAddModule(doc, 2, 1));
}

TEST(RefTables, DependentReferencesComeAndGoWithTheirEntries) {
    World w;
    MacroDocument doc(w.env);
    const MacroTypeCode card = w.type("STRAYCARD");
    ASSERT_GT(card, 0);
    const uint16_t stray = w.module("STRAY");

    // Built-in types need no entry.
    EXPECT_EQ(-3, MacRefAddObject(doc, -3, 1));
    EXPECT_EQ(1, MacRefReleaseObject(doc, -3));
    EXPECT_TRUE(doc.objects.empty());

    // A variable of an object type references the type, the type its module.
    int16_t v = MacVarAdd(doc, {card, "Card"});
    ASSERT_EQ(1, v);
    ASSERT_EQ(1u, doc.objects.size());
    EXPECT_EQ(1, doc.objects[0].count);
    ASSERT_EQ(1u, doc.modules.size());
    EXPECT_EQ(stray, doc.modules[0].module);
    EXPECT_EQ(1, doc.modules[0].count);

    // The system variable [Card] of STRAY: its type and its module.
    int16_t s1 = MacRefAddSysVar(doc, w.sysvar("STRAY", 101), 1);
    int16_t s2 = MacRefAddSysVar(doc, w.sysvar("STRAY", 100), 1);
    EXPECT_EQ(-1, s1);
    EXPECT_EQ(-2, s2);
    EXPECT_EQ(2, doc.objects[0].count);
    EXPECT_EQ(3, doc.modules[0].count);
    MacDescriptor d = MacRefSysVarDescriptor(doc, w.sysvar("STRAY", 101));
    EXPECT_EQ("[Card]", d.name);
    EXPECT_EQ(card, d.type_or_line);
    EXPECT_EQ(MacHolderOfSysVar(w.sysvar("STRAY", 100)), MacRefSysVarHolder(doc, -2));

    // Removing -1 shifts -2 down; the next new entry takes -1 again.
    EXPECT_EQ(1, MacRefReleaseSysVar(doc, -1));
    EXPECT_EQ(0, MacRefReleaseSysVar(doc, -1));
    ASSERT_EQ(1u, doc.sysvars.size());
    EXPECT_EQ(-2, doc.sysvars[0].id);
    EXPECT_EQ(1, doc.objects[0].count);
    EXPECT_EQ(-1, MacRefAddSysVar(doc, w.sysvar("CVNMACRO", 900), 1));

    // A variable whose count falls to 0 stays; deleting it releases its
    // type, which removes the type's entry and its module reference.
    MacVarAddRef(doc, static_cast<MacHolder>(v), 1);
    EXPECT_EQ(1, MacVarRelease(doc, v));
    EXPECT_EQ(1u, doc.variables.size());
    EXPECT_FALSE(MacVarIsReferenced(doc, v));
    MacRefReleaseSysVar(doc, -2);
    EXPECT_EQ(1, MacVarDelete(doc, v));
    EXPECT_TRUE(doc.objects.empty());
    EXPECT_EQ(0, MacRefModuleId(doc, stray));
    EXPECT_EQ(1u, doc.modules.size());   // CVNMACRO for [Today]

    // Changing a variable's type moves its reference.
    int16_t t = MacVarAdd(doc, {mtype::kString, "T"});
    ASSERT_EQ(1, MacVarAmend(doc, t, {card, "T"}));
    EXPECT_EQ(1u, doc.objects.size());
    ASSERT_EQ(1, MacVarAmend(doc, t, {mtype::kNumber, "T2"}));
    EXPECT_TRUE(doc.objects.empty());
    EXPECT_EQ("T2", doc.variables[0].name);
    EXPECT_EQ(0, MacVarAdd(doc, {mtype::kString, std::string(32, 'x')}));
}

TEST(RefTables, VariablesAndLabelsByNameAreCaseSensitive) {
    World w;
    MacroDocument doc(w.env);
    int16_t loop = MacLabelAdd(doc, {3, "Loop"});
    int16_t lower = MacLabelAdd(doc, {3, "loop"});
    EXPECT_NE(loop, lower);
    EXPECT_EQ(lower, MacLabelFindByName(doc, "loop"));
    EXPECT_EQ(1, MacLabelNameTaken(doc, lower, "Loop"));
    EXPECT_EQ(0, MacLabelNameTaken(doc, loop, "Loop"));
    int16_t a = MacVarAdd(doc, {mtype::kNumber, "A"});
    EXPECT_EQ(a, MacVarFindByName(doc, "A"));
    EXPECT_EQ(0, MacVarFindByName(doc, "a"));

    // The label found last by its line wins among labels of one line.
    MacDescriptor d;
    EXPECT_EQ(lower, MacLabelAtLine(doc, 3, &d));    // the cache: added last
    EXPECT_EQ(1, MacLabelDelete(doc, lower));
    EXPECT_EQ(0, doc.label_cache);
    EXPECT_EQ(loop, MacLabelAtLine(doc, 3, &d));
    EXPECT_EQ("Loop", d.name);
    EXPECT_EQ(0, MacLabelAtLine(doc, 4, &d));
}

TEST(RefTables, LabelMoves) {
    World w;
    MacroDocument doc(w.env);
    for (int i = 0; i < 5; ++i) MacDocInsertLine(doc, i, mcode::kBlank, 0, nullptr);
    struct Case {
        const char* what;
        void (*move)(MacroDocument&);
        std::vector<int16_t> lines;   // of labels at 0, 2, 4, 5
    } cases[] = {
        {"insert at 2", [](MacroDocument& d) { MacLabelsLineInserted(d, 2); }, {0, 3, 5, 6}},
        {"delete 2", [](MacroDocument& d) { MacLabelsLineDeleted(d, 2); }, {0, 2, 3, 4}},
        {"shift -3 from 2", [](MacroDocument& d) { MacLabelsShift(d, 2, -3); }, {0, 0, 1, 2}},
        {"shift +3 from 4", [](MacroDocument& d) { MacLabelsShift(d, 4, 3); }, {0, 2, 5, 5}},
    };
    for (const Case& c : cases) {
        doc.labels.clear();
        for (int16_t l : {0, 2, 4, 5}) MacLabelAdd(doc, {l, "L" + std::to_string(l)});
        c.move(doc);
        std::vector<int16_t> got;
        for (auto& l : doc.labels) got.push_back(l.line);
        EXPECT_EQ(c.lines, got) << c.what;
    }
}

TEST(RefTables, MergeTranslatesIdsAndAddsCounts) {
    World w;
    MacroDocument src(w.env), dst(w.env);
    const uint16_t stray = w.module("STRAY");
    // Source: module STRAY, variables A and B, [Cards], labels Here and Top.
    MacRefAddModule(src, w.module("CVNMACRO"), 1);
    int16_t sm = MacRefAddModule(src, stray, 2);
    int16_t a = MacVarAdd(src, {mtype::kNumber, "A"});
    int16_t b = MacVarAdd(src, {w.type("STRAYCARD"), "B"});
    MacVarAddRef(src, static_cast<MacHolder>(a), 2);
    int16_t cards = MacRefAddSysVar(src, w.sysvar("STRAY", 100), 1);
    int16_t here = MacLabelAdd(src, {1, "Here"});
    int16_t top = MacLabelAdd(src, {0, "Top"});
    MacLabelAddRef(src, here, 1);

    // Destination: B already there as the second variable, Top at line 7.
    MacVarAdd(dst, {mtype::kString, "Other"});
    int16_t db = MacVarAdd(dst, {w.type("STRAYCARD"), "B"});
    int16_t dtop = MacLabelAdd(dst, {7, "Top"});
    dst.current_line = 10;

    MacroMergeTables t = MacRefMergeCreate(MacDocGetCounts(src));
    ASSERT_EQ(1, MacRefMerge(dst, src, t));
    EXPECT_EQ(MacRefModuleId(dst, stray), MacRefTranslateModule(t, sm));
    EXPECT_EQ(MacVarFindByName(dst, "A"), MacRefTranslateVariable(t, a));
    EXPECT_EQ(db, MacRefTranslateVariable(t, b));
    EXPECT_EQ(dst.sysvars[0].id, MacRefTranslateVariable(t, cards));
    EXPECT_EQ(dtop, MacRefTranslateLabel(t, top));
    EXPECT_EQ(0, MacRefTranslateLabel(t, 99));
    // A new label lies at its line plus the current line; Top keeps 7.
    MacDescriptor d;
    MacLabelDescriptor(dst, MacRefTranslateLabel(t, here), &d);
    EXPECT_EQ(11, d.type_or_line);
    EXPECT_EQ(1, MacLabelIsReferenced(dst, MacRefTranslateLabel(t, here)));
    MacLabelDescriptor(dst, dtop, &d);
    EXPECT_EQ(7, d.type_or_line);
    EXPECT_EQ(2, MacVarEntry(dst, MacRefTranslateVariable(t, a))->count);
    // STRAY: 2 from the source module entry, plus the object type STRAYCARD
    // (B, from the source's object table) and [Cards].
    EXPECT_GE(dst.modules[static_cast<size_t>(MacRefModuleIndexOf(dst, stray))].count, 4);
}
