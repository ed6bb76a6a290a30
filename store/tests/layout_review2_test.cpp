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
#include "store/records.h"
#include "store/setfile.h"
#include "store/varfile.h"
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

int ins(IdxHandle& h, const StoreKey& k, uint32_t rec) {
    return IdxInsertKey(h, k.index, k.bytes, k.length, rec, false);
}
int del(IdxHandle& h, const StoreKey& k, uint32_t rec) { return IdxDeleteKey(h, k.index, k.bytes, k.length, rec); }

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
    auto f = RecVarCreate(env, path, "");
    auto d = iota_bytes(300);
    ASSERT_EQ(53u, f->add(d.data(), d.size()));
    std::vector<uint8_t> e(150, 0xEE);
    ASSERT_EQ(0, f->rewrite(53, e.data(), e.size()));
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
    auto f = RecVarCreate(env, path, "");
    uint8_t one = 7;
    ASSERT_EQ(53u, f->add(&one, 1));
    auto d = iota_bytes(230);
    ASSERT_EQ(181u, f->add(d.data(), d.size()));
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
    auto s = StoreCardCreate(env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    s->set_body(body);
    std::string mirror_path = dir.file("M.RIX");
    auto m = IdxCreate(env, mirror_path, "");
    ASSERT_TRUE(m);
    for (int i = 0; i < kCardIndexes; ++i) ASSERT_EQ(i, IdxAddIndex(*m, i == kCardTagIndex ? kKeyInt32 : kKeyTextNoCase));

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
        uint32_t a = s->add(r);
        ASSERT_NE(0u, a);
        keys_of(r, keys);
        for (const auto& k : keys) ASSERT_EQ(0, ins(*m, k, a));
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
        ASSERT_EQ(0, s->update(a, r));
        for (size_t t = 0; t < 5; ++t) {
            int i = index_of[t];
            size_t text = static_cast<size_t>(texts_keyed[t]);
            ASSERT_EQ(0, del(*m, StoreTextKey(i, now[at].text[text]), a));
            ASSERT_EQ(0, ins(*m, StoreTextKey(i, r.text[text]), a));
        }
        ASSERT_EQ(0, ins(*m, StoreIntKey(kCardTagIndex, static_cast<int32_t>(a)), a));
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
    auto s = StoreContactCreate(env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    std::string mirror_path = dir.file("M.CIX");
    auto m = IdxCreate(env, mirror_path, "");
    ASSERT_TRUE(m);
    for (int i = 0; i < kContactIndexes; ++i)
        ASSERT_EQ(i, IdxAddIndex(*m, i == 0 ? kKeyCustom : i < 5 ? kKeyTextNoCase : kKeyInt32));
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
        uint32_t a = s->add(c);
        ASSERT_NE(0u, a);
        for (int i = 0; i < kContactIndexes; ++i) ASSERT_EQ(0, ins(*m, key_of(c, i), a));
        addr.push_back(a);
        now.push_back(c);
    }
    for (int n = 0; n < 100; ++n) {
        StoreContactRecord c = contact(500 + n, 'z');
        uint32_t a = addr[static_cast<size_t>(n)];
        ASSERT_EQ(0, s->update(a, c));
        for (int i = 0; i < kContactIndexes; ++i) {
            ASSERT_EQ(0, del(*m, key_of(now[static_cast<size_t>(n)], i), a));
            ASSERT_EQ(0, ins(*m, key_of(c, i), a));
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
    auto s = StoreKeywordCreate(env, dir.file("DB"), "");
    ASSERT_TRUE(s);
    s->add({53, "ALPHA"});
    uint32_t b = s->add({53, "BETA"});
    StoreKeywordRecord k;
    EXPECT_EQ(b, s->find(k, {0, "ALPHABETICALLY-LONGER"}, 1));
    EXPECT_EQ("BETA", k.keyword);
    EXPECT_EQ(0u, s->find(k, {0, "ZZZZZZZZZZZZZZZZZZZZ"}, 1));
    EXPECT_EQ(0u, s->find(k, {0, std::string(17, 'A')}, 0));  // index 0 takes a whole record
}
