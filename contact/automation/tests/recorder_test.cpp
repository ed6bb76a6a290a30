// The macro manager's conversations: which end a play, a recording or a
// wait for the recorder.
#include <gtest/gtest.h>

#include "contact/automation/logic/recorder.h"

#include <string>

#include "contact/card/resource.h"

using namespace contact::automation;

TEST(Recorder, TheAnnouncingConversationAndTheRecordersEnd) {
    MacroPeers peers;
    peers.Poked(CommandPoke::kRecord, 11);
    peers.Advised("function", 12);
    peers.Advised("other", 13);
    peers.Advised("FUNCTION", 14);
    EXPECT_EQ(11u, peers.announcer());
    EXPECT_EQ(2u, peers.recorders());

    // Another conversation ending changes nothing; the recorder's ends a wait.
    MacroPeers::Ended e = peers.ConversationEnded(13);
    EXPECT_FALSE(e.macro || e.recorder);
    e = peers.ConversationEnded(12);
    EXPECT_FALSE(e.macro);
    EXPECT_TRUE(e.recorder);
    e = peers.ConversationEnded(11);
    EXPECT_TRUE(e.macro);
    EXPECT_FALSE(e.recorder);
    EXPECT_FALSE(peers.ConversationEnded(11).macro);  // once

    // "stop" before the end: nothing more ends; unadvise takes one out.
    peers.Poked(CommandPoke::kPlay, 20);
    peers.Poked(CommandPoke::kActivate, 21);
    EXPECT_EQ(20u, peers.announcer());
    peers.Poked(CommandPoke::kStop, 20);
    EXPECT_FALSE(peers.ConversationEnded(20).macro);
    peers.Unadvised("Function", 14);
    EXPECT_FALSE(peers.ConversationEnded(14).recorder);
    EXPECT_EQ(0u, peers.recorders());
    EXPECT_FALSE(peers.ConversationEnded(0).macro);
}
