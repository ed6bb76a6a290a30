// The editors' rules: lengths in minutes and hours, the three time fields
// kept in step, the alarm at midnight, priorities, the checks of a repeat
// rule, planner bits, holiday lines and the appended contact details.
#include <gtest/gtest.h>

#include <string>

#include "timemgr/items/logic/editrules.h"
#include "timemgr/items/logic/priority.h"

using namespace timemgr;

TEST(EditRules, LengthsReadAndShowInBothUnits) {
    EXPECT_EQ(LengthText(90, kLengthHours), "1.50");
    EXPECT_EQ(LengthText(15, kLengthHours), "0.25");
    EXPECT_EQ(LengthText(90, kLengthMinutes), "90");
    struct Row {
        const char* text;
        int unit;
        int minutes;
    };
    const Row rows[] = {
        {"1,5", kLengthHours, 90}, {"1.5", kLengthHours, 90}, {"0,33", kLengthHours, 19}, {"2", kLengthHours, 120},
        {"x", kLengthHours, 0},    {"-1", kLengthHours, 0},   {"90", kLengthMinutes, 90}, {"45 min", kLengthMinutes, 45},
        {"", kLengthMinutes, 0},   {"99999999", kLengthMinutes, 0xFFFF},
    };
    for (const Row& r : rows) EXPECT_EQ(LengthFromText(r.text, r.unit), r.minutes) << r.text;
    // Every choice survives a round through the hours text.
    for (int m : kLengthChoices) EXPECT_EQ(LengthFromText(LengthText(m, kLengthHours), kLengthHours), m) << m;
}

// The values of ItemTimes stand in the order start, length, end. Each function takes the field
// just changed as given and works out one other, so the stale value in the input, such as the end
// of 600 in the first case, must be replaced.
TEST(EditRules, StartLengthAndEndFollowEachOther) {
    // Length 90 from 09:00 gives 10:30; To 09:45 gives 45.
    ItemTimes t = TimesAfterLength({540, 90, 600});
    EXPECT_EQ(t.end, 630);
    t = TimesAfterEnd({540, 90, 585});
    EXPECT_EQ(t.length, 45);
    // A new start with a length moves the end; without one the length follows.
    t = TimesAfterStart({600, 30, 570});
    EXPECT_EQ(t.end, 630);
    t = TimesAfterStart({600, 0, 660});
    EXPECT_EQ(t.length, 60);
    // No start: nothing moves.
    t = TimesAfterLength({-1, 60, -1});
    EXPECT_EQ(t.end, -1);
    // The end stays inside the day.
    EXPECT_EQ(TimesAfterLength({23 * 60, 120, 0}).end, kLastMinute);

    // Past midnight the end field cuts the item short: the editor refuses it.
    struct { ItemTimes t; bool passes; } cases[] = {
        {{23 * 60 + 30, 90, kLastMinute}, true},   // 90 minutes at 11:30pm, never 29
        {{23 * 60, 120, kLastMinute}, true},
        {{23 * 60 + 30, 30, kLastMinute}, false},  // ends at midnight
        {{23 * 60, 59, kLastMinute}, false},
        {{0, 1440, kLastMinute}, false},
        {{1, 1440, kLastMinute}, true},
        {{-1, 600, -1}, false},                    // no time of day
        {{540, 60, 600}, false},
    };
    // PassesMidnight has to go by start plus length, because the end is already held at
    // kLastMinute: rows that pass and rows that do not share that same end. 1 + 1440 = 1441 passes
    // midnight, while 0 + 1440 does not.
    for (const auto& c : cases) EXPECT_EQ(PassesMidnight(c.t), c.passes) << c.t.start << " " << c.t.length;
    EXPECT_FALSE(AlarmAllowed(0));
    EXPECT_TRUE(AlarmAllowed(1));
    // A lead time needs the alarm to be switched on as well as a start that allows one.
    EXPECT_FALSE(LeadAllowed(1, false));
    EXPECT_TRUE(LeadAllowed(1, true));
}

// Stored priorities run from 0 to 3 and shown ones from 1 to 4. A shown value is brought into its
// range before one is taken off, so 0 is stored as 0 and 9 as 3.
TEST(EditRules, PrioritiesShowOneToFourOrLetters) {
    EXPECT_EQ(PriorityShown(3), 4);
    EXPECT_EQ(PriorityText(4, true), "D");
    EXPECT_EQ(PriorityText(1, false), "1");
    EXPECT_EQ(PriorityStored(4), 3);
    EXPECT_EQ(PriorityStored(0), 0);
    EXPECT_EQ(PriorityStored(9), 3);
}

// Only the fields that the rule's kind uses are checked. A monthly day of 40 passes when the rule
// goes by the nth weekday, and a day of 0 passes for kind 0. 29 February is accepted though not
// every year has it, and a count of 0 matters only with endKind 0.
TEST(EditRules, RepeatRulesThatCannotHappenAreRefused) {
    struct Row {
        RepeatRuleFields r;
        RepeatFault fault;
    };
    RepeatRuleFields monthly;
    monthly.kind = 2;
    RepeatRuleFields yearly;
    yearly.kind = 3;
    // Takes the rule by value, so each row changes a copy and the two base rules stay as they were
    // for the next row.
    auto with = [](RepeatRuleFields r, auto change) {
        change(r);
        return r;
    };
    const Row rows[] = {
        {with(monthly, [](auto& r) { r.monthlyDay = 31; }), RepeatFault::kNone},
        {with(monthly, [](auto& r) { r.monthlyDay = 0; }), RepeatFault::kMonthlyDay},
        {with(monthly, [](auto& r) { r.monthlyDay = 32; }), RepeatFault::kMonthlyDay},
        {with(monthly, [](auto& r) { r.monthlyDay = 40, r.monthlyByNth = 1; }), RepeatFault::kNone},
        {with(yearly, [](auto& r) { r.yearlyDay = 30, r.yearlyMonth = 3; }), RepeatFault::kYearlyDay},
        {with(yearly, [](auto& r) { r.yearlyDay = 29, r.yearlyMonth = 3; }), RepeatFault::kNone},
        {with(yearly, [](auto& r) { r.yearlyDay = 31, r.yearlyMonth = 5; }), RepeatFault::kYearlyDay},
        {with(yearly, [](auto& r) { r.yearlyDay = 31, r.yearlyMonth = 1; }), RepeatFault::kNone},
        {with(monthly, [](auto& r) { r.monthlyDay = 0, r.kind = 0; }), RepeatFault::kNone},
        {with(monthly, [](auto& r) { r.endKind = 0, r.count = 0; }), RepeatFault::kCount},
        {with(monthly, [](auto& r) { r.endKind = 1, r.count = 0; }), RepeatFault::kNone},
    };
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(CheckRepeatRule(rows[i].r), rows[i].fault) << i;
}

TEST(EditRules, PlannerBitsAndHolidayLines) {
    EXPECT_TRUE(ShowsInDaily(0x01));
    EXPECT_TRUE(ShowsInDaily(0x08));
    EXPECT_FALSE(ShowsInDaily(0x06));
    // The daily planner is written as 0x08 alone, though 0x01 is also read as daily; with the
    // third switch's 0x04 that makes 0x0C.
    EXPECT_EQ(PlannerBits(true, false, true), 0x0C);
    EXPECT_EQ(HolidayListDays(2), 29);
    EXPECT_EQ(HolidayListDays(4), 30);
    EXPECT_EQ(HolidayListLine(25, "Christmas Day"), "25\tChristmas Day");
    // A day without a holiday gets no tab after its number.
    EXPECT_EQ(HolidayListLine(3, ""), "3");
}

// Text already there is closed with a line break before the details, while an empty text gets none
// in front. City and postcode share a line.
TEST(EditRules, ContactDetailsAppendTheAskedFieldsAndStayInTheBlock) {
    ContactDetails d;
    d.company = "Acme";
    d.name = "Ann Lee";
    d.address1 = "1 High St";
    d.city = "Leeds";
    d.postcode = "LS1";
    d.phone = "0113";
    ContactLinkSwitches all{true, true, true, true, true};
    std::string text = "Meeting";
    AppendContactDetails(&text, d, all);
    EXPECT_EQ(text, "Meeting\r\nAcme\r\nAnn Lee\r\n1 High St\r\nLeeds LS1\r\n0113\r\n");
    std::string only;
    AppendContactDetails(&only, d, ContactLinkSwitches{false, true, false, false, false});
    EXPECT_EQ(only, "Ann Lee\r\n");
    // A text near the block's end takes only what fits.
    std::string full(29990, 'x');
    AppendContactDetails(&full, d, all);
    EXPECT_LE(full.size(), kItemTextBlock - 1);
    // Lines go in whole or not at all. The break and the company take 8 characters, which makes
    // 29998; the name needs 9 more with its break and is left out.
    EXPECT_EQ(full.substr(29990), "\r\nAcme\r\n");
}

// The step is added first and the result then brought into the range: 0 + 1 gives 1, and 9 - 1 = 8
// gives 4. Limiting the value first would give 2 and 3 instead.
TEST(Priority, StepsStayInTheRangeAndTheTextFollowsTheFormat) {
    struct {
        int value, by, expected;
    } steps[] = {{1, -1, 1}, {4, 1, 4}, {2, 1, 3}, {3, -1, 2}, {0, 1, 1}, {9, -1, 4}, {-3, -1, 1}};
    for (auto s : steps) EXPECT_EQ(PriorityStep(s.value, s.by, 1, 4), s.expected) << s.value << " " << s.by;
    EXPECT_EQ(PriorityLabel(4, true), "D");
    EXPECT_EQ(PriorityLabel(1, true), "A");
    EXPECT_EQ(PriorityLabel(3, false), "3");
    EXPECT_EQ(PriorityLabel(0, true), "0");  // never a control character
}
