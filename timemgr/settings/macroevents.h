// The feed of the time manager's user actions for macro recording.
//
// Right after the frame, a calendar window, a view or an item dialog has
// carried out a user action, it announces it with MacroAnnounceEvent: the
// event number (the number of the macro function that repeats the action)
// and its arguments by a format of one letter per argument (common/talk.h:
// i, l, s, S, d, ?, @, *). The feed builds the TalkEventBlock, keeps it as
// the last event (what a recorder fetches) and hands it to the listener
// when one is set: the program's DDE service, or a test. One feed per
// process, on the program's one thread. Window-free.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/talk.h"

namespace timemgr {

class MacroEventListener {
public:
    virtual ~MacroEventListener() = default;
    // The block of an announced event; true when it was taken.
    virtual bool EventAnnounced(const std::vector<uint8_t>& block) = 0;
};

class MacroEventFeed {
public:
    // 1 when the event was announced, 0 when its values do not fit the
    // format or the listener refused it.
    int Announce(uint32_t event, std::string_view format, std::initializer_list<talk::EventValue> values);
    const std::vector<uint8_t>& last() const { return last_; }
    // The listener, or null; returns the one before.
    MacroEventListener* SetListener(MacroEventListener* listener);

private:
    std::vector<uint8_t> last_;
    MacroEventListener* listener_ = nullptr;
};

// The process's feed.
MacroEventFeed& MacroEvents();

inline int MacroAnnounceEvent(uint32_t event, std::string_view format = {},
                              std::initializer_list<talk::EventValue> values = {}) {
    return MacroEvents().Announce(event, format, values);
}

}  // namespace timemgr
