// Converted fixtures read back through the database engine (platform/cvndb.h)
// as the contact program reads them: header, records, contacts, keywords
// and note chains walked the way the notepads walk them; the store key
// given to the converter and to the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "conv_fixture.h"
#include "dbconvert/convert.h"
#include "expect.h"
#include "platform/cvndb.h"

using convtest::ConvTest;

namespace {

using cvndb::ContactImage;
using cvndb::DbHeader;
using cvndb::KeywordImage;
using cvndb::RecordImage;

// Closes the handle at the end of the scope, also when an ASSERT leaves the test early. OPEN_DB
// gives null for a database it refuses, so h has to be checked before use and is not closed when
// null.
struct Db {
    HDB h = nullptr;
    explicit Db(HDB db) : h(db) {}
    ~Db() {
        if (h) CLOSE_DB(h);
    }
};

// The engine's settings for the length of a test.
struct EngineKey {
    // The key is a setting of the engine, not of one handle, so it must be set before OPEN_DB.
    // Declared ahead of a Db in the same block, it is also taken back only after that database is
    // closed.
    explicit EngineKey(const char* key) { EXPECT_EQ(cvndb::kDbOk, SET_DBSETTINGS("", key)); }
    ~EngineKey() { SET_DBSETTINGS("", nullptr); }
};

// The length is bounded because a text that fills its slot leaves no room for a closing zero.
std::string Slot(const char* s) { return std::string(s, strnlen(s, cvndb::kSlotSize)); }

// A chain walked as the notepads walk it: each block's previous field
// must name the block read before it (-1 for the first), else the chain
// is broken.
std::string Chain(HDB db, int32_t first, bool& broken) {
    std::string text;
    broken = false;
    uint8_t blk[cvndb::kNoteBlock];
    uint32_t prev = 0xFFFFFFFFu;
    // A first address of -1 becomes 0xFFFFFFFF and gives an empty text that is not broken. The
    // length limit ends an overlong walk without setting broken; the comparison of the text then
    // has to show it.
    for (uint32_t a = static_cast<uint32_t>(first); a != 0xFFFFFFFFu && text.size() < 100000;) {
        // As read here, a block has the address of the next one at 4, its text length at 8, the
        // address of the previous one at 10 and its text from 14.
        if (READ_NOTEBLOCK(db, blk, a) != cvndb::kDbOk || codec::get_u32(blk, 10) != prev) {
            broken = true;
            return text;
        }
        // A length above 256 counts as 256, so a damaged field cannot make the append run on
        // through up to 65535 bytes.
        text.append(reinterpret_cast<const char*>(blk + 14), std::min<uint16_t>(codec::get_u16(blk, 8), 256));
        prev = a;
        a = codec::get_u32(blk, 4);
    }
    return text;
}

struct Kind {
    const char* name;
    oldfix::Database old;
    std::string password;
    // Index i belongs to old.prospects[i]; the test relies on both lists having the same order and
    // length.
    std::vector<std::array<std::string, 10>> notepads;  // per prospect
};

std::vector<Kind> Kinds() {
    std::vector<Kind> kinds;
    for (const char* name : {"sample", "owner", "empty", "shortd", "nod"}) {
        Kind k{name, {}, "", {}};
        EXPECT_TRUE(oldfix::KindDatabase(name, k.old));
        k.password = k.old.owner;
        // A kind without prospects keeps the list empty, which is enough since the record loop
        // then never reads it.
        if (!k.old.prospects.empty()) k.notepads = convtest::SampleNotepads();
        kinds.push_back(k);
    }
    Kind generated{"generated", oldfix::GeneratedDatabase(60, 3), "", {}};
    for (const oldfix::Prospect& p : generated.old.prospects) generated.notepads.push_back(convtest::GeneratedNotepads(p));
    kinds.push_back(generated);
    return kinds;
}

}  // namespace

TEST_F(ConvTest, EveryFixtureKindReadsBackThroughTheEngine) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        screen.boxes.clear();
        // The kind's name goes into the file name, so the kinds do not overwrite each other's
        // databases, and Dest finds the result by the same name.
        const std::string source = Old(std::string("K") + k.name, k.old);
        ASSERT_EQ(conv::kConvGoOn, Convert(source, k.password));
        Db db(OPEN_DB(Dest(std::string("K") + k.name).c_str()));
        ASSERT_TRUE(db.h);

        DbHeader* h = LOCK_DBHEADER(db.h);
        ASSERT_TRUE(h);
        EXPECT_STREQ("Converted Database", h->description);
        const auto fields = convtest::FieldNames(k.old);
        for (int i = 0; i < 37; ++i) EXPECT_EQ(fields[i], h->config.fields[i].name) << "field " << i;
        const auto pads = convtest::NotepadNames(k.old);
        for (int n = 0; n < 10; ++n) EXPECT_EQ(pads[n], h->config.notepads[n].name) << "notepad " << n;
        EXPECT_EQ(k.password.size(), h->password_length);
        if (!k.password.empty()) {
            EXPECT_EQ(cvndb::kDbFullAccess, CHECK_DBPASSWORD(db.h, k.password.c_str()));
            EXPECT_EQ(cvndb::kDbRefused, CHECK_DBPASSWORD(db.h, "wrong"));
        }
        UNLOCK_DBHEADER(db.h);

        // Each prospect becomes one record with one contact. The counts are asserted first because
        // the loop below pairs records and prospects by position.
        ASSERT_EQ(k.old.prospects.size(), COUNT_RECORDS(db.h));
        ASSERT_EQ(k.old.prospects.size(), COUNT_CONTACTS(db.h));
        auto rec = std::make_unique<RecordImage>();
        auto con = std::make_unique<ContactImage>();
        uint32_t a = FIRST_RECORD(db.h, rec.get());
        // Moves through the prospects and the stored records together, so the records must come in
        // source order. a is the record's address, and 0 means there is none.
        for (size_t i = 0; i < k.old.prospects.size(); ++i, a = NEXT_RECORD(db.h, rec.get(), a, 1)) {
            const oldfix::Prospect& p = k.old.prospects[i];
            SCOPED_TRACE(p.company);
            ASSERT_NE(0u, a);
            using convtest::Field;
            // The order here is the order of the slots: company in slot 0 down to representative
            // in slot 8. Slots 9 to 24 have no source and must be empty.
            const std::string texts[9] = {Field(p.company, 38),      Field(p.street1, 30),     Field(p.street2, 30),
                                          Field(p.suburb, 30),       Field(p.state, 30),       Field(p.postcode, 10),
                                          Field(p.businessType, 20), Field(p.businessSize, 20), Field(p.representative, 20)};
            for (int s = 0; s < 9; ++s) EXPECT_EQ(texts[s], Slot(rec->slot[s])) << "slot " << s;
            for (int s = 9; s < 25; ++s) EXPECT_EQ("", Slot(rec->slot[s])) << "slot " << s;
            EXPECT_EQ(p.flag, rec->tag);
            for (int n = 0; n < 10; ++n) {
                if (k.notepads[i][n].empty()) {
                    // An empty notepad has no chain at all: its address is -1, not that of a block
                    // without text.
                    EXPECT_EQ(-1, rec->notepad[n]) << "notepad " << n;
                    continue;
                }
                // Starts as true so that the check below passes only if Chain has cleared it.
                bool broken = true;
                EXPECT_EQ(k.notepads[i][n], Chain(db.h, rec->notepad[n], broken)) << "notepad " << n;
                EXPECT_FALSE(broken) << "notepad " << n;
            }

            ASSERT_NE(0u, FIRST_RECORDCONTACT(db.h, con.get(), a));
            const std::string ctexts[9] = {Field(p.title, 9),     Field(p.contact, 23),   Field(p.office, 18),
                                           Field(p.facsimile, 18), "",                     "",
                                           Field(p.position, 20), Field(p.department, 20), Field(p.searchKey, 12)};
            for (int s = 0; s < 9; ++s) EXPECT_EQ(ctexts[s], Slot(con->slot[s])) << "contact slot " << s;
            const int32_t days[4] = {p.firstContact, p.lastContact, p.nextContact, 0};
            // Contact slots 9 to 12 hold numbers, not text: the day is read as a 32-bit value from
            // the first four bytes. The fourth has no source and stays 0.
            for (int d = 0; d < 4; ++d) EXPECT_EQ(days[d], codec::get_i32(reinterpret_cast<uint8_t*>(con->slot[9 + d]), 0));
            // The contact points back to its record by address. It is the only one, so it is not
            // secondary and no other follows.
            EXPECT_EQ(static_cast<int32_t>(a), con->owner);
            EXPECT_EQ(0, con->secondary);
            EXPECT_EQ(0u, NEXT_RECORDCONTACT(db.h, con.get(), a, 1));

            std::vector<std::string> words;
            KeywordImage kw{};
            for (uint32_t id = FIRST_RECORDKEYWORD(db.h, &kw, a); id; id = NEXT_RECORDKEYWORD(db.h, &kw, a, 1))
                words.push_back(kw.text);
            // Compared as a list, so the order of the keywords and any duplicates count as well as
            // the words.
            EXPECT_EQ(convtest::Keywords(p), words);
        }
        // After the last record the step must give 0. An empty database gets here straight from
        // FIRST_RECORD, with the loop never entered.
        EXPECT_EQ(0u, a);
    }
}

// The stores hold the key as their password scrambled with the key itself,
// which leaves only its length and the case of its letters in the files
// (an upper-case key of six characters scrambles to six zeros, whatever
// its letters): the other key here differs in length.
TEST_F(ConvTest, OneStoreKeyOpensTheDatabaseAnotherDoesNot) {
    ASSERT_TRUE(conv::ConvSetStoreKey(c, "MYKEY1"));
    // A key of 16 characters is refused and must leave the earlier one in force: the conversion
    // that follows still has to open with MYKEY1.
    EXPECT_FALSE(conv::ConvSetStoreKey(c, std::string(16, 'k')));
    oldfix::Database d = oldfix::SampleDatabase();
    d.owner = "Secret";
    ASSERT_EQ(conv::kConvGoOn, Convert(Old("KEYED", d), "Secret"));
    // The key changes between the two conversions, so only KEYED is written with MYKEY1.
    ASSERT_TRUE(conv::ConvSetStoreKey(c, ""));
    ASSERT_EQ(conv::kConvGoOn, Convert(Old("PLAIN", oldfix::SampleDatabase())));
    const std::string keyed = Dest("KEYED"), plain = Dest("PLAIN");
    {
        EngineKey same("MYKEY1");
        Db db(OPEN_DB(keyed.c_str()));
        ASSERT_TRUE(db.h);
        EXPECT_EQ(3u, COUNT_RECORDS(db.h));
        // The owner password was scrambled with the same key.
        EXPECT_EQ(cvndb::kDbFullAccess, CHECK_DBPASSWORD(db.h, "Secret"));
        auto rec = std::make_unique<RecordImage>();
        const uint32_t a = FIRST_RECORD(db.h, rec.get());
        bool broken = true;
        EXPECT_EQ(convtest::SampleNotepads()[0][3], Chain(db.h, rec->notepad[3], broken));
        EXPECT_FALSE(broken);
        KeywordImage kw{};
        EXPECT_NE(0u, FIRST_RECORDKEYWORD(db.h, &kw, a));
    }
    {
        // Nine characters against the six of MYKEY1. Another upper-case key of six would scramble
        // to the same zeros and could not show a refusal.
        EngineKey other("OTHERKEY7");
        EXPECT_EQ(nullptr, OPEN_DB(keyed.c_str()));
        EXPECT_EQ(nullptr, OPEN_DB(plain.c_str()));
    }
    {
        // The same letters and the same length as MYKEY1, so the case alone must cause the
        // refusal.
        EngineKey lower("mykey1");
        EXPECT_EQ(nullptr, OPEN_DB(keyed.c_str()));
    }
    // Opened outside the blocks above, after the last EngineKey has put the engine's setting back.
    Db db(OPEN_DB(plain.c_str()));  // the default key, given to both
    EXPECT_TRUE(db.h);
}
