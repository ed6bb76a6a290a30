// Engine tests of the further calls: generic files with a key-compare
// callback, packed forms and their damage, index neighbours, clones,
// stamps and history from a date.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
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

// Orders 8-byte keys by their second 4-byte word, then the first.
int CVNDB_CALL by_second_word(const void* a, int al, const void* b, int bl) {
    // Shorter keys lack the word at offset 4, so length alone decides: 4 bytes against 8 gives -4,
    // which sorts first.
    if (al < 8 || bl < 8) return al - bl;
    uint32_t a1 = codec::get_u32(static_cast<const uint8_t*>(a), 4), b1 = codec::get_u32(static_cast<const uint8_t*>(b), 4);
    // Compared rather than subtracted, because the difference of two unsigned 32-bit words may not
    // fit the int result.
    if (a1 != b1) return a1 < b1 ? -1 : 1;
    uint32_t a0 = codec::get_u32(static_cast<const uint8_t*>(a), 0), b0 = codec::get_u32(static_cast<const uint8_t*>(b), 0);
    return a0 < b0 ? -1 : a0 > b0 ? 1 : 0;
}

}  // namespace

TEST(EngineGenericFiles, RecordFilesAndIndexWithCallback) {
    ScratchDir dir;
    HDBFILE fix = CREATE_FIXFILE(dir.file("W.ADT").c_str(), 8, "");
    ASSERT_TRUE(fix);
    uint8_t r[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t a = ADD_FIXRECORD(fix, r);
    // Only byte 0 differs between the two records, so reading 9 back later shows that b leads to
    // the second one.
    r[0] = 9;
    uint32_t b = ADD_FIXRECORD(fix, r);
    ASSERT_TRUE(a && b);
    // Closing and reopening makes the count and the walk below depend on what reached the file,
    // not on the first handle.
    CLOSE_FIXFILE(fix);
    fix = OPEN_FIXFILE(dir.file("W.ADT").c_str(), "");
    ASSERT_TRUE(fix);
    EXPECT_EQ(COUNT_FIXRECORDS(fix), 2u);
    EXPECT_EQ(FIRST_FIXRECORD(fix), a);
    EXPECT_EQ(NEXT_FIXRECORD(fix, a), b);
    EXPECT_EQ(NEXT_FIXRECORD(fix, b), 0u);
    uint8_t got[8];
    ASSERT_EQ(READ_FIXRECORD(fix, b, got), kDbOk);
    EXPECT_EQ(got[0], 9);
    CLOSE_FIXFILE(fix);

    HDBFILE var = CREATE_VARFILE(dir.file("W.ADM").c_str(), "pw");
    ASSERT_TRUE(var);
    std::vector<uint8_t> memo(300);
    // The cast wraps after 255, so the bytes at 0 and 256 are zero; the memo survives only if it
    // is handled by length and not as text.
    for (size_t i = 0; i < memo.size(); ++i) memo[i] = static_cast<uint8_t>(i);
    uint32_t m = ADD_VARRECORD(var, memo.data(), 300);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(SIZE_VARRECORD(var, m), 300u);
    // One past a valid record number is not itself a record, and its size is reported as 0.
    EXPECT_EQ(SIZE_VARRECORD(var, m + 1), 0u);
    std::vector<uint8_t> back(300);
    // One byte too little room is refused outright; the exact size on the next call succeeds.
    EXPECT_EQ(READ_VARRECORD(var, m, back.data(), 299), kDbTooLong);
    ASSERT_EQ(READ_VARRECORD(var, m, back.data(), 300), kDbOk);
    EXPECT_EQ(back, memo);
    CLOSE_VARFILE(var);
    EXPECT_EQ(OPEN_VARFILE(dir.file("W.ADM").c_str(), "other"), nullptr);

    HDBFILE idx = CREATE_INDEXFILE(dir.file("W.AIX").c_str(), "");
    ASSERT_TRUE(idx);
    ASSERT_EQ(ADD_INDEX(idx, 5), 0);
    // The callback is set while the index is still empty, so all three keys are placed under the
    // same order that the walk and the search use later.
    ASSERT_EQ(SET_INDEXCOMPARE(idx, 0, by_second_word), kDbOk);
    // Only index 0 has been added, so number 3 must be refused.
    EXPECT_NE(SET_INDEXCOMPARE(idx, 3, by_second_word), kDbOk);
    // The first words run 1, 2, 3 and the second words 30, 10, 20. Sorting by the second word
    // gives records 2, 3, 1, an order the first word could not produce.
    for (auto [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 30}, {2, 10}, {3, 20}}) {
        uint8_t k[8];
        codec::put_u32(k, 0, x);
        codec::put_u32(k, 4, y);
        ASSERT_EQ(INSERT_INDEXKEY(idx, 0, k, 8, x, 0), kDbOk);
    }
    uint8_t k[128];
    int len = 0;
    uint32_t rec = 0;
    std::vector<uint32_t> order;
    for (int e = FIRST_INDEXKEY(idx, 0, k, &len, &rec); e == kDbOk; e = NEXT_INDEXKEY(idx, 0, 1, k, &len, &rec))
        order.push_back(rec);
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 1}));
    uint8_t probe[8] = {};
    // The probe holds the words 0 and 15, which match no key. The search still succeeds and lands
    // on the next greater key, the one with 20, which is record 3.
    codec::put_u32(probe, 4, 15);
    ASSERT_EQ(FIND_INDEXKEY(idx, 0, probe, 8, k, &len, &rec), kDbOk);
    EXPECT_EQ(rec, 3u);
    CLOSE_INDEXFILE(idx);
}

TEST(EnginePacking, RecordAndContactRoundTripAndDamage) {
    auto im = std::make_unique<Images>();
    PUT_RECORDFIELD(&im->rec, 0, "Sierra");
    PUT_RECORDFIELD(&im->rec, 40, std::string(255, 'z').c_str());
    int32_t day = 730000;
    // This slot takes the raw four bytes of a number, so it is copied in with memcpy and not put
    // as text.
    std::memcpy(im->rec.slot[44], &day, 4);
    im->rec.tag = 2;
    im->rec.notepad[9] = 1234;
    im->rec.modified = {1, 2};
    im->rec.action_total = 77;
    // Every slot full: the largest packed form still fits 10,600 bytes.
    auto full = std::make_unique<Images>();
    for (int s = 0; s < 41; ++s) PUT_RECORDFIELD(&full->rec, s, std::string(255, 'a').c_str());
    std::vector<uint8_t> out(10600);
    int32_t n_full = PACK_RECORD(&full->rec, out.data(), out.size(), 0, 0);
    // 41 texts of 255 characters make 10,455 bytes before any terminators, so a result of 10,000
    // or less would mean text was lost.
    EXPECT_GT(n_full, 10000);
    EXPECT_LE(n_full, 10600);

    int32_t n = PACK_RECORD(&im->rec, out.data(), out.size(), 0, 0);
    ASSERT_GT(n, 0);
    // The packed form opens with a 16-bit 1, and the text of slot 0 follows at offset 2 with its
    // NUL.
    EXPECT_EQ(codec::get_u16(out.data(), 0), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data() + 2)), "Sierra");
    // One byte less than needed gives -1. The unpacking below reads this same buffer, so the
    // refused call must not spoil the form packed before it.
    EXPECT_EQ(PACK_RECORD(&im->rec, out.data(), static_cast<size_t>(n - 1), 0, 0), -1);
    ASSERT_EQ(UNPACK_RECORD(&im->other, out.data(), static_cast<size_t>(n), 0), kDbOk);
    // Compares the slots as raw bytes, so the number in slot 44 and whatever lies behind each
    // text's NUL must match too.
    EXPECT_EQ(0, std::memcmp(&im->rec.slot, &im->other.slot, sizeof im->rec.slot));
    EXPECT_EQ(im->other.notepad[9], 1234);
    EXPECT_EQ(im->other.action_total, 77);
    EXPECT_EQ(im->other.modified.user, 2);
    // Short, long and text-without-NUL inputs are refused.
    EXPECT_EQ(UNPACK_RECORD(&im->other, out.data(), static_cast<size_t>(n - 1), 0), kDbDamaged);
    EXPECT_EQ(UNPACK_RECORD(&im->other, out.data(), static_cast<size_t>(n + 1), 0), kDbDamaged);
    std::vector<uint8_t> no_nul(300, 'q');
    // With the leading 1 in place, the refusal comes from the text that never ends and not from a
    // wrong first word.
    codec::put_u16(no_nul.data(), 0, 1);
    EXPECT_EQ(UNPACK_RECORD(&im->other, no_nul.data(), no_nul.size(), 0), kDbDamaged);
    // A single byte cannot hold the leading 16-bit word, which is reported as kDbBadFile rather
    // than kDbDamaged.
    EXPECT_EQ(UNPACK_RECORD(&im->other, out.data(), 1, 0), kDbBadFile);

    auto c = std::make_unique<ContactImage>();
    auto d = std::make_unique<ContactImage>();
    CLEAR_CONTACTBUFFER(c.get());
    PUT_CONTACTFIELD(c.get(), 1, "Tango");
    std::memcpy(c->slot[12], &day, 4);
    c->owner = 99;
    c->secondary = 1;
    n = PACK_CONTACT(c.get(), out.data(), out.size(), 0, 0);
    ASSERT_GT(n, 0);
    ASSERT_EQ(UNPACK_CONTACT(d.get(), out.data(), static_cast<size_t>(n), 0), kDbOk);
    // The whole struct is compared, so fields this test never set must also come out as
    // CLEAR_CONTACTBUFFER left them in c.
    EXPECT_EQ(0, std::memcmp(c.get(), d.get(), sizeof *c));
}

TEST(EngineRanges, NeighboursCloneStampAndHistoryFromADate) {
    ScratchDir dir;
    std::string base = dir.file("G");
    auto im = std::make_unique<Images>();
    HDB db = CREATE_DB(base.c_str(), "pw", "Source", nullptr, 2, 0);
    ASSERT_TRUE(db);
    std::vector<uint32_t> a;
    // Added out of order on purpose: a[0] is Charlie, a[1] Alpha and a[2] Bravo, while the index
    // order is a[1], a[2], a[0].
    for (const char* t : {"Charlie", "Alpha", "Bravo"}) {
        PUT_RECORDFIELD(&im->rec, 0, t);
        a.push_back(ADD_RECORD(db, &im->rec, -1));
    }
    // This search sets the position in index 0 from which GET_RECORDRANGE and FIND_NEXTRECORD go
    // on.
    ASSERT_EQ(FIND_RECORD(db, &im->rec, "Bravo", 0), a[2]);
    uint32_t next = 1, prev = 1;
    GET_RECORDRANGE(db, 0, &next, &prev);
    EXPECT_EQ(next, a[0]);
    EXPECT_EQ(prev, a[1]);
    EXPECT_EQ(FIND_NEXTRECORD(db, &im->rec, 0, 1), a[0]);  // the walk did not move
    GET_RECORDRANGE(db, 0, &next, &prev);
    // Charlie is the last key, so there is no next record. The variable still held a[0] from the
    // first call, so the 0 must have been written by this one.
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(prev, a[2]);

    ASSERT_EQ(STAMP_RECORD(db, a[1], 730100), kDbOk);
    ASSERT_EQ(READ_RECORD(db, &im->rec, a[1], -1), kDbOk);
    EXPECT_EQ(im->rec.modified.day, 730100);
    EXPECT_EQ(slot(im->rec, 0), "Alpha");

    // The dates go in unsorted. Of 100, 300 and 200 only 300 lies on or after 250, so the search
    // from 250 must find that entry.
    for (int32_t d : {100, 300, 200}) {
        std::vector<uint8_t> e(kHistoryHead + 1, 0);
        codec::put_u32(e.data(), HistoryHead::kRecord, a[0]);
        codec::put_i32(e.data(), HistoryHead::kDate, d);
        codec::put_u16(e.data(), HistoryHead::kLength, 1);
        ASSERT_EQ(ADD_HISTORY(db, e.data()), kDbOk);
    }
    std::vector<uint8_t> buf(kHistoryHead + 16);
    uint32_t e = FIND_HISTORY(db, buf.data(), a[0], 250, buf.size());
    ASSERT_NE(e, 0u);
    EXPECT_GE(codec::get_i32(buf.data(), HistoryHead::kDate), 250);
    std::vector<uint8_t> whole(kHistoryHead + 1);
    EXPECT_EQ(READ_HISTORY(db, whole.data(), e, whole.size()), kDbOk);
    // Room for the head alone leaves none for the one data byte, so the entry is refused and not
    // cut short.
    EXPECT_EQ(READ_HISTORY(db, whole.data(), e, kHistoryHead), kDbTooLong);
    // The header is edited in place through this pointer, and WRITE_DBHEADER must follow before
    // the close for the clone to show the edits.
    DbHeader* h = LOCK_DBHEADER(db);
    std::strcpy(h->config.fields[3].name, "Street");
    std::strcpy(h->restricted, "VIEW");
    h->restricted_length = 4;
    ASSERT_EQ(WRITE_DBHEADER(db, 1), kDbOk);
    CLOSE_DB(db);

    std::string clone = dir.file("CLONE");
    ASSERT_EQ(CLONE_DB(clone.c_str(), base.c_str()), 1);
    db = OPEN_DB(clone.c_str());
    ASSERT_TRUE(db);
    EXPECT_EQ(COUNT_RECORDS(db), 0u);
    h = LOCK_DBHEADER(db);
    EXPECT_STREQ(h->config.fields[3].name, "Street");
    EXPECT_STREQ(h->description, "Source");
    // The source was created with "pw", so the header keeps the password in upper case.
    EXPECT_STREQ(h->password, "PW");
    EXPECT_STREQ(h->restricted, "VIEW");
    CLOSE_DB(db);
    EXPECT_EQ(DEL_DB(clone.c_str()), kDbOk);
    EXPECT_EQ(DB_EXISTS(clone.c_str()), 0);
    EXPECT_LT(COLLATE_CHARS('a', 'b'), 0);
    EXPECT_EQ(COLLATE_STRINGS("abc", "abc"), 0);
}

// A database with one record of the given company; true when written.
bool WriteOneCompany(const std::string& base, const char* company) {
    HDB db = CREATE_DB(base.c_str(), "", company, nullptr, 2, 0);
    if (!db) return false;
    auto im = std::make_unique<Images>();
    PUT_RECORDFIELD(&im->rec, 0, company);
    const bool added = ADD_RECORD(db, &im->rec, -1) != 0;
    // CLOSE_DB stands on the left of && so that the handle is closed even when the add failed.
    return CLOSE_DB(db) == kDbOk && added;
}

// Returns the company of the sole record. The two marker texts tell a database that did not open
// from one with a wrong count or an unreadable first record.
std::string OnlyCompany(const std::string& base) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return "<none>";
    auto im = std::make_unique<Images>();
    std::string out = COUNT_RECORDS(db) == 1 && FIRST_RECORD(db, &im->rec) ? slot(im->rec, 0) : "<count>";
    CLOSE_DB(db);
    return out;
}

TEST(EngineReplace, TheReplacementTakesThePlaceOrNothingChanges) {
    ScratchDir dir;
    const std::string target = dir.file("LOCAL"), fresh = dir.file("LOCAL~");
    ASSERT_TRUE(WriteOneCompany(target, "Old Company"));
    ASSERT_TRUE(WriteOneCompany(fresh, "New Company"));

    // Refused: a missing replacement, or one base under two spellings.
    EXPECT_EQ(REPLACE_DB(target.c_str(), dir.file("NONE").c_str()), 0);
    EXPECT_EQ(REPLACE_DB(target.c_str(), (dir.file("local") + ".cvn").c_str()), 0);
    EXPECT_EQ(OnlyCompany(target), "Old Company");

    // A file of the replacement that cannot be moved in: the target comes back whole.
    std::filesystem::rename(target + ".RIX", dir.file("kept.RIX"));
    // A folder under the name of the index file blocks that one move, while the real file waits as
    // kept.RIX.
    std::filesystem::create_directories(target + ".RIX");
    EXPECT_EQ(REPLACE_DB(target.c_str(), fresh.c_str()), 0);
    // The blocking folder has to go before the real index file can take its name back; only then
    // can the target be opened and compared.
    std::filesystem::remove(target + ".RIX");
    std::filesystem::rename(dir.file("kept.RIX"), target + ".RIX");
    EXPECT_EQ(OnlyCompany(target), "Old Company");
    EXPECT_EQ(OnlyCompany(fresh), "New Company");

    // The target may be given with its .CVN ending; the result is still found under the bare base
    // name.
    ASSERT_EQ(REPLACE_DB((target + ".CVN").c_str(), fresh.c_str()), 1);
    EXPECT_EQ(OnlyCompany(target), "New Company");
    // The replacement is moved, not copied, which also frees its name for the next database
    // written below.
    EXPECT_EQ(DB_EXISTS(fresh.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(target + "~OLD.CVN"));
    // Into a place where no database was.
    ASSERT_TRUE(WriteOneCompany(fresh, "Third Company"));
    ASSERT_EQ(REPLACE_DB(dir.file("OTHER").c_str(), fresh.c_str()), 1);
    EXPECT_EQ(OnlyCompany(dir.file("OTHER")), "Third Company");
}

TEST(EnginePacking, RandomInputNeverUnpacksOutOfBounds) {
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    auto im = std::make_unique<Images>();
    auto c = std::make_unique<ContactImage>();
    std::vector<uint8_t> packed(10600);
    PUT_RECORDFIELD(&im->rec, 3, "seed text");
    int32_t n = PACK_RECORD(&im->rec, packed.data(), packed.size(), 0, 0);
    ASSERT_GT(n, 0);
    for (int round = 0; round < 2000; ++round) {
        // Each round starts from the intact packed form, so damage does not pile up over the
        // rounds.
        std::vector<uint8_t> in(packed.begin(), packed.begin() + n);
        // Flip a few bytes and cut at a random length.
        for (int k = 0; k < 4; ++k) in[rng() % in.size()] = static_cast<uint8_t>(rng());
        // The remainder runs from 0 to the full size, so both empty and uncut inputs can occur.
        in.resize(rng() % (in.size() + 1));
        int r = UNPACK_RECORD(&im->other, in.data(), in.size(), 0);
        // kDbOk is accepted as well, since a changed byte inside a text can leave a valid form.
        EXPECT_TRUE(r == kDbOk || r == kDbDamaged || r == kDbBadFile);
        // A packed record is fed to the contact reader on purpose: it must end with one of the
        // same three codes on bytes laid out for something else.
        r = UNPACK_CONTACT(c.get(), in.data(), in.size(), 0);
        EXPECT_TRUE(r == kDbOk || r == kDbDamaged || r == kDbBadFile);
    }
}

TEST(EngineRecords, DamagedExtrasGiveAnErrorOnRead) {
    ScratchDir dir;
    std::string base = dir.file("XD");
    auto im = std::make_unique<Images>();
    // Declared outside the block because the record number is needed again after the database is
    // closed and its file damaged.
    uint32_t a;
    {
        HDB db = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
        ASSERT_TRUE(db);
        PUT_RECORDFIELD(&im->rec, 0, "Victor");
        PUT_RECORDFIELD(&im->rec, 30, "extra");
        a = ADD_RECORD(db, &im->rec, -1);
        ASSERT_NE(a, 0u);
        CLOSE_DB(db);
    }
    // The extras record is the first block of .XDT: break its owner field,
    // then its data count.
    auto good = enginetest::read_all(base + ".XDT");
    // A 53-byte head and one 128-byte block make 181 bytes, so both offsets changed below, 67 and
    // 65, lie inside the file.
    ASSERT_GT(good.size(), 53u + 128u - 1);
    for (size_t off : {size_t{53 + 14}, size_t{53 + 12}}) {
        // Copied afresh from the good bytes, so the second pass has only the data count damaged.
        auto bad = good;
        // XOR with a nonzero value is certain to change the byte, whatever it held.
        bad[off] ^= 0x5A;
        enginetest::write_all(base + ".XDT", bad);
        HDB db = OPEN_DB(base.c_str());
        // Opening still succeeds; the damage shows only when the record is read.
        ASSERT_TRUE(db);
        EXPECT_NE(READ_RECORD(db, &im->rec, a, -1), kDbOk);
        // The only record cannot be read, so the walk ends at once with 0 and does not hand out a
        // partly filled image.
        EXPECT_EQ(FIRST_RECORD(db, &im->rec), 0u);
        CLOSE_DB(db);
    }
}
