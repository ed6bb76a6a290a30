// Rules of the database tools, without windows: which contacts of a record
// take the primary marker, and where a database named by its file name is
// looked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace contact {

// The markers of a record's contacts in their stored order (primary
// first): true when the first is not primary (0) or a later one is.
bool PrimaryNeedsFix(const std::vector<uint16_t>& markers);
// The marker each contact gets: 0 for the first, 1 for every other.
inline uint16_t PrimaryMarkerAt(size_t index) { return index == 0 ? 0 : 1; }

// The places tried for a database file name after the path a caller
// already has: the name as given, then its file name in the folder of the
// default database and in the database folder. A candidate longer than the
// 80 characters of a path buffer is left out; so is a repeat.
std::vector<std::string> LocateCandidates(std::string_view name, std::string_view defaultDatabase,
                                          std::string_view databaseFolder);

}  // namespace contact
