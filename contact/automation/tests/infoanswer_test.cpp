// CVNINFO answers byte for byte: texts and lists, history entries, note
// blocks, the roles and address fields of the header, and the items that
// changes announce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/automation/logic/advise.h"
#include "contact/automation/logic/infoanswer.h"
#include "platform/cvndb.h"

using namespace contact::automation;

namespace {

// The bytes come from the view's own length, so callers pass an explicit count; a plain literal
// would stop at its first NUL and lose the terminators being checked.
Answer Bytes(std::string_view s) { return Answer(s.begin(), s.end()); }

}  // namespace

TEST(InfoAnswer, TextsNumbersAndLists) {
    EXPECT_EQ(Bytes(std::string_view("Acme\0", 5)), TextAnswer("Acme"));
    EXPECT_EQ(Answer{0}, EmptyAnswer());
    EXPECT_EQ(Bytes(std::string_view("-7\0", 3)), NumberAnswer(-7));
    EXPECT_EQ(Bytes(std::string_view("120,340\0", 8)), CountsAnswer(120, 340));
    EXPECT_EQ(Bytes(std::string_view("1\0", 2)), FlagAnswer(true));
    EXPECT_EQ(Bytes(std::string_view("0\0", 2)), FlagAnswer(false));

    // Index 1 yields an empty text, so the lists below also cover an entry that consists of its
    // NUL alone.
    auto name = [](int i) { return i == 1 ? std::string() : "f" + std::to_string(i); };
    EXPECT_EQ(Bytes(std::string_view("f2\0", 3)), ListAnswer(false, 2, 4, name));
    EXPECT_EQ(Bytes(std::string_view("\0", 1)), ListAnswer(false, 1, 4, name));   // an empty value
    EXPECT_EQ(Answer{0}, ListAnswer(false, -1, 4, name));                          // out of range
    // The count is exclusive: with 4 entries the last valid index is 3.
    EXPECT_EQ(Answer{0}, ListAnswer(false, 4, 4, name));
    // All: each text with its NUL, then one more NUL.
    EXPECT_EQ(Bytes(std::string_view("f0\0\0f2\0f3\0\0", 11)), ListAnswer(true, -1, 4, name));

    // The year is padded to four digits, month and day to two, so year 5 gives "0005". A first
    // argument of 0 gives an empty text whatever the other numbers are.
    EXPECT_EQ("20240229", DateText(1, 2024, 2, 29));
    EXPECT_EQ("00050102", DateText(1, 5, 1, 2));
    EXPECT_EQ("", DateText(0, 1, 1, 1));
}

// An entry is a 63-byte head, whose last two bytes (offset 61) hold the data length, followed by
// the data. The answer puts a 16-bit total in front: 63 + 10 = 73, so 75 bytes in all.
TEST(InfoAnswer, HistoryEntriesAreSizedByTheirOwnLength) {
    // An entry of 10 data bytes read whole, with room to spare behind it.
    std::vector<uint8_t> read(63 + 1024, 0xEE);
    codec::put_u16(read.data(), 61, 10);
    for (int i = 0; i < 10; ++i) read[63 + i] = static_cast<uint8_t>('a' + i);
    read[63 + 4] = 0;  // a NUL inside the data does not end it
    Answer a = HistoryAnswer(std::span<const uint8_t>(read));
    ASSERT_EQ(2u + 73u, a.size());
    EXPECT_EQ(73, codec::get_u16(a.data(), 0));
    EXPECT_EQ(0, a[2 + 63 + 4]);
    EXPECT_EQ('j', a[2 + 72]);

    // A length beyond what was read is capped at the bytes read, and no
    // byte behind them is looked at.
    std::vector<uint8_t> cut(63 + 20, 'x');
    // The entry claims 4000 data bytes but only 20 follow the head, so the total is 63 + 20 = 83.
    codec::put_u16(cut.data(), 61, 4000);
    a = HistoryAnswer(std::span<const uint8_t>(cut));
    EXPECT_EQ(83, codec::get_u16(a.data(), 0));
    EXPECT_EQ(2u + 83u, a.size());

    EXPECT_EQ((Answer{0, 0}), HistoryAnswer(std::nullopt));
    // 40 bytes end before the length at offset 61, so this read is answered like no entry at all:
    // a 16-bit length of 0.
    std::vector<uint8_t> headless(40, 0);
    EXPECT_EQ((Answer{0, 0}), HistoryAnswer(std::span<const uint8_t>(headless)));
}

TEST(InfoAnswer, NoteBlocksFollowTheirRecordsChain) {
    uint8_t block[NoteBlockLayout::kSize] = {};
    codec::put_u32(block, 0, 4242);  // owner
    codec::put_u32(block, 4, 77);    // next
    // Only 5 of the 12 text bytes stored from offset 14 count, so the answer stops after "Hello".
    codec::put_u16(block, 8, 5);
    std::memcpy(block + 14, "Hello, world", 12);
    codec::put_u32(block, 10, 0xFFFFFFFFu);

    NoteStep s = NoteBlockStep(std::span<const uint8_t, NoteBlockLayout::kSize>(block), 4242);
    EXPECT_EQ(Bytes(std::string_view("\x05\0Hello", 7)), s.answer);
    EXPECT_EQ(77, s.next);

    // Another record's block ends the chain with the length 0.
    s = NoteBlockStep(std::span<const uint8_t, NoteBlockLayout::kSize>(block), 4243);
    EXPECT_EQ((Answer{0, 0}), s.answer);
    EXPECT_EQ(-1, s.next);

    // A text length beyond the block's text is held to 256 bytes; the last
    // block of a chain names -1.
    codec::put_u16(block, 8, 1000);
    // All ones read back as the signed value -1, the same value that ends the chain in the other
    // cases.
    codec::put_u32(block, 4, 0xFFFFFFFFu);
    s = NoteBlockStep(std::span<const uint8_t, NoteBlockLayout::kSize>(block), 4242);
    EXPECT_EQ(256, codec::get_u16(s.answer.data(), 0));
    EXPECT_EQ(258u, s.answer.size());
    EXPECT_EQ(-1, s.next);

    s = NoteBlockStep(std::nullopt, 4242);
    EXPECT_EQ((Answer{0, 0}), s.answer);
    EXPECT_EQ(-1, s.next);
}

TEST(InfoAnswer, RolesAndAddressFieldsComeFromTheHeader) {
    int16_t special[cvndb::kSpecialFields];
    // -1 means that no field is assigned. Slots not set below keep it, which is why the fax and
    // appointment roles return -1.
    for (int16_t& s : special) s = -1;
    special[cvndb::kCompany] = 0;
    special[cvndb::kContactName] = 2;
    special[cvndb::kPhone] = 8;
    special[cvndb::kEmail] = 40;
    // Field indexes run from 0 to 75, so 76 is the first one out of range and the role reads as
    // unassigned.
    special[cvndb::kTelex] = 76;  // no such field
    special[cvndb::kStreet1] = 3;
    special[cvndb::kMail1] = 21;
    special[cvndb::kStreetCity] = 5;
    special[cvndb::kMailCountry] = 39;

    struct Role {
        FieldRole role;
        int field;
    } roles[] = {
        {FieldRole::kCompany, 0}, {FieldRole::kName, 2},   {FieldRole::kPhone, 8},       {FieldRole::kFax, -1},
        {FieldRole::kEmail, 40},  {FieldRole::kTelex, -1}, {FieldRole::kAppointment, -1},
    };
    for (const Role& r : roles) EXPECT_EQ(r.field, RoleField(special, r.role)) << RoleName(r.role);

    // The callback turns an index into its own text, so each expected value shows which field was
    // read.
    RecordAddress address(special, [](int field) { return "F" + std::to_string(field); });
    EXPECT_EQ("F3", address.Text(AddressPart::kLine1, false));
    EXPECT_EQ("F21", address.Text(AddressPart::kLine1, true));
    EXPECT_EQ("F5", address.Text(AddressPart::kCity, false));
    EXPECT_EQ("F39", address.Text(AddressPart::kCountry, true));
    // An unassigned slot gives nullopt rather than an empty text, which keeps a missing field
    // apart from a blank one.
    EXPECT_EQ(std::nullopt, address.Text(AddressPart::kCity, true));
    EXPECT_EQ(std::nullopt, address.Text(AddressPart::kState, false));
    EXPECT_EQ(std::optional<std::string>("F21\r\nF5"), ComposeAddress("(|1/<C)", address));
}

TEST(InfoAdvise, ListKeepsFieldItemsOnce) {
    AdviseList list;
    EXPECT_TRUE(list.Add("fieldinfoname"));
    // Duplicates are found without regard to case, and the spelling added first is the one kept.
    EXPECT_FALSE(list.Add("FIELDINFONAME"));
    EXPECT_TRUE(list.Add("CFieldInfo3"));
    EXPECT_TRUE(list.Add("address(<1/<C)"));
    EXPECT_FALSE(list.Add("dbdesc"));
    EXPECT_FALSE(list.Add("status"));
    EXPECT_EQ((std::vector<std::string>{"fieldinfoname", "CFieldInfo3", "address(<1/<C)"}), list.items());
}

TEST(InfoAdvise, ChangesAnnounceTheirItemsInOrder) {
    AdviseList list;
    list.Add("fieldinfoname");
    list.Add("address(<C)");
    // Values are field indexes in role order, with -1 for a role that has no field.
    RoleFields roles = {0, 2, 8, 2, -1, -1, -1};  // the fax role shares field 2 here

    auto items = [](const std::vector<Announcement>& a) {
        std::vector<std::string> out;
        // "~" marks an announcement whose endsOnFailure is false and "*" one with wholeRecord set,
        // so one string compares all three members.
        for (const Announcement& x : a) out.push_back(x.item + (x.endsOnFailure ? "" : "~") + (x.wholeRecord ? "*" : ""));
        return out;
    };
    // Field -1 stands for all fields: the two general items come first, then the list's own items
    // in the order they were added.
    EXPECT_EQ((std::vector<std::string>{"fieldinfo*", "dialnumbers", "fieldinfoname~", "address(<C)~"}),
              items(FieldChangeAnnouncements(-1, roles, list)));
    // Index 2 is announced as number 3, then once for each role that shares the field. The address
    // item on the list is not announced here.
    EXPECT_EQ((std::vector<std::string>{"fieldinfo3", "fieldinfoname", "fieldinfofax"}),
              items(FieldChangeAnnouncements(2, roles, list)));
    EXPECT_EQ((std::vector<std::string>{"fieldinfo76"}), items(FieldChangeAnnouncements(75, roles, list)));
    EXPECT_EQ((std::vector<std::string>{"fieldname9", "fieldnamephone"}), items(FieldNameAnnouncements(8, roles)));

    auto all = FieldNameAnnouncements(-1, roles);
    // One general item, 76 numbered ones and one for each of the four assigned roles. A role name
    // directly follows its field's number, so company comes right after "fieldname1".
    ASSERT_EQ(1u + 76u + 4u, all.size());
    EXPECT_EQ("fieldname", all[0].item);
    EXPECT_EQ("fieldname1", all[1].item);
    EXPECT_EQ("fieldnamecompany", all[2].item);
    EXPECT_EQ("fieldname76", all.back().item);

    EXPECT_EQ((std::vector<std::string>{"dbdesc~", "dbfile"}), items(DatabaseAnnouncements()));
}
