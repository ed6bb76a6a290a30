// The macro manager's conversations (see recorder.h).
#include "contact/automation/logic/recorder.h"

#include "common/talk.h"

namespace contact::automation {

namespace {

constexpr char kEventItem[] = "function";


}  // namespace

void MacroPeers::Poked(CommandPoke poke, uint32_t conv) {
    if (poke == CommandPoke::kPlay || poke == CommandPoke::kRecord) announcer_ = conv;
    else if (poke == CommandPoke::kStop) announcer_ = 0;
}

void MacroPeers::Advised(std::string_view item, uint32_t conv) {
    if (conv && talk::SameName(item, kEventItem)) recorders_.insert(conv);
}

void MacroPeers::Unadvised(std::string_view item, uint32_t conv) {
    if (talk::SameName(item, kEventItem)) recorders_.erase(conv);
}

MacroPeers::Ended MacroPeers::ConversationEnded(uint32_t conv) {
    Ended e;
    if (conv == 0) return e;
    if (conv == announcer_) {
        announcer_ = 0;
        e.macro = true;
    }
    e.recorder = recorders_.erase(conv) != 0;
    return e;
}

}  // namespace contact::automation
