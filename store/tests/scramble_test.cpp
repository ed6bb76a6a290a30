/*
 * Pins down the stored byte format: the scrambler, the header that carries a scrambled password,
 * and the index flags of the set file. Expected bytes come from hand-worked arrays or from
 * storetest::reference_scramble, so a fault shared by scrambling and unscrambling cannot cancel
 * itself out. A password runs through StoreMakePassword into StoreHeaderWrite; from there the
 * tests compare passwords, derive the data key or check signature, version and length. Each test
 * builds its own buffers and touches no files.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/storekey.h"
#include "store/header.h"
#include "store/setlayout.h"
#include "store/lang.h"
#include "test_util.h"

using namespace store;

TEST(Scrambler, ChainsKeyAndCarryOverKeyLengthPlusOnePositions) {
    // key {1, 2} with n = 1: positions 0 and 1 alternate.
    const uint8_t key[] = {1, 2};
    uint8_t b[4] = {0, 0, 0, 0};
    StoreScrambleBlock(b, 4, key, 1, kScramble);
    // Each byte is plain ^ key ^ the previous scrambled byte. Over zeros that gives 1, 2^1=3,
    // 1^3=2 and 2^2=0.
    const uint8_t want[] = {1, 2 ^ 1, 1 ^ 3, 2 ^ 2};
    EXPECT_EQ(0, std::memcmp(b, want, 4));
    StoreScrambleBlock(b, 4, key, 1, kUnscramble);
    EXPECT_EQ(0, std::memcmp(b, "\0\0\0\0", 4));
    // Key length 0 leaves the data alone; the general rule would still have mixed in key[0].
    uint8_t same[3] = {7, 8, 9};
    StoreScrambleBlock(same, 3, key, 0, kScramble);
    EXPECT_EQ(0, std::memcmp(same, "\x07\x08\x09", 3));
}

TEST(Scrambler, UnscrambleUndoesScrambleForEveryLength) {
    // One byte more than the longest length tried, because a key of length n is read at positions
    // 0 to n.
    uint8_t key[18];
    for (int i = 0; i < 18; ++i) key[i] = static_cast<uint8_t>(0x35 * i + 11);
    for (uint16_t klen = 1; klen <= 17; ++klen) {
        for (size_t n = 0; n <= 40; ++n) {
            uint8_t plain[40], b[40], ref[40];
            for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 7 + klen);
            std::memcpy(b, plain, n);
            std::memcpy(ref, plain, n);
            StoreScrambleBlock(b, n, key, klen, kScramble);
            // The round trip alone would pass with any reversible scheme; this comparison fixes
            // the actual bytes.
            storetest::reference_scramble(ref, n, key, klen);
            ASSERT_EQ(0, std::memcmp(b, ref, n)) << klen << " " << n;
            StoreScrambleBlock(b, n, key, klen, kUnscramble);
            ASSERT_EQ(0, std::memcmp(b, plain, n)) << klen << " " << n;
        }
    }
}

TEST(StoreHeader, PasswordSlotHoldsTheUpperCasedScrambledPassword) {
    StoredPassword pw = StoreMakePassword("abc", PasswordCase::kAscii, nullptr, storekey::kDefault);
    EXPECT_EQ(3, pw.length);
    uint8_t want[3] = {'A', 'B', 'C'};
    storetest::reference_scramble(want, 3, reinterpret_cast<const uint8_t*>(storekey::kDefault), 6);
    EXPECT_EQ(0, std::memcmp(pw.slot, want, 3));
    for (size_t i = 3; i < kPasswordSlotSize; ++i) EXPECT_EQ(0, pw.slot[i]);

    uint8_t hdr[40] = {};
    StoreHeaderWrite(hdr, kStoreShape, "Z6VLR Vers 1.0", pw, 0x0100);
    const uint8_t sig[16] = {'Z', '6', 'V', 'L', 'R', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0};
    EXPECT_EQ(0, std::memcmp(hdr, sig, 16));
    EXPECT_EQ(0, std::memcmp(hdr + 16, want, 3));
    EXPECT_EQ(3, hdr[33]);
    EXPECT_EQ(0, hdr[34]);
    // The version is stored low byte first, so 0x0100 becomes 00 01.
    EXPECT_EQ(0x00, hdr[35]);
    EXPECT_EQ(0x01, hdr[36]);
    EXPECT_TRUE(StorePasswordMatches(hdr, kStoreShape, StoreMakePassword("ABC", PasswordCase::kAscii, nullptr, storekey::kDefault)));
    EXPECT_FALSE(StorePasswordMatches(hdr, kStoreShape, StoreMakePassword("abd", PasswordCase::kAscii, nullptr, storekey::kDefault)));
    // "ab" scrambles to the same first two bytes as "abc", so comparing only the shorter length
    // would wrongly match.
    EXPECT_FALSE(StorePasswordMatches(hdr, kStoreShape, StoreMakePassword("ab", PasswordCase::kAscii, nullptr, storekey::kDefault)));
    EXPECT_FALSE(StorePasswordMatches(hdr, kStoreShape, StoreMakePassword("abc", PasswordCase::kAscii, nullptr, "OTHERK")));
}

TEST(StoreHeader, SeventeenCharactersFillTheSlotAndTheLengthByteIsTheLastKeyPosition) {
    // Twenty characters go in; the last three are cut off.
    StoredPassword pw = StoreMakePassword("abcdefghijklmnopqRST", PasswordCase::kAscii, nullptr, storekey::kDefault);
    EXPECT_EQ(17, pw.length);
    uint8_t hdr[37] = {};
    StoreHeaderWrite(hdr, kStoreShape, "Z6PDB Vers 1.0", pw, 0x0102);
    DataKey k = StoreDataKey(hdr, kStoreShape);
    EXPECT_EQ(17, k.length);
    EXPECT_EQ(17, k.bytes[17]);  // low byte of the length field
    uint8_t unit[40] = {}, ref[40] = {};
    k.apply(unit, 40, kScramble);
    // With length 17 the key repeats every 18 bytes: the slot at 16 to 32, then hdr[33], the
    // length byte.
    storetest::reference_scramble(ref, 40, hdr + 16, 17);
    EXPECT_EQ(0, std::memcmp(unit, ref, 40));
}

TEST(StoreHeader, NotesHeaderShapeAndLanguageUpperCase) {
    StorePool pool;
    StoreLang lang(pool);
    StoredPassword pw = StoreMakePassword("x", PasswordCase::kLanguage, &lang, storekey::kDefault);
    uint8_t hdr[40] = {};
    StoreHeaderWrite(hdr, kNoteShape, "Z6NP Vers 1.0", pw, 0x0100);
    // This signature is 13 characters, one fewer than the store ones, so the length and version
    // fields also sit one byte earlier.
    EXPECT_EQ(0x1A, hdr[13]);
    EXPECT_EQ(1, hdr[32]);
    EXPECT_EQ(0x01, hdr[35]);
    EXPECT_EQ(Result::kOk, StoreHeaderCheck(hdr, kNoteShape, "Z6NP Vers 1.0", {0x0100}));
}

TEST(StoreHeader, ChecksRefuseWrongSignatureVersionAndLength) {
    uint8_t hdr[37] = {};
    StoreHeaderWrite(hdr, kStoreShape, "Z6DTA Vers 1.0", StoredPassword{}, 0x0100);
    EXPECT_EQ(Result::kOk, StoreHeaderCheck(hdr, kStoreShape, "Z6DTA Vers 1.0", {0x0100}));
    EXPECT_EQ(Result::kBadSignature, StoreHeaderCheck(hdr, kStoreShape, "Z6VLR Vers 1.0", {0x0100}));
    EXPECT_EQ(Result::kBadVersion, StoreHeaderCheck(hdr, kStoreShape, "Z6DTA Vers 1.0", {0x0102}));
    hdr[15] = 'x';  // the NUL behind 0x1A belongs to the signature
    EXPECT_EQ(Result::kBadSignature, StoreHeaderCheck(hdr, kStoreShape, "Z6DTA Vers 1.0", {0x0100}));
    // The signature has to be whole again, or its error would hide the length check.
    hdr[15] = 0;
    // One more than the 17 bytes the slot can hold.
    hdr[33] = 18;
    EXPECT_EQ(Result::kDamaged, StoreHeaderCheck(hdr, kStoreShape, "Z6DTA Vers 1.0", {0x0100}));
}

TEST(SetFile, HeaderChecksAndIndexFlags) {
    uint8_t hdr[SetFileHeader::kSize] = {};
    StoredPassword pw = StoreMakePassword("sEcret", PasswordCase::kAsTyped, nullptr, storekey::kDefault);
    uint8_t want[6] = {'s', 'E', 'c', 'r', 'e', 't'};
    storetest::reference_scramble(want, 6, reinterpret_cast<const uint8_t*>(storekey::kDefault), 6);
    EXPECT_EQ(0, std::memcmp(pw.slot, want, 6));
    for (uint16_t v : {0x0100, 0x0110, 0x0120, 0x0121}) {
        StoreHeaderWrite(hdr, kStoreShape, kSetSignature, pw, v);
        EXPECT_EQ(Result::kOk, StoreSetHeaderCheck(hdr)) << v;
    }
    StoreHeaderWrite(hdr, kStoreShape, kSetSignature, pw, 0x0130);
    EXPECT_EQ(Result::kBadVersion, StoreSetHeaderCheck(hdr));
    // 0x0110 was accepted above, so only the signature can cause this refusal.
    StoreHeaderWrite(hdr, kStoreShape, kMenuSignature, pw, 0x0110);
    EXPECT_EQ(Result::kBadSignature, StoreSetHeaderCheck(hdr));

    uint8_t body[SetFileBody::kSize] = {};
    // Bit 0 of byte 1689 is index 5, and eight indexes go to a byte. Byte 1690 therefore starts at
    // 13, and its bit 3 is 13 + 3 = 16.
    body[1689] = 0x05;  // indexes 5 and 7
    body[1690] = 0x08;  // index 16
    EXPECT_TRUE(StoreSetIndexEnabled(body, 5));
    EXPECT_FALSE(StoreSetIndexEnabled(body, 6));
    EXPECT_TRUE(StoreSetIndexEnabled(body, 7));
    EXPECT_TRUE(StoreSetIndexEnabled(body, 16));
    EXPECT_FALSE(StoreSetIndexEnabled(body, 4));
    EXPECT_FALSE(StoreSetIndexEnabled(body, 17));
}
