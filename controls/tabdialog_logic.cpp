/*
 * Turns counts, client width and font measures into tab sizes and row order, and maps mouse points
 * and arrow keys to pages. Pages are numbered row by row; FirstRow finds the rotation that brings
 * the selected page's row to the front, and RowAt applies it. HitTest and Move only return a page
 * that Choosable admits, or -1, and leave it to the caller to store it.
 */
#include "controls/tabdialog_logic.h"

#include <algorithm>

namespace cvnctl::tabdialog {

int CountFrom(unsigned value) { return static_cast<int>(std::clamp(value, 1u, static_cast<unsigned>(kMaxPages))); }

int TabWidth(int client_width, int rows, int per_row) {
    if (per_row < 1) per_row = 1;
    // The front row has no shift, so three rows take up only two steps of the width.
    return std::max(1, (client_width - rows * kRowStep + kRowStep) / per_row - 1);
}

int TabHeight(int char_height, int external_leading) { return char_height + external_leading + 4; }

int FirstRow(int selected, int per_row, int rows) {
    // With 3 rows of 4 and page 5 selected, 1 - 3 + 1 = -1 becomes 2; RowAt then gives rows 2, 0,
    // 1, the selected row last.
    int r = selected / per_row - rows + 1;
    if (r < 0) r += rows;
    return r;
}

int RowAt(const Layout& l, int j) { return (j + l.first_row) % l.rows; }

bool Choosable(const Layout& l, const bool* greyed, int page) {
    return page >= 0 && page < l.per_row * l.rows && page < kMaxPages && !greyed[page];
}

int HitTest(const Layout& l, const bool* greyed, int x, int y) {
    if (y < 0 || l.tab_height <= 0 || l.tab_width <= 0) return -1;
    const int j = y / l.tab_height;
    if (j >= l.rows) return -1;
    const int offset = (l.rows - j - 1) * kRowStep;
    if (x < offset) return -1;
    const int column = (x - offset) / l.tab_width;
    if (column >= l.per_row) return -1;
    const int page = column + RowAt(l, j) * l.per_row;
    return Choosable(l, greyed, page) ? page : -1;
}

int Move(const Layout& l, const bool* greyed, Key key) {
    const int row = l.selected / l.per_row, column = l.selected % l.per_row;
    const int count = (key == Key::kLeft || key == Key::kRight) ? l.per_row : l.rows;
    // Stops short of a full round, so the selected page itself is not tried.
    for (int step = 1; step < count; ++step) {
        int page = 0;
        switch (key) {
        // The added count * 2 keeps the dividend positive: from column 0 of 4, one step left gives
        // 7 % 4 = 3.
        case Key::kLeft: page = row * l.per_row + (column - step + count * 2) % count; break;
        case Key::kRight: page = row * l.per_row + (column + step) % count; break;
        case Key::kUp: page = ((row - step + count * 2) % count) * l.per_row + column; break;
        case Key::kDown: page = ((row + step) % count) * l.per_row + column; break;
        }
        if (Choosable(l, greyed, page)) return page;
    }
    return -1;
}

}  // namespace cvnctl::tabdialog
