// Docking and undocking: the answers by state, settings and the result of
// the merge or copy, the paths in force afterwards, and the answer record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "timemgr/automation/logic/docking.h"

namespace timemgr::automation {
namespace {

// Starts on the local side with Docking on and both merge settings 0. The legend, anniversary and
// toolbar paths in force stay empty, so a test can see DockRun fill them.
std::unique_ptr<PrefRecord> Paths() {
    auto p = std::make_unique<PrefRecord>();
    std::memset(p.get(), 0, sizeof *p);
    std::strcpy(p->DefaultDiary, "C:\\LOCAL\\WORK");
    std::strcpy(p->LocalDiary, "C:\\LOCAL\\WORK");
    std::strcpy(p->NetworkDiary, "N:\\SHARED\\WORK");
    std::strcpy(p->LocalLegend, "C:\\LOCAL\\LEGEND");
    std::strcpy(p->NetworkLegend, "N:\\SHARED\\LEGEND");
    std::strcpy(p->LocalAnniversary, "C:\\LOCAL\\CORVANE.ANN");
    std::strcpy(p->NetworkAnniversary, "N:\\SHARED\\CORVANE.ANN");
    std::strcpy(p->LocalToolbar, "C:\\LOCAL\\ZTIME.TBR");
    std::strcpy(p->NetworkToolbar, "N:\\SHARED\\ZTIME.TBR");
    p->Docking = 1;
    return p;
}

TEST(Docking, AnswersByStateSettingsAndWork) {
    constexpr int kUndocked = -1, kDocked = 1;
    // The rows show status 0 for done, 1 for failed or switched off and 3 for already in that
    // state. A DockMergeNetwork of 1 asks for a merge and 2 for a copy. The last field is the
    // diary in force afterwards, which is unchanged unless the switch succeeded.
    struct Case {
        const char* what;
        DockDirection dir;
        int state;
        int16_t docking, mergeLocal, mergeNetwork;
        bool workSucceeds;
        DockWork asked;  // kNone: not asked
        uint16_t status, text;
        const char* diary;
    } cases[] = {
        {"dock while docked", DockDirection::kDock, kDocked, 1, 0, 0, true, DockWork::kNone, 3, 2381, "C:\\LOCAL\\WORK"},
        {"undock while undocked", DockDirection::kUndock, kUndocked, 1, 0, 0, true, DockWork::kNone, 3, 2382,
         "N:\\SHARED\\WORK"},
        {"dock without merge", DockDirection::kDock, kUndocked, 1, 0, 0, true, DockWork::kNone, 0, 0, "N:\\SHARED\\WORK"},
        {"dock with merge", DockDirection::kDock, kUndocked, 1, 1, 0, true, DockWork::kMergeLocalIntoNetwork, 0, 0,
         "N:\\SHARED\\WORK"},
        {"dock, merge fails", DockDirection::kDock, kUndocked, 1, 1, 0, false, DockWork::kMergeLocalIntoNetwork, 1,
         2383, "C:\\LOCAL\\WORK"},
        {"dock, docking off", DockDirection::kDock, kUndocked, 0, 0, 0, true, DockWork::kNone, 1, 2383,
         "C:\\LOCAL\\WORK"},
        {"undock, copy", DockDirection::kUndock, kDocked, 1, 0, 2, true, DockWork::kCopyNetworkToLocal, 0, 0,
         "C:\\LOCAL\\WORK"},
        {"undock, merge fails", DockDirection::kUndock, kDocked, 1, 0, 1, false, DockWork::kMergeNetworkIntoLocal, 1,
         2384, "N:\\SHARED\\WORK"},
        {"undock, docking off", DockDirection::kUndock, kDocked, 0, 0, 1, true, DockWork::kNone, 1, 2384,
         "N:\\SHARED\\WORK"},
    };
    for (const Case& c : cases) {
        // DockRun writes into the settings, so each case needs a fresh record.
        auto p = Paths();
        // Undocking has to start from the network diary; otherwise a successful switch to the
        // local one would look the same as no switch. Docking cases keep the local diary from
        // Paths, which is why "dock while docked" expects it unchanged.
        if (c.dir == DockDirection::kUndock) std::strcpy(p->DefaultDiary, "N:\\SHARED\\WORK");
        p->Docking = c.docking;
        p->DockMergeLocal = c.mergeLocal;
        p->DockMergeNetwork = c.mergeNetwork;
        // Stays kNone when DockRun never calls the work function, which is what the cases without
        // a merge or copy expect.
        DockWork asked = DockWork::kNone;
        const DockOutcome o = DockRun(c.dir, c.state, *p, [&](DockWork w) {
            asked = w;
            return c.workSucceeds;
        });
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.text, c.text) << c.what;
        EXPECT_STREQ(p->DefaultDiary, c.diary) << c.what;
        // The other three paths must move to the same side as the diary. Where nothing was
        // switched, the diary check above already covers the outcome.
        if (o.switched) {
            const bool dock = c.dir == DockDirection::kDock;
            EXPECT_STREQ(p->DefaultLegend, dock ? p->NetworkLegend : p->LocalLegend) << c.what;
            EXPECT_STREQ(p->AnniversaryPath, dock ? p->NetworkAnniversary : p->LocalAnniversary) << c.what;
            EXPECT_STREQ(p->ToolbarName, dock ? p->NetworkToolbar : p->LocalToolbar) << c.what;
        }
    }
    // The same diary on both sides needs no merge.
    auto p = Paths();
    // Differs from LocalDiary only in case, so the paths must be compared without regard to it.
    std::strcpy(p->NetworkDiary, "c:\\local\\work");
    p->DockMergeLocal = 1;
    bool asked = false;
    // The comma expression notes the call and then returns false, so an unwanted merge would show
    // twice: in the flag and as a failed status.
    EXPECT_EQ(DockRun(DockDirection::kDock, -1, *p, [&](DockWork) { return asked = true, false; }).status, 0);
    EXPECT_FALSE(asked);
}

TEST(Docking, AnswerRecordHoldsItsWindowsStatusAndText) {
    using A = suitemsg::DockAnswer;
    // Three different window values, so that two swapped fields would be noticed.
    const std::vector<uint8_t> a = BuildDockAnswer(0x1234, 0x5678, 0x9ABC, 1, "Time Manager docking failed");
    ASSERT_EQ(a.size(), A::kSize);
    EXPECT_EQ(codec::get<A::Program>(a.data()), 3u);
    EXPECT_EQ(codec::get<A::AskingWindow>(a.data()), 0x1234u);
    EXPECT_EQ(codec::get<A::Frame>(a.data()), 0x5678u);
    EXPECT_EQ(codec::get<A::StatusWindow>(a.data()), 0x9ABCu);
    EXPECT_EQ(codec::get<A::Result>(a.data()), 1);
    EXPECT_EQ(codec::get_text<A::Text>(a.data()), "Time Manager docking failed");
    // With status 0 the text handed in is dropped and the field stays empty.
    const std::vector<uint8_t> done = BuildDockAnswer(1, 2, 3, 0, "ignored");
    EXPECT_EQ(codec::get_text<A::Text>(done.data()), "");
    // A text of 100 characters is cut to 63 rather than refused.
    const std::vector<uint8_t> cut = BuildDockAnswer(1, 2, 3, 1, std::string(100, 'x'));
    EXPECT_EQ(codec::get_text<A::Text>(cut.data()), std::string(63, 'x'));
}

}  // namespace
}  // namespace timemgr::automation
