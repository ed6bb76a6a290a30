// The print job's rules: the paper table, the job made from the settings
// and what OK keeps, the dialogs' enabling and checks, margins in both
// units and twips to device units.
#include <gtest/gtest.h>

#include <cstring>

#include "timemgr/print/logic/job.h"

using namespace timemgr;

namespace {

// Feeds the plain functions of the print job with tables of inputs and compares what comes back,
// so no window, printer or file is needed. The paper rows come first because later checks build on
// their sizes: the margin cases rest on rows 7 and 8, the job made from the settings on row 18.
// Settings() hands out a freshly zeroed record at each call, so a change made to one record does
// not reach the next. The other tests cover the dialogs' rules and the conversions between twips,
// text and device units.
TEST(PaperTable, RowsClassesAndHoles) {
    struct Row {
        int row, sizeClass, width, height, holes, diameter, inset, firstHole, lastHole;
    };
    const Row rows[] = {
        {0, 2, 11905, 16838, 0, 340, 425, 0, 0},        {1, 1, 7937, 12246, 3, 340, 425, 2145, 10120},
        {2, 0, 6236, 9354, 0, 340, 425, 0, 0},          {3, 2, 9978, 14173, 9, 284, 369, 964, 13238},
        {4, 1, 8391, 11906, 6, 284, 340, 1843, 10120},  {5, 0, 5386, 9695, 6, 284, 369, 1219, 8504},
        {6, 0, 4592, 6803, 4, 284, 312, 935, 6010},     {7, 2, 16838, 23812, 0, 0, 0, 0, 0},
        {8, 2, 11905, 16838, 0, 0, 0, 0, 0},            {10, 0, 5952, 8419, 0, 0, 0, 0, 0},
        {12, 1, 10318, 14570, 0, 0, 0, 0, 0},           {18, 2, 24480, 15840, 0, 0, 0, 0, 0},
        {19, 2, 7920, 12240, 0, 0, 0, 0, 0},            {23, 2, 12240, 18720, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const PaperFormat& p = PaperFormatOf(r.row);
        EXPECT_EQ(p.sizeClass, r.sizeClass);
        EXPECT_EQ(p.width, r.width);
        EXPECT_EQ(p.height, r.height);
        EXPECT_EQ(p.holes, r.holes);
        EXPECT_EQ(p.holeDiameter, r.diameter);
        EXPECT_EQ(p.holeInset, r.inset);
        // Rows without holes skip this part, because holes - 1 would index holeAt at -1. For the
        // others the slots from the last hole up to kMaxHoles must hold 0.
        if (r.holes) {
            EXPECT_EQ(p.holeAt[0], r.firstHole);
            EXPECT_EQ(p.holeAt[r.holes - 1], r.lastHole);
            for (int i = r.holes; i < kMaxHoles; ++i) EXPECT_EQ(p.holeAt[i], 0);
        }
    }
    // The third hole of row 4: its group mirrors the other about the middle.
    const PaperFormat& so = PaperFormatOf(4);
    EXPECT_EQ(so.holeAt[2], 3998);
    // Mirrored holes add up to the same sum: 1843 + 10120 = 11963, so the third hole at 3998 puts
    // the fourth at 7965.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(so.holeAt[i] + so.holeAt[5 - i], so.holeAt[0] + so.holeAt[5]);
    // The addresses are compared, not the values: a row past either end of the table yields row 8
    // itself.
    EXPECT_EQ(&PaperFormatOf(24), &PaperFormatOf(8));
    EXPECT_EQ(&PaperFormatOf(-1), &PaperFormatOf(8));
}

PrefRecord Settings() {
    PrefRecord p;
    // Clears the whole record first, so that a field not set below reads as 0 rather than as
    // whatever the stack held.
    std::memset(&p, 0, sizeof p);
    p.PrintPaper = 18;  // Ledger
    p.PrintLandscape = 0;
    p.PrintCalendar = 1;
    p.PrintLegend = 1;
    p.PrintNotes = 1;
    p.PrintNotesPercent = 25;
    p.PrintTopMargin = 720;
    p.PrintBottomMargin = -1;
    p.PrintLeftMargin = 1440;
    p.PrintRightMargin = 360;
    p.PrintCropMarks = 1;
    p.PrintUnits = 1;
    p.WorkDayStart = 540;
    p.DayInterval = 30;
    return p;
}

TEST(PrintJob, MadeFromTheSettingsAndKeptOnOk) {
    PrefRecord p = Settings();
    PrintJob j = PrintJobFromPrefs(p, 730000);
    EXPECT_EQ(j.reportType, kReportDay);
    EXPECT_EQ(j.pages, 1);
    EXPECT_EQ(j.fromDate, 730000);
    EXPECT_EQ(j.secondDate, 730000);
    // The job starts an hour before the working day: 540 - 60 = 480.
    EXPECT_EQ(j.fromTime, 480);
    EXPECT_EQ(j.interval, 30);
    EXPECT_EQ(j.bottomMargin, -1);  // sign-extended
    EXPECT_EQ(j.units, kUnitMillimetres);
    // Ledger in portrait is printed wider than high; landscape turns it.
    EXPECT_EQ(j.pageWidth, 24480);
    EXPECT_EQ(j.pageHeight, 15840);
    j.landscape = 1;
    // The page size is worked out from paper and orientation, so it has to be set again after
    // landscape changes; here 24480 x 15840 becomes 15840 x 24480.
    PrintSetPageSize(&j);
    EXPECT_EQ(j.pageWidth, 15840);
    EXPECT_EQ(j.pageHeight, 24480);

    p.WorkDayStart = 30;
    // No hour is taken off a start this early: 30 stays 30, and 60 stays 60 rather than becoming
    // 0.
    EXPECT_EQ(PrintJobFromPrefs(p, 1).fromTime, 30);
    p.WorkDayStart = 60;
    EXPECT_EQ(PrintJobFromPrefs(p, 1).fromTime, 60);

    // OK keeps twelve values; report type, dates, pages and times are not kept.
    j.paper = 4;
    j.topMargin = 40000;  // only its low 16 bits survive
    j.reportType = kReportYear;
    j.interval = 15;
    // Starts from fresh settings, so an interval of 30 after the call proves that the job's 15 was
    // not written back.
    PrefRecord kept = Settings();
    PrintJobToPrefs(j, &kept);
    EXPECT_EQ(kept.PrintPaper, 4);
    EXPECT_EQ(kept.PrintLandscape, 1);
    // 40000 does not fit in 16 signed bits and comes back as 40000 - 65536 = -25536.
    EXPECT_EQ(kept.PrintTopMargin, static_cast<int16_t>(40000));
    EXPECT_EQ(kept.DayInterval, 30);
    EXPECT_EQ(kept.WorkDayStart, 540);
}

TEST(PrintDialogs, EnablingOrientationAndChecks) {
    struct Case {
        int type;
        bool notes;
        PrintEnabling e;
        OptionsEnabling o;
        uint16_t landscape;
    };
    const Case cases[] = {
        {kReportDay, true, {true, true, true, true, true}, {true, true}, 0},
        {kReportDay, false, {true, true, true, true, false}, {true, true}, 0},
        {kReportWeek, true, {true, true, true, true, true}, {true, true}, 1},
        {kReportMonth, true, {true, false, false, false, false}, {false, true}, 0},
        {kReportYear, true, {true, false, false, false, false}, {false, false}, 1},
        {kReportTasks, true, {false, false, false, false, false}, {false, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const PrintEnabling e = PrintDialogEnabling(c.type, c.notes);
        EXPECT_EQ(e.pages, c.e.pages);
        EXPECT_EQ(e.fromTime, c.e.fromTime);
        EXPECT_EQ(e.interval, c.e.interval);
        EXPECT_EQ(e.notes, c.e.notes);
        EXPECT_EQ(e.percent, c.e.percent);
        const OptionsEnabling o = PrintOptionsEnabling(c.type);
        EXPECT_EQ(o.calendar, c.o.calendar);
        EXPECT_EQ(o.legend, c.o.legend);
        EXPECT_EQ(PrintLandscapeOfReport(c.type), c.landscape);
    }
    // Interval 1..480 and a percentage up to 100 for the timed reports.
    EXPECT_EQ(PrintCheckDialog(kReportDay, 0, 10, 107, 109), 107);
    // The last two arguments are the control ids of the interval and the percentage. The answer is
    // the id of the field at fault, or 0 when both pass; the limits 1, 480 and 100 themselves
    // pass.
    EXPECT_EQ(PrintCheckDialog(kReportWeek, 481, 10, 107, 109), 107);
    EXPECT_EQ(PrintCheckDialog(kReportDay, 480, 101, 107, 109), 109);
    EXPECT_EQ(PrintCheckDialog(kReportDay, 1, 100, 107, 109), 0);
    EXPECT_EQ(PrintCheckDialog(kReportMonth, 0, 500, 107, 109), 0);  // not used there

    // The ids stand in the order of the margins: top, bottom, left, right. When a pair leaves no
    // room, the second of the pair is named, as in 8000 + 8838 = 16838, the full height of row 8,
    // which answers 103.
    const int fields[4] = {102, 103, 104, 105};
    struct Margins {
        int32_t m[4];
        int paper;
        bool landscape;
        int refused;
    };
    const Margins ms[] = {
        {{720, 720, 720, 720}, 8, false, 0},
        {{-1, 720, 720, 720}, 8, false, 102},
        {{720, 720, 32768, 720}, 8, false, 104},
        {{20000, 3000, 0, 0}, 7, false, 0},
        {{8000, 8838, 0, 0}, 8, false, 103},       // no height left on A4
        {{0, 0, 6000, 5905}, 8, false, 105},       // no width left
        {{0, 0, 6000, 5905}, 8, true, 0},          // landscape has it
        {{6000, 5905, 0, 0}, 8, true, 103},
    };
    for (const Margins& c : ms) EXPECT_EQ(PrintCheckMargins(c.m, c.paper, c.landscape, fields), c.refused);
}

TEST(PrintUnits, BothWaysAsATable) {
    struct Case {
        int units;
        int32_t twips;
        const char* shown;
    };
    // Inches are twips / 1440 and millimetres that times 25.4, padded to five characters: 567
    // twips are 10.001 mm, shown as "10.00".
    const Case cases[] = {
        {kUnitInches, 720, " 0.50"},     {kUnitMillimetres, 720, "12.70"}, {kUnitInches, 1440, " 1.00"},
        {kUnitMillimetres, 1440, "25.40"}, {kUnitInches, 0, " 0.00"},      {kUnitInches, 32767, "22.75"},
        {kUnitMillimetres, 567, "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(PrintMarginText(c.units, c.twips), c.shown);
    }
    struct Back {
        int units;
        const char* text;
        int32_t twips;
    };
    // Reading stops at the first character that is no number and cuts towards zero: 10 mm are
    // 566.9 twips, giving 566, and -0.999 inches are -1438.56, giving -1438. Text without a number
    // gives 0, and a value too large is held at INT32_MAX.
    const Back back[] = {
        {kUnitInches, " 0.50", 720},   {kUnitMillimetres, "12.70", 720}, {kUnitInches, "  1.5in", 2160},
        {kUnitInches, "abc", 0},       {kUnitInches, "", 0},             {kUnitMillimetres, "10", 566},
        {kUnitInches, "-0.999", -1438}, {kUnitInches, "1e9", INT32_MAX},
    };
    for (const Back& b : back) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(PrintTextToTwips(b.units, b.text), b.twips);
    }
    // The unit switch of Print Options: read in the old units, shown in the new.
    EXPECT_EQ(PrintMarginText(kUnitMillimetres, PrintTextToTwips(kUnitInches, " 0.50")), "12.70");

    // Twips to device units in full width.
    struct Dev {
        int32_t twips, perInch, device;
    };
    // The result is twips x perInch / 1440, cut towards zero: 16838 x 1200 / 1440 = 14031.67 gives
    // 14031. The 40800 case would not fit in a signed 16-bit value.
    const Dev dev[] = {{1440, 300, 300}, {720, 600, 300}, {16838, 1200, 14031}, {24480, 2400, 40800},
                       {-1440, 300, -300}, {1439, 300, 299}};
    for (const Dev& d : dev) EXPECT_EQ(PrintTwipsToDevice(d.twips, d.perInch), d.device);
    // Font heights are rounded, not cut: 10 x 300 / 72 = 41.67 gives 42. The minus sign asks GDI
    // for a character height rather than a cell height.
    EXPECT_EQ(PrintFontHeight(10, 300), -42);
    EXPECT_EQ(PrintFontHeight(12, 72), -12);
}

}  // namespace
