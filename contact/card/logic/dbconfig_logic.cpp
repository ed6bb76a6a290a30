#include "contact/card/logic/dbconfig_logic.h"

namespace contact {

namespace {
constexpr int kSurnameKeyField = 37;
constexpr std::uint16_t kHistoryTabHidden = 0x8000;

bool Bit(std::uint16_t word, int bit) { return (word >> bit) & 1; }
std::uint16_t Put(bool on, int bit) { return on ? static_cast<std::uint16_t>(1u << bit) : 0; }
}  // namespace

FieldAttrChecks FieldAttrChecksFrom(std::uint16_t w, std::uint16_t capitalisation) {
    FieldAttrChecks c;
    c.capitalisation = capitalisation;
    c.critical = Bit(w, 1);
    c.protectedField = Bit(w, 2);
    c.hidden = Bit(w, 3);
    c.tabStop = Bit(w, 4);
    c.phone = Bit(w, 5);
    c.append = Bit(w, 6);
    c.showButton = Bit(w, 7);
    c.noMenu = Bit(w, 8);
    c.automatic = Bit(w, 9);
    c.allowMenuEdit = !Bit(w, 10);
    c.menuOnly = Bit(w, 11);
    c.indexed = Bit(w, 12);
    c.numeric = Bit(w, 13);
    c.nonExact = Bit(w, 14);
    return c;
}

FieldAttrEnables FieldAttrEnablesFor(const FieldAttrContext& ctx, const FieldAttrChecks& c) {
    FieldAttrEnables e;
    const bool levelled = ctx.level != 0;
    const bool level0Options = levelled || (ctx.mapFlags & kMapLevel0Options);
    const bool level0Index = levelled || (ctx.mapFlags & kMapLevel0Index);
    e.textOptions = levelled && !ctx.dateField();
    e.menuExtras = e.textOptions && !c.noMenu;
    e.nonExact = e.textOptions && c.indexed;
    e.numeric = e.textOptions && c.indexed && !c.nonExact;
    e.general = levelled;
    e.indexing = level0Options && !(ctx.mapFlags & kMapAlwaysIndexed) && level0Index;
    return e;
}

FieldAttrResult FieldAttrOnOk(const FieldAttrContext& ctx, const FieldAttrChecks& c,
                              std::uint16_t oldCapitalisation) {
    const bool levelled = ctx.level != 0;
    std::uint16_t w = 0;
    std::uint16_t capitalisation = oldCapitalisation;
    if (!ctx.dateField()) {
        capitalisation = c.capitalisation;
        if (levelled)
            w |= Put(c.phone, 5) | Put(c.append, 6) | Put(c.showButton, 7) | Put(c.noMenu, 8) |
                 Put(c.automatic, 9) | Put(!c.allowMenuEdit, 10) | Put(c.menuOnly, 11) |
                 Put(c.numeric, 13) | Put(c.nonExact, 14);
    }
    if (levelled)
        w |= Put(c.critical, 1) | Put(c.protectedField, 2) | Put(c.hidden, 3) | Put(c.tabStop, 4);
    bool indexed;
    if (!levelled && !(ctx.mapFlags & kMapLevel0Options))
        indexed = false;
    else if ((ctx.mapFlags & kMapAlwaysIndexed) || (!levelled && !(ctx.mapFlags & kMapLevel0Index)))
        indexed = true;
    else
        indexed = c.indexed;
    w |= Put(indexed, 12);
    return {w, capitalisation};
}

bool SearchColumnsEditable(const FieldAttrContext& ctx) {
    return ctx.level != 0 || (ctx.mapFlags & kMapLevel0Options);
}

std::vector<int> ConfigListedFields(int level) {
    std::vector<int> fields;
    const int count = level != 0 ? cvndb::kFields : 38;
    for (int f = 0; f < count; ++f)
        if (f != kSurnameKeyField) fields.push_back(f);
    return fields;
}

HistoryChecks HistoryChecksFrom(std::uint16_t mask) {
    HistoryChecks c;
    for (int b = 0; b < 10; ++b) c.recorded[b] = !Bit(mask, b);
    c.showTab = (mask & kHistoryTabHidden) == 0;
    return c;
}

std::uint16_t HistoryMaskFrom(const HistoryChecks& c) {
    std::uint16_t mask = 0;
    for (int b = 0; b < 10; ++b) mask |= Put(!c.recorded[b], b);
    if (!c.showTab) mask |= kHistoryTabHidden;
    return mask;
}

void StoreHistoryMask(cvndb::DbConfig& config, const HistoryChecks& checks) {
    config.history_mask = HistoryMaskFrom(checks);
}

}  // namespace contact
