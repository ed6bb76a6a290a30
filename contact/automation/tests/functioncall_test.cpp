// Plans of stored calls (the edit rule, bad calls, the dispatcher's own
// numbers, extra values) and the arguments of entries by their format.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/talk.h"
#include "contact/automation/logic/functioncall.h"

using namespace contact::automation;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Call(uint32_t number, uint16_t id = 0x4321) { return *talk::CallWriter(id, number).Finish(); }

}  // namespace

TEST(FunctionCall, PlansFollowTheNumberAndThePendingEdit) {
    struct Case {
        uint32_t number;
        bool pending;
        CallAction action;
        bool finishEdit;
        uint16_t extra;
    } cases[] = {
        {1122, true, CallAction::kEntry, false, 0},            // adds to the edit
        {1122, false, CallAction::kEntry, false, 0},
        {1121, true, CallAction::kEntry, true, 0},             // completes it first
        {1121, false, CallAction::kEntry, false, 0},
        {1122 + 65536, true, CallAction::kBadCall, true, 0},   // upper bits: bad call, edit completed
        {0xFFFFFFFF, false, CallAction::kBadCall, false, 0},
        {1115, true, CallAction::kBadCall, true, 0},           // a hole in the table
        {999, false, CallAction::kBadCall, false, 0},
        {2005, false, CallAction::kBadCall, false, 0},
        {1101, false, CallAction::kEntry, false, 1},           // show-list flags
        {1106, false, CallAction::kEntry, false, 0},
        {1110, false, CallAction::kEntry, false, 0},
        {1185, false, CallAction::kEntry, false, 1185},        // ranges pass the number
        {1403, false, CallAction::kEntry, false, 1403},
        {1427, false, CallAction::kEntry, false, 1427},
        {2000, true, CallAction::kFrame, true, 2000},
        {2003, false, CallAction::kFrame, false, 2003},
        {2004, false, CallAction::kFrame, false, 0},
        {1005, false, CallAction::kEntry, false, 0},
    };
    for (const auto& c : cases) {
        CallPlan p = PlanCall(Call(c.number), c.pending);
        EXPECT_EQ(0x4321, p.callId) << c.number;
        EXPECT_EQ(c.number, p.function) << c.number;
        EXPECT_EQ(c.action, p.action) << c.number;
        EXPECT_EQ(c.finishEdit, p.finishEdit) << c.number;
        EXPECT_EQ(c.extra, p.extra) << c.number;
        EXPECT_EQ(c.action != CallAction::kBadCall, p.entry != nullptr) << c.number;
    }

    // Blocks too short for the header are bad calls that complete the
    // edit; the call id is kept when the block holds one.
    Bytes block = Call(1122, 0x0102);
    for (size_t size : {7u, 2u}) {
        CallPlan p = PlanCall(std::span(block).first(size), true);
        EXPECT_EQ(CallAction::kBadCall, p.action) << size;
        EXPECT_TRUE(p.finishEdit) << size;
        EXPECT_EQ(0x0102, p.callId) << size;
    }
    EXPECT_EQ(0, PlanCall(std::span(block).first(1), false).callId);
}

TEST(FunctionCall, ArgumentsKeepTheirDefaultsUnlessPresentAndOfTheirType) {
    std::array<uint8_t, talk::kDbStateSize> state;
    state.fill(0x33);
    const std::string longText(200, 'w');
    Bytes block = *talk::CallWriter(1, 1153)
                       .Add(talk::TypedValue::Card(5))
                       .Add(talk::TypedValue::Number(-3.7))
                       .Add(talk::TypedValue::String(longText))
                       .Add(talk::TypedValue::Date(726467))
                       .Add(talk::TypedValue::Time(600))
                       .Add(talk::TypedValue::Flag(1))
                       .Add(talk::TypedValue::State(state))
                       .Finish();
    auto call = talk::ReadCall(block);
    ASSERT_TRUE(call);
    auto open = [](uint16_t card) { return card == 5; };
    std::vector<MacroArg> a = UnpackArguments(*call, "cisdt?*", 80, open);
    ASSERT_EQ(7u, a.size());
    for (const MacroArg& x : a) EXPECT_TRUE(x.present);
    EXPECT_EQ(5, a[0].card);
    EXPECT_EQ(-3, a[1].number);
    EXPECT_EQ(std::string(80, 'w'), a[2].text);
    EXPECT_EQ(726467, a[3].number);
    EXPECT_EQ(600, a[4].number);
    EXPECT_EQ(1, a[5].number);
    EXPECT_EQ(Bytes(state.begin(), state.end()), a[6].state);

    // A card that is not open, a wrong type, letters outside the set and
    // records that are missing leave their values absent.
    a = UnpackArguments(*call, "c-s?", 80, [](uint16_t) { return false; });
    ASSERT_EQ(4u, a.size());
    EXPECT_FALSE(a[0].present);
    EXPECT_FALSE(a[1].present);   // '-' takes no argument
    EXPECT_FALSE(a[2].present);   // the second record is a NUMBER
    EXPECT_FALSE(a[3].present);   // the third is a STRING
    Bytes one = *talk::CallWriter(1, 1903).Add(talk::TypedValue::Omitted("DBCARD")).Finish();
    a = UnpackArguments(*talk::ReadCall(one), "cis", 80, open);
    for (const MacroArg& x : a) EXPECT_FALSE(x.present);

    // A NUMBER keeps its low 16 bits; NaN is no value; a state needs its
    // exact size.
    Bytes numbers = *talk::CallWriter(1, 1152)
                         .Add(talk::TypedValue::Number(70000))
                         .Add(talk::TypedValue::Number(std::nan("")))
                         .Add(talk::TypedValue{"DBSTATE", Bytes(talk::kDbStateSize - 1, 1)})
                         .Finish();
    a = UnpackArguments(*talk::ReadCall(numbers), "ii*", 80, open);
    EXPECT_EQ(4464, a[0].number);
    EXPECT_FALSE(a[1].present);
    EXPECT_FALSE(a[2].present);
}
