// The Print command, the abort dialog and the page loop (print_win.h,
// job_win.h).
#include <cstdlib>
#include <cstring>

#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/print/job_win.h"

namespace timemgr {

namespace {

// The abort state exists once per program (SetAbortProc's procedure
// carries no data): the open abort dialog, its flag, and whether a job runs.
struct AbortState {
    // Null outside a job and when the dialog could not be created. Printing goes on without it,
    // but then cannot be cancelled.
    HWND dialog = nullptr;
    // Set by the dialog procedure, read by AbortProcedure and reset by Begin, so that an earlier
    // Cancel does not stop the next job.
    bool cancelled = false;
    // Guards against a second Print command, which could arrive through the messages handled while
    // a page prints.
    bool busy = false;
};
AbortState& Abort() {
    static AbortState state;
    return state;
}

constexpr int kPageNumberControl = 100;

INT_PTR CALLBACK AbortDialogProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        return TRUE;
    // Any command counts as Cancel, whatever control it came from. The flag is merely noted here;
    // the job is stopped later, in PrintRun::Cancelled.
    case WM_COMMAND:
        Abort().cancelled = true;
        return TRUE;
    default:
        return FALSE;
    }
}

// Keeps the program answering while a page prints; FALSE once Cancel was
// pressed.
BOOL CALLBACK AbortProcedure(HDC, int) {
    AbortState& a = Abort();
    if (!a.dialog) return TRUE;
    MSG msg;
    while (!a.cancelled && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message was taken from the queue and is posted again, so that the program's
            // main loop still gets it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Lets the dialog handle its keys, such as Escape and Tab; a message it has used must not
        // be dispatched again.
        if (IsDialogMessageA(a.dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return !a.cancelled;
}

std::string EnvSetting(const char* name) {
    char value[MAX_PATH] = "";
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    // For a value that does not fit, Windows returns the size needed, which is not below the
    // buffer size, so it counts as not set.
    return n > 0 && n < sizeof value ? value : "";
}

constexpr int kMetafileDpi = 300;

void ShowPageNumber(int page) {
    if (Abort().dialog) SetDlgItemInt(Abort().dialog, kPageNumberControl, static_cast<UINT>(page), FALSE);
}

}  // namespace

bool PrintBusy() { return Abort().busy; }

PrintRun::PrintRun(HWND owner, PrintTarget* target) : owner_(owner), target_(target) {}

PrintRun::~PrintRun() { End(); }

// Opens target, dialog and document in that order. busy and begun_ are set first, so that End also
// cleans up after a failure at any later step.
bool PrintRun::Begin() {
    AbortState& a = Abort();
    a.busy = true;
    begun_ = true;
    if (!target_->Open()) {
        error_ = true;
        return false;
    }
    a.cancelled = false;
    a.dialog = CreateDialogParamA(Items().instance, "PrintAbort", owner_, AbortDialogProc, 0);
    EnableWindow(owner_, FALSE);
    if (a.dialog) ShowWindow(a.dialog, SW_SHOW);
    // GDI expects the abort procedure to be set before the document starts.
    target_->SetAbortProc(AbortProcedure);
    char name[81] = "";
    LoadStringA(Items().instance, kTextDocument, name, sizeof name);
    if (target_->StartDoc(name) <= 0) {
        error_ = true;
        return false;
    }
    docStarted_ = true;
    return true;
}

bool PrintRun::BeginPage() {
    if (target_->StartPage() <= 0) {
        error_ = true;
        return false;
    }
    pageOpen_ = true;
    ShowPageNumber(++page_);
    // SendMessage returns after the dialog has handled it, so the flag is set before the page is
    // drawn. The page is still drawn, and the Cancelled call after it aborts the job.
    if (target_->CancelAtPage(page_) && Abort().dialog)
        SendMessageA(Abort().dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
}

void PrintRun::EndPage() {
    if (!pageOpen_) return;
    // Cleared before the call, so a page that fails to end is not ended a second time.
    pageOpen_ = false;
    if (target_->EndPage() <= 0) error_ = true;
}

// Handles waiting messages by calling the abort procedure directly, which also serves a target
// that ignores SetAbortProc. The document is aborted once; later calls answer from aborted_.
bool PrintRun::Cancelled() {
    if (aborted_) return true;
    if (AbortProcedure(target_->Page(), 0)) return false;
    target_->AbortDoc();
    aborted_ = true;
    pageOpen_ = false;
    return true;
}

// May be called more than once: PrintReport calls it and the destructor again, and ended_ makes
// the second call do nothing.
void PrintRun::End() {
    if (ended_ || !begun_) return;
    ended_ = true;
    AbortState& a = Abort();
    if (docStarted_ && !aborted_ && !error_) {
        // Closes the page a task list leaves open. If that fails, error_ is set and the abort
        // below takes the place of EndDoc.
        EndPage();
        if (!error_ && target_->EndDoc() <= 0) error_ = true;
    }
    if (docStarted_ && error_ && !aborted_) target_->AbortDoc();  // a started document that failed
    if (a.dialog) {
        DestroyWindow(a.dialog);
        a.dialog = nullptr;
    }
    EnableWindow(owner_, TRUE);
    a.busy = false;
    // Reported last, when the owner window is enabled again and another job may start.
    if (error_) FrameReportError(kTextCannotPrint, target_->Description().c_str());
}

// Answers 0 when no job was started: another is running, there are no preferences, or the dialog
// was left. Otherwise it answers 1, even if the job failed or was cancelled.
int PrintReport(const PrintRequest& r) {
    if (PrintBusy()) {
        FrameReportError(kTextPrinting);
        return 0;
    }
    if (!r.prefs) return 0;
    PrintJobBlock block = {};
    block.printer.help = nullptr;
    block.printer.helpContext = kHelpPrinterSetup;
    block.job = PrintJobFromPrefs(*r.prefs, r.date);
    if (!PrintRunDialog(r.window, &block)) return 0;
    PrintJobToPrefs(block.job, r.prefs);
    PrintSetPageSize(&block.job);

    const std::string folder = EnvSetting("ZTIME_PRINT_METAFILES");
    std::unique_ptr<PrintTarget> target =
        folder.empty() ? PrinterTargetOf(&block.printer, block.job.landscape != 0, r.window)
                       : MetafileTargetOf(folder, kMetafileDpi, block.job.pageWidth, block.job.pageHeight,
                                          std::atoi(EnvSetting("ZTIME_PRINT_CANCEL_PAGE").c_str()));
    // Declared after target and block, so its destructor runs while both still exist.
    PrintRun run(r.window, target.get());
    if (run.Begin()) {
        PrintContext c;
        // Resolution and offset can be read only now, since the printer's device context is
        // created in Begin.
        c.res = target->Resolution();
        c.off = target->Offset();
        c.job = &block.job;
        c.prefs = r.prefs;
        c.calendar = r.calendar;
        c.user = r.user ? r.user : "";
        c.taskSort = r.taskSort;
        c.pictures = r.pictures;
        c.area = PrintPageAreaOf(block.job, c.res.x, c.res.y);
        c.sizeClass = PaperFormatOf(block.job.paper).sizeClass;
        const PrintJob& j = block.job;
        if (j.reportType == kReportTasks) {
            PrintTaskReport(c, run);
        } else {
            // The week report moves back to the start of its week once and then steps by 7 days;
            // the other reports start at the chosen date.
            int32_t day = j.reportType == kReportWeek ? WeekPageStart(j.fromDate, r.prefs->WorkWeekStart) : j.fromDate;
            for (int page = 0; page < j.pages && !run.Stopped(); ++page) {
                if (!run.BeginPage()) break;
                c.dc = target->Page();
                if (j.cropMarks) PrintDrawCropMarks(c);
                SetBkMode(c.dc, TRANSPARENT);
                switch (j.reportType) {
                case kReportDay: PrintDayPage(c, day); day += 1; break;
                case kReportWeek: PrintWeekPage(c, day); day += 7; break;
                case kReportMonth: PrintMonthPage(c, day); day = NEXTMONTH(day); break;
                default: PrintYearPage(c, day); day = NEXTYEAR(day); break;
                }
                if (run.Cancelled()) break;
                run.EndPage();
            }
        }
    }
    run.End();
    if (block.printer.devMode) GlobalFree(block.printer.devMode);  // the printer's settings serve this job only
    return 1;
}

}  // namespace timemgr
