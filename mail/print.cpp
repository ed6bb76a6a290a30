// Mail printing: the settings dialog, the print run with its abort dialog,
// and the drawing of one item through the print layout.
#include "mail/print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/bytecodec.h"
#include "common/printing.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/picturefile.h"
#include "mail/logic/printbitmap.h"
#include "mail/logic/printlayout.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvntools.h"

namespace zmail {

// The values of one print run.
struct MailPrintState::Run {
    // Owns the device context. MailPrintEnd resets it before deleting the font, which may still be
    // selected there.
    std::unique_ptr<MailPrintTarget> target;
    // Points into the MailPrintState that holds this run, so it lives at least as long.
    MailPrintSettings* settings = nullptr;
    HFONT font = nullptr;
    // The part of the page inside the margins, in device units of the target, as are the measures
    // below.
    PrintRect area = {};
    int lineHeight = 0, tabWidth = 0, labelColumn = 0;
    int scaleX = 1, scaleY = 1;  // screen to printer
    // Null when the dialog could not be made; printing goes on, but then no messages are handled
    // for a Cancel.
    HWND abortDialog = nullptr;
    // Set by PRINTABORT on Cancel and not cleared within the run; the next run starts with a fresh
    // one.
    bool aborted = false;
    std::string description;
};

// Defined here, not in the class, because a unique_ptr to Run can only be destroyed where Run is a
// complete type.
MailPrintState::MailPrintState() = default;
MailPrintState::~MailPrintState() {
    // The state owns the DEVMODE memory of the chosen printer; the runs and the dialog's copy of
    // the settings only borrow the handle.
    if (settings.printer.devMode) GlobalFree(settings.printer.devMode);
}

namespace {

constexpr char kPropLow[] = "DlgPropL";
constexpr char kPropHigh[] = "DlgPropH";
constexpr char kPropUnit[] = "MailPrintCm";  // set while the margins are in centimetres
constexpr int kPrintDescription = 110, kPrintSetup = 111, kPrintHeader = 112, kPrintPageNumbers = 113;
// The ids are used by arithmetic: the four margins are 116 to 119, and the two unit buttons must
// stay neighbours for CheckRadioButton.
constexpr int kPrintCentimetres = 114, kPrintInches = 115, kPrintFirstMargin = 116, kPrintFontSize = 162;
constexpr int kPrintHelp = 140, kAbortProgress = 135, kAbortSubject = 136;
constexpr const char* kFontSizes[] = {"8", "10", "12", "14", "16"};

// Prints on a real device. The printer block is borrowed from the settings, and the device context
// made by Open belongs to the object. Open has to succeed before any other method is called.
class PrinterTarget : public MailPrintTarget {
public:
    PrinterTarget(PrinterBlock* printer, HWND owner) : printer_(printer), owner_(owner) {}
    ~PrinterTarget() override {
        if (dc_) DeleteDC(dc_);
    }
    bool Open() override {
        printer_->resetDC = 0;
        dc_ = PrintCreateDC(owner_, printer_);
        return dc_ != nullptr;
    }
    int StartDoc(const char* name) override {
        DOCINFOA info = {};
        info.cbSize = sizeof info;
        info.lpszDocName = name;
        return ::StartDocA(dc_, &info);
    }
    int StartPage() override { return ::StartPage(dc_); }
    int EndPage() override { return ::EndPage(dc_); }
    int EndDoc() override { return ::EndDoc(dc_); }
    int AbortDoc() override { return ::AbortDoc(dc_); }
    HDC Page() override { return dc_; }
    POINT Resolution() override { return {GetDeviceCaps(dc_, LOGPIXELSX), GetDeviceCaps(dc_, LOGPIXELSY)}; }
    // The distance from the edge of the sheet to the first point the printer can reach; margins
    // count from the sheet, so MailPrintableRect needs it.
    POINT Offset() override { return {GetDeviceCaps(dc_, PHYSICALOFFSETX), GetDeviceCaps(dc_, PHYSICALOFFSETY)}; }
    SIZE FullPage() override { return {GetDeviceCaps(dc_, HORZRES), GetDeviceCaps(dc_, VERTRES)}; }
    void SetAbortProc(::ABORTPROC proc) override { ::SetAbortProc(dc_, proc); }

private:
    PrinterBlock* printer_;
    HWND owner_;
    HDC dc_ = nullptr;
};

// Prints into a folder instead: every page becomes an enhanced metafile, and the calls are logged
// in JOB.TXT. The page size is given in twips, 1440 to the inch, and the resolution is freely
// chosen by the caller.
class MetafileTarget : public MailPrintTarget {
public:
    MetafileTarget(std::string folder, int perInch, int width, int height)
        : folder_(std::move(folder)), perInch_(perInch), width_(width), height_(height) {}
    ~MetafileTarget() override {
        ClosePage();
        if (measure_) DeleteDC(measure_);
    }
    bool Open() override {
        // Serves text measuring while no page is open, as MailPrintBegin measures the font before
        // the first StartPage.
        measure_ = CreateCompatibleDC(nullptr);
        return measure_ != nullptr;
    }
    int StartDoc(const char* name) override {
        Log(std::string("StartDoc ") + name);
        return 1;
    }
    int StartPage() override {
        ClosePage();
        char name[32];
        // The counter is not reset by StartDoc, so the files of a run with several items are
        // numbered on: PAGE001.EMF, PAGE002.EMF and so forth.
        std::snprintf(name, sizeof name, "\\PAGE%03d.EMF", ++files_);
        // The frame is given in hundredths of a millimetre: 12240 twips give 12240 * 2540 / 1440 =
        // 21590, that is 215.9 mm. The 64-bit product cannot overflow for an int width.
        const RECT frame = {0, 0, static_cast<LONG>(int64_t{width_} * 2540 / 1440),
                            static_cast<LONG>(int64_t{height_} * 2540 / 1440)};
        dc_ = CreateEnhMetaFileA(nullptr, (folder_ + name).c_str(), &frame, "ZMAIL\0Print\0");
        Log("StartPage");
        return dc_ ? 1 : -1;
    }
    int EndPage() override {
        // Noted before ClosePage clears dc_; ending a page that was never started reports -1.
        const bool had = dc_ != nullptr;
        ClosePage();
        Log("EndPage");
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
    // Changes with every page, so callers must ask again after StartPage and not keep the handle.
    HDC Page() override { return dc_ ? dc_ : measure_; }
    POINT Resolution() override { return {perInch_, perInch_}; }
    POINT Offset() override { return {0, 0}; }
    SIZE FullPage() override {
        // Twips to device units: 12240 twips at 300 per inch are 2550.
        return {static_cast<LONG>(int64_t{width_} * perInch_ / 1440), static_cast<LONG>(int64_t{height_} * perInch_ / 1440)};
    }
    void SetAbortProc(::ABORTPROC) override {}

private:
    void Log(const std::string& line) {
        // Opened and closed for each line, so the log is complete up to the last call even if the
        // run breaks off. A file that cannot be opened is passed over.
        if (FILE* f = std::fopen((folder_ + "\\JOB.TXT").c_str(), "ab")) {
            std::fprintf(f, "%s\r\n", line.c_str());
            std::fclose(f);
        }
    }
    void ClosePage() {
        if (!dc_) return;
        // Closing finishes the file on disk; DeleteEnhMetaFile then frees only the handle, not the
        // file.
        if (HENHMETAFILE m = CloseEnhMetaFile(dc_)) DeleteEnhMetaFile(m);
        dc_ = nullptr;
    }
    std::string folder_;
    int perInch_, width_, height_;
    int files_ = 0;
    HDC dc_ = nullptr, measure_ = nullptr;
};

// The layout's drawing on the run's current page.
class GdiCanvas : public PrintCanvas {
public:
    GdiCanvas(HWND frame, MailPrintState::Run& run) : frame_(frame), run_(run) {}
    int TextWidth(std::string_view text) override {
        SIZE size = {0, 0};
        // The target is asked for its context on each call, because a new page may have brought a
        // new one.
        GetTextExtentPoint32A(run_.target->Page(), text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    void Text(int x, int y, std::string_view text) override {
        TextOutA(run_.target->Page(), x, y, text.data(), static_cast<int>(text.size()));
    }
    void Rule(int x1, int x2, int y, int thickness, bool black) override {
        HDC dc = run_.target->Page();
        HPEN pen = CreatePen(PS_SOLID, thickness, black ? RGB(0, 0, 0) : GetTextColor(dc));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x1, y, nullptr);
        LineTo(dc, x2, y);
        // The pen is taken out of the context before it is deleted; a selected pen must not be
        // deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    void Box(int x, int y, int h, int penWidth, bool ticked) override {
        HDC dc = run_.target->Page();
        HPEN pen = CreatePen(PS_SOLID, penWidth, GetTextColor(dc));
        HGDIOBJ old = SelectObject(dc, pen);
        // With the hollow brush, Rectangle draws only the outline and leaves what is inside.
        HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, x, y, x + h, y + h);
        if (ticked) {
            // The tick goes down to the right and then up: for h = 40 it runs from (10, 26)
            // through (20, 36) to (38, 4), counted from the box's corner.
            MoveToEx(dc, x + h / 4, y + 2 * h / 3, nullptr);
            LineTo(dc, x + h / 2, y + 9 * h / 10);
            LineTo(dc, x + h - 2, y + h / 10);
        }
        SelectObject(dc, brush);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    void Picture(int id, int x, int y, int width, int height) override;
    bool NextPage() override;
    // The attachments that the layout's picture ids name.
    std::vector<const MailAttachment*> pictures;

private:
    HWND frame_;
    MailPrintState::Run& run_;
};

// The icon number of an attachment kind.
UINT IconOf(uint16_t kind) { return kind == 3 ? MAIL_ICON_CONTACT : kind == 4 ? MAIL_ICON_APPOINT : MAIL_ICON_FILE; }

// The size an attachment takes in the printed text, before scaling: a DIB
// its own, a bitmap none, anything else its icon's.
SIZE LayoutSize(const MailAttachment& a) {
    SIZE size = {0, 0};
    if (a.kind == 12) {
        const auto* dib = static_cast<const uint8_t*>(a.data);
        // The header is read only when the data passes the size check, and it is copied out
        // because the attachment data need not be aligned. Otherwise the size stays 0 by 0.
        if (dib && PackedDibFits(dib, a.dataSize)) {
            BITMAPINFOHEADER h;
            std::memcpy(&h, dib, sizeof h);
            // A negative height marks a DIB stored from the top row down; the layout needs the
            // plain number of rows.
            size = {h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight};
        }
    } else if (a.kind != 11 && !GET_ATTACHICONSIZE(IconOf(a.kind), &size)) {
        size = {0, 0};
    }
    return size;
}

// A device bitmap drawn as a DIB at its own size.
void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP bm = {};
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidthBytes <= 0 || bm.bmHeight <= 0) return;
    std::vector<uint8_t> bits(static_cast<size_t>(bm.bmWidthBytes) * static_cast<size_t>(bm.bmHeight));
    // The number of bytes really received goes on to the conversion, so it does not have to rely
    // on the size that was asked for.
    const LONG got = GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    if (got <= 0) return;
    const std::vector<uint8_t> dib =
        MailBitmapToDib(bm.bmWidth, bm.bmHeight, bm.bmBitsPixel, bits.data(), static_cast<size_t>(got),
                        static_cast<size_t>(bm.bmWidthBytes));
    if (dib.empty()) return;
    // Offset 32 of the header is the number of colour table entries. The pixels follow the 40
    // header bytes and four bytes per entry: with 16 entries they begin at 104. A zero here
    // therefore means that there is no table.
    const uint32_t tableEntries = codec::get_u32(dib.data(), 32);
    StretchDIBits(dc, x, y, bm.bmWidth, bm.bmHeight, 0, 0, bm.bmWidth, bm.bmHeight, dib.data() + 40 + 4 * tableEntries,
                  reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
}

// Does nothing without the dialog. The subject changes only with the item, so NextPage passes
// false and renews just the progress line, such as "Item 2 - Page 3".
void UpdateAbortDialog(MailPrintState& p, bool withSubject) {
    MailPrintState::Run& run = *p.run;
    if (!run.abortDialog) return;
    char text[64];
    wsprintfA(text, "Item %d - Page %d", p.settings.itemNo, p.settings.pageNo);
    SetDlgItemTextA(run.abortDialog, kAbortProgress, text);
    if (withSubject) {
        std::string subject = "Subject: " + run.description;
        if (subject.size() > 127) subject.resize(127);
        SetDlgItemTextA(run.abortDialog, kAbortSubject, subject.c_str());
    }
}

bool QueryAbort(MailPrintState::Run& run) {
    // Called directly so that waiting messages are handled now; a click on Cancel takes effect
    // only when it is dispatched. The flag is read afterwards for that reason.
    ABORTPROC(run.target->Page(), 0);
    return run.aborted;
}

void GdiCanvas::Picture(int id, int x, int y, int width, int height) {
    // The ids are indexes into pictures, given out by MailPrintItem in the order of adding.
    if (id < 0 || static_cast<size_t>(id) >= pictures.size()) return;
    const MailAttachment& a = *pictures[static_cast<size_t>(id)];
    HDC dc = run_.target->Page();
    if (a.kind == 12) {
        const RECT room = {x, y, x + width, y + height};
        DRAWDIBMEMORY(dc, a.data, a.dataSize, &room);
    } else if (a.kind != 11) {
        if (HBITMAP icon = GET_ATTACHICON(IconOf(a.kind))) {
            DrawBitmapAt(dc, icon, x, y);
            // The icon bitmap is handed over to this method, which must delete it after drawing.
            DeleteObject(icon);
        }
    }
}

// Ends the page and begins the next one for the layout. On false the document has already been
// aborted, so the caller must draw nothing more and must not abort it a second time.
bool GdiCanvas::NextPage() {
    MailPrintState& p = MailFramePrint(frame_);
    if (QueryAbort(run_)) {
        run_.target->AbortDoc();
        return false;
    }
    run_.target->EndPage();
    ++p.settings.pageNo;
    if (run_.target->StartPage() <= 0) {
        run_.target->AbortDoc();
        return false;
    }
    UpdateAbortDialog(p, false);
    // A new page may come with a new device context that has default attributes, so font and
    // background mode are set again.
    SelectObject(run_.target->Page(), run_.font);
    SetBkMode(run_.target->Page(), TRANSPARENT);
    return true;
}

// Collects at most count entries of the list, and fewer when it ends early. Entries without a name
// are left out but still counted: three entries with an empty second one give two names.
std::vector<std::string> Names(MailAddress* first, int count) {
    std::vector<std::string> out;
    int seen = 0;
    for (MailAddress* e = first; e && seen < count; e = NEXT_ADDRESS(e), ++seen)
        if (e->name && *e->name) out.emplace_back(e->name);
    return out;
}

// Returns a copy, because each call loads into the same slot 0 and the next one may replace the
// text. The fallback serves a missing or empty text.
std::string Label(UINT id, const char* fallback) {
    const char* t = MailLoadText(id, 0);
    return t && *t ? t : fallback;
}

void* PropOf(HWND dialog) {
    const auto low = reinterpret_cast<uintptr_t>(GetPropA(dialog, kPropLow));
    // Widened to 64 bits first, so the shift by 32 is also valid where a pointer has only 32 bits.
    // Without the properties the result is null.
    const auto high = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(GetPropA(dialog, kPropHigh)));
    return reinterpret_cast<void*>(static_cast<uintptr_t>((high << 32) | low));
}

void KeepProp(HWND dialog, void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    SetPropA(dialog, kPropLow, reinterpret_cast<HANDLE>(at & 0xFFFFFFFFu));
    SetPropA(dialog, kPropHigh, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<uint64_t>(at) >> 32)));
}

void ForgetProp(HWND dialog) {
    RemovePropA(dialog, kPropLow);
    RemovePropA(dialog, kPropHigh);
}

void ShowPrinter(HWND dialog, const MailPrintSettings& s) {
    char text[128] = "";
    PRINTERDESCRIPTION(&s.printer.printer, text);
    SetDlgItemTextA(dialog, kPrintDescription, text);
}

// Reads the number at the start of the field; an empty or non-numeric text counts as 0.
double MarginOf(HWND dialog, int i) {
    char text[32] = "";
    GetDlgItemTextA(dialog, kPrintFirstMargin + i, text, sizeof text);
    return std::atof(text);
}

void WriteMargin(HWND dialog, int i, double value) {
    char text[40];
    // Negative values are written as 0.00.
    std::snprintf(text, sizeof text, "%.2f", value > 0 ? value : 0.0);
    SetDlgItemTextA(dialog, kPrintFirstMargin + i, text);
}

// Converts the texts of the fields, not the settings, so the rounding to two places goes into the
// result: 0.3 inch becomes 0.76 cm, and back again 0.30.
void ConvertMargins(HWND dialog, bool toInches) {
    for (int i = 0; i < 4; ++i) {
        double v = MarginOf(dialog, i);
        WriteMargin(dialog, i, toInches ? v / 2.54 : v * 2.54);
    }
}

void InitPrintDialog(HWND dialog, MailPrintSettings* s) {
    CENTRECHILDWINDOW(dialog);
    KeepProp(dialog, s);
    ShowPrinter(dialog, *s);
    SendDlgItemMessageA(dialog, kPrintDescription, EM_SETREADONLY, TRUE, 0);
    CheckDlgButton(dialog, kPrintHeader, s->printHeader ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kPrintPageNumbers, s->pageNumbers ? BST_CHECKED : BST_UNCHECKED);
    HWND sizes = GetDlgItem(dialog, kPrintFontSize);
    // Index 2, "12", is selected when the list lacks the stored size.
    int selected = 2;
    for (int i = 0; i < 5; ++i) {
        SendMessageA(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFontSizes[i]));
        if (std::atoi(kFontSizes[i]) == s->fontSize) selected = i;
    }
    SendMessageA(sizes, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    CheckDlgButton(dialog, s->inches ? kPrintInches : kPrintCentimetres, BST_CHECKED);
    // The property marks the unit the fields are in now; its absence means inches. It must agree
    // with the button checked above, or the first change of unit would convert wrongly.
    if (!s->inches) SetPropA(dialog, kPropUnit, reinterpret_cast<HANDLE>(1));
    for (int i = 0; i < 4; ++i) {
        WriteMargin(dialog, i, s->margins[i]);
        SendDlgItemMessageA(dialog, kPrintFirstMargin + i, EM_LIMITTEXT, 31, 0);
    }
}

void StorePrintDialog(HWND dialog, MailPrintSettings* s) {
    s->printHeader = IsDlgButtonChecked(dialog, kPrintHeader) == BST_CHECKED;
    s->pageNumbers = IsDlgButtonChecked(dialog, kPrintPageNumbers) == BST_CHECKED;
    char size[16] = "";
    GetDlgItemTextA(dialog, kPrintFontSize, size, sizeof size);
    s->fontSize = std::abs(std::atoi(size));
    s->inches = IsDlgButtonChecked(dialog, kPrintCentimetres) != BST_CHECKED;
    // The margins are stored in the unit shown, and the inches flag set just before says which one
    // that is; no conversion takes place.
    for (int i = 0; i < 4; ++i) s->margins[i] = MarginOf(dialog, i);
}

}  // namespace

void MailPrintDefaults(MailPrintSettings& s) {
    // The printer block outlives the reset: its DEVMODE handle is owned by the state and would be
    // lost if it were overwritten.
    PrinterBlock printer = s.printer;
    s = MailPrintSettings();
    s.printer = printer;
}

std::unique_ptr<MailPrintTarget> MailPrinterTarget(PrinterBlock* printer, HWND owner) {
    return std::make_unique<PrinterTarget>(printer, owner);
}

std::unique_ptr<MailPrintTarget> MailMetafileTarget(const std::string& folder, int perInch, int widthTwips,
                                                    int heightTwips) {
    return std::make_unique<MetafileTarget>(folder, perInch, widthTwips, heightTwips);
}

// Returns the frame's print state and creates it at first use. The frame must have a state of its
// own.
MailPrintState& MailFramePrint(HWND frame) {
    MailFrameState* f = GetFrameState(frame);
    if (!f->print) f->print = std::make_unique<MailPrintState>();
    MailPrintState& p = *f->print;
    // The font is taken from the mail settings once only, so a size chosen later in the print
    // dialog is not overwritten by the next call.
    if (!p.loaded) {
        p.loaded = true;
        p.settings.fontSize = f->settings.fontSize;
        p.settings.bold = f->settings.fontBold != 0;
    }
    return p;
}

extern "C" INT_PTR CALLBACK ZMAILPRINTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null before WM_INITDIALOG has stored the address and again after OK or Cancel; commands are
    // then ignored.
    auto* s = static_cast<MailPrintSettings*>(PropOf(dialog));
    switch (msg) {
    case WM_INITDIALOG:
        InitPrintDialog(dialog, reinterpret_cast<MailPrintSettings*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (!s) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            StorePrintDialog(dialog, s);
            ForgetProp(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            ForgetProp(dialog);
            EndDialog(dialog, 2);
            return TRUE;
        case kPrintSetup: {
            HWND frame = GetParent(dialog);
            HANDLE stack = reinterpret_cast<HANDLE>(SendMessageA(frame, kFrameGetHelpStack, 0, 0));
            s->printer.help = MAIL_DLGHOOK;
            s->printer.helpContext = static_cast<DWORD>(reinterpret_cast<uintptr_t>(stack));
            bool pushed = stack && PUSHHELPCONTEXT(stack, CMD_PRINT);
            // Changes the dialog's copy of the settings; MailPrintDialog decides what of it
            // survives a Cancel.
            if (PRINTERSETUPDIALOG(dialog, &s->printer)) ShowPrinter(dialog, *s);
            if (pushed) POPHELPCONTEXT(stack);
            return TRUE;
        }
        case kPrintCentimetres: case kPrintInches: {
            const bool toInches = LOWORD(wParam) == kPrintInches;
            const bool wasInches = GetPropA(dialog, kPropUnit) == nullptr;
            // Clicking the unit already in use must not convert again: 2.54 cm become 1.00 inch,
            // and a second conversion would make 0.39 of it.
            if (toInches != wasInches) {
                ConvertMargins(dialog, toInches);
                if (toInches) RemovePropA(dialog, kPropUnit);
                else SetPropA(dialog, kPropUnit, reinterpret_cast<HANDLE>(1));
            }
            CheckRadioButton(dialog, kPrintCentimetres, kPrintInches, LOWORD(wParam));
            return TRUE;
        }
        case kPrintHelp:
            if (HANDLE stack = reinterpret_cast<HANDLE>(SendMessageA(GetParent(dialog), kFrameGetHelpStack, 0, 0)))
                SHOWHELPCONTEXT(stack, 0);
            return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        // Removed here rather than with the address, so it goes whichever way the dialog closes.
        RemovePropA(dialog, kPropUnit);
        return FALSE;
    default: return FALSE;
    }
}

int MailPrintDialog(HWND frame, HANDLE help, MailPrintSettings& s) {
    bool pushed = help && PUSHHELPCONTEXT(help, CMD_PRINT);
    // Done on the settings themselves and not on the copy, so the default printer stays chosen
    // even after a Cancel.
    if (!s.printer.chosen && DEFAULTPRINTER(&s.printer.printer)) s.printer.chosen = 1;
    MailPrintSettings copy = s;
    INT_PTR result = DialogBoxParamA(Program().instance, "ZmailPrint", frame, ZMAILPRINTDLGPROC,
                                     reinterpret_cast<LPARAM>(&copy));
    if (pushed) POPHELPCONTEXT(help);
    // Only OK takes everything over. After a Cancel the printer block is still taken when the
    // set-up has changed the DEVMODE handle, because the settings must go on holding the current
    // one.
    if (result == 1) s = copy;
    else if (copy.printer.devMode != s.printer.devMode) s.printer = copy.printer;  // the set-up stays
    return static_cast<int>(result);
}

extern "C" INT_PTR CALLBACK PRINTABORT(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        // The dialog is modeless, so the frame is disabled to make it behave like a modal one.
        // WM_DESTROY enables it again, which makes destroying the dialog a fixed part of ending a
        // run.
        EnableWindow(GetParent(dialog), FALSE);
        return TRUE;
    case WM_DESTROY:
        EnableWindow(GetParent(dialog), TRUE);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            // Only sets a flag; the document is aborted later, by the code that finds the flag
            // through QueryAbort.
            if (MailFrameState* f = GetFrameState(Program().frame); f && f->print && f->print->run)
                f->print->run->aborted = true;
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Keeps the program responsive while printing: it empties the message queue and returns FALSE once
// the user has cancelled. The device context is not used; the run is found through the program's
// frame.
extern "C" BOOL CALLBACK ABORTPROC(HDC, int) {
    MailFrameState* f = Program().frame ? GetFrameState(Program().frame) : nullptr;
    MailPrintState::Run* run = f && f->print ? f->print->run.get() : nullptr;
    // Without a run or a dialog there is nothing to cancel, so printing simply continues.
    if (!run || !run->abortDialog) return TRUE;
    MSG msg;
    // The flag is tested before each message, so nothing further is taken from the queue after
    // Cancel.
    while (!run->aborted && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (IsDialogMessageA(run->abortDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return run->aborted ? FALSE : TRUE;
}

// Prepares a run: chooses the printer, opens the target, measures the page and the font, and shows
// the abort dialog. Returns 1 when the run is ready, -1 when the settings dialog ended without OK,
// and 0 on failure or while another run is open. Until the run is moved into the state, an early
// return releases the target by itself.
int MailPrintBegin(HWND frame, bool prompt) {
    MailPrintState& p = MailFramePrint(frame);
    if (p.run) return 0;
    if (prompt) {
        MailFrameState* f = GetFrameState(frame);
        if (MailPrintDialog(frame, f ? f->helpStack : nullptr, p.settings) != 1) return -1;
    } else if (!p.settings.printer.chosen && DEFAULTPRINTER(&p.settings.printer.printer)) {
        p.settings.printer.chosen = 1;
    }
    auto run = std::make_unique<MailPrintState::Run>();
    run->settings = &p.settings;
    run->target = p.target ? p.target(&p.settings.printer) : MailPrinterTarget(&p.settings.printer, frame);
    if (!run->target || !run->target->Open()) return 0;
    MailPrintSettings& s = p.settings;
    HDC dc = run->target->Page();
    const POINT dpi = run->target->Resolution();
    const SIZE full = run->target->FullPage();
    // Stays 0 when there is no DEVMODE; MailPaperSize then gets only the resolution and the size
    // reported by the target.
    int paper = 0;
    if (s.printer.devMode) {
        if (auto* mode = static_cast<DEVMODEA*>(GlobalLock(s.printer.devMode))) {
            paper = mode->dmPaperSize;
            GlobalUnlock(s.printer.devMode);
        }
    }
    const PageSize page = MailPaperSize(paper, dpi.x, dpi.y, full.cx, full.cy);
    const POINT offset = run->target->Offset();
    PrintMargins margins{s.margins[0], s.margins[1], s.margins[2], s.margins[3], s.inches};
    run->area = MailPrintableRect(page, offset.x, offset.y, dpi.x, dpi.y, margins);
    // Points to device units: 12 points at 600 per inch are 12 * 600 / 72 = 100.
    run->font = CreateFontA(static_cast<int>(std::lround(s.fontSize * dpi.y / 72.0)), 0, 0, 0, s.bold ? FW_BOLD : FW_NORMAL,
                            0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, "Arial");
    if (!run->font) return 0;
    // The font is selected only for measuring, and the earlier one is put back; MailPrintItem
    // selects it again for every page it starts.
    HGDIOBJ old = SelectObject(dc, run->font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SIZE phone = {0, 0};
    const std::string phoneLabel = Label(644, "Phone Number");
    GetTextExtentPoint32A(dc, phoneLabel.c_str(), static_cast<int>(phoneLabel.size()), &phone);
    SelectObject(dc, old);
    run->lineHeight = tm.tmHeight + tm.tmExternalLeading;
    // A tab is half an inch wide, 300 units at 600 per inch, and at least 1.
    run->tabWidth = dpi.x / 2 > 0 ? dpi.x / 2 : 1;
    // The values of the fields begin at a tab stop beyond the phone label, so all of them line up
    // in one column.
    run->labelColumn = MailNextTabStop(run->area.left + phone.cx, run->tabWidth);
    // Pictures are measured on the screen; at least one device unit each.
    HDC screen = GetDC(nullptr);
    const int screenX = screen ? GetDeviceCaps(screen, HORZRES) : 0, screenY = screen ? GetDeviceCaps(screen, VERTRES) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    // Whole factors only: a page 5100 units wide on a screen of 1920 gives 2, and a page narrower
    // than the screen gives 1 rather than 0.
    run->scaleX = screenX > 0 ? std::max(1, page.width / screenX) : 1;
    run->scaleY = screenY > 0 ? std::max(1, page.height / screenY) : 1;
    run->aborted = false;
    // The run must be in the state before the dialog and the abort procedure are set up, because
    // both look for it there.
    p.run = std::move(run);
    p.run->abortDialog = CreateDialogParamA(Program().instance, "ZmailPrintAbort", frame, PRINTABORT, 0);
    if (p.run->abortDialog) ShowWindow(p.run->abortDialog, SW_SHOW);
    p.run->target->SetAbortProc(ABORTPROC);
    return 1;
}

void MailPrintEnd(HWND frame) {
    MailFrameState* f = GetFrameState(frame);
    if (!f || !f->print || !f->print->run) return;
    MailPrintState::Run& run = *f->print->run;
    // Must be destroyed explicitly: its WM_DESTROY is what enables the frame again.
    if (run.abortDialog) DestroyWindow(run.abortDialog);
    // The device context goes before the font, since a font that is still selected in a context
    // must not be deleted.
    run.target.reset();
    if (run.font) DeleteObject(run.font);
    f->print->run.reset();
}

// Prints one item as a document of its own within the open run. Returns 1 when it was finished and
// 0 otherwise; on 0 the run remains open, and MailPrintEnd is still needed.
int MailPrintItem(HWND frame, const MailItemHeader* h, const MailItemBody* b, int itemNumber) {
    MailPrintState& p = MailFramePrint(frame);
    if (!p.run || !h || !b) return 0;
    MailPrintState::Run& run = *p.run;
    MailPrintSettings& s = p.settings;
    if (run.target->StartDoc(MailLoadText(593, 0)) <= 0) return 0;
    s.itemNo = itemNumber ? itemNumber : 1;
    if (run.target->StartPage() <= 0) {
        // The document has been started already, so it has to be aborted when its first page
        // fails.
        run.target->AbortDoc();
        return 0;
    }
    s.pageNo = 1;
    const char* description = MailItemDescription(h, b, h->type != 0, nullptr, nullptr);
    run.description = description ? description : "";
    // Comes after both numbers and the description are set, since the dialog shows all three.
    UpdateAbortDialog(p, true);
    HDC dc = run.target->Page();
    SelectObject(dc, run.font);
    SetBkMode(dc, TRANSPARENT);

    PrintTexts texts;
    texts.pageFormat = Label(594, "page %d");
    const char* user = GET_MAILUSER();
    texts.printedBy = Label(595, "Printed by:  ") + (user ? user : "");
    char date[64] = "", time[32] = "", on[160];
    STRDATE(TODAY(), date, DATE_FORM_LONG);
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The time is passed as minutes since midnight: 14:30 is 14 * 60 + 30 = 870.
    STRTIME(static_cast<int16_t>(now.wHour * 60 + now.wMinute), time);
    // Text 596 is itself the format, so it must contain exactly two %s, first for the date and
    // then for the time. A longer result is cut to the buffer.
    std::snprintf(on, sizeof on, Label(596, "Date:  %s  %s").c_str(), date, time);
    texts.printedOn = on;

    GdiCanvas canvas(frame, run);
    MailPrintLayout layout(canvas, run.area, run.lineHeight, run.tabWidth, run.labelColumn, s.printHeader,
                           s.pageNumbers, texts);
    layout.Begin();
    const int line = run.lineHeight;
    // Turns false as soon as a layout call fails. Each step tests it, because nothing may be drawn
    // once NextPage has aborted the document.
    bool going = true;
    if (h->date > 0) {
        STRDATE(h->date, date, DATE_FORM_LONG);
        STRTIME(h->time, time);
        going = layout.Field(std::string("Date"), std::string(date) + "  " + time);
    }
    if (going && h->sender && h->sender->name && *h->sender->name)
        going = layout.Field(std::string("From"), h->sender->name);
    if (going) going = layout.Names(std::string("To"), Names(h->recipients, h->recipientCount), false);
    if (going) going = layout.Names(std::string("Cc"), Names(b->cc, b->ccCount), true);
    if (going) going = layout.Names(std::string("Bcc"), Names(b->bcc, b->bccCount), true);
    if (going) going = layout.NewLine(line / 2);
    const MailTextPart* part = b->text;
    std::string text;
    // A part of nonzero kind holds a phone message record instead of plain text; it prints caller,
    // company and number in place of the subject line.
    if (going && part && part->kind != 0 && part->text) {
        const auto* phone = static_cast<const MailPhoneMessage*>(part->text);
        going = layout.Field(std::string("Caller"), phone->caller ? phone->caller : "") &&
                layout.Field(std::string("Company"), phone->company ? phone->company : "") &&
                layout.Field(Label(644, "Phone Number"), phone->phone ? phone->phone : "") && layout.NewLine(line / 2);
        // The order must match the four labels passed to CheckBoxes below.
        const bool flags[4] = {phone->pleaseCall != 0, phone->returned != 0, phone->urgent != 0, phone->willCall != 0};
        if (going)
            going = layout.CheckBoxes({Label(645, "please call"), Label(646, "returned"), Label(647, "urgent"),
                                       Label(648, "will call")},
                                      flags);
        text = phone->text ? phone->text : "";
    } else if (going) {
        going = layout.Line(Label(636, "Subject") + ":  " + (h->subject ? h->subject : ""));
        text = part && part->text ? static_cast<const char*>(part->text) : "";
    }
    if (going) going = layout.NewLine(line / 2);
    if (going) {
        layout.FieldRule();
        going = layout.NewLine(line);
    }
    std::vector<PrintPicture> pictures;
    if (going && b->attachmentCount) {
        // Runs up to and including text.size(), so an attachment behind the last character is
        // found too: a text of five characters is searched at 0 to 5. Passing the last hit back
        // yields the next one at the same position.
        for (size_t at = 0; at <= text.size(); ++at)
            for (const MailAttachment* a = FIND_TEXTATTACHMENT(b, static_cast<UINT>(at), nullptr); a;
                 a = FIND_TEXTATTACHMENT(b, static_cast<UINT>(at), a)) {
                const SIZE size = LayoutSize(*a);
                // The id is the number of pictures held before this one is added, which makes it
                // the index that GdiCanvas::Picture uses. Both lists must therefore grow together.
                pictures.push_back({at, size.cx * run.scaleX, size.cy * run.scaleY, static_cast<int>(canvas.pictures.size())});
                canvas.pictures.push_back(a);
            }
    }
    if (going) going = layout.MessageText(text, pictures);
    if (!going || QueryAbort(run)) {
        // When going is false, NextPage has already aborted the document; only a cancel noticed
        // here still needs it.
        if (going) run.target->AbortDoc();
        return 0;
    }
    layout.Finish();
    run.target->EndPage();
    run.target->EndDoc();
    return 1;
}

// Prints records one after another in a single run. The callback fills both buffers for record n,
// counted from 0, and returns false when there are no more.
UINT MailPrintRecords(HWND frame, bool prompt,
                      const std::function<bool(int n, MailItemHeader* header, MailItemBody* body)>& item) {
    const int begun = MailPrintBegin(frame, prompt);
    if (begun != 1) {
        MailPrintEnd(frame);
        // Leaving the settings dialog without OK is the user's choice and is reported as done, not
        // as an error.
        return begun == -1 ? IDS_DONE : IDS_NO_MEMORY;
    }
    UINT result = IDS_DONE;
    ItemBuffers buffers(true);
    if (!buffers.ok()) result = IDS_NO_MEMORY;
    for (int n = 0; result == IDS_DONE; ++n) {
        // Both buffers are cleared for every record, so fields the callback leaves alone do not
        // keep values from the record before.
        std::memset(buffers.header(), 0, MAIL_HEADER_BUFFER);
        std::memset(buffers.body(), 0, MAIL_BODY_BUFFER);
        if (!item(n, buffers.header(), buffers.body())) break;
        if (!MailPrintItem(frame, buffers.header(), buffers.body(), n + 1)) {
            MailFrameState* f = GetFrameState(frame);
            const bool aborted = f && f->print && f->print->run && f->print->run->aborted;
            result = aborted ? IDS_DONE : IDS_NO_MEMORY;
        }
    }
    MailPrintEnd(frame);
    return result;
}

}  // namespace zmail
