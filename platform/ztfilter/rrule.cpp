// Repeat rule expansion (rrule.h): every period of the rule's frequency
// (a day, a week from WKST, a month, a year), stepped by INTERVAL, is
// walked day by day and each day is kept when it passes the rule's BY
// parts; BYSETPOS then picks among the kept days of the period.
#include "platform/ztfilter/rrule.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ztfilter.h"

namespace ztfilter {

namespace {

// Turns the text of a repeat rule into a checked RepeatRule, and such a rule into a rising list of
// day numbers. ParseRepeatRule does the range checks that ExpandRepeatRule relies on, above all an
// interval of at least 1, without which its loop would not advance. The expansion keeps the parts
// of the first day in a Context, and Matches falls back on them where the rule names no day
// itself. UNTIL stays text here, so the caller has to turn it into wall minutes before expanding.
// The day names stand in the order of Weekday, 0 for Monday.
constexpr const char* kDays[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

int DayIndex(std::string_view s) {
    for (int i = 0; i < 7; ++i)
        if (s == kDays[i]) return i;
    return -1;
}

bool ParseInt(std::string_view s, int lo, int hi, int* out) {
    // Nine characters at most keep the sum below within an int, so no overflow check is needed.
    if (s.empty() || s.size() > 9) return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') { neg = s[0] == '-'; i = 1; }
    if (i == s.size()) return false;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    v = neg ? -v : v;
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// A list of numbers in lo..hi, with negative also -hi..-1.
bool ParseList(std::string_view s, int lo, int hi, bool negative, std::vector<int>* out) {
    while (true) {
        const size_t comma = s.find(',');
        int v = 0;
        // The range -hi..hi includes 0, which no BY part allows, so it is refused apart. An empty
        // item, as in "1,,2" or after a last comma, fails in ParseInt.
        if (!ParseInt(s.substr(0, comma), negative ? -hi : lo, hi, &v) || v == 0) return false;
        out->push_back(v);
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
}

bool Has(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

int DaysInYear(int y) { return DayOf(y + 1, 1, 1) - DayOf(y, 1, 1); }
// December asks for month 13, so this relies on DayOf rolling over into January of the next year.
int DaysInMonth(int y, int m) { return DayOf(y, m + 1, 1) - DayOf(y, m, 1); }

// The first day of week 1 of year y: the first week from wkst with at
// least four days in the year.
int32_t WeekOneStart(int y, int wkst) {
    const int32_t jan1 = DayOf(y, 1, 1);
    // The days from the start of the week to 1 January. With 4 or more, at most three days of that
    // week lie in the year, so week 1 is the next one. In 2027, 1 January is a Friday: offset 4
    // from Monday, and week 1 starts on 4 January.
    const int offset = (Weekday(jan1) - wkst + 7) % 7;
    return jan1 - offset + (offset >= 4 ? 7 : 0);
}

// Holds the rule by reference, so the rule must outlive it. The numbers are the year, month, day
// of month and weekday of the first occurrence.
struct Context {
    const RepeatRule& rule;
    int y0, m0, md0, wd0;
};

// Each BY part that is present can only reject the day; one that is absent is skipped. A day that
// passes them all is then held against the first occurrence if the rule has no day part.
bool Matches(const Context& c, int32_t d) {
    const RepeatRule& r = c.rule;
    int y, m, md;
    SplitDay(d, &y, &m, &md);
    const int wd = Weekday(d);
    if (!r.by_month.empty() && !Has(r.by_month, m)) return false;
    const int yd = d - DayOf(y, 1, 1) + 1, diy = DaysInYear(y);
    const int dim = DaysInMonth(y, m);
    if (!r.by_weekno.empty()) {
        const int32_t w1 = WeekOneStart(y, r.wkst), w1next = WeekOneStart(y + 1, r.wkst);
        if (d < w1 || d >= w1next) return false;
        const int wn = (d - w1) / 7 + 1, weeks = (w1next - w1) / 7;
        // Negative numbers count from the year's end: in a year of 53 weeks, week 53 gives 53 - 53
        // - 1 = -1. Year days and month days below work the same way.
        if (!Has(r.by_weekno, wn) && !Has(r.by_weekno, wn - weeks - 1)) return false;
    }
    if (!r.by_yearday.empty() && !Has(r.by_yearday, yd) && !Has(r.by_yearday, yd - diy - 1)) return false;
    if (!r.by_monthday.empty() && !Has(r.by_monthday, md) && !Has(r.by_monthday, md - dim - 1)) return false;
    if (!r.by_day.empty()) {
        // Ordinals count within the month for monthly rules and for yearly rules with BYMONTH,
        // otherwise within the year.
        const bool inMonth = r.freq == RepeatRule::kMonthly || (r.freq == RepeatRule::kYearly && !r.by_month.empty());
        // In daily and weekly rules, and with BYWEEKNO, an ordinal is ignored: "2MO" then matches
        // like "MO".
        const bool ordinals = r.freq == RepeatRule::kMonthly ||
                              (r.freq == RepeatRule::kYearly && r.by_weekno.empty());
        // Day 25 of a 30-day month is (25 - 1) / 7 + 1 = 4th of its weekday and, from the end,
        // -((30 - 25) / 7 + 1) = -1, the last.
        const int nth = inMonth ? (md - 1) / 7 + 1 : (yd - 1) / 7 + 1;
        const int nthLast = inMonth ? -((dim - md) / 7 + 1) : -((diy - yd) / 7 + 1);
        bool any = false;
        for (const RepeatRule::WeekDay& w : r.by_day)
            if (w.day == wd && (w.ordinal == 0 || !ordinals || w.ordinal == nth || w.ordinal == nthLast)) any = true;
        if (!any) return false;
    }
    // BYMONTH and BYWEEKNO only narrow the period and name no day, so they do not count here.
    const bool dayParts = !r.by_day.empty() || !r.by_monthday.empty() || !r.by_yearday.empty();
    if (dayParts) return true;
    switch (r.freq) {
    case RepeatRule::kWeekly: return wd == c.wd0;
    // A month without this day has no occurrence; the day is not moved to the month's end.
    case RepeatRule::kMonthly: return md == c.md0;
    case RepeatRule::kYearly:
        if (!r.by_weekno.empty()) return wd == c.wd0;
        return md == c.md0 && (!r.by_month.empty() || m == c.m0);
    default: return true;
    }
}

}  // namespace

bool ParseRepeatRule(std::string_view value, RepeatRule* rule, std::string* reason) {
    *rule = RepeatRule{};
    bool freq = false;
    while (!value.empty()) {
        const size_t semi = value.find(';');
        const std::string_view part = value.substr(0, semi);
        // A semicolon at the very end is accepted, since the rest is then empty and the loop
        // stops. An empty part in the middle has no "=" and fails.
        value = semi == std::string_view::npos ? std::string_view() : value.substr(semi + 1);
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            *reason = "a rule part without \"=\"";
            return false;
        }
        const std::string_view key = part.substr(0, eq), v = part.substr(eq + 1);
        bool ok = true;
        if (key == "FREQ") {
            freq = true;
            if (v == "DAILY") rule->freq = RepeatRule::kDaily;
            else if (v == "WEEKLY") rule->freq = RepeatRule::kWeekly;
            else if (v == "MONTHLY") rule->freq = RepeatRule::kMonthly;
            else if (v == "YEARLY") rule->freq = RepeatRule::kYearly;
            else if (v == "HOURLY" || v == "MINUTELY" || v == "SECONDLY") rule->freq = RepeatRule::kFiner;
            else {
                *reason = "unknown FREQ " + std::string(v);
                return false;
            }
        } else if (key == "INTERVAL") ok = ParseInt(v, 1, 100000, &rule->interval);
        else if (key == "COUNT") ok = ParseInt(v, 1, 1000000, &rule->count);
        else if (key == "UNTIL") { rule->until = std::string(v); ok = !v.empty(); }
        else if (key == "WKST") ok = (rule->wkst = DayIndex(v)) >= 0;
        else if (key == "BYMONTH") ok = ParseList(v, 1, 12, false, &rule->by_month);
        else if (key == "BYMONTHDAY") ok = ParseList(v, 1, 31, true, &rule->by_monthday);
        else if (key == "BYYEARDAY") ok = ParseList(v, 1, 366, true, &rule->by_yearday);
        else if (key == "BYWEEKNO") ok = ParseList(v, 1, 53, true, &rule->by_weekno);
        else if (key == "BYSETPOS") ok = ParseList(v, 1, 366, true, &rule->by_setpos);
        else if (key == "BYDAY") {
            std::string_view list = v;
            while (ok) {
                const size_t comma = list.find(',');
                const std::string_view item = list.substr(0, comma);
                RepeatRule::WeekDay w;
                // The last two letters are the day and whatever stands before them is the ordinal:
                // "-1FR" splits into -1 and FR.
                ok = item.size() >= 2 && (w.day = DayIndex(item.substr(item.size() - 2))) >= 0;
                // An ordinal written as 0 is refused, because 0 stands for "every one" in WeekDay.
                if (ok && item.size() > 2) ok = ParseInt(item.substr(0, item.size() - 2), -53, 53, &w.ordinal) && w.ordinal;
                if (ok) rule->by_day.push_back(w);
                if (comma == std::string_view::npos) break;
                list.remove_prefix(comma + 1);
            }
        } else rule->dropped.emplace_back(key);
        if (!ok) {
            *reason = "bad rule part " + std::string(part);
            return false;
        }
    }
    // Without this check a rule lacking FREQ would pass as daily, the default of RepeatRule.
    if (!freq) {
        *reason = "a rule without FREQ";
        return false;
    }
    if (rule->count && !rule->until.empty()) {
        *reason = "a rule with both COUNT and UNTIL";
        return false;
    }
    return true;
}

std::vector<int32_t> ExpandRepeatRule(const RepeatRule& rule, int32_t first, int minute, int64_t until_wall,
                                      int32_t last, size_t max, bool* more) {
    std::vector<int32_t> out;
    *more = false;
    const auto allowed = [&](int32_t d) { return until_wall < 0 || int64_t{d} * 1440 + minute <= until_wall; };
    // A first day after UNTIL gives an empty list, with *more false.
    if (max == 0 || !allowed(first)) return out;
    out.push_back(first);
    if (rule.freq == RepeatRule::kFiner) return out;
    Context c{rule, 0, 0, 0, Weekday(first)};
    SplitDay(first, &c.y0, &c.m0, &c.md0);
    // The first day is already in out, so COUNT includes it.
    const size_t limit = rule.count ? std::min<size_t>(static_cast<size_t>(rule.count), max) : max;
    std::vector<int32_t> kept;
    for (int64_t k = 0;; k += rule.interval) {
        int32_t from, to;
        switch (rule.freq) {
        case RepeatRule::kDaily: from = to = static_cast<int32_t>(first + k); break;
        case RepeatRule::kWeekly:
            // Steps back to the start of the week that holds first. For Tuesday 5 January 2027 and
            // WKST=SU this is (1 - 6 + 7) % 7 = 2 days, Sunday 3 January.
            from = static_cast<int32_t>(first - (Weekday(first) - rule.wkst + 7) % 7 + 7 * k);
            to = from + 6;
            break;
        case RepeatRule::kMonthly: {
            // Months counted from year 0, so that stepping carries into the year: November 2027
            // plus 3 gives remainder 1, February 2028.
            const int64_t months = int64_t{c.y0} * 12 + (c.m0 - 1) + k;
            if (months / 12 > 9999) return out;
            from = DayOf(static_cast<int>(months / 12), static_cast<int>(months % 12) + 1, 1);
            to = from + DaysInMonth(static_cast<int>(months / 12), static_cast<int>(months % 12) + 1) - 1;
            break;
        }
        default:
            if (c.y0 + k > 9999) return out;
            from = DayOf(static_cast<int>(c.y0 + k), 1, 1);
            to = from + DaysInYear(static_cast<int>(c.y0 + k)) - 1;
        }
        // Periods only move forward, so once one starts after last no later one can add a day.
        // This also ends rules that never match.
        if (from > last) return out;
        kept.clear();
        for (int32_t d = from; d <= to; ++d)
            if (Matches(c, d)) kept.push_back(d);
        // Positions count over the whole period, including days before first, so those must not be
        // removed until afterwards. With 21 kept days, the last has i = 20 and 20 - 21 = -1.
        if (!rule.by_setpos.empty()) {
            std::vector<int32_t> picked;
            const int n = static_cast<int>(kept.size());
            for (int i = 0; i < n; ++i)
                if (Has(rule.by_setpos, i + 1) || Has(rule.by_setpos, i - n)) picked.push_back(kept[i]);
            kept.swap(picked);
        }
        for (const int32_t d : kept) {
            // The first day is already in the list, whether or not it matches the rule.
            if (d <= first) continue;
            if (d > last || !allowed(d)) return out;
            // Getting here proves that one more occurrence exists. It is reported only when max
            // did the cutting; a COUNT of max or less is simply used up.
            if (out.size() >= limit) {
                *more = rule.count == 0 || static_cast<size_t>(rule.count) > max;
                return out;
            }
            out.push_back(d);
        }
    }
}

}  // namespace ztfilter
