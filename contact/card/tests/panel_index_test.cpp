// The status panel's slot marking, details text, hour labels and clocks, and
// the field-index actions of a configuration change.
#include <gtest/gtest.h>

#include <string>

#include "contact/card/logic/indexchange.h"
#include "contact/card/logic/statuspanel_logic.h"

namespace contact {
namespace {

// Six pixels a character, so widths are easy to work out by hand.
int SixPerChar(std::string_view s) { return static_cast<int>(s.size()) * 6; }

// Turns the marks into text that a test can compare: slots 18 and 19 give "18 19 ", each number
// with a space after it, and no marks give "".
std::string Marked(const PanelSlots& slots) {
    std::string out;
    for (int j = 0; j < kPanelSlots; ++j)
        if (slots[j]) out += std::to_string(j) + " ";
    return out;
}

// A slot is half an hour counted from midnight, so 9:15, minute 555, falls in slot 18. The end is
// exclusive: 10:00 is minute 600, the start of slot 20, which stays unmarked. The start's own slot
// is marked even when the end equals or precedes it, but a start outside 0 to 1439 marks nothing.
TEST(StatusPanel, SlotsMarkedFromStartAndEnd) {
    struct Case {
        int start, end;
        const char* marked;
    };
    const Case cases[] = {
        {9 * 60 + 15, 10 * 60, "18 19 "},         // 9:15-10:00: 9:00 and 9:30
        {9 * 60 + 15, 10 * 60 + 10, "18 19 20 "},  // also 10:00
        {9 * 60 + 15, 9 * 60 + 15, "18 "},         // empty span still marks its slot
        {9 * 60, 9 * 60 + 30, "18 "},              // end on a slot's start
        {0, 1, "0 "},
        {23 * 60 + 45, 24 * 60 + 90, "47 "},       // past midnight stops at the last slot
        {10 * 60, 9 * 60, "20 "},                  // end before start
        {24 * 60, 24 * 60 + 30, ""},               // outside today
        {-30, 30, ""},
    };
    for (const Case& c : cases) {
        PanelSlots slots{};
        MarkAppointmentSlots(slots, c.start, c.end);
        EXPECT_EQ(Marked(slots), c.marked) << c.start << "-" << c.end;
    }
    // Marks add up over calls. 8:00 to 8:40 marks 16 and 17, then 8:50 to 9:05 marks 17 and 18;
    // the shared slot stays set.
    PanelSlots both{};
    MarkAppointmentSlots(both, 8 * 60, 8 * 60 + 40);
    MarkAppointmentSlots(both, 8 * 60 + 50, 9 * 60 + 5);
    EXPECT_EQ(Marked(both), "16 17 18 ");
}

TEST(StatusPanel, OwnersAndTasksThatCount) {
    EXPECT_TRUE(PanelOwnedByUser("TOM", "TOM"));
    // An entry owned by "$$GROUP" counts for whichever user is asking.
    EXPECT_TRUE(PanelOwnedByUser("$$GROUP", "TOM"));
    EXPECT_FALSE(PanelOwnedByUser("ANN", "TOM"));
    EXPECT_TRUE(PanelTaskCounts(0));
    EXPECT_TRUE(PanelTaskCounts(0x01 | 0x02 | 0x04 | 0x10 | 0x80));
    // Each of these three bits rules a task out on its own, even beside a bit that is otherwise
    // harmless.
    for (unsigned bit : {0x08u, 0x20u, 0x40u}) EXPECT_FALSE(PanelTaskCounts(bit | 0x01));
}

// The longest text that fits is used, and an exact fit counts. The bare record count is the last
// resort and appears even at width 0. Singular and plural are chosen separately for the two
// counts, and negative counts give no text.
TEST(StatusPanel, DetailsTextInThreeLengths) {
    struct Case {
        int records, contacts, width;
        const char* text;
    };
    // "12 records and 30 contacts" is 26 characters (156), "12 records " 11 (66).
    const Case cases[] = {
        {12, 30, 156, "12 records and 30 contacts"},
        {12, 30, 155, "12 records "},
        {12, 30, 66, "12 records "},
        {12, 30, 65, "12"},
        {12, 30, 0, "12"},
        {1, 1, 1000, "1 record and 1 contact"},
        {1, 5, 1000, "1 record and 5 contacts"},
        {0, 0, 1000, "0 records and 0 contacts"},
        {1, 1, 60, "1 record "},
        {-1, -1, 1000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelDetailsText(c.records, c.contacts, c.width, SixPerChar), c.text)
            << c.records << "/" << c.contacts << " in " << c.width;
}

// Two slots share an hour, so slots 0 and 1 both read "12 AM". The AM or PM is dropped by the
// width of the widest label, not the label's own: "1 PM" is 24 pixels, yet a cell of 29 shows "1 "
// because "12 PM" would need 30. Labels in one bar thus change form together.
TEST(StatusPanel, HourLabels) {
    struct Case {
        int slot, cell;
        const char* label;
    };
    // "12 AM" and "12 PM" are 30 pixels wide.
    const Case cases[] = {
        {0, 30, "12 AM"}, {1, 30, "12 AM"}, {2, 30, "1 AM"},  {23, 30, "11 AM"},
        {24, 30, "12 PM"}, {26, 30, "1 PM"}, {47, 30, "11 PM"}, {26, 29, "1 "},
        {0, 29, "12 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelSlotLabel(c.slot, "AM", "PM", c.cell, SixPerChar), c.label) << c.slot;
}

TEST(StatusPanel, BarSizeAndScrolling) {
    EXPECT_EQ(PanelVisibleSlots(0), 4);
    // The bar spends 32 pixels on itself and 25 on each slot. The 24 left over here are one short
    // of an eighth slot. The result is held between 4 and 16.
    EXPECT_EQ(PanelVisibleSlots(32 + 25 * 7 + 24), 7);
    EXPECT_EQ(PanelVisibleSlots(32 + 25 * 40), 16);
    EXPECT_EQ(PanelClampFirstSlot(-1, 8), 0);     // not before midnight
    // With 8 slots in view the last possible first slot is 48 - 8 = 40.
    EXPECT_EQ(PanelClampFirstSlot(41, 8), 40);    // not past the last slot
    EXPECT_EQ(PanelClampFirstSlot(40, 8), 40);
    // 14:10 lies in slot 28, and the view starts three slots earlier, at 25. The result is clamped
    // at both ends: 0:20 would start before midnight and gives 0, while 23:59 with 16 in view
    // gives 48 - 16 = 32.
    EXPECT_EQ(PanelInitialFirstSlot(14 * 60 + 10, 8), 25);
    EXPECT_EQ(PanelInitialFirstSlot(20, 8), 0);
    EXPECT_EQ(PanelInitialFirstSlot(23 * 60 + 59, 16), 32);
}

// The clock must pass the setting, not just reach it, so a setting of 1 refreshes on tick 2 and a
// setting of 0 on each tick. A setting of -1 behaves as 10.
TEST(StatusPanel, MailRefreshedWhenTheClockPassesTheInterval) {
    struct Case {
        int setting, firstRefreshTick;
    };
    const Case cases[] = {{-1, 11}, {1, 2}, {10, 11}, {0, 1}};
    for (const Case& c : cases) {
        std::uint32_t clock = 0;
        int tick = 1;
        while (!PanelMailTick(clock, c.setting)) ++tick;
        EXPECT_EQ(tick, c.firstRefreshTick) << c.setting;
        EXPECT_EQ(clock, 0u);
        // The refresh put the clock back to 0, so the second round must take as many ticks as the
        // first.
        tick = 1;
        while (!PanelMailTick(clock, c.setting)) ++tick;
        EXPECT_EQ(tick, c.firstRefreshTick) << "again " << c.setting;
    }
}

// Only a field indexed both before and after can need a rebuild, and only when its numeric or
// non-exact option changed. Gaining the index builds, losing it removes, and changes to other bits
// or to an unindexed field do nothing.
TEST(IndexChange, ActionFromOldAndNewAttributes) {
    const std::uint16_t I = kAttrIndexed, N = kAttrNumeric, X = kAttrNonExact;
    struct Case {
        std::uint16_t before, after;
        IndexAction action;
    };
    const Case cases[] = {
        {0, 0, IndexAction::None},
        {0, I, IndexAction::Build},
        {0, I | N | X, IndexAction::Build},
        {I, 0, IndexAction::Remove},
        {I | X, X, IndexAction::Remove},
        {I, I, IndexAction::None},
        {I, I | X, IndexAction::Rebuild},
        {I | N, I, IndexAction::Rebuild},
        {I | N, I | X, IndexAction::Rebuild},
        {N, X, IndexAction::None},             // options of an unindexed field
        {I | 0x0007, I | 0x0100, IndexAction::None},  // other attribute bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldIndexAction(c.before, c.after), c.action) << c.before << "->" << c.after;
    // A rebuild answers yes to both questions, so code that removes first and then builds handles
    // it without a case of its own.
    EXPECT_TRUE(ActionRemoves(IndexAction::Rebuild) && ActionBuilds(IndexAction::Rebuild));
    EXPECT_FALSE(ActionBuilds(IndexAction::Remove));
    EXPECT_FALSE(ActionRemoves(IndexAction::Build));
}

TEST(IndexChange, OnlyChangedFieldsGetAnAction) {
    FieldAttributes before{}, after{};
    before[3] = after[3] = kAttrIndexed;
    // Set to true beforehand, so the check below fails unless the call itself writes false.
    bool any = true;
    ChangedIndexActions(before, after, &any);
    EXPECT_FALSE(any);
    // Field 75 gains an index and must be built. Field 3 was indexed already and gains the
    // non-exact option, which calls for a rebuild.
    after[75] = kAttrIndexed;
    after[3] |= kAttrNonExact;
    const IndexActions actions = ChangedIndexActions(before, after, &any);
    EXPECT_TRUE(any);
    for (int f = 0; f < kIndexedFields; ++f) {
        const IndexAction want = f == 3    ? IndexAction::Rebuild
                                 : f == 75 ? IndexAction::Build
                                           : IndexAction::None;
        EXPECT_EQ(actions[f], want) << f;
    }
}

}  // namespace
}  // namespace contact
