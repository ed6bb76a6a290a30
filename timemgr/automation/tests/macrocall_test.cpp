// The macro functions' table, the argument readers over damaged blocks,
// the records of the inserts and the VARIABLE answers, against blocks
// worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/bytecodec.h"
#include "common/talk.h"
#include "platform/cvnappdb.h"
#include "timemgr/automation/logic/execnames.h"
#include "timemgr/automation/logic/macrocall.h"

namespace timemgr::automation {
namespace {

using Bytes = std::vector<uint8_t>;

// The cases mix numbers at the ends and inside of the table's ranges with numbers that have no
// entry. 0x10000 + 1000 has the same low 16 bits as 1000, so a lookup that narrowed the number to
// a word would wrongly find it.
TEST(MacroFunctions, TableAnswersItsNumbersOnly) {
    struct Case {
        uint32_t number;
        bool found;
        MacroAction action;
        int value;
    } cases[] = {
        {1000, true, MacroAction::kMoveDays, 1},   {1003, true, MacroAction::kMoveDays, -7},
        {1005, true, MacroAction::kMoveMonths, -1}, {1053, true, MacroAction::kMenu, 105},
        {1101, true, MacroAction::kInsertAppointment, 0}, {1208, true, MacroAction::kMenu, 312},
        {1209, true, MacroAction::kMenu, 311},     {1259, true, MacroAction::kToolbar, 0},
        {1300, true, MacroAction::kMenu, 500},     {999, false, {}, 0},
        {1008, false, {}, 0},                      {2000, false, {}, 0},
        {70000, false, {}, 0},                     {0x10000 + 1000, false, {}, 0},
    };
    for (const Case& c : cases) {
        const MacroFunction* f = MacroFindFunction(c.number);
        ASSERT_EQ(f != nullptr, c.found) << c.number;
        // A number without an entry ends its case here. Its action and value in the table above
        // are only fillers, and there is no entry to compare them with.
        if (!f) continue;
        EXPECT_EQ(f->action, c.action) << c.number;
        EXPECT_EQ(f->value, c.value) << c.number;
    }
    EXPECT_EQ(MacroFindFunction(1129)->variant, kLinked);
    EXPECT_EQ(MacroFindFunction(1104)->variant, kTentative);
}

// 1101 with a DATE, a left-out TIME, a NUMBER 45 and a STRING whose length
// runs past the end of the block.
Bytes DamagedCall() {
    // The call starts with an 8-byte head, its numbers stored low byte first: the id in two bytes,
    // the function in four (4D 04 00 00 is 0x44D, 1101) and the argument count in two.
    Bytes b = {0x07, 0x00, 0x4D, 0x04, 0x00, 0x00, 0x04, 0x00};  // id 7, 1101, count 4
    // Appends one argument: a 19-byte header with the type name zero-filled to 17 bytes and the
    // length at offset 17, then the value. The length is passed apart from the value so that an
    // argument can claim more bytes than it brings.
    auto arg = [&](const char* type, Bytes value, uint16_t length) {
        Bytes h(19, 0);
        std::memcpy(h.data(), type, std::strlen(type));
        codec::put_u16(h.data(), 17, length);
        b.insert(b.end(), h.begin(), h.end());
        b.insert(b.end(), value.begin(), value.end());
    };
    arg("DATE", {0x60, 0xAE, 0x0A, 0x00}, 4);  // 700000
    arg("TIME", {}, 0);
    Bytes n(8);
    // 45.9 tells truncation from rounding: the integer reader must give 45, not 46.
    talk::PutDouble(n.data(), 45.9);
    arg("NUMBER", n, 8);
    arg("STRING", {'L', 'u'}, 6);  // says 6, holds 2
    return b;
}

TEST(MacroFunctions, ArgumentsReadByPositionAndFallBackToDefaults) {
    const Bytes block = DamagedCall();
    // The damaged last argument does not spoil the call: the head and the three arguments before
    // it must still be readable.
    auto call = talk::ReadCall(block);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->callId, 7);
    EXPECT_EQ(call->function, 1101u);
    EXPECT_EQ(MacroArgLong(MacroArgAt(*call, 0), 1), 700000u);
    // An argument of length 0 keeps its place, so TIME yields its default while NUMBER stays at
    // position 2.
    EXPECT_EQ(MacroArgWord(MacroArgAt(*call, 1), 540), 540);   // left out
    EXPECT_EQ(MacroArgInt(MacroArgAt(*call, 2), 30), 45);      // truncated
    EXPECT_EQ(MacroArgAt(*call, 3), nullptr);                  // ran past the end
    EXPECT_EQ(MacroArgText(MacroArgAt(*call, 3), 80), "");
    // Position 4 lies past the four arguments the head counts, and the reader takes the default
    // there too.
    EXPECT_EQ(MacroArgInt(MacroArgAt(*call, 4), 2), 2);
    // A DATE argument only two bytes long takes the default.
    talk::Value shortDate{talk::Type::kDate, "DATE", std::span<const uint8_t>(block.data() + 27, 2)};
    // The value starts at offset 27, after the 8-byte head and the first 19-byte argument header,
    // so the span holds only the first two of the date's four bytes.
    EXPECT_EQ(MacroArgLong(&shortDate, 99), 99u);
    const char text[] = "Lunch with Bob";
    talk::Value s{talk::Type::kString, "STRING",
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text), sizeof text)};
    // The limit counts characters without a terminator: 5 keeps all of "Lunch". The value itself
    // includes its NUL, which must not become part of the text read below.
    EXPECT_EQ(MacroArgText(&s, 5), "Lunch");
    EXPECT_EQ(MacroArgText(&s, 80), "Lunch with Bob");
    // A header shorter than 8 bytes is no call.
    EXPECT_FALSE(talk::ReadCall(std::span<const uint8_t>(block.data(), 7)));
}

TEST(MacroFunctions, InsertsBuildTheirRecords) {
    using R = cvnappdb::AppRecord;
    ItemInsert a;
    a.date = 700000;
    a.start = 540;
    a.length = 30;
    a.type = 2;
    // The second argument becomes the record's owner and the third its SetBy; the pair gives the
    // alarm switch and its lead.
    auto rec = BuildInsertedAppointment(a, "ANNA", "ANNA", {true, 15});
    ASSERT_TRUE(rec);
    EXPECT_EQ(codec::get<R::Date>(rec->data()), 700000u);
    EXPECT_EQ(codec::get<R::EndDate>(rec->data()), 700000u);
    EXPECT_EQ(codec::get<R::Start>(rec->data()), 540);
    EXPECT_EQ(codec::get<R::End>(rec->data()), 570);
    // The type goes into the high byte (2 << 8 is 0x0200) and the alarm switch is bit 0x01.
    EXPECT_EQ(codec::get<R::Flags>(rec->data()), 0x0201);
    EXPECT_EQ(codec::get<R::AlarmLead>(rec->data()), 15);
    EXPECT_STREQ(reinterpret_cast<const char*>(rec->data() + R::Owner::offset), "ANNA");

    a.start = 0;  // no time: no end
    a.variant = kLinked;
    rec = BuildInsertedAppointment(a, "ANNA", "BOB", {false, 0});
    ASSERT_TRUE(rec);
    EXPECT_EQ(codec::get<R::End>(rec->data()), 0);
    // Type 2 again, now with 0x80 for the linked variant, and no 0x01 since the alarm is off.
    EXPECT_EQ(codec::get<R::Flags>(rec->data()), 0x0280);
    EXPECT_STREQ(reinterpret_cast<const char*>(rec->data() + R::SetBy::offset), "BOB");

    a.start = 1430;  // the end stops at the day's last minute
    // 1430 + 30 would be 1460, past the last minute of the day, 1439.
    EXPECT_EQ(codec::get<R::End>(BuildInsertedAppointment(a, "A", "A", {})->data()), 1439);
    // -1 and 1440 lie just outside the valid starts 0 to 1439; such a start yields no record at
    // all instead of being clamped.
    for (int32_t bad : {-1, 1440, 30000}) {
        a.start = bad;
        EXPECT_FALSE(BuildInsertedAppointment(a, "A", "A", {})) << bad;
    }

    using T = cvnappdb::TaskRecord;
    struct Case {
        int32_t priority;
        uint16_t bits;
    } cases[] = {{0, 0}, {-2, 0}, {1, 0}, {3, 2}, {4, 3}, {9, 3}};
    // The low two bits hold the priority less one, held within 0 to 3: 3 gives 2, 9 gives 3, and 0
    // or -2 give 0. With type 5 in the high byte and 0x04 for tentative, priority 3 makes 0x0506.
    for (const Case& c : cases) {
        ItemInsert t;
        t.date = 700001;
        t.completion = 700009;
        t.priority = c.priority;
        t.type = 5;
        t.variant = kTentative;
        const AppImage task = BuildInsertedTask(t, "ANNA", "ANNA");
        EXPECT_EQ(codec::get<T::Flags>(task.data()), 0x0504 | c.bits) << c.priority;
        EXPECT_EQ(codec::get<T::Commence>(task.data()), 700001u);
        EXPECT_EQ(codec::get<T::Due>(task.data()), 700009u);
    }
}

TEST(MacroFunctions, VariablesAnswerInReplyBlocks) {
    VariableFacts f;
    f.fileName = "WORK";
    f.description = "Work";
    f.date = 700000;
    f.viewKind = 0;  // weekly
    auto request = [](uint16_t id, uint32_t variable) { return talk::WriteVariable(id, variable); };
    const Bytes name = MacroVariableReply(request(3, 100), &f);
    // A reply is the request's id, a result code (0 for success), the 17-byte type name, the
    // value's length and the value. The length 5 counts the NUL of "WORK".
    const Bytes expectName = {0x03, 0x00, 0x00, 0x00, 'S', 'T', 'R', 'I', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0x05, 0x00, 'W', 'O', 'R', 'K', 0};
    EXPECT_EQ(name, expectName);
    const Bytes date = MacroVariableReply(request(4, 102), &f);
    const Bytes expectDate = {0x04, 0x00, 0x00, 0x00, 'D', 'A', 'T', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0x04, 0x00, 0x60, 0xAE, 0x0A, 0x00};
    EXPECT_EQ(date, expectDate);
    const Bytes kind = MacroVariableReply(request(5, 103), &f);
    // 31 is the 23-byte reply header plus an 8-byte double, which therefore starts at offset 23.
    ASSERT_EQ(kind.size(), 31u);
    EXPECT_EQ(talk::ReadDouble(kind.data() + 23), 0.0);
    f.viewKind = 5;
    EXPECT_EQ(talk::ReadDouble(MacroVariableReply(request(5, 103), &f).data() + 23), 5.0);

    const Bytes bad = {0x06, 0x00, 0x01, 0x00};
    // An unknown variable and a known one asked without facts are refused alike: code 1 and a
    // header with no value after it.
    for (const Bytes& r : {MacroVariableReply(request(6, 104), &f), MacroVariableReply(request(6, 100), nullptr)}) {
        ASSERT_EQ(r.size(), 23u);
        EXPECT_EQ(Bytes(r.begin(), r.begin() + 4), bad);
    }
    // Too short for the number: code 1 with the call id it carries.
    const Bytes shortReq = {0x09, 0x00, 0x64};
    const Bytes r = MacroVariableReply(shortReq, &f);
    EXPECT_EQ(r[0], 0x09);
    EXPECT_EQ(r[2], 0x01);
}

}  // namespace
}  // namespace timemgr::automation

namespace timemgr::automation {
namespace {

TEST(MacroFunctions, LinkedInsertsBuildTheirHistoryEventAndLink) {
    LinkedContact c;
    c.database = "SAMPLEDATA";  // longer than the link's 8 characters
    c.proid = 1001;
    c.conid = 2002;
    c.recordNumber = 7;
    c.contactNumber = 9;
    const Bytes e = BuildLinkedHistoryEvent(c, kHistoryAppointment, 700000, 600, "ANNA", "Call back");
    Bytes expect = {7, 0, 0, 0, 9, 0, 0, 0, 0x60, 0xAE, 0x0A, 0x00, 0x58, 0x02, 'A', 'N', 'N', 'A', 0, 0, 0, 0, 0,
                    21, 0, 0, 0};
    // The 27 bytes so far end with the kind, 21; zeros fill the header up to offset 57, where the
    // program number 3 and the data length 10 follow.
    expect.resize(57, 0);
    expect.insert(expect.end(), {3, 0, 0, 0, 10, 0});
    for (char ch : std::string("Call back")) expect.push_back(static_cast<uint8_t>(ch));
    expect.push_back(0);
    EXPECT_EQ(e, expect);
    // The header takes 63 bytes; the 64 also counts the NUL after the nine characters of text.
    EXPECT_EQ(e.size(), 9u + 64u);

    const auto link = BuildLinkedItemLink(c, 0, 42, "ANNA", 700009, 0);
    // The database name is cut to 8 characters and still gets its NUL, so the field takes 9 bytes
    // and 1001 (E9 03) starts at offset 9. The record and contact numbers, 7 and 9, close the
    // link.
    Bytes expectLink = {'S', 'A', 'M', 'P', 'L', 'E', 'D', 'A', 0, 0xE9, 0x03, 0, 0, 0xD2, 0x07, 0, 0, 0, 0, 42, 0, 0, 0,
                        'A', 'N', 'N', 'A', 0, 0, 0, 0, 0, 0x69, 0xAE, 0x0A, 0x00, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(Bytes(link.begin(), link.end()), expectLink);
}

}  // namespace
}  // namespace timemgr::automation
