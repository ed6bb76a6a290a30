// Printing mail items: the print settings and their dialog ("ZmailPrint"),
// a print run (MailPrintBegin, MailPrintItem for each item, MailPrintEnd)
// with the abort dialog ("ZmailPrintAbort") and ABORTPROC, one print job
// per item. The layout is mail/logic/printlayout.h; a run draws through a
// MailPrintTarget, the printer or, for tests, metafiles.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/cvndlg.h"
#include "platform/cvnmail.h"

namespace zmail {

struct MailPrintSettings {
    bool printHeader = true;
    bool pageNumbers = true;
    bool inches = true;
    double margins[4] = {0.5, 0.5, 1.0, 0.5};  // top, bottom, left, right
    int fontSize = 12;
    bool bold = false;
    int pageNo = 0;
    int itemNo = 0;
    PrinterBlock printer = {};
};
void MailPrintDefaults(MailPrintSettings& s);

class MailPrintTarget {
public:
    virtual ~MailPrintTarget() = default;
    virtual bool Open() = 0;
    virtual int StartDoc(const char* name) = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
    // The context of the current page (from StartPage to EndPage); before
    // the first page one that measures as the pages do.
    virtual HDC Page() = 0;
    virtual POINT Resolution() = 0;
    virtual POINT Offset() = 0;
    virtual SIZE FullPage() = 0;
    virtual void SetAbortProc(::ABORTPROC proc) = 0;
};
std::unique_ptr<MailPrintTarget> MailPrinterTarget(PrinterBlock* printer, HWND owner);
// One enhanced metafile per page (PAGEnnn.EMF) in `folder` and a log of the
// document calls in JOB.TXT, at `perInch` for a page of width x height twips.
std::unique_ptr<MailPrintTarget> MailMetafileTarget(const std::string& folder, int perInch, int widthTwips,
                                                    int heightTwips);

// What the frame keeps for printing.
struct MailPrintState {
    bool loaded = false;
    MailPrintSettings settings;
    // Tests: where print runs draw instead of the printer.
    std::function<std::unique_ptr<MailPrintTarget>(PrinterBlock*)> target;
    struct Run;
    std::unique_ptr<Run> run;
    MailPrintState();
    ~MailPrintState();
};
MailPrintState& MailFramePrint(HWND frame);

// MailPrintDialog: the settings dialog under help context 205; 1 OK.
int MailPrintDialog(HWND frame, HANDLE help, MailPrintSettings& s);
// 1 started, 0 failed, -1 the dialog was cancelled.
int MailPrintBegin(HWND frame, bool prompt);
// 1 printed, 0 failed or aborted.
int MailPrintItem(HWND frame, const MailItemHeader* header, const MailItemBody* body, int itemNumber);
void MailPrintEnd(HWND frame);

// A selection printed as one run: `item` fills the records of item n (from
// 0) and answers false after the last. A result id: 499 done or cancelled,
// 512 when the run could not start or an item failed.
UINT MailPrintRecords(HWND frame, bool prompt,
                      const std::function<bool(int n, MailItemHeader* header, MailItemBody* body)>& item);

extern "C" INT_PTR CALLBACK ZMAILPRINTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK PRINTABORT(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" BOOL CALLBACK ABORTPROC(HDC dc, int error);

}  // namespace zmail
