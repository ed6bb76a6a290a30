// The mail program's command vocabulary without windows: the command
// table that command strings and macro requests share, and the walker of a
// command string ("[Name(arg,arg)][Name()]").
//
// A command string: "[" remembers the position after it (a later "["
// replaces it); "]" with a remembered position runs the text between as one
// command and forgets the position; a "[" never closed still runs its text
// at the end. Text outside brackets is passed over. A name runs up to its
// "(" (or the end); arguments are cut at ",", ")" or the end, quotes are
// not special. Names and arguments are at most 255 characters: a longer one
// is refused whole, never cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zmail {

constexpr size_t kCommandCutMax = 255;
// Ids of the mail library's transport interfaces; they have no names.
constexpr int kFirstInterfaceMacro = 1500, kLastInterfaceMacro = 1799;

struct MailCommandName {
    uint16_t id;
    const char* name;
};
// The 92 entries, in the order they are searched.
std::span<const MailCommandName> MailCommandTable();
// The id of a name (compared without regard to case), -1 when the table
// lacks it.
int MailFindCommand(std::string_view name);

// The name of a command up to its "(" (or the end) into *name; answers the
// position just after the "(", or the end of the text without one. Nothing
// when the name is longer than 255 characters.
std::optional<size_t> CmdSplitName(std::string_view command, std::string* name);

enum class ArgumentEnd { kMore, kLast, kTooLong };
// One argument from `pos`: the characters up to ",", ")" or the end into
// *out. kMore with *next the position after the ","; kLast when the list
// ended; kTooLong (and *out empty) for an argument over 255 characters.
ArgumentEnd MailNextArgument(std::string_view text, size_t pos, std::string* out, size_t* next);
// Every argument of the text after the "(" (an empty list is one empty
// argument); nothing when one is too long.
std::optional<std::vector<std::string>> MailSplitArguments(std::string_view text);

// Runs each command of the string in order. A command whose run answers
// false ends the walk (the answer is false); the command of a "[" left
// open runs at the end and its answer is not looked at.
bool MailWalkCommandString(std::string_view text, const std::function<bool(std::string_view command)>& run);

// The command-string arguments of the hand-off names the table lacks:
// "MailMerge" opens a merge note, "FileClose" and "FileExit" do nothing.
enum class HandOffName { kNone, kMailMerge, kIgnored };
HandOffName MailHandOffName(std::string_view name);

}  // namespace zmail
