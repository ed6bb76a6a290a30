// Date and time picture texts: a picture such as "wwww, d mmmm yyyy" or
// "h:mma" is read into a format record, and a date or a time is written
// by it with the names of the tools library.
//
// A picture is cut into tokens: runs of blanks, runs of one repeated
// letter (compared without regard to case), runs of other characters.
// Date tokens: wwww / www weekday, d dd ddd day (ddd with its English
// ordinal suffix), m mm (numbers) mmmm mmm (names) month, yy yyyy year;
// the first day, month or year token sets the order; any other token puts
// its first character after the part before it (one separator a part).
// Time tokens: h hh hhh hours (12-hour, 12-hour two digits, 24-hour), mm
// minutes, a aa day half ("am" or "AM"); another token after the hours is
// the separator before the minutes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct MacDateFormat {
    uint8_t order = 0;        // 0 day first, 1 month first, 2 year first
    uint8_t weekday = 0;      // 0 none, 1 full name, 2 short name
    char weekday_sep = 0;
    uint8_t day = 0;          // 0 none, 1 "%d", 2 "%2.2d", 3 "%d" and a suffix
    char day_sep = 0;
    uint8_t month = 0;        // 0 none, 1 "%d", 2 "%2.2d", 3 full name, 4 short name
    char month_sep = 0;
    uint8_t year = 0;         // 0 none, 1 year - 1900 "%2.2d", 2 "%4.4d"
    char year_sep = 0;
};

struct MacTimeFormat {
    uint8_t hours = 0;        // 0 none, 1 12-hour "%d", 2 12-hour "%2.2d", 3 24-hour "%2.2d"
    char separator = 0;
    uint8_t minutes = 0;      // 0 none, 1 "%2.2d"
    uint8_t day_half = 0;     // 0 none, 1 "am"/"pm", 2 "AM"/"PM"
};

MacDateFormat MacReadDatePicture(std::string_view picture);
MacTimeFormat MacReadTimePicture(std::string_view picture);
std::string MacWriteDate(const MacDateFormat& f, int32_t day_number);
std::string MacWriteTime(const MacTimeFormat& f, int minutes);
