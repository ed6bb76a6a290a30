// The Print and Print Options dialogs (job_win.h). Both work on one copy of
// the job block, kept in the window property "Report" while they run; OK of
// the Print dialog hands the copy back.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/cvnctl_intdate.h"
#include "controls/cvnctl_time.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/print/job_win.h"

namespace timemgr {

namespace {

// Runs the two modal dialogs that edit a print job. PrintRunDialog starts PrintProc on its own
// copy of the caller's block, and PrintOptions opens OptionsProc over that same copy, so what the
// inner dialog stores is already there when the outer one ends. Each init routine hangs the block
// on its window and pushes a help context; EndWith undoes both, so OK and Cancel of either dialog
// go through it. Typed values reach the job only after their checks, while paper, report type and
// orientation can be stored earlier because other controls depend on them.
constexpr char kProperty[] = "Report";

// These ids overlap those of the options dialog below (100 to 110), which works because an id is
// looked up within its own dialog window. kHelpButton serves both dialogs.
enum : int {
    kPrinterText = 100, kSetup = 101, kPaperList = 102, kReportList = 103, kFromDate = 104, kPages = 105,
    kFromTime = 106, kInterval = 107, kNotesCheck = 108, kPercent = 109, kOptions = 110, kHelpButton = 998,
};
// The two radio pairs must keep neighbouring numbers, since CheckRadioButton clears the whole
// range from the first id to the last before it checks one.
enum : int {
    kInches = 100, kMillimetres = 101, kTopMargin = 102, kBottomMargin = 103, kLeftMargin = 104, kRightMargin = 105,
    kPortrait = 106, kLandscape = 107, kCropMarks = 108, kCalendarCheck = 109, kLegendCheck = 110,
};
// The order top, bottom, left, right is shared with Margin() and with the arrays PrintCheckMargins
// takes; changing it in one place would pair a value with the wrong field.
constexpr int kMarginFields[4] = {kTopMargin, kBottomMargin, kLeftMargin, kRightMargin};

// Null until the init routine has set the property and again after EndWith removed it; both dialog
// procedures test for this.
PrintJobBlock* BlockOf(HWND dialog) { return static_cast<PrintJobBlock*>(GetPropA(dialog, kProperty)); }

// Used when OK finds a bad value: the dialog stays open, and the whole text of the field is
// selected so that typing replaces it.
void Refuse(HWND dialog, UINT text, int field) {
    FrameReportError(text);
    SetFocus(GetDlgItem(dialog, field));
    SendDlgItemMessageA(dialog, field, EM_SETSEL, 0, -1);
}

// A result of 1 means OK, 0 Cancel. EndDialog only marks the dialog for closing, so messages can
// still arrive afterwards; with the property gone they find no block and are ignored. The pop
// matches the one push made in the init routine.
void EndWith(HWND dialog, INT_PTR result) {
    RemovePropA(dialog, kProperty);
    POPHELPCONTEXT(Items().helpStack);
    EndDialog(dialog, result);
}

// ----------------------------------------------------------- Print Options

int32_t* Margin(PrintJob& j, int i) {
    // The pointer leads into j itself, so callers can read or write through it. The index must be
    // 0 to 3; it is not checked.
    int32_t* m[4] = {&j.topMargin, &j.bottomMargin, &j.leftMargin, &j.rightMargin};
    return m[i];
}

void ShowMargin(HWND dialog, int field, int units, int32_t twips) {
    SetDlgItemTextA(dialog, field, PrintMarginText(units, twips).c_str());
}

int32_t ReadMargin(HWND dialog, int field, int units) {
    // Starts empty, so a blank field reads as 0 twips.
    char text[64] = "";
    GetDlgItemTextA(dialog, field, text, sizeof text);
    return PrintTextToTwips(units, text);
}

void OptionsInit(HWND dialog, PrintJobBlock* b) {
    CENTRECHILDWINDOW(dialog);
    SetPropA(dialog, kProperty, b);
    PUSHHELPCONTEXT(Items().helpStack, kHelpPrintOptions);
    const PrintJob& j = b->job;
    CheckRadioButton(dialog, kInches, kMillimetres, j.units == kUnitMillimetres ? kMillimetres : kInches);
    CheckRadioButton(dialog, kPortrait, kLandscape, j.landscape ? kLandscape : kPortrait);
    // Margin() needs a job it may write to, hence b->job here and not the const reference j.
    for (int i = 0; i < 4; ++i) ShowMargin(dialog, kMarginFields[i], j.units, *Margin(b->job, i));
    CheckDlgButton(dialog, kCropMarks, j.cropMarks ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kCalendarCheck, j.smallCalendar ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kLegendCheck, j.legend ? BST_CHECKED : BST_UNCHECKED);
    // The report type is current even though the Print dialog is still open, because PrintCommand
    // stores it on every valid change of the list.
    const OptionsEnabling e = PrintOptionsEnabling(j.reportType);
    EnableWindow(GetDlgItem(dialog, kCalendarCheck), e.calendar);
    EnableWindow(GetDlgItem(dialog, kLegendCheck), e.legend);
}

// The unit switch: the typed margins read in the old units, shown in the
// new; the units are kept at once (also after Cancel).
void OptionsUnits(HWND dialog, PrintJobBlock* b) {
    const uint16_t units = IsDlgButtonChecked(dialog, kMillimetres) ? kUnitMillimetres : kUnitInches;
    // A click on the unit already in use must not touch the fields: converting them again would
    // only round what was typed.
    if (units == b->job.units) return;
    // Reads with the old units still in the job, which is why the job's units change only after
    // the loop. With inches before, "1.00" gives 1440 twips and is shown as "25.40" millimetres.
    for (int field : kMarginFields) ShowMargin(dialog, field, units, ReadMargin(dialog, field, b->job.units));
    b->job.units = units;
}

void OptionsOk(HWND dialog, PrintJobBlock* b) {
    PrintJob& j = b->job;
    const uint16_t units = IsDlgButtonChecked(dialog, kMillimetres) ? kUnitMillimetres : kUnitInches;
    // Collected apart from the job, so that a refusal leaves its margins as they were.
    int32_t margins[4];
    for (int i = 0; i < 4; ++i) margins[i] = ReadMargin(dialog, kMarginFields[i], units);
    const bool landscape = IsDlgButtonChecked(dialog, kLandscape) == BST_CHECKED;
    // The orientation comes from the radio buttons, not from the job, because the choice is not
    // stored yet. The paper was stored by PrintOptions just before this dialog opened. A result of
    // 0 means all four margins pass.
    if (int field = PrintCheckMargins(margins, j.paper, landscape, kMarginFields)) {
        Refuse(dialog, kTextBadMargin, field);
        return;
    }
    j.units = units;
    for (int i = 0; i < 4; ++i) *Margin(j, i) = margins[i];
    j.landscape = landscape;
    j.cropMarks = IsDlgButtonChecked(dialog, kCropMarks) == BST_CHECKED;
    j.smallCalendar = IsDlgButtonChecked(dialog, kCalendarCheck) == BST_CHECKED;
    j.legend = IsDlgButtonChecked(dialog, kLegendCheck) == BST_CHECKED;
    EndWith(dialog, 1);
}

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        OptionsInit(dialog, reinterpret_cast<PrintJobBlock*>(lParam));
        return TRUE;
    case WM_COMMAND:
        // Controls can send commands before the block is set or after EndWith has removed it;
        // those are left unhandled.
        if (!BlockOf(dialog)) return FALSE;
        switch (LOWORD(wParam)) {
        case kInches:
        case kMillimetres: OptionsUnits(dialog, BlockOf(dialog)); return TRUE;
        case IDOK: OptionsOk(dialog, BlockOf(dialog)); return TRUE;
        case IDCANCEL: EndWith(dialog, 0); return TRUE;
        case kHelpButton: SHOWHELPCONTEXT(Items().helpStack, kHelpPrintOptions); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

// ------------------------------------------------------------------ Print

void ShowPrinter(HWND dialog, PrintJobBlock* b) {
    char text[128] = "";
    PRINTERDESCRIPTION(&b->printer.printer, text);
    SetDlgItemTextA(dialog, kPrinterText, text);
}

// Takes the report type from the job but the notes check from the control, since the job's
// dayNotes follows only at OK. A new report type must therefore be stored before this is called.
void ApplyEnabling(HWND dialog, const PrintJobBlock* b) {
    const PrintEnabling e =
        PrintDialogEnabling(b->job.reportType, IsDlgButtonChecked(dialog, kNotesCheck) == BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, kPages), e.pages);
    EnableWindow(GetDlgItem(dialog, kFromTime), e.fromTime);
    EnableWindow(GetDlgItem(dialog, kInterval), e.interval);
    EnableWindow(GetDlgItem(dialog, kNotesCheck), e.notes);
    EnableWindow(GetDlgItem(dialog, kPercent), e.percent);
}

// The position in the list serves as the paper row or report type when it is read back, so the
// combo box must keep the order of adding. A text that cannot be loaded is still added, empty,
// which keeps later positions right.
void FillList(HWND dialog, int id, UINT firstText, int count, int selected) {
    SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[81] = "";
        LoadStringA(Items().instance, firstText + i, text, sizeof text);
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, selected, 0);
}

void PrintInit(HWND dialog, PrintJobBlock* b) {
    CENTRECHILDWINDOW(dialog);
    SetPropA(dialog, kProperty, b);
    PUSHHELPCONTEXT(Items().helpStack, kHelpPrint);
    // The default printer is taken again each time until the user has confirmed one in the setup
    // dialog, which sets chosen.
    if (!b->printer.printer.device[0] || !b->printer.chosen) DEFAULTPRINTER(&b->printer.printer);
    // Settings are fetched only when the block has none yet, so those already held are kept.
    if (!b->printer.devMode && b->printer.printer.device[0])
        GETPRINTERSETTINGS(&b->printer.printer, &b->printer.devMode);
    b->printer.landscape = b->job.landscape;
    ShowPrinter(dialog, b);
    FillList(dialog, kPaperList, kPaperNameText, kPaperFormats, b->job.paper);
    FillList(dialog, kReportList, kReportNameText, kReportTypes, b->job.reportType);
    SendDlgItemMessageA(dialog, kFromDate, DATE_SETDATE, 0, b->job.fromDate);
    SetDlgItemInt(dialog, kPages, b->job.pages, FALSE);
    SendDlgItemMessageA(dialog, kFromTime, TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(b->job.fromTime), 0));
    SetDlgItemInt(dialog, kInterval, b->job.interval, FALSE);
    CheckDlgButton(dialog, kNotesCheck, b->job.dayNotes ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(dialog, kPercent, b->job.notesPercent, FALSE);
    // Comes last because it reads the notes check set just above.
    ApplyEnabling(dialog, b);
}

void PrintSetup(HWND dialog, PrintJobBlock* b) {
    // The orientation travels both ways: the job's value goes into the setup dialog, and after its
    // OK the dialog's value comes back into the job.
    b->printer.landscape = b->job.landscape;
    if (PRINTERSETUPDIALOG(dialog, &b->printer)) {
        b->printer.chosen = 1;
        b->job.landscape = b->printer.landscape ? 1 : 0;
        ShowPrinter(dialog, b);
    }
}

void PrintOptions(HWND dialog, PrintJobBlock* b) {
    // The options dialog checks margins against the job's paper, so the current choice must be
    // stored first. Without a selection CB_GETCURSEL gives -1, which becomes 65535 in the cast and
    // is then replaced by row 0.
    b->job.paper = static_cast<uint16_t>(SendDlgItemMessageA(dialog, kPaperList, CB_GETCURSEL, 0, 0));
    if (b->job.paper >= kPaperFormats) b->job.paper = 0;
    DialogBoxParamA(Items().instance, "PrintOptions", dialog, OptionsProc, reinterpret_cast<LPARAM>(b));
}

void PrintOk(HWND dialog, PrintJobBlock* b) {
    PrintJob& j = b->job;
    const LRESULT paper = SendDlgItemMessageA(dialog, kPaperList, CB_GETCURSEL, 0, 0);
    const LRESULT type = SendDlgItemMessageA(dialog, kReportList, CB_GETCURSEL, 0, 0);
    // A field that is blank or holds no number yields 0, which the check below refuses as an
    // interval for day and week reports.
    const UINT interval = GetDlgItemInt(dialog, kInterval, nullptr, FALSE);
    const UINT percent = GetDlgItemInt(dialog, kPercent, nullptr, FALSE);
    const bool notes = IsDlgButtonChecked(dialog, kNotesCheck) == BST_CHECKED;
    const int reportType = type >= 0 && type < kReportTypes ? static_cast<int>(type) : kReportDay;
    // With the notes box off the percentage goes in as 0, so a bad number left in the disabled
    // field cannot block OK.
    if (int field = PrintCheckDialog(reportType, interval, notes ? percent : 0, kInterval, kPercent)) {
        Refuse(dialog, field == kInterval ? kTextBadInterval : kTextBadPercent, field);
        return;
    }
    j.paper = paper >= 0 && paper < kPaperFormats ? static_cast<uint16_t>(paper) : j.paper;
    j.reportType = static_cast<uint16_t>(reportType);
    j.fromDate = j.secondDate = static_cast<int32_t>(SendDlgItemMessageA(dialog, kFromDate, DATE_GETDATE, 0, 0));
    j.pages = static_cast<uint16_t>(GetDlgItemInt(dialog, kPages, nullptr, FALSE));
    const LRESULT time = SendDlgItemMessageA(dialog, kFromTime, TIME_GETTIME, 0, 0);
    // A negative answer from the time field is stored as 0.
    j.fromTime = static_cast<int16_t>(time < 0 ? 0 : time);
    j.interval = static_cast<uint16_t>(interval);
    j.dayNotes = notes;
    // Can still exceed 100 here when the check did not look at it, with notes off or another
    // report type: 250 is then stored as 100.
    j.notesPercent = static_cast<uint16_t>(percent > 100 ? 100 : percent);
    EndWith(dialog, 1);
}

void PrintCommand(HWND dialog, PrintJobBlock* b, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case kSetup: PrintSetup(dialog, b); break;
    case kOptions: PrintOptions(dialog, b); break;
    case kReportList:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            const LRESULT t = SendDlgItemMessageA(dialog, kReportList, CB_GETCURSEL, 0, 0);
            if (t >= 0 && t < kReportTypes) {
                b->job.reportType = static_cast<uint16_t>(t);
                // Choosing a report type resets the orientation, also one picked earlier under
                // Setup or Options.
                b->job.landscape = PrintLandscapeOfReport(b->job.reportType);
            }
            ApplyEnabling(dialog, b);
        }
        break;
    case kNotesCheck: ApplyEnabling(dialog, b); break;
    case IDOK: PrintOk(dialog, b); break;
    case IDCANCEL: EndWith(dialog, 0); break;
    case kHelpButton: SHOWHELPCONTEXT(Items().helpStack, kHelpPrint); break;
    default: break;
    }
}

INT_PTR CALLBACK PrintProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        PrintInit(dialog, reinterpret_cast<PrintJobBlock*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (!BlockOf(dialog)) return FALSE;
        PrintCommand(dialog, BlockOf(dialog), wParam);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int PrintRunDialog(HWND owner, PrintJobBlock* block) {
    auto copy = std::make_unique<PrintJobBlock>(*block);
    const INT_PTR r = DialogBoxParamA(Items().instance, "Print", owner, PrintProc, reinterpret_cast<LPARAM>(copy.get()));
    // Cancel gives 0 and a dialog that could not be created gives 0 or -1; each leaves the
    // caller's block unassigned.
    if (r == 1) {
        *block = *copy;
        return 1;
    }
    // The copy starts out with the caller's devMode handle, so it is freed only if the dialog put
    // a different one in its place; freeing a shared handle would take it from the caller. After
    // OK the handle passes to the caller with the assignment.
    if (copy->printer.devMode && copy->printer.devMode != block->printer.devMode) GlobalFree(copy->printer.devMode);
    return 0;
}

}  // namespace timemgr
