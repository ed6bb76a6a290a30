// The repeat-rule engine (rules in repeat.h).
#include "timemgr/items/repeat.h"

#include <cstdint>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/items/records.h"

namespace timemgr {

namespace {

using cvnappdb::AppRecord;

constexpr int64_t kNoEnd = INT64_MAX;
constexpr int kLongMonthRun = 48;  // any 48 months hold a February of 28 days

int Weekday(int32_t k) {
    int d = DAYOFWEEK(k);
    return d == 6 ? 0 : d + 1;
}
bool Weekend(int32_t k) { return ISWEEKEND(k) != 0; }

struct Ymd {
    int d = 0, m = 0, y = 0;
};
Ymd Split(int32_t k) {
    Ymd r;
    DATEFROMJULIAN(k, &r.d, &r.m, &r.y);
    return r;
}
// Months counted through from year 0, so that month steps are plain additions. March 2024 is 2024
// * 12 + 2 = 24290; index % 12 + 1 gives back 3 and index / 12 gives 2024.
int MonthIndex(int y, int m) { return y * 12 + m - 1; }
int32_t NextWorkingDay(int32_t k) {
    do ++k;
    while (Weekend(k));
    return k;
}

struct Rule {
    int32_t date;
    uint16_t kind, end_kind, count, unit;
    int32_t end_date;
    uint16_t w[AppRecord::kRuleWords];
};

Rule ReadRule(const uint8_t* rec) {
    Rule r;
    r.date = static_cast<int32_t>(codec::get<AppRecord::Date>(rec));
    r.kind = static_cast<uint16_t>(codec::get<AppRecord::RuleKind>(rec));
    r.end_kind = static_cast<uint16_t>(codec::get<AppRecord::EndKind>(rec));
    r.count = static_cast<uint16_t>(codec::get<AppRecord::DurationCount>(rec));
    r.unit = static_cast<uint16_t>(codec::get<AppRecord::DurationUnit>(rec));
    r.end_date = static_cast<int32_t>(codec::get<AppRecord::EndDate>(rec));
    for (size_t i = 0; i < AppRecord::kRuleWords; ++i) r.w[i] = codec::get_u16(rec, AppRecord::RuleWord(i));
    return r;
}

// The day a date ahead of count whole units lands on, one step at a time
// or at once.
int32_t AfterWorkingDays(int32_t k, int count, bool stepwise) {
    if (count <= 0) return k;
    if (stepwise) {
        for (int i = 0; i < count; ++i) k = NextWorkingDay(k);
        return k;
    }
    // The first step lands on a working day, and from there five working days make one week. Seven
    // from a Saturday: Monday, then 7 * (6 / 5) = 7 days to the next Monday, then 6 % 5 = 1 step
    // to Tuesday, as seven single steps give.
    k = NextWorkingDay(k);
    k += 7 * ((count - 1) / 5);
    for (int i = 0; i < (count - 1) % 5; ++i) k = NextWorkingDay(k);
    return k;
}

int32_t AfterMonths(int32_t k, int count, bool stepwise) {
    // A short run is stepped here too, since its last day depends on the months passed: from 31
    // January one step gives the last of February, and the next steps keep that day.
    if (stepwise || count <= kLongMonthRun) {
        for (int i = 0; i < count; ++i) k = NEXTMONTH(k);
        return k;
    }
    // Each step keeps the day or cuts it to a shorter month's last, so a
    // long run ends on the day, at most the 28th.
    Ymd s = Split(k);
    int i = MonthIndex(s.y, s.m) + count;
    int32_t to = DATETOJULIAN(s.d < 28 ? s.d : 28, i % 12 + 1, i / 12);
    return to < 0 ? CVN_DAY_MAX : to;
}

// An unknown end kind or unit counts as no end. Days and weeks are added in 64 bits, because a
// late date plus 7 * 65535 need not fit in 32. Three days from day 1000 give 1003, and day 1003
// still counts.
int64_t RangeEnd(const Rule& r, bool stepwise) {
    if (r.end_kind == kEndDate) return r.end_date;
    if (r.end_kind != kEndDuration) return kNoEnd;
    switch (r.unit) {
    case kUnitDays: return static_cast<int64_t>(r.date) + r.count;
    case kUnitWorkingDays: return AfterWorkingDays(r.date, r.count, stepwise);
    case kUnitWeeks: return static_cast<int64_t>(r.date) + 7 * static_cast<int64_t>(r.count);
    case kUnitMonths: return AfterMonths(r.date, r.count, stepwise);
    case kUnitYears: {
        Ymd s = Split(r.date);
        int32_t to = DATETOJULIAN(s.d, s.m, s.y + r.count);
        return to < 0 ? CVN_DAY_MAX : to;
    }
    default: return kNoEnd;
    }
}

// The weekday (Sunday 0) of a weekly rule, -1 when W0 names none.
int WeeklyWeekday(const PrefRecord& p, int w0) {
    switch (w0) {
    // The settings' weekdays run 0 to 6, so a neighbour across the edge wraps: a week starting on
    // Monday (1) ends at 1 + 6 = 7, taken back to Sunday 0.
    case kWeekFirstDay: return p.WeekStart;
    case kWeekFirstWorkingDay: return p.WorkWeekStart;
    case kWeekFirstWeekendDay: return p.WorkWeekEnd + 1 == 7 ? 0 : p.WorkWeekEnd + 1;
    case kWeekLastDay: return p.WeekStart + 6 >= 7 ? p.WeekStart - 1 : p.WeekStart + 6;
    case kWeekLastWorkingDay: return p.WorkWeekEnd;
    case kWeekLastWeekendDay: return p.WorkWeekStart - 1 == -1 ? 6 : p.WorkWeekStart - 1;
    default: return w0 >= kWeekMonday && w0 <= kWeekMonday + 6 ? (w0 - 5) % 7 : -1;
    }
}

// The month (1-12) of a yearly rule, 0 when W4 names none.
int YearlyMonth(const PrefRecord& p, int w4) {
    // YearFirstMonth counts from 0: with 3 the year's first month is April (4) and its last March
    // (3). The other values lie one above the month, so 2 is January.
    int m = w4 == kMonthFirst ? p.YearFirstMonth + 1
            : w4 == kMonthLast ? (p.YearFirstMonth == 0 ? 12 : p.YearFirstMonth)
                               : w4 - 1;
    return m >= 1 && m <= 12 ? m : 0;
}

// The fixed day in a month, the month's last day when it is shorter (a
// stored 0 is the 1st).
int32_t FixedDay(int day, int m, int y) {
    int n = DAYSINMONTH(m, y);
    return DATETOJULIAN(day < 1 ? 1 : day > n ? n : day, m, y);
}

// A monthly or yearly rule as a sequence of months: from base, every step
// months, the occurrence in each (0 where the month has none).
struct MonthRun {
    int base = 0;
    int step = 1;
    // With fixed set, day is used; otherwise n and kind go to AppNthDayOfMonth. A yearly rule
    // whose month cannot be told clears valid, and base is then not worked out.
    bool fixed = true;
    int day = 0, n = 0, kind = 0;
    bool valid = true;

    int32_t In(int index) const {
        int m = index % 12 + 1, y = index / 12;
        if (fixed) return FixedDay(day, m, y);
        uint32_t k = AppNthDayOfMonth(m, y, n, kind);
        // A day that ran into the next month is dropped. February 2023 has its first Monday on the
        // 6th; the fifth comes out as 6 March, whose month is not 2, so the answer is 0.
        return k && Split(static_cast<int32_t>(k)).m == m ? static_cast<int32_t>(k) : 0;
    }
};

MonthRun MakeRun(const PrefRecord& p, const Rule& r) {
    MonthRun run;
    const bool yearly = r.kind == kRuleYearly;
    run.fixed = r.w[0] == 0;
    run.day = r.w[1];
    run.n = r.w[2];
    run.kind = r.w[3];
    Ymd s = Split(r.date);
    int m = s.m;
    if (yearly) {
        m = YearlyMonth(p, r.w[4]);
        if (!m) run.valid = false;
        run.step = 12 * (r.w[5] + 1);
    } else {
        run.step = r.w[4] + 1;
    }
    if (!run.valid) return run;
    run.base = MonthIndex(s.y, m);
    // A first occurrence before the first date moves the run on a period.
    int64_t first = run.fixed ? FixedDay(run.day, m, s.y) : AppNthDayOfMonth(m, s.y, run.n, run.kind);
    // The move is one month or one year, not a whole step: the 5th, every 3 months, from 20
    // January begins on 5 February and goes on to 5 May.
    if (first < r.date) run.base += yearly ? 12 : 1;
    return run;
}

int DailyStepwise(const Rule& r, int32_t day) {
    // The low bit of W0 asks for working days and the rest is the step less one: 5 means every 3
    // days, moved past weekends.
    const int step = r.w[0] / 2 + 1;
    const bool working = r.w[0] & 1;
    for (int32_t k = r.date; k <= day;) {
        if (k == day) return 1;
        // The next step counts from the moved day, so a shift carries on: every 2 days from a
        // Thursday gives Saturday, moved to Monday, then Wednesday.
        k += step;
        while (working && Weekend(k)) ++k;
    }
    return 0;
}

int DailyAtOnce(const Rule& r, int32_t day) {
    const int step = r.w[0] / 2 + 1;
    if (!(r.w[0] & 1)) return (day - r.date) % step == 0;
    // Working days: each step depends only on the weekday it starts from,
    // so from the second occurrence on the weekdays come round in a cycle
    // of at most five steps and a whole number of weeks.
    int32_t ks[8];
    // Before a weekday comes back, ks takes the first date and at most five working weekdays, six
    // of its eight places.
    int n = 0;
    ks[n++] = r.date;
    for (;;) {
        int32_t k = ks[n - 1];
        if (k == day) return 1;
        if (k > day) return 0;
        int32_t next = k + step;
        while (Weekend(next)) ++next;
        // The search starts at 1 because the first date is not moved and may be a weekend day,
        // which no later step lands on.
        for (int t = 1; t < n; ++t) {
            if (Weekday(ks[t]) != Weekday(next)) continue;
            const int32_t period = next - ks[t];
            // Every 3 days from a Monday, day 0: ks is 0, 3, 7 and next is 10, a Thursday like 3,
            // so the period is 7. Day 17 gives (17 - 3) % 7 = 0, the place of 3, and occurs.
            const int32_t into = (day - ks[t]) % period;
            for (int j = t; j < n; ++j)
                if (ks[j] - ks[t] == into) return 1;
            return 0;
        }
        ks[n++] = next;
    }
}

int WeeklyStepwise(const PrefRecord& p, const Rule& r, int32_t day) {
    const int w = WeeklyWeekday(p, r.w[0]);
    int32_t k = r.date;
    while (Weekday(k) != w)
        if (++k > day) return 0;
    for (; k <= day; k += 7 * (r.w[1] + 1))
        if (k == day) return 1;
    return 0;
}

int WeeklyAtOnce(const PrefRecord& p, const Rule& r, int32_t day) {
    const int w = WeeklyWeekday(p, r.w[0]);
    // Without this test the sum below would fold -1 into Saturday, while the stepwise walk finds
    // no such weekday and answers 0.
    if (w < 0 || w > 6) return 0;
    // Days ahead to the weekday: from a Friday (5) to Monday (1) it is (1 - 5 + 7) % 7 = 3.
    const int32_t first = r.date + (w - Weekday(r.date) + 7) % 7;
    return day >= first && (day - first) % (7 * (r.w[1] + 1)) == 0;
}

int MonthsStepwise(const MonthRun& run, int32_t day) {
    if (!run.valid) return 0;
    for (int i = run.base;; i += run.step) {
        // A month without an occurrence gives 0, which is never past day, so the 1st of the month
        // is what ends the walk.
        if (DATETOJULIAN(1, i % 12 + 1, i / 12) > day) return 0;
        int32_t k = run.In(i);
        if (k == day) return 1;
        if (k > day) return 0;
    }
}

int MonthsAtOnce(const MonthRun& run, int32_t day) {
    if (!run.valid) return 0;
    Ymd d = Split(day);
    int i = MonthIndex(d.y, d.m);
    // The asked day fixes the one month to look at. The test against base is needed because the
    // remainder is also 0 for months a whole number of steps before the run.
    return i >= run.base && (i - run.base) % run.step == 0 && run.In(i) == day;
}

int OccursOn(const PrefRecord& prefs, const uint8_t* rec, uint32_t asked, bool stepwise) {
    if (codec::get<AppRecord::Kind>(rec) != cvnappdb::kItemRepeating) return 0;
    const Rule r = ReadRule(rec);
    const int32_t day = static_cast<int32_t>(asked);
    // The unsigned test catches numbers that the cast could have turned negative. The rule
    // functions below rely on day not lying before the first date.
    if (asked > CVN_DAY_MAX || day < r.date || day > RangeEnd(r, stepwise)) return 0;
    switch (r.kind) {
    case kRuleDaily: return stepwise ? DailyStepwise(r, day) : DailyAtOnce(r, day);
    case kRuleWeekly: return stepwise ? WeeklyStepwise(prefs, r, day) : WeeklyAtOnce(prefs, r, day);
    case kRuleMonthly:
    case kRuleYearly: {
        MonthRun run = MakeRun(prefs, r);
        return stepwise ? MonthsStepwise(run, day) : MonthsAtOnce(run, day);
    }
    default: return 0;
    }
}

}  // namespace

uint32_t AppNthDayOfMonth(int month, int year, int n, int kind) {
    const int32_t first = DATETOJULIAN(1, month, year);
    if (first < 0) return 0;
    const int32_t last = first + MONTHDAYS(first) - 1;
    const bool is_last = n == kNthLast;
    int32_t k;
    if (kind == kDayAny) return static_cast<uint32_t>(is_last ? last : first + n);
    if (kind == kDayWorking || kind == kDayWeekend) {
        const bool want_weekend = kind == kDayWeekend;
        auto wrong = [&](int32_t d) { return Weekend(d) != want_weekend; };
        if (is_last) {
            for (k = last; wrong(k); --k) {}
            return static_cast<uint32_t>(k);
        }
        for (k = first; wrong(k); ++k) {}
        for (int i = 0; i < n; ++i)
            for (++k; wrong(k); ++k) {}
        return static_cast<uint32_t>(k);
    }
    if (kind < kDayMonday || kind > kDayMonday + 6) return 0;
    // Kinds 3 to 8 are Monday to Saturday, so 2 less gives Weekday's 1 to 6; the Sunday kind
    // becomes 0.
    const int want = kind == kDayMonday + 6 ? 0 : kind - 2;
    if (is_last) {
        for (k = last; Weekday(k) != want; --k) {}
        return static_cast<uint32_t>(k);
    }
    for (k = first; Weekday(k) != want; ++k) {}
    return static_cast<uint32_t>(k + 7 * n);
}

int AppOccursOn(const PrefRecord& prefs, const uint8_t* rec, uint32_t day) { return OccursOn(prefs, rec, day, false); }
int AppOccursOnByStep(const PrefRecord& prefs, const uint8_t* rec, uint32_t day) {
    return OccursOn(prefs, rec, day, true);
}

int AppIsSetByOther(const uint8_t* rec, const char* user) {
    const char* set_by = reinterpret_cast<const char*>(rec + AppRecord::SetBy::offset);
    return set_by[0] && !cvnappdb::SameName(set_by, AppRecord::SetBy::width, user, cvnappdb::kNameSize);
}

int AppBelongsToUser(const uint8_t* rec, const char* key_user, const char* user, int show_group) {
    const char* owner = reinterpret_cast<const char*>(rec + AppRecord::Owner::offset);
    const size_t w = AppRecord::Owner::width;
    if (cvnappdb::SameName(owner, w, user, cvnappdb::kNameSize)) return 1;
    // A group item names the group as its owner, so the name in the walk's key has to tell whose
    // calendar it was found in.
    return show_group && cvnappdb::SameName(owner, w, cvnappdb::kGroupOwner, sizeof cvnappdb::kGroupOwner) &&
           cvnappdb::SameName(key_user, cvnappdb::kNameSize, user, cvnappdb::kNameSize);
}

}  // namespace timemgr
