// ZTIME.EXE prints: a calendar written through the appointment store
// (overlapping appointments, a repeating one, tasks, notes of the day, a
// holiday and types) is printed from the menu's Print command into
// metafiles, report by report, on plain and organiser paper in both
// orientations, and each page's records are walked: texts and where they
// stand, the fonts made, binder-hole ellipses, crop lines, box and bar
// rectangles and pictures. A job cancelled on its second page ends with
// AbortDoc; without a printer Print says so. The first page of each report
// is also played into a bitmap and kept as a PNG in the build tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "controls/cvnctl_intdate.h"
#include "platform/cvnappdb.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"
#include "timemgr/items/daynotes.h"
#include "timemgr/items/holidays.h"
#include "timemgr/items/records.h"
#include "timemgr/items/repeat.h"

namespace {

using cvnappdb::AppRecord;
using cvnappdb::TaskRecord;
using timemgr::AppImage;

// Drives the running program from outside, as a user would: the fixture builds an installation
// with a calendar, starts ZTIME.EXE, posts the Print command and fills the dialogs by window
// messages. Environment variables tell the program to write metafiles, so they must be set before
// it starts. PrintJob() waits until the job's log is complete and returns it; ReadPage() then
// turns a page's metafile into lists of texts, lines and rectangles for the tests to search.
// Expected positions are worked out from twips and from fonts measured on the same machine. Waits
// have time limits, since the program runs in another process.
constexpr UINT kPrintCommand = 105;
// Positions expected below are counted in these dots per inch, so the value has to agree with the
// resolution the program gives its metafiles: 16 points bold must come out as a height of 16 x 300
// / 72, rounded to 67.
constexpr int kDpi = 300;

// ------------------------------------------------------- the metafile walk

struct Font {
    std::string face;
    int height = 0, weight = 0, charset = 0;
};
// The reference point of a text record, with the font that was selected when it was drawn.
struct Text {
    int x = 0, y = 0;
    std::string text;
    Font font;
};
// What one page drew, sorted by kind of record and in drawing order. Rectangles and ellipses keep
// the corners as recorded, with the right and bottom edges inclusive; pictures and fills are
// origin plus extent, so their right and bottom edges lie one past the last dot.
struct Page {
    std::vector<Font> fonts;
    std::vector<Text> texts;
    std::vector<RECT> rectangles, ellipses, pictures, fills, textBounds;
    std::vector<std::pair<POINT, POINT>> lines;

    // Matches the whole text and answers the first hit in drawing order, or null. The pointer
    // leads into this page's list, so the page has to outlive it.
    const Text* Find(const std::string& t) const {
        for (const Text& x : texts)
            if (x.text == t) return &x;
        return nullptr;
    }
    // Looks at the fonts the page created, whether or not a text was drawn with them.
    bool HasFont(const std::string& face, int height, int weight) const {
        for (const Font& f : fonts)
            if (f.face == face && f.height == height && f.weight == weight) return true;
        return false;
    }
    // The direction counts: a line drawn from b to a is not found as a to b.
    bool HasLine(POINT a, POINT b) const {
        for (const auto& [p, q] : lines)
            if (p.x == a.x && p.y == a.y && q.x == b.x && q.y == b.y) return true;
        return false;
    }
};

// Records depend on earlier ones: a text does not name its font and a line does not name its
// start. The walk therefore carries the fonts by handle index, the selected font and the current
// position along from record to record.
struct Walk {
    Page page;
    std::map<DWORD, Font> objects;
    Font current;
    POINT at = {};
};

std::string Narrow(const WCHAR* w, size_t n) {
    std::string s;
    // Symbol fonts hold their characters at 0xF000 plus the code, so the tick 0xFC can arrive as
    // 0xF0FC and is folded back. Other characters are simply cut to one byte, which is enough for
    // the Latin texts looked for here.
    for (size_t i = 0; i < n; ++i) s += w[i] == 0xF0FC ? '\xFC' : static_cast<char>(w[i]);
    return s;
}

// Called by GDI once for each record of the metafile, with the Walk passed through as data. The
// record type decides which structure the pointer is read as; types not listed are passed over.
int CALLBACK ReadRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM data) {
    Walk& w = *reinterpret_cast<Walk*>(data);
    switch (r->iType) {
    case EMR_EXTCREATEFONTINDIRECTW: {
        const auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(r);
        Font font;
        // A face name may fill the whole array without a terminator, so its length is limited to
        // LF_FACESIZE.
        font.face = Narrow(f->elfw.elfLogFont.lfFaceName, wcsnlen(f->elfw.elfLogFont.lfFaceName, LF_FACESIZE));
        font.height = f->elfw.elfLogFont.lfHeight;
        font.weight = f->elfw.elfLogFont.lfWeight;
        font.charset = f->elfw.elfLogFont.lfCharSet;
        w.objects[f->ihFont] = font;
        w.page.fonts.push_back(font);
        break;
    }
    case EMR_SELECTOBJECT: {
        const auto* s = reinterpret_cast<const EMRSELECTOBJECT*>(r);
        // The map holds fonts and no other objects. Selecting a handle that is not in it, such as
        // a pen or a stock brush, leaves the current font as it was.
        if (auto it = w.objects.find(s->ihObject); it != w.objects.end()) w.current = it->second;
        break;
    }
    case EMR_EXTTEXTOUTW: {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(r);
        // offString counts bytes from the start of the record, so the pointer is moved as a byte
        // pointer before it is read as characters.
        const auto* chars = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(r) + t->emrtext.offString);
        w.page.texts.push_back({t->emrtext.ptlReference.x, t->emrtext.ptlReference.y,
                                Narrow(chars, t->emrtext.nChars), w.current});
        const RECTL& b = t->rclBounds;
        // Bounds whose right or bottom lies before the left or top enclose nothing and are left
        // out.
        if (b.right >= b.left && b.bottom >= b.top) w.page.textBounds.push_back({b.left, b.top, b.right, b.bottom});
        break;
    }
    case EMR_RECTANGLE: {
        const RECTL& b = reinterpret_cast<const EMRRECTANGLE*>(r)->rclBox;
        w.page.rectangles.push_back({b.left, b.top, b.right, b.bottom});
        break;
    }
    case EMR_ELLIPSE: {
        const RECTL& b = reinterpret_cast<const EMRELLIPSE*>(r)->rclBox;
        w.page.ellipses.push_back({b.left, b.top, b.right, b.bottom});
        break;
    }
    case EMR_MOVETOEX: {
        const POINTL& p = reinterpret_cast<const EMRMOVETOEX*>(r)->ptl;
        w.at = {p.x, p.y};
        break;
    }
    case EMR_LINETO: {
        const POINTL& p = reinterpret_cast<const EMRLINETO*>(r)->ptl;
        w.page.lines.push_back({w.at, {p.x, p.y}});
        // A line leaves the position at its end, so a chain of line records after a single move is
        // read as connected lines.
        w.at = {p.x, p.y};
        break;
    }
    case EMR_STRETCHDIBITS: {
        const auto* s = reinterpret_cast<const EMRSTRETCHDIBITS*>(r);
        w.page.pictures.push_back({s->xDest, s->yDest, s->xDest + s->cxDest, s->yDest + s->cyDest});
        break;
    }
    case EMR_BITBLT: {
        const auto* b = reinterpret_cast<const EMRBITBLT*>(r);
        // A filled area is recorded as a blit with PATCOPY, which paints with the brush alone.
        // Blits with another raster operation are not counted as fills.
        if (b->dwRop == PATCOPY) w.page.fills.push_back({b->xDest, b->yDest, b->xDest + b->cxDest, b->yDest + b->cyDest});
        break;
    }
    default:
        break;
    }
    // Any value but 0 continues the enumeration; 0 would end the walk at this record.
    return 1;
}

Page ReadPage(const std::string& path) {
    Walk w;
    HENHMETAFILE m = GetEnhMetaFileA(path.c_str());
    // An EXPECT is used because an ASSERT cannot return from a function with a result; a missing
    // file is reported and yields an empty page.
    EXPECT_NE(m, nullptr) << path;
    if (!m) return {};
    // No device context is needed, since the callback reads the records and does not play them.
    EnumEnhMetaFile(nullptr, m, ReadRecord, &w, nullptr);
    DeleteEnhMetaFile(m);
    return w.page;
}

// ---------------------------------------------------------- a PNG writer

uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Handles one bit per step without a branch: 0 - (c & 1) is all ones when the low bit is
        // set and 0 otherwise, so the polynomial is applied or masked away.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    // The running value is returned without the final inversion that CRC-32 asks for; Chunk() does
    // that.
    return c;
}

// Appends one PNG chunk: length, type, data and checksum, with the numbers in big-endian order.
// The length counts the data alone, whereas the checksum covers type and data together, which is
// why the two are joined before Crc() is called.
void Chunk(std::string& out, const char* type, const std::string& data) {
    auto be = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(v >> s);
    };
    be(static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be(~Crc(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// Rows of 24-bit pixels, top down, as an uncompressed PNG.
void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // PNG expects a filter byte ahead of each row; 0 means the row's pixels follow unchanged.
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3,
                   static_cast<size_t>(width) * 3);
    }
    std::string z = "\x78\x01";
    // The two sums of Adler-32, which run over the raw rows with their filter bytes and not over
    // the blocks written below.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    // A stored deflate block has a 16-bit length, so it holds at most 65535 bytes. 70000 raw bytes
    // become one block of 65535 and a last one of 4465.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // The block opens with 1 if it is the last and 0 if more follow; then come its length and
        // the length's complement, low byte first.
        z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        if (raw.empty()) break;
    }
    const uint32_t adler = (b << 16) | a;
    for (int s = 24; s >= 0; s -= 8) z += static_cast<char>(adler >> s);
    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        for (int s = 24; s >= 0; s -= 8) header += static_cast<char>(v >> s);
    // Eight bits per channel and colour type 2, RGB, followed by three zeros. The explicit length
    // of 5 is needed because the zeros would otherwise end the string.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

// Plays a page into a white bitmap of `width` pixels and keeps it as a PNG.
void KeepAsPng(const std::string& emf, const std::string& png, int width) {
    HENHMETAFILE m = GetEnhMetaFileA(emf.c_str());
    // A page that cannot be opened leaves no picture and reports nothing here; the picture is kept
    // for looking at and no check depends on it.
    if (!m) return;
    ENHMETAHEADER h = {};
    GetEnhMetaFileHeader(m, sizeof h, &h);
    const int fw = h.rclFrame.right - h.rclFrame.left, fh = h.rclFrame.bottom - h.rclFrame.top;
    // Keeps the proportions of the metafile's frame. A frame of 11905 x 16838 at a width of 850
    // gives a height of 1202; a frame without width falls back to a square.
    const int height = fw > 0 ? static_cast<int>(int64_t{width} * fh / fw) : width;
    BITMAPINFO info = {};
    // The negative height makes the bitmap run from the top down, the order in which WritePng()
    // wants its rows.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all = {0, 0, width, height};
    // A new bitmap starts out black, and the page draws no background of its own to rely on, so
    // the paper is painted white first.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, m, &all);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bitmap's
    // memory is read directly.
    GdiFlush();
    // Bitmap rows are padded to a multiple of four bytes: 850 pixels take 2550 bytes but lie 2552
    // apart. The copy below drops the padding.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(bits) + y * stride + x * 3;
            uint8_t* q = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // The bitmap stores blue, green, red, and PNG wants red, green, blue.
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    WritePng(png, width, height, rgb);
    // The bitmap has to be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DeleteEnhMetaFile(m);
}

// ---------------------------------------------------------------- fixture

struct Process : testsupport::ProgramProcess {
    bool Start() { return ProgramProcess::Start("ZTIME.EXE", "/p"); }
};

// Finds the program's main window by broadcasting a presence query and reading the answers. Null
// means that no copy has reported itself ready yet, which is why StartProgram() calls this again
// until it succeeds.
HWND ReadyFrame() {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramTimeManager);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, kProgramTimeManager)) {
        // An answer counts when it accepts the query and its reply is as long as the query;
        // otherwise the fields read below could lie past its end.
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        if (codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data()) != 1) continue;
        return suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
    }
    return nullptr;
}

// The calendar is a child of the MDI client, which is itself a child of the frame. Null is
// returned while either is still missing, so the call can be repeated in a wait.
HWND CalendarWindowOf(HWND frame) {
    HWND mdi = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    return mdi ? FindWindowExA(mdi, nullptr, "AppChildWClass", nullptr) : nullptr;
}

HWND WaitForDialog(const char* caption) {
    HWND d = nullptr;
    // Being created is not enough: the dialog must also be visible before its controls are filled
    // in.
    testsupport::WaitFor([&] { return (d = FindWindowA("#32770", caption)) != nullptr && IsWindowVisible(d); }, 20000);
    return d;
}

// Posts the click instead of sending it. A button that opens another dialog or a message box would
// keep a sent message from returning until that window closed, and the test could not operate it.
void Post(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A file that does not exist yet gives an empty string, so a wait can go on reading until the log
// is there.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int32_t Day(int d, int m, int y) { return DATETOJULIAN(d, m, y); }
const int32_t kDay = Day(9, 12, 2026);  // a Wednesday

// The choices of one job.
struct Choice {
    const char* name;
    // Both are row numbers of the dialog's lists. The reports run 0 day, 1 week, 2 month, 3 year
    // and 4 tasks; the papers follow the paper table, for example 8 for A4.
    int paper, report;
    int32_t from;
    int pages;
    bool landscape, crop, calendar, legend, notes;
};

// The pixel metrics of a print font as the pages measure them (the
// metafiles' reference is the screen).
struct Metrics {
    int lineHeight = 0;
    int width = 0;
};
// Measures a text with a font made the way the pages are expected to make theirs. Widths and line
// heights of a face can differ from one system to the next, so the layout checks calculate with
// these results rather than with fixed numbers.
Metrics Measure(int points, bool bold, const std::string& text, const char* face = "Arial", int charset = 0) {
    HDC dc = GetDC(nullptr);
    HFONT f = CreateFontA(-MulDiv(points, kDpi, 72), 0, 0, 0, bold ? 700 : 400, 0, 0, 0, charset, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SIZE s = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(nullptr, dc);
    // A line's height includes the external leading, the gap the font asks for between lines.
    return {tm.tmHeight + tm.tmExternalLeading, s.cx};
}

class PrintProgram : public ::testing::Test {
protected:
    // Writes the calendar, the holiday file and the settings before any program runs, so that the
    // program finds them all when it starts. The entries are chosen for the checks: an overlapping
    // chain, a repeating item, one appointment on the next day and tasks in different states.
    void SetUp() override {
        ASSERT_TRUE(suitemsg::RegisterMessages());
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        const std::string diary = inst_.sharedDir() + "\\WORK";
        HAPPDB cal = CREATE_APPOINT(diary.c_str(), "Work", "", "");
        ASSERT_NE(cal, 0u);
        // Types 0 to 4 receive a name and a high byte of 1 to 5 in their switches. The legend and
        // picture counts in the tests rely on exactly these five.
        for (int t = 0; t < 16; ++t) SetType(cal, t, t < 5 ? kTypeNames[t] : "", t < 5 ? (t + 1) << 8 | 0x0F : 0x0F);
        // This appointment and the next two form a chain: 9:00-10:00 overlaps 9:30-10:30, which
        // overlaps 10:00-11:00. Two columns are enough, because the third starts as the first
        // ends.
        Add(cal, kDay, 540, 600, "Standup", cvnappdb::kFlagAlarm);
        Add(cal, kDay, 570, 630, "Review", cvnappdb::kFlagTentative | (1 << 8));
        Add(cal, kDay, 600, 660, "Planning", 0);
        // Lies on the following day, so it must be absent from the day page and present on the
        // week and month pages.
        Add(cal, kDay + 1, 780, 840, "Dentist", 0);
        AppImage walk = timemgr::AppNewRecord(static_cast<uint32_t>(kDay), 840, 900, cvnappdb::kFlagConfirmed,
                                              "ANNA", "ANNA");
        // The new record is turned into a daily repeating one that ends two days after the 9th, so
        // it occurs on the 9th, 10th and 11th. The picture and half-day counts include all three.
        codec::put<AppRecord::Kind>(walk.data(), cvnappdb::kItemRepeating);
        codec::put<AppRecord::RuleKind>(walk.data(), timemgr::kRuleDaily);
        codec::put<AppRecord::EndKind>(walk.data(), timemgr::kEndDate);
        codec::put<AppRecord::EndDate>(walk.data(), static_cast<uint32_t>(kDay + 2));
        ASSERT_TRUE(WRITE_APPNOTES(cal, walk.data(), "Walk"));
        ASSERT_NE(ADD_APP(cal, walk.data(), 1), 0u);
        // Commences on the 8th and is due on the 12th, giving a bar of five day columns. The next
        // task runs from the 9th to the 10th, giving two, and its line break makes it print as two
        // texts.
        AddTask(cal, "Write report", 0, kDay + 3, kDay - 1, 0);
        AddTask(cal, "Call back\nabout the offer", 1, kDay + 1, kDay, cvnappdb::kFlagComplete | cvnappdb::kFlagTentative);
        AddTask(cal, "Dropped", 2, kDay + 2, kDay, cvnappdb::kFlagCancelled);
        // The doubled ampersand is stored as written; the page is expected to show a single one.
        ASSERT_TRUE(timemgr::DayNotesSave(cal, "ANNA", static_cast<uint32_t>(kDay), "Notes && more"));
        CLOSE_APPOINT(cal);
        timemgr::AnniRecord holiday{};
        // The record counts day and month from 0, so 8 and 11 mean 9 December, while the call
        // below takes them counted from 1.
        codec::put<timemgr::AnniDayRecord::Day>(holiday.data(), 8);
        codec::put<timemgr::AnniDayRecord::Month>(holiday.data(), 11);
        codec::put_text<timemgr::AnniDayRecord::Text>(holiday.data(), "Founders day");
        ASSERT_GT(timemgr::AnniWriteDay(inst_.root() + "\\CORVANE.ANN", 9, 12, holiday), 0u);

        inst_.SetProfile("Time Manager", "DefaultDiary", diary);
        inst_.SetProfile("Time Manager", "Toolbar", "0");
        inst_.SetProfile("Time Manager", "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
        inst_.SetProfile("Time Manager", "DayInterval", "30");
        inst_.SetProfile("Time Manager", "PrintNotesPercent", "25");
        inst_.SetProfile("Time Manager", "PrintPaper", "8");
        // Without this the completed task "Call back" would be left out of the task list and its
        // tick could not be checked.
        inst_.SetProfile("Time Manager", "TaskViewComplete", "1");
        out_ = inst_.root() + "\\PRINTOUT";
        CreateDirectoryA(out_.c_str(), nullptr);
    }
    void TearDown() override {
        // The variables belong to the test's own process and are inherited by each program it
        // starts, so they are removed before the next test.
        SetEnvironmentVariableA("ZTIME_PRINT_METAFILES", nullptr);
        SetEnvironmentVariableA("ZTIME_PRINT_CANCEL_PAGE", nullptr);
        // Asks the program to close and waits up to 30 seconds for it to end. A test that has
        // closed it already sets frame_ to null, so nothing is posted to a window that is gone.
        if (frame_) PostMessageA(frame_, WM_CLOSE, 0, 0);
        if (process_) process_->Ended(30000);
    }
    static constexpr const char* kTypeNames[5] = {"Meeting", "Call", "Travel", "Lunch", "Private"};
    // Reads the stored record, changes the two fields and writes it back, so that its other fields
    // keep their values.
    static void SetType(HAPPDB cal, int t, const char* text, uint16_t switches) {
        uint8_t rec[cvnappdb::AppTypeRecord::kSize] = {};
        ASSERT_TRUE(GET_APPTYPE(cal, t, rec));
        codec::put_text<cvnappdb::AppTypeRecord::Description>(rec, text);
        codec::put<cvnappdb::AppTypeRecord::Switches>(rec, switches);
        ASSERT_TRUE(PUT_APPTYPE(cal, t, rec));
    }
    // Adds a plain appointment with its text. The confirmed flag is added to whatever flags the
    // caller passes, so Review is both confirmed and tentative.
    static void Add(HAPPDB cal, int32_t day, int16_t start, int16_t end, const char* text, uint16_t flags) {
        AppImage r = timemgr::AppNewRecord(static_cast<uint32_t>(day), start, end,
                                           static_cast<uint16_t>(flags | cvnappdb::kFlagConfirmed), "ANNA", "ANNA");
        ASSERT_TRUE(WRITE_APPNOTES(cal, r.data(), text));
        ASSERT_NE(ADD_APP(cal, r.data(), 1), 0u);
    }
    static void AddTask(HAPPDB cal, const char* text, int priority, int32_t due, int32_t commence, uint16_t flags) {
        std::array<uint8_t, TaskRecord::kSize> r{};
        codec::put<TaskRecord::Due>(r.data(), static_cast<uint32_t>(due));
        codec::put<TaskRecord::Commence>(r.data(), static_cast<uint32_t>(commence));
        // The priority shares the field with the flags and occupies its low bits, so the two are
        // simply joined.
        codec::put<TaskRecord::Flags>(r.data(), static_cast<uint16_t>(flags | priority));
        codec::put_text<TaskRecord::Owner>(r.data(), "ANNA");
        codec::put_text<TaskRecord::SetBy>(r.data(), "ANNA");
        timemgr::TaskNewId(r.data());
        ASSERT_TRUE(WRITE_TODONOTES(cal, r.data(), text));
        ASSERT_NE(ADD_TODO(cal, r.data(), 1), 0u);
    }
    void StartProgram(bool metafiles, int cancelPage = 0) {
        // A process takes its environment when it is created, so both variables are set before
        // Start(). Passing null removes a variable, which sends the job to the printer or leaves
        // it uncancelled.
        SetEnvironmentVariableA("ZTIME_PRINT_METAFILES", metafiles ? out_.c_str() : nullptr);
        SetEnvironmentVariableA("ZTIME_PRINT_CANCEL_PAGE", cancelPage ? std::to_string(cancelPage).c_str() : nullptr);
        process_ = std::make_unique<Process>();
        ASSERT_TRUE(process_->Start());
        // Waits for the frame to report itself ready and then for the calendar window inside it.
        // Both handles are kept: commands go to the frame, and the calendar window shows by being
        // enabled again that a dialog or job is over.
        ASSERT_TRUE(testsupport::WaitFor([&] { return (frame_ = ReadyFrame()) != nullptr; }, 30000));
        ASSERT_TRUE(testsupport::WaitFor([&] { return (window_ = CalendarWindowOf(frame_)) != nullptr; }, 10000));
    }
    // Chooses Print, fills the dialogs and prints; the job's calls.
    std::string PrintJob(const Choice& c) {
        // Removes the pages and log of the job before. An old log that contains EndDoc would end
        // the wait below at once, and an old page could pass for one of the new job.
        for (int i = 1; i < 20; ++i) DeleteFileA(PagePath(i).c_str());
        DeleteFileA((out_ + "\\JOB.TXT").c_str());
        PostMessageA(frame_, WM_COMMAND, kPrintCommand, 0);
        HWND print = WaitForDialog("Print");
        EXPECT_NE(print, nullptr);
        if (!print) return "";
        SendDlgItemMessageA(print, 102, CB_SETCURSEL, c.paper, 0);
        SendDlgItemMessageA(print, 103, CB_SETCURSEL, c.report, 0);
        // Setting the selection by message does not notify the dialog, so the change is announced
        // by hand. The dialog then enables its fields for the chosen report, which the two checks
        // below read.
        SendMessageA(print, WM_COMMAND, MAKEWPARAM(103, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(print, 103)));
        // The number of pages can be set for all reports but the tasks, and the interval for the
        // day and week reports alone.
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(print, 105)) != 0, c.report != 4) << c.name;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(print, 107)) != 0, c.report <= 1) << c.name;
        SendDlgItemMessageA(print, 104, DATE_SETDATE, 0, c.from);
        SetDlgItemInt(print, 105, static_cast<UINT>(c.pages), FALSE);
        CheckDlgButton(print, 108, c.notes ? BST_CHECKED : BST_UNCHECKED);
        // CheckDlgButton() changes the mark without a click, so the dialog is told of it
        // separately.
        SendMessageA(print, WM_COMMAND, MAKEWPARAM(108, BN_CLICKED), 0);
        Post(print, 110);
        HWND options = WaitForDialog("Print Options");
        EXPECT_NE(options, nullptr);
        if (!options) return "";
        char margin[32] = "";
        GetDlgItemTextA(options, 102, margin, sizeof margin);
        EXPECT_STREQ(margin, " 0.50");
        // The unit switch shows the typed margins in the other units.
        for (int units : {101, 100}) {
            // Switches to millimetres and back to inches. The right margin of 720 twips must read
            // 12.70 and then 0.50 again, so the dialog ends in the units it started with.
            CheckRadioButton(options, 100, 101, units);
            SendMessageA(options, WM_COMMAND, MAKEWPARAM(units, BN_CLICKED), 0);
            GetDlgItemTextA(options, 105, margin, sizeof margin);
            EXPECT_STREQ(margin, units == 101 ? "12.70" : " 0.50");
        }
        // Set after the report was chosen in the Print dialog, so the orientation of this job
        // replaces any that came with the report.
        CheckRadioButton(options, 106, 107, c.landscape ? 107 : 106);
        CheckDlgButton(options, 108, c.crop ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(options, 109, c.calendar ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(options, 110, c.legend ? BST_CHECKED : BST_UNCHECKED);
        SendMessageA(options, WM_COMMAND, IDOK, 0);
        // The options dialog must be gone before OK goes to the Print dialog, which is its owner
        // and is still waiting for it.
        EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(options); }, 10000));
        Post(print, IDOK);
        std::string job;
        // The log's last call alone does not show that the program is ready for the next job. The
        // Printing dialog must be closed and the calendar window enabled again as well. On a
        // timeout the log read so far is returned and shown in the failure.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                job = ReadFile(out_ + "\\JOB.TXT");
                return (job.find("EndDoc") != std::string::npos || job.find("AbortDoc") != std::string::npos) &&
                       !FindWindowA("#32770", "Printing") && IsWindowEnabled(window_);
            },
            60000))
            << c.name << ": " << job;
        return job;
    }
    std::string PagePath(int n) const {
        char name[32];
        // Page numbers have three digits and start at 1, so the first page is PAGE001.EMF.
        std::snprintf(name, sizeof name, "\\PAGE%03d.EMF", n);
        return out_ + name;
    }
    void KeepFirstPage(const char* name) {
        CreateDirectoryA(PRINT_PNG_DIR, nullptr);
        KeepAsPng(PagePath(1), std::string(PRINT_PNG_DIR) + "\\" + name + ".png", 850);
    }
    // Declared first and therefore destroyed last: the process object goes before the installation
    // whose files the program uses.
    testsupport::Installation inst_;
    std::string out_;
    std::unique_ptr<Process> process_;
    HWND frame_ = nullptr;
    HWND window_ = nullptr;
};

// The log is read in binary and ends its lines with CR LF, so the expected text is built the same
// way.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

// Counts the rectangles that lie wholly inside the area; touching its edge still counts as inside.
int CountInside(const std::vector<RECT>& rs, const RECT& area) {
    return static_cast<int>(std::count_if(rs.begin(), rs.end(), [&](const RECT& r) {
        return r.left >= area.left && r.right <= area.right && r.top >= area.top && r.bottom <= area.bottom;
    }));
}

}  // namespace

TEST_F(PrintProgram, PrintsEveryReportOnPlainAndOrganiserPaper) {
    StartProgram(true);
    char at8[16] = "";
    // The label comes from the suite's own time routine rather than a fixed text, because the way
    // a time is written can depend on settings.
    STRTIME(480, at8);

    // Day to a page on A4 in portrait: the small calendar, the legend and
    // a quarter of the free area for the notes.
    {
        const std::string job = PrintJob({"day", 8, 0, kDay, 1, false, false, true, true, true});
        EXPECT_EQ(job, Lines({"StartDoc Corvane Time Manager Report", "StartPage 1", "EndPage 1", "EndDoc"}));
        const Page p = ReadPage(PagePath(1));
        KeepFirstPage("day-a4");
        // Page area (150, 150)-(2330, 3357) at 300 dpi for margins of 720 twips.
        EXPECT_TRUE(p.HasFont("Arial", -67, 700)) << "title, 16 points bold";
        EXPECT_TRUE(p.HasFont("Arial", -42, 400)) << "time rows, 10 points";
        EXPECT_TRUE(p.HasFont("Arial", -25, 700)) << "small calendar, 6 points";
        ASSERT_NE(p.Find("Wednesday December 9, 2026"), nullptr);
        EXPECT_EQ(p.Find("Wednesday December 9, 2026")->x, 150);
        ASSERT_NE(p.Find("Founders day"), nullptr);
        EXPECT_EQ(p.Find("Founders day")->x, 150);
        // The time rows by 30 minutes: 8:00 first at the grid's top,
        // right-aligned in the time column; the boxes of 9:00-10:00,
        // 9:30-10:30 and 10:00-11:00 take columns 1, 2 and 1 of two.
        const Text* first = p.Find(at8);
        ASSERT_NE(first, nullptr);
        const Metrics rows = Measure(10, false, "99:99AM");
        // The time column is as wide as the text "99:99AM" and one space. The appointment grid
        // starts after it, at gl, and each of the two columns takes half of the width up to 2330.
        const int tw = rows.width + Measure(10, false, " ").width;
        const int h = rows.lineHeight, top = first->y, gl = 150 + tw, c = (2330 - gl) / 2;
        // The label ends at the right edge of the time text, not at its left, so the space stays
        // free before the grid.
        EXPECT_EQ(first->x + Measure(10, false, at8).width, 150 + rows.width);
        // Rows count from 8:00 in steps of 30 minutes: Standup from 540 to 600 covers rows (540 -
        // 480) / 30 = 2 up to 4. Its top lies one dot above the row's line.
        auto box = [&](int column, int startRow, int endRow) {
            // The record keeps the inclusive corner (right and bottom less one).
            return RECT{gl + column * c, top + startRow * h - 1, gl + column * c + c, top + endRow * h - 1};
        };
        auto has = [&](const RECT& r) {
            return std::any_of(p.rectangles.begin(), p.rectangles.end(), [&](const RECT& x) {
                return x.left == r.left && x.top == r.top && x.right == r.right && x.bottom == r.bottom;
            });
        };
        EXPECT_TRUE(has(box(0, 2, 4))) << "Standup";
        EXPECT_TRUE(has(box(1, 3, 5))) << "Review";
        EXPECT_TRUE(has(box(0, 4, 6))) << "Planning, back in the first column";
        // The repeating walk 14:00-15:00 alone in its run: the whole width.
        EXPECT_TRUE(has(RECT{gl, top + 12 * h - 1, gl + 2 * c + (2330 - gl) % 2, top + 14 * h - 1}));
        for (const char* t : {"Standup", "Review", "Planning", "Walk"}) EXPECT_NE(p.Find(t), nullptr) << t;
        EXPECT_EQ(p.Find("Dentist"), nullptr);
        // The tentative Review is greyed inside its side lines.
        bool grey = false;
        // The fill starts 8 dots inside the left edge of the second column and on the line of row
        // 3, where Review begins at 9:30.
        for (const RECT& f : p.fills) grey |= f.left == gl + c + 8 && f.top == top + 3 * h;
        EXPECT_TRUE(grey);
        // Pictures: Standup's alarm and type icon, the icons of Review and
        // Planning, the walk's recurring mark and icon, five legend icons.
        EXPECT_EQ(p.pictures.size(), 11u);
        // The notes, with "&&" shown as one ampersand, start at the grid's left.
        bool notes = false;
        for (const Text& t : p.texts) notes |= t.text.find("Notes & more") != std::string::npos && t.x == gl;
        EXPECT_TRUE(notes);
        // The legend: five types in four columns, two rows above the bottom margin.
        const int lh = Measure(10, false, "Meeting").lineHeight;
        ASSERT_NE(p.Find("Meeting"), nullptr);
        EXPECT_EQ(p.Find("Meeting")->y, 3357 - 2 * lh - 3 + 3);
        EXPECT_EQ(p.Find("Meeting")->x, 150 + lh);
        ASSERT_NE(p.Find("Private"), nullptr);
        EXPECT_EQ(p.Find("Private")->y, 3357 - 2 * lh + lh);
        // Call is the second type and stands in the second of the four columns. Its text begins
        // one line height in from the column's edge, past the icon. Private is the fifth type and
        // so opens the second row.
        EXPECT_EQ(p.Find("Call")->x, 150 + (2330 - 150) / 4 + lh);
        EXPECT_TRUE(p.ellipses.empty());
    }

    // Week to a page on 'Filofax Personal' in landscape with crop marks and
    // binder holes along the top edge; no calendar, legend or notes.
    {
        const std::string job = PrintJob({"week", 5, 1, kDay, 1, true, true, false, false, false});
        EXPECT_EQ(job, Lines({"StartDoc Corvane Time Manager Report", "StartPage 1", "EndPage 1", "EndDoc"}));
        const Page p = ReadPage(PagePath(1));
        KeepFirstPage("week-organiser");
        // The page is 9695 x 5386 twips: crop lines at x 2019 and y 1122.
        EXPECT_TRUE(p.HasLine({2019, 0}, {2019, 300}));
        // The page edges are 9695 x 300 / 1440 = 2019 and 5386 x 300 / 1440 = 1122, both cut.
        // Marks at the corner reach 720 twips to either side of it: (5386 - 720) x 300 / 1440 =
        // 972 and (5386 + 720) x 300 / 1440 = 1272.
        EXPECT_TRUE(p.HasLine({2019, 972}, {2019, 1272}));
        EXPECT_TRUE(p.HasLine({1869, 1122}, {2169, 1122}));
        EXPECT_TRUE(p.HasLine({0, 1122}, {300, 1122}));
        // Six holes of 284 twips, 369 from the top edge.
        ASSERT_EQ(p.ellipses.size(), 6u);
        // A hole's left edge is its centre less half the diameter: (1219 - 142) x 300 / 1440 =
        // 224. The top follows from the inset, (369 - 142) x 300 / 1440 = 47, and 284 twips are 59
        // dots across. In landscape the holes run along the top, so their table positions become x
        // values.
        const int lefts[6] = {224, 448, 673, 1287, 1511, 1742};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(p.ellipses[i].left, lefts[i]);
            EXPECT_EQ(p.ellipses[i].top, 47);
            EXPECT_EQ(p.ellipses[i].right, lefts[i] + 59 - 1);
            EXPECT_EQ(p.ellipses[i].bottom, 47 + 59 - 1);
        }
        // The week of Monday 7 December (WorkWeekStart 1), small-class fonts.
        EXPECT_NE(p.Find("December 2026"), nullptr);
        EXPECT_TRUE(p.HasFont("Arial", -42, 700)) << "title, 10 points bold";
        EXPECT_TRUE(p.HasFont("Arial", -25, 400)) << "time rows, 6 points";
        bool monday = false;
        // Either form of the heading passes, the long or the short one.
        for (const Text& t : p.texts) monday |= t.text == "Monday 7" || t.text == "Mon 7";
        EXPECT_TRUE(monday);
        for (const char* t : {"Standup", "Dentist", "Walk"}) EXPECT_NE(p.Find(t), nullptr) << t;
        // The calendar has notes for the 9th and named types, but both are switched off in this
        // job and must not show.
        EXPECT_EQ(p.Find("Notes & more"), nullptr);
        EXPECT_EQ(p.Find("Meeting"), nullptr);
        // Pictures: Standup 2, Review, Planning and Dentist 1 each, three
        // walks with mark and icon.
        EXPECT_EQ(p.pictures.size(), 11u);
    }

    // Month to a page, two pages on A4 in landscape: December and January.
    {
        const std::string job = PrintJob({"month", 8, 2, kDay, 2, true, false, false, true, false});
        EXPECT_EQ(job, Lines({"StartDoc Corvane Time Manager Report", "StartPage 1", "EndPage 1", "StartPage 2",
                              "EndPage 2", "EndDoc"}));
        const Page p = ReadPage(PagePath(1));
        KeepFirstPage("month-a4");
        EXPECT_NE(p.Find("December 2026"), nullptr);
        // The second page moves on by a month and here crosses into the next year.
        EXPECT_NE(ReadPage(PagePath(2)).Find("January 2027"), nullptr);
        EXPECT_TRUE(p.HasFont("Arial", -83, 700)) << "title, 20 points bold";
        EXPECT_TRUE(p.HasFont("Arial", -58, 700)) << "weekday names, 14 points bold";
        // 31 day cells of uw / 7 = (16838 - 1440) x 300 / 1440 / 7 = 458 wide,
        // the first (a Tuesday) in the third column.
        int cells = 0;
        for (const RECT& r : p.rectangles) cells += r.right - r.left == 458 ? 1 : 0;
        // 31 cells, and four half-day items as wide: the 9th's morning and
        // afternoon, the afternoons of the 10th (Dentist before the walk) and 11th.
        EXPECT_EQ(cells, 31 + 4);
        const Text* one = nullptr;
        for (const Text& t : p.texts)
            if (t.text == "1" && !one) one = &t;
        ASSERT_NE(one, nullptr);
        // Takes the first text "1" on the page. 1 December 2026 is a Tuesday, the third column of
        // a week that starts on Sunday, so the number stands at 150 + 2 x 458 + 1 = 1067.
        EXPECT_EQ(one->x, 150 + 2 * 458 + 1);
        // The 9th: Standup in the morning, the walk in the afternoon.
        for (const char* t : {"Standup", "Walk", "Dentist"}) EXPECT_NE(p.Find(t), nullptr) << t;
        // Review begins at 9:30, after Standup, and a cell shows one item for the morning and one
        // for the afternoon.
        EXPECT_EQ(p.Find("Review"), nullptr) << "only the first of a half day";
    }

    // Year to a page on 'Filofax Pocket' in portrait: three-letter months.
    {
        const std::string job = PrintJob({"year", 6, 3, kDay, 1, false, false, false, false, false});
        EXPECT_EQ(job, Lines({"StartDoc Corvane Time Manager Report", "StartPage 1", "EndPage 1", "EndDoc"}));
        const Page p = ReadPage(PagePath(1));
        KeepFirstPage("year-organiser");
        EXPECT_NE(p.Find("2026"), nullptr);
        EXPECT_NE(p.Find("Jan"), nullptr);
        EXPECT_EQ(p.Find("January"), nullptr);
        EXPECT_TRUE(p.HasFont("Arial", -50, 700)) << "title, 12 points bold";
        EXPECT_TRUE(p.HasFont("Arial", -8, 400)) << "day numbers, 2 points";
        // 365 day cells of one width; the grey half days one narrower: the
        // 9th both halves, the afternoons of the 10th and the 11th.
        std::map<int, int> widths;
        // Counts the rectangles by width. Exactly two widths may occur, so a stray rectangle of
        // another size fails the check; the map is sorted, so the day cells are its last entry and
        // the half days its first.
        for (const RECT& r : p.rectangles) ++widths[r.right - r.left];
        ASSERT_EQ(widths.size(), 2u);
        EXPECT_EQ(widths.rbegin()->second, 365);
        EXPECT_EQ(widths.begin()->second, 4);
        EXPECT_EQ(widths.rbegin()->first - widths.begin()->first, 1);
    }

    // The task list on A4 in landscape: the dropped task stays out.
    {
        const std::string job = PrintJob({"tasks", 8, 4, kDay, 1, true, false, false, false, false});
        EXPECT_EQ(job, Lines({"StartDoc Corvane Time Manager Report", "StartPage 1", "EndPage 1", "EndDoc"}));
        const Page p = ReadPage(PagePath(1));
        KeepFirstPage("tasks-a4");
        EXPECT_NE(p.Find("Task List"), nullptr);
        EXPECT_NE(p.Find("Write report"), nullptr);
        EXPECT_NE(p.Find("Call back"), nullptr);
        EXPECT_NE(p.Find("about the offer"), nullptr);
        EXPECT_EQ(p.Find("Dropped"), nullptr);
        // The day columns run from the 8th into January.
        EXPECT_NE(p.Find("December/January 2026/2027"), nullptr);
        bool wing = false;
        // The mark for a completed task is drawn in a symbol font. The charset is checked along
        // with the face, since the character is looked up differently in an ordinary one.
        for (const Font& f : p.fonts) wing |= f.face == "WingDings" && f.height == -42 && f.charset == SYMBOL_CHARSET;
        EXPECT_TRUE(wing);
        // The tick belongs to "Call back", the one completed task in the calendar.
        ASSERT_NE(p.Find("\xFC"), nullptr);
        EXPECT_EQ(p.Find("\xFC")->font.face, "WingDings");
        // Bars: days 8-12 and 9-10 of the columns from the 8th, cw - 1 wide.
        const int cw = Measure(10, false, "99").width + 3;
        int bars = 0;
        // A bar is drawn as one fill per day, each a dot narrower than its column. The two printed
        // tasks therefore give 5 + 2 = 7 fills of this width.
        for (const RECT& r : p.fills) bars += r.right - r.left == cw - 1 ? 1 : 0;
        EXPECT_EQ(bars, 5 + 2);
    }
}

namespace {

// Twips to the metafiles' device units.
int32_t Dots(int32_t twips) { return static_cast<int32_t>(int64_t{twips} * kDpi / 1440); }

struct Paper {
    int32_t width, height;
    size_t holes;
};
// Sizes in twips and hole counts are written out here again, so the expected edges do not come
// from the program's own table. A paper not listed fails the test and yields zeros.
Paper PaperOf(int paper) {
    switch (paper) {
    case 1: return {7937, 12246, 3};
    case 4: return {8391, 11906, 6};
    case 5: return {5386, 9695, 6};
    case 6: return {4592, 6803, 4};
    case 8: return {11905, 16838, 0};   // A4
    case 9: return {8419, 11905, 0};    // A5
    case 14: return {12240, 15840, 0};  // Letter
    default: ADD_FAILURE() << "paper " << paper; return {};
    }
}

using Line = std::pair<POINT, POINT>;
// POINT has no comparison of its own, so the two ends are compared by coordinate, in order.
bool Same(const Line& a, const Line& b) {
    return a.first.x == b.first.x && a.first.y == b.first.y && a.second.x == b.second.x && a.second.y == b.second.y;
}

}  // namespace

// Each report on plain and organiser paper in both orientations, with the
// crop marks, small calendar, legend and notes switched on in some jobs and
// off in others: each element is there exactly when switched on, and
// nothing but the crop marks, which stand on the sheet beyond the paper's
// edge, is drawn outside the page.
TEST_F(PrintProgram, EachPageElementIsDrawnWhenSwitchedOnAndNothingLeavesThePage) {
    // All the jobs run in one program, one after the other. The program keeps the options
    // confirmed with OK, so PrintJob() sets every switch anew for each job, including those that
    // are off.
    StartProgram(true);
    // name, paper, report, from, pages, landscape, crop, calendar, legend, notes
    const Choice jobs[] = {
        {"day A4", 8, 0, kDay, 2, false, true, true, false, true},
        {"day A5 landscape", 9, 0, kDay, 1, true, false, false, true, false},
        {"day organiser", 4, 0, kDay, 1, false, true, false, true, true},
        {"day personal landscape", 5, 0, kDay, 1, true, false, true, false, false},
        {"week Letter", 14, 1, kDay, 1, false, false, true, true, false},
        {"week A4 landscape", 8, 1, kDay, 1, true, true, false, false, true},
        {"week 3-hole", 1, 1, kDay, 1, false, false, false, false, true},
        {"week personal landscape", 5, 1, kDay, 1, true, true, true, true, false},
        {"month A4", 8, 2, kDay, 2, false, true, false, true, false},
        {"month Letter landscape", 14, 2, kDay, 1, true, false, false, false, false},
        {"month organiser", 4, 2, kDay, 1, false, false, false, true, false},
        {"month pocket landscape", 6, 2, kDay, 1, true, true, false, false, false},
        {"year A4", 8, 3, kDay, 1, false, false, false, false, false},
        {"year A5 landscape", 9, 3, kDay, 1, true, true, false, false, false},
        {"year personal", 5, 3, kDay, 1, false, true, false, false, false},
        {"year organiser landscape", 4, 3, kDay, 1, true, false, false, false, false},
        {"tasks A4", 8, 4, kDay, 1, false, true, false, false, false},
        {"tasks Letter landscape", 14, 4, kDay, 1, true, false, false, true, false},
        {"tasks 3-hole", 1, 4, kDay, 1, false, false, false, true, false},
        {"tasks organiser landscape", 4, 4, kDay, 1, true, true, false, false, false},
    };
    for (const Choice& c : jobs) {
        SCOPED_TRACE(c.name);
        std::string expected = "StartDoc Corvane Time Manager Report\r\n";
        for (int n = 1; n <= c.pages; ++n)
            expected += "StartPage " + std::to_string(n) + "\r\nEndPage " + std::to_string(n) + "\r\n";
        expected += "EndDoc\r\n";
        // An ASSERT, because the page checks below would make little sense for a job that was not
        // printed as asked.
        ASSERT_EQ(PrintJob(c), expected);
        // No page beyond the requested ones may have been written; PrintJob() has removed the
        // pages of earlier jobs.
        EXPECT_EQ(GetFileAttributesA(PagePath(c.pages + 1).c_str()), INVALID_FILE_ATTRIBUTES);

        const Paper paper = PaperOf(c.paper);
        // Landscape exchanges width and height. They are kept in twips as well, because the crop
        // marks are offset in twips before the conversion to dots.
        const int32_t tw = c.landscape ? paper.height : paper.width, th = c.landscape ? paper.width : paper.height;
        const int32_t w = Dots(tw), h = Dots(th);
        // Two marks lie along the right edge and two along the bottom edge, each 1440 twips long.
        // For A4 in portrait w is 2480 and h is 3507, and the marks at the corner cross it by 720
        // twips each way.
        const Line crops[4] = {{{w, 0}, {w, Dots(1440)}},
                               {{w, Dots(th - 720)}, {w, Dots(th + 720)}},
                               {{Dots(tw - 720), h}, {Dots(tw + 720), h}},
                               {{0, h}, {Dots(1440), h}}};
        for (int n = 1; n <= c.pages; ++n) {
            SCOPED_TRACE("page " + std::to_string(n));
            Page p = ReadPage(PagePath(n));
            // The check works both ways: with crop marks on, all four lines must be there, and
            // with them off, none of them.
            for (const auto& [a, b] : crops) EXPECT_EQ(p.HasLine(a, b), c.crop) << a.x << "," << a.y;
            EXPECT_EQ(p.ellipses.size(), c.crop ? paper.holes : 0u) << "binder holes";
            // Everything but the crop lines lies on the page.
            if (c.crop)
                p.lines.erase(std::remove_if(p.lines.begin(), p.lines.end(),
                                             [&](const Line& l) {
                                                 return std::any_of(std::begin(crops), std::end(crops),
                                                                    [&](const Line& k) { return Same(k, l); });
                                             }),
                              p.lines.end());
            std::vector<RECT> drawn;
            // A line may run in any direction; its ends are sorted so that it can be treated as a
            // rectangle.
            for (const auto& [a, b] : p.lines)
                drawn.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
            // The reference point is added as a rectangle without extent. The area the text covers
            // is checked through textBounds.
            for (const Text& t : p.texts) drawn.push_back({t.x, t.y, t.x, t.y});
            for (const std::vector<RECT>* rs : {&p.rectangles, &p.ellipses, &p.pictures, &p.fills, &p.textBounds})
                drawn.insert(drawn.end(), rs->begin(), rs->end());
            // A failure shows how many elements were drawn against how many lie on the page, with
            // those touching the edge counted as on it.
            EXPECT_EQ(CountInside(drawn, RECT{0, 0, w, h}), static_cast<int>(drawn.size())) << "drawn off the page";
            // Later pages show another day or month, for which these texts need not be there, so
            // they are looked for on the first page alone.
            if (n > 1) continue;
            // The small calendar's weekday heads, the legend's types, the notes of the 9th.
            for (const char* head : {"Mo", "Su"}) EXPECT_EQ(p.Find(head) != nullptr, c.calendar) << head;
            for (const char* type : {"Meeting", "Private"}) EXPECT_EQ(p.Find(type) != nullptr, c.legend) << type;
            const bool notes = std::any_of(p.texts.begin(), p.texts.end(),
                                           [](const Text& t) { return t.text.find("Notes") != std::string::npos; });
            EXPECT_EQ(notes, c.notes);
        }
    }
}

TEST_F(PrintProgram, ACancelledJobEndsWithAbortDocAndWithoutAPrinterPrintSaysSo) {
    // Asks the program to cancel its own job when page 2 starts. Of the three pages requested the
    // log must then show page 1 complete, page 2 started but not ended, and AbortDoc in place of
    // EndDoc.
    StartProgram(true, 2);
    const std::string job = PrintJob({"cancel", 8, 0, kDay, 3, false, false, false, false, false});
    EXPECT_EQ(job, Lines({"StartDoc Corvane Time Manager Report", "StartPage 1", "EndPage 1", "StartPage 2", "AbortDoc"}));
    EXPECT_TRUE(IsWindowEnabled(window_));
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(process_->Ended(30000));
    // This program has ended, so its window handle is dropped; otherwise TearDown() would post to
    // it if the test were skipped below.
    frame_ = nullptr;

    PrinterName printer = {};
    // The second half needs a machine without a default printer and is skipped, not failed, where
    // there is one.
    if (DEFAULTPRINTER(&printer)) GTEST_SKIP() << "this machine has a printer";
    // Without the metafile folder the program turns to the printer, which is missing.
    StartProgram(false);
    PostMessageA(frame_, WM_COMMAND, kPrintCommand, 0);
    HWND print = WaitForDialog("Print");
    ASSERT_NE(print, nullptr);
    char described[128] = "";
    GetDlgItemTextA(print, 100, described, sizeof described);
    EXPECT_STREQ(described, "No printer");
    Post(print, IDOK);
    HWND box = nullptr;
    std::string said;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            box = nullptr;
            // Goes through all top-level dialogs and their static texts, since the message box is
            // recognised by what it says and not by its caption.
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
                 w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
                for (HWND s = FindWindowExA(w, nullptr, "Static", nullptr); s; s = FindWindowExA(w, s, "Static", nullptr)) {
                    char t[256] = "";
                    GetWindowTextA(s, t, sizeof t);
                    if (std::strstr(t, "could not be printed")) {
                        box = w;
                        said = t;
                    }
                }
            }
            return box != nullptr;
        },
        20000));
    EXPECT_EQ(said, "The report could not be printed on No printer.");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(box) && IsWindowEnabled(window_); }, 10000));
}

namespace {

// The text of the message box the program shows now, closing it; returns
// once the box is gone.
std::string CloseMessageBox() {
    std::string said;
    HWND box = nullptr;
    testsupport::WaitFor(
        [&] {
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
                 w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
                char caption[64] = "";
                GetWindowTextA(w, caption, sizeof caption);
                // The program's own two dialogs have the same window class and static texts as
                // well, so they are passed over by caption.
                if (!std::strcmp(caption, "Print") || !std::strcmp(caption, "Print Options")) continue;
                for (HWND s = FindWindowExA(w, nullptr, "Static", nullptr); s; s = FindWindowExA(w, s, "Static", nullptr)) {
                    char t[256] = "";
                    GetWindowTextA(s, t, sizeof t);
                    // A box may hold a static control without text, such as its icon; such a
                    // control does not overwrite what was found.
                    if (t[0]) said = t;
                }
                if (!said.empty()) {
                    box = w;
                    PostMessageA(w, WM_COMMAND, IDOK, 0);
                    return true;
                }
            }
            return false;
        },
        20000);
    // Waits for the box to disappear, so that the next call cannot find it again and take its text
    // for a new message. If none appeared in 20 seconds the result is empty.
    if (box) testsupport::WaitFor([&] { return !IsWindow(box); }, 10000);
    return said;
}

// GetFocus() answers for the calling thread, and the dialog belongs to another process, so the
// focus is read from the thread that owns the dialog.
HWND FocusOf(HWND dialog) {
    GUITHREADINFO info = {};
    // The size must be filled in or the call fails; the zeroed structure would then give null as
    // the focus.
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

}  // namespace

TEST_F(PrintProgram, TheDialogsOpenOnTheSettingsAndRefuseWhatCannotPrint) {
    StartProgram(true);
    PostMessageA(frame_, WM_COMMAND, kPrintCommand, 0);
    HWND print = WaitForDialog("Print");
    ASSERT_NE(print, nullptr);
    // Day to a page, one page, the kept paper (A4), 60 minutes before the
    // working day, the interval and the notes share of the settings.
    EXPECT_EQ(SendDlgItemMessageA(print, 103, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(print, 102, CB_GETCURSEL, 0, 0), 8);
    // The list offers all 24 rows of the paper table, 0 to 23.
    EXPECT_EQ(SendDlgItemMessageA(print, 102, CB_GETCOUNT, 0, 0), 24);
    EXPECT_EQ(GetDlgItemInt(print, 105, nullptr, FALSE), 1u);
    // The time control answers in minutes: 480 is 8:00, an hour before a working day that starts
    // at 540.
    EXPECT_EQ(SendDlgItemMessageA(print, 106, WM_USER + 5, 0, 0), 480);
    EXPECT_EQ(GetDlgItemInt(print, 107, nullptr, FALSE), 30u);
    EXPECT_EQ(GetDlgItemInt(print, 109, nullptr, FALSE), 25u);
    WCHAR name[81] = L"";
    SendDlgItemMessageW(print, 102, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(name));
    EXPECT_EQ(Narrow(name, wcslen(name)), "Filofax 'System Organizer'");

    // An interval of 0 and a share above 100 are refused with the focus on the field.
    struct Bad {
        int field;
        UINT value;
        const char* said;
    };
    // The first two values lie just outside 1 to 480 on either side, and the third just above 100.
    const Bad bad[] = {{107, 0, "The interval must be between 1 and 480 minutes."},
                       {107, 481, "The interval must be between 1 and 480 minutes."},
                       {109, 101, "The notes cannot take more than 100% of the available area."}};
    for (const Bad& b : bad) {
        SetDlgItemInt(print, b.field, b.value, FALSE);
        Post(print, IDOK);
        EXPECT_EQ(CloseMessageBox(), b.said);
        // The focus is moved once the message box has closed, in the other process, so it is
        // waited for rather than read once.
        EXPECT_TRUE(testsupport::WaitFor([&] { return FocusOf(print) == GetDlgItem(print, b.field); }, 5000))
            << b.field;
        EXPECT_TRUE(IsWindow(print));
        // Puts a valid value back, so that the next case is refused for its own field and not for
        // this one.
        SetDlgItemInt(print, b.field, b.field == 107 ? 30 : 25, FALSE);
    }

    // Print Options refuses a negative margin and one that leaves no width.
    Post(print, 110);
    HWND options = WaitForDialog("Print Options");
    ASSERT_NE(options, nullptr);
    // -0.10 inches is below 0. 8.00 inches are 11520 twips, which together with the right margin
    // of 720 make 12240, more than the 11905 of A4 in portrait.
    for (const char* left : {"-0.10", "8.00"}) {
        SetDlgItemTextA(options, 104, left);
        Post(options, IDOK);
        EXPECT_EQ(CloseMessageBox(), "Margins must lie between 0 and 32767 twips and leave room to print on.");
        EXPECT_TRUE(IsWindow(options));
    }
    // Cancel keeps nothing: the margin shows as before once opened again.
    Post(options, IDCANCEL);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(options); }, 10000));
    Post(print, 110);
    options = WaitForDialog("Print Options");
    ASSERT_NE(options, nullptr);
    char margin[32] = "";
    GetDlgItemTextA(options, 104, margin, sizeof margin);
    EXPECT_STREQ(margin, " 0.50");
    Post(options, IDCANCEL);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(options); }, 10000));

    // Cancel of the Print dialog prints nothing.
    Post(print, IDCANCEL);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(print); }, 10000));
    // The log is missing altogether, so the job was not even begun.
    EXPECT_EQ(GetFileAttributesA((out_ + "\\JOB.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
}
