// The task priority control's rules (priority.h).
#include "timemgr/items/logic/priority.h"

#include <algorithm>

namespace timemgr {

int PriorityStep(int value, int by, int minimum, int maximum) { return std::min(std::max(value + by, minimum), maximum); }

std::string PriorityLabel(int value, bool letters) {
    // Only printable letters: a value outside 1-26 shows as a number.
    if (letters && value >= 1 && value <= 26) return std::string(1, static_cast<char>(value + 64));
    return std::to_string(value);
}

}  // namespace timemgr
