// Where a print job goes: one interface over the document calls, so that
// the reports draw the same on a printer and into metafiles.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/cvndlg.h"

namespace timemgr {

class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // Makes the device context; false when there is none.
    virtual bool Open() = 0;
    // The calls of a document; each answers what the GDI call does (> 0 success).
    virtual int StartDoc(const char* name) = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
    // The context to draw the current page on (valid from StartPage to EndPage).
    virtual HDC Page() = 0;
    // Dots per inch the reports lay out with, and the printing offset.
    virtual POINT Resolution() = 0;
    virtual POINT Offset() = 0;
    virtual void SetAbortProc(ABORTPROC proc) = 0;
    // What a message names the target by.
    virtual std::string Description() = 0;
    // Tests only: press Cancel of the abort dialog when this page starts.
    virtual bool CancelAtPage(int /*page*/) { return false; }
};

// The printer of the block, in the job's orientation.
std::unique_ptr<PrintTarget> PrinterTargetOf(PrinterBlock* printer, bool landscape, HWND owner);
// One enhanced metafile per page in a folder, at the given resolution, for
// a page of width x height twips.
std::unique_ptr<PrintTarget> MetafileTargetOf(const std::string& folder, int perInch, int32_t widthTwips,
                                              int32_t heightTwips, int cancelPage);

}  // namespace timemgr
