// Geometry and keyboard moves of the tabbed dialog frame, window-free. Pages
// are numbered row by row: page = row * tabs per row + column; at most 32
// pages exist, and a page number of 32 or more is never chosen.
#pragma once

namespace cvnctl::tabdialog {

constexpr int kMaxPages = 32;
constexpr int kRowStep = 16;  // each row further back is indented by 16 pixels

struct Layout {
    int per_row = 1;    // 1..32
    int rows = 1;       // 1..32
    int tab_width = 1;  // at least 1
    int tab_height = 1;
    int first_row = 0;  // the row drawn at the back
    int selected = 0;
};

// Tabs per row or rows from a message: 0 counts as 1, more than 32 as 32.
int CountFrom(unsigned value);
// (client width - rows * 16 + 16) / tabs per row - 1, never below 1.
int TabWidth(int client_width, int rows, int per_row);
int TabHeight(int char_height, int external_leading);
// The row drawn at the back so that the selected page's row comes in front.
int FirstRow(int selected, int per_row, int rows);
// The actual row drawn at position j (0 at the back).
int RowAt(const Layout& l, int j);
// Whether a page exists and can be chosen.
bool Choosable(const Layout& l, const bool* greyed, int page);

// The page under a point of the tab rows, -1 for none or a greyed page.
int HitTest(const Layout& l, const bool* greyed, int x, int y);

enum class Key { kLeft, kRight, kUp, kDown };
// The page an arrow key moves to (skipping greyed pages, wrapping around),
// -1 when every candidate is greyed.
int Move(const Layout& l, const bool* greyed, Key key);

}  // namespace cvnctl::tabdialog
