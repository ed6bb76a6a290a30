// The hidden working cards of the RECSEL and EXPORT topics: which topic
// and which conversation made each, so that a conversation that ends takes
// its cards with it and the busy status counts the export cards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "contact/automation/logic/topics.h"

namespace contact::automation {

class WorkingCards {
public:
    void Add(uintptr_t card, Topic topic, uint32_t conversation);
    // False when the card was not a working card.
    bool Remove(uintptr_t card);
    bool Has(uintptr_t card) const { return cards_.count(card) != 0; }
    size_t CountOf(Topic topic) const;
    // The cards made on a conversation, with their topics.
    std::vector<std::pair<uintptr_t, Topic>> OfConversation(uint32_t conversation) const;

private:
    struct Entry {
        Topic topic;
        uint32_t conversation;
    };
    std::map<uintptr_t, Entry> cards_;
};

}  // namespace contact::automation
