// Selection criteria and their files, the evaluation of criteria, the
// selection scan and the card's walks over tagged, keyword and selected
// records, on databases of the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/cardbuffer.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/logic/selmatch.h"
#include "contact/records/logic/selscan.h"
#include "platform/cvntools.h"

namespace contact {
namespace {

using L = SelCriteriaLayout;

// Holds one criteria record in memory. The buffer is zeroed first and then reset, because the
// reset keeps the mode words as it finds them and sets the notepad flags to 1. A copy owns its own
// bytes, so tests can take a copy before a call and compare the whole buffers afterwards.
struct Criteria {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(L::kMemorySize, 0);
    Criteria() { SelResetCriteria(bytes.data()); }
    uint8_t* p() { return bytes.data(); }
    void Put16(size_t at, uint16_t v) { codec::put_u16(p(), at, v); }
};

// Reads up to the first zero byte, so the slot must be terminated within its buffer. The zero
// filling around the hand-written texts provides that.
std::string At(const uint8_t* p, size_t offset) { return reinterpret_cast<const char*>(p + offset); }

// A selection file written by hand: signature, version, description, and
// the body bytes given.
std::vector<uint8_t> SelFile(uint16_t version, size_t bodySize) {
    // The header takes 59 bytes: 16 for the signature, 2 for the version and 41 for the
    // description. Body offset n therefore lies at file offset 59 + n, the form used in all the
    // tests below.
    std::vector<uint8_t> f(59 + bodySize, 0);
    // The 16 bytes are 15 visible in the literal plus its terminating zero, which belongs to the
    // signature.
    std::memcpy(f.data(), "Z6SEL Vers 1.0\x1A", 16);
    // The version is stored low byte first, so 0x0130 becomes 0x30 followed by 0x01.
    f[16] = static_cast<uint8_t>(version);
    f[17] = static_cast<uint8_t>(version >> 8);
    std::memcpy(f.data() + 18, "Customers", 9);
    return f;
}

// Copies the text without its terminator and checks no bounds. It relies on the zeroed file for
// the end of the text and on the caller for an offset that leaves room.
void PutAt(std::vector<uint8_t>& f, size_t at, const char* text) { std::memcpy(f.data() + at, text, std::strlen(text)); }
void PutDay(std::vector<uint8_t>& f, size_t at, int32_t day) { codec::put_i32(f.data(), at, day); }

// --- criteria and files --------------------------------------------------------------------

TEST(SelFile, SavedFileHoldsEverySlotAtItsOffset) {
    // Gives each kind of slot its own value and checks it at a literal offset, so a slot that
    // moved or two that were swapped would show. The offsets follow from the sizes: 76 from texts
    // of 41 bytes start at 8, hence the to texts at 8 + 3116 = 3124, the contents at 6240 and the
    // first keyword list at 9356. Each list is 8 keywords of 17 bytes, 136 in all, which leads to
    // 9492, 9628, 9764 and the note text at 9900.
    Criteria c;
    c.Put16(0, 0x1111);
    c.Put16(2, 0x2222);
    c.Put16(6, static_cast<uint16_t>(-2));
    ASSERT_TRUE(SelSetFieldText(c.p(), 0, SelBound::kFrom, "Blue"));
    ASSERT_TRUE(SelSetFieldText(c.p(), 75, SelBound::kTo, "12/31/1999"));
    ASSERT_TRUE(SelSetFieldText(c.p(), 3, SelBound::kContents, "=smi"));
    ASSERT_TRUE(SelSetKeyword(c.p(), SelKeywordList::kIncludeAny, 0, "CUSTOMER"));
    ASSERT_TRUE(SelSetKeyword(c.p(), SelKeywordList::kIncludeAll, 7, "IT"));
    ASSERT_TRUE(SelSetKeyword(c.p(), SelKeywordList::kExcludeAny, 1, "SYDNEY"));
    ASSERT_TRUE(SelSetKeyword(c.p(), SelKeywordList::kExcludeAll, 2, "OLD"));
    std::memcpy(c.p() + 9900, "invoice", 7);
    ASSERT_TRUE(SelSetNotepadFlag(c.p(), 9, false));
    c.Put16(9961, 1);
    c.Put16(9963, 1);
    std::memcpy(c.p() + 9965, "1/1/2024", 8);
    std::memcpy(c.p() + 10006, "2/1/2024", 8);
    std::memcpy(c.p() + 10047, "ANNE", 4);
    codec::put_u32(c.p(), 10056, 0x0241);
    c.Put16(10062, 1);  // restricted: a mode word, never stored
    const std::vector<uint8_t> f = SelEncodeFile(c.p(), "Customers");
    // The length is the 59 header bytes plus a body of 10060. The mode words begin at 10060, just
    // past the stored part, which is why the word set at 10062 cannot appear in the file.
    ASSERT_EQ(f.size(), 10119u);
    EXPECT_EQ(std::memcmp(f.data(), "Z6SEL Vers 1.0\x1A\0", 16), 0);
    EXPECT_EQ(f[16], 0x30);
    EXPECT_EQ(f[17], 0x01);
    EXPECT_EQ(At(f.data(), 18), "Customers");
    const uint8_t* b = f.data() + 59;
    EXPECT_EQ(codec::get_u16(b, 0), 0x1111);
    EXPECT_EQ(codec::get_u16(b, 2), 0x2222);
    EXPECT_EQ(codec::get_i16(b, 6), -2);
    EXPECT_EQ(At(b, 8), "Blue");
    EXPECT_EQ(At(b, 3124 + 75 * 41), "12/31/1999");
    EXPECT_EQ(At(b, 6240 + 3 * 41), "=smi");
    EXPECT_EQ(At(b, 9356), "CUSTOMER");
    EXPECT_EQ(At(b, 9492 + 7 * 17), "IT");
    EXPECT_EQ(At(b, 9628 + 17), "SYDNEY");
    EXPECT_EQ(At(b, 9764 + 34), "OLD");
    EXPECT_EQ(At(b, 9900), "invoice");
    // The first nine flags are 1 from the reset in the constructor; only the tenth was cleared
    // above.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(codec::get_u16(b, 9941 + 2 * i), 1) << i;
    EXPECT_EQ(codec::get_u16(b, 9941 + 18), 0);
    EXPECT_EQ(codec::get_u16(b, 9961), 1);
    EXPECT_EQ(codec::get_u16(b, 9963), 1);
    EXPECT_EQ(At(b, 9965), "1/1/2024");
    EXPECT_EQ(At(b, 10006), "2/1/2024");
    EXPECT_EQ(At(b, 10047), "ANNE");
    EXPECT_EQ(codec::get_u32(b, 10056), 0x0241u);
    // Read back, the stored part is byte-equal and the mode words stay.
    Criteria back;
    // Set before decoding so that a decoder that cleared or overwrote the mode words would be
    // caught. The word at 10062 was 1 in the saved criteria and must still be 0 here, since it
    // does not travel with the file.
    back.Put16(10066, 1);
    ASSERT_EQ(SelDecodeFile(f.data(), f.size(), back.p()), SelFileResult::kOk);
    EXPECT_EQ(std::memcmp(back.p(), c.p(), L::kSize), 0);
    EXPECT_EQ(codec::get_u16(back.p(), 10062), 0);
    EXPECT_EQ(codec::get_u16(back.p(), 10066), 1);
}

TEST(SelFile, EachVersionArrivesInTodaysLayout) {
    const int32_t day = DATETOJULIAN(14, 6, 2024);
    char shortForm[64];
    // The expected text comes from the same date routine and form instead of a literal, so the
    // comparison does not depend on how the date is laid out.
    STRDATE(day, shortForm, 0);
    // 0x0130: the whole record, history included.
    {
        std::vector<uint8_t> f = SelFile(0x0130, 10060);
        PutAt(f, 59 + 8 + 5 * 41, "from5");
        PutAt(f, 59 + 9965, "1/1/2024");
        PutAt(f, 59 + 10047, "ANNE");
        Criteria c;
        ASSERT_EQ(SelDecodeFile(f.data(), f.size(), c.p()), SelFileResult::kOk);
        EXPECT_EQ(SelFieldText(c.p(), 5, SelBound::kFrom), "from5");
        EXPECT_EQ(At(c.p(), 9965), "1/1/2024");
        EXPECT_EQ(At(c.p(), 10047), "ANNE");
        // The reset had set this flag to 1, so the 0 shows that a flag word in the file replaces
        // the default even when it is zero.
        EXPECT_EQ(codec::get_u16(c.p(), 9941), 0);  // the file's notepad flags
    }
    // 0x0121: no history part, even when the file holds bytes after it.
    {
        std::vector<uint8_t> f = SelFile(0x0121, 10060);
        PutAt(f, 59 + 6240 + 40 * 41, "<M");
        PutAt(f, 59 + 9965, "1/1/2024");
        // A kind mask alone would make the criteria count as having history, so it is planted
        // behind the 0x0121 part to show that it is not picked up.
        codec::put_u32(f.data(), 59 + 10056, 7);
        Criteria c;
        ASSERT_EQ(SelDecodeFile(f.data(), f.size(), c.p()), SelFileResult::kOk);
        EXPECT_EQ(SelFieldText(c.p(), 40, SelBound::kContents), "<M");
        EXPECT_EQ(c.p()[9965], 0);
        EXPECT_EQ(codec::get_u32(c.p(), 10056), 0u);
        EXPECT_FALSE(SelHasHistory(c.p()));
    }
    // 0x0120: date slots hold day numbers; 0 stays empty.
    {
        // Fields 72, 73 and 17 are date fields and are converted to text on loading, whichever of
        // the three slot groups they are in. Field 0 is a text field and must come through
        // untouched, although its slot has the same size. The user at 10047 is dropped, as this
        // version has no history part either.
        std::vector<uint8_t> f = SelFile(0x0120, 10060);
        PutDay(f, 59 + 8 + 72 * 41, day);
        PutDay(f, 59 + 3124 + 73 * 41, 0);
        PutDay(f, 59 + 6240 + 17 * 41, day);
        PutAt(f, 59 + 8 + 0 * 41, "Harbour");
        PutAt(f, 59 + 10047, "ANNE");
        Criteria c;
        ASSERT_EQ(SelDecodeFile(f.data(), f.size(), c.p()), SelFileResult::kOk);
        EXPECT_EQ(SelFieldText(c.p(), 72, SelBound::kFrom), shortForm);
        EXPECT_EQ(SelFieldText(c.p(), 73, SelBound::kTo), "");
        EXPECT_EQ(SelFieldText(c.p(), 17, SelBound::kContents), shortForm);
        EXPECT_EQ(SelFieldText(c.p(), 0, SelBound::kFrom), "Harbour");
        EXPECT_EQ(c.p()[10047], 0);
    }
    // 0x0110 and 0x0100: the older 37-field layout; each keyword list in
    // its own list, fields 37 on and the contents as reset.
    for (uint16_t version : {0x0110, 0x0100}) {
        // With 37 fields the from texts take 37 * 41 = 1517 bytes, so the to texts start at 8 +
        // 1517 = 1525 and the keyword lists at 3042. The lists keep their 136 bytes each, giving
        // 3178, 3314 and 3450, then the note text at 3586 and the flags at 3627. The two versions
        // differ here only in the length the body must have, 3673 or 3655 bytes.
        std::vector<uint8_t> f = SelFile(version, version == 0x0110 ? 3673 : 3655);
        codec::put_u16(f.data(), 59 + 4, 2);
        PutAt(f, 59 + 8 + 36 * 41, "last-from");
        PutAt(f, 59 + 1525, "to0");
        PutDay(f, 59 + 1525 + 17 * 41, day);
        PutAt(f, 59 + 3042, "ANY");
        // One 17-byte step into a list is slot 1, 34 is slot 2 and 119 is slot 7. Each list gets a
        // different slot, so a keyword that lands in the wrong list or at the wrong position is
        // noticed.
        PutAt(f, 59 + 3178 + 17, "ALL");
        PutAt(f, 59 + 3314 + 34, "NOTANY");
        PutAt(f, 59 + 3450 + 119, "NOTALL");
        PutAt(f, 59 + 3586, "notes");
        codec::put_u16(f.data(), 59 + 3627, 0);
        // The value 3 is neither 0 nor 1, which shows that flag words are carried over as stored
        // and not reduced to yes or no.
        codec::put_u16(f.data(), 59 + 3627 + 18, 3);
        Criteria c;
        ASSERT_EQ(SelDecodeFile(f.data(), f.size(), c.p()), SelFileResult::kOk) << version;
        EXPECT_EQ(codec::get_u16(c.p(), 4), 2);
        EXPECT_EQ(SelFieldText(c.p(), 36, SelBound::kFrom), "last-from");
        EXPECT_EQ(SelFieldText(c.p(), 0, SelBound::kTo), "to0");
        EXPECT_EQ(SelFieldText(c.p(), 17, SelBound::kTo), shortForm);
        EXPECT_EQ(SelKeyword(c.p(), SelKeywordList::kIncludeAny, 0), "ANY");
        EXPECT_EQ(SelKeyword(c.p(), SelKeywordList::kIncludeAll, 0), "");
        EXPECT_EQ(SelKeyword(c.p(), SelKeywordList::kIncludeAll, 1), "ALL");
        EXPECT_EQ(SelKeyword(c.p(), SelKeywordList::kExcludeAny, 2), "NOTANY");
        EXPECT_EQ(SelKeyword(c.p(), SelKeywordList::kExcludeAll, 7), "NOTALL");
        EXPECT_EQ(At(c.p(), 9900), "notes");
        EXPECT_EQ(codec::get_u16(c.p(), 9941), 0);
        EXPECT_EQ(codec::get_u16(c.p(), 9941 + 18), 3);
        EXPECT_FALSE(SelHasContents(c.p()));
        // Field 37 is the first one the older layout does not have. If the old block were copied
        // straight over the new one, the old to texts would spill into it.
        EXPECT_TRUE(SelFieldTextEmpty(c.p(), 37, SelBound::kFrom));
    }
}

TEST(SelFile, ForeignShortAndUnlistedFilesLeaveTheCriteriaAlone) {
    // Each refused input is decoded into a copy of criteria that already hold a text, and the
    // whole buffer is compared. A decoder must therefore finish its checks before it writes its
    // first byte.
    Criteria before;
    SelSetFieldText(before.p(), 0, SelBound::kFrom, "kept");
    std::vector<std::vector<uint8_t>> refused;
    // The cases are two version numbers that are not accepted, two bodies one byte too short for
    // their version, a header cut to 40 of its 59 bytes, and a signature with one byte changed.
    // The short bodies fix the exact limits of 10060 and 3673 bytes.
    refused.push_back(SelFile(0x0122, 10060));
    refused.push_back(SelFile(0x0200, 10060));
    refused.push_back(SelFile(0x0130, 10059));  // body one byte short
    refused.push_back(SelFile(0x0110, 3672));
    std::vector<uint8_t> header = SelFile(0x0130, 0);
    header.resize(40);
    refused.push_back(header);
    std::vector<uint8_t> foreign = SelFile(0x0130, 10060);
    foreign[5] = 'X';
    refused.push_back(foreign);
    for (size_t i = 0; i < refused.size(); ++i) {
        Criteria c = before;
        EXPECT_NE(SelDecodeFile(refused[i].data(), refused[i].size(), c.p()), SelFileResult::kOk) << i;
        EXPECT_EQ(c.bytes, before.bytes) << i;
    }
    // The header check takes the version into account, so 0x0122 fails it. It does not look at the
    // body: the file with the short body passes on its first 59 bytes, and its description can be
    // read although decoding it fails.
    EXPECT_FALSE(SelHeaderValid(refused[0].data(), refused[0].size()));
    EXPECT_TRUE(SelHeaderValid(refused[2].data(), 59));
    EXPECT_EQ(SelHeaderDescription(refused[2].data(), 59), "Customers");
    // Through a file as well; a missing file too.
    cardtest::ScratchFolder dir;
    const std::string path = dir.file("SHORT.SEL");
    // The stream is a temporary, closed at the end of this statement, so the 100 bytes are on disk
    // before they are loaded. They hold a full header and 41 body bytes, which gives the result
    // for a short file and not the one for a foreign file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(refused[2].data()), 100);
    Criteria c = before;
    EXPECT_EQ(SelLoadFile(c.p(), path), SelFileResult::kShort);
    EXPECT_EQ(SelLoadFile(c.p(), dir.file("NONE.SEL")), SelFileResult::kCannotOpen);
    EXPECT_EQ(c.bytes, before.bytes);
    ASSERT_EQ(SelSaveFile(before.p(), dir.file("OK.SEL"), "d"), SelFileResult::kOk);
    EXPECT_EQ(std::filesystem::file_size(dir.file("OK.SEL")), 10119u);
    Criteria loaded;
    ASSERT_EQ(SelLoadFile(loaded.p(), dir.file("OK.SEL")), SelFileResult::kOk);
    // The full buffers can be compared, mode words included, because neither side ever set one.
    EXPECT_EQ(loaded.bytes, before.bytes);
}

TEST(SelCriteria, ResetAndRestrictionQueries) {
    // Each row changes a freshly reset criteria through a lambda without captures, which converts
    // to a plain function pointer, and then lists the answer expected from each query.
    struct Case {
        const char* what;
        void (*set)(uint8_t*);
        bool range, keywords, notes, contents, history, restriction;
    };
    // A restriction is a field range, a keyword, a note search or a contents text. History has its
    // own query and does not count as one, and neither do the tagged, user tag and all contacts
    // words. Keywords are looked for in every slot of a list: the row with a gap fills only the
    // last one.
    const Case cases[] = {
        {"nothing", [](uint8_t*) {}, false, false, false, false, false, false},
        {"from", [](uint8_t* c) { SelSetFieldText(c, 75, SelBound::kFrom, "a"); }, true, false, false, false, false, true},
        {"to", [](uint8_t* c) { SelSetFieldText(c, 0, SelBound::kTo, "a"); }, true, false, false, false, false, true},
        {"keyword gap", [](uint8_t* c) { SelSetKeyword(c, SelKeywordList::kExcludeAll, 7, "K"); }, false, true, false,
         false, false, true},
        {"notes", [](uint8_t* c) { std::memcpy(c + 9900, "x", 1); }, false, false, true, false, false, true},
        {"notes, no notepad",
         [](uint8_t* c) {
             // A note text with all ten flags cleared has nowhere to be looked for, so the query
             // reports no note search.
             std::memcpy(c + 9900, "x", 1);
             for (int i = 0; i < 10; ++i) SelSetNotepadFlag(c, i, false);
         },
         false, false, false, false, false, false},
        {"contents", [](uint8_t* c) { SelSetFieldText(c, 40, SelBound::kContents, "=a"); }, false, false, false, true,
         false, true},
        {"history kinds", [](uint8_t* c) { codec::put_u32(c, 10056, 1); }, false, false, false, false, true, false},
        {"history user", [](uint8_t* c) { std::memcpy(c + 10047, "ANNE", 4); }, false, false, false, false, true, false},
        {"tags and contacts",
         [](uint8_t* c) {
             codec::put_u16(c, 9961, 1);
             codec::put_u16(c, 9963, 1);
             codec::put_u16(c, 10066, 1);
         },
         false, false, false, false, false, false},
    };
    for (const Case& k : cases) {
        Criteria c;
        k.set(c.p());
        EXPECT_EQ(SelHasFieldRange(c.p()), k.range) << k.what;
        EXPECT_EQ(SelHasKeywords(c.p()), k.keywords) << k.what;
        EXPECT_EQ(SelHasNoteSearch(c.p()), k.notes) << k.what;
        EXPECT_EQ(SelHasContents(c.p()), k.contents) << k.what;
        EXPECT_EQ(SelHasHistory(c.p()), k.history) << k.what;
        EXPECT_EQ(SelHasRestriction(c.p()), k.restriction) << k.what;
    }
    // Reset keeps the mode words and searches every notepad; numbers out
    // of range change nothing.
    Criteria c;
    c.Put16(10060, 1);
    c.Put16(10064, 1);
    SelSetFieldText(c.p(), 3, SelBound::kFrom, "x");
    SelResetCriteria(c.p());
    EXPECT_EQ(codec::get_u16(c.p(), 10060), 1);
    EXPECT_EQ(codec::get_u16(c.p(), 10064), 1);
    EXPECT_TRUE(SelFieldTextEmpty(c.p(), 3, SelBound::kFrom));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(SelNotepadFlag(c.p(), i));
    // The valid indexes are fields 0 to 75, keywords 0 to 7 and notepads 0 to 9, and each refused
    // call below goes just outside. A text of 41 characters is refused too, since a 41-byte slot
    // needs its last byte for the terminator. The copy proves that a refusal leaves no partial
    // change.
    const std::vector<uint8_t> kept = c.bytes;
    EXPECT_FALSE(SelSetFieldText(c.p(), 76, SelBound::kFrom, "x"));
    EXPECT_FALSE(SelSetFieldText(c.p(), -1, SelBound::kTo, "x"));
    EXPECT_FALSE(SelSetFieldText(c.p(), 1, SelBound::kTo, std::string(41, 'x')));
    EXPECT_FALSE(SelSetKeyword(c.p(), SelKeywordList::kIncludeAny, 8, "x"));
    EXPECT_FALSE(SelSetNotepadFlag(c.p(), 10, false));
    EXPECT_EQ(c.bytes, kept);
}

// --- the engine's tests ----------------------------------------------------------------------

class SelDb : public ::testing::Test {
protected:
    // A failed ASSERT returns only from this function. As it is called from SetUp, the framework
    // then skips the test body but still runs TearDown, which is why TearDown checks the handle
    // for null.
    void Open(const std::vector<cardtest::TestCard>& cards) {
        base_ = dir_.file("SEL");
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, cards, &written_));
        db_ = OPEN_DB(base_.c_str());
        ASSERT_NE(db_, nullptr);
        ctx_.db = db_;
    }
    void SetUp() override { Open(cardtest::FourCompanies()); }
    void TearDown() override {
        if (db_) CLOSE_DB(db_);
    }
    // Replaces the option byte as a whole, so flags the field had before are lost. The header is
    // changed between lock and unlock, as it belongs to the open database.
    void SetOptions(int field, uint8_t options) {
        cvndb::DbHeader* h = LOCK_DBHEADER(db_);
        h->config.fields[field].options = options;
        UNLOCK_DBHEADER(db_);
    }
    // Reads a new image from the database on each call, so a test may alter the image without
    // touching the stored record. The index is the order in which the cards were written. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<cvndb::RecordImage> Record(int i) {
        auto r = std::make_unique<cvndb::RecordImage>();
        EXPECT_EQ(GET_RECORD(db_, r.get(), written_.records[i]), cvndb::kDbOk);
        return r;
    }
    // Builds an entry from the head alone, with everything not set here left at zero. The user is
    // copied without a terminator and without a length check, so it must be short enough for its
    // place in the head.
    void AddHistory(int card, int kind, int32_t day, const char* user) {
        std::vector<uint8_t> e(cvndb::kHistoryHead, 0);
        codec::put_u32(e.data(), cvndb::HistoryHead::kRecord, written_.records[card]);
        codec::put_i32(e.data(), cvndb::HistoryHead::kDate, day);
        std::memcpy(e.data() + cvndb::HistoryHead::kUser, user, std::strlen(user));
        codec::put_u16(e.data(), cvndb::HistoryHead::kKind, static_cast<uint16_t>(kind));
        ASSERT_EQ(ADD_HISTORY(db_, e.data()), 0);
    }

    cardtest::ScratchFolder dir_;
    std::string base_;
    cardtest::Written written_;
    HDB db_ = nullptr;
    SelContext ctx_;
};

TEST_F(SelDb, BoundsAndContentsOperators) {
    // The options decide how values are compared: field 3 as numbers, field 4 by letters and
    // digits alone. Field 0 keeps its options and serves for ordinary texts.
    SetOptions(3, cvndb::kFieldNumericIndex);
    SetOptions(4, cvndb::kFieldInexactIndex);
    const int32_t day = DATETOJULIAN(14, 6, 2024);
    char dayText[64];
    STRDATE(day, dayText, 0);
    // The value is passed as an untyped pointer. For the date field 72 it must point to a day
    // number, for the other fields to a text; mixing them up would make the comparison read the
    // wrong kind of memory.
    const int32_t zero = 0;
    struct Case {
        int field;
        SelBound which;
        const char* bound;
        const void* value;
        bool passes;
    };
    // Bounds are inclusive: "ab-c" and "a.b.c" both reduce to "abc" and pass as equal. Numbers
    // matter where texts would sort the other way, so 10 passes a from of 9, and 9 passes "<12"
    // even on a text field. Without an operator the text is searched for inside the value, as with
    // "=". A leading quote makes the criterion a text, so "12 is found in 12.0 but not in 1 2.
    const Case cases[] = {
        // Numbers: an empty value is below a given bound.
        {3, SelBound::kFrom, "-5", "", false},
        {3, SelBound::kFrom, "-5", "-4", true},
        {3, SelBound::kTo, "10", "9.5", true},
        {3, SelBound::kTo, "10", "12", false},
        {3, SelBound::kFrom, "9", "10", true},  // as numbers, not texts
        // Texts in the collating order; non-exact keeps letters and digits.
        {0, SelBound::kFrom, "Blue", "Harbour", true},
        {0, SelBound::kTo, "Blue", "Harbour", false},
        {4, SelBound::kFrom, "ab-c", "a.b.c", true},
        {4, SelBound::kTo, "abc", "a-b-c", true},
        // Dates: a day 0 value fails a from date, passes a to date.
        {72, SelBound::kFrom, dayText, &zero, false},
        {72, SelBound::kTo, dayText, &zero, true},
        {72, SelBound::kFrom, dayText, &day, true},
        {72, SelBound::kContents, dayText, &day, true},
        {72, SelBound::kContents, dayText, &zero, false},
        // Contents: contains, below, above, numbers, quoted texts.
        {0, SelBound::kContents, "=smi", "Goldsmith", true},
        {0, SelBound::kContents, "smi", "Goldsmith", true},
        {0, SelBound::kContents, "  <M", "Brown", true},
        {0, SelBound::kContents, ">M", "Brown", false},
        {0, SelBound::kContents, "> m", "Smith", true},
        {0, SelBound::kContents, "12", "12.0", true},
        {0, SelBound::kContents, "\"12", "12.0", true},
        {0, SelBound::kContents, "\"12", "1 2", false},
        {0, SelBound::kContents, "<12", "9", true},
        {0, SelBound::kContents, "=jones", "Smith", false},
        // An empty bound or no value passes.
        {0, SelBound::kFrom, "", "a", true},
        {0, SelBound::kContents, "=x", nullptr, true},
    };
    for (const Case& c : cases) {
        bool got = c.which == SelBound::kFrom ? SelTestFrom(db_, c.field, c.bound, c.value)
                   : c.which == SelBound::kTo ? SelTestTo(db_, c.field, c.bound, c.value)
                                              : SelTestContents(db_, c.field, c.bound, c.value);
        EXPECT_EQ(got, c.passes) << "field " << c.field << " bound " << c.bound;
    }
    // Emptiness sorts below a given number, but two empty values are equal, so comparing stays
    // consistent when both are missing.
    EXPECT_EQ(SelCompareValues(db_, 3, "", ""), 0);
}

TEST_F(SelDb, KeywordListsAndTheFullMatchOrder) {
    // Keywords: Harbour CUSTOMER SYDNEY, Blue Gum CUSTOMER, Swan Valley
    // SUPPLIER IT, Adelaide SUPPLIER.
    struct Case {
        const char* what;
        SelKeywordList list;
        std::vector<std::string> words;
        std::vector<bool> passes;  // the four records in the order written
    };
    // Case is ignored, as "sydney" finds SYDNEY. An empty list restricts nothing. The last two
    // rows show how exclude all works: with SUPPLIER alone both suppliers drop out, but with IT
    // added only Swan Valley does, because Adelaide holds just one of the two.
    const Case cases[] = {
        {"include any", SelKeywordList::kIncludeAny, {"sydney", "IT"}, {true, false, true, false}},
        {"include all", SelKeywordList::kIncludeAll, {"CUSTOMER", "SYDNEY"}, {true, false, false, false}},
        {"include all none", SelKeywordList::kIncludeAll, {}, {true, true, true, true}},
        {"exclude any", SelKeywordList::kExcludeAny, {"CUSTOMER", "IT"}, {false, false, false, true}},
        {"exclude all one", SelKeywordList::kExcludeAll, {"SUPPLIER"}, {true, true, false, false}},
        {"exclude all two", SelKeywordList::kExcludeAll, {"SUPPLIER", "IT"}, {true, true, false, true}},
    };
    for (const Case& k : cases) {
        Criteria c;
        // Without the word at 10062 the keywords would be ignored and every row would pass. The
        // word at 10066 admits all contacts.
        c.Put16(10062, 1);
        c.Put16(10066, 1);
        // Puts the words in slots 1 and 3 and leaves 0 and 2 empty, so a search that stopped at
        // the first empty slot would fail.
        for (size_t i = 0; i < k.words.size(); ++i)
            SelSetKeyword(c.p(), k.list, static_cast<int>(2 * i + 1), k.words[i]);  // with gaps
        for (int r = 0; r < 4; ++r) {
            auto rec = Record(r);
            EXPECT_EQ(SelMatchRecord(c.p(), ctx_, rec.get(), nullptr, written_.records[r], 0, kSelSkipPrimaryFilter),
                      k.passes[r])
                << k.what << " record " << r;
        }
    }
    // Not restricted: everything passes but a secondary contact with
    // primary contacts only.
    Criteria c;
    // No record has this keyword, so the passes that follow can only come from the restriction
    // word being off.
    SelSetKeyword(c.p(), SelKeywordList::kIncludeAny, 0, "NOSUCH");
    auto rec = Record(0);
    auto con = std::make_unique<cvndb::ContactImage>();
    ASSERT_EQ(GET_CONTACT(db_, con.get(), written_.contacts[0][1]), cvndb::kDbOk);
    EXPECT_TRUE(SelMatchRecord(c.p(), ctx_, rec.get(), nullptr, written_.records[0], 0, kSelSkipPrimaryFilter));
    // The flags are 0 here, so the primary contact rule applies, and it does so even when the
    // criteria are not restricted. Setting the word at 10066 lifts it for the same contact.
    EXPECT_FALSE(SelMatchRecord(c.p(), ctx_, rec.get(), con.get(), written_.records[0], written_.contacts[0][1], 0));
    c.Put16(10066, 1);
    EXPECT_TRUE(SelMatchRecord(c.p(), ctx_, rec.get(), con.get(), written_.records[0], written_.contacts[0][1], 0));
    // Restricted on a contact field: Lisa passes, Tom does not.
    c.Put16(10062, 1);
    // The keyword has to go first: once the restriction is on, NOSUCH would reject both contacts
    // and the field bound would never decide.
    SelSetKeyword(c.p(), SelKeywordList::kIncludeAny, 0, "");
    SelSetFieldText(c.p(), 2, SelBound::kTo, "M");
    EXPECT_TRUE(SelMatchRecord(c.p(), ctx_, rec.get(), con.get(), written_.records[0], written_.contacts[0][1], 0));
    ASSERT_EQ(GET_CONTACT(db_, con.get(), written_.contacts[0][0]), cvndb::kDbOk);
    EXPECT_FALSE(SelMatchRecord(c.p(), ctx_, rec.get(), con.get(), written_.records[0], written_.contacts[0][0], 0));
    // Tagged only, and the user's tag, unless skipped.
    Criteria t;
    t.Put16(10062, 1);
    t.Put16(9961, 1);
    EXPECT_FALSE(SelMatchRecord(t.p(), ctx_, rec.get(), nullptr, written_.records[0], 0, kSelSkipPrimaryFilter));
    EXPECT_TRUE(SelMatchRecord(t.p(), ctx_, rec.get(), nullptr, written_.records[0], 0,
                               kSelSkipPrimaryFilter | kSelSkipTagged));
    // The tag is set in the image only and not written back, so the match must read it from the
    // image it is handed and not from the database.
    rec->tag = 1;
    EXPECT_TRUE(SelMatchRecord(t.p(), ctx_, rec.get(), nullptr, written_.records[0], 0, kSelSkipPrimaryFilter));
    Criteria u;
    u.Put16(10062, 1);
    u.Put16(9963, 1);
    // A copy, so that ctx_ keeps no user tag for the last check, where the same record must fail.
    SelContext anne = ctx_;
    anne.userTag = "SYDNEY";  // any keyword text stands for the user's tag
    EXPECT_TRUE(SelMatchUserTagged(u.p(), anne, written_.records[0]));
    EXPECT_FALSE(SelMatchUserTagged(u.p(), anne, written_.records[1]));
    EXPECT_FALSE(SelMatchUserTagged(u.p(), ctx_, written_.records[0]));  // nobody signed in
}

TEST_F(SelDb, HistoryKindsUsersAndDates) {
    const int32_t d1 = DATETOJULIAN(1, 3, 2024), d2 = DATETOJULIAN(1, 4, 2024), d3 = DATETOJULIAN(1, 5, 2024);
    // The entries are spread so that some records meet each condition with different entries.
    // Record 1 has a task by BOB and a user event by ANNE, but no task by ANNE.
    AddHistory(0, 21, d1, "ANNE");  // appointment
    AddHistory(0, 7, d2, "BOB");    // a kind not in the table
    AddHistory(1, 22, d2, "BOB");   // task
    AddHistory(1, 90, d3, "ANNE");  // user event
    AddHistory(2, 0, d1, "CARL");   // creation entry
    char t1[64], t2[64];
    STRDATE(d1, t1, 0);
    STRDATE(d2, t2, 0);
    struct Case {
        const char* what;
        uint32_t kinds;
        const char* user;
        const char* from;
        const char* to;
        std::vector<bool> passes;
    };
    // One single entry has to meet kind, user and date together. In the from date row, record 0
    // fails because ANNE's appointment is too early and the later entry is BOB's, and record 1
    // because ANNE's late entry is of a kind not asked for. In the to date row, record 0 passes
    // with an entry on the very day of the bound, so the bound is inclusive, while record 1's user
    // event is a month too late.
    const Case cases[] = {
        {"nothing asked", 0, "", "", "", {true, true, true, true}},
        {"appointments and tasks", 0x0040, "", "", "", {true, true, false, false}},
        // Record 0's entry of kind 7 counts whenever kinds are asked.
        {"user events", 0x0200, "", "", "", {true, true, false, false}},
        {"an unlisted kind counts", 0x0001, "", "", "", {true, false, true, false}},
        {"user of every kind", 0, "ANNE", "", "", {true, true, false, false}},
        {"user and kind", 0x0040, "BOB", "", "", {true, true, false, false}},
        {"user and kind, other user", 0x0040, "CARL", "", "", {false, false, false, false}},
        {"from date", 0x0040, "ANNE", t2, "", {false, false, false, false}},
        {"to date", 0x0200, "", "", t2, {true, false, false, false}},
        {"creation entry, no stamp used", 0x0001, "CARL", "", "", {false, false, true, false}},
    };
    for (const Case& k : cases) {
        Criteria c;
        codec::put_u32(c.p(), 10056, k.kinds);
        std::memcpy(c.p() + 10047, k.user, std::strlen(k.user));
        std::memcpy(c.p() + 9965, k.from, std::strlen(k.from));
        std::memcpy(c.p() + 10006, k.to, std::strlen(k.to));
        for (int r = 0; r < 4; ++r) {
            auto rec = Record(r);
            EXPECT_EQ(SelMatchHistory(c.p(), db_, written_.records[r], *rec), k.passes[r]) << k.what << " record " << r;
        }
    }
    // With a date bound the creation stamp answers by itself.
    auto rec = Record(3);
    Criteria c;
    codec::put_u32(c.p(), 10056, 0x0001);
    std::memcpy(c.p() + 9965, t1, std::strlen(t1));
    // Only the image is changed. Record 3 was given no history entry, so the stamp alone decides:
    // 1 April is not before the bound of 1 March and passes. A day of 0 means no stamp and fails
    // the bound.
    rec->created.day = d2;
    EXPECT_TRUE(SelMatchHistory(c.p(), db_, written_.records[3], *rec));
    rec->created.day = 0;
    EXPECT_FALSE(SelMatchHistory(c.p(), db_, written_.records[3], *rec));
}

TEST_F(SelDb, NotesSearchNeedsAFlaggedNotepad) {
    auto rec = Record(0);
    uint8_t block[cvndb::kNoteBlock] = {};
    // The block is added and written but not linked to the record, whose notepads stay empty.
    uint32_t addr = ADD_NOTEBLOCK(db_);
    ASSERT_NE(addr, 0u);
    ASSERT_EQ(READ_NOTEBLOCK(db_, block, addr), cvndb::kDbOk);
    ASSERT_EQ(WRITE_NOTEBLOCK(db_, block, addr), cvndb::kDbOk);
    Criteria c;
    // Without a search text the notes restrict nothing, whatever the record holds. Once there is a
    // text, a record fails if no notepad is flagged, and also if the flagged one is empty.
    EXPECT_TRUE(SelMatchNotes(c.p(), db_, written_.records[0], *rec));
    std::memcpy(c.p() + 9900, "invoice", 7);
    for (int i = 0; i < 10; ++i) SelSetNotepadFlag(c.p(), i, false);
    EXPECT_FALSE(SelMatchNotes(c.p(), db_, written_.records[0], *rec));
    SelSetNotepadFlag(c.p(), 2, true);
    EXPECT_FALSE(SelMatchNotes(c.p(), db_, written_.records[0], *rec));  // notepad 3 empty
}

// --- the scan --------------------------------------------------------------------------------

TEST_F(SelDb, AccessPathsFollowTheRestrictions) {
    struct Case {
        const char* what;
        void (*set)(uint8_t*);
        int flags;
        int path;
        int kind;
    };
    // The path is the index the scan walks, and the kind is kept separately. A field or keyword
    // restriction keeps kind 4 even where the scan falls back to all records, while a tagged
    // search without the tag index gets kind 1. Two include-any keywords cannot use the keyword
    // index, since walking one keyword would miss records that hold only the other.
    const Case cases[] = {
        {"all records", [](uint8_t*) {}, 0, kPathAll, 1},
        {"not restricted", [](uint8_t* c) { SelSetFieldText(c, 0, SelBound::kFrom, "B"); }, 0, kPathAll, 1},
        {"indexed from", [](uint8_t* c) { codec::put_u16(c, 10062, 1), SelSetFieldText(c, 0, SelBound::kFrom, "B"); }, 0,
         kPathField, 4},
        {"not indexed",
         [](uint8_t* c) { codec::put_u16(c, 10062, 1), SelSetFieldText(c, 3, SelBound::kFrom, "B"); }, 0, kPathAll, 4},
        {"field index refused",
         [](uint8_t* c) { codec::put_u16(c, 10062, 1), SelSetFieldText(c, 0, SelBound::kTo, "B"); }, kSelNoFieldIndex,
         kPathAll, 4},
        {"tagged", [](uint8_t* c) { codec::put_u16(c, 10062, 1), codec::put_u16(c, 9961, 1); }, 0, kPathTagged, 2},
        {"tagged, no tag index", [](uint8_t* c) { codec::put_u16(c, 10062, 1), codec::put_u16(c, 9961, 1); },
         kSelNoTagIndex, kPathAll, 1},
        {"user tagged", [](uint8_t* c) { codec::put_u16(c, 10062, 1), codec::put_u16(c, 9963, 1); }, 0, kPathUserTag, 3},
        {"two any keywords",
         [](uint8_t* c) {
             codec::put_u16(c, 10062, 1);
             SelSetKeyword(c, SelKeywordList::kIncludeAny, 0, "A");
             SelSetKeyword(c, SelKeywordList::kIncludeAny, 3, "B");
         },
         0, kPathAll, 4},
        {"any and all",
         [](uint8_t* c) {
             codec::put_u16(c, 10062, 1);
             SelSetKeyword(c, SelKeywordList::kIncludeAny, 4, "CUSTOMER");
             SelSetKeyword(c, SelKeywordList::kIncludeAll, 0, "IT");
         },
         0, kPathKeyword, 4},
    };
    for (const Case& k : cases) {
        Criteria c;
        k.set(c.p());
        uint8_t scan[SelScanLayout::kSize] = {};
        auto rec = std::make_unique<cvndb::RecordImage>();
        // The path is chosen in the first call and stays in the scan buffer even if no record is
        // found, as for keywords A and B, so the return value is not needed here.
        SelFirstMatch(c.p(), scan, ctx_, rec.get(), nullptr, k.flags);
        EXPECT_EQ(SelScanPath(scan), k.path) << k.what;
        EXPECT_EQ(codec::get<SelScanLayout::Kind>(scan), static_cast<uint32_t>(k.kind)) << k.what;
    }
    // The keyword path walks the records of the include-any keyword.
    Criteria c;
    // Neither of the two CUSTOMER records holds IT, yet both are returned. The scan only supplies
    // the candidates of its access path; the rest of the criteria have to be checked on each one
    // with SelMatchRecord.
    c.Put16(10062, 1);
    SelSetKeyword(c.p(), SelKeywordList::kIncludeAny, 4, "customer");
    SelSetKeyword(c.p(), SelKeywordList::kIncludeAll, 0, "IT");
    uint8_t scan[SelScanLayout::kSize] = {};
    auto rec = std::make_unique<cvndb::RecordImage>();
    std::vector<std::string> seen;
    for (uint32_t r = SelFirstMatch(c.p(), scan, ctx_, rec.get(), nullptr, 0); r;
         r = SelNextMatch(scan, db_, rec.get(), nullptr, 1))
        seen.push_back(rec->slot[0]);
    EXPECT_EQ(seen.size(), 2u);
    // The scan keeps the keyword as it was typed, in lower case, and the lookup still finds the
    // records.
    EXPECT_EQ(std::string(codec::get_text(scan, SelScanLayout::Keyword::offset, 17)), "customer");
}

TEST_F(SelDb, ContactsOnceEachBothWays) {
    Criteria c;
    c.Put16(10066, 1);
    uint8_t scan[SelScanLayout::kSize] = {};
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    std::vector<std::string> forward;
    for (uint32_t r = SelFirstMatch(c.p(), scan, ctx_, rec.get(), con.get(), 0); r;
         r = SelNextMatch(scan, db_, rec.get(), con.get(), 1))
        forward.push_back(std::string(rec->slot[0]).substr(0, 4) + ":" + con->slot[1]);
    // A record without contacts is still visited once. Its empty name also shows that the contact
    // image is cleared, or it would still hold Sam Doyle from the step before.
    const std::vector<std::string> all = {"Harb:Tom Baxter", "Harb:Lisa Nguyen", "Blue:Greg Walker",
                                          "Swan:Mark Jensen", "Swan:Olivia Brooks", "Swan:Sam Doyle", "Adel:"};
    EXPECT_EQ(forward, all);
    // Back from the Swan Valley's last contact: its earlier contacts, then
    // Blue Gum at its first contact.
    ASSERT_EQ(SelScanSeek(scan, db_, written_.records[2], written_.contacts[2][2]), written_.records[2]);
    ASSERT_EQ(GET_CONTACT(db_, con.get(), written_.contacts[2][2]), cvndb::kDbOk);
    ASSERT_EQ(GET_RECORD(db_, rec.get(), written_.records[2]), cvndb::kDbOk);
    std::vector<std::string> back;
    for (uint32_t r = SelNextMatch(scan, db_, rec.get(), con.get(), 0); r; r = SelNextMatch(scan, db_, rec.get(), con.get(), 0))
        back.push_back(std::string(rec->slot[0]).substr(0, 4) + ":" + con->slot[1]);
    // Stepping back within a record goes through its contacts in reverse, but crossing into an
    // earlier record lands on its first contact. Harbour therefore appears with Tom Baxter and
    // Lisa Nguyen is not visited.
    const std::vector<std::string> expected = {"Swan:Olivia Brooks", "Swan:Mark Jensen", "Blue:Greg Walker",
                                               "Harb:Tom Baxter"};
    EXPECT_EQ(back, expected);
    // Primary contacts only: once per record.
    c.Put16(10066, 0);
    size_t n = 0;
    for (uint32_t r = SelFirstMatch(c.p(), scan, ctx_, rec.get(), con.get(), 0); r;
         r = SelNextMatch(scan, db_, rec.get(), con.get(), 1))
        ++n;
    EXPECT_EQ(n, 4u);
}

// A larger database: company names C0000.. in a shuffled file order.
std::vector<cardtest::TestCard> Numbered(int n) {
    std::vector<cardtest::TestCard> cards;
    for (int i = 0; i < n; ++i) {
        // Since 37 and 500 have no common factor, i * 37 mod 500 takes each value from 0 to 499
        // once: 0, 37, 74 and so on up to 481, then 18. An n divisible by 37 would repeat names.
        // The four digits make the text order agree with the numeric one, for n up to 10000.
        int k = (i * 37) % n;
        char name[16];
        std::snprintf(name, sizeof name, "C%04d", k);
        cards.push_back({name, {{std::string("P") + name, ""}}, {k % 10 == 0 ? "TENTH" : "OTHER"}, ""});
    }
    return cards;
}

class SelRange : public SelDb {
protected:
    void SetUp() override { Open(Numbered(500)); }
};

TEST_F(SelRange, IndexedRangeReadsOnlyTheRecordsInside) {
    // C0100 to C0149 with both ends included are 50 of the 500 records. They are shuffled in the
    // file, so getting exactly these, with the lowest first and the highest last, shows that the
    // index was walked and that the scan stopped at the to bound.
    Criteria c;
    c.Put16(10062, 1);
    SelSetFieldText(c.p(), 0, SelBound::kFrom, "C0100");
    SelSetFieldText(c.p(), 0, SelBound::kTo, "C0149");
    uint8_t scan[SelScanLayout::kSize] = {};
    auto rec = std::make_unique<cvndb::RecordImage>();
    int reads = 0;
    std::vector<std::string> names;
    for (uint32_t r = SelFirstMatch(c.p(), scan, ctx_, rec.get(), nullptr, 0); r;
         r = SelNextMatch(scan, db_, rec.get(), nullptr, 1)) {
        ++reads;
        names.push_back(rec->slot[0]);
    }
    EXPECT_EQ(SelScanPath(scan), kPathField);
    EXPECT_EQ(reads, 50);
    ASSERT_EQ(names.size(), 50u);
    EXPECT_EQ(names.front(), "C0100");
    EXPECT_EQ(names.back(), "C0149");
    // A to bound alone starts at the beginning of the index.
    Criteria t;
    t.Put16(10062, 1);
    SelSetFieldText(t.p(), 0, SelBound::kTo, "C0009");
    int n = 0;
    for (uint32_t r = SelFirstMatch(t.p(), scan, ctx_, rec.get(), nullptr, 0); r;
         r = SelNextMatch(scan, db_, rec.get(), nullptr, 1))
        ++n;
    EXPECT_EQ(n, 10);
}

// --- the card's walks ------------------------------------------------------------------------

class Walk : public SelDb {
protected:
    void SetUp() override {
        SelDb::SetUp();
        b_ = std::make_unique<CardRecordBuffer>();
        InitCardBuffer(*b_);
    }
    void TearDown() override {
        ReleaseImages(*b_);
        SelDb::TearDown();
    }
    std::string Here() const { return std::string(b_->record.slot[0]).substr(0, 4) + ":" + b_->contact.slot[1]; }
    // Lists the current position first and then each step until SearchStep returns 0. The card has
    // to stand on a record already, so SearchFirst or SearchGotoRecord comes before it. Direction
    // 1 goes forward and 0 goes back, and the card is left on the last position reached, from
    // which the opposite walk can start.
    std::vector<std::string> All(int direction, SearchEnv* env = nullptr) {
        std::vector<std::string> seen{Here()};
        while (SearchStep(db_, *b_, direction, env)) seen.push_back(Here());
        return seen;
    }
    uint8_t* C() { return CardCriteria(*b_); }
    std::unique_ptr<CardRecordBuffer> b_;
};

TEST_F(Walk, SelectedRecordsSortedWithEveryContact) {
    codec::put_u16(C(), 10060, 0);  // sorted
    codec::put_u16(C(), 10066, 1);  // all contacts
    codec::put_u16(C(), 10062, 1);
    // With sorting on, the word at 6 names the sort field, here field 0, the company. The bounds B
    // to T then leave out Adelaide, while Swan still sorts below T.
    codec::put_i16(C(), 6, 0);
    SelSetFieldText(C(), 0, SelBound::kFrom, "B");
    SelSetFieldText(C(), 0, SelBound::kTo, "T");
    ASSERT_TRUE(SetSearchModeOf(*b_, kSearchSelected));
    ASSERT_EQ(SearchFirst(db_, *b_), 1);
    const std::vector<std::string> forward = {"Blue:Greg Walker", "Harb:Tom Baxter", "Harb:Lisa Nguyen",
                                              "Swan:Mark Jensen", "Swan:Olivia Brooks", "Swan:Sam Doyle"};
    EXPECT_EQ(All(1), forward);
    EXPECT_EQ(Here(), "Swan:Sam Doyle");  // the end: the card stays
    const std::vector<std::string> back = {"Swan:Sam Doyle", "Swan:Olivia Brooks", "Swan:Mark Jensen",
                                           "Harb:Tom Baxter", "Blue:Greg Walker"};
    EXPECT_EQ(All(0), back);
    // A record outside the selection: the card goes there and steps on to
    // the next match after it.
    ASSERT_EQ(SearchGotoRecord(db_, *b_, written_.records[3], 0), 1);
    EXPECT_STREQ(b_->record.slot[0], "Adelaide Hills Bakery");
    ASSERT_EQ(SearchStep(db_, *b_, 1), 1);
    EXPECT_EQ(Here(), "Blue:Greg Walker");
}

TEST_F(Walk, SelectedRecordsUnsortedAndByKeyword) {
    codec::put_u16(C(), 10062, 1);  // don't sort stays set
    SelSetKeyword(C(), SelKeywordList::kIncludeAny, 0, "SUPPLIER");
    ASSERT_TRUE(SetSearchModeOf(*b_, kSearchSelected));
    ASSERT_EQ(SearchFirst(db_, *b_), 1);
    // Unsorted, the suppliers come in the order they were written, which puts Swan Valley before
    // Adelaide. Swan Valley shows up once, as the word for all contacts has not been set.
    EXPECT_EQ(All(1), (std::vector<std::string>{"Swan:Mark Jensen", "Adel:"}));
    EXPECT_EQ(All(0), (std::vector<std::string>{"Adel:", "Swan:Mark Jensen"}));
    // Mode 4 on the keyword; mode 2 with no tagged record.
    ASSERT_TRUE(SetSearchModeOf(*b_, kSearchKeyword, "customer"));
    ASSERT_EQ(SearchFirst(db_, *b_), 1);
    EXPECT_EQ(All(1).size(), 2u);
    ASSERT_TRUE(SetSearchModeOf(*b_, kSearchTagged));
    EXPECT_EQ(SearchFirst(db_, *b_), 0);
    // A keyword slot has 17 bytes, terminator included, so 16 characters are the most that fit and
    // 17 are refused.
    EXPECT_FALSE(SetSearchModeOf(*b_, kSearchKeyword, std::string(17, 'K')));
}

TEST_F(Walk, TaggedRecordsInTheirIndex) {
    // Here the tag must be written back to the database, unlike in a match on an image, because
    // the walk finds its records through the stored data.
    for (int i : {0, 2}) {
        auto rec = Record(i);
        rec->tag = 1;
        ASSERT_EQ(WRITE_RECORD(db_, written_.records[i], rec.get()), cvndb::kDbOk);
    }
    ASSERT_TRUE(SetSearchModeOf(*b_, kSearchTagged));
    ASSERT_EQ(SearchFirst(db_, *b_), 1);
    std::vector<std::string> seen = All(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(SearchStep(db_, *b_, 1), 0);
    EXPECT_EQ(Here(), seen.back());
}

TEST_F(Walk, EscapeStopsTheWalkAndAWalkIsNotReentered) {
    codec::put_u16(C(), 10062, 1);
    SelSetKeyword(C(), SelKeywordList::kIncludeAny, 0, "NOSUCH");
    SelSetKeyword(C(), SelKeywordList::kIncludeAny, 1, "IT");  // two: all records walked
    ASSERT_TRUE(SetSearchModeOf(*b_, kSearchSelected));
    ASSERT_EQ(SearchGotoRecord(db_, *b_, written_.records[0], written_.contacts[0][0]), 1);
    // Starting nested at -1 separates a pump that never ran from one whose inner calls both
    // returned 0.
    int pumped = 0, nested = -1;
    SearchEnv env;
    env.pump = [&] {
        // Runs once, during the first pump, and tries both ways of starting a walk on the same
        // buffer. Each must return 0 without moving the card, or the outer walk would go on from a
        // wrong position.
        if (nested < 0) nested = SearchStep(db_, *b_, 1) + SearchFirst(db_, *b_);
        return ++pumped == 2 ? 1 : 0;
    };
    // The walk starts at Harbour and Swan Valley is the first match, so it has to pass Blue Gum
    // and pumps on the way. The second pump returns 1, which ends the walk: that value lands in
    // stopKey, the step returns 0, and the card stays on the contact it started from.
    EXPECT_EQ(SearchStep(db_, *b_, 1, &env), 0);
    EXPECT_EQ(env.stopKey, 1);
    EXPECT_EQ(pumped, 2);
    EXPECT_EQ(nested, 0);  // refused while the walk pumps
    EXPECT_EQ(Here(), "Harb:Tom Baxter");
    // The mark must be cleared after a stopped walk as well, since otherwise the next step would
    // be refused as reentered.
    EXPECT_EQ(b_->searchWalking, 0);
    // Without a stop the walk finds Swan Valley.
    SearchEnv go;
    go.pump = [] { return 0; };
    ASSERT_EQ(SearchStep(db_, *b_, 1, &go), 1);
    EXPECT_EQ(Here(), "Swan:Mark Jensen");
}

}  // namespace
}  // namespace contact
