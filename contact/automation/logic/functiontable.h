// The contact program's macro functions: every number the FUNCTION topic
// answers, with its entry, the argument format the entry reads (a
// MacroArgFormat, empty when it reads none) and what it answers. Numbers
// outside the table, and every number with bits above the low 16, answer
// code 1.
#pragma once

#include <cstdint>
#include <span>

#include "contact/automation/logic/service.h"

namespace contact::automation {

enum class FunctionAnswer : uint8_t {
    kCode,      // a result code without value
    kString,
    kNumber,
    kFlag,
    kCard,      // DBCARD
    kState,     // DBSTATE
    kToolbar,
};

// The one 16-bit value some entries receive besides the call block.
enum class FunctionExtra : uint8_t {
    kNone,
    kShowList,  // the show-list flag of the search functions
    kNumber,    // the function number, where one entry serves a range
};

struct FunctionEntry {
    uint32_t first;
    uint32_t last;         // the range the entry serves
    const char* entry;     // nullptr: answered by the dispatcher itself
    const char* format;
    FunctionAnswer answer;
    FunctionExtra extra;
    uint16_t showList;     // the flag for kShowList
    Service service;
};

std::span<const FunctionEntry> FunctionTable();

// The entry of a function number, or nullptr.
const FunctionEntry* FindFunction(uint32_t number);

// The extra value the entry receives for this number (0 without one).
uint16_t FunctionExtraValue(const FunctionEntry& entry, uint32_t number);

}  // namespace contact::automation
