// Adding clip streams and "CSV" text to a database: records back whole in
// another database, stamps, the extra keyword, damaged streams and the
// text reader, over real databases of the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/tests/testdb.h"
#include "contact/records/logic/clipdownload.h"
#include "contact/records/tests/clipstream.h"

using namespace contact;
using namespace contact::clip;
using cliptest::Card;

namespace {

// Drives ClipDownloadStream and ClipDownloadCsv over scratch databases and reads the results back
// from the target. The stream tests write cards into a source database, turn it into bytes with
// SourceStream and feed those to Download, while the damaged streams are put together item by item
// with Stream. The text tests go through CsvLine and Paste and look at single values with Field.
// Db ties a database to its folder: the destructor body closes the handle before the dir member is
// destroyed, so the order of the two matters.
struct Db {
    cardtest::ScratchFolder dir;
    HDB db = nullptr;
    Db() { db = CREATE_DB(dir.file("T").c_str(), "", "Clip test", nullptr, 2, 0); }
    ~Db() {
        if (db) CLOSE_DB(db);
    }
};

const std::string kLong(600, 'n');  // three blocks

// The tests count on these totals: two records and three contacts. The first card has two
// contacts, two keywords, a notepad that needs several blocks, and history. The second has neither
// keywords nor history and uses notepad 9, the highest number the reader accepts. A change here
// shifts the expected counts of several tests.
std::vector<Card> TwoCards() {
    Card a;
    a.company = "Alder & Co";
    a.contacts = {"Ann Alder", "Bo Birch"};
    a.keywords = {"CLIENT", "NORTH"};
    a.notes = {{0, "first pad"}, {3, kLong}};
    a.history = {"called", "wrote"};
    Card b;
    b.company = "Birch Ltd";
    b.contacts = {"Cy Cedar"};
    b.notes = {{9, "last pad"}};
    return {a, b};
}

// The source database is closed on return, so a download works from the bytes alone and cannot
// lean on the open source.
std::vector<uint8_t> SourceStream(const std::vector<Card>& cards) {
    Db src;
    for (const Card& c : cards) cliptest::AddCard(src.db, c);
    return cliptest::StreamOf(src.db);
}

// The reader is local to the call, so a caller may pass a temporary such as the result of
// SourceStream.
DownloadResult Download(HDB db, const std::vector<uint8_t>& stream, const DownloadOptions& o = {},
                        const DownloadHooks& h = {}) {
    ClipReader r;
    r.Load(stream.data(), stream.size());
    return ClipDownloadStream(db, r, 0, o, h);
}

TEST(ClipDownload, RecordsArriveWholeInAnotherDatabase) {
    const std::vector<Card> cards = TwoCards();
    Db target;
    // A record with a notepad 0 of its own stands in the target first. Note blocks of the incoming
    // cards, which use notepad 0 too, would show up in its notes if they were linked to the wrong
    // record.
    cliptest::AddCard(target.db, {"Already here", {"Old One"}, {}, {{0, "old notes"}}, {}});
    int announced = 0;
    DownloadHooks hooks;
    hooks.recordAdded = [&](uint32_t, const cvndb::RecordImage&) { ++announced; };
    const DownloadResult res = Download(target.db, SourceStream(cards), {}, hooks);
    EXPECT_EQ(res.status, DownloadStatus::kDone);
    EXPECT_EQ(res.records, 2u);
    EXPECT_EQ(res.contacts, 3u);
    EXPECT_EQ(announced, 2);
    const std::vector<uint32_t> all = cliptest::Records(target.db);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(res.lastRecord, all[2]);
    // Index 0 is the record that was there before, so card i is compared with record i + 1.
    for (size_t i = 0; i < cards.size(); ++i) {
        const cliptest::ReadBack got = cliptest::Read(target.db, all[i + 1]);
        SCOPED_TRACE(cards[i].company);
        EXPECT_EQ(got.company, cards[i].company);
        EXPECT_EQ(got.contacts, cards[i].contacts);
        EXPECT_EQ(got.secondary[0], 0);
        EXPECT_EQ(got.keywords, cards[i].keywords);
        EXPECT_EQ(got.notes, cards[i].notes);
        EXPECT_TRUE(got.chainsSound);
        EXPECT_EQ(got.history, cards[i].history);
        for (uint32_t c : got.historyContacts) EXPECT_EQ(c, 0u);
        // The clipboard keeps the stamps.
        EXPECT_EQ(got.created.day, cards[i].created.day);
        EXPECT_EQ(got.modified.day, cards[i].modified.day);
    }
    // The record that was there keeps its own notes.
    EXPECT_EQ(cliptest::Read(target.db, all[0]).notes, (std::vector<std::pair<int, std::string>>{{0, "old notes"}}));
}

// With stamp set, the created stamp becomes day 5000 and user 42 and the modified day becomes 0,
// in place of what the stream carries. The extra keyword goes to both records but is not doubled:
// the first keeps CLIENT and NORTH, the second, which had none, gets CLIENT.
TEST(ClipDownload, FileStampsAndTheExtraKeyword) {
    std::vector<Card> cards = TwoCards();
    Db target;
    DownloadOptions o;
    o.stamp = true;
    o.now = {5000, 42};
    o.keyword = "CLIENT";  // the first record has it already
    ASSERT_EQ(Download(target.db, SourceStream(cards), o).records, 2u);
    const std::vector<uint32_t> all = cliptest::Records(target.db);
    const cliptest::ReadBack a = cliptest::Read(target.db, all[0]), b = cliptest::Read(target.db, all[1]);
    for (const cliptest::ReadBack* r : {&a, &b}) {
        EXPECT_EQ(r->created.day, 5000);
        EXPECT_EQ(r->created.user, 42);
        EXPECT_EQ(r->modified.day, 0);
    }
    EXPECT_EQ(a.keywords, (std::vector<std::string>{"CLIENT", "NORTH"}));
    EXPECT_EQ(b.keywords, (std::vector<std::string>{"CLIENT"}));
}

// A source record may come without a primary contact. The download then has to clear the secondary
// mark of the first contact and leave the second as it is, so the marks read back as 0 and 1.
TEST(ClipDownload, FirstContactIsMadePrimary) {
    Db src;
    const uint32_t a = cliptest::AddCard(src.db, {"Swap", {"Sec One", "Prim Two"}, {}, {}, {}});
    auto k = std::make_unique<cvndb::ContactImage>();
    // Both contacts secondary in the source.
    for (uint32_t c = FIRST_RECORDCONTACT(src.db, k.get(), a); c; c = NEXT_RECORDCONTACT(src.db, k.get(), a, 1)) {
        // The loop has just read the whole contact into k, so writing it back changes the mark and
        // keeps the other values.
        k->secondary = 1;
        WRITE_CONTACT(src.db, c, k.get());
    }
    Db target;
    Download(target.db, cliptest::StreamOf(src.db));
    const cliptest::ReadBack got = cliptest::Read(target.db, cliptest::Records(target.db)[0]);
    ASSERT_EQ(got.secondary.size(), 2u);
    EXPECT_EQ(got.secondary[0], 0);
    EXPECT_EQ(got.secondary[1], 1);
}

// Stream pieces for the damaged streams.
std::vector<uint8_t> Packed(const std::string& company) {
    // The image is packed into a generous scratch buffer, which is then cut to the length
    // PACK_RECORD returns. The null contact in FieldStoreValue works because field 0, the company,
    // lives in the record.
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    FieldStoreValue(r.get(), nullptr, 0, company.c_str());
    std::vector<uint8_t> p(20000);
    p.resize(static_cast<size_t>(PACK_RECORD(r.get(), p.data(), p.size(), 1, 1)));
    return p;
}
// Builds one note block of the full fixed size, with the rest zeroed. The links are stored as
// given, so a case can make them point anywhere. The text must fit between Text::offset and the
// end of the block, as the length is not checked here.
std::vector<uint8_t> Block(int32_t owner, int32_t next, int32_t prev, const std::string& text) {
    std::vector<uint8_t> b(kNoteBlockSize, 0);
    using NB = notes::NoteBlock;
    codec::put<NB::Owner>(b.data(), owner);
    codec::put<NB::Next>(b.data(), next);
    codec::put<NB::Prev>(b.data(), prev);
    codec::put<NB::Used>(b.data(), static_cast<uint16_t>(text.size()));
    std::memcpy(b.data() + NB::Text::offset, text.data(), text.size());
    return b;
}

// Builds a stream by chained calls: the methods append to the same buffer, so the order of the
// calls is the order of the items. That order carries meaning, since keywords and notes belong to
// the record item before them.
struct Stream {
    ClipBuffer b;
    Stream() { b.Init(); }
    Stream& Record(const std::string& company) {
        ClipPutRecord(b, Packed(company));
        return *this;
    }
    // The item is the kind byte, the notepad number and then the block. Owner 777 stands for a
    // number from some other database; the blocks have to end up with the newly added record
    // regardless of it.
    Stream& Note(uint8_t pad, int32_t next, int32_t prev, const std::string& text) {
        b.PutByte(kItemNoteBlock);
        b.PutByte(pad);
        const std::vector<uint8_t> blk = Block(777, next, prev, text);
        b.Write(blk.data(), static_cast<uint16_t>(blk.size()));
        return *this;
    }
    Stream& Keyword(const std::string& k) {
        ClipPutKeyword(b, 9, k);
        return *this;
    }
    // The bytes go in without an item frame or a check, which is how a case leaves an item cut or
    // gives it an unknown kind. The length is cast to 16 bits, so one call can take up to 65535
    // bytes.
    Stream& Raw(std::vector<uint8_t> bytes) {
        b.Write(bytes.data(), static_cast<uint16_t>(bytes.size()));
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return b.Bytes(); }
};

// Each case runs on its own target. What was complete before the damage stays: in the first case
// record A keeps its keyword KA although the next record is cut, and in the second the note is
// still attached when the history event behind it breaks off.
TEST(ClipDownload, DamagedStreamsStopWithClearErrorsAndAttachNothingAmiss) {
    std::vector<uint8_t> unterminated = {kItemKeyword, 1, 0, 0, 0};
    // Seventeen letters fill the keyword text with no NUL among them, so the reader has to report
    // kBadKeyword instead of taking the text as it stands.
    unterminated.resize(unterminated.size() + 17, 'K');
    std::vector<uint8_t> cutHistory = {kItemHistory};
    // The kind byte is followed by 63 bytes of event, and the count is set at offset 61 of these.
    // The stream therefore ends where the announced data would begin.
    cutHistory.resize(1 + 63, 0);
    cutHistory[1 + 61] = 100;  // 100 data bytes announced, none there
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        DownloadStatus status;
        // Stays kItem in the cases that end with kDone, as no damage is met there.
        ReadResult damage;
        std::vector<std::string> companies;         // records added, in order
        std::vector<std::string> firstKeywords;     // of the first record added
        std::vector<std::pair<int, std::string>> firstNotes;
        uint32_t refused;
    };
    // The length 4 matches the four bytes that follow, so the reader can step over this record and
    // go on. It counts as refused rather than as damage.
    const std::vector<uint8_t> badPack = {kItemRecord, 4, 0, 9, 9, 9, 9};  // unknown packing
    // The bytes 0x10, 0x27 announce 10000 bytes where two follow. Notepad 10 stops the stream, so
    // LATE is not reached, while kind 7 ends it quietly and B is not added. After the refused
    // record, STRAY must not fall back to A, and KB belongs to B, so A shows no keywords. Stored
    // links are not followed: the blocks x, y and z join in order of arrival although they point
    // in a circle, and notepad 1 goes on with "c" after notepad 4 came between.
    const Case cases[] = {
        {"record count past the data", Stream().Record("A").Keyword("KA").Raw({kItemRecord, 0x10, 0x27, 1, 2}).Bytes(),
         DownloadStatus::kDamaged, ReadResult::kCutShort, {"A"}, {"KA"}, {}, 0},
        {"cut history event", Stream().Record("A").Note(0, -1, -1, "kept").Raw(cutHistory).Bytes(),
         DownloadStatus::kDamaged, ReadResult::kCutShort, {"A"}, {}, {{0, "kept"}}, 0},
        {"cut note block", Stream().Record("A").Raw({kItemNoteBlock, 0, 1, 2, 3}).Bytes(), DownloadStatus::kDamaged,
         ReadResult::kCutShort, {"A"}, {}, {}, 0},
        {"notepad number above 9", Stream().Record("A").Note(10, -1, -1, "lost").Keyword("LATE").Bytes(),
         DownloadStatus::kDamaged, ReadResult::kBadNotepad, {"A"}, {}, {}, 0},
        {"keyword without NUL", Stream().Record("A").Raw(unterminated).Bytes(), DownloadStatus::kDamaged,
         ReadResult::kBadKeyword, {"A"}, {}, {}, 0},
        {"items of a refused record go nowhere",
         Stream().Record("A").Raw(badPack).Keyword("STRAY").Note(0, -1, -1, "stray").Record("B").Keyword("KB").Bytes(),
         DownloadStatus::kDone, ReadResult::kItem, {"A", "B"}, {}, {}, 1},
        {"items before any record go nowhere", Stream().Keyword("EARLY").Note(1, -1, -1, "early").Record("A").Bytes(),
         DownloadStatus::kDone, ReadResult::kItem, {"A"}, {}, {}, 0},
        {"unknown kind ends the stream", Stream().Record("A").Raw({7, 1, 2}).Record("B").Bytes(), DownloadStatus::kDone,
         ReadResult::kItem, {"A"}, {}, {}, 0},
        {"note chain cycle and foreign links",
         Stream().Record("A").Note(2, 55, 66, "x").Note(2, 44, 55, "y").Note(2, 55, 44, "z").Bytes(),
         DownloadStatus::kDone, ReadResult::kItem, {"A"}, {}, {{2, "xyz"}}, 0},
        {"a notepad resumed after another", Stream().Record("A").Note(1, 9, -1, "a").Note(4, -1, -1, "b").Note(1, -1, 9, "c").Bytes(),
         DownloadStatus::kDone, ReadResult::kItem, {"A"}, {}, {{1, "ac"}, {4, "b"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db target;
        const DownloadResult res = Download(target.db, c.stream);
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.damage, c.damage);
        if (c.status == DownloadStatus::kDamaged) EXPECT_STRNE(ClipDamageText(res.damage), "");
        EXPECT_EQ(res.refused, c.refused);
        const std::vector<uint32_t> all = cliptest::Records(target.db);
        std::vector<std::string> companies;
        for (uint32_t a : all) companies.push_back(cliptest::Read(target.db, a).company);
        EXPECT_EQ(companies, c.companies);
        // The comparison above does not end the test when it fails, so all[0] needs this guard.
        if (all.empty()) continue;
        const cliptest::ReadBack first = cliptest::Read(target.db, all[0]);
        EXPECT_EQ(first.keywords, c.firstKeywords);
        EXPECT_EQ(first.notes, c.firstNotes);
        EXPECT_TRUE(first.chainsSound);
        EXPECT_TRUE(first.history.empty());
        // Matters for the case with two records, where a stray note could land on B instead of A.
        for (size_t i = 1; i < all.size(); ++i) EXPECT_TRUE(cliptest::Read(target.db, all[i]).notes.empty());
    }
}

TEST(ClipDownload, CancelKeepsWhatIsDoneWithItsNotes) {
    Db target;
    DownloadHooks h;
    // Answers true while no record is done and false from the first one on. The download has to
    // stop there, yet finish the chains of the record it already added, which has notepads 0 and
    // 3.
    h.progress = [](uint32_t done, uint32_t) { return done < 1; };
    const DownloadResult res = Download(target.db, SourceStream(TwoCards()), {}, h);
    EXPECT_EQ(res.status, DownloadStatus::kCancelled);
    ASSERT_EQ(res.records, 1u);
    const cliptest::ReadBack got = cliptest::Read(target.db, res.lastRecord);
    EXPECT_EQ(got.notes.size(), 2u);
    EXPECT_TRUE(got.chainsSound);
}

// "CSV" lines from the values of fields 0-75 less 37.
std::string CsvLine(const std::vector<std::pair<int, std::string>>& values, int count = kLineValues) {
    std::string line;
    int i = 0;
    for (int f = 0; f < kFieldCount && i < count; ++f) {
        // The surname has no column, so i, not f, counts the values and places the commas. With
        // field 37 skipped, field 50 stands at position 49, counting from 0.
        if (f == kSurnameField) continue;
        std::string v;
        for (auto& [field, text] : values)
            if (field == f) v = text;
        // Values go in as they are. A caller who needs quotes puts them in the value, as in
        // "\"Long\"", and a bare comma would start a new value.
        line += (i++ ? "," : "") + v;
    }
    // Fields 0-75 less one give 75 values, so a count of 80 adds five more, each an x that the
    // reader must ignore.
    for (; i < count; ++i) line += ",x";
    return line + "\r\n";
}

// The map tells where a field lives: a recordSlot of 0 or more is in the record, a negative one
// means the contact slot. Contact fields are read from the primary contact.
std::string Field(HDB db, uint32_t record, int f) {
    auto r = std::make_unique<cvndb::RecordImage>();
    auto k = std::make_unique<cvndb::ContactImage>();
    READ_RECORD(db, r.get(), record, 0);
    READ_PRIMARYCONTACT(db, k.get(), record);
    const FieldMapEntry& e = kFieldMap[f];
    return e.recordSlot >= 0 ? r->slot[e.recordSlot] : k->slot[e.contactSlot];
}

DownloadResult Paste(HDB db, const std::string& text, const DownloadOptions& o = {}) {
    ClipReader r;
    // The NUL that ends c_str is passed along as part of the data, hence size + 1. Loading comes
    // first because CountLines works on the loaded bytes.
    r.Load(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1);
    return ClipDownloadCsv(db, r, r.CountLines(), o, {});
}

TEST(ClipDownload, CsvRoundTripKeepsQuotesInsideValues) {
    auto r = std::make_unique<cvndb::RecordImage>();
    auto k = std::make_unique<cvndb::ContactImage>();
    CLEAR_RECORDBUFFER(r.get());
    CLEAR_CONTACTBUFFER(k.get());
    // The value holds quotes and a comma, so it comes back whole only if the writer and the reader
    // agree on quoting. Field 0 needs the record image and the contact name the contact image, so
    // the other one is null.
    FieldStoreValue(r.get(), nullptr, 0, "O\"Brien, \"Sons\"");
    FieldStoreValue(nullptr, k.get(), kContactNameField, "Pat O\"Brien");
    ClipTexts texts([](int32_t) { return std::string(); });
    texts.AddRecord(r.get(), {k.get()});
    const std::vector<uint8_t> csv = texts.CsvBlock();
    Db target;
    const DownloadResult res = Paste(target.db, reinterpret_cast<const char*>(csv.data()));
    ASSERT_EQ(res.records, 1u);
    EXPECT_EQ(res.contacts, 1u);
    EXPECT_EQ(Field(target.db, res.lastRecord, 0), "O\"Brien, \"Sons\"");
    EXPECT_EQ(Field(target.db, res.lastRecord, kContactNameField), "Pat O\"Brien");
    // The text has no surname value, so the surname is derived from the contact name on the way
    // in. The quote counts as a break: "Pat O"Brien" gives "Brien", not "O"Brien".
    EXPECT_EQ(Field(target.db, res.lastRecord, kSurnameField), "Brien");
}

TEST(ClipDownload, CsvLines) {
    struct Case {
        const char* name;
        std::string text;
        uint32_t records, contacts;
        std::vector<std::string> companies;
    };
    // A contact name alone is enough for a record, with an empty company. In the short-line case
    // the line of three quoted empties adds nothing, so three lines give two records, and just the
    // first has a contact. The last case has no line end after "x", so its record is dropped even
    // though "Cut" was complete.
    const Case cases[] = {
        {"line over 75 values, next line its own record",
         CsvLine({{0, "\"Long\""}}, 80) + CsvLine({{0, "Next"}}), 2, 0, {"Long", "Next"}},
        {"empty line adds nothing", CsvLine({}) + CsvLine({{2, "Solo Person"}}), 1, 1, {""}},
        {"short line leaves no value of the line before",
         CsvLine({{0, "First"}, {2, "Ann A"}}) + "\"\",\"\",\"\"\r\n" + "Third\r\n", 2, 1, {"First", "Third"}},
        {"line cut by the end of the data is dropped", CsvLine({{0, "Whole"}}) + "\"Cut\",\"x", 1, 0, {"Whole"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db target;
        const DownloadResult res = Paste(target.db, c.text);
        EXPECT_EQ(res.records, c.records);
        EXPECT_EQ(res.contacts, c.contacts);
        std::vector<std::string> companies;
        for (uint32_t a : cliptest::Records(target.db)) companies.push_back(Field(target.db, a, 0));
        EXPECT_EQ(companies, c.companies);
    }
    // The third line of the short-line case has no contact name of the first.
    Db target;
    Paste(target.db, CsvLine({{0, "First"}, {2, "Ann A"}}) + "Third\r\n");
    const std::vector<uint32_t> all = cliptest::Records(target.db);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(Field(target.db, all[1], kContactNameField), "");
}

// A Title of 17 and a long contact name in a "CSV" paste: each text is
// fitted to what the files keep and the record comes with its contact; an
// extra field at level 0 has no place and goes.
TEST(ClipDownload, CsvTextsLongerThanTheFilesKeepAreFitted) {
    // At level 2 the title is cut to 9 characters and the name to 23, and the surname comes from
    // the cut name: "Feathe". At level 0 the company keeps 38 of 50 characters and field 12 keeps
    // 22 of 30. Field 12 also brings the one contact expected there, though no name is given.
    struct Case {
        int level;
        std::vector<std::pair<int, std::string>> values;
        std::vector<std::pair<int, std::string>> stored;
    } cases[] = {
        {2,
         {{0, "Harbour Print"}, {1, "Herr Professor Dr"}, {2, "Johann Sebastian Featherstonehaugh"}, {50, "kept"}},
         {{1, "Herr Prof"}, {2, "Johann Sebastian Feathe"}, {kSurnameField, "Feathe"}}},
        {0, {{0, std::string(50, 'c')}, {12, std::string(30, 'p')}}, {{0, std::string(38, 'c')}, {12, std::string(22, 'p')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        cardtest::ScratchFolder dir;
        // Db always creates level 2, so the database is made by hand here and has to be closed
        // before dir goes out of scope at the end of the round.
        HDB db = CREATE_DB(dir.file("L").c_str(), "", "Levels", nullptr, c.level, 0);
        ASSERT_NE(nullptr, db);
        const DownloadResult res = Paste(db, CsvLine(c.values));
        EXPECT_EQ(res.records, 1u);
        EXPECT_EQ(res.contacts, 1u);
        EXPECT_EQ(res.refused, 0u);
        EXPECT_EQ(COUNT_RECORDS(db), 1u);
        for (const auto& [f, text] : c.stored) EXPECT_EQ(Field(db, res.lastRecord, f), text) << f;
        CLOSE_DB(db);
    }
}

TEST(ClipDownload, CsvIntoAnOemDatabaseConvertsTheTexts) {
    uint8_t table[256];
    // The table starts as the identity, so that byte 0xE9 is the one value that changes and the
    // rest of the text must come through as it was.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    table[0xE9] = 0x82;  // e acute
    DownloadOptions o;
    o.ansiToOem = table;
    o.keyword = "NEW";
    Db target;
    const DownloadResult res = Paste(target.db, CsvLine({{0, "\"Caf\xE9\""}}), o);
    ASSERT_EQ(res.records, 1u);
    EXPECT_EQ(Field(target.db, res.lastRecord, 0), "Caf\x82");
    EXPECT_EQ(cliptest::Read(target.db, res.lastRecord).keywords, (std::vector<std::string>{"NEW"}));
}

}  // namespace
