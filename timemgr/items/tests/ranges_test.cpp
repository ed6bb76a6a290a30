// The appointments a range delete takes: the user's own dated ones of the
// range, past a group item, never the notes of a day.
#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "timemgr/items/ranges.h"
#include "timemgr/items/tests/calfixture.h"

using namespace timemgr;

TEST(RangeItems, TheUsersOwnAppointmentsOfTheRangePastGroupItemsAndNotes) {
    testcal::Calendar cal("RANGES");
    ASSERT_NE(cal.Handle(), 0u);
    const uint32_t d = static_cast<uint32_t>(DATETOJULIAN(2, 6, 1997));
    auto app = [&](const char* owner, uint32_t day, int16_t start) {
        return AppNewRecord(day, start, static_cast<int16_t>(start < 0 ? -1 : start + 60), cvnappdb::kFlagConfirmed,
                            owner, owner);
    };
    cal.Plain(app("ANNA", d - 1, 540), "before");
    const uint32_t first = cal.Plain(app("ANNA", d, 0), "midnight");
    cal.Plain(app("ANNA", d, -1), "notes of the day");
    cal.Group(app("ANNA", d, 540), {"ANNA", "BERT"}, "group");
    const uint32_t after_group = cal.Plain(app("ANNA", d, 600), "after the group item");
    cal.Plain(app("BERT", d + 1, 540), "Bert's");
    const uint32_t last = cal.Plain(app("ANNA", d + 2, 540), "last day");
    cal.Plain(app("ANNA", d + 3, 540), "after");
    cal.Repeating(app("ANNA", d, 700), 0, {0}, "daily");

    const std::vector<RangeItem> got = AppRangeItems(cal.Handle(), "ANNA", static_cast<int32_t>(d), static_cast<int32_t>(d + 2));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].recordNumber, first);
    EXPECT_EQ(got[1].recordNumber, after_group);
    EXPECT_EQ(got[2].recordNumber, last);
    EXPECT_EQ(got[2].date, d + 2);
    // A range of one day is that day; an upside-down range is nothing.
    EXPECT_EQ(AppRangeItems(cal.Handle(), "ANNA", static_cast<int32_t>(d), static_cast<int32_t>(d)).size(), 2u);
    EXPECT_TRUE(AppRangeItems(cal.Handle(), "ANNA", static_cast<int32_t>(d + 1), static_cast<int32_t>(d)).empty());
}

TEST(RangeItems, ACopyTakesGroupItemsWhenShownAndRepeatingOnesFromDayZero) {
    testcal::Calendar cal("COPYRANGE");
    ASSERT_NE(cal.Handle(), 0u);
    const uint32_t d = static_cast<uint32_t>(DATETOJULIAN(2, 6, 1997));
    auto app = [&](uint32_t day, int16_t start) {
        return AppNewRecord(day, start, static_cast<int16_t>(start < 0 ? -1 : start + 60), cvnappdb::kFlagConfirmed,
                            "ANNA", "ANNA");
    };
    const uint32_t own = cal.Plain(app(d, 480), "own");
    cal.Plain(app(d, -1), "notes of the day");
    const uint32_t group = cal.Group(app(d, 540), {"ANNA", "BERT"}, "group");
    const uint32_t after = cal.Plain(app(d, 600), "after the group item");
    // Its first day lies after the ranges' end: it must not end a walk from day 0.
    const uint32_t repeating = cal.Repeating(app(d + 30, 700), 0, {0}, "daily");
    const int32_t from = static_cast<int32_t>(d), to = static_cast<int32_t>(d);
    struct Case {
        int32_t from;
        bool group;
        std::vector<uint32_t> want;
    } cases[] = {
        {from, true, {own, group, after}},
        {from, false, {own, after}},
        {0, false, {repeating, own, after}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (const RangeItem& i : AppCopyRangeItems(cal.Handle(), "ANNA", c.from, to, c.group)) got.push_back(i.recordNumber);
        EXPECT_EQ(got, c.want) << c.from << " " << c.group;
    }
    // A delete from day 0 passes the repeating item and still finds the day's own ones.
    EXPECT_EQ(AppRangeItems(cal.Handle(), "ANNA", 0, to).size(), 2u);
}
