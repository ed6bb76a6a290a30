// Macro-talk blocks: byte layouts, round trips, damaged blocks, the two
// readings of the argument format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "common/talk.h"

using namespace talk;

namespace {

using Bytes = std::vector<uint8_t>;

// The 17-byte type name field as the blocks hold it, zero behind the name. A name may have at most
// 16 characters, so that a NUL remains.
Bytes Name17(const char* name) {
    Bytes b(17, 0);
    std::memcpy(b.data(), name, std::strlen(name));
    return b;
}
void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }
// Low byte first, as the 16-bit words of the blocks are stored.
void AppendU16(Bytes& to, uint16_t v) { to.push_back(v & 0xFF); to.push_back(v >> 8); }

// Keeps the terminating NUL that text values carry, which is why expected strings are built with
// an explicit length, such as std::string("Acme\0", 5).
std::string TextOf(const Value& v) { return std::string(v.data.begin(), v.data.end()); }

// A call with one argument of each kind the contact program reads.
Bytes SampleCall(const std::array<uint8_t, kDbStateSize>& state) {
    // The order of the arguments is part of the contract: the tests address them by index, from
    // the card at 0 to the state at 7, and the damage cases compute offsets from the first record.
    // The omitted STRING has a type name but no value bytes.
    auto block = CallWriter(0x1234, 1122)
                     .Add(TypedValue::Card(7))
                     .Add(TypedValue::Number(-3.7))
                     .Add(TypedValue::String("Acme"))
                     .Add(TypedValue::Date(726467))
                     .Add(TypedValue::Time(-1))
                     .Add(TypedValue::Flag(1))
                     .Add(TypedValue::Omitted("STRING"))
                     .Add(TypedValue::State(state))
                     .Finish();
    // Finish gives an empty optional when a name or value does not fit; everything added here
    // does, so it can be dereferenced.
    return *block;
}

}  // namespace

TEST(TalkBlocks, ReplyOfANumberIsLaidOutByteForByte) {
    // Call id 7, code 0, "NUMBER" with the 8 bytes of 33.0; the name's tail
    // is zero.
    auto reply = WriteReply(7, kDone, TypedValue::Number(33));
    ASSERT_TRUE(reply);
    // Call id and code take two bytes each. The type name (17 bytes) and the value's length (2)
    // follow, which puts the value at offset 23.
    Bytes want = {0x07, 0x00, 0x00, 0x00};
    Append(want, Name17("NUMBER"));
    AppendU16(want, 8);
    // 33.0 is 0x4040800000000000 as an IEEE double, stored low byte first.
    Append(want, {0, 0, 0, 0, 0, 0x80, 0x40, 0x40});
    EXPECT_EQ(want, *reply);

    // Without a value: empty name, length 0, 23 bytes in all.
    auto bare = WriteReply(9, kFailed | kCancelled);
    Bytes wantBare(23, 0);
    // The two flags combine to 6 in the low byte of the code at offset 2.
    wantBare[0] = 9;
    wantBare[2] = 6;
    EXPECT_EQ(wantBare, bare);

    // An empty text is its NUL alone.
    auto empty = WriteReply(1, 0, TypedValue::String(""));
    ASSERT_TRUE(empty);
    ASSERT_EQ(24u, empty->size());
    // The length word at 21 counts the NUL, so an empty text has length 1 and differs from a
    // missing value with length 0.
    EXPECT_EQ(1, (*empty)[21]);
    EXPECT_EQ(0, (*empty)[23]);
}

TEST(TalkBlocks, EveryBlockRoundTrips) {
    std::array<uint8_t, kDbStateSize> state;
    // Neighbouring bytes differ, so a state that is shifted or cut on its way through the block
    // cannot compare equal.
    for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i * 7);

    Bytes call = SampleCall(state);
    auto c = ReadCall(call);
    ASSERT_TRUE(c);
    EXPECT_EQ(0x1234, c->callId);
    EXPECT_EQ(1122u, c->function);
    ASSERT_EQ(8u, c->args.size());
    EXPECT_FALSE(c->cut);
    EXPECT_TRUE(c->args[0].Is(Type::kDbCard));
    // Exact comparison is right here, as the eight bytes of the double are carried over without
    // arithmetic.
    EXPECT_EQ(-3.7, ReadDouble(c->args[1].data.data()));
    EXPECT_EQ(std::string("Acme\0", 5), TextOf(c->args[2]));
    EXPECT_EQ(726467u, codec::get_u32(c->args[3].data.data(), 0));
    EXPECT_EQ(-1, codec::get_i16(c->args[4].data.data(), 0));
    EXPECT_TRUE(c->args[5].Is(Type::kFlag));
    // An omitted argument keeps the type its name stands for and is recognised by its empty data.
    EXPECT_EQ(Type::kString, c->args[6].type);
    EXPECT_TRUE(c->args[6].data.empty());
    ASSERT_EQ(kDbStateSize, c->args[7].data.size());
    EXPECT_EQ(0, std::memcmp(state.data(), c->args[7].data.data(), kDbStateSize));
    // The header is 8 bytes and a record head 19 (name 17, length 2). The other terms are the
    // values in order: card 2, number 8, "Acme" with NUL 5, date 4, time 2, flag 2, omitted text
    // 0, state.
    EXPECT_EQ(8 + 8 * 19 + 2 + 8 + 5 + 4 + 2 + 2 + 0 + kDbStateSize, call.size());

    auto reply = WriteReply(5, kYes, TypedValue::String("Corvane Ltd"));
    auto r = ReadReply(*reply);
    ASSERT_TRUE(r);
    EXPECT_EQ(5, r->callId);
    EXPECT_EQ(kYes, r->code);
    EXPECT_TRUE(r->value.Is(Type::kString));
    EXPECT_EQ(std::string("Corvane Ltd\0", 12), TextOf(r->value));

    auto convert = WriteConvert(3, TypedValue::Card(12), "STRING");
    ASSERT_TRUE(convert);
    // 38 bytes of call id, two 17-byte names and the length, and 2 for the card's value.
    EXPECT_EQ(40u, convert->size());
    auto cv = ReadConvert(*convert);
    ASSERT_TRUE(cv);
    EXPECT_EQ(3, cv->callId);
    EXPECT_TRUE(cv->source.Is(Type::kDbCard));
    EXPECT_EQ(12, codec::get_u16(cv->source.data.data(), 0));
    EXPECT_EQ(Type::kString, cv->target);

    Bytes variable = WriteVariable(4, 101);
    ASSERT_EQ(23u, variable.size());
    // Call id and variable number fill the first 6 bytes; the 17 behind them are written as zero.
    for (size_t i = 6; i < 23; ++i) EXPECT_EQ(0, variable[i]) << i;
    auto v = ReadVariable(variable);
    ASSERT_TRUE(v);
    EXPECT_EQ(4, v->callId);
    EXPECT_EQ(101u, v->variable);

    auto event = EventWriter(1164).Omitted().Plain(0xBEEF).Typed(TypedValue::String("notes.txt")).Finish();
    ASSERT_TRUE(event);
    // A 6-byte header, then 23 bytes for a record of whatever kind. Only the typed one adds its
    // value, here nine characters and the NUL.
    EXPECT_EQ(6 + 23 + 23 + 23 + 10u, event->size());
    auto e = ReadEvent(*event);
    ASSERT_TRUE(e);
    EXPECT_EQ(1164u, e->event);
    ASSERT_EQ(3u, e->args.size());
    EXPECT_EQ(kEventOmitted, e->args[0].kind);
    EXPECT_EQ(kEventPlain, e->args[1].kind);
    EXPECT_EQ(0xBEEF, e->args[1].plain);
    EXPECT_EQ(kEventTyped, e->args[2].kind);
    EXPECT_EQ(std::string("notes.txt\0", 10), TextOf(e->args[2].value));
}

TEST(TalkBlocks, EventRecordsLeaveTheirUnusedWordsZero) {
    auto event = EventWriter(1001).Omitted().Plain(5).Typed(TypedValue::Flag(1)).Finish();
    ASSERT_TRUE(event);
    // The event number 1001 takes four bytes (0x03E9) and the count of records two.
    Bytes want = {0xE9, 0x03, 0, 0, 3, 0};
    Bytes omitted(23, 0);
    Append(want, omitted);
    Bytes plain(23, 0);
    // The kind is at offset 0 of the record and the plain value at 2; in a typed record that
    // second word stays zero and the name starts at 4.
    plain[0] = 1;
    plain[2] = 5;
    Append(want, plain);
    Append(want, {2, 0, 0, 0});
    Append(want, Name17("FLAG"));
    AppendU16(want, 2);
    AppendU16(want, 1);
    EXPECT_EQ(want, *event);
}

TEST(TalkBlocks, TypeNamesIgnoreCaseAndNeedTheirNul) {
    EXPECT_EQ(Type::kString, TypeOfName("string"));
    EXPECT_EQ(Type::kDbCard, TypeOfName("DbCard"));
    EXPECT_EQ(Type::kNone, TypeOfName(""));
    EXPECT_EQ(Type::kOther, TypeOfName("BITMAP"));
    // Seventeen characters fill the field and leave no place for the NUL, which makes the name
    // broken and not merely unknown.
    EXPECT_EQ(Type::kBroken, TypeOfName("ABCDEFGHIJKLMNOPQ"));
    EXPECT_TRUE(SameName("toolbar", "TOOLBAR"));
    EXPECT_FALSE(SameName("TOOLBARS", "TOOLBAR"));

    uint8_t full[17];
    std::memset(full, 'A', sizeof full);
    // Starts out non-empty so that the check below shows ReadTypeName clearing the name when the
    // field has no NUL.
    std::string_view name = "x";
    EXPECT_EQ(Type::kBroken, ReadTypeName(full, &name));
    EXPECT_TRUE(name.empty());
    full[16] = 0;  // sixteen characters and the NUL is a name
    EXPECT_EQ(Type::kOther, ReadTypeName(full, &name));
    EXPECT_EQ(16u, name.size());

    // Names too long for the field are refused by every writer.
    TypedValue longName{"ABCDEFGHIJKLMNOPQ", {1}};
    EXPECT_FALSE(WriteReply(1, 0, longName));
    EXPECT_FALSE(CallWriter(1, 1).Add(longName).Finish());
    EXPECT_FALSE(EventWriter(1).Typed(longName).Finish());
    EXPECT_FALSE(WriteConvert(1, TypedValue::Card(1), "ABCDEFGHIJKLMNOPQ"));
    // One byte more than the largest length: the writer refuses the value and does not cut it.
    TypedValue huge{"STRING", Bytes(kMaxLength + 1, 'x')};
    EXPECT_FALSE(WriteReply(1, 0, huge));
}

TEST(TalkBlocks, DamagedBlocksEndTheReadingWithoutReadingPastThem) {
    std::array<uint8_t, kDbStateSize> state{};
    const Bytes good = SampleCall(state);
    // Offsets of the records of the sample call.
    const size_t second = 8 + 19 + 2;        // behind the DBCARD

    // Two outcomes are told apart. A block too short for its 8-byte header is refused as a whole.
    // Otherwise the complete records in front of the damage are kept and cut is set: with the
    // count raised to 9, the eight real records are read and the ninth is missing. A count that is
    // too low just reads fewer records and is not a cut.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool refused;        // ReadCall gives nothing
        size_t args;         // records read
        bool cut;
    } cases[] = {
        {"empty block", [](Bytes& b) { b.clear(); }, true, 0, false},
        {"header cut at 7 bytes", [](Bytes& b) { b.resize(7); }, true, 0, false},
        {"header alone, count 8", [](Bytes& b) { b.resize(8); }, false, 0, true},
        {"count higher than the records", [](Bytes& b) { b[6] = 9; }, false, 8, true},
        {"count 0xFFFF", [](Bytes& b) { b[6] = 0xFF; b[7] = 0xFF; }, false, 8, true},
        {"count lower reads fewer", [](Bytes& b) { b[6] = 2; }, false, 2, false},
        {"record header cut", [&](Bytes& b) { b.resize(second + 10); }, false, 1, true},
        {"length past the end",
         [&](Bytes& b) { b[second + 17] = 0xFF; b[second + 18] = 0x7F; }, false, 1, true},
        {"last value one byte short", [](Bytes& b) { b.pop_back(); }, false, 7, true},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        c.damage(b);
        auto call = ReadCall(b);
        ASSERT_EQ(c.refused, !call) << c.what;
        // A refused block has no call to look at; the assertion above has already matched it with
        // the case.
        if (!call) continue;
        EXPECT_EQ(c.args, call->args.size()) << c.what;
        EXPECT_EQ(c.cut, call->cut) << c.what;
    }

    // A type name without its NUL is no type; the reading goes on behind it.
    Bytes noNul = good;
    // Only the name is overwritten. The length word behind it is still valid, so the next record
    // can be found.
    std::memset(noNul.data() + second, 'N', 17);
    auto call = ReadCall(noNul);
    ASSERT_TRUE(call);
    EXPECT_EQ(Type::kBroken, call->args[1].type);
    EXPECT_EQ(8u, call->args.size());
    EXPECT_TRUE(call->args[2].Is(Type::kString));
    int16_t n = 42;
    // Take reports failure and leaves the destination as it was, which is how defaults survive bad
    // arguments.
    EXPECT_FALSE(Dest::Int16(&n).Take(call->args[1]));
    EXPECT_EQ(42, n);

    // The other blocks: short headers refused, a length past the end gives
    // no value.
    auto reply = *WriteReply(1, 0, TypedValue::String("abc"));
    EXPECT_FALSE(ReadReply(std::span(reply).first(22)));
    // The 23-byte head is complete, but 2 of the 4 value bytes are there: the value is dropped
    // whole, not delivered in part.
    auto r = ReadReply(std::span(reply).first(25));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->cut);
    EXPECT_TRUE(r->value.data.empty());

    auto convert = *WriteConvert(1, TypedValue::Card(3), "STRING");
    EXPECT_FALSE(ReadConvert(std::span(convert).first(37)));
    auto cv = ReadConvert(std::span(convert).first(39));
    ASSERT_TRUE(cv);
    EXPECT_TRUE(cv->cut);
    EXPECT_EQ(Type::kDbCard, cv->source.type);
    // The name of a cut value is still readable, so type is set, while Is also needs data that
    // suits the type and says no.
    EXPECT_FALSE(cv->source.Is(Type::kDbCard));

    Bytes variable = WriteVariable(1, 100);
    // The first 6 bytes are enough for reading; the zero tail that WriteVariable adds may be
    // absent.
    EXPECT_FALSE(ReadVariable(std::span(variable).first(5)));
    EXPECT_TRUE(ReadVariable(std::span(variable).first(6)));

    auto event = *EventWriter(1).Omitted().Typed(TypedValue::String("abc")).Omitted().Finish();
    EXPECT_FALSE(ReadEvent(std::span(event).first(5)));
    // As with calls, records in front of the damage are kept. An unknown kind ends the reading,
    // though, whereas a broken type name in a call does not.
    struct EventCase {
        const char* what;
        std::function<void(Bytes&)> damage;
        size_t args;
        bool cut;
    } events[] = {
        {"count too high", [](Bytes& b) { b[4] = 4; }, 3, true},
        {"typed length past the end", [](Bytes& b) { b[6 + 23 + 21] = 200; }, 1, true},
        {"record header cut", [](Bytes& b) { b.resize(6 + 23 + 23 + 4 + 10); }, 2, true},
        {"unknown kind", [](Bytes& b) { b[6 + 23] = 3; }, 1, true},
    };
    for (const auto& c : events) {
        Bytes b = event;
        c.damage(b);
        auto e = ReadEvent(b);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(c.args, e->args.size()) << c.what;
        EXPECT_EQ(c.cut, e->cut) << c.what;
    }
}

// The fraction is dropped towards zero, then the low 16 bits are taken as signed: 70000 - 65536 =
// 4464, 32768 becomes -32768, and 65535.9 becomes 65535 and then -1. 1e300 is a multiple of 65536,
// so its low bits are zero; it is far beyond the integer types, where a plain cast would be
// undefined. NaN and the infinities have no integer part to take and give no value.
TEST(TalkNumbers, SixteenBitReadingTruncatesAndKeepsTheLowBits) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::optional<int16_t> want;
    } cases[] = {
        {-3.7, -3},   {3.99, 3},      {70000, 4464},  {-70000, -4464}, {32768, -32768},
        {-32769, 32767}, {65535.9, -1}, {-65536.5, 0}, {1e300, 0},     {-0.0, 0},
        {std::nan(""), std::nullopt}, {inf, std::nullopt}, {-inf, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, NumberToInt16(c.value)) << c.value;
}

TEST(TalkArguments, GetArgsWritesOnlyPresentWellTypedValues) {
    std::array<uint8_t, kDbStateSize> state;
    state.fill(0x5A);
    Bytes block = SampleCall(state);
    auto call = ReadCall(block);
    ASSERT_TRUE(call);

    // "cisdt?s*": card 7 is open, the left-out text keeps its default.
    uint16_t card = 99, flag = 0;
    // The starting values differ from what the block holds, so a destination that was not written
    // is noticed.
    int16_t number = 0, time = 5;
    uint32_t day = 0;
    std::string text, omitted = "default";
    std::array<uint8_t, kDbStateSize> got{};
    // Letters, records and destinations are matched by position. The function given for the card
    // decides whether its number is accepted, here 7 and nothing else.
    ASSERT_TRUE(GetArgs(*call, "cisdt?s*",
                        {Dest::Word(Type::kDbCard, &card, [](uint16_t c) { return c == 7; }), Dest::Int16(&number),
                         Dest::Text(&text, 80), Dest::Date(&day), Dest::Time(&time), Dest::Flag(&flag),
                         Dest::Text(&omitted, 80), Dest::State(&got)}));
    EXPECT_EQ(7, card);
    // The argument is -3.7, and Int16 cuts it towards zero.
    EXPECT_EQ(-3, number);
    EXPECT_EQ("Acme", text);
    EXPECT_EQ(726467u, day);
    EXPECT_EQ(-1, time);
    EXPECT_EQ(1, flag);
    EXPECT_EQ("default", omitted);
    EXPECT_EQ(state, got);

    // A card that is not open, values of the wrong type and missing records
    // keep the defaults; letters outside the set take nothing.
    card = 99;
    uint16_t f2 = 77;
    int16_t n2 = 11;
    std::string s2 = "keep";
    // The '-' and the 'x' use up neither a record nor a destination, so s, ? and i meet records 2,
    // 3 and 4, counted from 1. The result is still true: it says that destinations and letters
    // agree, not that a value was stored.
    ASSERT_TRUE(GetArgs(*call, "c-s?xi", {Dest::Word(Type::kDbCard, &card, [](uint16_t) { return false; }),
                                          Dest::Text(&s2, 10), Dest::Flag(&f2), Dest::Int16(&n2)}));
    EXPECT_EQ(99, card);
    EXPECT_EQ("keep", s2);   // record 2 is a NUMBER
    EXPECT_EQ(77, f2);       // record 3 is a STRING
    EXPECT_EQ(11, n2);       // record 4 is a DATE

    // More letters than records: the rest keep their defaults.
    Bytes shortCall = *CallWriter(1, 1000).Add(TypedValue::String("only")).Finish();
    auto sc = ReadCall(shortCall);
    std::string a, b = "b";
    // The second letter finds no record, which is not an error.
    ASSERT_TRUE(GetArgs(*sc, "ss", {Dest::Text(&a, 80), Dest::Text(&b, 80)}));
    EXPECT_EQ("only", a);
    EXPECT_EQ("b", b);

    // Destinations that disagree with the letters read nothing.
    std::string x = "x";
    EXPECT_FALSE(GetArgs(*sc, "i", {Dest::Text(&x, 80)}));
    // Too few destinations are refused, and so is a surplus one on the next line.
    EXPECT_FALSE(GetArgs(*sc, "s", {}));
    EXPECT_FALSE(GetArgs(*sc, "", {Dest::Text(&x, 80)}));
    double d = 0;
    // Double and Int16 both take a NUMBER, but the letter i asks for Int16.
    EXPECT_FALSE(GetArgs(*sc, "i", {Dest::Double(&d)}));
    EXPECT_EQ("x", x);
}

TEST(TalkArguments, TextsAreCutToTheirMaximumAndStatesNeedTheirExactSize) {
    // Longer than the 80 allowed below. The maximum counts characters without the NUL, so 80 of
    // them are kept.
    std::string longText(200, 'q');
    Bytes block = *CallWriter(1, 1153).Add(TypedValue::String(longText)).Finish();
    auto call = ReadCall(block);
    std::string got;
    bool cut = false;
    ASSERT_TRUE(Dest::Text(&got, 80, &cut).Take(call->args[0]));
    EXPECT_EQ(std::string(80, 'q'), got);
    EXPECT_TRUE(cut);

    // A STRING value without its NUL is taken up to its length.
    TypedValue bare{"string", {'a', 'b'}};
    Bytes b2 = *CallWriter(1, 1).Add(bare).Finish();
    // cut is still true from the text before; that it is false afterwards shows Take setting it
    // anew. The lower-case type name is accepted here as well.
    ASSERT_TRUE(Dest::Text(&got, 80, &cut).Take(ReadCall(b2)->args[0]));
    EXPECT_EQ("ab", got);
    EXPECT_FALSE(cut);

    std::array<uint8_t, kDbStateSize> state;
    state.fill(1);
    // One byte short, one byte long and far too short: a state is taken whole or not at all.
    for (size_t size : {kDbStateSize - 1, kDbStateSize + 1, size_t{2}}) {
        Bytes s = *CallWriter(1, 1011).Add(TypedValue{"DBSTATE", Bytes(size, 9)}).Finish();
        EXPECT_FALSE(Dest::State(&state).Take(ReadCall(s)->args[0])) << size;
        EXPECT_EQ(1, state[0]);
    }
    // A NUMBER shorter than 8 bytes, and NaN, leave the default.
    int16_t n = 8;
    Bytes shortNumber = *CallWriter(1, 1).Add(TypedValue{"NUMBER", {1, 2}}).Finish();
    // Two bytes cannot hold a double, so the number is not read.
    EXPECT_FALSE(Dest::Int16(&n).Take(ReadCall(shortNumber)->args[0]));
    Bytes nan = *CallWriter(1, 1).Add(TypedValue::Number(std::nan(""))).Finish();
    EXPECT_FALSE(Dest::Int16(&n).Take(ReadCall(nan)->args[0]));
    EXPECT_EQ(8, n);
}

TEST(TalkEvents, BuildEventFollowsTheEventLetters) {
    // "*s" with the card left out and a text.
    auto e = BuildEvent(1003, "*s", {EventValue::Text("SAMPLE.CVN")});
    ASSERT_TRUE(e);
    // The '*' takes no value from the list, so two letters go with one EventValue here and the
    // text belongs to the 's'.
    auto v = ReadEvent(*e);
    ASSERT_EQ(2u, v->args.size());
    EXPECT_EQ(kEventOmitted, v->args[0].kind);
    EXPECT_EQ(std::string("SAMPLE.CVN\0", 11), TextOf(v->args[1].value));

    // Only "*": 6 + 23 bytes, count 1, kind 0.
    auto star = BuildEvent(1001, "*", {});
    ASSERT_TRUE(star);
    EXPECT_EQ(29u, star->size());
    EXPECT_EQ(1, (*star)[4]);

    // S with an empty or absent text is left out; i, l and d as numbers and
    // dates; @ a plain value; unknown letters add nothing.
    auto mixed = BuildEvent(1920, "SSilx@?d",
                            {EventValue::Text(""), EventValue::NoText(), EventValue::Number(-1),
                             EventValue::Number(100000), EventValue::Number(3), EventValue::Number(1),
                             EventValue::Number(726467)});
    // Eight letters take seven values: the 'x' uses none up, so the 3 goes to '@', the 1 to '?'
    // and the date number to 'd'.
    ASSERT_TRUE(mixed);
    auto m = ReadEvent(*mixed);
    ASSERT_TRUE(m);
    ASSERT_EQ(7u, m->args.size());
    EXPECT_EQ(kEventOmitted, m->args[0].kind);
    EXPECT_EQ(kEventOmitted, m->args[1].kind);
    EXPECT_EQ(-1.0, ReadDouble(m->args[2].value.data.data()));
    // The 'l' keeps the full number where an 'i' would have reduced it to 16 bits.
    EXPECT_EQ(100000.0, ReadDouble(m->args[3].value.data.data()));
    EXPECT_EQ(kEventPlain, m->args[4].kind);
    EXPECT_EQ(3, m->args[4].plain);
    EXPECT_TRUE(m->args[5].value.Is(Type::kFlag));
    EXPECT_TRUE(m->args[6].value.Is(Type::kDate));
    // In order: header, two omitted records, two numbers of 8 bytes, one plain record, a flag of 2
    // and a date of 4, together 189 bytes.
    EXPECT_EQ(6u + 2 * 23 + 2 * (23 + 8) + 23 + (23 + 2) + (23 + 4), mixed->size());

    // An i value keeps its low 16 bits.
    auto wide = BuildEvent(1152, "*i", {EventValue::Number(70000)});
    // 70000 - 65536 = 4464; index 1 because the '*' made the first record.
    EXPECT_EQ(4464.0, ReadDouble(ReadEvent(*wide)->args[1].value.data.data()));

    // Values that do not agree with the letters build nothing.
    EXPECT_FALSE(BuildEvent(1, "s", {EventValue::Number(1)}));
    // A text is not converted into a number even if it looks like one.
    EXPECT_FALSE(BuildEvent(1, "i", {EventValue::Text("1")}));
    EXPECT_FALSE(BuildEvent(1, "s", {}));
    // The '*' has no use for a value, so the one given is left over and the event is refused.
    EXPECT_FALSE(BuildEvent(1, "*", {EventValue::Number(1)}));
}
