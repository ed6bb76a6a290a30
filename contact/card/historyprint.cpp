// Printing a record's history: the dialog HISTORYPRINT (fields and the
// printer), the run on the printer with a status window whose Cancel stops
// it after the current line, and the pages drawn through a device context
// in Arial of 10 points, one event a line in sample-text columns.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/printing.h"
#include "common/suitemsg.h"
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/historyres.h"
#include "contact/card/historywnd.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/records/records.h"
#include "controls/cvnctl_table.h"
#include "platform/cvndb.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"

namespace contact {

// Prints the events that pass a filter, one line each, on as many pages as they need. HistoryPrint
// runs two dialogs in turn, the filter and then the fields with the printer, and either one can
// end the run before a document is started. It then opens the document and a status window and
// leaves the drawing to HistoryPrintPages, which needs only a device context and can also draw
// without page breaks or a status window. The filter is edited in a copy, so printing does not
// change what the history window shows.
extern "C" INT_PTR CALLBACK HISTORYPRINTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

using H = suitemsg::HistoryEventHeader;
constexpr size_t kListedData = 1024;
constexpr int kPoints = 10;

// Both pointers lead to variables of HistoryPrint, which outlive the dialog. The options are
// written only on OK, while the printer block is handed to the setup dialog directly.
struct PrintDialogBlock {
    HistoryWriteOptions* options = nullptr;
    PrinterBlock* printer = nullptr;
};

PrintDialogBlock* StateOf(HWND dialog) {
    return reinterpret_cast<PrintDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void ShowPrinter(HWND dialog, const PrinterBlock& p) {
    char text[256] = "";
    PRINTERDESCRIPTION(&p.printer, text);
    SetDlgItemTextA(dialog, IDC_HP_PRINTER, text);
}

BOOL OnInitDialog(HWND dialog, PrintDialogBlock* s) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    HistoryShowFieldBoxes(dialog, *s->options);
    if (s->printer) ShowPrinter(dialog, *s->printer);
    CENTRECHILDWINDOW(dialog);
    return TRUE;
}

BOOL OnCommand(HWND dialog, PrintDialogBlock& s, int id) {
    switch (id) {
    case IDOK:
        HistoryReadFieldBoxes(dialog, s.options);
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case IDC_HP_SETUP:
        if (s.printer) {
            s.printer->chosen = 1;
            // The description is shown again only when the setup dialog reports success.
            if (PRINTERSETUPDIALOG(dialog, s.printer)) ShowPrinter(dialog, *s.printer);
        }
        return TRUE;
    case IDC_HW_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        return TRUE;
    default: return FALSE;
    }
}

// The printer choice of one run, its device settings freed whichever way
// the run ends.
struct PrinterChoice {
    PrinterBlock block = {};
    // Frees the settings held at the end of the run, so a handle that the setup dialog put in
    // place of the first one is covered too.
    ~PrinterChoice() {
        if (block.devMode) GlobalFree(block.devMode);
    }
};

// Measures with the font selected in the device context, so the print font must be selected before
// the columns are laid out. The untyped context fits the callback that HistoryLayoutColumns takes.
int ExtentOf(const char* text, void* dc) {
    SIZE size = {};
    GetTextExtentPoint32A(static_cast<HDC>(dc), text, lstrlenA(text), &size);
    return size.cx;
}

void PrintLine(HDC dc, const HistoryPage& page, const HistoryPrintColumns& c, int y, const HistoryLineFields& f) {
    auto out = [&](int x, const std::string& text) {
        // A negative position marks a column that is not printed.
        if (x >= 0) TextOutA(dc, page.left + x, y, text.data(), static_cast<int>(text.size()));
    };
    out(c.date, f.date);
    out(c.time, f.time);
    out(c.user, f.user);
    out(c.category, f.category);
    out(c.description, f.text);
}

}  // namespace

extern "C" INT_PTR CALLBACK HISTORYPRINTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    PrintDialogBlock* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<PrintDialogBlock*>(lParam));
    case WM_COMMAND: return s ? OnCommand(dialog, *s, LOWORD(wParam)) : FALSE;
    default: return FALSE;
    }
}

// Returns the number of pages begun, 0 when there is no card, no device context or no matching
// event. With paged false the page calls are left out, but the page counting and the return to the
// top stay the same.
int HistoryPrintPages(HWND historyFrame, HDC dc, const HistoryFilter& filter, const HistoryWriteOptions& chosen,
                      HWND status, bool paged) {
    HWND card = HistoryFrameCard(historyFrame);
    if (!card || !dc) return 0;
    HistoryPage page = HistoryPageRect(GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY),
                                       GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                                       GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    LOGFONTA lf = {};
    // Turns points into device units: 10 points at 600 dots per inch give 6000 / 72, rounded to
    // 83. Being positive, the height is that of the character cell.
    lf.lfHeight = MulDiv(kPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    // At least 1, so that y grows with each line and the page loop reaches the bottom.
    const int line = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const HistoryPrintColumns columns = HistoryLayoutColumns(chosen, tm.tmAveCharWidth, ExtentOf, dc);
    SetBkMode(dc, TRANSPARENT);
    HDB db = CardGetDatabase(card);
    std::vector<uint8_t> ev(H::kSize + kListedData);
    int cursor = -1, pages = 0;
    bool going = true;
    // TRUE starts the walk and FALSE below continues it; cursor carries the position between the
    // calls, and 0 ends the walk.
    uint32_t entry = HistoryScopeEntry(historyFrame, filter, true, &cursor);
    while (entry && going) {
        if (paged && StartPage(dc) <= 0) break;
        ++pages;
        int y = page.top;
        // The test comes after the line, so a page takes at least one event however small its area
        // is, and the outer loop moves on.
        do {
            // Asked before each line. A cancel leaves only the inner loop, so the page already
            // begun is still closed by EndPage.
            if (status && !PrintPollCancel(status)) {
                going = false;
                break;
            }
            if (READ_HISTORYPART(db, ev.data(), entry, kListedData, 0) == cvndb::kDbOk) {
                size_t read = H::kSize + std::min<size_t>(codec::get<H::DataLength>(ev.data()), kListedData);
                PrintLine(dc, page, columns, y, HistoryFieldsOf(ev.data(), read));
            }
            // Moves down even when the event could not be read, which leaves an empty line in its
            // place.
            y += line;
            entry = HistoryScopeEntry(historyFrame, filter, false, &cursor);
        } while (entry && y < page.bottom);
        if (paged) EndPage(dc);
    }
    // The font must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    return pages;
}

bool HistoryPrint(HWND historyFrame) {
    HWND table = HistoryFrameTable(historyFrame);
    const HistoryFilter* own = HistoryFrameFilter(historyFrame);
    if (!table || !own) return false;
    // Declared before the dialogs so that its destructor frees the device settings on each return
    // below.
    PrinterChoice choice;
    DEFAULTPRINTER(&choice.block.printer);
    GETPRINTERSETTINGS(&choice.block.printer, &choice.block.devMode);
    LRESULT row = SendMessageA(table, TBL_GETCURROW, 0, 0);
    HistoryFilter copy = *own;
    if (!HistoryFilterDialog(historyFrame, std::string(TextLoad(IDS_HISTORY_PRINT)).c_str(), &copy, row > 1, 8426))
        return false;
    HistoryWriteOptions chosen;
    PrintDialogBlock block;
    block.options = &chosen;
    block.printer = &choice.block;
    if (RecordsDialogRun("HISTORYPRINT", historyFrame, HISTORYPRINTDLGPROC, reinterpret_cast<LPARAM>(&block), 8427) != 1)
        return false;
    HDC dc = PrintCreateDC(historyFrame, &choice.block);
    if (!dc) return false;
    DOCINFOA doc = {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "History";
    if (StartDocA(dc, &doc) <= 0) {
        DeleteDC(dc);
        return false;
    }
    HWND status = CREATESTATUSWINDOW(Program().instance, historyFrame, TRUE);
    if (status) {
        SETSTATUSTEXT(status, TextLoad(IDS_HISTORY_PRINTING));
        CENTRECHILDWINDOW(status);
        ShowWindow(status, SW_SHOW);
    }
    // The page count is not used: a cancelled run also closes its document and returns true.
    HistoryPrintPages(historyFrame, dc, copy, chosen, status, true);
    if (status) DESTROYSTATUSWINDOW(status);
    EndDoc(dc);
    DeleteDC(dc);
    return true;
}

}  // namespace contact
