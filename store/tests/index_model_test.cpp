// Many inserts and deletes against a sorted reference, with reopening
// between rounds: the tree and the reference stay equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "common/bytecodec.h"
#include "store/index.h"
#include "test_util.h"

using namespace store;

namespace {

// Holds what the file should contain: text mirrors index 0 and ints mirrors index 1, each key
// paired with its record address. The sets sort by key and then by unsigned address, which is the
// order the tree must give back. Plain string order agrees with the case-blind index only because
// the test uses lower-case letters alone.
struct Model {
    std::set<std::pair<std::string, uint32_t>> text;  // key with its NUL
    std::set<std::pair<int32_t, uint32_t>> ints;
};

// Index 0 is walked forwards and index 1 backwards, so one call covers both directions. A failed
// ASSERT leaves only this function; the calling test goes on with its next step.
void check_equal(IdxHandle& h, const Model& m) {
    size_t keys;
    ASSERT_EQ(Result::kOk, IdxVerify(h, 0, keys));
    ASSERT_EQ(m.text.size(), keys);
    ASSERT_EQ(Result::kOk, IdxVerify(h, 1, keys));
    ASSERT_EQ(m.ints.size(), keys);
    IdxKey k;
    auto it = m.text.begin();
    for (Result r = IdxFirstKey(h, 0, k); !r; r = IdxNextKey(h, 0, k), ++it) {
        ASSERT_NE(m.text.end(), it);
        ASSERT_EQ(it->first, std::string(reinterpret_cast<char*>(k.bytes), static_cast<size_t>(k.length)));
        ASSERT_EQ(it->second, k.rec);
    }
    // The loop stops at any result but kOk, so a walk that ends too early shows up here, where the
    // reference still has keys left.
    ASSERT_EQ(m.text.end(), it);
    auto rit = m.ints.rbegin();
    for (Result r = IdxLastKey(h, 1, k); !r; r = IdxPrevKey(h, 1, k), ++rit) {
        ASSERT_NE(m.ints.rend(), rit);
        ASSERT_EQ(rit->first, codec::get_i32(k.bytes, 0));
        ASSERT_EQ(rit->second, k.rec);
    }
    ASSERT_EQ(m.ints.rend(), rit);
}

}  // namespace

TEST(IndexModel, RandomInsertsAndDeletesMatchASortedReference) {
    storetest::ScratchDir dir;
    storetest::TestEnv env;
    std::string path = dir.file("model.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "secret");
    ASSERT_EQ(0, storetest::add_index(*h, kKeyTextNoCase));
    ASSERT_EQ(1, storetest::add_index(*h, kKeyInt32));
    std::mt19937 rng(20261221);
    Model m;
    auto random_text = [&] {
        // Lower-case letters from a small alphabet: many equal keys and
        // prefixes; long keys make deep trees.
        size_t len = std::uniform_int_distribution<size_t>(0, 100)(rng);
        // Two of three lengths above 20 are folded to 0..19, for example 57 to 17. Short, repeated
        // keys become frequent while some long ones remain.
        if (len > 20 && rng() % 3) len = len % 20;
        std::string s;
        for (size_t i = 0; i < len; ++i) s.push_back(static_cast<char>('a' + rng() % 3));
        return s + '\0';
    };
    for (int round = 0; round < 8; ++round) {
        for (int op = 0; op < 400; ++op) {
            // Even rounds insert in about 70 of 100 steps and odd rounds in 35, so the tree grows
            // and shrinks in turn. Below 50 keys every step inserts, which also keeps the
            // reference from being empty when a key is picked for deletion.
            bool grow = m.text.size() < 50 || rng() % 100 < (round % 2 ? 35 : 70);
            if (grow) {
                std::string s = random_text();
                uint32_t rec = rng() % 40 + 1;
                Result r = IdxInsertKey(*h, 0, s.data(), static_cast<int>(s.size()), rec, true);
                // emplace tells whether the pair was new. With only 40 record addresses pairs can
                // repeat, and the unique insert must then answer kExists and leave the tree as it
                // was.
                bool fresh = m.text.emplace(s, rec).second;
                ASSERT_EQ(fresh ? Result::kOk : Result::kExists, r);
                int32_t v = static_cast<int32_t>(rng() % 2001) - 1000;
                uint8_t k[4];
                codec::put_i32(k, 0, v);
                if (m.ints.emplace(v, rec).second) {
                    ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 1, k, 4, rec, true));
                }
            } else {
                auto it = m.text.begin();
                std::advance(it, static_cast<long>(rng() % m.text.size()));
                ASSERT_EQ(Result::kOk, IdxDeleteKey(*h, 0, it->first.data(), static_cast<int>(it->first.size()), it->second));
                m.text.erase(it);
                if (!m.ints.empty()) {
                    auto jt = m.ints.begin();
                    std::advance(jt, static_cast<long>(rng() % m.ints.size()));
                    uint8_t k[4];
                    codec::put_i32(k, 0, jt->first);
                    ASSERT_EQ(Result::kOk, IdxDeleteKey(*h, 1, k, 4, jt->second));
                    m.ints.erase(jt);
                }
            }
            if (op % 100 == 0) check_equal(*h, m);
        }
        check_equal(*h, m);
        IdxClose(h);
        h = storetest::made<IdxHandle>(IdxOpen, env, path, "secret");
        ASSERT_TRUE(h);
        check_equal(*h, m);
    }
    // Empty it completely.
    for (auto& e : m.text) ASSERT_EQ(Result::kOk, IdxDeleteKey(*h, 0, e.first.data(), static_cast<int>(e.first.size()), e.second));
    m.text.clear();
    check_equal(*h, m);
}

// An entry takes 10 + 121 bytes, so at most seven keys fit in a page. The 700 keys need 100 leaves
// or more, which makes at least four levels.
TEST(IndexModel, DeepTreesShrinkAndGrowInRandomOrder) {
    storetest::ScratchDir dir;
    storetest::TestEnv env;
    std::string path = dir.file("deep.RIX");
    auto h = storetest::made<IdxHandle>(IdxCreate, env, path, "");
    ASSERT_EQ(0, storetest::add_index(*h, kKeyText));
    std::mt19937 rng(77);
    // Six digits lead every key, so text order is number order; the filler that changes with n % 7
    // never decides.
    auto key = [](int n) {
        std::string s = std::to_string(100000 + n);
        s.resize(120, static_cast<char>('a' + n % 7));
        return s + '\0';
    };
    std::vector<int> live;
    for (int i = 0; i < 700; ++i) live.push_back(i);
    std::shuffle(live.begin(), live.end(), rng);
    for (int n : live) {
        std::string k = key(n);
        ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, k.data(), static_cast<int>(k.size()), 1, false));
    }
    size_t keys;
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    std::shuffle(live.begin(), live.end(), rng);
    int next_new = 700;
    // One new key comes in for every five deleted, so pages still fill and split while the tree
    // shrinks. The loop ends after 875 deletes: the 700 first keys and 175 new ones.
    for (int step = 0; !live.empty(); ++step) {
        int n = live.back();
        live.pop_back();
        std::string k = key(n);
        ASSERT_EQ(Result::kOk, IdxDeleteKey(*h, 0, k.data(), static_cast<int>(k.size()), 1)) << step;
        if (step % 5 == 0 && step < 900) {
            // Now and then a new key among the remaining ones.
            std::string nk = key(next_new);
            ASSERT_EQ(Result::kOk, IdxInsertKey(*h, 0, nk.data(), static_cast<int>(nk.size()), 1, false));
            live.insert(live.begin() + static_cast<long>(rng() % (live.size() + 1)), next_new++);
        }
        if (step % 7 == 0) {
            ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys)) << step;
            ASSERT_EQ(live.size(), keys) << step;
        }
        if (step % 200 == 0) {
            IdxClose(h);
            h = storetest::made<IdxHandle>(IdxOpen, env, path, "");
            ASSERT_TRUE(h);
        }
    }
    ASSERT_EQ(Result::kOk, IdxVerify(*h, 0, keys));
    EXPECT_EQ(0u, keys);
}
