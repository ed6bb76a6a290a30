// The drop rules and value transfer of a field drag, and the record copy
// between two databases with its selection test, on small databases
// written through the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/logic/fielddrop.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/recordcopy.h"
#include "contact/card/tests/testdb.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/selcriteria.h"

namespace contact {
namespace {

using cardtest::ScratchFolder;
using cardtest::TestCard;

// --- drop rules --------------------------------------------------------------------------

TEST(FieldDrop, RulesInTheirOrder) {
    // The starting point is a drop that is allowed. Each case changes a fact or two on it, so its
    // verdict can be put down to that change.
    FieldDropFacts go;
    go.targetCard = go.modifyRight = go.targetHasRecord = go.targetViewMode = go.targetField = true;
    struct Case {
        const char* name;
        void (*change)(FieldDropFacts&);
        // The cases also pin the order of the rules. A drop on its own field is normally kSilent,
        // but without the modify right it is kRefuse, so the right is tested first. The same field
        // on another card is an ordinary drop.
        FieldDropVerdict want;
    } cases[] = {
        {"all well", [](FieldDropFacts&) {}, FieldDropVerdict::kGo},
        {"bare client", [](FieldDropFacts& f) { f.targetCard = false; }, FieldDropVerdict::kRefuse},
        {"no modify right", [](FieldDropFacts& f) { f.modifyRight = false; }, FieldDropVerdict::kRefuse},
        {"no right, same field", [](FieldDropFacts& f) { f.modifyRight = false; f.sameCard = f.sameField = true; },
         FieldDropVerdict::kRefuse},
        {"read-only", [](FieldDropFacts& f) { f.targetReadOnly = true; }, FieldDropVerdict::kRefuse},
        {"no record", [](FieldDropFacts& f) { f.targetHasRecord = false; }, FieldDropVerdict::kRefuse},
        {"in an edit", [](FieldDropFacts& f) { f.targetViewMode = false; }, FieldDropVerdict::kRefuse},
        {"no field there", [](FieldDropFacts& f) { f.targetField = false; }, FieldDropVerdict::kRefuse},
        {"where it came from", [](FieldDropFacts& f) { f.sameCard = f.sameField = true; }, FieldDropVerdict::kSilent},
        {"same field, other card", [](FieldDropFacts& f) { f.sameField = true; }, FieldDropVerdict::kGo},
        {"date on text", [](FieldDropFacts& f) { f.sourceDate = true; }, FieldDropVerdict::kRefuse},
        {"text on date", [](FieldDropFacts& f) { f.targetDate = true; }, FieldDropVerdict::kRefuse},
        {"date on date", [](FieldDropFacts& f) { f.sourceDate = f.targetDate = true; }, FieldDropVerdict::kGo},
        {"hidden target", [](FieldDropFacts& f) { f.targetHidden = true; }, FieldDropVerdict::kRefuse},
        {"protected target", [](FieldDropFacts& f) { f.targetProtected = true; }, FieldDropVerdict::kRefuse},
        {"move out of a read-only card", [](FieldDropFacts& f) { f.moveFromReadOnly = true; }, FieldDropVerdict::kRefuse},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so no change carries over to the next.
        FieldDropFacts f = go;
        c.change(f);
        EXPECT_EQ(FieldDropCheck(f), c.want) << c.name;
    }
    // The 0x0008 bit alone decides: 0x0009 copies, 0x0001 does not.
    EXPECT_TRUE(FieldDropCopies(0x0008 | 0x0001));
    EXPECT_FALSE(FieldDropCopies(0x0001));
}

// One card's record and contact buffers, without a database. The constructor clears both, so a
// field that no one stored reads as empty or 0.
struct Images {
    cvndb::RecordImage record;
    cvndb::ContactImage contact;
    Images() {
        CLEAR_RECORDBUFFER(&record);
        CLEAR_CONTACTBUFFER(&contact);
    }
    // Hands out pointers into this object, so the result must not outlive it.
    FieldDropImages At(int level) { return {&record, &contact, level}; }
    std::string Text(int field) {
        FieldValues v;
        FieldMapPointers(&record, &contact, &v);
        // The value is copied into a string before the unmapping, so nothing returned depends on
        // the mapped pointers.
        std::string t = v.Text(field);
        FieldUnmapPointers(&record, &contact, &v);
        return t;
    }
    int32_t Day(int field) {
        FieldValues v;
        FieldMapPointers(&record, &contact, &v);
        int32_t d = v.Day(field);
        FieldUnmapPointers(&record, &contact, &v);
        return d;
    }
};

// Checks both ends of a transfer. A move empties its source only when it succeeded; a refused one
// leaves the source as it was.
TEST(FieldDrop, TransfersOnOneAndBetweenTwoCards) {
    const std::string thirty = "Thirty characters of a street.";
    ASSERT_EQ(thirty.size(), 30u);
    struct Case {
        const char* name;
        int s, t, targetLevel;
        bool move, twoCards, ok;
        // wantSource is the text of field 3 afterwards. The cuts by number: 18 characters leave
        // "Thirty characters " with its trailing space, and 22 leave "Thirty characters of a".
        std::string wantTarget, wantSource;
    } cases[] = {
        {"copy on one card", 3, 4, 2, false, false, true, thirty, thirty},
        {"move on one card", 3, 4, 2, true, false, true, thirty, ""},
        // The contact file keeps a phone at 18 at every level.
        {"record field into the contact", 3, 8, 2, true, false, true, thirty.substr(0, 18), ""},
        {"cut at level 0 (22 characters)", 3, 14, 0, false, true, true, thirty.substr(0, 22), thirty},
        {"move to a level-2 card", 3, 59, 2, true, true, true, thirty, ""},
        {"field of levels 1-2 on a level-0 card", 3, 59, 0, true, true, false, "", thirty},
        {"text onto a date", 3, 17, 2, true, false, false, "", thirty},
    };
    for (const Case& c : cases) {
        Images a, b;
        ASSERT_TRUE(FieldStoreValue(&a.record, &a.contact, 3, thirty.c_str()));
        // On one card, source and target are the same pair of buffers, which is the harder case
        // for a move: clearing the source must not touch the target.
        Images& to = c.twoCards ? b : a;
        // The source is always of level 2; just the target's level varies.
        EXPECT_EQ(FieldDropTransfer(a.At(2), c.s, to.At(c.targetLevel), c.t, c.move), c.ok) << c.name;
        // Field 59 does not exist at level 0, so after that refusal there is no target field to
        // read.
        if (c.ok || FieldInRange(c.t, c.targetLevel)) {
            EXPECT_EQ(to.Text(c.t), c.wantTarget) << c.name;
        }
        EXPECT_EQ(a.Text(3), c.wantSource) << c.name;
    }
    // Day numbers go whole; the moved source is 0.
    Images a, b;
    // Starts from new images, since the pairs in the loop end with each case.
    ASSERT_TRUE(FieldStoreDay(&a.record, &a.contact, 17, 739000));
    EXPECT_TRUE(FieldDropTransfer(a.At(2), 17, b.At(2), 72, true));
    EXPECT_EQ(b.Day(72), 739000);
    EXPECT_EQ(a.Day(17), 0);
    // The reverse of the "text onto a date" case: a date must not land on a text field, and field
    // 3 stays empty.
    EXPECT_FALSE(FieldDropTransfer(b.At(2), 72, a.At(2), 3, false));
    EXPECT_EQ(a.Text(3), "");
}

// --- record copy -------------------------------------------------------------------------

constexpr int kHiddenField = 26;  // hidden in the test databases (record slot 14)

// Owns an open database for the length of a scope. Don't copy one: both objects would close the
// same handle.
struct Db {
    HDB h = nullptr;
    explicit Db(const std::string& base) : h(OPEN_DB((base + ".CVN").c_str())) {}
    ~Db() {
        if (h) CLOSE_DB(h);
    }
    // A failed read is reported but still returns the cleared image, so callers can go on without
    // a null check.
    std::unique_ptr<cvndb::RecordImage> Record(uint32_t a) {
        auto r = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(r.get());
        EXPECT_EQ(READ_RECORD(h, r.get(), a, -1), cvndb::kDbOk);
        return r;
    }
    std::vector<std::string> Contacts(uint32_t record) {
        std::vector<std::string> out;
        auto c = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(c.get());
        for (uint32_t a = FIRST_RECORDCONTACT(h, c.get(), record); a && out.size() < 20;
             a = NEXT_RECORDCONTACT(h, c.get(), record, 1))
            out.push_back(std::string(c->slot[1]) + (c->secondary ? "" : "*") + "/" + c->slot[2]);
        return out;
    }
    // The texts come in the order of the keyword index, not of writing: "PRINT", "LONDON" is read
    // back as "LONDON", "PRINT".
    std::vector<std::string> Keywords(uint32_t record) {
        std::vector<std::string> out;
        cvndb::KeywordImage k = {};
        for (uint32_t a = FIRST_RECORDKEYWORD(h, &k, record); a && out.size() < 20;
             a = NEXT_RECORDKEYWORD(h, &k, record, 1))
            out.push_back(k.text);
        return out;
    }
    // The texts of a chain, block by block (at most 20).
    std::vector<std::string> Chain(int32_t head, uint32_t owner) {
        std::vector<std::string> out;
        uint8_t b[notes::NoteBlock::kSize];
        // Every block must name the one before it in Prev, and the head must name -1. Checking
        // this on the way proves the links in both directions.
        int32_t prev = -1;
        // Ends at -1, after 20 blocks or at a block that cannot be read. An unreadable block gives
        // a shorter list and no failure of its own, so callers compare the whole list.
        for (int32_t at = head; at != -1 && out.size() < 20;) {
            if (READ_NOTEBLOCK(h, b, static_cast<uint32_t>(at)) != cvndb::kDbOk) break;
            EXPECT_EQ(codec::get<notes::NoteBlock::Owner>(b), owner);
            EXPECT_EQ(static_cast<int32_t>(codec::get<notes::NoteBlock::Prev>(b)), prev);
            // The text starts 14 bytes into the block and has no terminator to rely on, so its
            // length comes from Used.
            out.emplace_back(reinterpret_cast<const char*>(b + 14), codec::get<notes::NoteBlock::Used>(b));
            prev = at;
            at = static_cast<int32_t>(codec::get<notes::NoteBlock::Next>(b));
        }
        return out;
    }
    // A new block of that owner holding text; linked after `after` (-1: none).
    int32_t AddBlock(uint32_t owner, const std::string& text, int32_t after) {
        // The engine hands out the address first; the block's content is then written to it as a
        // whole. The text must fit into kSize less the 14 bytes in front of it.
        uint32_t a = ADD_NOTEBLOCK(h);
        EXPECT_NE(a, 0u);
        uint8_t b[notes::NoteBlock::kSize] = {};
        codec::put<notes::NoteBlock::Owner>(b, owner);
        // 0xFFFFFFFF is -1 when read as int32_t, the mark for "no next block".
        codec::put<notes::NoteBlock::Next>(b, 0xFFFFFFFFu);
        codec::put<notes::NoteBlock::Used>(b, static_cast<uint32_t>(text.size()));
        codec::put<notes::NoteBlock::Prev>(b, static_cast<uint32_t>(after));
        std::memcpy(b + 14, text.data(), text.size());
        EXPECT_EQ(WRITE_NOTEBLOCK(h, b, a), cvndb::kDbOk);
        // The predecessor is linked once the new block is on disk, so Next never names an
        // unwritten block.
        if (after != -1) Link(after, static_cast<int32_t>(a));
        return static_cast<int32_t>(a);
    }
    // Changes Next of one block and leaves the target's Prev alone. That makes it possible to
    // build the inconsistent chains of the notepad test.
    void Link(int32_t from, int32_t to) {
        uint8_t b[notes::NoteBlock::kSize];
        ASSERT_EQ(READ_NOTEBLOCK(h, b, static_cast<uint32_t>(from)), cvndb::kDbOk);
        codec::put<notes::NoteBlock::Next>(b, static_cast<uint32_t>(to));
        ASSERT_EQ(WRITE_NOTEBLOCK(h, b, static_cast<uint32_t>(from)), cvndb::kDbOk);
    }
    void SetHead(uint32_t record, int notepad, int32_t head) {
        // Reads the record first and writes it back with one head changed, so its other fields
        // survive.
        auto r = Record(record);
        r->notepad[notepad] = head;
        ASSERT_EQ(WRITE_RECORD(h, record, r.get()), cvndb::kDbOk);
    }
};

// The two companies differ in what the tests need: the second has one contact, one keyword and no
// text for field 59. Ruth is the primary contact of the first and Owen a secondary one.
std::vector<TestCard> Source() {
    return {{"Alder Print Works", {{"Ruth Vale", "0171 220"}, {"Owen Hart", "0171 221"}}, {"PRINT", "LONDON"}, "0800 1"},
            {"Birch Timber", {{"Nora Lind", "0161 300"}}, {"WOOD"}, ""}};
}

// Makes the source database at level 2 for each test and keeps the addresses of its records in w_.
// The Db objects are locals of the tests, so their handles are closed before dir_ is destroyed.
class RecordCopy : public ::testing::Test {
protected:
    void SetUp() override {
        src_ = dir_.file("SRC");
        ASSERT_TRUE(cardtest::WriteTestDatabase(src_, Source(), &w_, 2));
    }
    std::string Target(int level) {
        // The level is part of the name, so one test can make targets of several levels side by
        // side.
        std::string base = dir_.file("DST" + std::to_string(level));
        EXPECT_TRUE(cardtest::WriteTestDatabase(base, {}, nullptr, level));
        return base;
    }
    ScratchFolder dir_;
    std::string src_;
    cardtest::Written w_;
};

TEST_F(RecordCopy, RecordContactsAndKeywordsArriveAndFitALevelZeroTarget) {
    // The same copy into a full and a reduced target. The first option is set just for level 0,
    // where field 59 has no place and must come out empty, while the remaining data arrives alike.
    for (int level : {2, 0}) {
        const std::string base = Target(level);
        Db s(src_), t(base);
        const RecordCopyResult got = RecordCopyToDatabase(s.h, w_.records[0], t.h, {level == 0, false});
        ASSERT_NE(got.record, 0u) << level;
        EXPECT_EQ(COUNT_RECORDS(t.h), 1u);
        auto r = t.Record(got.record);
        EXPECT_STREQ(r->slot[0], "Alder Print Works");
        EXPECT_STREQ(r->slot[28], level ? "0800 1" : "") << level;  // field 59 is of levels 1-2
        EXPECT_STREQ(r->slot[kFieldMap[kHiddenField].recordSlot], "ACC-Ald");  // not restricted
        EXPECT_EQ(t.Contacts(got.record), (std::vector<std::string>{"Ruth Vale*/0171 220", "Owen Hart/0171 221"}));
        auto primary = std::make_unique<cvndb::ContactImage>();
        // The contact address in the result must be that of the primary contact in the target, not
        // in the source.
        EXPECT_EQ(READ_PRIMARYCONTACT(t.h, primary.get(), got.record), got.contact);
        EXPECT_EQ(t.Keywords(got.record), (std::vector<std::string>{"LONDON", "PRINT"}));
        // The source record has no notes, so no notepad of the copy may point at a block.
        for (int n = 0; n < cvndb::kNotepads; ++n) EXPECT_EQ(r->notepad[n], -1);
        // The source is as it was.
        EXPECT_EQ(COUNT_RECORDS(s.h), 2u);
        // The source's records and contacts are counted again to show that a copy does not act as
        // a move.
        EXPECT_EQ(s.Contacts(w_.records[0]).size(), 2u);
    }
}

TEST_F(RecordCopy, ARestrictedSourceLeavesItsHiddenFieldsBehind) {
    const std::string base = Target(2);
    Db s(src_), t(base);
    // The second option marks the source as restricted, which drops the hidden field from the copy
    // while the company name still arrives.
    const RecordCopyResult got = RecordCopyToDatabase(s.h, w_.records[1], t.h, {false, true});
    ASSERT_NE(got.record, 0u);
    EXPECT_STREQ(t.Record(got.record)->slot[kFieldMap[kHiddenField].recordSlot], "");
    EXPECT_STREQ(t.Record(got.record)->slot[0], "Birch Timber");
    // The text is still in the source, so it was left out of the copy and not erased.
    EXPECT_STREQ(s.Record(w_.records[1])->slot[kFieldMap[kHiddenField].recordSlot], "ACC-Bir");
}

TEST_F(RecordCopy, NotepadChainsStopAtAForeignBlockAndNeverLoop) {
    const uint32_t alder = w_.records[0], birch = w_.records[1];
    {
        // The inner scope closes the database after the chains are written; the copy then opens it
        // anew.
        Db s(src_);
        // Notepad 0: three blocks of its own. Notepad 3: a first block whose
        // next is a block of the other record. Notepad 5: two blocks that
        // name each other.
        int32_t a = s.AddBlock(alder, "one ", -1);
        // The inner call runs first: it links "two " after a, and its address becomes the
        // predecessor of "three".
        s.AddBlock(alder, "three", s.AddBlock(alder, "two ", a));
        s.SetHead(alder, 0, a);
        int32_t mine = s.AddBlock(alder, "mine", -1);
        // The foreign block is made without a predecessor. Only Next of "mine" leads to it, so the
        // copy has to notice the change of owner to stop there.
        s.Link(mine, s.AddBlock(birch, "theirs", -1));
        s.SetHead(alder, 3, mine);
        int32_t x = s.AddBlock(alder, "ping ", -1);
        int32_t y = s.AddBlock(alder, "pong ", x);
        // x leads to y by the AddBlock above and y now leads back to x, so this chain has no -1 to
        // stop at.
        s.Link(y, x);
        s.SetHead(alder, 5, x);
    }
    const std::string base = Target(2);
    Db s(src_), t(base);
    // The bound follows from the file size: no honest chain can have more blocks than the file
    // holds. Here 3 + 2 + 2 = 7.
    const uint64_t limit = NoteChainLimit(SIZE_DBFILE(s.h, 7));
    EXPECT_EQ(limit, 7u);  // the seven blocks written
    const RecordCopyResult got = RecordCopyToDatabase(s.h, alder, t.h, {});
    ASSERT_NE(got.record, 0u);
    auto r = t.Record(got.record);
    // The blocks must now carry the new record's address as owner, which Chain checks for each of
    // them.
    EXPECT_EQ(t.Chain(r->notepad[0], got.record), (std::vector<std::string>{"one ", "two ", "three"}));
    EXPECT_EQ(t.Chain(r->notepad[3], got.record), (std::vector<std::string>{"mine"}));
    const std::vector<std::string> looped = t.Chain(r->notepad[5], got.record);
    ASSERT_FALSE(looped.empty());
    // Chain itself gives up at 20, so a copy that still loops would return 20 texts and fail
    // against the limit of 7.
    EXPECT_LE(looped.size(), limit);
    EXPECT_EQ(looped[0], "ping ");
    for (int n : {1, 2, 4, 6, 7, 8, 9}) EXPECT_EQ(r->notepad[n], -1) << n;
}

TEST(RecordCopyLimits, ChainBoundFromTheNotesFileSize) {
    struct Case {
        uint64_t bytes;
        // Expected is (bytes - 40) / 270 rounded down: 309 gives 269 / 270 = 0, 310 gives 1, and
        // 2199 still gives 7. A size below 40 has to give 0, as an unsigned subtraction would wrap
        // to a huge bound.
        uint32_t blocks;
    } cases[] = {{0, 0}, {40, 0}, {309, 0}, {310, 1}, {40 + 270 * 7, 7}, {40 + 270 * 7 + 269, 7}};
    for (const Case& c : cases) EXPECT_EQ(NoteChainLimit(c.bytes), c.blocks) << c.bytes;
}

TEST_F(RecordCopy, SelectionTestOfACandidate) {
    auto criteria = std::vector<uint8_t>(SelCriteriaLayout::kMemorySize);
    // A field of -1 stands for a case without a range. The O to P cases turn on Alder's contacts:
    // the primary, Ruth Vale, is outside and the secondary, Owen Hart, inside, so Alder matches
    // just when contactsMode is 1.
    struct Case {
        const char* name;
        bool restricted;
        int contactsMode;
        int field;
        const char* from;
        const char* to;
        bool tagged;
        bool alder, birch;
    } cases[] = {
        {"not restricted", false, 0, -1, "", "", false, true, true},
        {"company range", true, 0, 0, "B", "C", false, false, true},
        {"primary contact only", true, 0, 2, "O", "P", false, false, false},
        {"any contact with all contacts", true, 1, 2, "O", "P", false, true, false},
        {"a record field with all contacts", true, 1, 0, "B", "C", false, false, true},
        {"tagged records only", true, 0, -1, "", "", true, false, true},
    };
    Db s(src_);
    auto birch = s.Record(w_.records[1]);
    // Tagged on disk before the loop, because the matching is given a record address and not this
    // image.
    birch->tag = 1;
    ASSERT_EQ(WRITE_RECORD(s.h, w_.records[1], birch.get()), cvndb::kDbOk);
    SelContext ctx{s.h, ""};
    for (const Case& c : cases) {
        // The buffer is shared by all cases. Without the reset, the range of one case would still
        // be in force in the next.
        std::fill(criteria.begin(), criteria.end(), 0);
        SelResetCriteria(criteria.data());
        codec::put<SelCriteriaLayout::Restricted>(criteria.data(), c.restricted ? 1 : 0);
        codec::put<SelCriteriaLayout::ContactsMode>(criteria.data(), static_cast<uint16_t>(c.contactsMode));
        codec::put<SelCriteriaLayout::Tagged>(criteria.data(), c.tagged ? 1 : 0);
        if (c.field >= 0) {
            ASSERT_TRUE(SelSetFieldText(criteria.data(), c.field, SelBound::kFrom, c.from));
            ASSERT_TRUE(SelSetFieldText(criteria.data(), c.field, SelBound::kTo, c.to));
        }
        auto contact = std::make_unique<cvndb::ContactImage>();
        EXPECT_EQ(RecordCopyMatches(ctx, criteria.data(), contact.get(), w_.records[0]), c.alder) << c.name;
        if (c.alder) {
            // Even when Owen Hart made the record match, the caller gets the primary contact in
            // the buffer.
            EXPECT_STREQ(contact->slot[1], "Ruth Vale") << c.name;  // the primary contact
        }
        EXPECT_EQ(RecordCopyMatches(ctx, criteria.data(), contact.get(), w_.records[1]), c.birch) << c.name;
    }
}

}  // namespace
}  // namespace contact
