// The command table and the command-string walker.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mail/logic/cmdtable.h"

namespace zmail {
namespace {

// Puts the ids and the names into separate sets, so a duplicate of either kind would leave its set
// short of 92. Looking each name up again also shows that no earlier entry answers for it with
// another id.
TEST(CommandTable, NinetyTwoDistinctNamesFoundWithoutRegardToCase) {
    std::set<int> ids;
    std::set<std::string> names;
    for (const MailCommandName& c : MailCommandTable()) {
        ids.insert(c.id);
        names.insert(c.name);
        EXPECT_EQ(MailFindCommand(c.name), c.id) << c.name;
        // Ids keep out of the range from kFirstInterfaceMacro to kLastInterfaceMacro, both ends
        // included.
        EXPECT_TRUE(c.id < kFirstInterfaceMacro || c.id > kLastInterfaceMacro);
    }
    EXPECT_EQ(ids.size(), 92u);
    EXPECT_EQ(names.size(), 92u);
    // A name must match whole apart from case: one blank before or after it gives -1. MailMerge is
    // no table entry either; MailHandOffName recognises it instead.
    struct { const char* name; int id; } cases[] = {
        {"openmailfolder", 1052}, {"CHECKMAIL", 1123}, {"MergeSendNote", 1256},
        {"AddMailItemBccGroupRecipient", 1276}, {"MailItemSpellCheckCancel", 1273},
        {" CheckMail", -1}, {"CheckMail ", -1}, {"Nothing", -1}, {"", -1}, {"MailMerge", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(MailFindCommand(c.name), c.id) << c.name;
}

// The returned position lies just behind the parenthesis, or at the text's end when there is none:
// "CheckMail()" has it at 9 and gives 10, "CheckMail" gives 9.
TEST(CommandTable, NameIsCutAtTheFirstParenthesisAndLongNamesAreRefused) {
    struct { std::string command; std::string name; size_t next; } cases[] = {
        {"CheckMail()", "CheckMail", 10},
        {"CheckMail", "CheckMail", 9},
        {"OpenMailFolder(sales,)", "OpenMailFolder", 15},
        {"(x)", "", 1},
        {"", "", 0},
        {std::string(255, 'a') + "()", std::string(255, 'a'), 256},
    };
    for (const auto& c : cases) {
        // The old content shows that an empty name is really written, as for "(x)".
        std::string name = "old";
        auto next = CmdSplitName(c.command, &name);
        ASSERT_TRUE(next) << c.command;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(*next, c.next);
    }
    // 255 characters are the longest name; 256 are refused with or without a parenthesis behind
    // them.
    std::string name = "kept";
    EXPECT_FALSE(CmdSplitName(std::string(256, 'a') + "()", &name));
    EXPECT_FALSE(CmdSplitName(std::string(300, 'a'), &name));
}

// Commas separate, so three commas give four empty arguments and an empty text still gives one.
// Blanks are kept, quotes do not protect a comma, and text behind the first closing parenthesis is
// dropped.
TEST(CommandTable, ArgumentsAreCutAtCommasAndTheClosingParenthesis) {
    using V = std::vector<std::string>;
    struct { std::string args; V expect; } cases[] = {
        {"sales)", V{"sales"}},
        {"sales,)", V{"sales", ""}},
        {",,,)", V{"", "", "", ""}},
        {")", V{""}},
        {"", V{""}},
        {"a,b", V{"a", "b"}},
        {"\"a,b\",c)", V{"\"a", "b\"", "c"}},
        {" x , y )z,w", V{" x ", " y "}},
        {std::string(255, 'p') + ",q)", V{std::string(255, 'p'), "q"}},
    };
    for (const auto& c : cases) {
        auto got = MailSplitArguments(c.args);
        ASSERT_TRUE(got) << c.args;
        EXPECT_EQ(*got, c.expect) << c.args;
    }
    EXPECT_FALSE(MailSplitArguments("a," + std::string(256, 'p') + ")")) << "refused, not cut";

    std::string out = "old";
    size_t next = 77;
    // kMore means another argument starts at next, here 2, just behind the comma; the following
    // call continues from there.
    EXPECT_EQ(MailNextArgument("a,b)", 0, &out, &next), ArgumentEnd::kMore);
    EXPECT_EQ(out, "a");
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(MailNextArgument("a,b)", next, &out, &next), ArgumentEnd::kLast);
    EXPECT_EQ(out, "b");
    EXPECT_EQ(MailNextArgument("a", 9, &out, &next), ArgumentEnd::kLast) << "a position past the end";
    EXPECT_EQ(out, "");
    EXPECT_EQ(MailNextArgument(std::string(256, 'p'), 0, &out, &next), ArgumentEnd::kTooLong);
    EXPECT_EQ(out, "");
}

// A second opening bracket restarts the command, so "[a[b]" runs b alone. A last command without
// its closing bracket still runs, but its failure leaves the result true.
TEST(CommandTable, WalkerRunsBracketedCommandsAndStopsAtAFailure) {
    using V = std::vector<std::string>;
    struct { const char* text; const char* failing; V ran; bool result; } cases[] = {
        {"[OpenMailFolder(sales,)][CheckMail()]", nullptr, V{"OpenMailFolder(sales,)", "CheckMail()"}, true},
        {"[CheckMail()", nullptr, V{"CheckMail()"}, true},
        {"junk[a]junk]b[c", nullptr, V{"a", "c"}, true},
        {"[a[b]", nullptr, V{"b"}, true},
        {"[]", nullptr, V{""}, true},
        {"no brackets", nullptr, V{}, true},
        {"[MailExit()][CheckMail()]", nullptr, V{"MailExit()", "CheckMail()"}, true},
        {"[Nothing()][CheckMail()]", "Nothing()", V{"Nothing()"}, false},
        {"[a][Nothing()", "Nothing()", V{"a", "Nothing()"}, true},
    };
    for (const auto& c : cases) {
        V ran;
        // The callback's false is what stops the walk.
        bool r = MailWalkCommandString(c.text, [&](std::string_view command) {
            ran.emplace_back(command);
            return !(c.failing && command == c.failing);
        });
        EXPECT_EQ(ran, c.ran) << c.text;
        EXPECT_EQ(r, c.result) << c.text;
    }
}

TEST(CommandTable, HandOffNamesOfTheContactProgram) {
    EXPECT_EQ(MailHandOffName("MailMerge"), HandOffName::kMailMerge);
    EXPECT_EQ(MailHandOffName("mailmerge"), HandOffName::kMailMerge);
    EXPECT_EQ(MailHandOffName("FileClose"), HandOffName::kIgnored);
    EXPECT_EQ(MailHandOffName("FILEEXIT"), HandOffName::kIgnored);
    EXPECT_EQ(MailHandOffName("MailExit"), HandOffName::kNone);
}

}  // namespace
}  // namespace zmail
