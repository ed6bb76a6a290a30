// Busy minutes and the free-time search (freetime.h).
#include "timemgr/items/freetime.h"

#include <algorithm>
#include <cassert>

#include "timemgr/items/records.h"
#include "timemgr/items/repeat.h"
#include "timemgr/items/walk.h"
#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

namespace {

using cvnappdb::AppIndexKey;

// Marks the minutes a user's appointments take in a day's map and searches such maps for free
// runs. AppMarkBusyMinutes walks the day's plain appointments, then the repeating ones, and only
// adds marks; FreeTimeSearch::MarkDay clears the map once and then marks all its users into it.
// Next takes the days in order and gives each day's map to AppFindFreeSlotInMap. A find does not
// move the search on, so a caller wanting another slot must call ContinueAt or NextDay before
// calling Next again.
bool OwnedBy(const uint8_t* rec, const char* user) {
    return cvnappdb::SameName(reinterpret_cast<const char*>(rec + AppRecord::Owner::offset), AppRecord::Owner::width,
                              user, cvnappdb::kNameSize);
}

void Mark(BusyMap* map, int start, int end) {
    // Clamping keeps the index inside the map: a span from -30 to 15 marks minutes 0 to 14.
    const int from = std::max(start, 0), to = std::min(end, kDayMinutes);
    for (int m = from; m < to; ++m) (*map)[static_cast<size_t>(m)] = 1;
}

void MarkRecord(const PrefRecord& prefs, const uint8_t* rec, BusyMap* map) {
    const int start = codec::get_i16(rec, AppRecord::Start::offset);
    int end = codec::get_i16(rec, AppRecord::End::offset);
    if (start < 0) return;  // the notes of the day
    // With a DayInterval of 30, a start of 600 and an end of -1 mark 600 to 629. An end equal to
    // the start is left alone and marks nothing.
    if (end < start) end = start + prefs.DayInterval;
    Mark(map, start, end);
}

}  // namespace

BusyFilter AppBusyFilterOf(const PrefRecord& p, int view_kind) {
    if (view_kind == 0)
        return {p.WeekViewCancelled != 0, p.WeekViewComplete != 0, p.WeekViewIncomplete != 0, p.WeekViewGroup != 0,
                p.WeekViewRepeating != 0};
    return {p.DayViewCancelled != 0, p.DayViewComplete != 0, p.DayViewIncomplete != 0, p.DayViewGroup != 0,
            p.DayViewRepeating != 0};
}

void AppMarkBusyMinutes(HAPPDB calendar, const PrefRecord& prefs, const BusyFilter& filter, const char* user,
                        uint32_t day, BusyMap* map, uint32_t leave_out) {
    AppImage rec{};
    WalkKey key = AppWalkKey(user, day, 0);
    auto same_day = [day, user](const uint8_t* r, const uint8_t* k) {
        return codec::get<AppRecord::Date>(r) == day &&
               cvnappdb::SameName(reinterpret_cast<const char*>(k), cvnappdb::kNameSize, user, cvnappdb::kNameSize);
    };
    AppWalkFrom(calendar, WalkOrder::kAppointments, rec.data(), key.data(), same_day,
                [&](uint32_t n, const uint8_t* r, const uint8_t* k) {
                    const uint16_t flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(r));
                    const bool complete = flags & cvnappdb::kFlagComplete;
                    if ((flags & cvnappdb::kFlagCancelled) && !filter.cancelled) return true;
                    // Complete and incomplete exclude each other, so just one of the two switches
                    // applies to a record; the cancelled switch is tested on its own before.
                    if (complete ? !filter.complete : !filter.incomplete) return true;
                    if (n == leave_out) return true;
                    if (!AppBelongsToUser(r, reinterpret_cast<const char*>(k), user, filter.group)) return true;
                    MarkRecord(prefs, r, map);
                    return true;
                });
    if (!filter.repeating) return;
    // Repeating appointments are indexed under date 0 and time 0, so the second walk starts there
    // and AppOccursOn decides for each whether it falls on the day.
    key = AppWalkKey(user, 0, 0);
    auto repeating = [user](const uint8_t* r, const uint8_t* k) {
        return codec::get<AppIndexKey::Date>(k) == 0 && codec::get<AppIndexKey::Time>(k) == 0 && OwnedBy(r, user);
    };
    AppWalkFrom(calendar, WalkOrder::kAppointments, rec.data(), key.data(), repeating,
                [&](uint32_t n, const uint8_t* r, const uint8_t*) {
                    if (n != leave_out && AppOccursOn(prefs, r, day) == 1) MarkRecord(prefs, r, map);
                    return true;
                });
}

bool AppIsTimeFree(const BusyMap& map, int start, int end) {
    const int from = std::max(start, 0), to = std::min(end, kDayMinutes);
    for (int m = from; m < to; ++m)
        if (map[static_cast<size_t>(m)]) return false;
    return true;
}

WorkingDay WorkingDayOf(const PrefRecord& p) {
    return {p.WorkDayStart, p.WorkDayEnd, p.SiestaStart, p.SiestaEnd, p.WorkWeekStart, p.WorkWeekEnd};
}

int AppFindFreeSlotInMap(const BusyMap& map, const WorkingDay& work, int first, int minutes, bool working_hours) {
    if (minutes <= 0) return -1;
    int m = first != 0 ? first : (working_hours ? work.start : 0);
    auto ends_run = [&](int t) {
        // The day's end is tested before the map is indexed, so m + run may reach 1440 without
        // reading past it; a run never crosses midnight.
        if (t >= kDayMinutes || map[static_cast<size_t>(t)]) return true;
        if (!working_hours) return false;
        // With work.end at 1020, minute 1020 still counts, so the last 60-minute run starts at
        // 961.
        return t > work.end || (work.siestaStart >= 0 && t >= work.siestaStart && t < work.siestaEnd);
    };
    for (m = std::max(m, 0); m < kDayMinutes; ++m) {
        if (ends_run(m)) continue;
        int run = 0;
        while (run < minutes && !ends_run(m + run)) ++run;
        if (run == minutes) return m;
        // Asking for 60 minutes from 700 with a siesta from 720 to 780: the run stops after 20, m
        // becomes 720 and the loop goes on at 721, to find 780 at the earliest.
        m += run;  // the minute m + run ends every run that starts before it
    }
    return -1;
}

// prefs is kept by reference and must outlive the search; users and request are held as copies.
FreeTimeSearch::FreeTimeSearch(HAPPDB calendar, const PrefRecord& prefs, const BusyFilter& filter,
                               std::vector<std::string> users, const FreeTimeRequest& request)
    : calendar_(calendar), prefs_(prefs), filter_(filter), users_(std::move(users)), request_(request),
      work_(WorkingDayOf(prefs)), day_(request.from), last_(request.to ? request.to : kLastSearchDay) {}

bool FreeTimeSearch::WorkingWeekday(uint32_t day) const {
    // Packs the first weekday into the low word and the last into the high one: 1 and 5 give
    // 0x00050001.
    const uint32_t week = static_cast<uint16_t>(work_.weekStart) | static_cast<uint32_t>(work_.weekEnd) << 16;
    return ViewIsWorkWeekDay(SundayWeekday(static_cast<int32_t>(day)), week) != 0;
}

void FreeTimeSearch::MarkDay(uint32_t day) {
    // Repeated calls on one day reuse the map, so calendar changes made between them are not seen
    // until the search moves to another day.
    if (mapped_ && mapDay_ == day) return;
    map_.fill(0);
    for (const std::string& u : users_) AppMarkBusyMinutes(calendar_, prefs_, filter_, u.c_str(), day, &map_);
    mapDay_ = day;
    mapped_ = true;
}

void FreeTimeSearch::NextDay() {
    ++day_;
    // A minute set by ContinueAt holds for its own day only.
    first_ = 0;
}

bool FreeTimeSearch::Next(FreeSlot* found, const std::function<bool(uint32_t day)>& keep_on) {
    // The second test stops the loop should day_ wrap round past the largest value.
    for (; day_ <= last_ && day_ >= request_.from; NextDay()) {
        // Asked before the weekday test, so it also hears of days that are then skipped.
        if (keep_on && !keep_on(day_)) return false;
        if (request_.workingWeekOnly && !WorkingWeekday(day_)) continue;
        // A first minute past the day has nothing left on it.
        if (first_ >= kDayMinutes) continue;
        MarkDay(day_);
        const int m = AppFindFreeSlotInMap(map_, work_, first_, request_.minutes, request_.workingHoursOnly);
        if (m >= 0) {
            found->day = day_;
            found->minute = m;
            return true;
        }
    }
    return false;
}

bool AppFindFreeTime(HAPPDB calendar, const PrefRecord& prefs, const BusyFilter& filter, const char* user,
                     const FreeTimeRequest& request) {
    if (request.to && request.to < request.from) return false;
    FreeTimeSearch search(calendar, prefs, filter, {user}, request);
    FreeSlot slot;
    return search.Next(&slot);
}

}  // namespace timemgr
