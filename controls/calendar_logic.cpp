/*
 * Computes the layout of the pop-up from plain numbers. Weeks sets how many rows a month needs,
 * and ClientHeight adds the two heading rows. DayCell and HitTest map between days and cells in
 * opposite directions, so a change to one must be matched in the other.
 */
#include "controls/calendar_logic.h"

#include <algorithm>

namespace cvnctl::calendar {

// Adding 6 rounds up: 30 days starting in column 6 give 42 / 7 = 6 weeks.
int Weeks(int month_days, int first_column) { return (month_days + first_column + 6) / 7; }
int ClientWidth(int cell_width) { return 7 * cell_width; }
int ClientHeight(int cell_height, int month_days, int first_column) {
    return (Weeks(month_days, first_column) + 2) * cell_height + 1;
}
int CellWidth(int widest_title, int digits_extent) {
    // The title spans three cells, so each needs a third of its width with some margin.
    return std::max((widest_title + 9) / 3, digits_extent + 6);
}
int CellHeight(int digits_height) { return digits_height + 6; }

int HitTest(int x, int y, int cell_width, int cell_height, int first_column, int month_days) {
    if (x < 0 || y < 0 || cell_width <= 0 || cell_height <= 0) return kNone;
    const int column = x / cell_width, row = y / cell_height;
    if (column > 6) return kNone;
    if (row == 0) {
        switch (column) {
        case 0: return kPrevYear;
        case 1: return kPrevMonth;
        case 5: return kNextMonth;
        case 6: return kNextYear;
        default: return kNone;
        }
    }
    if (row == 1) return kNone;
    // With the 1st in column 3, row 2 and column 3 give 17 - 3 - 14 = 0.
    const int n = row * 7 + column - first_column - 14;
    return n >= 0 && n < month_days ? kFirstDay + n : kNone;
}

void DayCell(int n, int first_column, int* column, int* row) {
    *column = (n + first_column) % 7;
    *row = (n + first_column) / 7 + 2;
}

int KeyCode(unsigned vk, bool ctrl) {
    switch (vk) {
    case 0x25: return kPrevDay;    // VK_LEFT
    case 0x27: return kNextDay;    // VK_RIGHT
    case 0x26: return kPrevWeek;   // VK_UP
    case 0x28: return kNextWeek;   // VK_DOWN
    case 0x21: return ctrl ? kPrevYear : kPrevMonth;  // VK_PRIOR
    case 0x22: return ctrl ? kNextYear : kNextMonth;  // VK_NEXT
    default: return kNone;
    }
}

Placement Place(const PlaceInput& in) {
    const bool given = in.given_x != 0 || in.given_y != 0;
    Placement p = given ? Placement{in.given_x, in.given_y} : Placement{in.owner_right + 1, in.owner_top};
    // Counts six weeks whatever the month, so month steps do not change the vertical side chosen.
    const int full_height = 8 * in.cell_height + 1;
    if (p.y + full_height >= in.screen_height) {
        p.y = given ? in.given_y + in.caption_height - full_height - 1 : in.owner_bottom - full_height;
    }
    if (p.x + in.width >= in.screen_width) {
        p.x = given ? in.given_x - in.width : in.screen_width - in.width - 1;
    }
    return p;
}

}  // namespace cvnctl::calendar
