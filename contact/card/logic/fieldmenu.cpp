/*
 * Turns a field's stored pop-up menu into a list of texts and back, and makes and reads the
 * lettered rows of level 0. Parsing and building take the slot width from one function, so slot s
 * begins at s x w in both directions. The other levels have no fixed positions, so an entry's
 * place there is just its order.
 */
#include "contact/card/logic/fieldmenu.h"

#include <algorithm>

#include "contact/card/logic/fieldmap.h"

namespace contact {

int MenuSlotWidth(int field) {
    if (field < 0 || field >= kFieldCount) return 0;
    int w = kFieldMap[field].level0Length;
    return w <= 0 ? 0 : std::min(w, kMenuSlotMax);
}

int MenuEntryMax(int field, int level) { return level ? kMenuEntryMax : MenuSlotWidth(field); }

std::vector<std::string> ParseFieldMenu(const uint8_t* data, size_t length, int level, int field) {
    std::vector<std::string> out;
    std::string_view all(reinterpret_cast<const char*>(data), data ? length : 0);
    if (level == 0) {
        const size_t w = static_cast<size_t>(MenuSlotWidth(field));
        for (int s = 0; s < kMenuSlots; ++s) {
            // With w 10, slot 2 is bytes 20 to 29. A short item gives a cut slot and then empty
            // ones, and w 0 gives sixteen empty texts.
            std::string_view slot = w && s * w < all.size() ? all.substr(s * w, w) : std::string_view();
            out.emplace_back(slot.substr(0, slot.find('\0')));
        }
        return out;
    }
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\0', at);
        if (end == std::string_view::npos) end = all.size();
        // Only the kept text is cut; the scan goes on from the uncut end, so the tail never
        // becomes an entry.
        std::string_view entry = all.substr(at, end - at).substr(0, kMenuEntryMax);
        if (!entry.empty()) out.emplace_back(entry);
        at = end + 1;
    }
    return out;
}

std::vector<uint8_t> BuildFieldMenu(const std::vector<std::string>& entries, int level, int field) {
    std::vector<uint8_t> out;
    if (level == 0) {
        const size_t w = static_cast<size_t>(MenuSlotWidth(field));
        // The zero fill supplies the NUL of entries shorter than their slot.
        out.assign(w * kMenuSlots, 0);
        for (size_t s = 0; s < entries.size() && s < static_cast<size_t>(kMenuSlots); ++s) {
            std::string_view e = std::string_view(entries[s]).substr(0, w);
            std::copy(e.begin(), e.end(), out.begin() + static_cast<ptrdiff_t>(s * w));
        }
        return out;
    }
    for (const std::string& entry : entries) {
        std::string_view e = std::string_view(entry).substr(0, kMenuEntryMax);
        if (e.empty()) continue;
        out.insert(out.end(), e.begin(), e.end());
        out.push_back(0);
    }
    return out;
}

std::string MenuRowText(int slot, std::string_view entry, int width) {
    std::string row;
    row.push_back(static_cast<char>('A' + (slot < 0 ? 0 : slot % kMenuSlots)));
    row += ":\t";
    row += entry.substr(0, static_cast<size_t>(width < 0 ? 0 : width));
    return row;
}

std::string MenuRowEntry(std::string_view row) { return std::string(row.size() > 3 ? row.substr(3) : ""); }

}  // namespace contact
