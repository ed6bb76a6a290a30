// What the reports read of a calendar, window-free: the appointments a
// view's filters show on a day (dated ones in walk order, then the user's
// repeating ones that fall on the day), the first of a half day, and the
// tasks with their texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// The four filter switches of a view: cancelled, complete, incomplete, group.
struct PrintFilter {
    int16_t cancelled, complete, incomplete, group;
};
PrintFilter WeekFilterOf(const PrefRecord& prefs);
PrintFilter MonthFilterOf(const PrefRecord& prefs);
PrintFilter YearFilterOf(const PrefRecord& prefs);

struct PrintItem {
    uint32_t number = 0;  // record number
    AppImage record{};
    bool repeating = false;
};

// The shown appointments of a day with a start time of 0 or more (the notes
// of the day are never among them).
std::vector<PrintItem> PrintDayItems(HAPPDB calendar, const PrefRecord& prefs, const std::string& user, int32_t day,
                                     const PrintFilter& filter);
// The first shown appointment of the morning (start below 720) or the
// afternoon of a day: dated ones first, then repeating ones (which the
// filters do not hold back); false when none.
bool PrintHalfDayItem(HAPPDB calendar, const PrefRecord& prefs, const std::string& user, int32_t day,
                      const PrintFilter& filter, bool morning, PrintItem* item);

// The user's tasks in the given order (by priority or by date).
std::vector<PrintItem> PrintTasks(HAPPDB calendar, const std::string& user, bool byPriority);

// An item's text, "" when it has none.
std::string PrintAppText(HAPPDB calendar, const AppImage& record);
std::string PrintTaskText(HAPPDB calendar, const AppImage& record);

}  // namespace timemgr
