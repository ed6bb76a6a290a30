// The macro function table, the replies of macro calls and the wire values
// of cards.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "common/talk.h"
#include "contact/automation/logic/cardwire.h"
#include "contact/automation/logic/functiontable.h"
#include "contact/automation/logic/macroreply.h"

using namespace contact::automation;

TEST(FunctionTable, NumbersWithoutAnEntryAnswerAsUnknown) {
    // The numbers between the table's entries.
    const std::pair<uint32_t, uint32_t> holes[] = {
        {1014, 1100}, {1115, 1115}, {1118, 1120}, {1123, 1123}, {1137, 1139}, {1172, 1179},
        {1198, 1199}, {1206, 1209}, {1211, 1219}, {1241, 1249}, {1255, 1299}, {1309, 1309},
        {1316, 1399}, {1418, 1419}, {1428, 1900}, {1905, 1909}, {1912, 1919}, {1924, 1999},
    };
    auto inHole = [&](uint32_t n) {
        for (auto [a, b] : holes)
            if (n >= a && n <= b) return true;
        return n < 1000 || n > 2004;
    };
    // The comparison works both ways: a hole must have no entry, and each other number from 1000
    // to 2004 must have one. The loop runs on to 2100 to cover numbers past the last entry.
    for (uint32_t n = 0; n <= 2100; ++n) EXPECT_EQ(inHole(n), FindFunction(n) == nullptr) << n;
    // The low 16 bits of the first two are the valid numbers 1122 and 1000, so this fails if the
    // lookup drops the upper half.
    for (uint32_t n : {1122u + 65536u, 1000u + 65536u, 0xFFFFFFFFu, 0x10000u}) EXPECT_EQ(nullptr, FindFunction(n)) << n;

    // Entries are in number order and do not overlap.
    uint32_t next = 0;
    // next is the lowest number still free: after an entry that ends at 1197 it is 1198. Asking
    // for at least next, not exactly next, lets the holes pass and still catches overlaps and a
    // wrong order.
    for (const auto& e : FunctionTable()) {
        EXPECT_GE(e.first, next) << e.first;
        EXPECT_LE(e.first, e.last);
        next = e.last + 1;
    }
}

TEST(FunctionTable, EntriesFormatsAndExtraValues) {
    // Every format letter is one the argument reading knows.
    for (const auto& e : FunctionTable())
        for (const char* p = e.format; *p; ++p) EXPECT_TRUE(talk::ArgumentLetterType(*p)) << e.first << " " << *p;

    // 1101 to 1105 and 1106 to 1110 run the same entries; only the flag differs.
    for (uint32_t n = 1101; n <= 1105; ++n) {
        const FunctionEntry* list = FindFunction(n);
        const FunctionEntry* plain = FindFunction(n + 5);
        ASSERT_TRUE(list && plain);
        EXPECT_STREQ(list->entry, plain->entry);
        EXPECT_STREQ(list->format, plain->format);
        EXPECT_EQ(FunctionAnswer::kFlag, list->answer);
        // With the same entry and format, the extra value tells the entry which of the two numbers
        // was called: 1 for 1101, 0 for 1106.
        EXPECT_EQ(1, FunctionExtraValue(*list, n));
        EXPECT_EQ(0, FunctionExtraValue(*plain, n + 5));
    }
    // Entries that serve a range receive the number.
    struct Range {
        uint32_t first, last;
        const char* entry;
    } ranges[] = {
        {1180, 1197, "MacroNoteKey"},          {1402, 1404, "MacroFieldClipboard"},
        {1411, 1414, "MacroFieldInsertStamp"}, {1415, 1417, "MacroFieldCapitalise"},
        {1420, 1427, "MacroFieldKey"},
    };
    // Both ends of a range are included. One entry serves several numbers, so the number itself is
    // passed as the extra value, for example 1403 for the middle one of MacroFieldClipboard.
    for (const auto& r : ranges)
        for (uint32_t n = r.first; n <= r.last; ++n) {
            const FunctionEntry* e = FindFunction(n);
            ASSERT_TRUE(e) << n;
            EXPECT_STREQ(r.entry, e->entry);
            EXPECT_EQ(n, FunctionExtraValue(*e, n));
        }

    struct Spot {
        uint32_t number;
        const char* entry;
        const char* format;
        FunctionAnswer answer;
    } spots[] = {
        {1000, "MacroOpenCard", "s", FunctionAnswer::kCard},
        {1004, "MacroSelectDatabase", "s", FunctionAnswer::kString},
        {1005, "MacroCopyDatabase", "ss", FunctionAnswer::kCode},   // works without a card
        {1010, "MacroSaveSearchState", "c", FunctionAnswer::kState},
        {1011, "MacroRestoreSearchState", "c*", FunctionAnswer::kCode},
        {1121, "MacroGetField", "ci", FunctionAnswer::kString},
        {1122, "MacroSetField", "cis", FunctionAnswer::kCode},
        {1155, "MacroNoteStampInsert", "cdtss", FunctionAnswer::kCode},
        {1306, "MacroGroupAddKeyword", "cs", FunctionAnswer::kCode},
        {1307, "MacroGroupChangeKeyword", "css", FunctionAnswer::kCode},
        {1313, "MacroEndEdit", "c?", FunctionAnswer::kCode},
        {1401, "MacroEndEdit", "c?", FunctionAnswer::kCode},
        {1901, "MacroGetCardByNumber", "i", FunctionAnswer::kCard},
        {1910, "MacroTimerElapsed", "c", FunctionAnswer::kNumber},
        {1911, "MacroTimerRunning", "c", FunctionAnswer::kFlag},
        {2004, "MacroGetToolbar", "", FunctionAnswer::kToolbar},
    };
    for (const auto& s : spots) {
        const FunctionEntry* e = FindFunction(s.number);
        ASSERT_TRUE(e) << s.number;
        EXPECT_STREQ(s.entry, e->entry) << s.number;
        EXPECT_STREQ(s.format, e->format) << s.number;
        EXPECT_EQ(s.answer, e->answer) << s.number;
    }
    // 2000 to 2003 are answered by the dispatcher itself.
    for (uint32_t n = 2000; n <= 2003; ++n) {
        // The table does know these numbers, but their entry is null, so code that uses the
        // entry's name must test it for null first.
        ASSERT_TRUE(FindFunction(n));
        EXPECT_EQ(nullptr, FindFunction(n)->entry);
        EXPECT_EQ(Service::kFrame, FindFunction(n)->service);
    }
}

// A slot holds one reply at a time. BeginCall sets the call id that later replies carry, so it has
// to come before the reply is built; a new reply takes the place of the one before.
TEST(ReplySlot, RepliesCarryTheRunningCallAndReplaceEachOther) {
    ReplySlot slot;
    EXPECT_TRUE(slot.reply().empty());
    slot.BeginCall(0x0102);
    ASSERT_TRUE(slot.Number(33, 0));
    auto r = talk::ReadReply(slot.reply());
    ASSERT_TRUE(r);
    EXPECT_EQ(0x0102, r->callId);
    EXPECT_EQ(0, r->code);
    EXPECT_TRUE(r->value.Is(talk::Type::kNumber));
    EXPECT_EQ(33.0, talk::ReadDouble(r->value.data.data()));

    // A failure without value: 23 bytes, code 1, the same call id.
    ASSERT_TRUE(slot.Failure());
    // The header is little-endian: call id 0x0102 is stored as 2, 1, and the code 1 follows at
    // offset 2. The rest stays zero because there is no value.
    std::vector<uint8_t> want(23, 0);
    want[0] = 2;
    want[1] = 1;
    want[2] = 1;
    EXPECT_EQ(want, slot.reply());

    slot.BeginCall(9);
    ASSERT_TRUE(slot.String("Acme", talk::kDone));
    // The text is sent with its NUL, so four characters add 5 bytes to the 23 of a reply without
    // value.
    EXPECT_EQ(23u + 5, slot.reply().size());
    ASSERT_TRUE(slot.Card(4, talk::kDone));
    ASSERT_TRUE(slot.Toolbar(3, talk::kDone));
    ASSERT_TRUE(slot.Flag(1, talk::kYes));
    std::array<uint8_t, talk::kDbStateSize> state{};
    ASSERT_TRUE(slot.State(state, talk::kDone));
    EXPECT_EQ(23u + talk::kDbStateSize, slot.reply().size());
    EXPECT_EQ(9u, talk::ReadReply(slot.reply())->callId);
    // Number, Failure, String, Card, Toolbar, Flag and State: the failure counts as a reply as
    // well.
    EXPECT_EQ(7u, slot.count());

    // A text too long for a block builds nothing and leaves no old reply.
    EXPECT_FALSE(slot.String(std::string(talk::kMaxLength, 'x'), 0));
    EXPECT_TRUE(slot.reply().empty());
    // A reply that could not be built is not counted.
    EXPECT_EQ(7u, slot.count());
}

// The table gives each window a 16-bit value for the wire. 0 does not stand for a card, so it
// serves as the answer for no window, for an unknown one and for a full table.
TEST(CardWireTable, ValuesNameOnlyOpenCards) {
    CardWireTable t;
    EXPECT_EQ(0, t.Add(0));
    uint16_t a = t.Add(0x7000);
    uint16_t b = t.Add(0x7008);
    EXPECT_NE(0, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, t.Add(0x7000));        // a card keeps its value
    EXPECT_EQ(0x7008u, t.WindowOf(b));
    t.Remove(0x7000);
    EXPECT_EQ(0u, t.WindowOf(a));       // a closed card's value names nothing
    EXPECT_EQ(0, t.WireOf(0x7000));
    uint16_t c = t.Add(0x7010);
    EXPECT_NE(a, c);                    // and is not given out again at once
    EXPECT_EQ(0u, t.WindowOf(0));

    // Filled up: every value but 0 taken once, then the table refuses.
    CardWireTable full;
    // w * 16 stays at or below 0xFFFF0, so the window 0x1000000 used next is sure to be new.
    for (uintptr_t w = 1; w <= 0xFFFF; ++w) ASSERT_NE(0, full.Add(w * 16)) << w;
    EXPECT_EQ(0, full.Add(0x1000000));
    full.Remove(5 * 16);
    // Just one value is free now, and the search has to find it wherever it lies among the 65535.
    uint16_t again = full.Add(0x1000000);
    EXPECT_EQ(full.WireOf(0x1000000), again);
    EXPECT_EQ(0x1000000u, full.WindowOf(again));
    EXPECT_EQ(0xFFFFu, full.size());
}
