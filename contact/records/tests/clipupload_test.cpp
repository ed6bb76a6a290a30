// Upload into clip files and clipboard blocks: the file modes against
// bytes worked by hand, the stream and texts of a database's records by
// contacts mode, restricted cards, earlier files, note chains that end
// early, and deleting only clip files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/tests/testdb.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/clipupload.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/tests/clipbytes.h"

namespace contact::clip {
namespace {

using namespace cliptest;
using L = SelCriteriaLayout;

// A header as the program writes it, worked out field by field.
Bytes Header(const std::string& description, uint8_t count, const char* signature = "ZWCLP Vers 1.0",
             Bytes version = {0x10, 0x01}) {
    // The parts add up to fixed offsets: 14 signature bytes, 2, 19 and 2 version bytes put the
    // description at 37, its padding to 41 bytes puts the count at 78, and the header ends at 82.
    // A description passed here must be at most 41 characters, because the padding is an unsigned
    // subtraction.
    return Concat({Text(signature), {0x1A, 0x00}, Zeros(19), version, Text(description),
                   Zeros(41 - description.size()), {count, 0, 0, 0}});
}
Bytes ReadAll(const std::string& path) {
    // Binary mode matters on Windows: text mode would fold CR LF and take the 0x1A after a
    // header's signature as the end of the file. A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const Bytes& b) {
    // Opening for output drops earlier content, and the stream closes on return, so the code under
    // test finds complete bytes.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The extension is looked for after the last backslash. In DATA.OLD\SALES the dot belongs to the
// folder, so .CLP is added to the name and the folder stays as it is.
TEST(ClipUploadFile, NameGetsTheClipExtension) {
    EXPECT_EQ(ClipFileName("C:\\DATA\\SALES.TXT"), "C:\\DATA\\SALES.CLP");
    EXPECT_EQ(ClipFileName("C:\\DATA.OLD\\SALES"), "C:\\DATA.OLD\\SALES.CLP");
    EXPECT_EQ(ClipFileName("sales.clp"), "sales.CLP");
}

// The old file holds two records and five bytes of items. Append keeps those bytes and counts 2 +
// 1 = 3; replace keeps just the old description and starts again with a count of 1. Both fall back
// to a new file with the given description when there is nothing to open.
TEST(ClipUploadFile, NewReplaceAndAppendWriteTheFileAsLaidOut) {
    cardtest::ScratchFolder dir;
    const Bytes old = Concat({Header("Old list", 2), {9, 9, 9, 9, 9}});
    // Opaque bytes to the file writer, which must pass them through unchanged after whatever it
    // keeps.
    const Bytes items = {1, 2, 0, 0xAA, 0xBB};
    uint8_t toOem[256];
    // Each byte maps to itself apart from the one changed below, so a difference in the written
    // header can come from that single conversion.
    for (int i = 0; i < 256; ++i) toOem[i] = static_cast<uint8_t>(i);
    toOem[0xE9] = 0x82;  // e acute
    struct Case {
        const char* name;
        FileMode mode;
        bool existing;
        std::string description;
        FileStatus status;
        // The 45 letters of the "new over old" case come out as 40, which leaves a closing zero in
        // the 41-byte description.
        Bytes after;  // the file after one record's items and the commit
    } cases[] = {
        {"new", FileMode::kNew, false, "Caf\xE9 list", FileStatus::kOk, Concat({Header("Caf\x82 list", 1), items})},
        {"new over old", FileMode::kNew, true, std::string(45, 'd'), FileStatus::kOk,
         Concat({Header(std::string(40, 'd'), 1), items})},
        {"replace", FileMode::kReplace, true, "unused", FileStatus::kOk, Concat({Header("Old list", 1), items})},
        {"replace missing", FileMode::kReplace, false, "Fresh", FileStatus::kOk, Concat({Header("Fresh", 1), items})},
        {"append", FileMode::kAppend, true, "unused", FileStatus::kOk,
         Concat({Header("Old list", 3), {9, 9, 9, 9, 9}, items})},
        {"append missing", FileMode::kAppend, false, "Fresh", FileStatus::kOk, Concat({Header("Fresh", 1), items})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file name, so no case finds what an earlier one wrote.
        const std::string path = dir.file(std::string(c.name) + ".CLP");
        if (c.existing) WriteAll(path, old);
        ClipFileWriter f;
        // The path goes in as .TXT and the file is expected as .CLP, so Open itself must apply the
        // extension rule before it looks for an existing file.
        ASSERT_EQ(f.Open(dir.file(std::string(c.name) + ".TXT"), c.mode, c.description, toOem), c.status);
        EXPECT_EQ(f.path(), path);
        EXPECT_TRUE(f.extended());
        ASSERT_TRUE(f.Append(items.data(), items.size()));
        // The argument is the number of records added in this run. It is added to the count kept
        // from an appended file and stands alone otherwise.
        ASSERT_TRUE(f.Commit(1));
        f.Close();
        EXPECT_EQ(ReadAll(path), c.after);
    }
}

TEST(ClipUploadFile, ForeignFilesAreRefusedAndAFailedRunLeavesTheFileAsItWas) {
    cardtest::ScratchFolder dir;
    // The 82-byte header makes this file long enough to cut: the "short" case takes its first 81
    // bytes, one too few for a header.
    const Bytes old = Concat({Header("Old list", 2), {9, 9, 9}});
    // Signature and version are accepted as a pair. This signature passes with 0x00, 0x01, while
    // the same one with 0x10, 0x01 in badPair is refused.
    const Bytes earlier = Header("Earlier", 0, "Z6CLP Vers 1.0", {0x00, 0x01});
    const Bytes badPair = Header("Bad", 0, "Z6CLP Vers 1.0", {0x10, 0x01});
    const Bytes items = {1, 2, 0, 0xAA, 0xBB};
    struct Case {
        const char* name;
        Bytes content;
        FileMode mode;
        FileStatus status;
    } cases[] = {
        {"letter", Text("Dear Sir,\r\nthank you"), FileMode::kAppend, FileStatus::kNotClipFile},
        {"letter2", Text("Dear Sir,\r\nthank you"), FileMode::kReplace, FileStatus::kNotClipFile},
        {"short", Bytes(old.begin(), old.begin() + 81), FileMode::kAppend, FileStatus::kNotClipFile},
        {"badpair", badPair, FileMode::kReplace, FileStatus::kNotClipFile},
        {"abandoned", old, FileMode::kAppend, FileStatus::kOk},
        {"abandoned2", earlier, FileMode::kAppend, FileStatus::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".CLP");
        WriteAll(path, c.content);
        ClipFileWriter f;
        ASSERT_EQ(f.Open(path, c.mode, "x", nullptr), c.status);
        // Open has already failed for the refused cases, so they show that a failed Open writes
        // nothing. The others append first and then need Abandon to take the bytes back.
        if (c.status == FileStatus::kOk) {
            ASSERT_TRUE(f.Append(items.data(), items.size()));
            f.Abandon();
        }
        // The writer is still in scope here, so Abandon itself must have restored the file,
        // without help from a destructor.
        EXPECT_EQ(ReadAll(path), c.content);
    }
}

// The content decides, not the extension, as all four files are named .CLP. The letter is 85
// characters, longer than a header, so its length cannot be what saves it; the last file has a
// good signature with a version that does not go with it.
TEST(ClipUploadFile, OnlyAClipFileIsDeleted) {
    cardtest::ScratchFolder dir;
    struct Case {
        const char* name;
        Bytes content;
        bool deleted;
    } cases[] = {
        {"a.CLP", Header("Sales", 3), true},
        {"b.CLP", Header("Old", 1, "Z6CLP Vers 1.0", {0x00, 0x01}), true},
        {"c.CLP", Text("not a clip file at all, just a letter that happens to be long enough to fill a header"), false},
        {"d.CLP", Header("Bad", 1, "ZWCLP Vers 1.0", {0x20, 0x01}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(dir.file(c.name), c.content);
        EXPECT_EQ(ClipFileDelete(dir.file(c.name)), c.deleted);
        EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.deleted);
    }
    // A missing file answers false, the same as a refused one.
    EXPECT_FALSE(ClipFileDelete(dir.file("missing.CLP")));
}

// --- records --------------------------------------------------------------------------------

struct ReadBack {
    std::vector<std::string> kinds;  // per record: "R" then C/K/N/H letters
    // The vectors run in parallel: each record item adds one entry to every one of them, so an
    // index means the same record throughout. The inner lists of names and notepads start empty
    // and fill from the items that follow.
    std::vector<std::string> companies;
    std::vector<std::vector<std::string>> names;
    std::vector<std::vector<uint8_t>> notepads;
    std::vector<std::string> field28;  // a level-1 field
    std::vector<std::string> field14;  // field 26, hidden in the test database
};

// Items carry no link to their record here; they count as belonging to the last record item before
// them. The stream must therefore begin with a record, since the other kinds append to the last
// entry.
ReadBack Parse(ClipReader& r) {
    ReadBack out;
    ClipItem item;
    ReadResult res;
    while ((res = ClipReadItem(r, &item)) == ReadResult::kItem) {
        switch (item.kind) {
        case kItemRecord: {
            out.kinds.push_back("R");
            auto rec = std::make_unique<cvndb::RecordImage>();
            CLEAR_RECORDBUFFER(rec.get());
            EXPECT_EQ(UNPACK_RECORD(rec.get(), item.body.data(), item.body.size(), 1), cvndb::kDbOk);
            FieldValues v;
            FieldMapPointers(rec.get(), nullptr, &v);
            // The text is copied into a string while the fields are still mapped; the values are
            // not read after the unmapping below.
            out.companies.emplace_back(v.Text(0));
            FieldUnmapPointers(rec.get(), nullptr, &v);
            char* slots[cvndb::kRecordSlots];
            LOCK_RECORDBUFFER(rec.get(), slots);
            // These two come straight from the record's text slots, and are copied before the
            // buffer is freed.
            out.field28.emplace_back(slots[28]);
            out.field14.emplace_back(slots[14]);
            FREE_RECORDBUFFER(rec.get());
            out.names.emplace_back();
            out.notepads.emplace_back();
            break;
        }
        case kItemContact: {
            out.kinds.back() += "C";
            auto con = std::make_unique<cvndb::ContactImage>();
            CLEAR_CONTACTBUFFER(con.get());
            EXPECT_EQ(UNPACK_CONTACT(con.get(), item.body.data(), item.body.size(), 1), cvndb::kDbOk);
            FieldValues v;
            // A contact item is unpacked by itself, so there is no record image to map and just
            // the contact's fields can be read.
            FieldMapPointers(nullptr, con.get(), &v);
            out.names.back().emplace_back(v.Text(kContactNameField));
            FieldUnmapPointers(nullptr, con.get(), &v);
            FREE_CONTACTBUFFER(con.get());
            break;
        }
        case kItemKeyword: out.kinds.back() += "K"; break;
        case kItemNoteBlock:
            out.kinds.back() += "N";
            out.notepads.back().push_back(item.notepad);
            break;
        case kItemHistory: out.kinds.back() += "H"; break;
        // Other kinds leave no mark, so a comparison of the kinds strings would not notice them.
        default: break;
        }
    }
    // The loop also stops on a result that is neither an item nor the end, so this tells a
    // complete stream from a broken one.
    EXPECT_EQ(res, ReadResult::kEnd);
    return out;
}

size_t Lines(const Bytes& text) {
    size_t n = 0;
    // Counts CR LF pairs, so a last line without one is not counted and the closing zero has no
    // effect. Writing i + 1 < size rather than i < size - 1 keeps empty input from wrapping
    // around.
    for (size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == '\r' && text[i + 1] == '\n';
    return n;
}

class ClipUpload : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dir_.file("clip");
        cards_ = cardtest::FourCompanies();
        // The quote tests the doubling in CSV and the byte 0x82 tests the code page conversion;
        // both sit in the first field of the first record, where a prefix check can find them.
        cards_[0].company = "O\"Brien Caf\x82";
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, cards_, &w_));
        db_ = OPEN_DB(base_.c_str());
        ASSERT_NE(db_, nullptr);
        criteria_.assign(L::kMemorySize, 0);
        SelResetCriteria(criteria_.data());
        setup_.db = db_;
        setup_.companyField = 0;
        setup_.nameField = kContactNameField;
        // Dates appear as plain day numbers, which keeps the texts independent of any date format.
        setup_.dateText = [](int32_t d) { return std::to_string(d); };
        hooks_.uploaded = [this](uint32_t r) { uploaded_.push_back(r); };
        hooks_.progress = [this](uint32_t n, const std::string& company, const std::string&) {
            progress_.push_back(std::to_string(n) + " " + company);
        };
    }
    void TearDown() override {
        // TearDown also runs when an assertion ended SetUp early, and then the handle may still be
        // null. The database is closed here, before the scratch folder member is destroyed.
        if (db_) CLOSE_DB(db_);
    }
    // Record i gets a chain of n note blocks in notepad pad and one
    // history event.
    std::vector<uint32_t> AddNotes(int i, uint8_t pad, int n) {
        std::vector<uint32_t> blocks;
        // All block numbers are obtained first because each block stores the number of its
        // successor. With n = 3 the first block points on to the second and has 0xFFFFFFFF as
        // Prev, and the third has 0xFFFFFFFF as Next. n must be at least 1, as the record is given
        // blocks[0] below.
        for (int k = 0; k < n; ++k) blocks.push_back(ADD_NOTEBLOCK(db_));
        for (int k = 0; k < n; ++k) {
            uint8_t b[notes::NoteBlock::kSize] = {};
            codec::put<notes::NoteBlock::Owner>(b, w_.records[i]);
            codec::put<notes::NoteBlock::Next>(b, k + 1 < n ? blocks[k + 1] : 0xFFFFFFFFu);
            codec::put<notes::NoteBlock::Prev>(b, k ? blocks[k - 1] : 0xFFFFFFFFu);
            // Four bytes are used, the length of "note" without its terminating zero.
            codec::put<notes::NoteBlock::Used>(b, 4);
            std::memcpy(b + notes::NoteBlock::Text::offset, "note", 4);
            EXPECT_EQ(WRITE_NOTEBLOCK(db_, b, blocks[k]), cvndb::kDbOk);
        }
        auto rec = std::make_unique<cvndb::RecordImage>();
        // The record is read, changed in one place and written back, so its other fields survive.
        // The notepad slot takes the number of the first block, from which the rest of the chain
        // is reached.
        EXPECT_EQ(GET_RECORD(db_, rec.get(), w_.records[i]), cvndb::kDbOk);
        rec->notepad[pad] = static_cast<int32_t>(blocks[0]);
        EXPECT_EQ(WRITE_RECORD(db_, w_.records[i], rec.get()), cvndb::kDbOk);
        FREE_RECORDBUFFER(rec.get());
        Bytes event(cvndb::kHistoryHead + 6, 0);
        codec::put_u32(event.data(), cvndb::HistoryHead::kRecord, w_.records[i]);
        // Six bytes: the five letters of "Hello" and the terminating zero.
        codec::put_u16(event.data(), cvndb::HistoryHead::kLength, 6);
        std::memcpy(event.data() + cvndb::kHistoryHead, "Hello", 6);
        EXPECT_EQ(ADD_HISTORY(db_, event.data()), cvndb::kDbOk);
        return blocks;
    }
    ReadBack ParseBlock(const Bytes& block, bool single, uint32_t count) {
        // The head is a 16-bit and a 32-bit value, six bytes, so with the closing item byte seven
        // is the shortest possible block. The checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_GE(block.size(), 7u);
        EXPECT_EQ(codec::get_u16(block.data(), 0), single ? 1 : 0);
        EXPECT_EQ(codec::get_u32(block.data(), 2), count);
        EXPECT_EQ(block.back(), kItemEnd);
        ClipReader r;
        r.Load(block.data(), block.size());
        // Skips the head, so that Parse begins at the first item.
        r.Seek(RecordsHead::kSize, ClipBuffer::kStart);
        return Parse(r);
    }

    cardtest::ScratchFolder dir_;
    std::string base_;
    std::vector<cardtest::TestCard> cards_;
    cardtest::Written w_;
    HDB db_ = nullptr;
    Bytes criteria_;
    UploadSetup setup_;
    UploadHooks hooks_;
    std::vector<uint32_t> uploaded_;
    std::vector<std::string> progress_;
};

// Mode 0 takes one contact per record and mode 1 takes them all. That gives 1 + 1 + 1 + 0 = 3
// contacts on 4 lines, and 2 + 1 + 3 + 0 = 6 contacts on 7 lines, the extra line being the record
// without a contact.
TEST_F(ClipUpload, ContactsModeChoosesTheContactsOfStreamAndTexts) {
    AddNotes(0, 2, 3);
    struct Case {
        int mode;
        std::vector<std::string> kinds;
        int contacts;
        size_t lines;
    } cases[] = {
        // Harbour Print: two contacts, two keywords, three blocks, an event
        // of its own; Adelaide Hills Bakery has no contact and still a line.
        {0, {"RCKKNNNH", "RCK", "RCKK", "RK"}, 3, 4},
        {1, {"RCCKKNNNH", "RCK", "RCCCKK", "RK"}, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        codec::put<L::ContactsMode>(criteria_.data(), static_cast<uint16_t>(c.mode));
        // The list belongs to the fixture and the hook appends to it, so without this the second
        // case would see eight records instead of four.
        uploaded_.clear();
        // No file writer is given, so everything goes to the clipboard blocks; the last argument,
        // false, is what the block's head later reports as not a single card.
        ClipUploader up(setup_, hooks_, nullptr, true, false);
        const UploadOutcome o = up.Scan(criteria_.data(), SelContext{db_, ""}, 0, nullptr);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.records, 4);
        EXPECT_EQ(o.contacts, c.contacts);
        // Finish puts the record count into the block's head, so it must come before the head is
        // compared with 4.
        ASSERT_TRUE(up.Finish());
        const ReadBack back = ParseBlock(up.RecordsBlock(), false, 4);
        EXPECT_EQ(back.kinds, c.kinds);
        EXPECT_EQ(back.companies[0], cards_[0].company);
        EXPECT_EQ(back.notepads[0], (std::vector<uint8_t>{2, 2, 2}));
        EXPECT_EQ(uploaded_, w_.records);
        const Bytes text = up.TextBlock(), csv = up.CsvBlock();
        EXPECT_EQ(Lines(text), c.lines);
        EXPECT_EQ(Lines(csv), c.lines);
        // Both texts end in a zero byte, which is part of the block.
        EXPECT_EQ(text.back(), 0);
        EXPECT_EQ(csv.back(), 0);
    }
}

TEST_F(ClipUpload, OemTextsGoToTheClipboardAsAnsiWithQuotesDoubled) {
    uint8_t oemToAnsi[256];
    for (int i = 0; i < 256; ++i) oemToAnsi[i] = static_cast<uint8_t>(i);
    // The one byte that changes, so the company name shows whether the conversion took place.
    oemToAnsi[0x82] = 0xE9;
    setup_.oemToAnsi = oemToAnsi;
    codec::put<L::ContactsMode>(criteria_.data(), 0);
    ClipUploader up(setup_, hooks_, nullptr, true, false);
    ASSERT_TRUE(up.Scan(criteria_.data(), SelContext{db_, ""}, 0, nullptr).ok);
    const Bytes csv = up.CsvBlock(), text = up.TextBlock();
    const std::string c(csv.begin(), csv.end()), t(text.begin(), text.end());
    // Searching backwards from position 0 makes this a prefix test. The CSV field is quoted and
    // its inner quote doubled; the tab-separated text below keeps the single quote.
    EXPECT_EQ(c.rfind("\"O\"\"Brien Caf\xE9\",", 0), 0u) << c.substr(0, 40);
    EXPECT_EQ(t.rfind("O\"Brien Caf\xE9\t", 0), 0u);
    // The stream keeps the database's own texts.
    EXPECT_EQ(ParseBlock(up.RecordsBlock(), false, 0).companies[0], cards_[0].company);
}

TEST_F(ClipUpload, ARestrictedCardBlanksHiddenFieldsOnTheCopiesOnly) {
    cvndb::DbHeader* h = LOCK_DBHEADER(db_);
    // The uploader reads the hidden fields through this pointer, so the header stays locked until
    // the last check is done.
    setup_.hidden = h;
    auto current = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(current.get());
    ASSERT_EQ(GET_RECORD(db_, current.get(), w_.records[1]), cvndb::kDbOk);
    ClipUploader up(setup_, hooks_, nullptr, true, true);
    // WriteOne takes the caller's image as const and must blank fields on a copy of its own. The
    // stream and the text lose the account value, while the image still shows "ACC-Blu" at the end
    // of the test.
    ASSERT_TRUE(up.WriteOne(w_.records[1], *current));
    ASSERT_TRUE(up.Finish());
    const ReadBack back = ParseBlock(up.RecordsBlock(), true, 1);
    EXPECT_EQ(back.kinds, (std::vector<std::string>{"RCK"}));
    EXPECT_EQ(back.field14, (std::vector<std::string>{""}));
    const Bytes text = up.TextBlock();
    EXPECT_EQ(std::string(text.begin(), text.end()).find("ACC-"), std::string::npos);
    char* slots[cvndb::kRecordSlots];
    LOCK_RECORDBUFFER(current.get(), slots);
    EXPECT_STREQ(slots[14], "ACC-Blu");
    FREE_RECORDBUFFER(current.get());
    UNLOCK_DBHEADER(db_);
}

TEST_F(ClipUpload, AnEarlierFileGetsReducedRecordsAndTheClipboardTheFullOnes) {
    const std::string path = dir_.file("old.CLP");
    // This signature and version pair makes Open report a file that is not extended, which is what
    // switches the uploader to reduced records.
    WriteAll(path, Header("Earlier", 0, "Z6CLP Vers 1.0", {0x00, 0x01}));
    ClipFileWriter f;
    ASSERT_EQ(f.Open(path, FileMode::kAppend, "", nullptr), FileStatus::kOk);
    EXPECT_FALSE(f.extended());
    ClipUploader up(setup_, hooks_, &f, true, false);
    ASSERT_TRUE(up.Scan(criteria_.data(), SelContext{db_, ""}, 0, nullptr).ok);
    ASSERT_TRUE(up.Finish());
    f.Close();
    const Bytes file = ReadAll(path);
    // Offset 78 is the header's count: the 0 it started with plus the four records of the scan.
    EXPECT_EQ(codec::get_u32(file.data(), 78), 4u);
    ClipReader r;
    r.Load(file.data(), file.size());
    r.Seek(ClipFileHeader::kSize, ClipBuffer::kStart);
    const ReadBack fromFile = Parse(r);
    const ReadBack fromClipboard = ParseBlock(up.RecordsBlock(), false, 4);
    // One run serves both targets: field 28 is empty in the file and filled on the clipboard,
    // while the sequence of items is the same in both.
    EXPECT_EQ(fromFile.field28[0], "");
    EXPECT_EQ(fromClipboard.field28[0], "5550 4410");
    EXPECT_EQ(fromFile.kinds, fromClipboard.kinds);
}

TEST_F(ClipUpload, TheCurrentRecordAloneWhenTheCriteriaSayCurrent) {
    codec::put<L::Current>(criteria_.data(), 1);
    auto current = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(current.get());
    ASSERT_EQ(GET_RECORD(db_, current.get(), w_.records[2]), cvndb::kDbOk);
    ClipFileWriter f;
    ASSERT_EQ(f.Open(dir_.file("one"), FileMode::kNew, "One", nullptr), FileStatus::kOk);
    ClipUploader up(setup_, hooks_, &f, false, false);
    // With Current set, the scan writes the record passed in by number and image instead of going
    // through the database.
    const UploadOutcome o = up.Scan(criteria_.data(), SelContext{db_, ""}, w_.records[2], current.get());
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.records, 0);  // the scan's counts stay 0
    ASSERT_TRUE(up.Finish());
    f.Close();
    const Bytes file = ReadAll(dir_.file("one.CLP"));
    // The file's count is 1 although the outcome reported 0, so the header must not be filled from
    // the outcome's counts.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 82), Header("One", 1));
    ClipReader r;
    r.Load(file.data(), file.size());
    r.Seek(ClipFileHeader::kSize, ClipBuffer::kStart);
    const ReadBack back = Parse(r);
    EXPECT_EQ(back.kinds, (std::vector<std::string>{"RCCCKK"}));
    EXPECT_EQ(back.names[0], (std::vector<std::string>{"Mark Jensen", "Olivia Brooks", "Sam Doyle"}));
    // The uploaded hook still fires for a record written this way.
    EXPECT_EQ(uploaded_, (std::vector<uint32_t>{w_.records[2]}));
    FREE_RECORDBUFFER(current.get());
}

TEST_F(ClipUpload, NoteChainsEndAtAForeignOrRepeatedBlockWithNextCleared) {
    const std::vector<uint32_t> own = AddNotes(0, 0, 3);
    const std::vector<uint32_t> other = AddNotes(1, 0, 1);
    // Changes nothing but the Next link of a stored block. A failed assertion leaves just this
    // lambda, not the test.
    auto link = [&](uint32_t block, uint32_t next) {
        uint8_t b[notes::NoteBlock::kSize];
        ASSERT_EQ(READ_NOTEBLOCK(db_, b, block), cvndb::kDbOk);
        codec::put<notes::NoteBlock::Next>(b, next);
        ASSERT_EQ(WRITE_NOTEBLOCK(db_, b, block), cvndb::kDbOk);
    };
    struct Case {
        const char* name;
        uint32_t from, to;  // the link changed before the walk
        // The walk stops before a block of another record or one already taken. With own[1]
        // pointing back to own[0] it has taken two blocks when it meets the first again, hence 2;
        // the same link from own[2] gives 3.
        size_t blocks;
    } cases[] = {
        {"whole", own[2], 0xFFFFFFFFu, 3},
        {"foreign second", own[0], other[0], 1},
        {"names itself", own[1], own[1], 2},
        {"cycle", own[1], own[0], 2},
        {"long cycle", own[2], own[0], 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The links are stored in the database and outlast a case, so the whole chain is rebuilt
        // before one link is changed.
        link(own[0], own[1]);
        link(own[1], own[2]);
        link(own[2], 0xFFFFFFFFu);
        link(c.from, c.to);
        const auto chain = ClipNoteChain(db_, w_.records[0], own[0]);
        ASSERT_EQ(chain.size(), c.blocks);
        // Links between the blocks taken must stay as stored; the last one is checked separately
        // because its Next is cleared even where the stored block pointed elsewhere.
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            EXPECT_EQ(codec::get<notes::NoteBlock::Next>(chain[i].data()), own[i + 1]);
        EXPECT_EQ(codec::get<notes::NoteBlock::Next>(chain.back().data()), 0xFFFFFFFFu);
    }
    // The owner is checked on the first block too: own[0] belongs to record 0, so asking for it
    // under record 1 gives an empty chain.
    EXPECT_TRUE(ClipNoteChain(db_, w_.records[1], own[0]).empty());
}

}  // namespace
}  // namespace contact::clip
