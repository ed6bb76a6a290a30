// The client side of macro talk: the blocks a run sends to the servers of
// other programs' modules (calls, conversions, variable reads), the reply
// slots that take their answers, and the function lines that recorded
// events become. Window-free; the conversations themselves are reached
// through a MacTalkLink (DDE in the program, a fake in tests).
//
// Every request kind has its own call-id counter (it lives as long as the
// program and wraps at 16 bits) and one reply slot. A reply is taken when a
// request of its kind waits, whatever its call id (requests go one at a
// time); one that comes while none waits is dropped. A reply is read
// through its received size: one
// whose value runs past its end or whose type name has no NUL counts as a
// bad call (result code 1, no value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/document.h"
#include "macro/engine/value.h"

namespace zmacro {

enum class MacTalkKind { kFunction, kObject, kVariable };
constexpr int kMacTalkKinds = 3;

struct MacTalkSlot {
    bool waiting = false;      // a request of this kind waits
    uint16_t expected = 0;     // its call id
    uint16_t module = 0;       // the catalogue module it went to
    bool answered = false;
    uint16_t code = 0;         // of the last reply taken
    MacroValue value;
};

struct MacTalkClient {
    uint16_t next_id[kMacTalkKinds] = {};
    MacTalkSlot slot[kMacTalkKinds];

    MacTalkSlot& of(MacTalkKind k) { return slot[static_cast<int>(k)]; }
    // The next call id of the kind (the counter then moves on).
    uint16_t take_id(MacTalkKind k) { return next_id[static_cast<int>(k)]++; }
};

// The call block: the function number, then one argument per declared
// parameter, each converted beforehand to the parameter's type by the
// caller; `omitted` ones go with their type name and length 0. The type
// name is the catalogue's name of the value's type (empty when none).
// Nothing when a value is longer than a block can carry.
std::optional<std::vector<uint8_t>> MacTalkWriteCall(const MacroCatalogue& cat, uint16_t call_id, uint32_t function,
                                                     const std::vector<MacroValue>& args,
                                                     const std::vector<bool>& omitted);
// A conversion request of the source value to the target type.
std::optional<std::vector<uint8_t>> MacTalkWriteConvert(const MacroCatalogue& cat, uint16_t call_id,
                                                        const MacroValue& source, MacroTypeCode target);
// The 23-byte variable request.
std::vector<uint8_t> MacTalkWriteVariable(uint16_t call_id, uint32_t variable);

// Sets up the slot for a request that is about to go out.
void MacTalkExpect(MacTalkSlot& slot, uint16_t call_id, uint16_t module);
// Takes a received reply into the slot: false (dropped, slot unchanged)
// when no request waits. The value is typed by
// the catalogue (a name it lacks gives an empty value of no type).
bool MacTalkTakeReply(const MacroCatalogue& cat, MacTalkSlot& slot, std::span<const uint8_t> block);

// What a recorded event becomes: a function line (code '@', no result)
// calling the event's function of `module` with one argument expression
// per event argument (left out: empty; a system variable of the module:
// its reference; typed data: a literal of STRING, NUMBER, DATE, TIME, FLAG
// or CURRENCY). The line holds new references to what it names. Nothing
// (and no reference kept) when the event cannot be read, names a variable
// the module lacks, a type it cannot take, or does not fit a line.
std::optional<std::vector<uint8_t>> MacRecordEventLine(MacroDocument& doc, const MacroCatalogue& cat,
                                                       uint16_t module, std::span<const uint8_t> event);

}  // namespace zmacro
