// Printing a note window: a run on the printer the user picks (NOTEPRINT),
// the pages drawn through a device context in Arial of 12 points (stamps
// bold) inside the page area of common/printing.h, with a progress window
// whose Cancel ends the run.
#include <windows.h>

#include <string>

#include "common/printing.h"
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/services.h"
#include "contact/notes/logic/notetools.h"
#include "contact/notes/noteres.h"
#include "contact/notes/notes.h"
#include "platform/cvndlg.h"

namespace contact {

namespace {

// Prints a range of a notepad line by line through a device context. NotePrintRun checks the
// right, settles printer and scope, and brackets the job with StartDocA and EndDoc; NotePrintPages
// walks the note buffer and can also draw without page breaks. The buffer's caret is the reading
// position: NotePrintLine draws through DcSurface and moves it, so the old caret is kept and put
// back at the end. DcSurface must be gone before the device context is deleted.
constexpr int kRightPrint = 12;
constexpr int kPoints = 12;

HFONT MakeFont(HDC dc, int weight) {
    LOGFONTA f = {};
    // Points become device units: 12 points at 600 dots per inch give 12 * 600 / 72 = 100. The
    // positive value asks for a cell height, internal leading included.
    f.lfHeight = MulDiv(kPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    f.lfWeight = weight;
    f.lfCharSet = ANSI_CHARSET;
    lstrcpynA(f.lfFaceName, "Arial", LF_FACESIZE);
    return CreateFontIndirectA(&f);
}

// The two fonts on a device context; widths are extents less overhang.
class DcSurface : public notes::NotePrintSurface {
public:
    explicit DcSurface(HDC dc) : dc_(dc), text_(MakeFont(dc, FW_NORMAL)), stamp_(MakeFont(dc, FW_BOLD)) {
        // The font found here is kept for the destructor, which has to hand the context back as it
        // was.
        old_ = SelectObject(dc_, text_);
        GetTextMetricsA(dc_, &tm_);
        SelectObject(dc_, stamp_);
        TEXTMETRICA st = {};
        GetTextMetricsA(dc_, &st);
        stampOverhang_ = st.tmOverhang;
        // The normal font stays selected between calls; Width and Draw rely on this and switch
        // only for stamps.
        SelectObject(dc_, text_);
    }
    ~DcSurface() override {
        // The old font goes back first, because a font must not be deleted while a context has it
        // selected.
        SelectObject(dc_, old_);
        DeleteObject(text_);
        DeleteObject(stamp_);
    }
    // A copy would delete the same two fonts a second time.
    DcSurface(const DcSurface&) = delete;
    DcSurface& operator=(const DcSurface&) = delete;
    int LineHeight() const { return tm_.tmHeight + tm_.tmExternalLeading; }
    int Width(const std::string& text, bool stamp) override {
        if (text.empty()) return 0;
        if (stamp) SelectObject(dc_, stamp_);
        SIZE size = {};
        GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
        if (stamp) SelectObject(dc_, text_);
        // The extent includes the overhang once per string: 205 units with an overhang of 5 count
        // as 200.
        return size.cx - (stamp ? stampOverhang_ : tm_.tmOverhang);
    }
    void Draw(int x, int y, const std::string& text, bool stamp) override {
        if (stamp) SelectObject(dc_, stamp_);
        TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
        if (stamp) SelectObject(dc_, text_);
    }

private:
    HDC dc_;
    HFONT text_, stamp_;
    HGDIOBJ old_ = nullptr;
    TEXTMETRICA tm_ = {};
    int stampOverhang_ = 0;
};

// The printer choice of one run: its device settings freed once, whatever
// way the run ends.
struct PrinterChoice {
    PrinterBlock block = {};
    ~PrinterChoice() {
        if (block.devMode) GlobalFree(block.devMode);
    }
};

}  // namespace

int NotePrintPages(HWND note, HDC dc, bool stamps, int scope, bool paged) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || !dc) return 0;
    RECT area = {};
    PrintPageArea(dc, &area);
    DcSurface surface(dc);
    // At least 1, so that y grows on each pass of the row loop.
    const int line = std::max(1, surface.LineHeight());
    MacroRecordEvent(1165, "*?i?", 0, scope + 1, stamps ? 1 : 0);
    notes::NotePageFileOpen(*b);
    // Taken before the seek to the range's start, which moves the caret.
    const int32_t kept = b->caret_offset;
    const notes::NoteRange r = notes::NoteScopeRange(*b, scope);
    notes::NoteBufferSeek(*b, r.start);
    HWND owner = CardGetFrame(NoteFrameCard(GetParent(GetParent(note))));
    {
        ProgressScope progress(owner, TRUE);
        ProgressSetText(owner, TextLoad(IDS_PRINTING_NOTEPAD));
        ProgressShow(owner, TRUE);
        bool going = true;
        // An empty range ends here before StartPage, so no blank page comes out.
        while (going && b->caret_offset < r.end && !notes::NoteBufferAtTextEnd(*b)) {
            if (paged && StartPage(dc) <= 0) break;
            // A row is drawn only if it fits whole: from 100 to 1000 with lines of 100, y runs
            // from 100 to 900, nine rows.
            for (int y = area.top; b->caret_offset < r.end && y + line <= area.bottom; y += line) {
                if (!ProgressPoll(owner)) {
                    going = false;
                    break;
                }
                const int32_t before = b->caret_offset;
                notes::NotePrintLine(*b, surface, stamps, r.end, y, area.left, area.right);
                // If the line did not move the caret, one step forward is forced; when even that
                // fails the run stops instead of drawing the same place forever.
                if (b->caret_offset == before && notes::NoteBufferStepForward(*b) == 0) {
                    going = false;
                    break;
                }
                // From 200 to 600 with the caret at 300 this shows 25.
                ProgressSetPercent(owner, r.end > r.start ? (b->caret_offset - r.start) * 100 / (r.end - r.start) : 100);
            }
            // Reached after a cancel too, so a started page is closed.
            if (paged) EndPage(dc);
        }
    }
    notes::NoteBufferSeek(*b, kept);
    notes::NotePageFileClose(*b);
    NoteWindowUpdate(note);
    return 1;
}

int NotePrintRun(HWND note, bool ask, bool stamps, int scope) {
    if (!NoteWindowBuffer(note) || !HasRight(Program().rights, 1, kRightPrint)) return 0;
    PrinterChoice choice;
    // The default printer is filled in first, so a run without the dialog has one and the dialog
    // has something to show.
    DEFAULTPRINTER(&choice.block.printer);
    GETPRINTERSETTINGS(&choice.block.printer, &choice.block.devMode);
    if (ask && !NoteScopeDialog(note, "NOTEPRINT", 8029, &scope, &stamps, &choice.block)) return 0;
    // Repaints what the dialog covered before the long run starts.
    UpdateWindow(note);
    HDC dc = PrintCreateDC(note, &choice.block);
    if (!dc) return 0;
    DOCINFOA doc = {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "Notepad";
    if (StartDocA(dc, &doc) <= 0) {
        DeleteDC(dc);
        return 0;
    }
    NotePrintPages(note, dc, stamps, scope, true);
    // A cancelled run is ended here, not aborted, and still gives 1.
    EndDoc(dc);
    DeleteDC(dc);
    return 1;
}

}  // namespace contact
