// Variable-length record files: header and block bytes, chains, the free
// list, read-only files, damaged files, and the field packing.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "common/bytecodec.h"
#include "store/header.h"
#include "store/varfile.h"
#include "outputs.h"
#include "store_util.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

std::vector<uint8_t> bytes(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

struct Block {
    const uint8_t* p;
    uint32_t next_record() const { return codec::get_u32(p, 0); }
    uint32_t prev_record() const { return codec::get_u32(p, 4); }
    uint32_t next_block() const { return codec::get_u32(p, 8); }
    uint16_t count() const { return codec::get_u16(p, 12); }
};

}  // namespace

TEST(RecVarFile, NewFileAndFirstRecordBytes) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    ASSERT_TRUE(f);
    auto d = bytes(115);
    uint32_t a = storetest::add(*f, d.data(), d.size());
    EXPECT_EQ(53u, a);
    RecVarClose(f);

    auto file = storetest::read_all(path);
    ASSERT_EQ(53u + 2 * 128, file.size());
    uint8_t want_sig[16] = {'Z', '6', 'V', 'L', 'R', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0};
    EXPECT_EQ(0, std::memcmp(want_sig, file.data(), 16));
    for (int i = 16; i < 35; ++i) EXPECT_EQ(0, file[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(0x0100, codec::get_u16(file.data(), 35));
    EXPECT_EQ(0u, codec::get_u32(file.data(), 37));   // free list
    EXPECT_EQ(53u, codec::get_u32(file.data(), 41));  // first
    EXPECT_EQ(53u, codec::get_u32(file.data(), 45));  // last
    EXPECT_EQ(1u, codec::get_u32(file.data(), 49));   // count

    // 115 bytes: a full block of 114 and a second block with one byte.
    Block b1{file.data() + 53}, b2{file.data() + 181};
    EXPECT_EQ(0u, b1.next_record());
    EXPECT_EQ(0u, b1.prev_record());
    EXPECT_EQ(181u, b1.next_block());
    EXPECT_EQ(114, b1.count());
    EXPECT_EQ(0, std::memcmp(d.data(), file.data() + 53 + 14, 114));
    EXPECT_EQ(0u, b2.next_block());
    EXPECT_EQ(1, b2.count());
    EXPECT_EQ(d[114], file[181 + 14]);
    // The second block was built in the image of the first: behind its one
    // byte it still holds bytes 1-113 of the first chunk (values 2-114).
    for (size_t k = 1; k < 114; ++k) EXPECT_EQ(k + 1, file[181 + 14 + k]) << k;
}

TEST(RecVarFile, ChunkEdgesAndBufferSize) {
    ScratchDir dir;
    TestEnv env;
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, dir.file("A.RDT"), "");
    auto d114 = bytes(114), d100 = bytes(100, 7);
    uint32_t a = storetest::add(*f, d114.data(), d114.size());
    uint32_t b = storetest::add(*f, d100.data(), d100.size());
    EXPECT_EQ(53u, a);
    EXPECT_EQ(53u + 128, b);  // 114 bytes took exactly one block
    uint8_t buf[200];
    EXPECT_EQ(0u, storetest::read(*f, b, buf, 100));
    EXPECT_EQ(100u, storetest::read(*f, b, buf, 101));
    EXPECT_EQ(0, std::memcmp(buf, d100.data(), 100));
    EXPECT_EQ(114u, storetest::read(*f, a, buf, 115));
    EXPECT_EQ(2u, storetest::count(*f));
    EXPECT_EQ(b, storetest::next(*f, a));
    EXPECT_EQ(a, storetest::prev(*f, b));
    EXPECT_EQ(0u, storetest::next(*f, b));
}

TEST(RecVarFile, RewriteShorterFreesBlocksThatTheNextAddReuses) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    auto big = bytes(300), small = bytes(50, 9), other = bytes(200, 3);
    uint32_t a = storetest::add(*f, big.data(), big.size());  // blocks 53, 181, 309
    ASSERT_EQ(Result::kOk, f->rewrite(a, small.data(), small.size()));
    uint8_t buf[400];
    ASSERT_EQ(50u, storetest::read(*f, a, buf, sizeof buf));
    EXPECT_EQ(0, std::memcmp(buf, small.data(), 50));
    // The freed blocks: 309 was freed last, so it heads the list.
    auto file = storetest::read_all(path);
    EXPECT_EQ(309u, codec::get_u32(file.data(), 37));
    EXPECT_EQ(181u, codec::get_u32(file.data(), 309));
    for (size_t i = 4; i < 128; ++i) EXPECT_EQ(0, file[309 + i]);

    uint32_t b = storetest::add(*f, other.data(), other.size());
    EXPECT_EQ(309u, b);
    file = storetest::read_all(path);
    EXPECT_EQ(53u + 3 * 128, file.size());  // no new block at the end
    EXPECT_EQ(181u, Block{file.data() + 309}.next_block());
    EXPECT_EQ(0u, codec::get_u32(file.data(), 37));
    ASSERT_EQ(200u, storetest::read(*f, b, buf, sizeof buf));
    EXPECT_EQ(0, std::memcmp(buf, other.data(), 200));

    // Growing again takes new blocks and keeps the old ones in the chain.
    ASSERT_EQ(Result::kOk, f->rewrite(a, big.data(), big.size()));
    ASSERT_EQ(300u, storetest::read(*f, a, buf, sizeof buf));
    EXPECT_EQ(0, std::memcmp(buf, big.data(), 300));
    ASSERT_EQ(200u, storetest::read(*f, b, buf, sizeof buf));
}

TEST(RecVarFile, DeleteRelinksAndTheLastDeleteEmptiesTheList) {
    ScratchDir dir;
    TestEnv env;
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, dir.file("A.RDT"), "");
    auto d = bytes(10);
    uint32_t a = storetest::add(*f, d.data(), 10), b = storetest::add(*f, d.data(), 10), c = storetest::add(*f, d.data(), 10);
    ASSERT_EQ(Result::kOk, f->remove(b));
    EXPECT_EQ(c, storetest::next(*f, a));
    EXPECT_EQ(a, storetest::prev(*f, c));
    ASSERT_EQ(Result::kOk, f->remove(a));
    EXPECT_EQ(c, storetest::first(*f));
    EXPECT_EQ(0u, storetest::prev(*f, c));
    ASSERT_EQ(Result::kOk, f->remove(c));
    EXPECT_EQ(0u, storetest::first(*f));
    EXPECT_EQ(0u, storetest::last(*f));
    uint32_t n = 99;
    EXPECT_EQ(Result::kOk, f->count(n));
    EXPECT_EQ(0u, n);
}

TEST(RecVarFile, PasswordScramblesEveryBlockAndIsChecked) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "secret");
    auto d = bytes(20);
    uint32_t a = storetest::add(*f, d.data(), d.size());
    RecVarClose(f);
    auto file = storetest::read_all(path);
    StoredPassword pw = StoreMakePassword("SECRET", PasswordCase::kAsTyped, nullptr, env.builtin_key);
    EXPECT_EQ(0, std::memcmp(pw.slot, file.data() + 16, 17));
    EXPECT_EQ(6, codec::get_u16(file.data(), 33));
    // The block as it should be on disk: built in the clear, scrambled with
    // the slot (and the byte behind the password) as key.
    uint8_t block[128] = {};
    codec::put_u16(block, 12, 20);
    std::memcpy(block + 14, d.data(), 20);
    storetest::reference_scramble(block, 128, file.data() + 16, 6);
    EXPECT_EQ(0, std::memcmp(block, file.data() + a, 128));

    std::unique_ptr<RecVarFile> g;
    EXPECT_EQ(Result::kBadPassword, RecVarOpen(env, path, "wrong", g));
    EXPECT_FALSE(g);
    ASSERT_EQ(Result::kOk, RecVarOpen(env, path, "Secret", g));
    uint8_t buf[64];
    ASSERT_EQ(20u, storetest::read(*g, a, buf, sizeof buf));
    EXPECT_EQ(0, std::memcmp(buf, d.data(), 20));
}

TEST(RecVarFile, ReadOnlyFileRefusesEveryChange) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    auto d = bytes(10);
    uint32_t a = storetest::add(*f, d.data(), 10);
    RecVarClose(f);
    auto before = storetest::read_all(path);
    storetest::ReadOnlyHold hold(path);
    if (!hold.active()) GTEST_SKIP() << "running with rights that ignore read-only files";
    auto g = storetest::made<RecVarFile>(RecVarOpen, env, path, "");
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->read_only());
    uint32_t added = 0;
    EXPECT_EQ(Result::kReadOnly, g->add(d.data(), 10, added));
    EXPECT_EQ(Result::kReadOnly, g->rewrite(a, d.data(), 5));
    EXPECT_EQ(Result::kReadOnly, g->remove(a));
    uint8_t buf[20];
    EXPECT_EQ(10u, storetest::read(*g, a, buf, sizeof buf));
    EXPECT_EQ(1u, storetest::count(*g));
    EXPECT_EQ(before, storetest::read_all(path));
}

TEST(RecVarFile, WrongSignatureVersionAndShortHeaderAreRefused) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.RDT");
    storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    auto good = storetest::read_all(path);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        Result err;
    } cases[] = {{"signature", 3, 'X', Result::kBadSignature},
                 {"version", 35, 0x02, Result::kBadVersion},
                 {"password length", 33, 18, Result::kDamaged}};
    for (const auto& c : cases) {
        auto bad = good;
        bad[c.at] = c.value;
        storetest::write_all(path, bad);
        std::unique_ptr<RecVarFile> f;
        EXPECT_EQ(c.err, RecVarOpen(env, path, "", f)) << c.what;
        EXPECT_FALSE(f) << c.what;
    }
    storetest::write_all(path, std::vector<uint8_t>(good.begin(), good.begin() + 40));
    std::unique_ptr<RecVarFile> f;
    EXPECT_EQ(Result::kIo, RecVarOpen(env, path, "", f));
    EXPECT_EQ(Result::kIo, RecVarOpen(env, dir.file("none.RDT"), "", f));
    EXPECT_FALSE(f);
}

TEST(RecVarFile, DamagedChainsEndWithoutLoopsOrOverruns) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    auto d = bytes(300);
    uint32_t a = storetest::add(*f, d.data(), d.size());
    RecVarClose(f);
    auto good = storetest::read_all(path);

    auto with = [&](size_t at, uint32_t v) {
        auto bad = good;
        codec::put_u32(bad.data(), at, v);
        storetest::write_all(path, bad);
        return storetest::made<RecVarFile>(RecVarOpen, env, path, "");
    };
    uint8_t buf[1000];
    // A chain that leads back to its own first block fills the buffer and
    // reads as nothing.
    auto g = with(a + 128 + 8, a);
    ASSERT_TRUE(g);
    EXPECT_EQ(0u, storetest::read(*g, a, buf, sizeof buf));
    // A chain that leads out of the file ends there.
    g = with(a + 8, 0x7FFFFFF0);
    EXPECT_EQ(114u, storetest::read(*g, a, buf, sizeof buf));
    // A data count above 114 is refused.
    auto bad = good;
    codec::put_u16(bad.data(), a + 12, 115);
    storetest::write_all(path, bad);
    g = storetest::made<RecVarFile>(RecVarOpen, env, path, "");
    EXPECT_EQ(0u, storetest::read(*g, a, buf, sizeof buf));
    // Rewriting and deleting a record whose chain loops still ends, and
    // leaves a file whose records read back.
    g = with(a + 2 * 128 + 8, a + 128);
    EXPECT_EQ(Result::kOk, g->rewrite(a, d.data(), 50));
    EXPECT_EQ(50u, storetest::read(*g, a, buf, sizeof buf));
    g = with(a + 2 * 128 + 8, a);
    EXPECT_EQ(Result::kOk, g->remove(a));
    EXPECT_EQ(0u, storetest::count(*g));
    // Addresses outside the file or inside the header read nothing.
    EXPECT_EQ(0u, storetest::read(*g, 0, buf, sizeof buf));
    EXPECT_EQ(0u, storetest::read(*g, 20, buf, sizeof buf));
    EXPECT_EQ(0u, storetest::read(*g, 0xFFFFFFFF, buf, sizeof buf));
    EXPECT_EQ(0u, storetest::next(*g, 0xFFFFFF00));
    // A free list that leads to a block in use is not followed.
    g = with(37, a);
    auto e = bytes(10);
    uint32_t n = storetest::add(*g, e.data(), e.size());
    EXPECT_NE(0u, n);
    EXPECT_EQ(10u, storetest::read(*g, n, buf, sizeof buf));
}

TEST(StorePacking, StringsWithMaximaAndControlCharacters) {
    uint8_t buf[16];
    PackCursor pc{buf, buf + sizeof buf};
    EXPECT_EQ(4u, StorePackString("abc", pc));
    EXPECT_EQ(1u, StorePackString("", pc));
    EXPECT_EQ(6u, StorePackString("x\ty\x01z", pc));
    EXPECT_EQ(0u, StorePackString("too long text", pc));
    EXPECT_FALSE(pc.ok);
    const uint8_t want[] = {'a', 'b', 'c', 0, 0, 'x', '\t', 'y', 1, 'z', 0};
    EXPECT_EQ(0, std::memcmp(want, buf, sizeof want));

    UnpackCursor uc{buf, buf + sizeof want};
    std::string s;
    EXPECT_EQ(0u, StoreUnpackStringMax(s, uc, 2));  // longer than 2: empty, skipped
    EXPECT_EQ("", s);
    EXPECT_EQ(1u, StoreUnpackStringMax(s, uc, 2));
    EXPECT_EQ(6u, StoreUnpackStringMax(s, uc, 5));
    EXPECT_EQ("x y z", s);
    EXPECT_TRUE(uc.ok);
    // A text without its NUL before the end of the bytes fails.
    UnpackCursor cut{buf, buf + 2};
    EXPECT_EQ(0u, StoreUnpackString(s, cut));
    EXPECT_FALSE(cut.ok);
}

TEST(RecVarFile, RecordsAnotherHandleAddedReadWhole) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.RDT");
    auto a = storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    auto small = bytes(10);
    uint32_t first = storetest::add(*a, small.data(), small.size());
    ASSERT_EQ(Result::kOk, a->remove(first));  // one free block for the next add
    auto b = storetest::made<RecVarFile>(RecVarOpen, env, path, "");
    ASSERT_TRUE(b);
    uint8_t buf[600];
    EXPECT_EQ(0u, storetest::read(*b, first, buf, sizeof buf));
    // The other handle's record starts in the freed block and goes on in
    // blocks behind the end of the file as this handle last saw it.
    auto big = bytes(400);
    uint32_t r = storetest::add(*a, big.data(), big.size());
    ASSERT_EQ(first, r);
    ASSERT_EQ(400u, storetest::read(*b, r, buf, sizeof buf));
    EXPECT_EQ(0, std::memcmp(buf, big.data(), 400));
}
