// Inside the print command: the job block, the drawing context of a job
// with its page elements, the page loop with the abort dialog, the
// dialogs and the reports.
#pragma once

#include <windows.h>

#include <string>

#include "platform/cvnappdb.h"
#include "platform/cvndlg.h"
#include "timemgr/print/logic/job.h"
#include "timemgr/print/logic/layout.h"
#include "timemgr/print/print_win.h"
#include "timemgr/print/target_win.h"

namespace timemgr {

// The settings of one print job with its printer.
struct PrintJobBlock {
    PrinterBlock printer;
    PrintJob job;
};

// Texts and resources.
enum : UINT {
    kTextTaskList = 2330,
    kTextDocument = 2350,
    kTextCannotPrint = 2351,
    kTextPrinting = 2352,
    kTextBadInterval = 2353,
    kTextBadPercent = 2354,
    kTextBadMargin = 2355,
};
constexpr DWORD kHelpPrint = 32, kHelpPrintOptions = 33, kHelpPrinterSetup = 51;

// The Print dialog on a copy of the block: 1 OK (the block then holds the
// choice), 0 Cancel.
int PrintRunDialog(HWND owner, PrintJobBlock* block);

// What the reports draw with: the target's context, resolution and offset
// and the job. Coordinates are page device units; every call here takes the
// printing offset off.
struct PrintContext {
    HDC dc = nullptr;
    POINT res = {300, 300};
    POINT off = {0, 0};
    const PrintJob* job = nullptr;
    const PrefRecord* prefs = nullptr;
    HAPPDB calendar = 0;
    std::string user;
    int16_t taskSort = 0;
    PrintPictures pictures;
    PageArea area = {};
    int sizeClass = 2;

    int32_t X(int32_t twips) const { return PrintTwipsToDevice(twips, res.x); }
    int32_t Y(int32_t twips) const { return PrintTwipsToDevice(twips, res.y); }
    const ClassSizes& Sizes() const { return SizesOfClass(sizeClass); }

    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void Box(int32_t l, int32_t t, int32_t r, int32_t b) const;        // Rectangle, pen and brush
    void Oval(int32_t l, int32_t t, int32_t r, int32_t b) const;       // Ellipse
    void Fill(int32_t l, int32_t t, int32_t w, int32_t h, COLORREF colour) const;  // PATCOPY
    void Text(int32_t x, int32_t y, const std::string& text) const;    // TextOut
    void TextIn(int32_t l, int32_t t, int32_t r, int32_t b, const std::string& text, UINT flags) const;
    void Picture(int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap) const;
};

// A print font ("Arial"), selected into the context while it lives.
class PrintFont {
public:
    PrintFont(const PrintContext& c, int points, bool bold);
    ~PrintFont();
    PrintFont(const PrintFont&) = delete;
    PrintFont& operator=(const PrintFont&) = delete;
    int32_t LineHeight() const { return metrics_.tmHeight + metrics_.tmExternalLeading; }
    const TEXTMETRICA& Metrics() const { return metrics_; }
    int32_t Width(const std::string& text) const;
    int Height() const { return height_; }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
    TEXTMETRICA metrics_ = {};
    int height_ = 0;
};

// The page elements every report shares.
void PrintDrawCropMarks(const PrintContext& c);
// Right-aligned to the right margin at the top margin; its size.
SIZE PrintDrawSmallCalendar(const PrintContext& c, int32_t date);
// The legend above the bottom margin with a font of that height in points;
// the height it takes, 0 when there is nothing to show.
int32_t PrintDrawLegend(const PrintContext& c, int points);
// The rule under a title at y; the y of the next element.
int32_t PrintDrawTitleRule(const PrintContext& c, int32_t y);
// The icon number of an item's type, 0 for none.
int PrintItemTypeIcon(const PrintContext& c, const uint8_t* record);
// The picture of a mark (frame order) or a type icon.
HBITMAP PrintMark(const PrintContext& c, int mark);
HBITMAP PrintTypeIcon(const PrintContext& c, int icon);
enum PrintMarkIndex { kMarkResched = 0, kMarkDelegated = 2, kMarkAlarm = 4, kMarkDone = 6, kMarkCancelled = 8,
                      kMarkLinked = 10, kMarkRecurring = 12 };

// The page loop: the target opened, the abort dialog over the disabled
// calendar window, the document started. Ends with End(): EndDoc (or
// AbortDoc after Cancel or a failure), the dialog gone, the window enabled
// again, and the error named when the job failed.
class PrintRun {
public:
    PrintRun(HWND owner, PrintTarget* target);
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;
    // False when no context could be made or the document did not start
    // (the error was then said).
    bool Begin();
    bool BeginPage();     // false on failure (error mark set)
    void EndPage();
    // The abort procedure's answer after a page's drawing: true once Cancel
    // was pressed (the job is then aborted).
    bool Cancelled();
    bool Failed() const { return error_; }
    bool Stopped() const { return error_ || aborted_; }
    bool PageOpen() const { return pageOpen_; }
    void End();
    PrintTarget* Target() const { return target_; }

private:
    HWND owner_;
    PrintTarget* target_;
    bool begun_ = false, docStarted_ = false, error_ = false, aborted_ = false, pageOpen_ = false, ended_ = false;
    int page_ = 0;
};

// True while a job prints (one at a time per program).
bool PrintBusy();

// The reports.
void PrintDayPage(const PrintContext& c, int32_t day);
void PrintWeekPage(const PrintContext& c, int32_t firstDay);
void PrintMonthPage(const PrintContext& c, int32_t day);
void PrintYearPage(const PrintContext& c, int32_t day);
void PrintTaskReport(PrintContext& c, PrintRun& run);

}  // namespace timemgr
