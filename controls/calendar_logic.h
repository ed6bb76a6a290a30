// Grid, hit test, keys and placement of the month calendar pop-up,
// window-free. Weeks begin on Sunday; row 0 holds the buttons and the title,
// row 1 the weekday letters, rows 2 and below the days.
#pragma once

namespace cvnctl::calendar {

enum Code : int {
    kNone = 0,
    kPrevYear = 256,
    kPrevMonth = 257,
    kNextMonth = 258,
    kNextYear = 259,
    kPrevDay = 260,
    kNextDay = 261,
    kPrevWeek = 262,
    kNextWeek = 263,
    kToday = 264,
    kFirstDay = 336,  // + n chooses day n + 1 of the shown month
};

// Rows of weeks of a month whose 1st lies in column first_column (Sunday 0).
int Weeks(int month_days, int first_column);
// Client size of the pop-up for a month.
int ClientWidth(int cell_width);
int ClientHeight(int cell_height, int month_days, int first_column);
// The cell width from the widest "Mon, 00" title and the extent of "00".
int CellWidth(int widest_title, int digits_extent);
int CellHeight(int digits_height);

// The code under a client point, kNone for the title, the weekday row and
// empty cells.
int HitTest(int x, int y, int cell_width, int cell_height, int first_column, int month_days);
// Column and row of day index n (0 for the 1st).
void DayCell(int n, int first_column, int* column, int* row);

// The code of a key (virtual-key code) with or without Ctrl; kNone for
// other keys. Enter and Esc are not codes.
int KeyCode(unsigned vk, bool ctrl);

// Where the pop-up goes. given: the position asked for at creation (when x
// or y is nonzero it is used, else the pop-up goes one pixel right of the
// owner's window rectangle, level with its top).
struct Placement {
    int x, y;
};
struct PlaceInput {
    int given_x, given_y;
    int owner_left, owner_top, owner_right, owner_bottom;
    int width;          // window width of the pop-up
    int cell_height;
    int caption_height;
    int screen_width, screen_height;
};
Placement Place(const PlaceInput& in);

}  // namespace cvnctl::calendar
