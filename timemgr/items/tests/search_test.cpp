// The description search: the text rule (a table), then the walk over a
// calendar with the view's switches, the range and the owner.
#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "timemgr/items/search.h"
#include "timemgr/items/tests/calfixture.h"

using namespace timemgr;

// Checks the description search on two levels: a table of text pairs goes straight to
// AppTextHolds, then a calendar built through the fixture is searched with AppSearchDescription.
// The records in that calendar all contain the word budget, so the record found shows which filter
// decided. The steps of the second test depend on their order, since prefs is changed halfway.
TEST(DescriptionSearch, TextRule) {
    struct Case {
        const char* text;
        const char* wanted;
        bool holds;
    };
    const Case cases[] = {
        {"Budget meeting", "budget", true}, {"Budget meeting", "MEETING", true}, {"Budget meeting", "get me", true},
        {"Budget", "Budget meeting", false}, {"", "", true},                     {"anything", "", true},
        {"Budget", "Budgez", false},        {"abab", "bab", true},               {"\xC4pfel", "\xC4P", true},
    };
    for (const Case& c : cases) EXPECT_EQ(AppTextHolds(c.text, c.wanted), c.holds) << c.text << " / " << c.wanted;
}

TEST(DescriptionSearch, FindsTheUsersNextShownAppointmentInTheRange) {
    testcal::Calendar cal("SEARCH");
    ASSERT_NE(cal.Handle(), 0u);
    PrefRecord prefs = testcal::WorkingDayPrefs();
    const uint32_t d = static_cast<uint32_t>(DATETOJULIAN(2, 6, 1997));
    auto app = [&](const char* owner, uint32_t day, uint16_t flags = cvnappdb::kFlagConfirmed, int16_t start = 540) {
        return AppNewRecord(day, start, static_cast<int16_t>(start < 0 ? -1 : start + 60), flags, owner, owner);
    };
    // Four records that must be passed over: a cancelled one, one with start -1, one of another
    // owner and a group one. They lie on d and d + 1, so an answer of d + 2 proves that none of
    // them matched.
    cal.Plain(app("ANNA", d, cvnappdb::kFlagConfirmed | cvnappdb::kFlagCancelled), "Budget, cancelled");
    cal.Plain(app("ANNA", d + 1, cvnappdb::kFlagConfirmed, -1), "Budget in the day's notes");
    cal.Plain(app("BERT", d + 1), "Bert's budget");
    cal.Group(app("ANNA", d + 1), {"ANNA", "BERT"}, "Group budget");
    const uint32_t own = cal.Plain(app("ANNA", d + 2), "Budget");
    const uint32_t later = cal.Plain(app("ANNA", d + 9), "Budget again");

    FoundItem found;
    ASSERT_TRUE(AppSearchDescription(cal.Handle(), prefs, 5, "ANNA", d, 0, "budget", &found));
    EXPECT_EQ(found.date, d + 2);
    EXPECT_EQ(found.recordNumber, own);
    // A last date of 0 sets no end: from d + 3 the search reaches d + 9, while the limit d + 8
    // below finds nothing.
    ASSERT_TRUE(AppSearchDescription(cal.Handle(), prefs, 5, "ANNA", d + 3, 0, "budget", &found));
    EXPECT_EQ(found.recordNumber, later);
    // The range's last date, another user's text and the switches.
    EXPECT_FALSE(AppSearchDescription(cal.Handle(), prefs, 5, "ANNA", d + 3, d + 8, "budget", &found));
    EXPECT_FALSE(AppSearchDescription(cal.Handle(), prefs, 5, "ANNA", d, 0, "Bert's", &found));
    // The same search as the first one now stops at the cancelled record on d.
    prefs.DayViewCancelled = 1;
    ASSERT_TRUE(AppSearchDescription(cal.Handle(), prefs, 5, "ANNA", d, 0, "budget", &found));
    EXPECT_EQ(found.date, d);
    // The weekly view's switches (kind 0) show nothing here.
    EXPECT_FALSE(AppSearchDescription(cal.Handle(), prefs, 0, "ANNA", d, 0, "budget", &found));
}
