// Whole databases written through the four stores: written, closed,
// reopened and read back equal, with and without a password; several
// databases open at once; damaged files never crash a reader.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "store/contacts.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/setlayout.h"
#include "outputs.h"
#include "test_util.h"

using namespace store;
using storetest::ScratchDir;
using storetest::TestEnv;

namespace {

// Fills the four stores of one database with generated records and keeps the same records in
// memory as the expected result, which check_database compares entry by entry with what new
// handles return. The address that adding a card yields ties everything together: contacts and
// keywords carry it as owner, and note blocks hold it in their first field. The vectors run in the
// order of writing, so entry i of cards and notes belongs to card i, while contacts and keywords
// are flat lists with two and three entries a card. The damage test writes through the same
// function but ignores the expected records and works on altered copies of the files.
struct Database {
    std::vector<std::pair<StoreCardRecord, uint32_t>> cards;
    std::vector<StoreContactRecord> contacts;
    std::vector<StoreKeywordRecord> keywords;
    std::vector<std::string> notes;  // text of the first notepad of each card
};

// Writes n cards with two contacts, three keywords and one note each, as
// the converter does: add the card, its contacts, its notes, rewrite the
// card with the note chain, add its keywords.
Database write_database(StoreEnv& env, const std::string& base, std::string_view pw, int n) {
    Database db;
    uint8_t body[SetFileBody::kSize] = {};
    auto cards = storetest::made<CardStore>(StoreCardCreate, env, base, pw);
    auto notes = storetest::made<NoteStore>(StoreNoteCreate, env, base, pw);
    auto keywords = storetest::made<KeywordStore>(StoreKeywordCreate, env, base, pw);
    auto contacts = storetest::made<ContactStore>(StoreContactCreate, env, base, pw);
    // The function returns a value, so the ASSERT macros, which need a void function, cannot be
    // used here. The failed expectation marks the test, and the return below keeps null stores
    // from being used.
    EXPECT_TRUE(cards && notes && keywords && contacts);
    if (!cards || !notes || !keywords || !contacts) return db;
    cards->set_body(body);
    for (int i = 0; i < n; ++i) {
        StoreCardRecord c;
        // Multiplying by 7 makes the order of names differ from the order of adding: with n = 5
        // the names end in 0, 2, 4, 1, 3. The list walk and the index walk therefore visit the
        // cards differently. Names stay unique only while n is not a multiple of 7, and n = 0
        // never gets to the modulo.
        c.text[0] = "Company " + std::to_string((i * 7) % n);
        c.text[1] = std::to_string(i) + " Main Street";
        c.text[5] = std::to_string(3000 + i);
        c.text[6] = i % 2 ? "Retail" : "Trade";
        c.tag = static_cast<uint16_t>(i % 3 == 0);
        // The card has to be added first, since its address is the owner value of all that
        // follows.
        uint32_t a = storetest::add(*cards, c);
        EXPECT_NE(0u, a);
        for (uint16_t k = 0; k < 2; ++k) {
            StoreContactRecord p;
            p.owner = a;
            p.number = k;
            p.text[1] = "Person " + std::to_string(i) + "/" + std::to_string(k);
            p.text[6] = std::string(23, static_cast<char>('A' + k));
            p.numbers[0] = 726467 + i;
            EXPECT_NE(0u, storetest::add(*contacts, p));
            db.contacts.push_back(p);
        }
        // The dots make the text grow by 40 bytes a card, so that longer notes need a second
        // block. Card 6 has 14 + 240 = 254 bytes and fits in one block, while card 7 has 14 + 280
        // = 294 bytes and is split into 256 and 38.
        std::string text = "Note of card " + std::to_string(i) + std::string(static_cast<size_t>(i * 40), '.');
        uint32_t block = 0;
        EXPECT_EQ(Result::kOk, notes->alloc_block(block));
        c.notepads[0] = block;
        for (size_t at = 0;;) {
            uint8_t nb[kNoteBlockSize] = {};
            size_t len = std::min<size_t>(256, text.size() - at);
            uint32_t next = kNoteNone;
            // The following block is allocated before the current one is written, because the
            // current block must already hold its address. On the last piece next stays kNoteNone,
            // which ends the chain for the reader.
            if (at + len < text.size()) {
                EXPECT_EQ(Result::kOk, notes->alloc_block(next));
            }
            codec::put_u32(nb, 0, a);
            codec::put_u32(nb, 4, next);
            codec::put_u16(nb, 8, static_cast<uint16_t>(len));
            std::memcpy(nb + 14, text.data() + at, len);
            EXPECT_EQ(Result::kOk, notes->write_block(nb, block));
            at += len;
            if (next == kNoteNone) break;
            block = next;
        }
        db.notes.push_back(text);
        // Only this update stores the notepad address, which was not known when the card was
        // added. The card must keep its address a through the update, as contacts and note blocks
        // already refer to it.
        EXPECT_EQ(Result::kOk, cards->update(a, c));
        db.cards.emplace_back(c, a);
        for (const char* w : {"GOLF", "WINE", "BOOKS"}) {
            StoreKeywordRecord k{a, w + std::to_string(i % 4)};
            EXPECT_NE(0u, storetest::add(*keywords, k));
            db.keywords.push_back(k);
        }
    }
    return db;
}

// Follows the chain from block to block and joins the text pieces. A block that can't be read
// gives a marker text that equals no written note, so a comparison in check_database fails. The
// length field is cut to 256, the most the writer puts in a block, so a damaged length cannot make
// append run past that text area.
std::string read_notepad(NoteStore& notes, uint32_t first) {
    std::string text;
    uint8_t nb[kNoteBlockSize];
    for (uint32_t a = first; a != kNoteNone && text.size() < 100000;) {
        if (notes.read_block(nb, a)) return "<unreadable>";
        text.append(reinterpret_cast<const char*>(nb + 14), std::min<size_t>(256, codec::get_u16(nb, 8)));
        a = codec::get_u32(nb, 4);
    }
    return text;
}

// Being void lets ASSERT be used, but a failed ASSERT leaves only this function and the calling
// test goes on. The stores must not be needed elsewhere by then: write_database has released its
// own handles on return.
void check_database(StoreEnv& env, const std::string& base, std::string_view pw, const Database& db) {
    auto cards = storetest::made<CardStore>(StoreCardOpen, env, base, pw);
    auto notes = storetest::made<NoteStore>(StoreNoteOpen, env, base, pw);
    auto keywords = storetest::made<KeywordStore>(StoreKeywordOpen, env, base, pw);
    auto contacts = storetest::made<ContactStore>(StoreContactOpen, env, base, pw);
    ASSERT_TRUE(cards && notes && keywords && contacts);
    EXPECT_EQ(db.cards.size(), storetest::count(*cards));
    EXPECT_EQ(db.contacts.size(), storetest::count(*contacts));
    EXPECT_EQ(db.keywords.size(), storetest::count(*keywords));
    // These run on across all cards and are never reset. For card i the contacts start at 2 * i
    // and the keywords at 3 * i, which holds only if each card gives back exactly its own entries.
    size_t ci = 0, ki = 0;
    StoreCardRecord got;
    uint32_t a = storetest::first_in_list(*cards, got);
    for (size_t i = 0; i < db.cards.size(); ++i) {
        // The list must return the cards in the order they were added and at the same addresses.
        // Otherwise every later comparison would pair the wrong records, so the check stops here.
        ASSERT_EQ(db.cards[i].second, a);
        EXPECT_EQ(db.cards[i].first, got);
        EXPECT_EQ(db.notes[i], read_notepad(*notes, got.notepads[0]));
        StoreContactRecord p;
        for (uint32_t c = storetest::first_of(*contacts, p, a); c; c = storetest::next_of(*contacts, p, a, true)) EXPECT_EQ(db.contacts[ci++], p);
        std::vector<std::string> want, have;
        for (int k = 0; k < 3; ++k) want.push_back(db.keywords[ki++].keyword);
        StoreKeywordRecord k;
        for (uint32_t s = storetest::first_of(*keywords, k, a); s; s = storetest::next_of(*keywords, k, a, true)) have.push_back(k.keyword);
        // The keywords of a card come back in sorted order, not in the order of adding: GOLF0,
        // WINE0, BOOKS0 are read as BOOKS0, GOLF0, WINE0. The expected list is sorted to match.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, have);
        a = storetest::next_in_list(*cards, got, a, true);
    }
    EXPECT_EQ(0u, a);
    EXPECT_EQ(db.contacts.size(), ci);
    // Index 0 in order of the company names.
    std::string last;
    size_t n = 0;
    // No call places the walk first, so the first step has to land on the first index entry, even
    // after all the reads through the list above. The count after the loop would come out short
    // otherwise.
    for (uint32_t r = storetest::step(*cards, got, 0, true); r; r = storetest::step(*cards, got, 0, true), ++n) {
        EXPECT_LE(StoreStrCompareNoCase(env.lang, last.c_str(), got.text[0].c_str()), 0);
        last = got.text[0];
    }
    EXPECT_EQ(db.cards.size(), n);
    // back() on an empty vector is undefined, and the run with 0 cards gets here.
    if (!db.cards.empty()) {
        EXPECT_NE(0u, storetest::find(*cards, got, db.cards.back().first.text[0], 0));
        EXPECT_EQ(db.cards.back().first.text[0], got.text[0]);
    }
}

}  // namespace

TEST(Database, WrittenClosedReopenedAndReadBackEqual) {
    for (std::string_view pw : {"", "Owner"}) {
        // With 0 cards the stores are created and reopened holding no records, so the first list
        // and index steps must report the end at once.
        for (int n : {0, 5}) {
            ScratchDir dir;
            TestEnv env;
            std::string base = dir.file("SALES");
            Database db = write_database(env, base, pw, n);
            SCOPED_TRACE(std::string("password '") + std::string(pw) + "', cards " + std::to_string(n));
            check_database(env, base, pw, db);
            if (!pw.empty()) {
                EXPECT_FALSE(storetest::made<CardStore>(StoreCardOpen, env, base, "other"));
                EXPECT_FALSE(storetest::made<NoteStore>(StoreNoteOpen, env, base, "other"));
                EXPECT_FALSE(storetest::made<KeywordStore>(StoreKeywordOpen, env, base, "other"));
                EXPECT_FALSE(storetest::made<ContactStore>(StoreContactOpen, env, base, "other"));
                // The database was written with "Owner", so this open succeeds only if upper and
                // lower case are treated alike.
                check_database(env, base, "OWNER", db);
            }
        }
    }
}

TEST(Database, NineDatabasesOpenAtOnceStaySeparate) {
    ScratchDir dir;
    TestEnv env;
    std::vector<std::unique_ptr<CardStore>> open;
    std::vector<uint32_t> addr;
    for (int i = 0; i < 9; ++i) {
        open.push_back(storetest::made<CardStore>(StoreCardCreate, env, dir.file("DB" + std::to_string(i)), i % 2 ? "pw" : ""));
        ASSERT_TRUE(open.back());
    }
    // The rounds go across all nine stores, so each store is written again after the other eight
    // have been used. State shared between handles would show up as a wrong count or a foreign
    // name below.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 9; ++i) {
            StoreCardRecord c;
            c.text[0] = "db" + std::to_string(i) + " card " + std::to_string(round);
            addr.push_back(storetest::add(*open[static_cast<size_t>(i)], c));
        }
    for (int i = 0; i < 9; ++i) {
        StoreCardRecord c;
        EXPECT_EQ(3u, storetest::count(*open[static_cast<size_t>(i)]));
        uint32_t a = storetest::step(*open[static_cast<size_t>(i)], c, 0, true);
        EXPECT_NE(0u, a);
        EXPECT_EQ("db" + std::to_string(i) + " card 0", c.text[0]);
        // No database sees the cards of the next one.
        uint32_t f = storetest::find(*open[static_cast<size_t>(i)], c, "db" + std::to_string(i + 1), 0);
        EXPECT_EQ(0u, f);
    }
}

// Random damage in every file: opening and reading either works or fails
// with an error (the sanitizers catch any read out of bounds).
TEST(Database, RandomDamageNeverCrashesAReader) {
    ScratchDir dir;
    TestEnv env;
    std::string base = dir.file("SALES");
    write_database(env, base, "pw", 12);
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(4711);
    std::map<std::string, std::vector<uint8_t>> good;
    for (const char* ext : {".RDT", ".RIX", ".CDT", ".CIX", ".KDT", ".KIX", ".NDT"})
        good[ext] = storetest::read_all(base + ext);
    for (int round = 0; round < 60; ++round) {
        for (auto& [ext, bytes] : good) {
            // Each round starts from the good bytes, so damage does not add up and the changes
            // made through the stores in the round before are gone. Those stores are local to the
            // loop body and are closed before the files are written again.
            auto bad = bytes;
            int hits = 1 + static_cast<int>(rng() % 8);
            // The XOR value lies between 1 and 255 and is never 0, so a hit always changes its
            // byte.
            for (int h = 0; h < hits; ++h) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            if (rng() % 5 == 0) bad.resize(rng() % bad.size());
            storetest::write_all(base + ext, bad);
        }
        auto cards = storetest::made<CardStore>(StoreCardOpen, env, base, "pw");
        auto notes = storetest::made<NoteStore>(StoreNoteOpen, env, base, "pw");
        auto keywords = storetest::made<KeywordStore>(StoreKeywordOpen, env, base, "pw");
        auto contacts = storetest::made<ContactStore>(StoreContactOpen, env, base, "pw");
        StoreCardRecord c;
        StoreContactRecord p;
        StoreKeywordRecord k;
        if (cards) {
            int steps = 0;
            // Damaged links can lead back to earlier cards, so the walk is cut off after 100
            // steps; the undamaged list has 12 cards.
            for (uint32_t a = storetest::first_in_list(*cards, c); a && steps < 100; a = storetest::next_in_list(*cards, c, a, true), ++steps) {
                if (notes) read_notepad(*notes, c.notepads[0]);
                if (notes) (void)notes->search(c.notepads[0], "card");
                if (contacts) storetest::first_of(*contacts, p, a);
                if (keywords) (void)keywords->has_keyword(a, "GOLF1");
            }
            for (steps = 0; storetest::step(*cards, c, 0, true) && steps < 100; ++steps) {
            }
            storetest::find(*cards, c, "Company 3", 0);
            StoreCardRecord u;
            u.text[0] = "changed";
            storetest::add(*cards, u);
            // Changing operations run on the damaged files as well. Their results are dropped
            // because success and an error are both accepted.
            if (uint32_t a = storetest::first_in_list(*cards, c)) {
                (void)cards->update(a, u);
                (void)cards->remove(a);
            }
        }
        if (contacts) {
            for (int steps = 0; storetest::step(*contacts, p, 1, true) && steps < 100; ++steps) {
            }
            (void)contacts->remove_all_of(53);
        }
        if (keywords) {
            for (int steps = 0; storetest::step(*keywords, k, 1, true) && steps < 100; ++steps) {
            }
            storetest::add(*keywords, {53, "NEW"});
            (void)keywords->remove_all_of(53);
        }
        if (notes) {
            // b gets its value from alloc_block, so it is used only when that call reports
            // success.
            uint32_t b;
            if (!notes->alloc_block(b)) (void)notes->free_chain(b);
        }
    }
}
