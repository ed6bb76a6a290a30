// The Preferences dialog's rules: radio groups, stored numbers and
// intervals, Browse paths, the field tables and the group choice.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "timemgr/settings/prefsdlg_logic.h"

using namespace timemgr;

// Exercises the dialog's rules as plain function calls with literal input, so no window is opened.
// Cases run from small tables, and the two table tests apply member pointers to a zeroed record
// and compare addresses, not values. The tests share no state and can run in any order.
TEST(PrefDialogRules, RadioGroupsMapBothWays) {
    struct Case {
        int (*button)(int);
        int (*value)(int);
        int v, id;
    };
    const Case cases[] = {
        {PrefDefaultViewButton, PrefDefaultViewOfButton, 0, 301}, {PrefDefaultViewButton, PrefDefaultViewOfButton, 5, 300},
        {PrefDefaultViewButton, PrefDefaultViewOfButton, 4, 305}, {PrefDefaultViewButton, PrefDefaultViewOfButton, 6, 306},
        {PrefTabPositionButton, PrefTabPositionOfButton, 0, 381}, {PrefTabPositionButton, PrefTabPositionOfButton, 3, 384},
        {PrefUndockButton, PrefUndockOfButton, 0, 345},           {PrefUndockButton, PrefUndockOfButton, 2, 347},
    };
    // Each row is checked both ways, so value and button id must be inverses. The ids do not
    // follow the values: view 5 is button 300 while view 0 is 301, so one fixed offset could not
    // replace the mapping.
    for (const Case& c : cases) {
        EXPECT_EQ(c.button(c.v), c.id) << c.v;
        EXPECT_EQ(c.value(c.id), c.v) << c.id;
    }
    // Values of no button check the last one; ids of no button give -1.
    EXPECT_EQ(PrefDefaultViewButton(9), 306);
    // A negative value also lands on the last button, not the first.
    EXPECT_EQ(PrefTabPositionButton(-2), 384);
    EXPECT_EQ(PrefUndockButton(7), 347);
    EXPECT_EQ(PrefDefaultViewOfButton(307), -1);
}

TEST(PrefDialogRules, NumbersAndIntervalsAsStored) {
    const struct {
        const char* text;
        int16_t number, interval;
    } cases[] = {
        {"0", 0, 1},         {"1", 1, 1},        {"30", 30, 30},      {"480", 480, 480}, {"481", 481, 480},
        {"1000", 1000, 480}, {"32767", 32767, 480}, {"40000", -25536, 1}, {"", 0, 1},      {"12a", 0, 1},
        {"-5", 0, 1},        {" 45 ", 45, 45},   {"99999999999", 0, 1},
    };
    // The interval is the 16-bit number held to 1..480. "40000" wraps to 40000 - 65536 = -25536
    // and so becomes 1, not 480. Text with a stray letter counts as 0 as a whole: "12a" does not
    // give 12.
    for (const auto& c : cases) {
        EXPECT_EQ(PrefStoredNumber(c.text), c.number) << c.text;
        EXPECT_EQ(PrefStoredInterval(c.text), c.interval) << c.text;
    }
}

TEST(PrefDialogRules, TextsAndBrowsedPathsKeepTheirLimits) {
    EXPECT_EQ(PrefBrowsedPath("C:\\DATA.V2\\OFFICE.APP", false), "C:\\DATA.V2\\OFFICE");
    EXPECT_EQ(PrefBrowsedPath("C:\\DATA\\OFFICE.APP", false), "C:\\DATA\\OFFICE");
    EXPECT_EQ(PrefBrowsedPath("C:\\DATA.V2\\OFFICE", false), "C:\\DATA.V2\\OFFICE");
    EXPECT_EQ(PrefBrowsedPath("C:\\DATA\\CORVANE.ANN", true), "C:\\DATA\\CORVANE.ANN");
    const std::string long_path = "C:\\" + std::string(76, 'A') + ".APP";  // 83 characters
    EXPECT_EQ(PrefBrowsedPath(long_path.c_str(), true), "");
    EXPECT_EQ(PrefBrowsedPath(long_path.c_str(), false).size(), 79u);  // fits once the extension is off

    const std::string typed(90, 'x');
    EXPECT_EQ(PrefStoredText(typed.c_str()).size(), kPrefTextMax);
    // Nine bytes hold eight characters and the terminator, so the final M is cut.
    char field[9];
    PrefPutText(field, sizeof field, "STAFFROOM");
    EXPECT_STREQ(field, "STAFFROO");
}

TEST(PrefDialogRules, FieldTablesNameDistinctFields) {
    PrefRecord rec = {};
    // One set collects addresses from all three tables. A refused insert means two entries name
    // the same field, and the controls behind them would overwrite each other's value.
    std::set<const void*> seen;
    for (int i = 0; i < kPrefTabViews; ++i) {
        EXPECT_TRUE(seen.insert(&(rec.*kPrefTabColourFields[i])).second);
        EXPECT_TRUE(seen.insert(&(rec.*kPrefTabTextFields[i])).second);
    }
    EXPECT_EQ(&(rec.*kPrefTabColourFields[3]), &rec.YearlyTabColour);
    for (int c = 0; c < kPrefDockCategories; ++c) EXPECT_TRUE(seen.insert(PrefDockField(rec, c)).second);
    EXPECT_EQ(PrefDockField(rec, 0), rec.NetworkDiary);
    EXPECT_EQ(PrefDockField(rec, 7), rec.LocalToolbar);
    EXPECT_EQ(PrefDockField(rec, 8), nullptr);
    std::set<int> ids;
    for (const PrefViewPageBoxes& page : kPrefViewPageBoxes)
        for (int b = 0; b < kPrefViewBoxes; ++b) {
            // Id 0 marks an unused slot, whose member pointer must be null. It is skipped before
            // the insert below, because applying a null member pointer is undefined.
            if (!page.ids[b]) {
                EXPECT_EQ(page.fields[b], nullptr);
                continue;
            }
            EXPECT_TRUE(ids.insert(page.ids[b]).second) << page.ids[b];
            EXPECT_TRUE(seen.insert(&(rec.*page.fields[b])).second) << page.ids[b];
        }
    EXPECT_EQ(&(rec.*kPrefViewPageBoxes[kPrefDaily].fields[3]), &rec.DayViewCancelled);
    EXPECT_EQ(kPrefViewPageBoxes[kPrefDaily].ids[3], 225);
}

TEST(PrefDialogRules, GroupChoiceIgnoresCaseAndWantsTheWholeName) {
    const std::vector<std::string> names = {"SALES", "STAFF", "STAFFROO"};
    EXPECT_EQ(PrefFindGroup(names, "staff"), 1);
    EXPECT_EQ(PrefFindGroup(names, "STAFFROO"), 2);
    // "STAF" begins two of the names and still finds none, just as "STAFFROO" above must not stop
    // at "STAFF".
    EXPECT_EQ(PrefFindGroup(names, "STAF"), -1);
    EXPECT_EQ(PrefFindGroup(names, ""), -1);
}
