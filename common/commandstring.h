// Execute strings: the text another program sends on any topic of a
// program's DDE service, kept until its frame runs it, and the grammar the
// contact program and the time manager share.
//
// A command string is any sequence of characters: "[" starts a new command
// (what was collected is dropped), "]" runs what was collected, every other
// character (also outside brackets) is collected. What is collected behind
// the last "]" runs as a last command when it is not empty. The run stops at
// the first command that fails.
//
// A command is a name, then optionally "(" and arguments separated by ",".
// The name is every character up to the first "(" (or the end), matched
// whole: no blanks are removed. An argument ends at the next ",", at ")" or
// at the end; text behind the ")" is ignored, and there is no escape. An
// argument that begins with a double quote is the text up to the next
// double quote (or its end); any other is taken as it stands. A number is
// read as a decimal: leading blanks and tabs skipped, an optional sign, the
// digits up to the first other character; no digits read 0. Missing
// arguments are empty texts (numbers 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cmdstring {

// The longest execute text kept: 255 characters (and its NUL).
constexpr size_t kMaxExecuteText = 255;

// The pending execute text. A new text replaces one not yet run; a text
// longer than 255 characters is refused and leaves the pending one as it was.
class ExecuteText {
public:
    // Keeps the text up to its first NUL within size bytes.
    bool Store(const char* data, size_t size);
    bool Store(std::string_view text) { return Store(text.data(), text.size()); }
    bool pending() const { return pending_; }
    // Hands out the pending text; the run works on this copy.
    std::string Take();

private:
    std::string text_;
    bool pending_ = false;
};

// Runs each command of the text through `run` in order; false at the first
// command that fails (the rest does not run). A text longer than 255
// characters runs nothing and fails.
bool RunCommandString(std::string_view text, const std::function<bool(std::string_view command)>& run);

// The command's name, and in *args the text behind its "(" (empty without).
std::string_view CommandName(std::string_view command, std::string_view* args);

// Reads the arguments of a command one after another.
class ArgumentCursor {
public:
    explicit ArgumentCursor(std::string_view args) : rest_(args) {}
    // The next argument as it stands; empty once the list has ended.
    std::string_view NextRaw();

private:
    std::string_view rest_;
    bool closed_ = false;
};

// An argument without its surrounding double quotes.
std::string_view Unquote(std::string_view raw);

// Decimal numbers as the grammar reads them; a value too large for the
// width keeps its low bits.
int16_t ReadNumber16(std::string_view text);
int32_t ReadNumber32(std::string_view text);

}  // namespace cmdstring
