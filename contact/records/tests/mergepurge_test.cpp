// Merge/purge: the MPD file, the duplicate engine and the combining of a
// pair, over real databases of the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/historyevent.h"
#include "contact/card/tests/testdb.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/mergepurge.h"
#include "contact/records/logic/mergepurgedef.h"
#include "contact/records/logic/mergepurgenotes.h"
#include "contact/records/logic/mergepurgewiz.h"

using namespace contact;

namespace {

// A file that cannot be opened reads as an empty vector, so a missing file shows up as a failed
// comparison in the test that asked for it.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are on file
    // before the next line loads them.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The defaults' file, byte by byte.
std::vector<uint8_t> DefaultsFile(const char* description) {
    // The header takes 59 bytes: 16 of signature, 2 of version and 41 of description. The body is
    // the remaining 361.
    std::vector<uint8_t> b(420, 0);
    // The text is 14 characters and the 0x1A is the fifteenth. Byte 15 stays zero from the fill,
    // and the loader insists on that.
    std::memcpy(b.data(), "ZWMPD Vers 1.0\x1A", 15);
    // The version is 0x0100, stored low byte first.
    b[16] = 0x00, b[17] = 0x01;
    std::memcpy(b.data() + 18, description, std::strlen(description));
    uint8_t* body = b.data() + 59;
    // The match words start at body offset 2, two bytes for each field, so field f is at 2 + 2 * f
    // and field 2 at 6.
    body[2] = 1;          // match word of field 0
    body[6] = 1;          // match word of field 2
    body[156] = 0x1F;     // options
    // One update word for each of the 76 fields, with only the low byte set. They run from body
    // offset 158 to 310, and the bytes after them stay zero.
    for (int f = 0; f < 76; ++f) body[158 + 2 * f] = 1;
    return b;
}

}  // namespace

// Setting the defaults wipes the action and the match word put in beforehand but leaves the mode
// alone. A file name without an extension gets .MPD, while "two.def" keeps its own.
TEST(MergePurgeFile, DefaultsSaveAndLoadByteForByte) {
    cardtest::ScratchFolder dir;
    MergePurgeDefinition d;
    d.mode = kMergePurgePurge;
    d.action = kDupDelete;
    d.match[9] = 3;
    MergePurgeDefaultDefinition(&d);
    EXPECT_EQ(d.mode, kMergePurgePurge);
    ASSERT_TRUE(MergePurgeSaveDefinition(d, dir.file("dups"), "Dupes", nullptr));
    EXPECT_EQ(ReadAll(dir.file("dups.MPD")), DefaultsFile("Dupes"));

    // A changed definition comes back whole; the mode in memory stays.
    d.sortField = 7;
    d.match[7] = kMatchCompared | kMatchExact;
    d.action = kDupKeyword;
    d.options = 0x0203;
    d.update[40] = kUpdateCopied | kUpdateNotBlank;
    std::strcpy(d.keyword, "DOUBLE");
    ASSERT_TRUE(MergePurgeSaveDefinition(d, dir.file("two.def"), "Two", nullptr));
    EXPECT_EQ(ReadAll(dir.file("two.def")).size(), 420u);
    MergePurgeDefinition back;
    back.mode = kMergePurgeMerge;
    ASSERT_TRUE(MergePurgeLoadDefinition(&back, dir.file("two.def")));
    EXPECT_EQ(back.mode, kMergePurgeMerge);
    // Comparing the encoded bodies covers whatever the file stores in one step and leaves out the
    // mode, which differs between the two on purpose.
    uint8_t a[kMergePurgeBodyBytes], b[kMergePurgeBodyBytes];
    MergePurgeEncodeBody(d, a);
    MergePurgeEncodeBody(back, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_FALSE(MergePurgeLoadDefinition(&back, dir.file("two")));  // two.MPD is not there
}

// Each case starts from a file that loads and spoils one thing, either a byte or the length.
TEST(MergePurgeFile, RefusedHeaders) {
    cardtest::ScratchFolder dir;
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t size;
    } cases[] = {
        {"lower-case signature", 1, 'w', 420},
        {"byte 15 not NUL", 15, 'x', 420},
        {"version 0x0101", 16, 0x01, 420},
        {"body one byte short", 0, 'Z', 419},
        {"header only", 0, 'Z', 59},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = DefaultsFile("x");
        // The two length cases write 'Z' over the 'Z' already there, so their content stays right
        // and only the size can be the reason for the refusal.
        b[c.at] = c.value;
        b.resize(c.size);
        WriteAll(dir.file("bad.MPD"), b);
        MergePurgeDefinition d;
        EXPECT_FALSE(MergePurgeLoadDefinition(&d, dir.file("bad"))) << c.what;
    }
    // The unspoiled file must load, otherwise the refusals above could all come from a mistake in
    // DefaultsFile.
    WriteAll(dir.file("good.MPD"), DefaultsFile("x"));
    MergePurgeDefinition d;
    EXPECT_TRUE(MergePurgeLoadDefinition(&d, dir.file("good")));
    EXPECT_EQ(d.options, 0x1F);
}

namespace {

// Hooks that count what the engine tells and can press Cancel.
struct TestHooks : MergePurgeHooks {
    // The number of polls that may pass before Cancel, or negative for no Cancel. With 1 the first
    // poll passes and the second answers Cancel. That answer leaves the counter at -1, so Cancel
    // is pressed once and later polls pass again.
    int pollsBeforeCancel = -1;
    bool eventsFail = false;
    std::vector<std::pair<int, uint32_t>> notices;
    bool Poll() override { return pollsBeforeCancel < 0 || pollsBeforeCancel-- > 0; }
    // Only the message and the record are kept, in the order they arrive, so a test can compare
    // the whole list.
    void Notify(int message, HDB, uint32_t record, uint32_t, int) override { notices.push_back({message, record}); }
    std::string UserTag() override { return " #FRED#"; }
    // A fixed stamp keeps the results independent of the clock.
    cvndb::Stamp StampNow() override { return {800000, 7}; }
    // When set to fail it returns before the real store is called, so no event reaches the
    // database.
    bool StoreEvent(HDB db, const uint8_t* event) override {
        return !eventsFail && MergePurgeHooks::StoreEvent(db, event);
    }
};

// Finds a record field by its properties, so the tests need no fixed field numbers. The search
// starts at 1 because field 0 is the one the cards are matched on. The count drops only for a
// field that passed every other condition, so skip 1 gives the second suitable field. The result
// is -1 if there are too few.
int TextField(int skip) {
    for (int f = 1; f < kFieldCount; ++f)
        if (!FieldInContact(f) && !FieldIsDate(f) && f != kSurnameField && kFieldMap[f].level0Length > 0 && skip-- == 0)
            return f;
    return -1;
}
// Starts after field 2, which the cards use for the contact's name, so the field found can differ
// between two contacts of the same name.
int ContactTextField() {
    for (int f = 3; f < kFieldCount; ++f)
        if (FieldInContact(f) && !FieldIsDate(f) && f != kSurnameField) return f;
    return -1;
}

// Builds the 40 bytes that open a notepad entry: 12, the date at 1, the time at 5, the user at 7,
// the name at 15 and 13 at the end. The user has 8 bytes and the name 24, and a longer text would
// run into what follows. The string is made with its length because the stamp holds NULs.
std::string Stamp(int32_t date, int16_t time, const char* user, const char* name) {
    uint8_t s[40] = {};
    s[0] = 12;
    codec::put_i32(s, 1, date);
    codec::put_i16(s, 5, time);
    std::memcpy(s + 7, user, std::strlen(user));
    std::memcpy(s + 15, name, std::strlen(name));
    s[39] = 13;
    return std::string(reinterpret_cast<char*>(s), 40);
}

// A database in a folder of its own. The destructor closes the database before the folder member
// is destroyed, as members go after the destructor's body. A test that closes the handle itself
// must set db to null, or it would be closed a second time.
struct Db {
    cardtest::ScratchFolder dir;
    HDB db = nullptr;
    explicit Db(const char* description = "Source list") {
        // The description matters to the tests: a merge names the source database by it in the
        // event it writes.
        db = CREATE_DB(dir.file("T").c_str(), "", description, nullptr, 2, 0);
    }
    ~Db() {
        if (db) CLOSE_DB(db);
    }
};

// The cards are written as brace lists, so the order of the members counts and those left out at
// the end are empty. In each contact the name must come first, because the loss check takes the
// first pair as the contact's name.
struct Card {
    std::vector<std::pair<int, std::string>> fields;
    std::vector<std::vector<std::pair<int, std::string>>> contacts;
    std::vector<std::string> keywords;
    std::string notepad0;
    std::vector<std::string> history;
};

// Stores a card and returns the record's address, or 0 as soon as one part fails. The record has
// to go in first, because contacts, keywords, notes and events all name it as their owner.
uint32_t AddCard(HDB db, const Card& c) {
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    for (auto& [f, v] : c.fields) FieldStoreValue(r.get(), nullptr, f, v.c_str());
    const uint32_t a = ADD_RECORD(db, r.get(), -1);
    if (!a) return 0;
    for (auto& fields : c.contacts) {
        auto k = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(k.get());
        for (auto& [f, v] : fields) FieldStoreValue(nullptr, k.get(), f, v.c_str());
        // The surname is derived from the values just stored, so this has to run after the loop
        // and before the contact is added.
        ContactDeriveSurname(k.get());
        k->owner = static_cast<int32_t>(a);
        if (!ADD_CONTACT(db, k.get())) return 0;
    }
    for (const std::string& w : c.keywords) {
        cvndb::KeywordImage k{};
        k.owner = static_cast<int32_t>(a);
        std::strcpy(k.text, w.c_str());
        if (!ADD_KEYWORD(db, &k)) return 0;
    }
    if (!c.notepad0.empty()) {
        // The chain is written first, since its head is known only afterwards and must then be put
        // into the record. The record is read again for this, because r still holds the image from
        // before the contacts and keywords were added.
        int32_t head = -1;
        if (!MpWriteChain(db, a, c.notepad0, &head)) return 0;
        READ_RECORD(db, r.get(), a, -1);
        r->notepad[0] = head;
        if (WRITE_RECORD(db, a, r.get()) != cvndb::kDbOk) return 0;
    }
    for (const std::string& text : c.history) {
        HistoryEventBlock e;
        e.setRecord(static_cast<int32_t>(a));
        e.setKind(kHistoryUser);
        e.setText(text);
        if (ADD_HISTORY(db, e.bytes()) != cvndb::kDbOk) return 0;
    }
    return a;
}

// Returns the event texts in the order the engine walks them. An event has 63 bytes ahead of its
// text, and the word at 61 is the text's length with its NUL. A length of 7 therefore gives 6
// characters, and 0 gives an empty text without going below zero.
std::vector<std::string> HistoryTexts(HDB db, uint32_t record) {
    std::vector<std::string> out;
    std::vector<uint8_t> buf(63 + 4096);
    for (uint32_t a = FIRST_HISTORY(db, buf.data(), record, buf.size()); a;
         a = NEXT_HISTORY(db, buf.data(), record, buf.size(), 1)) {
        const uint16_t n = codec::get_u16(buf.data(), 61);
        out.emplace_back(reinterpret_cast<const char*>(buf.data() + 63), n ? n - 1 : 0);
    }
    return out;
}
// The list comes in the engine's walking order, which need not be the order of adding, so expected
// lists have to follow the former.
std::vector<std::string> KeywordsOf(HDB db, uint32_t record) {
    std::vector<std::string> out;
    cvndb::KeywordImage k{};
    for (uint32_t id = FIRST_RECORDKEYWORD(db, &k, record); id; id = NEXT_RECORDKEYWORD(db, &k, record, 1))
        out.push_back(k.text);
    return out;
}
std::vector<std::string> ContactNames(HDB db, uint32_t record) {
    std::vector<std::string> out;
    auto c = std::make_unique<cvndb::ContactImage>();
    for (uint32_t a = FIRST_RECORDCONTACT(db, c.get(), record); a; a = NEXT_RECORDCONTACT(db, c.get(), record, 1))
        out.push_back(c->slot[kFieldMap[kContactNameField].contactSlot]);
    return out;
}
// A record that cannot be read gives a marker instead of an empty text, which a test could mistake
// for an empty notepad.
std::string Notepad(HDB db, uint32_t record, int n = 0) {
    auto r = std::make_unique<cvndb::RecordImage>();
    std::string text;
    if (READ_RECORD(db, r.get(), record, -1) != cvndb::kDbOk) return "<unreadable>";
    EXPECT_TRUE(MpReadChain(db, record, r->notepad[n], &text));
    return text;
}

struct RunResult {
    MergePurgeState s;
    bool ok = false;
};
// Runs one merge or purge as the tests need it. The work tables must be open before the drive and
// are closed after it whatever the outcome; the counts and the cancelled flag stay in the returned
// state. A purge passes the same handle as source and destination.
RunResult Drive(TestHooks& h, const MergePurgeDefinition& d, HDB source, HDB dest, const cardtest::ScratchFolder& dir) {
    RunResult r;
    EXPECT_TRUE(MergePurgeOpenWorkTables(&r.s, dir.file("MP1.TMP"), dir.file("MP2.TMP")));
    r.s.title = d.mode ? "Purging" : "Merging";
    r.ok = MergePurgeDrive(h, d, &r.s, source, dest);
    MergePurgeCloseWorkTables(&r.s);
    return r;
}

// The mode is set before the defaults, which keep it, and the action after them, because they
// reset it. The defaults match on fields 0 and 2; taking the contact name out leaves field 0 alone
// to decide.
MergePurgeDefinition ByCompany(uint16_t mode, uint16_t action) {
    MergePurgeDefinition d;
    d.mode = mode;
    MergePurgeDefaultDefinition(&d);
    d.match[kContactNameField] = 0;
    d.action = action;
    return d;
}

}  // namespace

// The inexact comparison ignores letter case and treats punctuation like blanks, a run of them
// counting as one. "Smith & Co." thus equals "SMITH CO", and "--" equals an empty value. It is no
// prefix match: "Acme" and "Acme Ltd" differ either way.
TEST(MergePurgeEngine, FieldComparison) {
    auto a = std::make_unique<cvndb::RecordImage>(), b = std::make_unique<cvndb::RecordImage>();
    struct Case {
        const char* x;
        const char* y;
        bool inexact, exact;
    } cases[] = {
        {"A&B Trading", "a b trading", true, false},
        {"Smith & Co.", "SMITH CO", true, false},
        {"Acme", "Acme", true, true},
        {"Acme", "Acme Ltd", false, false},
        {"", "--", true, false},
    };
    MergePurgeDefinition d;
    MergePurgeDefaultDefinition(&d);
    for (const Case& c : cases) {
        // Both images are cleared for each case, so nothing of a longer text from the case before
        // can remain.
        CLEAR_RECORDBUFFER(a.get());
        CLEAR_RECORDBUFFER(b.get());
        FieldStoreValue(a.get(), nullptr, 0, c.x);
        FieldStoreValue(b.get(), nullptr, 0, c.y);
        FieldValues va, vb;
        FieldMapPointers(a.get(), nullptr, &va);
        FieldMapPointers(b.get(), nullptr, &vb);
        d.match[0] = kMatchCompared;
        EXPECT_EQ(MergePurgeFieldsMatch(d, 0, va, vb), c.inexact) << c.x << " / " << c.y;
        d.match[0] = kMatchCompared | kMatchExact;
        EXPECT_EQ(MergePurgeFieldsMatch(d, 0, va, vb), c.exact) << c.x << " / " << c.y;
    }
}

// Three matching records A, B, C in a purge: A goes into B, B (which
// absorbed A) into nothing, C into B; the action falls on A and C.
TEST(MergePurgeEngine, PurgeWalkPairsAndActions) {
    Db t;
    ASSERT_TRUE(t.db);
    // Equal keys: file order is index order.
    const uint32_t a = AddCard(t.db, {{{0, "Acme Co"}}});
    const uint32_t b = AddCard(t.db, {{{0, "Acme Co"}}});
    const uint32_t c = AddCard(t.db, {{{0, "Acme Co"}}});
    const uint32_t other = AddCard(t.db, {{{0, "Zenith"}}});
    ASSERT_TRUE(a && b && c && other);
    TestHooks h;
    RunResult r = Drive(h, ByCompany(kMergePurgePurge, kDupTag), t.db, t.db, t.dir);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.s.duplicates, 2u);
    EXPECT_EQ(r.s.inserted, 0u);
    auto rec = std::make_unique<cvndb::RecordImage>();
    for (auto [addr, tagged] : {std::pair{a, 1}, {b, 0}, {c, 1}, {other, 0}}) {
        ASSERT_EQ(READ_RECORD(t.db, rec.get(), addr, -1), cvndb::kDbOk);
        EXPECT_EQ(rec->tag, tagged) << addr;
    }
    // The order is checked too: the notices come as the walk reaches A and then C, and there is
    // none for B, which only receives.
    const std::vector<std::pair<int, uint32_t>> want{{kMpTagChanged, a}, {kMpTagChanged, c}};
    EXPECT_EQ(h.notices, want);

    // The filter over the remembered pairs {A, B} and {C, B}.
    MergePurgeState s;
    ASSERT_TRUE(MergePurgeOpenWorkTables(&s, t.dir.file("W1"), t.dir.file("W2")));
    // Only the pair A into B is remembered here. B may take in C as well, since it is already a
    // destination. B may not go into C, because A's data would move on with it, and A may neither
    // receive nor be a source again. No record pairs with itself.
    ASSERT_TRUE(MergePurgeRememberPair(&s, a, b));
    struct Case {
        uint32_t candidate, source;
        bool allowed;
    } cases[] = {{b, c, true}, {a, c, false}, {c, c, false}, {c, b, false}, {c, a, false}, {other, c, true}};
    for (const Case& k : cases)
        EXPECT_EQ(MergePurgePairAllowed(s, t.db, t.db, k.candidate, k.source), k.allowed) << k.candidate << "<-" << k.source;
    // The second handle is just an address that differs from t.db. Two different handles mean a
    // merge, where equal record addresses belong to different databases and so are no conflict.
    EXPECT_TRUE(MergePurgePairAllowed(s, t.db, reinterpret_cast<HDB>(&s), a, a));  // a merge allows all
    MergePurgeCloseWorkTables(&s);
}

// The very first poll answers Cancel while a record is still being handled. The run then fails and
// is marked cancelled, unlike a Cancel noticed between two records.
TEST(MergePurgeEngine, CancelEndsTheRunWithoutInserting) {
    Db src, dst("Destination");
    ASSERT_TRUE(AddCard(src.db, {{{0, "Acme"}}}) && AddCard(src.db, {{{0, "Beta"}}}));
    ASSERT_TRUE(AddCard(dst.db, {{{0, "Acme"}}}));
    TestHooks h;
    h.pollsBeforeCancel = 0;
    RunResult r = Drive(h, ByCompany(kMergePurgeMerge, kDupNothing), src.db, dst.db, src.dir);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.s.cancelled);
    EXPECT_EQ(r.s.inserted, 0u);
    EXPECT_EQ(COUNT_RECORDS(dst.db), 1u);
}

// Cancel noticed between records ends the run as done: the records before
// it stay merged and the counts are kept for the closing report.
TEST(MergePurgeEngine, CancelBetweenRecordsEndsTheRunAsDone) {
    Db src, dst("Destination");
    ASSERT_TRUE(AddCard(src.db, {{{0, "Acme"}}}) && AddCard(src.db, {{{0, "Beta"}}}) &&
                AddCard(src.db, {{{0, "Gamma"}}}));
    TestHooks h;
    h.pollsBeforeCancel = 1;  // the empty target is searched without a poll
    RunResult r = Drive(h, ByCompany(kMergePurgeMerge, kDupNothing), src.db, dst.db, src.dir);
    // Two of the three records are in when the second poll answers Cancel. The result is true and
    // the cancelled flag stays clear, so a caller can tell this end from a full run only by the
    // counts.
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.s.cancelled);
    EXPECT_EQ(r.s.inserted, 2u);
    EXPECT_EQ(r.s.processed, 2u);
    EXPECT_EQ(COUNT_RECORDS(dst.db), 2u);
}

// A merge copies a record with no duplicate whole: contacts, keywords, a
// notepad of three blocks with sound links, and its history; a duplicate
// under action 4 keeps both records.
TEST(MergePurgeEngine, MergeInsertsWholeRecordsAndNeverDeletes) {
    Db src, dst("Destination");
    // The stamp's 40 bytes and 600 letters make 640 characters, more than one block holds, so the
    // copy has to build links of its own.
    std::string note = Stamp(700000, 600, "FRED", "Ann") + std::string(600, 'n');
    const uint32_t s1 = AddCard(src.db, {{{0, "New Co"}}, {{{2, "Ann Lee"}}, {{2, "Bob Ray"}}}, {"VIP", " #FRED#"}, note, {"called"}});
    const uint32_t s2 = AddCard(src.db, {{{0, "Old Co"}}});
    const uint32_t d1 = AddCard(dst.db, {{{0, "OLD CO"}}});
    ASSERT_TRUE(s1 && s2 && d1);
    TestHooks h;
    // The delete action is passed on purpose. In a merge it must leave the duplicate in the
    // source, which the counts of two on both sides show.
    RunResult r = Drive(h, ByCompany(kMergePurgeMerge, kDupDelete), src.db, dst.db, src.dir);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.s.inserted, 1u);
    EXPECT_EQ(r.s.duplicates, 1u);
    EXPECT_EQ(r.s.insertFailures, 0u);
    EXPECT_EQ(COUNT_RECORDS(dst.db), 2u);
    EXPECT_EQ(COUNT_RECORDS(src.db), 2u);
    auto rec = std::make_unique<cvndb::RecordImage>();
    EXPECT_EQ(READ_RECORD(dst.db, rec.get(), d1, -1), cvndb::kDbOk);
    // The copy gets an address of its own in the destination, so it is looked up by its company
    // name and not by s1.
    const uint32_t copy = FIND_RECORD(dst.db, rec.get(), "New Co", 0);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(ContactNames(dst.db, copy), (std::vector<std::string>{"Ann Lee", "Bob Ray"}));
    // The user tag comes back first although it was added second.
    EXPECT_EQ(KeywordsOf(dst.db, copy), (std::vector<std::string>{" #FRED#", "VIP"}));
    EXPECT_EQ(Notepad(dst.db, copy), note);
    // The new chain: three blocks, each naming its neighbours.
    ASSERT_EQ(READ_RECORD(dst.db, rec.get(), copy, -1), cvndb::kDbOk);
    uint8_t blk[270];
    // Walks the chain by the links in each block: the owner at 0, the next block at 4 and the
    // previous one at 10, with -1 at either end. The owner must be the new record, not the
    // source's.
    int32_t at = rec->notepad[0], prev = -1;
    int blocks = 0;
    // The limit of ten ends the walk if the links should form a ring.
    while (at != -1 && blocks < 10) {
        ASSERT_EQ(READ_NOTEBLOCK(dst.db, blk, static_cast<uint32_t>(at)), cvndb::kDbOk);
        EXPECT_EQ(codec::get_u32(blk, 0), copy);
        EXPECT_EQ(static_cast<int32_t>(codec::get_u32(blk, 10)), prev);
        prev = at;
        at = static_cast<int32_t>(codec::get_u32(blk, 4));
        ++blocks;
    }
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(HistoryTexts(dst.db, copy), (std::vector<std::string>{"Merged from database 'Source list'", "called"}));
    EXPECT_EQ(std::count(h.notices.begin(), h.notices.end(), std::pair{kMpRecordAdded, copy}), 1);
    EXPECT_EQ(std::count_if(h.notices.begin(), h.notices.end(), [](auto& n) { return n.first == kMpRecordDeleted; }), 0);
}

// A notepad is an optional lead text followed by stamped entries. The two sides are paired by
// stamp without regard to letter case. An entry with the same stamp and the same text is kept
// once, and one with other text is kept twice, with the destination's first. The replace flag
// affects the lead only, as the third case shows.
TEST(MergePurgeNotes, SectionsMergeWithoutLoss) {
    const std::string s1 = Stamp(700000, 600, "FRED", "Ann"), s2 = Stamp(700001, 60, "JO", "Bob"),
                      s3 = Stamp(699999, 0, "JO", "Cy");
    struct Case {
        const char* what;
        std::string dest, source;
        bool replace;
        std::string want;
    } cases[] = {
        {"empty destination", "", "lead\n" + s1 + "one\n", false, "lead\n" + s1 + "one\n"},
        {"lead texts both kept", "mine\n", "theirs\n", false, "mine\ntheirs\n"},
        {"lead replaced when asked", "mine\n" + s1 + "one\n", "theirs\n", true, "theirs\n" + s1 + "one\n"},
        {"same stamp, other text: both, destination first", s1 + "ours\n", s1 + "yours\n", false,
         s1 + "ours\n" + s1 + "yours\n"},
        {"same stamp, user in other case, same text", s1 + "x\n", Stamp(700000, 600, "fred", "ANN") + "x\n", false,
         s1 + "x\n"},
        {"entries only on one side, sorted by stamp", s2 + "later\n", s3 + "early\n" + s1 + "mid\n", false,
         s3 + "early\n" + s1 + "mid\n" + s2 + "later\n"},
        {"rewrapped text is the same", s1 + "a\x0E" "b\n", s1 + "a b\n", false, s1 + "a\x0E" "b\n"},
        // Equal signatures, other text: "ab" and "ba" XOR alike over 4 bytes.
        {"equal signatures, other text", s1 + "ab\n", s1 + "a\nb\n" "", false, s1 + "ab\n" + s1 + "a\nb\n"},
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(MpMergeNotepad(c.dest, c.source, c.replace, false, &changed), c.want) << c.what;
        // The flag has to be true exactly when the result differs from the destination's text, so
        // a merge that adds nothing reports no change.
        EXPECT_EQ(changed, c.want != c.dest) << c.what;
    }
    // Confirms that the last case really has equal signatures. Without that it would not show that
    // the texts themselves are compared before an entry is dropped as a double.
    EXPECT_EQ(MpNoteSignature("ab\n"), MpNoteSignature("a\nb\n"));
}

// Duplicate pairs in one database, purged with action 4 under the
// defaults (every field copied, blank or not): every value, contact,
// keyword, note text and event that existed before is on the surviving
// record, or, for a value the update replaced, in its Modify events.
TEST(MergePurgeEngine, PurgeWithDeleteLosesNothing) {
    const int f1 = TextField(0), f2 = TextField(1), cf = ContactTextField();
    ASSERT_GE(f1, 0);
    ASSERT_GE(f2, 0);
    ASSERT_GE(cf, 0);
    const std::string st = Stamp(700000, 600, "FRED", "Ann");
    struct Pair {
        const char* what;
        Card source, dest;
    } pairs[] = {
        {"fields on one side only", {{{0, "Alpha"}, {f1, "src only"}}, {{{2, "Ann"}}}},
         {{{0, "ALPHA"}, {f2, "dest only"}}, {{{2, "Ann"}}}}},
        {"contacts, keywords and user tags",
         {{{0, "Beta"}}, {{{2, "Ann"}, {cf, "Sales"}}, {{2, "Bob"}}}, {"VIP", " #FRED#"}},
         {{{0, "Beta"}}, {{{2, "ann"}, {cf, "Office"}}}, {"OLD", " #JO#"}}},
        {"lead text and same stamp with other text",
         {{{0, "Gamma"}}, {{{2, "Cy"}}}, {}, "their lead\n" + st + "their words\n"},
         {{{0, "Gamma"}}, {{{2, "Cy"}}}, {}, "our lead\n" + st + "our words\n"}},
        {"history on both sides", {{{0, "Delta"}}, {{{2, "Di"}}}, {}, "", {"src call", "src mail"}},
         {{{0, "Delta"}}, {{{2, "Di"}}}, {}, "", {"dest call"}}},
    };
    for (const Pair& p : pairs) {
        Db t;
        ASSERT_TRUE(t.db);
        // The source is added first. Records with equal keys are walked in file order and the
        // earlier one goes into the later, so dst is the address that survives.
        const uint32_t src = AddCard(t.db, p.source), dst = AddCard(t.db, p.dest);
        ASSERT_TRUE(src && dst) << p.what;
        MergePurgeDefinition d;
        d.mode = kMergePurgePurge;
        MergePurgeDefaultDefinition(&d);
        d.action = kDupDelete;
        TestHooks h;
        RunResult r = Drive(h, d, t.db, t.db, t.dir);
        EXPECT_TRUE(r.ok) << p.what;
        EXPECT_EQ(r.s.duplicates, 1u) << p.what;
        ASSERT_EQ(COUNT_RECORDS(t.db), 1u) << p.what;

        auto rec = std::make_unique<cvndb::RecordImage>();
        ASSERT_EQ(READ_RECORD(t.db, rec.get(), dst, -1), cvndb::kDbOk) << p.what;
        FieldValues v;
        FieldMapPointers(rec.get(), nullptr, &v);
        const std::vector<std::string> events = HistoryTexts(t.db, dst);
        // The value is looked for inside its quotes, so that a short one like 'Ann' is not found
        // by chance within a longer word.
        auto inEvents = [&](const std::string& s) {
            for (const std::string& e : events)
                if (e.find("'" + s + "'") != std::string::npos) return true;
            return false;
        };
        for (const Card* side : {&p.source, &p.dest}) {
            // "Alpha" and "ALPHA" match, yet only one spelling can stay in the field. The other
            // has to turn up in an event, and the comparison is therefore exact.
            for (auto& [f, value] : side->fields)
                EXPECT_TRUE(v.Text(f) == value || inEvents(value)) << p.what << ": field " << f << " " << value;
            for (auto& contact : side->contacts) {
                const std::vector<std::string> names = ContactNames(t.db, dst);
                bool kept = false;
                // Names are compared exactly here as well: of "Ann" and "ann" one stays on the
                // contact and the other must be found in an event.
                for (const std::string& n : names) kept = kept || n == contact[0].second;
                EXPECT_TRUE(kept || inEvents(contact[0].second)) << p.what << ": contact " << contact[0].second;
            }
            for (const std::string& k : side->keywords) {
                const std::vector<std::string> have = KeywordsOf(t.db, dst);
                EXPECT_NE(std::find(have.begin(), have.end(), k), have.end()) << p.what << ": keyword " << k;
            }
            const std::string notes = Notepad(t.db, dst);
            // The notes are checked section by section, because the merged notepad puts the other
            // side's text between a card's lead and its entry. The card's notepad would not be
            // found there in one piece.
            for (const MpNoteSection& s : MpSplitSections(side->notepad0))
                EXPECT_NE(notes.find(s.stamp + s.text), std::string::npos) << p.what << ": note " << s.text;
            for (const std::string& e : side->history)
                EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << p.what << ": event " << e;
        }
        if (std::string(p.what) == "contacts, keywords and user tags") {
            // The contact field the update replaced is in a contact Modify event.
            bool logged = false;
            for (const std::string& e : events) logged = logged || e.find("From 'Office', To 'Sales'") != std::string::npos;
            EXPECT_TRUE(logged);
            // The keyword gained has the card's keyword event.
            EXPECT_NE(std::find(events.begin(), events.end(), "Added: 'VIP'"), events.end());
        }
    }
}

// A pair whose combining fails is acted on by neither side: the run stops
// and the duplicate is not deleted.
TEST(MergePurgeEngine, FailedCombiningDeletesNothing) {
    Db t;
    const int f1 = TextField(0);
    const uint32_t src = AddCard(t.db, {{{0, "Alpha"}, {f1, "new"}}, {{{2, "Ann"}}}});
    const uint32_t dst = AddCard(t.db, {{{0, "Alpha"}, {f1, "old"}}, {{{2, "Ann"}}}});
    ASSERT_TRUE(src && dst);
    MergePurgeDefinition d;
    d.mode = kMergePurgePurge;
    MergePurgeDefaultDefinition(&d);
    d.action = kDupDelete;
    TestHooks h;
    // Replacing "old" needs an event that keeps the old value. With the store failing, the run
    // must end before the field is overwritten and before the delete action is reached.
    h.eventsFail = true;  // the old value cannot be kept
    RunResult r = Drive(h, d, t.db, t.db, t.dir);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(COUNT_RECORDS(t.db), 2u);
    auto rec = std::make_unique<cvndb::RecordImage>();
    ASSERT_EQ(READ_RECORD(t.db, rec.get(), dst, -1), cvndb::kDbOk);
    FieldValues v;
    FieldMapPointers(rec.get(), nullptr, &v);
    // The surviving field shows that the new value was not written ahead of the event.
    EXPECT_STREQ(v.Text(f1), "old");
}

// The results here are 120 for the next page, 121 for the previous, 1 to accept and 2 to cancel.
// Passing the end page accepts: an edit from 1 to 5 shows pages 1 to 4 and is then done. Going
// back from the first page of an edit accepts as well.
TEST(MergePurgeWizard, PageOrder) {
    struct Case {
        const char* what;
        int first, end;
        std::vector<int> results;
        std::vector<int> steps;
        int accepted;
    } cases[] = {
        {"run straight through", 0, 6, {120, 120, 120, 120, 120, 1}, {0, 1, 2, 3, 4, 5}, 1},
        {"loaded and run at once", 0, 6, {1}, {0}, 1},
        {"back from the match page", 0, 6, {120, 120, 121, 120, 2}, {0, 1, 2, 1, 2}, 0},
        {"edit: back on the first page accepts", 1, 5, {121}, {1}, 1},
        {"edit ends after the action page", 1, 5, {120, 120, 120, 120}, {1, 2, 3, 4}, 1},
    };
    for (const Case& c : cases) {
        std::vector<int> steps;
        size_t k = 0;
        const int r = MergePurgeWizardDrive(c.first, c.end, [&](int step) {
            steps.push_back(step);
            // When the listed results run out the page answers Cancel, so a drive that shows too
            // many pages ends with a failed comparison instead of looping on.
            return k < c.results.size() ? c.results[k++] : kMpPageCancel;
        });
        EXPECT_EQ(r, c.accepted) << c.what;
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

TEST(MergePurgeWizard, FieldListsAndLoadedDefinitions) {
    MergePurgeDefinition d;
    MergePurgeDefaultDefinition(&d);
    d.sortField = 7;
    // The lists count fields from 1, so field 7 is shown as 8.
    EXPECT_EQ(MpSortFieldEntry(7, "City"), "8:\tCity");
    // Field 7 has no match word set by the defaults. It is marked because it is the sort field.
    EXPECT_EQ(MpMarkedFieldEntry(7, MpMatchMarked(d, 7), "City"), "8:>>\tCity");
    EXPECT_EQ(MpMarkedFieldEntry(3, MpMatchMarked(d, 3), "Title"), "4:\tTitle");
    EXPECT_FALSE(MpToggleMatch(&d, 7));  // the sort field keeps its mark
    EXPECT_TRUE(MpMatchMarked(d, 7));
    // The result tells whether the toggle was carried out, not the new state: it is true for
    // setting the mark and also for clearing it.
    EXPECT_TRUE(MpToggleMatch(&d, 3));
    EXPECT_TRUE(MpMatchMarked(d, 3));
    EXPECT_TRUE(MpToggleMatch(&d, 3));
    EXPECT_FALSE(MpMatchMarked(d, 3));
    for (uint16_t mode : {kMergePurgeMerge, kMergePurgePurge}) {
        d.mode = mode;
        d.action = kDupDelete;
        // A definition saved for a purge may hold the delete action. Loaded for a merge it becomes
        // "nothing", while a purge keeps it.
        MpFitLoadedToMode(&d);
        EXPECT_EQ(d.action, mode == kMergePurgeMerge ? kDupNothing : kDupDelete);
    }
}

// Contact match fields: with contacts combined only the record fields
// decide; without, one of the candidate's contacts must match the source
// contact. A contact sort field walks the contact index.
TEST(MergePurgeEngine, ContactMatchFieldsAndContactSortField) {
    // The destination card has the contacts Ann and Bob under "Acme". In the fourth case the
    // company differs, but the walk over contact names finds Bob, and that alone makes the
    // duplicate.
    struct Case {
        const char* what;
        bool combineContacts;
        uint16_t sortField;
        std::string company, contact;
        bool duplicate;
    } cases[] = {
        {"second contact matches", false, 0, "Acme", "Bob", true},
        {"no contact matches", false, 0, "Acme", "Cy", false},
        {"contacts combined: record decides", true, 0, "Acme", "Cy", true},
        {"contact sort field", false, kContactNameField, "Other name", "Bob", true},
        {"contact sort field, no such contact", false, kContactNameField, "Acme", "Dan", false},
    };
    for (const Case& c : cases) {
        Db src, dst("Destination");
        ASSERT_TRUE(AddCard(dst.db, {{{0, "Acme"}}, {{{2, "Ann"}}, {{2, "Bob"}}}}));
        ASSERT_TRUE(AddCard(src.db, {{{0, c.company}}, {{{2, c.contact}}}}));
        MergePurgeDefinition d;
        MergePurgeDefaultDefinition(&d);
        d.sortField = c.sortField;
        // The company has to leave the match fields here, or "Other name" against "Acme" would
        // rule the pair out before the contact could decide.
        if (c.sortField != 0) d.match[0] = 0;
        if (!c.combineContacts) d.options &= ~kCombineContacts;
        TestHooks h;
        RunResult r = Drive(h, d, src.db, dst.db, src.dir);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.s.duplicates, c.duplicate ? 1u : 0u) << c.what;
        // The one source record is either a duplicate or inserted, never both and never neither.
        EXPECT_EQ(r.s.inserted, c.duplicate ? 0u : 1u) << c.what;
    }
}

TEST(MergePurgeEngine, SortFieldMustBeIndexed) {
    Db t;
    MergePurgeDefinition d;
    MergePurgeDefaultDefinition(&d);
    EXPECT_TRUE(MergePurgeSortFieldIndexed(t.db, d));
    cvndb::DbHeader* h = LOCK_DBHEADER(t.db);
    // The field is taken from the database's own header, so the test does not depend on which
    // fields are indexed. The header is locked only for this search and released before the next
    // call on the database.
    int plain = -1;
    for (int f = 0; f < kFieldCount && plain < 0; ++f)
        if (!(h->config.fields[f].options & cvndb::kFieldIndexed)) plain = f;
    UNLOCK_DBHEADER(t.db);
    ASSERT_GE(plain, 0);
    d.sortField = static_cast<uint16_t>(plain);
    EXPECT_FALSE(MergePurgeSortFieldIndexed(t.db, d));
    // 76 is one past the last field, 75, and must be refused like a field without an index.
    d.sortField = 76;
    EXPECT_FALSE(MergePurgeSortFieldIndexed(t.db, d));
}

// A record that cannot be read or added is reported and not counted.
TEST(MergePurgeEngine, InsertReportsWhatItCouldNotCopy) {
    Db src, dst("Destination");
    const uint32_t rec = AddCard(src.db, {{{0, "Acme"}}, {{{2, "Ann"}}}});
    ASSERT_TRUE(rec);
    // A handle whose header reads but which takes no records.
    CLOSE_DB(dst.db);
    dst.db = OPEN_DBREBUILD(dst.dir.file("T").c_str());
    ASSERT_TRUE(dst.db);
    MergePurgeDefinition d;
    MergePurgeDefaultDefinition(&d);
    TestHooks hooks;
    MergePurgeState s;
    ASSERT_TRUE(MergePurgeOpenWorkTables(&s, src.dir.file("W1"), src.dir.file("W2")));
    // The first call can read the record but not add it. The second is given an address that holds
    // no record and fails on the reading. Neither may raise the inserted count.
    EXPECT_FALSE(MergePurgeInsertRecord(hooks, d, &s, src.db, dst.db, rec));
    EXPECT_FALSE(MergePurgeInsertRecord(hooks, d, &s, src.db, dst.db, rec + 4096));
    EXPECT_EQ(s.inserted, 0u);
    MergePurgeCloseWorkTables(&s);
    // A handle from OPEN_DBREBUILD is closed by its own counterpart. Setting it to null then keeps
    // Db's destructor from passing it to CLOSE_DB.
    CLOSE_DBREBUILD(dst.db);
    dst.db = nullptr;
}
