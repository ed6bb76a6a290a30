// The free-time grid's and the day search's rules, window-free: the busy
// map of one bit per minute and day, the colour of a slot, the layout,
// scrolling and hits of the grid, and the search of a free slot over days.
// Times are minutes from midnight; days are day numbers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "timemgr/views/logic/weekgrid.h"

namespace timemgr {

constexpr int kFreeMaxColumns = 14;
constexpr int kFreeMapBytes = kMinutesPerDay / 8;  // one day of the busy map

// Which minutes of up to 14 days somebody is busy: bit n of a day is
// minute n (byte n / 8, least significant bit first). One fixed size
// whatever the number of users and appointments.
class FreeBusyMap {
public:
    void Clear() { bits_.fill(0); }
    // Marks minutes start .. end - 1 of a day column busy, what lies in
    // 0-1439 of a column 0-13; true when any bit was marked.
    bool Mark(int column, int start, int end);
    // Whether any minute from..from + length - 1 of the column is busy.
    bool Busy(int column, int from, int length) const;
    const uint8_t* Day(int column) const { return bits_.data() + column * kFreeMapBytes; }

private:
    std::array<uint8_t, kFreeMaxColumns * kFreeMapBytes> bits_{};
};

// The working time of the settings the grid and the search use.
struct FreeWorkTime {
    int workStart = 540, workEnd = 1020;
    int siestaStart = 0, siestaEnd = 0;
    uint32_t workWeek = 1 | (5u << 16);  // low word the first working day, high word the last
};

enum class FreeSlotKind { kBusy, kWorking, kOther };
// The colour of the slot from t lasting interval minutes in a column of
// weekday (0 Sunday): busy when any minute is, else working time inside
// the working hours of a working day outside the siesta, else other time.
FreeSlotKind FreeSlotOf(const FreeBusyMap& map, int column, int t, int interval, int weekday, const FreeWorkTime& w);
// The colour of a free slot from t: working or other time.
FreeSlotKind FreeTimeKind(int t, int weekday, const FreeWorkTime& w);

// A setting read as the grid and view take it: out of range, the default.
int FreeIntervalSetting(int interval);  // 1-1440, default 30
int FreeColumnCount(int choice);        // FreeColumns 0-4 as 1, 2, 5, 7, 14 days; default 7

// The grid's geometry for the text "12:00" of textWidth x textHeight.
struct FreeGrid {
    int clientWidth = 0, clientHeight = 0, scrollWidth = 0;
    int columns = 7, interval = 30, firstTime = 480;
    int rowHeight = 0, headerHeight = 0, visibleRows = 0, timeWidth = 0, columnWidth = 0;
};
void FreeGridLayout(FreeGrid& g, int textWidth, int textHeight);
// The x where a day column starts.
int FreeColumnLeft(const FreeGrid& g, int column);
// The column under x (0 left of the columns), not past the last one.
int FreeColumnAt(const FreeGrid& g, int x);
// The time of the row under y, within 0 .. 1440 - interval.
int FreeTimeAt(const FreeGrid& g, int y);
// The first time after a scroll request (position for kThumb).
int FreeScrolled(const FreeGrid& g, GridScroll request, int position);
// The scroll rule of the free-time and people grids: position p moved by
// `line`, a page of `page`, within 0 .. total - page (position for kThumb
// and kTrack, rounded down to a line).
int GridScrolledBy(int p, int line, int page, int total, GridScroll request, int position);
// The first time kept by a new interval: rounded down to it and pulled
// back so the shown rows end by midnight, not below 0.
int FreeFirstTimeForInterval(const FreeGrid& g, int interval);

// The first start minute of a free slot of `minutes` in one day's busy
// minutes (1440 bits as FreeBusyMap::Day), from WorkDayStart to before
// WorkDayEnd with working_day_only (else from 0 to 1439), never a start
// inside the siesta; the slot may run past the working day but not past
// midnight. -1 when there is none.
int FreeDayStart(const uint8_t* busy, int minutes, bool working_day_only, const FreeWorkTime& w);

// The day search: days from `from` to `to` (both included; to 0 searches
// on to the last day number), the days outside the working week skipped
// with working_week_only. busy(day, map) fills a cleared day's map (column
// 0) with what the grid shows busy for the chosen users and answers false
// to stop (a Cancel); the first day with a free slot ends the search.
struct FreeRequest {
    int32_t from = 0, to = 0;
    int minutes = 30;
    bool workingWeekOnly = false, workingDayOnly = false;
    int firstMinute = 0;  // on the from day, no start before it (Find next)
};
struct FreeFound {
    bool found = false;
    int32_t day = 0;
    int start = -1;
};
constexpr int32_t kFreeLastDay = 3649635;
using FreeDayBusy = std::function<bool(int32_t day, FreeBusyMap* map)>;
FreeFound FreeSearch(const FreeRequest& r, const FreeWorkTime& w, const FreeDayBusy& busy);

}  // namespace timemgr
