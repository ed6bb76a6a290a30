// The daily and weekly view's rules (dayview.h).
#include "timemgr/views/logic/dayview.h"

#include <cctype>

#include "platform/cvntools.h"

namespace timemgr {

// Holds the view's rules as plain calculations without window calls: commands become date ranges,
// a size becomes places, a user name a caption and a frame number a set of pixels. The functions
// keep no state between calls.
DateStep DayViewDateStep(unsigned command, DayRange r, int page) {
    DateStep s;
    s.handled = true;
    switch (command) {
    case 1000: case 1146:
        // Single steps move both ends and keep their distance; page, month and year steps set both
        // to one date. First 40000 with page 7 goes back to 39993 for both.
        s.range = {r.first - 1, r.shown - 1};
        s.event = 1001;
        break;
    case 1001: case 1145:
        s.range = {r.first + 1, r.shown + 1};
        s.event = 1000;
        break;
    case 1002: case 1148: case 1152:
        s.range = {r.first - page, r.first - page};
        s.event = 1003;
        break;
    case 1003: case 1147: case 1151:
        s.range = {r.first + page, r.first + page};
        s.event = 1002;
        break;
    case 1153: case 1154: case 1155: case 1156: {
        const int32_t first = command == 1153   ? NEXTMONTH(r.first)
                              : command == 1154 ? PREVMONTH(r.first)
                              : command == 1155 ? NEXTYEAR(r.first)
                                                : PREVYEAR(r.first);
        s.range = {first, first};
        // The event follows the command's order, 1153 giving 1004 and 1156 giving 1007, so the two
        // runs of numbers must stay in step.
        s.event = 1004 + (command - 1153);
        break;
    }
    default:
        s.handled = false;
        s.range = r;
        break;
    }
    return s;
}

DayViewPlaces DayViewLayoutOf(int width, int height, int h) {
    DayViewPlaces p;
    // For 200 by 100 with h 16 the list is {1, 24, 198, 74}, ending 2 pixels above the bottom.
    p.list = {1, h + 8, width - 2, height - h - 10};
    const int side = h + 3;
    // Neighbouring buttons overlap by one pixel: with h 16 the first spans 4 to 23 and the next
    // starts at 22.
    p.buttons[2] = {4, 4, side, side};
    p.buttons[0] = {h + 6, 4, side, side};
    p.buttons[1] = {width - 2 * h - 9, 4, side, side};
    p.buttons[3] = {width - h - 7, 4, side, side};
    return p;
}

namespace {

// Both tables go by the same index; the caption number is that index plus one, leaving 0 for no
// match.
const char* const kCaptionNames[2] = {"CORVANE", "VALENTINE"};
const char* const kCaptionTexts[2] = {"The Corvane diary", "Valentine's appointments"};

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // Both must end together, so a mere prefix does not match.
    return *a == *b;
}

}  // namespace

int DayViewPersonalCaption(const char* user) {
    if (!user) return 0;
    for (int i = 0; i < 2; ++i)
        if (SameNoCase(user, kCaptionNames[i])) return i + 1;
    return 0;
}

const char* DayViewPersonalText(int caption) { return caption >= 1 && caption <= 2 ? kCaptionTexts[caption - 1] : ""; }

std::vector<TwinklePixel> DayViewTwinkle(int x, int y, int frame) {
    std::vector<TwinklePixel> px;
    auto cross = [&](int arm, bool white) {
        for (int d = -arm; d <= arm; ++d) {
            px.push_back({x + d, y, white});
            // The centre is skipped here because the horizontal run has already added it; an arm
            // of 3 gives 13 pixels.
            if (d) px.push_back({x, y + d, white});
        }
    };
    auto arms = [&](int d, bool white) {
        px.push_back({x - d, y, white});
        px.push_back({x + d, y, white});
        px.push_back({x, y - d, white});
        px.push_back({x, y + d, white});
    };
    auto diagonals = [&](bool white) {
        for (int dx : {-1, 1})
            for (int dy : {-1, 1}) px.push_back({x + dx, y + dy, white});
    };
    // Frames 0 to 6 each list the same 17 pixels, only white or not, so drawing a frame also
    // covers the white of the one before. The white cross grows up to frame 3 and shrinks again.
    switch (frame) {
    case 1: case 5:
        cross(1, true);
        arms(2, false);
        arms(3, false);
        diagonals(false);
        break;
    case 2: case 4:
        cross(2, true);
        arms(3, false);
        diagonals(false);
        break;
    case 3:
        cross(3, true);
        diagonals(true);
        break;
    case 0: case 6:
        cross(3, false);
        diagonals(false);
        break;
    default:
        break;
    }
    return px;
}

}  // namespace timemgr
