/*
 * Checks a record's primary markers: 0, 1, 1 is in order, while 1, 0 and 0, 0 are not.
 */
#include "contact/card/logic/dbtools.h"

#include <algorithm>

namespace contact {

bool PrimaryNeedsFix(const std::vector<uint16_t>& markers) {
    if (markers.empty()) return false;
    if (markers[0] != 0) return true;
    return std::any_of(markers.begin() + 1, markers.end(), [](uint16_t m) { return m == 0; });
}

}  // namespace contact
