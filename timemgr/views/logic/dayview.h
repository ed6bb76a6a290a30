// The daily and weekly view's window-free rules: the date commands and
// the range they leave, the list notifications' codes, the places of the
// list and the navigation buttons, the personal captions and the twinkle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timemgr/views/logic/layout.h"

namespace timemgr {

// The range a view shows: its first date and the date the user works on.
struct DayRange {
    int32_t first = 0, shown = 0;
    bool operator==(const DayRange&) const = default;
};
// A step, page, month or year command (1000-1003, 1145-1148, 1151-1156)
// applied to a range; page is the DayColumns table value. handled is
// false for any other command.
struct DateStep {
    bool handled = false;
    DayRange range;
    uint32_t event = 0;  // the macro event it records
};
DateStep DayViewDateStep(unsigned command, DayRange range, int page);

// Where the list and the buttons 1000-1003 go in a view of W x H with a
// title font h high.
struct DayViewPlaces {
    Place list;
    Place buttons[4];  // by id - 1000
};
DayViewPlaces DayViewLayoutOf(int width, int height, int title_height);

// The personal caption of a shown user: 0 none, else 1 or 2 (the second
// with the rose); the names compare without regard to case.
int DayViewPersonalCaption(const char* user);
const char* DayViewPersonalText(int caption);

// The pixels of one twinkle frame around (x, y): white or light grey.
struct TwinklePixel {
    int x, y;
    bool white;
};
std::vector<TwinklePixel> DayViewTwinkle(int x, int y, int frame);

}  // namespace timemgr
