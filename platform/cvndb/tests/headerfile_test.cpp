// How a "Z6SET Vers 1.0" set file as the converter writes it (template
// body, scrambled with the password as typed) maps onto the DbHeader; the
// flag of CREATE_DB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/storekey.h"
#include "converted.h"
#include "engine_util.h"
#include "platform/cvndb.h"

using namespace cvndb;
using enginetest::ScratchDir;

namespace {

// One expected search column: the field it shows and its width, compared with SearchSlot::field
// and SearchSlot::length.
struct Column {
    int field, width;
};
// An empty column list is a case of its own: it states that the field has no search layout at all,
// so all six slots must be unused.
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

// Checks both what is present and what is absent. Field 26 lists three columns, so slots 0 to 2
// must match them and slots 3 to 5 must hold -1.
void expect_layouts(const DbHeader& h) {
    for (const auto& c : kLayouts) {
        // The slot number alone would not tell which field failed, so the trace adds it to each
        // message.
        SCOPED_TRACE("field " + std::to_string(c.field));
        for (size_t i = 0; i < 6; ++i) {
            const SearchSlot& s = h.config.search[c.field][i];
            if (i < c.columns.size()) {
                EXPECT_EQ(s.field, c.columns[i].field) << i;
                EXPECT_EQ(s.length, c.columns[i].width) << i;
            } else {
                // An unused slot is marked by field -1. Its length is not compared.
                EXPECT_EQ(s.field, -1) << i;
            }
        }
    }
}

// Compares the index flag of each field in both directions, so a field indexed without need fails
// just as a missing one does.
void expect_indexed(const DbHeader& h, uint16_t index_flags) {
    for (int f = 0; f < kFields; ++f) {
        bool always = f == 0 || f == 2 || f == 7 || (f >= 12 && f <= 20) || f == 37;
        // Bit k stands for field 25 + k: 0x0801 has bits 0 and 11 set, so fields 25 and 36 are
        // expected. The range test comes first, which keeps the shift count from going negative.
        bool optional = f >= 25 && f <= 36 && (index_flags >> (f - 25) & 1);
        EXPECT_EQ((h.config.fields[f].options & kFieldIndexed) != 0, always || optional) << "field " << f;
    }
}

}  // namespace

TEST(EngineSetFile1, ConverterBodyMapsOntoTheHeader) {
    // No password, a short one, one of mixed case, and one of 17 characters, which is one more
    // than the header's length field reports.
    for (std::string pw : {"", "abc", "Secret1", "seventeen-letters"}) {
        SCOPED_TRACE(pw);
        ScratchDir dir;
        std::string base = dir.file("CONV");
        enginetest::WriteConverted(base, enginetest::TemplateOldDatabase(0x0801), pw);  // fields 25 and 36
        HDB db = OPEN_DB(base.c_str());
        ASSERT_TRUE(db);
        const DbHeader* h = LOCK_DBHEADER(db);
        EXPECT_EQ(h->config.level, 0);
        EXPECT_EQ(h->config.charset, 0);
        EXPECT_EQ(h->config.read_only, 0);
        EXPECT_EQ(h->flag, 0);
        // The reported length stops at 16, so the 17-character password gives 16 here while the
        // set file keeps 17.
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
        // The header pointer belongs to this handle, so it is fetched again after the reopen
        // below.
        CLOSE_DB(db);
        std::vector<uint8_t> cvn = enginetest::read_all(base + ".CVN");
        // The length field is two bytes at offset 33, so 35 bytes are the least that can be read
        // from.
        ASSERT_GE(cvn.size(), 35u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(cvn.data()), 14), "ZWSET Vers 2.0");
        EXPECT_EQ(codec::get_u16(cvn.data(), 33), pw.size());  // a password of 17 characters kept whole
        db = OPEN_DB(base.c_str());
        ASSERT_TRUE(db);
        h = LOCK_DBHEADER(db);
        EXPECT_EQ(h->password_length, std::min<size_t>(pw.size(), 16));
        // The first 16 characters give full access even when the password typed has 17.
        EXPECT_EQ(CHECK_DBPASSWORD(db, pw.substr(0, 16).c_str()), kDbFullAccess);
        for (int n = 0; n < kNotepads; ++n) EXPECT_EQ(h->config.notepads[n].flags, 15) << n;
        expect_layouts(*h);
        expect_indexed(*h, 0x0801);
        CLOSE_DB(db);
    }
}

// The flag shows in the header of the database just created, but after a close and reopen it reads
// 0 for either value.
TEST(EngineSetFile1, CreateFlagIsTheHeaderFlag) {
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
    // Setting 1 first and 0 second on the same database shows that clearing the setting is stored
    // too, and not merely left at a default.
    for (uint8_t setting : {1, 0}) {
        SCOPED_TRACE(setting);
        // The pointer from LOCK_DBHEADER is written through directly. WRITE_DBHEADER then stores
        // the change, so it must come before the close.
        LOCK_DBHEADER(db)->config.read_only = setting;
        ASSERT_EQ(WRITE_DBHEADER(db, 1), kDbOk);
        CLOSE_DB(db);
        // The reopened handle replaces the old one and stays open for the next round. The close
        // after the loop ends the last one.
        db = OPEN_DB(base.c_str());
        ASSERT_TRUE(db);
        EXPECT_EQ(LOCK_DBHEADER(db)->config.read_only, setting);
        // The setting is the card's; the engine still writes.
        cvndb::RecordImage* rec = new cvndb::RecordImage;
        CLEAR_RECORDBUFFER(rec);
        PUT_RECORDFIELD(rec, 0, "Acme");
        // The second round adds another record with the same text, so a duplicate name must be
        // accepted as well.
        EXPECT_NE(ADD_RECORD(db, rec, -1), 0u);
        delete rec;
    }
    CLOSE_DB(db);
}

// A standard configuration (.SUP) is a set file under another extension,
// of either version, with or without a password: the new database takes
// its configuration and the password and description it is created with.
TEST(EngineSetFile1, CreateTakesAStandardConfigurationFile) {
    for (std::string pw : {"", "Cfg"}) {
        SCOPED_TRACE("password '" + pw + "'");
        ScratchDir dir;
        // Version 1.0: the set file bytes the converter writes.
        std::string sup1 = dir.file("OLDSTYLE.SUP");
        enginetest::write_all(sup1, enginetest::ConvertedSetFile(enginetest::SampleOldDatabase(), pw, storekey::kDefault));
        // Version 2.0: a database's set file, changed and written back.
        std::string sup2 = dir.file("BRANCHES.SUP");
        {
            // The model is created at level 2 with the password under test, while the new
            // databases below ask for level 1 and another password. Any setting carried over
            // wrongly would therefore show.
            HDB model = CREATE_DB(dir.file("MODEL").c_str(), pw.c_str(), "Model", nullptr, 2, 0);
            ASSERT_TRUE(model);
            DbHeader* h = LOCK_DBHEADER(model);
            std::strcpy(h->config.fields[3].name, "Branch");
            // A changed field name proves that the configuration was taken. The restricted
            // password set next must not be.
            std::strcpy(h->restricted, "PEEK");
            h->restricted_length = 4;
            ASSERT_EQ(WRITE_DBHEADER(model, 1), kDbOk);
            // Closed before its set file is copied, so the copy is of a database no longer in use.
            CLOSE_DB(model);
            enginetest::write_all(sup2, enginetest::read_all(dir.file("MODEL.CVN")));
        }
        struct Case {
            std::string sup;
            int field;
            const char* name;
        } cases[] = {{sup1, 0, "Firm"}, {sup2, 3, "Branch"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sup);
            std::string base = dir.file("NEW");
            // Both cases use the same base name, which is why each ends with DISCARD_DB instead of
            // CLOSE_DB.
            HDB db = CREATE_DB(base.c_str(), "Fresh", "From setup", c.sup.c_str(), 1, 0);
            ASSERT_TRUE(db);
            // Reopened before the checks, so they see what was stored and not what the creating
            // handle still holds in memory.
            CLOSE_DB(db);
            db = OPEN_DB(base.c_str());
            ASSERT_TRUE(db);
            const DbHeader* h = LOCK_DBHEADER(db);
            EXPECT_STREQ(h->config.fields[c.field].name, c.name);
            // The level comes from the CREATE_DB argument: the model's set file was made at level
            // 2.
            EXPECT_EQ(h->config.level, 1);
            EXPECT_STREQ(h->description, "From setup");
            EXPECT_EQ(h->restricted_length, 0);
            // Created as "Fresh" and checked as "fresh": the case of letters does not count. That
            // is why "peek" below is a fair test for "PEEK".
            EXPECT_EQ(CHECK_DBPASSWORD(db, "fresh"), kDbFullAccess);
            // With an empty password the configuration file has none that could have leaked into
            // the new database.
            if (!pw.empty()) {
                EXPECT_EQ(CHECK_DBPASSWORD(db, pw.c_str()), kDbRefused);
            }
            EXPECT_EQ(CHECK_DBPASSWORD(db, "peek"), kDbRefused);
            EXPECT_EQ(DISCARD_DB(db), kDbOk);
        }
    }
}
