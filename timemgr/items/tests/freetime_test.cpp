// Busy minutes and the free-time search: the slot rules on maps (a table),
// then the busy map of a day in a calendar (filters, group and repeating
// items, the record left out, several users OR-ed) and the day-by-day
// search over it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cvntools.h"
#include "timemgr/items/freetime.h"
#include "timemgr/items/tests/calfixture.h"

using namespace timemgr;

namespace {

using cvnappdb::kFlagCancelled;
using cvnappdb::kFlagComplete;
using cvnappdb::kFlagConfirmed;

BusyMap MapOf(std::vector<std::pair<int, int>> busy) {
    BusyMap map{};
    for (auto [from, to] : busy)
        for (int m = from; m < to; ++m) map[static_cast<size_t>(m)] = 1;
    return map;
}

constexpr WorkingDay kNineToFive{540, 1020, -1, -1, 1, 5};
constexpr WorkingDay kWithSiesta{540, 1020, 720, 780, 1, 5};

}  // namespace

TEST(FreeSlot, RulesOfARunOnADay) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> busy;
        WorkingDay work;
        int first, minutes;
        bool workingHours;
        int want;
    };
    const Case cases[] = {
        {"after the morning's appointment", {{540, 600}}, kNineToFive, 0, 90, true, 600},
        {"find next searches from its first minute", {{540, 600}}, kNineToFive, 630, 30, true, 630},
        {"first 0 outside working hours is midnight", {{540, 600}}, kNineToFive, 0, 90, false, 0},
        {"a gap across the siesta is not taken", {{540, 690}}, kWithSiesta, 0, 60, true, 780},
        {"a gap that fits before the siesta is", {{540, 660}}, kWithSiesta, 0, 60, true, 660},
        {"the minute WorkDayEnd may end a run", {{540, 960}}, kNineToFive, 0, 61, true, 960},
        {"one minute more does not fit", {{540, 960}}, kNineToFive, 0, 62, true, -1},
        {"the day's end ends a run", {{0, 1400}}, kNineToFive, 0, 41, false, -1},
        {"up to the day's end", {{0, 1400}}, kNineToFive, 0, 40, false, 1400},
        {"a full day", {{0, 1440}}, kNineToFive, 0, 1, false, -1},
        {"a busy minute inside a gap", {{600, 601}}, kNineToFive, 0, 61, true, 601},
        {"no minutes wanted", {}, kNineToFive, 0, 0, false, -1},
        {"first minute past the day", {}, kNineToFive, 1440, 10, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppFindFreeSlotInMap(MapOf(c.busy), c.work, c.first, c.minutes, c.workingHours), c.want) << c.what;
}

TEST(FreeSlot, TimeFreeCountsMinutesOutsideTheDayFree) {
    const BusyMap map = MapOf({{540, 600}});
    EXPECT_TRUE(AppIsTimeFree(map, 600, 660));   // starts where the other ends
    EXPECT_TRUE(AppIsTimeFree(map, 480, 540));   // ends where the other starts
    EXPECT_FALSE(AppIsTimeFree(map, 570, 630));
    EXPECT_FALSE(AppIsTimeFree(map, -60, 541));
    EXPECT_TRUE(AppIsTimeFree(map, 1400, 1600));
}

class BusyDay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(cal_.Handle(), 0u);
    }
    static AppImage App(const char* owner, int day, int16_t start, int16_t end, uint16_t flags = kFlagConfirmed) {
        return AppNewRecord(static_cast<uint32_t>(kMonday + day), start, end, flags, owner, owner);
    }
    BusyMap Day(const char* user, int day, uint32_t leave_out = 0, int view_kind = 5) {
        BusyMap map{};
        AppMarkBusyMinutes(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, view_kind), user,
                           static_cast<uint32_t>(kMonday + day), &map, leave_out);
        return map;
    }
    static constexpr int32_t kMonday = 729085;  // 3 March 1997
    testcal::Calendar cal_{"FREETIME"};
    PrefRecord prefs_ = testcal::WorkingDayPrefs();
};

TEST_F(BusyDay, MarksWhatTheFiltersLetThroughPlainGroupAndRepeatingAlike) {
    ASSERT_EQ(kMonday, DATETOJULIAN(3, 3, 1997));
    const uint32_t own = cal_.Plain(App("ANNA", 0, 540, 600), "own");
    cal_.Plain(App("ANNA", 0, 600, 630, kFlagConfirmed | kFlagCancelled), "cancelled");
    cal_.Plain(App("ANNA", 0, 630, 660, kFlagConfirmed | kFlagComplete), "complete");
    cal_.Plain(App("ANNA", 0, 700, 0), "open end");
    cal_.Plain(App("ANNA", 0, -1, -1), "notes of the day");
    cal_.Plain(App("ANNA", 1, 540, 600), "next day");
    cal_.Plain(App("BERT", 0, 800, 860), "Bert's");
    cal_.Group(App("ANNA", 0, 900, 960), {"ANNA", "BERT"}, "group");
    cal_.Repeating(App("ANNA", -7, 1000, 1030), kRuleWeekly, {kWeekMonday}, "Mondays");
    cal_.Repeating(App("BERT", -7, 1100, 1130), kRuleDaily, {0}, "Bert daily");

    const BusyMap anna = Day("ANNA", 0);
    const BusyMap want = MapOf({{540, 600}, {700, 730}, {900, 960}, {1000, 1030}});
    EXPECT_EQ(anna, want);
    // The record being edited is left out.
    EXPECT_EQ(Day("ANNA", 0, own), MapOf({{700, 730}, {900, 960}, {1000, 1030}}));
    // Tuesday: the plain item only, the weekly rule falls on Mondays.
    EXPECT_EQ(Day("ANNA", 1), MapOf({{540, 600}}));

    // Switches: cancelled and complete on, group and repeating off.
    prefs_.DayViewCancelled = prefs_.DayViewComplete = 1;
    prefs_.DayViewGroup = prefs_.DayViewRepeating = 0;
    EXPECT_EQ(Day("ANNA", 0), MapOf({{540, 660}, {700, 730}}));
    // The weekly view (kind 0) has its own switches: all off.
    EXPECT_EQ(Day("ANNA", 0, 0, 0), BusyMap{});

    // Two users OR-ed into one map.
    prefs_.DayViewCancelled = prefs_.DayViewComplete = 0;
    prefs_.DayViewGroup = prefs_.DayViewRepeating = 1;
    BusyMap both{};
    for (const char* u : {"ANNA", "BERT"})
        AppMarkBusyMinutes(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, 5), u, kMonday, &both);
    EXPECT_EQ(both, MapOf({{540, 600}, {700, 730}, {800, 860}, {900, 960}, {1000, 1030}, {1100, 1130}}));
}

TEST_F(BusyDay, SearchGoesDayByDayOverWorkingDaysAndFindsNextOnTheSameDay) {
    // Friday full, the weekend free, Monday busy 09:00-10:00.
    cal_.Plain(App("ANNA", -3, 0, 1440), "Friday");
    cal_.Plain(App("ANNA", 0, 540, 600), "Monday");
    FreeTimeRequest r;
    r.from = static_cast<uint32_t>(kMonday - 3);
    r.to = static_cast<uint32_t>(kMonday + 1);
    r.minutes = 30;
    r.workingWeekOnly = r.workingHoursOnly = 1;
    FreeTimeSearch search(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, 5), {"ANNA"}, r);
    FreeSlot slot;
    ASSERT_TRUE(search.Next(&slot));
    EXPECT_EQ(slot.day, static_cast<uint32_t>(kMonday));
    EXPECT_EQ(slot.minute, 600);
    search.ContinueAt(slot.minute + r.minutes);
    ASSERT_TRUE(search.Next(&slot));
    EXPECT_EQ(slot.minute, 630);
    search.NextDay();
    ASSERT_TRUE(search.Next(&slot));
    EXPECT_EQ(slot.day, static_cast<uint32_t>(kMonday + 1));
    EXPECT_EQ(slot.minute, 540);
    search.NextDay();
    EXPECT_FALSE(search.Next(&slot));

    // Without the working week the Saturday is offered at midnight.
    r.workingWeekOnly = r.workingHoursOnly = 0;
    FreeTimeSearch weekend(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, 5), {"ANNA"}, r);
    ASSERT_TRUE(weekend.Next(&slot));
    EXPECT_EQ(slot.day, static_cast<uint32_t>(kMonday - 2));
    EXPECT_EQ(slot.minute, 0);

    // A search told to stop stops before the day.
    FreeTimeSearch stopped(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, 5), {"ANNA"}, r);
    EXPECT_FALSE(stopped.Next(&slot, [](uint32_t) { return false; }));

    // AppFindFreeTime: the full Friday alone holds nothing; a range ending
    // before it starts holds nothing either.
    r.to = r.from;
    EXPECT_FALSE(AppFindFreeTime(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, 5), "ANNA", r));
    r.to = static_cast<uint32_t>(kMonday);
    EXPECT_TRUE(AppFindFreeTime(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, 5), "ANNA", r));
    r.from = r.to + 1;
    EXPECT_FALSE(AppFindFreeTime(cal_.Handle(), prefs_, AppBusyFilterOf(prefs_, 5), "ANNA", r));
}
