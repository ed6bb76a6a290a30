// The reports' window-free geometry and texts (layout.h).
#include "timemgr/print/logic/layout.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/cvntools.h"
#include "timemgr/views/logic/viewdates.h"

namespace timemgr {

namespace {

// The rows are indexed by size class 0 to 2, and the values are positional, in the order
// ClassSizes declares its fields. Moving or inserting a field there shifts every later number
// here. Only the small class sets yearShortNames.
constexpr ClassSizes kSizes[3] = {
    {4, 2, 8, 6, 10, 6, 4, 6, 4, 12, 6, 6, 12, 5, 2, true, 12, 8, 6},
    {5, 3, 12, 8, 12, 8, 8, 8, 6, 16, 10, 8, 16, 8, 4, false, 16, 10, 8},
    {6, 4, 16, 10, 14, 10, 10, 10, 8, 20, 14, 10, 20, 10, 6, false, 20, 12, 10},
};

// The exclusive end of a day: a span is clipped to 0 .. 1440, so its last minute is 1439.
constexpr int kMinutes = 1440;

// MulDiv's rounding: half away from zero.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
    // A zero divisor gives -1, as MulDiv does, instead of a division fault.
    if (c == 0) return -1;
    // The product is formed in 64 bits, since two 32-bit factors can overflow 32.
    const int64_t p = int64_t{a} * b;
    // Half the divisor is added away from zero before the truncating division: 5 * 50 / 100
    // becomes (250 + 50) / 100 = 3, and -5 * 50 / 100 becomes -3. This holds for a positive c.
    const int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int32_t>(q);
}

// Counts bytes, not characters; shorter names pass unchanged.
std::string Cut3(std::string s) { return s.size() > 3 ? s.substr(0, 3) : s; }

struct Ymd {
    int d, m, y;
};
Ymd Split(int32_t day) {
    Ymd r{};
    DATEFROMJULIAN(day, &r.d, &r.m, &r.y);
    return r;
}

template <class... A>
std::string Format(const char* f, A... a) {
    // snprintf cuts a longer result to 255 characters and still terminates it. The arguments go
    // through as C varargs, so strings must be passed as c_str() and match the format.
    char t[256];
    std::snprintf(t, sizeof t, f, a...);
    return t;
}

}  // namespace

// A class outside 0 to 2 falls back to the large sizes, so the index stays within the table.
const ClassSizes& SizesOfClass(int sizeClass) { return kSizes[sizeClass >= 0 && sizeClass <= 2 ? sizeClass : 2]; }

PageArea PrintPageAreaOf(const PrintJob& job, int32_t perInchX, int32_t perInchY) {
    // The right and bottom edges are subtracted in the job's own units and converted once, so each
    // edge carries a single rounding.
    return {PrintTwipsToDevice(job.leftMargin, perInchX), PrintTwipsToDevice(job.pageWidth - job.rightMargin, perInchX),
            PrintTwipsToDevice(job.topMargin, perInchY), PrintTwipsToDevice(job.pageHeight - job.bottomMargin, perInchY)};
}

std::vector<BoxPlace> PlaceBoxes(const std::vector<BoxSpan>& spans) {
    // Boxes left out of the ordering below keep this default of column 0 of 1.
    std::vector<BoxPlace> out(spans.size(), BoxPlace{0, 1});
    std::vector<size_t> order;
    for (size_t i = 0; i < spans.size(); ++i)
        if (std::max(spans[i].start, 0) < std::min(spans[i].end, kMinutes)) order.push_back(i);
    // The sort is stable, so boxes with the same clipped start keep their input order and the
    // lower column goes to the earlier one.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return std::max(spans[a].start, 0) < std::max(spans[b].start, 0); });
    auto startOf = [&](size_t i) { return std::max(spans[i].start, 0); };
    auto endOf = [&](size_t i) { return std::min(spans[i].end, kMinutes); };
    size_t runBegin = 0;
    // Clipped starts are never negative, so -1 makes the first box open a run.
    int runEnd = -1, runColumns = 0;
    // The count is written only when a run ends, because a later box of the same run may still
    // need another column.
    auto closeRun = [&](size_t upTo) {
        for (size_t k = runBegin; k < upTo; ++k) out[order[k]].count = runColumns;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        // Starts are ascending, so a box starting at or after the latest end so far overlaps none
        // before it. Spans are half-open: a box that begins at the minute another ends does not
        // overlap it.
        if (startOf(i) >= runEnd) {  // a run of overlapping boxes ends
            closeRun(k);
            runBegin = k;
            runEnd = -1;
            runColumns = 0;
        }
        // Marks the columns of the run's earlier boxes that truly overlap this one; the first gap
        // is taken. With 540-600, 570-660 and 600-630 the columns are 0, 1 and 0: the third meets
        // only the second and reuses column 0. All three get a count of 2, as the second box links
        // them into one run.
        std::vector<bool> taken;
        for (size_t j = runBegin; j < k; ++j) {
            const size_t o = order[j];
            if (startOf(o) < endOf(i) && startOf(i) < endOf(o)) {
                const size_t c = static_cast<size_t>(out[o].column);
                if (taken.size() <= c) taken.resize(c + 1);
                taken[c] = true;
            }
        }
        int column = 0;
        while (static_cast<size_t>(column) < taken.size() && taken[column]) ++column;
        out[i].column = column;
        runColumns = std::max(runColumns, column + 1);
        runEnd = std::max(runEnd, endOf(i));
    }
    // No later box closes the last run, so it is closed here.
    closeRun(order.size());
    return out;
}

BoxRects BoxRectsOf(int start, int end, int fromTime, int interval, int rows, int32_t gridTop, int32_t gridLeft,
                    int32_t gridWidth, int32_t rowHeight, BoxPlace place, int sideWidth) {
    BoxRects r{};
    // Guards the two divisions by interval below.
    if (interval < 1) interval = 1;
    const int last = std::max(rows - 1, 0);
    // Rows count from fromTime: with fromTime 480 and interval 30, a start of 540 is row 2 and an
    // end of 600 row 4. A start before the grid is clamped to row 0.
    r.startRow = std::clamp((start - fromTime) / interval, 0, last);
    r.endRow = std::max((end - fromTime) / interval, 0);
    if (r.endRow >= rows) r.endRow = last;
    // Columns share the width evenly by integer division; the remainder stays blank at the right.
    const int32_t c = gridWidth / std::max(place.count, 1);
    const int32_t x0 = gridLeft + place.column * c;
    const int32_t w = sideWidth;
    r.top = gridTop + r.startRow * rowHeight;
    r.bottom = gridTop + r.endRow * rowHeight;
    r.left = x0;
    // GDI's Rectangle leaves out its right edge, so the extra unit puts this box's right line on
    // the left line of the next column.
    r.right = x0 + c + 1;
    // A line of width w is centred on its coordinate, so half the pen width keeps each side line
    // inside the box. The fill then starts a full w in and loses w on both sides.
    r.sideLeft = x0 + w / 2;
    r.sideRight = x0 + c - w / 2;
    r.fillLeft = x0 + w;
    r.fillTop = r.top;
    r.fillWidth = c - 2 * w;
    r.fillHeight = (r.endRow - r.startRow) * rowHeight - 1;
    r.textLeft = x0 + w + 4;
    r.textRight = x0 + c - w;
    r.textTop = r.top;
    r.textBottom = r.bottom - rowHeight;
    // This must follow the copies into fillTop and textTop, which keep the unshifted row edge.
    r.top -= 1;  // the outline starts one unit above its first row
    return r;
}

TimeGrid DayGridOf(const TimeGridInput& in) {
    TimeGrid g{};
    // Traced with 1000 free units, 30 per cent notes and a line height of 45: the share is 70,
    // rowsArea 700, rows 15 and gridHeight 675. The notes get (1000 - 675) / 45 = 7 lines, so they
    // also gain what the whole rows left over.
    const int pct = std::clamp(in.notesPercent, 0, 100);
    g.share = in.dayNotes ? 100 - pct : 100;
    g.rowsArea = std::max(MulDivRound(in.bottom - in.y - in.legendHeight, g.share, 100), 0);
    g.rows = in.lineHeight > 0 ? g.rowsArea / in.lineHeight : 0;
    g.timeWidth = g.share != 0 ? in.timeWidth + in.spaceWidth : 0;
    if (g.share == 0) g.rows = 0;
    g.gridLeft = in.left + g.timeWidth;
    g.gridWidth = in.right - g.gridLeft;
    g.gridHeight = g.rows * in.lineHeight;
    g.dayWidth = g.gridWidth;
    if (in.dayNotes && pct != 0 && in.lineHeight > 0)
        g.notesLines = std::max((in.bottom - in.y - in.legendHeight - g.gridHeight) / in.lineHeight, 0);
    return g;
}

TimeGrid WeekGridOf(const TimeGridInput& in) {
    TimeGrid g = DayGridOf(in);
    g.timeWidth = in.timeWidth + in.spaceWidth;  // the day columns keep their place without rows
    g.gridLeft = in.left + g.timeWidth;
    // Seven equal whole-unit columns; gridWidth is then reduced to their sum so the grid ends
    // exactly at the last column.
    g.dayWidth = (in.right - g.gridLeft) / 7;
    g.gridWidth = 7 * g.dayWidth;
    return g;
}

int32_t WeekPageStart(int32_t fromDate, int workWeekStart) {
    // With a start of 1, a Wednesday (3) goes back two days to Monday, while a Sunday (0) moves
    // forward to the next day.
    return fromDate - SundayWeekday(fromDate) + workWeekStart;
}

MonthGrid MonthGridOf(int32_t usableWidth, int32_t y, int32_t bottom, int32_t legendHeight, int32_t firstOfMonth,
                      int weekStart) {
    MonthGrid g{};
    g.dayWidth = usableWidth / 7;
    // Six rows hold any month: a first column of 6 plus 31 days reaches 37 cells, and 42 are
    // there.
    g.cellHeight = (bottom - y - legendHeight) / 6;
    // The second modulo handles a negative difference: a month starting on Sunday with weekStart 1
    // gives -1, which becomes column 6.
    g.firstColumn = ((SundayWeekday(firstOfMonth) - weekStart) % 7 + 7) % 7;
    g.days = MONTHDAYS(firstOfMonth);
    return g;
}

void MonthCell(const MonthGrid& g, int32_t left, int32_t y, int day, int32_t* cellLeft, int32_t* cellTop) {
    // Cell index counted from the top left: with firstColumn 6, day 2 gives 7, the first column of
    // the second row.
    const int i = g.firstColumn + day - 1;
    *cellLeft = left + (i % 7) * g.dayWidth;
    *cellTop = y + (i / 7) * g.cellHeight;
}

YearGrid YearGridOf(int32_t usableWidth, int32_t monthLabelWidth, int32_t y, int32_t bottom) {
    // 37 columns are the most a month row can need: 6 blank ones before day 1 and 31 days.
    return {((bottom - y) / 14) / 2, (usableWidth - monthLabelWidth) / 37};
}

int YearFirstColumn(int32_t firstOfMonth, int weekStart) {
    // The same formula as in MonthGridOf; both must change together.
    return ((SundayWeekday(firstOfMonth) - weekStart) % 7 + 7) % 7;
}

TaskColumns TaskColumnsOf(int32_t left, int32_t usableWidth, int32_t letterWidth, int32_t check, int32_t twoBlanks,
                          int32_t nineNine) {
    TaskColumns c{};
    c.priority = 2 * letterWidth;
    c.done = 2 * check;
    c.gap = twoBlanks;
    // The text takes what is left of the left half, so the day grid starts at the middle of the
    // usable width.
    c.text = usableWidth / 2 - c.priority - c.done - c.gap;
    c.day = nineNine + 3;
    // Whole day columns that fit in the right half: width 2000 with a day of 40 gives 25.
    c.days = c.day > 0 ? usableWidth / (2 * c.day) : 0;
    c.gridLeft = left + c.priority + c.done + c.text + c.gap;
    return c;
}

bool TaskPrinted(const TaskFacts& t, const PrefRecord& p, int32_t fromDate) {
    const bool cancelled = t.flags & 0x08, complete = t.flags & 0x40;
    // Both limits are exclusive. With fromDate 100 and 7 days each way, a due date of 94 passes
    // and 93 does not; a commence date of 106 passes and 107 does not.
    if (p.TaskRestrictOld && !(t.due > fromDate - p.TaskOldDays)) return false;
    if (p.TaskRestrictNew && !(t.commence < fromDate + p.TaskNewDays)) return false;
    // The tests add up: a cancelled task must also pass the complete or incomplete setting.
    if (cancelled && !p.TaskViewCancelled) return false;
    if (complete && !p.TaskViewComplete) return false;
    if (!complete && !p.TaskViewIncomplete) return false;
    return true;
}

std::vector<int> TaskPages(const std::vector<int>& lineCounts, int32_t lineHeight, int32_t available) {
    std::vector<int> pages;
    int page = -1;
    int64_t used = 0;
    for (int k : lineCounts) {
        const int64_t height = int64_t{k} * lineHeight;
        // A task is never split. One taller than the page starts a page of its own and the next
        // task opens another: with 10 lines available, counts 4, 5, 3, 12, 1 go on pages 0, 0, 1,
        // 2, 3.
        if (page < 0 || used > available || used + height > available) {
            ++page;
            used = 0;
        }
        pages.push_back(page);
        used += height;
    }
    return pages;
}

int TextLineCount(const std::string& text) {
    // Empty text counts as one line, and a trailing newline adds one.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

bool TaskBarColumns(int32_t commence, int32_t due, int32_t fromDate, int32_t days, int* first, int* last) {
    // With fromDate 100 and 10 days the window is 99 to 108, so a task from 97 to 101 covers
    // columns 0 to 2. When nothing overlaps, the outputs are left untouched.
    const int32_t firstDay = fromDate - 1, lastDay = fromDate + days - 2;
    const int32_t a = std::max(commence, firstDay), b = std::min(due, lastDay);
    if (days <= 0 || a > b) return false;
    *first = a - firstDay;
    *last = b - firstDay;
    return true;
}

// WEEKNO is given the start day counted from Monday as 0, so Sunday becomes 6 and Monday 0.
int PrintWeekNumber(int32_t day, int weekStart) { return WEEKNO(day, weekStart == 0 ? 6 : weekStart - 1); }

std::string WeekdayName(int sundayWeekday) {
    char t[CVN_NAME_MAX];
    // DAYNAME also counts from Monday as 0, hence the shift by six.
    return DAYNAME((sundayWeekday + 6) % 7, t);
}

std::string MonthName(int month) {
    char t[CVN_NAME_MAX];
    return MONTHNAME(month - 1, t);
}

std::string DayTitleText(int32_t day, bool weekNumbers, int weekStart, bool shortNames) {
    const Ymd d = Split(day);
    std::string wd = WeekdayName(SundayWeekday(day)), mn = MonthName(d.m);
    if (shortNames) wd = Cut3(wd), mn = Cut3(mn);
    if (weekNumbers)
        return Format("%s %s %d, %4.4d [%d]", wd.c_str(), mn.c_str(), d.d, d.y, PrintWeekNumber(day, weekStart));
    return Format("%s %s %d, %4.4d", wd.c_str(), mn.c_str(), d.d, d.y);
}

std::string WeekTitleText(int32_t firstDay, bool weekNumbers, int weekStart, bool shortForm) {
    const Ymd a = Split(firstDay), b = Split(firstDay + 6);
    std::string suffix;
    if (weekNumbers) {
        // A page need not begin on WeekStart, so its first and last days can lie in different
        // weeks; then both numbers are shown, as in " [12-13]". The leading blank is part of the
        // suffix, which stays empty without week numbers.
        const int wa = PrintWeekNumber(firstDay, weekStart), wb = PrintWeekNumber(firstDay + 6, weekStart);
        suffix = wa == wb ? Format(" [%d]", wa) : Format(" [%d-%d]", wa, wb);
    }
    std::string ma = MonthName(a.m), mb = MonthName(b.m);
    const char* s = suffix.c_str();
    if (!shortForm) {
        // The year is tested before the month, so a week across New Year shows both years, as in
        // "December/January 2024/2025".
        if (a.y != b.y) return Format("%s/%s %4.4d/%4.4d%s", ma.c_str(), mb.c_str(), a.y, b.y, s);
        if (a.m != b.m) return Format("%s/%s %4.4d%s", ma.c_str(), mb.c_str(), a.y, s);
        return Format("%s %4.4d%s", ma.c_str(), a.y, s);
    }
    ma = Cut3(ma), mb = Cut3(mb);
    if (a.y != b.y) return Format("%s/%s %2.2d/%2.2d%s", ma.c_str(), mb.c_str(), a.y % 100, b.y % 100, s);
    if (a.m != b.m) return Format("%s/%s %2.2d%s", ma.c_str(), mb.c_str(), a.y % 100, s);
    return Format("%s %2.2d%s", ma.c_str(), a.y % 100, s);
}

std::string WeekDayHeadingText(int32_t day, bool shortForm) {
    std::string wd = WeekdayName(SundayWeekday(day));
    if (shortForm) wd = Cut3(wd);
    return Format("%s %d", wd.c_str(), Split(day).d);
}

std::string MonthTitleText(int32_t day, bool weekNumbers, int weekStart) {
    const Ymd d = Split(day);
    const std::string mn = MonthName(d.m);
    if (!weekNumbers) return Format("%s %d", mn.c_str(), d.y);
    // Steps back to day 1, then on to the last day of the month, for the range of week numbers.
    const int32_t first = day - d.d + 1, lastDay = first + MONTHDAYS(day) - 1;
    return Format("%s %d [%d-%d]", mn.c_str(), d.y, PrintWeekNumber(first, weekStart),
                  PrintWeekNumber(lastDay, weekStart));
}

std::string TaskRangeText(int32_t first, int32_t last) {
    const Ymd a = Split(first), b = Split(last);
    const std::string ma = MonthName(a.m), mb = MonthName(b.m);
    // Comparing years first also separates equal months of different years.
    if (a.y != b.y) return Format("%s/%s %d/%d", ma.c_str(), mb.c_str(), a.y, b.y);
    if (a.m != b.m) return Format("%s/%s %d", ma.c_str(), mb.c_str(), a.y);
    return Format("%s %d", ma.c_str(), a.y);
}

}  // namespace timemgr
