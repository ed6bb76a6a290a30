/*
 * Translates between the packed words of a database's configuration and the check boxes and
 * choices of its settings dialogs. Each group has a reader that unpacks bits and a writer that
 * packs them again, and the two must agree on bit numbers and on which bits are stored inverted. A
 * header is first copied into a DbConfigCopy, edited there and copied back as a whole. The level
 * and the field's map flags decide which attributes can be changed and which are forced.
 */
#include "contact/card/logic/dbconfig_logic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/bytecodec.h"

namespace contact {

namespace {
// Not an ordinary listed field: its definition's extra bytes hold the action options.
constexpr int kSurnameKeyField = 37;
constexpr std::uint16_t kHistoryTabHidden = 0x8000;
constexpr std::uint16_t kHistoryFieldModify = 0x0002;
// Words in DbConfig::options: the pop-up menu defaults, the selected-records
// default and the contact search.
constexpr std::size_t kSelectedWord = 2, kSearchWord = 4;
// Words in the surname key's definition (FieldDef::extra).
constexpr std::size_t kActionInsert = 6, kActionNotepad = 10, kActionSaved = 12;

bool Bit(std::uint16_t word, int bit) { return (word >> bit) & 1; }
// The inverse of Bit: Put(true, 5) is 0x20, and false contributes nothing to an OR.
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
    // Stored inverted, so a zero word allows menu editing; FieldAttrOnOk inverts it back.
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
    // Level 0 gets these options only from the map flags; any other level has them regardless.
    const bool level0Options = levelled || (ctx.mapFlags & kMapLevel0Options);
    const bool level0Index = levelled || (ctx.mapFlags & kMapLevel0Index);
    e.textOptions = levelled && !ctx.dateField();
    e.menuExtras = e.textOptions && !c.noMenu;
    e.nonExact = e.textOptions && c.indexed;
    // Numeric and non-exact exclude each other on the numeric side: it is open only while the
    // field is indexed and non-exact is unchecked.
    e.numeric = e.textOptions && c.indexed && !c.nonExact;
    e.general = levelled;
    // Closed wherever FieldAttrOnOk forces the index bit either way, so the box is open exactly
    // when its value is used.
    e.indexing = level0Options && !(ctx.mapFlags & kMapAlwaysIndexed) && level0Index;
    return e;
}

FieldAttrResult FieldAttrOnOk(const FieldAttrContext& ctx, const FieldAttrChecks& c,
                              std::uint16_t oldCapitalisation) {
    const bool levelled = ctx.level != 0;
    std::uint16_t w = 0;
    std::uint16_t capitalisation = oldCapitalisation;
    // A date field keeps its old capitalisation, and its text bits stay clear because w starts at
    // 0.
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
    // The order of the tests matters. At level 0 without kMapLevel0Options the index is off, even
    // for an always-indexed field; with that flag but without kMapLevel0Index it is forced on;
    // otherwise the box decides.
    if (!levelled && !(ctx.mapFlags & kMapLevel0Options))
        indexed = false;
    else if ((ctx.mapFlags & kMapAlwaysIndexed) || (!levelled && !(ctx.mapFlags & kMapLevel0Index)))
        indexed = true;
    else
        indexed = c.indexed;
    // With a level other than 0, critical, phone and indexed on a text field give 0x0002 + 0x0020
    // + 0x1000 = 0x1022, if allowMenuEdit is checked.
    w |= Put(indexed, 12);
    return {w, capitalisation};
}

bool SearchColumnsEditable(const FieldAttrContext& ctx) {
    return ctx.level != 0 || (ctx.mapFlags & kMapLevel0Options);
}

std::vector<int> ConfigListedFields(int level) {
    std::vector<int> fields;
    // Level 0 covers fields 0-37, which leaves 37 entries once the surname key is dropped.
    const int count = level != 0 ? cvndb::kFields : 38;
    for (int f = 0; f < count; ++f)
        if (f != kSurnameKeyField) fields.push_back(f);
    return fields;
}

HistoryChecks HistoryChecksFrom(std::uint16_t mask) {
    HistoryChecks c;
    // A set bit means not recorded, so a mask of 0 records all ten kinds and shows the tab.
    for (int b = 0; b < 10; ++b) c.recorded[b] = !Bit(mask, b);
    c.showTab = (mask & kHistoryTabHidden) == 0;
    return c;
}

// Built from 0, so bits 10-14 come out clear. With only kind 1 unrecorded and the tab hidden the
// mask is 0x8002.
std::uint16_t HistoryMaskFrom(const HistoryChecks& c) {
    std::uint16_t mask = 0;
    for (int b = 0; b < 10; ++b) mask |= Put(!c.recorded[b], b);
    if (!c.showTab) mask |= kHistoryTabHidden;
    return mask;
}

void StoreHistoryMask(cvndb::DbConfig& config, const HistoryChecks& checks) {
    config.history_mask = HistoryMaskFrom(checks);
}

std::uint16_t FieldAttributeWord(const cvndb::FieldDef& def) {
    // Bits 0-7 of the word are the attribute byte and bits 8-15 the option byte, so the index bit
    // 12 lands in options as 0x10.
    return static_cast<std::uint16_t>(def.attributes | (def.options << 8));
}

void SetFieldAttributeWord(cvndb::FieldDef& def, std::uint16_t word) {
    def.attributes = static_cast<std::uint8_t>(word & 0xFF);
    def.options = static_cast<std::uint8_t>(word >> 8);
}

namespace {
template <std::size_t N>
void PutText(char (&to)[N], const std::string& text) {
    // Clearing the whole array first supplies the NUL and removes the rest of a longer old text;
    // at most N - 1 bytes follow.
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}
}  // namespace

void StoreFieldAttributes(cvndb::FieldDef& def, const FieldAttrContext& ctx, const FieldAttrChecks& checks,
                          const std::string& name, const std::string& help) {
    PutText(def.name, name);
    // Takes the old capitalisation from the definition, so this must come before it is overwritten
    // below.
    const FieldAttrResult r = FieldAttrOnOk(ctx, checks, def.capitalisation);
    SetFieldAttributeWord(def, r.attributeWord);
    def.capitalisation = r.capitalisation;
    def.zero = 0;
    // At level 0 the help text given is ignored and the stored one stays.
    if (ctx.level != 0) PutText(def.help, help);
}

std::string ConfigFieldLine(const cvndb::DbConfig& config, int field) {
    const cvndb::FieldDef& d = config.fields[field];
    char line[40];
    // Fields count from 0 but show from 1: field 0 named "Name" gives "1:", a tab and "Name". The
    // precision stops a name without a NUL from running into the next member.
    std::snprintf(line, sizeof line, "%d:\t%.*s", field + 1, static_cast<int>(sizeof d.name - 1), d.name);
    return line;
}

void DbConfigCopyFrom(const cvndb::DbHeader& h, DbConfigCopy& c) {
    c.config = h.config;
    // The sizes are those of the copy, so the header's arrays must be at least as long.
    std::memcpy(c.path, h.path, sizeof c.path);
    c.path[sizeof c.path - 1] = 0;
    std::memcpy(c.description, h.description, sizeof c.description);
    c.description[sizeof c.description - 1] = 0;
    std::memcpy(c.normal.text, h.password, sizeof c.normal.text);
    c.normal.length = h.password_length;
    std::memcpy(c.restricted.text, h.restricted, sizeof c.restricted.text);
    c.restricted.length = h.restricted_length;
    c.openingLevel = h.config.level;
    // Below level 2 the copy starts with history kind 1 unrecorded, and DbConfigCopyInto carries
    // that into the header. The test uses the level at opening, which later edits of c.config do
    // not alter.
    if (c.openingLevel < 2) c.config.history_mask |= kHistoryFieldModify;
}

// The path is not written back; it serves only the copy.
void DbConfigCopyInto(const DbConfigCopy& c, cvndb::DbHeader& h) {
    h.config = c.config;
    std::memcpy(h.description, c.description, sizeof h.description);
    h.description[sizeof h.description - 1] = 0;
    std::memcpy(h.password, c.normal.text, sizeof h.password);
    h.password[sizeof h.password - 1] = 0;
    // The length comes from the text just ended with a NUL, not from the copy's own length, so the
    // two cannot disagree; DatabaseHasPassword depends on it.
    h.password_length = static_cast<std::uint16_t>(std::strlen(h.password));
    std::memcpy(h.restricted, c.restricted.text, sizeof h.restricted);
    h.restricted[sizeof h.restricted - 1] = 0;
    h.restricted_length = static_cast<std::uint16_t>(std::strlen(h.restricted));
}

// Must run before DbConfigCopyInto, which overwrites the header passwords compared here. A change
// of case alone counts as a change, although MatchDatabasePassword ignores case.
bool DbConfigPasswordsChanged(const DbConfigCopy& c, const cvndb::DbHeader& h) {
    return std::strncmp(c.normal.text, h.password, sizeof h.password) != 0 ||
           std::strncmp(c.restricted.text, h.restricted, sizeof h.restricted) != 0;
}

NotepadChecks NotepadChecksFrom(std::uint16_t f) {
    NotepadChecks c;
    c.date = Bit(f, 0);
    c.time = Bit(f, 1);
    c.contactName = Bit(f, 2);
    c.userName = Bit(f, 3);
    // The last four flags are stored inverted, so a word of 0 means these four are on and the
    // first four off.
    c.stampOnOpen = !Bit(f, 4);
    c.moveToEnd = !Bit(f, 5);
    c.onCardTab = !Bit(f, 6);
    c.showTabName = !Bit(f, 7);
    return c;
}

// Date and time with the last four boxes all checked give 3; unchecking moveToEnd adds 0x20,
// giving 0x23.
std::uint16_t NotepadFlagsFrom(const NotepadChecks& c) {
    return static_cast<std::uint16_t>(Put(c.date, 0) | Put(c.time, 1) | Put(c.contactName, 2) | Put(c.userName, 3) |
                                      Put(!c.stampOnOpen, 4) | Put(!c.moveToEnd, 5) | Put(!c.onCardTab, 6) |
                                      Put(!c.showTabName, 7));
}

ContactChecks ContactChecksFrom(const cvndb::DbConfig& config) {
    const std::uint16_t search = codec::get_u16(config.options, kSearchWord);
    const std::uint16_t selected = codec::get_u16(config.options, kSelectedWord);
    ContactChecks c;
    c.noContactName = Bit(search, 4);
    // Bit 0 wins if both are set, and neither means Prompt; the selected-records word is read the
    // same way, with LastSelection as the remainder.
    c.search = Bit(search, 0) ? ContactSearch::FirstName : Bit(search, 1) ? ContactSearch::LastName : ContactSearch::Prompt;
    c.selected = Bit(selected, 0)   ? SelectedContacts::All
                 : Bit(selected, 1) ? SelectedContacts::Primary
                                    : SelectedContacts::LastSelection;
    return c;
}

void StoreContactChecks(cvndb::DbConfig& config, const ContactChecks& c) {
    // Both words are rebuilt from 0, so bits without a check box are cleared. No contact name with
    // a last-name search gives 0x12.
    const std::uint16_t search = static_cast<std::uint16_t>(
        Put(c.noContactName, 4) | Put(c.search == ContactSearch::FirstName, 0) | Put(c.search == ContactSearch::LastName, 1));
    const std::uint16_t selected =
        static_cast<std::uint16_t>(Put(c.selected == SelectedContacts::All, 0) | Put(c.selected == SelectedContacts::Primary, 1));
    codec::put_u16(config.options, kSearchWord, search);
    codec::put_u16(config.options, kSelectedWord, selected);
}

ActionOptions ActionOptionsFrom(const cvndb::DbConfig& config) {
    const std::uint8_t* extra = config.fields[kSurnameKeyField].extra;
    ActionOptions o;
    o.insert = codec::get_u16(extra, kActionInsert) != 0;
    const int notepad = codec::get_u16(extra, kActionNotepad);
    // A stored number beyond the last notepad falls back to notepad 0.
    o.notepad = notepad < cvndb::kNotepads ? notepad : 0;
    return o;
}

void StoreActionOptions(cvndb::DbConfig& config, const ActionOptions& o) {
    std::uint8_t* extra = config.fields[kSurnameKeyField].extra;
    codec::put_u16(extra, kActionInsert, o.insert ? 1 : 0);
    codec::put_u16(extra, kActionNotepad, static_cast<std::uint16_t>(o.notepad));
    // Set on every store, so even options that are both 0 leave a nonzero word behind;
    // ActionOptionsFrom does not read it.
    codec::put_u16(extra, kActionSaved, 1);
}

}  // namespace contact
