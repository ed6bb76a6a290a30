// The answer of a macro call, a conversion or a variable request: the
// MacroReturn* family builds a TalkReplyBlock with the call id taken when
// the call began to run, and the slot keeps it until the next reply
// replaces it, so that the library can request it again. Announcing it is
// the caller's part.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/talk.h"

namespace contact::automation {

class ReplySlot {
public:
    // The call that runs now; every reply carries its id until the next.
    void BeginCall(uint16_t callId) { callId_ = callId; }
    uint16_t callId() const { return callId_; }

    // Each builds the reply and keeps it; false (and the previous reply
    // gone) when the value does not fit a block.
    bool Failure() { return Code(talk::kBadCall); }
    bool Code(uint16_t code);
    bool Send(uint16_t code, const talk::TypedValue& value);
    bool String(std::string_view text, uint16_t code) { return Send(code, talk::TypedValue::String(text)); }
    bool Number(double value, uint16_t code) { return Send(code, talk::TypedValue::Number(value)); }
    bool Flag(uint16_t value, uint16_t code) { return Send(code, talk::TypedValue::Flag(value)); }
    bool Card(uint16_t card, uint16_t code) { return Send(code, talk::TypedValue::Card(card)); }
    bool Toolbar(uint16_t toolbar, uint16_t code) { return Send(code, talk::TypedValue::Toolbar(toolbar)); }
    bool State(std::span<const uint8_t, talk::kDbStateSize> state, uint16_t code) {
        return Send(code, talk::TypedValue::State(state));
    }

    // The last reply; empty before the first.
    const std::vector<uint8_t>& reply() const { return reply_; }
    // Replies built so far.
    uint32_t count() const { return count_; }
    void Free() { reply_.clear(); }

private:
    uint16_t callId_ = 0;
    std::vector<uint8_t> reply_;
    uint32_t count_ = 0;
};

}  // namespace contact::automation
