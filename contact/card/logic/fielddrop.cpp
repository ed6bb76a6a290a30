// Drop rules and value transfer of a field drag (see fielddrop.h).
#include "contact/card/logic/fielddrop.h"

#include <cstring>
#include <string>

#include "contact/card/logic/fieldmap.h"

namespace contact {

// The order matters: a drop back onto its own field is silent even when that field is protected,
// but not when the card is read-only or the modify right is missing.
FieldDropVerdict FieldDropCheck(const FieldDropFacts& f) {
    if (!f.targetCard || !f.modifyRight) return FieldDropVerdict::kRefuse;
    if (f.targetReadOnly || !f.targetHasRecord || !f.targetViewMode) return FieldDropVerdict::kRefuse;
    if (!f.targetField) return FieldDropVerdict::kRefuse;
    if (f.sameCard && f.sameField) return FieldDropVerdict::kSilent;
    if (f.sourceDate != f.targetDate) return FieldDropVerdict::kRefuse;
    if (f.targetHidden || f.targetProtected || f.moveFromReadOnly) return FieldDropVerdict::kRefuse;
    return FieldDropVerdict::kGo;
}

bool FieldDropTransfer(const FieldDropImages& from, int s, const FieldDropImages& to, int t, bool move) {
    if (!FieldInRange(s, from.level) || !FieldInRange(t, to.level)) return false;
    if (FieldIsDate(s) != FieldIsDate(t)) return false;
    FieldValues src;
    FieldMapPointers(from.record, from.contact, &src);
    const bool date = FieldIsDate(s);
    const int32_t day = src.Day(s);
    // Day and text are taken out before the pointers are unmapped and the target is written,
    // because both sides may be the same images.
    std::string text = src.Text(s);
    FieldUnmapPointers(from.record, from.contact, &src);
    bool ok;
    if (date) {
        ok = FieldStoreDay(to.record, to.contact, t, day);
    } else {
        const size_t most = static_cast<size_t>(FieldMaxLength(t, to.level));
        if (text.size() > most) text.resize(most);
        ok = FieldStoreValue(to.record, to.contact, t, text.c_str());
    }
    // The source is emptied last and only once the target has its value, so a failed store loses
    // nothing. Moving a field onto itself would empty it; FieldDropCheck answers kSilent for that
    // case.
    if (ok && move) {
        if (date) FieldStoreDay(from.record, from.contact, s, 0);
        else FieldStoreValue(from.record, from.contact, s, "");
    }
    return ok;
}

}  // namespace contact
