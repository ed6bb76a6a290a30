// Repeat rules of iCalendar (RRULE) expanded into days.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ztfilter {

struct RepeatRule {
    enum Freq { kDaily, kWeekly, kMonthly, kYearly, kFiner };
    struct WeekDay {
        int ordinal = 0;  // 0 every one; 1..53 or -1..-53
        int day = 0;      // 0 Monday .. 6 Sunday
    };
    Freq freq = kDaily;
    int interval = 1;
    int count = 0;  // 0 none
    std::string until;  // the UNTIL value as written, empty none
    int wkst = 0;
    std::vector<int> by_month, by_monthday, by_yearday, by_weekno, by_setpos;
    std::vector<WeekDay> by_day;
    std::vector<std::string> dropped;  // parts that do not map (BYHOUR ...)
};

// Parses the value of an RRULE; false with the reason when it does not
// check (an unknown FREQ, a number out of range, COUNT with UNTIL).
bool ParseRepeatRule(std::string_view value, RepeatRule* rule, std::string* reason);

// The days of the rule from first (which is always the first occurrence)
// to last, at most max of them. An occurrence counts only when its wall
// time day * 1440 + minute is not after until_wall (negative: no UNTIL).
// *more is set when the rule goes on past max.
std::vector<int32_t> ExpandRepeatRule(const RepeatRule& rule, int32_t first, int minute, int64_t until_wall,
                                      int32_t last, size_t max, bool* more);

}  // namespace ztfilter
