// Execute strings as the time manager reads them: the grammar run over the
// command table, the names and their aliases, time arguments and the
// argument kinds of the commands with defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/commandstring.h"
#include "timemgr/automation/logic/execnames.h"
#include "timemgr/automation/logic/execstep.h"
#include "timemgr/automation/logic/pending.h"
#include "timemgr/automation/tests/testdefaults.h"

namespace timemgr::automation {
namespace {

// The menu commands a string sends, in order (unknown names skipped).
std::vector<int> MenuCommands(const std::string& text) {
    std::vector<int> sent;
    cmdstring::RunCommandString(text, [&](std::string_view command) {
        const ExecStep s = ExecReadStep(command, ExecDefaults{}, nullptr);
        if (s.command && s.command->action == ExecAction::kMenu) sent.push_back(s.command->value);
        return true;
    });
    return sent;
}

TEST(ExecuteStrings, RunTheirCommandsByNameWithoutRegardToCase) {
    struct Case {
        const char* text;
        std::vector<int> sent;
    } cases[] = {
        {"[nextday][NEXTDAY]", {1145, 1145}},
        {"[Foo][NextDay]", {1145}},
        {"NextDay", {1145}},
        {"[PrintDaily][PreviousWeek]", {1152}},
        {"[ViewToday]", {1143}},        // the contact program's name of Today
        {"[SortByPriority][SortByDate]", {1149, 1150}},
        {"[ViewMonthly][CloseCalendar][FileClose]", {1138, 455, 455}},
        {"junk[NextYear]", {1155}},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuCommands(c.text), c.sent) << c.text;
    // Over 255 characters nothing runs.
    EXPECT_TRUE(MenuCommands(std::string(250, ' ') + "[NextDay]").empty());
}

TEST(ExecuteStrings, TableHoldsEightyNamesEachFoundAtItsIndex) {
    for (int i = 0; i < kExecCommands; ++i) {
        const ExecCommand* c = ExecCommandAt(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ExecFindCommand(c->name), i) << c->name;
    }
    EXPECT_EQ(ExecCommandAt(kExecCommands), nullptr);
    EXPECT_EQ(ExecFindCommand("NextDay "), -1);  // names match whole
    EXPECT_EQ(ExecFindCommand(""), -1);
    EXPECT_EQ(ExecCommandAt(ExecFindCommand("Exit"))->action, ExecAction::kExit);
    EXPECT_EQ(ExecCommandAt(ExecFindCommand("InsertRepeating"))->value, 154);
}

TEST(ExecuteStrings, TimesReadHoursMinutesAndTheMark) {
    struct Case {
        const char* text;
        int minutes;
    } cases[] = {
        {"9:30", 570}, {"9:30p", 1290}, {"12:05am", 5}, {"25:70", 1439}, {"0:00", 0}, {"12:00p", 720},
        {"9p", 1260},  {"  7.15 PM", 1155}, {"", 0}, {"abc", 0}, {"99999999999:5", 1385},
    };
    for (const Case& c : cases) EXPECT_EQ(ExecParseTime(c.text), c.minutes) << c.text;
}

// Dates in the tests are written as day numbers.
bool ReadDay(const std::string& text, int32_t* day) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *day = std::stoi(text);
    return true;
}

TEST(ExecuteStrings, ArgumentsTakeTheirDefaults) {
    const ExecDefaults d = Defaults();
    ExecStep s = ExecReadStep("InsertAppointment(,,,\"Lunch\",2)", d, ReadDay);
    ASSERT_NE(s.command, nullptr);
    EXPECT_EQ(s.command->action, ExecAction::kInsertAppointment);
    EXPECT_EQ(s.insert.date, 700000u);
    EXPECT_EQ(s.insert.start, 540);
    EXPECT_EQ(s.insert.length, 30);
    EXPECT_EQ(s.texts[0], "Lunch");
    EXPECT_EQ(s.insert.type, 2);

    s = ExecReadStep("InsertTentativeAppointment(700005,9:30p,45,Dentist)", d, ReadDay);
    EXPECT_EQ(s.insert.variant, kTentative);
    EXPECT_EQ(s.insert.date, 700005u);
    EXPECT_EQ(s.insert.start, 1290);
    EXPECT_EQ(s.insert.length, 45);
    EXPECT_EQ(s.insert.type, 0);

    // A date that does not read is the current date; SetDate empty is today.
    EXPECT_EQ(ExecReadStep("SetDate(nonsense)", d, ReadDay).dates[0], 700000u);
    EXPECT_EQ(ExecReadStep("SetDate()", d, ReadDay).dates[0], 700100u);
    EXPECT_EQ(ExecReadStep("SetDate", d, ReadDay).dates[0], 700100u);

    s = ExecReadStep("InsertTask(700001,700009,\"Report, draft\",7,3)", d, ReadDay);
    EXPECT_EQ(s.insert.completion, 700009u);
    EXPECT_EQ(s.texts[0], "Report");         // quotes do not protect commas
    EXPECT_EQ(s.insert.priority, 0);         // " draft\"" reads no digits
    EXPECT_EQ(s.insert.type, 7);

    s = ExecReadStep("Delegate(ANNABELLE_BERG)", d, ReadDay);
    EXPECT_EQ(s.texts[0], "ANNABELL");       // cut to the user field
    EXPECT_EQ(s.numbers[0], 1);
    EXPECT_EQ(s.numbers[1], 0);

    s = ExecReadStep("ViewLink(,00123, -45)", d, ReadDay);
    EXPECT_EQ(s.command->action, ExecAction::kViewLink);
    EXPECT_EQ(s.numbers[0], 123);
    EXPECT_EQ(s.numbers[1], -45);

    EXPECT_EQ(ExecReadStep("Unknown(1,2)", d, ReadDay).command, nullptr);
}

TEST(PendingWork, WaitsInOrderUpToItsBound) {
    PendingQueue q;
    ASSERT_TRUE(q.Push(PendingKind::kExecute, "[NextDay]", 10, 1));
    ASSERT_TRUE(q.Push(PendingKind::kCall, "\x01\x00", 2, 1));
    ASSERT_TRUE(q.Push(PendingKind::kExecute, "[Today]", 7, 1));
    auto first = q.Take(PendingKind::kExecute);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::string(first->data.begin(), first->data.end()), "[NextDay]");  // NUL not kept
    auto second = q.Take(PendingKind::kExecute);
    ASSERT_TRUE(second);
    EXPECT_EQ(std::string(second->data.begin(), second->data.end()), "[Today]");
    EXPECT_FALSE(q.Take(PendingKind::kExecute));
    EXPECT_EQ(q.Take(PendingKind::kCall)->data.size(), 2u);
    EXPECT_FALSE(q.Take(PendingKind::kVariable));

    // An execute over 255 characters is refused, 255 is taken.
    const std::string longText(256, 'x');
    EXPECT_FALSE(q.Push(PendingKind::kExecute, longText.data(), longText.size(), 1));
    EXPECT_TRUE(q.Push(PendingKind::kExecute, longText.data(), 255, 1));
    // Full: refused, nothing dropped.
    while (q.size() < PendingQueue::kCapacity) ASSERT_TRUE(q.Push(PendingKind::kVariable, "v", 1, 2));
    EXPECT_FALSE(q.Push(PendingKind::kCall, "c", 1, 2));
    EXPECT_EQ(q.Take(PendingKind::kExecute)->data.size(), 255u);
    EXPECT_TRUE(q.Push(PendingKind::kCall, "c", 1, 2));
}

}  // namespace
}  // namespace timemgr::automation
