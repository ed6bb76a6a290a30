// Rules of the frame's menus (menurules.h).
#include "macro/frame/logic/menurules.h"

#include <algorithm>

namespace zmacro {

namespace {

// Maps launch commands to program numbers and keeps the recent-file list, from profile key to menu
// text. Adding puts a name in front, compacting closes gaps, and the item builder reads the slots
// in order. Names match with only a to z folded; other bytes must be equal.
bool SameName(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

uint16_t MacLaunchProgramOf(unsigned id) {
    for (const MacLaunchEntry& e : kMacLaunchTable)
        if (e.command != 0 && e.command == id) return e.program;
    return 0;
}

void MacRecentCompact(MacRecentList& list) {
    std::stable_partition(list.begin(), list.end(), [](const std::string& s) { return !s.empty(); });
}

// Builds a second list, so `name` may view a string of the old one. With A, B, C, D, adding c
// gives c, A, B, D, while adding E drops D.
void MacRecentAdd(MacRecentList& list, std::string_view name) {
    if (name.empty() || name.size() > kMacRecentNameMax) return;
    MacRecentList next;
    next[0] = std::string(name);
    size_t n = 1;
    for (const std::string& old : list)
        if (!old.empty() && !SameName(old, name) && n < next.size()) next[n++] = old;
    list = next;
}

std::vector<MacRecentItem> MacRecentItems(MacRecentList& list) {
    std::vector<MacRecentItem> items;
    for (int slot = 0; slot < kMacRecentSlots; ++slot) {
        std::string& name = list[slot];
        if (name.empty()) continue;
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        // The id follows the slot, the number shown follows the items so far: with slot 1 empty,
        // slot 2 gets the first id + 2 but the text "&2".
        items.push_back({static_cast<unsigned>(CMD_FILE_RECENT_FIRST + slot),
                         "&" + std::to_string(items.size() + 1) + " " + name});
    }
    return items;
}

std::string MacRecentKey(int slot) { return "sLastOpen" + std::to_string(slot + 1); }

}  // namespace zmacro
