// The notes window's rules (notes.h).
#include "timemgr/views/logic/notes.h"

#include <cstdio>

#include "platform/cvntools.h"

namespace timemgr {

namespace {

// Measures the notes window, builds its dated title and colour, and fits the moon and holiday text
// beside the title. NotesMeasuresOf comes first, as NotesEditPlace needs its title height. A day
// of 0 or less gives an empty title in black. Colours hold red in the low byte.
constexpr uint32_t kSundayRed = 0x0000FF, kSaturdayBlue = 0xFF0000, kBlack = 0;
constexpr int kMoonGap = 4, kMoonWidth = 8, kHolidayGap = 16;

}  // namespace

NotesMeasures NotesMeasuresOf(int text_height, int external_leading) {
    NotesMeasures m;
    m.lineHeight = text_height + external_leading;
    m.titleHeight = m.lineHeight + 5;
    // With lines of 16 the title is 21 and the total 113, which leaves NotesEditPlace 80 pixels,
    // exactly five lines.
    m.height = m.titleHeight + 5 * m.lineHeight + 12;
    return m;
}

Place NotesEditPlace(const NotesMeasures& m, int width, int height) {
    Place p;
    p.x = 5;
    p.y = m.titleHeight + 7;
    p.width = width - 9 > 0 ? width - 9 : 0;
    p.height = height - m.titleHeight - 12 > 0 ? height - m.titleHeight - 12 : 0;
    return p;
}

std::string NotesTitleText(int32_t day) {
    if (day <= 0) return {};
    int d = 0, month = 0, year = 0;
    DATEFROMJULIAN(day, &d, &month, &year);
    char weekday[CVN_NAME_MAX] = "", monthName[CVN_NAME_MAX] = "";
    DAYNAME(DAYOFWEEK(day), weekday);
    // MONTHNAME counts months from 0, DATEFROMJULIAN from 1.
    MONTHNAME(month - 1, monthName);
    char text[2 * CVN_NAME_MAX + 16];
    std::snprintf(text, sizeof text, "%s %s %d, %4.4d", weekday, monthName, d, year);
    return text;
}

uint32_t NotesTitleColour(int32_t day) {
    if (day <= 0) return kBlack;
    const int weekday = DAYOFWEEK(day);  // 0 Monday .. 6 Sunday
    return weekday == 6 ? kSundayRed : weekday == 5 ? kSaturdayBlue : kBlack;
}

NotesBand NotesBandOf(int left, int right, int text_width, int holiday_width) {
    NotesBand b;
    const int x = left + text_width + kMoonGap;
    // With left 10 and text 100, x is 114, so the moon needs right above 122.
    if (x + kMoonWidth < right) b.moonX = x;
    b.holidayLeft = x + kHolidayGap;
    b.holidayFits = holiday_width + b.holidayLeft < right;
    return b;
}

}  // namespace timemgr
