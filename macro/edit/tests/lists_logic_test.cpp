// What the lists hold: the variable list's filters, the label list's two
// orders, and the modules and functions of the select-function dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "macro/edit/logic/lists.h"
#include "macro/edit/tests/docview.h"

namespace zmacro {
namespace {

using namespace mtest;

// Checks the contents and order of the editor's lists against a small test catalogue and a
// document filled by each test. Names reduces the entries to their titles, so that a whole list
// can be compared at once; the item data behind the titles is checked separately. The variable and
// label filters are switches on the document, which the list functions read at each call, so a
// test sets them before it asks for a list. Module, function and type lists need the catalogue
// alone.
std::vector<std::string> Names(const std::vector<MacListEntry>& entries) {
    std::vector<std::string> out;
    for (const MacListEntry& e : entries) out.push_back(e.name);
    return out;
}

// Expected lists keep a fixed order: system variables first, those of the main module before those
// of STRAY, then the macro's variables in the order they were added.
TEST(Lists, TheVariableFiltersAsATable) {
    World w;
    MacroDocument doc(w.env);
    const int16_t n = MacVarAdd(doc, {mtype::kNumber, "Total"});
    MacVarAdd(doc, {mtype::kString, "Name"});
    MacVarAdd(doc, {w.type("STRAYCARD"), "Card"});
    // Gives Total a reference, so the rows for unreferenced variables must leave it out and keep
    // Name and Card.
    MacVarAddRef(doc, static_cast<MacHolder>(n), 1);
    const std::vector<std::string> own = {"[Today]", "[Now]",  "[Error]",    "[Cancel]", "[Yes]",   "[No]",
                                          "[User]",  "[UserText]", "[Empty]", "[Stack]", "[Scratch]"};
    const std::vector<std::string> stray = {"[Cards]", "[Card]", "[NotOwn]"};
    auto all = [&] {
        std::vector<std::string> v = own;
        v.insert(v.end(), stray.begin(), stray.end());
        return v;
    };
    auto plus = [](std::vector<std::string> v, std::vector<std::string> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    const std::vector<std::string> vars = {"Total", "Name", "Card"};

    // The flags, module and listType are set on the document, whereas filter, listSystem and
    // offerWritable are arguments of the call. offerWritable makes a difference only when
    // listSystem is false: with both true, [Stack] and [Scratch] still appear just once.
    struct Case {
        const char* what;
        bool onlyModule, onlyType, onlyUnreferenced;
        uint16_t module;
        MacroTypeCode listType, filter;
        bool listSystem, offerWritable;
        std::vector<std::string> want;
    };
    const uint16_t strayModule = w.module("STRAY");
    const Case cases[] = {
        {"the chooser: the macro's and the two writable ones", false, false, false, 0, 0, 0, false, true,
         plus({"[Stack]", "[Scratch]"}, vars)},
        {"the editor: the macro's only", false, false, false, 0, 0, 0, false, false, vars},
        {"the expression dialog: everything", false, false, false, 0, 0, 0, true, true, plus(all(), vars)},
        {"only unreferenced hides every system variable", false, false, true, 0, 0, 0, true, true, {"Name", "Card"}},
        {"... but a chooser still offers the writable two", false, false, true, 0, 0, 0, false, true,
         {"[Stack]", "[Scratch]", "Name", "Card"}},
        {"[Current macro] from module hides every system variable", true, false, false, 0, 0, 0, true, true, vars},
        {"from module STRAY", true, false, false, strayModule, 0, 0, true, true, plus(stray, vars)},
        {"only type NUMBER", false, true, false, 0, mtype::kNumber, 0, true, true,
         {"[Cards]", "[NotOwn]", "Total"}},
        {"the caller's type filter STRING", false, false, false, 0, 0, mtype::kString, true, true,
         {"[User]", "[UserText]", "[Empty]", "Name"}},
    };
    // Every switch is written for each row, so no filter of the row before can carry over.
    for (const Case& c : cases) {
        doc.list_only_module = c.onlyModule;
        doc.list_only_type = c.onlyType;
        doc.list_only_unreferenced = c.onlyUnreferenced;
        doc.list_module = c.module;
        doc.list_type = c.listType;
        EXPECT_EQ(Names(MacVariableEntries(doc, c.filter, c.listSystem, c.offerWritable)), c.want) << c.what;
    }
    // Item data: a variable's id, a system variable's catalogue number above.
    doc.list_only_module = doc.list_only_type = doc.list_only_unreferenced = false;
    // Without the other system variables the list starts with [Stack] and [Scratch], which puts
    // Total, the first variable of the macro, at index 2.
    const std::vector<MacListEntry> entries = MacVariableEntries(doc, 0, false, true);
    EXPECT_EQ(entries[0].data, MacHolderOfSysVar(w.cat.stack_variable()));
    EXPECT_EQ(entries[2].data, static_cast<uint32_t>(n));
}

TEST(Lists, TheLabelOrdersByNameAndByPosition) {
    World w;
    MacroDocument doc(w.env);
    const int16_t z = MacLabelAdd(doc, {2, "Z"}), a = MacLabelAdd(doc, {5, "A"}), b = MacLabelAdd(doc, {2, "B"});
    const int16_t lower = MacLabelAdd(doc, {9, "a"});
    auto sorted = [&](uint16_t order) {
        std::vector<int16_t> ids = MacLabelEntries(doc);
        // A negative result means x goes before y. The sort is stable, so labels that compare
        // equal would keep the order in which MacLabelEntries returned them.
        std::stable_sort(ids.begin(), ids.end(), [&](int16_t x, int16_t y) { return MacLabelOrder(doc, x, y, order) < 0; });
        return ids;
    };
    EXPECT_EQ(sorted(1), (std::vector<int16_t>{b, z, a, lower}));   // by line, then by name
    EXPECT_EQ(sorted(0), (std::vector<int16_t>{a, b, z, lower}));   // exact: capitals first
    // An id without a label compares as equal, even when the other label exists; the result is 0
    // in both orders tried here.
    EXPECT_EQ(MacLabelOrder(doc, z, 99, 0), 0);
    EXPECT_EQ(MacLabelOrder(doc, 98, 99, 1), 0);
    MacLabelAddRef(doc, z, 1);
    doc.labels_only_unreferenced = true;
    // Z is now referenced and drops out; the others follow in the order they were added.
    EXPECT_EQ(MacLabelEntries(doc), (std::vector<int16_t>{a, b, lower}));
}

TEST(Lists, ModulesFunctionsTheRememberedFunctionAndTheTexts) {
    World w;
    const uint16_t own = w.module("CVNMACRO"), stray = w.module("STRAY");
    EXPECT_EQ(MacFunctionModules(w.cat), (std::vector<MacListEntry>{{"Macro Manager", own}, {"Stray test module", stray}}));
    // With 0, no function is remembered and the main module is selected.
    EXPECT_EQ(MacFunctionModuleToSelect(w.cat, 0), own);
    // A function is packed into 32 bits, the module in the high word and the function's number in
    // the low one. Function 3 of STRAY therefore selects STRAY.
    EXPECT_EQ(MacFunctionModuleToSelect(w.cat, (uint32_t{stray} << 16) | 3), stray);
    const uint32_t high = uint32_t{stray} << 16;
    EXPECT_EQ(MacFunctionsOf(w.cat, stray),
              (std::vector<MacListEntry>{{"Find", high | 1}, {"Count", high | 2}, {"Three", high | 3}}));
    // The count is tied to the test catalogue: adding a function to its main module changes it.
    EXPECT_EQ(MacFunctionsOf(w.cat, own).size(), 39u);

    MacFunctionTexts t;
    // The two texts passed in stand for a missing return value and missing flags. This function
    // has a return text but no flags, so only NONE is used.
    ASSERT_TRUE(MacFunctionDescribe(w.cat, (uint32_t{own} << 16) | 9004, "NOTHING", "NONE", &t));
    EXPECT_EQ(t.function, "Asks for a text");
    EXPECT_EQ(t.returns, "The text typed");
    EXPECT_EQ(t.flags, "NONE");
    ASSERT_TRUE(MacFunctionDescribe(w.cat, (uint32_t{own} << 16) | 9001, "NOTHING", "NONE", &t));
    // t still held the return text of the call before, so this also shows that the field is
    // written anew.
    EXPECT_EQ(t.returns, "NOTHING");
    // The number 1 exists in STRAY, as Find, but not in this module: a function is looked up by
    // both halves of the key.
    EXPECT_FALSE(MacFunctionDescribe(w.cat, (uint32_t{own} << 16) | 1, "NOTHING", "NONE", &t));

    // The type box: each type once, by its title.
    const std::vector<MacListEntry> types = MacTypeEntries(w.cat);
    EXPECT_EQ(Names(types), (std::vector<std::string>{"String", "Number", "Currency", "Date", "Time", "Flag", "Menu",
                                                      "Toolbar", "DDE", "STRAYCARD"}));
    // The entry's data is the type code widened to unsigned; the cast brings it back to 16 bits
    // with its sign for the comparison.
    EXPECT_EQ(static_cast<int16_t>(types[1].data), mtype::kNumber);
    EXPECT_EQ(MacTypeTitle(w.cat, mtype::kDate), "Date");
    EXPECT_EQ(MacTypeTitle(w.cat, 0), "");
}

}  // namespace
}  // namespace zmacro
