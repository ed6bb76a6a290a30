// Row store: order, positions, detach/attach and sorting of items.
#include "platform/cvntools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The first int of each item, in list order.
std::vector<int> Values(HMEMLIST list) {
    std::vector<int> out;
    // A null item with MEMLIST_NEXT gives the first item, and null comes back after the last one,
    // so an empty list skips the loop.
    for (HMEMITEM i = NEXTMEMLISTITEM(list, nullptr, MEMLIST_NEXT); i; i = NEXTMEMLISTITEM(list, i, MEMLIST_NEXT)) {
        int v;
        std::memcpy(&v, LOCKMEMLISTITEM(i), sizeof v);
        out.push_back(v);
    }
    return out;
}

// Stores v in the item's first bytes and hands the item back, so that allocating, filling and
// linking can be nested in one expression. The item must be at least the size of an int.
HMEMITEM Put(HMEMITEM item, int v) {
    std::memcpy(LOCKMEMLISTITEM(item), &v, sizeof v);
    return item;
}

// A new fixture object is built for each test, so each starts with an empty list. Items still
// linked at the end go with the list and are not freed one by one.
struct ListFixture : ::testing::Test {
    HMEMLIST list = CREATEMEMLIST();
    ~ListFixture() override { DESTROYMEMLIST(list); }
};

TEST_F(ListFixture, NewItemsAreZeroFilledAndKeepTheirSize) {
    // An odd size shows that the size is reported as requested, not rounded up for alignment.
    HMEMITEM a = ADDMEMLISTITEM(list, 37);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MEMLISTITEMSIZE(a), 37u);
    auto* p = static_cast<unsigned char*>(LOCKMEMLISTITEM(a));
    for (int i = 0; i < 37; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(MEMLISTITEMSIZE(nullptr), 0u);
}

TEST_F(ListFixture, InsertBeforeAndAfterAndPositions) {
    // The list starts as 2, 4. Inserting 1 before b, 3 after b and 5 after d makes it 1, 2, 3, 4,
    // 5.
    HMEMITEM b = Put(ADDMEMLISTITEM(list, 4), 2);
    HMEMITEM d = Put(ADDMEMLISTITEM(list, 4), 4);
    Put(INSERTMEMLISTITEM(list, b, 4, MEMLIST_BEFORE), 1);
    Put(INSERTMEMLISTITEM(list, b, 4, MEMLIST_AFTER), 3);
    Put(INSERTMEMLISTITEM(list, d, 4, MEMLIST_AFTER), 5);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(MEMLISTCOUNT(list), 5u);
    EXPECT_EQ(MEMLISTPOSITION(list, d), 3);
    EXPECT_EQ(MEMLISTITEMAT(list, 1), b);
    // Positions start at 0, so with five items the index 5 is one past the end and gives null.
    EXPECT_EQ(MEMLISTITEMAT(list, 5), nullptr);
    EXPECT_EQ(NEXTMEMLISTITEM(list, d, MEMLIST_PREVIOUS), MEMLISTITEMAT(list, 2));
    // With no item given, MEMLIST_PREVIOUS starts from the last one, which allows walking
    // backwards.
    EXPECT_EQ(NEXTMEMLISTITEM(list, nullptr, MEMLIST_PREVIOUS), MEMLISTITEMAT(list, 4));
    ASSERT_EQ(DELETEMEMLISTITEM(list, b), 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4, 5}));
    // Deleting an earlier item moves d from position 3 to 2, so a position worked out before the
    // delete must not be reused.
    EXPECT_EQ(MEMLISTPOSITION(list, d), 2);
}

TEST_F(ListFixture, ForeignItemsAreRefused) {
    HMEMLIST other = CREATEMEMLIST();
    // x stays linked in the other list throughout. Each call below has to notice that and leave
    // both lists as they were.
    HMEMITEM x = ADDMEMLISTITEM(other, 4);
    EXPECT_EQ(DELETEMEMLISTITEM(list, x), 0);
    EXPECT_EQ(DETACHMEMLISTITEM(list, x), 0);
    EXPECT_EQ(INSERTMEMLISTITEM(list, x, 4, MEMLIST_AFTER), nullptr);
    EXPECT_EQ(MEMLISTPOSITION(list, x), -1);
    EXPECT_EQ(FREEMEMLISTITEM(x), 0);  // still linked in other
    EXPECT_EQ(ATTACHMEMLISTITEM(list, nullptr, x, MEMLIST_BEFORE), 0);
    EXPECT_EQ(MEMLISTCOUNT(list), 0u);
    DESTROYMEMLIST(other);
}

TEST_F(ListFixture, DetachAttachMovesItemsBetweenLists) {
    HMEMITEM a = Put(ADDMEMLISTITEM(list, 4), 1);
    Put(ADDMEMLISTITEM(list, 4), 2);
    HMEMLIST other = CREATEMEMLIST();
    // Detaching unlinks the item but keeps its memory and contents, so the value 1 turns up again
    // in the other list.
    ASSERT_EQ(DETACHMEMLISTITEM(list, a), 1);
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
    // The other list is still empty, so there is no neighbour to name and null is passed.
    ASSERT_EQ(ATTACHMEMLISTITEM(other, nullptr, a, MEMLIST_BEFORE), 1);
    HMEMITEM loose = Put(ALLOCMEMLISTITEM(4), 0);
    ASSERT_EQ(ATTACHMEMLISTITEM(other, a, loose, MEMLIST_BEFORE), 1);
    EXPECT_EQ(Values(other), (std::vector<int>{0, 1}));
    // By now a and loose belong to this list, so the test does not free them itself.
    DESTROYMEMLIST(other);
    HMEMITEM spare = ALLOCMEMLISTITEM(8);
    // An item that was never linked has no list to release it, so it is freed directly. This
    // succeeds only for items that are not in a list.
    EXPECT_EQ(FREEMEMLISTITEM(spare), 1);
}

TEST_F(ListFixture, AttachAtPositionKeepsPositionsRight) {
    // Items inserted at shifting positions, with position look-ups in between.
    std::vector<int> model;
    // A fixed seed makes the sequence the same on each run, so a failure can be repeated. The
    // unsigned arithmetic below wraps by definition.
    unsigned seed = 7;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        uint32_t pos = seed % (model.size() + 2);  // sometimes past the end
        ASSERT_EQ(ATTACHMEMLISTITEMAT(list, pos, Put(ALLOCMEMLISTITEM(4), i)), 1);
        // A position past the end means append, so the model clamps it: with 5 items, pos runs
        // from 0 to 6, and 6 is treated as 5.
        model.insert(model.begin() + static_cast<long>(std::min<size_t>(pos, model.size())), i);
        if (i % 17 == 0) {
            // Looking up the middle item between changes exposes positions that were remembered
            // and not updated by later inserts and deletes.
            HMEMITEM probe = MEMLISTITEMAT(list, static_cast<uint32_t>(model.size() / 2));
            EXPECT_EQ(MEMLISTPOSITION(list, probe), static_cast<int32_t>(model.size() / 2));
        }
        if (i % 23 == 0) {
            // Removing the first item shifts the position of every other one. It happens for i =
            // 0, 23 and so on up to 184, nine times, leaving 200 - 9 = 191 items.
            ASSERT_EQ(DELETEMEMLISTITEM(list, MEMLISTITEMAT(list, 0)), 1);
            model.erase(model.begin());
        }
    }
    EXPECT_EQ(Values(list), model);
    for (uint32_t i = 0; i < MEMLISTCOUNT(list); ++i) ASSERT_EQ(MEMLISTPOSITION(list, MEMLISTITEMAT(list, i)), static_cast<int32_t>(i));
    HMEMITEM linked = MEMLISTITEMAT(list, 0);
    // Linking an item twice would corrupt the chain, so one that is already in a list is refused,
    // even by that same list.
    EXPECT_EQ(ATTACHMEMLISTITEMAT(list, 0, linked), 0);  // already in a list
}

// Orders items by their first byte, which on a little-endian machine is the low byte of the stored
// int. Reading it as unsigned keeps values from 0x80 up above the smaller ones, and the difference
// of two bytes cannot overflow an int.
int CVNAPI ByFirstByte(const void* a, const void* b, void*) {
    return static_cast<const unsigned char*>(a)[0] - static_cast<const unsigned char*>(b)[0];
}

TEST_F(ListFixture, SortIsStableAndReverseReverses) {
    // Keys in the low byte, arrival order in the second byte.
    int keys[] = {0x0102, 0x0201, 0x0302, 0x0401, 0x0500};
    for (int k : keys) Put(ADDMEMLISTITEM(list, 4), k);
    SORTMEMLIST(list, ByFirstByte, nullptr);
    // The low bytes arrive as 2, 1, 2, 1, 0. Within key 1, 0x0201 stays before 0x0401, and within
    // key 2, 0x0102 stays before 0x0302, so equal keys keep their arrival order.
    EXPECT_EQ(Values(list), (std::vector<int>{0x0500, 0x0201, 0x0401, 0x0102, 0x0302}));
    REVERSEMEMLIST(list);
    // A plain reversal also turns the equal keys round, which a stable sort in descending order
    // would not do.
    EXPECT_EQ(Values(list), (std::vector<int>{0x0302, 0x0102, 0x0401, 0x0201, 0x0500}));
    // Sorting and reversing relink the items, so the positions have to be right again afterwards.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(MEMLISTPOSITION(list, MEMLISTITEMAT(list, i)), i);
}

}  // namespace
