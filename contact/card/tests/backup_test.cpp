// Backup sets: the header and block bytes, MS-DOS stamps, the backup file
// names and the clean-up of old ones, a set split over three disks and
// read back, and damaged, reordered, truncated or foreign disks refused
// without keeping anything of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "contact/card/logic/backup.h"

namespace contact {
namespace {

using Bytes = std::vector<uint8_t>;

// Fixes the header layout byte by byte, because disks written earlier must stay readable. A round
// trip alone would not notice a change made to the encoder and the decoder together.
TEST(Backup, HeaderBytes) {
    BackupHeader h;
    h.base = "C:\\DATA\\SAMPLE";
    h.total_bytes = 0x00012345;
    h.time = 0x5A0B0C0D;
    h.disk = 2;
    h.last = true;
    h.dates[0] = {0x5D9B, 0x8BD6};
    h.dates[10] = {0x0021, 0x0001};
    // Filled with 0xEE so that a byte the encoder fails to clear shows up against the zeros
    // expected in all unused places.
    Bytes b(2048, 0xEE);
    ASSERT_TRUE(EncodeBackupHeader(h, b.data()));

    Bytes want(2048, 0);
    const char sig[] = "ZWBUP Vers 1.0\x1a";
    std::memcpy(want.data(), sig, 16);  // with its NUL
    // Numbers are stored low byte first, so these two bytes are version 0x0110. The base path
    // follows at 18 in a field of 81 bytes, which ends where the byte total begins at 99.
    want[16] = 0x10, want[17] = 0x01;
    std::memcpy(want.data() + 18, "C:\\DATA\\SAMPLE", 14);
    want[99] = 0x45, want[100] = 0x23, want[101] = 0x01, want[102] = 0x00;
    want[103] = 0x0D, want[104] = 0x0C, want[105] = 0x0B, want[106] = 0x5A;
    want[107] = 0x02, want[108] = 0x00;
    // The marker of the last disk, 0xFFFF, here because h.last is set.
    want[109] = 0xFF, want[110] = 0xFF;
    // Each stamp takes four bytes, the date before the time. Entry 0 is at 111, so entry 10 is at
    // 111 + 10 * 4 = 151.
    want[111] = 0x9B, want[112] = 0x5D, want[113] = 0xD6, want[114] = 0x8B;
    want[151] = 0x21, want[152] = 0x00, want[153] = 0x01, want[154] = 0x00;
    EXPECT_EQ(b, want);

    BackupHeader back;
    ASSERT_EQ(DecodeBackupHeader(b.data(), b.size(), &back), BackupError::kNone);
    EXPECT_EQ(back.base, h.base);
    EXPECT_EQ(back.total_bytes, h.total_bytes);
    EXPECT_EQ(back.time, h.time);
    EXPECT_EQ(back.disk, 2);
    EXPECT_TRUE(back.last);
    EXPECT_EQ(back.dates[0], h.dates[0]);
    EXPECT_EQ(back.dates[10], h.dates[10]);

    h.base = std::string(81, 'x');  // no room for its NUL
    EXPECT_FALSE(EncodeBackupHeader(h, b.data()));
    // 80 characters and the NUL fill the 81 bytes exactly, so this is the longest path accepted.
    h.base = std::string(80, 'x');
    EXPECT_TRUE(EncodeBackupHeader(h, b.data()));
}

// A block is 2048 bytes: the extension with its NUL, a two-byte count and up to 2042 data bytes.
// The zero inside the data shows that the length comes from the count and not from a terminator,
// and the rest of the block is cleared.
TEST(Backup, BlockBytes) {
    Bytes b(2048, 0xEE);
    const uint8_t data[3] = {'a', 0, 'c'};
    EncodeBackupBlock("RDT", data, 3, b.data());
    Bytes want(2048, 0);
    want[0] = 'R', want[1] = 'D', want[2] = 'T', want[3] = 0;
    want[4] = 3, want[5] = 0;
    want[6] = 'a', want[7] = 0, want[8] = 'c';
    EXPECT_EQ(b, want);

    // The largest block: 2042 is 0x07FA, and 6 + 2042 = 2048, so the last data byte is also the
    // last byte of the block.
    Bytes full(2042, 0x5C);
    EncodeBackupBlock("HDT", full.data(), full.size(), b.data());
    EXPECT_EQ(b[4], 0xFA);
    EXPECT_EQ(b[5], 0x07);
    EXPECT_EQ(b[2047], 0x5C);
}

// The date packs the year since 1980 above bit 9, the month above bit 5 and the day below. For 27
// December 2026 that is 46 * 512 + 12 * 32 + 27 = 0x5D9B. The time packs the hour above bit 11,
// the minute above bit 5 and half the seconds: 17 * 2048 + 30 * 32 + 22 = 0x8BD6. Seven bits for
// the year give the range 1980 to 2107.
TEST(Backup, DosStamps) {
    struct Case {
        int y, mo, d, h, mi, s;
        bool ok;
        uint16_t date, time;
    };
    const Case cases[] = {
        {2026, 12, 27, 17, 30, 44, true, 0x5D9B, 0x8BD6},
        {1980, 1, 1, 0, 0, 1, true, 0x0021, 0x0000},  // two-second steps
        {2107, 12, 31, 23, 59, 59, true, 0xFF9F, 0xBF7D},
        {1979, 12, 31, 0, 0, 0, false, 0, 0},
        {2108, 1, 1, 0, 0, 0, false, 0, 0},
        {2000, 13, 1, 0, 0, 0, false, 0, 0},
        {2000, 1, 1, 24, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts as a non-zero stamp so that the rejected cases prove the function sets the result
        // to zero and does not leave the old value in it.
        DosStamp st{1, 1};
        EXPECT_EQ(DosStampOf(c.y, c.mo, c.d, c.h, c.mi, c.s, &st), c.ok) << c.y << "-" << c.mo;
        EXPECT_EQ(st.date, c.date) << c.y << "-" << c.mo;
        EXPECT_EQ(st.time, c.time) << c.y << "-" << c.mo;
    }
}

TEST(Backup, FileNames) {
    EXPECT_EQ(BackupFileName("A:\\", 1), "A:\\CVN0001.BUP");
    EXPECT_EQ(BackupFileName("D:\\SAVE\\", 12), "D:\\SAVE\\CVN0012.BUP");
    // The extension is lower-cased for the file on disk, while the table lookup below takes the
    // upper-case spelling only: "RDT" is 0 but "rdt" is -1.
    EXPECT_EQ(BackupDatabaseFile("C:\\DATA\\SAMPLE", "RDT"), "C:\\DATA\\SAMPLE.rdt");
    EXPECT_EQ(BackupFileIndex("RDT"), 0);
    EXPECT_EQ(BackupFileIndex("HDT"), 10);
    EXPECT_EQ(BackupFileIndex("EIX"), 15);
    // The lock file is no part of a backup, so it gets -1 like any unknown extension.
    EXPECT_EQ(BackupFileIndex("LCK"), -1);
    EXPECT_EQ(BackupFileIndex("rdt"), -1);

    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {"CVN0001.BUP", true}, {"cvn9999.bup", true},  {"CVN12.BUP", false},
        {"CVN0001.BUPX", false}, {"CVNABCD.BUP", false}, {"XCVN0001.BUP", false},
        {"CVN0001_BUP", false},  {"NOTES.TXT", false},
    };
    // A name counts only if it matches in full, with four digits between CVN and .BUP; upper and
    // lower case are equal here. Anything looser could delete a user's own files, as the removal
    // below goes by name.
    for (const Case& c : cases) EXPECT_EQ(IsBackupFileName(c.name), c.ours) << c.name;
}

TEST(Backup, RemovesOnlyEarlierBackupFiles) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "contact_backup_remove_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* names[] = {"CVN0001.BUP", "cvn0002.bup", "CVN12.BUP", "CVN0001.BUP.bak", "NOTES.TXT", "CVNABCD.BUP"};
    for (const char* n : names) std::ofstream(dir / n) << "x";
    fs::create_directory(dir / "CVN0003.BUP");  // a folder of that name stays

    // The folder is passed with its trailing separator, as in "A:\" above. Without a set as second
    // argument, each file with a matching name goes, whatever it contains.
    EXPECT_TRUE(RemoveOldBackupFiles(dir.string() + "/"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"CVN0001.BUP.bak", "CVN0003.BUP", "CVN12.BUP", "CVNABCD.BUP", "NOTES.TXT"}));
    fs::remove_all(dir);
}

// Disks of one backup written into one folder keep each other; the files
// of another set, or that are no backup at all, go.
TEST(Backup, RemovalKeepsTheDisksOfTheSetBeingWritten) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "contact_backup_keep_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    BackupHeader set;
    set.base = "C:\\DATA\\SAMPLE";
    set.total_bytes = 9000;
    set.time = 1798300000;
    set.disk = 3;  // the disk about to be written
    struct Case {
        const char* name;
        uint32_t time;
        const char* base;
        int disk;
        bool header;  // a backup header at all
        bool stays;
    };
    // A file stays only if its header has the same base and time as the set and a lower disk
    // number than the one about to be written. Disk 3 itself therefore goes, as do a file one
    // second later, one of another base and one without a header. What decides is the header:
    // CVN0005.BUP calls itself disk 1 and still goes.
    const Case cases[] = {
        {"CVN0001.BUP", 1798300000, "C:\\DATA\\SAMPLE", 1, true, true},
        {"CVN0002.BUP", 1798300000, "C:\\DATA\\SAMPLE", 2, true, true},
        {"CVN0003.BUP", 1798300000, "C:\\DATA\\SAMPLE", 3, true, false},  // an earlier run's
        {"CVN0005.BUP", 1798300001, "C:\\DATA\\SAMPLE", 1, true, false},
        {"CVN0006.BUP", 1798300000, "C:\\DATA\\OTHER", 1, true, false},
        {"CVN0007.BUP", 1798300000, "C:\\DATA\\SAMPLE", 1, false, false},
    };
    for (const Case& c : cases) {
        // Filled with 'x' so that the case without a header has no signature to be recognised by.
        Bytes b(2048, 'x');
        BackupHeader h = set;
        h.time = c.time;
        h.base = c.base;
        h.disk = c.disk;
        if (c.header) {
            ASSERT_TRUE(EncodeBackupHeader(h, b.data()));
        }
        std::ofstream(dir / c.name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), 2048);
    }
    EXPECT_TRUE(RemoveOldBackupFiles(dir.string() + "/", &set));
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), c.stays) << c.name;
    fs::remove_all(dir);
}

// A database of files of chosen sizes; HIX missing, KDT and MDT empty.
struct Database {
    std::vector<std::pair<int, Bytes>> files;  // kind, bytes
    Database() {
        // The sizes cover the edges of a 2042-byte block: 5000 takes three blocks, 2042 fills one
        // exactly, 2100 just passes into a second and 1 is the smallest. Empty files take no
        // block. That gives 3 + 2 + 1 + 1 + 1 + 1 + 1 + 2 + 1 + 1 = 14 blocks.
        const std::pair<const char*, size_t> sizes[] = {
            {"RDT", 5000}, {"RIX", 3000}, {"NDT", 100}, {"KDT", 0},   {"KIX", 10},
            {"CDT", 2042}, {"CIX", 1},    {"MDT", 0},   {"CVN", 500}, {"HDT", 2100},
            {"XRM", 300},  {"EIX", 50},
        };
        for (const auto& [ext, n] : sizes) {
            Bytes b(n);
            // The extension's letters shift the pattern, and the step of 7 makes it vary along the
            // file, so blocks that are swapped or given to another file do not compare equal.
            for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + ext[0] + ext[2]);
            files.emplace_back(BackupFileIndex(ext), b);
        }
    }
    // A different, non-zero date for each kind, so that a stamp in the wrong slot or one never
    // filled in is noticed.
    DosStamp StampOf(int kind) const { return {static_cast<uint16_t>(0x5D00 + kind + 1), 0x8000}; }
};

struct Written {
    BackupError result;
    std::vector<Bytes> disks;
};

// Backs the database up to memory, with capacity as the size of each disk. The time is a parameter
// because it tells two sets of the same database apart.
Written Write(const Database& db, size_t capacity, uint32_t time = 1798300000) {
    std::vector<MemoryBackupSource> sources;
    // The inputs keep pointers to the sources, so the vector must not reallocate while it grows.
    // Reserving the full number first guarantees that.
    sources.reserve(db.files.size());
    std::vector<BackupInput> inputs;
    // Goes through the kinds in table order, since the reader refuses files that come out of that
    // order.
    for (int kind = 0; kind < kBackupFileKinds; ++kind) {
        for (const auto& [k, bytes] : db.files)
            if (k == kind) {
                sources.emplace_back(bytes);
                inputs.push_back({kind, &sources.back(), db.StampOf(kind)});
            }
        // A null source stands for a file the database does not have. That is accepted for HIX;
        // for RIX the same null ends in kMissingFile, as the writer's failure test shows.
        if (kind == BackupFileIndex("HIX")) inputs.push_back({kind, nullptr, {}});
    }
    BackupHeader h;
    h.base = "C:\\DATA\\SAMPLE";
    // The sum of all the file sizes in Database; it has to be changed along with them.
    h.total_bytes = 13103;
    h.time = time;
    MemoryBackupMedia media(capacity);
    BackupError e = WriteBackup(h, inputs, media);
    return {e, media.disks};
}

// 14 blocks; each disk holds five and part of a sixth.
constexpr size_t kDisk = 2048 + 5 * 2048 + 1000;

// Compares kind and bytes in order. The empty KDT and MDT must come back as files of no bytes, and
// HIX must not appear. An ASSERT here leaves only this helper, not the calling test.
void ExpectRestored(const BackupReader& r, const Database& db) {
    ASSERT_EQ(r.Finish(), BackupError::kNone);
    ASSERT_EQ(r.files().size(), db.files.size());
    for (size_t i = 0; i < db.files.size(); ++i) {
        EXPECT_EQ(r.files()[i].kind, db.files[i].first) << i;
        EXPECT_EQ(r.files()[i].bytes, db.files[i].second) << kBackupFiles[db.files[i].first].extension;
    }
}

TEST(Backup, ThreeDiskSetReadsBackEqual) {
    Database db;
    Written w = Write(db, kDisk);
    ASSERT_EQ(w.result, BackupError::kNone);
    ASSERT_EQ(w.disks.size(), 3u);
    EXPECT_EQ(w.disks[0].size(), kDisk);  // ends in the part of a block
    EXPECT_EQ(w.disks[1].size(), kDisk);
    // Five whole blocks on each of the first two disks leave four of the 14 for the last, which
    // ends at a block boundary.
    EXPECT_EQ(w.disks[2].size(), 2048u + 4 * 2048);

    // The interrupted block starts the next disk whole.
    EXPECT_EQ(0, std::memcmp(w.disks[0].data() + 2048 + 5 * 2048, w.disks[1].data() + 2048, 1000));
    EXPECT_EQ(0, std::memcmp(w.disks[1].data() + 2048 + 5 * 2048, w.disks[2].data() + 2048, 1000));

    // Headers: disk numbers, the marker on the last, the dates known when
    // each disk was started, all of them on the last.
    BackupHeader h[3];
    for (int d = 0; d < 3; ++d)
        ASSERT_EQ(DecodeBackupHeader(w.disks[d].data(), w.disks[d].size(), &h[d]), BackupError::kNone);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(h[d].disk, d + 1);
        EXPECT_EQ(h[d].last, d == 2);
        EXPECT_EQ(h[d].base, "C:\\DATA\\SAMPLE");
        EXPECT_EQ(h[d].total_bytes, 13103u);
    }
    EXPECT_EQ(h[0].dates[0], db.StampOf(0));
    // RIX is already on disk 1, but its date is missing from that header, which was written when
    // only RDT had been started. The restore must therefore take its dates from the last header.
    EXPECT_EQ(h[0].dates[1], DosStamp{});
    EXPECT_EQ(h[1].dates[2], db.StampOf(2));  // NDT began disk 2
    EXPECT_EQ(h[1].dates[3], DosStamp{});
    for (int k = 0; k < kBackupDatedFiles; ++k)
        EXPECT_EQ(h[2].dates[k], k == BackupFileIndex("HIX") ? DosStamp{} : db.StampOf(k)) << k;

    BackupReader r;
    for (int d = 0; d < 3; ++d) {
        EXPECT_FALSE(r.complete());
        ASSERT_EQ(r.AddDisk(w.disks[d].data(), w.disks[d].size()), BackupError::kNone) << d;
    }
    EXPECT_TRUE(r.complete());
    ExpectRestored(r, db);
    // Dates from the last header: RIX ended on disk 1, whose header was
    // written before RIX was reached.
    for (const RestoredFile& f : r.files())
        EXPECT_EQ(f.stamp, f.kind < kBackupDatedFiles ? db.StampOf(f.kind) : DosStamp{}) << f.kind;
    // Once the last disk is in, the reader takes no more, not even that same disk again.
    EXPECT_EQ(r.AddDisk(w.disks[2].data(), w.disks[2].size()), BackupError::kDiskOrder);
}

TEST(Backup, OneDiskSetAndAnEmptyDatabase) {
    Database db;
    Written w = Write(db, 1 << 20);
    ASSERT_EQ(w.result, BackupError::kNone);
    ASSERT_EQ(w.disks.size(), 1u);
    // The header and 14 blocks come to 30720 bytes, far below the 1 MB given, so the first disk is
    // also the last and its header carries the marker and the dates.
    EXPECT_EQ(w.disks[0].size(), 2048u + 14 * 2048);
    BackupHeader h;
    ASSERT_EQ(DecodeBackupHeader(w.disks[0].data(), w.disks[0].size(), &h), BackupError::kNone);
    EXPECT_EQ(h.disk, 1);
    EXPECT_TRUE(h.last);
    BackupReader r;
    ASSERT_EQ(r.AddDisk(w.disks[0].data(), w.disks[0].size()), BackupError::kNone);
    ExpectRestored(r, db);
    for (const RestoredFile& f : r.files())
        if (f.kind < kBackupDatedFiles) {
            EXPECT_EQ(f.stamp, db.StampOf(f.kind)) << f.kind;
        }
}

TEST(Backup, WriterFailures) {
    Database db;
    // A disk that cannot hold a header and one block.
    EXPECT_EQ(Write(db, 2048 + 2047).result, BackupError::kTooSmall);
    EXPECT_EQ(Write(db, 100).result, BackupError::kTooSmall);

    struct Refusing : BackupMedia {
        MemoryBackupMedia inner{kDisk};
        std::unique_ptr<BackupDisk> StartDisk(int disk) override {
            // A null disk is how the media reports that the user gave up when asked for the next
            // one, and the writer turns it into kCancelled.
            return disk >= 2 ? nullptr : inner.StartDisk(disk);
        }
    } refusing;
    struct Failing : BackupSource {
        // A negative result means a read error, which has to be kept apart from the end of the
        // file.
        int Read(uint8_t*, int) override { return -1; }
    } failing;
    // Parentheses, not braces: 12 * 2042 bytes of value 1. With five blocks to a disk, this is
    // sure to ask for a second one.
    const Bytes twelve_blocks(12 * 2042, 1);  // more than one disk holds
    MemoryBackupSource big(twelve_blocks);
    BackupHeader h;
    h.base = "C:\\X";
    EXPECT_EQ(WriteBackup(h, {{0, &big, {}}}, refusing), BackupError::kCancelled);
    MemoryBackupMedia media(kDisk);
    EXPECT_EQ(WriteBackup(h, {{0, &failing, {}}}, media), BackupError::kReadFailed);
    MemoryBackupSource one(db.files[0].second);
    EXPECT_EQ(WriteBackup(h, {{0, &one, {}}, {1, nullptr, {}}}, media), BackupError::kMissingFile);
}

// Damage done to a good three-disk set, the disk it is refused at and why.
TEST(Backup, DamagedDisksAreRefusedAndAskedAgain) {
    Database db;
    const std::vector<Bytes> good = Write(db, kDisk).disks;
    // The same data one second later. Only the time in the header differs, so "other set" proves
    // that the time alone is enough to tell sets apart.
    const std::vector<Bytes> other = Write(db, kDisk, 1798300001).disks;
    ASSERT_EQ(good.size(), 3u);
    // Address of block n on a disk, counted from 0 behind the 2048-byte header.
    auto block = [](Bytes& disk, int n) { return disk.data() + 2048 + 2048 * n; };
    struct Case {
        const char* what;
        int disk;  // the disk damaged and refused
        std::function<void(Bytes&)> damage;
        BackupError error;
    };
    // The offsets follow the layout in HeaderBytes: 14 is the 0x1A, 16 the version, 107 the disk
    // number and 109 the marker, which must be 0 or 0xFFFF. A count of 0x07FB is 2043, one more
    // than a block holds. The swapped blocks are the last of RDT and the first of RIX, so RDT
    // would come back after RIX had begun. A cut block is normal at the end of disks 1 and 2 but
    // an error on the last.
    const Case cases[] = {
        {"signature", 1, [](Bytes& d) { d[3] = 'X'; }, BackupError::kSignature},
        {"no 0x1A", 0, [](Bytes& d) { d[14] = 0; }, BackupError::kSignature},
        {"marker", 2, [](Bytes& d) { d[109] = 1; }, BackupError::kSignature},
        {"version", 0, [](Bytes& d) { d[16] = 0x00; }, BackupError::kVersion},
        {"disk number", 1, [](Bytes& d) { d[107] = 3; }, BackupError::kDiskOrder},
        {"other set", 1, [&](Bytes& d) { d = other[1]; }, BackupError::kOtherSet},
        {"third disk second", 1, [&](Bytes& d) { d = good[2]; }, BackupError::kDiskOrder},
        {"first disk again", 1, [&](Bytes& d) { d = good[0]; }, BackupError::kDiskOrder},
        {"lock file block", 1, [&](Bytes& d) { std::memcpy(block(d, 2), "LCK", 3); }, BackupError::kForeignExtension},
        {"lower-case", 0, [&](Bytes& d) { std::memcpy(block(d, 0), "rdt", 3); }, BackupError::kForeignExtension},
        {"no NUL", 0, [&](Bytes& d) { block(d, 0)[3] = 'X'; }, BackupError::kForeignExtension},
        {"count 0", 1, [&](Bytes& d) { block(d, 1)[4] = 0; block(d, 1)[5] = 0; }, BackupError::kBlockCount},
        {"count 2043", 2, [&](Bytes& d) { block(d, 3)[4] = 0xFB; block(d, 3)[5] = 0x07; }, BackupError::kBlockCount},
        {"blocks swapped", 0, [&](Bytes& d) { std::swap_ranges(block(d, 2), block(d, 3), block(d, 4)); }, BackupError::kFileOrder},
        {"truncated last", 2, [](Bytes& d) { d.resize(d.size() - 100); }, BackupError::kTruncated},
        {"header only in part", 1, [](Bytes& d) { d.resize(1000); }, BackupError::kShortHeader},
        {"nothing", 0, [](Bytes& d) { d.resize(100); }, BackupError::kShortHeader},
    };
    for (const Case& c : cases) {
        BackupReader r;
        for (int d = 0; d < c.disk; ++d) ASSERT_EQ(r.AddDisk(good[d].data(), good[d].size()), BackupError::kNone) << c.what;
        Bytes bad = good[c.disk];
        c.damage(bad);
        EXPECT_EQ(r.AddDisk(bad.data(), bad.size()), c.error) << c.what;
        // A refused disk is not counted, and blocks read from it before the error must be dropped
        // too. Otherwise the good disk, added next, would bring them in a second time and the
        // comparison below would fail.
        EXPECT_EQ(r.disks(), c.disk) << c.what;
        // The good disk, asked again, goes on where the set stood.
        for (int d = c.disk; d < 3; ++d) ASSERT_EQ(r.AddDisk(good[d].data(), good[d].size()), BackupError::kNone) << c.what;
        ExpectRestored(r, db);
    }
}

TEST(Backup, IncompleteSetsAreRefused) {
    Database db;
    const std::vector<Bytes> good = Write(db, kDisk).disks;
    BackupReader r;
    ASSERT_EQ(r.AddDisk(good[0].data(), good[0].size()), BackupError::kNone);
    ASSERT_EQ(r.AddDisk(good[1].data(), good[1].size()), BackupError::kNone);
    // Without a disk that carries the last marker the set is not finished, even though every disk
    // so far was accepted.
    EXPECT_EQ(r.Finish(), BackupError::kIncomplete);

    // A last disk that lacks needed files: only RDT.
    BackupHeader h;
    h.base = "C:\\X";
    h.disk = 1;
    h.last = true;
    Bytes one(4096);
    ASSERT_TRUE(EncodeBackupHeader(h, one.data()));
    const uint8_t data[1] = {7};
    EncodeBackupBlock("RDT", data, 1, one.data() + 2048);
    BackupReader lone;
    // The disk itself is in order, so it is accepted. Whether all needed files are there can be
    // judged only at the end, which is why Finish reports the gap.
    ASSERT_EQ(lone.AddDisk(one.data(), one.size()), BackupError::kNone);
    EXPECT_EQ(lone.Finish(), BackupError::kMissingFile);
}

// Reads the raw bytes, whitespace included. A file that cannot be opened gives an empty result, so
// a missing file looks like an empty one; the tests check existence separately where it matters.
Bytes ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Backup, RestoredFilesReplaceTheOldDatabaseOnlyWhenAllAreWritten) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "contact_backup_restore_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string base = (dir / "SAMPLE").string();
    auto file = [&](const char* ext) { return fs::path(BackupDatabaseFile(base, ext)); };
    // An old database: its own RDT, an engine file the set lacks, a foreign file.
    std::ofstream(file("RDT"), std::ios::binary) << "old";
    std::ofstream(file("XCM"), std::ios::binary) << "stale";
    std::ofstream(dir / "NOTES.TXT") << "keep";

    Database db;
    const std::vector<Bytes> good = Write(db, kDisk).disks;
    BackupReader r;
    for (const Bytes& d : good) ASSERT_EQ(r.AddDisk(d.data(), d.size()), BackupError::kNone);

    // A file that cannot be written: nothing of the old database changes.
    fs::create_directory(file("CIX").string() + ".new");
    EXPECT_EQ(WriteRestoredFiles(r, base), BackupError::kWriteFailed);
    EXPECT_EQ(ReadAll(file("RDT")), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(fs::exists(file("XCM")));
    EXPECT_FALSE(fs::exists(file("RIX")));
    // The temporary files that did succeed are removed again after the failure.
    EXPECT_FALSE(fs::exists(file("RDT").string() + ".new"));
    fs::remove(file("CIX").string() + ".new");

    ASSERT_EQ(WriteRestoredFiles(r, base), BackupError::kNone);
    for (const auto& [kind, bytes] : db.files)
        EXPECT_EQ(ReadAll(file(kBackupFiles[kind].extension)), bytes) << kBackupFiles[kind].extension;
    // XCM belonged to the old database and is not in the set. Left in place it would sit beside
    // files it does not match, so a successful restore removes it, while NOTES.TXT is not the
    // database's and stays.
    EXPECT_FALSE(fs::exists(file("XCM")));
    EXPECT_TRUE(fs::exists(dir / "NOTES.TXT"));
    size_t count = 0;
    for (const auto& e : fs::directory_iterator(dir)) count += e.path().extension() != ".new";
    // The restored files and NOTES.TXT: 12 + 1 = 13.
    EXPECT_EQ(count, db.files.size() + 1);

    BackupReader partial;
    ASSERT_EQ(partial.AddDisk(good[0].data(), good[0].size()), BackupError::kNone);
    // A set without its last disk is refused before anything is written over the database.
    EXPECT_EQ(WriteRestoredFiles(partial, base), BackupError::kIncomplete);
    fs::remove_all(dir);
}

// A rename that fails once some old files were set aside: every one of
// them comes back, and nothing of the set stays.
TEST(Backup, AFailedRenameGivesBackEveryOldFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "contact_backup_rename_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string base = (dir / "SAMPLE").string();
    auto file = [&](const char* ext) { return fs::path(BackupDatabaseFile(base, ext)); };
    std::ofstream(file("RDT"), std::ios::binary) << "old";
    std::ofstream(file("CIX"), std::ios::binary) << "old index";
    // CIX cannot step aside: a folder with a file in it has that name.
    fs::create_directories(file("CIX").string() + ".old");
    std::ofstream(fs::path(file("CIX").string() + ".old") / "x") << "x";

    Database db;
    BackupReader r;
    // The range is a member of the temporary that Write returns; binding it in the loop keeps the
    // whole temporary alive until the loop ends.
    for (const Bytes& d : Write(db, kDisk).disks) ASSERT_EQ(r.AddDisk(d.data(), d.size()), BackupError::kNone);
    EXPECT_EQ(WriteRestoredFiles(r, base), BackupError::kWriteFailed);
    EXPECT_EQ(ReadAll(file("RDT")), (Bytes{'o', 'l', 'd'}));
    // Nine bytes is the length of "old index", so this is the old CIX and not the set's, which has
    // a single byte.
    EXPECT_EQ(ReadAll(file("CIX")).size(), 9u);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // SAMPLE.cix.old is the folder made by the test itself. No ".new" file is left, no RDT is left
    // under an ".old" name, and no file that only the set contains has appeared.
    EXPECT_EQ(left, (std::vector<std::string>{"SAMPLE.cix", "SAMPLE.cix.old", "SAMPLE.rdt"}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace contact
