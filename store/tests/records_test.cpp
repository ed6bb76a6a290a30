// The record store: packed bytes, which indexes get keys, updates that
// replace only changed keys, long stored texts, claims, reported errors
// and cursors that survive changes.
#include <gtest/gtest.h>

#include <cstring>

#include "common/bytecodec.h"
#include "store/records.h"
#include "store/setlayout.h"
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

// Checks the card store from three sides: the raw bytes of its .RDT and .RIX files, the entries of
// its indexes, and the records it gives back. The cards made here fill seven texts; five feed
// indexes 0 to 4, while texts 14 and 25 reach an index only if the set body's flags ask for it.
// Most tests take a fresh store from the fixture, change it through add, update or remove, and
// then look at the indexes or walk them. Flags must be set before the change whose keys they are
// to govern.
StoreCardRecord card(const std::string& company, const std::string& postcode = "3000") {
    StoreCardRecord r;
    r.text[0] = company;
    r.text[5] = postcode;
    r.text[6] = "Retail";
    r.text[7] = "Small";
    r.text[8] = "Bob";
    r.text[13] = "opt14";
    r.text[24] = "opt25";
    return r;
}

// The store works on the fixture's own body array: set_flags writes into it later, and the next
// add follows the new flags without another set_body. The store is declared last, so it is
// destroyed before the body, the environment and the directory it uses. With the body zeroed, no
// optional index is on at first.
struct Fixture {
    ScratchDir dir;
    TestEnv env;
    uint8_t body[SetFileBody::kSize] = {};
    std::unique_ptr<CardStore> s;
    Fixture(std::string_view pw = "") {
        s = storetest::made<CardStore>(StoreCardCreate, env, dir.file("DB"), pw);
        s->set_body(body);
    }
    void set_flags(uint16_t f) { codec::put<SetFileBody::IndexFlags>(body, f); }
    size_t keys_in(int index) { return entries(s->index(), index).size(); }
};

}  // namespace

TEST(CardStore, StoredBytesAndIndexEntries) {
    Fixture f;
    StoreCardRecord r = card("Acme");
    r.tag = 1;
    r.notepads[2] = 0x1234;
    uint32_t a = storetest::add(*f.s, r);
    ASSERT_EQ(53u, a);
    StoreCardClose(f.s);

    // The record string: 25 texts with their NULs, tag, claim, notepads.
    std::string want = "Acme";
    want += '\0';
    want += std::string(4, '\0') + "3000" + '\0' + "Retail" + '\0' + "Small" + '\0' + "Bob" + '\0';
    want += std::string(4, '\0') + "opt14" + '\0' + std::string(10, '\0') + "opt25" + '\0';
    ASSERT_EQ(25u, static_cast<size_t>(std::count(want.begin(), want.end(), '\0')));
    // The numbers take 46 bytes: 6 for the tag and the claim, then ten notepad addresses of 4
    // bytes each.
    std::string nums(46, '\0');
    nums[0] = 1;
    // Notepad 2 starts at 6 + 4 * 2 = 14 and holds 34 12 00 00, low byte first. The other nine
    // were not set and are stored as four 0xFF bytes.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 4; ++j) nums[static_cast<size_t>(6 + 4 * i + j)] = static_cast<char>(i == 2 ? (0x1234 >> (8 * j)) : 0xFF);
    want += nums;
    auto rdt = storetest::read_all(f.dir.file("DB.RDT"));
    // The texts take 57 bytes and the numbers 46, together 103. With the 14 bytes in front of the
    // data that makes 117, for which the file gives 128.
    ASSERT_EQ(53u + 128, rdt.size());
    ASSERT_EQ(want.size(), codec::get_u16(rdt.data(), 53 + 12));
    EXPECT_EQ(0, std::memcmp(want.data(), rdt.data() + 53 + 14, want.size()));

    // The index file: 18 indexes, 17 of key type 1 and the last of type 3;
    // index 0's root leaf holds the key and the sentinel.
    auto rix = storetest::read_all(f.dir.file("DB.RIX"));
    EXPECT_EQ(18, codec::get_u16(rix.data(), 41));
    for (int i = 0; i < 18; ++i) EXPECT_EQ(i == 17 ? 3 : 1, rix[177 + static_cast<size_t>(i)]) << i;
    uint32_t root0 = codec::get_u32(rix.data(), 49);
    const uint8_t* page = rix.data() + root0;
    EXPECT_EQ(1, codec::get_u16(page, 12));
    EXPECT_EQ(2, codec::get_u16(page, 14));
    // The first 15 bytes are the key's entry: record address 53, length 5 counting the NUL, four
    // zero bytes and the text. The other 10 are the sentinel, which has 0xFFFF in place of a
    // length and no text.
    const uint8_t entry[] = {53, 0, 0, 0, 5, 0, 0, 0, 0, 0, 'A', 'c', 'm', 'e', 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(sizeof entry, codec::get_u16(page, 16));
    EXPECT_EQ(0, std::memcmp(entry, page + 18, sizeof entry));
}

TEST(CardStore, OptionalIndexesFollowTheSetBodyFlags) {
    Fixture f;
    uint32_t a = storetest::add(*f.s, card("Acme"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(1u, f.keys_in(i)) << i;
    // The card does have texts 14 and 25, but with no flag set they get no key.
    for (int i = 5; i < 18; ++i) EXPECT_EQ(0u, f.keys_in(i)) << i;
    // Bit n of the flags switches on index 5 + n: 0x0801 has bits 0 and 11 set, which gives
    // indexes 5 and 16.
    f.set_flags(0x0801);  // index 5 (text 14) and index 16 (text 25)
    StoreCardRecord t = card("Beta");
    t.tag = 2;
    uint32_t b = storetest::add(*f.s, t);
    // Only b appears. Switching an index on does not add keys for records stored earlier.
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{text_key("opt14"), b}}), entries(f.s->index(), 5));
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{text_key("opt25"), b}}), entries(f.s->index(), 16));
    // Index 17 depends on the tag and not on the flags: a record with a nonzero tag is entered
    // under its own address.
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{int_key(b), b}}), entries(f.s->index(), 17));
    for (int i = 6; i < 16; ++i) EXPECT_EQ(0u, f.keys_in(i)) << i;
    EXPECT_EQ(2u, f.keys_in(0));
    // Deleting reads the flags again: the keys of b go, a's stay.
    ASSERT_EQ(Result::kOk, f.s->remove(b));
    EXPECT_EQ(0u, f.keys_in(5));
    EXPECT_EQ(0u, f.keys_in(17));
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{text_key("Acme"), a}}), entries(f.s->index(), 0));
    EXPECT_EQ(1u, storetest::count(*f.s));
}

TEST(CardStore, UpdateReplacesOnlyKeysThatChanged) {
    Fixture f;
    StoreCardRecord r = card("Acme");
    uint32_t a = storetest::add(*f.s, r);
    r.text[0] = "ACME";   // case only: the key stays as it was
    r.text[6] = "Trade";  // a real change
    r.tag = 1;
    // An update does not take over a claim from the caller. It sets the field to 0 in the caller's
    // record, and the comparison after reading back shows that 0 was stored too.
    r.claim = 99;
    ASSERT_EQ(Result::kOk, f.s->update(a, r));
    EXPECT_EQ(0u, r.claim);
    // The index keeps the old spelling while the record itself now reads "ACME".
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{text_key("Acme"), a}}), entries(f.s->index(), 0));
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{text_key("Trade"), a}}), entries(f.s->index(), 2));
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{int_key(a), a}}), entries(f.s->index(), 17));
    StoreCardRecord got;
    ASSERT_EQ(Result::kOk, f.s->read(got, a));
    EXPECT_EQ(r, got);
    // Clearing the tag takes the record out of index 17 again, the reverse of the update above.
    r.tag = 0;
    ASSERT_EQ(Result::kOk, f.s->update(a, r));
    EXPECT_EQ(0u, f.keys_in(17));
}

TEST(CardStore, UpdateAndDeleteReportTheirErrors) {
    Fixture f;
    StoreCardRecord r = card("Acme");
    uint32_t a = storetest::add(*f.s, r);
    EXPECT_EQ(Result::kNotFound, f.s->update(a + 1000, r));
    EXPECT_EQ(Result::kNotFound, f.s->remove(a + 1000));
    StoreCardRecord longer = r;
    longer.text[0] = std::string(39, 'x');  // one more than the field holds
    EXPECT_EQ(Result::kTooLong, f.s->update(a, longer));
    // The address starts at 0 so that the check below can show that a refused add leaves it alone.
    uint32_t refused = 0;
    EXPECT_EQ(Result::kTooLong, f.s->add(longer, refused));
    EXPECT_EQ(0u, refused);
    StoreCardRecord got;
    // After the refused calls both the record and its key must be as before, so the width is
    // checked before anything is changed.
    ASSERT_EQ(Result::kOk, f.s->read(got, a));
    EXPECT_EQ(r, got);
    EXPECT_EQ(1u, f.keys_in(0));
    longer.text[0] = std::string(38, 'x');  // exactly the width
    EXPECT_EQ(Result::kOk, f.s->update(a, longer));
}

TEST(CardStore, StoredTextLongerThanItsFieldReadsEmpty) {
    Fixture f;
    StoreCardRecord r = card("Acme");
    uint8_t buf[kCardMaxStored + 100];
    size_t n = 0;
    ASSERT_EQ(Result::kOk, StoreCardPack(r, buf, n));
    // Put a text of 45 characters in place of text 6 (width 11).
    std::string packed(reinterpret_cast<char*>(buf), n);
    size_t at = packed.find("3000");
    // Only the four characters are replaced and the NUL behind them stays, so the texts that
    // follow can still be told apart.
    packed.replace(at, 4, std::string(45, 'p'));
    packed[0] = '\x07';  // a control character in text 1
    // The bytes go straight into the record file, because the store's own add refuses a text wider
    // than its field.
    uint32_t a = storetest::add(f.s->records(), reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
    StoreCardRecord got;
    ASSERT_EQ(Result::kOk, f.s->read(got, a));
    // A control character reads as a space, and the rest of the text is kept.
    EXPECT_EQ(" cme", got.text[0]);
    // A text too long for its field is dropped whole and not cut to 11 characters; the fields
    // behind it are unaffected.
    EXPECT_EQ("", got.text[5]);
    EXPECT_EQ("Retail", got.text[6]);
    EXPECT_EQ("opt25", got.text[24]);
    EXPECT_EQ(r.notepads, got.notepads);
    // A record cut short of its numbers is damaged.
    uint32_t b = storetest::add(f.s->records(), reinterpret_cast<const uint8_t*>(packed.data()), packed.size() - 3);
    EXPECT_EQ(Result::kDamaged, f.s->read(got, b));
}

TEST(CardStore, ClaimsAndTheirRelease) {
    Fixture f;
    std::vector<uint32_t> active{7};
    // The check captures the list by reference, so clearing the list later is enough to make
    // holder 7 count as gone.
    f.s->set_claim_check([&](uint32_t who) { return std::find(active.begin(), active.end(), who) != active.end(); });
    uint32_t a = storetest::add(*f.s, card("Acme"));
    StoreCardRecord got;
    EXPECT_TRUE(storetest::claim_at(*f.s, got, a, 7));
    EXPECT_EQ(7u, got.claim);
    EXPECT_FALSE(storetest::claim_at(*f.s, got, a, 8));  // held by an active holder
    EXPECT_EQ(7u, got.claim);
    active.clear();
    // 8 is not in the list either and still gets the claim: what counts is whether the present
    // holder is active, not the one who asks.
    EXPECT_TRUE(storetest::claim_at(*f.s, got, a, 8));  // the holder is gone
    ASSERT_EQ(Result::kOk, f.s->read(got, a));
    EXPECT_EQ(8u, got.claim);
    ASSERT_EQ(Result::kOk, f.s->release(a));
    ASSERT_EQ(Result::kOk, f.s->read(got, a));
    EXPECT_EQ(0u, got.claim);
}

TEST(CardStore, FindStepAndReadAtKeepTheirPlaceAcrossChanges) {
    Fixture f;
    std::vector<uint32_t> addr;
    // By name the order is alpha, bravo, charlie, delta, echo, which is addr 1, 3, 4, 0, 2. The
    // steps on index 0 below follow that order.
    for (const char* n : {"delta", "alpha", "echo", "bravo", "charlie"}) addr.push_back(storetest::add(*f.s, card(n)));
    StoreCardRecord r;
    EXPECT_EQ(addr[3], storetest::find(*f.s, r, "b", 0));
    EXPECT_EQ("bravo", r.text[0]);
    // A change on another index between two steps does not move the walk.
    StoreCardRecord c = r;
    c.text[8] = "Zed";
    c.tag = 1;
    ASSERT_EQ(Result::kOk, f.s->update(addr[3], c));
    EXPECT_EQ(addr[4], storetest::step(*f.s, r, 0, true));
    EXPECT_EQ(addr[0], storetest::step(*f.s, r, 0, true));
    // Deleting the entry the cursor stands on: the walk goes on behind it.
    ASSERT_EQ(Result::kOk, f.s->remove(addr[0]));
    EXPECT_EQ(addr[2], storetest::step(*f.s, r, 0, true));
    EXPECT_EQ(0u, storetest::step(*f.s, r, 0, true));
    EXPECT_EQ("echo", r.text[0]);  // left as it was
    // The failed step left the cursor behind the last entry, so one step back gives echo again and
    // not charlie.
    EXPECT_EQ(addr[2], storetest::step(*f.s, r, 0, false));
    bool positioned = false;
    // Reading by address also places the cursor of index 0 on alpha, so the next step gives bravo.
    ASSERT_EQ(Result::kOk, f.s->read_at(r, addr[1], 0, &positioned));
    EXPECT_TRUE(positioned);
    EXPECT_EQ(addr[3], storetest::step(*f.s, r, 0, true));
    EXPECT_EQ(addr[3], storetest::find_tagged(*f.s, r, 0));
    EXPECT_EQ(0u, storetest::find(*f.s, r, "zzz", 0));
    // List order is the order of adding.
    EXPECT_EQ(addr[1], storetest::first_in_list(*f.s, r));
    EXPECT_EQ(addr[2], storetest::next_in_list(*f.s, r, addr[1], true));
    EXPECT_EQ(addr[1], storetest::next_in_list(*f.s, r, addr[2], false));
}

TEST(CardStore, NotepadChainsAreFreed) {
    Fixture f;
    auto notes = storetest::made<NoteStore>(StoreNoteCreate, f.env, f.dir.file("DB"), "");
    StoreCardRecord r = card("Acme");
    uint32_t blocks[2];
    for (auto& b : blocks) ASSERT_EQ(Result::kOk, notes->alloc_block(b));
    uint8_t nb[kNoteBlockSize] = {};
    // The link must be set to kNoteNone, since the zeroed buffer would otherwise name address 0 as
    // the next block. Each block is thus a chain of its own.
    codec::put_u32(nb, 4, kNoteNone);
    for (auto b : blocks) ASSERT_EQ(Result::kOk, notes->write_block(nb, b));
    r.notepads[0] = blocks[0];
    r.notepads[9] = blocks[1];
    ASSERT_EQ(Result::kOk, f.s->delete_notepads(*notes, r));
    // A freed chain goes to the front of the free list, so this head shows that notepad 9 was
    // freed after notepad 0.
    EXPECT_EQ(blocks[1], notes->free_head());
    EXPECT_TRUE(StoreCardIsEmpty(StoreCardRecord{}));
    EXPECT_FALSE(StoreCardIsEmpty(r));
}

TEST(CardStore, ChangesOfAReadOnlyStoreReportTheRefusal) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("DB");
    uint32_t a;
    {
        auto s = storetest::made<CardStore>(StoreCardCreate, env, base, "");
        a = storetest::add(*s, card("Acme"));
    }
    // The first store is gone at the end of the block above, so both files are closed before they
    // are made read-only.
    storetest::ReadOnlyHold hold_rdt(base + ".RDT");
    storetest::ReadOnlyHold hold_rix(base + ".RIX");
    if (!hold_rdt.active()) GTEST_SKIP() << "running with rights that ignore read-only files";
    auto s = storetest::made<CardStore>(StoreCardOpen, env, base, "");
    ASSERT_TRUE(s);
    StoreCardRecord r = card("Other");
    uint32_t refused = 0;
    EXPECT_EQ(Result::kReadOnly, s->add(r, refused));
    EXPECT_EQ(Result::kReadOnly, s->update(a, r));
    EXPECT_EQ(Result::kReadOnly, s->remove(a));
    // A claim is stored in the record, so taking one counts as a change and fails as well.
    EXPECT_FALSE(storetest::claim_at(*s, r, a, 5));
    EXPECT_EQ(Result::kReadOnly, s->release(a));
    StoreCardRecord got;
    // Lookups still work, and the card is found under its old name, so the refused update and
    // remove left its key in place.
    EXPECT_EQ(a, storetest::find(*s, got, "acme", 0));
}

TEST(CardStore, NoBufferFromThePoolGivesNoStore) {
    ScratchDir dir;
    TestEnv env;
    // Leave room for the index file's page buffers only.
    void* hog = env.pool.alloc(StorePool::kDefaultMaxParagraphs * StorePool::kParagraph - 6000);
    // A request takes one paragraph more than its whole paragraphs. With 16-byte paragraphs, 6000
    // bytes are 375 of them, so 374 remain in a pool of the default size.
    ASSERT_TRUE(hog);
    std::unique_ptr<CardStore> s;
    EXPECT_EQ(Result::kNoMemory, StoreCardCreate(env, dir.file("DB"), "", s));
    EXPECT_FALSE(s);
    env.pool.free(hog);
    // This opens and does not create: the failed create had already made the files, and they form
    // a usable store with no records.
    ASSERT_EQ(Result::kOk, StoreCardOpen(env, dir.file("DB"), "", s));
    EXPECT_EQ(0u, storetest::count(*s));
}
