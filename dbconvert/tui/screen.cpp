/*
 * Draws text, boxes and fills into the cell array of a TuiScreen and keeps its cursor state;
 * nothing here sends the cells to a display. Writes at a position go through CellAt, which answers
 * null off the screen, so callers may pass positions partly outside. Text and runs wrap at the
 * right edge through RunCell, while fills, boxes and saved rectangles are clipped there.
 */
#include "dbconvert/tui/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tui {
namespace {

bool OnScreen(int col, int row) { return col >= 0 && col < kScreenColumns && row >= 0 && row < kScreenRows; }

TuiCell* CellAt(TuiScreen& s, int col, int row) {
    return OnScreen(col, row) ? &s.cells[row * kScreenColumns + col] : nullptr;
}

// The i-th cell of a run from (col, row): past the right edge it goes on at
// the next row.
TuiCell* RunCell(TuiScreen& s, int col, int row, int i) {
    // A negative column is dropped before the division, which would round toward zero and keep the
    // same row. With col = -2 the first two cells are lost and the third lands in column 0. Below
    // the last row CellAt gives null, so nothing scrolls.
    int c = col + i;
    if (c < 0) return nullptr;
    return CellAt(s, c % kScreenColumns, row + c / kScreenColumns);
}

constexpr TuiBoxChars kBoxStyles[4] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
};

}  // namespace

bool ScrBoxChars(int style, TuiBoxChars& out) {
    // Styles count from 1, the table from 0. On a bad style out is left untouched, so callers must
    // test the result.
    if (style < 1 || style > 4) return false;
    out = kBoxStyles[style - 1];
    return true;
}

// Nothing is probed: the fields get fixed values.
void ScrDetectAdaptor(TuiScreen& s) {
    s.ScrMode = 3;
    s.ScrColumns = kScreenColumns;
    s.ScrSegment = 0xB800;
    s.ScrAdaptor = kAdaptorEgaVga;
}

// Leaves ScrSegment alone. The drawing functions use kScreenColumns, so another column count here
// does not change where they wrap.
void ScrForceAdaptor(TuiScreen& s, uint16_t adaptor, uint16_t mode, uint16_t columns) {
    s.ScrAdaptor = adaptor;
    s.ScrMode = mode;
    s.ScrColumns = columns;
}

void ScrPutChar(TuiScreen& s, int col, int row, uint8_t ch, uint16_t attr) {
    if (TuiCell* c = CellAt(s, col, row)) *c = {ch, static_cast<uint8_t>(attr)};
}

void ScrPutAttr(TuiScreen& s, int col, int row, uint16_t attr) {
    if (TuiCell* c = CellAt(s, col, row)) c->attr = static_cast<uint8_t>(attr);
}

// A newline is stored as an ordinary cell here; ScrPutLines is the one that breaks lines.
void ScrPutText(TuiScreen& s, int col, int row, const char* text, uint16_t attr) {
    for (int i = 0; text[i] != '\0'; ++i)
        if (TuiCell* c = RunCell(s, col, row, i)) *c = {static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attr)};
}

void ScrPutRun(TuiScreen& s, int col, int row, uint8_t ch, int count, uint16_t attr) {
    // A count of zero or less writes nothing, and the cap at kScreenCells bounds the loop for huge
    // counts.
    for (int i = 0; i < count && i < kScreenCells; ++i)
        if (TuiCell* c = RunCell(s, col, row, i)) *c = {ch, static_cast<uint8_t>(attr)};
}

void ScrPutLines(TuiScreen& s, int col, int row, uint16_t attr, const char* text) {
    int i = 0;
    for (; *text != '\0'; ++text) {
        if (*text == '\n') {
            ++row;
            // Restarting the index returns to the starting column, not to column 0, so a block of
            // lines keeps its left edge.
            i = 0;
            continue;
        }
        if (TuiCell* c = RunCell(s, col, row, i++)) *c = {static_cast<uint8_t>(*text), static_cast<uint8_t>(attr)};
    }
}

void ScrPrintf(TuiScreen& s, int col, int row, uint16_t attr, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Text longer than 255 characters is cut, not overrun.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ScrPutLines(s, col, row, attr, buffer);
}

// Both corners are inclusive; right < left or bottom < top fills nothing.
void ScrFill(TuiScreen& s, int left, int top, int right, int bottom, uint8_t ch, uint16_t attr) {
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r) ScrPutChar(s, c, r, ch, attr);
}

void ScrDrawBox(TuiScreen& s, int left, int top, int right, int bottom, uint8_t topLeft, uint8_t topRight,
                uint8_t bottomLeft, uint8_t bottomRight, uint8_t horizontal, uint8_t vertical, uint16_t attr) {
    ScrPutChar(s, left, top, topLeft, attr);
    ScrPutChar(s, right, top, topRight, attr);
    ScrPutChar(s, left, bottom, bottomLeft, attr);
    ScrPutChar(s, right, bottom, bottomRight, attr);
    // The edges run strictly between the corners, and the inside keeps its cells.
    for (int c = left + 1; c < right; ++c) {
        ScrPutChar(s, c, top, horizontal, attr);
        ScrPutChar(s, c, bottom, horizontal, attr);
    }
    for (int r = top + 1; r < bottom; ++r) {
        ScrPutChar(s, left, r, vertical, attr);
        ScrPutChar(s, right, r, vertical, attr);
    }
}

void ScrBox(TuiScreen& s, int left, int top, int right, int bottom, int style, uint16_t attr) {
    TuiBoxChars b;
    if (!ScrBoxChars(style, b)) return;
    ScrDrawBox(s, left, top, right, bottom, b.topLeft, b.topRight, b.bottomLeft, b.bottomRight, b.horizontal,
               b.vertical, attr);
}

// The buffer needs 2 * columns * rows bytes, 60 for a 10 by 3 area. Cells off the screen are
// stored as zeros, so each cell keeps its fixed place.
void ScrSaveRect(const TuiScreen& s, int col, int row, int columns, int rows, uint8_t* buffer) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c, buffer += 2) {
            const bool on = OnScreen(col + c, row + r);
            buffer[0] = on ? s.at(col + c, row + r).ch : 0;
            buffer[1] = on ? s.at(col + c, row + r).attr : 0;
        }
}

// Columns and rows must match those of the save, as the buffer does not hold them. It advances
// over cells off the screen as well.
void ScrRestoreRect(TuiScreen& s, int col, int row, int columns, int rows, const uint8_t* buffer) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c, buffer += 2)
            if (TuiCell* cell = CellAt(s, col + c, row + r)) *cell = {buffer[0], buffer[1]};
}

void ScrClear(TuiScreen& s, uint8_t ch, uint16_t attr) {
    for (TuiCell& c : s.cells) c = {ch, static_cast<uint8_t>(attr)};
}

// Sets both position pairs, so it also moves a hidden cursor back to a real cell.
void ScrSetCursor(TuiScreen& s, int col, int row) {
    s.ScrCursorCol = col;
    s.ScrCursorRow = row;
    s.cursorCol = col;
    s.cursorRow = row;
}

void ScrCursorShape(TuiScreen& s, int shape) {
    s.ScrCursorShapeNow = shape;
    // Hiding moves only cursorCol and cursorRow away. A visible shape chosen later does not bring
    // them back; that takes a call of ScrSetCursor.
    if (shape == kCursorHidden) {
        s.cursorCol = kHiddenCursorCol;
        s.cursorRow = kHiddenCursorRow;
    } else {
        s.cursorBlock = shape != kCursorUnderline;
    }
}

int ScrGetCursor(const TuiScreen& s, int& col, int& row, int& shape) {
    col = s.cursorCol;
    row = s.cursorRow;
    // Hidden is judged by the position, not by ScrCursorShapeNow. Column 80 still counts as
    // visible.
    if (col < 0 || col > 80 || row < 0 || row > 49) shape = kCursorHidden;
    else shape = s.cursorBlock ? kCursorBlock : kCursorUnderline;
    return shape;
}

}  // namespace tui
