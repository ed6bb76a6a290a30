// Rules of the database tools, without windows: which contacts of a record
// take the primary marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace contact {

// The markers of a record's contacts in their stored order (primary
// first): true when the first is not primary (0) or a later one is.
bool PrimaryNeedsFix(const std::vector<uint16_t>& markers);
// The marker each contact gets: 0 for the first, 1 for every other.
inline uint16_t PrimaryMarkerAt(size_t index) { return index == 0 ? 0 : 1; }

}  // namespace contact
