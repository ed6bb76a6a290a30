// The day and week planner grid's rules, window-free: the layout of rows
// and day columns, time at y, day at x, header hits, the swept slot,
// scrolling, the overlap placement of entries, the up and down marks and
// the moves of a dragged entry. Coordinates are the list's client
// coordinates; times are minutes from midnight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace timemgr {

constexpr int kMinutesPerDay = 1440;
constexpr int kColumnGap = 7;  // pixels between two day columns

struct WeekGrid {
    int clientWidth = 0, clientHeight = 0;
    int columns = 7;          // day columns
    int interval = 30;        // minutes per row
    int firstTime = 480;      // time of the top row
    int timeColumnWidth = 0;  // the time labels, with the remainder of the columns' division
    int scrollBarWidth = 0;   // 0 when the whole day fits
    int rowHeight = 0;
    int headerHeight = 0;
    int columnWidth = 0;
    int rows = 0;             // rows that fit
};

// Lays the grid out for the text "12:00" of width textWidth and height
// textHeight; systemScrollWidth is the system's vertical scroll bar width.
// Columns, interval and first time come in with the grid; the first time
// is clamped so that the rows end at midnight at the latest.
void WeekGridLayout(WeekGrid& g, int textWidth, int textHeight, int systemScrollWidth);
// Whether the day does not fit and the grid has its scroll bar.
bool WeekGridScrolls(const WeekGrid& g);
// After a new interval and its layout: the first time rounded down to a
// multiple of the interval and clamped into the day.
void WeekGridRoundFirstTime(WeekGrid& g);

int WeekGridTimeAt(const WeekGrid& g, int y);
int WeekGridDayAt(const WeekGrid& g, int x);
// The day of a header under (x, y), -1 outside the header row.
int WeekGridHeaderHit(const WeekGrid& g, int x, int y);
bool WeekGridInGrid(const WeekGrid& g, int x, int y);
// The slot (day x 1440 + minutes) at (x, y); the first time follows a
// slot above or below the rows shown.
int WeekGridSlotAt(WeekGrid& g, int x, int y);
// Lets the first time follow a time above or below the rows shown; true
// when it moved.
bool WeekGridFollow(WeekGrid& g, int time);

// Scroll requests of the scroll bar and the keys.
enum class GridScroll { kLineUp, kLineDown, kPageUp, kPageDown, kThumb, kTop, kBottom, kTrack };
// The first time after a scroll request (thumb: the position).
int WeekGridScrolled(const WeekGrid& g, GridScroll request, unsigned position);
// The scroll bar's range end (0 to it) and where it stands.
int WeekGridScrollRange(const WeekGrid& g);

// The left edge of a day column's entries.
int WeekGridEntryX(const WeekGrid& g, int day);

// An entry as the placement sees it: its minutes and its day column.
struct GridSpan {
    int start = 0, end = 0, day = 0;
};
struct GridPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
};
// The order of the entries after the placement's sort: longest first,
// equal lengths in the order given.
std::vector<size_t> WeekGridOrder(const std::vector<GridSpan>& spans);
// Where each entry's window goes (indexed as spans), with entries that
// overlap in time sharing their column side by side; spans are taken in
// the order WeekGridOrder gives. Entries with no time of day (start below
// 0) go on the top row shown, one row high, side by side in their day.
std::vector<GridPlace> WeekGridPlace(const WeekGrid& g, const std::vector<GridSpan>& spans,
                                     const std::vector<size_t>& order);

// Rows the painting shows, and the marks of entries above and below them.
int WeekGridVisibleRows(const WeekGrid& g);
struct GridMarks {
    bool up = false, down = false;
};
GridMarks WeekGridMarks(const WeekGrid& g, const std::vector<GridSpan>& spans);

// The end an added entry is shown with: the given end when it lies after
// the start, else start + interval.
int WeekGridShownEnd(int start, int end, int interval);

// A dragged entry (start, end, day) under the pointer at (x, y) with the
// pointer grabbed `grabY` below the entry's top. Shift moves only the
// start (at least 0, at most end - interval); otherwise the entry moves
// whole, kept inside the day. The first time follows; `moved` tells
// whether the start or the day changed, `scrolled` the first time.
struct GridDrag {
    int start = 0, end = 0, day = 0;
    bool moved = false, scrolled = false;
};
GridDrag WeekGridDragStart(WeekGrid& g, GridSpan entry, int y, int grabY);
GridDrag WeekGridDragMove(WeekGrid& g, GridSpan entry, int x, int y, int grabY);

// The weekday of column i when column 0 is `firstWeekday` (0 Sunday).
inline int WeekGridWeekday(int firstWeekday, int column) { return (firstWeekday + column) % 7; }
// Whether a time of a day is working time: inside the working hours,
// outside the siesta, on a working weekday.
bool WeekGridWorking(int time, int weekday, int workStart, int workEnd, int siestaStart, int siestaEnd,
                     uint32_t workWeek);

}  // namespace timemgr
