/*
 * Lays out a printed mail item by moving a pen position down the page and drawing each piece
 * through the canvas. Begin sets that position and has to run before any drawing; the fields,
 * names, lines and check boxes each draw at it and then advance through NewLine, while the message
 * text runs its own wrapping loop on top of the same step. NewLine turns to BreakPage when the
 * next line would not fit. A false result means the canvas refused another page, and it is passed
 * up at once so that the caller can stop. Finish numbers the last page.
 */
#include "mail/logic/printlayout.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace zmail {

namespace {

struct Paper {
    int code, width, height;  // 1/1440 inch
};
constexpr Paper kPapers[] = {
    {8, 16838, 23812},  {9, 11905, 16838},  {11, 5952, 8419},   {12, 14173, 20069}, {13, 10318, 14570},
    {15, 12188, 15590}, {1, 12240, 15840},  {5, 12240, 20160},  {7, 10440, 15120},  {3, 15840, 24480},
    {4, 24480, 15840},  {6, 7920, 12240},   {14, 12240, 18720}, {19, 12780, 5580},  {20, 13680, 6012},
    {21, 14940, 6480},  {22, 15840, 6480},  {23, 16560, 7200},  {27, 12473, 6236},  {29, 25966, 18368},
    {30, 18368, 12983}, {28, 12983, 9185},  {31, 9185, 6463},   {32, 12983, 6463},  {33, 20012, 14173},
    {34, 14173, 9978},  {35, 9978, 7087},   {36, 13039, 6235},  {37, 10800, 5580},  {38, 9360, 5220},
    {39, 15840, 21420}, {40, 12240, 17280}, {41, 12240, 18720},
};

bool IsWhite(char c) { return c == ' ' || c == '\v' || c == '\f'; }

// Keeps the proportions: 800 x 1600 brought to a height of 1000 becomes 500 wide. The width is at
// least 1, and the height passed in must not be 0.
void ScaleToHeight(PrintPicture& p, int height) {
    p.width = std::max<int>(1, static_cast<int>(int64_t{p.width} * height / p.height));
    p.height = height;
}

}  // namespace

// The product is taken in 64 bits and the fraction dropped: code 9 at 300 dpi gives 11905 * 300 /
// 1440 = 2480 wide and 3507 high.
PageSize MailPaperSize(int code, int dpiX, int dpiY, int fullWidth, int fullHeight) {
    for (const Paper& p : kPapers)
        if (p.code == code)
            return {static_cast<int>(int64_t{p.width} * dpiX / 1440), static_cast<int>(int64_t{p.height} * dpiY / 1440)};
    return {fullWidth, fullHeight};
}

// A margin of 0 or less leaves its edge where it is. With an offset of 75, 300 dpi and a left
// margin of 1 inch, left is -75 + 300 = 225.
PrintRect MailPrintableRect(PageSize page, int offsetX, int offsetY, int dpiX, int dpiY, const PrintMargins& m) {
    const double d = m.inches ? 1.0 : 2.54;
    PrintRect r = {-offsetX, -offsetY, page.width, page.height};
    if (m.left > 0) r.left += static_cast<int>(dpiX * m.left / d);
    if (m.right > 0) r.right -= static_cast<int>(dpiX * m.right / d);
    if (m.top > 0) r.top += static_cast<int>(dpiY * m.top / d);
    if (m.bottom > 0) r.bottom -= static_cast<int>(dpiY * m.bottom / d);
    return r;
}

// A position already on a stop moves to the next one: with a tab of 100, both 200 and 250 give
// 300. A tab width of 0 or less leaves x alone, so no division by zero occurs.
int MailNextTabStop(int x, int tab) {
    if (tab <= 0) return x;
    return (x >= 0 ? x / tab + 1 : -((-x) / tab)) * tab;
}

// A line height below 1 becomes 1, so that each line still moves down the page.
MailPrintLayout::MailPrintLayout(PrintCanvas& canvas, PrintRect area, int lineHeight, int tabWidth, int labelColumn,
                                 bool header, bool pageNumbers, PrintTexts texts)
    : canvas_(canvas), area_(area), fontLine_(lineHeight > 0 ? lineHeight : 1), tab_(tabWidth),
      labelColumn_(labelColumn), header_(header), pageNumbers_(pageNumbers), texts_(std::move(texts)) {}

void MailPrintLayout::Begin() {
    page_ = 1;
    y_ = area_.top;
    line_ = fontLine_;
    if (header_) PageHeader();
}

// Moves y_ down by four font lines in all, which FirstLine repeats as a constant; change both
// together, or pictures are scaled to the wrong page height.
void MailPrintLayout::PageHeader() {
    canvas_.Rule(area_.left, area_.right, y_ + fontLine_ / 2, fontLine_ / 12, false);
    y_ += fontLine_;
    canvas_.Text(area_.left, y_, texts_.printedBy);
    canvas_.Text(area_.right - canvas_.TextWidth(texts_.printedOn), y_, texts_.printedOn);
    y_ += fontLine_;
    canvas_.Rule(area_.left, area_.right, y_ + fontLine_ / 2, fontLine_ / 12, false);
    y_ += 2 * fontLine_;
}

// The format gets the page number as its one int argument, and the result is cut to 63 characters.
// It is drawn one font line above the bottom, inside the two lines that UsableBottom keeps free.
void MailPrintLayout::PageNumber() {
    if (!pageNumbers_) return;
    char text[64];
    std::snprintf(text, sizeof text, texts_.pageFormat.c_str(), page_);
    const int width = canvas_.TextWidth(text);
    canvas_.Text(area_.left + (area_.right - area_.left - width) / 2, area_.bottom - fontLine_, text);
}

bool MailPrintLayout::NewLine(int advance) {
    y_ += advance;
    line_ = fontLine_;
    // Only a line of font height is tested here. With a usable bottom of 920 and a font line of
    // 40, y_ = 880 still fits and 881 breaks the page.
    if (y_ + fontLine_ <= UsableBottom()) return true;
    return BreakPage();
}

// The number is drawn first because NextPage ends the page. line_ is not reset here, so a caller
// other than NewLine must do it.
bool MailPrintLayout::BreakPage() {
    PageNumber();
    if (!canvas_.NextPage()) return false;
    ++page_;
    y_ = area_.top;
    if (header_) PageHeader();
    return true;
}

bool MailPrintLayout::Field(std::string_view label, std::string_view value) {
    canvas_.Text(area_.left, y_, std::string(label) + ":");
    canvas_.Text(labelColumn_, y_, value);
    return NewLine(line_);
}

bool MailPrintLayout::Names(std::string_view label, const std::vector<std::string>& names, bool spread) {
    if (names.empty()) return true;
    canvas_.Text(area_.left, y_, std::string(label) + ":");
    int x = labelColumn_;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string piece = (i ? ",  " : "") + names[i];
        const int width = canvas_.TextWidth(piece);
        // The comma travels with the name behind it. A name too wide for the column is still drawn
        // when it stands first, instead of leaving an empty line.
        if (x > labelColumn_ && x + width > area_.right) {
            if (!NewLine(line_)) return false;
            x = labelColumn_;
        }
        canvas_.Text(x, y_, piece);
        x += width + (spread ? 5 : 0);
    }
    return NewLine(line_);
}

bool MailPrintLayout::Line(std::string_view text) {
    canvas_.Text(area_.left, y_, text);
    return NewLine(line_);
}

bool MailPrintLayout::CheckBoxes(const std::vector<std::string>& captions, const bool flags[4]) {
    assert(captions.size() == 4);
    const int h = fontLine_;
    // The first caption's width serves for all four columns.
    const int w = canvas_.TextWidth(captions[0]);
    const int gap = (area_.right - area_.left - 4 * h - 4 * w - 36) / 5;
    int x = area_.left + gap;
    for (int i = 0; i < 4; ++i) {
        canvas_.Box(x, y_, h, h / 12, flags[i]);
        const int caption = x + h + 7;
        canvas_.Text(caption, y_, captions[static_cast<size_t>(i)]);
        x = caption + h + w + 7 + gap;
    }
    return NewLine(line_);
}

void MailPrintLayout::FieldRule() { canvas_.Rule(area_.left, area_.right, y_ + fontLine_ / 2, fontLine_ / 12, true); }

// Collects characters in `pending` until they no longer fit, then draws what belongs on the line
// and sets i back so that the rest is read again for the next one.
bool MailPrintLayout::MessageText(std::string_view text, const std::vector<PrintPicture>& pictures) {
    int x = area_.left;
    size_t next = 0;  // the next picture
    std::string pending;
    // Needed because carriage returns are skipped, so an index in `pending` does not translate to
    // a text position by simple addition.
    std::vector<size_t> from;  // the text position of each pending character
    size_t wordStart = std::string::npos;
    bool printedOnLine = false;  // text printed on this line before a tab
    bool afterWhite = false;
    auto flush = [&] {
        if (pending.empty()) return;
        canvas_.Text(x, y_, pending);
        x += canvas_.TextWidth(pending);
        pending.clear();
        from.clear();
        wordStart = std::string::npos;
        printedOnLine = true;
    };
    // Drops the pending text without drawing it, so callers must first draw it or set i back to
    // read it again.
    auto breakLine = [&] {
        pending.clear();
        from.clear();
        wordStart = std::string::npos;
        afterWhite = false;
        printedOnLine = false;
        x = area_.left;
        return NewLine(line_);
    };
    // The pictures in front of position i: each starts a new line when it
    // does not fit the rest of this one, and a new page when it does not fit
    // below. One taller than a page is scaled to what is left of this page
    // when that is half a page or more, else to the next page.
    auto place = [&](size_t i) {
        // `next` only moves forward, so a picture is not drawn twice when i is set back.
        for (; next < pictures.size() && pictures[next].position <= i; ++next) {
            PrintPicture p = pictures[next];
            if (p.width <= 0 || p.height <= 0) continue;
            flush();
            if (x > area_.left && x + p.width > area_.right && !breakLine()) return false;
            const int below = UsableBottom() - y_;
            if (p.height > below) {
                const int most = std::max(1, UsableBottom() - FirstLine());
                // With 1000 units to a page and 600 left, a picture 1500 high shrinks to 600 here;
                // with 400 left it shrinks to 1000 and goes to the next page.
                if (p.height > most && below >= most / 2) {
                    ScaleToHeight(p, below);
                } else {
                    if (p.height > most) ScaleToHeight(p, most);
                    if (!BreakPage()) return false;
                    line_ = fontLine_;
                }
            }
            // The line grows to the picture's height, so the next line break clears it.
            line_ = std::max(line_, p.height);
            canvas_.Picture(p.id, x, y_, p.width, line_);
            x += p.width;
            printedOnLine = true;
        }
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (!place(i)) return false;
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            flush();
            if (!breakLine()) return false;
            continue;
        }
        if (c == '\t') {
            flush();
            // A tab counts as printed matter, so a long word behind it moves down whole before it
            // is split.
            printedOnLine = true;
            x = MailNextTabStop(x, tab_);
            afterWhite = false;
            continue;
        }
        pending += c;
        from.push_back(i);
        const bool white = IsWhite(c);
        if (!white && afterWhite) wordStart = pending.size() - 1;
        afterWhite = white;
        if (x + canvas_.TextWidth(pending) <= area_.right) continue;
        // A blank that overflows is drawn at the end of this line, so it does not indent the next.
        if (white) {
            canvas_.Text(x, y_, pending);
        } else if (wordStart != std::string::npos && wordStart > 0) {
            canvas_.Text(x, y_, std::string_view(pending).substr(0, wordStart));
            // If "hello world" overflows at the "l" of "world", "hello " is drawn and i becomes 5;
            // the loop's increment then resumes at 6, the "w".
            i = from[wordStart] - 1;  // the word again on the next line
        } else if (printedOnLine) {
            // from[0] can be 0 after a picture at the start; the unsigned wrap is undone by the
            // loop's increment. The new line has nothing printed, so this branch cannot repeat
            // endlessly.
            i = from[0] - 1;  // all of it again on the next line
        } else {
            size_t fits = pending.size() - 1;
            while (fits > 1 && x + canvas_.TextWidth(std::string_view(pending).substr(0, fits)) > area_.right) --fits;
            // At least one character is taken per line, so even a very narrow area makes progress.
            if (fits == 0) fits = 1;
            canvas_.Text(x, y_, std::string_view(pending).substr(0, fits));
            if (fits < pending.size()) i = from[fits] - 1;
        }
        if (!breakLine()) return false;
    }
    // Places the pictures left over, including those positioned past the end of the text.
    if (!place(std::string_view::npos)) return false;
    flush();
    return true;
}

void MailPrintLayout::Finish() { PageNumber(); }

}  // namespace zmail
