// The profile file's text (CORVANE.INI): sections of key=value lines.
// Window-free.
//
//   [Section]
//   key=value
//   ; comment
// Section and key names compare without regard to case; blanks around
// names and values are dropped; a value in double quotes keeps its blanks.
// Key lines before the first section header belong to no section: they
// are neither listed nor read (a section named "" is one with a "[]"
// header), and are kept when the text is written back.
// Lines that are neither (and comments) are kept as they stand when the
// text is written back. A name holding ']', '=', ';' at its start, or a line
// end, and a value holding a line end, are refused: a value never adds a
// line or a key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace world {

class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(std::string_view text);

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // False when a name or the value is refused.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool remove(std::string_view section, std::string_view key);
    // The keys of a section in file order.
    std::vector<std::string> keys(std::string_view section) const;
    std::string text() const;

private:
    struct Line {
        std::string raw;
        std::string section;  // for a section line: its name
        std::string key;      // for a key line: its name
        bool isSection = false;
        bool isKey = false;
        bool inSection = false;  // a section header stands before the line
    };
    // Index of the key line, or -1; *sectionEnd gets the index after the
    // section's last line (or -1 when the section is missing).
    long find(std::string_view section, std::string_view key, long* sectionEnd) const;
    std::vector<Line> lines_;
};

bool valid_profile_name(std::string_view name);
// A decimal number with optional sign and blanks around; nullopt when the
// text is no number or leaves 32 bits.
std::optional<int32_t> parse_profile_int(std::string_view text);

}  // namespace world
