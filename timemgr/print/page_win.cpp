// The page elements of every report (job_win.h): drawing with the printing
// offset taken off, print fonts, crop marks and binder holes, the small
// calendar, the legend, the title rule and the pictures.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvntools.h"
#include "timemgr/print/job_win.h"

namespace timemgr {

namespace {

constexpr char kFace[] = "Arial";
// Type numbers 0 to 15 are tried for the legend.
constexpr int kLegendTypes = 16;

// The description is a fixed-width field, so the length search is bounded and stops one byte short
// of its end even if no terminator is found.
std::string TypeDescription(const uint8_t* type) {
    const char* d = reinterpret_cast<const char*>(type + cvnappdb::AppTypeRecord::Description::offset);
    return std::string(d, strnlen(d, cvnappdb::AppTypeRecord::Description::width - 1));
}

// The icon number is the high byte of the switches word.
int TypeIcon(const uint8_t* type) { return codec::get<cvnappdb::AppTypeRecord::Switches>(type) >> 8; }

}  // namespace

// Callers give page coordinates; subtracting off turns them into device context coordinates.
// LineTo leaves out the end point itself.
void PrintContext::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    MoveToEx(dc, x1 - off.x, y1 - off.y, nullptr);
    LineTo(dc, x2 - off.x, y2 - off.y);
}

// Draws with whatever pen and brush are selected, so the interior is painted too unless the caller
// has selected a hollow brush.
void PrintContext::Box(int32_t l, int32_t t, int32_t r, int32_t b) const {
    Rectangle(dc, l - off.x, t - off.y, r - off.x, b - off.y);
}

void PrintContext::Oval(int32_t l, int32_t t, int32_t r, int32_t b) const {
    Ellipse(dc, l - off.x, t - off.y, r - off.x, b - off.y);
}

void PrintContext::Fill(int32_t l, int32_t t, int32_t w, int32_t h, COLORREF colour) const {
    HBRUSH brush = CreateSolidBrush(colour);
    // The old brush goes back before the delete, since GDI objects must not be deleted while
    // selected. Width and height are lengths, so the offset is not applied to them.
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, l - off.x, t - off.y, w, h, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
}

void PrintContext::Text(int32_t x, int32_t y, const std::string& text) const {
    TextOutA(dc, x - off.x, y - off.y, text.c_str(), static_cast<int>(text.size()));
}

void PrintContext::TextIn(int32_t l, int32_t t, int32_t r, int32_t b, const std::string& text, UINT flags) const {
    RECT rc = {l - off.x, t - off.y, r - off.x, b - off.y};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
}

// Any bitmap, whatever its depth, goes through a 24-bit device-independent
// copy, so every picture prints.
void PrintContext::Picture(int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap) const {
    BITMAP bm = {};
    // A null handle, or one that is not a bitmap, draws nothing, so callers can pass on the null
    // results of PrintMark and PrintTypeIcon.
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bm.bmWidth;
    // A positive height means bottom-up rows; reading and drawing share this header, so the
    // picture stays upright.
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to four bytes: a width of 5 is 120 bits, which rounds up to 16 bytes.
    const size_t stride = ((static_cast<size_t>(bm.bmWidth) * 24 + 31) / 32) * 4;
    std::vector<uint8_t> bits(stride * static_cast<size_t>(bm.bmHeight));
    // GetDIBits needs a device context for the conversion, and the bitmap must not be selected
    // into one at that time.
    HDC screen = GetDC(nullptr);
    const int got = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (got <= 0) return;
    StretchDIBits(dc, x - off.x, y - off.y, w, h, 0, 0, bm.bmWidth, bm.bmHeight, bits.data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

// The font stays selected in the device context for the object's lifetime, and the metrics are
// read after selecting it. If creation fails, they describe the font that was already there.
PrintFont::PrintFont(const PrintContext& c, int points, bool bold) : dc_(c.dc) {
    height_ = PrintFontHeight(points, c.res.y);
    font_ = CreateFontA(height_, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kFace);
    if (font_) old_ = SelectObject(dc_, font_);
    GetTextMetricsA(dc_, &metrics_);
}

PrintFont::~PrintFont() {
    // Restores the earlier font before deleting this one. Nested PrintFonts must therefore end in
    // reverse order, as scoped locals do.
    if (old_) SelectObject(dc_, old_);
    if (font_) DeleteObject(font_);
}

// Measures with the font now selected in the device context, so while another PrintFont is nested
// inside this one, the answer is for that font.
int32_t PrintFont::Width(const std::string& text) const {
    SIZE s = {};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
}

void PrintDrawCropMarks(const PrintContext& c) {
    const PaperFormat& p = PaperFormatOf(c.job->paper);
    const bool landscape = c.job->landscape != 0;
    // The paper table is in portrait measures; landscape swaps them. Positions are in twips, 1440
    // to the inch.
    const int32_t w = landscape ? p.height : p.width, h = landscape ? p.width : p.height;
    // Marks go at three corners: one at the top right, a cross of two lines at the bottom right
    // and one at the bottom left.
    c.Line(c.X(w), c.Y(0), c.X(w), c.Y(1440));
    c.Line(c.X(w), c.Y(h - 720), c.X(w), c.Y(h + 720));
    c.Line(c.X(w - 720), c.Y(h), c.X(w + 720), c.Y(h));
    c.Line(c.X(0), c.Y(h), c.X(1440), c.Y(h));
    const int32_t r = p.holeDiameter / 2;
    // The second test keeps the index within kMaxHoles whatever count the format gives.
    for (int i = 0; i < p.holes && i < kMaxHoles; ++i) {
        // Moves from the hole's centre to the corner of its bounding box. The holes run down the
        // left edge in portrait and along the top in landscape.
        const int32_t along = p.holeAt[i] - r, across = p.holeInset - r;
        const int32_t left = landscape ? c.X(along) : c.X(across), top = landscape ? c.Y(across) : c.Y(along);
        c.Oval(left, top, left + c.X(p.holeDiameter), top + c.Y(p.holeDiameter));
    }
}

SIZE PrintDrawSmallCalendar(const PrintContext& c, int32_t date) {
    const int points = c.Sizes().smallCalendar;
    const PrefRecord& prefs = *c.prefs;
    const bool weeks = prefs.ShowWeekNumbers != 0;
    int d, m, y;
    DATEFROMJULIAN(date, &d, &m, &y);
    const int32_t first = date - d + 1;
    std::string heads[7];
    int32_t column, weekColumn, line;
    {
        // The normal font is measured and released first, so the bold one is then selected
        // directly over the original font.
        PrintFont normal(c, points, false);
        column = normal.Width("99");
        weekColumn = normal.Width("99:");
    }
    {
        PrintFont bold(c, points, true);
        for (int i = 0; i < 7; ++i) {
            heads[i] = WeekdayName((i + prefs.WeekStart) % 7).substr(0, 2);
            // A column fits the wider of "99" and the widest bold heading; one bold blank is added
            // afterwards as the gap.
            column = std::max(column, bold.Width(heads[i]));
        }
        column += bold.Width(" ");
        line = bold.LineHeight();
        // One heading line and six week rows, whatever the month needs, so the returned height is
        // the same for every month.
        const int32_t width = 7 * column + (weeks ? weekColumn : 0), height = 7 * line;
        const int32_t left = c.area.right - width, top = c.area.top;
        const int32_t days = left + (weeks ? weekColumn : 0);
        for (int i = 0; i < 7; ++i)
            c.TextIn(days + i * column, top, days + (i + 1) * column, top + line, heads[i],
                     DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        // Replaces the bold font for the day numbers, so all bold measuring must be done by here.
        // The rows still advance by the bold line height.
        PrintFont normal(c, points, false);
        // Only firstColumn is used, and it does not depend on the sizes, so zeros will do.
        const int start = MonthGridOf(0, 0, 0, 0, first, prefs.WeekStart).firstColumn;
        const int count = MONTHDAYS(date);
        int lastRow = -1;
        for (int k = 0; k < count; ++k) {
            // Row 0 holds the headings. With day 1 in column 6, day 2 gives 7 / 7 + 1 = row 2,
            // column 0.
            const int row = (start + k) / 7 + 1, col = (start + k) % 7;
            const int32_t t = top + row * line;
            char text[16];
            std::snprintf(text, sizeof text, "%d", k + 1);
            c.TextIn(days + col * column, t, days + (col + 1) * column, t + line, text, DT_RIGHT | DT_NOPREFIX);
            // Prints the week number once per row, at the row's first day.
            if (weeks && row != lastRow) {
                lastRow = row;
                // Adding whole weeks to day 1 keeps the date in the wanted row, even if it falls
                // after the end of the month.
                std::snprintf(text, sizeof text, "%d:", PrintWeekNumber(first + 7 * (row - 1), prefs.WeekStart));
                c.TextIn(left, t, left + weekColumn, t + line, text, DT_RIGHT | DT_NOPREFIX);
            }
        }
        return {width, height};
    }
}

int32_t PrintDrawLegend(const PrintContext& c, int points) {
    struct Entry {
        int icon;
        std::string text;
    };
    std::vector<Entry> entries;
    for (int t = 0; t < kLegendTypes; ++t) {
        uint8_t type[cvnappdb::AppTypeRecord::kSize] = {};
        if (!GET_APPTYPE(c.calendar, t, type)) continue;
        const std::string text = TypeDescription(type);
        // A type needs both a description and an icon to be listed.
        if (!text.empty() && TypeIcon(type)) entries.push_back({TypeIcon(type), text});
    }
    // Zero tells the page layout that no height is lost to a legend.
    if (entries.empty()) return 0;
    const int columns = c.Sizes().legendColumns;
    // Rounds up: five entries in two columns take three rows.
    const int rows = static_cast<int>((entries.size() + columns - 1) / columns);
    const int32_t usable = c.area.right - c.area.left, width = usable / columns, left = c.area.left;
    PrintFont font(c, points, false);
    const int32_t h = font.LineHeight();
    // The block sits on the bottom of the usable area, with 3 units between its rule and the first
    // row. The returned height is one unit more than this.
    int32_t top = c.area.bottom - rows * h - 3;
    HPEN pen = CreatePen(PS_SOLID, 2, GetTextColor(c.dc));
    HGDIOBJ old = SelectObject(c.dc, pen);
    c.Line(left, top, left + usable, top);
    SelectObject(c.dc, old);
    DeleteObject(pen);
    top += 3;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries fill across a row before the next one starts. The icon is a square of one line
        // height, and the text stops 4 units before the next column.
        const int32_t x = left + static_cast<int32_t>(i % columns) * width;
        const int32_t y = top + static_cast<int32_t>(i / columns) * h;
        c.Picture(x, y, h, h, PrintTypeIcon(c, entries[i].icon));
        c.TextIn(x + h, y, x + width - 4, y + h, entries[i].text, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    }
    return rows * h + 4;
}

// Draws a thick rule in the text colour and a thin one 6 units lower with the pen already
// selected. The result is the y where the content below can start.
int32_t PrintDrawTitleRule(const PrintContext& c, int32_t y) {
    HPEN pen = CreatePen(PS_SOLID, 4, GetTextColor(c.dc));
    HGDIOBJ old = SelectObject(c.dc, pen);
    c.Line(c.area.left, y, c.area.right, y);
    SelectObject(c.dc, old);
    DeleteObject(pen);
    c.Line(c.area.left, y + 6, c.area.right, y + 6);
    return y + 8;
}

int PrintItemTypeIcon(const PrintContext& c, const uint8_t* record) {
    // The appointment's type number is the high byte of its flags. If that type cannot be read the
    // icon is 0, for which PrintTypeIcon gives no bitmap.
    const int type = codec::get<cvnappdb::AppRecord::Flags>(record) >> 8;
    uint8_t t[cvnappdb::AppTypeRecord::kSize] = {};
    if (!GET_APPTYPE(c.calendar, type, t)) return 0;
    return TypeIcon(t);
}

HBITMAP PrintMark(const PrintContext& c, int mark) {
    // kMarkRecurring is the last valid index, so the upper test includes it.
    return c.pictures.marks && mark >= 0 && mark <= kMarkRecurring ? c.pictures.marks[mark] : nullptr;
}

HBITMAP PrintTypeIcon(const PrintContext& c, int icon) {
    // Entry 0 means no icon, so valid numbers are 1 to 35.
    return c.pictures.types && icon > 0 && icon < 36 ? c.pictures.types[icon] : nullptr;
}

}  // namespace timemgr
