// The ten-slot text cache: hits, the least recently used slot, missing ids,
// and the program cache over a real string table.
#include "common/textload.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

// Drives TextCache with an in-memory table that counts its loads, so a hit and a reload can be
// told apart though both give the same text. The fixture hands the table to the cache as the
// loader's data pointer. SlotOf changes no use stamp, so tests may look at slots between loads
// without disturbing their order. The last test goes through TextLoad instead.
struct FakeTable {
    std::map<UINT, std::string> texts;
    std::map<UINT, int> loads;

    static int Load(void* data, UINT id, char* text, int size)
    {
        auto* self = static_cast<FakeTable*>(data);
        ++self->loads[id];
        auto it = self->texts.find(id);
        if (it == self->texts.end())
            return 0;
        // std::string::copy writes no NUL, so one byte is kept for it: with size 256 at most 255
        // characters are copied.
        int n = static_cast<int>(it->second.copy(text, static_cast<size_t>(size - 1)));
        text[n] = '\0';
        return n;
    }
};

class TextCacheTest : public ::testing::Test {
protected:
    TextCacheTest()
    {
        // Twelve texts are two more than the slots, enough to force evictions.
        for (UINT id = 1; id <= 12; ++id)
            table.texts[id] = "text " + std::to_string(id);
    }
    FakeTable table;
    TextCache cache{&FakeTable::Load, &table};
};

TEST_F(TextCacheTest, SameIdTwiceIsLoadedOnce)
{
    const char* first = cache.Load(3);
    const char* second = cache.Load(3);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "text 3");
    EXPECT_EQ(table.loads[3], 1);
}

TEST_F(TextCacheTest, AFreshCacheFillsSlotNineFirst)
{
    cache.Load(1);
    cache.Load(2);
    cache.Load(3);
    EXPECT_EQ(cache.SlotOf(1), 9);
    EXPECT_EQ(cache.SlotOf(2), 8);
    EXPECT_EQ(cache.SlotOf(3), 7);
}

TEST_F(TextCacheTest, ElevenIdsThenTheFirstAgainReloadsIntoTheOldestSlot)
{
    // Ids 1 to 10 fill slots 9 down to 0, then id 11 evicts id 1 from slot 9.
    for (UINT id = 1; id <= 11; ++id)
        cache.Load(id);
    // Id 11 took the slot of id 1, the least recently used.
    EXPECT_EQ(cache.SlotOf(1), -1);
    EXPECT_EQ(cache.SlotOf(11), 9);
    EXPECT_STREQ(cache.Load(1), "text 1");
    EXPECT_EQ(table.loads[1], 2);
    // Id 1 went into the slot of id 2, now the oldest.
    EXPECT_EQ(cache.SlotOf(1), 8);
    EXPECT_EQ(cache.SlotOf(2), -1);
}

TEST_F(TextCacheTest, AHitRefreshesTheSlot)
{
    for (UINT id = 1; id <= 10; ++id)
        cache.Load(id);
    cache.Load(1);    // id 1 is now the most recent
    cache.Load(11);   // takes the slot of id 2
    EXPECT_NE(cache.SlotOf(1), -1);
    EXPECT_EQ(cache.SlotOf(2), -1);
    EXPECT_EQ(table.loads[1], 1);
}

TEST_F(TextCacheTest, TenTextsHeldAtOnceStayValid)
{
    const char* held[10];
    for (UINT id = 1; id <= 10; ++id)
        held[id - 1] = cache.Load(id);
    for (UINT id = 1; id <= 10; ++id)
        EXPECT_EQ(std::string(held[id - 1]), "text " + std::to_string(id));
}

TEST_F(TextCacheTest, AMissingIdIsEmptyAndTakesASlot)
{
    EXPECT_STREQ(cache.Load(500), "");
    EXPECT_EQ(cache.SlotOf(500), 9);
    EXPECT_STREQ(cache.Load(500), "");
    EXPECT_EQ(table.loads[500], 1);
}

TEST_F(TextCacheTest, IdZeroIsNotFoundInAnUnusedSlot)
{
    // Unused slots also carry id 0. Matching on the id alone would return their empty text and
    // never call the loader.
    table.texts[0] = "zero";
    EXPECT_STREQ(cache.Load(0), "zero");
    EXPECT_EQ(table.loads[0], 1);
}

TEST_F(TextCacheTest, LongTextsKeepAtMost255Characters)
{
    table.texts[20] = std::string(400, 'x');
    EXPECT_EQ(std::string(cache.Load(20)), std::string(255, 'x'));
}

TEST(TextLoad, ReadsTheProgramStringTable)
{
    // No module was set, so the strings must be linked into the test executable itself.
    EXPECT_STREQ(TextLoad(101), "Corvane Contact Manager");
    EXPECT_STREQ(TextLoad(171), "Can't open %s dialog window.");
    EXPECT_STREQ(TextLoad(4242), "");
    EXPECT_STREQ(TextLoad(101), "Corvane Contact Manager");
}

}  // namespace
