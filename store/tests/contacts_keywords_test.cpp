// The contact and keyword stores: packed bytes, full-width texts, the
// owner indexes and their order, deleting all of a main record, keys kept
// in step by updates.
#include <gtest/gtest.h>

#include <cstring>

#include "common/bytecodec.h"
#include "store/contacts.h"
#include "store/keywords.h"
#include "store_util.h"
#include "outputs.h"
#include "test_util.h"

using namespace store;
using storetest::entries;
using storetest::int_key;
using storetest::ScratchDir;
using storetest::TestEnv;
using storetest::text_key;

namespace {

// Texts 2 to 5 stay empty, and the numbers include a zero and a negative one, so the tests see how
// both are stored and keyed.
StoreContactRecord contact(uint32_t owner, uint16_t number, const std::string& name) {
    StoreContactRecord c;
    c.owner = owner;
    c.number = number;
    c.text[0] = "Mr";
    c.text[1] = name;
    c.text[6] = "Manager";
    c.text[7] = "Sales";
    c.text[8] = "KEY";
    c.numbers = {726467, 726468, 0, -5};
    return c;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

}  // namespace

TEST(ContactStore, StoredBytesAndNineKeys) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<ContactStore>(StoreContactCreate, env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    StoreContactRecord c = contact(0x01020304, 2, "Ann");
    uint32_t a = storetest::add(*s, c);
    // The first record of a new file without a password lies at 53; the byte checks below count
    // from there.
    ASSERT_EQ(53u, a);
    // Owner and number come first, low byte first, then nine texts each closed by a NUL. The four
    // empty ones shrink to a single NUL each, so the whole content is 6 + 29 + 20 = 55 bytes.
    std::string want = std::string("\x04\x03\x02\x01\x02\x00", 6) + "Mr" + '\0' + "Ann" + '\0' + std::string(4, '\0') +
                       "Manager" + '\0' + "Sales" + '\0' + "KEY" + '\0';
    // 726467 is 0x000B15C3, stored as C3 15 0B 00, and -5 becomes FB FF FF FF.
    const uint8_t nums[20] = {0xC3, 0x15, 0x0B, 0, 0xC4, 0x15, 0x0B, 0, 0, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    want.append(reinterpret_cast<const char*>(nums), sizeof nums);
    auto cdt = storetest::read_all(dir.file("DB.CDT"));
    // The content length is the word at offset 12 of the record, and the content starts at offset
    // 14.
    ASSERT_EQ(want.size(), codec::get_u16(cdt.data(), 53 + 12));
    EXPECT_EQ(0, std::memcmp(want.data(), cdt.data() + 53 + 14, want.size()));

    auto cix = storetest::read_all(dir.file("DB.CIX"));
    EXPECT_EQ(9, codec::get_u16(cix.data(), 41));
    // One type byte per index: the owner index, four text indexes, four number indexes.
    const uint8_t types[9] = {5, 1, 1, 1, 1, 3, 3, 3, 3};
    EXPECT_EQ(0, std::memcmp(types, cix.data() + 177, 9));
    // The owner key is the same six bytes that open the stored content. The explicit length is
    // needed because the string holds a NUL.
    EXPECT_EQ((Entries{{std::string("\x04\x03\x02\x01\x02\x00", 6), a}}), entries(s->index(), 0));
    EXPECT_EQ((Entries{{text_key("Ann"), a}}), entries(s->index(), 1));
    // Index order is not text order: index 2 holds text 8, while indexes 3 and 4 hold texts 6 and
    // 7.
    EXPECT_EQ((Entries{{text_key("KEY"), a}}), entries(s->index(), 2));
    EXPECT_EQ((Entries{{text_key("Manager"), a}}), entries(s->index(), 3));
    EXPECT_EQ((Entries{{text_key("Sales"), a}}), entries(s->index(), 4));
    EXPECT_EQ((Entries{{int_key(726467), a}}), entries(s->index(), 5));
    EXPECT_EQ((Entries{{int_key(0xFFFFFFFB), a}}), entries(s->index(), 8));
}

TEST(ContactStore, FullWidthTextsReadBackUnchanged) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<ContactStore>(StoreContactCreate, env, dir.file("DB"), "");
    // Each text is filled to its limit: 23 characters for texts 1, 6 and 7, 9 for text 0, 18 for
    // texts 2 to 5 and 12 for text 8.
    StoreContactRecord c = contact(53, 0, std::string(23, 'n'));
    c.text[0] = std::string(9, 't');
    for (int i = 2; i < 6; ++i) c.text[static_cast<size_t>(i)] = std::string(18, static_cast<char>('0' + i));
    c.text[6] = std::string(23, 'p');
    c.text[7] = std::string(23, 'd');
    c.text[8] = std::string(12, 'k');
    uint32_t a = storetest::add(*s, c);
    ASSERT_NE(0u, a);
    StoreContactRecord got;
    ASSERT_EQ(Result::kOk, s->read(got, a));
    EXPECT_EQ(c, got);
    // A 24th character makes the store refuse the record instead of cutting the text, and the
    // address given back stays 0.
    c.text[6] += 'x';
    uint32_t refused = 0;
    EXPECT_EQ(Result::kTooLong, s->add(c, refused));
    EXPECT_EQ(0u, refused);
}

TEST(ContactStore, OwnerIndexOrdersByOwnerNumberThenAddress) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<ContactStore>(StoreContactCreate, env, dir.file("DB"), "");
    uint32_t x = storetest::add(*s, contact(500, 1, "x"));
    uint32_t y = storetest::add(*s, contact(500, 1, "y"));  // same owner and number
    uint32_t z = storetest::add(*s, contact(500, 0, "z"));
    // Read as signed this owner would be negative and sort first; it has to come last.
    uint32_t w = storetest::add(*s, contact(0x80000000, 0, "w"));  // above as unsigned
    uint32_t v = storetest::add(*s, contact(400, 7, "v"));
    auto e = entries(s->index(), 0);
    ASSERT_EQ(5u, e.size());
    // Owner 400 comes first despite its number 7, then 500 with number 0. x and y have equal keys,
    // so their addresses decide.
    EXPECT_EQ((std::vector<uint32_t>{v, z, x, y, w}),
              (std::vector<uint32_t>{e[0].second, e[1].second, e[2].second, e[3].second, e[4].second}));
    StoreContactRecord c;
    EXPECT_EQ(z, storetest::first_of(*s, c, 500));
    EXPECT_EQ(x, storetest::next_of(*s, c, 500, true));
    EXPECT_EQ(y, storetest::next_of(*s, c, 500, true));
    EXPECT_EQ(0u, storetest::next_of(*s, c, 500, true));
    // 450 falls between two owners that exist. A search stops at the first entry of 500, which
    // must not be taken for a contact of 450.
    EXPECT_EQ(0u, storetest::first_of(*s, c, 450));
    EXPECT_EQ(5u, storetest::count(*s));
}

TEST(ContactStore, RemoveAllOfAMainRecordTakesExactlyItsContacts) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<ContactStore>(StoreContactCreate, env, dir.file("DB"), "");
    uint32_t keep1 = storetest::add(*s, contact(100, 0, "a"));
    // Owner 200 has a neighbour on each side in the index, so a removal that runs too far either
    // way would show.
    for (uint16_t n = 0; n < 3; ++n) storetest::add(*s, contact(200, n, "b"));
    uint32_t keep2 = storetest::add(*s, contact(300, 0, "c"));
    ASSERT_EQ(Result::kOk, s->remove_all_of(200));
    EXPECT_EQ(2u, storetest::count(*s));
    auto e = entries(s->index(), 0);
    ASSERT_EQ(2u, e.size());
    EXPECT_EQ(keep1, e[0].second);
    EXPECT_EQ(keep2, e[1].second);
    // The other eight indexes must lose the three contacts as well, leaving one entry for each
    // contact kept.
    for (int i = 1; i < 9; ++i) EXPECT_EQ(2u, entries(s->index(), i).size()) << i;
    // An owner without contacts is no failure.
    EXPECT_EQ(Result::kOk, s->remove_all_of(999));
}

TEST(ContactStore, UpdateMovesChangedKeysAndClearsTheClaim) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<ContactStore>(StoreContactCreate, env, dir.file("DB"), "");
    StoreContactRecord c = contact(100, 0, "Ann");
    uint32_t a = storetest::add(*s, c);
    StoreContactRecord got;
    EXPECT_TRUE(storetest::claim_at(*s, got, a, 42));
    // Starts from the claimed record as read, so the update is given a claim that it has to clear.
    c = got;
    c.number = 3;
    c.text[1] = "ANN";  // case only: key kept
    c.numbers[1] = 5;
    ASSERT_EQ(Result::kOk, s->update(a, c));
    // The claim is cleared in the caller's record too, which is why it can be compared with the
    // stored one below.
    EXPECT_EQ(0u, c.claim);
    EXPECT_EQ((Entries{{std::string("\x64\0\0\0\x03\0", 6), a}}), entries(s->index(), 0));
    // "ANN" equals "Ann" without case, so the old key stays in the index while the record itself
    // holds the new spelling.
    EXPECT_EQ((Entries{{text_key("Ann"), a}}), entries(s->index(), 1));
    EXPECT_EQ((Entries{{int_key(5), a}}), entries(s->index(), 6));
    ASSERT_EQ(Result::kOk, s->read(got, a));
    EXPECT_EQ(c, got);
    EXPECT_EQ(Result::kNotFound, s->update(a + 999, c));
    // Neither search value is a key: "an" finds "Ann" as a beginning without regard to case, and 4
    // finds the next higher number, 5.
    EXPECT_EQ(a, storetest::find_text(*s, got, "an", 1));
    EXPECT_EQ(a, storetest::find_number(*s, got, 4, 6));
    EXPECT_EQ(Result::kOk, s->remove(a));
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(entries(s->index(), i).empty()) << i;
    EXPECT_TRUE(StoreContactIsEmpty(StoreContactRecord{}));
}

TEST(KeywordStore, SlotBytesAndKeysOfBothIndexes) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<KeywordStore>(StoreKeywordCreate, env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    uint32_t a = storetest::add(*s, {0x35, "GOLF"});
    uint32_t b = storetest::add(*s, {0x35, "golf"});  // differs in case only: both kept
    // A slot takes 31 bytes, so the second one follows at 86.
    ASSERT_EQ(55u, a);
    ASSERT_EQ(55u + 31, b);
    auto kdt = storetest::read_all(dir.file("DB.KDT"));
    EXPECT_EQ(21, codec::get_u16(kdt.data(), 37));
    // The first byte, 86, equals the address of the second slot. The owner is at offset 10 and the
    // keyword at 14, with zeros filling the 17 bytes up to the slot's end.
    const uint8_t slot[31] = {86, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x35, 0, 0, 0, 'G', 'O', 'L', 'F'};
    EXPECT_EQ(0, std::memcmp(slot, kdt.data() + a, sizeof slot));
    auto kix = storetest::read_all(dir.file("DB.KIX"));
    EXPECT_EQ(2, codec::get_u16(kix.data(), 41));
    EXPECT_EQ(5, kix[177]);
    EXPECT_EQ(1, kix[178]);
    auto e0 = entries(s->index(), 0);
    ASSERT_EQ(2u, e0.size());
    // The key of index 0 is the slot's last 21 bytes, owner and padded keyword together.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot + 10), 21), e0[0].first);
    EXPECT_EQ(a, e0[0].second);  // equal without case: by slot address
    EXPECT_EQ(b, e0[1].second);
    EXPECT_EQ((Entries{{text_key("GOLF"), a}, {text_key("golf"), b}}), entries(s->index(), 1));
}

TEST(KeywordStore, KeywordsOfAMainRecord) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<KeywordStore>(StoreKeywordCreate, env, dir.file("DB"), "");
    storetest::add(*s, {300, "zeta"});
    uint32_t b = storetest::add(*s, {200, "beta"});
    // Added after "beta" but expected before it: within one owner the order is by keyword, not by
    // address.
    uint32_t a = storetest::add(*s, {200, "Alpha"});
    StoreKeywordRecord k;
    EXPECT_EQ(0u, storetest::first_of(*s, k, 100));  // none, although later records have some
    EXPECT_EQ(a, storetest::first_of(*s, k, 200));
    EXPECT_EQ("Alpha", k.keyword);
    EXPECT_EQ(b, storetest::next_of(*s, k, 200, true));
    EXPECT_EQ(0u, storetest::next_of(*s, k, 200, true));
    EXPECT_EQ(Result::kOk, s->has_keyword(200, "beta"));
    // Unlike the index order, has_keyword tells upper from lower case.
    EXPECT_EQ(Result::kNotFound, s->has_keyword(200, "BETA"));
    EXPECT_EQ(Result::kNotFound, s->has_keyword(300, "beta"));
    // Index 1 has the keyword alone as its key, so the owner 0 given here plays no part.
    EXPECT_EQ(b, storetest::find(*s, k, {0, "b"}, 1));

    ASSERT_EQ(Result::kOk, s->update(b, {200, "gamma"}));
    EXPECT_EQ(Result::kOk, s->has_keyword(200, "gamma"));
    // Still three entries: the key of "beta" went when "gamma" came.
    EXPECT_EQ(3u, entries(s->index(), 1).size());
    // 17 characters would fill the keyword's 17 bytes and leave no room for a NUL. Update and add
    // both refuse them.
    EXPECT_EQ(Result::kTooLong, s->update(b, {200, std::string(17, 'x')}));
    EXPECT_EQ(0u, storetest::add(*s, {1, std::string(17, 'x')}));
    ASSERT_EQ(Result::kOk, s->remove_all_of(200));
    // Only "zeta" of owner 300 is left, in the data file and in both indexes.
    EXPECT_EQ(1u, storetest::count(*s));
    EXPECT_EQ(1u, entries(s->index(), 0).size());
    EXPECT_EQ(1u, entries(s->index(), 1).size());
    EXPECT_EQ(0u, storetest::first_of(*s, k, 200));
}
