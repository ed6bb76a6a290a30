// The converter's text screen: 80 x 25 cells of (character, attribute) in
// code page 437, the cursor's place and shape, and the output operations the
// dialogs and screens draw with (Scr*).
//
// The cells are the whole truth: there is no video memory behind them. A
// backend (the console, or a test) shows what changed. The adaptor state is
// kept for the start-up options only: detection always finds an EGA/VGA in
// mode 3 with 80 columns, and nothing waits for a retrace.
//
// Cell (col, row) is cells[row * 80 + col]. A run that passes the right edge
// goes on at the start of the next row and stops at the last cell; a write
// whose position lies off the screen is dropped, so nothing is ever written
// outside the 2,000 cells. Saved rectangles keep their layout (two bytes a
// cell, character then attribute, row after row) whatever part of them lies
// off the screen; those cells save as zeros and restore as nothing.
#pragma once

#include <cstdint>
#include <cstddef>

namespace tui {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenColumns * kScreenRows;

// ScrAdaptor values.
enum : uint16_t { kAdaptorCga = 0, kAdaptorEgaVga = 2, kAdaptorMono = 3 };
// Cursor shapes of ScrCursorShape and ScrGetCursor.
enum : int { kCursorHidden = 0, kCursorUnderline = 1, kCursorBlock = 2 };
// Where a hidden cursor is parked.
constexpr int kHiddenCursorCol = 50, kHiddenCursorRow = 100;

struct TuiCell {
    uint8_t ch = ' ';
    uint8_t attr = 0;
};

struct TuiScreen {
    uint16_t ScrAdaptor = kAdaptorEgaVga;
    uint16_t ScrColumns = kScreenColumns;
    uint16_t ScrMode = 3;
    uint16_t ScrSegment = 0xB800;
    int ScrCursorShapeNow = kCursorHidden;
    int ScrCursorCol = 0, ScrCursorRow = 0;
    // The cursor as the display has it: its place (off the screen when
    // hidden) and whether it is a block.
    int cursorCol = 0, cursorRow = 0;
    bool cursorBlock = false;
    TuiCell cells[kScreenCells];

    const TuiCell& at(int col, int row) const { return cells[row * kScreenColumns + col]; }
};

// Frame characters of box styles 1 to 4, in ScrDrawBox's order.
struct TuiBoxChars {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
// The characters of a style; false for a style outside 1 to 4.
bool ScrBoxChars(int style, TuiBoxChars& out);

void ScrDetectAdaptor(TuiScreen& s);
// A display chosen by a start-up option: kept as it is given.
void ScrForceAdaptor(TuiScreen& s, uint16_t adaptor, uint16_t mode, uint16_t columns);

void ScrPutChar(TuiScreen& s, int col, int row, uint8_t ch, uint16_t attr);
void ScrPutAttr(TuiScreen& s, int col, int row, uint16_t attr);
void ScrPutText(TuiScreen& s, int col, int row, const char* text, uint16_t attr);
void ScrPutRun(TuiScreen& s, int col, int row, uint8_t ch, int count, uint16_t attr);
void ScrPutLines(TuiScreen& s, int col, int row, uint16_t attr, const char* text);
// printf into at most 255 characters, written with ScrPutLines.
void ScrPrintf(TuiScreen& s, int col, int row, uint16_t attr, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void ScrFill(TuiScreen& s, int left, int top, int right, int bottom, uint8_t ch, uint16_t attr);
void ScrDrawBox(TuiScreen& s, int left, int top, int right, int bottom, uint8_t topLeft, uint8_t topRight,
                uint8_t bottomLeft, uint8_t bottomRight, uint8_t horizontal, uint8_t vertical, uint16_t attr);
void ScrBox(TuiScreen& s, int left, int top, int right, int bottom, int style, uint16_t attr);
// Bytes a saved rectangle takes.
constexpr size_t ScrRectBytes(int columns, int rows) {
    return columns > 0 && rows > 0 ? static_cast<size_t>(columns) * rows * 2 : 0;
}
void ScrSaveRect(const TuiScreen& s, int col, int row, int columns, int rows, uint8_t* buffer);
void ScrRestoreRect(TuiScreen& s, int col, int row, int columns, int rows, const uint8_t* buffer);
void ScrClear(TuiScreen& s, uint8_t ch, uint16_t attr);

void ScrSetCursor(TuiScreen& s, int col, int row);
void ScrCursorShape(TuiScreen& s, int shape);
int ScrGetCursor(const TuiScreen& s, int& col, int& row, int& shape);

}  // namespace tui
