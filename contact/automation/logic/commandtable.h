// The contact program's command table: the 164 names of its execute
// strings in their fixed order, with what each command reads and checks.
// A command's index selects the step that runs; a second name shares the
// step of the name it stands for (SelectDB runs as SelectDatabase).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "contact/automation/logic/service.h"

namespace contact::automation {

constexpr int kCommandCount = 164;

// How an argument is read.
enum class CommandArg : uint8_t {
    kText,          // t: a text, double quotes removed
    kTextRequired,  // t, not empty: an empty one makes the command fail
    kFieldValue,    // t: a field's value; a date field's value is a date text
    kNumber,        // n: 16-bit, read after the quotes are removed
    kNumberRaw,     // n': 16-bit, read from the argument as it stands
    kLongRaw,       // L': 32-bit, read from the argument as it stands
};

// What the card must be before the command runs.
enum class CommandCheck : uint8_t {
    kNone,
    kCard,      // C: a card window
    kNotepad,   // N: a card window showing its notepads
    kView,      // V: a card window in view mode
    kEditing,   // E: a card window editing a field
};

// What the command answers.
enum class CommandResult : uint8_t {
    kOperation,  // the operation's result
    kAlways,     // success once the operation ran
    kNever,      // runs nothing and fails
    kOpen,       // the result of opening the database
    kWhenDone,   // success only when the operation answered done
};

struct CommandSpec {
    const char* name;
    int sameAs;  // index of the command whose step this name runs, or -1
    CommandCheck check;
    CommandResult result;
    Service service;
    uint8_t argCount;
    std::array<CommandArg, 5> args;
};

const std::array<CommandSpec, kCommandCount>& CommandTable();

// The index of the name (compared whole, without regard to case; the first
// match wins), or -1. The empty name matches nothing.
int FindCommand(std::string_view name);

// The index of the step a command runs: its own, or that of the name it
// stands for.
int CommandStep(int index);

// One argument as its command reads it.
struct CommandValue {
    std::string text;     // the text (t kinds), empty for numbers
    int32_t number = 0;   // n, n' and L' kinds
};

struct ParsedCommand {
    enum class Status : uint8_t { kOk, kUnknown, kEmptyArgument };
    Status status = Status::kUnknown;
    int index = -1;
    uint8_t count = 0;
    std::array<CommandValue, 5> values;
};

// Splits a command into its name and arguments and reads the arguments by
// the kinds of its table entry. Missing arguments read as empty texts and
// 0; surplus ones are ignored.
ParsedCommand ParseCommand(std::string_view command);

}  // namespace contact::automation
