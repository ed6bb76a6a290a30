/*
 * Compares each field's attribute word before and after a change and yields the index work needed.
 * FieldIndexAction decides for one field, and ChangedIndexActions applies it to the whole table.
 */
#include "contact/card/logic/indexchange.h"

namespace contact {

IndexAction FieldIndexAction(std::uint16_t oldAttributes, std::uint16_t newAttributes) {
    const bool wasIndexed = (oldAttributes & kAttrIndexed) != 0;
    const bool isIndexed = (newAttributes & kAttrIndexed) != 0;
    if (isIndexed && !wasIndexed) return IndexAction::Build;
    if (wasIndexed && !isIndexed) return IndexAction::Remove;
    // Both words are indexed here. XOR keeps the differing bits: 0x1000 to 0x3000 leaves 0x2000,
    // the numeric bit, so the index is rebuilt.
    if (wasIndexed && ((oldAttributes ^ newAttributes) & (kAttrNumeric | kAttrNonExact)) != 0)
        return IndexAction::Rebuild;
    return IndexAction::None;
}

IndexActions ChangedIndexActions(const FieldAttributes& oldAttributes,
                                 const FieldAttributes& newAttributes, bool* any) {
    IndexActions actions{};
    bool found = false;
    for (int f = 0; f < kIndexedFields; ++f) {
        actions[f] = FieldIndexAction(oldAttributes[f], newAttributes[f]);
        found = found || actions[f] != IndexAction::None;
    }
    // The caller may pass null when only the actions matter.
    if (any) *any = found;
    return actions;
}

}  // namespace contact
