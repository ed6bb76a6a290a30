// The feed of user actions (macroevents.h).
#include "timemgr/settings/macroevents.h"

namespace timemgr {

// Builds the event's block, keeps it as the last event and only then offers it to the listener, so
// a refused event still replaces the last one, while values that misfit the format leave it alone.
int MacroEventFeed::Announce(uint32_t event, std::string_view format, std::initializer_list<talk::EventValue> values) {
    std::optional<std::vector<uint8_t>> block = talk::BuildEvent(event, format, values);
    if (!block) return 0;
    last_ = std::move(*block);
    if (listener_ && !listener_->EventAnnounced(last_)) return 0;
    return 1;
}

MacroEventListener* MacroEventFeed::SetListener(MacroEventListener* listener) {
    MacroEventListener* before = listener_;
    listener_ = listener;
    return before;
}

MacroEventFeed& MacroEvents() {
    static MacroEventFeed feed;
    return feed;
}

}  // namespace timemgr
