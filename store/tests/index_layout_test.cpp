// Page layouts written by splits, and the older entry layout of files
// before version 0x0102.
#include <gtest/gtest.h>

#include <cstring>

#include "common/bytecodec.h"
#include "store/index.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

// 128-byte keys: "k<n>" padded with '-' and ended by a NUL.
std::string key128(int n) {
    std::string s = "k" + std::to_string(n);
    s.resize(127, '-');
    return s + '\0';
}

struct PageBytes {
    const uint8_t* p;
    uint32_t parent() const { return codec::get_u32(p, 0); }
    uint32_t prev() const { return codec::get_u32(p, 4); }
    uint32_t next() const { return codec::get_u32(p, 8); }
    uint16_t leaf() const { return codec::get_u16(p, 12); }
    uint16_t count() const { return codec::get_u16(p, 14); }
    uint16_t used() const { return codec::get_u16(p, 16); }
    const uint8_t* entry(size_t off) const { return p + 18 + off; }
};

}  // namespace

TEST(IndexLayout, FirstSplitOfARootLeafBytes) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("split.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "");
    storetest::add_index(*h, kKeyText);
    for (int i = 0; i < 8; ++i) {
        std::string k = key128(i);
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, k.data(), 128, static_cast<uint32_t>(100 + i), false));
    }
    IdxClose(h);
    auto f = storetest::read_all(path);
    ASSERT_EQ(209u + 3 * 1038, f.size());
    const uint32_t p = 209, root = 209 + 1038, q = 209 + 2 * 1038;
    EXPECT_EQ(root, codec::get_u32(f.data(), 49));

    // The new root: the separator (a copy of the left half's last entry
    // with the left half as child), then the sentinel leading to the right.
    PageBytes r{f.data() + root};
    EXPECT_EQ(0u, r.parent());
    EXPECT_EQ(0u, r.prev());
    EXPECT_EQ(0u, r.next());
    EXPECT_EQ(0, r.leaf());
    EXPECT_EQ(2, r.count());
    EXPECT_EQ(138 + 10, r.used());
    EXPECT_EQ(103u, codec::get_u32(r.entry(0), 0));
    EXPECT_EQ(128, codec::get_u16(r.entry(0), 4));
    EXPECT_EQ(q, codec::get_u32(r.entry(0), 6));
    EXPECT_EQ(0, std::memcmp(r.entry(0) + 10, key128(3).data(), 128));
    EXPECT_EQ(0u, codec::get_u32(r.entry(138), 0));
    EXPECT_EQ(0xFFFF, codec::get_u16(r.entry(138), 4));
    EXPECT_EQ(p, codec::get_u32(r.entry(138), 6));

    // Left half at the new address: the entries that started in the first
    // half of the bytes in use.
    PageBytes l{f.data() + q};
    EXPECT_EQ(root, l.parent());
    EXPECT_EQ(0u, l.prev());
    EXPECT_EQ(p, l.next());
    EXPECT_EQ(1, l.leaf());
    EXPECT_EQ(4, l.count());
    EXPECT_EQ(4 * 138, l.used());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(100u + i, codec::get_u32(l.entry(138 * i), 0));
        EXPECT_EQ(0u, codec::get_u32(l.entry(138 * i), 6));
    }
    // Right half keeps the old address and takes the new key.
    PageBytes g{f.data() + p};
    EXPECT_EQ(root, g.parent());
    EXPECT_EQ(q, g.prev());
    EXPECT_EQ(0u, g.next());
    EXPECT_EQ(5, g.count());
    EXPECT_EQ(4 * 138 + 10, g.used());
    EXPECT_EQ(107u, codec::get_u32(g.entry(3 * 138), 0));
    EXPECT_EQ(0xFFFF, codec::get_u16(g.entry(4 * 138), 4));
}

TEST(IndexLayout, OlderFilesUseTheSixByteEntryAndEqualKeysAreEqual) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("old.RIX");
    { auto h = storetest::made<IdxHandle>(IdxCreate, env, path, ""); }
    auto f = storetest::read_all(path);
    codec::put_u16(f.data(), 35, 0x0101);
    storetest::write_all(path, f);

    auto h = storetest::made<IdxHandle>(IdxOpen, env, path, "");
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->new_layout());
    ASSERT_EQ(0, storetest::add_index(*h, kKeyTextNoCase));
    std::string ab("AB", 3);
    ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, ab.data(), 3, 0x1000, true));
    EXPECT_EQ(Result::kExists, IdxInsertKey(*h, 0, ab.data(), 3, 0x2000, true));  // same key is equal
    IdxClose(h);
    f = storetest::read_all(path);
    ASSERT_EQ(209u + 1038, f.size());
    const uint8_t page[18 + 15] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 15, 0,
                                   0x00, 0x10, 0, 0, 3, 0, 'A', 'B', 0,
                                   0, 0, 0, 0, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(f.data() + 209, page, sizeof page));

    // Many equal and distinct keys over several levels.
    h = storetest::made<IdxHandle>(IdxOpen, env, path, "");
    for (int i = 0; i < 120; ++i) {
        std::string k = key128(i % 30);
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, k.data(), 128, static_cast<uint32_t>(i + 1), false));
    }
    size_t keys;
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    EXPECT_EQ(121u, keys);
    // Internal pages hold the child in the first field.
    uint32_t root = codec::get_u32(h->header(), 49);
    f = storetest::read_all(path);
    EXPECT_EQ(0, codec::get_u16(f.data() + root, 12));
    uint32_t child = codec::get_u32(f.data() + root + 18, 0);
    EXPECT_EQ(root, codec::get_u32(f.data() + child, 0));
    // Every equal key can be deleted by its record address.
    for (int i = 0; i < 120; i += 2) {
        std::string k = key128(i % 30);
        ASSERT_EQ(Result::kOk, IdxDeleteKey(*h, 0, k.data(), 128, static_cast<uint32_t>(i + 1))) << i;
    }
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    EXPECT_EQ(61u, keys);
    IdxKey k;
    std::string k5 = key128(5);
    ASSERT_EQ(Result::kOk, IdxFindKey(*h, 0, k5.data(), 128, k));
    EXPECT_EQ(0, std::memcmp(k.bytes, k5.data(), 128));
}

TEST(IndexLayout, APageTakesEntriesWhileBytesInUseStayBelow1020) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("full.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "");
    storetest::add_index(*h, kKeyText);
    for (int i = 0; i < 7; ++i) {
        std::string k = key128(i + 1);
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, k.data(), 128, 1, false));  // 7 x 138 + 10 = 976
    }
    std::string k23(22, 'z');
    k23 += '\0';
    ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, k23.data(), 23, 1, false));  // 1009
    ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, "", 0, 1, false));             // 1019: still fits
    auto f = storetest::read_all(path);
    ASSERT_EQ(209u + 1038, f.size());
    EXPECT_EQ(1019, codec::get_u16(f.data() + 209, 16));
    EXPECT_EQ(10, codec::get_u16(f.data() + 209, 14));
    EXPECT_EQ(0, codec::get_u16(f.data() + 209 + 18 + 4, 0));  // the empty key sorts first
    ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, "", 0, 2, false));  // no room left: split
    IdxClose(h);
    EXPECT_EQ(209u + 3 * 1038, storetest::read_all(path).size());
}
