// The feed of user actions: the event blocks it builds, the last event it
// keeps and what its listener sees.
#include <gtest/gtest.h>

#include <vector>

#include "timemgr/settings/macroevents.h"

using namespace timemgr;

namespace {

struct Listener : MacroEventListener {
    std::vector<std::vector<uint8_t>> got;
    bool take = true;
    bool EventAnnounced(const std::vector<uint8_t>& block) override {
        got.push_back(block);
        return take;
    }
};

}  // namespace

TEST(MacroEvents, EventsAreBuiltKeptAndHandedOn) {
    MacroEventFeed feed;
    Listener l;
    feed.SetListener(&l);
    ASSERT_EQ(feed.Announce(1210, "", {}), 1);
    ASSERT_EQ(feed.Announce(1050, "ss", {talk::EventValue::Text("C:\\WORK"), talk::EventValue::Text("Sales")}), 1);
    ASSERT_EQ(l.got.size(), 2u);
    auto first = talk::ReadEvent(l.got[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->event, 1210u);
    EXPECT_TRUE(first->args.empty());
    auto second = talk::ReadEvent(feed.last());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->event, 1050u);
    ASSERT_EQ(second->args.size(), 2u);
    EXPECT_EQ(feed.last(), l.got[1]);

    // Values that do not fit the format announce nothing; a listener that
    // refuses makes the announcement fail.
    EXPECT_EQ(feed.Announce(1205, "s", {}), 0);
    EXPECT_EQ(l.got.size(), 2u);
    l.take = false;
    EXPECT_EQ(feed.Announce(1206, "", {}), 0);
    EXPECT_EQ(feed.SetListener(nullptr), &l);
    EXPECT_EQ(feed.Announce(1206, "", {}), 1);
}
