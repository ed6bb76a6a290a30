// The printer and metafile targets (target_win.h).
#include "timemgr/print/target_win.h"

#include <cstdio>

#include "common/printing.h"

namespace timemgr {

namespace {

// Passes the calls of a print run on to GDI for a real printer. Open creates the device context
// that the other GDI calls use, and the destructor deletes it, so Open must have succeeded before
// pages or measurements are asked for. Failures come back as GDI's own results, which PrintRun
// tests for being zero or less.
class PrinterTarget : public PrintTarget {
public:
    PrinterTarget(PrinterBlock* printer, bool landscape, HWND owner)
        : printer_(printer), landscape_(landscape), owner_(owner) {}
    ~PrinterTarget() override {
        if (dc_) DeleteDC(dc_);
    }
    bool Open() override {
        printer_->resetDC = 0;
        dc_ = PrintCreateDCOriented(owner_, printer_, landscape_ ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        return dc_ != nullptr;
    }
    int StartDoc(const char* name) override {
        DOCINFOA info = {};
        info.cbSize = sizeof info;
        info.lpszDocName = name;
        // The leading colons pick the Windows function; without them the wrappers of the same name
        // below would call themselves.
        return ::StartDocA(dc_, &info);
    }
    int StartPage() override { return ::StartPage(dc_); }
    int EndPage() override { return ::EndPage(dc_); }
    int EndDoc() override { return ::EndDoc(dc_); }
    int AbortDoc() override { return ::AbortDoc(dc_); }
    HDC Page() override { return dc_; }
    POINT Resolution() override { return {GetDeviceCaps(dc_, LOGPIXELSX), GetDeviceCaps(dc_, LOGPIXELSY)}; }
    // The strip at the edge of the paper that the printer cannot reach, in device units.
    POINT Offset() override { return {GetDeviceCaps(dc_, PHYSICALOFFSETX), GetDeviceCaps(dc_, PHYSICALOFFSETY)}; }
    void SetAbortProc(ABORTPROC proc) override { ::SetAbortProc(dc_, proc); }
    // Needs no device context, so it can also name the printer in the message after a failed Open.
    std::string Description() override {
        char text[128] = "";
        PRINTERDESCRIPTION(&printer_->printer, text);
        return text;
    }

private:
    // Not owned; the block must outlive this object.
    PrinterBlock* printer_;
    bool landscape_;
    HWND owner_;
    HDC dc_ = nullptr;
};

// Pages are drawn in the reference device's units (the screen) as if it
// had the target's resolution; each file's frame gives the page's true
// size, so a played page keeps its proportions.
class MetafileTarget : public PrintTarget {
public:
    MetafileTarget(std::string folder, int perInch, int32_t width, int32_t height, int cancelPage)
        : folder_(std::move(folder)), perInch_(perInch), width_(width), height_(height), cancelPage_(cancelPage) {}
    ~MetafileTarget() override { ClosePage(); }
    // The folder must already exist. Opening the log for writing empties the one left by an
    // earlier run and also shows that the folder can be written to.
    bool Open() override {
        const DWORD a = GetFileAttributesA(folder_.c_str());
        if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
        FILE* f = std::fopen(JobPath().c_str(), "wb");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    int StartDoc(const char* name) override {
        Log(std::string("StartDoc ") + name);
        return 1;
    }
    int StartPage() override {
        // Closes a page left open, whose device context would otherwise be lost when dc_ is
        // overwritten.
        ClosePage();
        ++page_;
        char name[32];
        // Page 7 becomes PAGE007.EMF, so the files sort in page order up to 999.
        std::snprintf(name, sizeof name, "\\PAGE%03d.EMF", page_);
        HDC screen = GetDC(nullptr);
        // In hundredths of a millimetre per screen dot, the unit the metafile frame is given in;
        // hence the factor 100.
        const double mmPerDotX = GetDeviceCaps(screen, HORZSIZE) * 100.0 / GetDeviceCaps(screen, HORZRES);
        const double mmPerDotY = GetDeviceCaps(screen, VERTSIZE) * 100.0 / GetDeviceCaps(screen, VERTRES);
        ReleaseDC(nullptr, screen);
        // 1440 twips make an inch, so a width of 12240 at 300 per inch is 2550 dots. At 25
        // hundredths of a millimetre per dot the frame becomes 63750 wide. The product is formed
        // in 64 bits before dividing.
        const RECT frame = {0, 0, static_cast<LONG>(int64_t{width_} * perInch_ / 1440 * mmPerDotX),
                            static_cast<LONG>(int64_t{height_} * perInch_ / 1440 * mmPerDotY)};
        // The description is two strings and needs two zeros at its end; the literal supplies the
        // second one itself.
        dc_ = CreateEnhMetaFileA(nullptr, (folder_ + name).c_str(), &frame, "ZTIME\0Report\0");
        Log("StartPage " + std::to_string(page_));
        // -1 falls under the test for zero or less by which PrintRun recognises a failure.
        return dc_ ? 1 : -1;
    }
    int EndPage() override {
        // Read before ClosePage, which sets dc_ to null.
        const bool had = dc_ != nullptr;
        ClosePage();
        Log("EndPage " + std::to_string(page_));
        return had ? 1 : -1;
    }
    int EndDoc() override {
        Log("EndDoc");
        return 1;
    }
    int AbortDoc() override {
        ClosePage();
        Log("AbortDoc");
        return 1;
    }
    // Changes with every StartPage and is null between pages, so callers must fetch it anew for
    // each page.
    HDC Page() override { return dc_; }
    POINT Resolution() override { return {perInch_, perInch_}; }
    POINT Offset() override { return {0, 0}; }
    // Nothing to register, as no printer driver calls back here; PrintRun::Cancelled asks for
    // itself after a page.
    void SetAbortProc(ABORTPROC) override {}
    std::string Description() override { return "metafiles in " + folder_; }
    bool CancelAtPage(int page) override { return page == cancelPage_; }

private:
    std::string JobPath() const { return folder_ + "\\JOB.TXT"; }
    void Log(const std::string& line) {
        // Opened and closed for each line, so the lines written so far survive if the program
        // stops in the middle of a job.
        if (FILE* f = std::fopen(JobPath().c_str(), "ab")) {
            std::fprintf(f, "%s\r\n", line.c_str());
            std::fclose(f);
        }
    }
    void ClosePage() {
        if (!dc_) return;
        // Deleting the handle frees the memory but leaves the file on disk.
        if (HENHMETAFILE m = CloseEnhMetaFile(dc_)) DeleteEnhMetaFile(m);
        dc_ = nullptr;
    }
    std::string folder_;
    int perInch_;
    int32_t width_, height_;
    int cancelPage_;
    // Raised before use, so the first file is number 1.
    int page_ = 0;
    HDC dc_ = nullptr;
};

}  // namespace

std::unique_ptr<PrintTarget> PrinterTargetOf(PrinterBlock* printer, bool landscape, HWND owner) {
    return std::make_unique<PrinterTarget>(printer, landscape, owner);
}

std::unique_ptr<PrintTarget> MetafileTargetOf(const std::string& folder, int perInch, int32_t widthTwips,
                                              int32_t heightTwips, int cancelPage) {
    return std::make_unique<MetafileTarget>(folder, perInch, widthTwips, heightTwips, cancelPage);
}

}  // namespace timemgr
