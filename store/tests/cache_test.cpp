#include <gtest/gtest.h>

#include <cstring>

#include "store/cache.h"

using store::PageCache;
using store::kIdxPageSize;

namespace {
std::vector<uint8_t> image(uint8_t fill) { return std::vector<uint8_t>(kIdxPageSize, fill); }
}  // namespace

TEST(PageCache, StoresLooksUpAndReplacesTheOldestStore) {
    store::StorePool pool;
    PageCache cache(pool);
    int owner_a, owner_b;
    uint8_t buf[kIdxPageSize];
    EXPECT_FALSE(cache.present());
    EXPECT_FALSE(cache.lookup(&owner_a, 209, buf));
    for (uint32_t i = 0; i < 20; ++i) cache.store(&owner_a, 209 + i * 1038, image(static_cast<uint8_t>(i)).data());
    EXPECT_EQ(1u, pool.blocks_in_use());
    EXPECT_EQ(19, cache.age_of(&owner_a, 209));
    // A hit copies the image and changes no age.
    ASSERT_TRUE(cache.lookup(&owner_a, 209 + 5 * 1038, buf));
    EXPECT_EQ(5, buf[100]);
    EXPECT_EQ(19, cache.age_of(&owner_a, 209));
    // Two handles never share a slot.
    EXPECT_FALSE(cache.lookup(&owner_b, 209, buf));
    // The 21st page replaces the first.
    cache.store(&owner_b, 209, image(0xEE).data());
    EXPECT_EQ(-1, cache.age_of(&owner_a, 209));
    EXPECT_EQ(0, cache.age_of(&owner_b, 209));
    // Storing a page that is there replaces it in place and makes it youngest.
    cache.store(&owner_a, 209 + 7 * 1038, image(0x77).data());
    EXPECT_EQ(0, cache.age_of(&owner_a, 209 + 7 * 1038));
    ASSERT_TRUE(cache.lookup(&owner_a, 209 + 7 * 1038, buf));
    EXPECT_EQ(0x77, buf[0]);
    EXPECT_EQ(20, cache.slots_in_use());
    // Dropping one owner keeps the other's; dropping the last frees it.
    cache.drop(&owner_a);
    EXPECT_EQ(1, cache.slots_in_use());
    EXPECT_TRUE(cache.present());
    cache.drop(&owner_b);
    EXPECT_FALSE(cache.present());
    EXPECT_EQ(0u, pool.blocks_in_use());
}

// A page found sound stays so until it is stored again, for its own owner.
TEST(PageCache, CheckedLastsUntilTheNextStore) {
    store::StorePool pool;
    PageCache cache(pool);
    int owner_a, owner_b;
    uint8_t buf[kIdxPageSize];
    bool checked = true;
    cache.store(&owner_a, 209, image(1).data());
    cache.store(&owner_b, 209, image(2).data());
    ASSERT_TRUE(cache.lookup(&owner_a, 209, buf, &checked));
    EXPECT_FALSE(checked);
    cache.check(&owner_a, 209);
    cache.check(&owner_a, 209 + 1038);  // not cached: nothing to mark
    ASSERT_TRUE(cache.lookup(&owner_a, 209, buf, &checked));
    EXPECT_TRUE(checked);
    ASSERT_TRUE(cache.lookup(&owner_b, 209, buf, &checked));
    EXPECT_FALSE(checked);
    cache.store(&owner_a, 209, image(3).data());
    ASSERT_TRUE(cache.lookup(&owner_a, 209, buf, &checked));
    EXPECT_FALSE(checked);
    EXPECT_EQ(3, buf[0]);
}
