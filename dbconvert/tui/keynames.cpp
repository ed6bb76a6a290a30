/*
 * Builds the display name of an event code. KeyName first handles the codes that follow a numeric
 * pattern, then searches the four tables through KeyTableLookup, and last tries the extended
 * function keys and the Alt letters. The table a code is found in decides the prefix put before
 * its name.
 */
#include "dbconvert/tui/keynames.h"

#include <cstdio>

#include "dbconvert/tui/conkeys.h"

namespace tui {
namespace {

// These names are used without a prefix, so the long form of 0x0F00 spells out its own "Shift+".
constexpr TuiKeyNameEntry kPlainKeys[] = {
    {0x4800, "\x18", "Up"},
    {0x5000, "\x19", "Down"},
    {0x4B00, "\x1B", "Left"},
    {0x4D00, "\x1A", "Right"},
    {0x4700, "Home", nullptr},
    {0x4F00, "End", nullptr},
    {0x4900, "PgUp", nullptr},
    {0x5100, "PgDn", nullptr},
    {0x5200, "Ins", nullptr},
    {0x5300, "Del", nullptr},
    {0x0009, "\xC4\xC4\x10\xB3", "Tab"},
    {0x0F00, "\xB3\x11\xC4\xC4", "Shift+Tab"},
    {0x0008, "\x11\xC4", "Backspace"},
    {0x000D, "\x11\xC4\xD9", "Enter"},
    {0x001B, "Esc", nullptr},
};

// Holds the bare key name; KeyName adds "Shift+", so 0xFC00 reads "Shift+Left" in the long form.
// The Ctrl and Alt tables work the same way.
constexpr TuiKeyNameEntry kShiftKeys[] = {
    {0xA100, "Del", nullptr},     {0xA000, "Ins", nullptr},      {0xFC00, "\x1B", "Left"},
    {0xFC01, "\x1A", "Right"},    {0xFC02, "Home", nullptr},     {0xFC03, "End", nullptr},
};

constexpr TuiKeyNameEntry kCtrlKeys[] = {
    {0x7300, "\x1B", "Left"},  {0x7400, "\x1A", "Right"},          {0x8D00, "\x18", "Up"},
    {0x9100, "\x19", "Down"},  {0x7700, "Home", nullptr},          {0x7500, "End", nullptr},
    {0x8400, "PgUp", nullptr}, {0x7600, "PgDn", nullptr},          {0x9200, "Ins", nullptr},
    {0x9300, "Del", nullptr},  {0x9400, "Tab", nullptr},           {0xFC20, "Space", nullptr},
    {0xB500, "?", nullptr},    {0x9000, "Plus", nullptr},          {0x8E00, "Minus", nullptr},
    {0x000A, "\x11\xC4\xD9", "Enter"},
};

constexpr TuiKeyNameEntry kAltKeys[] = {
    {0x8200, "Minus", nullptr},
    {0x8300, "Equal", nullptr},
    {0xFD20, "Space", nullptr},
    {0x2700, ";", nullptr},
};

// The array reference lets the compiler deduce N, so entries can be added without keeping a count.
template <size_t N>
const char* Lookup(uint16_t code, const TuiKeyNameEntry (&table)[N], bool longName) {
    return KeyTableLookup(code, table, static_cast<int>(N), longName);
}

// The format must take a string and then an int, in that order. Output beyond 31 characters is
// cut.
std::string Format(const char* format, const char* prefix, int number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, prefix, number);
    return buffer;
}

}  // namespace

// The first matching entry wins. The pointer returned is the table's own text, not a copy to be
// freed.
const char* KeyTableLookup(uint16_t code, const TuiKeyNameEntry* table, int count, bool longName) {
    for (int i = 0; i < count; ++i)
        if (table[i].code == code) return longName && table[i].longName ? table[i].longName : table[i].shortName;
    return nullptr;
}

std::string KeyName(uint16_t code, bool longName) {
    if (code >= 32 && code <= 255) return std::string(1, static_cast<char>(code));
    // The high byte picks the key: 0x3B00 gives F1 and 0x4400 gives 9 + 1 = F10. The next three
    // ranges count alike.
    if (code >= 0x3B00 && code <= 0x4400) return Format("%sF%d", "", (code - 0x3B00) / 256 + 1);
    if (code >= 0x5400 && code <= 0x5D00) return Format("%s+F%d", "Shift", (code - 0x5400) / 256 + 1);
    if (code >= 0x5E00 && code <= 0x6700) return Format("%s+F%d", "Ctrl", (code - 0x5E00) / 256 + 1);
    if (code >= 0x6800 && code <= 0x7100) return Format("%s+F%d", "Alt", (code - 0x6800) / 256 + 1);
    if (code >= 0xE001 && code <= 0xE01A) return std::string("Ctrl+") + static_cast<char>('A' + code - 0xE001);
    if (code >= 0x7800 && code <= 0x8100) {
        // The remainder puts 0 after 9: 0x7800 gives 1, 0x8000 gives 9 and 0x8100 gives 10 % 10 =
        // 0.
        const int digit = ((code - 0x7800) / 256 + 1) % 10;
        return std::string("Alt+") + static_cast<char>('0' + digit);
    }
    if (const char* name = Lookup(code, kPlainKeys, longName)) return name;
    if (const char* name = Lookup(code, kShiftKeys, longName)) return std::string("Shift+") + name;
    if (const char* name = Lookup(code, kCtrlKeys, longName)) return std::string("Ctrl+") + name;
    if (const char* name = Lookup(code, kAltKeys, longName)) return std::string("Alt+") + name;
    if (code >= 0x8500 && code <= 0x8CFF) {
        static constexpr const char* kPrefix[] = {"", "Shift+", "Ctrl+", "Alt+"};
        // Codes come in pairs of F11 and F12 for each prefix: 0x8A00 is step 5, so prefix 2 and 11
        // + 1 make "Ctrl+F12".
        const int step = (code >> 8) - 0x85;
        return Format("%sF%d", kPrefix[step / 2], 11 + step % 2);
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (code == LetterScanCode(letter) << 8) return std::string("Alt+") + letter;
    // A code without a name gives an empty string.
    return {};
}

std::string KeyNameShort(uint16_t code) { return KeyName(code, false); }
std::string KeyNameLong(uint16_t code) { return KeyName(code, true); }

}  // namespace tui
