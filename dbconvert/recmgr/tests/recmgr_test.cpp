// Our record manager: owner names, key 0's order, the ends of a file,
// short buffers, position blocks and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbconvert/recmgr/format.h"
#include "dbconvert/recmgr/recmgr.h"
#include "dbconvert/tests/scratch.h"

using namespace recmgr;

namespace {

using convtest::ReadFile;
using convtest::Scratch;
using convtest::WriteFile;

// Records of 8 to 40 bytes keyed by a 32-bit owner, a 16-bit number and
// two bytes; byte 8 tells the record apart.
RmFileShape shape_with_key() {
    RmFileShape s;
    // Nine bytes are the least that hold the three key segments, bytes 0 to 7, and the tag at byte
    // 8.
    s.minLength = 9;
    s.maxLength = 40;
    s.key = {{0, 4, kRmInteger}, {4, 2, kRmInteger}, {6, 2, kRmBytes}};
    return s;
}

// length must be at least 9, and two must point to at least two characters; bytes after the tag
// stay zero.
std::vector<uint8_t> record(uint32_t owner, uint16_t number, const char* two, uint8_t tag, size_t length = 9) {
    std::vector<uint8_t> r(length, 0);
    codec::put_u32(r.data(), 0, owner);
    codec::put_u16(r.data(), 4, number);
    std::memcpy(r.data() + 6, two, 2);
    r[8] = tag;
    return r;
}

// One open file and its calls.
struct File {
    RecMgr& rm;
    // The block starts as zeros, without the mark, so calls made before open find no file.
    uint8_t block[kRmPositionBlockSize] = {};
    // The 0xEE filling makes bytes that a call did not write recognisable.
    std::vector<uint8_t> data = std::vector<uint8_t>(64, 0xEE);
    std::vector<uint8_t> key = std::vector<uint8_t>(8, 0);

    int open(const std::string& path, const std::string& owner = "", int mode = kRmReadOnlyMode) {
        RmCall c;
        c.operation = kRmOpen;
        c.position = block;
        // Owner and path are copied because RmCall takes pointers to non-const data; the copies
        // live until the call returns.
        std::string o = owner;
        c.data = o.data();
        c.dataLength = static_cast<uint16_t>(o.size());
        std::string name = path;
        c.key = name.data();
        // The extra one counts the terminating NUL, which open insists on finding within the key
        // length.
        c.keyLength = name.size() + 1;
        c.keyNumber = mode;
        return rm.call(c);
    }
    // Calls share the same data and key buffers, so each one sees what the last left there. The
    // key number stays at its default of 0, the one the keyed gets accept.
    int op(int operation, uint16_t length = 64, size_t keyLength = 8) {
        RmCall c;
        c.operation = operation;
        c.position = block;
        c.data = data.data();
        c.dataLength = length;
        lastLength = 0;
        c.key = key.data();
        c.keyLength = keyLength;
        const int status = rm.call(c);
        lastLength = c.dataLength;
        return status;
    }
    // The default for two is a pair of zero bytes, the lowest value of the last segment, so
    // ge(owner) lands on that owner's first record.
    int ge(uint32_t owner, uint16_t number = 0, const char* two = "\0\0") {
        codec::put_u32(key.data(), 0, owner);
        codec::put_u16(key.data(), 4, number);
        std::memcpy(key.data() + 6, two, 2);
        return op(kRmGetGreaterOrEqual);
    }
    uint32_t position() {
        // This overwrites the first four data bytes and sets lastLength to 4, so a test must check
        // those for the preceding call first.
        EXPECT_EQ(kRmOk, op(kRmGetPosition, 4));
        return codec::get_u32(data.data(), 0);
    }
    uint16_t lastLength = 0;
};

class RecMgrTest : public ::testing::Test {
protected:
    RecMgrTest() { rm.start(); }
    std::string write(const RmFileShape& shape, const std::vector<std::vector<uint8_t>>& records,
                      std::vector<uint32_t>* positions = nullptr, const std::string& name = "F.DAT") {
        RmFileWriter w(shape);
        for (const auto& r : records) {
            const uint32_t at = w.add(r);
            // A zero would mean the writer refused the record because its length is outside the
            // shape's bounds.
            EXPECT_NE(0u, at);
            if (positions) positions->push_back(at);
        }
        WriteFile(dir.path(name), w.bytes());
        return dir.path(name);
    }
    Scratch dir;
    RecMgr rm;
};

}  // namespace

TEST_F(RecMgrTest, OwnerNamesAreCheckedAndNeverStored) {
    RmFileShape owned = shape_with_key();
    RmSetOwner(owned, {1, 2, 3, 4, 5, 6, 7, 8}, "Secret");
    const std::string path = write(owned, {record(1, 1, "aa", 1)});
    const std::vector<uint8_t> bytes = ReadFile(path);
    const std::string name = "Secret";
    // Searches the whole file, header and records, for the plain text of the name.
    EXPECT_EQ(bytes.end(), std::search(bytes.begin(), bytes.end(), name.begin(), name.end()));
    // Same shape but no owner, for the cases in which a supplied name is ignored.
    const std::string open_path = write(shape_with_key(), {record(1, 1, "aa", 1)}, nullptr, "OPEN.DAT");
    struct Case {
        const char* file;
        // A std::string can carry a NUL inside: the explicit length 11 below is six letters, the
        // NUL and four more characters.
        std::string owner;
        int status;
    } cases[] = {
        {"owned", "Secret", kRmOk},
        {"owned", std::string("Secret\0junk", 11), kRmOk},  // up to the NUL
        {"owned", "secret", kRmOwnerWrong},
        {"owned", "Secre", kRmOwnerWrong},
        {"owned", "SecretX", kRmOwnerWrong},
        {"owned", "", kRmOwnerWrong},
        {"open", "", kRmOk},
        {"open", "Anything", kRmOk},
    };
    for (const Case& k : cases) {
        File f{rm};
        EXPECT_EQ(k.status, f.open(std::string(k.file) == "owned" ? path : open_path, k.owner)) << k.owner;
        if (k.status == kRmOk) {
            // Each successful open is closed again, so the count after the loop is zero only if
            // the refused opens left nothing behind.
            EXPECT_EQ(kRmOk, f.op(kRmClose));
        }
    }
    EXPECT_EQ(0u, rm.openFiles());
}

TEST_F(RecMgrTest, KeyZeroOrdersIntegersByValueAndEqualKeysPhysically) {
    // Physical order scrambled; 256 before 1 byte-wise but not by value.
    std::vector<uint32_t> at;
    // The tags a to g follow physical order, so the order string below shows directly how key
    // order differs. Two pairs share a key: a with e, and c with g.
    const std::string path = write(shape_with_key(),
                                   {record(2, 1, "bb", 'a'), record(256, 0, "aa", 'b'), record(1, 300, "aa", 'c'),
                                    record(1, 2, "zz", 'd'), record(2, 1, "bb", 'e'), record(1, 2, "ab", 'f'),
                                    record(1, 300, "aa", 'g', 40)},
                                   &at);
    File f{rm};
    ASSERT_EQ(kRmOk, f.open(path));
    std::string order;
    std::vector<uint32_t> positions;
    // Owner 0 with zeros after it lies below each key in the file, so the loop starts at the
    // lowest key.
    for (int s = f.ge(0); s == kRmOk; s = f.op(kRmGetNext)) {
        order += static_cast<char>(f.data[8]);
        positions.push_back(f.position());
    }
    // Owner 1 comes first: number 2 with "ab" (f) and "zz" (d), then number 300 twice (c, g).
    // Owner 2 follows with a and e, and owner 256 (b) is last.
    EXPECT_EQ("fdcgaeb", order);
    // The same order as positions, which also shows that a keyed get sets the current record.
    EXPECT_EQ((std::vector<uint32_t>{at[5], at[3], at[2], at[6], at[0], at[4], at[1]}), positions);
    EXPECT_EQ(kRmEndOfFile, f.op(kRmGetNext));  // and again: it stays at the end
    EXPECT_EQ(kRmEndOfFile, f.op(kRmGetNext));

    // Greater or equal finds the first key not below; the key comes back
    // in the key buffer, the record in the data buffer.
    EXPECT_EQ(kRmOk, f.ge(1, 3));
    EXPECT_EQ('c', f.data[8]);
    EXPECT_EQ(300, codec::get_u16(f.key.data(), 4));
    // Two records have exactly this key; the physically earlier one must be found, and get next
    // then gives the other.
    EXPECT_EQ(kRmOk, f.ge(2, 1, "bb"));
    EXPECT_EQ('a', f.data[8]);
    EXPECT_EQ(kRmOk, f.op(kRmGetNext));
    EXPECT_EQ('e', f.data[8]);
    // The highest owner in the file is 256.
    EXPECT_EQ(kRmEndOfFile, f.ge(257));

    // A data buffer that is also the key buffer ends up holding the record.
    RmCall c;
    uint8_t both[40] = {};
    // The remaining key bytes are zero, which is below "aa", so the search finds record b.
    codec::put_u32(both, 0, 256);
    c.operation = kRmGetGreaterOrEqual;
    c.position = f.block;
    c.data = both;
    c.dataLength = sizeof both;
    c.key = both;
    c.keyLength = sizeof both;
    ASSERT_EQ(kRmOk, rm.call(c));
    // The used length is the record's nine bytes, not the 40 the buffer holds.
    EXPECT_EQ(9, c.dataLength);
    EXPECT_EQ('b', both[8]);
    EXPECT_EQ(256u, codec::get_u32(both, 0));
}

TEST_F(RecMgrTest, StepsGoInPhysicalOrderToTheEnd) {
    std::vector<uint32_t> at;
    // The owners run 3, 1, 2, so steps that followed the key by mistake would give y, z, x.
    const std::string path =
        write(shape_with_key(), {record(3, 0, "aa", 'x'), record(1, 0, "aa", 'y', 20), record(2, 0, "aa", 'z')}, &at);
    File f{rm};
    ASSERT_EQ(kRmOk, f.open(path));
    EXPECT_EQ(kRmInvalidPositioning, f.op(kRmGetPosition, 4));  // nothing read yet
    EXPECT_EQ(kRmInvalidPositioning, f.op(kRmGetNext));
    std::string seen;
    for (int s = f.op(kRmStepNext); s == kRmOk; s = f.op(kRmStepNext)) {
        seen += static_cast<char>(f.data[8]);
        // seen already includes the current record here, so "xy" means the second one, the only
        // one 20 bytes long.
        EXPECT_EQ(seen == "xy" ? 20 : 9, f.lastLength);
        EXPECT_EQ(at[seen.size() - 1], f.position());
    }
    EXPECT_EQ("xyz", seen);
    EXPECT_EQ(kRmEndOfFile, f.op(kRmStepNext));
    // The failed step did not move the position; it is still on the last record.
    EXPECT_EQ(at[2], f.position());
    // A step leaves key 0's path.
    EXPECT_EQ(kRmInvalidPositioning, f.op(kRmGetNext));

    // A file of just the header, with a count of 0, is valid and opens.
    File empty{rm};
    ASSERT_EQ(kRmOk, empty.open(write(shape_with_key(), {}, nullptr, "E.DAT")));
    EXPECT_EQ(kRmEndOfFile, empty.op(kRmStepNext));
    EXPECT_EQ(kRmEndOfFile, empty.ge(0));
    EXPECT_EQ(kRmInvalidPositioning, empty.op(kRmGetPosition, 4));
}

TEST_F(RecMgrTest, ShortBuffersGetWhatFitsAndNothingMore) {
    // Both records are 30 bytes, so the two short steps in the table use up the file.
    const std::string path = write(shape_with_key(), {record(1, 0, "aa", 'p', 30), record(2, 0, "aa", 'q', 30)});
    File f{rm};
    ASSERT_EQ(kRmOk, f.open(path));
    // The cases run in order on one open file, so moving or adding a step changes what the later
    // ones see.
    struct Case {
        int operation;
        uint16_t dataLength;
        size_t keyLength;
        int status;
        uint16_t used;
    } cases[] = {
        {kRmStepNext, 10, 8, kRmDataBufferTooShort, 10},  // the record is still the current one
        {kRmGetPosition, 3, 8, kRmDataBufferTooShort, 0},
        {kRmStepNext, 0, 8, kRmDataBufferTooShort, 0},
        {kRmGetGreaterOrEqual, 64, 7, kRmKeyBufferTooShort, 0},
        {kRmVersion, 4, 8, kRmDataBufferTooShort, 0},
        {kRmVersion, 5, 8, kRmOk, 5},
    };
    for (const Case& k : cases) {
        // The filling is renewed for each case, so bytes written by an earlier one cannot hide an
        // overrun.
        std::fill(f.data.begin(), f.data.end(), 0xEE);
        std::fill(f.key.begin(), f.key.end(), 0);
        EXPECT_EQ(k.status, f.op(k.operation, k.dataLength, k.keyLength)) << k.operation;
        EXPECT_EQ(k.used, f.lastLength) << k.operation;
        // Looks at the bytes beyond the length given to the call. For the 10-byte step, these are
        // bytes 10 to 63.
        EXPECT_TRUE(std::all_of(f.data.begin() + std::max<uint16_t>(k.used, k.dataLength), f.data.end(),
                                [](uint8_t b) { return b == 0xEE; }))
            << k.operation;
    }
    // The last case was the successful version call, so its five bytes are still in the data
    // buffer.
    EXPECT_EQ(kRmOurVersion, codec::get_u16(f.data.data(), 0));
    EXPECT_EQ(kRmOurRevision, codec::get_u16(f.data.data(), 2));
    EXPECT_EQ('N', f.data[4]);
    // The short steps above went on through the file.
    EXPECT_EQ(kRmEndOfFile, f.op(kRmStepNext));
}

TEST_F(RecMgrTest, PositionBlocksNameOpenFilesOnlyAndStopEndsEverything) {
    const std::string path = write(shape_with_key(), {record(1, 0, "aa", 'p')});
    File a{rm}, b{rm};
    ASSERT_EQ(kRmOk, a.open(path));
    ASSERT_EQ(kRmOk, b.open(path));
    EXPECT_EQ(2u, rm.openFiles());
    // Each block keeps its own position.
    EXPECT_EQ(kRmOk, a.op(kRmStepNext));
    EXPECT_EQ(kRmOk, b.op(kRmStepNext));
    // The file has one record, so a second step through the same block is at the end, although b
    // has a position of its own.
    EXPECT_EQ(kRmEndOfFile, a.op(kRmStepNext));

    File stale{rm};
    // Copied before the close, because closing zeroes a's own block.
    std::memcpy(stale.block, a.block, sizeof a.block);
    EXPECT_EQ(kRmOk, a.op(kRmClose));
    // The copy still has the mark, but its handle is no longer in the map.
    EXPECT_EQ(kRmFileNotOpen, stale.op(kRmStepNext));
    // This block is now all zeros and fails on the mark instead.
    EXPECT_EQ(kRmFileNotOpen, a.op(kRmClose));
    File made_up{rm};
    // Handles start at 1 in a new manager, so a has 1 and b has 2.
    std::memcpy(made_up.block, "RMPB\x02\x00\x00\x00", 8);
    EXPECT_EQ(kRmEndOfFile, made_up.op(kRmStepNext));  // handle 2 is b's, at its end
    // 0x63 is handle 99, which this manager has not given out.
    std::memcpy(made_up.block, "RMPB\x63\x00\x00\x00", 8);
    EXPECT_EQ(kRmFileNotOpen, made_up.op(kRmStepNext));

    File other{rm};
    // The path is good, so only the mode, 0 instead of kRmReadOnlyMode, can cause the refusal.
    EXPECT_EQ(kRmAccessDenied, other.open(path, "", 0));
    EXPECT_EQ(kRmFileNotFound, other.open(dir.path("NONE.DAT")));
    RmCall noNul;
    char name[4] = {'F', '.', 'D', 'A'};
    noNul.operation = kRmOpen;
    noNul.position = other.block;
    noNul.key = name;
    // The length covers just the four letters, so open finds no NUL within it.
    noNul.keyLength = sizeof name;
    noNul.keyNumber = kRmReadOnlyMode;
    EXPECT_EQ(kRmInvalidFileName, rm.call(noNul));
    // No operation has the number 3, so dispatch answers from its default case before a position
    // block is looked at.
    EXPECT_EQ(kRmInvalidOperation, other.op(3));

    // Stop closes the files of the whole manager, whichever block the call carries.
    EXPECT_EQ(kRmOk, b.op(kRmStop));
    EXPECT_EQ(0u, rm.openFiles());
    EXPECT_EQ(kRmInactive, b.op(kRmStepNext));
    // Version needs no open file, yet it is refused too while the manager is stopped.
    EXPECT_EQ(kRmInactive, b.op(kRmVersion));
    // Unlike the fixture's manager, this one has not been started.
    RecMgr idle;
    File never{idle};
    EXPECT_EQ(kRmInactive, never.open(path));
}

TEST_F(RecMgrTest, DamagedFilesAnswerAStatusAndOpenNothing) {
    RmFileShape shape = shape_with_key();
    shape.minLength = 9;
    shape.maxLength = 20;
    RmFileWriter w(shape);
    // The first record takes bytes 80 to 90 and the second, with its length word, 91 to 112, so
    // the good file is 113 bytes long.
    w.add(record(1, 0, "aa", 'p'));
    w.add(record(2, 0, "aa", 'q', 20));
    const std::vector<uint8_t> good = w.bytes();
    using H = RmFileHeader;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int status;
    };
    std::vector<Case> cases;
    // Each case edits a fresh copy of the good file, so only one thing is wrong at a time.
    const auto changed = [&](auto edit) {
        std::vector<uint8_t> b = good;
        edit(b);
        return b;
    };
    cases.push_back({"empty", {}, kRmNotOurFile});
    // 60 bytes are fewer than the 80 of a header, so the file is not recognised even though its
    // signature is intact.
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 60), kRmNotOurFile});
    cases.push_back({"signature", changed([](auto& b) { b[3] = 'X'; }), kRmNotOurFile});
    cases.push_back({"version", changed([](auto& b) { codec::put<H::Version>(b.data(), 2); }), kRmNotOurFile});
    // The second length word says 20 but only 19 bytes follow.
    cases.push_back({"last record cut", std::vector<uint8_t>(good.begin(), good.end() - 1), kRmIoError});
    // The file ends at 92, one byte into the second record's length word.
    cases.push_back({"length word cut", std::vector<uint8_t>(good.begin(), good.begin() + H::kSize + 2 + 9 + 1), kRmIoError});
    // Both counted records have been read when the walk meets this byte, so it fails on the count.
    cases.push_back({"byte after the end", changed([](auto& b) { b.push_back(0); }), kRmIoError});
    // The walk reaches the end of the file with two records; the comparison after the loop catches
    // this.
    cases.push_back({"count high", changed([](auto& b) { codec::put<H::Count>(b.data(), 3); }), kRmIoError});
    cases.push_back({"count low", changed([](auto& b) { codec::put<H::Count>(b.data(), 1); }), kRmIoError});
    // Lengths 8 and, in the next case, 21 lie just outside the shape's 9 to 20.
    cases.push_back({"length below shortest", changed([](auto& b) { codec::put_u16(b.data(), H::kSize, 8); }), kRmIoError});
    cases.push_back({"length above longest", changed([](auto& b) { codec::put_u16(b.data(), H::kSize, 21); }), kRmIoError});
    cases.push_back({"shortest 0", changed([](auto& b) { codec::put<H::MinLength>(b.data(), 0); }), kRmIoError});
    cases.push_back({"shortest above longest", changed([](auto& b) { codec::put<H::MinLength>(b.data(), 21); }), kRmIoError});
    cases.push_back({"no segments", changed([](auto& b) { codec::put<H::SegmentCount>(b.data(), 0); }), kRmIoError});
    // The header has room for eight segments.
    cases.push_back({"nine segments", changed([](auto& b) { codec::put<H::SegmentCount>(b.data(), 9); }), kRmIoError});
    // Entry 2 starts 8 bytes into the segments. Its offset becomes 8, and with width 2 it ends at
    // 10, past the shortest record's 9.
    cases.push_back({"segment outside the shortest record",
                     changed([](auto& b) { codec::put_u16(b.data(), H::Segments::offset + 8, 8); }), kRmIoError});
    // Byte 2 of a segment entry is its width and byte 3, changed in the next case, its type.
    cases.push_back({"integer of 3 bytes", changed([](auto& b) { b[H::Segments::offset + 2] = 3; }), kRmIoError});
    cases.push_back({"unknown segment type", changed([](auto& b) { b[H::Segments::offset + 3] = 7; }), kRmIoError});
    cases.push_back({"unknown owner check", changed([](auto& b) { codec::put<H::OwnerCheck>(b.data(), 5); }), kRmIoError});
    for (const Case& k : cases) {
        WriteFile(dir.path("D.DAT"), k.bytes);
        File f{rm};
        EXPECT_EQ(k.status, f.open(dir.path("D.DAT"))) << k.what;
        // A refused file must not take up a place among the open files.
        EXPECT_EQ(0u, rm.openFiles()) << k.what;
    }
    // The unedited bytes open, so the failures above come from the edits and not from the base
    // file.
    WriteFile(dir.path("D.DAT"), good);
    File f{rm};
    EXPECT_EQ(kRmOk, f.open(dir.path("D.DAT")));
}
