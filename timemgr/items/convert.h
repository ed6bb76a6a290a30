// The conversion of a calendar of the older version to the current one.
// It works on a copy of the set (<base>~CV.*) made under the calendar's
// write lock: every appointment and task record is rewritten in the
// current form with a fresh identifier, the copy is marked current, and
// only then do its files replace the calendar's. Cancel or a failure
// removes the copy and leaves the calendar's files as they were.
// Window-free: the old user identifiers' names and the progress are the
// caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "timemgr/items/records.h"
#include "timemgr/items/reindex.h"

namespace timemgr {

constexpr unsigned kConvertAppsText = 2370, kConvertTasksText = 2371;

// The login name (at most 8 characters and the NUL into out) of an old
// 32-bit user identifier; false when it names nobody.
using OldUserNames = std::function<bool(uint32_t id, char* out)>;

// Rewrites one record of the older form into the current one. The owner
// and set-by names come from the old identifiers at 12 and 16 where they
// name a user (an identifier of 0 leaves the set-by name empty); otherwise
// the record's own names stay, so that a record converted before keeps
// them. Appointments: end date := date, an end before the start becomes
// start + 30, bytes 12-19 cleared; tasks: the word at 4 and bytes 10-19
// cleared. The member list position and kind at 79-84 and the store's word
// at 108 stay; bytes 89-90 are cleared.
void CalConvertRecord(uint8_t* record, bool task, const OldUserNames& names);

// Converts the calendar at base; kDone once its files are the converted
// ones (the caller then rebuilds the indexes).
CalRunResult CalConvertCalendar(const std::string& base, CalRunProgress& progress, const OldUserNames& names,
                                AppIdSource& ids = AppProcessIds());

}  // namespace timemgr
