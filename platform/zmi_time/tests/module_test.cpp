// The module ZTIME: the program it names, its variables, and its functions
// with the argument types the time manager reads them as.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/zmi.h"

namespace {

using zmi::FunctionRecord;
using zmi::ParameterRecord;

std::vector<std::string> ParamTypes(uint32_t key) {
    uint8_t r[FunctionRecord::kSize] = {};
    if (CvnFunctionDesc(r, 0, key) != 1) return {"<none>"};
    // The entry is given no buffer size and may write up to ZMI_MAX_PARAMS records, so room for
    // all of them is needed whatever the function takes.
    std::vector<uint8_t> params(ZMI_MAX_PARAMS * ParameterRecord::kSize, 0);
    // EXPECT and not ASSERT, since a fatal assertion needs a function returning void.
    EXPECT_EQ(1, CvnFunctionParams(params.data(), 0, key));
    std::vector<std::string> types;
    // CvnFunctionParams only answers 1 or 0; how many records are filled is known from the
    // description record alone.
    for (uint32_t i = 0; i < codec::get<FunctionRecord::Params>(r); ++i)
        types.push_back(codec::get_text<ParameterRecord::Type>(params.data() + i * ParameterRecord::kSize));
    return types;
}

TEST(TimeModule, NamesTheProgramAndItsVariables) {
    ASSERT_EQ(1, CvnNoModules());
    uint8_t m[zmi::ModuleRecord::kSize] = {};
    ASSERT_EQ(1, CvnModuleInfo(m, 0));
    using M = zmi::ModuleRecord;
    EXPECT_EQ(3u, codec::get<M::Program>(m));
    EXPECT_EQ("ZTIME.EXE", codec::get_text<M::ProgramFile>(m));
    EXPECT_EQ("ZTIME", codec::get_text<M::Service>(m));
    EXPECT_EQ(0u, codec::get<M::Objects>(m));
    uint8_t o[zmi::ObjectRecord::kSize] = {};
    // With an empty object list even position 0 is already past the end.
    EXPECT_EQ(0, CvnObjectInfo(o, 0, 0));
    ASSERT_EQ(4u, codec::get<M::Variables>(m));
    const std::pair<uint32_t, const char*> variables[] = {{100, "STRING"}, {101, "STRING"}, {102, "DATE"}, {103, "NUMBER"}};
    // Checks the order as well: position i must carry number 100 + i.
    for (int32_t i = 0; i < 4; ++i) {
        uint8_t v[zmi::VariableRecord::kSize] = {};
        ASSERT_EQ(1, CvnVariableInfo(v, 0, i));
        EXPECT_EQ(variables[i].first, codec::get<zmi::VariableRecord::Number>(v));
        EXPECT_EQ(variables[i].second, codec::get_text<zmi::VariableRecord::Type>(v));
    }
}

TEST(TimeModule, FunctionsReadTheirArgumentsByTheseTypes) {
    using T = std::vector<std::string>;
    // A sample of the parameter texts, including ones built by joining literals: 1109 is the date
    // range plus a number, 1153 the range plus three. Key 1301 lies just past the last function
    // and must be refused.
    const std::pair<uint32_t, T> cases[] = {
        {1000, {}},
        {1050, {"STRING", "STRING"}},
        {1101, {"DATE", "TIME", "NUMBER", "STRING", "NUMBER"}},
        {1103, {"DATE", "DATE", "STRING", "NUMBER", "NUMBER"}},
        {1109, {"DATE", "DATE", "NUMBER"}},
        {1110, {"DATE", "TIME", "NUMBER"}},
        {1112, {"STRING", "NUMBER", "NUMBER"}},
        {1126, {"DATE", "TIME", "NUMBER"}},
        {1129, {"DATE", "TIME", "NUMBER", "STRING", "NUMBER"}},
        {1151, {"DATE", "DATE", "STRING"}},
        {1153, {"DATE", "DATE", "NUMBER", "NUMBER", "NUMBER"}},
        {1207, {"DATE"}},
        {1054, {}},   // numbers that do nothing are offered: actions are recorded by them
        {1059, {}},
        {1118, {}},
        {1301, {"<none>"}},
        {70000, {"<none>"}},
    };
    for (const auto& [key, types] : cases) EXPECT_EQ(types, ParamTypes(key)) << key;

    // The empty result of 1101 stands for a function that returns nothing.
    const std::pair<uint32_t, const char*> results[] = {{1136, "STRING"}, {1153, "NUMBER"}, {1259, "TOOLBAR"}, {1101, ""}};
    for (const auto& [key, type] : results) {
        uint8_t r[FunctionRecord::kSize] = {};
        ASSERT_EQ(1, CvnFunctionDesc(r, 0, key));
        EXPECT_EQ(type, codec::get_text<FunctionRecord::Result>(r)) << key;
    }

    // Every function: in number order within 1000-1300, named once, described,
    // its parameters named and typed as the program reads them.
    uint8_t m[zmi::ModuleRecord::kSize] = {};
    ASSERT_EQ(1, CvnModuleInfo(m, 0));
    const std::set<std::string> readable = {"DATE", "TIME", "NUMBER", "STRING"};
    std::set<std::string> names;
    // One below the lowest key allowed, so the strict comparison in the loop also holds the first
    // function to 1000 or more.
    uint32_t last = 999;
    for (uint32_t i = 0; i < codec::get<zmi::ModuleRecord::Functions>(m); ++i) {
        uint8_t r[FunctionRecord::kSize] = {};
        // Fetched by position here and by the key found in the record further down, so both ways
        // of asking must lead to the same row.
        ASSERT_EQ(1, CvnFunctionId(r, 0, static_cast<int32_t>(i)));
        const uint32_t key = codec::get<FunctionRecord::Key>(r);
        SCOPED_TRACE(key);
        // Strictly less, so a repeated key fails too; gaps such as 1007 to 1050 are fine.
        EXPECT_LT(last, key);
        EXPECT_LE(key, 1300u);
        last = key;
        // insert reports false in second when the name was already seen.
        EXPECT_TRUE(names.insert(codec::get_text<FunctionRecord::Name>(r)).second);
        EXPECT_FALSE(codec::get_text<FunctionRecord::Name>(r).empty());
        EXPECT_FALSE(codec::get_text<FunctionRecord::Description>(r).empty());
        std::vector<uint8_t> params(ZMI_MAX_PARAMS * ParameterRecord::kSize, 0);
        ASSERT_EQ(1, CvnFunctionParams(params.data(), 0, key));
        for (uint32_t p = 0; p < codec::get<FunctionRecord::Params>(r); ++p) {
            const uint8_t* rec = params.data() + p * ParameterRecord::kSize;
            // A misspelt type, or a parameter text with its name and type swapped, shows up here
            // as a type outside the four.
            EXPECT_EQ(1u, readable.count(codec::get_text<ParameterRecord::Type>(rec))) << p;
            EXPECT_FALSE(codec::get_text<ParameterRecord::Name>(rec).empty()) << p;
        }
    }
}

}  // namespace
