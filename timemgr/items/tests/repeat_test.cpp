// The repeat-rule engine on every day from 1990 to 2040 against the days
// repeat_cases.py works out (repeat_expected.inc), the step-by-step walk
// against the arithmetic one, and the ownership tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/cvntools.h"
#include "timemgr/items/records.h"
#include "timemgr/items/repeat.h"

using namespace timemgr;

namespace {

// One rule with the preferences it depends on, and the results expected of it: the number of days,
// the first four, the last, and a hash over all of them. With fewer than four occurrences only
// that many entries of first are compared.
struct RepeatCase {
    const char* name;
    uint32_t date;
    uint16_t rule;
    uint16_t w[6];
    uint16_t end, count, unit;
    uint32_t until;
    int16_t week_start, work_start, work_end, first_month;
    size_t occurrences;
    uint32_t first[4];
    uint32_t last;
    uint64_t hash;
};

#include "timemgr/items/tests/repeat_expected.inc"

const uint32_t kFirstDay = static_cast<uint32_t>(DATETOJULIAN(1, 1, 1990));
const uint32_t kLastDay = static_cast<uint32_t>(DATETOJULIAN(31, 12, 2040));

// The 64-bit FNV-1a hash over the four bytes of each day, low byte first whatever the machine. The
// expected hashes depend on this byte order, and an empty list gives the starting value.
uint64_t Fnv(const std::vector<uint32_t>& days) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t n : days)
        for (int i = 0; i < 4; ++i) h = (h ^ ((n >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
    return h;
}

AppImage Repeating(const RepeatCase& c) {
    AppImage r{};
    codec::put<AppRecord::Date>(r.data(), c.date);
    codec::put<AppRecord::Start>(r.data(), 600);
    // In a repeating item the end date holds the last day of the rule, not the day on which the
    // appointment ends.
    codec::put<AppRecord::EndDate>(r.data(), c.until);
    codec::put<AppRecord::End>(r.data(), 660);
    codec::put_text<AppRecord::Owner>(r.data(), "ANNA");
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
    codec::put<AppRecord::RuleKind>(r.data(), c.rule);
    codec::put<AppRecord::EndKind>(r.data(), c.end);
    codec::put<AppRecord::DurationCount>(r.data(), c.count);
    codec::put<AppRecord::DurationUnit>(r.data(), c.unit);
    for (size_t i = 0; i < 6; ++i) codec::put_u16(r.data(), AppRecord::RuleWord(i), c.w[i]);
    return r;
}

PrefRecord Prefs(const RepeatCase& c) {
    PrefRecord p{};
    p.WeekStart = c.week_start;
    p.WorkWeekStart = c.work_start;
    p.WorkWeekEnd = c.work_end;
    p.YearFirstMonth = c.first_month;
    return p;
}

}  // namespace

TEST(RepeatRules, NthDayOfEveryMonthFrom1990To2040) {
    // Counts months through all the years without starting again, since the table has one row a
    // month: 51 x 12 = 612.
    size_t month = 0;
    for (int y = 1990; y <= 2040; ++y) {
        for (int m = 1; m <= 12; ++m, ++month) {
            const uint32_t first = static_cast<uint32_t>(DATETOJULIAN(1, m, y));
            for (int n = 0; n <= 5; ++n) {
                for (int kind = 0; kind <= 9; ++kind) {
                    // Each character is the distance from the first of the month, counted up from
                    // '0'. It runs on past '9', so the 31st, 30 days on, is 'N'. A row holds ten
                    // kinds for each n from 0 to 5.
                    const uint32_t want = first + static_cast<uint32_t>(kNthDays[month][n * 10 + kind] - '0');
                    ASSERT_EQ(AppNthDayOfMonth(m, y, n, kind), want) << m << "/" << y << " n " << n << " kind " << kind;
                }
            }
        }
    }
    EXPECT_EQ(month, std::size(kNthDays));
    // A kind past the last one, 9, gives 0 and not a day.
    EXPECT_EQ(AppNthDayOfMonth(1, 1990, 0, 10), 0u);
}

TEST(RepeatRules, EveryCaseOnEveryDayFrom1990To2040) {
    for (const RepeatCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const AppImage rec = Repeating(c);
        const PrefRecord prefs = Prefs(c);
        std::vector<uint32_t> days;
        // Asks about each of the 18628 days on its own, so days before the rule starts and after
        // it ends are covered too.
        for (uint32_t d = kFirstDay; d <= kLastDay; ++d)
            if (AppOccursOn(prefs, rec.data(), d)) days.push_back(d);
        ASSERT_EQ(days.size(), c.occurrences);
        // The hash would catch a wrong day as well, but these comparisons tell which occurrence is
        // off.
        for (size_t i = 0; i < 4 && i < days.size(); ++i) EXPECT_EQ(days[i], c.first[i]) << "occurrence " << i;
        if (!days.empty()) {
            EXPECT_EQ(days.back(), c.last);
        }
        EXPECT_EQ(Fnv(days), c.hash);
    }
}

TEST(RepeatRules, TheStepWalkAnswersAsTheArithmetic) {
    // Every day of the first two years of each rule, then every 97th.
    for (const RepeatCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const AppImage rec = Repeating(c);
        const PrefRecord prefs = Prefs(c);
        // Starts three days early to cover days before the item; the test for 3 keeps the unsigned
        // date from wrapping below zero. 731 days are two years with a leap day. A step of 97 is
        // no multiple of 7, so the later samples move through all weekdays.
        for (uint32_t d = c.date > 3 ? c.date - 3 : 0; d <= kLastDay; d += d < c.date + 731 ? 1 : 97)
            ASSERT_EQ(AppOccursOnByStep(prefs, rec.data(), d), AppOccursOn(prefs, rec.data(), d)) << "day " << d;
    }
}

TEST(RepeatRules, OnlyRepeatingItemsFromTheirFirstDay) {
    const RepeatCase& c = kCases[0];  // daily from Monday 1 January 1990
    AppImage rec = Repeating(c);
    const PrefRecord prefs = Prefs(c);
    EXPECT_EQ(AppOccursOn(prefs, rec.data(), c.date), 1);
    EXPECT_EQ(AppOccursOn(prefs, rec.data(), c.date - 1), 0);
    // The rule stays in the record, so it is the kind alone that stops these items from repeating.
    for (uint16_t kind : {cvnappdb::kItemPlain, cvnappdb::kItemGroup}) {
        codec::put<AppRecord::Kind>(rec.data(), kind);
        EXPECT_EQ(AppOccursOn(prefs, rec.data(), c.date), 0);
        EXPECT_EQ(AppOccursOnByStep(prefs, rec.data(), c.date), 0);
    }
    // The kind is set back first, so that the 0 below can only come from the rule kind 4.
    codec::put<AppRecord::Kind>(rec.data(), cvnappdb::kItemRepeating);
    codec::put<AppRecord::RuleKind>(rec.data(), 4);
    EXPECT_EQ(AppOccursOn(prefs, rec.data(), c.date), 0);
}

TEST(ItemOwnership, OwnersGroupsAndSetBy) {
    AppImage r{};
    codec::put_text<AppRecord::Owner>(r.data(), "ANNA");
    codec::put_text<AppRecord::SetBy>(r.data(), "bert");
    EXPECT_TRUE(AppBelongsToUser(r.data(), "ANNA", "anna", 0));
    // Names compare without case, but a different second name fails, even with the last argument
    // at 1.
    EXPECT_FALSE(AppBelongsToUser(r.data(), "ANNA", "BERT", 1));
    EXPECT_TRUE(AppIsSetByOther(r.data(), "ANNA"));
    EXPECT_FALSE(AppIsSetByOther(r.data(), "BERT"));
    codec::put_text<AppRecord::SetBy>(r.data(), "");
    // An empty set-by name does not count as another user.
    EXPECT_FALSE(AppIsSetByOther(r.data(), "ANNA"));

    codec::put_text<AppRecord::Owner>(r.data(), "$$GROUP");
    // An item of the group owner belongs to the user only with the last argument at 1, and only if
    // the two names agree.
    EXPECT_TRUE(AppBelongsToUser(r.data(), "carl", "CARL", 1));
    EXPECT_FALSE(AppBelongsToUser(r.data(), "CARL", "CARL", 0));
    EXPECT_FALSE(AppBelongsToUser(r.data(), "ANNA", "CARL", 1));
}
