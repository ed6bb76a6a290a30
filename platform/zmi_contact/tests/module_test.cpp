// The module ZCONTACT against the contact program itself: the functions the
// program answers are the module's, their parameters are typed as the
// program reads its arguments and their results as it answers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "contact/automation/logic/functiontable.h"
#include "contact/automation/logic/objectvariable.h"
#include "platform/zmi.h"

namespace {

namespace ca = contact::automation;
using zmi::FunctionRecord;
using zmi::ParameterRecord;

// Turns one letter of the contact program's argument format into the type name the module must
// declare. An unknown letter comes back as "?" plus the letter, so 'x' gives "?x" and the failure
// message shows which letter lacks a case.
std::string TypeOfLetter(char c) {
    switch (c) {
    case 'c': return "DBCARD";
    case '*': return "DBSTATE";
    case 's': return "STRING";
    case 'i': return "NUMBER";
    case '?': return "FLAG";
    case 'd': return "DATE";
    case 't': return "TIME";
    default: return "?" + std::string(1, c);
    }
}

// The type name expected in a function's Result field. A plain code answers "" because an empty
// Result means the function has no result. The switch has no default, so a compiler that checks
// enum switches can report an answer kind without a case.
std::string TypeOfAnswer(ca::FunctionAnswer a) {
    switch (a) {
    case ca::FunctionAnswer::kCode: return "";
    case ca::FunctionAnswer::kString: return "STRING";
    case ca::FunctionAnswer::kNumber: return "NUMBER";
    case ca::FunctionAnswer::kFlag: return "FLAG";
    case ca::FunctionAnswer::kCard: return "DBCARD";
    case ca::FunctionAnswer::kState: return "DBSTATE";
    case ca::FunctionAnswer::kToolbar: return "TOOLBAR";
    }
    return "?";
}

TEST(ContactModule, NamesTheProgramItsTypesAndVariables) {
    ASSERT_EQ(1, CvnNoModules());
    uint8_t m[zmi::ModuleRecord::kSize] = {};
    ASSERT_EQ(1, CvnModuleInfo(m, 0));
    // The refused call gets the same buffer, so the checks below also notice if it spoils the
    // fields already filled.
    EXPECT_EQ(0, CvnModuleInfo(m, 1));
    using M = zmi::ModuleRecord;
    EXPECT_EQ(1u, codec::get<M::Program>(m));
    EXPECT_EQ("ZCONTACT.EXE", codec::get_text<M::ProgramFile>(m));
    EXPECT_EQ("ZCONTACT", codec::get_text<M::Service>(m));
    // Only bit 0 is compared; the other flag bits may change without failing this test.
    EXPECT_EQ(1u, codec::get<M::Flags>(m) & 1);  // the program works for a signed-in user
    // The loops below run over exactly two entries, so a different count ends the test here.
    ASSERT_EQ(2u, codec::get<M::Objects>(m));
    ASSERT_EQ(2u, codec::get<M::Variables>(m));

    // A set leaves the order of the object types free, while the variables further down are
    // compared position by position.
    std::set<std::string> objects;
    for (int32_t i = 0; i < 2; ++i) {
        uint8_t o[zmi::ObjectRecord::kSize] = {};
        ASSERT_EQ(1, CvnObjectInfo(o, 0, i));
        objects.insert(codec::get_text<zmi::ObjectRecord::Name>(o));
        EXPECT_FALSE(codec::get_text<zmi::ObjectRecord::Title>(o).empty());
    }
    EXPECT_EQ((std::set<std::string>{"DBCARD", "DBSTATE"}), objects);

    struct {
        uint32_t number;
        const char* type;
    } const variables[] = {{ca::kVariableCardCount, "NUMBER"}, {ca::kVariableActiveCard, "DBCARD"}};
    for (int32_t i = 0; i < 2; ++i) {
        uint8_t v[zmi::VariableRecord::kSize] = {};
        ASSERT_EQ(1, CvnVariableInfo(v, 0, i));
        EXPECT_EQ(variables[i].number, codec::get<zmi::VariableRecord::Number>(v));
        EXPECT_EQ(variables[i].type, codec::get_text<zmi::VariableRecord::Type>(v));
        EXPECT_FALSE(codec::get_text<zmi::VariableRecord::Name>(v).empty());
    }
    // Sized for a variable record (123 bytes), it also has room for the object record (88 bytes)
    // asked for below. The two calls try the first position past the end and one before the start.
    uint8_t none[zmi::VariableRecord::kSize] = {};
    EXPECT_EQ(0, CvnVariableInfo(none, 0, 2));
    EXPECT_EQ(0, CvnObjectInfo(none, 0, -1));
}

// Every number from 0 to 2100: a function of the module exactly when the
// program answers it, with one parameter per argument letter.
TEST(ContactModule, FunctionsAreTheProgramsWithItsArgumentTypes) {
    uint8_t m[zmi::ModuleRecord::kSize] = {};
    ASSERT_EQ(1, CvnModuleInfo(m, 0));
    const uint32_t count = codec::get<zmi::ModuleRecord::Functions>(m);
    std::set<std::string> names;
    uint32_t answered = 0;
    for (uint32_t n = 0; n <= 2100; ++n) {
        SCOPED_TRACE(n);
        const ca::FunctionEntry* e = ca::FindFunction(n);
        uint8_t r[FunctionRecord::kSize] = {};
        const int32_t found = CvnFunctionDesc(r, 0, n);
        // Works both ways: a function missing from the module fails, and so does one the program
        // doesn't answer. Only 1 counts as found, not just any nonzero value.
        ASSERT_EQ(e != nullptr, found == 1);
        if (!e) continue;
        ++answered;
        EXPECT_EQ(n, codec::get<FunctionRecord::Key>(r));
        const std::string name = codec::get_text<FunctionRecord::Name>(r);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_FALSE(codec::get_text<FunctionRecord::Description>(r).empty());
        EXPECT_EQ(TypeOfAnswer(e->answer), codec::get_text<FunctionRecord::Result>(r));

        const std::string format = e->format;
        // One letter stands for one argument, so a format "cs" needs two parameters, DBCARD and
        // STRING.
        ASSERT_EQ(format.size(), codec::get<FunctionRecord::Params>(r));
        // Filled with 0xEE instead of zeros, so that bytes the library leaves alone can be told
        // from bytes it cleared.
        std::vector<uint8_t> params(ZMI_MAX_PARAMS * ParameterRecord::kSize, 0xEE);
        ASSERT_EQ(1, CvnFunctionParams(params.data(), 0, n));
        for (size_t i = 0; i < format.size(); ++i) {
            const uint8_t* p = params.data() + i * ParameterRecord::kSize;
            EXPECT_EQ(TypeOfLetter(format[i]), codec::get_text<ParameterRecord::Type>(p)) << i;
            EXPECT_FALSE(codec::get_text<ParameterRecord::Name>(p).empty()) << i;
            // The last byte of the field, which is also the last of the record, must have been
            // overwritten with NUL.
            EXPECT_EQ(0, p[ParameterRecord::Default::offset + ParameterRecord::Default::width - 1]);
        }
        // Past the last parameter nothing is written.
        if (format.size() < ZMI_MAX_PARAMS) {
            // With two parameters this is byte 294, the start of the third record. Five parameters
            // fill the buffer and leave no byte to look at.
            EXPECT_EQ(0xEE, params[format.size() * ParameterRecord::kSize]);
        }
    }
    // A function numbered above 2100 escapes the loop but still counts in the module record, so it
    // shows up here.
    EXPECT_EQ(count, answered);

    // By position: the same functions in number order.
    uint32_t last = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t r[FunctionRecord::kSize] = {};
        ASSERT_EQ(1, CvnFunctionId(r, 0, static_cast<int32_t>(i)));
        const uint32_t key = codec::get<FunctionRecord::Key>(r);
        // Strictly rising from 0, so a repeated key or a key 0 fails too.
        EXPECT_LT(last, key);
        last = key;
    }
    uint8_t r[FunctionRecord::kSize] = {};
    EXPECT_EQ(0, CvnFunctionId(r, 0, static_cast<int32_t>(count)));
    EXPECT_EQ(0, CvnFunctionDesc(r, 1, 1000));
    // 1000 + 0x10000 is 66536, whose low 16 bits are 1000 again: a lookup that cut the key to 16
    // bits would answer for function 1000.
    EXPECT_EQ(0, CvnFunctionDesc(r, 0, 1000 + 0x10000));
}

}  // namespace
