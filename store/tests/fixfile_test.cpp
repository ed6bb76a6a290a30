// The fixed-length record file: header and slot bytes, the free list,
// scrambled records, damaged headers and free lists.
#include <gtest/gtest.h>

#include <cstring>

#include "common/bytecodec.h"
#include "store/fixfile.h"
#include "outputs.h"
#include "store_util.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {
// Works on files of 6-byte records and compares the raw bytes on disk, or the returned error, with
// fixed expectations. The 55-byte header holds the free list head at offset 39, the first and last
// record at 43 and 47 and the count at 51. Slots follow it, each with a 4-byte next address, a
// 4-byte previous address, a 2-byte deleted mark and the record, 16 bytes together. Addresses are
// plain file offsets, and 0 stands for none. Several tests close the file, alter its bytes and
// open it again, so the handle has to be released before the bytes are replaced.
std::vector<uint8_t> rec(uint8_t fill) { return std::vector<uint8_t>(6, fill); }
}  // namespace

TEST(RecFixFile, HeaderAndSlotBytes) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.KDT");
    auto f = storetest::made<RecFixFile>(RecFixCreate, env, path, 6, "");
    ASSERT_TRUE(f);
    auto r1 = rec(0x11), r2 = rec(0x22);
    // The first slot starts right behind the header at 55 and the second one at 55 + 16 = 71.
    EXPECT_EQ(55u, storetest::add(*f, r1.data()));
    EXPECT_EQ(71u, storetest::add(*f, r2.data()));
    RecFixClose(f);
    auto file = storetest::read_all(path);
    ASSERT_EQ(55u + 2 * 16, file.size());
    // The 16 bytes compared are 15 characters and the NUL that ends the literal.
    EXPECT_EQ(0, std::memcmp("Z6DTA Vers 1.0\x1A", file.data(), 16));
    EXPECT_EQ(0x0100, codec::get_u16(file.data(), 35));
    EXPECT_EQ(6, codec::get_u16(file.data(), 37));
    EXPECT_EQ(0u, codec::get_u32(file.data(), 39));
    EXPECT_EQ(55u, codec::get_u32(file.data(), 43));
    EXPECT_EQ(71u, codec::get_u32(file.data(), 47));
    EXPECT_EQ(2u, codec::get_u32(file.data(), 51));
    // The two slots link to each other: the first has next 71 and no previous, the second has no
    // next and previous 55. The addresses are stored with the low byte first.
    const uint8_t slot1[] = {71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    const uint8_t slot2[] = {0, 0, 0, 0, 55, 0, 0, 0, 0, 0, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22};
    EXPECT_EQ(0, std::memcmp(slot1, file.data() + 55, 16));
    EXPECT_EQ(0, std::memcmp(slot2, file.data() + 71, 16));
}

TEST(RecFixFile, DeletedSlotIsMarkedAndReused) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.KDT");
    auto f = storetest::made<RecFixFile>(RecFixCreate, env, path, 6, "");
    auto r = rec(1);
    uint32_t a = storetest::add(*f, r.data()), b = storetest::add(*f, r.data()), c = storetest::add(*f, r.data());
    ASSERT_EQ(Result::kOk, f->remove(b));
    // The file is read while f is still open, so remove must have written the header and the slot
    // by the time it returns.
    auto file = storetest::read_all(path);
    EXPECT_EQ(b, codec::get_u32(file.data(), 39));
    EXPECT_EQ(0u, codec::get_u32(file.data(), b));      // next free: none
    EXPECT_EQ(0u, codec::get_u32(file.data(), b + 4));  // no previous
    EXPECT_EQ(1, codec::get_u16(file.data(), b + 8));   // deleted
    // With a, b and c at 55, 71 and 87, removing b has to join a and c in both directions.
    EXPECT_EQ(c, storetest::next(*f, a));
    EXPECT_EQ(a, storetest::prev(*f, c));
    EXPECT_EQ(2u, storetest::count(*f));

    auto r9 = rec(9);
    EXPECT_EQ(b, storetest::add(*f, r9.data()));
    // The reused slot goes to the end of the list although it lies in the middle of the file. The
    // list now runs 55, 87, 71, so list order must not be taken for address order.
    EXPECT_EQ(b, storetest::last(*f));
    EXPECT_EQ(c, storetest::prev(*f, b));
    uint8_t got[6];
    ASSERT_EQ(Result::kOk, f->read(b, got));
    EXPECT_EQ(0, std::memcmp(got, r9.data(), 6));
    EXPECT_EQ(55u + 3 * 16, storetest::read_all(path).size());
}

TEST(RecFixFile, FreeHeadOutsideTheFileOrOnASlotInUseIsIgnored) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.KDT");
    auto f = storetest::made<RecFixFile>(RecFixCreate, env, path, 6, "");
    auto r = rec(3);
    uint32_t a = storetest::add(*f, r.data());
    RecFixClose(f);
    auto good = storetest::read_all(path);
    // The first head lies far behind the end of the 71-byte file. The second is the address of a
    // live record, whose mark is 0. Taking either as a free slot would write outside the file's
    // slots or over the record, so add has to append at 55 + 16 = 71.
    for (uint32_t head : {0x00100000u, a}) {
        auto bad = good;
        codec::put_u32(bad.data(), 39, head);
        storetest::write_all(path, bad);
        auto g = storetest::made<RecFixFile>(RecFixOpen, env, path, "");
        ASSERT_TRUE(g);
        EXPECT_EQ(a + 16, storetest::add(*g, r.data())) << head;
        EXPECT_EQ(2u, storetest::count(*g));
    }
}

TEST(RecFixFile, RecordsAreScrambledSlotHeadsAreNot) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.KDT");
    auto f = storetest::made<RecFixFile>(RecFixCreate, env, path, 6, "pw");
    auto r = rec(0x41);
    uint32_t a = storetest::add(*f, r.data());
    auto r2 = rec(0x42);
    ASSERT_EQ(Result::kOk, f->rewrite(a, r2.data()));
    EXPECT_EQ(rec(0x42), r2);  // the caller's record is left as it was
    RecFixClose(f);
    auto file = storetest::read_all(path);
    EXPECT_EQ(2, codec::get_u16(file.data(), 33));
    // The expected bytes are computed apart from the store by reference_scramble, with the two
    // bytes at file offset 16 as key. The length 2 matches the field at offset 33 checked above.
    uint8_t want[6];
    std::memcpy(want, r2.data(), 6);
    storetest::reference_scramble(want, 6, file.data() + 16, 2);
    EXPECT_EQ(0, std::memcmp(want, file.data() + a + 10, 6));
    // The only record has no next one, so its link must read as a plain 0 even in a file with a
    // password.
    EXPECT_EQ(0u, codec::get_u32(file.data(), a));

    std::unique_ptr<RecFixFile> refused;
    EXPECT_EQ(Result::kBadPassword, RecFixOpen(env, path, "PX", refused));
    EXPECT_FALSE(refused);
    // The file was made with "pw", so opening it with "PW" shows that case does not matter.
    auto g = storetest::made<RecFixFile>(RecFixOpen, env, path, "PW");
    ASSERT_TRUE(g);
    uint8_t got[6];
    ASSERT_EQ(Result::kOk, g->read(a, got));
    EXPECT_EQ(0, std::memcmp(got, r2.data(), 6));
}

TEST(RecFixFile, DamagedHeadersAndAddressesGiveErrors) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.KDT");
    storetest::made<RecFixFile>(RecFixCreate, env, path, 6, "");
    auto good = storetest::read_all(path);
    std::unique_ptr<RecFixFile> refused;
    auto bad = good;
    bad[0] = 'X';
    storetest::write_all(path, bad);
    EXPECT_EQ(Result::kBadSignature, RecFixOpen(env, path, "", refused));
    // Starting again from the good bytes keeps each damage alone, so the error code can only come
    // from that one change.
    bad = good;
    codec::put_u16(bad.data(), 37, 0);  // records of no bytes
    storetest::write_all(path, bad);
    EXPECT_EQ(Result::kDamaged, RecFixOpen(env, path, "", refused));
    // 50 bytes are fewer than the 55 of the header, so this open fails on reading and not on a
    // field's value.
    storetest::write_all(path, std::vector<uint8_t>(good.begin(), good.begin() + 50));
    EXPECT_EQ(Result::kIo, RecFixOpen(env, path, "", refused));
    EXPECT_FALSE(refused);

    storetest::write_all(path, good);
    auto f = storetest::made<RecFixFile>(RecFixOpen, env, path, "");
    uint8_t got[6];
    EXPECT_EQ(Result::kNotFound, f->read(0, got));
    EXPECT_EQ(Result::kNotFound, f->read(55, got));  // no slot there yet
    EXPECT_EQ(Result::kNotFound, f->remove(55));
    // This address plus a 16-byte slot is exactly 2^32, which wraps to 0 in 32 bits. A bounds
    // check must not be fooled by that sum.
    EXPECT_EQ(0u, storetest::next(*f, 0xFFFFFFF0));
}

TEST(RecFixFile, ReadOnlyFileRefusesEveryChange) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("A.KDT");
    auto f = storetest::made<RecFixFile>(RecFixCreate, env, path, 6, "");
    auto r = rec(5);
    uint32_t a = storetest::add(*f, r.data());
    RecFixClose(f);
    auto before = storetest::read_all(path);
    // The hold comes after the file was written and closed, and before g opens it. Declared ahead
    // of g, it also lasts until g is gone.
    storetest::ReadOnlyHold hold(path);
    if (!hold.active()) GTEST_SKIP() << "running with rights that ignore read-only files";
    auto g = storetest::made<RecFixFile>(RecFixOpen, env, path, "");
    ASSERT_TRUE(g);
    uint32_t added = 0;
    EXPECT_EQ(Result::kReadOnly, g->add(r.data(), added));
    EXPECT_EQ(Result::kReadOnly, g->remove(a));
    EXPECT_EQ(Result::kReadOnly, g->rewrite(a, r.data()));
    uint8_t got[6];
    EXPECT_EQ(Result::kOk, g->read(a, got));
    // A refused change must not leave a part behind, such as a new count or free list head, so the
    // whole file is compared.
    EXPECT_EQ(before, storetest::read_all(path));
}
