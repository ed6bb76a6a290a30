// Two handles on one index file: the change stamp, the header lock, the
// page cache; and two processes writing one file at once, one change at a
// time under its write lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "common/bytecodec.h"
#include "child_process.h"
#include "store/index.h"
#include "store/txn.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

Result put(IdxHandle& h, int v, uint32_t rec = 1) {
    uint8_t k[4];
    codec::put_i32(k, 0, v);
    return IdxInsertKey(h, 0, k, 4, rec, false);
}

Result find(IdxHandle& h, int v, IdxKey& out) {
    uint8_t k[4];
    codec::put_i32(k, 0, v);
    return IdxFindKey(h, 0, k, 4, out);
}

}  // namespace

TEST(IndexSharing, EveryCommitMovesTheStampAndTheOtherHandleSeesTheChange) {
    ScratchDir dir;
    TestEnv env;  // the clock stands still: every write falls in one second
    std::string p = dir.file("s.RIX");
    auto a = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    storetest::add_index(*a, kKeyInt32);
    auto b = storetest::made<IdxHandle>(IdxOpen, env, p, "");
    ASSERT_TRUE(b);
    IdxKey k;
    EXPECT_EQ(Result::kNotFound, find(*b, 5, k));  // b has the root page cached now
    std::set<std::pair<uint32_t, uint16_t>> stamps{{a->stamp_time(), a->stamp_word()}};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Result::kOk, put(*a, 5 + i));
        EXPECT_TRUE(stamps.emplace(a->stamp_time(), a->stamp_word()).second) << "stamp repeated at " << i;
        ASSERT_EQ(Result::kOk, find(*b, 5 + i, k)) << i;
        EXPECT_EQ(5 + i, codec::get_i32(k.bytes, 0));
    }
    // The clock moves on: the time part takes it, the word starts again.
    env.now += 10;
    ASSERT_EQ(Result::kOk, put(*a, 100));
    EXPECT_EQ(env.now, a->stamp_time());
    EXPECT_EQ(0, a->stamp_word());
    // A clock that goes back never makes an old stamp come again.
    env.now -= 100;
    ASSERT_EQ(Result::kOk, put(*a, 101));
    EXPECT_EQ(env.now + 100, a->stamp_time());
    EXPECT_EQ(1, a->stamp_word());
}

TEST(IndexSharing, ACursorFollowsChangesOfTheOtherHandle) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("c.RIX");
    auto a = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    storetest::add_index(*a, kKeyInt32);
    for (int v : {10, 20, 30, 40}) ASSERT_EQ(Result::kOk, put(*a, v));
    auto b = storetest::made<IdxHandle>(IdxOpen, env, p, "");
    IdxKey k;
    ASSERT_EQ(Result::kOk, find(*b, 20, k));
    ASSERT_EQ(Result::kOk, put(*a, 25));
    uint8_t key[4];
    codec::put_i32(key, 0, 30);
    ASSERT_EQ(Result::kOk, IdxDeleteKey(*a, 0, key, 4, 1));
    ASSERT_EQ(Result::kOk, IdxNextKey(*b, 0, k));
    EXPECT_EQ(25, codec::get_i32(k.bytes, 0));
    ASSERT_EQ(Result::kOk, IdxNextKey(*b, 0, k));
    EXPECT_EQ(40, codec::get_i32(k.bytes, 0));
}

TEST(IndexSharing, AHeldHeaderLockFailsTheOperationAfterTenWaits) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("l.RIX");
    auto a = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    storetest::add_index(*a, kKeyInt32);
    StoreFile other = StoreFileOpenShared(p, kOpenReadWrite, false);
    ASSERT_TRUE(other.try_lock(0, 209));
    env.waits = 0;
    EXPECT_EQ(Result::kLocked, put(*a, 1));
    EXPECT_EQ(10, env.waits.load());
    IdxKey k;
    EXPECT_EQ(Result::kLocked, IdxFirstKey(*a, 0, k));
    std::unique_ptr<IdxHandle> refused;
    EXPECT_EQ(Result::kLocked, IdxOpen(env, p, "", refused));
    EXPECT_FALSE(refused);
    // Released during the waits: the operation goes through.
    env.waits = 0;
    env.lock_wait = [&](int) {
        if (++env.waits == 4) other.unlock(0, 209);
    };
    EXPECT_EQ(Result::kOk, put(*a, 1));
    EXPECT_EQ(4, env.waits.load());
}

TEST(IndexSharing, ReadOnlyFilesRefuseEveryChange) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("r.RIX");
    {
        auto a = storetest::made<IdxHandle>(IdxCreate, env, p, "");
        storetest::add_index(*a, kKeyInt32);
        ASSERT_EQ(Result::kOk, put(*a, 7));
    }
    auto before = storetest::read_all(p);
    auto check = [&]() -> bool {
        auto h = storetest::made<IdxHandle>(IdxOpen, env, p, "");
        if (!h || !h->read_only()) return false;
        IdxKey k;
        uint8_t key[4] = {7, 0, 0, 0};
        int n = -1;
        return !IdxFirstKey(*h, 0, k) && codec::get_i32(k.bytes, 0) == 7 && put(*h, 8) == Result::kReadOnly &&
               IdxDeleteKey(*h, 0, key, 4, 1) == Result::kReadOnly && IdxAddIndex(*h, kKeyInt16, n) == Result::kReadOnly;
    };
#ifdef _WIN32
    // Another handle that shares reading only: writing is refused.
    HANDLE holder = CreateFileA(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    EXPECT_TRUE(check());
    CloseHandle(holder);
#else
    std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                        std::filesystem::perms::others_read);
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
    } else {
        // Root may write any file: check as an ordinary user.
        pid_t pid = fork();
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            _exit(check() ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
#endif
    EXPECT_EQ(before, storetest::read_all(p));
}

TEST(PageCacheUse, PagesComeFromTheCacheUntilAnotherProgramChangesTheFile) {
    ScratchDir dir;
    TestEnv env;
    std::string p = dir.file("k.RIX");
    auto a = storetest::made<IdxHandle>(IdxCreate, env, p, "");
    storetest::add_index(*a, kKeyInt32);
    ASSERT_EQ(Result::kOk, put(*a, 1));
    IdxKey k;
    EXPECT_TRUE(env.cache.present());
    // Spoil the page on disk behind the cache's back: a hit does not see it.
    auto f = storetest::read_all(p);
    auto spoiled = f;
    codec::put_i32(spoiled.data(), 209 + 18 + 10, 99);
    {
        StoreFile raw = StoreFileOpenShared(p, kOpenReadWrite, false);
        raw.write_at(209, spoiled.data() + 209, 1038);
    }
    ASSERT_EQ(Result::kOk, IdxFirstKey(*a, 0, k));
    EXPECT_EQ(1, codec::get_i32(k.bytes, 0));
    // A moved stamp drops the handle's pages: now the disk is read.
    {
        StoreFile raw = StoreFileOpenShared(p, kOpenReadWrite, false);
        uint8_t w[2] = {0x55, 0x01};
        raw.write_at(47, w, 2);
    }
    ASSERT_EQ(Result::kOk, IdxFirstKey(*a, 0, k));
    EXPECT_EQ(99, codec::get_i32(k.bytes, 0));
    IdxClose(a);
    EXPECT_FALSE(env.cache.present());  // closing the only file frees the cache
}

// --- two processes ----------------------------------------------------------

namespace {

constexpr char kChildVar[] = "STORE_TEST_CHILD_FILE";
constexpr int kPerProcess = 300;

// Inserts kPerProcess keys from base, each its own change under the
// file's write lock (its journal beside it), and reads the first key in
// the same change. The write lock is waited for, generously: a loaded
// machine slows the other writer, it never fails this one.
bool write_keys(const std::string& path, int base) {
    StoreEnv env;
    StoreTxn txn;
    env.txn = &txn;
    txn.set_lock_timeout_ms(120000);
    std::unique_ptr<IdxHandle> h;
    txn.set_reset([&] {
        if (h) h->forget();
    });
    if (txn.open(path.substr(0, path.size() - 4), true) != Result::kOk) return false;
    h = storetest::made<IdxHandle>(IdxOpen, env, path, "two");
    if (!h) return false;
    for (int i = 0; i < kPerProcess; ++i) {
        if (txn.begin() != Result::kOk) return false;
        uint8_t k[4];
        codec::put_i32(k, 0, base + i);
        IdxKey got;
        if (IdxInsertKey(*h, 0, k, 4, static_cast<uint32_t>(base + i), true) || IdxFirstKey(*h, 0, got)) {
            txn.abort();
            return false;
        }
        if (txn.commit() != Result::kOk) return false;
    }
    return true;
}

}  // namespace

TEST(IndexSharing, ChildWriter) {
    const char* file = std::getenv(kChildVar);
    if (!file) GTEST_SKIP() << "runs only as the second process of TwoProcessesWriteOneFile";
    ASSERT_TRUE(write_keys(file, 100000));
}

TEST(IndexSharing, TwoProcessesWriteOneFile) {
    ScratchDir dir;
    std::string p = dir.file("two.RIX");
    {
        TestEnv env;
        auto h = storetest::made<IdxHandle>(IdxCreate, env, p, "two");
        storetest::add_index(*h, kKeyInt32);
    }
    storetest::ChildProcess child(storetest::SelfPath(), {"--gtest_filter=IndexSharing.ChildWriter"}, kChildVar, p);
    ASSERT_TRUE(child.running());
    bool mine = write_keys(p, 0);
    EXPECT_EQ(0, child.wait());
    EXPECT_TRUE(mine);
    StoreEnv env;
    auto h = storetest::made<IdxHandle>(IdxOpen, env, p, "two");
    ASSERT_TRUE(h);
    size_t keys;
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    EXPECT_EQ(2u * kPerProcess, keys);
    IdxKey k;
    std::vector<int32_t> got;
    for (Result r = IdxFirstKey(*h, 0, k); !r; r = IdxNextKey(*h, 0, k)) got.push_back(codec::get_i32(k.bytes, 0));
    ASSERT_EQ(2u * kPerProcess, got.size());
    for (int i = 0; i < kPerProcess; ++i) {
        EXPECT_EQ(i, got[static_cast<size_t>(i)]);
        EXPECT_EQ(100000 + i, got[static_cast<size_t>(kPerProcess + i)]);
    }
}

TEST(IndexSharing, NineDatabasesOpenAtOnceKeepTheirOwnFiles) {
    ScratchDir dir;
    TestEnv env;  // one environment: one pool and one cache for all
    std::vector<std::unique_ptr<IdxHandle>> files;
    for (int d = 0; d < 9; ++d) {
        files.push_back(storetest::made<IdxHandle>(IdxCreate, env, dir.file("db" + std::to_string(d) + ".RIX"), d % 2 ? "pw" : ""));
        ASSERT_TRUE(files.back());
        storetest::add_index(*files.back(), kKeyInt32);
    }
    for (int i = 0; i < 60; ++i)
        for (int d = 0; d < 9; ++d) ASSERT_EQ(Result::kOk, put(*files[static_cast<size_t>(d)], d * 1000 + i));
    for (int d = 0; d < 9; ++d) {
        IdxKey k;
        int n = 0;
        for (Result r = IdxFirstKey(*files[static_cast<size_t>(d)], 0, k); !r; r = IdxNextKey(*files[static_cast<size_t>(d)], 0, k))
            ASSERT_EQ(d * 1000 + n++, codec::get_i32(k.bytes, 0));
        EXPECT_EQ(60, n);
    }
    files.clear();
    EXPECT_FALSE(env.cache.present());
    EXPECT_EQ(0u, env.pool.blocks_in_use());
}
