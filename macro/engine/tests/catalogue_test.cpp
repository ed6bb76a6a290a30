// The module catalogue over libraries of the tests' own: registration,
// the built-in type table, lookups, modules left out, records asked afresh.
#include <gtest/gtest.h>

#include "macro/engine/catalogue.h"
#include "macro/engine/tests/test_util.h"

using namespace mtest;

namespace {

// Describes one module for FakeLibrary to serve. The default values make a module the catalogue
// accepts, so a test changes just the field it is about. stated_objects and the two failure flags
// let the records contradict or withhold what the lists hold.
struct FakeModule {
    std::string service = "FAKE";
    std::vector<std::string> objects;
    std::vector<std::pair<uint32_t, std::string>> variables;   // number, type
    std::vector<uint16_t> params;                              // one function per entry
    uint16_t stated_objects = 0xFFFF;                          // 0xFFFF: objects.size()
    bool info_fails = false;
    bool object_fails = false;
    bool fill_titles = false;                                  // titles without a NUL
};

// Serves the catalogue's requests from its modules list by writing raw records into the caller's
// buffer through the codec. Module, object, variable and function places count from 0, while
// function keys count from 1, so place 0 has key 1. Tests may change function_name after
// registration and read desc_calls to see whether the catalogue asks again.
class FakeLibrary : public ModuleLibrary {
public:
    std::vector<FakeModule> modules;
    int desc_calls = 0;
    std::string function_name = "First";

    int32_t no_modules() override { return static_cast<int32_t>(modules.size()); }
    bool module_info(uint8_t* e, int32_t m) override {
        using M = zmi::ModuleRecord;
        const FakeModule& f = modules.at(static_cast<size_t>(m));
        if (f.info_fails) return false;
        codec::put_text<M::Service>(e, f.service, false);
        if (f.fill_titles) std::memset(e + M::Title::offset, 'T', M::Title::width);
        // The count may be a lie: a stated 745 goes into the record while the list holds a single
        // object.
        codec::put<M::Objects>(e, f.stated_objects == 0xFFFF ? f.objects.size() : f.stated_objects);
        codec::put<M::Variables>(e, static_cast<uint32_t>(f.variables.size()));
        codec::put<M::Functions>(e, static_cast<uint32_t>(f.params.size()));
        return true;
    }
    bool object_info(uint8_t* e, int32_t m, int32_t i) override {
        const FakeModule& f = modules.at(static_cast<size_t>(m));
        // A negative index turns into a huge size_t and is refused by the same comparison.
        if (f.object_fails || static_cast<size_t>(i) >= f.objects.size()) return false;
        codec::put_text<zmi::ObjectRecord::Name>(e, f.objects[static_cast<size_t>(i)]);
        return true;
    }
    bool variable_info(uint8_t* e, int32_t m, int32_t i) override {
        // Unlike object_info, an index outside the list throws here instead of answering false, so
        // the catalogue must keep to the count in the module record.
        const auto& v = modules.at(static_cast<size_t>(m)).variables.at(static_cast<size_t>(i));
        codec::put<zmi::VariableRecord::Number>(e, v.first);
        codec::put_text<zmi::VariableRecord::Name>(e, "V" + std::to_string(v.first));
        codec::put_text<zmi::VariableRecord::Type>(e, v.second);
        return true;
    }
    bool function_desc(uint8_t* r, int32_t m, uint32_t key) override {
        // Counted before the key is checked, so a refused key counts as a request too.
        ++desc_calls;
        const FakeModule& f = modules.at(static_cast<size_t>(m));
        if (key == 0 || key > f.params.size()) return false;
        fill(r, key, f.params[key - 1]);
        return true;
    }
    bool function_id(uint8_t* r, int32_t m, int32_t i) override {
        const FakeModule& f = modules.at(static_cast<size_t>(m));
        // The answer false past the last function is what ends a walk by place.
        if (i < 0 || static_cast<size_t>(i) >= f.params.size()) return false;
        fill(r, static_cast<uint32_t>(i + 1), f.params[static_cast<size_t>(i)]);
        return true;
    }
    bool function_params(uint8_t* r, int32_t, uint32_t key) override {
        // Writes five records whatever the function's own count is, so the buffer needs room for
        // five and the catalogue has to keep just as many as the function record states.
        for (uint32_t i = 0; i < 5; ++i)
            codec::put_text<zmi::ParameterRecord::Type>(r + i * zmi::ParameterRecord::kSize, key == 1 ? "DATE" : "WIDGET");
        return true;
    }

private:
    void fill(uint8_t* r, uint32_t key, uint16_t params) {
        codec::put<zmi::FunctionRecord::Key>(r, key);
        // The name fills its field: the catalogue ends it with a NUL.
        std::memset(r + zmi::FunctionRecord::Name::offset, 'x', zmi::FunctionRecord::Name::width);
        // Written over the x's: a name that fits replaces them, and one too long for the field
        // leaves them standing, which the test of fresh records relies on.
        codec::put_text<zmi::FunctionRecord::Name>(r, function_name);
        codec::put<zmi::FunctionRecord::Params>(r, params);
    }
};

// Answers the library for later changes, or null when the catalogue refuses it. The raw pointer is
// taken before the move empties lib; the catalogue owns the object, so the pointer must not
// outlive cat.
FakeLibrary* add(MacroCatalogue& cat, std::vector<FakeModule> modules) {
    auto lib = std::make_unique<FakeLibrary>();
    lib->modules = std::move(modules);
    FakeLibrary* p = lib.get();
    return cat.add_library("fake.dll", nullptr, std::move(lib)) ? p : nullptr;
}

}  // namespace

TEST(Catalogue, BuiltInTypesResolveOnlyThroughDeclaredObjectTypes) {
    MacroCatalogue cat;
    // Even a built-in name resolves to nothing until some module declares it.
    EXPECT_EQ(mtype::kNone, cat.type_code("STRING"));
    FakeModule a;
    a.service = "cvnmacro";   // the own module, whatever the case
    a.objects = {"String", "Widget"};
    a.variables = {{990, ""}, {991, ""}, {5, "WIDGET"}};
    FakeModule b;
    b.service = "OTHER";
    b.objects = {"STRING", "Gadget"};
    b.variables = {{990, "NUMBER"}};
    ASSERT_TRUE(add(cat, {a, b}));
    EXPECT_EQ(2u, cat.module_count());
    EXPECT_EQ(1, cat.own_module());
    // Two declarations of STRING: the row points at the later one, both
    // names resolve to -1.
    EXPECT_EQ(2, cat.builtin(0).object);
    EXPECT_TRUE(cat.builtin(0).declared);
    EXPECT_FALSE(cat.builtin(1).declared);
    EXPECT_EQ(mtype::kString, cat.type_code("string"));
    // OTHER has a variable of type NUMBER, but using a type name does not declare it.
    EXPECT_EQ(mtype::kNone, cat.type_code("NUMBER"));
    EXPECT_EQ(2, cat.type_code("widget"));
    EXPECT_EQ(4, cat.type_code("GADGET"));
    EXPECT_EQ(mtype::kNone, cat.type_code("Nothing"));
    CatObject o;
    ASSERT_EQ(1, cat.object_by_code(mtype::kString, &o));
    EXPECT_EQ("STRING", o.name);
    EXPECT_EQ(2, o.module);
    EXPECT_EQ(0, cat.object_by_code(mtype::kDate, &o));
    // The name of a built-in type is known even while no module declares it, though object_by_code
    // finds no object for it.
    EXPECT_EQ("DATE", cat.type_name(mtype::kDate));
    EXPECT_EQ("Gadget", cat.type_name(4));
    EXPECT_EQ("", cat.type_name(9));
    // 990 and 991 of the own module are remembered; 990 of OTHER is not.
    EXPECT_EQ(1, cat.stack_variable());
    EXPECT_EQ(2, cat.scratch_variable());
    // Variables are numbered across modules as well: the first module takes 1 to 3, so 990 of
    // OTHER is 4.
    EXPECT_EQ(4, cat.variable_by_number(2, 990));
    EXPECT_EQ(2, cat.module_of_variable(4));
    EXPECT_EQ(2, cat.module_of_object(3));
    EXPECT_EQ(2, cat.module_by_service("other"));
    // Walking a table from 0.
    int n = 0;
    // Indices start at 1, which leaves 0 free both as the start of a walk and as its end.
    for (uint16_t i = cat.next_variable(0, nullptr); i; i = cat.next_variable(i, nullptr)) ++n;
    EXPECT_EQ(4, n);
    EXPECT_EQ(0, cat.next_module(2, nullptr));
    EXPECT_EQ(0, cat.module(0, nullptr));
    EXPECT_EQ(0, cat.module(3, nullptr));
}

TEST(Catalogue, ModulesThatBreakTheRulesAreLeftOutWhole) {
    MacroCatalogue cat;
    FakeModule ok;
    ok.objects = {"Kept"};
    struct Case {
        const char* what;
        void (*change)(FakeModule&);
    } cases[] = {
        {"service of nine characters", [](FakeModule& m) { m.service = "NINECHARS"; }},
        {"service filling its field", [](FakeModule& m) { m.service = std::string(17, 'S'); }},
        {"no service", [](FakeModule& m) { m.service = ""; }},
        {"a function of six parameters", [](FakeModule& m) { m.params = {2, 6}; }},
        {"more object types than the table holds", [](FakeModule& m) { m.stated_objects = 745; }},
        {"its record cannot be read", [](FakeModule& m) { m.info_fails = true; }},
        {"an object record cannot be read", [](FakeModule& m) { m.object_fails = true; }},
    };
    std::vector<FakeModule> modules;
    for (const Case& c : cases) {
        FakeModule m = ok;
        // Starts as a copy of an acceptable module, so the one change below is the sole reason for
        // leaving it out. The different object name would show up if anything of it stayed in the
        // tables.
        m.objects = {std::string("Lost")};
        c.change(m);
        modules.push_back(m);
    }
    ok.service = "GOOD";
    // Five parameters are still allowed; six, as in the case above, are not.
    ok.params = {5};
    ok.fill_titles = true;
    modules.push_back(ok);
    ASSERT_TRUE(add(cat, modules));
    ASSERT_EQ(1u, cat.module_count());
    CatModule m;
    ASSERT_EQ(1, cat.module(1, &m));
    EXPECT_EQ("GOOD", m.service);
    // The seven modules before it take places 0 to 6 in the library. The catalogue numbers the
    // kept module 1 but must remember 7, the place by which the library is asked.
    EXPECT_EQ(7, m.index);                       // its place in the library
    EXPECT_EQ(std::string(64, 'T'), m.title);                            // a NUL at the field's end
    // One object in all: the left-out modules, including those refused after their module record
    // was read, leave no entries behind.
    ASSERT_EQ(1u, cat.object_count());
    EXPECT_EQ(1, cat.object_by_name("kept"));
    // A library that describes no module is not kept.
    EXPECT_EQ(nullptr, add(cat, {}));
    EXPECT_EQ(1u, cat.library_count());
}

TEST(Catalogue, FunctionRecordsAreAskedAfreshEveryTime) {
    MacroCatalogue cat;
    FakeModule f;
    f.params = {2, 0};
    FakeLibrary* lib = add(cat, {f});
    ASSERT_TRUE(lib);
    CatFunction fn;
    ASSERT_EQ(1, MacCatFunctionInfo(cat, 1, 1, &fn));
    EXPECT_EQ("First", fn.name);
    lib->function_name = std::string(40, 'n');   // longer than its field
    ASSERT_EQ(1, MacCatFunctionInfo(cat, 1, 1, &fn));
    // The x's come from fill(), not from the new name. The changed answer shows that the earlier
    // "First" was not kept.
    EXPECT_EQ(std::string(32, 'x'), fn.name);    // cut by the codec, NUL-ended
    EXPECT_EQ(2, lib->desc_calls);
    EXPECT_EQ(0, MacCatFunctionInfo(cat, 1, 3, &fn));
    EXPECT_EQ(0, MacCatFunctionInfo(cat, 2, 1, &fn));
    ASSERT_EQ(1, MacCatFunctionAt(cat, 1, 1, &fn));
    // Asked by place, so 1 is the second function, whose key is 2.
    EXPECT_EQ(2u, fn.key);
    EXPECT_EQ(0, MacCatFunctionAt(cat, 1, 2, &fn));
    std::vector<CatParameter> params;
    ASSERT_EQ(1, MacCatFunctionParams(cat, 1, 1, &fn, &params));
    // The library wrote five parameter records; the function states two.
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ("DATE", params[0].type);
    EXPECT_EQ(mtype::kNone, params[0].code);   // DATE is not declared here
    // Since the count of 2, the refused key 3 and the parameter lookup have each asked once. The
    // lookups by place go through function_id, which does not count.
    EXPECT_EQ(4, lib->desc_calls);
}

TEST(Catalogue, TheOwnModuleLinkedInDescribesItsBuiltIns) {
    World w;
    const uint16_t own = w.cat.own_module();
    ASSERT_EQ(w.module("CVNMACRO"), own);
    CatModule m;
    w.cat.module(own, &m);
    EXPECT_EQ(9, m.objects);
    struct Fn {
        uint32_t key;
        const char* name;
        const char* result;
        std::vector<MacroTypeCode> params;
    } fns[] = {
        {9000, "MessageBox", "", {mtype::kString, mtype::kString}},
        {9012, "Mid", "STRING", {mtype::kString, mtype::kNumber, mtype::kNumber}},
        {9018, "DateText", "STRING", {mtype::kDate, mtype::kString}},
        {9019, "TimeText", "STRING", {mtype::kTime, mtype::kString}},
        {9021, "MenuAddItem", "", {mtype::kMenu, mtype::kString, mtype::kString}},
        {9030, "ToolbarLoad", "", {mtype::kToolbar, mtype::kString}},
        {9044, "FileAppendLine", "", {mtype::kString, mtype::kFlag, mtype::kString}},
        {9063, "DdePoke", "", {mtype::kDde, mtype::kString, mtype::kString}},
        {9999, "Wait", "", {}},
    };
    // Parameter types arrive as text and are compared as resolved codes, so a type the own module
    // failed to declare would show here as a mismatch.
    for (const Fn& f : fns) {
        CatFunction got;
        std::vector<CatParameter> params;
        ASSERT_EQ(1, MacCatFunctionParams(w.cat, own, f.key, &got, &params)) << f.key;
        EXPECT_EQ(f.name, got.name);
        EXPECT_EQ(f.result, got.result);
        std::vector<MacroTypeCode> codes;
        for (auto& p : params) codes.push_back(p.code);
        EXPECT_EQ(f.params, codes) << f.key;
    }
    int count = 0;
    CatFunction fn;
    while (MacCatFunctionAt(w.cat, own, count, &fn)) ++count;
    // The walk by place stops at the first 0, so equality shows that the stated number of
    // functions can be reached without a gap.
    EXPECT_EQ(m.functions, count);
    for (uint32_t number : {900u, 901u, 902u, 903u, 904u, 905u, 906u, 907u, 920u, 990u, 991u})
        EXPECT_NE(0, w.sysvar("CVNMACRO", number)) << number;
    CatVariable v;
    w.cat.variable(w.sysvar("CVNMACRO", 902), &v);
    EXPECT_EQ("Error", v.name);
    // The variable record holds its type as a name; the code comes from the catalogue's lookup.
    EXPECT_EQ(mtype::kFlag, w.cat.type_code(v.type));
}
