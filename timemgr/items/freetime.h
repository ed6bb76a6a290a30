// Busy minutes and free time. One routine marks the minutes of a day that
// a user's appointments take, plain and repeating alike, into a map of the
// 1440 minutes; maps of several users are OR-ed by marking them into the
// same map. The conflict test asks whether a span of the map is free; the
// free-time search finds the first run of free minutes of a length, inside
// working hours and outside the siesta when asked, day by day over a range
// of dates and, when asked, working days only. Window-free.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

constexpr int kDayMinutes = 1440;
// The last day a search without an end runs to.
constexpr uint32_t kLastSearchDay = 3649635;

using BusyMap = std::array<uint8_t, kDayMinutes>;

// The switches that decide which appointments count: those of the weekly
// view for view kind 0, those of the daily view for every other kind.
struct BusyFilter {
    bool cancelled, complete, incomplete, group, repeating;
};
BusyFilter AppBusyFilterOf(const PrefRecord& prefs, int view_kind);

// Marks (never clears) every minute from start (inclusive) to end
// (exclusive) of each of the user's appointments of the day that the
// filter lets through, leaving out one record (0: none); repeating
// appointments count on the days they fall, without the other switches.
// An end before its start counts as one DayInterval.
void AppMarkBusyMinutes(HAPPDB calendar, const PrefRecord& prefs, const BusyFilter& filter, const char* user,
                        uint32_t day, BusyMap* map, uint32_t leave_out = 0);
// No minute from start to end (exclusive) marked; minutes outside the day
// count as free.
bool AppIsTimeFree(const BusyMap& map, int start, int end);

// The working day the search keeps to.
struct WorkingDay {
    int start, end;                 // WorkDayStart, WorkDayEnd
    int siestaStart, siestaEnd;     // -1: no siesta
    int weekStart, weekEnd;         // WorkWeekStart, WorkWeekEnd (Sunday 0)
};
WorkingDay WorkingDayOf(const PrefRecord& prefs);

// The first minute from `first` (0: WorkDayStart with working hours only,
// else midnight) that starts a free run of `minutes`; -1 when none. With
// working hours only a run ends after WorkDayEnd (the minute WorkDayEnd
// itself may be in it) and at the siesta.
int AppFindFreeSlotInMap(const BusyMap& map, const WorkingDay& work, int first, int minutes, bool working_hours);

// A free-time search over the busy maps of one or more users.
struct FreeTimeRequest {
    uint32_t from = 0;
    uint32_t to = 0;  // 0: no end (kLastSearchDay)
    uint16_t minutes = 0;
    uint16_t workingWeekOnly = 0;
    uint16_t workingHoursOnly = 0;
};
struct FreeSlot {
    uint32_t day = 0;
    int minute = -1;
};

class FreeTimeSearch {
public:
    FreeTimeSearch(HAPPDB calendar, const PrefRecord& prefs, const BusyFilter& filter, std::vector<std::string> users,
                   const FreeTimeRequest& request);
    // The next slot at or after the search's place: the first minute `first`
    // of `day` (see AppFindFreeSlotInMap), then the following days. keep_on,
    // when given, is asked before each day; answering false ends the search.
    // False when the range holds no more slot.
    bool Next(FreeSlot* found, const std::function<bool(uint32_t day)>& keep_on = {});
    // Where the next call starts: the same day from `minute`, or the next day.
    void ContinueAt(int minute) { first_ = minute; }
    void NextDay();
    uint32_t Day() const { return day_; }
    uint32_t LastDay() const { return last_; }

private:
    bool WorkingWeekday(uint32_t day) const;
    void MarkDay(uint32_t day);

    HAPPDB calendar_;
    const PrefRecord& prefs_;
    BusyFilter filter_;
    std::vector<std::string> users_;
    FreeTimeRequest request_;
    WorkingDay work_;
    uint32_t day_, last_;
    int first_ = 0;
    uint32_t mapDay_ = 0;
    bool mapped_ = false;
    BusyMap map_{};
};

// Whether the range of the request holds a slot for the user (AppFindFreeTime).
bool AppFindFreeTime(HAPPDB calendar, const PrefRecord& prefs, const BusyFilter& filter, const char* user,
                     const FreeTimeRequest& request);

}  // namespace timemgr
