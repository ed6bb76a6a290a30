// Engine tests: set files of both versions, records, extras, notes,
// history, items, locks between handles and between processes, damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "engine_util.h"
#include "platform/cvndb.h"
#include "store/env.h"
#include "store/header.h"
#include "store/contacts.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/setfile.h"

using namespace cvndb;
using enginetest::Images;
using enginetest::ScratchDir;
using enginetest::slot;

namespace {

// Writes a database the way the converter does: stores through the store,
// a "Z6SET Vers 1.0" set file with the password as typed.
void write_converted(const std::string& base, const std::string& password, uint16_t index_flags) {
    store::StoreEnv env;
    {
        auto cards = store::CardStore::create(env, base, password);
        ASSERT_TRUE(cards);
        auto notes = store::NoteStore::create(env, base, password);
        ASSERT_TRUE(notes);
        std::vector<uint8_t> body(store::SetFileBody::kSize, 0);
        codec::put_text(body.data(), 0, 21, "Firm");
        codec::put_text(body.data(), 12 * 21, 21, "Job");
        codec::put_text(body.data(), 36 * 21, 21, "User 11");
        codec::put_text(body.data(), 1451 + 9 * 21, 21, "Last pad");
        codec::put<store::SetFileBody::IndexFlags>(body.data(), index_flags);
        cards->set_body(body.data());
        uint32_t note = 0;
        ASSERT_EQ(notes->alloc_block(&note), 1);
        uint8_t blk[store::kNoteBlockSize] = {};
        codec::put_u32(blk, 4, store::kNoteNone);
        codec::put_u16(blk, 8, 14);
        std::memcpy(blk + 14, "converted note", 14);
        ASSERT_EQ(notes->write_block(blk, note), 1);
        store::StoreCardRecord r;
        r.notepads[1] = note;
        r.text[0] = "Acme";
        r.text[13] = "2000";
        r.text[24] = "long user text";
        r.tag = 1;
        ASSERT_NE(cards->add(r), 0u);
        r.text[0] = "Bolt";
        r.tag = 0;
        r.notepads[1] = store::kNoteNone;
        uint32_t bolt = cards->add(r);
        ASSERT_NE(bolt, 0u);
        auto contacts = store::ContactStore::create(env, base, password);
        auto keywords = store::KeywordStore::create(env, base, password);
        ASSERT_TRUE(contacts && keywords);
        store::StoreContactRecord c;
        c.owner = bolt;
        c.text[1] = "Ann Bolt";
        c.text[8] = "BOLT";
        ASSERT_NE(contacts->add(c), 0u);
        ASSERT_NE(keywords->add({bolt, "SUPPLIER"}), 0u);

        uint8_t hdr[store::SetFileHeader::kSize] = {};
        std::memcpy(hdr, store::kSetSignature, 14);
        hdr[14] = 0x1A;
        if (!password.empty()) {
            std::memcpy(hdr + 16, password.data(), password.size());
            store::StoreScramblePassword(hdr + 16, password.size(), env.builtin_key);
            codec::put_u16(hdr, 33, static_cast<uint16_t>(password.size()));
            store::StoreScrambleBlock(body.data(), body.size(), hdr + 16, static_cast<uint16_t>(password.size()),
                                      store::kScramble);
        }
        codec::put_u16(hdr, 35, store::kSetVersion);
        codec::put_text(hdr, 37, 41, "Converted Database");
        std::vector<uint8_t> file(hdr, hdr + sizeof hdr);
        file.insert(file.end(), body.begin(), body.end());
        enginetest::write_all(base + ".CVN", file);
    }
}

struct Db {
    HDB h = nullptr;
    explicit Db(HDB db) : h(db) {}
    ~Db() {
        if (h) CLOSE_DB(h);
    }
    void close() {
        if (h) CLOSE_DB(h);
        h = nullptr;
    }
};

}  // namespace

TEST(EngineSetFile, ConvertedDatabaseOpensAndReadsFieldForField) {
    for (std::string pw : {"", "abc"}) {
        SCOPED_TRACE(pw);
        ScratchDir dir;
        std::string base = dir.file("CONV");
        write_converted(base, pw, 0x0003);  // fields 25 and 26 indexed
        Db db(OPEN_DB((base + ".cvn").c_str()));
        ASSERT_TRUE(db.h);
        DbHeader* h = LOCK_DBHEADER(db.h);
        EXPECT_EQ(h->config.level, 0);
        EXPECT_STREQ(h->description, "Converted Database");
        EXPECT_STREQ(h->config.fields[0].name, "Firm");
        EXPECT_STREQ(h->config.fields[12].name, "Job");
        EXPECT_STREQ(h->config.fields[36].name, "User 11");
        EXPECT_STREQ(h->config.notepads[9].name, "Last pad");
        EXPECT_EQ(h->password_length, pw.size());
        EXPECT_STREQ(h->password, pw.empty() ? "" : "ABC");
        EXPECT_TRUE(h->config.fields[25].options & kFieldIndexed);
        EXPECT_TRUE(h->config.fields[26].options & kFieldIndexed);
        EXPECT_FALSE(h->config.fields[27].options & kFieldIndexed);
        EXPECT_EQ(h->config.special[kCompany], 0);

        auto im = std::make_unique<Images>();
        ASSERT_EQ(COUNT_RECORDS(db.h), 2u);
        uint32_t a = FIRST_RECORD(db.h, &im->rec);
        ASSERT_NE(a, 0u);
        EXPECT_EQ(slot(im->rec, 0), "Acme");
        EXPECT_EQ(slot(im->rec, 13), "2000");
        EXPECT_EQ(slot(im->rec, 24), "long user text");
        EXPECT_EQ(im->rec.tag, 1);
        EXPECT_EQ(im->rec.notepad[0], -1);
        ASSERT_GT(im->rec.notepad[1], 0);
        uint8_t blk[kNoteBlock];
        ASSERT_EQ(READ_NOTEBLOCK(db.h, blk, static_cast<uint32_t>(im->rec.notepad[1])), kDbOk);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(blk + 14), codec::get_u16(blk, 8)), "converted note");
        EXPECT_EQ(SEARCH_NOTEPAD(db.h, static_cast<uint32_t>(im->rec.notepad[1]), "NOTE"), 1);
        EXPECT_EQ(im->rec.id, static_cast<int32_t>(a));
        uint32_t b = NEXT_RECORD(db.h, &im->rec, a, 1);
        EXPECT_EQ(slot(im->rec, 0), "Bolt");
        EXPECT_EQ(NEXT_RECORD(db.h, &im->rec, b, 1), 0u);
        EXPECT_EQ(NEXT_RECORD(db.h, &im->rec, b, 0), a);
        // Index order and the optional index of field 25 (card index 5).
        EXPECT_EQ(FIND_RECORD(db.h, &im->rec, "B", 0), b);
        EXPECT_EQ(FIND_RECORD(db.h, &im->rec, "2000", 5), a);
        EXPECT_EQ(FIND_NEXTRECORD(db.h, &im->rec, 5, 1), b);
        auto con = std::make_unique<ContactImage>();
        ASSERT_NE(FIRST_RECORDCONTACT(db.h, con.get(), b), 0u);
        EXPECT_STREQ(con->slot[1], "Ann Bolt");
        EXPECT_STREQ(con->slot[8], "BOLT");
        EXPECT_NE(FIND_RECORDKEYWORD(db.h, b, "SUPPLIER"), 0u);
        EXPECT_EQ(FIRST_RECORDCONTACT(db.h, con.get(), a), 0u);
    }
}

TEST(EngineSetFile, HeaderWrittenAsVersion2AndReadBack) {
    ScratchDir dir;
    std::string base = dir.file("CONV");
    write_converted(base, "abc", 0);
    {
        Db db(OPEN_DB(base.c_str()));
        ASSERT_TRUE(db.h);
        DbHeader* h = LOCK_DBHEADER(db.h);
        h->config.level = 2;
        h->config.history_mask = 0x8002;
        h->config.bookmark_record = -7;
        h->config.search[3][5] = {12, 30};
        std::strcpy(h->config.fields[75].help, "Help line");
        h->config.fields[27].options = kFieldIndexed;
        std::strcpy(h->restricted, "LOOK");
        h->restricted_length = 4;
        std::strcpy(h->description, "Renamed");
        ASSERT_EQ(WRITE_DBHEADER(db.h, 1), kDbOk);
    }
    auto bytes = enginetest::read_all(base + ".CVN");
    ASSERT_EQ(bytes.size(), 78u + 11756u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()), 14), "ZWSET Vers 2.0");
    EXPECT_EQ(bytes[14], 0x1A);
    EXPECT_EQ(codec::get_u16(bytes.data(), 33), 3);
    EXPECT_EQ(codec::get_u16(bytes.data(), 35), 0x0200);
    // The slot holds "ABC" scrambled with the built-in key.
    uint8_t slot3[3] = {'A', 'B', 'C'};
    store::StoreScramblePassword(slot3, 3, storekey::kDefault);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 16, slot3, 3));
    EXPECT_FALSE(enginetest::contains(bytes, "LOOK"));
    EXPECT_FALSE(enginetest::contains(bytes, "Help line"));  // body scrambled
    // Unscrambled, fields sit at their header offset less 20.
    std::vector<uint8_t> body(bytes.begin() + 78, bytes.end());
    store::StoreScrambleBlock(body.data(), body.size(), bytes.data() + 16, 3, store::kUnscramble);
    EXPECT_EQ(body[37 - 20], 2);
    EXPECT_EQ(codec::get_u16(body.data(), 11707 - 20), 0x8002);
    EXPECT_EQ(codec::get_i32(body.data(), 11715 - 20), -7);
    EXPECT_EQ(codec::get_i16(body.data(), 9103 - 20 + 3 * 24 + 5 * 4), 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body.data() + 41 - 20 + 75 * 111 + 21)), "Help line");

    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    DbHeader* h = LOCK_DBHEADER(db.h);
    EXPECT_EQ(h->config.level, 2);
    EXPECT_STREQ(h->description, "Renamed");
    EXPECT_STREQ(h->restricted, "LOOK");
    EXPECT_STREQ(h->password, "ABC");
    EXPECT_STREQ(h->config.fields[0].name, "Firm");
    EXPECT_EQ(h->config.search[3][5].length, 30);
    // The stores still open with the password, and field 27 is now indexed.
    auto im = std::make_unique<Images>();
    PUT_RECORDFIELD(&im->rec, 0, "Cog");
    PUT_RECORDFIELD(&im->rec, 15, "k15");
    uint32_t a = ADD_RECORD(db.h, &im->rec, -1);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(FIND_RECORD(db.h, &im->other, "k15", 7), a);
}

TEST(EngineSetFile, DamagedSetFilesAreRefused) {
    ScratchDir dir;
    std::string base = dir.file("CONV");
    write_converted(base, "", 0);
    auto good = enginetest::read_all(base + ".CVN");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated body", std::vector<uint8_t>(good.begin(), good.begin() + 500)});
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    auto bad_sig = good;
    bad_sig[0] = 'Q';
    cases.push_back({"signature", bad_sig});
    auto bad_len = good;
    codec::put_u16(bad_len.data(), 33, 40);
    cases.push_back({"password length", bad_len});
    cases.push_back({"empty", {}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        enginetest::write_all(base + ".CVN", c.bytes);
        EXPECT_EQ(OPEN_DB(base.c_str()), nullptr);
    }
}

TEST(EngineDatabase, CreatedDatabaseReadsBackThroughTheStore) {
    ScratchDir dir;
    std::string base = dir.file("NEW");
    {
        Db db(CREATE_DB(base.c_str(), "Secret", "My contacts", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        EXPECT_EQ(DB_EXISTS(base.c_str()), 1);
        auto im = std::make_unique<Images>();
        PUT_RECORDFIELD(&im->rec, 0, "Delta");
        PUT_RECORDFIELD(&im->rec, 24, std::string(76, 'x').c_str());
        im->rec.tag = 3;
        uint32_t a = ADD_RECORD(db.h, &im->rec, -1);
        ASSERT_NE(a, 0u);
        auto con = std::make_unique<ContactImage>();
        CLEAR_CONTACTBUFFER(con.get());
        con->owner = static_cast<int32_t>(a);
        PUT_CONTACTFIELD(con.get(), 1, "Echo Person");
        ASSERT_NE(ADD_CONTACT(db.h, con.get()), 0u);
        KeywordImage kw{};
        kw.owner = static_cast<int32_t>(a);
        std::strcpy(kw.text, "FOXTROT");
        ASSERT_NE(ADD_KEYWORD(db.h, &kw), 0u);
    }
    store::StoreEnv env;
    int err = -1;
    auto cards = store::CardStore::open(env, base, "SECRET", &err);
    ASSERT_TRUE(cards) << err;
    store::StoreCardRecord r;
    ASSERT_NE(cards->first_in_list(r), 0u);
    EXPECT_EQ(r.text[0], "Delta");
    EXPECT_EQ(r.text[24], std::string(76, 'x'));
    EXPECT_EQ(r.tag, 3);
    EXPECT_FALSE(store::CardStore::open(env, base, "wrong"));
    uint32_t rec = cards->first_in_list(r);
    auto contacts = store::ContactStore::open(env, base, "SECRET");
    auto keywords = store::KeywordStore::open(env, base, "SECRET");
    ASSERT_TRUE(contacts && keywords);
    store::StoreContactRecord c;
    ASSERT_NE(contacts->first_of(c, rec), 0u);
    EXPECT_EQ(c.text[1], "Echo Person");
    EXPECT_EQ(c.number, 0);
    EXPECT_EQ(keywords->has_keyword(rec, "FOXTROT"), 1);
    // The password is nowhere in the clear.
    for (const char* x : {".CVN", ".RDT", ".RIX", ".NDT", ".MDT", ".XDT", ".HDT", ".IDT", ".EIX", ".CDT", ".CIX",
                          ".KDT", ".KIX"}) {
        auto bytes = enginetest::read_all(base + x);
        EXPECT_FALSE(enginetest::contains(bytes, "SECRET")) << x;
        EXPECT_FALSE(enginetest::contains(bytes, "Secret")) << x;
    }
    auto menu = enginetest::read_all(base + ".MDT");
    EXPECT_EQ(menu.size(), 259u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(menu.data()), 14), "Z6MNU Vers 1.0");
}

TEST(EngineDatabase, CreateRefusesBadArgumentsAndLeavesNothing) {
    ScratchDir dir;
    std::string base = dir.file("BAD");
    EXPECT_EQ(CREATE_DB(base.c_str(), std::string(17, 'p').c_str(), "", nullptr, 2, 0), nullptr);
    EXPECT_EQ(CREATE_DB(base.c_str(), "", std::string(41, 'd').c_str(), nullptr, 2, 0), nullptr);
    EXPECT_EQ(CREATE_DB(base.c_str(), "", "", nullptr, 3, 0), nullptr);
    EXPECT_EQ(CREATE_DB(dir.file("no/such/folder/X").c_str(), "", "", nullptr, 2, 0), nullptr);
    EXPECT_EQ(DB_EXISTS(base.c_str()), 0);
    EXPECT_EQ(SIZE_DB(base.c_str()), 0u);
}

TEST(EngineDatabase, NineOpenAtOnceEachSeparate) {
    ScratchDir dir;
    std::vector<HDB> open;
    for (int i = 0; i < kMaxOpen; ++i) {
        HDB db = CREATE_DB(dir.file("D" + std::to_string(i)).c_str(), "", "", nullptr, 2, 0);
        ASSERT_TRUE(db) << i;
        open.push_back(db);
        auto im = std::make_unique<Images>();
        for (int k = 0; k <= i; ++k) {
            PUT_RECORDFIELD(&im->rec, 0, ("r" + std::to_string(k)).c_str());
            ASSERT_NE(ADD_RECORD(db, &im->rec, -1), 0u);
        }
    }
    write_converted(dir.file("TENTH"), "", 0);
    EXPECT_EQ(OPEN_DB(dir.file("TENTH").c_str()), nullptr);
    for (int i = 0; i < kMaxOpen; ++i) EXPECT_EQ(COUNT_RECORDS(open[i]), static_cast<uint32_t>(i + 1));
    CLOSE_DB(open.back());
    open.pop_back();
    HDB tenth = OPEN_DB(dir.file("TENTH").c_str());
    EXPECT_TRUE(tenth);
    if (tenth) CLOSE_DB(tenth);
    for (HDB db : open) CLOSE_DB(db);
}

TEST(EngineDatabase, CopySizeAndDiscard) {
    ScratchDir dir;
    std::string a = dir.file("A"), b = dir.file("B");
    {
        Db db(CREATE_DB(a.c_str(), "pw", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        auto im = std::make_unique<Images>();
        PUT_RECORDFIELD(&im->rec, 0, "Echo");
        ASSERT_NE(ADD_RECORD(db.h, &im->rec, -1), 0u);
        EXPECT_GT(SIZE_DBFILE(db.h, 1), 53u);
    }
    uint32_t size = SIZE_DB(a.c_str());
    EXPECT_GT(size, 78u + 11756u);
    int calls = 0;
    auto stop = [](uint32_t, uint32_t, void* owner) { return ++*static_cast<int*>(owner) < 2 ? 1 : 0; };
    EXPECT_EQ(COPY_DB(b.c_str(), a.c_str(), stop, 0, &calls, 0), 0);
    EXPECT_EQ(DB_EXISTS(b.c_str()), 0);
    EXPECT_EQ(COPY_DB(b.c_str(), a.c_str(), nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(SIZE_DB(b.c_str()), size);
    HDB db = OPEN_DB(b.c_str());
    ASSERT_TRUE(db);
    auto im = std::make_unique<Images>();
    ASSERT_NE(FIRST_RECORD(db, &im->rec), 0u);
    EXPECT_EQ(slot(im->rec, 0), "Echo");
    EXPECT_EQ(DISCARD_DB(db), kDbOk);
    EXPECT_EQ(DB_EXISTS(b.c_str()), 0);
    EXPECT_EQ(SIZE_DB(b.c_str()), 0u);
}

TEST(EngineRecords, WriteDeleteAndExtrasSurviveReopen) {
    ScratchDir dir;
    std::string base = dir.file("R");
    auto im = std::make_unique<Images>();
    uint32_t a, b;
    {
        Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        PUT_RECORDFIELD(&im->rec, 0, "Foxtrot");
        PUT_RECORDFIELD(&im->rec, 25, "slot 25");
        PUT_RECORDFIELD(&im->rec, 40, "slot 40");
        int32_t day = 726467;
        std::memcpy(im->rec.slot[43], &day, 4);
        im->rec.created = {726000, 5};
        im->rec.modified = {726001, 6};
        im->rec.action_total = 90000;
        a = ADD_RECORD(db.h, &im->rec, -1);
        ASSERT_NE(a, 0u);
        CLEAR_RECORDBUFFER(&im->other);
        PUT_RECORDFIELD(&im->other, 0, "Golf");
        b = ADD_RECORD(db.h, &im->other, -1);
        ASSERT_NE(b, 0u);
        // Rewrite: new sort text, extras changed.
        PUT_RECORDFIELD(&im->rec, 0, "Alpha");
        im->rec.action_last = 45000;
        EXPECT_EQ(WRITE_RECORD(db.h, a, &im->rec), kDbOk);
        // A text longer than its stored field is refused, and nothing changes.
        PUT_RECORDFIELD(&im->other, 5, std::string(11, '9').c_str());
        EXPECT_EQ(WRITE_RECORD(db.h, b, &im->other), kDbTooLong);
    }
    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    ASSERT_EQ(READ_RECORD(db.h, &im->rec, a, -1), kDbOk);
    EXPECT_EQ(slot(im->rec, 0), "Alpha");
    EXPECT_EQ(slot(im->rec, 25), "slot 25");
    EXPECT_EQ(slot(im->rec, 40), "slot 40");
    int32_t day;
    std::memcpy(&day, im->rec.slot[43], 4);
    EXPECT_EQ(day, 726467);
    EXPECT_EQ(im->rec.created.user, 5);
    EXPECT_EQ(im->rec.modified.day, 726001);
    EXPECT_EQ(im->rec.action_last, 45000);
    EXPECT_EQ(im->rec.action_total, 90000);
    ASSERT_EQ(READ_RECORD(db.h, &im->other, b, -1), kDbOk);
    EXPECT_EQ(slot(im->other, 5), "");
    EXPECT_EQ(FIND_RECORD(db.h, &im->other, "", 0), a);  // Alpha before Golf
    EXPECT_EQ(FIND_NEXTRECORD(db.h, &im->other, 0, 1), b);
    EXPECT_EQ(RECORD_ADDRESS(db.h, RECORD_ID(db.h, b)), b);
    EXPECT_EQ(DEL_RECORD(db.h, a), kDbOk);
    EXPECT_EQ(COUNT_RECORDS(db.h), 1u);
    EXPECT_NE(READ_RECORD(db.h, &im->rec, a, -1), kDbOk);
    EXPECT_EQ(RECORD_ADDRESS(db.h, static_cast<int32_t>(a)), 0u);
    EXPECT_EQ(FIND_RECORD(db.h, &im->other, "", 0), b);
}

namespace {

std::vector<uint8_t> event(uint32_t record, uint16_t kind, const std::string& text) {
    std::vector<uint8_t> e(kHistoryHead + text.size() + 1, 0);
    codec::put_u32(e.data(), HistoryHead::kRecord, record);
    codec::put_u32(e.data(), HistoryHead::kDate, 726467);
    codec::put_text(e.data(), HistoryHead::kUser, 9, "jo");
    codec::put_u16(e.data(), HistoryHead::kKind, kind);
    codec::put_u32(e.data(), HistoryHead::kProgram, 1);
    codec::put_u16(e.data(), HistoryHead::kLength, static_cast<uint16_t>(text.size() + 1));
    std::memcpy(e.data() + kHistoryHead, text.c_str(), text.size() + 1);
    return e;
}

std::string event_text(const uint8_t* e) { return reinterpret_cast<const char*>(e + kHistoryHead); }

}  // namespace

TEST(EngineHistory, EventsNotesAndItemsSurviveReopenAndGoWithTheirRecord) {
    ScratchDir dir;
    std::string base = dir.file("H");
    auto im = std::make_unique<Images>();
    uint32_t a, b, n1, n2;
    std::vector<uint8_t> item(3000);
    for (size_t i = 0; i < item.size(); ++i) item[i] = static_cast<uint8_t>(i * 7);
    {
        Db db(CREATE_DB(base.c_str(), "pw", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        PUT_RECORDFIELD(&im->rec, 0, "Hotel");
        a = ADD_RECORD(db.h, &im->rec, -1);
        PUT_RECORDFIELD(&im->other, 0, "India");
        b = ADD_RECORD(db.h, &im->other, -1);
        ASSERT_TRUE(a && b);
        for (auto& [r, t] : std::vector<std::pair<uint32_t, std::string>>{{a, "one"}, {b, "other"}, {a, "two"}}) {
            auto e = event(r, 1, t);
            ASSERT_NE(ADD_HISTORY(db.h, e.data()), 0u);
        }
        // A note chain of two blocks hung on notepad 3 of record a.
        n1 = ADD_NOTEBLOCK(db.h);
        n2 = ADD_NOTEBLOCK(db.h);
        ASSERT_TRUE(n1 && n2);
        uint8_t blk[kNoteBlock] = {};
        codec::put_u32(blk, 0, a);
        codec::put_u32(blk, 4, n2);
        codec::put_u16(blk, 8, 5);
        std::memcpy(blk + 14, "hello", 5);
        ASSERT_EQ(WRITE_NOTEBLOCK(db.h, blk, n1), kDbOk);
        codec::put_u32(blk, 4, 0xFFFFFFFFu);
        std::memcpy(blk + 14, "world", 5);
        ASSERT_EQ(WRITE_NOTEBLOCK(db.h, blk, n2), kDbOk);
        im->rec.notepad[2] = static_cast<int32_t>(n1);
        ASSERT_EQ(WRITE_RECORD(db.h, a, &im->rec), kDbOk);
        uint32_t pos = WRITE_DBITEM(db.h, 0, 37, 10, item.data());
        ASSERT_NE(pos, 0u);
        EXPECT_EQ(WRITE_DBITEM(db.h, pos, 37, item.size(), item.data()), pos);
        EXPECT_EQ(WRITE_DBITEM(db.h, 12345, 37, 1, item.data()), 0u);  // not its position
    }
    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    std::vector<uint8_t> buf(kHistoryHead + kHistoryMaxData);
    std::vector<std::string> seen;
    for (uint32_t e = FIRST_HISTORY(db.h, buf.data(), a, buf.size()); e;
         e = NEXT_HISTORY(db.h, buf.data(), a, buf.size(), 1))
        seen.push_back(event_text(buf.data()));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(COUNT_HISTORY(db.h, b), 1u);
    // A buffer too small for the event gives nothing.
    EXPECT_EQ(FIRST_HISTORY(db.h, buf.data(), b, kHistoryHead + 3), 0u);
    uint32_t eb = FIRST_HISTORY(db.h, buf.data(), b, buf.size());
    std::vector<uint8_t> part(kHistoryHead + 2, 0xEE);
    ASSERT_EQ(READ_HISTORYPART(db.h, part.data(), eb, 2, -1), kDbOk);
    EXPECT_EQ(part[kHistoryHead], 'o');
    EXPECT_EQ(part[kHistoryHead + 1], 't');
    EXPECT_EQ(SEARCH_NOTEPAD(db.h, n1, "WORLD"), 1);
    EXPECT_EQ(SEARCH_NOTEPAD(db.h, n1, "planet"), 0);
    std::vector<uint8_t> got(4000);
    size_t len = 0;
    EXPECT_NE(READ_DBITEM(db.h, 37, got.size(), &len, got.data()), 0u);
    ASSERT_EQ(len, item.size());
    EXPECT_TRUE(std::equal(item.begin(), item.end(), got.begin()));
    EXPECT_NE(READ_DBITEM(db.h, 37, 100, &len, got.data()), 0u);
    EXPECT_EQ(len, 0u);  // does not fit
    EXPECT_EQ(READ_DBITEM(db.h, 38, got.size(), &len, got.data()), 0u);

    // Deleting record a takes its history and its notes with it.
    EXPECT_EQ(DEL_RECORD(db.h, a), kDbOk);
    EXPECT_EQ(COUNT_HISTORY(db.h, a), 0u);
    EXPECT_EQ(COUNT_HISTORY(db.h, b), 1u);
    uint32_t r1 = ADD_NOTEBLOCK(db.h), r2 = ADD_NOTEBLOCK(db.h);
    std::vector<uint32_t> reused{r1, r2}, freed{n1, n2};
    std::sort(reused.begin(), reused.end());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(reused, freed);
    EXPECT_EQ(DEL_HISTORY(db.h, eb), kDbOk);
    EXPECT_EQ(COUNT_HISTORY(db.h, b), 0u);
}

TEST(EngineHistory, DamagedEventGivesAnErrorOnRead) {
    ScratchDir dir;
    std::string base = dir.file("HD");
    uint32_t e;
    {
        Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        auto im = std::make_unique<Images>();
        PUT_RECORDFIELD(&im->rec, 0, "Juliet");
        uint32_t a = ADD_RECORD(db.h, &im->rec, -1);
        auto ev = event(a, 90, "by hand");
        e = ADD_HISTORY(db.h, ev.data());
        ASSERT_NE(e, 0u);
        auto bad = event(a, 90, "x");
        codec::put_u16(bad.data(), HistoryHead::kLength, 5000);
        EXPECT_EQ(ADD_HISTORY(db.h, bad.data()), 0u);
        auto orphan = event(a + 100000, 90, "nobody");
        EXPECT_EQ(ADD_HISTORY(db.h, orphan.data()), 0u);
    }
    // Break the event's length field inside the file.
    auto hdt = enginetest::read_all(base + ".HDT");
    codec::put_u16(hdt.data(), e + 14 + HistoryHead::kLength, 999);
    enginetest::write_all(base + ".HDT", hdt);
    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    std::vector<uint8_t> buf(kHistoryHead + kHistoryMaxData);
    EXPECT_NE(READ_HISTORYPART(db.h, buf.data(), e, 1024, -1), kDbOk);
    EXPECT_EQ(DB_LASTERROR(db.h), kDbDamaged);
}

TEST(EngineLocks, LockBetweenHandlesNamesTheHolderAndEndsWithUnlockOrClose) {
    ScratchDir dir;
    std::string base = dir.file("L");
    auto im = std::make_unique<Images>();
    HDB one = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(one);
    PUT_RECORDFIELD(&im->rec, 0, "Kilo");
    uint32_t a = ADD_RECORD(one, &im->rec, -1);
    ASSERT_NE(a, 0u);
    HDB two = OPEN_DB(base.c_str());
    ASSERT_TRUE(two);

    ASSERT_EQ(LOCK_RECORD(one, &im->rec, a, 41), 1);
    EXPECT_EQ(LOCK_RECORD(one, &im->rec, a, 41), 1);  // again for the same user
    EXPECT_EQ(LOCK_RECORD(one, &im->other, a, 43), 0);  // not for another one
    EXPECT_EQ(im->other.holder, 41);
    EXPECT_EQ(LOCK_RECORD(two, &im->other, a, 42), 0);
    EXPECT_EQ(DB_LASTERROR(two), kDbHeldByOther);
    EXPECT_EQ(im->other.holder, 41);
    EXPECT_EQ(slot(im->other, 0), "Kilo");
    // The holder's writes go through and keep the lock; the other's do not.
    PUT_RECORDFIELD(&im->rec, 1, "changed");
    EXPECT_EQ(WRITE_RECORD(one, a, &im->rec), kDbOk);
    EXPECT_EQ(WRITE_RECORD(two, a, &im->other), kDbHeldByOther);
    EXPECT_EQ(DEL_RECORD(two, a), kDbHeldByOther);
    EXPECT_EQ(LOCK_RECORD(two, &im->other, a, 42), 0);
    EXPECT_EQ(im->other.holder, 41);
    EXPECT_EQ(slot(im->other, 1), "changed");

    EXPECT_EQ(UNLOCK_RECORD(one, &im->rec, a), kDbOk);
    ASSERT_EQ(LOCK_RECORD(two, &im->other, a, 42), 1);
    EXPECT_EQ(im->other.holder, 42);
    EXPECT_EQ(LOCK_RECORD(one, &im->rec, a, 41), 0);
    EXPECT_EQ(im->rec.holder, 42);
    CLOSE_DB(two);
    ASSERT_EQ(LOCK_RECORD(one, &im->rec, a, 41), 1);
    EXPECT_EQ(im->rec.holder, 41);
    // A lock on a record that does not exist is refused and left behind nowhere.
    EXPECT_EQ(LOCK_RECORD(one, &im->other, a + 100000, 41), 0);
    CLOSE_DB(one);
}

namespace {

std::string run_peer(const std::string& args) {
#ifdef _WIN32
    std::string cmd = "cvndb_peer.EXE " + args;
    FILE* p = _popen(cmd.c_str(), "r");
#else
    std::string cmd = std::string(CVNDB_PEER) + " " + args;
    FILE* p = popen(cmd.c_str(), "r");
#endif
    if (!p) return "nopeer";
    char line[64] = {};
    std::string out = std::fgets(line, sizeof line, p) ? line : "";
#ifdef _WIN32
    _pclose(p);
#else
    pclose(p);
#endif
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

TEST(EngineLocks, LockBetweenProcesses) {
    ScratchDir dir;
    std::string base = dir.file("P");
    auto im = std::make_unique<Images>();
    HDB db = CREATE_DB(base.c_str(), "pw", "", nullptr, 2, 0);
    ASSERT_TRUE(db);
    PUT_RECORDFIELD(&im->rec, 0, "Lima");
    uint32_t a = ADD_RECORD(db, &im->rec, -1);
    ASSERT_NE(a, 0u);
    std::string args = "\"" + base + "\" " + std::to_string(a) + " 77";
    ASSERT_EQ(LOCK_RECORD(db, &im->rec, a, 55), 1);
    EXPECT_EQ(run_peer(args), "held 55");
    UNLOCK_RECORD(db, &im->rec, a);
    EXPECT_EQ(run_peer(args), "locked");
    ASSERT_EQ(LOCK_RECORD(db, &im->rec, a, 55), 1);
    EXPECT_EQ(run_peer(args), "held 55");
    CLOSE_DB(db);
    EXPECT_EQ(run_peer(args), "locked");
}

TEST(EngineLocks, StaleClaimWithoutItsLockIsTakenOver) {
    ScratchDir dir;
    std::string base = dir.file("ST");
    auto im = std::make_unique<Images>();
    uint32_t a;
    {
        Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        PUT_RECORDFIELD(&im->rec, 0, "Mike");
        a = ADD_RECORD(db.h, &im->rec, -1);
        ASSERT_NE(a, 0u);
    }
    {
        // A holder that ended without unlocking left its claim behind.
        store::StoreEnv env;
        auto cards = store::CardStore::open(env, base, "");
        ASSERT_TRUE(cards);
        store::StoreCardRecord r;
        ASSERT_TRUE(cards->claim_at(r, a, 66));
    }
    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    ASSERT_EQ(READ_RECORD(db.h, &im->rec, a, -1), kDbOk);
    EXPECT_EQ(im->rec.holder, 66);
    ASSERT_EQ(LOCK_RECORD(db.h, &im->rec, a, 7), 1);
    EXPECT_EQ(im->rec.holder, 7);
}

TEST(EngineDatabase, DamagedEngineFilesRefuseTheOpen) {
    ScratchDir dir;
    std::string base = dir.file("DM");
    {
        Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
    }
    for (const char* x : {".EIX", ".XDT", ".HDT", ".IDT", ".CDT", ".KDT", ".NDT"}) {
        SCOPED_TRACE(x);
        auto good = enginetest::read_all(base + x);
        for (size_t cut : {size_t{0}, size_t{20}}) {
            enginetest::write_all(base + x, std::vector<uint8_t>(good.begin(), good.begin() + cut));
            HDB db = OPEN_DB(base.c_str());
            EXPECT_EQ(db, nullptr);
            if (db) CLOSE_DB(db);
        }
        enginetest::write_all(base + x, good);
    }
    Db db(OPEN_DB(base.c_str()));
    EXPECT_TRUE(db.h);
}

TEST(EngineRecords, DowngradeFitsLevelZero) {
    auto im = std::make_unique<Images>();
    PUT_RECORDFIELD(&im->rec, 0, std::string(50, 'c').c_str());
    PUT_RECORDFIELD(&im->rec, 5, "123456789012");
    PUT_RECORDFIELD(&im->rec, 24, std::string(76, 'u').c_str());
    PUT_RECORDFIELD(&im->rec, 30, "level two only");
    DOWNGRADE_RECORD(&im->rec);
    EXPECT_EQ(slot(im->rec, 0), std::string(38, 'c'));
    EXPECT_EQ(slot(im->rec, 5), "1234567890");
    EXPECT_EQ(slot(im->rec, 24), std::string(76, 'u'));
    EXPECT_EQ(slot(im->rec, 30), "");
    auto c = std::make_unique<ContactImage>();
    CLEAR_CONTACTBUFFER(c.get());
    PUT_CONTACTFIELD(c.get(), 0, "Professor");
    PUT_CONTACTFIELD(c.get(), 8, std::string(20, 's').c_str());
    int32_t day = 730000;
    std::memcpy(c->slot[10], &day, 4);
    DOWNGRADE_CONTACT(c.get());
    EXPECT_EQ(std::string(c->slot[0]), "Professor");
    EXPECT_EQ(std::string(c->slot[8]), std::string(12, 's'));
    std::memcpy(&day, c->slot[10], 4);
    EXPECT_EQ(day, 730000);
}

TEST(EngineDatabase, CreateOverAnOldDatabaseLeavesNothingOfIt) {
    ScratchDir dir;
    std::string base = dir.file("OV");
    auto im = std::make_unique<Images>();
    {
        Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        PUT_RECORDFIELD(&im->rec, 0, "Old");
        im->rec.created = {1, 1};
        uint32_t a = ADD_RECORD(db.h, &im->rec, -1);
        auto e = event(a, 90, "old event");
        ASSERT_NE(ADD_HISTORY(db.h, e.data()), 0u);
        ASSERT_NE(WRITE_DBITEM(db.h, 0, 37, 3, reinterpret_cast<const uint8_t*>("old")), 0u);
    }
    Db db(CREATE_DB(base.c_str(), "", "", (base + ".CVN").c_str(), 2, 0));
    ASSERT_TRUE(db.h);
    CLEAR_RECORDBUFFER(&im->rec);
    PUT_RECORDFIELD(&im->rec, 0, "New");
    uint32_t a = ADD_RECORD(db.h, &im->rec, -1);
    ASSERT_EQ(READ_RECORD(db.h, &im->rec, a, -1), kDbOk);
    EXPECT_EQ(im->rec.created.day, 0);
    EXPECT_EQ(COUNT_HISTORY(db.h, a), 0u);
    size_t len = 0;
    uint8_t buf[8];
    EXPECT_EQ(READ_DBITEM(db.h, 37, sizeof buf, &len, buf), 0u);
}

TEST(EngineSetFile, ChangedNormalPasswordIsRefusedTheRestWritten) {
    ScratchDir dir;
    std::string base = dir.file("PW");
    {
        Db db(CREATE_DB(base.c_str(), "old", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        DbHeader* h = LOCK_DBHEADER(db.h);
        std::strcpy(h->password, "NEW");
        std::strcpy(h->description, "kept");
        EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbPasswordKept);
        EXPECT_STREQ(h->password, "OLD");
    }
    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    EXPECT_STREQ(LOCK_DBHEADER(db.h)->description, "kept");
    EXPECT_STREQ(LOCK_DBHEADER(db.h)->password, "OLD");
    EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbOk);
}

TEST(EngineDatabase, ReadOnlyFilesOpenReadOnly) {
    ScratchDir dir;
    std::string base = dir.file("RO");
    auto im = std::make_unique<Images>();
    uint32_t a;
    {
        Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        PUT_RECORDFIELD(&im->rec, 0, "Quiet");
        a = ADD_RECORD(db.h, &im->rec, -1);
    }
    namespace fs = std::filesystem;
    for (auto& e : fs::directory_iterator(fs::path(base).parent_path()))
        fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    FILE* probe = std::fopen((base + ".RDT").c_str(), "r+b");
    if (probe) {
        std::fclose(probe);
        for (auto& e : fs::directory_iterator(fs::path(base).parent_path()))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
        GTEST_SKIP() << "read-only files can be written here";
    }
    {
        Db db(OPEN_DB(base.c_str()));
        ASSERT_TRUE(db.h);
        EXPECT_NE(LOCK_DBHEADER(db.h)->config.read_only, 0);
        ASSERT_EQ(READ_RECORD(db.h, &im->rec, a, -1), kDbOk);
        EXPECT_EQ(slot(im->rec, 0), "Quiet");
        EXPECT_EQ(WRITE_RECORD(db.h, a, &im->rec), kDbReadOnly);
        EXPECT_EQ(ADD_RECORD(db.h, &im->rec, -1), 0u);
        EXPECT_EQ(LOCK_RECORD(db.h, &im->rec, a, 1), 0);
        EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbReadOnly);
    }
    for (auto& e : fs::directory_iterator(fs::path(base).parent_path()))
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
}

TEST(EngineSetFile, BuiltInKeyFromTheSettings) {
    ScratchDir dir;
    std::string base = dir.file("KEY");
    ASSERT_EQ(SET_DBSETTINGS("", "OTHERK"), kDbOk);
    HDB db = CREATE_DB(base.c_str(), "pw", "", nullptr, 2, 0);
    ASSERT_TRUE(db);
    CLOSE_DB(db);
    auto bytes = enginetest::read_all(base + ".CVN");
    uint8_t slot2[2] = {'P', 'W'};
    store::StoreScramblePassword(slot2, 2, "OTHERK");
    EXPECT_EQ(0, std::memcmp(bytes.data() + 16, slot2, 2));
    EXPECT_EQ(SET_DBSETTINGS("", std::string(16, 'k').c_str()), kDbBadArgument);
    db = OPEN_DB(base.c_str());
    EXPECT_TRUE(db);
    if (db) {
        EXPECT_STREQ(LOCK_DBHEADER(db)->password, "PW");
        CLOSE_DB(db);
    }
    SET_DBSETTINGS("", nullptr);
}
