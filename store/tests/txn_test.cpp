// A change of several store files: held back until it commits, forgotten
// when abandoned, and rolled back whole by the next writer or reader when
// its writer died.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/journal.h"
#include "store/index.h"
#include "store/txn.h"
#include "store/varfile.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;

namespace {

// A record file and an index file bound to one change, over base.
struct Files {
    StoreEnv env;
    StoreTxn txn;
    std::unique_ptr<RecVarFile> rdt;
    std::unique_ptr<IdxHandle> rix;
    explicit Files(const std::string& base, bool create) {
        env.txn = &txn;
        txn.set_lock_timeout_ms(100);
        txn.set_reset([this] {
            if (rdt) rdt->forget();
            if (rix) rix->forget();
        });
        EXPECT_EQ(Result::kOk, txn.open(base, true));
        if (create) {
            rdt = storetest::made<RecVarFile>(RecVarCreate, env, base + ".RDT", "");
            rix = storetest::made<IdxHandle>(IdxCreate, env, base + ".RIX", "");
            storetest::add_index(*rix, kKeyInt32);
        } else {
            rdt = storetest::made<RecVarFile>(RecVarOpen, env, base + ".RDT", "");
            rix = storetest::made<IdxHandle>(IdxOpen, env, base + ".RIX", "");
        }
    }
    // A record and its key.
    uint32_t add(int32_t v) {
        uint8_t d[300];
        std::memset(d, v, sizeof d);
        uint32_t a = 0;
        EXPECT_EQ(Result::kOk, rdt->add(d, sizeof d, a));
        uint8_t k[4];
        codec::put_i32(k, 0, v);
        EXPECT_EQ(Result::kOk, IdxInsertKey(*rix, 0, k, 4, a, false));
        return a;
    }
    size_t keys() {
        size_t n = 0;
        EXPECT_EQ(Result::kOk, IdxVerify(*rix, 0, n));
        return n;
    }
};

struct Snapshot {
    std::vector<uint8_t> rdt, rix;
    explicit Snapshot(const std::string& base)
        : rdt(storetest::read_all(base + ".RDT")), rix(storetest::read_all(base + ".RIX")) {}
    bool operator==(const Snapshot&) const = default;
};

// The journal of base, opened on its own.
struct Journal {
    StoreFile file;
    StoreJournalFile j{file};
    explicit Journal(const std::string& path) { file.open_shared(path, kOpenReadWrite, false); }
};

}  // namespace

TEST(StoreTxn, AChangeIsHeldBackUntilItCommitsAndForgottenWhenAbandoned) {
    ScratchDir dir;
    std::string base = dir.file("T");
    Files f(base, true);
    const Snapshot before(base);

    ASSERT_EQ(Result::kOk, f.txn.begin());
    uint32_t a = f.add(7);
    uint32_t b = f.add(8);
    // The change reads its own writes; the files hold none of them.
    uint8_t buf[400];
    size_t got = 0;
    ASSERT_EQ(Result::kOk, f.rdt->read(b, buf, sizeof buf, got));
    EXPECT_EQ(300u, got);
    EXPECT_EQ(2u, f.keys());
    EXPECT_TRUE(Snapshot(base) == before);
    // Another program waits for the header locks the change holds.
    {
        storetest::TestEnv other;
        std::unique_ptr<IdxHandle> rix;
        EXPECT_EQ(Result::kLocked, IdxOpen(other, base + ".RIX", "", rix));
    }
    f.txn.abort();
    EXPECT_TRUE(Snapshot(base) == before);
    EXPECT_EQ(0u, f.keys());
    EXPECT_EQ(Result::kNotFound, f.rdt->read(a, buf, sizeof buf, got));

    ASSERT_EQ(Result::kOk, f.txn.begin());
    a = f.add(9);
    ASSERT_EQ(Result::kOk, f.txn.commit());
    EXPECT_FALSE(Snapshot(base) == before);
    Journal jnl(base + ".JNL");
    EXPECT_FALSE(journal::HeaderWritten(jnl.j));
    Files again(base, false);
    EXPECT_EQ(1u, again.keys());
    ASSERT_EQ(Result::kOk, again.rdt->read(a, buf, sizeof buf, got));
    EXPECT_EQ(9, buf[0]);
}

TEST(StoreTxn, OneWriterAtATime) {
    ScratchDir dir;
    std::string base = dir.file("W");
    Files one(base, true), two(base, false);
    ASSERT_EQ(Result::kOk, one.txn.begin());
    EXPECT_EQ(Result::kLocked, two.txn.begin());
    one.add(1);
    ASSERT_EQ(Result::kOk, one.txn.commit());
    ASSERT_EQ(Result::kOk, two.txn.begin());
    EXPECT_EQ(1u, two.keys());
    two.txn.abort();
}

// A writer that died in its commit left a hot journal and part of its
// writes: the next writer, or a reader, puts the files back whole; a
// journal that does not check is left as it is and no file is touched.
TEST(StoreTxn, AHotJournalIsRolledBackWholeOrLeftAloneWhenItDoesNotCheck) {
    ScratchDir dir;
    std::string base = dir.file("H");
    { Files f(base, true); }
    const Snapshot before(base);
    {
        Files f(base, false);
        ASSERT_EQ(Result::kOk, f.txn.begin());
        f.add(3);
        ASSERT_EQ(Result::kOk, f.txn.commit());
    }
    const Snapshot after(base);
    // The journal the dead writer would have left: the old bytes of both
    // files, and the old lengths.
    auto stage = [&](bool damaged) {
        Journal jnl(base + ".JNL");
        journal::File& j = jnl.j;
        std::vector<journal::TargetSize> t = {{StoreTxnTargetId(base + ".RDT"), before.rdt.size()},
                                              {StoreTxnTargetId(base + ".RIX"), before.rix.size()}};
        std::vector<journal::Image> im = {{t[0].id, 0, before.rdt.data(), before.rdt.size()},
                                          {t[1].id, 0, before.rix.data(), before.rix.size()}};
        ASSERT_EQ(journal::Result::kOk, journal::Stage(j, t, im, false));
        if (damaged) {
            // The last byte of the second image changed.
            uint8_t x = 0;
            int64_t end = j.size();
            ASSERT_TRUE(j.read_at(static_cast<uint64_t>(end - 1), &x, 1));
            x ^= 0xFF;
            ASSERT_TRUE(j.write_at(static_cast<uint64_t>(end - 1), &x, 1));
        }
    };
    for (bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader finds it" : "a writer finds it");
        stage(true);
        Files f(base, false);
        EXPECT_EQ(Result::kDamaged, reader ? f.txn.check() : f.txn.begin());
        EXPECT_TRUE(Snapshot(base) == after);
        Journal jnl(base + ".JNL");
        EXPECT_TRUE(journal::IsHot(jnl.j));
        stage(false);
        EXPECT_EQ(Result::kOk, reader ? f.txn.check() : f.txn.begin());
        if (!reader) f.txn.abort();
        EXPECT_TRUE(Snapshot(base) == before);
        EXPECT_FALSE(journal::IsHot(jnl.j));
        EXPECT_EQ(0u, f.keys());
        // Put the committed state back for the next round.
        storetest::write_all(base + ".RDT", after.rdt);
        storetest::write_all(base + ".RIX", after.rix);
    }
}

TEST(StoreTxn, AFileClosedInAChangeIsWrittenWhenItCommits) {
    ScratchDir dir;
    std::string base = dir.file("C");
    Files f(base, true);
    ASSERT_EQ(Result::kOk, f.txn.begin());
    {
        auto made = storetest::made<IdxHandle>(IdxCreate, f.env, base + ".KIX", "");
        ASSERT_TRUE(made);
        storetest::add_index(*made, kKeyTextNoCase);
    }
    ASSERT_EQ(Result::kOk, f.txn.commit());
    StoreEnv other;
    auto kix = storetest::made<IdxHandle>(IdxOpen, other, base + ".KIX", "");
    ASSERT_TRUE(kix);
    EXPECT_EQ(1, kix->index_count());
    // A file the journal cannot name is refused in a change.
    EXPECT_EQ(0u, StoreTxnTargetId(base + ".K1X"));
    EXPECT_EQ(0u, StoreTxnTargetId(dir.file("NOEXT")));
    EXPECT_EQ(static_cast<uint32_t>('K') << 16 | 'I' << 8 | 'X', StoreTxnTargetId(base + ".kix"));
}

// The change counter in the journal's header moves with every commit of
// any program; a reader's check() finds it moved (a new epoch: what its
// handles cached is doubtful) or not (the same epoch: the cache stands),
// and its own commits keep its epoch.
TEST(StoreTxn, TheChangeCounterTellsAReaderWhetherAnotherProgramChangedTheFiles) {
    ScratchDir dir;
    std::string base = dir.file("C");
    Files one(base, true), two(base, false);
    auto counter = [&] {
        std::vector<uint8_t> j = storetest::read_all(base + ".JNL");
        return j.size() >= 32 ? codec::get_u32(j.data(), 28) : 0u;
    };
    auto found = [](Files& f, int32_t v) {
        uint8_t k[4];
        codec::put_i32(k, 0, v);
        IdxKey out;
        return IdxFindKey(*f.rix, 0, k, 4, out) == Result::kOk && codec::get_i32(out.bytes, 0) == v;
    };
    ASSERT_EQ(Result::kOk, one.txn.begin());
    one.add(1);
    ASSERT_EQ(Result::kOk, one.txn.commit());
    const uint32_t first = counter();
    EXPECT_NE(0u, first);

    ASSERT_EQ(Result::kOk, one.txn.check());
    EXPECT_TRUE(one.txn.current());
    const uint64_t epoch = one.txn.epoch();
    EXPECT_TRUE(found(one, 1));
    one.txn.end_call();
    EXPECT_FALSE(one.txn.current());
    ASSERT_EQ(Result::kOk, one.txn.check());
    EXPECT_EQ(epoch, one.txn.epoch());
    EXPECT_TRUE(found(one, 1));
    one.txn.end_call();

    // Another program's change: a new epoch, and the change is seen.
    ASSERT_EQ(Result::kOk, two.txn.begin());
    uint32_t a = two.add(2);
    ASSERT_EQ(Result::kOk, two.txn.commit());
    EXPECT_EQ(first + 1, counter());
    ASSERT_EQ(Result::kOk, one.txn.check());
    EXPECT_NE(epoch, one.txn.epoch());
    EXPECT_TRUE(found(one, 2));
    uint8_t buf[400];
    size_t got = 0;
    ASSERT_EQ(Result::kOk, one.rdt->read(a, buf, sizeof buf, got));
    EXPECT_EQ(2, buf[0]);
    one.txn.end_call();

    // Its own change keeps the reader's epoch.
    const uint64_t now = one.txn.epoch();
    ASSERT_EQ(Result::kOk, one.txn.begin());
    one.add(3);
    ASSERT_EQ(Result::kOk, one.txn.commit());
    ASSERT_EQ(Result::kOk, one.txn.check());
    EXPECT_EQ(now, one.txn.epoch());
    EXPECT_TRUE(found(one, 3));
    one.txn.end_call();

    // A writer that died: the roll-back moves the counter on past its.
    const Snapshot before(base);
    {
        Journal jnl(base + ".JNL");
        std::vector<journal::TargetSize> t = {{StoreTxnTargetId(base + ".RDT"), before.rdt.size()}};
        std::vector<journal::Image> images = {{t[0].id, 0, before.rdt.data(), 16}};
        ASSERT_EQ(journal::Result::kOk, journal::Stage(jnl.j, t, images, false, counter() + 1));
    }
    const uint32_t hot = counter();
    ASSERT_EQ(Result::kOk, two.txn.check());
    EXPECT_FALSE(two.txn.current());
    EXPECT_EQ(hot + 1, counter());
    ASSERT_EQ(Result::kOk, one.txn.check());
    EXPECT_NE(now, one.txn.epoch());
    EXPECT_TRUE(found(one, 3));
}
