// Stored bytes of small index files worked out by hand: the scrambled
// password slot and pages, the split point, the merge threshold, the free
// list, the language tables in key order, and the key order of each key
// type. Every expected byte here comes from the file format, not from a
// run of the code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/storekey.h"
#include "store/index.h"
#include "store/lang.h"
#include "outputs.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

constexpr uint32_t kP = 209;              // first page
constexpr uint32_t kR = 209 + 1038;       // second page
constexpr uint32_t kQ = 209 + 2 * 1038;   // third page

// A text key of total length len (NUL included): c repeated, then NUL.
std::string tkey(char c, int len) { return std::string(static_cast<size_t>(len - 1), c) + '\0'; }

Result put(IdxHandle& h, int index, const std::string& k, uint32_t rec, bool unique = false) {
    return IdxInsertKey(h, index, k.data(), static_cast<int>(k.size()), rec, unique);
}
Result del(IdxHandle& h, int index, const std::string& k, uint32_t rec) {
    return IdxDeleteKey(h, index, k.data(), static_cast<int>(k.size()), rec);
}

struct Page {
    const uint8_t* p;
    uint32_t parent() const { return codec::get_u32(p, 0); }
    uint32_t prev() const { return codec::get_u32(p, 4); }
    uint32_t next() const { return codec::get_u32(p, 8); }
    int leaf() const { return codec::get_u16(p, 12); }
    int count() const { return codec::get_u16(p, 14); }
    int used() const { return codec::get_u16(p, 16); }
    uint32_t rec(size_t off) const { return codec::get_u32(p + 18 + off, 0); }
    int key_len(size_t off) const { return codec::get_i16(p + 18 + off, 4); }
    uint32_t child(size_t off) const { return codec::get_u32(p + 18 + off, 6); }
    uint8_t key0(size_t off) const { return p[18 + off + 10]; }
};

std::vector<uint32_t> recs_in_order(IdxHandle& h, int index) {
    std::vector<uint32_t> v;
    IdxKey k;
    for (Result r = IdxFirstKey(h, index, k); !r; r = IdxNextKey(h, index, k)) v.push_back(k.rec);
    return v;
}

}  // namespace

// "ABC" scrambled with Z6KEYS and its NUL: A^'Z' = 1B, B^'6'^1B = 6F,
// C^'K'^6F = 67. The page is scrambled with the slot (positions 0-3, the
// fourth being the zero slot byte behind the password).
TEST(LayoutReview, PasswordSlotAndScrambledPageBytes) {
    ASSERT_STREQ("Z6KEYS", storekey::kDefault);
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("pw.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "abc");
    ASSERT_TRUE(h);
    ASSERT_EQ(0, storetest::add_index(*h, kKeyTextNoCase));
    ASSERT_EQ(Result::kOk, put(*h, 0, std::string("AB", 3), 0x1000));
    IdxClose(h);
    auto f = storetest::read_all(path);
    ASSERT_EQ(209u + 1038, f.size());
    const uint8_t slot[19] = {0x1B, 0x6F, 0x67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0};
    EXPECT_EQ(0, std::memcmp(f.data() + 16, slot, sizeof slot));
    const uint8_t page[41] = {0x1B, 0x74, 0x13, 0x13, 0x08, 0x67, 0x00, 0x00, 0x1B, 0x74, 0x13,
                              0x13, 0x09, 0x66, 0x03, 0x03, 0x0F, 0x60, 0x07, 0x17, 0x0C, 0x63,
                              0x07, 0x07, 0x1C, 0x73, 0x14, 0x14, 0x4E, 0x63, 0x04, 0x04, 0x1F,
                              0x70, 0x17, 0xE8, 0x0C, 0x63, 0x04, 0x04, 0x1F};
    EXPECT_EQ(0, std::memcmp(f.data() + kP, page, sizeof page));
    const uint8_t tail[4] = {0x17, 0x17, 0x0C, 0x63};
    EXPECT_EQ(0, std::memcmp(f.data() + kP + 1034, tail, 4));
}

// A password of 17 characters fills the slot; the scrambler's last key
// position is then the low byte of the length field (0x11).
TEST(LayoutReview, SeventeenCharacterPasswordUsesTheLengthByteAsLastKeyPosition) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("p17.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "abcdefghijklmnopq");
    ASSERT_TRUE(h);
    ASSERT_EQ(0, storetest::add_index(*h, kKeyInt32));
    IdxClose(h);
    auto f = storetest::read_all(path);
    ASSERT_EQ(209u + 1038, f.size());
    const uint8_t slot[19] = {0x1B, 0x6F, 0x67, 0x66, 0x7A, 0x6F, 0x28, 0x3A, 0x45, 0x44,
                              0x4A, 0x5F, 0x41, 0x0F, 0x1A, 0x7C, 0x66, 0x11, 0x00};
    EXPECT_EQ(0, std::memcmp(f.data() + 16, slot, sizeof slot));
    // The empty root: leaf, one entry, 10 bytes, the sentinel.
    const uint8_t page[28] = {0x1B, 0x74, 0x13, 0x75, 0x0F, 0x60, 0x48, 0x72, 0x37, 0x73,
                              0x39, 0x66, 0x26, 0x29, 0x32, 0x4E, 0x22, 0x33, 0x28, 0x47,
                              0x20, 0x46, 0xC3, 0x53, 0x7B, 0x41, 0x04, 0x40};
    EXPECT_EQ(0, std::memcmp(f.data() + kP, page, sizeof page));
    const uint8_t tail[4] = {0x04, 0x40, 0x0A, 0x55};
    EXPECT_EQ(0, std::memcmp(f.data() + kP + 1034, tail, 4));
    EXPECT_TRUE(storetest::made<IdxHandle>(IdxOpen, env, path, "ABCDEFGHIJKLMNOPQ"));
    EXPECT_FALSE(storetest::made<IdxHandle>(IdxOpen, env, path, "abcdefghijklmnop"));
}

// Entries (sizes) a 138, b 138, c 138, d 27, e 138, f 138, g 138, h 17 and
// the sentinel: 882 bytes in use. i (138) makes 1020, which does not fit.
// Half of 882 is 441, where e starts: e stays in the left half with a-d.
TEST(LayoutReview, SplitKeepsTheEntryThatStartsAtHalfInTheLeftHalf) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("half.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "");
    ASSERT_EQ(0, storetest::add_index(*h, kKeyText));
    const int lens[] = {128, 128, 128, 17, 128, 128, 128, 7};
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Result::kOk, put(*h, 0, tkey(static_cast<char>('a' + i), lens[i]), 10u + i));
    ASSERT_EQ(209u + 1038, storetest::read_all(path).size());
    ASSERT_EQ(Result::kOk, put(*h, 0, tkey('i', 128), 18));
    IdxClose(h);
    auto f = storetest::read_all(path);
    ASSERT_EQ(209u + 3 * 1038, f.size());
    EXPECT_EQ(kR, codec::get_u32(f.data(), 49));

    Page left{f.data() + kQ};
    EXPECT_EQ(kR, left.parent());
    EXPECT_EQ(0u, left.prev());
    EXPECT_EQ(kP, left.next());
    EXPECT_EQ(1, left.leaf());
    EXPECT_EQ(5, left.count());
    EXPECT_EQ(441 + 138, left.used());
    EXPECT_EQ('e', left.key0(441));
    EXPECT_EQ(14u, left.rec(441));

    Page right{f.data() + kP};
    EXPECT_EQ(kR, right.parent());
    EXPECT_EQ(kQ, right.prev());
    EXPECT_EQ(0u, right.next());
    EXPECT_EQ(5, right.count());  // f g h i and the sentinel
    EXPECT_EQ(138 + 138 + 17 + 138 + 10, right.used());
    EXPECT_EQ('f', right.key0(0));
    EXPECT_EQ('i', right.key0(138 + 138 + 17));
    EXPECT_EQ(-1, right.key_len(138 + 138 + 17 + 138));

    Page root{f.data() + kR};
    EXPECT_EQ(0u, root.parent());
    EXPECT_EQ(0, root.leaf());
    EXPECT_EQ(2, root.count());
    EXPECT_EQ(148, root.used());
    EXPECT_EQ(14u, root.rec(0));  // the separator is a copy of e
    EXPECT_EQ(128, root.key_len(0));
    EXPECT_EQ(kQ, root.child(0));
    EXPECT_EQ('e', root.key0(0));
    EXPECT_EQ(-1, root.key_len(138));
    EXPECT_EQ(kP, root.child(138));
}

namespace {

// Left leaf A 138, B 138, C (10 + c_len), E 138 and right leaf F G H 138,
// I 45, J 138, sentinel (607 bytes) under one root. Deleting A and B
// leaves C and E: 117 + 138 = 255 bytes (no merge) or 116 + 138 = 254
// (merged into the right leaf).
std::unique_ptr<IdxHandle> build_two_leaves(TestEnv& env, const std::string& path, int c_len) {
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "");
    storetest::add_index(*h, kKeyText);
    const char names[] = "ABCEFGHIJ";
    for (int i = 0; i < 9; ++i) {
        int len = names[i] == 'C' ? c_len : names[i] == 'I' ? 35 : 128;
        EXPECT_EQ(Result::kOk, put(*h, 0, tkey(names[i], len), static_cast<uint32_t>(i + 1)));
    }
    EXPECT_EQ(Result::kOk, del(*h, 0, tkey('A', 128), 1));
    EXPECT_EQ(Result::kOk, del(*h, 0, tkey('B', 128), 2));
    return h;
}

}  // namespace

TEST(LayoutReview, APageMergesOnlyBelow255BytesAndFreedPagesChainFromTheHeader) {
    ScratchDir dir;
    {
        TestEnv env;
        std::string path = dir.file("m255.RIX");
        build_two_leaves(env, path, 107);
        auto f = storetest::read_all(path);
        ASSERT_EQ(209u + 3 * 1038, f.size());
        EXPECT_EQ(0u, codec::get_u32(f.data(), 37));  // nothing freed
        EXPECT_EQ(kR, codec::get_u32(f.data(), 49));
        Page left{f.data() + kQ};
        EXPECT_EQ(2, left.count());
        EXPECT_EQ(255, left.used());
        EXPECT_EQ(kR, left.parent());
        EXPECT_EQ(kP, left.next());
        EXPECT_EQ('C', left.key0(0));
        Page root{f.data() + kR};
        EXPECT_EQ(2, root.count());
        EXPECT_EQ(kQ, root.child(0));
    }
    {
        TestEnv env;
        std::string path = dir.file("m254.RIX");
        build_two_leaves(env, path, 106);
        auto f = storetest::read_all(path);
        ASSERT_EQ(209u + 3 * 1038, f.size());
        // The left leaf went first, then the root left with one child.
        EXPECT_EQ(kR, codec::get_u32(f.data(), 37));
        EXPECT_EQ(kQ, codec::get_u32(f.data() + kR, 0));
        EXPECT_EQ(0u, codec::get_u32(f.data() + kQ, 0));
        EXPECT_EQ(kP, codec::get_u32(f.data(), 49));
        Page merged{f.data() + kP};
        EXPECT_EQ(0u, merged.parent());
        EXPECT_EQ(0u, merged.prev());
        EXPECT_EQ(0u, merged.next());
        EXPECT_EQ(1, merged.leaf());
        EXPECT_EQ(8, merged.count());
        EXPECT_EQ(254 + 607, merged.used());
        EXPECT_EQ('C', merged.key0(0));
        EXPECT_EQ(3u, merged.rec(0));
        EXPECT_EQ('F', merged.key0(254));
    }
}

// This handle freed kQ and then kR (cached: kR -> kQ). Another program
// then made kQ the root of a new index and left kR alone on the free
// list. Adding an index must follow the list on disk, not the old image
// of kR in the cache, or kQ would be handed out a second time.
TEST(LayoutReview, AddingAnIndexFollowsTheFreeListOnDiskAfterAnotherProgramsChange) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("stale.RIX");
    auto h = build_two_leaves(env, path, 106);
    {
        auto f = storetest::read_all(path);
        ASSERT_EQ(kR, codec::get_u32(f.data(), 37));
        codec::put_u16(f.data(), 41, 2);
        codec::put_u32(f.data(), 49 + 4, kQ);
        f[177 + 1] = kKeyInt32;
        codec::put_u16(f.data(), 47, static_cast<uint16_t>(codec::get_u16(f.data(), 47) + 100));
        std::vector<uint8_t> leaf(1038, 0);
        codec::put_u16(leaf.data(), 12, 1);
        codec::put_u16(leaf.data(), 14, 1);
        codec::put_u16(leaf.data(), 16, 10);
        codec::put_i16(leaf.data(), 18 + 4, -1);
        std::memcpy(f.data() + kQ, leaf.data(), 1038);
        std::memset(f.data() + kR, 0, 1038);  // free, the last of the list
        storetest::write_all(path, f);
    }
    ASSERT_EQ(2, storetest::add_index(*h, kKeyInt32));
    auto f = storetest::read_all(path);
    EXPECT_EQ(kR, codec::get_u32(f.data(), 49 + 4 * 2));
    EXPECT_EQ(0u, codec::get_u32(f.data(), 37));
    ASSERT_EQ(3, storetest::add_index(*h, kKeyInt32));
    f = storetest::read_all(path);
    EXPECT_EQ(209u + 3 * 1038, codec::get_u32(f.data(), 49 + 4 * 3));  // a new page at the end
    for (int i = 0; i < 4; ++i) {
        size_t n;
        EXPECT_EQ(Result::kOk, IdxVerify(*h, i, n)) << i;
    }
}

// With CORVANE.LNG: 0x82 and 0x90 are a case pair of weights 'e' and 'E'.
// Type 0 sorts by weight with case, type 1 by the weight of the lower-case
// form; equal weights fall to the record address.
TEST(LayoutReview, LanguageTablesOrderTextKeysOfBothTextTypes) {
    ScratchDir dir;
    std::vector<uint8_t> lng(393, 0);
    lng[7] = 0x00;
    lng[8] = 0x01;
    for (int c = 128; c < 256; ++c) lng[9 + c - 128] = lng[137 + c - 128] = lng[265 + c - 128] = static_cast<uint8_t>(c);
    lng[9 + 0x90 - 128] = 0x82;
    lng[137 + 0x82 - 128] = 0x90;
    lng[265 + 0x82 - 128] = 'e';
    lng[265 + 0x90 - 128] = 'E';
    storetest::write_all(dir.file(kLangFileName), lng);
    TestEnv env;
    StoreLangLoad(env.lang, dir.path().string());
    ASSERT_TRUE(env.lang.loaded());

    // The password is upper-cased with ASCII rules only: 0x82 stays.
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("l.RIX"), "\x82z");
    ASSERT_TRUE(h);
    EXPECT_EQ(0x82 ^ 'Z', h->header()[16]);
    EXPECT_EQ('Z' ^ '6' ^ (0x82 ^ 'Z'), h->header()[17]);

    storetest::add_index(*h, kKeyText);
    storetest::add_index(*h, kKeyTextNoCase);
    struct { const char* text; uint32_t rec; } keys[] = {
        {"f", 1}, {"\x82", 2}, {"E", 3}, {"e", 4}, {"\x90", 5}, {"d", 6}};
    for (auto& k : keys)
        for (int i = 0; i < 2; ++i) ASSERT_EQ(Result::kOk, put(*h, i, std::string(k.text, 2), k.rec));
    EXPECT_EQ((std::vector<uint32_t>{3, 5, 6, 2, 4, 1}), recs_in_order(*h, 0));
    EXPECT_EQ((std::vector<uint32_t>{6, 2, 3, 4, 5, 1}), recs_in_order(*h, 1));
}

// Integers compare signed; equal keys order by the record address taken
// unsigned; key type 4 makes every key equal, whatever the address.
TEST(LayoutReview, KeyOrderOfTheNumericTypesAndTheKeylessType) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("n.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "");
    storetest::add_index(*h, kKeyInt16);
    storetest::add_index(*h, kKeyInt32);
    storetest::add_index(*h, kKeyNone);
    struct { int32_t v; uint32_t rec; } vals[] = {{1, 1}, {-1, 2}, {-32768, 3}, {1, 0x80000000u}, {1, 7}};
    for (auto& v : vals) {
        uint8_t k16[2], k32[4];
        codec::put_i16(k16, 0, static_cast<int16_t>(v.v));
        codec::put_i32(k32, 0, v.v * 65536);
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, k16, 2, v.rec, true));
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 1, k32, 4, v.rec, true));
    }
    const std::vector<uint32_t> want{3, 2, 1, 7, 0x80000000u};
    EXPECT_EQ(want, recs_in_order(*h, 0));
    EXPECT_EQ(want, recs_in_order(*h, 1));
    ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 2, "", 0, 5, true));
    EXPECT_EQ(Result::kExists, IdxInsertKey(*h, 2, "", 0, 6, true));
    IdxClose(h);
    // The 16-bit leaf: -32768 first, stored as 00 80.
    auto f = storetest::read_all(path);
    Page p16{f.data() + codec::get_u32(f.data(), 49)};
    EXPECT_EQ(5 * 12 + 10, p16.used());
    EXPECT_EQ(3u, p16.rec(0));
    EXPECT_EQ(2, p16.key_len(0));
    EXPECT_EQ(0x00, f[codec::get_u32(f.data(), 49) + 18 + 10]);
    EXPECT_EQ(0x80, f[codec::get_u32(f.data(), 49) + 18 + 11]);
}

// From the 255-byte case: deleting F, G and H leaves the right leaf with
// I 45, J 138 and the sentinel (193 bytes) and no next page, so it joins
// the left leaf. The root drops the left leaf's entry and points the
// sentinel's entry at it; the right leaf heads the free list.
TEST(LayoutReview, AShrunkenLastPageJoinsItsPreviousPage) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("prev.RIX");
    auto h = build_two_leaves(env, path, 107);
    for (char c : {'F', 'G', 'H'}) ASSERT_EQ(Result::kOk, del(*h, 0, tkey(c, 128), static_cast<uint32_t>(c - 'A')));
    IdxClose(h);
    auto f = storetest::read_all(path);
    ASSERT_EQ(209u + 3 * 1038, f.size());
    EXPECT_EQ(kP, codec::get_u32(f.data(), 37));
    EXPECT_EQ(0u, codec::get_u32(f.data() + kP, 0));
    EXPECT_EQ(kR, codec::get_u32(f.data(), 49));
    Page root{f.data() + kR};
    EXPECT_EQ(1, root.count());
    EXPECT_EQ(10, root.used());
    EXPECT_EQ(-1, root.key_len(0));
    EXPECT_EQ(kQ, root.child(0));
    Page v{f.data() + kQ};
    EXPECT_EQ(kR, v.parent());
    EXPECT_EQ(0u, v.prev());
    EXPECT_EQ(0u, v.next());
    EXPECT_EQ(5, v.count());
    EXPECT_EQ(255 + 193, v.used());
    EXPECT_EQ('I', v.key0(255));
    EXPECT_EQ(-1, v.key_len(255 + 45 + 138));
}

// Thirty equal keys over several leaves: a search with record address 0
// lands on the first of them, and the walk goes on in address order.
TEST(LayoutReview, FindKeyLandsOnTheFirstOfManyEqualKeys) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<IdxHandle>(IdxCreate, env, dir.file("eq.RIX"), "");
    storetest::add_index(*h, kKeyTextNoCase);
    ASSERT_EQ(Result::kOk, put(*h, 0, tkey('a', 128), 99));
    for (uint32_t rec = 30; rec >= 1; --rec) ASSERT_EQ(Result::kOk, put(*h, 0, tkey('m', 128), rec));
    ASSERT_EQ(Result::kOk, put(*h, 0, tkey('z', 128), 1));
    IdxKey k;
    std::string m = tkey('M', 128);
    ASSERT_EQ(Result::kOk, IdxFindKey(*h, 0, m.data(), 128, k));
    EXPECT_EQ(1u, k.rec);
    for (uint32_t rec = 2; rec <= 30; ++rec) {
        ASSERT_EQ(Result::kOk, IdxNextKey(*h, 0, k));
        EXPECT_EQ(rec, k.rec);
    }
    ASSERT_EQ(Result::kOk, IdxNextKey(*h, 0, k));
    EXPECT_EQ('z', k.bytes[0]);
    size_t n;
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, n));
    EXPECT_EQ(32u, n);
}
