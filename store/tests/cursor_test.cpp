// Walks of a store in index order: batches of entries under one lock give
// what single steps give, and a change by another handle (or program)
// between two steps is seen at once.
#include <gtest/gtest.h>

#include <cstdio>

#include "store/records.h"
#include "store_util.h"
#include "outputs.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

std::string name(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "n%04d", i);
    return b;
}

StoreCardRecord card(int i) {
    StoreCardRecord c;
    c.text[0] = name(i);
    return c;
}

}  // namespace

TEST(IndexBatch, NextKeysGivesWhatSingleStepsGive) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<CardStore>(StoreCardCreate, env, dir.file("DB"), "");
    for (int i = 0; i < 300; ++i) storetest::add(*s, card((i * 37) % 300));
    auto single = storetest::entries(s->index(), 0);
    ASSERT_EQ(300u, single.size());
    IdxKey first;
    ASSERT_EQ(Result::kOk, IdxFirstKey(s->index(), 0, first));
    std::vector<uint32_t> batched{first.rec};
    IdxKey got[7];
    int n = 0;
    while (!IdxNextKeys(s->index(), 0, got, 7, n) && n > 0)
        for (int i = 0; i < n; ++i) batched.push_back(got[i].rec);
    ASSERT_EQ(single.size(), batched.size());
    for (size_t i = 0; i < single.size(); ++i) EXPECT_EQ(single[i].second, batched[i]) << i;
    EXPECT_EQ(Result::kNotFound, IdxNextKeys(s->index(), 0, got, 7, n));
    EXPECT_EQ(0, n);
}

TEST(StoreWalk, ChangesOfAnotherProgramBetweenStepsAreSeen) {
    ScratchDir dir;
    TestEnv env_a, env_b;
    std::string base = dir.file("DB");
    auto a = storetest::made<CardStore>(StoreCardCreate, env_a, base, "");
    std::vector<uint32_t> addr;
    for (int i = 0; i < 100; i += 2) addr.push_back(storetest::add(*a, card(i)));  // n0000, n0002, ...
    auto b = storetest::made<CardStore>(StoreCardOpen, env_b, base, "");
    ASSERT_TRUE(b);

    StoreCardRecord r;
    ASSERT_NE(0u, storetest::edge(*a, r, 0, false));
    for (int i = 2; i <= 20; i += 2) {
        ASSERT_NE(0u, storetest::step(*a, r, 0, true));
        EXPECT_EQ(name(i), r.text[0]);
    }
    // The other program deletes the next card and adds one behind it.
    ASSERT_EQ(Result::kOk, b->remove(addr[11]));  // n0022
    ASSERT_NE(0u, storetest::add(*b, card(23)));
    ASSERT_NE(0u, storetest::step(*a, r, 0, true));
    EXPECT_EQ(name(23), r.text[0]);
    ASSERT_NE(0u, storetest::step(*a, r, 0, true));
    EXPECT_EQ(name(24), r.text[0]);
    // A step back in the middle of a batch goes back from where the walk
    // stands, not from where the file's cursor is.
    ASSERT_NE(0u, storetest::step(*a, r, 0, true));
    ASSERT_NE(0u, storetest::step(*a, r, 0, false));
    EXPECT_EQ(name(24), r.text[0]);
    ASSERT_NE(0u, storetest::step(*a, r, 0, true));
    EXPECT_EQ(name(26), r.text[0]);
    // The other program deletes the card the walk stands on.
    ASSERT_EQ(Result::kOk, b->remove(addr[13]));  // n0026
    ASSERT_NE(0u, storetest::step(*a, r, 0, true));
    EXPECT_EQ(name(28), r.text[0]);
    // Walk to the end: every remaining card once, then nothing.
    int rest = 0;
    while (storetest::step(*a, r, 0, true)) ++rest;
    EXPECT_EQ((98 - 28) / 2, rest);
    EXPECT_EQ(0u, storetest::step(*a, r, 0, true));
    EXPECT_NE(0u, storetest::step(*a, r, 0, false));
    EXPECT_EQ(name(98), r.text[0]);
}

TEST(StoreWalk, OwnChangesDuringALongWalk) {
    ScratchDir dir;
    TestEnv env;
    auto s = storetest::made<CardStore>(StoreCardCreate, env, dir.file("DB"), "");
    for (int i = 0; i < 200; ++i) storetest::add(*s, card(i));
    StoreCardRecord r;
    int seen = 0;
    // Tag every card while walking: each update inserts a key elsewhere.
    for (uint32_t a = storetest::edge(*s, r, 0, false); a; a = storetest::step(*s, r, 0, true)) {
        EXPECT_EQ(name(seen), r.text[0]);
        r.tag = 1;
        ASSERT_EQ(Result::kOk, s->update(a, r));
        ++seen;
    }
    EXPECT_EQ(200, seen);
    EXPECT_EQ(200u, storetest::entries(s->index(), kCardTagIndex).size());
}
