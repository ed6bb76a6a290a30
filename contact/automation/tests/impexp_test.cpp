// The record exchange blocks byte for byte, the values of an exported
// record, and imported records read from their pokes and inserted into a
// real database of the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/automation/logic/impexp.h"
#include "contact/automation/logic/importrecord.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/tests/testdb.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/mergepurgenotes.h"

using namespace contact;
using namespace contact::automation;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes written by hand.
struct Block {
    Bytes b;
    // The low byte goes first, and U32 sends its low half first through this, so 0x00012345
    // becomes 45 23 01 00.
    Block& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Block& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Block& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Block& Str(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Block& Sz(const std::string& s) { return Str(s).U8(0); }
    // A fixed field: the text, then zeros up to width.
    Block& Fixed(const std::string& s, size_t width) {
        // The text must not be longer than width, since width - s.size() is unsigned and would
        // wrap to a huge count. A text of exactly width characters gets no zero at all.
        Str(s);
        b.insert(b.end(), width - s.size(), 0);
        return *this;
    }
};

// The reply builders return arrays of fixed size; as vectors they can be compared with the
// hand-written bytes.
template <size_t N>
Bytes Of(const std::array<uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// The five fields take 9 + 81 + 81 + 17 + 145 = 333 bytes. The count of codes stands at 333 and
// the codes start at 335, so three codes make 341 bytes.
Block Definition(const std::vector<int16_t>& codes, const std::string& driver = "ZIE_CSV") {
    Block d;
    d.Fixed(driver, 9).Fixed("C:\\DATA\\IN.CSV", 81).Fixed("Comma", 81).Fixed("", 17).Fixed("", 145);
    d.U16(static_cast<uint16_t>(codes.size()));
    // Codes are signed; the cast keeps their bits, so -2 is sent as 0xFFFE.
    for (int16_t c : codes) d.U16(static_cast<uint16_t>(c));
    return d;
}

struct Db {
    // dir is a member and so outlives the destructor's body, which closes the database while its
    // folder still exists.
    cardtest::ScratchFolder dir;
    HDB db = nullptr;
    explicit Db(int level = 2) {
        db = CREATE_DB(dir.file("T").c_str(), "", "Imports", nullptr, level, 0);
        // The header is changed between lock and unlock. Hiding field 26 lets the export test see
        // it emptied on a restricted card, and field 2 is made the contact name, from which the
        // given and family names are composed.
        cvndb::DbHeader* h = LOCK_DBHEADER(db);
        h->config.fields[26].attributes |= kAttrHidden;
        h->config.special[cvndb::kContactName] = 2;
        UNLOCK_DBHEADER(db);
    }
    ~Db() {
        if (db) CLOSE_DB(db);
    }
};

struct Images {
    std::unique_ptr<cvndb::RecordImage> r = std::make_unique<cvndb::RecordImage>();
    std::unique_ptr<cvndb::ContactImage> c = std::make_unique<cvndb::ContactImage>();
};

std::vector<std::string> KeywordsOf(HDB db, uint32_t record) {
    std::vector<std::string> out;
    cvndb::KeywordImage k{};
    for (uint32_t a = FIRST_RECORDKEYWORD(db, &k, record); a; a = NEXT_RECORDKEYWORD(db, &k, record, 1))
        out.push_back(k.text);
    return out;
}

// The used lengths of a chain's blocks.
std::vector<size_t> ChainLengths(HDB db, uint32_t record, int32_t head) {
    std::vector<size_t> out;
    uint8_t b[notes::NoteBlock::kSize];
    // The first block of a chain has -1 as its Prev.
    int32_t prev = -1;
    // -1 ends the chain; the limit of 100 blocks keeps a chain that loops from running on for
    // ever.
    for (int32_t at = head; at != -1 && out.size() < 100;) {
        if (READ_NOTEBLOCK(db, b, static_cast<uint32_t>(at)) != cvndb::kDbOk) break;
        // Each block must name the record as its owner and point back to the block before it, so
        // the links are tested in both directions while the lengths are collected.
        EXPECT_EQ(codec::get<notes::NoteBlock::Owner>(b), record);
        EXPECT_EQ(static_cast<int32_t>(codec::get<notes::NoteBlock::Prev>(b)), prev);
        out.push_back(codec::get<notes::NoteBlock::Used>(b));
        prev = at;
        at = static_cast<int32_t>(codec::get<notes::NoteBlock::Next>(b));
    }
    return out;
}

// The hooks give ImportInsertRecord a fixed date, so the day stored in the record can be compared,
// and they keep a copy of each event before passing it on to be stored as usual.
struct RecordingHooks : ImportHooks {
    std::vector<Bytes> events;
    cvndb::Stamp StampNow() override { return {726467, 3}; }
    bool StoreEvent(HDB db, const uint8_t* event) override {
        // The event's own length field tells how many bytes follow its head, so the copy needs no
        // separate size.
        events.emplace_back(event, event + cvndb::kHistoryHead + codec::get_u16(event, cvndb::HistoryHead::kLength));
        return ImportHooks::StoreEvent(db, event);
    }
};

}  // namespace

// 0 means the name is not known to that exchange. The sets differ: "upload" is 7 for a selection
// and 0 for an export. Whole names are compared, so "records" does not count as "record".
TEST(ExchangeItems, CodesByNameWithoutRegardToCase) {
    struct Case {
        int (*code)(std::string_view);
        const char* item;
        int want;
    } cases[] = {
        {RecSelItemCode, "create", 1},   {RecSelItemCode, "SELECT", 2},  {RecSelItemCode, "Previous", 5},
        {RecSelItemCode, "upload", 7},   {RecSelItemCode, "Database", 9}, {RecSelItemCode, "return", 0},
        {RecSelItemCode, "", 0},         {ExportItemCode, "first", 3},    {ExportItemCode, "Destroy", 6},
        {ExportItemCode, "upload", 0},   {ImportItemCode, "Record", 2},   {ImportItemCode, "destroy", 3},
        {ImportItemCode, "next", 0},     {ImportItemCode, "records", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.code(c.item), c.want) << c.item;
}

TEST(ExchangeBlocks, CardAndClipRequestsAreReadThroughTheirSize) {
    uint16_t card = 0;
    EXPECT_FALSE(ReadCardRequest(Block().U8(7).b.data(), 1, &card));
    EXPECT_TRUE(ReadCardRequest(Block().U16(0x0207).b.data(), 2, &card));
    EXPECT_EQ(card, 0x0207);

    // The file name fills its 145 bytes with no NUL; the keyword asks.
    Block req;
    // 2 + 145 + 17 + 147 = 311 bytes, all required: 310 are refused below.
    req.U16(0x0011).Str(std::string(145, 'F')).Fixed("\xFF", 17).Fixed("DUPS.MPD", 147);
    ASSERT_EQ(req.b.size(), 311u);
    ClipRequest r;
    EXPECT_FALSE(ReadClipRequest(req.b.data(), 310, &r));
    ASSERT_TRUE(ReadClipRequest(req.b.data(), req.b.size(), &r));
    EXPECT_EQ(r.card, 0x0011);
    EXPECT_EQ(r.file, std::string(145, 'F'));
    EXPECT_TRUE(AsksUser(r.keyword));
    EXPECT_EQ(r.mergePurge, "DUPS.MPD");

    // The reply echoes the texts as they stand afterwards.
    r.file = "C:\\CLIP\\OUT.CLP";
    r.keyword = "NEW";
    Block want;
    // The reply is the request's 311 bytes with a 16-bit failure flag behind them at offset 311.
    want.U16(0x0011).Fixed("C:\\CLIP\\OUT.CLP", 145).Fixed("NEW", 17).Fixed("DUPS.MPD", 147).U16(0);
    EXPECT_EQ(Of(BuildClipReply(r, false)), want.b);
    want.b[311] = 1;
    EXPECT_EQ(Of(BuildClipReply(r, true)), want.b);
    // A name that does not fit its field is never cut: empty, and a failure.
    r.file = std::string(145, 'F');
    // 145 characters need 146 bytes with the NUL. The builder sets the failure flag itself
    // although false is passed in, so an emptied name is not reported as a success.
    const Bytes tooLong = Of(BuildClipReply(r, false));
    EXPECT_EQ(tooLong[2], 0);
    EXPECT_EQ(codec::get_u16(tooLong.data(), 311), 1);
}

TEST(ExchangeBlocks, SelectionAndExportRepliesByteForByte) {
    RecSelReply r;
    r.card = 0x0102;
    r.end = false;
    r.recordChanged = true;
    r.hasRecord = true;
    r.hasContact = true;
    r.record = 0x00012345;
    r.contact = 0x0A0B0C0D;
    Block want;
    // Eight 16-bit words come first, then the two 32-bit numbers, 24 bytes in all.
    want.U16(0x0102).U16(0).U16(0).U16(0).U16(1).U16(0).U16(1).U16(1).U32(0x00012345).U32(0x0A0B0C0D);
    EXPECT_EQ(Of(BuildRecSelReply(r)), want.b);
    Block head;
    // The export header has the same eight words, but one zero word in place of the two 32-bit
    // numbers, which makes 18 bytes.
    head.U16(0x0102).U16(0).U16(0).U16(0).U16(1).U16(0).U16(1).U16(1).U16(0);
    EXPECT_EQ(Of(BuildExportHeader(r)), head.b);
    RecSelReply cancelled;
    cancelled.card = 9;
    cancelled.cancelled = true;
    EXPECT_EQ(Of(BuildExportHeader(cancelled)), Block().U16(9).U16(0).U16(1).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).b);
    EXPECT_EQ(Of(BuildImportReply(0x0304, false)), Block().U16(0x0304).U16(0).U16(0).b);
    EXPECT_EQ(Of(BuildImportReply(0x0304, true)), Block().U16(0x0304).U16(1).U16(0).b);
}

// The step reply compares the place left with the place reached to set the changed flags, and a
// contact number of 0 means that there is no contact.
TEST(ExchangeBlocks, SelectionWalkFlagRules) {
    struct Want {
        bool end, recordChanged, contactChanged, hasRecord, hasContact;
        uint32_t record, contact;
    };
    const auto check = [](const RecSelReply& r, const Want& w, const char* what) {
        EXPECT_EQ(r.card, 5) << what;
        EXPECT_FALSE(r.cancelled) << what;
        EXPECT_EQ(r.end, w.end) << what;
        EXPECT_EQ(r.recordChanged, w.recordChanged) << what;
        EXPECT_EQ(r.contactChanged, w.contactChanged) << what;
        EXPECT_EQ(r.hasRecord, w.hasRecord) << what;
        EXPECT_EQ(r.hasContact, w.hasContact) << what;
        EXPECT_EQ(r.record, w.record) << what;
        EXPECT_EQ(r.contact, w.contact) << what;
    };
    // With "current only" the first reply gives the current record although no match was found;
    // the step after it ends the walk at once, as the fourth check shows.
    check(RecSelFirstReply(5, true, false, 40, 0), {false, true, true, true, false, 40, 0}, "first, current only");
    check(RecSelFirstReply(5, false, true, 40, 70), {false, true, true, true, true, 40, 70}, "first, a match");
    check(RecSelFirstReply(5, false, false, 0, 0), {true, false, false, false, false, 0, 0}, "first, none");
    check(RecSelStepReply(5, true, true, 40, 70, 40, 70), {true, false, false, false, false, 0, 0},
          "next, current only");
    check(RecSelStepReply(5, false, false, 40, 70, 0, 0), {true, false, false, false, false, 0, 0},
          "next past the last");
    // The record goes from 40 to 90 while the contact is still 70: each flag looks at its own
    // number, so contactChanged stays false.
    check(RecSelStepReply(5, false, true, 40, 70, 90, 70), {false, true, false, true, true, 90, 70},
          "next, another record");
    check(RecSelStepReply(5, false, true, 40, 70, 40, 71), {false, false, true, true, true, 40, 71},
          "next, another contact");
    check(RecSelStepReply(5, false, true, 40, 70, 90, 0), {false, true, true, true, false, 90, 0},
          "next, a record without contacts");
}

TEST(ExchangeBlocks, DefinitionReadThroughItsSizeAndEncodedBack) {
    Block d = Definition({-1, 0, 200});
    ASSERT_EQ(d.b.size(), 341u);
    ImpExpDefinition def;
    ASSERT_TRUE(ReadImpExpDefinition(d.b.data(), d.b.size(), &def));
    EXPECT_EQ(def.driver, "ZIE_CSV");
    EXPECT_EQ(def.text1, "C:\\DATA\\IN.CSV");
    EXPECT_EQ(def.text2, "Comma");
    EXPECT_EQ(def.codes, (std::vector<int16_t>{-1, 0, 200}));
    EXPECT_EQ(EncodeImpExpDefinition(def), d.b);

    // Texts without a NUL end at their width.
    Block full;
    // Each text fills its field to the last byte, so nothing but the width can end it.
    full.Str(std::string(9, 'D')).Str(std::string(81, 'A')).Str(std::string(81, 'B')).Str(std::string(17, 'K'));
    full.Str(std::string(145, 'M')).U16(0);
    ASSERT_TRUE(ReadImpExpDefinition(full.b.data(), full.b.size(), &def));
    EXPECT_EQ(def.driver, std::string(9, 'D'));
    EXPECT_EQ(def.text2, std::string(81, 'B'));
    EXPECT_EQ(def.keyword, std::string(17, 'K'));
    EXPECT_EQ(def.mergePurge, std::string(145, 'M'));
    EXPECT_TRUE(def.codes.empty());
    EXPECT_TRUE(EncodeImpExpDefinition(def).empty());  // too long to write back with NULs
}

TEST(ExchangeBlocks, ImportBlockHoldsMergeDefinitionAndDefinition) {
    ImportParams p;
    p.database = 3;
    p.merge = true;
    p.mergePurge.mode = kMergePurgeMerge;
    p.mergePurge.sortField = 7;
    p.mergePurge.match[2] = kMatchCompared;
    std::strcpy(p.mergePurge.keyword, "DUP");
    // 343 is 335 plus four codes of 2 bytes and has to change along with the list of codes.
    ASSERT_TRUE(ReadImpExpDefinition(Definition({0, 0, -2, -10}).b.data(), 343, &p.definition));
    const Bytes b = EncodeImpParam(p);
    // The fixed part takes 702 bytes: the definition starts at 367 and needs 335 before its codes.
    // The four codes add 8.
    ASSERT_EQ(b.size(), 702u + 8);
    EXPECT_EQ(codec::get_u16(b.data(), 0), 3);
    EXPECT_EQ(codec::get_u16(b.data(), 2), 1);
    uint8_t body[kMergePurgeBodyBytes];
    MergePurgeEncodeBody(p.mergePurge, body);
    EXPECT_EQ(std::memcmp(b.data() + 6, body, sizeof body), 0);
    EXPECT_EQ(Bytes(b.begin() + 367, b.end()), Definition({0, 0, -2, -10}).b);

    ImportParams back;
    ASSERT_TRUE(ReadImpParam(b.data(), b.size(), &back));
    EXPECT_EQ(back.database, 3);
    EXPECT_TRUE(back.merge);
    EXPECT_EQ(back.mergePurge.sortField, 7);
    EXPECT_STREQ(back.mergePurge.keyword, "DUP");
    EXPECT_EQ(back.definition.codes, p.definition.codes);
    EXPECT_FALSE(ReadImpParam(b.data(), b.size() - 1, &back));  // the last code is cut
    EXPECT_FALSE(ReadImpParam(b.data(), 701, &back));
}

// Short blocks and counts that promise more than was sent are refused.
TEST(ExchangeBlocks, DamagedDefinitionsAreRefused) {
    const Bytes two = Definition({1, 2}).b;
    // size is kept apart from data so that a whole block can be passed with a smaller size: 334
    // ends inside the count, 338 inside the second code.
    struct Case {
        const char* what;
        Bytes data;
        size_t size;
    } cases[] = {
        {"empty", {}, 0},
        {"head cut", two, 334},
        {"last code cut", two, 338},
        {"count far too large", Block().Fixed("", 333).U16(0xFFFF).b, 335},
        {"count one too many", [&] { Bytes b = two; b[333] = 3; return b; }(), two.size()},
    };
    for (const Case& c : cases) {
        ImpExpDefinition def;
        EXPECT_FALSE(ReadImpExpDefinition(c.data.empty() ? nullptr : c.data.data(), c.size, &def)) << c.what;
    }
    ImpExpDefinition def;
    EXPECT_TRUE(ReadImpExpDefinition(two.data(), two.size(), &def));
}

TEST(ExportValues, AddressFieldsDatesHiddenAndComposedTexts) {
    Db d;
    Images im;
    CLEAR_RECORDBUFFER(im.r.get());
    CLEAR_CONTACTBUFFER(im.c.get());
    // Fields 0 and 26 are kept in the record, 2 and 17 in the contact; the image that a field does
    // not belong to is passed as null.
    FieldStoreValue(im.r.get(), nullptr, 0, "Harbour Print");
    FieldStoreValue(im.r.get(), nullptr, 26, "ACC-7");
    FieldStoreValue(nullptr, im.c.get(), 2, "Tom Baxter");
    FieldStoreDay(nullptr, im.c.get(), 17, 0x000B15C3);

    Bytes out;
    ASSERT_TRUE(ExportAppendValues(d.db, im.r.get(), im.c.get(), 4711, {-1, 0, 200}, false, &out));
    // Code -1 gives the record number as text. Code 200 has no value but still sends an empty
    // text, so the values keep step with the codes.
    EXPECT_EQ(out, Block().Sz("4711").Sz("Harbour Print").U8(0).b);

    // Dates as day numbers (an empty one too), a hidden field empty on a
    // restricted card, composed texts of the contact name, other codes empty.
    const std::vector<int16_t> codes = {17, 18, 26, 76, 77, 98, -2, -5};
    // Values are appended to out, so it is emptied before each export.
    out.clear();
    ASSERT_TRUE(ExportAppendValues(d.db, im.r.get(), im.c.get(), 4711, codes, false, &out));
    // An empty date takes four zero bytes, an empty text one; a reader has to know each code's
    // kind to find the next value.
    EXPECT_EQ(out, Block().U32(0x000B15C3).U32(0).Sz("ACC-7").Sz("Tom").Sz("Baxter").U8(0).U8(0).U8(0).b);
    out.clear();
    // Field 26, hidden by Db, shrinks to one zero byte on a restricted card, while the other
    // values stay the same.
    ASSERT_TRUE(ExportAppendValues(d.db, im.r.get(), im.c.get(), 4711, codes, true, &out));
    EXPECT_EQ(out, Block().U32(0x000B15C3).U32(0).U8(0).Sz("Tom").Sz("Baxter").U8(0).U8(0).U8(0).b);
    // Without a contact its fields are empty.
    out.clear();
    ASSERT_TRUE(ExportAppendValues(d.db, im.r.get(), nullptr, 1, {2, 17}, false, &out));
    EXPECT_EQ(out, Block().U8(0).U32(0).b);
    EXPECT_FALSE(ExportAppendValues(nullptr, im.r.get(), im.c.get(), 1, {0}, false, &out));
}

// What the import stores the export gives back: the keywords (without
// the users' tags) and each notepad's text, its stamps as lines.
TEST(ExportValues, KeywordsAndNotepadTextsOfTheRecord) {
    Db d;
    Images im;
    Block poke;
    poke.U16(1).U16(0).Sz("Acme").Sz("vip").Sz("north");
    // In the poke a stamp is byte 13, the day in 32 bits, the minutes in 16 and two texts with
    // NULs. 615 minutes are 10 hours and 15 minutes, the 10:15 of the exported line.
    poke.Str("Lead\n").U8(13).U32(726467).U16(615).Sz("ANNA").Sz("Anna Berg").Str("\nCalled.").U8(0);
    poke.Sz("Orders line");
    ImportValues v;
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), {0, -2, -2, -10, -11}, 2, im.r.get(), im.c.get(), &v));
    RecordingHooks hooks;
    ImportInserted at;
    ASSERT_EQ(ImportInsertRecord(hooks, d.db, im.r.get(), im.c.get(), v, "", "Imported from file", &at),
              ImportInsert::kInserted);
    cvndb::KeywordImage tag{};
    // The tag goes straight into the database, not through the import, and must not show up among
    // the exported keywords.
    tag.owner = static_cast<int32_t>(at.record);
    std::strcpy(tag.text, " #ANNA#");
    ASSERT_NE(0u, ADD_KEYWORD(d.db, &tag));
    auto stored = std::make_unique<cvndb::RecordImage>();
    ASSERT_EQ(READ_RECORD(d.db, stored.get(), at.record, -1), cvndb::kDbOk);
    Bytes out;
    ASSERT_TRUE(ExportAppendValues(d.db, stored.get(), nullptr, at.record, {-3, -10, -11, -12, -25}, false, &out));
    // Keywords come back in capitals, each with a line break, and NORTH before VIP although they
    // were sent the other way round. The empty third notepad and code -25 each give an empty text.
    EXPECT_EQ(out, Block().Sz("NORTH\nVIP\n").Sz("Lead\n1990-01-01 10:15 ANNA - Anna Berg\nCalled.").Sz("Orders line")
                       .U8(0).U8(0).b);
    // Soft line breaks read as what they stand for.
    EXPECT_EQ(ExportNoteText("one\x0etwo thr\x0f" "ee\r\nend"), "one two three\nend");
}

TEST(ImportRecord, RepeatedFieldKeywordAndLongNoteAreInserted) {
    Db d;
    Images im;
    const std::string note(600, 'n');
    Block poke;
    // The second word of the head is ignored: 0xBEEF changes nothing. The two texts for code 0 are
    // joined with a blank, and the keyword loses its blanks and is put in capitals.
    poke.U16(0x0021).U16(0xBEEF).Sz("Smith").Sz("Jones").Sz(" customer ").Sz(note);
    const std::vector<int16_t> codes = {0, 0, -2, -10};
    ImportValues v;
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), codes, 2, im.r.get(), im.c.get(), &v));
    EXPECT_EQ(v.keywords, std::vector<std::string>{"CUSTOMER"});
    EXPECT_EQ(v.notes[0], note);

    RecordingHooks hooks;
    ImportInserted at;
    // " vip " is a keyword given to the new record in addition to its own; it is trimmed and put
    // in capitals like the poked one.
    ASSERT_EQ(ImportInsertRecord(hooks, d.db, im.r.get(), im.c.get(), v, " vip ", "Imported from file", &at),
              ImportInsert::kInserted);
    EXPECT_EQ(Of(BuildImportReply(0x0021, false)), Block().U16(0x0021).U16(0).U16(0).b);
    // No contact field was sent, so no contact is made and the number is 0.
    EXPECT_EQ(at.contact, 0u);

    auto stored = std::make_unique<cvndb::RecordImage>();
    ASSERT_EQ(READ_RECORD(d.db, stored.get(), at.record, -1), cvndb::kDbOk);
    EXPECT_STREQ(stored->slot[0], "Smith Jones");
    EXPECT_EQ(stored->created.day, 726467);
    EXPECT_EQ(KeywordsOf(d.db, at.record), (std::vector<std::string>{"CUSTOMER", "VIP"}));
    // 600 characters fill two blocks of 256 and leave 600 - 512 = 88 for the third.
    EXPECT_EQ(ChainLengths(d.db, at.record, stored->notepad[0]), (std::vector<size_t>{256, 256, 88}));
    std::string text;
    ASSERT_TRUE(MpReadChain(d.db, at.record, stored->notepad[0], &text));
    EXPECT_EQ(text, note);
    for (int n = 1; n < cvndb::kNotepads; ++n) EXPECT_EQ(stored->notepad[n], -1);

    // The Create event, stored in the level-2 database.
    ASSERT_EQ(hooks.events.size(), 1u);
    HistoryEventBlock e;
    std::memcpy(e.bytes(), hooks.events[0].data(), hooks.events[0].size());
    EXPECT_EQ(e.record(), static_cast<int32_t>(at.record));
    EXPECT_EQ(e.kind(), kHistoryCreate);
    EXPECT_EQ(e.subkind(), kImportCreateSubkind);
    // "Imported from file" has 18 characters; the 19th is the NUL, which belongs to the event's
    // data.
    EXPECT_EQ(e.data(), std::string_view("Imported from file", 19));
    EXPECT_EQ(COUNT_HISTORY(d.db, at.record), 1u);
}

TEST(ImportRecord, ContactFieldsDatesAndIgnoredCodesStayInStep) {
    Db d;
    Images im;
    // Field 2 goes to the contact, 17 is a date; 80 and -25 are read and
    // kept nowhere; a keyword the record already has is added once.
    Block poke;
    poke.U16(1).U16(0).Sz("Tom Baxter").U32(0x000B15C3).Sz("dropped").Sz("lost note").Sz("VIP").Sz("Harbour");
    // There are seven codes but six values: -1 takes nothing from the poke. Codes 80 and -25 do
    // take a text though it is dropped; otherwise "Harbour" would not reach field 0.
    const std::vector<int16_t> codes = {2, 17, 80, -25, -2, -1, 0};
    ImportValues v;
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), codes, 2, im.r.get(), im.c.get(), &v));
    for (const std::string& n : v.notes) EXPECT_EQ(n, "");
    RecordingHooks hooks;
    ImportInserted at;
    ASSERT_EQ(ImportInsertRecord(hooks, d.db, im.r.get(), im.c.get(), v, "VIP", "Imported from file", &at),
              ImportInsert::kInserted);
    ASSERT_NE(at.contact, 0u);
    auto stored = std::make_unique<cvndb::RecordImage>();
    auto contact = std::make_unique<cvndb::ContactImage>();
    ASSERT_EQ(READ_RECORD(d.db, stored.get(), at.record, -1), cvndb::kDbOk);
    ASSERT_EQ(GET_CONTACT(d.db, contact.get(), at.contact), cvndb::kDbOk);
    FieldValues fv;
    FieldMapPointers(stored.get(), contact.get(), &fv);
    EXPECT_STREQ(fv.Text(0), "Harbour");
    EXPECT_STREQ(fv.Text(2), "Tom Baxter");
    // Field 37 was not sent; it is filled from the last word of the name.
    EXPECT_STREQ(fv.Text(37), "Baxter");
    EXPECT_EQ(fv.Day(17), 0x000B15C3);
    FieldUnmapPointers(stored.get(), contact.get(), &fv);
    EXPECT_EQ(contact->owner, static_cast<int32_t>(at.record));
    EXPECT_EQ(KeywordsOf(d.db, at.record), std::vector<std::string>{"VIP"});
    ASSERT_EQ(hooks.events.size(), 2u);  // created, contact added
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hooks.events[1].data()) + 63), "Added contact Tom Baxter");
}

TEST(ImportRecord, RepeatedTextsAreCutToTheFieldAtTheDatabaseLevel) {
    Images im;
    ImportValues v;
    const std::string a(30, 'a'), b(30, 'b');
    Block poke;
    poke.U16(1).U16(0).Sz(a).Sz(b).Sz("late field");
    // Company holds 38 characters at level 0, 255 above; field 50 exists
    // only at levels 1 and 2.
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), {0, 0, 50}, 0, im.r.get(), im.c.get(), &v));
    // 30 letters, a blank and 30 more make 61 characters; the first 38 are kept, which is all of
    // the first text, the blank and 7 letters of the second.
    EXPECT_EQ(std::string(im.r->slot[0]), (a + " " + b).substr(0, 38));
    FieldValues fv;
    FieldMapPointers(im.r.get(), im.c.get(), &fv);
    // Field 50 does not exist at level 0: its text is read from the poke and then dropped, and the
    // read still succeeds.
    EXPECT_STREQ(fv.Text(50), "");
    FieldUnmapPointers(im.r.get(), im.c.get(), &fv);
    // The record file keeps Company at 38 at every level.
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), {0, 0, 50}, 2, im.r.get(), im.c.get(), &v));
    EXPECT_EQ(std::string(im.r->slot[0]), (a + " " + b).substr(0, 38));
    Block longOne;
    longOne.U16(1).U16(0).Sz(std::string(200, 'x')).Sz(std::string(200, 'y'));
    ASSERT_TRUE(ImportReadRecord(longOne.b.data(), longOne.b.size(), {50, 50}, 2, im.r.get(), im.c.get(), &v));
    FieldMapPointers(im.r.get(), im.c.get(), &fv);
    // 200 + 1 + 54 = 255, so the second text loses 146 of its 200 characters.
    EXPECT_EQ(std::string(fv.Text(50)), std::string(200, 'x') + " " + std::string(54, 'y'));
    FieldUnmapPointers(im.r.get(), im.c.get(), &fv);
}

// Texts longer than the record and contact files keep (a Title of 17 in a
// level-2 database) are fitted, so the record stands whole with its
// contact; the family name sent with the contact is its surname key.
TEST(ImportRecord, LongContactTextsAreFittedAndTheRecordStandsWhole) {
    Db d;
    Images im;
    Block poke;
    poke.U16(1).U16(0).Sz("Harbour Print").Sz("Herr Professor Dr").Sz("Jos\xe9 M\xfcller").Sz("M\xfcller")
        .Sz(std::string(40, 'p'));
    const std::vector<int16_t> codes = {0, 1, 2, 37, 12};
    ImportValues v;
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), codes, 2, im.r.get(), im.c.get(), &v));
    RecordingHooks hooks;
    ImportInserted at;
    ASSERT_EQ(ImportInsertRecord(hooks, d.db, im.r.get(), im.c.get(), v, "", "Imported from file", &at),
              ImportInsert::kInserted);
    ASSERT_NE(at.contact, 0u);
    EXPECT_EQ(COUNT_RECORDS(d.db), 1u);
    auto stored = std::make_unique<cvndb::RecordImage>();
    auto contact = std::make_unique<cvndb::ContactImage>();
    ASSERT_EQ(READ_RECORD(d.db, stored.get(), at.record, -1), cvndb::kDbOk);
    ASSERT_EQ(GET_CONTACT(d.db, contact.get(), at.contact), cvndb::kDbOk);
    FieldValues fv;
    FieldMapPointers(stored.get(), contact.get(), &fv);
    EXPECT_STREQ(fv.Text(1), "Herr Prof");
    EXPECT_STREQ(fv.Text(2), "Jos\xe9 M\xfcller");
    EXPECT_STREQ(fv.Text(37), "M\xfcller");
    EXPECT_EQ(std::string(fv.Text(12)), std::string(23, 'p'));  // what the contact file keeps at level 2
    FieldUnmapPointers(stored.get(), contact.get(), &fv);

    // Without a family name the key comes from the name, accents and all.
    Block plain;
    // The literal is split because a hex escape would otherwise take in the "e" that follows it.
    plain.U16(1).U16(0).Sz("Ren\xe9" "e \xc5str\xf6m");
    // im and v still hold the first import. Reading must start afresh, or the old family name
    // would remain as the key.
    ASSERT_TRUE(ImportReadRecord(plain.b.data(), plain.b.size(), {2}, 2, im.r.get(), im.c.get(), &v));
    ASSERT_EQ(ImportInsertRecord(hooks, d.db, im.r.get(), im.c.get(), v, "", "Imported from file", &at),
              ImportInsert::kInserted);
    ASSERT_EQ(GET_CONTACT(d.db, contact.get(), at.contact), cvndb::kDbOk);
    EXPECT_STREQ(contact->slot[8], "\xc5str\xf6m");
}

TEST(ImportRecord, SentStampIsStoredAsTheFortyByteStamp) {
    Db d;
    Images im;
    // The day 0x000B15C3 holds a zero byte that does not end the text; the
    // names are longer than their fields.
    Block poke;
    poke.U16(1).U16(0).Sz("Acme");
    poke.Str("Called.").U8(13).U32(0x000B15C3).U16(615).Sz("JSMITHSONX").Sz("John Smithson of Accounting Ltd");
    poke.Str("Will ring back.").U8(0);
    ImportValues v;
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), {0, -13}, 2, im.r.get(), im.c.get(), &v));
    Block stamp;
    // 1 + 4 + 2 + 8 + 22 + 2 + 1 = 40 bytes. User and name are cut to 8 and 22 characters and
    // carry no NUL here. The stored stamp opens with 12 and closes with 13, while the poked one
    // opens with 13.
    stamp.U8(12).U32(0x000B15C3).U16(615).Str("JSMITHSO").Str("John Smithson of Accou").U16(0).U8(13);
    ASSERT_EQ(stamp.b.size(), 40u);
    const std::string want = "Called." + std::string(stamp.b.begin(), stamp.b.end()) + "Will ring back.";
    // Notepad codes count down from -10, so -13 is the notepad with index 3.
    EXPECT_EQ(v.notes[3], want);

    RecordingHooks hooks;
    ImportInserted at;
    ASSERT_EQ(ImportInsertRecord(hooks, d.db, im.r.get(), im.c.get(), v, "", "Imported from file", &at),
              ImportInsert::kInserted);
    auto stored = std::make_unique<cvndb::RecordImage>();
    ASSERT_EQ(READ_RECORD(d.db, stored.get(), at.record, -1), cvndb::kDbOk);
    std::string text;
    ASSERT_TRUE(MpReadChain(d.db, at.record, stored->notepad[3], &text));
    EXPECT_EQ(text, want);
    EXPECT_TRUE(KeywordsOf(d.db, at.record).empty());
}

TEST(ImportRecord, AnEmptyRecordInsertsNothing) {
    Db d;
    Images im;
    Block poke;
    // Each value is present but empty: two empty texts, a zero date and a keyword of blanks.
    poke.U16(1).U16(0).Sz("").U32(0).Sz("").Sz("  ");
    ImportValues v;
    ASSERT_TRUE(ImportReadRecord(poke.b.data(), poke.b.size(), {0, 17, 2, -2}, 2, im.r.get(), im.c.get(), &v));
    EXPECT_TRUE(v.keywords.empty());
    RecordingHooks hooks;
    ImportInserted at;
    // The extra keyword alone does not make a record, so "VIP" is passed and yet nothing is
    // stored.
    EXPECT_EQ(ImportInsertRecord(hooks, d.db, im.r.get(), im.c.get(), v, "VIP", "Imported from file", &at),
              ImportInsert::kEmpty);
    EXPECT_EQ(COUNT_RECORDS(d.db), 0u);
    EXPECT_TRUE(hooks.events.empty());
}

// Every value that runs past the end of the poke spoils the record; the
// sanitizers watch that nothing is read beyond the bytes given.
TEST(ImportRecord, ValuesPastTheEndAreRefused) {
    const auto cut = [](Block b, size_t drop) {
        b.b.resize(b.b.size() - drop);
        return b.b;
    };
    const Block head = Block().U16(1).U16(0);
    // The 21 bytes are 4 of head, "x", byte 13, 4 of day, 2 of minutes, 3 and 5 for the two texts
    // and the final NUL. Dropping 14 leaves one byte of the day, 8 one letter of the user and 3
    // three letters of the name.
    const Block stamp = Block(head).Str("x").U8(13).U32(726467).U16(600).Sz("JS").Sz("John").U8(0);
    struct Case {
        const char* what;
        Bytes data;
        std::vector<int16_t> codes;
    } cases[] = {
        {"no head", Block().U16(1).b, {}},
        {"text without NUL", cut(Block(head).Sz("Smith"), 1), {0}},
        {"second value missing", Block(head).Sz("Smith").b, {0, 0}},
        {"date short", cut(Block(head).U32(726467), 1), {17}},
        {"keyword without NUL", cut(Block(head).Sz("VIP"), 1), {-2}},
        {"note without NUL", cut(Block(head).Sz("note"), 1), {-10}},
        {"ignored code's text without NUL", cut(Block(head).Sz("abc"), 1), {90}},
        {"stamp ends in its day", cut(stamp, 14), {-10}},
        {"stamp ends in its user", cut(stamp, 8), {-10}},
        {"stamp ends in its name", cut(stamp, 3), {-10}},
        {"stamp without the note's NUL", cut(stamp, 1), {-10}},
    };
    for (const Case& c : cases) {
        Bytes data = c.data;  // exactly the bytes given, so ASan sees any overrun
        auto heap = std::make_unique<uint8_t[]>(data.size());
        if (!data.empty()) std::memcpy(heap.get(), data.data(), data.size());
        Images im;
        ImportValues v;
        EXPECT_FALSE(ImportReadRecord(data.empty() ? nullptr : heap.get(), data.size(), c.codes, 2, im.r.get(),
                                      im.c.get(), &v))
            << c.what;
    }
    Images im;
    ImportValues v;
    EXPECT_TRUE(ImportReadRecord(stamp.b.data(), stamp.b.size(), {-10}, 2, im.r.get(), im.c.get(), &v));
    EXPECT_EQ(v.notes[0].size(), 1u + 40u);
}

TEST(ExportValues, CopyEventAndSearchFieldOfTheCriteria) {
    ImpExpDefinition def;
    def.text1 = "C:\\OUT\\100%s.CSV";
    def.text2 = "Comma";
    HistoryEventBlock e;
    SetExportEvent(e, 812, "Exported [%s][%s]", def);
    EXPECT_EQ(e.record(), 812);
    EXPECT_EQ(e.kind(), kHistoryCopy);
    EXPECT_EQ(e.subkind(), 2);
    // A driver text is taken as it is, never as a format.
    EXPECT_EQ(std::string(e.data().data()), "Exported [C:\\OUT\\100%s.CSV][Comma]");

    struct Case {
        int sort, field, index;
    } cases[] = {{-1, 2, 1}, {-2, 2, 2}, {0, 0, 0}, {7, 7, 1}, {17, 17, 5}, {-7, 2, 1}, {76, 2, 1}};
    // -7 and 76 give the same result as -1, field 2 with index 1, so these sort values fall back
    // to that field instead of failing.
    for (const Case& c : cases) {
        const ExportSearchField f = ExportSearchFieldOf(c.sort);
        EXPECT_EQ(f.field, c.field) << c.sort;
        EXPECT_EQ(f.index, c.index) << c.sort;
    }
}

// Every cut of a whole poke or definition is refused, each in a block of
// exactly its bytes.
TEST(ImportRecord, EveryCutOfAPokeOrDefinitionIsRefused) {
    Block poke;
    // Each of the five codes takes a value and the last byte is the NUL of the ignored text, so a
    // cut anywhere leaves at least one value incomplete.
    poke.U16(1).U16(0).Sz("Acme").U32(726467).Sz(" vip ").Str("a").U8(13).U32(726467).U16(5).Sz("JS").Sz("Jo");
    poke.U8(0).Sz("ignored");
    const std::vector<int16_t> codes = {0, 17, -2, -10, 90};
    const Bytes def = Definition(codes).b;
    for (size_t n = 0; n <= poke.b.size(); ++n) {
        auto heap = std::make_unique<uint8_t[]>(n);
        std::memcpy(heap.get(), poke.b.data(), n);
        Images im;
        ImportValues v;
        EXPECT_EQ(ImportReadRecord(heap.get(), n, codes, 2, im.r.get(), im.c.get(), &v), n == poke.b.size())
            << n;
    }
    // The definition names five codes, so it has 335 + 10 = 345 bytes, and even a cut between two
    // codes fails by the count.
    for (size_t n = 0; n <= def.size(); ++n) {
        auto heap = std::make_unique<uint8_t[]>(n);
        std::memcpy(heap.get(), def.data(), n);
        ImpExpDefinition d;
        EXPECT_EQ(ReadImpExpDefinition(heap.get(), n, &d), n == def.size()) << n;
    }
}
