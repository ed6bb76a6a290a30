// Second reading of the record, contact and keyword files: bytes behind a
// block's data count, the order in which updates change their keys, and
// finds on the keyword text index. Expected bytes are worked out from the
// file format and the order of the steps, not from a run of the stores.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "store/contacts.h"
#include "store/index.h"
#include "store/keywords.h"
#include "store/lang.h"
#include "store/notes.h"
#include "store/fixfile.h"
#include "store/records.h"
#include "store/setlayout.h"
#include "store/varfile.h"
#include "outputs.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

std::vector<uint8_t> iota_bytes(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t{1});
    return v;
}

// A text of the given length that sorts by n.
std::string sorted_text(int n, size_t len, char fill) {
    std::string s = std::to_string(1000 + n);
    s.resize(len, fill);
    return s;
}

Result ins(IdxHandle& h, const StoreKey& k, uint32_t rec) {
    return IdxInsertKey(h, k.index, k.bytes, k.length, rec, false);
}
Result del(IdxHandle& h, const StoreKey& k, uint32_t rec) { return IdxDeleteKey(h, k.index, k.bytes, k.length, rec); }

}  // namespace

// Record of 300 bytes (values 1, 2, 3 ... by byte): blocks 53, 181, 309. Rewritten
// with 150 bytes of 0xEE: block 53 takes 114 of them; block 181 takes 36
// and keeps bytes 36-113 of its old chunk (record bytes 150-227, values
// 151-228) and ends the chain; block 309 is freed: zeros, and the head of
// the free list, whose next field is 0.
TEST(LayoutReview2, RewriteKeepsTheOldDataBehindTheNewCount) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("T.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    auto d = iota_bytes(300);
    ASSERT_EQ(53u, storetest::add(*f, d.data(), d.size()));
    std::vector<uint8_t> e(150, 0xEE);
    ASSERT_EQ(Result::kOk, f->rewrite(53, e.data(), e.size()));
    RecVarClose(f);
    auto file = storetest::read_all(path);
    ASSERT_EQ(53u + 3 * 128, file.size());
    EXPECT_EQ(309u, codec::get_u32(file.data(), 37));
    EXPECT_EQ(53u, codec::get_u32(file.data(), 41));
    EXPECT_EQ(53u, codec::get_u32(file.data(), 45));
    EXPECT_EQ(1u, codec::get_u32(file.data(), 49));

    const uint8_t head1[14] = {0, 0, 0, 0, 0, 0, 0, 0, 181, 0, 0, 0, 114, 0};
    EXPECT_EQ(0, std::memcmp(head1, file.data() + 53, 14));
    for (size_t k = 0; k < 114; ++k) EXPECT_EQ(0xEE, file[53 + 14 + k]) << k;

    const uint8_t head2[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 36, 0};
    EXPECT_EQ(0, std::memcmp(head2, file.data() + 181, 14));
    for (size_t k = 0; k < 36; ++k) EXPECT_EQ(0xEE, file[181 + 14 + k]) << k;
    for (size_t k = 36; k < 114; ++k) EXPECT_EQ(115 + k, file[181 + 14 + k]) << k;

    for (size_t k = 0; k < 128; ++k) EXPECT_EQ(0, file[309 + k]) << k;
}

// A record of 230 bytes takes three blocks built in one image: the third
// holds record byte 228 and 229 (values 229, 230) and behind them bytes
// 116-227 of the second chunk (values 117-228); every block carries the
// list fields of the first (previous record 53 for the second record).
TEST(LayoutReview2, AddBuildsAllBlocksOfARecordInOneImage) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("T.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "");
    uint8_t one = 7;
    ASSERT_EQ(53u, storetest::add(*f, &one, 1));
    auto d = iota_bytes(230);
    ASSERT_EQ(181u, storetest::add(*f, d.data(), d.size()));
    RecVarClose(f);
    auto file = storetest::read_all(path);
    ASSERT_EQ(53u + 4 * 128, file.size());
    const uint8_t first[14] = {181, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(0, std::memcmp(first, file.data() + 53, 14));
    const uint8_t b1[14] = {0, 0, 0, 0, 53, 0, 0, 0, 0x35, 0x01, 0, 0, 114, 0};  // next block 309
    const uint8_t b2[14] = {0, 0, 0, 0, 53, 0, 0, 0, 0xB5, 0x01, 0, 0, 114, 0};  // next block 437
    const uint8_t b3[14] = {0, 0, 0, 0, 53, 0, 0, 0, 0, 0, 0, 0, 2, 0};
    EXPECT_EQ(0, std::memcmp(b1, file.data() + 181, 14));
    EXPECT_EQ(0, std::memcmp(b2, file.data() + 309, 14));
    EXPECT_EQ(0, std::memcmp(b3, file.data() + 437, 14));
    EXPECT_EQ(229, file[437 + 14]);
    EXPECT_EQ(230, file[437 + 15]);
    for (size_t k = 2; k < 114; ++k) EXPECT_EQ(115 + k, file[437 + 14 + k]) << k;
}

// An update takes each index in turn: its old key goes, then its new key
// comes, then the next index; the tag index last. The same steps made on
// a second index file by hand must leave the two files equal byte for
// byte (pages freed by one index's delete and taken by another's insert
// go in that order).
TEST(LayoutReview2, CardUpdateChangesKeysIndexByIndex) {
    ScratchDir dir;
    TestEnv env;
    uint8_t body[SetFileBody::kSize] = {};
    codec::put<SetFileBody::IndexFlags>(body, 0x0800);  // index 16 (text 25)
    auto s = storetest::made<CardStore>(StoreCardCreate, env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    s->set_body(body);
    std::string mirror_path = dir.file("M.RIX");
    auto m = storetest::made<IdxHandle>(IdxCreate, env, mirror_path, "");
    ASSERT_TRUE(m);
    for (int i = 0; i < kCardIndexes; ++i) ASSERT_EQ(i, storetest::add_index(*m, i == kCardTagIndex ? kKeyInt32 : kKeyTextNoCase));

    constexpr int kCards = 120, kMoved = 100;
    const int texts_keyed[] = {0, 6, 7, 8, 24};  // indexes 0, 2, 3, 4 and 16
    const int index_of[] = {0, 2, 3, 4, 16};
    auto card = [&](int n, char fill) {
        StoreCardRecord r;
        // The same keys in the five indexes: their pages split and merge
        // in the same updates.
        r.text[0] = r.text[6] = r.text[7] = r.text[8] = r.text[24] = sorted_text(n, 23, fill);
        return r;
    };
    auto keys_of = [&](const StoreCardRecord& r, std::vector<StoreKey>& out) {
        out.clear();
        for (int i = 0; i < 5; ++i) out.push_back(StoreTextKey(i, r.text[kCardIndexText[static_cast<size_t>(i)]]));
        out.push_back(StoreTextKey(16, r.text[24]));
    };
    std::vector<uint32_t> addr;
    std::vector<StoreCardRecord> now;
    std::vector<StoreKey> keys;
    for (int n = 0; n < kCards; ++n) {
        StoreCardRecord r = card(n, 'a');
        uint32_t a = storetest::add(*s, r);
        ASSERT_NE(0u, a);
        keys_of(r, keys);
        for (const auto& k : keys) ASSERT_EQ(Result::kOk, ins(*m, k, a));
        addr.push_back(a);
        now.push_back(r);
    }
    // Move most of them, in a scattered order, to the end of every keyed
    // index and tag them.
    for (int n = 0; n < kMoved; ++n) {
        size_t at = static_cast<size_t>(n * 37 % kCards);
        uint32_t a = addr[at];
        StoreCardRecord r = card(1000 + n, 'z');
        r.tag = 1;
        ASSERT_EQ(Result::kOk, s->update(a, r));
        for (size_t t = 0; t < 5; ++t) {
            int i = index_of[t];
            size_t text = static_cast<size_t>(texts_keyed[t]);
            ASSERT_EQ(Result::kOk, del(*m, StoreTextKey(i, now[at].text[text]), a));
            ASSERT_EQ(Result::kOk, ins(*m, StoreTextKey(i, r.text[text]), a));
        }
        ASSERT_EQ(Result::kOk, ins(*m, StoreIntKey(kCardTagIndex, static_cast<int32_t>(a)), a));
        now[at] = r;
    }
    StoreCardClose(s);
    IdxClose(m);
    EXPECT_EQ(storetest::read_all(mirror_path), storetest::read_all(dir.file("DB.RIX")));
}

// The same for contacts: index 0 when owner or number change, then the
// texts of indexes 1-4, then the numbers of indexes 5-8.
TEST(LayoutReview2, ContactUpdateChangesKeysIndexByIndex) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<ContactStore>(StoreContactCreate, env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    std::string mirror_path = dir.file("M.CIX");
    auto m = storetest::made<IdxHandle>(IdxCreate, env, mirror_path, "");
    ASSERT_TRUE(m);
    for (int i = 0; i < kContactIndexes; ++i)
        ASSERT_EQ(i, storetest::add_index(*m, i == 0 ? kKeyCustom : i < 5 ? kKeyTextNoCase : kKeyInt32));
    IdxSetCompare(*m, 0, StoreContactOwnerCompare);

    auto contact = [&](int n, char fill) {
        StoreContactRecord c;
        c.owner = static_cast<uint32_t>(53 + 128 * n);
        c.text[1] = c.text[6] = c.text[7] = sorted_text(n, 23, fill);
        c.text[8] = sorted_text(n, 12, fill);
        c.numbers = {n, n, n, n};
        return c;
    };
    auto key_of = [&](const StoreContactRecord& c, int i) {
        if (i == 0) {
            StoreKey k;
            StoreContactOwnerKey(c.owner, c.number, k.bytes);
            k.length = kContactOwnerKeySize;
            return k;
        }
        if (i < 5) return StoreTextKey(i, c.text[kContactIndexText[static_cast<size_t>(i - 1)]]);
        return StoreIntKey(i, c.numbers[static_cast<size_t>(i - 5)]);
    };
    std::vector<uint32_t> addr;
    std::vector<StoreContactRecord> now;
    for (int n = 0; n < 120; ++n) {
        StoreContactRecord c = contact(n, 'a');
        uint32_t a = storetest::add(*s, c);
        ASSERT_NE(0u, a);
        for (int i = 0; i < kContactIndexes; ++i) ASSERT_EQ(Result::kOk, ins(*m, key_of(c, i), a));
        addr.push_back(a);
        now.push_back(c);
    }
    for (int n = 0; n < 100; ++n) {
        StoreContactRecord c = contact(500 + n, 'z');
        uint32_t a = addr[static_cast<size_t>(n)];
        ASSERT_EQ(Result::kOk, s->update(a, c));
        for (int i = 0; i < kContactIndexes; ++i) {
            ASSERT_EQ(Result::kOk, del(*m, key_of(now[static_cast<size_t>(n)], i), a));
            ASSERT_EQ(Result::kOk, ins(*m, key_of(c, i), a));
        }
        now[static_cast<size_t>(n)] = c;
    }
    StoreContactClose(s);
    IdxClose(m);
    EXPECT_EQ(storetest::read_all(mirror_path), storetest::read_all(dir.file("DB.CIX")));
}

// Index 1 holds texts: a text longer than a keyword still finds the first
// keyword not less than it.
TEST(LayoutReview2, KeywordFindOnTheTextIndexTakesAnyText) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<KeywordStore>(StoreKeywordCreate, env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    storetest::add(*s, {53, "ALPHA"});
    uint32_t b = storetest::add(*s, {53, "BETA"});
    StoreKeywordRecord k;
    EXPECT_EQ(b, storetest::find(*s, k, {0, "ALPHABETICALLY-LONGER"}, 1));
    EXPECT_EQ("BETA", k.keyword);
    EXPECT_EQ(0u, storetest::find(*s, k, {0, "ZZZZZZZZZZZZZZZZZZZZ"}, 1));
    EXPECT_EQ(0u, storetest::find(*s, k, {0, std::string(17, 'A')}, 0));  // index 0 takes a whole record
}

namespace {

// "ab" stored: upper-cased to "AB", scrambled with Z6KEYS:
// 'A' ^ 'Z' = 1B, 'B' ^ '6' ^ 1B = 6F. Data units are scrambled with the
// key 1B 6F and the zero slot byte behind it: a run of zeros becomes
// 1B 74 74 6F 00 00, again and again.
constexpr uint8_t kSlotAb[3] = {0x1B, 0x6F, 0x00};
constexpr uint8_t kZeroRun[6] = {0x1B, 0x74, 0x74, 0x6F, 0x00, 0x00};

}  // namespace

// A record of 01 02 03 in a file with password "ab": the block in the
// clear is 12 zeros, count 03 00, the three bytes and zeros; scrambled
// byte by byte with the key positions 1B, 6F, 00 and the carry.
TEST(LayoutReview2, ScrambledRecordBlockWorkedByHand) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("P.RDT");
    auto f = storetest::made<RecVarFile>(RecVarCreate, env, path, "ab");
    const uint8_t rec[3] = {1, 2, 3};
    ASSERT_EQ(53u, storetest::add(*f, rec, 3));
    RecVarClose(f);
    auto file = storetest::read_all(path);
    ASSERT_EQ(53u + 128, file.size());
    EXPECT_EQ(0, std::memcmp(kSlotAb, file.data() + 16, 3));
    EXPECT_EQ(2, codec::get_u16(file.data(), 33));
    const uint8_t want[24] = {0x1B, 0x74, 0x74, 0x6F, 0x00, 0x00, 0x1B, 0x74, 0x74, 0x6F, 0x00, 0x00,
                              0x18, 0x77, 0x76, 0x6F, 0x03, 0x03, 0x18, 0x77, 0x77, 0x6C, 0x03, 0x03};
    EXPECT_EQ(0, std::memcmp(want, file.data() + 53, sizeof want));
}

// A slot of the keyword file: the head in the clear, the 4-byte record
// 41 42 43 44 scrambled: 41^1B = 5A, 42^6F^5A = 77, 43^00^77 = 34,
// 44^1B^34 = 6B.
TEST(LayoutReview2, ScrambledSlotRecordWorkedByHand) {
    ScratchDir dir;
    TestEnv env;
    std::string path = dir.file("P.KDT");
    auto f = storetest::made<RecFixFile>(RecFixCreate, env, path, 4, "ab");
    const uint8_t rec[4] = {0x41, 0x42, 0x43, 0x44};
    ASSERT_EQ(55u, storetest::add(*f, rec));
    RecFixClose(f);
    auto file = storetest::read_all(path);
    ASSERT_EQ(55u + 14, file.size());
    EXPECT_EQ(0, std::memcmp(kSlotAb, file.data() + 16, 3));
    const uint8_t slot[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5A, 0x77, 0x34, 0x6B};
    EXPECT_EQ(0, std::memcmp(slot, file.data() + 55, sizeof slot));
}

// The notes file's slot is at 15 and its length at 32; a new block at 40
// is written as zeros, scrambled: 45 runs of the six bytes.
TEST(LayoutReview2, ScrambledEmptyNoteBlockWorkedByHand) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("P");
    auto h = storetest::made<NoteStore>(StoreNoteCreate, env, base, "ab");
    ASSERT_TRUE(h);
    uint32_t a = 0;
    ASSERT_EQ(Result::kOk, StoreNoteAllocBlock(*h, a));
    EXPECT_EQ(40u, a);
    StoreNoteClose(h);
    auto file = storetest::read_all(base + ".NDT");
    ASSERT_EQ(310u, file.size());
    EXPECT_EQ(0, std::memcmp(kSlotAb, file.data() + 15, 3));
    EXPECT_EQ(2, codec::get_u16(file.data(), 32));
    EXPECT_EQ(0x0100, codec::get_u16(file.data(), 34));
    EXPECT_EQ(0xFFFFFFFFu, codec::get_u32(file.data(), 36));
    for (size_t k = 0; k < 270; ++k) EXPECT_EQ(kZeroRun[k % 6], file[40 + k]) << k;
}

// With a language file whose upper case of 82 is 90, the notes file
// upper-cases the password by the tables (90 ^ 'Z' = CA) and the record
// and keyword files by ASCII rules only (82 ^ 'Z' = D8).
TEST(LayoutReview2, NotesPasswordFollowsTheLanguageTablesRecordFilesDoNot) {
    ScratchDir dir;
    std::vector<uint8_t> lng(393, 0);
    lng[8] = 0x01;
    for (int c = 128; c < 256; ++c)
        lng[static_cast<size_t>(9 + c - 128)] = lng[static_cast<size_t>(137 + c - 128)] =
            lng[static_cast<size_t>(265 + c - 128)] = static_cast<uint8_t>(c);
    lng[9 + 0x90 - 128] = 0x82;
    lng[137 + 0x82 - 128] = 0x90;
    storetest::write_all(dir.file(kLangFileName), lng);
    TestEnv env;
    StoreLangLoad(env.lang, dir.path().string());
    ASSERT_TRUE(env.lang.loaded());
    std::string base = dir.file("L");
    ASSERT_TRUE(storetest::made<NoteStore>(StoreNoteCreate, env, base, "\x82"));
    ASSERT_TRUE(storetest::made<RecVarFile>(RecVarCreate, env, base + ".RDT", "\x82"));
    ASSERT_TRUE(storetest::made<RecFixFile>(RecFixCreate, env, base + ".KDT", 21, "\x82"));
    EXPECT_EQ(0xCA, storetest::read_all(base + ".NDT")[15]);
    EXPECT_EQ(0xD8, storetest::read_all(base + ".RDT")[16]);
    EXPECT_EQ(0xD8, storetest::read_all(base + ".KDT")[16]);
    EXPECT_TRUE(storetest::made<NoteStore>(StoreNoteOpen, env, base, "\x90"));
    EXPECT_TRUE(storetest::made<NoteStore>(StoreNoteOpen, env, base, "\x82"));
    EXPECT_FALSE(storetest::made<RecVarFile>(RecVarOpen, env, base + ".RDT", "\x90"));
}
