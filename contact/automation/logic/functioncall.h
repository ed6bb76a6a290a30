// How the FUNCTION topic runs a stored call block: what the block asks for
// (PlanCall), and the arguments of an entry unpacked by its format
// (UnpackArguments).
//
// A call completes a field edit that a macro left pending first, unless its
// 32-bit number is exactly 1122 (the field-setting function), so that a row
// of 1122 calls adds to one edit. A number with any of its upper 16 bits
// set, a number without a table entry and a block too short for its header
// are bad calls (code 1). Numbers 2000 to 2004 are answered by the
// dispatcher with the frame; every other entry runs its worker with the
// entry's extra value (the show-list flag or the number itself).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/talk.h"
#include "contact/automation/logic/functiontable.h"

namespace contact::automation {

// The number of the field-setting function.
constexpr uint32_t kSetFieldFunction = 1122;

enum class CallAction : uint8_t {
    kBadCall,  // answered with code 1
    kFrame,    // 2000 to 2004: the dispatcher answers with the frame
    kEntry,    // the worker of a table entry
};

struct CallPlan {
    uint16_t callId = 0;
    uint32_t function = 0;
    bool finishEdit = false;  // complete the pending field edit first
    CallAction action = CallAction::kBadCall;
    const FunctionEntry* entry = nullptr;  // kFrame and kEntry
    uint16_t extra = 0;                    // the entry's extra value
};

// The plan of a stored block, with a field edit pending or not.
CallPlan PlanCall(std::span<const uint8_t> block, bool editPending);

// One argument of an entry as its format letter reads it.
struct MacroArg {
    bool present = false;        // the caller sent a value that was taken
    int32_t number = 0;          // i (16 bits), d, t, ?
    std::string text;            // s
    uint16_t card = 0;           // c: the wire value of an open card
    std::vector<uint8_t> state;  // *: a CardStateBlock, exactly 10,303 bytes
};

// One MacroArg per letter of the format (a letter that takes no argument
// is never present). Texts keep at most textLimit characters; a card is
// taken only when isOpenCard says its value names an open card.
std::vector<MacroArg> UnpackArguments(const talk::CallView& call, std::string_view format, size_t textLimit,
                                      const std::function<bool(uint16_t)>& isOpenCard);

}  // namespace contact::automation
