// The configuration pages' rules: a field's attribute dialog by database
// level and field-map flags, the listed fields and the History page's mask.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/bytecodec.h"
#include "contact/card/logic/dbconfig_logic.h"

namespace contact {
namespace {

// Short names keep a row of the tables below on one line; the flags are combined with |.
constexpr std::uint8_t D = kMapDate, O = kMapLevel0Options, X = kMapLevel0Index,
                       A = kMapAlwaysIndexed;

// At level 0 just the indexing box can be enabled, and only with both level 0 flags set and the
// always-indexed flag clear. From level 1 on the general group is enabled, indexing unless the
// field is always indexed, and the non-exact box while the index is ticked. Numeric needs the
// index ticked and non-exact not.
TEST(DbConfig, AttributeDialogEnablesByLevelAndMapFlags) {
    struct Case {
        int level;
        std::uint8_t map;
        bool indexed, nonExact, noMenu;
        // textOptions, menuExtras, numeric, nonExact, general, indexing
        bool e[6];
    };
    const Case cases[] = {
        {0, 0, false, false, false, {0, 0, 0, 0, 0, 0}},
        {0, O, false, false, false, {0, 0, 0, 0, 0, 0}},   // switchable needs bit 2 too
        {0, X, false, false, false, {0, 0, 0, 0, 0, 0}},   // and bit 1
        {0, O | X, true, false, false, {0, 0, 0, 0, 0, 1}},
        {0, O | X | A, true, false, false, {0, 0, 0, 0, 0, 0}},
        {1, 0, false, false, false, {1, 1, 0, 0, 1, 1}},
        {1, 0, true, false, false, {1, 1, 1, 1, 1, 1}},
        {1, 0, true, true, false, {1, 1, 0, 1, 1, 1}},     // non-exact excludes numeric
        {2, 0, false, false, true, {1, 0, 0, 0, 1, 1}},    // "None" greys the menu extras
        {2, A, true, false, false, {1, 1, 1, 1, 1, 0}},
        {2, D, true, false, false, {0, 0, 0, 0, 1, 1}},    // date field: no text options
        {0, D | O | X, false, false, false, {0, 0, 0, 0, 0, 1}},
    };
    int row = 0;
    for (const Case& c : cases) {
        FieldAttrChecks checks;
        checks.indexed = c.indexed;
        checks.nonExact = c.nonExact;
        checks.noMenu = c.noMenu;
        const FieldAttrEnables e = FieldAttrEnablesFor({c.level, c.map}, checks);
        // The row number is printed with a failure, since the cases have no names.
        SCOPED_TRACE(row++);
        EXPECT_EQ(e.textOptions, c.e[0]);
        EXPECT_EQ(e.menuExtras, c.e[1]);
        EXPECT_EQ(e.numeric, c.e[2]);
        EXPECT_EQ(e.nonExact, c.e[3]);
        EXPECT_EQ(e.general, c.e[4]);
        EXPECT_EQ(e.indexing, c.e[5]);
    }
}

// The index is bit 12, 0x1000. At level 0 it is 0 without the options flag whatever is ticked, 1
// with that flag alone, and follows the tick when the index flag is set too, unless the field is
// always indexed. A date field at level 2 keeps bits 1 to 4 and the index: 0x001E + 0x1000 =
// 0x101E.
TEST(DbConfig, AttributeWordStoredByOk) {
    // Every attribute bit 1-14 set, capitalisation "all upper".
    const std::uint16_t all = 0x7FFE;
    struct Case {
        int level;
        std::uint8_t map;
        bool indexTicked;
        std::uint16_t word;
        std::uint16_t capitalisation;
    };
    const Case cases[] = {
        // Level 0: only the index bit survives, by the map's rules.
        {0, 0, true, 0x0000, 1},
        {0, O, false, 0x1000, 1},          // not switchable: indexed
        {0, O | X, false, 0x0000, 1},
        {0, O | X, true, 0x1000, 1},
        {0, O | X | A, false, 0x1000, 1},  // always indexed
        // Levels 1 and 2 keep everything the dialog shows.
        {1, 0, true, all, 1},
        {2, 0, false, all & ~0x1000, 1},
        {2, A, false, all, 1},
        // Date fields: no text options, capitalisation kept.
        {2, D, true, 0x101E, 3},
        {0, D | O | X, true, 0x1000, 3},
    };
    int row = 0;
    for (const Case& c : cases) {
        // The boxes are read with capitalisation 1 while 3 is passed to the OK step as the value
        // already stored, so the result tells which of them was taken: 3 comes back for date
        // fields only.
        FieldAttrChecks checks = FieldAttrChecksFrom(all, 1);
        checks.indexed = c.indexTicked;
        const FieldAttrResult r = FieldAttrOnOk({c.level, c.map}, checks, 3);
        SCOPED_TRACE(row++);
        EXPECT_EQ(r.attributeWord, c.word);
        EXPECT_EQ(r.capitalisation, c.capitalisation);
    }
    // "Allow menu editing" is bit 10 inverted, bit 0 is never stored.
    FieldAttrChecks checks = FieldAttrChecksFrom(0x0001, 2);
    // Bit 10 of 0x0001 is clear, so the box is ticked. Storing then gives 0 because bit 0 is
    // dropped, and unticking the box gives 0x0400.
    EXPECT_TRUE(checks.allowMenuEdit);
    EXPECT_EQ(FieldAttrOnOk({1, 0}, checks, 0).attributeWord, 0);
    checks.allowMenuEdit = false;
    EXPECT_EQ(FieldAttrOnOk({1, 0}, checks, 0).attributeWord, 0x0400);
    // The 2 comes from the boxes; the 0 passed as the stored value doesn't count for a text field.
    EXPECT_EQ(FieldAttrOnOk({1, 0}, checks, 0).capitalisation, 2);
}

// At level 0 the search columns depend on the options flag, and the index flag alone is not
// enough; at level 1 they can be edited without a flag.
TEST(DbConfig, SearchColumnsAndListedFields) {
    EXPECT_FALSE(SearchColumnsEditable({0, X}));
    EXPECT_TRUE(SearchColumnsEditable({0, O}));
    EXPECT_TRUE(SearchColumnsEditable({1, 0}));
    const std::vector<int> level0 = ConfigListedFields(0), level1 = ConfigListedFields(1);
    // Level 0 lists fields 0 to 36. Level 1 lists 0 to 75 without 37, which makes 75 entries; from
    // position 37 on, a list position is one less than the field number and can't be used in its
    // place.
    ASSERT_EQ(level0.size(), 37u);
    EXPECT_EQ(level0.front(), 0);
    EXPECT_EQ(level0.back(), 36);
    ASSERT_EQ(level1.size(), 75u);
    EXPECT_EQ(level1[36], 36);
    EXPECT_EQ(level1[37], 38);  // the surname key is never listed
    EXPECT_EQ(level1.back(), 75);
}

TEST(DbConfig, HistoryMaskKeepsTheFollowingOptions) {
    auto config = std::make_unique<cvndb::DbConfig>();
    // A pattern in the whole structure makes a write outside the mask visible in the members
    // checked below.
    std::memset(config.get(), 0xA5, sizeof *config);
    const std::uint8_t options[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(config->options, options, sizeof options);

    // A set bit means "not recorded", so a mask of 0 ticks every box and shows the tab.
    HistoryChecks checks = HistoryChecksFrom(0);
    for (bool r : checks.recorded) EXPECT_TRUE(r);
    EXPECT_TRUE(checks.showTab);
    checks.recorded[1] = false;  // field modification
    checks.recorded[9] = false;  // user
    checks.showTab = false;
    StoreHistoryMask(*config, checks);
    // Bit 1 (0x0002) and bit 9 (0x0200) are the two events switched off, bit 15 (0x8000) hides the
    // tab. Nothing of the old 0xA5A5 is left: the mask is written as a whole.
    EXPECT_EQ(config->history_mask, 0x8202);
    EXPECT_EQ(std::memcmp(config->options, options, sizeof options), 0);
    EXPECT_EQ(config->bookmark_record, static_cast<std::int32_t>(0xA5A5A5A5));

    // Bits the page has no box for are not kept; the boxes read back as stored.
    const HistoryChecks back = HistoryChecksFrom(0x7C02 | 0x8000);
    // The value read was 0xFC02. Bits 10 to 14 have no box and are lost on the way, which leaves
    // 0x8002.
    EXPECT_EQ(HistoryMaskFrom(back), 0x8002);
    EXPECT_FALSE(back.recorded[1]);
    EXPECT_TRUE(back.recorded[0]);
    EXPECT_FALSE(back.showTab);
}

// A header filled with a byte pattern, so that every byte a copy moves or
// keeps shows.
std::unique_ptr<cvndb::DbHeader> PatternHeader(std::uint8_t level) {
    auto h = std::make_unique<cvndb::DbHeader>();
    auto* bytes = reinterpret_cast<std::uint8_t*>(h.get());
    // Neighbouring bytes differ, 3, 10, 17 and so on, and the pattern repeats only after 256
    // bytes, so a copy that is off by a few bytes doesn't match by chance.
    for (std::size_t i = 0; i < sizeof *h; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    h->config.level = level;
    // Bit 1 is clear, so this header records field modifications; the copy test relies on that to
    // see the bit being set below level 2.
    h->config.history_mask = 0x0101;
    // The strings are written over the pattern, which remains behind their terminators. The
    // lengths are set by hand and must fit the texts, because they are stored beside them.
    std::strcpy(h->path, "C:\\DATA\\CARDS.CVN");
    std::strcpy(h->description, "Old description");
    std::strcpy(h->password, "OLD");
    h->password_length = 3;
    std::strcpy(h->restricted, "");
    h->restricted_length = 0;
    return h;
}

TEST(DbConfig, CopyTakesTheConfigurationAndOkWritesBackOnlyWhatThePagesEdit) {
    struct Case {
        std::uint8_t level;
        std::uint16_t maskInCopy;  // field modification unrecorded below level 2
    };
    for (const Case c : {Case{0, 0x0103}, Case{1, 0x0103}, Case{2, 0x0101}}) {
        SCOPED_TRACE(c.level);
        auto h = PatternHeader(c.level);
        // A snapshot from before the write-back, for comparing the parts that must not change.
        auto before = std::make_unique<cvndb::DbHeader>(*h);
        auto copy = std::make_unique<DbConfigCopy>();
        DbConfigCopyFrom(*h, *copy);
        EXPECT_EQ(copy->openingLevel, c.level);
        // Taking the copy already changes the mask below level 2: 0x0101 with bit 1 added is
        // 0x0103. At level 2 it is taken over as it stands.
        EXPECT_EQ(copy->config.history_mask, c.maskInCopy);
        EXPECT_STREQ(copy->path, "C:\\DATA\\CARDS.CVN");
        EXPECT_STREQ(copy->normal.text, "OLD");
        // A fresh copy must not count as changed; below, a new restricted password alone is
        // enough, though the normal one is still the same.
        EXPECT_FALSE(DbConfigPasswordsChanged(*copy, *h));

        std::strcpy(copy->config.fields[4].name, "Region");
        std::strcpy(copy->description, "New description");
        std::strcpy(copy->restricted.text, "GUEST");
        copy->restricted.length = 5;
        // Changed on purpose in the copy, to show that the write-back leaves the header's path
        // alone.
        std::strcpy(copy->path, "elsewhere");
        EXPECT_TRUE(DbConfigPasswordsChanged(*copy, *h));
        DbConfigCopyInto(*copy, *h);

        // The configuration goes back as one block, so below level 2 the header now holds the mask
        // 0x0103 too, although no page edited it.
        EXPECT_EQ(std::memcmp(&h->config, &copy->config, sizeof h->config), 0);
        EXPECT_STREQ(h->description, "New description");
        EXPECT_STREQ(h->restricted, "GUEST");
        EXPECT_EQ(h->restricted_length, 5);
        EXPECT_STREQ(h->password, "OLD");
        // Outside the configuration area, the description and the passwords
        // nothing moves, the file name included.
        EXPECT_EQ(std::memcmp(h->engine0, before->engine0, sizeof h->engine0), 0);
        // Compares the whole array, so the pattern behind the terminator must have survived as
        // well.
        EXPECT_EQ(std::memcmp(h->path, before->path, sizeof h->path), 0);
        EXPECT_EQ(std::memcmp(h->engine11879, before->engine11879, sizeof h->engine11879), 0);
        EXPECT_EQ(h->flag, before->flag);
    }
}

// The same boxes are stored at level 0 and at level 2, into two copies of one definition, so that
// differences come from the level and the map flags.
TEST(DbConfig, FieldAttributesStoredByLevel) {
    cvndb::FieldDef def{};
    std::strcpy(def.name, "Old");
    std::strcpy(def.help, "Old help");
    def.zero = 0x1234;
    def.capitalisation = 0;
    FieldAttrChecks checks;
    checks.critical = checks.phone = checks.noMenu = checks.indexed = true;
    checks.capitalisation = 3;
    const std::string longName = "A name longer than twenty";

    cvndb::FieldDef level0 = def;
    StoreFieldAttributes(level0, {0, kMapLevel0Options | kMapLevel0Index}, checks, longName, "New help");
    // The name is cut after 20 characters: "A name longer than " is 19 of them and the t is the
    // twentieth.
    EXPECT_STREQ(level0.name, "A name longer than t");
    EXPECT_STREQ(level0.help, "Old help");  // no help line at level 0
    // Critical, phone and no-menu were ticked too, but at level 0 just the index bit is stored.
    // The capitalisation is taken over nevertheless.
    EXPECT_EQ(FieldAttributeWord(level0), 0x1000);
    EXPECT_EQ(level0.capitalisation, 3);
    // The old value 0x1234 is not kept: storing sets this member to 0.
    EXPECT_EQ(level0.zero, 0);

    cvndb::FieldDef level2 = def;
    StoreFieldAttributes(level2, {2, 0}, checks, "Region", "Sales region");
    EXPECT_STREQ(level2.help, "Sales region");
    // The attributes are held in two members, checked one by one here; 0x22 is 0x20 and 0x02, the
    // two boxes ticked in this half.
    EXPECT_EQ(level2.attributes, 0x22);                       // critical, phone
    EXPECT_EQ(level2.options, cvndb::kFieldNoMenu | cvndb::kFieldIndexed);
    // The line shows the field number counted from 1, so field 4 appears as 5, then a tab and the
    // name. The configuration is built on the heap inside the lambda.
    EXPECT_EQ(ConfigFieldLine([&] {
                  auto c = std::make_unique<cvndb::DbConfig>();
                  c->fields[4] = level2;
                  return *c;
              }(), 4),
              "5:\tRegion");
}

// The low eight bits must survive reading and storing unchanged. 0x0055 sets every other bit, so a
// bit that landed in its neighbour's place would show.
TEST(DbConfig, NotepadFlagsBothWays) {
    struct Case {
        std::uint16_t flags, stored;
    };
    const Case cases[] = {
        {0x0000, 0x0000}, {0x000F, 0x000F}, {0x00F0, 0x00F0}, {0x0055, 0x0055}, {0xFF2A, 0x002A},  // high byte cleared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const NotepadChecks n = NotepadChecksFrom(c.flags);
        EXPECT_EQ(NotepadFlagsFrom(n), c.stored);
    }
    // Single boxes are checked as well, because the round trip above would also pass if two boxes
    // were mixed up in the same way in both directions. 0x0031 has bits 0, 4 and 5 set.
    const NotepadChecks n = NotepadChecksFrom(0x0031);
    EXPECT_TRUE(n.date);
    EXPECT_FALSE(n.time);
    EXPECT_FALSE(n.stampOnOpen);  // bit 4: no stamp on opening
    EXPECT_FALSE(n.moveToEnd);
    EXPECT_TRUE(n.onCardTab);
    EXPECT_TRUE(n.showTabName);
}

// In the search word the low digit chooses the kind of search and 0x10 stands for no contact name:
// 0x0012 is the last name with that box ticked. A high byte of 0xFF is ignored on reading and
// stored as 0.
TEST(DbConfig, ContactOptionsKeepThePopUpDefaults) {
    struct Case {
        std::uint16_t search, selected;
        bool noName;
        ContactSearch by;
        SelectedContacts which;
        std::uint16_t searchStored, selectedStored;
    };
    const Case cases[] = {
        {0x0000, 0x0000, false, ContactSearch::Prompt, SelectedContacts::LastSelection, 0x0000, 0x0000},
        {0x0001, 0x0001, false, ContactSearch::FirstName, SelectedContacts::All, 0x0001, 0x0001},
        {0x0012, 0x0002, true, ContactSearch::LastName, SelectedContacts::Primary, 0x0012, 0x0002},
        {0xFF00, 0xFF00, false, ContactSearch::Prompt, SelectedContacts::LastSelection, 0x0000, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        auto config = std::make_unique<cvndb::DbConfig>();
        // Bytes 0 and 1 are the pop-up defaults next to the two words stored here; their values
        // must come through unchanged.
        config->options[0] = 0x5A;
        config->options[1] = 0xA5;
        codec::put_u16(config->options, 2, c.selected);
        codec::put_u16(config->options, 4, c.search);
        const ContactChecks k = ContactChecksFrom(*config);
        EXPECT_EQ(k.noContactName, c.noName);
        EXPECT_EQ(k.search, c.by);
        EXPECT_EQ(k.selected, c.which);
        StoreContactChecks(*config, k);
        EXPECT_EQ(codec::get_u16(config->options, 4), c.searchStored);
        EXPECT_EQ(codec::get_u16(config->options, 2), c.selectedStored);
        EXPECT_EQ(config->options[0], 0x5A);
        EXPECT_EQ(config->options[1], 0xA5);
    }
}

// Field 37, which the field list leaves out, lends its extra bytes to these options: the insert
// switch is the word at 6 and the notepad number the word at 10.
TEST(DbConfig, ActionOptionsLiveInTheSurnameKeyDefinition) {
    auto config = std::make_unique<cvndb::DbConfig>();
    cvndb::FieldDef& key = config->fields[37];
    // Filled so that bytes the store must not touch can be told from those it writes.
    std::memset(key.extra, 0xEE, sizeof key.extra);
    codec::put_u16(key.extra, 6, 1);
    codec::put_u16(key.extra, 10, 42);  // out of range reads as notepad 0
    ActionOptions o = ActionOptionsFrom(*config);
    EXPECT_TRUE(o.insert);
    // 42 was stored, but a number out of range falls back to notepad 0 rather than being passed
    // on.
    EXPECT_EQ(o.notepad, 0);
    o.notepad = 7;
    o.insert = false;
    StoreActionOptions(*config, o);
    EXPECT_EQ(codec::get_u16(key.extra, 6), 0);
    EXPECT_EQ(codec::get_u16(key.extra, 10), 7);
    // This word is not one of the options read above; storing sets it to 1 whatever was there, in
    // this case 0xEEEE.
    EXPECT_EQ(codec::get_u16(key.extra, 12), 1);
    // Byte 8 lies between the words written at 6 and 10, and byte 14 directly behind the one at
    // 12, so a write that is too wide would change one of them.
    EXPECT_EQ(key.extra[8], 0xEE);
    EXPECT_EQ(key.extra[14], 0xEE);
    EXPECT_EQ(ActionOptionsFrom(*config).notepad, 7);
}

}  // namespace
}  // namespace contact
