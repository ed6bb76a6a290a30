// The day and week planner grid's rules (weekgrid.h).
#include "timemgr/views/logic/weekgrid.h"

#include <algorithm>
#include <cassert>

#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

namespace {

// Minutes the rows cover, not the length of the day: 20 rows of 30 minutes give 600. It is 0
// before the layout has set the rows.
int DayMinutes(const WeekGrid& g) { return g.rows * g.interval; }

// The minute range [s, e) an entry covers in its column's table.
void MinutesOf(const GridSpan& span, int& s, int& e) {
    // Both ends are held to 1439 so that loops over [s, e) stay inside the column's 1440 cells. An
    // entry that ends before it starts becomes an empty range and marks no minute.
    s = std::clamp(span.start, 0, kMinutesPerDay - 1);
    e = std::clamp(span.end, 0, kMinutesPerDay - 1);
    e = std::max(e, s);
}

}  // namespace

// The order matters: the rows decide whether a scroll bar is needed, the bar's width then limits
// the columns, and only afterwards are surplus rows cut. With textHeight 16 and clientHeight 500,
// rowHeight is 18, headerHeight 20 and rows 470 / 18 - 1 = 25; at 30 minutes that is 750 minutes,
// so the bar stays.
void WeekGridLayout(WeekGrid& g, int textWidth, int textHeight, int systemScrollWidth) {
    g.rowHeight = textHeight + 2;
    g.headerHeight = textHeight + 4;
    g.timeColumnWidth = textWidth + 14;
    g.scrollBarWidth = systemScrollWidth;
    g.rows = g.rowHeight > 0 ? (g.clientHeight - g.headerHeight - 10) / g.rowHeight - 1 : 0;
    g.rows = std::max(g.rows, 0);
    // Must precede the column division, so that the columns gain the width the bar gives up.
    if (DayMinutes(g) >= kMinutesPerDay) g.scrollBarWidth = 0;
    if (g.columns > 0) {
        const int free = std::max(0, g.clientWidth - 8 - (g.columns - 1) * kColumnGap - g.timeColumnWidth -
                                         g.scrollBarWidth);
        // The remainder goes to the time column so that no pixels are left over: 583 free pixels
        // over 7 columns give 83 each, and the time column grows by 2.
        g.columnWidth = free / g.columns;
        g.timeColumnWidth += free % g.columns;
    } else {
        g.columnWidth = 0;
    }
    if (g.interval > 0 && DayMinutes(g) > kMinutesPerDay) {
        // Rows past the end of the day are cut. An interval that does not divide 1440 needs one
        // more row for the rest: 7 minutes give 205 rows for 1435 minutes, hence 206.
        g.rows = kMinutesPerDay / g.interval;
        if (DayMinutes(g) < kMinutesPerDay) ++g.rows;
    }
    // Pulls a late first time back so that the last row ends at midnight: with 600 minutes shown,
    // 1000 becomes 840.
    if (DayMinutes(g) + g.firstTime > kMinutesPerDay) g.firstTime = std::max(0, kMinutesPerDay - DayMinutes(g));
}

// The opposite of the test by which WeekGridLayout drops the bar, so the two agree as long as rows
// and interval are those of the last layout.
bool WeekGridScrolls(const WeekGrid& g) { return DayMinutes(g) < kMinutesPerDay; }

void WeekGridRoundFirstTime(WeekGrid& g) {
    g.firstTime = g.interval > 0 ? g.firstTime / g.interval * g.interval : 0;
    // Clamping follows the rounding, so near midnight the result is a multiple of the interval
    // only if the interval divides 1440. The last step catches rows that cover more than a day,
    // where this difference is negative.
    if (DayMinutes(g) + g.firstTime > kMinutesPerDay) g.firstTime = kMinutesPerDay - DayMinutes(g);
    g.firstTime = std::max(g.firstTime, 0);
}

int WeekGridTimeAt(const WeekGrid& g, int y) {
    if (g.rowHeight == 0) return 0;
    // Rows are rowHeight + 1 apart (the line between them); below the
    // rows reads the row after the last.
    const int top = g.headerHeight + 4, pitch = g.rowHeight + 1;
    // A point below the rows is held to the row after the last, so its time is firstTime plus the
    // minutes shown; that is what WeekGridFollow takes as lying below the page.
    if (y > top + g.rows * pitch) y = top + g.rows * pitch;
    if (y < 0) y = top - g.rowHeight;
    // With top 24, pitch 19 and 30 minutes a row, y 67 is 43 / 19 = 2 rows down, one hour after
    // firstTime.
    const int time = (y - top) / pitch * g.interval + g.firstTime;
    if (time < 0) return 0;
    if (time > kMinutesPerDay) return kMinutesPerDay - g.interval;
    return time;
}

int WeekGridDayAt(const WeekGrid& g, int x) {
    if (x < g.timeColumnWidth + 4 || g.columnWidth == 0) return 0;
    // The gap after a column counts as part of it. Points outside are taken to the nearest column,
    // so the result cannot tell a hit from a miss; WeekGridHeaderHit does its own tests first for
    // that reason.
    return std::min((x - 4 - g.timeColumnWidth) / (g.columnWidth + kColumnGap), g.columns - 1);
}

int WeekGridHeaderHit(const WeekGrid& g, int x, int y) {
    if (y < 4 || y > g.headerHeight + 4 || x < g.timeColumnWidth + 4 || g.columnWidth == 0) return -1;
    return WeekGridDayAt(g, x);
}

bool WeekGridInGrid(const WeekGrid& g, int x, int y) {
    // A pointer up to 24 pixels above or below the client area still counts, and WeekGridTimeAt
    // brings such a y back to a row. There is no such margin sideways.
    return y >= -24 && y <= g.clientHeight + 24 && x >= 0 &&
           x <= g.timeColumnWidth + 4 + (g.columnWidth + kColumnGap) * g.columns;
}

// Above the page, the time itself becomes the top row. Below it, the page moves just far enough to
// end at the time: with first time 480 and 600 minutes shown, 1110 gives 510. Nothing is rounded
// to the interval here.
bool WeekGridFollow(WeekGrid& g, int time) {
    const int before = g.firstTime;
    if (time < g.firstTime) g.firstTime = time;
    else if (time >= g.firstTime + DayMinutes(g)) g.firstTime = std::max(0, time - DayMinutes(g));
    return g.firstTime != before;
}

int WeekGridSlotAt(WeekGrid& g, int x, int y) {
    const int time = WeekGridTimeAt(g, y);
    const int day = WeekGridDayAt(g, x);
    // Follows only after the time has been read, because a changed firstTime would give the same y
    // another time. Day 2 at 9:00 returns 2 x 1440 + 540 = 3420.
    WeekGridFollow(g, time);
    return day * kMinutesPerDay + time;
}

int WeekGridScrollRange(const WeekGrid& g) { return std::max(0, kMinutesPerDay - DayMinutes(g)); }

// Only computes the new first time; the grid is const, so the caller has to store the result.
int WeekGridScrolled(const WeekGrid& g, GridScroll request, unsigned position) {
    const int first = g.firstTime, page = DayMinutes(g);
    switch (request) {
    case GridScroll::kLineUp:
        return first != 0 ? std::max(0, first - g.interval) : first;
    case GridScroll::kLineDown:
        return page + first < kMinutesPerDay ? first + g.interval : first;
    case GridScroll::kPageUp:
        return std::max(0, first - page);
    case GridScroll::kPageDown:
        // The page stops where it ends at midnight: from 480 with 600 minutes shown, 840 and not
        // 1080. The outer max covers rows that span more than the day.
        return std::max(0, std::min(first + page, kMinutesPerDay - page));
    case GridScroll::kThumb:
        // The position is taken as minutes and rounded down to a whole row: 500 at 30 minutes
        // gives 480.
        return g.interval > 0 ? static_cast<int>(position / static_cast<unsigned>(g.interval)) * g.interval : 0;
    case GridScroll::kTop:
        return 0;
    case GridScroll::kBottom:
        return WeekGridScrollRange(g);
    case GridScroll::kTrack:
        break;
    }
    return first;
}

int WeekGridEntryX(const WeekGrid& g, int day) {
    // The step per day is the one WeekGridDayAt divides by; the two must change together.
    return g.timeColumnWidth + 3 + (g.columnWidth + kColumnGap) * day;
}

std::vector<size_t> WeekGridOrder(const std::vector<GridSpan>& spans) {
    std::vector<size_t> order(spans.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto length = [&](size_t i) { return spans[i].end - spans[i].start; };
    // WeekGridPlace hands out places in this order, so longer entries get theirs first, and the
    // stable sort keeps equal ones from swapping places. Lengths of 30, 60 and 30 give the order
    // 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return length(a) > length(b); });
    return order;
}

// Works on a table with one cell per minute and column, in passes that build on each other: count,
// spread the depth, take places. For 540-660, 540-600 and 600-660 each depth is 2; the long entry
// takes place 1, and both short ones take place 2, one above the other.
std::vector<GridPlace> WeekGridPlace(const WeekGrid& g, const std::vector<GridSpan>& spans,
                                     const std::vector<size_t>& order) {
    assert(order.size() == spans.size());
    std::vector<GridPlace> places(spans.size());
    const int columns = std::max(g.columns, 0);
    struct Cell {
        uint16_t depth = 0, slot = 0;
    };
    std::vector<Cell> table(static_cast<size_t>(columns) * kMinutesPerDay);
    // Guards each access to the table by day. An entry outside the columns takes no part in the
    // sharing but still gets a result, with shown false.
    auto placed = [&](const GridSpan& s) { return s.day >= 0 && s.day < columns; };
    // Entries with no time of day (start below 0) stay out of the minutes:
    // they go side by side along the top row shown.
    auto timed = [&](const GridSpan& s) { return placed(s) && s.start >= 0; };
    auto cells = [&](const GridSpan& s) { return table.data() + static_cast<size_t>(s.day) * kMinutesPerDay; };

    // Each minute counts the entries over it.
    for (size_t i : order) {
        if (!timed(spans[i])) continue;
        int s, e;
        MinutesOf(spans[i], s, e);
        Cell* c = cells(spans[i]);
        for (int m = s; m < e; ++m) ++c[m].depth;
    }
    // An entry takes the deepest of its minutes, and its minutes take it.
    for (size_t i : order) {
        if (!timed(spans[i])) continue;
        int s, e;
        MinutesOf(spans[i], s, e);
        Cell* c = cells(spans[i]);
        uint16_t depth = 0;
        // The maximum must be complete before any minute is raised, hence two loops over the same
        // range.
        for (int m = s; m < e; ++m) depth = std::max(depth, c[m].depth);
        for (int m = s; m < e; ++m) c[m].depth = depth;
    }
    // Each entry takes the next free place among as many as its depth.
    std::vector<int> share(spans.size(), 1), place(spans.size(), 1);
    for (size_t i : order) {
        if (!timed(spans[i])) continue;
        int s, e;
        MinutesOf(spans[i], s, e);
        Cell* c = cells(spans[i]);
        // Starting at 1 gives an entry that covers no minute the full column width and keeps the
        // division by n valid.
        int n = 1, k = 1;
        for (int m = s; m < e; ++m) {
            // The depth is read again because entries later in the order may have raised it since.
            // An entry that overlaps one neighbour gets a third of the width if that neighbour is
            // itself three deep elsewhere.
            n = std::max<int>(n, c[m].depth);
            ++c[m].slot;
            k = std::max<int>(k, c[m].slot);
        }
        // All the entry's minutes take its slot, so a later entry that touches any of them counts
        // on from there. A slot beyond the depth wraps round: slot 4 of 3 becomes place 1.
        for (int m = s; m < e; ++m) c[m].slot = static_cast<uint16_t>(k);
        share[i] = n;
        place[i] = (k - 1) % n + 1;
    }

    std::vector<int> untimed(static_cast<size_t>(columns), 0);
    for (size_t i : order) {
        if (!placed(spans[i]) || spans[i].start >= 0) continue;
        place[i] = ++untimed[static_cast<size_t>(spans[i].day)];
    }
    // Needs a loop of its own, since the number to share by is known only once all untimed entries
    // of the day are counted.
    for (size_t i = 0; i < spans.size(); ++i) {
        if (placed(spans[i]) && spans[i].start < 0) share[i] = untimed[static_cast<size_t>(spans[i].day)];
    }

    const int gridTop = g.headerHeight + 5;
    for (size_t i = 0; i < spans.size(); ++i) {
        const GridSpan& s = spans[i];
        int width = (g.columnWidth + 2) / share[i];
        if (width == 0) width = 5;
        int top = 0, height = 0;
        if (g.interval > 0) {
            // Start and end are each turned into whole rows before subtracting. With firstTime
            // 480, 30 minutes and a pitch of 19, 540-600 gives top 38 and height 38, while 540-555
            // falls within one row, gives 0 and is set to one row's height below.
            top = (s.start - g.firstTime) / g.interval * (g.rowHeight + 1);
            height = (s.end - g.firstTime) / g.interval * (g.rowHeight + 1) - top;
        }
        if (height == 0 || s.start < 0) height = g.rowHeight;
        if (s.start < 0) top = 0;
        top += gridTop;
        if (top < gridTop) {
            // Cuts off what would cover the header: a top 38 pixels too high takes 38 off the
            // height. An entry wholly above ends at height 0.
            height = std::max(0, height - (gridTop - top));
            top = gridTop;
        }
        GridPlace& p = places[i];
        p.x = WeekGridEntryX(g, s.day) + (place[i] - 1) * width;
        p.y = top - 1;
        p.width = width + 1;
        p.height = height + 1;
        // Tells only that the day has a column, not that the entry lies within the rows scrolled
        // into view.
        p.shown = placed(s);
    }
    return places;
}

int WeekGridVisibleRows(const WeekGrid& g) {
    // Divides by the row pitch, line included, so it can differ from g.rows: a client height of
    // 500 with rowHeight 18 and headerHeight 20 gives 24 here and 25 in the layout.
    return g.rowHeight > 0 ? (g.clientHeight - 8 - g.headerHeight - 1) / (g.rowHeight + 1) : 0;
}

GridMarks WeekGridMarks(const WeekGrid& g, const std::vector<GridSpan>& spans) {
    GridMarks marks;
    // With firstTime 480 and 24 rows of 30 minutes this is 1200: an entry starting then sets the
    // down mark, one ending at 480 the up mark, and one partly in view neither.
    const int bottom = g.firstTime + WeekGridVisibleRows(g) * g.interval;
    for (const GridSpan& s : spans) {
        if (s.start < 0) continue;  // no time of day: always on the top row
        if (s.end <= g.firstTime) marks.up = true;
        if (s.start >= bottom) marks.down = true;
    }
    return marks;
}

int WeekGridShownEnd(int start, int end, int interval) {
    // The test for 0 matters only for a negative start, which an end of 0 would otherwise lie
    // after.
    return end != 0 && end > start ? end : start + interval;
}

GridDrag WeekGridDragStart(WeekGrid& g, GridSpan entry, int y, int grabY) {
    GridDrag d{entry.start, entry.end, entry.day};
    // Subtracting grabY turns the pointer into the entry's top edge. The outer max lets 0 win
    // where end - interval is negative. An entry 540-600 at 30 minutes can start at 570 at the
    // latest.
    d.start = std::max(0, std::min(WeekGridTimeAt(g, y - grabY), entry.end - g.interval));
    const int before = g.firstTime;
    if (d.start < g.firstTime) g.firstTime = d.start;
    else if (d.start > g.firstTime + DayMinutes(g)) g.firstTime = d.start - DayMinutes(g);
    d.scrolled = g.firstTime != before;
    d.moved = d.start != entry.start;
    return d;
}

GridDrag WeekGridDragMove(WeekGrid& g, GridSpan entry, int x, int y, int grabY) {
    const int length = entry.end - entry.start;
    GridDrag d;
    // The inner max keeps the upper bound from falling below 0 for an entry longer than a day,
    // which std::clamp does not allow. An entry of 120 minutes starts at 1320 at the latest.
    d.start = std::clamp(WeekGridTimeAt(g, y - grabY), 0, std::max(0, kMinutesPerDay - length));
    d.end = d.start + length;
    d.day = WeekGridDayAt(g, x);
    const int before = g.firstTime;
    if (d.start < g.firstTime) g.firstTime = d.start;
    else if (d.start > g.firstTime + DayMinutes(g)) g.firstTime = d.start - DayMinutes(g);
    d.scrolled = g.firstTime != before;
    d.moved = d.start != entry.start || d.day != entry.day;
    return d;
}

bool WeekGridWorking(int time, int weekday, int workStart, int workEnd, int siestaStart, int siestaEnd,
                     uint32_t workWeek) {
    // Both ranges leave out their end, so work ending at 1020 makes 1020 free time, and a siesta
    // whose start equals its end takes nothing away.
    const bool hours = workStart <= time && time < workEnd;
    const bool siesta = siestaStart <= time && time < siestaEnd;
    return hours && !siesta && ViewIsWorkWeekDay(weekday, workWeek);
}

}  // namespace timemgr
