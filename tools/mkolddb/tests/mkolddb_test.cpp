// The fixture writer: D.DAT byte for byte, the record manager files and
// their synthetic mark, owner names, fields that fill their width, the
// program's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "dbconvert/recmgr/format.h"
#include "dbconvert/tests/scratch.h"
#include "tools/mkolddb/oldfix.h"

namespace {

using convtest::ReadFile;
using convtest::Scratch;

// The range must lie within b, as nothing is checked here; the callers assert the file's size
// first.
std::string bytes(const std::vector<uint8_t>& b, size_t offset, size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(offset), b.begin() + static_cast<std::ptrdiff_t>(offset + n));
}

}  // namespace

TEST(Mkolddb, ConfigFileByteForByte) {
    Scratch dir;
    const std::string base = dir.path("SAMPLE");
    ASSERT_TRUE(oldfix::WriteDatabase(base, oldfix::SampleDatabase()));
    const std::vector<uint8_t> d = ReadFile(base + "D.DAT");
    // 18 names of 21 bytes, 264 unread bytes and 10 names of 21 bytes: 378 + 264 + 210 = 852. It
    // is an ASSERT because the fixed offsets below would otherwise read past the end.
    ASSERT_EQ(852u, d.size());
    // The 8 characters keep their outer blanks, and 13 NULs fill the field to 21.
    EXPECT_EQ(std::string("  Firm  ") + std::string(13, '\0'), bytes(d, 0, 21));
    EXPECT_EQ(std::string(21, ' '), bytes(d, 13 * 21, 21));             // fills the field: no NUL
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTU", bytes(d, 17 * 21, 21));
    EXPECT_EQ(std::string(oldfix::kSyntheticMark), bytes(d, 378, std::strlen(oldfix::kSyntheticMark)));
    // After the mark, the unread area must be zero up to 642, where the notepad names start.
    EXPECT_TRUE(std::all_of(d.begin() + 378 + std::strlen(oldfix::kSyntheticMark), d.begin() + 642,
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::string("  Visits  ") + std::string(11, '\0'), bytes(d, 642 + 21, 21));
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTU", bytes(d, 642 + 9 * 21, 21));

    oldfix::Database shortd;
    ASSERT_TRUE(oldfix::KindDatabase("shortd", shortd));
    // The same base is used again on purpose: the short file must replace the whole one, and the
    // run without a config must remove the D.DAT that this one leaves.
    ASSERT_TRUE(oldfix::WriteDatabase(base, shortd));
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 400), ReadFile(base + "D.DAT"));
    oldfix::Database nod;
    ASSERT_TRUE(oldfix::KindDatabase("nod", nod));
    ASSERT_TRUE(oldfix::WriteDatabase(base, nod));
    EXPECT_FALSE(std::filesystem::exists(base + "D.DAT"));
}

TEST(Mkolddb, RecordManagerFilesMarkedSyntheticWithTheirRecords) {
    Scratch dir;
    const std::string base = dir.path("OWNED");
    oldfix::Database db;
    ASSERT_TRUE(oldfix::KindDatabase("owner", db));
    std::vector<uint32_t> positions;
    ASSERT_TRUE(oldfix::WriteDatabase(base, db, &positions));
    // The first record is at 80, and each 378-byte record takes 380 bytes in the file, which puts
    // the others at 460 and 840.
    EXPECT_EQ((std::vector<uint32_t>{80, 80 + 380, 80 + 2 * 380}), positions);

    recmgr::RmImage a, b, c;
    ASSERT_EQ(recmgr::RmParseResult::kOk, recmgr::RmParse(ReadFile(base + "A.DAT"), a));
    ASSERT_EQ(recmgr::RmParseResult::kOk, recmgr::RmParse(ReadFile(base + "B.DAT"), b));
    ASSERT_EQ(recmgr::RmParseResult::kOk, recmgr::RmParse(ReadFile(base + "C.DAT"), c));
    for (const recmgr::RmImage* f : {&a, &b, &c}) {
        EXPECT_EQ(recmgr::kRmFlagSynthetic, f->shape.flags);
        EXPECT_EQ(recmgr::kRmOwnerDigest, f->shape.ownerCheck);
        // The digest is computed again from the salt stored in the file, so the check holds for
        // each file's own salt. The search below then shows that the name itself does not stand in
        // the file as plain text.
        EXPECT_EQ(recmgr::RmOwnerDigest(f->shape.salt, "Secret"), f->shape.digest);
        const std::string all(f->bytes.begin(), f->bytes.end());
        EXPECT_EQ(std::string::npos, all.find("Secret"));
    }

    // Acme: full-width fields without NUL, the dates and flag in place.
    ASSERT_EQ(3u, a.positions.size());
    const uint8_t* acme = a.data(a.positions[0]);
    EXPECT_EQ(378, a.length(a.positions[0]));
    EXPECT_EQ("Acme Tools and Hardware Supplies Pty Lt", std::string(reinterpret_cast<const char*>(acme), 39));
    EXPECT_EQ(std::string("Ms") + std::string(8, '\0'), std::string(reinterpret_cast<const char*>(acme + 39), 10));
    // 21 characters fill the field, so the text is compared by length and not as a C string, which
    // would run on into the next field.
    EXPECT_EQ("Senior Purchasing Off", std::string(reinterpret_cast<const char*>(acme + 246), 21));
    EXPECT_EQ(726000u, codec::get_u32(acme, 351));
    EXPECT_EQ(726200u, codec::get_u32(acme, 359));
    // Cog is the third prospect and the one with its flag set.
    EXPECT_EQ(1, codec::get_u16(a.data(a.positions[2]), 363));

    // Notes lie in the reverse of key 0's order.
    ASSERT_EQ(11u, b.positions.size());
    std::vector<uint8_t> prev(b.shape.keySize()), key(b.shape.keySize());
    for (size_t i = 0; i < b.positions.size(); ++i) {
        recmgr::RmRecordKey(b.shape, b.data(b.positions[i]), key.data());
        if (i) {
            // Strictly greater, so the check also fails if two notes share a key.
            EXPECT_GT(recmgr::RmCompareKeys(b.shape, prev.data(), key.data()), 0) << i;
        }
        prev = key;
    }
    // Keywords of 16 characters have no NUL.
    ASSERT_EQ(5u, c.positions.size());
    // The keyword follows the 4-byte owner and the six unread bytes, hence offset 10; its 16 bytes
    // end the 26-byte record.
    EXPECT_EQ("abcdefghijklmnop", std::string(reinterpret_cast<const char*>(c.data(c.positions[2]) + 10), 16));
    // Keywords keep the order given, so the last one is Cog's and its owner must be Cog's position
    // in A.DAT.
    EXPECT_EQ(positions[2], codec::get_u32(c.data(c.positions[4]), 0));
}

// Each text is one byte longer than its field: 11 for 10, 17 for 16, 22 for 21. The sample is made
// afresh each time so that only one text is at fault, and the three cases reach the prospect,
// keyword and config records in turn.
TEST(Mkolddb, TextsLongerThanTheirFieldsAreRefused) {
    Scratch dir;
    oldfix::Database d = oldfix::SampleDatabase();
    d.prospects[0].title = std::string(11, 't');
    EXPECT_FALSE(oldfix::WriteDatabase(dir.path("BAD"), d));
    d = oldfix::SampleDatabase();
    d.prospects[1].keywords.push_back({std::string(17, 'k'), {}});
    EXPECT_FALSE(oldfix::WriteDatabase(dir.path("BAD"), d));
    d = oldfix::SampleDatabase();
    d.fieldNames[0] = std::string(22, 'f');
    EXPECT_FALSE(oldfix::WriteDatabase(dir.path("BAD"), d));
}

TEST(Mkolddb, GeneratedDatabasesAreTheSameForTheSameSeed) {
    const oldfix::Database a = oldfix::GeneratedDatabase(200, 5), b = oldfix::GeneratedDatabase(200, 5);
    ASSERT_EQ(200u, a.prospects.size());
    size_t notes = 0, keywords = 0;
    for (size_t i = 0; i < a.prospects.size(); ++i) {
        // Compares the prospect records alone; the text of notes and keywords is not compared,
        // only counted below for the first database.
        EXPECT_EQ(oldfix::ProspectRecord(a.prospects[i]), oldfix::ProspectRecord(b.prospects[i]));
        notes += a.prospects[i].notes.size();
        keywords += a.prospects[i].keywords.size();
    }
    // The draws average 1.5 notepads of 2 entries and 1.5 keywords a prospect, about 600 and 300
    // for 200 prospects, so these limits leave ample room for chance.
    EXPECT_GT(notes, 200u);
    EXPECT_GT(keywords, 100u);
    EXPECT_NE(oldfix::ProspectRecord(oldfix::GeneratedDatabase(1, 6).prospects[0]),
              oldfix::ProspectRecord(a.prospects[0]));
}

#ifdef MKOLDDB_EXE
TEST(Mkolddb, TheProgramWritesEachKind) {
    Scratch dir;
    const std::string exe = MKOLDDB_EXE;
    // The seed is left out, so the program uses 1. Each command runs through the shell, which
    // handles the redirections.
    EXPECT_EQ(0, std::system((exe + " generated " + dir.path("GEN") + " 25 >/dev/null").c_str()));
    recmgr::RmImage a;
    ASSERT_EQ(recmgr::RmParseResult::kOk, recmgr::RmParse(ReadFile(dir.path("GEN") + "A.DAT"), a));
    EXPECT_EQ(25u, a.positions.size());
    EXPECT_EQ(0, std::system((exe + " damaged " + dir.path("DMG") + " >/dev/null").c_str()));
    // The damaged kind cuts the last byte off A.DAT after a normal write, so the program still
    // exits with 0 and only the parse reports the damage.
    EXPECT_EQ(recmgr::RmParseResult::kDamaged, recmgr::RmParse(ReadFile(dir.path("DMG") + "A.DAT"), a));
    // Only nonzero is asked for, because the form in which std::system returns an exit code
    // depends on the platform.
    EXPECT_NE(0, std::system((exe + " nosuchkind " + dir.path("X") + " 2>/dev/null").c_str()));
    EXPECT_NE(0, std::system((exe + " 2>/dev/null").c_str()));
}
#endif
