// Every call that changes a database is one change: whole or not at all,
// rolled back by the next reader when its writer died, flushed when the
// installation asks for it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/journal.h"
#include "platform/cvndb.h"
#include "platform/cvndb/tests/engine_util.h"
#include "store/file.h"
#include "store/header.h"
#include "store/index.h"
#include "store/txn.h"

using namespace cvndb;
using enginetest::Images;
using enginetest::ScratchDir;
using enginetest::slot;

namespace {

const char* const kFiles[] = {".CVN", ".RDT", ".RIX", ".NDT", ".CDT", ".CIX", ".KDT", ".KIX",
                              ".XRM", ".XCM", ".XDT", ".HDT", ".IDT", ".EIX"};

std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& base) {
    std::map<std::string, std::vector<uint8_t>> s;
    for (const char* x : kFiles) s[x] = enginetest::read_all(base + x);
    return s;
}

// A card with stamps, a further slot, a contact, a keyword, a notepad and
// an event.
uint32_t FullCard(HDB db, Images& im, const std::string& name) {
    CLEAR_RECORDBUFFER(&im.rec);
    PUT_RECORDFIELD(&im.rec, 0, name.c_str());
    PUT_RECORDFIELD(&im.rec, 30, ("further " + name).c_str());
    im.rec.created = {726000, 2};
    im.rec.notepad[0] = static_cast<int32_t>(enginetest::WriteNotepad(db, "notes"));
    uint32_t a = ADD_RECORD(db, &im.rec, -1);
    auto con = std::make_unique<ContactImage>();
    PUT_CONTACTFIELD(con.get(), 1, ("Person of " + name).c_str());
    PUT_CONTACTFIELD(con.get(), 15, "contact extra");
    con->owner = static_cast<int32_t>(a);
    ADD_CONTACT(db, con.get());
    KeywordImage k{};
    k.owner = static_cast<int32_t>(a);
    std::strcpy(k.text, "KEY");
    ADD_KEYWORD(db, &k);
    uint8_t ev[kHistoryHead] = {};
    std::memcpy(ev + HistoryHead::kRecord, &a, 4);
    ADD_HISTORY(db, ev);
    return a;
}

}  // namespace

TEST(EngineChange, ACallThatFailsPartWayChangesNoFile) {
    ScratchDir dir;
    std::string base = dir.file("W");
    auto im = std::make_unique<Images>();
    uint32_t a;
    {
        HDB db = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
        ASSERT_TRUE(db);
        a = FullCard(db, *im, "Whole");
        CLOSE_DB(db);
    }
    // The contacts' first index is damaged: a delete frees the card's
    // notepad, and then cannot find its contacts.
    {
        auto cix = enginetest::read_all(base + ".CIX");
        uint32_t root = codec::get_u32(cix.data(), store::IdxFileHeader::Roots::offset);
        store::DataKey key = store::StoreDataKey(cix.data(), store::kStoreShape);
        key.apply(cix.data() + root, store::kIdxPageSize, store::kUnscramble);
        codec::put<store::IdxPageLayout::Leaf>(cix.data() + root, 7);
        key.apply(cix.data() + root, store::kIdxPageSize, store::kScramble);
        enginetest::write_all(base + ".CIX", cix);
    }
    const auto before = Snapshot(base);
    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    EXPECT_EQ(DEL_RECORD(db, a), kDbDamaged);
    EXPECT_EQ(READ_RECORD(db, &im->rec, a, -1), kDbOk);
    uint8_t b[kNoteBlock];
    EXPECT_EQ(READ_NOTEBLOCK(db, b, static_cast<uint32_t>(im->rec.notepad[0])), kDbOk);
    CLOSE_DB(db);
    EXPECT_TRUE(Snapshot(base) == before);
}

// A card added where a delete by another handle freed its blocks has its
// own extras and takes its updates: the delete is one change, and the
// address is handed out only after it.
TEST(EngineChange, ACardAtAnAddressADeleteFreedKeepsItsOwnExtras) {
    ScratchDir dir;
    std::string base = dir.file("A");
    auto im = std::make_unique<Images>();
    HDB one = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(one);
    HDB two = OPEN_DB(base.c_str());
    ASSERT_TRUE(two);
    uint32_t old = FullCard(one, *im, "Old");
    ASSERT_EQ(DEL_RECORD(two, old), kDbOk);
    CLEAR_RECORDBUFFER(&im->rec);
    PUT_RECORDFIELD(&im->rec, 0, "New");
    im->rec.modified = {726100, 3};
    uint32_t fresh = ADD_RECORD(one, &im->rec, -1);
    ASSERT_EQ(fresh, old);  // the freed blocks came back first
    for (HDB db : {one, two}) {
        ASSERT_EQ(READ_RECORD(db, &im->other, fresh, -1), kDbOk);
        EXPECT_EQ(slot(im->other, 0), "New");
        EXPECT_EQ(slot(im->other, 30), "");
        EXPECT_EQ(im->other.created.day, 0);
        EXPECT_EQ(im->other.modified.day, 726100);
        EXPECT_EQ(im->other.notepad[0], -1);
        auto con = std::make_unique<ContactImage>();
        EXPECT_EQ(FIRST_RECORDCONTACT(db, con.get(), fresh), 0u);
        KeywordImage k{};
        EXPECT_EQ(FIRST_RECORDKEYWORD(db, &k, fresh), 0u);
        EXPECT_EQ(COUNT_HISTORY(db, fresh), 0u);
    }
    PUT_RECORDFIELD(&im->rec, 30, "its own");
    EXPECT_EQ(WRITE_RECORD(two, fresh, &im->rec), kDbOk);
    ASSERT_EQ(READ_RECORD(one, &im->other, fresh, -1), kDbOk);
    EXPECT_EQ(slot(im->other, 30), "its own");
    CLOSE_DB(two);
    CLOSE_DB(one);
}

// A writer died in its commit: an open handle's next read rolls its
// change back before it reads.
TEST(EngineChange, AReaderRollsBackTheChangeOfADeadWriter) {
    ScratchDir dir;
    std::string base = dir.file("D");
    auto im = std::make_unique<Images>();
    HDB db = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(db);
    FullCard(db, *im, "Kept");
    const auto before = Snapshot(base);
    FullCard(db, *im, "Lost");
    ASSERT_EQ(COUNT_RECORDS(db), 2u);
    // The journal the dead writer left: the old bytes of every file its
    // change touched.
    {
        store::StoreFile f;
        ASSERT_TRUE(f.open_shared(base + ".JNL", store::kOpenReadWrite, false));
        store::StoreJournalFile j(f);
        std::vector<journal::TargetSize> t;
        std::vector<journal::Image> images;
        for (const auto& [x, bytes] : before) {
            if (std::string(x) == ".CVN" || bytes.empty()) continue;
            uint32_t id = store::StoreTxnTargetId(base + x);
            t.push_back({id, bytes.size()});
            images.push_back({id, 0, bytes.data(), bytes.size()});
        }
        ASSERT_EQ(journal::Stage(j, t, images, false), journal::Result::kOk);
    }
    EXPECT_EQ(COUNT_RECORDS(db), 1u);
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "", 0), FIND_RECORD(db, &im->other, "Kept", 0));
    EXPECT_EQ(FIND_RECORD(db, &im->rec, "Lost", 0), 0u);
    CLOSE_DB(db);
    EXPECT_TRUE(Snapshot(base) == before);
}

TEST(EngineChange, SyncWritesIsZeroOrOneAndChangesStillCommit) {
    EXPECT_EQ(SET_DBSYNCWRITES(2), kDbBadArgument);
    ASSERT_EQ(SET_DBSYNCWRITES(1), kDbOk);
    ScratchDir dir;
    std::string base = dir.file("S");
    auto im = std::make_unique<Images>();
    {
        HDB db = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
        ASSERT_TRUE(db);
        FullCard(db, *im, "Flushed");
        CLOSE_DB(db);
    }
    SET_DBSYNCWRITES(0);
    HDB db = OPEN_DB(base.c_str());
    ASSERT_TRUE(db);
    EXPECT_NE(FIND_RECORD(db, &im->rec, "Flushed", 0), 0u);
    EXPECT_EQ(slot(im->rec, 30), "further Flushed");
    CLOSE_DB(db);
}
