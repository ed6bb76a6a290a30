// Names of event codes as the converter's screens show them: short names
// use the code page's arrow and key pictures, long names words ("Left",
// "Shift+Tab"). Texts are code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace tui {

struct TuiKeyNameEntry {
    uint16_t code;
    const char* shortName;
    const char* longName;  // null: the short name serves both
};

// The entry's long name when asked for and present, else its short name;
// null when the code is not in the table.
const char* KeyTableLookup(uint16_t code, const TuiKeyNameEntry* table, int count, bool longName);
std::string KeyName(uint16_t code, bool longName);
std::string KeyNameShort(uint16_t code);
std::string KeyNameLong(uint16_t code);

}  // namespace tui
