// The OBJECT and VARIABLE answers, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/talk.h"
#include "contact/automation/logic/objectvariable.h"

using namespace contact::automation;
using Bytes = std::vector<uint8_t>;

namespace {

// A reply header: call id, code, type name in its 17 bytes, length.
Bytes Head(uint16_t id, uint16_t code, const char* type, uint16_t length) {
    Bytes b(23, 0);
    b[0] = static_cast<uint8_t>(id), b[1] = static_cast<uint8_t>(id >> 8);
    b[2] = static_cast<uint8_t>(code);
    std::memcpy(b.data() + 4, type, std::strlen(type));
    b[21] = static_cast<uint8_t>(length), b[22] = static_cast<uint8_t>(length >> 8);
    return b;
}
Bytes Plus(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(ObjectVariable, VariablesAnswerTheirValuesAndEveryOtherNumberCode1) {
    struct Case {
        uint32_t variable;
        Bytes want;
    } cases[] = {
        {100, Plus(Head(7, 0, "NUMBER", 8), {0, 0, 0, 0, 0, 0, 0x08, 0x40})},  // 3.0
        {101, Plus(Head(7, 0, "DBCARD", 2), {0x2A, 0})},
        {100 + 65536, Head(7, 1, "", 0)},
        {102, Head(7, 1, "", 0)},
        {0, Head(7, 1, "", 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, AnswerVariable(talk::WriteVariable(7, c.variable), 3, 42)) << c.variable;

    // No card: 0.0 cards and DBCARD 0.
    EXPECT_EQ(Plus(Head(1, 0, "NUMBER", 8), Bytes(8, 0)), AnswerVariable(talk::WriteVariable(1, 100), 0, 0));
    EXPECT_EQ(Plus(Head(1, 0, "DBCARD", 2), Bytes(2, 0)), AnswerVariable(talk::WriteVariable(1, 101), 0, 0));
    // The number is all a server reads: 6 bytes do; 5 are a bad call.
    Bytes request = talk::WriteVariable(9, 100);
    EXPECT_EQ(Plus(Head(9, 0, "NUMBER", 8), Bytes(8, 0)), AnswerVariable(std::span(request).first(6), 0, 0));
    EXPECT_EQ(Head(9, 1, "", 0), AnswerVariable(std::span(request).first(5), 0, 0));
    EXPECT_EQ(Head(0, 1, "", 0), AnswerVariable({}, 0, 0));
}

TEST(ObjectVariable, OnlyACardConvertsAndIntoItsDescription) {
    auto describe = [](uint16_t card) -> std::optional<std::string> {
        if (card == 3) return std::string("Sample customers");
        if (card == 4) return std::string(200, 'd');
        return std::nullopt;
    };
    auto convert = [&](const talk::TypedValue& source, const char* target) {
        return AnswerConvert(*talk::WriteConvert(5, source, target), describe);
    };
    const std::string text = "Sample customers";
    EXPECT_EQ(Plus(Head(5, 0, "STRING", 17), Bytes(text.begin(), text.end() + 1)),
              convert(talk::TypedValue::Card(3), "STRING"));
    EXPECT_EQ(Plus(Head(5, 0, "STRING", 17), Bytes(text.begin(), text.end() + 1)),
              convert(talk::TypedValue{"dbcard", {3, 0}}, "string"));  // names in any case
    // Cut to the reply area; a card that is not open fails with an empty text.
    Bytes longer = convert(talk::TypedValue::Card(4), "STRING");
    ASSERT_EQ(23u + 128, longer.size());
    EXPECT_EQ(0, longer.back());
    EXPECT_EQ(Plus(Head(5, 2, "STRING", 1), {0}), convert(talk::TypedValue::Card(9), "STRING"));
    EXPECT_EQ(Plus(Head(5, 2, "STRING", 1), {0}), convert(talk::TypedValue::Omitted("DBCARD"), "STRING"));
    // Any other pair is a bad call.
    EXPECT_EQ(Head(5, 1, "", 0), convert(talk::TypedValue::String("Sample"), "DBCARD"));
    EXPECT_EQ(Head(5, 1, "", 0), convert(talk::TypedValue::Card(3), "NUMBER"));
    EXPECT_EQ(Head(5, 1, "", 0), convert(talk::TypedValue::Card(3), "ABCDEFGHIJKLMNOP"));

    // A damaged request: too short is a bad call, a value past the end no card.
    Bytes request = *talk::WriteConvert(6, talk::TypedValue::Card(3), "STRING");
    EXPECT_EQ(Head(6, 1, "", 0), AnswerConvert(std::span(request).first(37), describe));
    EXPECT_EQ(Plus(Head(6, 2, "STRING", 1), {0}), AnswerConvert(std::span(request).first(39), describe));
    Bytes noNul = request;
    std::memset(noNul.data() + 19, 'S', 17);  // the target name without its NUL
    EXPECT_EQ(Head(6, 1, "", 0), AnswerConvert(noNul, describe));
}
