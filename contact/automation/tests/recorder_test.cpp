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

TEST(Recorder, CommandsReportTheFunctionThatRepeatsThem) {
    struct Case {
        uint16_t command;
        uint32_t event;
        std::string format;
        bool side;
    } cases[] = {
        {CMD_CARD_CLOSE, 1001, "*", false},  {CMD_CARD_CASCADE, 1012, "", false},
        {CMD_NEXT_RECORD, 1111, "*", false}, {CMD_PREV_CONTACT, 1114, "*", false},
        {CMD_SIDE_NEXT, 1210, "*i", true},   {CMD_SIDE3, 1210, "*i", true},
    };
    for (const auto& c : cases) {
        std::optional<CommandEvent> e = EventOfCommand(c.command);
        ASSERT_TRUE(e) << c.command;
        EXPECT_EQ(c.event, e->event) << c.command;
        EXPECT_EQ(c.format, e->format) << c.command;
        EXPECT_EQ(c.side, e->side) << c.command;
    }
    // Commands that no macro function repeats report nothing.
    for (uint16_t command : {CMD_CARD_CLOSEALL, CMD_TOGGLE_CONTACTS, CMD_ABOUT})
        EXPECT_FALSE(EventOfCommand(command)) << command;
}
