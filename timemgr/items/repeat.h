// Repeating appointments: whether one falls on a day, the nth day of a
// month, and the ownership tests every walk applies.
//
// A repeating appointment (item kind 2) is stored once with its rule and
// never expanded into records. Weekdays count 0 Sunday .. 6 Saturday
// (DAYOFWEEK shifted), weekend days are those of ISWEEKEND, and the
// settings give the week (WeekStart, WorkWeekStart, WorkWeekEnd) and the
// first month of the year (YearFirstMonth). The rule's words are described
// in records.h; the weekend policy word is not computed with.
//
// The range: end kind 2 has no end, 1 ends at the second date, 0 after the
// duration count in its unit from the first date (days; working days, each
// one day on and then past a weekend; weeks; months, NEXTMONTH count
// times; years, the same day and month count years on); the end day is
// inclusive.
//
// Occurrences from the first date:
//   daily: every W0 / 2 + 1 days, on odd W0 moved past weekends after each
//     step (the first date itself is not moved);
//   weekly: the first day of the chosen weekday from the first date on,
//     then every W1 + 1 weeks;
//   monthly and yearly on a fixed day: that day in the first date's month
//     (year), or the next one when it falls before the first date, then
//     every W4 + 1 months (W5 + 1 years). A month without that day takes
//     its last day; the next month has the day again;
//   monthly and yearly on the nth day of a kind: AppNthDayOfMonth in each
//     month (year) of the same sequence; a month that lacks a fifth of
//     the kind has no occurrence (the day never runs into the next month).
//
// AppOccursOn jumps to the asked day arithmetically; AppOccursOnByStep
// walks the occurrences one by one from the first date. Both answer alike.
// Window-free: built natively too.
#pragma once

#include <cstdint>

#include "timemgr/settings/prefs.h"

namespace timemgr {

// The nth (0-4 first to fifth, 5 last) day of a kind (0 any day, 1 working
// day, 2 weekend day, 3-9 Monday to Sunday) of a month (1-12): a day number.
// Asked for the fifth of a kind that the month has four times, the answer
// lies in the following month. 0 for an unknown kind.
uint32_t AppNthDayOfMonth(int month, int year, int n, int kind);

// 1 when the repeating appointment rec (112 bytes) falls on day, else 0.
int AppOccursOn(const PrefRecord& prefs, const uint8_t* rec, uint32_t day);
int AppOccursOnByStep(const PrefRecord& prefs, const uint8_t* rec, uint32_t day);

// Nonzero when the record's set-by name is not empty and differs from
// user (case ignored).
int AppIsSetByOther(const uint8_t* rec, const char* user);
// Nonzero when the owner is user, or with show_group when the owner is
// "$$GROUP" and the walk found the record under key_user, who is user.
int AppBelongsToUser(const uint8_t* rec, const char* key_user, const char* user, int show_group);

}  // namespace timemgr
