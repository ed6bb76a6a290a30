// The macro manager's command line and its hand-over from a second start.
//
// Command line: the first word names a macro file (the extension MAC is
// added when it is read); a word in double quotes is the name between them,
// spaces and all; switches follow a '/': "nowin" opens no macro
// window and loads nothing, "play" plays the named macro once it is loaded.
// Each switch is matched over its own length without regard to case, so
// "/NoWindow" is "nowin" too.
//
// Hand-over: a second start sends the running frame its command line as
// WM_COPYDATA (dwData kMacHandOverData): the text and its NUL, at most
// kMacHandOverMax bytes. The receiver takes the text only when its NUL lies
// inside the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zmacro {

enum CommandLineFlags : unsigned {
    kCmdNoWindow = 1,   // "nowin"
    kCmdPlay = 2,       // "play"
};

// The flags of a command line; `name` gets its first word (empty when the
// line starts with a switch or is blank).
unsigned MacParseCommandLine(std::string_view line, std::string* name);

constexpr uint32_t kMacHandOverData = 0x5A4D434Cu;   // outside the suite messages' codes
constexpr size_t kMacHandOverMax = 1024;

// The bytes a second start sends; empty when the line is too long.
std::vector<uint8_t> MacMakeHandOver(std::string_view line);
// The line of received bytes; false when they are not a hand-over.
bool MacReadHandOver(const void* data, size_t size, std::string* line);

}  // namespace zmacro
