// A "Z6SET Vers 1.0" set file written byte for byte as the converter
// writes it (template body, scrambled with the password as typed) and how
// its body maps onto the DbHeader; the flag of CREATE_DB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "engine_util.h"
#include "platform/cvndb.h"
#include "store/env.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/scramble.h"
#include "store/setfile.h"

using namespace cvndb;
using enginetest::ScratchDir;

namespace {

// The converter's template body: names, the 28 records of twelve words at
// 777, notepad names, ten words of 15 at 1661, index flags at 1689.
std::vector<uint8_t> template_body(uint16_t index_flags) {
    // The 37 names lie in cells of 21 bytes and so end at 777, where the layout records begin.
    static const char* const names[37] = {
        "Company name", "Title", "Contact name", "Street address 1", "Street address 2", "Suburb", "State",
        "Postcode", "Office", "Facsimile", "Mobile", "Home", "Position", "Department", "Type of business",
        "Size of business", "Representative", "First contact", "Last contact", "Next contact", "Next visit",
        "Mail address 1", "Mail address 2", "Mail suburb", "Mail state", "Postcode", "User 1", "User 2",
        "User 3", "User 4", "User 5", "User 6", "User 7", "User 8", "User 9", "User 10", "User 11"};
    // The parts follow from their sizes: 28 records of 24 bytes from 777 end at 1449, and ten
    // notepad names of 21 bytes from 1451 end at 1661, where their words start.
    std::vector<uint8_t> b(1705, 0);
    for (int i = 0; i < 37; ++i) codec::put_text(b.data(), 21 * static_cast<size_t>(i), 21, names[i]);
    // A record is six pairs of field number and column width. Numbers count from 1, so 0 marks an
    // unused pair; the first record starts with field 1 at width 33, then field 2 at width 4.
    std::vector<std::vector<uint16_t>> recs = {
        {1, 33, 2, 4, 3, 18, 6, 8, 7, 3, 0, 0},      {8, 10, 1, 22, 3, 16, 6, 14, 7, 4, 0, 0},
        {15, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0},   {16, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0},
        {17, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0},   {26, 10, 1, 22, 3, 16, 24, 14, 25, 4, 0, 0}};
    // These are records 7 to 16, the user fields, each paired with its right neighbour: k = 7
    // gives 27, 20, 1, 22, 28, 20.
    for (uint16_t k = 7; k <= 16; ++k)
        recs.push_back({static_cast<uint16_t>(27 + k - 7), 20, 1, 22, static_cast<uint16_t>(28 + k - 7), 20, 0, 0, 0, 0,
                        0, 0});
    // Field 37 has no neighbour to its right, so it is paired with 36. The two equal records after
    // it become the layouts of fields 2 and 37, which the expected table lists with the same
    // columns.
    for (const auto& r : std::vector<std::vector<uint16_t>>{
             {37, 20, 1, 22, 36, 20, 0, 0, 0, 0, 0, 0},   {3, 23, 1, 26, 7, 3, 9, 15, 0, 0, 0, 0},
             {3, 23, 1, 26, 7, 3, 9, 15, 0, 0, 0, 0},     {13, 18, 1, 23, 3, 20, 7, 4, 0, 0, 0, 0},
             {14, 18, 1, 20, 3, 12, 6, 12, 7, 4, 0, 0},   {18, 15, 3, 20, 1, 28, 7, 4, 0, 0, 0, 0},
             {19, 15, 1, 20, 6, 12, 7, 4, 3, 16, 0, 0},   {20, 15, 19, 15, 2, 3, 3, 20, 6, 10, 0, 0},
             {21, 15, 20, 15, 2, 3, 3, 20, 6, 10, 0, 0}})
        recs.push_back(r);
    EXPECT_EQ(recs.size(), 25u);  // records 26-28 stay zero
    // Record r starts at 777 + 24 * r, so the last one filled, r = 24, starts at 1353.
    for (size_t r = 0; r < recs.size(); ++r)
        for (size_t w = 0; w < 12; ++w) codec::put_u16(b.data(), 777 + 24 * r + 2 * w, recs[r][w]);
    for (int n = 0; n < 10; ++n) {
        codec::put_text(b.data(), 1451 + 21 * static_cast<size_t>(n), 21, "Notepad " + std::to_string(n + 1));
        codec::put_u16(b.data(), 1661 + 2 * static_cast<size_t>(n), 15);
    }
    codec::put_u16(b.data(), 1689, index_flags);
    return b;
}

// Stores through the store, the set file as the converter writes it.
void write_converted(const std::string& base, const std::string& password, uint16_t index_flags) {
    store::StoreEnv env;
    std::vector<uint8_t> body = template_body(index_flags);
    {
        // The stores are needed only for the files they create, and both are released at the end
        // of this block.
        auto cards = store::CardStore::create(env, base, password);
        // A failed ASSERT leaves only this helper; the caller goes on to its own check of the
        // opened handle.
        ASSERT_TRUE(cards);
        auto notes = store::NoteStore::create(env, base, password);
        ASSERT_TRUE(notes);
    }
    // The head is 78 bytes: signature, password from 16, its length at 33, a word at 35 and the
    // title in 41 bytes from 37. The password's 17 bytes are just filled by the longest one tried.
    std::vector<uint8_t> file(78, 0);
    std::memcpy(file.data(), "Z6SET Vers 1.0\x1A", 15);
    // With no password the length stays 0 and the body is written as plain bytes.
    if (!password.empty()) {
        std::memcpy(file.data() + 16, password.data(), password.size());
        // The password is scrambled in the head first, and those bytes are then the key for the
        // body. Swapping the two calls would scramble the body with another key.
        store::StoreScramblePassword(file.data() + 16, password.size(), env.builtin_key);
        codec::put_u16(file.data(), 33, static_cast<uint16_t>(password.size()));
        store::StoreScrambleBlock(body.data(), body.size(), file.data() + 16, static_cast<uint16_t>(password.size()),
                                  store::kScramble);
    }
    codec::put_u16(file.data(), 35, 0x0110);
    codec::put_text(file.data(), 37, 41, "Converted Database");
    file.insert(file.end(), body.begin(), body.end());
    // 78 bytes of head and 1705 of body make 1783.
    ASSERT_EQ(file.size(), 1783u);
    enginetest::write_all(base + ".CVN", file);
}

// An expected column in the header's numbering, one less than in the body: the pair 3, 18 becomes
// field 2 with width 18.
struct Column {
    int field, width;
};
struct LayoutCase {
    int field;
    std::vector<Column> columns;  // the rest empty
};

// Each field's layout as its record of the body gives it, numbers from 0.
const LayoutCase kLayouts[] = {
    {0, {{0, 33}, {1, 4}, {2, 18}, {5, 8}, {6, 3}}},
    {7, {{7, 10}, {0, 22}, {2, 16}, {5, 14}, {6, 4}}},
    {14, {{14, 10}, {0, 22}, {5, 14}, {6, 4}, {2, 16}}},
    {16, {{16, 10}, {0, 22}, {5, 14}, {6, 4}, {2, 16}}},
    {25, {{25, 10}, {0, 22}, {2, 16}, {23, 14}, {24, 4}}},
    {26, {{26, 20}, {0, 22}, {27, 20}}},
    {30, {{30, 20}, {0, 22}, {31, 20}}},
    {35, {{35, 20}, {0, 22}, {36, 20}}},
    {36, {{36, 20}, {0, 22}, {35, 20}}},
    {2, {{2, 23}, {0, 26}, {6, 3}, {8, 15}}},
    {37, {{2, 23}, {0, 26}, {6, 3}, {8, 15}}},
    {12, {{12, 18}, {0, 23}, {2, 20}, {6, 4}}},
    {13, {{13, 18}, {0, 20}, {2, 12}, {5, 12}, {6, 4}}},
    {17, {{17, 15}, {2, 20}, {0, 28}, {6, 4}}},
    {18, {{18, 15}, {0, 20}, {5, 12}, {6, 4}, {2, 16}}},
    {19, {{19, 15}, {18, 15}, {1, 3}, {2, 20}, {5, 10}}},
    {20, {{20, 15}, {19, 15}, {1, 3}, {2, 20}, {5, 10}}},
    {1, {}},
    {3, {}},
    {21, {}},
    {38, {}},
};

void expect_layouts(const DbHeader& h) {
    for (const auto& c : kLayouts) {
        SCOPED_TRACE("field " + std::to_string(c.field));
        // Six slots match the six pairs of a record, so the unused ones at the end are checked as
        // well.
        for (size_t i = 0; i < 6; ++i) {
            const SearchSlot& s = h.config.search[c.field][i];
            if (i < c.columns.size()) {
                EXPECT_EQ(s.field, c.columns[i].field) << i;
                EXPECT_EQ(s.length, c.columns[i].width) << i;
            } else {
                // An unused slot must hold -1, because 0 is a real field here, the company name.
                EXPECT_EQ(s.field, -1) << i;
            }
        }
    }
}

// The check goes both ways: a field indexed without reason fails just like one whose index is
// absent.
void expect_indexed(const DbHeader& h, uint16_t index_flags) {
    for (int f = 0; f < kFields; ++f) {
        bool always = f == 0 || f == 2 || f == 7 || (f >= 12 && f <= 20) || f == 37;
        // Bit n of the flags stands for field 25 + n, so 0x0801 has bits 0 and 11 set and gives
        // fields 25 and 36. Testing the range first also keeps the shift from being negative.
        bool optional = f >= 25 && f <= 36 && (index_flags >> (f - 25) & 1);
        EXPECT_EQ((h.config.fields[f].options & kFieldIndexed) != 0, always || optional) << "field " << f;
    }
}

}  // namespace

TEST(EngineSetFile1, ConverterBodyMapsOntoTheHeader) {
    // The lengths are 0, 3, 7 and 17. The last is one more than the 16 characters the header
    // counts, so its length is expected as 16.
    for (std::string pw : {"", "abc", "Secret1", "seventeen-letters"}) {
        SCOPED_TRACE(pw);
        ScratchDir dir;
        std::string base = dir.file("CONV");
        write_converted(base, pw, 0x0801);  // fields 25 and 36
        HDB db = OPEN_DB(base.c_str());
        ASSERT_TRUE(db);
        const DbHeader* h = LOCK_DBHEADER(db);
        EXPECT_EQ(h->config.level, 0);
        EXPECT_EQ(h->config.charset, 0);
        EXPECT_EQ(h->config.read_only, 0);
        EXPECT_EQ(h->flag, 0);
        EXPECT_EQ(h->password_length, std::min<size_t>(pw.size(), 16));
        EXPECT_STREQ(h->description, "Converted Database");
        EXPECT_STREQ(h->config.fields[0].name, "Company name");
        EXPECT_STREQ(h->config.fields[25].name, "Postcode");
        EXPECT_STREQ(h->config.fields[36].name, "User 11");
        for (int n = 0; n < kNotepads; ++n) {
            EXPECT_STREQ(h->config.notepads[n].name, ("Notepad " + std::to_string(n + 1)).c_str());
            EXPECT_EQ(h->config.notepads[n].flags, 15) << n;
        }
        expect_layouts(*h);
        expect_indexed(*h, 0x0801);
        // Written as 2.0 and read back: the same.
        ASSERT_EQ(WRITE_DBHEADER(db, 1), kDbOk);
        CLOSE_DB(db);
        // The file is read after the close. Its signature must have changed from the 1.0 form, or
        // the second open would only repeat the first conversion.
        std::vector<uint8_t> cvn = enginetest::read_all(base + ".CVN");
        ASSERT_GE(cvn.size(), 16u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(cvn.data()), 14), "ZWSET Vers 2.0");
        db = OPEN_DB(base.c_str());
        ASSERT_TRUE(db);  // the store files open with the password kept
        // The header is fetched again, since the earlier pointer came from the handle that has
        // been closed.
        h = LOCK_DBHEADER(db);
        EXPECT_EQ(h->password_length, std::min<size_t>(pw.size(), 16));
        for (int n = 0; n < kNotepads; ++n) EXPECT_EQ(h->config.notepads[n].flags, 15) << n;
        expect_layouts(*h);
        expect_indexed(*h, 0x0801);
        CLOSE_DB(db);
    }
}

TEST(EngineSetFile1, CreateFlagIsTheHeaderFlag) {
    // The flag given at creation is seen in the open handle's header, but after a reopen it reads
    // 0 for both values, so it does not last beyond that handle.
    for (int flag : {0, 1}) {
        ScratchDir dir;
        std::string base = dir.file("TMP");
        HDB db = CREATE_DB(base.c_str(), "", "Temp", nullptr, 2, flag);
        ASSERT_TRUE(db);
        EXPECT_EQ(LOCK_DBHEADER(db)->flag, flag);
        CLOSE_DB(db);
        db = OPEN_DB(base.c_str());
        ASSERT_TRUE(db);
        EXPECT_EQ(LOCK_DBHEADER(db)->flag, 0);
        CLOSE_DB(db);
    }
}

TEST(EngineSetFile1, ReadOnlySettingIsStored) {
    ScratchDir dir;
    std::string base = dir.file("RO");
    HDB db = CREATE_DB(base.c_str(), "", "", nullptr, 2, 0);
    ASSERT_TRUE(db);
    // Storing 1 and then 0 checks that the setting can also be taken back. A pass closes the
    // handle it was given and leaves a new one open for the next, so the last is closed after the
    // loop.
    for (uint8_t setting : {1, 0}) {
        SCOPED_TRACE(setting);
        // This changes the header in memory only; WRITE_DBHEADER must follow before the close for
        // the reopened handle to see it.
        LOCK_DBHEADER(db)->config.read_only = setting;
        ASSERT_EQ(WRITE_DBHEADER(db, 1), kDbOk);
        CLOSE_DB(db);
        db = OPEN_DB(base.c_str());
        ASSERT_TRUE(db);
        EXPECT_EQ(LOCK_DBHEADER(db)->config.read_only, setting);
        // The setting is the card's; the engine still writes.
        cvndb::RecordImage* rec = new cvndb::RecordImage;
        CLEAR_RECORDBUFFER(rec);
        PUT_RECORDFIELD(rec, 0, "Acme");
        EXPECT_NE(ADD_RECORD(db, rec, -1), 0u);
        delete rec;
    }
    CLOSE_DB(db);
}
