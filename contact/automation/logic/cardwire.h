// Cards as they travel in talk blocks: a DBCARD value is 16 bits, a window
// handle is wider, so the program numbers its open cards. A value names a
// card only while that card is open; the values of closed cards are not
// given out again until the numbers wrap around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace contact::automation {

class CardWireTable {
public:
    // The card's value: its own when it has one, else a new one; 0 when all
    // 65,535 values are taken.
    uint16_t Add(uintptr_t window);
    void Remove(uintptr_t window);
    // The open card a value names, or 0.
    uintptr_t WindowOf(uint16_t wire) const;
    // A card's value, or 0 when it has none.
    uint16_t WireOf(uintptr_t window) const;
    size_t size() const { return byWire_.size(); }

private:
    std::map<uint16_t, uintptr_t> byWire_;
    std::map<uintptr_t, uint16_t> byWindow_;
    uint16_t last_ = 0;
};

}  // namespace contact::automation
