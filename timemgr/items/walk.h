// The one walk of the appointment store's indexes that every reader of
// items uses. From a key, entry by entry in key order, it stops by the
// store's three rules: when the store answers no record, when the same
// record comes twice in a row, or when the entry leaves the caller's range
// (its key's user or its record's date, as in_range judges them). The
// visitor sees every entry in range and may end the walk itself by
// answering false. Window-free.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/cvnappdb.h"

namespace timemgr {

enum class WalkOrder { kAppointments, kTasksByDate, kTasksByPriority };

// record and key are the caller's 112- and 15-byte buffers; key holds the
// starting key and, during the walk, the key of the entry visited.
// The index key (user, date, time) a walk starts from.
using WalkKey = std::array<uint8_t, cvnappdb::AppIndexKey::kSize>;
WalkKey AppWalkKey(const char* user, uint32_t date, int16_t time);

using WalkRange = std::function<bool(const uint8_t* record, const uint8_t* key)>;
using WalkVisit = std::function<bool(uint32_t number, const uint8_t* record, const uint8_t* key)>;
// The number of entries visited.
uint32_t AppWalkFrom(HAPPDB calendar, WalkOrder order, uint8_t* record, uint8_t* key, const WalkRange& in_range,
                     const WalkVisit& visit);

}  // namespace timemgr
