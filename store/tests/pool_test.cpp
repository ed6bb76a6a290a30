#include <gtest/gtest.h>

#include <cstring>

#include "store/pool.h"

using store::StorePool;

namespace {
std::vector<std::pair<uint32_t, bool>> shape(const StorePool& p) {
    std::vector<std::pair<uint32_t, bool>> v;
    for (auto& e : p.table()) v.emplace_back(e.size, e.in_use);
    return v;
}
using Shape = std::vector<std::pair<uint32_t, bool>>;
}  // namespace

TEST(Pool, RequestsTakeOneParagraphMoreThanTheirWholeParagraphs) {
    struct Case { uint32_t bytes, paragraphs; } cases[] = {{0, 1}, {1, 1}, {15, 1}, {16, 2}, {17, 2}, {1038, 65}, {60000, 3751}};
    for (auto c : cases) EXPECT_EQ(c.paragraphs, StorePool::paragraphs_for(c.bytes)) << c.bytes;
    StorePool pool;
    EXPECT_FALSE(pool.exists());
    void* a = pool.alloc(16);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 16);
    EXPECT_EQ(2u, pool.bump_mark());
    EXPECT_EQ(1024u, pool.recorded_size());
}

TEST(Pool, FreeingLowersTheBumpMarkAndJoinsNeighbours) {
    StorePool pool;
    void* a = pool.alloc(100);  // 7 paragraphs
    void* b = pool.alloc(200);  // 13
    void* c = pool.alloc(300);  // 19
    void* d = pool.alloc(10);   // 1
    EXPECT_EQ(40u, pool.bump_mark());
    EXPECT_TRUE(pool.free(a));
    EXPECT_TRUE(pool.free(c));
    EXPECT_EQ((Shape{{7, false}, {13, true}, {19, false}, {1, true}}), shape(pool));
    // A middle block between two free ones: one free entry covers all three.
    EXPECT_TRUE(pool.free(b));
    EXPECT_EQ((Shape{{39, false}, {1, true}}), shape(pool));
    // The last block: the table empties and the bump mark falls to 0.
    EXPECT_TRUE(pool.free(d));
    EXPECT_TRUE(pool.table().empty());
    EXPECT_EQ(0u, pool.bump_mark());
    EXPECT_EQ(1024u, pool.recorded_size());  // the region never shrinks
}

TEST(Pool, FirstFitSplitsAFreeEntry) {
    StorePool pool;
    void* a = pool.alloc(320);  // 21
    void* b = pool.alloc(10);
    pool.free(a);
    void* c = pool.alloc(40);  // 3, from the front of the free 21
    EXPECT_EQ(a, c);
    EXPECT_EQ((Shape{{3, true}, {18, false}, {1, true}}), shape(pool));
    (void)b;
}

TEST(Pool, UnknownPointersChangeNothing) {
    StorePool pool;
    uint8_t* a = static_cast<uint8_t*>(pool.alloc(64));
    int local;
    EXPECT_FALSE(pool.free(&local));
    EXPECT_FALSE(pool.free(a + 16));
    EXPECT_EQ(nullptr, pool.realloc(a + 16, 10));
    EXPECT_TRUE(pool.free(a));
    EXPECT_FALSE(pool.free(a));  // freed twice: unknown the second time
}

TEST(Pool, GrowsInStepsAndRefusesBeyondItsRegion) {
    StorePool pool(4096);
    void* a = pool.alloc(1023 * 16);  // 1024 paragraphs: the tail must exceed the request
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(2048u, pool.recorded_size());
    EXPECT_EQ(nullptr, pool.alloc(3500 * 16));  // would need 5120
    EXPECT_EQ(2048u, pool.recorded_size());     // refused growth changes nothing
    EXPECT_EQ(1u, pool.table().size());
}

TEST(Pool, ReallocKeepsContentsAndGrowsInPlaceWherePossible) {
    StorePool pool;
    uint8_t* a = static_cast<uint8_t*>(pool.alloc(32));
    std::memcpy(a, "0123456789abcdef0123456789ABCDE", 32);
    // Last entry: grows in place.
    uint8_t* a2 = static_cast<uint8_t*>(pool.realloc(a, 100));
    EXPECT_EQ(a, a2);
    EXPECT_EQ(0, std::memcmp(a2, "0123456789abcdef0123456789ABCDE", 32));
    uint8_t* b = static_cast<uint8_t*>(pool.alloc(16));
    // Shrinking leaves a free entry right behind.
    EXPECT_EQ(a, pool.realloc(a, 20));
    EXPECT_EQ((Shape{{2, true}, {5, false}, {2, true}}), shape(pool));
    // Growing into the free neighbour when both together exceed the new size.
    EXPECT_EQ(a, pool.realloc(a, 60));  // 4 paragraphs of the 7
    EXPECT_EQ((Shape{{4, true}, {3, false}, {2, true}}), shape(pool));
    // Otherwise it moves, contents kept.
    uint8_t* m = static_cast<uint8_t*>(pool.realloc(a, 500));
    EXPECT_NE(a, m);
    EXPECT_EQ(0, std::memcmp(m, "0123456789abcdef0123", 20));
    void* fresh = pool.realloc(nullptr, 8);  // a null block is allocated
    EXPECT_NE(nullptr, fresh);
    pool.free(fresh);
    pool.free(b);
    pool.free(m);
    EXPECT_EQ(0u, pool.blocks_in_use());
}

TEST(Pool, AFullTableRefusesNewBlocks) {
    StorePool pool(StorePool::kDefaultMaxParagraphs, 4);
    void* p[4];
    for (auto& x : p) ASSERT_NE(nullptr, x = pool.alloc(1));
    EXPECT_EQ(nullptr, pool.alloc(1));
    pool.free(p[1]);
    EXPECT_EQ(p[1], pool.alloc(1));  // a free entry of the right size still serves
}
