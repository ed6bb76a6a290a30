// The register of the hidden working cards: the export count behind the
// busy status, and the cards a conversation takes with it when it ends.
#include <gtest/gtest.h>

#include "contact/automation/logic/topicwork.h"

using namespace contact::automation;

TEST(WorkingCards, CountsByTopicAndFindsTheCardsOfAConversation) {
    WorkingCards w;
    EXPECT_EQ(0u, w.CountOf(Topic::kExport));
    w.Add(0x10, Topic::kExport, 7);
    w.Add(0x20, Topic::kRecSel, 7);
    w.Add(0x30, Topic::kExport, 8);
    EXPECT_EQ(2u, w.CountOf(Topic::kExport));
    EXPECT_EQ(1u, w.CountOf(Topic::kRecSel));

    using Cards = std::vector<std::pair<uintptr_t, Topic>>;
    EXPECT_EQ((Cards{{0x10, Topic::kExport}, {0x20, Topic::kRecSel}}), w.OfConversation(7));
    EXPECT_EQ((Cards{{0x30, Topic::kExport}}), w.OfConversation(8));
    EXPECT_TRUE(w.OfConversation(9).empty());

    // A card goes once; the count follows, a second removal finds nothing.
    EXPECT_TRUE(w.Remove(0x10));
    EXPECT_FALSE(w.Remove(0x10));
    EXPECT_FALSE(w.Has(0x10));
    EXPECT_EQ(1u, w.CountOf(Topic::kExport));
    EXPECT_EQ((Cards{{0x20, Topic::kRecSel}}), w.OfConversation(7));

    // Added again on another conversation, a card belongs to that one only.
    w.Add(0x20, Topic::kRecSel, 9);
    EXPECT_TRUE(w.OfConversation(7).empty());
    EXPECT_EQ((Cards{{0x20, Topic::kRecSel}}), w.OfConversation(9));
}
