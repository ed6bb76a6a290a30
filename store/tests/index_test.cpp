/*
 * Drives index files through the Idx functions and checks the bytes on disk, the order in which
 * keys come back and the place of the cursor. Every test creates a file in its own scratch
 * directory and adds an index before inserting; indexes are numbered from 0 in the order they were
 * added. The handle remembers the current place: first, last and find calls set it, next and
 * previous calls move on from it, and a delete moves it too. Tests that compare page bytes close
 * the handle first and then read the file as a whole.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/bytecodec.h"
#include "store/index.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

constexpr uint32_t kPage0 = 209;

// Takes one byte more than the text, so the NUL that ends it becomes part of the key: "c" gives a
// key of 2 bytes.
std::string text_key(const std::string& s) { return std::string(s.c_str(), s.size() + 1); }

Result insert_text(IdxHandle& h, int index, const std::string& s, uint32_t rec, bool unique = false) {
    std::string k = text_key(s);
    return IdxInsertKey(h, index, k.data(), static_cast<int>(k.size()), rec, unique);
}
Result delete_text(IdxHandle& h, int index, const std::string& s, uint32_t rec) {
    std::string k = text_key(s);
    return IdxDeleteKey(h, index, k.data(), static_cast<int>(k.size()), rec);
}
Result insert_int(IdxHandle& h, int index, int32_t v, uint32_t rec) {
    uint8_t k[4];
    codec::put_i32(k, 0, v);
    return IdxInsertKey(h, index, k, 4, rec, false);
}
// Stops at the first NUL, so it suits text keys only.
std::string key_text(const IdxKey& k) { return std::string(reinterpret_cast<const char*>(k.bytes)); }

// A key of 120 characters, so that pages split after a few entries.
std::string long_key(int n) {
    char head[16];
    std::snprintf(head, sizeof head, "%06d", n);
    return head + std::string(114, 'x');
}

// Any result but kOk ends the walk, an error included, so callers must compare the whole list with
// what they expect.
std::vector<std::pair<std::string, uint32_t>> walk_text(IdxHandle& h, int index) {
    std::vector<std::pair<std::string, uint32_t>> v;
    IdxKey k;
    for (Result r = IdxFirstKey(h, index, k); !r; r = IdxNextKey(h, index, k)) v.emplace_back(key_text(k), k.rec);
    return v;
}

}  // namespace

TEST(IndexFile, NewFileBytesHeaderPageAndEntries) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("t.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    ASSERT_TRUE(h);
    EXPECT_EQ(0, storetest::add_index(*h, kKeyTextNoCase));
    EXPECT_EQ(1, storetest::add_index(*h, kKeyInt32));
    ASSERT_EQ(Result::kOk, insert_text(*h, 0, "AB", 0x1000));
    IdxClose(h);

    auto f = storetest::read_all(p);
    ASSERT_EQ(209u + 2 * 1038, f.size());
    const uint8_t sig[16] = {'Z', '6', 'P', 'D', 'B', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0};
    EXPECT_EQ(0, std::memcmp(f.data(), sig, 16));
    for (int i = 16; i < 35; ++i) EXPECT_EQ(0, f[i]) << i;  // no password
    EXPECT_EQ(0x02, f[35]);
    EXPECT_EQ(0x01, f[36]);
    EXPECT_EQ(0u, codec::get_u32(f.data(), 37));  // free list
    EXPECT_EQ(2, codec::get_u16(f.data(), 41));   // indexes
    EXPECT_EQ(0x12345678u, codec::get_u32(f.data(), 43));
    EXPECT_EQ(3, codec::get_u16(f.data(), 47));  // three writes within one second
    EXPECT_EQ(kPage0, codec::get_u32(f.data(), 49));
    EXPECT_EQ(kPage0 + 1038, codec::get_u32(f.data(), 53));
    // The header has room for 32 page addresses, which end at 49 + 32 * 4 = 177. One byte for each
    // index follows, and 32 of those end the header at 209, where the first page starts.
    for (int i = 2; i < 32; ++i) EXPECT_EQ(0u, codec::get_u32(f.data(), 49 + 4 * i));
    EXPECT_EQ(1, f[177]);
    EXPECT_EQ(3, f[178]);
    for (int i = 179; i < 209; ++i) EXPECT_EQ(0, f[i]);

    // The 23 bytes in use are 10 + 3 for the key with its NUL and 10 for the sentinel, which
    // counts as an entry.
    const uint8_t page0[18 + 23] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // parent, previous, next
        1, 0, 2, 0, 23, 0,                   // leaf, 2 entries, 23 bytes
        0x00, 0x10, 0, 0, 3, 0, 0, 0, 0, 0, 'A', 'B', 0,  // the key
        0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0,                // the sentinel
    };
    EXPECT_EQ(0, std::memcmp(f.data() + kPage0, page0, sizeof page0));
    for (size_t i = kPage0 + sizeof page0; i < kPage0 + 1038; ++i) ASSERT_EQ(0, f[i]) << i;
    // An index without keys still owns a leaf page that holds just the sentinel.
    const uint8_t page1[18 + 10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 10, 0,
                                    0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(f.data() + kPage0 + 1038, page1, sizeof page1));
}

TEST(IndexFile, PagesOfAFileWithAPasswordAreScrambledWithTheSlot) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("s.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, p, "abc");
    ASSERT_TRUE(h);
    storetest::add_index(*h, kKeyTextNoCase);
    ASSERT_EQ(Result::kOk, insert_text(*h, 0, "AB", 0x1000));
    IdxClose(h);
    auto f = storetest::read_all(p);
    ASSERT_EQ(209u + 1038, f.size());
    EXPECT_EQ(3, codec::get_u16(f.data(), 33));
    // Zeroed in full because all 1038 bytes are compared below: the unused rest of the page is
    // scrambled along with the entries.
    uint8_t plain[1038] = {};
    const uint8_t head[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 23, 0,
                            0x00, 0x10, 0, 0, 3, 0, 0, 0, 0, 0, 'A', 'B', 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    std::memcpy(plain, head, sizeof head);
    storetest::reference_scramble(plain, 1038, f.data() + 16, 3);
    EXPECT_EQ(0, std::memcmp(f.data() + kPage0, plain, 1038));

    EXPECT_FALSE(storetest::made<IdxHandle>(IdxOpen, env, p, "abd"));
    std::unique_ptr<IdxHandle> refused;
    EXPECT_EQ(Result::kBadPassword, IdxOpen(env, p, "", refused));
    EXPECT_FALSE(refused);
    // The password is matched without regard to case, so "ABC" opens the file made with "abc".
    auto again = storetest::made<IdxHandle>(IdxOpen, env, p, "ABC");
    ASSERT_TRUE(again);
    IdxKey k;
    ASSERT_EQ(Result::kOk, IdxFirstKey(*again, 0, k));
    EXPECT_EQ("AB", key_text(k));
}

TEST(IndexFile, EmptyIndexUniqueFlagAndKeyLengths) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("u.KIX"), "");
    storetest::add_index(*h, kKeyTextNoCase);
    IdxKey k;
    EXPECT_EQ(Result::kNotFound, IdxFirstKey(*h, 0, k));
    EXPECT_EQ(Result::kNotFound, IdxNextKey(*h, 0, k));
    EXPECT_EQ(Result::kNotFound, IdxLastKey(*h, 0, k));
    EXPECT_EQ(Result::kOk, insert_text(*h, 0, "same", 1, true));
    // The unique flag refuses a key only together with the same record address. Without the flag
    // even an equal pair goes in, as "SAME" with record 1 does below.
    EXPECT_EQ(Result::kOk, insert_text(*h, 0, "same", 2, true));  // another record: not equal
    EXPECT_EQ(Result::kExists, insert_text(*h, 0, "same", 1, true));
    EXPECT_EQ(Result::kOk, insert_text(*h, 0, "SAME", 1, false));
    uint8_t big[129] = {};
    EXPECT_EQ(Result::kBadArgument, IdxInsertKey(*h, 0, big, 129, 5, false));
    EXPECT_EQ(Result::kBadArgument, IdxInsertKey(*h, 0, big, -1, 5, false));
    EXPECT_EQ(Result::kOk, IdxInsertKey(*h, 0, big, 128, 5, false));
    // A delete needs the record address to match as well; "same" is present, but not for record 9.
    EXPECT_EQ(Result::kNotFound, delete_text(*h, 0, "same", 9));
    EXPECT_EQ(Result::kDamaged, insert_text(*h, 7, "x", 1));  // no such index
}

TEST(IndexFile, EqualKeysAreOrderedByRecordAddressAndFoundFromTheFirst) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("e.CIX"), "");
    storetest::add_index(*h, kKeyTextNoCase);
    for (uint32_t rec : {900u, 30u, 0x80000000u, 400u}) ASSERT_EQ(Result::kOk, insert_text(*h, 0, "Smith", rec));
    ASSERT_EQ(Result::kOk, insert_text(*h, 0, "Jones", 5));
    ASSERT_EQ(Result::kOk, insert_text(*h, 0, "Taylor", 1));
    auto all = walk_text(*h, 0);
    // Record addresses compare as unsigned numbers. As a signed number 0x80000000 would be
    // negative and come before 30.
    std::vector<std::pair<std::string, uint32_t>> want = {
        {"Jones", 5}, {"Smith", 30}, {"Smith", 400}, {"Smith", 900}, {"Smith", 0x80000000u}, {"Taylor", 1}};
    EXPECT_EQ(want, all);
    IdxKey k;
    std::string key = text_key("smith");
    ASSERT_EQ(Result::kOk, IdxFindKey(*h, 0, key.data(), static_cast<int>(key.size()), k));
    EXPECT_EQ(30u, k.rec);
    ASSERT_EQ(Result::kOk, IdxNextKey(*h, 0, k));
    EXPECT_EQ(400u, k.rec);
    std::string after = text_key("Zz");
    EXPECT_EQ(Result::kNotFound, IdxFindKey(*h, 0, after.data(), static_cast<int>(after.size()), k));
    std::string exact = text_key("Smith");
    // The exact search takes key and address together and sets the cursor, so the next key is the
    // one after 900. Address 901 lies between two entries and must not settle for a neighbour.
    EXPECT_EQ(Result::kOk, IdxFindEntry(*h, 0, exact.data(), static_cast<int>(exact.size()), 900));
    ASSERT_EQ(Result::kOk, IdxNextKey(*h, 0, k));
    EXPECT_EQ(0x80000000u, k.rec);
    EXPECT_EQ(Result::kNotFound, IdxFindEntry(*h, 0, exact.data(), static_cast<int>(exact.size()), 901));
}

TEST(IndexFile, WalksBothWaysAcrossManyPages) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("w.RIX"), "pw");
    storetest::add_index(*h, kKeyText);
    // 7919 and 300 have no common factor, so i * 7919 % 300 hits each number from 0 to 299 once,
    // in mixed order: 0, 119, 238, 57 and so on.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(Result::kOk, insert_text(*h, 0, long_key((i * 7919) % 300), static_cast<uint32_t>(i)));
    size_t keys;
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    EXPECT_EQ(300u, keys);
    IdxKey k;
    int n = 0;
    for (Result r = IdxFirstKey(*h, 0, k); !r; r = IdxNextKey(*h, 0, k)) ASSERT_EQ(long_key(n++), key_text(k));
    EXPECT_EQ(300, n);
    // n stands at 300 after the forward walk and counts down here, so the final check for 0 also
    // catches a backward walk that stops early.
    for (Result r = IdxLastKey(*h, 0, k); !r; r = IdxPrevKey(*h, 0, k)) ASSERT_EQ(long_key(--n), key_text(k));
    EXPECT_EQ(0, n);
}

TEST(IndexFile, FirstKeyOfAnIntegerIndexIncludesNegativeKeys) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("n.RIX"), "");
    storetest::add_index(*h, kKeyInt32);
    storetest::add_index(*h, kKeyInt16);
    // Integers are stored low byte first, so comparing raw bytes would misplace them; -5 starts
    // with 0xFB and would follow 7. The order has to come from the signed value.
    for (int32_t v : {7, -5, 0, -100000, 3}) ASSERT_EQ(Result::kOk, insert_int(*h, 0, v, 1));
    for (int16_t v : {-2, 9}) {
        uint8_t k[2];
        codec::put_i16(k, 0, v);
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 1, k, 2, 1, false));
    }
    IdxKey k;
    std::vector<int32_t> got;
    for (Result r = IdxFirstKey(*h, 0, k); !r; r = IdxNextKey(*h, 0, k)) got.push_back(codec::get_i32(k.bytes, 0));
    EXPECT_EQ((std::vector<int32_t>{-100000, -5, 0, 3, 7}), got);
    ASSERT_EQ(Result::kOk, IdxFirstKey(*h, 1, k));
    EXPECT_EQ(-2, codec::get_i16(k.bytes, 0));
}

TEST(IndexFile, CursorAfterDeleteGoesBackToTheKeyBeforeIt) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("d.RIX"), "");
    storetest::add_index(*h, kKeyTextNoCase);
    for (auto s : {"a", "b", "c", "d"}) ASSERT_EQ(Result::kOk, insert_text(*h, 0, s, 1));
    IdxKey k;
    std::string c = text_key("c");
    ASSERT_EQ(Result::kOk, IdxFindKey(*h, 0, c.data(), 2, k));
    ASSERT_EQ(Result::kOk, delete_text(*h, 0, "c", 1));
    // The cursor stood on the deleted "c". Going back must give "b", without skipping it or
    // needing a new search.
    ASSERT_EQ(Result::kOk, IdxPrevKey(*h, 0, k));
    EXPECT_EQ("b", key_text(k));
    // Deleting the last key leaves the cursor at the end.
    ASSERT_EQ(Result::kOk, delete_text(*h, 0, "d", 1));
    ASSERT_EQ(Result::kOk, IdxPrevKey(*h, 0, k));
    EXPECT_EQ("b", key_text(k));
}

TEST(IndexFile, CustomComparisonMustBeRegistered) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("c.KIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    storetest::add_index(*h, kKeyCustom);
    uint8_t key[1] = {3};
    // With no comparison set, a key cannot be placed and the insert fails. It leaves nothing
    // behind: the walk below finds the 3 only once.
    EXPECT_EQ(Result::kDamaged, IdxInsertKey(*h, 0, key, 1, 1, false));
    // Descending order of the first byte.
    IdxSetCompare(*h, 0, [](const uint8_t* a, size_t, const uint8_t* b, size_t) { return int(b[0]) - int(a[0]); });
    for (uint8_t v : {3, 9, 1}) {
        key[0] = v;
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, key, 1, v, false));
    }
    IdxKey k;
    std::vector<int> got;
    for (Result r = IdxFirstKey(*h, 0, k); !r; r = IdxNextKey(*h, 0, k)) got.push_back(k.bytes[0]);
    EXPECT_EQ((std::vector<int>{9, 3, 1}), got);
}

TEST(IndexFile, DeletingGreatestKeysKeepsEveryParentEntryACopyOfItsChild) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("g.RIX"), "");
    storetest::add_index(*h, kKeyText);
    const int n = 400;  // three levels of 120-byte keys
    for (int i = 0; i < n; ++i) ASSERT_EQ(Result::kOk, insert_text(*h, 0, long_key(i * 2), 1));
    // Delete from the top down within the lower half: each delete removes
    // the greatest key of some page in turn.
    for (int i = n / 2; i > 0; --i) {
        ASSERT_EQ(Result::kOk, delete_text(*h, 0, long_key(i * 2), 1)) << i;
        size_t keys;
        ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys)) << i;
        ASSERT_EQ(static_cast<size_t>(n - (n / 2 - i + 1)), keys);
    }
    // Keys between the remaining ones land where a search finds them.
    for (int i = 1; i < n / 2; ++i) ASSERT_EQ(Result::kOk, insert_text(*h, 0, long_key(i * 2 + 1), 2));
    for (int i = 1; i < n / 2; ++i) {
        std::string k = text_key(long_key(i * 2 + 1));
        ASSERT_EQ(Result::kOk, IdxFindEntry(*h, 0, k.data(), static_cast<int>(k.size()), 2)) << i;
    }
    size_t keys;
    EXPECT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
}

TEST(IndexFile, DeletingEverythingLeavesAnEmptyRootAndReusesFreedPages) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("f.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    storetest::add_index(*h, kKeyText);
    for (int i = 0; i < 120; ++i) ASSERT_EQ(Result::kOk, insert_text(*h, 0, long_key(i), 1));
    // Read while the handle is still open: the size on disk already includes the pages added by
    // the inserts.
    int64_t grown = static_cast<int64_t>(storetest::read_all(p).size());
    for (int i = 0; i < 120; ++i) ASSERT_EQ(Result::kOk, delete_text(*h, 0, long_key(i), 1)) << i;
    IdxKey k;
    EXPECT_EQ(Result::kNotFound, IdxFirstKey(*h, 0, k));
    size_t keys;
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    EXPECT_EQ(0u, keys);
    // A free list that is not empty shows that pages emptied by the deletes were handed back.
    EXPECT_NE(0u, h->free_head());
    // The same keys in the same order need no more pages than the first time, so the file may not
    // grow past its earlier size.
    for (int i = 0; i < 120; ++i) ASSERT_EQ(Result::kOk, insert_text(*h, 0, long_key(i), 1));
    EXPECT_GE(grown, static_cast<int64_t>(storetest::read_all(p).size()));  // freed pages serve again
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    EXPECT_EQ(120u, keys);
}
