// Engine tests: converted databases, set files of both versions and their
// passwords, records, extras, notes, history, items, locks between handles
// and between processes, damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/storekey.h"
#include "converted.h"
#include "engine_util.h"
#include "platform/cvndb.h"
#include "store/contacts.h"
#include "store/env.h"
#include "store/keywords.h"
#include "store/records.h"
#include "store/result.h"
#include "store/scramble.h"

using namespace cvndb;
using enginetest::Images;
using enginetest::ScratchDir;
using enginetest::slot;

namespace {

using enginetest::OldDatabase;
using enginetest::OldProspect;

// Owns one handle and closes it at scope end, including when a failed ASSERT returns early from a
// test. The handle may be null after a refused open, so tests check h before using it.
struct Db {
    HDB h = nullptr;
    explicit Db(HDB db) : h(db) {}
    ~Db() {
        if (h) CLOSE_DB(h);
    }
    // Ends the handle before the scope does. Clearing h keeps the destructor from closing the same
    // handle again.
    void close() {
        if (h) CLOSE_DB(h);
        h = nullptr;
    }
};

// The text of a note chain as its blocks' counts give it.
std::string chain_text(HDB db, int32_t first, std::vector<uint16_t>* counts = nullptr) {
    // Block layout used here: next address at offset 4, text count at 8, text from 14. The next
    // address is taken from the block just read, and 0xFFFFFFFF, which is -1 in the record's
    // notepad field, ends the walk. The size bound stops a chain that loops through blocks with
    // text.
    std::string text;
    uint8_t blk[kNoteBlock];
    for (uint32_t a = static_cast<uint32_t>(first); a != 0xFFFFFFFFu && text.size() < 100000;
         a = codec::get_u32(blk, 4)) {
        if (READ_NOTEBLOCK(db, blk, a) != kDbOk) return "<unreadable>";
        // The raw count goes to the caller, while the append takes at most 256 bytes: 14 + 256 =
        // 270 is the block size, so a larger count cannot read past blk.
        uint16_t n = codec::get_u16(blk, 8);
        if (counts) counts->push_back(n);
        text.append(reinterpret_cast<const char*>(blk + 14), std::min<size_t>(n, 256));
    }
    return text;
}

// strnlen stops at kSlotSize, so a slot filled to its end without a terminating zero is not read
// beyond its bounds.
std::string contact_slot(const ContactImage& c, int s) { return std::string(c.slot[s], strnlen(c.slot[s], kSlotSize)); }

}  // namespace

// Converts the sample database twice, with and without an owner password, checks the raw bytes of
// the files, then reads the same data back through the handle functions. The addresses that the
// converter reports in conv are what the engine must return.
TEST(EngineConverted, BothFixturesOpenThroughOpenDbAndReadBackAsWritten) {
    const OldDatabase old = enginetest::SampleOldDatabase();
    for (std::string pw : {"", "Owner"}) {
        SCOPED_TRACE("password '" + pw + "'");
        ScratchDir dir;
        std::string base = dir.file("CONV");
        enginetest::Converted conv = enginetest::WriteConverted(base, old, pw);
        ASSERT_EQ(conv.cards.size(), old.prospects.size());
        auto cvn = enginetest::read_all(base + ".CVN");
        ASSERT_EQ(cvn.size(), 1783u);
        // The word at offset 33 is the password length; the password slot itself begins at 16.
        EXPECT_EQ(codec::get_u16(cvn.data(), 33), pw.size());
        if (pw.empty()) {
            // Bytes 16 to 34 take in the slot and the length word at 33, so this range also proves
            // that the length was left at zero.
            EXPECT_TRUE(std::all_of(cvn.begin() + 16, cvn.begin() + 35, [](uint8_t b) { return b == 0; }));
        }
        auto mdt = enginetest::read_all(base + ".MDT");
        ASSERT_EQ(mdt.size(), 259u);
        EXPECT_EQ(codec::get_u16(mdt.data(), 35), 0x0100);
        // Every store file keyed with the built-in key, and the menu file's
        // slot holding it.
        uint8_t key[6];
        // The scramble works in place, so the key is copied first. What a store file holds is the
        // built-in key scrambled with itself.
        std::memcpy(key, storekey::kDefault, 6);
        store::StoreScramblePassword(key, 6, storekey::kDefault);
        // The number is where the password slot starts in that file. The note file's slot starts
        // one byte earlier, at 15. Inside this loop the name slot hides the helper function of the
        // same name.
        for (auto [ext, slot] : std::vector<std::pair<std::string, size_t>>{
                 {".RDT", 16}, {".RIX", 16}, {".CDT", 16}, {".CIX", 16}, {".KDT", 16}, {".KIX", 16}, {".NDT", 15},
                 {".MDT", 16}}) {
            auto bytes = enginetest::read_all(base + ext);
            // The length word sits 17 bytes after the start of the slot, so slot + 19 is the end
            // of what is compared below; for a slot at 16 that is the word at 33 and 34.
            ASSERT_GT(bytes.size(), slot + 19) << ext;
            EXPECT_EQ(0, std::memcmp(bytes.data() + slot, key, 6)) << ext;
            EXPECT_EQ(codec::get_u16(bytes.data(), slot + 17), 6) << ext;
        }

        // The name is given with a lower-case extension here, while other tests pass the bare base
        // name; the open takes both.
        Db db(OPEN_DB((base + ".cvn").c_str()));
        ASSERT_TRUE(db.h);
        DbHeader* h = LOCK_DBHEADER(db.h);
        EXPECT_EQ(h->config.level, 0);
        EXPECT_STREQ(h->description, "Converted Database");
        EXPECT_STREQ(h->config.fields[0].name, "Firm");
        EXPECT_STREQ(h->config.fields[10].name, "Mobile");
        EXPECT_STREQ(h->config.fields[12].name, "Job");
        EXPECT_STREQ(h->config.fields[19].name, "Next");
        EXPECT_STREQ(h->config.fields[36].name, "User 11");
        EXPECT_STREQ(h->config.notepads[1].name, "Visits");
        EXPECT_STREQ(h->config.notepads[9].name, "Last pad");
        EXPECT_EQ(h->config.special[kCompany], 0);
        EXPECT_EQ(h->password_length, pw.size());
        // The password was given as "Owner" and is held folded to upper case.
        EXPECT_STREQ(h->password, pw.empty() ? "" : "OWNER");
        // The password check of the open: the owner password in any case.
        for (const char* entry : {"Owner", "owner", "OWNER"})
            EXPECT_EQ(CHECK_DBPASSWORD(db.h, entry), kDbFullAccess) << entry;
        // An entry that merely begins with the password must not pass. With a password length of
        // zero there is nothing to compare, and the answer is full access for whatever was
        // entered.
        EXPECT_EQ(CHECK_DBPASSWORD(db.h, "Ownerx"), pw.empty() ? kDbFullAccess : kDbRefused);
        EXPECT_EQ(CHECK_DBPASSWORD(db.h, ""), pw.empty() ? kDbFullAccess : kDbRefused);

        auto im = std::make_unique<Images>();
        auto con = std::make_unique<ContactImage>();
        ASSERT_EQ(COUNT_RECORDS(db.h), 3u);
        ASSERT_EQ(COUNT_CONTACTS(db.h), 3u);
        // FIRST_RECORD and NEXT_RECORD return the record's address and fill the image; 0 marks the
        // end. The walk has to meet the cards in the order in which the converter wrote them.
        uint32_t a = FIRST_RECORD(db.h, &im->rec);
        for (size_t i = 0; i < old.prospects.size(); ++i) {
            const OldProspect& p = old.prospects[i];
            SCOPED_TRACE(p.company);
            ASSERT_EQ(a, conv.cards[i]);
            const std::string texts[9] = {p.company,  p.street1,       p.street2,       p.suburb,         p.state,
                                          p.postcode, p.business_type, p.business_size, p.representative};
            for (int s = 0; s < 9; ++s) EXPECT_EQ(slot(im->rec, s), texts[s]) << s;
            // Slots 9 to 24 have no source in the old database and must come out empty rather than
            // with leftover bytes.
            for (int s = 9; s < 25; ++s) EXPECT_EQ(slot(im->rec, s), "") << s;
            EXPECT_EQ(im->rec.tag, p.flag);
            // The holder is the number of the user who has claimed the record; 0 means nobody has.
            EXPECT_EQ(im->rec.holder, 0);
            for (int n = 0; n < kNotepads; ++n) {
                // A notepad without text has no chain at all, not a chain with an empty block: its
                // start address is -1.
                if (p.notepads[n].empty()) {
                    EXPECT_EQ(im->rec.notepad[n], -1) << n;
                    continue;
                }
                EXPECT_EQ(static_cast<uint32_t>(im->rec.notepad[n]), conv.chains[i][n]) << n;
                std::vector<uint16_t> counts;
                // The stored text includes its terminating zero and the count covers it, so the
                // expected string gets one more byte.
                EXPECT_EQ(chain_text(db.h, im->rec.notepad[n], &counts), p.notepads[n] + '\0') << n;
                // A text of 256 characters is 257 bytes with its zero, one more than a block
                // holds. The chain must therefore be two blocks with counts 256 and 1.
                if (p.notepads[n].size() == 256) {
                    EXPECT_EQ(counts, (std::vector<uint16_t>{256, 1}));
                }
            }

            ASSERT_EQ(FIRST_RECORDCONTACT(db.h, con.get(), a), conv.contacts[i]);
            const std::string ctexts[9] = {p.title, p.contact, p.office, p.facsimile, "", "",
                                           p.position, p.department, p.search_key};
            for (int s = 0; s < 9; ++s) EXPECT_EQ(contact_slot(*con, s), ctexts[s]) << s;
            // Contact slots 9 to 12 hold day numbers as four raw bytes, not text. They are copied
            // out with memcpy because a char array need not be aligned for an int32_t. The fourth
            // day has no source and stays 0.
            const int32_t days[4] = {p.first_contact, p.last_contact, p.next_contact, 0};
            for (int d = 0; d < 4; ++d) {
                int32_t day;
                std::memcpy(&day, con->slot[9 + d], 4);
                EXPECT_EQ(day, days[d]) << d;
            }
            EXPECT_EQ(con->owner, static_cast<int32_t>(a));
            EXPECT_EQ(con->secondary, 0);
            // The card has just the one contact made from the prospect, so the step to the next
            // one gives 0.
            EXPECT_EQ(NEXT_RECORDCONTACT(db.h, con.get(), a, 1), 0u);

            std::vector<std::string> want, got;
            for (std::string k : p.keywords) {
                // Builds the expected keywords: trailing blanks go, letters become upper case,
                // blank entries are dropped. For an entry of blanks find_last_not_of gives npos,
                // npos + 1 wraps to 0, and erase(0) empties the string.
                k.erase(k.find_last_not_of(' ') + 1);
                std::transform(k.begin(), k.end(), k.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
                if (!k.empty()) want.push_back(k);
            }
            KeywordImage kw{};
            for (uint32_t id = FIRST_RECORDKEYWORD(db.h, &kw, a); id; id = NEXT_RECORDKEYWORD(db.h, &kw, a, 1))
                got.push_back(kw.text);
            // Just the expected list is sorted. The stored keywords must already arrive in that
            // order from the index, so sorting got as well would hide an index out of order.
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want);
            a = NEXT_RECORD(db.h, &im->rec, a, 1);
        }
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(COUNT_KEYWORDS(db.h), 3u);
        // The stores' indexes as the converter left them.
        EXPECT_EQ(FIND_RECORD(db.h, &im->rec, "B", 0), conv.cards[1]);
        int32_t from = 0;
        // The tag index takes its key as the raw bytes of an int32_t, not as text, hence the cast
        // of the address of from.
        EXPECT_EQ(FIND_RECORD(db.h, &im->rec, reinterpret_cast<const char*>(&from), store::kCardTagIndex), conv.cards[2]);
        EXPECT_EQ(FIND_CONTACT(db.h, con.get(), "JONES", 2), conv.contacts[1]);
        // chains[0][1] is the first block of the second notepad of the first card. The search
        // starts from a block address, not from a record.
        EXPECT_EQ(SEARCH_NOTEPAD(db.h, conv.chains[0][1], "SPRING ORDER"), 1);
    }
}

// Opens a converted database, changes header fields that lie far apart, writes the header, and
// then checks the file twice: byte by byte after unscrambling, and through a new open. A moved
// offset shows in the first check even if reading and writing agree with each other.
TEST(EngineSetFile, HeaderWrittenAsVersion2AndReadBack) {
    ScratchDir dir;
    std::string base = dir.file("CONV");
    enginetest::WriteConverted(base, enginetest::SampleOldDatabase(), "abc");
    {
        Db db(OPEN_DB(base.c_str()));
        ASSERT_TRUE(db.h);
        DbHeader* h = LOCK_DBHEADER(db.h);
        // LOCK_DBHEADER gives the handle's own header, so these changes take effect in memory at
        // once and reach the file with WRITE_DBHEADER.
        h->config.level = 2;
        h->config.history_mask = 0x8002;
        h->config.bookmark_record = -7;
        h->config.search[3][5] = {12, 30};
        std::strcpy(h->config.fields[75].help, "Help line");
        h->config.fields[27].options = kFieldIndexed;
        std::strcpy(h->restricted, "LOOK");
        // The length is kept apart from the text and must be set along with it.
        h->restricted_length = 4;
        std::strcpy(h->description, "Renamed");
        ASSERT_EQ(WRITE_DBHEADER(db.h, 1), kDbOk);
    }
    auto bytes = enginetest::read_all(base + ".CVN");
    // A 78-byte header and a body of 11756 bytes, 11834 in all, against the 1783 bytes the
    // converter wrote.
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
    // The body's key is the password as it stands in the slot, that is, already scrambled, with
    // the true length of 3. Unscrambling with plain "ABC" would be a different key.
    store::StoreScrambleBlock(body.data(), body.size(), bytes.data() + 16, 3, store::kUnscramble);
    // The level lies at header offset 37, so at 37 - 20 = 17 in the body.
    EXPECT_EQ(body[37 - 20], 2);
    EXPECT_EQ(codec::get_u16(body.data(), 11707 - 20), 0x8002);
    EXPECT_EQ(codec::get_i32(body.data(), 11715 - 20), -7);
    // The search table starts at 9103 - 20 = 9083. Rows take 24 bytes and cells 4, so row 3, cell
    // 5 is at 9083 + 72 + 20 = 9175, and the first two bytes of the cell hold the 12.
    EXPECT_EQ(codec::get_i16(body.data(), 9103 - 20 + 3 * 24 + 5 * 4), 12);
    // Field entries start at 41 - 20 = 21 and take 111 bytes, with the help text 21 bytes into an
    // entry. For field 75 that gives 21 + 8325 + 21 = 8367. The string is read up to its
    // terminating zero.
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
    // The text goes into slot 15 and is looked up through index 7 below. The lookup fills
    // im->other, so the record that was added stays in im->rec.
    PUT_RECORDFIELD(&im->rec, 15, "k15");
    uint32_t a = ADD_RECORD(db.h, &im->rec, -1);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(FIND_RECORD(db.h, &im->other, "k15", 7), a);
}

// Damages one valid set file in several ways. The open must answer with a null handle in each case
// instead of reading past the data or taking a bad length.
TEST(EngineSetFile, DamagedSetFilesAreRefused) {
    ScratchDir dir;
    std::string base = dir.file("CONV");
    enginetest::WriteConverted(base, enginetest::SampleOldDatabase(), "");
    auto good = enginetest::read_all(base + ".CVN");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated body", std::vector<uint8_t>(good.begin(), good.begin() + 500)});
    // 30 bytes end before the length word at 33, so the header cannot even be read in full,
    // whereas the 500-byte cut falls inside the body.
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    auto bad_sig = good;
    bad_sig[0] = 'Q';
    cases.push_back({"signature", bad_sig});
    auto bad_len = good;
    // The slot runs from 16 up to the length word at 33 and thus has 17 bytes. A length of 40
    // would reach far beyond it.
    codec::put_u16(bad_len.data(), 33, 40);
    cases.push_back({"password length", bad_len});
    cases.push_back({"empty", {}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        enginetest::write_all(base + ".CVN", c.bytes);
        EXPECT_EQ(OPEN_DB(base.c_str()), nullptr);
    }
}

// Writes through the engine and reads through the store classes, so a mistake that the engine
// makes both when writing and when reading cannot cancel itself out.
TEST(EngineDatabase, CreatedDatabaseReadsBackThroughTheStore) {
    ScratchDir dir;
    std::string base = dir.file("NEW");
    {
        // The inner block closes the engine's handle before the same files are opened directly.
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
        // Contacts and keywords are tied to their card by its address, so the card has to be added
        // first.
        con->owner = static_cast<int32_t>(a);
        PUT_CONTACTFIELD(con.get(), 1, "Echo Person");
        ASSERT_NE(ADD_CONTACT(db.h, con.get()), 0u);
        KeywordImage kw{};
        kw.owner = static_cast<int32_t>(a);
        std::strcpy(kw.text, "FOXTROT");
        ASSERT_NE(ADD_KEYWORD(db.h, &kw), 0u);
    }
    // The stores are keyed with the built-in key, as the converter's are;
    // the database password opens none of them.
    store::StoreEnv env;
    std::unique_ptr<store::CardStore> cards;
    // The upper-case form is tried because that is the form the engine keeps; a refusal of
    // "Secret" alone would prove less.
    EXPECT_EQ(store::CardStore::open(env, base, "SECRET", cards), store::Result::kBadPassword);
    ASSERT_EQ(store::CardStore::open(env, base, env.builtin_key, cards), store::Result::kOk);
    store::StoreCardRecord r;
    uint32_t rec = 0;
    // Puts the card's address into rec, which the contact and keyword lookups below depend on.
    ASSERT_EQ(cards->first_in_list(r, rec), store::Result::kOk);
    EXPECT_EQ(r.text[0], "Delta");
    EXPECT_EQ(r.text[24], std::string(76, 'x'));
    EXPECT_EQ(r.tag, 3);
    std::unique_ptr<store::ContactStore> contacts;
    std::unique_ptr<store::KeywordStore> keywords;
    ASSERT_EQ(store::ContactStore::open(env, base, env.builtin_key, contacts), store::Result::kOk);
    ASSERT_EQ(store::KeywordStore::open(env, base, env.builtin_key, keywords), store::Result::kOk);
    store::StoreContactRecord c;
    uint32_t ca = 0;
    ASSERT_EQ(contacts->first_of(c, rec, ca), store::Result::kOk);
    EXPECT_EQ(c.text[1], "Echo Person");
    // Contact numbers within a card start at 0.
    EXPECT_EQ(c.number, 0);
    EXPECT_EQ(keywords->has_keyword(rec, "FOXTROT"), store::Result::kOk);
    // The password is nowhere in the clear.
    for (const char* x : {".CVN", ".RDT", ".RIX", ".NDT", ".MDT", ".XDT", ".HDT", ".IDT", ".EIX", ".CDT", ".CIX",
                          ".KDT", ".KIX"}) {
        auto bytes = enginetest::read_all(base + x);
        // Both spellings are searched for: the engine folds passwords to upper case, so a search
        // for the typed form alone could miss a stored copy.
        EXPECT_FALSE(enginetest::contains(bytes, "SECRET")) << x;
        EXPECT_FALSE(enginetest::contains(bytes, "Secret")) << x;
    }
    auto menu = enginetest::read_all(base + ".MDT");
    EXPECT_EQ(menu.size(), 259u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(menu.data()), 14), "Z6MNU Vers 1.0");
}

// Each call fails for a different reason: a password of 17 characters, a description of 41, a
// fifth argument of 3, a folder that does not exist. The checks at the end show that none of the
// failures left files behind under the base name.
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

// Fills the table of open databases, shows that one more open is refused, and that closing one
// makes room again.
TEST(EngineDatabase, NineOpenAtOnceEachSeparate) {
    ScratchDir dir;
    std::vector<HDB> open;
    for (int i = 0; i < kMaxOpen; ++i) {
        HDB db = CREATE_DB(dir.file("D" + std::to_string(i)).c_str(), "", "", nullptr, 2, 0);
        ASSERT_TRUE(db) << i;
        open.push_back(db);
        auto im = std::make_unique<Images>();
        // Database i gets i + 1 records, so database 0 has one and database 4 has five. Different
        // counts reveal a call that reached the wrong handle's data.
        for (int k = 0; k <= i; ++k) {
            PUT_RECORDFIELD(&im->rec, 0, ("r" + std::to_string(k)).c_str());
            ASSERT_NE(ADD_RECORD(db, &im->rec, -1), 0u);
        }
    }
    // This database is written by the converter because CREATE_DB would itself need a free place
    // for its handle.
    enginetest::WriteConverted(dir.file("TENTH"), enginetest::SampleOldDatabase(), "");
    EXPECT_EQ(OPEN_DB(dir.file("TENTH").c_str()), nullptr);
    for (int i = 0; i < kMaxOpen; ++i) EXPECT_EQ(COUNT_RECORDS(open[i]), static_cast<uint32_t>(i + 1));
    // One place is freed and one open tried. This would fail as well if the refused open above had
    // used up a place.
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
        ASSERT_NE(ADD_NOTEBLOCK(db.h), 0u);
        // The single block added makes 40 + 270 = 310 bytes. The checks also accept a file that
        // grew by several blocks at once, but no partial block.
        const uint32_t notes = SIZE_DBFILE(db.h, 7);  // header and 270-byte blocks
        EXPECT_GE(notes, 40u + 270u);
        EXPECT_EQ((notes - 40u) % 270u, 0u);
        EXPECT_EQ(SIZE_DBFILE(db.h, 2), 0u);
    }
    uint32_t size = SIZE_DB(a.c_str());
    EXPECT_GT(size, 78u + 11756u);
    int calls = 0;
    // A nonzero return lets the copy go on and 0 stops it. The first call makes the counter 1 and
    // returns 1, the second makes it 2 and returns 0. The lambda captures nothing so that it
    // converts to a function pointer; the counter travels through owner.
    auto stop = [](uint32_t, uint32_t, void* owner) { return ++*static_cast<int*>(owner) < 2 ? 1 : 0; };
    EXPECT_EQ(COPY_DB(b.c_str(), a.c_str(), stop, 0, &calls, 0), 0);
    // A copy that was stopped midway must take away the target files it had already made.
    EXPECT_EQ(DB_EXISTS(b.c_str()), 0);
    // The target comes first, then the source. Without a callback the copy runs to its end.
    EXPECT_EQ(COPY_DB(b.c_str(), a.c_str(), nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(SIZE_DB(b.c_str()), size);
    HDB db = OPEN_DB(b.c_str());
    ASSERT_TRUE(db);
    auto im = std::make_unique<Images>();
    ASSERT_NE(FIRST_RECORD(db, &im->rec), 0u);
    EXPECT_EQ(slot(im->rec, 0), "Echo");
    // The discard uses up the handle as well as the files, so no CLOSE_DB follows.
    EXPECT_EQ(DISCARD_DB(db), kDbOk);
    EXPECT_EQ(DB_EXISTS(b.c_str()), 0);
    EXPECT_EQ(SIZE_DB(b.c_str()), 0u);
}

// Adds two records, rewrites one, has a write refused, then checks everything after a reopen. The
// addresses a and b are kept over the reopen: they stay valid, and a rewrite does not move a
// record.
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
        // Slot 43 holds a day number as four raw bytes, so it is copied in rather than put as
        // text.
        std::memcpy(im->rec.slot[43], &day, 4);
        im->rec.created = {726000, 5};
        im->rec.modified = {726001, 6};
        // 90000 does not fit in 16 bits, and neither does the 45000 below if it is signed, so both
        // values would show a field stored too narrow.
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
        // Slot 5 stores ten characters and this text has eleven. The refusal has to come before
        // anything is written; after the reopen slot 5 of this record is still empty.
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
    // RECORD_ID and RECORD_ADDRESS undo each other while the record exists. Once it is deleted,
    // the lookup gives 0, as checked below.
    EXPECT_EQ(RECORD_ADDRESS(db.h, RECORD_ID(db.h, b)), b);
    EXPECT_EQ(DEL_RECORD(db.h, a), kDbOk);
    EXPECT_EQ(COUNT_RECORDS(db.h), 1u);
    EXPECT_NE(READ_RECORD(db.h, &im->rec, a, -1), kDbOk);
    EXPECT_EQ(RECORD_ADDRESS(db.h, static_cast<int32_t>(a)), 0u);
    // With its record, the deleted name must also leave the sort index; otherwise this search
    // would still stop at a.
    EXPECT_EQ(FIND_RECORD(db.h, &im->other, "", 0), b);
}

namespace {

// Builds an event as ADD_HISTORY takes it: a fixed head, then the text with its terminating zero.
// The length field counts the zero, so "one" gives 4 and a buffer of kHistoryHead + 4 bytes.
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

// Relies on the terminating zero that event() stores with the text, so it suits whole events but
// not a part read with READ_HISTORYPART.
std::string event_text(const uint8_t* e) { return reinterpret_cast<const char*>(e + kHistoryHead); }

}  // namespace

TEST(EngineHistory, EventsNotesAndItemsSurviveReopenAndGoWithTheirRecord) {
    ScratchDir dir;
    std::string base = dir.file("H");
    auto im = std::make_unique<Images>();
    uint32_t a, b, n1, n2;
    std::vector<uint8_t> item(3000);
    // The bytes wrap modulo 256: index 37 gives 259, stored as 3. Neighbouring bytes differ, so
    // shifted data is noticed.
    for (size_t i = 0; i < item.size(); ++i) item[i] = static_cast<uint8_t>(i * 7);
    {
        Db db(CREATE_DB(base.c_str(), "pw", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        PUT_RECORDFIELD(&im->rec, 0, "Hotel");
        a = ADD_RECORD(db.h, &im->rec, -1);
        PUT_RECORDFIELD(&im->other, 0, "India");
        b = ADD_RECORD(db.h, &im->other, -1);
        ASSERT_TRUE(a && b);
        // The events of b and a are interleaved, so listing a's events has to step over one that
        // belongs to b.
        for (auto& [r, t] : std::vector<std::pair<uint32_t, std::string>>{{a, "one"}, {b, "other"}, {a, "two"}}) {
            auto e = event(r, 1, t);
            ASSERT_EQ(ADD_HISTORY(db.h, e.data()), kDbOk);
        }
        // A note chain of two blocks hung on notepad 3 of record a.
        n1 = ADD_NOTEBLOCK(db.h);
        n2 = ADD_NOTEBLOCK(db.h);
        ASSERT_TRUE(n1 && n2);
        uint8_t blk[kNoteBlock] = {};
        codec::put_u32(blk, 0, a);
        // The first block points to the second, so both addresses must be known before either
        // block is written. For the second write the owner and the count of 5 stay in blk; just
        // the link and the text change.
        codec::put_u32(blk, 4, n2);
        codec::put_u16(blk, 8, 5);
        std::memcpy(blk + 14, "hello", 5);
        ASSERT_EQ(WRITE_NOTEBLOCK(db.h, blk, n1), kDbOk);
        codec::put_u32(blk, 4, 0xFFFFFFFFu);
        std::memcpy(blk + 14, "world", 5);
        ASSERT_EQ(WRITE_NOTEBLOCK(db.h, blk, n2), kDbOk);
        // The chain hangs on the record only through this start address. It must be written back
        // with the record, or the delete further down could not find the blocks.
        im->rec.notepad[2] = static_cast<int32_t>(n1);
        ASSERT_EQ(WRITE_RECORD(db.h, a, &im->rec), kDbOk);
        // Position 0 asks for a new item and the position is returned. Passing that position back
        // replaces the item, here growing it from 10 to 3000 bytes without changing the position.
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
    // The test does not depend on the order in which the events are listed, so it sorts them
    // before comparing.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(COUNT_HISTORY(db.h, b), 1u);
    // A buffer too small for the event gives nothing.
    EXPECT_EQ(FIRST_HISTORY(db.h, buf.data(), b, kHistoryHead + 3), 0u);
    uint32_t eb = FIRST_HISTORY(db.h, buf.data(), b, buf.size());
    // The 0xEE filling shows whether the two bytes of text were really written. The read asks for
    // 2 bytes, so no terminating zero can be expected after them.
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
    // The return value tells whether the item exists and len whether it was delivered. An existing
    // item that does not fit gives a nonzero return with len 0, so callers must look at both.
    EXPECT_NE(READ_DBITEM(db.h, 37, 100, &len, got.data()), 0u);
    EXPECT_EQ(len, 0u);  // does not fit
    EXPECT_EQ(READ_DBITEM(db.h, 38, got.size(), &len, got.data()), 0u);

    // Deleting record a takes its history and its notes with it.
    EXPECT_EQ(DEL_RECORD(db.h, a), kDbOk);
    EXPECT_EQ(COUNT_HISTORY(db.h, a), 0u);
    EXPECT_EQ(COUNT_HISTORY(db.h, b), 1u);
    // Freed note blocks are given out again first. If two new blocks have the same addresses as
    // the old chain, the delete released both of them. The order of reuse is left open, hence the
    // sorting.
    uint32_t r1 = ADD_NOTEBLOCK(db.h), r2 = ADD_NOTEBLOCK(db.h);
    std::vector<uint32_t> reused{r1, r2}, freed{n1, n2};
    std::sort(reused.begin(), reused.end());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(reused, freed);
    // The position eb was taken before record a was deleted and still names the same event.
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
        ASSERT_EQ(ADD_HISTORY(db.h, ev.data()), kDbOk);
        std::vector<uint8_t> back(kHistoryHead + kHistoryMaxData);
        e = FIRST_HISTORY(db.h, back.data(), a, back.size());
        ASSERT_NE(e, 0u);
        // The event comes back byte for byte, so ADD_HISTORY stores the head as given and fills in
        // nothing of its own.
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + static_cast<long>(ev.size())), ev);
        auto bad = event(a, 90, "x");
        // The buffer really holds just 2 bytes after its head. The length has to be refused before
        // the data is copied, or the call would read past the vector.
        codec::put_u16(bad.data(), HistoryHead::kLength, 5000);
        EXPECT_EQ(ADD_HISTORY(db.h, bad.data()), kDbBadArgument);
        auto orphan = event(a + 100000, 90, "nobody");
        EXPECT_EQ(ADD_HISTORY(db.h, orphan.data()), kDbNotFound);
        // Neither of the two refused events may have been stored in part.
        EXPECT_EQ(COUNT_HISTORY(db.h, a), 1u);
    }
    // Break the event's length field inside the file.
    auto hdt = enginetest::read_all(base + ".HDT");
    // The stored event begins 14 bytes after its position e, and the length field is counted from
    // there. The true value is 8, "by hand" with its zero. The file is changed after the handle is
    // closed and before the next open.
    codec::put_u16(hdt.data(), e + 14 + HistoryHead::kLength, 999);
    enginetest::write_all(base + ".HDT", hdt);
    Db db(OPEN_DB(base.c_str()));
    // The damage lies inside one event, so the open still succeeds and the error appears only when
    // that event is read.
    ASSERT_TRUE(db.h);
    std::vector<uint8_t> buf(kHistoryHead + kHistoryMaxData);
    EXPECT_NE(READ_HISTORYPART(db.h, buf.data(), e, 1024, -1), kDbOk);
    EXPECT_EQ(DB_LASTERROR(db.h), kDbDamaged);
}

// Uses bare handles because the moment of closing is part of what is tested: closing a handle must
// release its locks.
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

    // LOCK_RECORD returns 1 when the lock is held and 0 when it is refused. In both cases it fills
    // the image with the current record, so a refused caller can read in holder who has it.
    ASSERT_EQ(LOCK_RECORD(one, &im->rec, a, 41), 1);
    EXPECT_EQ(LOCK_RECORD(one, &im->rec, a, 41), 1);  // again for the same user
    // The same handle is used but the user is different. The lock belongs to the user as well as
    // to the handle.
    EXPECT_EQ(LOCK_RECORD(one, &im->other, a, 43), 0);  // not for another one
    EXPECT_EQ(im->other.holder, 41);
    EXPECT_EQ(LOCK_RECORD(two, &im->other, a, 42), 0);
    EXPECT_EQ(DB_LASTERROR(two), kDbHeldByOther);
    EXPECT_EQ(im->other.holder, 41);
    EXPECT_EQ(slot(im->other, 0), "Kilo");
    // The holder's writes go through and keep the lock; the other's do not.
    PUT_RECORDFIELD(&im->rec, 1, "changed");
    EXPECT_EQ(WRITE_RECORD(one, a, &im->rec), kDbOk);
    // The second handle holds no lock here, and the write is stopped by the lock of the first one
    // alone.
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
    // The lock of user 42 is not released by UNLOCK_RECORD; closing the handle has to do it.
    CLOSE_DB(two);
    ASSERT_EQ(LOCK_RECORD(one, &im->rec, a, 41), 1);
    EXPECT_EQ(im->rec.holder, 41);
    // A lock on a record that does not exist is refused and left behind nowhere.
    EXPECT_EQ(LOCK_RECORD(one, &im->other, a + 100000, 41), 0);
    CLOSE_DB(one);
}

namespace {

// Runs the helper program and returns its first output line without the line end: "nopeer" if it
// could not be started, an empty string if it printed nothing. Closing the pipe waits for the
// program to end, so its locks are gone and its writes done when this returns.
std::string run_peer(const std::string& args) {
#ifdef _WIN32
    std::string cmd = "cvndb_peer.EXE " + args;
    FILE* p = _popen(cmd.c_str(), "r");
#else
    // CVNDB_PEER has to be defined by the build as a string with the path of the helper program.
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
    // The base is quoted because the scratch path may contain blanks. The record address and the
    // peer's user number, 77, follow.
    std::string args = "\"" + base + "\" " + std::to_string(a) + " 77";
    ASSERT_EQ(LOCK_RECORD(db, &im->rec, a, 55), 1);
    EXPECT_EQ(run_peer(args), "held 55");
    UNLOCK_RECORD(db, &im->rec, a);
    EXPECT_EQ(run_peer(args), "locked");
    // The peer had the lock a moment ago and has ended since. That this lock succeeds shows that
    // the end of a process releases what it held.
    ASSERT_EQ(LOCK_RECORD(db, &im->rec, a, 55), 1);
    EXPECT_EQ(run_peer(args), "held 55");
    // Closes with the lock still held; the peer must then get it.
    CLOSE_DB(db);
    EXPECT_EQ(run_peer(args), "locked");
}

// A reader keeps what it read across calls; another program's committed
// change shows at the reader's next call: a new card, a renamed card, and
// a slot no index holds (a change of the record file alone).
TEST(EngineSharing, AReaderSeesAnotherProgramsChangeAtItsNextCall) {
    ScratchDir dir;
    std::string base = dir.file("V");
    auto im = std::make_unique<Images>();
    Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
    ASSERT_TRUE(db.h);
    uint32_t bravo = 0;
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
        CLEAR_RECORDBUFFER(&im->rec);
        PUT_RECORDFIELD(&im->rec, 0, name);
        PUT_RECORDFIELD(&im->rec, 30, "old");
        uint32_t a = ADD_RECORD(db.h, &im->rec, -1);
        ASSERT_NE(a, 0u);
        if (std::string(name) == "Bravo") bravo = a;
    }
    // Reads by way of the sort index and so shows changes to names and their order.
    auto walk = [&] {
        std::string names;
        for (uint32_t a = FIND_RECORD(db.h, &im->rec, "", 0); a; a = FIND_NEXTRECORD(db.h, &im->rec, 0, 1))
            names += slot(im->rec, 0) + ",";
        return names;
    };
    // Reads by address and shows slot 30, which the walk does not touch. A failed read gives an
    // empty string, so it fails the comparison instead of showing old contents.
    auto further = [&] {
        return READ_RECORD(db.h, &im->rec, bravo, -1) == kDbOk ? slot(im->rec, 0) + "/" + slot(im->rec, 30) : "";
    };
    // Twice: the second time from what the first kept.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(walk(), "Alpha,Bravo,Charlie,");
        EXPECT_EQ(further(), "Bravo/old");
    }
    std::string q = "\"" + base + "\" ";
    // The new card's address follows "added " and is not known here. rfind with position 0 returns
    // 0 only if the line starts with that text.
    EXPECT_EQ(run_peer(q + "add Delta").rfind("added ", 0), 0u);
    EXPECT_EQ(walk(), "Alpha,Bravo,Charlie,Delta,");
    // The rename moves the card from second to last place, so the reader has to drop both the
    // record and the index pages it kept.
    EXPECT_EQ(run_peer(q + "write " + std::to_string(bravo) + " Zulu new"), "written");
    EXPECT_EQ(further(), "Zulu/new");
    EXPECT_EQ(walk(), "Alpha,Charlie,Delta,Zulu,");
    ASSERT_NE(FIND_RECORD(db.h, &im->rec, "Bravo", 0), bravo);
    // The name stays "Zulu" and only slot 30 changes, so a reader that watched just the index
    // would go on showing "new".
    EXPECT_EQ(run_peer(q + "write " + std::to_string(bravo) + " Zulu newer"), "written");
    EXPECT_EQ(further(), "Zulu/newer");
}

// The holder number in a record is a claim and does not lock by itself. Without a live lock behind
// it, LOCK_RECORD must replace it rather than refuse for good.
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
        std::unique_ptr<store::CardStore> cards;
        ASSERT_EQ(store::CardStore::open(env, base, env.builtin_key, cards), store::Result::kOk);
        store::StoreCardRecord r;
        // Writes user 66 into the record through the store, without the engine's lock. Leaving the
        // block closes the store and the claim stays in the file.
        ASSERT_EQ(cards->claim_at(r, a, 66), store::Result::kOk);
    }
    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    ASSERT_EQ(READ_RECORD(db.h, &im->rec, a, -1), kDbOk);
    EXPECT_EQ(im->rec.holder, 66);
    ASSERT_EQ(LOCK_RECORD(db.h, &im->rec, a, 7), 1);
    EXPECT_EQ(im->rec.holder, 7);
}

// Cuts one file at a time to 0 and to 20 bytes. The whole file is put back before the next one is
// tried, so that each refusal is due to the file named in the trace.
TEST(EngineDatabase, DamagedEngineFilesRefuseTheOpen) {
    ScratchDir dir;
    std::string base = dir.file("DM");
    {
        Db db(CREATE_DB(base.c_str(), "", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
    }
    for (const char* x : {".EIX", ".XDT", ".XRM", ".XCM", ".HDT", ".IDT", ".CDT", ".KDT", ".NDT"}) {
        SCOPED_TRACE(x);
        auto good = enginetest::read_all(base + x);
        for (size_t cut : {size_t{0}, size_t{20}}) {
            enginetest::write_all(base + x, std::vector<uint8_t>(good.begin(), good.begin() + cut));
            HDB db = OPEN_DB(base.c_str());
            EXPECT_EQ(db, nullptr);
            // A handle is expected only when the check above has failed. It is closed so that the
            // following rounds do not write over open files.
            if (db) CLOSE_DB(db);
        }
        enginetest::write_all(base + x, good);
    }
    // The final open shows that the files were restored and that the refused opens left nothing
    // behind that blocks a good one.
    Db db(OPEN_DB(base.c_str()));
    EXPECT_TRUE(db.h);
}

// Works on images in memory and needs no database. Texts are cut to their level 0 lengths: 50
// characters to 38 in slot 0, 12 to 10 in slot 5. Slot 24 keeps its 76, and slot 30 is emptied.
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
    // Slot 10 holds a day as raw bytes. 730000 is 0x000B2390, so its bytes include a zero, and
    // cutting or clearing the slot like a text would spoil it.
    int32_t day = 730000;
    std::memcpy(c->slot[10], &day, 4);
    DOWNGRADE_CONTACT(c.get());
    EXPECT_EQ(std::string(c->slot[0]), "Professor");
    EXPECT_EQ(std::string(c->slot[8]), std::string(12, 's'));
    std::memcpy(&day, c->slot[10], 4);
    EXPECT_EQ(day, 730000);
}

// The old database gets a created stamp, an event and an item, which must not show in the new one.
// The new record may be given the address of the old one, and leftovers tied to that address would
// then appear to belong to it.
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
        ASSERT_EQ(ADD_HISTORY(db.h, e.data()), kDbOk);
        ASSERT_NE(WRITE_DBITEM(db.h, 0, 37, 3, reinterpret_cast<const uint8_t*>("old")), 0u);
    }
    // The fourth argument names the set file of the very database being replaced, so its settings
    // have to be read before that file is overwritten.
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

// Goes through four opens: password changed, restricted password added, restricted password
// changed, normal password removed. The record added at the start must stay readable, since the
// stores do not depend on the database password.
TEST(EngineSetFile, ChangedPasswordsAreAskedAtTheNextOpen) {
    ScratchDir dir;
    std::string base = dir.file("PW");
    auto im = std::make_unique<Images>();
    {
        Db db(CREATE_DB(base.c_str(), "old", "", nullptr, 2, 0));
        ASSERT_TRUE(db.h);
        PUT_RECORDFIELD(&im->rec, 0, "Kept");
        ASSERT_NE(ADD_RECORD(db.h, &im->rec, -1), 0u);
        DbHeader* h = LOCK_DBHEADER(db.h);
        std::strcpy(h->password, "new");
        h->password_length = 3;
        std::strcpy(h->description, "kept");
        EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbOk);
        // WRITE_DBHEADER also folds the password in the handle's header, so memory and file agree
        // without a reopen.
        EXPECT_STREQ(h->password, "NEW");  // as it is stored
    }
    {
        Db db(OPEN_DB(base.c_str()));
        ASSERT_TRUE(db.h);
        DbHeader* h = LOCK_DBHEADER(db.h);
        EXPECT_STREQ(h->description, "kept");
        EXPECT_STREQ(h->password, "NEW");
        EXPECT_EQ(CHECK_DBPASSWORD(db.h, "New"), kDbFullAccess);
        EXPECT_EQ(CHECK_DBPASSWORD(db.h, "old"), kDbRefused);
        EXPECT_EQ(CHECK_DBPASSWORD(db.h, "look"), kDbRefused);
        ASSERT_NE(FIRST_RECORD(db.h, &im->rec), 0u);  // nothing was re-keyed
        EXPECT_EQ(slot(im->rec, 0), "Kept");
        std::strcpy(h->restricted, "LOOK");
        h->restricted_length = 4;
        EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbOk);
    }
    {
        Db db(OPEN_DB(base.c_str()));
        ASSERT_TRUE(db.h);
        EXPECT_EQ(CHECK_DBPASSWORD(db.h, "look"), kDbRestrictedAccess);
        EXPECT_EQ(CHECK_DBPASSWORD(db.h, "NEW"), kDbFullAccess);
        DbHeader* h = LOCK_DBHEADER(db.h);
        // "PEEK" is as long as "LOOK", so restricted_length can stay at 4.
        std::strcpy(h->restricted, "PEEK");
        EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbOk);
    }
    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    EXPECT_EQ(CHECK_DBPASSWORD(db.h, "peek"), kDbRestrictedAccess);
    EXPECT_EQ(CHECK_DBPASSWORD(db.h, "look"), kDbRefused);
    // Without a normal password a restricted one has no effect.
    DbHeader* h = LOCK_DBHEADER(db.h);
    // The length is what switches the password off; the text is cleared along with it.
    h->password_length = 0;
    std::memset(h->password, 0, sizeof h->password);
    EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbOk);
    EXPECT_EQ(CHECK_DBPASSWORD(db.h, "anything"), kDbFullAccess);
    EXPECT_EQ(CHECK_DBPASSWORD(db.h, "peek"), kDbFullAccess);
}

// The header is written to a side file first, so a write that fails must leave the set file byte
// for byte as it was.
TEST(EngineSetFile, FailedSetFileWriteIsReportedAndLeavesTheOldFile) {
    ScratchDir dir;
    std::string base = dir.file("WF");
    Db db(CREATE_DB(base.c_str(), "pw", "before", nullptr, 2, 0));
    ASSERT_TRUE(db.h);
    auto before = enginetest::read_all(base + ".CVN");
    // A folder where the side file must go: the write cannot be made.
    std::filesystem::create_directory(base + ".CVN.new");
    DbHeader* h = LOCK_DBHEADER(db.h);
    std::strcpy(h->description, "after");
    std::strcpy(h->password, "OTHER");
    h->password_length = 5;
    EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbIo);
    EXPECT_EQ(DB_LASTERROR(db.h), kDbIo);
    EXPECT_EQ(enginetest::read_all(base + ".CVN"), before);
    // With the folder gone a write would succeed again. The checks after the reopen thus also show
    // that closing the handle does not save the changed header.
    std::filesystem::remove(base + ".CVN.new");
    // Closed here and not by the destructor, which would run only after the second handle had been
    // opened.
    db.close();
    Db again(OPEN_DB(base.c_str()));
    ASSERT_TRUE(again.h);
    EXPECT_STREQ(LOCK_DBHEADER(again.h)->description, "before");
    EXPECT_EQ(CHECK_DBPASSWORD(again.h, "pw"), kDbFullAccess);
}

// Takes the write permission from the files and expects reading to work, while writes are refused
// with kDbReadOnly.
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
    // Some accounts, such as root, may write to files without write permission. The test would
    // then prove nothing, so it gives the permission back and skips itself.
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
        // A lock is refused too, because it would have to write its holder into the record.
        EXPECT_EQ(LOCK_RECORD(db.h, &im->rec, a, 1), 0);
        EXPECT_EQ(WRITE_DBHEADER(db.h, 1), kDbReadOnly);
    }
    // Runs after the block has closed the handle and restores the permission, so the scratch files
    // can be changed and removed again.
    for (auto& e : fs::directory_iterator(fs::path(base).parent_path()))
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
}

// Changes the built-in key, checks that the set file's password slot is scrambled with it, and
// shows that a refused key does not disturb the one in force.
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
    // A key of 16 characters is too long. The open that follows still decodes the password, so
    // "OTHERK" has stayed in effect.
    EXPECT_EQ(SET_DBSETTINGS("", std::string(16, 'k').c_str()), kDbBadArgument);
    db = OPEN_DB(base.c_str());
    EXPECT_TRUE(db);
    if (db) {
        EXPECT_STREQ(LOCK_DBHEADER(db)->password, "PW");
        CLOSE_DB(db);
    }
    // The setting takes no handle and so holds for the whole process. It is reset here because
    // other tests compare with storekey::kDefault.
    SET_DBSETTINGS("", nullptr);
}
