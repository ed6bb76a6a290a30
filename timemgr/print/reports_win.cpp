// The five reports (job_win.h): day and week time grids with their boxes,
// the month's half-day cells, the year's half-day bars and the task list
// with its day bars.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/daynotes.h"
#include "timemgr/items/holidays.h"
#include "timemgr/print/job_win.h"
#include "timemgr/print/logic/items.h"

namespace timemgr {

namespace {

using cvnappdb::AppRecord;
using cvnappdb::TaskRecord;

// The three colour bytes are equal, so the blue-green-red order of COLORREF makes no difference
// here.
constexpr COLORREF kTentativeGrey = 0xE0E0E0;
// Measured but not printed: the time column takes its width from this text, so the column does not
// shift with the hours a report shows.
constexpr char kWideTime[] = "99:99AM";
// DT_NOPREFIX keeps an ampersand in a name or title from turning into an underline. DT_VCENTER,
// which the year page adds for its month names, works in GDI only together with DT_SINGLELINE.
constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX;

// The format must take exactly one int; snprintf cuts the result after 31 characters.
std::string Number(const char* format, int n) {
    char t[32];
    std::snprintf(t, sizeof t, format, n);
    return t;
}

// Reads the flags at the AppRecord position. TaskRow and PrintTaskReport call it on task records
// too, so both kinds of record must keep their flags in the same place.
uint16_t FlagsOf(const AppImage& r) { return static_cast<uint16_t>(codec::get<AppRecord::Flags>(r.data())); }
int StartOf(const AppImage& r) { return codec::get_i16(r.data(), AppRecord::Start::offset); }
int EndOf(const AppImage& r) { return codec::get_i16(r.data(), AppRecord::End::offset); }

// Looks the day up by day and month and drops the year, so one entry serves any year. A failed
// read gives an empty text, which the day and week pages test before drawing.
std::string HolidayOf(const PrintContext& c, int32_t day) {
    int d, m, y;
    DATEFROMJULIAN(day, &d, &m, &y);
    AnniRecord rec{};
    if (!AnniReadDay(AnniPathOf(c.prefs->AnniversaryPath), d, m, &rec)) return "";
    const char* t = reinterpret_cast<const char*>(rec.data() + AnniDayRecord::Text::offset);
    // The length stops at width - 1, so a text that fills its field without a terminating zero
    // does not run on into the bytes behind it.
    return std::string(t, strnlen(t, AnniDayRecord::Text::width - 1));
}

// The first state mark that applies, -1 for none; repeating ones show the
// recurring mark when no other applies.
int StateMark(uint16_t flags, bool repeating, bool withRecurring) {
    // The order of these tests is the precedence: an item that is both delegated and complete
    // returns here with the delegated mark, and its completion is not shown.
    if (flags & cvnappdb::kFlagRescheduled) return kMarkResched;
    if (flags & cvnappdb::kFlagDelegated) return kMarkDelegated;
    if (flags & cvnappdb::kFlagComplete) return kMarkDone;
    if (flags & cvnappdb::kFlagCancelled) return kMarkCancelled;
    if (flags & cvnappdb::kFlagLinked) return kMarkLinked;
    // Callers test for m >= 0, so 0 counts as a mark and -1 has to stay outside the range of
    // marks.
    return withRecurring && repeating ? kMarkRecurring : -1;
}

// A bold title from `points` down one point at a time until it fits width;
// make gives the full (false) or short (true) text. draw places it; the
// answer is y below it, or top when nothing fits.
template <class Make, class Draw>
int32_t FittedTitle(const PrintContext& c, int points, int32_t width, int32_t top, Make make, Draw draw) {
    // The short text is tried at a size before the next smaller size, so a large short title wins
    // over a smaller full one. With width 500, a full text of 620 and a short one of 480 at 14
    // points, the short one is drawn at 14 and 13 is not tried.
    for (int pt = points; pt >= 1; --pt) {
        PrintFont f(c, pt, true);
        std::string text = make(false);
        if (f.Width(text) > width) text = make(true);
        if (f.Width(text) <= width) return draw(f, text);
    }
    return top;
}

// Text drawn with its base line at top, as the day titles and headings are.
int32_t TitleAt(const PrintContext& c, int32_t left, int32_t top, const PrintFont& f, const std::string& text) {
    // With top 200, ascent 40, no external leading and a line height of 50, the text is placed at
    // 160 and the answer is 210. What follows therefore starts close under the letters, not a
    // whole line below top.
    const int32_t y = top - f.Metrics().tmAscent - f.Metrics().tmExternalLeading;
    c.Text(left, y, text);
    return y + f.LineHeight();
}

// Draws one appointment from rectangles worked out by BoxRectsOf: frame, side strips, tentative
// grey, pictures, then text. The grey has to come before the pictures and the text, which it would
// otherwise cover. side is the pen width of the strips and h the row height.
void DrawBox(const PrintContext& c, const PrintItem& item, const BoxRects& r, int side, int32_t h) {
    c.Box(r.left, r.top, r.right, r.bottom);
    HPEN pen = CreatePen(PS_SOLID, side, GetTextColor(c.dc));
    HGDIOBJ old = SelectObject(c.dc, pen);
    c.Line(r.sideLeft, r.fillTop, r.sideLeft, r.bottom);
    c.Line(r.sideRight, r.fillTop, r.sideRight, r.bottom);
    // The old pen goes back first, because GDI does not delete a pen properly while it is selected
    // into a device context.
    SelectObject(c.dc, old);
    DeleteObject(pen);
    const uint16_t flags = FlagsOf(item.record);
    if (flags & cvnappdb::kFlagTentative) c.Fill(r.fillLeft, r.fillTop, r.fillWidth, r.fillHeight, kTentativeGrey);
    int32_t x = r.textLeft;
    const int32_t s = h - 1;
    const bool repeating = codec::get<AppRecord::Kind>(item.record.data()) == cvnappdb::kItemRepeating;
    // Draws the next picture and moves x past it. A null bitmap leaves x alone, so a missing
    // picture leaves no hole. With h 20 and textLeft 100, two pictures of 19 put the start of the
    // text at 138.
    auto picture = [&](HBITMAP b) {
        if (!b) return;
        c.Picture(x, r.textTop, s, s, b);
        x += s;
    };
    if (int m = StateMark(flags, repeating, true); m >= 0) picture(PrintMark(c, m));
    if (flags & cvnappdb::kFlagAlarm) picture(PrintMark(c, kMarkAlarm));
    if (int icon = PrintItemTypeIcon(c, item.record.data())) picture(PrintTypeIcon(c, icon));
    const std::string text = PrintAppText(c.calendar, item.record);
    // A box too low to have any text height keeps its frame and pictures but gets no text.
    if (!text.empty() && r.textBottom > r.textTop)
        c.TextIn(x, r.textTop, r.textRight, r.textBottom, text, DT_WORDBREAK | DT_NOPREFIX);
}

// Draws the boxes of one day into a column given by left and width; the day page calls it once and
// the week page seven times. Without rows there is no time scale to place boxes on, so nothing is
// loaded or drawn.
void DrawDayAppointments(const PrintContext& c, int32_t day, int32_t top, int32_t left, int32_t width, int32_t h,
                         int rows) {
    if (rows <= 0) return;
    const std::vector<PrintItem> items = PrintDayItems(c.calendar, *c.prefs, c.user, day, WeekFilterOf(*c.prefs));
    std::vector<BoxSpan> spans;
    // One span goes in per item and in the same order, because the loop below uses the same index
    // k for items, spans and places.
    for (const PrintItem& i : items) spans.push_back({StartOf(i.record), EndOf(i.record)});
    const std::vector<BoxPlace> places = PlaceBoxes(spans);
    const int side = c.Sizes().boxSide;
    for (size_t k = 0; k < items.size(); ++k) {
        const BoxRects r = BoxRectsOf(spans[k].start, spans[k].end, c.job->fromTime, c.job->interval, rows, top, left,
                                      width, h, places[k], side);
        DrawBox(c, items[k], r, side, h);
    }
}

// Row j covers y + j * h up to the next row, and its line lies on the last unit inside it. With y
// 100 and h 20, row 0 has its line at 119. The label is fromTime + j * interval: from 480 with
// interval 30, row 3 is labelled with the time 570.
void DrawTimeRows(const PrintContext& c, int32_t y, int rows, int32_t h, int32_t timeWidth, int32_t lineLeft) {
    for (int j = 0; j < rows; ++j) {
        char t[32] = "";
        STRTIME(static_cast<int16_t>(c.job->fromTime + j * c.job->interval), t);
        c.Line(lineLeft, y + (j + 1) * h - 1, c.area.right, y + (j + 1) * h - 1);
        c.TextIn(c.area.left, y + j * h, c.area.left + timeWidth, y + (j + 1) * h, t, DT_RIGHT | kOneLine);
    }
}

// Gathers what DayGridOf and WeekGridOf need. f must be the font the rows are printed in, since
// its line height becomes the row height and its widths the time column. The values are matched to
// the fields by position, so their order must follow TimeGridInput.
TimeGridInput GridInput(const PrintContext& c, int32_t y, int32_t legend, const PrintFont& f) {
    return {c.area.left, c.area.right, y, c.area.bottom, legend, c.job->dayNotes != 0, c.job->notesPercent,
            f.LineHeight(), f.Width(kWideTime), f.Width(" ")};
}

void DrawNotes(const PrintContext& c, int32_t day, int32_t l, int32_t r, int32_t top, int32_t lines, int32_t h) {
    const std::string notes = DayNotesLoad(c.calendar, c.user, static_cast<uint32_t>(day));
    // The last of the lines stays empty, so 5 lines of height 20 give the text 80 units. With a
    // single line no room is left and nothing is drawn.
    if (!notes.empty() && lines > 1) c.TextIn(l, top, r, top + (lines - 1) * h, notes, DT_WORDBREAK);
}

}  // namespace

// Works down the page with y as the cursor: title, holiday, rule, then the grid with its boxes and
// the notes under it. Every step hands its lower edge to the next, so a step cannot be moved
// without moving what stands below it.
void PrintDayPage(const PrintContext& c, int32_t day) {
    const ClassSizes& s = c.Sizes();
    const PrefRecord& p = *c.prefs;
    // Stays zero without the small calendar, so the sums below need no second test of that
    // setting.
    SIZE cal = {0, 0};
    if (c.job->smallCalendar) cal = PrintDrawSmallCalendar(c, day);
    const int32_t left = c.area.left, top = c.area.top + cal.cy;
    const int32_t width = c.X(c.job->pageWidth - c.job->leftMargin - c.job->rightMargin) - cal.cx;
    int32_t y = FittedTitle(
        c, s.dayTitle, width, top, [&](bool cut) { return DayTitleText(day, p.ShowWeekNumbers != 0, p.WeekStart, cut); },
        [&](const PrintFont& f, const std::string& t) { return TitleAt(c, left, top, f, t); });
    {
        PrintFont small(c, s.daySmall, false);
        const std::string holiday = HolidayOf(c, day);
        if (!holiday.empty()) c.Text(left, y, holiday);
        // The line is skipped even when the day has no holiday, which keeps the grid at the same
        // height from day to day.
        y += small.LineHeight();
    }
    y = PrintDrawTitleRule(c, y);
    // The legend is drawn before the grid because its height goes into GridInput and so has to be
    // known before the rows are counted.
    const int32_t legend = c.job->legend ? PrintDrawLegend(c, s.daySmall) : 0;
    PrintFont rowsFont(c, s.daySmall, false);
    const TimeGridInput in = GridInput(c, y, legend, rowsFont);
    const TimeGrid g = DayGridOf(in);
    const int32_t h = in.lineHeight;
    // The hour lines and labels depend on share, while the boxes depend on the row count, which
    // DrawDayAppointments checks itself.
    if (g.share) DrawTimeRows(c, y, g.rows, h, in.timeWidth, left + in.timeWidth);
    DrawDayAppointments(c, day, y, g.gridLeft, g.gridWidth, h, g.rows);
    if (g.notesLines) DrawNotes(c, day, g.gridLeft, c.area.right, y + g.gridHeight, g.notesLines, h);
}

// Prints seven days from first, which the caller has already moved to the start of a week.
// Headings, holidays, boxes and notes are separate passes over the same seven columns, because
// each band has to be finished before the top of the next is known.
void PrintWeekPage(const PrintContext& c, int32_t first) {
    const ClassSizes& s = c.Sizes();
    const PrefRecord& p = *c.prefs;
    SIZE cal = {0, 0};
    if (c.job->smallCalendar) cal = PrintDrawSmallCalendar(c, first);
    const int32_t left = c.area.left, right = c.area.right, top = c.area.top;
    const int32_t below = FittedTitle(
        c, s.weekTitle, right - left - cal.cx, top,
        [&](bool cut) { return WeekTitleText(first, p.ShowWeekNumbers != 0, p.WeekStart, cut); },
        [&](const PrintFont& f, const std::string& t) {
            c.TextIn(left, top, right - cal.cx, top + f.LineHeight(), t, DT_CENTER | kOneLine);
            return top + f.LineHeight();
        });
    // Title and small calendar stand side by side, so the lower of their two bottom edges decides
    // where the headings start.
    int32_t y = std::max(below, top + static_cast<int32_t>(cal.cy));
    int32_t tw, dw, gl;
    {
        // Measures the columns before the grid exists, with the same font and the same texts as
        // GridInput uses later. The headings and holidays stand on gl and dw, the boxes on
        // gridLeft and dayWidth of the grid, so both calculations must agree or the headings leave
        // their columns.
        PrintFont rowsFont(c, s.weekSmall, false);
        y += rowsFont.LineHeight();
        tw = rowsFont.Width(kWideTime) + rowsFont.Width(" ");
        gl = left + tw;
        // Whole division leaves the remainder at the right edge: 1000 units give columns of 142
        // and 6 units over.
        dw = (right - gl) / 7;
    }
    int32_t headed = y;
    // y must not change inside this loop. The drawing lambda reads it by reference, and the seven
    // headings share it as their base line.
    for (int j = 0; j < 7; ++j) {
        const int32_t x = gl + j * dw;
        headed = FittedTitle(
            c, s.weekHeading, dw, y, [&](bool cut) { return WeekDayHeadingText(first + j, cut); },
            [&](const PrintFont& f, const std::string& t) { return TitleAt(c, x, y, f, t); });
    }
    y = headed;
    {
        PrintFont holidayFont(c, s.weekHoliday, false);
        const int32_t lh = holidayFont.LineHeight();
        for (int j = 0; j < 7; ++j) {
            const std::string holiday = HolidayOf(c, first + j);
            if (!holiday.empty()) c.TextIn(gl + j * dw, y, gl + (j + 1) * dw, y + lh, holiday, kOneLine);
        }
        // One holiday line is reserved for the whole week, used or not.
        y += lh;
    }
    y = PrintDrawTitleRule(c, y);
    const int32_t legend = c.job->legend ? PrintDrawLegend(c, s.weekSmall) : 0;
    PrintFont rowsFont(c, s.weekSmall, false);
    const TimeGridInput in = GridInput(c, y, legend, rowsFont);
    const TimeGrid g = WeekGridOf(in);
    const int32_t h = in.lineHeight;
    if (g.share) DrawTimeRows(c, y, g.rows, h, in.timeWidth, g.gridLeft);
    // Lines stand at the right edge of the seven days, k = 1 to 7. The boxes below start one unit
    // right of a line and are one unit narrower than the day, so they do not cover it.
    for (int k = 1; k <= 7; ++k) c.Line(g.gridLeft + k * g.dayWidth, y, g.gridLeft + k * g.dayWidth, y + g.gridHeight);
    for (int j = 0; j < 7; ++j)
        DrawDayAppointments(c, first + j, y, g.gridLeft + j * g.dayWidth + 1, g.dayWidth - 1, h, g.rows);
    if (g.notesLines) {
        const int32_t nt = y + g.gridHeight;
        // Carries the day lines on through the notes, which lie under the time grid.
        for (int k = 1; k <= 7; ++k)
            c.Line(g.gridLeft + k * g.dayWidth, nt, g.gridLeft + k * g.dayWidth, nt + g.notesLines * h);
        for (int j = 0; j < 7; ++j) {
            const int32_t l = g.gridLeft + j * g.dayWidth + 1;
            DrawNotes(c, first + j, l, l + g.dayWidth - 1, nt, g.notesLines, h);
        }
    }
}

namespace {

// Draws one half-day item into r, a copy that shrinks from the left as pictures are placed. s is
// the side of a picture. Marks for recurring items are left out here, as both StateMark switches
// are false.
void DrawMonthItem(const PrintContext& c, const PrintItem& item, RECT r, int32_t s) {
    // Keeps the full rectangle, which is needed again if the text goes below the pictures.
    const RECT r0 = r;
    c.Box(r.left, r.top, r.right, r.bottom);
    const uint16_t flags = FlagsOf(item.record);
    if (flags & cvnappdb::kFlagTentative)
        c.Fill(r.left + 1, r.top + 1, r.right - r.left - 1, r.bottom - r.top - 2, kTentativeGrey);
    if (int m = StateMark(flags, false, false); m >= 0 && PrintMark(c, m)) {
        c.Picture(r.left + 1, r.top + 1, s, s, PrintMark(c, m));
        r.left += s;
    }
    if (int icon = PrintItemTypeIcon(c, item.record.data()); icon && PrintTypeIcon(c, icon)) {
        c.Picture(r.left + 1, r.top + 1, s, s, PrintTypeIcon(c, icon));
        r.left += s;
    }
    // The text goes where it has the larger area, beside the pictures or under them. In a cell 40
    // wide and 60 high with two pictures of 15, beside gives 10 * 60 = 600 and below 40 * 45 =
    // 1800, so it goes below. Without pictures beside is at least as large, so the text keeps the
    // full rectangle.
    const int64_t beside = int64_t{r.right - r.left} * (r.bottom - r.top);
    const int64_t below = int64_t{r0.right - r0.left} * (r0.bottom - r0.top - s);
    RECT t = r;
    if (below > beside) {
        t = r0;
        t.top += s;
    }
    const std::string text = PrintAppText(c.calendar, item.record);
    if (!text.empty()) c.TextIn(t.left, t.top, t.right, t.bottom, text, DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace

// Prints the month that contains day, which may be any day of it. The weekday names and the cells
// both use dw, and the cells are filled one day at a time with up to two items, one for each half
// of the day.
void PrintMonthPage(const PrintContext& c, int32_t day) {
    const ClassSizes& s = c.Sizes();
    const PrefRecord& p = *c.prefs;
    const int32_t left = c.area.left, right = c.area.right, uw = c.X(c.job->pageWidth - c.job->leftMargin -
                                                                     c.job->rightMargin);
    int d, m, yr;
    DATEFROMJULIAN(day, &d, &m, &yr);
    // Going back d - 1 days reaches the first of the month: for day number 1000 on the 15th this
    // gives 986.
    const int32_t first = day - d + 1;
    int32_t y;
    {
        PrintFont title(c, s.monthTitle, true);
        const int32_t h1 = title.LineHeight();
        c.TextIn(left, c.area.top, right, c.area.top + h1, MonthTitleText(day, p.ShowWeekNumbers != 0, p.WeekStart),
                 DT_CENTER | kOneLine);
        y = c.area.top + h1;
    }
    y = PrintDrawTitleRule(c, y);
    const int32_t legend = c.job->legend ? PrintDrawLegend(c, s.monthCells) : 0;
    const int32_t dw = uw / 7;
    {
        PrintFont names(c, s.monthWeekdays, true);
        const int32_t h2 = names.LineHeight();
        // Half a line is left free above the names and half a line below. With h2 30 the names
        // start 15 units down and the cells 60 units down.
        y += h2 / 2;
        // Weekday numbers wrap at 7, so with WeekStart 1 the columns run 1 to 6 and then 0.
        for (int j = 0; j < 7; ++j)
            c.TextIn(left + j * dw, y, left + j * dw + dw - 1, y + h2, WeekdayName((j + p.WeekStart) % 7).substr(0, 3),
                     DT_CENTER | kOneLine);
        y += h2 + h2 / 2;
    }
    PrintFont cells(c, s.monthCells, false);
    const int32_t h = cells.LineHeight();
    const MonthGrid g = MonthGridOf(uw, y, c.area.bottom, legend, first, p.WeekStart);
    // The height of one half-day slot. Two of them stand under the line with the day number.
    const int32_t a = (g.cellHeight + cells.Metrics().tmExternalLeading - cells.Metrics().tmHeight) / 2;
    const PrintFilter filter = MonthFilterOf(p);
    for (int k = 1; k <= g.days; ++k) {
        int32_t cl, ct;
        MonthCell(g, left, y, k, &cl, &ct);
        // The extra unit makes neighbouring frames meet on a common line instead of drawing two
        // side by side.
        c.Box(cl, ct, cl + dw + 1, ct + g.cellHeight + 1);
        c.Text(cl + 1, ct, Number("%d", k));
        PrintItem item;
        // The morning slot starts one text line below the cell's top and the afternoon slot one
        // unit before the morning's end, so they share a border. With ct 100, h 20 and a 30 they
        // reach from 120 to 150 and from 149 to 180. item is used only after a true answer.
        if (PrintHalfDayItem(c.calendar, p, c.user, first + k - 1, filter, true, &item))
            DrawMonthItem(c, item, {cl, ct + h, cl + dw + 1, ct + h + a}, h);
        if (PrintHalfDayItem(c.calendar, p, c.user, first + k - 1, filter, false, &item))
            DrawMonthItem(c, item, {cl, ct + h + a - 1, cl + dw + 1, ct + h + 2 * a}, h);
    }
}

// Prints the year of day as twelve rows of day cells. A bar shows merely that a half day has an
// item; the item's text is not printed. Name width, grid, header and row height depend on one
// another in that order.
void PrintYearPage(const PrintContext& c, int32_t day) {
    const ClassSizes& s = c.Sizes();
    const PrefRecord& p = *c.prefs;
    const int32_t left = c.area.left, right = c.area.right, bottom = c.area.bottom,
                  uw = c.X(c.job->pageWidth - c.job->leftMargin - c.job->rightMargin);
    int d, m, year;
    DATEFROMJULIAN(day, &d, &m, &year);
    int32_t y;
    {
        PrintFont title(c, s.yearTitle, true);
        const int32_t h1 = title.LineHeight();
        c.TextIn(left, c.area.top, right, c.area.top + h1, Number("%d", year), DT_CENTER | kOneLine);
        y = c.area.top + h1;
    }
    y = PrintDrawTitleRule(c, y);
    std::string labels[12];
    int32_t mw = 0, cw, rh;
    {
        PrintFont names(c, s.yearNames, false);
        for (int j = 0; j < 12; ++j) {
            labels[j] = MonthName(j + 1);
            if (s.yearShortNames) labels[j] = labels[j].substr(0, 3);
            // The widest label sets the name column, so it has to be known before YearGridOf
            // divides up the rest.
            mw = std::max(mw, names.Width(labels[j]));
        }
        const YearGrid g = YearGridOf(uw, mw, y, bottom);
        y += g.halfQuarter;
        cw = g.dayWidth;
        const int32_t lh = names.LineHeight();
        // 37 columns are enough for any month: up to 6 free cells before the first day, then 31
        // days.
        for (int j = 0; j < 37; ++j)
            c.TextIn(left + mw + j * cw, y, left + mw + (j + 1) * cw, y + lh,
                     WeekdayName((j + p.WeekStart) % 7).substr(0, 1), DT_CENTER | kOneLine);
        y += lh;
        // Taken after the weekday letters, so the twelve rows share just the height that is left.
        rh = (bottom - y) / 12;
        for (int j = 0; j < 12; ++j)
            c.TextIn(left, y + j * rh, left + mw, y + (j + 1) * rh, labels[j], DT_RIGHT | DT_VCENTER | kOneLine);
    }
    PrintFont days(c, s.yearDays, false);
    const int32_t h = days.LineHeight(), a = (rh - h) / 2;
    const PrintFilter filter = YearFilterOf(p);
    HBRUSH grey = CreateSolidBrush(kTentativeGrey);
    for (int j = 0; j < 12; ++j) {
        const int32_t first = DATETOJULIAN(1, j + 1, year);
        const int start = YearFirstColumn(first, p.WeekStart), count = MONTHDAYS(first);
        for (int k = 0; k < count; ++k) {
            const int32_t cl = left + mw + (start + k) * cw, ct = y + j * rh;
            c.Box(cl, ct, cl + cw + 1, ct + rh + 1);
            c.Text(cl + 1, ct, Number("%d", k + 1));
            PrintItem item;
            const bool am = PrintHalfDayItem(c.calendar, p, c.user, first + k, filter, true, &item);
            const bool pm = PrintHalfDayItem(c.calendar, p, c.user, first + k, filter, false, &item);
            if (!am && !pm) continue;
            // The grey brush is selected around the bars alone and the old one put back at once,
            // so that the frame of the next day is not drawn with it.
            HGDIOBJ old = SelectObject(c.dc, grey);
            // The bars lie under the day number with one unit between them. With ct 100, h 12 and
            // a 10 they reach from 112 to 122 and from 123 to 133.
            if (am) c.Box(cl, ct + h, cl + cw, ct + h + a);
            if (pm) c.Box(cl, ct + h + a + 1, cl + cw, ct + h + 2 * a + 1);
            SelectObject(c.dc, old);
        }
    }
    // Possible only here, when no cell has the brush selected any more.
    DeleteObject(grey);
}

// ---------------------------------------------------------------- tasks

namespace {

// The check mark's font at the body font's height.
HFONT CheckFont(int height) {
    // A positive height asks GDI for a cell height rather than a character height. The symbol
    // character set is needed to reach the font's own glyphs. The caller owns the font and must
    // delete it.
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "WingDings");
}

// What the pages of one task list share. The columns and the row height h are measured once, on
// the first page; TaskHead sets y and available anew for each page.
struct TaskPage {
    TaskColumns cols{};
    int32_t h = 0, y = 0, available = 0;
};

// The head of a task page; the rows' top and the height they have.
void TaskHead(const PrintContext& c, TaskPage* tp) {
    const ClassSizes& s = c.Sizes();
    const int32_t left = c.area.left, right = c.area.right;
    int32_t y;
    {
        PrintFont title(c, s.taskTitle, true);
        char text[81] = "";
        LoadStringA(Items().instance, kTextTaskList, text, sizeof text);
        c.TextIn(left, c.area.top, right, c.area.top + title.LineHeight(), text, DT_CENTER | kOneLine);
        y = c.area.top + title.LineHeight();
    }
    y = PrintDrawTitleRule(c, y);
    const TaskColumns& k = tp->cols;
    const int32_t from = c.job->fromDate, gl = k.gridLeft, gr = gl + k.days * k.day;
    {
        PrintFont heading(c, s.taskHeading, true);
        const int32_t h2 = heading.LineHeight();
        // The first day column is the day before fromDate. With from 1000 and 30 days the range is
        // 999 to 1028.
        c.TextIn(gl, y, gr, y + h2, TaskRangeText(from - 1, from + k.days - 2), DT_CENTER | kOneLine);
        y += h2;
    }
    {
        PrintFont body(c, s.taskBody, false);
        const int32_t h = tp->h;
        c.Line(gl, y, gr, y);
        for (int i = 0; i <= k.days; ++i) c.Line(gl + i * k.day, y, gl + i * k.day, y + h);
        for (int i = 0; i < k.days; ++i) {
            int dd, mm, yy;
            DATEFROMJULIAN(from - 1 + i, &dd, &mm, &yy);
            c.TextIn(gl + i * k.day, y, gl + (i + 1) * k.day, y + h, Number("%d", dd), DT_CENTER | kOneLine);
        }
        y += h;
    }
    const int32_t legend = c.job->legend ? PrintDrawLegend(c, s.taskBody) : 0;
    tp->available = c.area.bottom - y - legend;
    tp->y = y;
    // Whole rows only: 505 units at height 20 give 25 rows and 5 units left free. The test of h
    // avoids a division by zero.
    const int rows = tp->h > 0 ? tp->available / tp->h : 0;
    for (int32_t x : {left, left + k.priority, left + k.priority + k.done}) c.Line(x, y, x, y + rows * tp->h);
    for (int i = 0; i <= k.days; ++i) c.Line(gl + i * k.day, y, gl + i * k.day, y + rows * tp->h);
    for (int i = 0; i <= rows; ++i) c.Line(left, y + i * tp->h, gr, y + i * tp->h);
}

// Draws one task with its top at t. The text may take several lines, while priority, check mark,
// grey and day bars stay in the first row. In each cell the grey is laid down before the text that
// stands on it.
void TaskRow(const PrintContext& c, const TaskPage& tp, const PrintItem& task, const std::string& text, int lines,
             int32_t t) {
    const TaskColumns& k = tp.cols;
    const int32_t left = c.area.left, h = tp.h;
    const uint16_t flags = FlagsOf(task.record);
    const bool tentative = flags & cvnappdb::kFlagTentative;
    PrintFont body(c, c.Sizes().taskBody, false);
    if (tentative) c.Fill(left + 1, t + 1, k.priority - 2, h - 2, kTentativeGrey);
    // The masked bits are used as a number without a shift, so the mask must lie in the lowest
    // bits. Value 0 prints as A or as 1, value 2 as C or as 3.
    const int priority = flags & cvnappdb::kFlagPriority;
    const std::string prio = c.prefs->TaskPriorityFormat ? std::string(1, static_cast<char>('A' + priority))
                                                         : Number("%d", priority + 1);
    c.TextIn(left, t, left + k.priority, t + h, prio, DT_CENTER | kOneLine);
    const int32_t cellLeft = left + k.priority + k.done, cellRight = cellLeft + k.text + k.gap;
    if (tentative) c.Fill(cellLeft + 1, t + 1, k.text + k.gap - 2, h - 2, kTentativeGrey);
    int32_t textLeft = cellLeft + k.gap;
    if (int icon = PrintItemTypeIcon(c, task.record.data())) {
        c.Picture(textLeft, t + 1, h, h, PrintTypeIcon(c, icon));
        textLeft += h;
    }
    // No word wrap: the caller counted the lines with TextLineCount and moves on by that number,
    // so a wrapped line would run into the next task.
    c.TextIn(textLeft, t, cellRight, t + lines * h, text, DT_NOPREFIX);
    {
        HFONT wing = CheckFont(body.Height());
        HGDIOBJ old = SelectObject(c.dc, wing);
        if (tentative) c.Fill(left + k.priority + 1, t + 1, k.done - 2, h - 2, kTentativeGrey);
        if (flags & cvnappdb::kFlagComplete)
            c.TextIn(left + k.priority, t, left + k.priority + k.done, t + h, "\xFC", DT_CENTER | kOneLine);
        // The body font must be current again before the check font is deleted.
        SelectObject(c.dc, old);
        DeleteObject(wing);
    }
    int a, b;
    const int32_t due = static_cast<int32_t>(codec::get<TaskRecord::Due>(task.record.data()));
    const int32_t commence = static_cast<int32_t>(codec::get<TaskRecord::Commence>(task.record.data()));
    // Columns a to b are both included. One unit less in width and height keeps the bars off the
    // next grid lines.
    if (TaskBarColumns(commence, due, c.job->fromDate, k.days, &a, &b))
        for (int i = a; i <= b; ++i) c.Fill(k.gridLeft + i * k.day, t, k.day - 1, h - 1, 0x000000);
}

}  // namespace

// Opens a page when a task needs one, so the page count follows from the text and not from the
// job's page setting. The last page is left open on return, and PrintRun::End closes it.
void PrintTaskReport(PrintContext& c, PrintRun& run) {
    const std::vector<PrintItem> tasks = PrintTasks(c.calendar, c.user, c.taskSort != 0);
    TaskPage tp;
    bool measured = false;
    int64_t used = 0;
    for (const PrintItem& task : tasks) {
        const TaskFacts facts{FlagsOf(task.record), static_cast<int32_t>(codec::get<TaskRecord::Due>(task.record.data())),
                              static_cast<int32_t>(codec::get<TaskRecord::Commence>(task.record.data()))};
        if (!TaskPrinted(facts, *c.prefs, c.job->fromDate)) continue;
        const std::string text = PrintTaskText(c.calendar, task.record);
        const int lines = TextLineCount(text);
        // A task is not split over two pages. With 500 available, 460 used and 3 lines of 20, the
        // sum is 520 and the task starts a new page. A task longer than a page is still printed,
        // at the top of a page of its own.
        if (!run.PageOpen() || used > tp.available || used + int64_t{lines} * tp.h > tp.available) {
            // Does nothing before the first page, as no page is open then.
            run.EndPage();
            if (run.Stopped() || !run.BeginPage()) break;
            // Fetched again for each page, because the metafile target opens a new device context
            // in StartPage.
            c.dc = run.Target()->Page();
            if (c.job->cropMarks) PrintDrawCropMarks(c);
            SetBkMode(c.dc, TRANSPARENT);
            // Measuring needs a device context with a page, which does not exist before this
            // point. The result is kept for the later pages.
            if (!measured) {
                PrintFont body(c, c.Sizes().taskBody, false);
                int32_t letters = body.Width("0");
                // Priorities print as digits or letters according to the preferences, so the
                // column takes the widest of them.
                for (const char* l : {"A", "B", "C", "D"}) letters = std::max(letters, body.Width(l));
                int32_t check;
                {
                    HFONT wing = CheckFont(body.Height());
                    HGDIOBJ old = SelectObject(c.dc, wing);
                    SIZE sz = {};
                    GetTextExtentPoint32A(c.dc, "\xFC", 1, &sz);
                    check = sz.cx;
                    SelectObject(c.dc, old);
                    DeleteObject(wing);
                }
                tp.cols = TaskColumnsOf(c.area.left, c.X(c.job->pageWidth - c.job->rightMargin - c.job->leftMargin), letters, check, body.Width("  "),
                                        body.Width("99"));
                tp.h = body.LineHeight();
                measured = true;
            }
            TaskHead(c, &tp);
            used = 0;
        }
        TaskRow(c, tp, task, text, lines, tp.y + static_cast<int32_t>(used));
        used += int64_t{lines} * tp.h;
        if (run.Cancelled() || run.Failed()) break;
    }
}

}  // namespace timemgr
