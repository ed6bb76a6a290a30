// The views' date helpers (viewdates.h).
#include "timemgr/views/logic/viewdates.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/cvntools.h"

namespace timemgr {

namespace {

// Turns day numbers into the texts, colours and ranges that the views show. Two weekday counts
// meet here: the views use 0 for Sunday, the tools library 0 for Monday, and SundayWeekday and
// ToolsWeekday convert between them. ViewRangeStart picks the first day of a range, and the title
// and header functions then shorten names until the caller's measure says that they fit.
std::string WeekdayName(int weekday) {
    char name[CVN_NAME_MAX];
    return DAYNAME(ToolsWeekday(weekday), name);
}

std::string MonthName(int month) {  // 1-12
    char name[CVN_NAME_MAX];
    return MONTHNAME(month - 1, name);
}

std::string Year(int year, bool short_form) {
    char text[16];
    // Two digits are used only for 1900 to 1999: 1905 becomes "05", while 2005 keeps four digits.
    if (short_form && year >= 1900 && year <= 1999) std::snprintf(text, sizeof text, "%2.2d", year - 1900);
    else std::snprintf(text, sizeof text, "%4.4d", year);
    return text;
}

unsigned char Lower1252(unsigned char c) {
    // In both ranges the small letter lies 0x20 higher. 0xD7 is the multiplication sign and has no
    // case.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
    // These capitals lie outside the ranges above and follow no single offset.
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

}  // namespace

int SundayWeekday(int32_t day) {
    int d = DAYOFWEEK(day);
    // The library's Sunday, 6, becomes 0 and its Monday, 0, becomes 1.
    return d == 6 ? 0 : d + 1;
}

int ToolsWeekday(int weekday) { return weekday == 0 ? 6 : weekday - 1; }

bool ViewDaysAllowed(int32_t first, int count) {
    // The count is taken from the limit instead of added to first, so a large first can't
    // overflow. A count below 1 is treated as 1.
    return first >= 1 && first <= CVN_DAY_MAX - std::max(count, 1) + 1;
}

uint32_t ViewDateColour(int32_t day) {
    switch (SundayWeekday(day)) {
    case 0: return kColourSunday;
    case 6: return kColourSaturday;
    default: return 0;
    }
}

std::string ViewFormatDate(int32_t day) {
    int d = 0, m = 0, y = 0;
    DATEFROMJULIAN(day, &d, &m, &y);
    char text[128];
    std::snprintf(text, sizeof text, "%s %s %d, %4d", WeekdayName(SundayWeekday(day)).c_str(), MonthName(m).c_str(),
                  d, y);
    return text;
}

int ViewIsWorkWeekDay(int weekday, uint32_t week) {
    // The low word holds the first weekday and the high word the last, both signed.
    const int first = static_cast<int16_t>(week & 0xFFFF);
    const int last = static_cast<int16_t>(week >> 16);
    if (first <= last) return weekday >= first && weekday <= last;
    // A working week may run over Saturday: from 5 to 2 it holds 5, 6, 0, 1 and 2.
    return (weekday >= first && weekday <= 6) || (weekday >= 0 && weekday <= last);
}

int32_t ViewRangeStart(int32_t day, int count, const PrefRecord& prefs) {
    // The range ends on the last day the dates know at the latest.
    const int32_t latest = CVN_DAY_MAX - std::max(count, 1) + 1;
    if (count < 5) return std::min(day, latest);
    int w = SundayWeekday(day);
    int32_t start;
    if (count == 5) {
        // A Wednesday (3) in a week of 1 to 5 starts on its Monday. A Saturday lies outside it, so
        // the range starts two days before, on the Thursday.
        start = w < prefs.WorkWeekStart || w > prefs.WorkWeekEnd ? day - 2 : day - w + prefs.WorkWeekStart;
    } else {
        // Sunday ends its week here: with a start of 1 it goes back six days to the Monday, not on
        // to the next day.
        if (w == 0) w = 7;
        start = day - w + prefs.WorkWeekStart;
    }
    // A working week that starts later in the week than the day would put
    // the range's start after the day shown: take the week before.
    while (start > day) start -= 7;
    // Comes last, so that the range still ends within the known dates after the shifts above.
    return std::min(start, latest);
}

int ViewDayNameFit(const TextMeasure& measure, int width) {
    std::string longest;
    for (int w = 0; w < 7; ++w) {
        std::string name = WeekdayName(w);
        // Compares the count of letters, not the drawn width; of equally long names the first
        // stays.
        if (name.size() > longest.size()) longest = name;
    }
    auto fits = [&](const std::string& name) { return measure(name + " 99") < width - 8; };
    if (fits(longest)) return static_cast<int>(longest.size());
    // The result is the index of the last letter to show, which ViewFormatDayHeader raises by one:
    // 2 means three letters. 0 means the number alone, so a single letter is never asked for.
    if (fits(longest.substr(0, 3))) return 2;
    if (fits(longest.substr(0, 2))) return 1;
    return 0;
}

std::string ViewFormatDayHeader(int32_t day, int n) {
    int d = 0, m = 0, y = 0;
    DATEFROMJULIAN(day, &d, &m, &y);
    if (n <= 0) return std::to_string(d);
    // The full length returned for a fitting name plus one is past its end, and substr then gives
    // the whole name. With n = 2 the text is like "Wed 5".
    return WeekdayName(SundayWeekday(day)).substr(0, static_cast<size_t>(n) + 1) + " " + std::to_string(d);
}

std::string ViewFormatRangeTitle(const TextMeasure& measure, int32_t first, int count, int width, int week_start,
                                 int show_week_numbers) {
    const int32_t last = first + count - 1;
    int d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
    DATEFROMJULIAN(first, &d1, &m1, &y1);
    DATEFROMJULIAN(last, &d2, &m2, &y2);
    std::string weeks;
    if (show_week_numbers) {
        const int tools_start = ToolsWeekday(week_start);
        const int w1 = WEEKNO(first, tools_start), w2 = WEEKNO(last, tools_start);
        weeks = w1 == w2 ? " [" + std::to_string(w1) + "]" : " [" + std::to_string(w1) + "-" + std::to_string(w2) + "]";
    }
    // month_letters of 0 keeps whole names. The second month and year appear only where they
    // differ from the first.
    auto build = [&](bool short_year, size_t month_letters) {
        auto month = [&](int m) {
            std::string name = MonthName(m);
            return month_letters ? name.substr(0, month_letters) : name;
        };
        std::string text = month(m1);
        if (m2 != m1) text += "/" + month(m2);
        text += " " + Year(y1, short_year);
        if (y2 != y1) text += "/" + Year(y2, short_year);
        return text + weeks;
    };
    std::string text = build(false, 0);
    if (measure(text) < width) return text;
    text = build(true, 0);
    // Each pass tests the text built before it and only then cuts further: first the short year,
    // then three, two and one letters. The one-letter text is returned even if it is too wide.
    for (size_t letters : {3, 2, 1}) {
        if (measure(text) < width) return text;
        text = build(true, letters);
    }
    return text;
}

DatePane DatePaneOf(int32_t day, int week_start, int show_week_numbers) {
    DatePane pane;
    if (day == 0) {
        // No day under the pointer: an empty pane in Sunday's colour.
        pane.colour = kColourSunday;
        return pane;
    }
    int d = 0, m = 0, y = 0;
    DATEFROMJULIAN(day, &d, &m, &y);
    char text[160];
    int n = std::snprintf(text, sizeof text, "%s, %s %d, %4.4d", WeekdayName(SundayWeekday(day)).c_str(),
                          MonthName(m).c_str(), d, y);
    // snprintf returns the length it wanted to write, which may exceed the buffer. Without this
    // test sizeof text - n could wrap to a huge size.
    if (show_week_numbers && n > 0 && static_cast<size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - n, " [%d]", WEEKNO(day, ToolsWeekday(week_start)));
    pane.text = text;
    pane.colour = ViewDateColour(day);
    int phase = LUNARPHASE(day);
    // Only 1 to 4 are passed on as phases; other results become 0.
    pane.phase = phase >= 1 && phase <= 4 ? phase : 0;
    return pane;
}

int ViewCompareTextNoCase(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        unsigned char x = Lower1252(static_cast<unsigned char>(a[i]));
        unsigned char y = Lower1252(static_cast<unsigned char>(b[i]));
        // Gives 1 for a difference in either direction, so it tells equal from unequal and can't
        // serve for sorting.
        if (x != y) return 1;
        // Both texts end here, so nothing is read past their NUL even when n is larger.
        if (x == 0) return 0;
    }
    return 0;
}

}  // namespace timemgr
