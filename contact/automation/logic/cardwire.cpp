// Wire values of open cards (see cardwire.h).
#include "contact/automation/logic/cardwire.h"

namespace contact::automation {

// Numbers open windows with 16-bit values through two maps that mirror each other, so a change to
// one must be made in both. Zero stands for "none" on either side and is never given out.
uint16_t CardWireTable::Add(uintptr_t window) {
    if (window == 0) return 0;
    if (uint16_t own = WireOf(window)) return own;
    if (byWire_.size() >= 0xFFFF) return 0;
    uint16_t v = last_;
    // Ends because the size test above leaves at least one value from 1 to 65,535 free.
    do {
        v = static_cast<uint16_t>(v == 0xFFFF ? 1 : v + 1);
    } while (byWire_.count(v));
    last_ = v;
    byWire_[v] = window;
    byWindow_[window] = v;
    return v;
}

void CardWireTable::Remove(uintptr_t window) {
    auto it = byWindow_.find(window);
    if (it == byWindow_.end()) return;
    byWire_.erase(it->second);
    byWindow_.erase(it);
}

uintptr_t CardWireTable::WindowOf(uint16_t wire) const {
    auto it = byWire_.find(wire);
    return it == byWire_.end() ? 0 : it->second;
}

uint16_t CardWireTable::WireOf(uintptr_t window) const {
    auto it = byWindow_.find(window);
    return it == byWindow_.end() ? 0 : it->second;
}

}  // namespace contact::automation
