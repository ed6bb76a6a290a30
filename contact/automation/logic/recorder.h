// The macro manager as the service sees it while it plays or records:
// which conversation announced the play or the recording (its COMMAND
// conversation), which conversations take the recorded events (an advise
// of "function" on CVNEVENT), and the last event block with the wait for
// its fetch.
//
// When the announcing conversation ends without "stop" the macro manager
// has quit or failed: the play or the recording ends with it. When a
// conversation that took the events ends, a wait for a fetch ends too.
// Conversation numbers are never 0 and never reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "contact/automation/logic/topics.h"

namespace contact::automation {

class MacroPeers {
public:
    // A COMMAND poke: "play" and "record" make conv the announcing one,
    // "stop" ends it; other items change nothing.
    void Poked(CommandPoke poke, uint32_t conv);
    // Advise start and stop on CVNEVENT; only item "function" counts.
    void Advised(std::string_view item, uint32_t conv);
    void Unadvised(std::string_view item, uint32_t conv);

    struct Ended {
        bool macro = false;     // the announcing conversation ended
        bool recorder = false;  // a conversation that took the events ended
    };
    Ended ConversationEnded(uint32_t conv);

    uint32_t announcer() const { return announcer_; }
    size_t recorders() const { return recorders_.size(); }

private:
    uint32_t announcer_ = 0;
    std::set<uint32_t> recorders_;
};

// The last event block. Putting one starts the wait; a fetch, Esc, "stop"
// or the recorder's end ends it.
class EventSlot {
public:
    void Put(std::vector<uint8_t> block) {
        block_ = std::move(block);
        waiting_ = true;
    }
    // What a request of "function" hands out (empty before the first
    // event); the wait ends.
    const std::vector<uint8_t>& Fetch() {
        waiting_ = false;
        return block_;
    }
    bool waiting() const { return waiting_; }
    void EndWait() { waiting_ = false; }
    void Free() {
        block_.clear();
        waiting_ = false;
    }

private:
    std::vector<uint8_t> block_;
    bool waiting_ = false;
};

// The event a user command of the card reports while a macro records: the
// number of the macro function that repeats it and its event format. The
// card is the left-out first argument; a side command adds the side shown
// afterwards (1 to 4).
struct CommandEvent {
    uint32_t event;
    const char* format;
    bool side;
};
std::optional<CommandEvent> EventOfCommand(uint16_t command);

}  // namespace contact::automation
