// The module ZTIME against the time manager's own macro function table:
// a function of the module for every number the server answers, with
// the parameter types its arguments are read as and the result type it
// answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zmi.h"
#include "timemgr/automation/logic/macrocall.h"

namespace {

namespace ta = timemgr::automation;
using ta::MacroAction;
using zmi::FunctionRecord;
using zmi::ParameterRecord;

// The server reads its arguments by position: D a date (32 bits), W a time
// (16 bits), N a number (a double), T a text.
struct Reading {
    MacroAction action;
    const char* arguments;
    const char* result;
};
constexpr Reading kReadings[] = {
    {MacroAction::kMenu, "", ""},
    {MacroAction::kNothing, "", ""},
    {MacroAction::kMoveDays, "", ""},
    {MacroAction::kMoveMonths, "", ""},
    {MacroAction::kMoveYears, "", ""},
    {MacroAction::kNewCalendar, "TT", ""},
    {MacroAction::kOpenCalendar, "T", ""},
    {MacroAction::kReindex, "T", ""},
    {MacroAction::kConvert, "T", ""},
    {MacroAction::kMerge, "T", ""},
    {MacroAction::kInsertAppointment, "DWNTN", ""},
    {MacroAction::kInsertTask, "DDTNN", ""},
    {MacroAction::kDeleteAppRange, "DD", ""},
    {MacroAction::kDeleteTaskRange, "DDN", ""},
    {MacroAction::kReschedule, "DWN", ""},
    {MacroAction::kDelegate, "TNN", ""},
    {MacroAction::kSetAlarm, "NN", ""},
    {MacroAction::kEditType, "NNT", ""},
    {MacroAction::kEditHoliday, "NNT", ""},
    {MacroAction::kDrag, "DWN", ""},
    {MacroAction::kResize, "N", ""},
    {MacroAction::kDayNotesClear, "", ""},
    {MacroAction::kDayNotesSet, "T", ""},
    {MacroAction::kDayNotesAppend, "T", ""},
    {MacroAction::kDayNotesGet, "", "STRING"},
    {MacroAction::kSearchAppointments, "DDT", ""},
    {MacroAction::kSearchTasks, "T", ""},
    {MacroAction::kFindFreeTime, "DDNNN", "NUMBER"},
    {MacroAction::kAnotherUser, "T", ""},
    {MacroAction::kSetDate, "D", ""},
    {MacroAction::kActivate, "", ""},
    {MacroAction::kShow, "", ""},
    {MacroAction::kToolbar, "", "TOOLBAR"},
};

const Reading* ReadingOf(MacroAction a) {
    for (const Reading& r : kReadings)
        if (r.action == a) return &r;
    return nullptr;
}

std::vector<std::string> TypesOf(const char* letters) {
    std::vector<std::string> types;
    for (const char* c = letters; *c; ++c) {
        switch (*c) {
        case 'D': types.push_back("DATE"); break;
        case 'W': types.push_back("TIME"); break;
        case 'N': types.push_back("NUMBER"); break;
        case 'T': types.push_back("STRING"); break;
        default: types.push_back("?"); break;
        }
    }
    return types;
}

// Every number 0-2100: a function of the module exactly when the server
// answers it (those that do nothing included: recorded actions carry
// them), typed as the server reads and answers it.
TEST(TimeModuleAgainstServer, FunctionsAreTheServersWithItsTypes) {
    uint8_t m[zmi::ModuleRecord::kSize] = {};
    ASSERT_EQ(1, CvnModuleInfo(m, 0));
    uint32_t offered = 0;
    for (uint32_t n = 0; n <= 2100; ++n) {
        SCOPED_TRACE(n);
        const ta::MacroFunction* f = ta::MacroFindFunction(n);
        const bool serves = f != nullptr;
        uint8_t r[FunctionRecord::kSize] = {};
        ASSERT_EQ(serves, CvnFunctionDesc(r, 0, n) == 1);
        if (!serves) continue;
        ++offered;
        const Reading* reading = ReadingOf(f->action);
        ASSERT_NE(nullptr, reading);
        EXPECT_EQ(reading->result, codec::get_text<FunctionRecord::Result>(r));
        const std::vector<std::string> expected = TypesOf(reading->arguments);
        ASSERT_EQ(expected.size(), codec::get<FunctionRecord::Params>(r));
        std::vector<uint8_t> params(ZMI_MAX_PARAMS * ParameterRecord::kSize, 0);
        ASSERT_EQ(1, CvnFunctionParams(params.data(), 0, n));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], codec::get_text<ParameterRecord::Type>(params.data() + i * ParameterRecord::kSize))
                << i;
    }
    EXPECT_EQ(codec::get<zmi::ModuleRecord::Functions>(m), offered);
    EXPECT_EQ(nullptr, ta::MacroFindFunction(1000 + 0x10000));
    uint8_t r[FunctionRecord::kSize] = {};
    EXPECT_EQ(0, CvnFunctionDesc(r, 0, 1000 + 0x10000));
}

}  // namespace
