// The free-time grid's and the day search's rules (freetime.h).
#include "timemgr/views/logic/freetime.h"

#include <algorithm>

#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

namespace {

// Holds a bitmap of busy minutes, colours and lays out a grid of time slots over day columns, and
// searches days for a free stretch. FreeGridLayout has to run before the hit and scroll functions,
// because they read the row height, visible rows and widths it stores in the FreeGrid. FreeSearch
// reuses one map for the whole search: the callback fills column 0, the minutes before the first
// allowed start are blocked, and FreeDayStart looks for a start in what is left.
constexpr int kDefaultInterval = 30;

// Does no range check, so callers keep minute within the day. Minute 13 is bit 5 of byte 1.
bool Bit(const uint8_t* day, int minute) { return (day[minute / 8] >> (minute % 8)) & 1; }


}  // namespace

bool FreeBusyMap::Mark(int column, int start, int end) {
    if (column < 0 || column >= kFreeMaxColumns) return false;
    // Clamping both ends keeps the writes inside this column's bytes, as minute 1440 would be the
    // first bit of the next day. An empty or reversed range marks nothing and gives false.
    start = std::max(start, 0);
    end = std::min(end, kMinutesPerDay);
    uint8_t* day = bits_.data() + column * kFreeMapBytes;
    bool marked = false;
    for (int m = start; m < end; ++m) {
        day[m / 8] = static_cast<uint8_t>(day[m / 8] | (1u << (m % 8)));
        marked = true;
    }
    return marked;
}

bool FreeBusyMap::Busy(int column, int from, int length) const {
    if (column < 0 || column >= kFreeMaxColumns) return false;
    const uint8_t* day = Day(column);
    // A slot running past midnight is cut off there; the next column is not consulted.
    for (int m = std::max(from, 0); m < std::min(from + length, kMinutesPerDay); ++m)
        if (Bit(day, m)) return true;
    return false;
}

FreeSlotKind FreeSlotOf(const FreeBusyMap& map, int column, int t, int interval, int weekday, const FreeWorkTime& w) {
    if (map.Busy(column, t, interval)) return FreeSlotKind::kBusy;
    return FreeTimeKind(t, weekday, w);
}

FreeSlotKind FreeTimeKind(int t, int weekday, const FreeWorkTime& w) {
    // The end is exclusive, so the default of 0 to 0 means no siesta.
    const bool inSiesta = t >= w.siestaStart && t < w.siestaEnd;
    if (t >= w.workStart && t < w.workEnd && !inSiesta && ViewIsWorkWeekDay(weekday, w.workWeek))
        return FreeSlotKind::kWorking;
    return FreeSlotKind::kOther;
}

int FreeIntervalSetting(int interval) {
    return interval >= 1 && interval <= kMinutesPerDay ? interval : kDefaultInterval;
}

int FreeColumnCount(int choice) {
    static constexpr int kDays[] = {1, 2, 5, 7, 14};
    return choice >= 0 && choice <= 4 ? kDays[choice] : 7;
}

void FreeGridLayout(FreeGrid& g, int textWidth, int textHeight) {
    // The corrected settings are written back into g, so later calls see a usable interval and
    // column count.
    g.interval = FreeIntervalSetting(g.interval);
    g.columns = std::clamp(g.columns, 0, kFreeMaxColumns);
    const int W = g.clientWidth, V = g.scrollWidth;
    g.rowHeight = textHeight + 2;
    g.headerHeight = textHeight + 4;
    g.visibleRows = g.rowHeight > 0 ? std::max(0, (g.clientHeight - g.headerHeight) / g.rowHeight) : 0;
    g.timeWidth = textWidth + 4;
    // Without columns the division below would be by zero, so the single width then fills the room
    // beside the times.
    if (g.columns > 0) {
        g.columnWidth = std::max(0, (W - V - kColumnGap * (g.columns - 1) - g.timeWidth - 8) / g.columns);
        // The time column takes the pixels the division left over.
        g.timeWidth += W - V - (g.columns * (g.columnWidth + kColumnGap) + g.timeWidth + 2) + 1;
    } else {
        g.columnWidth = W - V - g.timeWidth + 1;
    }
}

int FreeColumnLeft(const FreeGrid& g, int column) { return g.timeWidth + 4 + column * (g.columnWidth + kColumnGap); }

int FreeColumnAt(const FreeGrid& g, int x) {
    // A width of 0 marks a window too narrow for columns, and without columns the min below would
    // give -1.
    if (x < g.timeWidth + 4 || g.columnWidth == 0 || g.columns <= 0) return 0;
    // The gap after a column counts as part of that column.
    return std::min((x - g.timeWidth - 4) / (g.columnWidth + kColumnGap), g.columns - 1);
}

int FreeTimeAt(const FreeGrid& g, int y) {
    int row = g.rowHeight + 1 > 0 ? (y - g.headerHeight - 5) / (g.rowHeight + 1) : 0;
    if (y < g.headerHeight + 5) row = 0;
    // An index equal to visibleRows is let through, so a point below the whole rows gives the time
    // after them: from 480 with 10 rows of 30 minutes, 780.
    row = std::min(row, g.visibleRows);
    const int t = g.firstTime + row * g.interval;
    return std::clamp(t, 0, std::max(0, kMinutesPerDay - g.interval));
}

int FreeScrolled(const FreeGrid& g, GridScroll request, int position) {
    const int I = FreeIntervalSetting(g.interval);
    // The page is passed in minutes, not rows, because the position scrolled is a time.
    return GridScrolledBy(g.firstTime, I, g.visibleRows * I, kMinutesPerDay, request, position);
}

int GridScrolledBy(int p, int line, int page, int total, GridScroll request, int position) {
    const int bottom = std::max(0, total - page);
    // At least 1, since the thumb case divides by it.
    line = std::max(line, 1);
    switch (request) {
    case GridScroll::kLineUp: return p != 0 ? std::max(0, p - line) : p;
    case GridScroll::kLineDown: return page + p < total ? p + line : p;
    case GridScroll::kPageUp: return std::max(0, p - page);
    // Jumps to bottom when the next page would reach the end: p 700, page 600 and total 1440 give
    // 840, not 1300.
    case GridScroll::kPageDown: return p + 2 * page >= total ? bottom : std::max(0, p + page);
    case GridScroll::kThumb:
    // With a line of 30, position 500 becomes 480. Bottom itself need not be a multiple of the
    // line.
    case GridScroll::kTrack: return std::clamp(position / line * line, 0, bottom);
    case GridScroll::kTop: return 0;
    case GridScroll::kBottom: return bottom;
    }
    return p;
}

int FreeFirstTimeForInterval(const FreeGrid& g, int interval) {
    interval = FreeIntervalSetting(interval);
    int t = g.firstTime / interval * interval;
    // First time 500 with interval 60 rounds to 480; 20 rows would end at 1680, so it moves back
    // to 240. More rows than a day holds make this negative, which the return turns into 0.
    if (t + g.visibleRows * interval > kMinutesPerDay) t = kMinutesPerDay - g.visibleRows * interval;
    return std::max(t, 0);
}

int FreeDayStart(const uint8_t* busy, int minutes, bool working_day_only, const FreeWorkTime& w) {
    if (minutes < 1 || minutes > kMinutesPerDay) return -1;
    const int from = working_day_only ? std::max(w.workStart, 0) : 0;
    const int to = working_day_only ? std::min(w.workEnd, kMinutesPerDay) : kMinutesPerDay;
    // run[m]: the free minutes from m on, counted backwards once.
    std::array<int, kMinutesPerDay + 1> run{};
    // The extra last element stays 0 and ends the count at midnight. With 600 to 659 busy,
    // run[570] is 30 and run[600] is 0, so one comparison per start is enough below.
    for (int m = kMinutesPerDay - 1; m >= 0; --m) run[m] = Bit(busy, m) ? 0 : run[m + 1] + 1;
    for (int m = from; m < to; ++m) {
        // Only the start is kept out of the siesta; a slot that begins before it may run through
        // it.
        if (m >= w.siestaStart && m < w.siestaEnd) continue;
        if (run[m] >= minutes) return m;
    }
    return -1;
}

FreeFound FreeSearch(const FreeRequest& r, const FreeWorkTime& w, const FreeDayBusy& busy) {
    FreeFound f;
    // A slot longer than a day fits on none: answered at once.
    if (r.minutes < 1 || r.minutes > kMinutesPerDay || r.from <= 0) return f;
    const int32_t last = r.to > 0 ? r.to : kFreeLastDay;
    FreeBusyMap map;
    for (int32_t d = r.from; d <= last; ++d) {
        // Tested before the callback, so busy is not asked about skipped days.
        if (r.workingWeekOnly && !ViewIsWorkWeekDay(SundayWeekday(d), w.workWeek)) continue;
        map.Clear();
        if (!busy(d, &map)) return f;
        // Blocking the early minutes as busy makes FreeDayStart pass over them. Later days are
        // searched from their beginning.
        if (d == r.from) map.Mark(0, 0, r.firstMinute);
        const int start = FreeDayStart(map.Day(0), r.minutes, r.workingDayOnly, w);
        if (start >= 0) return {true, d, start};
    }
    return f;
}

}  // namespace timemgr
