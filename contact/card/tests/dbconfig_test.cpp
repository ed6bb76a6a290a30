// The configuration pages' rules: a field's attribute dialog by database
// level and field-map flags, the listed fields and the History page's mask.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "contact/card/logic/dbconfig_logic.h"

namespace contact {
namespace {

constexpr std::uint8_t D = kMapDate, O = kMapLevel0Options, X = kMapLevel0Index,
                       A = kMapAlwaysIndexed;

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
        SCOPED_TRACE(row++);
        EXPECT_EQ(e.textOptions, c.e[0]);
        EXPECT_EQ(e.menuExtras, c.e[1]);
        EXPECT_EQ(e.numeric, c.e[2]);
        EXPECT_EQ(e.nonExact, c.e[3]);
        EXPECT_EQ(e.general, c.e[4]);
        EXPECT_EQ(e.indexing, c.e[5]);
    }
}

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
        FieldAttrChecks checks = FieldAttrChecksFrom(all, 1);
        checks.indexed = c.indexTicked;
        const FieldAttrResult r = FieldAttrOnOk({c.level, c.map}, checks, 3);
        SCOPED_TRACE(row++);
        EXPECT_EQ(r.attributeWord, c.word);
        EXPECT_EQ(r.capitalisation, c.capitalisation);
    }
    // "Allow menu editing" is bit 10 inverted, bit 0 is never stored.
    FieldAttrChecks checks = FieldAttrChecksFrom(0x0001, 2);
    EXPECT_TRUE(checks.allowMenuEdit);
    EXPECT_EQ(FieldAttrOnOk({1, 0}, checks, 0).attributeWord, 0);
    checks.allowMenuEdit = false;
    EXPECT_EQ(FieldAttrOnOk({1, 0}, checks, 0).attributeWord, 0x0400);
    EXPECT_EQ(FieldAttrOnOk({1, 0}, checks, 0).capitalisation, 2);
}

TEST(DbConfig, SearchColumnsAndListedFields) {
    EXPECT_FALSE(SearchColumnsEditable({0, X}));
    EXPECT_TRUE(SearchColumnsEditable({0, O}));
    EXPECT_TRUE(SearchColumnsEditable({1, 0}));
    const std::vector<int> level0 = ConfigListedFields(0), level1 = ConfigListedFields(1);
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
    std::memset(config.get(), 0xA5, sizeof *config);
    const std::uint8_t options[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(config->options, options, sizeof options);

    HistoryChecks checks = HistoryChecksFrom(0);
    for (bool r : checks.recorded) EXPECT_TRUE(r);
    EXPECT_TRUE(checks.showTab);
    checks.recorded[1] = false;  // field modification
    checks.recorded[9] = false;  // user
    checks.showTab = false;
    StoreHistoryMask(*config, checks);
    EXPECT_EQ(config->history_mask, 0x8202);
    EXPECT_EQ(std::memcmp(config->options, options, sizeof options), 0);
    EXPECT_EQ(config->bookmark_record, static_cast<std::int32_t>(0xA5A5A5A5));

    // Bits the page has no box for are not kept; the boxes read back as stored.
    const HistoryChecks back = HistoryChecksFrom(0x7C02 | 0x8000);
    EXPECT_EQ(HistoryMaskFrom(back), 0x8002);
    EXPECT_FALSE(back.recorded[1]);
    EXPECT_TRUE(back.recorded[0]);
    EXPECT_FALSE(back.showTab);
}

}  // namespace
}  // namespace contact
