// Engine tests of index upkeep: the whole rebuild of damaged index files
// and switching a field's index on and off.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine_util.h"
#include "platform/cvndb.h"

using namespace cvndb;
using enginetest::Images;
using enginetest::ScratchDir;

namespace {

// Index files are thrown away or switched while the data files stay, and searches must then give
// the same rows again. fill makes the common starting point, two records with one contact on the
// first and one keyword on the second, and returns their addresses in Filled for later comparison.
// The rebuild test overwrites the index files, then for records, contacts and keywords in turn
// creates the index, opens the data file, lets walk enter its rows and closes the file. The other
// test turns the index of one field on, fills it, reopens the base, and empties it before turning
// it off.
struct Filled {
    uint32_t r[2] = {};
    uint32_t c = 0;
};

Filled fill(const std::string& base) {
    Filled f;
    HDB db = CREATE_DB(base.c_str(), "pw", "", nullptr, 2, 0);
    // A fatal ASSERT needs a function returning void, so the failure is only recorded here and the
    // zeroed addresses go back.
    EXPECT_TRUE(db);
    if (!db) return f;
    auto im = std::make_unique<Images>();
    PUT_RECORDFIELD(&im->rec, 0, "Zulu");
    PUT_RECORDFIELD(&im->rec, 14, "user one");
    im->rec.tag = 1;
    f.r[0] = ADD_RECORD(db, &im->rec, -1);
    // Without this clear the second record would also carry tag 1, and the tag search below could
    // not tell the two apart.
    CLEAR_RECORDBUFFER(&im->rec);
    PUT_RECORDFIELD(&im->rec, 0, "Yankee");
    PUT_RECORDFIELD(&im->rec, 14, "user two");
    f.r[1] = ADD_RECORD(db, &im->rec, -1);
    auto c = std::make_unique<ContactImage>();
    CLEAR_CONTACTBUFFER(c.get());
    c->owner = static_cast<int32_t>(f.r[0]);
    PUT_CONTACTFIELD(c.get(), 1, "Xray");
    f.c = ADD_CONTACT(db, c.get());
    KeywordImage k{};
    k.owner = static_cast<int32_t>(f.r[1]);
    std::strcpy(k.text, "WHISKEY");
    EXPECT_NE(ADD_KEYWORD(db, &k), 0u);
    CLOSE_DB(db);
    return f;
}

template <class First, class Next, class Add>
int walk(HDB db, First first, Next next, Add add) {
    int n = 0;
    // The walk ends on 0 and also when a step returns the address it came from, so a call that
    // stays on the last row cannot loop forever. Addresses 5, 9, 0 give 2, and so do 5, 9, 9.
    for (uint32_t a = first(), last = 0; a && a != last; last = a, a = next()) {
        // A failed add gives -1, which no count can equal.
        if (add(a) != kDbOk) return -1;
        ++n;
    }
    return n;
}

}  // namespace

TEST(EngineRebuild, DamagedIndexFilesAreRebuiltFromTheDataFiles) {
    ScratchDir dir;
    std::string base = dir.file("RB");
    Filled f = fill(base);
    // Only the index files are overwritten; the rows in the data files are what the rebuild works
    // from.
    for (const char* x : {".RIX", ".CIX", ".KIX"}) enginetest::write_all(base + x, std::vector<uint8_t>(300, 0x55));
    EXPECT_EQ(OPEN_DB(base.c_str()), nullptr);

    HDB rb = OPEN_DBREBUILD(base.c_str());
    ASSERT_TRUE(rb);
    auto im = std::make_unique<Images>();
    auto c = std::make_unique<ContactImage>();
    KeywordImage k{};
    // The index is created before the walk, because INDEX_RECORD needs somewhere to put its
    // entries.
    ASSERT_EQ(CREATE_RECORDINDEX(rb), kDbOk);
    ASSERT_EQ(OPEN_RECORDFILE(rb), kDbOk);
    EXPECT_EQ(COUNT_RECORDS(rb), 2u);
    EXPECT_EQ(walk(
                  rb, [&] { return FIRST_RECORD(rb, &im->rec); }, [&] { return NEXT_RECORD(rb, &im->rec, im->rec.address, 1); },
                  [&](uint32_t a) { return INDEX_RECORD(rb, a); }),
              2);
    CLOSE_RECORDFILE(rb);
    ASSERT_EQ(CREATE_CONTACTINDEX(rb), kDbOk);
    ASSERT_EQ(OPEN_CONTACTFILE(rb), kDbOk);
    EXPECT_EQ(walk(
                  rb, [&] { return FIRST_CONTACT(rb, c.get()); }, [&] { return NEXT_CONTACT(rb, c.get(), c->address, 1); },
                  [&](uint32_t a) { return INDEX_CONTACT(rb, a); }),
              1);
    CLOSE_CONTACTFILE(rb);
    ASSERT_EQ(CREATE_KEYWORDINDEX(rb), kDbOk);
    ASSERT_EQ(OPEN_KEYWORDFILE(rb), kDbOk);
    // Keywords are stepped by their id, where records and contacts use the address in the image
    // just read.
    EXPECT_EQ(walk(
                  rb, [&] { return FIRST_KEYWORD(rb, &k); }, [&] { return NEXT_KEYWORD(rb, &k, k.id, 1); },
                  [&](uint32_t a) { return INDEX_KEYWORD(rb, a); }),
              1);
    CLOSE_KEYWORDFILE(rb);
    CLOSE_DBREBUILD(rb);

    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    // "Yankee" was added second but sorts before "Zulu", so the step after it must give the first
    // record.
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "Yankee", 0), f.r[1]);
    EXPECT_EQ(FIND_NEXTRECORD(db, &im->rec, 0, 1), f.r[0]);
    int32_t key = static_cast<int32_t>(f.r[0]);
    // This index takes a binary key, so the bytes of the integer are passed. Zulu has tag 1 and
    // Yankee none; a search from 0 must land on Zulu.
    int32_t from = 0;
    EXPECT_EQ(FIND_RECORD(db, &im->rec, reinterpret_cast<const char*>(&from), 17), f.r[0]);  // the tag index
    EXPECT_EQ(FIRST_RECORDCONTACT(db, c.get(), f.r[0]), f.c);
    EXPECT_EQ(FIND_CONTACT(db, c.get(), &key, 0), f.c);
    EXPECT_NE(FIND_RECORDKEYWORD(db, f.r[1], "WHISKEY"), 0u);
    CLOSE_DB(db);
}

TEST(EngineRebuild, FieldIndexSwitchedOnAndOff) {
    ScratchDir dir;
    std::string base = dir.file("FI");
    Filled f = fill(base);
    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    auto im = std::make_unique<Images>();
    // Field 26 (record slot 14) is card index 6, off in a new database.
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "user", 6), 0u);
    // Records that are already there are entered one by one after the switch.
    ASSERT_EQ(SET_RECORDFIELDINDEX(db, 26, 0x1000), kDbOk);
    for (uint32_t a : f.r) ASSERT_EQ(INDEX_RECORDFIELD(db, a, 26), kDbOk);
    // Indexing a record twice leaves one entry.
    ASSERT_EQ(INDEX_RECORDFIELD(db, f.r[0], 26), kDbOk);
    // The search also fills the image with the second record, which the lines below edit and write
    // back whole.
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "user two", 6), f.r[1]);
    // Updates now keep the new index.
    PUT_RECORDFIELD(&im->rec, 14, "another");
    ASSERT_EQ(WRITE_RECORD(db, f.r[1], &im->rec), kDbOk);
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "another", 6), f.r[1]);
    // The switch has to be written to the header, or the reopened handle would not know of the
    // index.
    ASSERT_EQ(WRITE_DBHEADER(db, 1), kDbOk);
    CLOSE_DB(db);

    db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    EXPECT_TRUE(LOCK_DBHEADER(db)->config.fields[26].options & kFieldIndexed);
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "user one", 6), f.r[0]);
    // A call removes one entry and fails when none is left. Two records give 2, which also
    // confirms that indexing the first one twice added nothing; the limit of 10 ends the loop if
    // the calls keep succeeding.
    int removed = 0;
    while (UNINDEX_RECORDFIELD(db, 26) == kDbOk && removed < 10) ++removed;
    EXPECT_EQ(removed, 2);
    ASSERT_EQ(SET_RECORDFIELDINDEX(db, 26, 0), kDbOk);
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "", 6), 0u);
    EXPECT_NE(UNINDEX_RECORDFIELD(db, 0), kDbOk);  // a permanent index stays
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "", 0), f.r[1]);
    CLOSE_DB(db);
}
