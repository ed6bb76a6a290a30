// The appointments a range delete removes: the shown user's own dated
// appointments from one date to another, in key order. Group items keyed
// for the user (owned by the group, not the user) are passed over and the
// walk goes on after them; the notes of a day are never taken.
// Window-free.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cvnappdb.h"

namespace timemgr {

struct RangeItem {
    uint32_t recordNumber;
    uint32_t date;
};

// Nothing when from is after to; a negative from counts from day 0.
std::vector<RangeItem> AppRangeItems(HAPPDB calendar, const char* user, int32_t from, int32_t to);

// The appointments a range copy takes: as AppRangeItems, and with
// show_group also the group items keyed for the user (passed over, the
// walk going on, without it); a repeating one (keyed at day 0) only when
// the range starts at day 0.
std::vector<RangeItem> AppCopyRangeItems(HAPPDB calendar, const char* user, int32_t from, int32_t to,
                                         bool show_group);

}  // namespace timemgr
