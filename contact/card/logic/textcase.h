// Upper and lower case of the ANSI code page (Windows-1252) the program
// shows its texts in, and comparison without regard to case. Window-free.
#pragma once

#include <string>
#include <string_view>

namespace contact {

char ToUpperAnsi(char c);
char ToLowerAnsi(char c);
std::string ToUpperAnsi(std::string_view text);
// Below, equal or above 0, comparing the upper-case forms byte by byte.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace contact
