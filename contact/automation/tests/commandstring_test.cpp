// Execute strings: the grammar, the number rules, the 255-character limit
// and the command table's names, checks and argument kinds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/talk.h"
#include "contact/automation/logic/commandstring.h"
#include "contact/automation/logic/commandtable.h"

using namespace contact::automation;

namespace {

// Runs a text with a runner that fails as the service's commands do: an
// unknown name, an empty required argument, a command that runs nothing.
// Returns the commands in the order they ran.
std::vector<std::string> RunText(std::string_view text, bool* ok) {
    std::vector<std::string> ran;
    *ok = RunCommandString(text, [&](std::string_view command) {
        // The command is noted before it is judged, so a failing command is the last one in the
        // list: "[Bogus][CloseCard]" gives just "Bogus".
        ran.emplace_back(command);
        ParsedCommand p = ParseCommand(command);
        // The status is tested first because index is used to look into the table, which needs a
        // command that was found. A kNever entry counts as a failure here, which is how
        // "[SetState][CloseCard]" stops after its first command.
        return p.status == ParsedCommand::Status::kOk && CommandTable()[p.index].result != CommandResult::kNever;
    });
    return ran;
}

using Commands = std::vector<std::string>;

}  // namespace

// Each case fixes both which commands reach the runner and the overall result. A "]" hands over
// what was collected, even when that is empty, while text left at the end runs as a command if
// there is some: "[]" runs one empty command and fails, "" runs nothing and succeeds.
TEST(CommandString, GrammarSplitsRunsAndStops) {
    struct Case {
        const char* text;
        Commands ran;
        bool ok;
    } cases[] = {
        {"[OpenCard()][CloseCard]", {"OpenCard()", "CloseCard"}, true},
        {"[Bogus][CloseCard]", {"Bogus"}, false},
        {"OpenCard()", {"OpenCard()"}, true},
        {"OpenCard", {"OpenCard"}, true},
        {"[OpenCard] ", {"OpenCard", " "}, false},           // a blank is a command named by a blank
        {"[CloseCard][ OpenCard]", {"CloseCard", " OpenCard"}, false},
        {"[NextRe[CloseCard]", {"CloseCard"}, true},         // a second "[" drops what was collected
        {"[]", {""}, false},
        {"[CloseCard][]", {"CloseCard", ""}, false},
        {"", {}, true},
        {"CloseCard]OpenCard", {"CloseCard", "OpenCard"}, true},
        {"[opencard][closecard]", {"opencard", "closecard"}, true},
        {"[RecordFind(zsample,3,4)]", {"RecordFind(zsample,3,4)"}, true},
        {"[SetState][CloseCard]", {"SetState"}, false},
        {"[CloseCard][OpenDatabase()][CloseCard]", {"CloseCard", "OpenDatabase()"}, false},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(c.ran, RunText(c.text, &ok)) << c.text;
        EXPECT_EQ(c.ok, ok) << c.text;
    }
}

TEST(CommandString, LongTextsAreRefusedAndNothingRuns) {
    // "[CloseCard]" has 11 characters, so 244 blanks fill the text up to exactly 255; one more
    // blank below makes the shortest text that is refused.
    const std::string limit = "[CloseCard]" + std::string(kMaxExecuteText - 11, ' ');
    ASSERT_EQ(255u, limit.size());
    const std::string over = limit + " ";

    ExecuteText pending;
    EXPECT_FALSE(pending.pending());
    EXPECT_TRUE(pending.Store(limit));
    EXPECT_FALSE(pending.Store(over));   // refused: the pending text stays
    ASSERT_TRUE(pending.pending());
    EXPECT_EQ(limit, pending.Take());
    EXPECT_FALSE(pending.pending());

    // The text ends at its NUL within the data.
    const char withNul[] = "[CloseCard]\0[OpenCard]";
    // sizeof counts 23 bytes here: 11 characters, the NUL inside, 10 more characters and the
    // closing NUL. Just the first 11 are kept.
    EXPECT_TRUE(pending.Store(withNul, sizeof withNul));
    EXPECT_EQ("[CloseCard]", pending.Take());
    // A NUL behind 255 characters keeps the text acceptable.
    std::string padded = limit + '\0' + std::string(100, 'x');
    // The data is 356 bytes long, but the limit is measured up to the NUL, which leaves 255
    // characters.
    EXPECT_TRUE(pending.Store(padded.data(), padded.size()));
    EXPECT_EQ(limit, pending.Take());

    int runs = 0;
    // The runner accepts whatever it gets, so the false result comes from the length alone, and
    // the count shows that the length is checked before the first command runs.
    EXPECT_FALSE(RunCommandString(over, [&](std::string_view) { return ++runs, true; }));
    EXPECT_EQ(0, runs);
    EXPECT_TRUE(RunCommandString(limit, [&](std::string_view) { return ++runs, true; }));
}

// Reading skips leading blanks and tabs, takes one sign and then digits up to the first other
// character; without digits the result is 0. Values that are too large wrap instead of stopping at
// a limit: the 16-bit reading of 70000 is 70000 - 65536 = 4464, and twenty nines leave 0x630FFFFF
// in 32 bits.
TEST(CommandString, NumbersReadAsTheGrammarSays) {
    struct Case {
        const char* text;
        int16_t n16;
        int32_t n32;
    } cases[] = {
        {"42", 42, 42},
        {"  -12abc", -12, -12},
        {"\t+7", 7, 7},
        {"abc", 0, 0},
        {"", 0, 0},
        {"- 5", 0, 0},
        {"\"3\"", 0, 0},                       // a quote is no digit
        {"32768", -32768, 32768},
        {"70000", 4464, 70000},
        {"4294967295", -1, -1},
        {"2147483648", 0, INT32_MIN},
        {"99999999999999999999", static_cast<int16_t>(0xFFFF), static_cast<int32_t>(0x630FFFFF)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.n16, ReadNumber16(c.text)) << c.text;
        EXPECT_EQ(c.n32, ReadNumber32(c.text)) << c.text;
    }
}

TEST(CommandString, ArgumentsSplitAtCommasAndTheClosingParenthesis) {
    std::string_view args;
    EXPECT_EQ("SetField", CommandName("SetField(1,Acme)", &args));
    // The closing parenthesis stays in the argument text, because it is what tells the cursor
    // where to stop.
    EXPECT_EQ("1,Acme)", args);
    EXPECT_EQ("CloseCard", CommandName("CloseCard", &args));
    EXPECT_TRUE(args.empty());

    // Quotes do not protect a comma: the quoted part is cut in two, and each half keeps its own
    // quote. The "e" behind ")" is not returned.
    ArgumentCursor cursor("a, b ,\"c,d\"),e");
    EXPECT_EQ("a", cursor.NextRaw());
    EXPECT_EQ(" b ", cursor.NextRaw());
    EXPECT_EQ("\"c", cursor.NextRaw());
    EXPECT_EQ("d\"", cursor.NextRaw());
    EXPECT_EQ("", cursor.NextRaw());   // behind ")" nothing is read
    EXPECT_EQ("", cursor.NextRaw());

    // A quote is removed when it is the very first character, and the text then ends at the next
    // quote or at its end, so " tail" is dropped. With a blank in front, the quotes stay part of
    // the text.
    EXPECT_EQ("A", Unquote("\"A"));
    EXPECT_EQ("A B", Unquote("\"A B\" tail"));
    EXPECT_EQ(" \"A\"", Unquote(" \"A\""));
    EXPECT_EQ("", Unquote("\""));
}

TEST(CommandTable, NamesInTheirOrderWithSecondNames) {
    const auto& table = CommandTable();
    ASSERT_EQ(164u, table.size());
    struct Spot {
        int index;
        const char* name;
    } spots[] = {
        {0, "OpenCard"},      {9, "SetState"},           {21, "SetField"},      {42, "OpenNotepad"},
        {79, "NoteReturn"},   {82, "GotoField"},         {102, "Import"},       {104, "ViewSide"},
        {143, "ActivateContactManager"}, {144, "MVSetRecord"}, {145, "SelectDB"}, {160, "RecordFind"},
        {163, "RestoreContactManager"},
    };
    for (const auto& s : spots) EXPECT_STREQ(s.name, table[s.index].name) << s.index;

    // FindCommand ignores case, so two names that differ in case alone could not be told apart;
    // the set holds the names in capitals to catch that.
    std::set<std::string> upper;
    for (const auto& c : table) {
        std::string u = c.name;
        for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(upper.insert(u).second) << c.name;
    }

    // index is the place of the name itself, step the place of the command that carries it out:
    // FileOpen stands at 5 and runs as 4. An unknown name gives -1 for both. Blanks around a name
    // are not trimmed, and a mere beginning such as "Open" finds nothing.
    struct Lookup {
        const char* name;
        int index;
        int step;
    } lookups[] = {
        {"OpenCard", 0, 0},  {"opencard", 0, 0},       {"OPENCARD", 0, 0},  {" OpenCard", -1, -1},
        {"OpenCard ", -1, -1}, {"", -1, -1},           {"Open", -1, -1},    {"FileOpen", 5, 4},
        {"SelectDB", 145, 3}, {"LoadDB", 146, 4},      {"SearchOpenList", 152, 15}, {"GroupEditEnd", 98, 97},
        {"FieldGoto", 158, 82}, {"RecordTag", 154, 38}, {"mvsetrecord", 144, 144},
    };
    for (const auto& l : lookups) {
        EXPECT_EQ(l.index, FindCommand(l.name)) << l.name;
        EXPECT_EQ(l.step, CommandStep(l.index)) << l.name;
    }

    // A second name reads and checks what its step does.
    for (int i = 0; i < kCommandCount; ++i) {
        int step = CommandStep(i);
        if (step == i) continue;
        EXPECT_EQ(table[step].argCount, table[i].argCount) << table[i].name;
        EXPECT_EQ(table[step].args, table[i].args) << table[i].name;
        EXPECT_EQ(table[step].check, table[i].check) << table[i].name;
        EXPECT_EQ(table[step].result, table[i].result) << table[i].name;
    }
}

TEST(CommandTable, ChecksAndResultsStandWhereTheyBelong) {
    using C = CommandCheck;
    // The lists are indexed by the CommandCheck value itself, so the values must stay within 0 to
    // 4.
    std::vector<int> byCheck[5];
    std::vector<int> never;
    for (int i = 0; i < kCommandCount; ++i) {
        byCheck[static_cast<int>(CommandTable()[i].check)].push_back(i);
        if (CommandTable()[i].result == CommandResult::kNever) never.push_back(i);
    }
    std::vector<int> card = {42, 80, 81, 99, 100, 101, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114};
    std::vector<int> notepad = {43, 44, 45, 46, 58, 59};
    // 158 stands apart because FieldGoto is a second name of 82 and shares its check.
    std::vector<int> editing = {82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 158};
    EXPECT_EQ(card, byCheck[static_cast<int>(C::kCard)]);
    EXPECT_EQ(notepad, byCheck[static_cast<int>(C::kNotepad)]);
    EXPECT_EQ(std::vector<int>{104}, byCheck[static_cast<int>(C::kView)]);
    EXPECT_EQ(editing, byCheck[static_cast<int>(C::kEditing)]);
    // The two are SetState and NoteReturn; the grammar test relies on SetState failing.
    EXPECT_EQ((std::vector<int>{9, 79}), never);
    EXPECT_EQ(CommandResult::kWhenDone, CommandTable()[7].result);
    EXPECT_EQ(CommandResult::kOpen, CommandTable()[146].result);
}

// An argument's kind decides whether quotes come off before a number is read: GotoNotepad("3")
// gives 3, ShowTagged("1") gives 0. The kind also sets the width, so 70000 becomes 4464 for
// GotoNotepad and stays 70000 for RecordFind.
TEST(CommandTable, ArgumentsReadByTheirKinds) {
    using S = ParsedCommand::Status;
    struct Case {
        const char* command;
        S status;
        std::vector<std::string> texts;   // per argument ("" for numbers)
        std::vector<int32_t> numbers;     // per argument (0 for texts)
    } cases[] = {
        // t: quotes removed, blanks kept; a comma ends the argument first.
        {"AddKeyword(\"A,B\")", S::kOk, {"A"}, {0}},
        {"OpenCard(  spaced  )", S::kOk, {"  spaced  "}, {0}},
        {"OpenCard", S::kOk, {""}, {0}},
        // n: read after unquoting; n': read as it stands.
        {"GotoNotepad( 3)", S::kOk, {""}, {3}},
        {"GotoNotepad(\"3\")", S::kOk, {""}, {3}},
        {"ShowTagged(\"1\")", S::kOk, {""}, {0}},
        {"ShowTagged(1)", S::kOk, {""}, {1}},
        {"GotoNotepad(70000)", S::kOk, {""}, {4464}},
        // n' with a field value: SetField counts from 1, ShowSortField from 0.
        {"SetField(1,Acme Ltd)", S::kOk, {"", "Acme Ltd"}, {1, 0}},
        {"SetField( \"1\",x)", S::kOk, {"", "x"}, {0, 0}},
        {"ShowSortField(1,\"Smith\",1)", S::kOk, {"", "Smith", ""}, {1, 0, 1}},
        // L': 32-bit, as it stands.
        {"RecordFind(zsample,70000,-5)", S::kOk, {"zsample", "", ""}, {0, 70000, -5}},
        {"RecordFind(zsample,\"70000\",2)", S::kOk, {"zsample", "", ""}, {0, 0, 2}},
        {"MVSetRecord(2147483647,16,unused)", S::kOk, {"", "", "unused"}, {2147483647, 16, 0}},
        // Missing arguments are empty, surplus ones and text behind ")" ignored.
        {"NoteWrite(notes.txt,1)", S::kOk, {"notes.txt", "", "", ""}, {0, 1, 0, 0}},
        {"SetField(2,a)junk,more", S::kOk, {"", "a"}, {2, 0}},
        {"ViewSide(2,3,4)", S::kOk, {""}, {2}},
        // Texts that must not be empty.
        {"OpenDatabase()", S::kEmptyArgument, {}, {}},
        {"OpenDatabase(\"\")", S::kEmptyArgument, {}, {}},
        {"CopyDB(a.cvn)", S::kEmptyArgument, {}, {}},
        {"SelectDB", S::kEmptyArgument, {}, {}},
        {"OpenDatabase(sample)", S::kOk, {"sample"}, {0}},
        // Unknown names.
        {"Bogus(1)", S::kUnknown, {}, {}},
        {"", S::kUnknown, {}, {}},
    };
    for (const auto& c : cases) {
        ParsedCommand p = ParseCommand(c.command);
        ASSERT_EQ(c.status, p.status) << c.command;
        if (p.status != S::kOk) continue;
        // A count that differs ends the test here, before the loop indexes values; numbers must
        // have as many elements as texts, since one loop walks both.
        ASSERT_EQ(c.texts.size(), p.count) << c.command;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(c.texts[i], p.values[i].text) << c.command << " #" << i;
            EXPECT_EQ(c.numbers[i], p.values[i].number) << c.command << " #" << i;
        }
    }
}
