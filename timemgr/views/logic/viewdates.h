// The views' date helpers, window-free: weekday colours and numbers, the
// working week, the first date of a range, date texts, the column heads
// and range titles that fit a width, the date pane's content and the
// item searches' text comparison.
//
// Weekdays here are the time manager's own, 0 Sunday to 6 Saturday; the
// tools library counts 0 Monday to 6 Sunday (a tools weekday d is d + 1
// here, Sunday 0). Text widths come from a measure the caller gives (the
// width of a text in the font it draws with), so the fitting rules are
// tested with injected widths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "timemgr/settings/prefs.h"

namespace timemgr {

using TextMeasure = std::function<int(const std::string&)>;

constexpr uint32_t kColourSunday = 0x0000FF;    // red
constexpr uint32_t kColourSaturday = 0xFF0000;  // blue

// 0 Sunday .. 6 Saturday of a day number.
int SundayWeekday(int32_t day);
// A weekday of ours as the tools library numbers it (Sunday 6).
int ToolsWeekday(int weekday);

// Whether `count` days from `first` lie within the days the date library
// knows (1 January 1 to 31 December 9999).
bool ViewDaysAllowed(int32_t first, int count = 1);

// Red for a Sunday, blue for a Saturday, black otherwise.
uint32_t ViewDateColour(int32_t day);
// "Monday January 1, 1990".
std::string ViewFormatDate(int32_t day);
// Whether a weekday lies in the working week: low word of week the first
// day, high word the last (signed); a week whose last day comes before its
// first wraps past Saturday.
int ViewIsWorkWeekDay(int weekday, uint32_t week);
// The first date of a range of `count` days shown on `day`: the day itself
// below 5 days; for 5 days the working week's start in the day's week (a
// weekend day: two days back); for more, the working week's start of the
// week that holds the day (Sunday counting as 7). Never after `day`: where
// the start would lie after it, the week before is taken; never so late
// that the range runs past 31 December 9999.
int32_t ViewRangeStart(int32_t day, int count, const PrefRecord& prefs);

// The letter code of the column heads for a column `width` pixels wide:
// the length of the longest weekday name when "<name> 99" fits (narrower
// than width - 8), else 2 for three letters, 1 for two, 0 for none.
int ViewDayNameFit(const TextMeasure& measure, int width);
// "<first n + 1 letters of the weekday> <day of month>", or the day of the
// month alone for n 0.
std::string ViewFormatDayHeader(int32_t day, int n);
// The title of `count` days from `first` that fits `width`: month (and
// "/month"), year (and "/year"), with ShowWeekNumbers " [w]" or " [w-v]";
// shortened in turn to two-digit years (1900-1999) and months of 3, 2 and
// 1 letters; the last form is kept even when it is still too wide.
std::string ViewFormatRangeTitle(const TextMeasure& measure, int32_t first, int count, int width, int week_start,
                                 int show_week_numbers);

// The date pane of the status bar for a day (0: none).
struct DatePane {
    std::string text;       // "Monday, January 1, 1990" [ " [1]" ]
    uint32_t colour = 0;    // COLORREF
    int phase = 0;          // 1-4 the moon phase to draw, 0 none
};
DatePane DatePaneOf(int32_t day, int week_start, int show_week_numbers);

// Compares at most n characters of two texts, letters of code page 1252
// lowered; stops where either text ends. 0 when they agree, 1 at the first
// difference (a text that ends before the other and before n differs).
int ViewCompareTextNoCase(const char* a, const char* b, int n);

}  // namespace timemgr
