// Rules of the database configuration pages that need no window: which
// controls of a field's attribute dialog are enabled for the database level
// and the field map's flags, the attribute word its OK stores, the fields the
// pages list, and the History page's mask.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/cvndb.h"

namespace contact {

// Field map flag bits that the configuration pages read.
constexpr std::uint8_t kMapDate = 0x01;
constexpr std::uint8_t kMapLevel0Options = 0x02;  // search columns, index options at level 0
constexpr std::uint8_t kMapLevel0Index = 0x04;    // index switchable at level 0
constexpr std::uint8_t kMapAlwaysIndexed = 0x08;

struct FieldAttrContext {
    int level = 0;  // database level: 0, 1 or 2
    std::uint8_t mapFlags = 0;
    bool dateField() const { return (mapFlags & kMapDate) != 0; }
};

// The dialog's check boxes and capitalisation radio.
struct FieldAttrChecks {
    std::uint16_t capitalisation = 0;  // 0 none, 1 upper, 2 lower, 3 first letter
    bool phone = false, numeric = false, nonExact = false;
    bool noMenu = false, automatic = false, allowMenuEdit = true, menuOnly = false;
    bool append = false, showButton = false;
    bool critical = false, protectedField = false, hidden = false, tabStop = false;
    bool indexed = false;
};

struct FieldAttrEnables {
    bool textOptions = false;  // phone number, index options, "None", "Append"
    bool menuExtras = false;   // "Automatic", "Allow menu editing", "Menu entries only", "Show menu button"
    bool numeric = false;      // "Index numerically"
    bool nonExact = false;     // "Non-exact index"
    bool general = false;      // critical, protected, hidden, tab stop, help line
    bool indexing = false;     // "Enable indexing on this field"
};

FieldAttrChecks FieldAttrChecksFrom(std::uint16_t attributeWord, std::uint16_t capitalisation);
// What is enabled for these checks; call again after every click.
FieldAttrEnables FieldAttrEnablesFor(const FieldAttrContext& ctx, const FieldAttrChecks& checks);

struct FieldAttrResult {
    std::uint16_t attributeWord;
    std::uint16_t capitalisation;
};
// The attribute word and capitalisation OK stores; a date field keeps its
// capitalisation.
FieldAttrResult FieldAttrOnOk(const FieldAttrContext& ctx, const FieldAttrChecks& checks,
                              std::uint16_t oldCapitalisation);

// True when the field's search-window columns may be edited.
bool SearchColumnsEditable(const FieldAttrContext& ctx);

// Field numbers (from 0) listed by the Field options page: 76 fields, or the
// first 38 at level 0, without the surname key 37.
std::vector<int> ConfigListedFields(int level);

// The History page: `recorded[b]` ticked when kind bit b is recorded, and
// the card's History tab shown.
struct HistoryChecks {
    std::array<bool, 10> recorded{};
    bool showTab = true;
};
HistoryChecks HistoryChecksFrom(std::uint16_t mask);
std::uint16_t HistoryMaskFrom(const HistoryChecks& checks);
// Stores the mask's 16 bits; the option bytes that follow it are kept.
void StoreHistoryMask(cvndb::DbConfig& config, const HistoryChecks& checks);

}  // namespace contact
