/*
 * Keeps the fixed table of startable programs and turns names from outside into checked executable
 * names. parse_launch_item cuts a profile value into menu text, program and arguments and hands
 * the program part to plain_executable_name, which in turn asks is_device_name. The checks look at
 * the text alone, not at the disk, so an accepted name need not exist.
 */
#include "platform/cvnworld/launchnames.h"

#include "platform/cvnworld/usersfile.h"

namespace world {

// The numbers are keys, not positions: 6 is followed by 8, so look programs up through
// suite_program. The table is static, so pointers into it stay valid after the call.
const std::vector<SuiteProgram>& suite_programs() {
    static const std::vector<SuiteProgram> programs = {
        {0, "ZMACRO.EXE", "M&acro Manager", "MM", "Start or switch to the Macro Manager"},
        {1, "ZCONTACT.EXE", "&Contact Manager", "CM", "Start or switch to the Contact Manager"},
        {2, "ZWP.EXE", "&Word Processor", "WP", "Start or switch to the Word Processor"},
        {3, "ZTIME.EXE", "&Time Manager", "TM", "Start or switch to the Time Manager"},
        {4, "ZMAIL.EXE", "&Mail Manager", "MA", "Start or switch to the Mail Manager"},
        {5, "ZCLOCK.EXE", "&Global Clock", "GC", "Start or switch to the Global Clock"},
        {6, "ZDIALER.EXE", "&Dialer", "DI", "Start or switch to the Dialer"},
        {8, "ZCALC.EXE", "Ca&lculator", "CA", "Start or switch to the Calculator"},
    };
    return programs;
}

const SuiteProgram* suite_program(uint32_t number) {
    for (const SuiteProgram& p : suite_programs())
        if (p.number == number) return &p;
    return nullptr;
}

bool is_device_name(std::string_view name) {
    size_t dot = name.find('.');
    // Cutting at the first dot catches names with several extensions: "nul.tar.exe" leaves "nul".
    // Without a dot the whole name is taken.
    std::string_view base = name.substr(0, dot);
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.remove_suffix(1);
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* f : fixed)
        if (equal_no_case(base, f)) return true;
    if (base.size() == 4 && base[3] >= '0' && base[3] <= '9' &&
        (equal_no_case(base.substr(0, 3), "COM") || equal_no_case(base.substr(0, 3), "LPT")))
        return true;
    return false;
}

std::optional<std::string> plain_executable_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return std::nullopt;
    // Windows drops dots and blanks at the end of a file name, so such a name could open another
    // file than the one checked.
    if (name.front() == ' ' || name.back() == ' ' || name.back() == '.') return std::nullopt;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and refused as control
        // characters without the cast.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || std::string_view("\\/:*?\"<>|%").find(c) != std::string_view::npos) return std::nullopt;
    }
    if (name == "." || name == ".." || is_device_name(name)) return std::nullopt;
    std::string up;
    for (char c : name) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    // The last dot decides: "a.b.exe" passes as "A.B.EXE", "ztime.bat" is refused.
    size_t dot = up.rfind('.');
    if (dot == std::string::npos) {
        up += ".EXE";
    } else if (up.substr(dot) != ".EXE") {
        return std::nullopt;
    }
    // A bare ".exe" has no name before its ending.
    if (up.size() <= 4) return std::nullopt;
    return up;
}

std::optional<LaunchItem> parse_launch_item(std::string_view value) {
    size_t a = value.find('|');
    if (a == std::string_view::npos) return std::nullopt;
    // The second bar is optional, and later bars belong to the arguments: "a|b.exe|c|d" yields
    // "c|d".
    size_t b = value.find('|', a + 1);
    std::string_view text = value.substr(0, a);
    std::string_view exe = value.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
    std::string_view args = b == std::string_view::npos ? std::string_view() : value.substr(b + 1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!exe.empty() && exe.front() == ' ') exe.remove_prefix(1);
    while (!exe.empty() && exe.back() == ' ') exe.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    auto name = plain_executable_name(exe);
    if (!name) return std::nullopt;
    LaunchItem item;
    item.menuText = std::string(text);
    item.executable = *name;
    item.arguments = std::string(args);
    return item;
}

}  // namespace world
