// Rules of the database configuration pages that need no window: which
// controls of a field's attribute dialog are enabled for the database level
// and the field map's flags, the attribute word its OK stores, the fields the
// pages list, and the History page's mask.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contact/card/logic/fieldmap.h"
#include "platform/cvndb.h"

namespace contact {

// Field map flag bits that the configuration pages read (kMapDate too).
constexpr std::uint8_t kMapLevel0Options = kMapIndexShown;   // search columns, index options at level 0
constexpr std::uint8_t kMapLevel0Index = kMapIndexSwitchable; // index switchable at level 0
constexpr std::uint8_t kMapAlwaysIndexed = kMapIndexPermanent;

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

// A field definition's attribute word: the attribute byte is its low byte,
// the menu and index options its high byte.
std::uint16_t FieldAttributeWord(const cvndb::FieldDef& def);
void SetFieldAttributeWord(cvndb::FieldDef& def, std::uint16_t word);
// OK of a field's attribute dialog: the name (at most 20 characters), the
// attribute word and capitalisation of FieldAttrOnOk, the second word
// cleared, and the help line (at most 40) only at levels 1 and 2.
void StoreFieldAttributes(cvndb::FieldDef& def, const FieldAttrContext& ctx, const FieldAttrChecks& checks,
                          const std::string& name, const std::string& help);
// "%d:\t%s": the field counted from 1 and its name.
std::string ConfigFieldLine(const cvndb::DbConfig& config, int field);

// A password slot as the header keeps it: upper case, at most 16
// characters, and its length.
struct PasswordSlot {
    char text[17];
    std::uint16_t length;
};

// What the configuration dialog edits: the header's configuration area,
// its file name, description and both password slots, and the level the
// database had when the dialog opened.
struct DbConfigCopy {
    cvndb::DbConfig config;
    char path[81];
    char description[41];
    PasswordSlot normal;
    PasswordSlot restricted;
    int openingLevel;
};
// The copy taken when the dialog opens; below level 2 field modifications
// start unrecorded, so a database converted here records none at once.
void DbConfigCopyFrom(const cvndb::DbHeader& header, DbConfigCopy& copy);
// What OK writes back: the configuration area, the description and both
// passwords. The header's file name and everything outside stay.
void DbConfigCopyInto(const DbConfigCopy& copy, cvndb::DbHeader& header);
// True when either password differs from the header's.
bool DbConfigPasswordsChanged(const DbConfigCopy& copy, const cvndb::DbHeader& header);

// The General page's level: 2 when converted, else the opening level.
inline int ConfigLevelFrom(bool convert, int openingLevel) { return convert ? 2 : openingLevel; }

// The Notepad page's boxes for one notepad's flags word.
struct NotepadChecks {
    bool date = false, time = false, contactName = false, userName = false;
    bool stampOnOpen = true;  // bit 4 inverted
    bool moveToEnd = true;    // bit 5 inverted
    bool onCardTab = true;    // bit 6 inverted
    bool showTabName = true;  // bit 7 inverted
};
NotepadChecks NotepadChecksFrom(std::uint16_t flags);
// The flags word the page stores; its high byte is cleared.
std::uint16_t NotepadFlagsFrom(const NotepadChecks& checks);

// The Contacts page: the contact search and the selected-records default.
enum class ContactSearch { Prompt, FirstName, LastName };
enum class SelectedContacts { LastSelection, All, Primary };
struct ContactChecks {
    bool noContactName = false;
    ContactSearch search = ContactSearch::Prompt;
    SelectedContacts selected = SelectedContacts::LastSelection;
};
ContactChecks ContactChecksFrom(const cvndb::DbConfig& config);
// Clears both words and sets the bits of the checks; the pop-up menu
// defaults before them are kept.
void StoreContactChecks(cvndb::DbConfig& config, const ContactChecks& checks);

// The Action page: whether a finished action goes into a notepad, and which
// (0-9), kept in the surname key's definition.
struct ActionOptions {
    bool insert = false;
    int notepad = 0;
};
ActionOptions ActionOptionsFrom(const cvndb::DbConfig& config);
// Stores both and marks the options as saved.
void StoreActionOptions(cvndb::DbConfig& config, const ActionOptions& options);

}  // namespace contact
