// Which programs the world may start, and from which names. Window-free.
//
// Only plain file names of the program directory are ever started: the
// suite's programs by number, and the installation's launch items. A name
// from outside is checked here before it is looked up: no folder, drive or
// device part, no wildcard, no blank at either end, and an .EXE file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace world {

struct SuiteProgram {
    uint32_t number;
    const char* executable;
    const char* menuText;  // "&Time Manager"
    const char* barLabel;  // short text of the launch bar button
    const char* helpText;  // launch bar help line
};
const std::vector<SuiteProgram>& suite_programs();
const SuiteProgram* suite_program(uint32_t number);

// True for CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, CLOCK$, with
// or without an extension and trailing dots or blanks.
bool is_device_name(std::string_view name);
// The upper-case executable name for a program name ("ztime" ->
// "ZTIME.EXE"), or nullopt when the name is not a plain .EXE file name.
std::optional<std::string> plain_executable_name(std::string_view name);

// One launch item of the profile: "menu text|FILE.EXE|arguments".
struct LaunchItem {
    std::string menuText;
    std::string executable;  // upper case, checked
    std::string arguments;
};
std::optional<LaunchItem> parse_launch_item(std::string_view value);

}  // namespace world
