// The reports' page geometry, window-free: the sizes of each size class,
// where appointment boxes go in a day column, the grids of the day, week,
// month, year and task-list pages from the measured font values, the task
// filter and page breaks, and the title texts. All positions are device
// units of the page, before the printing offset is taken off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timemgr/print/logic/job.h"
#include "timemgr/settings/prefs.h"

namespace timemgr {

// Point sizes and pen widths by size class (0 small, 1 medium, 2 large).
struct ClassSizes {
    int smallCalendar, legendColumns;
    int dayTitle, daySmall;                                 // day report
    int weekTitle, weekHeading, weekHoliday, weekSmall;     // week report
    int boxSide;                                            // pen of a box's side lines
    int monthTitle, monthWeekdays, monthCells;              // month report
    int yearTitle, yearNames, yearDays;                     // year report
    bool yearShortNames;
    int taskTitle, taskHeading, taskBody;                   // task list
};
const ClassSizes& SizesOfClass(int sizeClass);

// The usable area of a page at a resolution: x of L and of W - R, y of T
// and of H - B.
struct PageArea {
    int32_t left, right, top, bottom;
};
PageArea PrintPageAreaOf(const PrintJob& job, int32_t perInchX, int32_t perInchY);

// ---------------------------------------------------------------- boxes

// One appointment of a day column in minutes, [start, end).
struct BoxSpan {
    int start, end;
};
// Where a box goes: column (0-based) of count. Each box takes the lowest
// column free over all its minutes among the boxes placed before it (in
// start order), and every box of a run of overlapping boxes has that run's
// largest overlap as its count, so no two boxes ever share a place. Boxes
// without a minute of the day (no time, or wholly outside 0-1439) get
// column 0 of 1.
struct BoxPlace {
    int column, count;
};
std::vector<BoxPlace> PlaceBoxes(const std::vector<BoxSpan>& spans);

// The rows a box covers and its rectangles.
struct BoxRects {
    int startRow, endRow;
    int32_t left, top, right, bottom;              // the outline
    int32_t sideLeft, sideRight;                   // x of the two side lines
    int32_t fillLeft, fillTop, fillWidth, fillHeight;  // a tentative box's grey
    int32_t textLeft, textTop, textRight, textBottom;
};
BoxRects BoxRectsOf(int start, int end, int fromTime, int interval, int rows, int32_t gridTop, int32_t gridLeft,
                    int32_t gridWidth, int32_t rowHeight, BoxPlace place, int sideWidth);

// ------------------------------------------------------------ day / week

struct TimeGridInput {
    int32_t left, right;       // usable x
    int32_t y;                 // below the title rule
    int32_t bottom;            // y of H - B
    int32_t legendHeight;      // 0 without a legend
    bool dayNotes;
    int notesPercent;
    int32_t lineHeight;        // of the time-row font
    int32_t timeWidth;         // width of "99:99AM"
    int32_t spaceWidth;        // width of " "
};
struct TimeGrid {
    int share;                 // per cent of the free area given to the rows
    int32_t rowsArea, rows;
    int32_t timeWidth;         // time column incl. the blank (0 without rows on the day page)
    int32_t gridLeft, gridWidth, gridHeight;
    int32_t dayWidth;          // week: one day column
    int32_t notesLines;        // 0 when no notes are printed
};
TimeGrid DayGridOf(const TimeGridInput& in);
TimeGrid WeekGridOf(const TimeGridInput& in);
// The first day of a week page: the from date less its weekday (Sunday 0)
// plus WorkWeekStart.
int32_t WeekPageStart(int32_t fromDate, int workWeekStart);

// ----------------------------------------------------------------- month

struct MonthGrid {
    int32_t dayWidth, cellHeight;
    int firstColumn;           // of day 1
    int days;
};
// y: top of the day cells; lh: legend height.
MonthGrid MonthGridOf(int32_t usableWidth, int32_t y, int32_t bottom, int32_t legendHeight, int32_t firstOfMonth,
                      int weekStart);
// The cell of day d (1-based): left, top.
void MonthCell(const MonthGrid& g, int32_t left, int32_t y, int day, int32_t* cellLeft, int32_t* cellTop);

// ------------------------------------------------------------------ year

struct YearGrid {
    int32_t halfQuarter;       // q / 2, the space above the weekday letters
    int32_t dayWidth;          // (uw - mw) / 37
};
YearGrid YearGridOf(int32_t usableWidth, int32_t monthLabelWidth, int32_t y, int32_t bottom);
// Column of day 1 of a month.
int YearFirstColumn(int32_t firstOfMonth, int weekStart);

// ------------------------------------------------------------- task list

struct TaskColumns {
    int32_t priority, done, gap, text, day;  // widths
    int32_t days;                            // n day columns
    int32_t gridLeft;
};
// letterWidth: the widest of A-D and 0 with the body font; check: width of
// the check mark; twoBlanks: of "  "; nineNine: of "99".
TaskColumns TaskColumnsOf(int32_t left, int32_t usableWidth, int32_t letterWidth, int32_t check, int32_t twoBlanks,
                          int32_t nineNine);

struct TaskFacts {
    uint16_t flags;
    int32_t due, commence;
};
bool TaskPrinted(const TaskFacts& t, const PrefRecord& prefs, int32_t fromDate);
// The page breaks of a run of printed tasks: the page (0-based) of each,
// given each task's line count, the line height and the available height
// of a page.
std::vector<int> TaskPages(const std::vector<int>& lineCounts, int32_t lineHeight, int32_t available);
int TextLineCount(const std::string& text);
// The columns of a task's bar: first and last column (0-based) of the days
// from commence to due within the n columns starting the day before
// fromDate; false when none lies there.
bool TaskBarColumns(int32_t commence, int32_t due, int32_t fromDate, int32_t days, int* first, int* last);

// ---------------------------------------------------------------- titles

// The week number of a day with the weeks starting on WeekStart (Sunday 0).
int PrintWeekNumber(int32_t day, int weekStart);
// "%s %s %d, %4.4d [%d]" or without the week; shortNames cuts both names
// to three letters.
std::string DayTitleText(int32_t day, bool weekNumbers, int weekStart, bool shortNames);
// The week title of a first day, full or short form.
std::string WeekTitleText(int32_t firstDay, bool weekNumbers, int weekStart, bool shortForm);
// "%s %d" weekday and day of the month; short form cuts the weekday.
std::string WeekDayHeadingText(int32_t day, bool shortForm);
// "%s %d [%d-%d]" or "%s %d".
std::string MonthTitleText(int32_t day, bool weekNumbers, int weekStart);
// The task list's heading over the day columns first .. last.
std::string TaskRangeText(int32_t first, int32_t last);
// Weekday name (Sunday 0) and month name (1-12).
std::string WeekdayName(int sundayWeekday);
std::string MonthName(int month);

}  // namespace timemgr
