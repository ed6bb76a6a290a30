// The register of the working cards (see topicwork.h).
#include "contact/automation/logic/topicwork.h"

#include <algorithm>

namespace contact::automation {

// Keeps one map entry per card, so adding a card again replaces its topic and conversation, while
// counts and lists by topic or conversation come from a scan of the whole map.
void WorkingCards::Add(uintptr_t card, Topic topic, uint32_t conversation) {
    cards_[card] = Entry{topic, conversation};
}

bool WorkingCards::Remove(uintptr_t card) { return cards_.erase(card) != 0; }

size_t WorkingCards::CountOf(Topic topic) const {
    return static_cast<size_t>(
        std::count_if(cards_.begin(), cards_.end(), [topic](const auto& c) { return c.second.topic == topic; }));
}

// Returns copies, so a caller can remove cards from the register while it goes through the list.
std::vector<std::pair<uintptr_t, Topic>> WorkingCards::OfConversation(uint32_t conversation) const {
    std::vector<std::pair<uintptr_t, Topic>> out;
    for (const auto& [card, e] : cards_)
        if (e.conversation == conversation) out.emplace_back(card, e.topic);
    return out;
}

}  // namespace contact::automation
