// Handles: every kind of call refuses a closed handle, the handle of a
// database closed while another stays open, a made-up pointer and a
// handle of another kind, and leaves the open databases as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "engine_util.h"
#include "platform/cvndb.h"

using namespace cvndb;
using enginetest::Images;
using enginetest::ScratchDir;
using enginetest::slot;

namespace {

// A handle passes each check when the call returns its own refusal value, which varies:
// kDbBadArgument for some, 0 or nullptr for others, kDbRefused for CHECK_DBPASSWORD. The predicate
// hides that difference, so one loop can run them all.
struct Call {
    // Printed with the failure, since the loop in ExpectAllRefused gives no other hint which call
    // accepted the handle.
    const char* name;
    std::function<bool(HDB)> refused;
};

// One call of each kind, each true when it refused the handle.
std::vector<Call> DatabaseCalls(Images& im, uint32_t rec) {
    // The lambdas outlive this function, so they share ownership of these buffers through copies
    // of the pointers. The Images object is captured by reference instead: the caller must keep it
    // alive for as long as the vector is used.
    auto con = std::make_shared<ContactImage>();
    // A well-formed event: the head plus one data byte, with the length field set to 1 to match
    // and a real record number. A refusal then points at the handle and not at the event.
    auto event = std::make_shared<std::vector<uint8_t>>(kHistoryHead + 1, 0);
    codec::put_u32(event->data(), HistoryHead::kRecord, rec);
    codec::put_u16(event->data(), HistoryHead::kLength, 1);
    return {
        {"READ_RECORD", [&im, rec](HDB h) { return READ_RECORD(h, &im.rec, rec, -1) == kDbBadArgument; }},
        {"WRITE_RECORD", [&im, rec](HDB h) { return WRITE_RECORD(h, rec, &im.rec) == kDbBadArgument; }},
        {"ADD_RECORD", [&im](HDB h) { return ADD_RECORD(h, &im.rec, -1) == 0; }},
        {"DEL_RECORD", [rec](HDB h) { return DEL_RECORD(h, rec) == kDbBadArgument; }},
        {"FIRST_RECORD", [&im](HDB h) { return FIRST_RECORD(h, &im.rec) == 0; }},
        {"FIND_RECORD", [&im](HDB h) { return FIND_RECORD(h, &im.rec, "", 0) == 0; }},
        {"COUNT_RECORDS", [](HDB h) { return COUNT_RECORDS(h) == 0; }},
        {"LOCK_RECORD", [&im, rec](HDB h) { return LOCK_RECORD(h, &im.rec, rec, 7) == 0; }},
        {"UNLOCK_RECORD", [&im, rec](HDB h) { return UNLOCK_RECORD(h, &im.rec, rec) == kDbBadArgument; }},
        {"ADD_CONTACT", [con, rec](HDB h) {
             // The buffer is shared by all runs of this lambda, so it is cleared and its owner set
             // again each time.
             CLEAR_CONTACTBUFFER(con.get());
             con->owner = static_cast<int32_t>(rec);
             return ADD_CONTACT(h, con.get()) == 0;
         }},
        {"FIRST_RECORDCONTACT", [con, rec](HDB h) { return FIRST_RECORDCONTACT(h, con.get(), rec) == 0; }},
        {"ADD_KEYWORD", [rec](HDB h) {
             KeywordImage k{};
             // The rest of the image is zero, so the keyword is the one-letter string "K", owned
             // by a record that exists in an open database.
             k.owner = static_cast<int32_t>(rec);
             k.text[0] = 'K';
             return ADD_KEYWORD(h, &k) == 0;
         }},
        {"ADD_NOTEBLOCK", [](HDB h) { return ADD_NOTEBLOCK(h) == 0; }},
        {"ADD_HISTORY", [event](HDB h) { return ADD_HISTORY(h, event->data()) == kDbBadArgument; }},
        {"COUNT_HISTORY", [rec](HDB h) { return COUNT_HISTORY(h, rec) == 0; }},
        {"WRITE_DBITEM", [](HDB h) { return WRITE_DBITEM(h, 0, 5, 0, nullptr) == 0; }},
        {"STAMP_RECORD", [rec](HDB h) { return STAMP_RECORD(h, rec, 1) == kDbBadArgument; }},
        {"INDEX_RECORD", [rec](HDB h) { return INDEX_RECORD(h, rec) == kDbBadArgument; }},
        {"SET_RECORDFIELDINDEX", [](HDB h) { return SET_RECORDFIELDINDEX(h, 25, 0x1000) == kDbBadArgument; }},
        {"GET_RECORDRANGE", [](HDB h) {
             // Both start at 1, so the zeros tested below can only have been written by the call.
             uint32_t next = 1, prev = 1;
             GET_RECORDRANGE(h, 0, &next, &prev);
             return next == 0 && prev == 0;
         }},
        {"SIZE_DBFILE", [](HDB h) { return SIZE_DBFILE(h, 1) == 0; }},
        {"WRITE_DBHEADER", [](HDB h) { return WRITE_DBHEADER(h, 1) == kDbBadArgument; }},
        {"LOCK_DBHEADER", [](HDB h) { return LOCK_DBHEADER(h) == nullptr; }},
        {"CHECK_DBPASSWORD", [](HDB h) { return CHECK_DBPASSWORD(h, "") == kDbRefused; }},
        {"DB_LASTERROR", [](HDB h) { return DB_LASTERROR(h) == kDbBadArgument; }},
        {"CREATE_RECORDINDEX", [](HDB h) { return CREATE_RECORDINDEX(h) == kDbBadArgument; }},
        {"DISCARD_DB", [](HDB h) { return DISCARD_DB(h) == kDbBadArgument; }},
        {"CLOSE_DBREBUILD", [](HDB h) { return CLOSE_DBREBUILD(h) == kDbBadArgument; }},
        {"CLOSE_DB", [](HDB h) { return CLOSE_DB(h) == kDbBadArgument; }},
    };
}

// EXPECT rather than ASSERT, so one wrongly accepted call does not hide the results of the others.
// Pass only handles that must be refused: the list includes DEL_RECORD, DISCARD_DB and CLOSE_DB,
// which would act on a live database.
void ExpectAllRefused(const std::vector<Call>& calls, HDB h, const std::string& what) {
    for (const Call& c : calls) EXPECT_TRUE(c.refused(h)) << c.name << " on " << what;
}

}  // namespace

TEST(EngineHandles, ClosedStaleMadeUpAndForeignHandlesAreRefused) {
    ScratchDir dir;
    auto im = std::make_unique<Images>();
    HDB one = CREATE_DB(dir.file("ONE").c_str(), "", "", nullptr, 2, 0);
    HDB two = CREATE_DB(dir.file("TWO").c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(one && two);
    PUT_RECORDFIELD(&im->rec, 0, "Two's record");
    // The calls use this record number, which is valid in the open database. A bad handle that was
    // taken for that database would find a record to change, and the checks at the end would show
    // it.
    uint32_t rec = ADD_RECORD(two, &im->rec, -1);
    ASSERT_NE(rec, 0u);
    // The calls keep a reference to *im. Declaring im before this vector means it is destroyed
    // after it.
    std::vector<Call> calls = DatabaseCalls(*im, rec);

    // A database closed while another stays open: its handle stays refused,
    // also after more databases were opened (and memory reused).
    ASSERT_EQ(CLOSE_DB(one), kDbOk);
    HDB three = CREATE_DB(dir.file("THREE").c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(three);
    // If the new handle had the old one's value, the calls below would act on the database just
    // opened and the stale handle could not be told apart.
    EXPECT_NE(three, one);
    ExpectAllRefused(calls, one, "a closed handle");

    // Made up: a pointer to bytes that are no database, a small number, null.
    std::vector<uint8_t> junk(1 << 16, 0xA5);
    // 1 << 16 gives 65536 readable bytes, so looking through this pointer meets wrong contents
    // rather than unmapped memory.
    ExpectAllRefused(calls, reinterpret_cast<HDB>(junk.data()), "a pointer to junk");
    // Unlike the junk buffer, nothing is normally mapped at an address this low, so a check that
    // read through the pointer would crash here.
    ExpectAllRefused(calls, reinterpret_cast<HDB>(uintptr_t{0x40}), "a small number");
    ExpectAllRefused(calls, nullptr, "null");

    // Foreign: a file handle where a database is wanted.
    HDBFILE file = CREATE_FIXFILE(dir.file("W.ADT").c_str(), 8, "");
    ASSERT_TRUE(file);
    // The file stays open during these calls, so this is a live handle of the wrong kind. The cast
    // is needed because the two handle types differ.
    ExpectAllRefused(calls, reinterpret_cast<HDB>(file), "a file handle");

    // The open databases are as they were.
    EXPECT_EQ(COUNT_RECORDS(two), 1u);
    // Reading back into the shared image replaces whatever the calls above left in it, so the text
    // compared next comes from the database.
    ASSERT_EQ(READ_RECORD(two, &im->rec, rec, -1), kDbOk);
    EXPECT_EQ(slot(im->rec, 0), "Two's record");
    EXPECT_EQ(COUNT_RECORDS(three), 0u);
    // Closing with kDbOk shows that the CLOSE_DB and DISCARD_DB calls made on this handle did not
    // close the file.
    EXPECT_EQ(CLOSE_FIXFILE(file), kDbOk);
    EXPECT_EQ(CLOSE_DB(three), kDbOk);
    EXPECT_EQ(CLOSE_DB(two), kDbOk);
    // No database is open any more, so the refusal is also tested when there is no other open
    // handle.
    ExpectAllRefused(calls, two, "the last handle closed");
}

// The same database is held twice, by an ordinary handle and by a rebuild handle. Each is passed
// to calls meant for the other, and then the rebuild handle is tried again after it is closed.
TEST(EngineHandles, RebuildAndOpenHandlesServeOnlyTheirOwnCalls) {
    ScratchDir dir;
    std::string base = dir.file("RB");
    auto im = std::make_unique<Images>();
    HDB open = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(open);
    PUT_RECORDFIELD(&im->rec, 0, "Kept");
    uint32_t rec = ADD_RECORD(open, &im->rec, -1);
    ASSERT_NE(rec, 0u);
    HDB rebuild = OPEN_DBREBUILD(base.c_str());
    ASSERT_TRUE(rebuild);
    // CLOSE_DBREBUILD and CREATE_RECORDINDEX belong to rebuild handles, so the ordinary handle is
    // refused although it is live.
    EXPECT_EQ(CLOSE_DBREBUILD(open), kDbBadArgument);
    EXPECT_EQ(CREATE_RECORDINDEX(open), kDbBadArgument);
    // Comes before the walk and the count below, which read the records through the rebuild
    // handle.
    ASSERT_EQ(OPEN_RECORDFILE(rebuild), kDbOk);
    // The walk, count and header of the rebuild; no changes through it.
    EXPECT_EQ(FIRST_RECORD(rebuild, &im->other), rec);
    EXPECT_EQ(COUNT_RECORDS(rebuild), 1u);
    EXPECT_NE(LOCK_DBHEADER(rebuild), nullptr);
    // The record number and image are good ones, so the refusal comes from the kind of handle.
    EXPECT_EQ(WRITE_RECORD(rebuild, rec, &im->rec), kDbBadArgument);
    EXPECT_EQ(DEL_RECORD(rebuild, rec), kDbBadArgument);
    EXPECT_EQ(READ_NOTEBLOCK(rebuild, nullptr, 40), kDbBadArgument);
    EXPECT_EQ(DISCARD_DB(rebuild), kDbBadArgument);
    ASSERT_EQ(CLOSE_DBREBUILD(rebuild), kDbOk);
    // After the close the handle is stale for the calls that served it a moment ago, and CLOSE_DB
    // does not take it either.
    EXPECT_EQ(FIRST_RECORD(rebuild, &im->other), 0u);
    EXPECT_EQ(CLOSE_DB(rebuild), kDbBadArgument);
    // Still one record: the DEL_RECORD and DISCARD_DB tried through the rebuild handle had no
    // effect on the database.
    EXPECT_EQ(COUNT_RECORDS(open), 1u);
    EXPECT_EQ(CLOSE_DB(open), kDbOk);
}

// The pattern is to misuse a live handle, then show through its proper calls that it still works,
// and at last to close it and repeat the calls on the stale value.
TEST(EngineHandles, FileHandlesAreCheckedForTheirKind) {
    ScratchDir dir;
    HDBFILE var = CREATE_VARFILE(dir.file("W.ADM").c_str(), "");
    HDBFILE idx = CREATE_INDEXFILE(dir.file("W.AIX").c_str(), "");
    ASSERT_TRUE(var && idx);
    uint8_t data[4] = {1, 2, 3, 4};
    uint32_t a = ADD_VARRECORD(var, data, sizeof data);
    ASSERT_NE(a, 0u);
    // A file of another kind, or a database handle, is refused and left open.
    EXPECT_EQ(CLOSE_FIXFILE(var), kDbBadArgument);
    EXPECT_EQ(CLOSE_INDEXFILE(var), kDbBadArgument);
    EXPECT_EQ(READ_FIXRECORD(var, a, data), kDbBadArgument);
    // Refusal is -1 here because 0 is a valid result: the first index added to a file gets number
    // 0, as the last ADD_INDEX of this test shows.
    EXPECT_EQ(ADD_INDEX(var, 3), -1);
    EXPECT_EQ(COUNT_VARRECORDS(idx), 0u);
    HDB db = CREATE_DB(dir.file("DB").c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(db);
    EXPECT_EQ(CLOSE_VARFILE(reinterpret_cast<HDBFILE>(db)), kDbBadArgument);
    EXPECT_EQ(COUNT_RECORDS(db), 0u);
    EXPECT_EQ(CLOSE_DB(db), kDbOk);
    // The record added before the mismatched closes is still counted, so the file stayed open and
    // intact.
    EXPECT_EQ(COUNT_VARRECORDS(var), 1u);
    // Closed: every call refuses it.
    ASSERT_EQ(CLOSE_VARFILE(var), kDbOk);
    EXPECT_EQ(CLOSE_VARFILE(var), kDbBadArgument);
    EXPECT_EQ(COUNT_VARRECORDS(var), 0u);
    EXPECT_EQ(ADD_VARRECORD(var, data, sizeof data), 0u);
    EXPECT_EQ(READ_VARRECORD(var, a, data, sizeof data), kDbBadArgument);
    std::vector<uint8_t> junk(4096, 0x5A);
    EXPECT_EQ(ADD_VARRECORD(reinterpret_cast<HDBFILE>(junk.data()), data, sizeof data), 0u);
    // The first index gets number 0, so the refused calls on this file left it usable and added
    // nothing.
    EXPECT_EQ(ADD_INDEX(idx, 3), 0);
    EXPECT_EQ(CLOSE_INDEXFILE(idx), kDbOk);
}
