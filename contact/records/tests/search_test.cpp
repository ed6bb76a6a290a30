// The card's search in its initial and sort-field modes on a database of
// the engine, and the header check of database set files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/signature.h"
#include "contact/card/logic/cardbuffer.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/logic/filetypes.h"
#include "contact/records/logic/restrictions.h"
#include "contact/records/logic/searchnav.h"

namespace contact {
namespace {

using cardtest::FourCompanies;

// Runs the card's search and its record buffer against a real database on disk, then checks the
// file headers and dialog labels of the records part without one. Each Search test gets a newly
// written four-company database, one open handle and an initialised buffer. The buffer carries the
// state from call to call: the current record and contact, and the search mode that decides what
// the next step does. The later tests feed hand-built header bytes, and in one case a file written
// by the engine, to the validity and description functions, and compare menu-style labels with
// expected strings.
class Search : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dir_.file("CARDS");
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, FourCompanies(), &written_));
        db_ = OPEN_DB(base_.c_str());
        ASSERT_NE(db_, nullptr);
        b_ = std::make_unique<CardRecordBuffer>();
        InitCardBuffer(*b_);
    }
    // GoogleTest also calls this when an assertion has stopped SetUp early, so the buffer and the
    // handle may each still be null. The images are released while the database is still open.
    void TearDown() override {
        if (b_) ReleaseImages(*b_);
        if (db_) CLOSE_DB(db_);
    }
    std::string Company() const { return b_->record.slot[0]; }
    std::string Contact() const { return b_->contact.slot[1]; }
    // Companies met stepping from the current place until the end.
    std::vector<std::string> Walk(int direction) {
        // The list starts with the company already shown, so a walk from the first of four records
        // gives four names after only three successful steps. The step that fails ends the loop
        // and adds nothing.
        std::vector<std::string> seen{Company()};
        while (SearchStep(db_, *b_, direction)) seen.push_back(Company());
        return seen;
    }

    cardtest::ScratchFolder dir_;
    std::string base_;
    cardtest::Written written_;
    HDB db_ = nullptr;
    std::unique_ptr<CardRecordBuffer> b_;
};

// Direction 1 steps forward and 0 steps back. The walk back starts from the last record, which
// works only because the failed step before it left the card in place.
TEST_F(Search, FreshCardStepsInCompanyOrderAndStopsAtTheEnds) {
    // No record yet: the first step of the initial mode finds the first
    // company and the mode becomes the sort field's.
    ASSERT_EQ(SearchStep(db_, *b_, 1), 1);
    EXPECT_EQ(SearchModeOf(*b_), kSearchSortField);
    EXPECT_EQ(Company(), "Adelaide Hills Bakery");
    EXPECT_EQ(b_->contactAddress, 0);  // no contact
    const std::vector<std::string> order = {"Adelaide Hills Bakery", "Blue Gum Landscaping", "Harbour Print",
                                            "Swan Valley Computing"};
    EXPECT_EQ(Walk(1), order);
    // At the last record a step fails and the card stays there.
    int32_t last = b_->recordAddress;
    EXPECT_EQ(SearchStep(db_, *b_, 1), 0);
    EXPECT_EQ(b_->recordAddress, last);
    EXPECT_EQ(Company(), "Swan Valley Computing");
    EXPECT_EQ(Contact(), "Mark Jensen");  // the primary contact
    std::vector<std::string> back(order.rbegin(), order.rend());
    EXPECT_EQ(Walk(0), back);
    EXPECT_EQ(SearchStep(db_, *b_, 0), 0);
    EXPECT_EQ(Company(), "Adelaide Hills Bakery");
}

TEST_F(Search, InitialModeMovesForwardFromAShownRecord) {
    // A card placed on a record in the initial mode: even Previous moves to
    // the following record of the company order.
    ASSERT_TRUE(ReadRecordAt(db_, *b_, written_.records[1], written_.contacts[1][0]));  // Blue Gum
    // Reading a record by address does not change the search mode, which is what separates this
    // from SearchGotoRecord.
    ASSERT_EQ(SearchModeOf(*b_), kSearchNone);
    ASSERT_EQ(SearchStep(db_, *b_, 0), 1);
    EXPECT_EQ(Company(), "Harbour Print");
    // The step before switched the mode to the sort field, so the same direction 0 now really goes
    // back, from Harbour Print to Blue Gum Landscaping.
    EXPECT_EQ(SearchStep(db_, *b_, 0), 1);
    EXPECT_EQ(Company(), "Blue Gum Landscaping");
}

TEST_F(Search, GotoPlacesTheCardSoThatStepsGoOnFromThere) {
    ASSERT_EQ(SearchGotoRecord(db_, *b_, written_.records[0], written_.contacts[0][1]), 1);
    EXPECT_EQ(SearchModeOf(*b_), kSearchSortField);
    EXPECT_EQ(Company(), "Harbour Print");
    EXPECT_EQ(Contact(), "Lisa Nguyen");  // the contact asked for
    ASSERT_EQ(SearchStep(db_, *b_, 1), 1);
    EXPECT_EQ(Company(), "Swan Valley Computing");
    // Contact address 0 asks for no particular contact; the record is still reached and the step
    // back works from it.
    ASSERT_EQ(SearchGotoRecord(db_, *b_, written_.records[0], 0), 1);
    ASSERT_EQ(SearchStep(db_, *b_, 0), 1);
    EXPECT_EQ(Company(), "Blue Gum Landscaping");
    // A record that is gone cannot be reached.
    EXPECT_EQ(SearchGotoRecord(db_, *b_, 999999, 0), 0);
}

TEST_F(Search, SortFieldFindsTheFirstRecordAtOrAfterAValue) {
    // "Bz" matches no company: it sorts after Blue Gum Landscaping and before Harbour Print, so
    // the search lands on the next one up.
    ASSERT_EQ(SearchSortFieldFrom(db_, *b_, 0, "Bz"), 1);
    EXPECT_EQ(Company(), "Harbour Print");
    // In plain byte order a lower-case "blue" would sort after all four capitalised names and
    // nothing would be found.
    ASSERT_EQ(SearchSortFieldFrom(db_, *b_, 0, "blue"), 1);  // the index ignores case
    EXPECT_EQ(Company(), "Blue Gum Landscaping");
    EXPECT_EQ(SearchSortFieldFrom(db_, *b_, 0, "Zebra"), 0);

    // By contact name: a record once for each of its contacts.
    ASSERT_EQ(SearchSortFieldFrom(db_, *b_, 2, ""), 1);
    // The first name is stored without its company, which is why "Greg Walker" stands bare in the
    // expected list. Adelaide Hills Bakery has no contact and so does not appear at all, while
    // Swan Valley Computing appears three times.
    std::vector<std::string> names{Contact()};
    while (SearchStep(db_, *b_, 1)) names.push_back(Contact() + "@" + Company().substr(0, 4));
    const std::vector<std::string> want = {"Greg Walker", "Lisa Nguyen@Harb", "Mark Jensen@Swan",
                                           "Olivia Brooks@Swan", "Sam Doyle@Swan", "Tom Baxter@Harb"};
    EXPECT_EQ(names, want);
}

TEST_F(Search, BufferOperationsReadWriteAndReserve) {
    ASSERT_TRUE(ReadRecordAt(db_, *b_, written_.records[0], written_.contacts[0][0]));
    ASSERT_TRUE(ReserveRecord(db_, *b_, 7));
    // The spare copy must be taken before the field is changed, since the test later expects it to
    // hold the old company name.
    SaveSpareCopy(*b_);
    PUT_RECORDFIELD(&b_->record, 0, "Harbour Print & Copy");
    ASSERT_TRUE(SaveRecord(db_, *b_, cvndb::Stamp{730000, 7}));
    ReleaseRecord(db_, *b_);
    EXPECT_STREQ(b_->spareRecord.slot[0], "Harbour Print");
    ClearRecord(*b_);
    EXPECT_EQ(b_->recordAddress, 0);
    EXPECT_FALSE(SaveRecord(db_, *b_, cvndb::Stamp{730000, 7}));  // no current record
    EXPECT_FALSE(RereadRecord(db_, *b_));
    ASSERT_TRUE(ReadRecordAt(db_, *b_, written_.records[0], 0));
    EXPECT_STREQ(b_->record.slot[0], "Harbour Print & Copy");
    EXPECT_EQ(b_->record.modified.day, 730000);
    ASSERT_TRUE(RereadRecord(db_, *b_));  // without a current contact: the record alone
    // The counts cover the whole database: four records, and six contacts made up of one, two and
    // three at the companies that have some. Renaming a company changed neither.
    UpdateCounts(db_, *b_);
    EXPECT_EQ(b_->recordCount, 4);
    EXPECT_EQ(b_->contactCount, 6);

    // Another handle's lock refuses the reservation and names its holder.
    HDB other = OPEN_DB(base_.c_str());
    ASSERT_NE(other, nullptr);
    auto image = std::make_unique<cvndb::RecordImage>();
    // User 9 takes the lock through a second handle on the same files. The reservation made
    // earlier for user 7 has been released by then.
    ASSERT_NE(LOCK_RECORD(other, image.get(), written_.records[0], 9), 0);
    EXPECT_FALSE(ReserveRecord(db_, *b_, 7));
    EXPECT_EQ(b_->record.holder, 9);
    UNLOCK_RECORD(other, image.get(), written_.records[0]);
    CLOSE_DB(other);
}

// Builds a header in which only the signature, version and description are set. The description is
// copied without a terminator, so the zero fill behind it ends the text.
std::vector<uint8_t> Header(const char* signature, uint16_t version) {
    std::vector<uint8_t> h(kDbFileHeaderBytes, 0);
    sig::write_signature(h.data(), sig::kSignatureSize, signature);
    codec::put<sig::StoreHeader::Version>(h.data(), version);
    std::memcpy(h.data() + kDbFileDescriptionOffset, "Customers", 9);
    return h;
}

TEST(DbFileType, HeaderCheck) {
    struct Case {
        const char* signature;
        uint16_t version;
        bool valid;
    };
    // The accepted versions depend on the signature and are no simple range: 0x0111 is refused
    // although 0x0110 and 0x0120 pass. The last row has a good version, so only its lower-case
    // letters make it fail.
    const Case cases[] = {
        {"ZWSET Vers 2.0", 0x0200, true},  {"ZWSET Vers 2.0", 0x0121, false},
        {"Z6SET Vers 1.0", 0x0121, true},  {"Z6SET Vers 1.0", 0x0120, true},
        {"Z6SET Vers 1.0", 0x0110, true},  {"Z6SET Vers 1.0", 0x0100, true},
        {"Z6SET Vers 1.0", 0x0111, false}, {"Z6SEL Vers 1.0", 0x0130, false},
        {"zwset Vers 2.0", 0x0200, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> h = Header(c.signature, c.version);
        EXPECT_EQ(DbFileHeaderValid(h.data(), h.size()), c.valid) << c.signature << " " << c.version;
    }
    std::vector<uint8_t> h = Header("ZWSET Vers 2.0", 0x0200);
    EXPECT_FALSE(DbFileHeaderValid(h.data(), h.size() - 1));  // short
    // "ZWSET Vers 2.0" fills bytes 0 to 13, so byte 14 is the 0x1A that follows the text.
    h[14] = 0;  // no 0x1A: another signature
    EXPECT_FALSE(DbFileHeaderValid(h.data(), h.size()));
    EXPECT_EQ(DbFileDescription(Header("ZWSET Vers 2.0", 0x0200).data(), kDbFileHeaderBytes), "Customers");
}

TEST(DbFileType, TheEnginesSetFilePasses) {
    cardtest::ScratchFolder dir;
    std::string base = dir.file("ONE");
    ASSERT_TRUE(cardtest::WriteTestDatabase(base, {}, nullptr));
    std::ifstream in(base + ".CVN", std::ios::binary);
    std::vector<uint8_t> bytes(kDbFileHeaderBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Passing the count actually read, not the buffer size, makes a missing or short file fail
    // here instead of being judged on zero padding.
    EXPECT_TRUE(DbFileHeaderValid(bytes.data(), static_cast<size_t>(in.gcount())));
    EXPECT_EQ(DbFileDescription(bytes.data(), bytes.size()), "Test customers");
}

// Clip files and merge/purge definitions: signature, version word and
// description at their own offsets, a header one byte short refused.
TEST(FileTypes, ClipAndMergePurgeHeaderChecks) {
    struct Case {
        bool clip;
        const char* signature;
        uint16_t version;
        bool valid;
    };
    const Case cases[] = {
        {true, "Z6CLP Vers 1.0", 0x0100, true},   {true, "Z6CLP Vers 1.0", 0x0110, false},
        {true, "ZWCLP Vers 1.0", 0x0100, true},   {true, "ZWCLP Vers 1.0", 0x0110, true},
        {true, "ZWCLP Vers 1.0", 0x0120, false},  {true, "ZWMPD Vers 1.0", 0x0100, false},
        {false, "ZWMPD Vers 1.0", 0x0100, true},  {false, "ZWMPD Vers 1.0", 0x0110, false},
        {false, "Z6SEL Vers 1.0", 0x0100, false}, {false, "zwmpd Vers 1.0", 0x0100, false},
    };
    for (const Case& c : cases) {
        const size_t size = c.clip ? kClipFileHeaderBytes : kMergePurgeHeaderBytes;
        // The description follows the two-byte version word directly: 35 + 2 = 37 for clip files,
        // 16 + 2 = 18 for merge/purge definitions.
        const size_t versionAt = c.clip ? 35 : 16, descriptionAt = c.clip ? 37 : 18;
        std::vector<uint8_t> h(size, 0);
        sig::write_signature(h.data(), sig::kSignatureSize, c.signature);
        codec::put_u16(h.data(), versionAt, c.version);
        std::memcpy(h.data() + descriptionAt, "Mailing", 7);
        auto valid = c.clip ? ClipHeaderValid : MergePurgeHeaderValid;
        auto describe = c.clip ? ClipHeaderDescription : MergePurgeHeaderDescription;
        EXPECT_EQ(valid(h.data(), h.size()), c.valid) << c.signature << " " << c.version;
        EXPECT_FALSE(valid(h.data(), h.size() - 1)) << c.signature;
        // This runs for the refused rows too, so the description is read whatever the signature or
        // version.
        EXPECT_EQ(describe(h.data(), h.size()), "Mailing");
    }
}

// The label number is the notepad index plus one, with the access key on its last digit: index 8
// gives "&9", index 9 gives "1&0". Ampersands in the name are doubled because Windows takes a
// single one as an access-key mark, and an empty name still leaves the space after the number.
TEST(RestrictionLabels, NotepadLabelsDoubleAmpersands) {
    struct Case {
        int notepad;
        const char* name;
        const char* label;
    };
    const Case cases[] = {{0, "Notes", "&1 Notes"}, {8, "R&D", "&9 R&&D"}, {9, "&&", "1&0 &&&&"}, {3, "", "&4 "}};
    for (const Case& c : cases) EXPECT_EQ(NotepadLabel(c.notepad, c.name), c.label);
    // The history boxes cover the ten kind bits once each.
    uint32_t all = 0;
    for (const HistoryKindBox& box : kHistoryKindBoxes) {
        // Testing before the bit is added reports the box that repeats one; a missing or extra bit
        // shows up in the final comparison.
        EXPECT_EQ(all & box.bit, 0u) << box.id;
        all |= box.bit;
    }
    EXPECT_EQ(all, 0x03FFu);
}

}  // namespace
}  // namespace contact
