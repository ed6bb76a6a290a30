// The macro manager's conversations (see recorder.h).
#include "contact/automation/logic/recorder.h"

#include <algorithm>
#include <iterator>

#include "common/talk.h"
#include "contact/card/resource.h"

namespace contact::automation {

namespace {

// Tracks by conversation number who announced a macro play or recording and who takes its events,
// and maps card commands to the events they report. Poked and Advised fill the state, "stop" and
// Unadvised take it back, and ConversationEnded removes what is left of a conversation and tells
// which parts it had. EventOfCommand is a separate lookup without state.
constexpr char kEventItem[] = "function";

struct CommandEventEntry {
    uint16_t command;
    CommandEvent event;
};
constexpr CommandEventEntry kCommandEvents[] = {
    {CMD_CARD_CLOSE, {1001, "*", false}},     {CMD_CARD_CASCADE, {1012, "", false}},
    {CMD_CARD_ARRANGE, {1013, "", false}},    {CMD_NEXT_RECORD, {1111, "*", false}},
    {CMD_PREV_RECORD, {1112, "*", false}},    {CMD_NEXT_CONTACT, {1113, "*", false}},
    {CMD_PREV_CONTACT, {1114, "*", false}},   {CMD_SIDE_NEXT, {1210, "*i", true}},
    {CMD_SIDE1, {1210, "*i", true}},          {CMD_SIDE2, {1210, "*i", true}},
    {CMD_SIDE3, {1210, "*i", true}},          {CMD_SIDE4, {1210, "*i", true}},
};

}  // namespace

std::optional<CommandEvent> EventOfCommand(uint16_t command) {
    auto it = std::find_if(std::begin(kCommandEvents), std::end(kCommandEvents),
                           [command](const CommandEventEntry& e) { return e.command == command; });
    if (it == std::end(kCommandEvents)) return std::nullopt;
    return it->event;
}

void MacroPeers::Poked(CommandPoke poke, uint32_t conv) {
    // A later "play" or "record" replaces the announcer, and "stop" clears it whichever
    // conversation sends it.
    if (poke == CommandPoke::kPlay || poke == CommandPoke::kRecord) announcer_ = conv;
    else if (poke == CommandPoke::kStop) announcer_ = 0;
}

void MacroPeers::Advised(std::string_view item, uint32_t conv) {
    // The set holds a conversation once, so a single Unadvised undoes repeated advises.
    if (conv && talk::SameName(item, kEventItem)) recorders_.insert(conv);
}

void MacroPeers::Unadvised(std::string_view item, uint32_t conv) {
    if (talk::SameName(item, kEventItem)) recorders_.erase(conv);
}

MacroPeers::Ended MacroPeers::ConversationEnded(uint32_t conv) {
    Ended e;
    // Without this test, 0 would equal an idle announcer_ and report a macro as ended.
    if (conv == 0) return e;
    if (conv == announcer_) {
        announcer_ = 0;
        e.macro = true;
    }
    // Checked even after a macro match, since one conversation can be both announcer and recorder.
    e.recorder = recorders_.erase(conv) != 0;
    return e;
}

}  // namespace contact::automation
