// The description search: the shown user's next appointment, from a date
// and up to an optional last date, whose text holds a wanted text (case
// blind), among those the view's switches show (cancelled, complete,
// incomplete: the weekly view's for view kind 0, the daily view's for the
// others). Window-free.
#pragma once

#include <cstdint>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// Whether `text` holds `wanted` at some place, letters compared case
// blind; an empty wanted text is in every text.
bool AppTextHolds(const char* text, const char* wanted);

struct FoundItem {
    uint32_t date = 0;
    uint32_t recordNumber = 0;
};

// to 0: no last date. The user's own appointments only (group items keyed
// for the user are not the user's own), never the notes of a day. False
// when none is found.
bool AppSearchDescription(HAPPDB calendar, const PrefRecord& prefs, int view_kind, const char* user, uint32_t from,
                          uint32_t to, const char* wanted, FoundItem* found);

}  // namespace timemgr
