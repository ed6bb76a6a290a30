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

// Exercises the notes store on scratch files and compares its results with the raw bytes of the
// .NDT file. Blocks are built in memory with an owner, the address of the next block, a text
// length and the text from byte 14, then written to addresses handed out by the store. Chains
// formed by those next addresses are read, searched and freed. Where a test needs bytes that the
// store itself would not write, it patches the file and opens it again. The directory and
// environment are declared before the handle, so the handle is destroyed first.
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
    auto h = storetest::made<NoteStore>(StoreNoteCreate, env, base, "");
    ASSERT_TRUE(h);
    auto file = storetest::read_all(base + ".NDT");
    ASSERT_EQ(40u, file.size());
    // The literal has 14 characters, so comparing 15 bytes also checks the NUL that ends the
    // signature.
    EXPECT_EQ(0, std::memcmp("Z6NP Vers 1.0\x1A", file.data(), 15));
    for (int i = 15; i < 34; ++i) EXPECT_EQ(0, file[static_cast<size_t>(i)]);
    EXPECT_EQ(0x0100, codec::get_u16(file.data(), 34));
    EXPECT_EQ(0xFFFF, codec::get_u16(file.data(), 36));
    EXPECT_EQ(0xFFFF, codec::get_u16(file.data(), 38));

    uint32_t a = 0;
    ASSERT_EQ(Result::kOk, StoreNoteAllocBlock(*h, a));
    EXPECT_EQ(40u, a);
    uint8_t b[kNoteBlockSize];
    fill_block(b, 53, kNoteNone, "hello");
    ASSERT_EQ(Result::kOk, StoreNoteWriteBlock(*h, b, a));
    // Address 39 lies in the 40-byte header, one byte before the first block.
    EXPECT_EQ(Result::kNotFound, StoreNoteWriteBlock(*h, b, 39));
    // A block has 270 bytes and its text starts at 14, which leaves 256; a count of 257 is the
    // smallest that cannot fit.
    codec::put_u16(b, 8, 257);
    EXPECT_EQ(Result::kBadArgument, StoreNoteWriteBlock(*h, b, a));
    // The count goes back to 5 so that b again equals the block written before the two refused
    // calls, and the comparison with the file shows that neither changed it.
    codec::put_u16(b, 8, 5);
    StoreNoteClose(h);
    file = storetest::read_all(base + ".NDT");
    ASSERT_EQ(310u, file.size());
    EXPECT_EQ(0, std::memcmp(b, file.data() + 40, kNoteBlockSize));
}

TEST(NoteStore, FreedChainComesBackInChainOrder) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<NoteStore>(StoreNoteCreate, env, dir.file("DB"), "");
    uint32_t a[4];
    for (auto& x : a) ASSERT_EQ(Result::kOk, h->alloc_block(x));
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, a[1], "one");
    ASSERT_EQ(Result::kOk, h->write_block(b, a[0]));
    fill_block(b, 1, a[2], "two");
    ASSERT_EQ(Result::kOk, h->write_block(b, a[1]));
    fill_block(b, 1, kNoteNone, "three");
    ASSERT_EQ(Result::kOk, h->write_block(b, a[2]));
    // Only a[0] to a[2] are linked. a[3] stays in use, so the fourth request below finds no free
    // block and has to extend the file.
    ASSERT_EQ(Result::kOk, h->free_chain(a[0]));
    EXPECT_EQ(a[0], h->free_head());
    EXPECT_EQ(Result::kNotFound, h->free_chain(a[0]));  // already the head
    uint32_t got[4];
    for (auto& x : got) ASSERT_EQ(Result::kOk, h->alloc_block(x));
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
    auto h = storetest::made<NoteStore>(StoreNoteCreate, env, base, "");
    uint32_t a;
    ASSERT_EQ(Result::kOk, h->alloc_block(a));
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, a, "x");
    ASSERT_EQ(Result::kOk, h->write_block(b, a));
    // The correction is made in the caller's buffer as well as in the file.
    EXPECT_EQ(kNoteNone, codec::get_u32(b, 4));
    EXPECT_EQ(kNoteNone, codec::get_u32(storetest::read_all(base + ".NDT").data(), a + 4));

    auto file = storetest::read_all(base + ".NDT");
    // Since writing replaces a self link, the only way to get one onto the disk is to patch it in.
    // This lets the reading side be checked separately.
    codec::put_u32(file.data(), a + 4, a);
    storetest::write_all(base + ".NDT", file);
    ASSERT_EQ(Result::kOk, StoreNoteOpen(env, base, "", h));
    uint8_t r[kNoteBlockSize];
    ASSERT_EQ(Result::kOk, h->read_block(r, a));
    EXPECT_EQ(kNoteNone, codec::get_u32(r, 4));
    EXPECT_EQ(Result::kNotFound, h->read_block(r, 20));
    EXPECT_EQ(Result::kNotFound, h->read_block(r, a + 1));  // no whole block there
}

TEST(NoteStore, PasswordUsesLanguageUpperCaseAndScramblesBlocks) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("DB");
    auto h = storetest::made<NoteStore>(StoreNoteCreate, env, base, "abc");
    uint32_t a;
    ASSERT_EQ(Result::kOk, h->alloc_block(a));
    uint8_t b[kNoteBlockSize];
    fill_block(b, 7, kNoteNone, "secret note");
    uint8_t copy[kNoteBlockSize];
    // The copy keeps the plain bytes. It first shows that the write left b unchanged, and is then
    // scrambled to give the expected disk image.
    std::memcpy(copy, b, sizeof b);
    ASSERT_EQ(Result::kOk, h->write_block(b, a));
    EXPECT_EQ(0, std::memcmp(copy, b, sizeof b));  // the caller's block is restored
    StoreNoteClose(h);
    auto file = storetest::read_all(base + ".NDT");
    // The store was created with "abc", yet the slot must equal the one made from "ABC" taken as
    // typed, so the upper-casing happens in the store.
    StoredPassword pw = StoreMakePassword("ABC", PasswordCase::kAsTyped, nullptr, env.builtin_key);
    EXPECT_EQ(0, std::memcmp(pw.slot, file.data() + 15, 17));
    EXPECT_EQ(3, codec::get_u16(file.data(), 32));
    // The reference takes the 17-byte slot at 15 and the password length 3 from the header, so the
    // block is checked against a separate computation and not against the store's own reading.
    storetest::reference_scramble(copy, sizeof copy, file.data() + 15, 3);
    EXPECT_EQ(0, std::memcmp(copy, file.data() + a, kNoteBlockSize));

    EXPECT_EQ(Result::kBadPassword, StoreNoteOpen(env, base, "abd", h));
    // A refused open leaves the handle empty.
    EXPECT_FALSE(h);
    ASSERT_EQ(Result::kOk, StoreNoteOpen(env, base, "ABC", h));
    uint8_t r[kNoteBlockSize];
    ASSERT_EQ(Result::kOk, h->read_block(r, a));
    EXPECT_EQ(0, std::memcmp(b, r, sizeof r));
}

TEST(NoteStore, SearchFindsTextAcrossBlocksIgnoringCase) {
    ScratchDir dir;
    TestEnv env;
    auto h = storetest::made<NoteStore>(StoreNoteCreate, env, dir.file("DB"), "");
    uint32_t a, c;
    ASSERT_EQ(Result::kOk, h->alloc_block(a));
    ASSERT_EQ(Result::kOk, h->alloc_block(c));
    // 250 dots and 6 letters fill the 256 text bytes of the first block. "meet john" therefore has
    // six characters in this block and three in the next, and is found only if the match carries
    // over the border.
    std::string first(250, '.');
    first += "Meet J";
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, c, first);
    ASSERT_EQ(Result::kOk, h->write_block(b, a));
    fill_block(b, 1, kNoteNone, "ohn at noon");
    ASSERT_EQ(Result::kOk, h->write_block(b, c));
    EXPECT_EQ(Result::kOk, h->search(a, "meet john"));
    EXPECT_EQ(Result::kOk, h->search(a, "NOON"));
    EXPECT_EQ(Result::kNotFound, h->search(a, "lunch"));
    EXPECT_EQ(Result::kBadArgument, h->search(a, std::string(41, '.')));  // longer than 40
    // The start address lies in the header, which gives the same result as a text that does not
    // occur.
    EXPECT_EQ(Result::kNotFound, h->search(5, "meet"));
}

TEST(NoteStore, DamagedFilesAreRefusedOrEndTheirWalks) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("DB");
    auto h = storetest::made<NoteStore>(StoreNoteCreate, env, base, "");
    uint32_t a, c;
    ASSERT_EQ(Result::kOk, h->alloc_block(a));
    ASSERT_EQ(Result::kOk, h->alloc_block(c));
    uint8_t b[kNoteBlockSize];
    fill_block(b, 1, c, "aaaa");
    ASSERT_EQ(Result::kOk, h->write_block(b, a));
    fill_block(b, 1, a, "bbbb");  // loops back to the first block
    ASSERT_EQ(Result::kOk, h->write_block(b, c));
    // The text is in neither block, so the search must notice the loop by itself to come to an
    // end.
    EXPECT_EQ(Result::kNotFound, h->search(a, "zz"));
    StoreNoteClose(h);
    auto counted = storetest::read_all(base + ".NDT");
    codec::put_u16(counted.data(), c + 8, 9999);  // a count beyond the text
    storetest::write_all(base + ".NDT", counted);
    // Opening succeeds because the wrong count sits in a block and not in the header; the walks
    // below have to cope with it.
    ASSERT_EQ(Result::kOk, StoreNoteOpen(env, base, "", h));
    EXPECT_EQ(Result::kOk, h->search(a, "bbbb"));
    EXPECT_EQ(Result::kNotFound, h->search(a, "zz"));
    // The two blocks still link to each other, so freeing must also stop after going round once.
    EXPECT_EQ(Result::kOk, h->free_chain(a));
    StoreNoteClose(h);

    auto file = storetest::read_all(base + ".NDT");
    auto bad = file;
    bad[2] = 'x';
    storetest::write_all(base + ".NDT", bad);
    EXPECT_EQ(Result::kBadSignature, StoreNoteOpen(env, base, "", h));
    // Each case starts again from the good bytes, so one open meets one kind of damage.
    bad = file;
    // The field at 32 is the password length, and 40 is more than the 17-byte slot can hold.
    codec::put_u16(bad.data(), 32, 40);
    storetest::write_all(base + ".NDT", bad);
    EXPECT_EQ(Result::kDamaged, StoreNoteOpen(env, base, "", h));
    // 30 bytes end inside the 40-byte header; this is reported like a file that does not exist.
    storetest::write_all(base + ".NDT", std::vector<uint8_t>(file.begin(), file.begin() + 30));
    EXPECT_EQ(Result::kIo, StoreNoteOpen(env, base, "", h));
    EXPECT_EQ(Result::kIo, StoreNoteOpen(env, dir.file("NONE"), "", h));
    EXPECT_FALSE(h);
}
