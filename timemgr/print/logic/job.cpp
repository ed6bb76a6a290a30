// The print job's window-free rules (job.h).
#include "timemgr/print/logic/job.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace timemgr {

namespace {

// Rows 0-6 are organiser pages; the third hole of the 'System Organizer'
// row continues its first group by the groups' spacing (2920 + 1078).
constexpr PaperFormat kPapers[kPaperFormats] = {
    {2, 11905, 16838, 0, 340, 425, {}},
    {1, 7937, 12246, 3, 340, 425, {2145, 6151, 10120}},
    {0, 6236, 9354, 0, 340, 425, {}},
    {2, 9978, 14173, 9, 284, 369, {964, 2069, 3118, 6038, 7115, 8192, 11084, 12161, 13238}},
    {1, 8391, 11906, 6, 284, 340, {1843, 2920, 3998, 7965, 9043, 10120}},
    {0, 5386, 9695, 6, 284, 369, {1219, 2296, 3373, 6321, 7398, 8504}},
    {0, 4592, 6803, 4, 284, 312, {935, 2013, 4932, 6010}},
    {2, 16838, 23812, 0, 0, 0, {}},  // A3
    {2, 11905, 16838, 0, 0, 0, {}},  // A4
    {1, 8419, 11905, 0, 0, 0, {}},   // A5
    {0, 5952, 8419, 0, 0, 0, {}},    // A6
    {2, 14173, 20069, 0, 0, 0, {}},  // B4
    {1, 10318, 14570, 0, 0, 0, {}},  // B5
    {2, 12188, 15590, 0, 0, 0, {}},  // Quarto
    {2, 12240, 15840, 0, 0, 0, {}},  // Letter
    {2, 12240, 20160, 0, 0, 0, {}},  // Legal
    {2, 10440, 15120, 0, 0, 0, {}},  // Executive
    {2, 15840, 24480, 0, 0, 0, {}},  // Tabloid
    {2, 24480, 15840, 0, 0, 0, {}},  // Ledger, stored wider than high
    {2, 7920, 12240, 0, 0, 0, {}},   // Statement
    {2, 12240, 18720, 0, 0, 0, {}},  // Folio
    {2, 15840, 21420, 0, 0, 0, {}},  // US Standard Fanfold
    {2, 12240, 17280, 0, 0, 0, {}},  // German Standard Fanfold
    {2, 12240, 18720, 0, 0, 0, {}},  // German Legal Fanfold
};
// An index into the table above, counted from 0: seven organiser rows, then A3, then this one.
// Inserting a row before it means changing this number.
constexpr int kA4 = 8;

// Any value other than 0, also a negative one, becomes 1, so the job's switches hold just 0 or 1.
uint16_t Flag(int16_t v) { return v ? 1 : 0; }

}  // namespace

const PaperFormat& PaperFormatOf(int row) { return kPapers[row >= 0 && row < kPaperFormats ? row : kA4]; }

PrintJob PrintJobFromPrefs(const PrefRecord& prefs, int32_t date) {
    PrintJob j;
    j.reportType = kReportDay;
    // A stored row outside the table is replaced here, so that j.paper itself is a valid list
    // position and not only the format looked up from it.
    j.paper = prefs.PrintPaper >= 0 && prefs.PrintPaper < kPaperFormats ? static_cast<uint16_t>(prefs.PrintPaper) : kA4;
    j.landscape = Flag(prefs.PrintLandscape);
    j.fromDate = j.secondDate = date;
    j.pages = 1;
    j.smallCalendar = Flag(prefs.PrintCalendar);
    j.legend = Flag(prefs.PrintLegend);
    j.dayNotes = Flag(prefs.PrintNotes);
    j.notesPercent = static_cast<uint16_t>(prefs.PrintNotesPercent);
    // Starts one hour before the working day where there is room: 480 gives 420. A start of 60 or
    // less is taken as it is, so the subtraction cannot reach 0 or go below.
    j.fromTime = static_cast<int16_t>(prefs.WorkDayStart > 60 ? prefs.WorkDayStart - 60 : prefs.WorkDayStart);
    j.interval = static_cast<uint16_t>(prefs.DayInterval);
    j.topMargin = prefs.PrintTopMargin;  // sign-extended
    j.bottomMargin = prefs.PrintBottomMargin;
    j.leftMargin = prefs.PrintLeftMargin;
    j.rightMargin = prefs.PrintRightMargin;
    j.cropMarks = Flag(prefs.PrintCropMarks);
    j.units = prefs.PrintUnits == kUnitMillimetres ? kUnitMillimetres : kUnitInches;
    // Must follow the paper and orientation above, since it derives the page size from both.
    PrintSetPageSize(&j);
    return j;
}

// Report type, dates, pages, start time and interval are not written back; a new job sets them
// afresh. The margins fit 16 bits as long as they passed PrintCheckMargins, whose limit of 32,767
// is the largest int16_t.
void PrintJobToPrefs(const PrintJob& job, PrefRecord* prefs) {
    prefs->PrintCalendar = static_cast<int16_t>(job.smallCalendar);
    prefs->PrintLegend = static_cast<int16_t>(job.legend);
    prefs->PrintNotes = static_cast<int16_t>(job.dayNotes);
    prefs->PrintNotesPercent = static_cast<int16_t>(job.notesPercent);
    prefs->PrintTopMargin = static_cast<int16_t>(job.topMargin);
    prefs->PrintBottomMargin = static_cast<int16_t>(job.bottomMargin);
    prefs->PrintLeftMargin = static_cast<int16_t>(job.leftMargin);
    prefs->PrintRightMargin = static_cast<int16_t>(job.rightMargin);
    prefs->PrintLandscape = static_cast<int16_t>(job.landscape);
    prefs->PrintUnits = static_cast<int16_t>(job.units);
    prefs->PrintCropMarks = static_cast<int16_t>(job.cropMarks);
    prefs->PrintPaper = static_cast<int16_t>(job.paper);
}

// Has to be called again after a change of paper or orientation, or the stored size is stale. A4
// (11905 by 16838) in landscape becomes 16838 wide and 11905 high.
void PrintSetPageSize(PrintJob* job) {
    const PaperFormat& p = PaperFormatOf(job->paper);
    job->pageWidth = job->landscape ? p.height : p.width;
    job->pageHeight = job->landscape ? p.width : p.height;
}

PrintEnabling PrintDialogEnabling(int reportType, bool notesChecked) {
    // Day and week reports are the ones with a time scale. PrintCheckDialog uses the same pair, so
    // a field disabled here is not checked there; keep the two in step. A week without notes gives
    // true for the first four and false for the percentage.
    const bool timed = reportType == kReportDay || reportType == kReportWeek;
    return {reportType != kReportTasks, timed, timed, timed, timed && notesChecked};
}

OptionsEnabling PrintOptionsEnabling(int reportType) {
    const bool timed = reportType == kReportDay || reportType == kReportWeek;
    return {timed, reportType != kReportYear};
}

uint16_t PrintLandscapeOfReport(int reportType) {
    return reportType == kReportWeek || reportType == kReportYear || reportType == kReportTasks ? 1 : 0;
}

int PrintCheckDialog(int reportType, uint32_t interval, uint32_t percent, int intervalField, int percentField) {
    // The remaining report types do not use these fields, so whatever they contain is accepted.
    if (reportType != kReportDay && reportType != kReportWeek) return 0;
    // The interval is tested before the percentage, so with both wrong the focus goes to the
    // interval. Accepted are 1 to 480.
    if (interval < 1 || interval > kIntervalMax) return intervalField;
    if (percent > 100) return percentField;
    return 0;
}

int PrintCheckMargins(const int32_t margins[4], int paper, bool landscape, const int fields[4]) {
    // Each margin is tested by itself first; the sums below can then rely on values from 0 to
    // 32,767.
    for (int i = 0; i < 4; ++i)
        if (margins[i] < 0 || margins[i] > kMarginMax) return fields[i];
    const PaperFormat& p = PaperFormatOf(paper);
    const int32_t w = landscape ? p.height : p.width, h = landscape ? p.width : p.height;
    // Equality is refused too, so at least one twip remains. On upright A4, 16838 high, top 8000
    // with bottom 8838 is refused and bottom 8837 passes. A bad sum is blamed on the second field
    // of the pair: bottom here, right below.
    if (int64_t{margins[0]} + margins[1] >= h) return fields[1];
    if (int64_t{margins[2]} + margins[3] >= w) return fields[3];
    return 0;
}

double PrintTwipsToUnits(int units, int32_t twips) {
    // An inch is 1440 twips or 25.4 millimetres, so 720 twips are 0.5 inches or 12.7 millimetres.
    return units == kUnitMillimetres ? twips * 25.4 / 1440.0 : twips / 1440.0;
}

int32_t PrintUnitsToTwips(int units, double value) {
    const double t = units == kUnitMillimetres ? value * (1440.0 / 25.4) : value * 1440.0;
    // Converting a double outside the int32_t range is undefined, so such values are pinned to the
    // ends, both of which PrintCheckMargins refuses. The negated test also catches NaN, which
    // strtod can produce from typed text; it ends as INT32_MIN.
    if (!(t > -2147483648.0 && t < 2147483647.0)) return t > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::trunc(t));
}

int32_t PrintTextToTwips(int units, const char* text) {
    if (!text) return 0;
    const double v = std::strtod(text, nullptr);  // skips blanks, stops at the first stranger, 0 for none
    return PrintUnitsToTwips(units, v);
}

std::string PrintMarginText(int units, int32_t twips) {
    char t[64];
    // Two decimals are kept, so the text can differ slightly from the stored value: 340 twips are
    // 5.997 millimetres and show as " 6.00", which reads back as 340.16 and is cut to 340. The
    // padding blank does no harm since strtod skips it.
    std::snprintf(t, sizeof t, "%5.2f", PrintTwipsToUnits(units, twips));
    return t;
}

int32_t PrintTwipsToDevice(int32_t twips, int32_t perInch) {
    // Multiplying before dividing keeps the precision, and 64 bits hold the product. The fraction
    // is dropped: 340 twips at 300 per inch are 70.83 and give 70.
    return static_cast<int32_t>(int64_t{twips} * perInch / 1440);
}

int32_t PrintFontHeight(int32_t points, int32_t perInchY) {
    // A point is 1/72 inch, and adding 36, half the divisor, rounds to the nearest unit for
    // positive sizes: 10 points at 300 per inch are 41.67, computed as 3036 / 72 = 42, so the
    // result is -42.
    return -static_cast<int32_t>((int64_t{points} * perInchY + 36) / 72);
}

}  // namespace timemgr
