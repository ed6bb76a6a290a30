// Replies of macro calls (see macroreply.h).
#include "contact/automation/logic/macroreply.h"

namespace contact::automation {

// Builds each reply under the id set by BeginCall and keeps it as the last one; Failure comes
// through here, typed values through Send.
bool ReplySlot::Code(uint16_t code) {
    reply_ = talk::WriteReply(callId_, code);
    ++count_;
    return true;
}

bool ReplySlot::Send(uint16_t code, const talk::TypedValue& value) {
    auto block = talk::WriteReply(callId_, code, value);
    if (!block) {
        // Cleared so that reply() cannot return the previous answer; count_ stays unchanged.
        reply_.clear();
        return false;
    }
    reply_ = std::move(*block);
    ++count_;
    return true;
}

}  // namespace contact::automation
