// The notes file: header bytes, block allocation and the free list,
// self-linked blocks, scrambling, search across blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "common/bytecodec.h"
#include "store/notes.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

void fill_block(uint8_t* b, uint32_t owner, uint32_t next, std::string_view text) {
    std::memset(b, 0, kNoteBlockSize);
    codec::put_u32(b, 0, owner);
    codec::put_u32(b, 4, next);
    codec::put_u16(b, 8, static_cast<uint16_t>(text.size()));
    std::memcpy(b + 14, text.data(), text.size());
}

}  // namespace

TEST(NoteStore, HeaderAndFirstBlockAt40) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("DB");
    auto h = StoreNoteCreate(env, base, "");
    ASSERT_TRUE(h);
    auto file = storetest::read_all(base + ".NDT");
    ASSERT_EQ(40u, file.size());
    EXPECT_EQ(0, std::memcmp("Z6NP Vers 1.0\x1A", file.data(), 15));
    for (int i = 15; i < 34; ++i) EXPECT_EQ(0, file[static_cast<size_t>(i)]);
    EXPECT_EQ(0x0100, codec::get_u16(file.data(), 34));
    EXPECT_EQ(0xFFFF, codec::get_u16(file.data(), 36));
    EXPECT_EQ(0xFFFF, codec::get_u16(file.data(), 38));

    uint32_t a = 0;
    ASSERT_EQ(1, StoreNoteAllocBlock(*h, &a));
    EXPECT_EQ(40u, a);
    uint8_t b[kNoteBlockSize];
    fill_block(b, 53, kNoteNone, "hello");
    ASSERT_EQ(1, StoreNoteWriteBlock(*h, b, a));
    EXPECT_EQ(0, StoreNoteWriteBlock(*h, b, 39));
    codec::put_u16(b, 8, 257);
    EXPECT_EQ(0, StoreNoteWriteBlock(*h, b, a));
    codec::put_u16(b, 8, 5);
    StoreNoteClose(h);
    file = storetest::read_all(base + ".NDT");
    ASSERT_EQ(310u, file.size());
    EXPECT_EQ(0, std::memcmp(b, file.data() + 40, kNoteBlockSize));
}

TEST(NoteStore, FreedChainComesBackInChainOrder) {
    ScratchDir dir;
    TestEnv env;
    auto h = StoreNoteCreate(env, dir.file("DB"), "");
    uint32_t a[4];
    for (auto& x : a) ASSERT_EQ(1, h->alloc_block(&x));
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, a[1], "one");
    h->write_block(b, a[0]);
    fill_block(b, 1, a[2], "two");
    h->write_block(b, a[1]);
    fill_block(b, 1, kNoteNone, "three");
    h->write_block(b, a[2]);
    ASSERT_EQ(1, h->free_chain(a[0]));
    EXPECT_EQ(a[0], h->free_head());
    EXPECT_EQ(0, h->free_chain(a[0]));  // already the head
    uint32_t got[4];
    for (auto& x : got) ASSERT_EQ(1, h->alloc_block(&x));
    EXPECT_EQ(a[0], got[0]);
    EXPECT_EQ(a[1], got[1]);
    EXPECT_EQ(a[2], got[2]);
    EXPECT_EQ(a[3] + kNoteBlockSize, got[3]);  // list empty again: a new block
    EXPECT_EQ(kNoteNone, h->free_head());
}

TEST(NoteStore, SelfLinkedBlockReadsAsLastAndIsWrittenAsLast) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("DB");
    auto h = StoreNoteCreate(env, base, "");
    uint32_t a;
    h->alloc_block(&a);
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, a, "x");
    ASSERT_EQ(1, h->write_block(b, a));
    EXPECT_EQ(kNoteNone, codec::get_u32(b, 4));
    EXPECT_EQ(kNoteNone, codec::get_u32(storetest::read_all(base + ".NDT").data(), a + 4));

    auto file = storetest::read_all(base + ".NDT");
    codec::put_u32(file.data(), a + 4, a);
    storetest::write_all(base + ".NDT", file);
    h = StoreNoteOpen(env, base, "");
    ASSERT_TRUE(h);
    uint8_t r[kNoteBlockSize];
    ASSERT_EQ(1, h->read_block(r, a));
    EXPECT_EQ(kNoteNone, codec::get_u32(r, 4));
    EXPECT_EQ(0, h->read_block(r, 20));
    EXPECT_EQ(0, h->read_block(r, a + 1));  // no whole block there
}

TEST(NoteStore, PasswordUsesLanguageUpperCaseAndScramblesBlocks) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("DB");
    auto h = StoreNoteCreate(env, base, "abc");
    uint32_t a;
    h->alloc_block(&a);
    uint8_t b[kNoteBlockSize];
    fill_block(b, 7, kNoteNone, "secret note");
    uint8_t copy[kNoteBlockSize];
    std::memcpy(copy, b, sizeof b);
    ASSERT_EQ(1, h->write_block(b, a));
    EXPECT_EQ(0, std::memcmp(copy, b, sizeof b));  // the caller's block is restored
    StoreNoteClose(h);
    auto file = storetest::read_all(base + ".NDT");
    StoredPassword pw = StoreMakePassword("ABC", PasswordCase::kAsTyped, nullptr, env.builtin_key);
    EXPECT_EQ(0, std::memcmp(pw.slot, file.data() + 15, 17));
    EXPECT_EQ(3, codec::get_u16(file.data(), 32));
    storetest::reference_scramble(copy, sizeof copy, file.data() + 15, 3);
    EXPECT_EQ(0, std::memcmp(copy, file.data() + a, kNoteBlockSize));

    EXPECT_FALSE(StoreNoteOpen(env, base, "abd"));
    h = StoreNoteOpen(env, base, "ABC");
    ASSERT_TRUE(h);
    uint8_t r[kNoteBlockSize];
    ASSERT_EQ(1, h->read_block(r, a));
    EXPECT_EQ(0, std::memcmp(b, r, sizeof r));
}

TEST(NoteStore, SearchFindsTextAcrossBlocksIgnoringCase) {
    ScratchDir dir;
    TestEnv env;
    auto h = StoreNoteCreate(env, dir.file("DB"), "");
    uint32_t a, c;
    h->alloc_block(&a);
    h->alloc_block(&c);
    std::string first(250, '.');
    first += "Meet J";
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, c, first);
    h->write_block(b, a);
    fill_block(b, 1, kNoteNone, "ohn at noon");
    h->write_block(b, c);
    EXPECT_EQ(1, h->search(a, "meet john"));
    EXPECT_EQ(1, h->search(a, "NOON"));
    EXPECT_EQ(0, h->search(a, "lunch"));
    EXPECT_EQ(0, h->search(a, std::string(41, '.')));  // longer than 40
    EXPECT_EQ(0, h->search(5, "meet"));
}

TEST(NoteStore, DamagedFilesAreRefusedOrEndTheirWalks) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("DB");
    auto h = StoreNoteCreate(env, base, "");
    uint32_t a, c;
    h->alloc_block(&a);
    h->alloc_block(&c);
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, c, "aaaa");
    h->write_block(b, a);
    fill_block(b, 1, a, "bbbb");  // loops back to the first block
    h->write_block(b, c);
    EXPECT_EQ(0, h->search(a, "zz"));
    StoreNoteClose(h);
    auto counted = storetest::read_all(base + ".NDT");
    codec::put_u16(counted.data(), c + 8, 9999);  // a count beyond the text
    storetest::write_all(base + ".NDT", counted);
    h = StoreNoteOpen(env, base, "");
    ASSERT_TRUE(h);
    EXPECT_EQ(1, h->search(a, "bbbb"));
    EXPECT_EQ(0, h->search(a, "zz"));
    EXPECT_EQ(1, h->free_chain(a));
    StoreNoteClose(h);

    auto file = storetest::read_all(base + ".NDT");
    auto bad = file;
    bad[2] = 'x';
    storetest::write_all(base + ".NDT", bad);
    EXPECT_FALSE(StoreNoteOpen(env, base, ""));
    bad = file;
    codec::put_u16(bad.data(), 32, 40);
    storetest::write_all(base + ".NDT", bad);
    EXPECT_FALSE(StoreNoteOpen(env, base, ""));
    storetest::write_all(base + ".NDT", std::vector<uint8_t>(file.begin(), file.begin() + 30));
    EXPECT_FALSE(StoreNoteOpen(env, base, ""));
    EXPECT_FALSE(StoreNoteOpen(env, dir.file("NONE"), ""));
}
