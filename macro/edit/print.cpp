// Printing a macro: one printed row per code line, drawn by the code view's
// line painter on the printer's device context in Arial of 12 points,
// page after page, behind a progress window with Cancel.
#include <algorithm>

#include "common/printing.h"
#include "common/textload.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/frame/linedraw.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Prints a macro as a modal job: choose the printer, open its device context, start the document,
// then draw rows page by page. The page loop draws on a context whose fonts were made for its
// resolution, and reports progress to a window that also supplies the Cancel button. Printer calls
// go through a table held by the program. Resources are released in the reverse of the nesting in
// which they were obtained.
constexpr char kDocumentName[] = "Macro";
constexpr int kPoints = 12;

HFONT PrinterFont(HDC dc, int weight) {
    LOGFONTA lf = {};
    // Converts points to device units: at 600 dots per inch, 12 points give 12 * 600 / 72 = 100.
    // The positive height asks for the cell height, not the character height. The caller owns the
    // font and must delete it.
    lf.lfHeight = MulDiv(kPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = weight;
    lstrcpynA(lf.lfFaceName, "Arial", sizeof lf.lfFaceName);
    return CreateFontIndirectA(&lf);
}

// The lines to print: the selected block, else the whole macro.
void Range(const MacroDocument& doc, int* lo, int* hi) {
    const int n = static_cast<int>(doc.line_count());
    if (doc.block_selected) {
        *lo = std::min<int>(doc.anchor_line, doc.current_line);
        *hi = std::min(std::max<int>(doc.anchor_line, doc.current_line), n);
    } else {
        *lo = 0;
        *hi = n;
    }
}

// The page loop; every row polls the Cancel button first.
void PrintPages(HDC dc, HWND progress, MacroDocument& doc, HFONT normal, HFONT bold, bool numbers) {
    const MacPrintCalls& calls = Program().edit.print;
    RECT area;
    PrintPageArea(dc, &area);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    // At least 1, so that the row position always advances.
    const int rowHeight = std::max<int>(tm.tmHeight + tm.tmExternalLeading, 1);
    int lo = 0, hi = 0;
    Range(doc, &lo, &hi);
    const int total = hi - lo;
    SetBkMode(dc, TRANSPARENT);
    bool cancelled = false;
    for (int line = lo; !cancelled && line < hi;) {
        if (calls.startPage(dc) <= 0) break;   // a printer error ends the job
        for (int y = area.top; line < hi && y < area.bottom; y += rowHeight, ++line) {
            if (!PrintPollCancel(progress)) {
                cancelled = true;
                break;
            }
            MacViewDrawLine(dc, area.left, y, doc, line, normal, bold, numbers);
            // Percentage of rows done: the 10th of 40 gives 25, the last gives 100. An empty range
            // does not get here, so the total is not 0.
            SETSTATUSSCALE(progress, (line - lo + 1) * 100 / total);
        }
        // Reached after a cancel as well, so a page that was started is also ended.
        calls.endPage(dc);
    }
}

}  // namespace

int MacPrintListing(HWND w) {
    MacroWindowState* s = GetMacroWindowState(w);
    if (!s || !s->document || s->readOnly) return 0;
    MacroDocument& doc = *s->document;
    const MacPrintCalls& calls = Program().edit.print;

    PrinterBlock printer = {};
    DEFAULTPRINTER(&printer.printer);
    GETPRINTERSETTINGS(&printer.printer, &printer.devMode);
    bool numbers = true;
    MacPrintChoice choice{&numbers, &printer};
    int printed = 0;
    if (MacPrintDialog(w, &choice)) {
        printer.resetDC = 0;
        if (HDC dc = calls.createDC(w, &printer)) {
            DOCINFOA info = {};
            info.cbSize = sizeof info;
            info.lpszDocName = kDocumentName;
            if (calls.startDoc(dc, &info) > 0) {
                HFONT normal = PrinterFont(dc, FW_NORMAL), bold = PrinterFont(dc, FW_BOLD);
                HGDIOBJ old = SelectObject(dc, normal);
                HWND frame = Program().frame;
                HWND progress = CREATESTATUSWINDOW(Program().instance, frame, TRUE);
                CENTRECHILDWINDOW(progress);
                SETSTATUSTEXT(progress, TextLoad(IDS_PRINTING));
                ShowWindow(progress, SW_SHOW);
                // The frame is disabled so that the macro cannot be edited through it while rows
                // are drawn. It is enabled again before the progress window goes, so that Windows
                // can give it the activation back.
                EnableWindow(frame, FALSE);
                PrintPages(dc, progress, doc, normal, bold, numbers);
                EnableWindow(frame, TRUE);
                DESTROYSTATUSWINDOW(progress);
                // A font must not be selected in a device context when it is deleted, so the old
                // one goes back first.
                SelectObject(dc, old);
                DeleteObject(normal);
                DeleteObject(bold);
                calls.endDoc(dc);
                // Set once the job was started, even if Cancel or a page error cut it short.
                printed = 1;
            }
            calls.deleteDC(dc);
        }
    }
    if (printer.devMode) GlobalFree(printer.devMode);
    return printed;
}

}  // namespace zmacro
