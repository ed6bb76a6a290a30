// The layout of a printed mail item, without a device: the printable
// rectangle of a page, the label column, the fields with their labels, the
// check boxes of a phone message, the message text with word wrap and tabs,
// pictures embedded in the text, page breaks and page numbers. Everything
// is drawn through PrintCanvas in device units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zmail {

// The page in device units (1/1440 inch table converted with the device's
// resolution); user-defined (256) and unknown codes take the full page.
struct PageSize {
    int width, height;
};
PageSize MailPaperSize(int paperCode, int dpiX, int dpiY, int fullWidth, int fullHeight);

struct PrintMargins {
    double top = 0.5, bottom = 0.5, left = 1.0, right = 0.5;
    bool inches = true;
};
struct PrintRect {
    int left, top, right, bottom;
};
// Left and top count from the paper's edge (the printing offset taken
// off); right and bottom are the page size less the margin.
PrintRect MailPrintableRect(PageSize page, int offsetX, int offsetY, int dpiX, int dpiY, const PrintMargins& m);
// The smallest multiple of `tab` above `x`.
int MailNextTabStop(int x, int tab);

class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;
    virtual int TextWidth(std::string_view text) = 0;
    virtual void Text(int x, int y, std::string_view text) = 0;
    // A rule from x1 to x2 at y, `black` or in the text colour.
    virtual void Rule(int x1, int x2, int y, int thickness, bool black) = 0;
    // The outline of a square check box and, when `ticked`, its tick.
    virtual void Box(int x, int y, int side, int pen, bool ticked) = 0;
    // Picture `id` in its room: `width` wide and `height` (the line's
    // height) high, from x, y.
    virtual void Picture(int id, int x, int y, int width, int height) = 0;
    // Ends the page (its number already printed) and starts the next; false
    // when the job was aborted.
    virtual bool NextPage() = 0;
};

// A picture embedded in the message text, in front of the character at
// `position`; its size in device units.
struct PrintPicture {
    size_t position;
    int width, height;
    int id;
};

struct PrintTexts {
    std::string pageFormat = "page %d";  // 594
    std::string printedBy;                // 595 with the user
    std::string printedOn;                // 596 with the date and time
};

class MailPrintLayout {
public:
    MailPrintLayout(PrintCanvas& canvas, PrintRect area, int lineHeight, int tabWidth, int labelColumn,
                    bool header, bool pageNumbers, PrintTexts texts);
    // Starts the first page (its header); the page number is 1.
    void Begin();
    // A label at the left edge and its value from the label column.
    bool Field(std::string_view label, std::string_view value);
    // A line of names; `spread` moves five units further after each name.
    bool Names(std::string_view label, const std::vector<std::string>& names, bool spread);
    // A text from the left edge.
    bool Line(std::string_view text);
    // The four check boxes of a phone message with their captions.
    bool CheckBoxes(const std::vector<std::string>& captions, const bool flags[4]);
    // The rule under the fields: mid-line, in black.
    void FieldRule();
    // The message text from the left edge of the current line, with its
    // pictures (in order of position). A picture taller than a page is
    // scaled down to one page (the rest of this one when that is at least
    // half a page); one that fits a page but not below the current line
    // starts the next page.
    bool MessageText(std::string_view text, const std::vector<PrintPicture>& pictures = {});
    // The page number of the last page; false when aborted before.
    void Finish();
    // A new line `advance` below the current one, past a page break when
    // it would not fit; false when the job was aborted.
    bool NewLine(int advance);
    int LineHeight() const { return fontLine_; }
    int page() const { return page_; }
    int y() const { return y_; }

private:
    void PageHeader();
    void PageNumber();
    bool BreakPage();
    // Where the first line of a page starts.
    int FirstLine() const { return area_.top + (header_ ? 4 * fontLine_ : 0); }
    int UsableBottom() const { return pageNumbers_ ? area_.bottom - 2 * fontLine_ : area_.bottom; }

    PrintCanvas& canvas_;
    PrintRect area_;
    int fontLine_, tab_, labelColumn_;
    bool header_, pageNumbers_;
    PrintTexts texts_;
    int page_ = 1;
    int y_ = 0;
    int line_ = 0;  // the current line's height
};

}  // namespace zmail
