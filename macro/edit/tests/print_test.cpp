// Printing a macro into an enhanced metafile: one row per line, with and
// without line numbers, for a block and for the whole macro over several
// pages, each page from the top of the page area; the progress bar ends at
// 100; an empty macro gives a job without pages; Cancel ends the job.
#include "macro/edit/tests/editor_fixture.h"

#include <cstring>

#include "common/printing.h"
#include "macro/engine/reftables.h"

namespace zmacro::edittest {
namespace {

using namespace mtest;

// Prints through the editor's own menu key, with the printer calls replaced by functions that draw
// into an enhanced metafile and record the job. Each page start leaves a marker in the metafile;
// afterwards ReadRecord walks through the records and rebuilds pages and rows from the markers and
// the drawn texts. Everything collects in g_job, so it must be reset before each print, and the
// metafile it holds must be deleted first. The tests then compare rows, positions, progress and
// the end of the job with values worked out from the same reference device.
struct Row {
    int y;
    std::string text;
};
// percents gets one value at each page end, or -1 if the progress window was not found. The job
// owns metafile, which stays null until the device context is closed.
struct Job {
    std::string document;
    std::vector<std::vector<Row>> pages;
    std::vector<int> percents;   // the progress bar at each page's end
    bool ended = false;
    bool cancelAfterFirstPage = false;
    HENHMETAFILE metafile = nullptr;
};
// Global because the replaced calls are plain function pointers and have no argument that could
// carry the test's state.
Job g_job;

// The marker is compared with its closing NUL, so its size is 11 bytes.
constexpr char kStartPage[] = "start page";

// With no reference device given, Windows uses the display, and with no file name the metafile
// stays in memory. Geometry creates its metafile the same way, so that both measure alike.
HDC MetafileDC(HWND, PrinterBlock*) { return CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr); }
int WINAPI RecordStartDoc(HDC, const DOCINFOA* info) {
    g_job.document = info && info->lpszDocName ? info->lpszDocName : "";
    return 1;
}
int WINAPI RecordStartPage(HDC dc) {
    // A metafile knows no pages, so the page start is written as a comment record. It comes before
    // the page's texts, and ReadRecord relies on that order.
    GdiComment(dc, sizeof kStartPage, reinterpret_cast<const BYTE*>(kStartPage));
    return 1;
}
int WINAPI RecordEndPage(HDC) {
    HWND progress = FindWindowA("CvnToolsStatusWindow", nullptr);
    g_job.percents.push_back(progress ? static_cast<int>(SendMessageA(progress, CVNSTATUS_GETSCALE, 0, 0)) : -1);
    if (g_job.cancelAfterFirstPage && progress)
        SendMessageA(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 1;
}
int WINAPI RecordEndDoc(HDC) {
    g_job.ended = true;
    return 1;
}
BOOL WINAPI KeepMetafile(HDC dc) {
    // Takes the place of DeleteDC: closing the metafile also ends its device context and yields
    // the handle that the test reads and later deletes.
    g_job.metafile = CloseEnhMetaFile(dc);
    return TRUE;
}

// The pages and their rows: texts drawn at one height make one row.
int CALLBACK ReadRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM) {
    if (r->iType == EMR_GDICOMMENT) {
        const auto* c = reinterpret_cast<const EMRGDICOMMENT*>(r);
        // Other comment records can occur in a metafile, so both length and contents must match;
        // the length is tested first to keep memcmp within the data.
        if (c->cbData == sizeof kStartPage && std::memcmp(c->Data, kStartPage, sizeof kStartPage) == 0)
            g_job.pages.emplace_back();
        return 1;
    }
    // Texts drawn before the first marker belong to no page. Skipping them also keeps pages.back()
    // below from being called on an empty list.
    if ((r->iType != EMR_EXTTEXTOUTW && r->iType != EMR_EXTTEXTOUTA) || g_job.pages.empty()) return 1;
    const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(r);
    const auto* base = reinterpret_cast<const BYTE*>(r);
    std::string text;
    for (DWORD i = 0; i < t->emrtext.nChars; ++i) {
        // The wide and the narrow record have the same layout and differ only in the characters at
        // offString, a byte offset from the start of the record. The cast keeps the low byte,
        // which is enough for the plain ASCII texts of these tests.
        if (r->iType == EMR_EXTTEXTOUTW)
            text += static_cast<char>(reinterpret_cast<const WCHAR*>(base + t->emrtext.offString)[i]);
        else
            text += reinterpret_cast<const char*>(base + t->emrtext.offString)[i];
    }
    std::vector<Row>& rows = g_job.pages.back();
    const int y = t->emrtext.ptlReference.y;
    // Only the last row is compared, so pieces of one line join as long as they are drawn one
    // after another. Text at another height starts a new row.
    if (rows.empty() || rows.back().y != y) rows.push_back({y, ""});
    rows.back().text += text;
    return 1;
}

// Swaps the print calls after the editor's own SetUp has run, and deletes the last metafile before
// the editor is taken down. A test that prints more than once has to delete the earlier metafiles
// itself.
class Printing : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        g_job = Job{};
        MacPrintCalls& calls = Program().edit.print;
        calls.createDC = MetafileDC;
        calls.startDoc = RecordStartDoc;
        calls.startPage = RecordStartPage;
        calls.endPage = RecordEndPage;
        calls.endDoc = RecordEndDoc;
        calls.deleteDC = KeepMetafile;
    }
    void TearDown() override {
        if (g_job.metafile) DeleteEnhMetaFile(g_job.metafile);
        Editor::TearDown();
    }
    void Lines(int n) {
        for (int i = 1; i <= n; ++i) {
            const std::string t = "Line " + std::to_string(i);
            Add(line('!', cat({Bytes(t.begin(), t.end()), {0}})));
        }
        MacLabelAdd(Doc(), {0, "Top"});
    }
    // Prints through File, Print (Ctrl+P) with line numbers on or off.
    void Print(bool numbers) {
        // The answer to the dialog has to be queued before the key is sent, since the dialog runs
        // while Key is being handled.
        Expect("Print", [numbers](testsupport::DialogControl& d) {
            EXPECT_TRUE(d.IsChecked(IDC_PR_NUMBERS));   // every print starts with numbers
            if (!numbers) d.Click(IDC_PR_NUMBERS);
            d.Click(IDOK);
        });
        Key('P', testsupport::kCtrl);
        // A script still pending means the Print dialog never came up. ASSERT leaves only Print,
        // and the calling test goes on.
        ASSERT_EQ(driver_.PendingScripts(), 0u);
        ASSERT_NE(g_job.metafile, nullptr);
        EnumEnhMetaFile(nullptr, g_job.metafile, ReadRecord, nullptr, nullptr);
    }
    // The page area and the row height on the metafile's reference device.
    void Geometry(RECT* area, int* rowHeight) {
        HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
        PrintPageArea(dc, area);
        LOGFONTA lf = {};
        // Turns 12 points into device units: at 96 dots per inch, MulDiv(12, 96, 72) gives 16. The
        // height is positive, so it means the cell height of the font.
        lf.lfHeight = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72);
        lf.lfWeight = FW_NORMAL;
        lstrcpyA(lf.lfFaceName, "Arial");
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm = {};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteEnhMetaFile(CloseEnhMetaFile(dc));
        *rowHeight = tm.tmHeight + tm.tmExternalLeading;
    }
    std::vector<Row> AllRows() {
        std::vector<Row> all;
        for (const auto& p : g_job.pages) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

TEST_F(Printing, TheWholeMacroRunsOverSeveralPagesOneNumberedRowPerLine) {
    Lines(80);
    Print(true);
    RECT area;
    int h = 0;
    Geometry(&area, &h);
    int perPage = 0;
    // Counts the rows that begin above the bottom edge, so a last row that only partly fits is
    // included. An area 1000 high with rows of 16 gives 63, and 80 lines then need (80 + 62) / 63
    // = 2 pages.
    for (int y = area.top; y < area.bottom; y += h) ++perPage;
    ASSERT_GT(perPage, 0);
    EXPECT_EQ(g_job.document, "Macro");
    ASSERT_EQ(static_cast<int>(g_job.pages.size()), (80 + perPage - 1) / perPage);
    EXPECT_GE(g_job.pages.size(), 2u);
    for (const auto& page : g_job.pages) {
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.front().y, area.top);   // each page from the top of the page area
        for (size_t r = 1; r < page.size(); ++r) EXPECT_EQ(page[r].y - page[r - 1].y, h);
    }
    const std::vector<Row> rows = AllRows();
    ASSERT_EQ(rows.size(), 80u);
    for (int i = 0; i < 80; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%.4d: ", i + 1);
        const std::string want = std::string(number) + (i == 0 ? "{Top} " : "") + "* Line " + std::to_string(i + 1);
        EXPECT_EQ(rows[static_cast<size_t>(i)].text, want) << i;
    }
    ASSERT_FALSE(g_job.percents.empty());
    EXPECT_EQ(g_job.percents.back(), 100);
    EXPECT_TRUE(g_job.ended);
    // When the job is over, the progress window must be gone and the editor's frame must accept
    // input again.
    EXPECT_EQ(FindWindowA("CvnToolsStatusWindow", nullptr), nullptr);
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(Printing, ABlockWithoutNumbersPrintsItsRowsOnly) {
    Lines(12);
    // Shift+Down from the line numbered 0005 while 0010 is current selects 0005 .. 0009.
    MacViewSetCurrent(Active(), 4);
    for (int i = 0; i < 5; ++i) Key(VK_DOWN, testsupport::kShift);
    Print(false);
    ASSERT_EQ(g_job.pages.size(), 1u);
    std::vector<std::string> texts;
    for (const Row& r : g_job.pages[0]) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"* Line 5", "* Line 6", "* Line 7", "* Line 8", "* Line 9"}));
    // The progress is measured against the block and not the whole macro; otherwise five of twelve
    // lines would end below 100.
    EXPECT_EQ(g_job.percents, std::vector<int>{100});
}

TEST_F(Printing, AnEmptyMacroGivesAJobWithoutPagesAndCancelEndsTheJob) {
    Print(true);
    // Print has already checked that a metafile exists, so the job was opened and closed even
    // though no page was started.
    EXPECT_TRUE(g_job.pages.empty());
    EXPECT_TRUE(g_job.ended);

    // Cancel pressed while the first page ends: no row after it.
    DeleteEnhMetaFile(g_job.metafile);
    g_job = Job{};
    g_job.cancelAfterFirstPage = true;
    Lines(80);
    Print(true);
    ASSERT_GE(g_job.pages.size(), 1u);
    const size_t first = g_job.pages[0].size();
    // If a further page was begun after the cancel, it holds no rows; all of them are on the first
    // page.
    EXPECT_EQ(AllRows().size(), first);
    EXPECT_LT(first, 80u);
    EXPECT_TRUE(g_job.ended);

    // A read-only window prints nothing and asks nothing.
    DeleteEnhMetaFile(g_job.metafile);
    g_job = Job{};
    GetMacroWindowState(Active())->readOnly = true;
    const size_t dialogs = driver_.shown().size();
    // The key is sent directly because Print would wait for a dialog and a metafile, and here
    // neither may appear.
    Key('P', testsupport::kCtrl);
    EXPECT_EQ(g_job.metafile, nullptr);
    EXPECT_EQ(driver_.shown().size(), dialogs);
}

}  // namespace
}  // namespace zmacro::edittest
