// The print job of a calendar window, window-free: the 24 paper formats
// with their size classes and binder holes, the job's settings with their
// defaults from the settings record and what is written back, the dialogs'
// rules (enabling, orientation of a report type, checks of typed values)
// and the unit conversions of margins and of twips to device units.
#pragma once

#include <cstdint>
#include <string>

#include "timemgr/settings/prefs.h"

namespace timemgr {

enum PrintReportType : uint16_t { kReportDay = 0, kReportWeek = 1, kReportMonth = 2, kReportYear = 3, kReportTasks = 4 };
constexpr int kReportTypes = 5;
enum PrintUnit : uint16_t { kUnitInches = 0, kUnitMillimetres = 1 };

constexpr int kPaperFormats = 24;
constexpr int kOrganiserFormats = 7;  // rows 0-6, smaller than the sheet they lie on
constexpr int kMaxHoles = 16;
constexpr int kPaperNameText = 2000;   // texts 2000 + row
constexpr int kReportNameText = 2500;  // texts 2500 + report type

struct PaperFormat {
    uint16_t sizeClass;  // 0 small, 1 medium, 2 large
    int32_t width;       // twips, portrait
    int32_t height;
    uint16_t holes;
    int32_t holeDiameter;
    int32_t holeInset;   // of the hole centres from the binding edge
    int32_t holeAt[kMaxHoles];  // centres from the page's top edge
};

// Row 0-23; an out-of-range row answers row 8 (A4).
const PaperFormat& PaperFormatOf(int row);

// The settings of one job, besides its printer.
struct PrintJob {
    uint16_t reportType = kReportDay;
    uint16_t paper = 0;
    int32_t pageWidth = 0;   // twips, after orientation
    int32_t pageHeight = 0;
    uint16_t landscape = 0;
    int32_t fromDate = 0;
    int32_t secondDate = 0;
    uint16_t pages = 1;
    uint16_t smallCalendar = 0;
    uint16_t legend = 0;
    uint16_t dayNotes = 0;
    uint16_t notesPercent = 0;
    int16_t fromTime = 0;
    uint16_t interval = 60;
    int32_t topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
    uint16_t cropMarks = 0;
    uint16_t units = kUnitInches;
};

// A new job of a calendar window showing `date`.
PrintJob PrintJobFromPrefs(const PrefRecord& prefs, int32_t date);
// What OK keeps in the settings record.
void PrintJobToPrefs(const PrintJob& job, PrefRecord* prefs);
// The page size of the paper in the job's orientation.
void PrintSetPageSize(PrintJob* job);

// The Print dialog's enabling: pages, from time, interval, notes check,
// notes percentage.
struct PrintEnabling {
    bool pages, fromTime, interval, notes, percent;
};
PrintEnabling PrintDialogEnabling(int reportType, bool notesChecked);
// The Print Options dialog's enabling of the calendar and legend checks.
struct OptionsEnabling {
    bool calendar, legend;
};
OptionsEnabling PrintOptionsEnabling(int reportType);
// The orientation a newly chosen report type switches to.
uint16_t PrintLandscapeOfReport(int reportType);

// The checks of OK. Each answers 0 when the values may be printed, else the
// id of the field to put the focus on.
constexpr int kIntervalMax = 480;
int PrintCheckDialog(int reportType, uint32_t interval, uint32_t percent, int intervalField, int percentField);
// Margins of the four fields (top, bottom, left, right) for the paper in
// the chosen orientation: negative, above 32,767 twips, or leaving no width
// or height are refused.
constexpr int32_t kMarginMax = 32767;
int PrintCheckMargins(const int32_t margins[4], int paper, bool landscape, const int fields[4]);

// Margins: twips to the dialog's units and back (a text read as a decimal
// number, leading blanks skipped, up to the first character that does not
// belong to it; none gives 0; truncated toward zero).
double PrintTwipsToUnits(int units, int32_t twips);
int32_t PrintUnitsToTwips(int units, double value);
int32_t PrintTextToTwips(int units, const char* text);
std::string PrintMarginText(int units, int32_t twips);  // "%5.2f"

// Twips to device units at a resolution, in full width (no 16-bit cut).
int32_t PrintTwipsToDevice(int32_t twips, int32_t perInch);
// The negative height CreateFont takes for a character height in points.
int32_t PrintFontHeight(int32_t points, int32_t perInchY);

}  // namespace timemgr
