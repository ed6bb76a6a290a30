// Drawing statement texts on a device context.
#include "macro/frame/linedraw.h"

#include <cstdio>
#include <string>

#include "macro/engine/reftables.h"

namespace zmacro {

namespace {

// Puts the statement walk of linetext.h onto a device context. ScreenSink draws each piece with
// MacDrawText and moves its x on by the width, so the next piece joins up and the totals are in
// the context's units. The MacDraw functions for statements each start a fresh sink at the given
// point, and MacViewDrawLine sets the number and label columns before the statement.
class ScreenSink : public MacTextSink {
public:
    ScreenSink(HDC dc, int x, int y, HFONT normal, HFONT bold) : dc_(dc), x_(x), y_(y), normal_(normal), bold_(bold) {}
    int put(std::string_view text, bool bold) override {
        int width = MacDrawText(dc_, x_, y_, bold ? bold_ : normal_, text);
        x_ += width;
        return width;
    }
    bool screen() const override { return true; }

private:
    HDC dc_;
    int x_, y_;
    HFONT normal_, bold_;
};

int Overhang(HDC dc) {
    TEXTMETRICA tm;
    return GetTextMetricsA(dc, &tm) ? tm.tmOverhang : 0;
}

int TextWidth(HDC dc, HFONT font, std::string_view text) {
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    // The overhang must be read while the font is still selected, as the metrics are those of the
    // current font. Left in, it would open a gap after each piece.
    int width = size.cx - Overhang(dc);
    if (old) SelectObject(dc, old);
    return width;
}

}  // namespace

int MacDrawText(HDC dc, int x, int y, HFONT font, std::string_view text) {
    if (text.empty()) return 0;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
    if (old) SelectObject(dc, old);
    return TextWidth(dc, font, text);
}

int MacDrawCodeLine(HDC dc, int x, int y, HFONT normal, HFONT bold, MacroDocument& doc, int line) {
    ScreenSink sink(dc, x, y, normal, bold);
    return MacWriteLine(doc, line, sink);
}

int MacDrawExpression(HDC dc, int x, int y, HFONT normal, HFONT bold, MacroDocument& doc, MacroCursor& cursor,
                      int depth, MacPositionCounter* positions) {
    ScreenSink sink(dc, x, y, normal, bold);
    return MacWriteExpression(doc, cursor, depth, sink, positions);
}

int MacDrawCondition(HDC dc, int x, int y, HFONT normal, HFONT bold, MacroDocument& doc, MacroCursor& cursor,
                     int depth) {
    ScreenSink sink(dc, x, y, normal, bold);
    return MacWriteCondition(doc, cursor, depth, sink);
}

void MacViewDrawLine(HDC dc, int x, int y, MacroDocument& doc, int line, HFONT normal, HFONT bold, bool numbers) {
    if (numbers) {
        char number[16];
        std::snprintf(number, sizeof number, "%.4d: ", line + 1);
        x += MacDrawText(dc, x, y, normal, number);
    }
    MacDescriptor label;
    // The label's drawn width is dropped on purpose: the fixed step below starts labelled and
    // unlabelled statements at the same x.
    if (MacLabelAtLine(doc, line, &label)) MacDrawText(dc, x, y, normal, "{" + label.name + "} ");
    x += TextWidth(dc, normal, "{A-Label}");
    if (line < static_cast<int>(doc.line_count())) MacDrawCodeLine(dc, x, y, normal, bold, doc, line);
}

}  // namespace zmacro
