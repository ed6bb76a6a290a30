// The Preferences rules: the docking page's buttons, the actions shown and
// stored, the name check and what OK has the frame do.
#include <gtest/gtest.h>

#include "contact/card/logic/preferences_logic.h"

namespace contact {
namespace {

// The undock merge box and criteria follow the undock copy choice, and the undock merge definition
// needs the merge ticked as well. On the docking side the criteria belong to copying selected
// records, while the merge definition is enabled by either dock choice.
TEST(PreferencesLogic, DockingPageEnablesButtonsByItsChoices) {
    struct Case {
        DockPageChoices in;
        // undock merge, undock criteria, undock merge def, dock criteria, dock merge def
        bool merge, uCriteria, uMergeDef, dCriteria, dMergeDef;
    };
    const Case cases[] = {
        {{false, false, false, false}, false, false, false, false, false},
        {{false, true, false, false}, false, false, false, false, false},  // merge ticked, nothing copied
        {{true, false, false, false}, true, true, false, false, false},
        {{true, true, false, false}, true, true, true, false, false},
        {{false, false, true, false}, false, false, false, true, true},
        {{false, false, false, true}, false, false, false, false, true},
        {{true, true, true, false}, true, true, true, true, true},
        {{true, false, false, true}, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        const DockPageEnabled e = DockPageRules(c.in);
        SCOPED_TRACE(testing::Message() << c.in.undockSelected << c.in.undockMerge << c.in.dockSelected
                                        << c.in.dockChanged);
        EXPECT_EQ(e.undockMerge, c.merge);
        EXPECT_EQ(e.undockCriteria, c.uCriteria);
        EXPECT_EQ(e.undockMergeDef, c.uMergeDef);
        EXPECT_EQ(e.dockCriteria, c.dCriteria);
        EXPECT_EQ(e.dockMergeDef, c.dMergeDef);
    }
}

TEST(PreferencesLogic, ActionsShownAndStored) {
    // The profile's whole copy (1) and unknown values show and store as nothing.
    struct Undock {
        int16_t profile;
        bool shown;
        int16_t stored;
    };
    for (const Undock& c : {Undock{0, false, 0}, Undock{1, false, 0}, Undock{2, true, 2}, Undock{7, false, 0}}) {
        EXPECT_EQ(UndockShowsSelected(c.profile), c.shown) << c.profile;
        // The stored value is worked out from what the page shows, not from the profile. A profile
        // value of 1 or 7 therefore shows as nothing and is written back as 0, even if the user
        // touches no button.
        EXPECT_EQ(UndockActionStored(UndockShowsSelected(c.profile)), c.stored) << c.profile;
    }
    struct Dock {
        int16_t profile;
        DockChoice shown;
        int16_t stored;
    };
    // Docking accepts both 1 and 2, unlike undocking, where 1 is dropped. Other values, such as
    // -1, become 0.
    for (const Dock& c : {Dock{0, DockChoice::kNothing, 0}, Dock{1, DockChoice::kSelected, 1},
                          Dock{2, DockChoice::kChanged, 2}, Dock{-1, DockChoice::kNothing, 0}}) {
        EXPECT_EQ(DockShown(c.profile), c.shown) << c.profile;
        EXPECT_EQ(DockActionStored(DockShown(c.profile)), c.stored) << c.profile;
    }
}

TEST(PreferencesLogic, SharedAndLocalNamesCompareAsFiles) {
    // Resolved as in C:\\WORK.
    auto fullPath = [](std::string_view name) {
        std::string n(name);
        // Puts the folder before a name without a drive and returns others unchanged. The slashes
        // and the ".." in the second case are therefore left for SameDockNames to work out.
        return n.size() >= 2 && n[1] == ':' ? n : "C:\\WORK\\" + n;
    };
    struct Case {
        const char* shared;
        const char* local;
        bool same;
    };
    // Names match when they lead to the same file, whatever their case or form: "cards.cvn"
    // becomes C:\WORK\cards.cvn and equals c:\work\CARDS.CVN. An empty name matches nothing, not
    // even another empty one, so two unset databases raise no clash.
    const Case cases[] = {
        {"c:\\data\\cards.cvn", "C:\\DATA\\Cards.CVN", true},
        {"c:\\data\\cards.cvn", "c:/data/old/../cards.cvn", true},
        {"cards.cvn", "c:\\work\\CARDS.CVN", true},
        {"c:\\data\\cards.cvn", "c:\\data\\cards2.cvn", false},
        {"", "", false},
        {"c:\\a.cvn", "", false},
        {"", "c:\\a.cvn", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameDockNames(c.shared, c.local, fullPath), c.same) << c.shared << "|" << c.local;
}

// The last of the four switches is the status panel's. A refresh is due only when it goes from 0
// to a visible form; a change from expanded, 2, to concise, 1, needs just the new layout. A
// difference in any switch asks for a relayout, and equal sets ask for nothing.
TEST(PreferencesLogic, OkRefreshesAPanelSwitchedOnAndRelaysOnAnyChange) {
    struct Case {
        FrameViewSwitches before, after;
        bool refresh, relayout;
    };
    const FrameViewSwitches all{1, 1, 1, 2};
    const Case cases[] = {
        {all, all, false, false},
        {all, {0, 1, 1, 2}, false, true},
        {all, {1, 0, 1, 2}, false, true},
        {all, {1, 1, 0, 2}, false, true},
        {all, {1, 1, 1, 1}, false, true},  // expanded to concise
        {all, {0, 0, 0, 0}, false, true},
        {{1, 1, 1, 0}, {1, 1, 1, 1}, true, true},
        {{1, 1, 1, 0}, {1, 1, 1, 0}, false, false},
    };
    for (const Case& c : cases) {
        const PreferencesEffects e = PreferencesAfterOk(c.before, c.after);
        // The address difference gives the row's index for the failure message. It works because
        // the loop takes c by reference; a copy would lie outside the array.
        EXPECT_EQ(e.refreshPanel, c.refresh) << &c - cases;
        EXPECT_EQ(e.relayout, c.relayout) << &c - cases;
    }
}

}  // namespace
}  // namespace contact
