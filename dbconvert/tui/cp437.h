// Code page 437, the character set of the converter's screen cells, and its
// Unicode forms: the console shows cells through this table and key records
// come back through its inverse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tui {

// The Unicode character that shows a cell's byte (0 shows as a blank; 1-31
// and 127 are the code page's pictures).
char16_t Cp437ToUnicode(uint8_t c);
// The byte of a typed Unicode character, -1 when the code page has none.
int UnicodeToCp437(char16_t u);
// Bytes of the code page as UTF-8 text, for dumps and messages.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace tui
