#include <gtest/gtest.h>

#include <filesystem>

#include "store/file.h"
#include "test_util.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace store;
using storetest::ScratchDir;

namespace {
void make_file(const std::string& path, const std::string& text) {
    storetest::write_all(path, std::vector<uint8_t>(text.begin(), text.end()));
}
}  // namespace

TEST(StoreFiles, SharedOpensReadAndWriteTheSameFileAtOnce) {
    ScratchDir dir;
    std::string p = dir.file("a.bin");
    StoreFile w = StoreFileCreate(p, false);
    ASSERT_TRUE(w.is_open());
    EXPECT_FALSE(w.read_only());
    StoreFile r = StoreFileOpenShared(p, kOpenReadWrite, false);
    ASSERT_TRUE(r.is_open());
    EXPECT_TRUE(StoreFileWriteBlock(w, "hello", 5));
    char buf[8] = {};
    EXPECT_TRUE(StoreFileReadBlock(r, buf, 5));
    EXPECT_STREQ("hello", buf);
    // A read that meets the end early fails although bytes arrived.
    EXPECT_FALSE(StoreFileReadBlock(r, buf, 1));
    EXPECT_FALSE(r.read_at(3, buf, 3));
    EXPECT_TRUE(r.read_at(3, buf, 2));
    EXPECT_FALSE(StoreFileOpenShared(dir.file("missing"), kOpenRead, false).is_open());
}

TEST(StoreFiles, AppendModeWritesAtTheEnd) {
    ScratchDir dir;
    std::string p = dir.file("a.txt");
    make_file(p, "abc");
    StoreFile f = StoreFileOpenShared(p, kOpenAppend, false);
    f.seek(0);
    EXPECT_TRUE(StoreFileWriteBlock(f, "de", 2));
    auto bytes = storetest::read_all(p);
    EXPECT_EQ("abcde", std::string(bytes.begin(), bytes.end()));
}

TEST(StoreFiles, ReadOnlyFileOpensReadOnly) {
#ifdef _WIN32
    // Another handle that shares reading only: writing is refused.
    ScratchDir dir;
    std::string p = dir.file("ro.bin");
    make_file(p, "xyz");
    HANDLE holder = CreateFileA(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
#else
    // Natively the running test program itself cannot be opened for
    // writing (also not by root).
    std::string p = std::filesystem::read_symlink("/proc/self/exe").string();
#endif
    StoreFile f = StoreFileOpenShared(p, kOpenReadWrite, false);
    ASSERT_TRUE(f.is_open());
    EXPECT_TRUE(f.read_only());
    char c;
    EXPECT_TRUE(StoreFileReadBlock(f, &c, 1));
    EXPECT_FALSE(StoreFileWriteBlock(f, "q", 1));
    EXPECT_EQ(-1, StoreFileWriteByte(f, 'q'));
#ifdef _WIN32
    f.close();
    CloseHandle(holder);
#endif
}

TEST(StoreFiles, LinesBytesAndWords) {
    ScratchDir dir;
    std::string p = dir.file("l.txt");
    make_file(p, std::string("one\ntwo\0three\nlast", 18));
    StoreFile f = StoreFileOpenShared(p, kOpenRead, false);
    std::string line;
    EXPECT_FALSE(StoreFileReadLine(f, line));
    EXPECT_EQ("one", line);
    EXPECT_FALSE(StoreFileReadLine(f, line));
    EXPECT_EQ("two", line);  // a NUL ends a line too
    EXPECT_FALSE(StoreFileReadLine(f, line));
    EXPECT_EQ("three", line);
    EXPECT_TRUE(StoreFileReadLine(f, line));
    EXPECT_EQ("last", line);  // a last line without newline comes whole
    EXPECT_EQ(-1, StoreFileReadByte(f));
    EXPECT_EQ(17, StoreFileUnreadByte(f));
    EXPECT_EQ('t', StoreFileReadByte(f));

    StoreFile w = StoreFileCreate(dir.file("w.bin"), false);
    EXPECT_EQ(2, StoreFileWriteWord(w, 0xA1B2));
    StoreFileWriteText(w, "ok");
    w.seek(0);
    uint16_t word;
    EXPECT_TRUE(StoreFileReadWord(w, word));
    EXPECT_EQ(0xA1B2, word);
    w.seek(3);
    EXPECT_FALSE(StoreFileReadWord(w, word));  // one byte left
}

TEST(StoreFiles, TextModeTranslatesLineEnds) {
    ScratchDir dir;
    std::string p = dir.file("t.txt");
    {
        StoreFile w = StoreFileCreate(p, true);
        StoreFileWriteText(w, "a\nb\n");
    }
    auto bytes = storetest::read_all(p);
    EXPECT_EQ("a\r\nb\r\n", std::string(bytes.begin(), bytes.end()));
    make_file(p, "x\r\ny\rz\x1A" "after");
    StoreFile r = StoreFileOpenShared(p, kOpenRead, true);
    std::string line;
    EXPECT_FALSE(StoreFileReadLine(r, line));
    EXPECT_EQ("x", line);
    EXPECT_TRUE(StoreFileReadLine(r, line));  // 0x1A ends the file
    EXPECT_EQ("y\rz", line);
}

TEST(StoreFiles, HeaderLockRetriesTenMoreTimesThenFails) {
    ScratchDir dir;
    std::string p = dir.file("lock.bin");
    make_file(p, std::string(64, 'x'));
    StoreFile a = StoreFileOpenShared(p, kOpenReadWrite, false);
    StoreFile b = StoreFileOpenShared(p, kOpenReadWrite, false);
    int waits = 0;
    LockWait count = [&](int) { ++waits; };
    ASSERT_TRUE(StoreLockRange(a, 0, 37, count));
    EXPECT_EQ(0, waits);
    // Another handle of the same program is refused, after ten waits.
    EXPECT_FALSE(StoreLockRange(b, 0, 37, count));
    EXPECT_EQ(10, waits);
    // A range that does not overlap is free.
    EXPECT_TRUE(StoreLockRange(b, 37, 10, count));
    // The holder lets go during the waits: the lock is had on a later try.
    waits = 0;
    LockWait release_on_third = [&](int) {
        if (++waits == 3) a.unlock(0, 37);
    };
    EXPECT_TRUE(StoreLockRange(b, 0, 37, release_on_third));
    EXPECT_EQ(3, waits);
    // Closing another handle of the file does not drop b's lock.
    a.close();
    StoreFile c = StoreFileOpenShared(p, kOpenReadWrite, false);
    c.close();
    StoreFile d = StoreFileOpenShared(p, kOpenReadWrite, false);
    EXPECT_FALSE(d.try_lock(0, 1));
}

TEST(StoreFiles, CommitReopensWithTheSameAccess) {
    ScratchDir dir;
    std::string p = dir.file("c.bin");
    StoreFile f = StoreFileCreate(p, false);
    EXPECT_TRUE(f.write_at(0, "abc", 3));
    EXPECT_TRUE(f.reopen());
    EXPECT_FALSE(f.read_only());
    EXPECT_TRUE(f.write_at(3, "d", 1));
    EXPECT_EQ(4, f.size());
    std::filesystem::remove(p);
    EXPECT_FALSE(f.reopen());  // the file went away: no file is left
    EXPECT_FALSE(f.is_open());
}
