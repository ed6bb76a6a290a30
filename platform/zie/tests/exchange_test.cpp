// The blocks a driver pokes to the IMPORT and EXPORT topics and the
// replies it reads back, byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zie/exchange.h"
#include "platform/zie/tests/recordfixture.h"

namespace zie {
namespace {

// Builds the blocks for an import and compares them byte for byte, then feeds handmade replies to
// the readers. The list of codes ties both directions together: it fixes which values travel and
// in what order, and the block itself carries no tags, so writer and reader must use the same
// list. Texts end with a NUL, dates take four bytes with the low byte first, and an empty value
// still fills its place. Bytes turns a string into a block, and its callers give explicit lengths
// where a NUL belongs to the data.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(Exchange, TheDefinitionKeepsItsTextsAndMarksInTheirSlots) {
    Definition d;
    d.driver = "zie_csv";
    d.text1 = "C:\\IN\\A.CSV";
    d.text2 = "semicolon";
    d.keyword = "\xFF";
    d.mergePurge = "\xFF";
    d.codes = {0, 2, -2, -10};
    const std::vector<uint8_t> b = EncodeDefinition(d);
    // The fixed part is 335 bytes, with the number of codes in its last two. Each code adds two
    // bytes, so four codes add eight.
    ASSERT_EQ(b.size(), 335u + 8);
    EXPECT_EQ(codec::get_text(b.data(), 0, 9), "zie_csv");
    EXPECT_EQ(codec::get_text(b.data(), 9, 81), "C:\\IN\\A.CSV");
    EXPECT_EQ(codec::get_text(b.data(), 90, 81), "semicolon");
    EXPECT_EQ(b[171], 0xFF);
    EXPECT_EQ(b[172], 0);
    EXPECT_EQ(b[188], 0xFF);
    EXPECT_EQ(codec::get_u16(b.data(), 333), 4);
    // Codes are signed 16-bit numbers with the low byte first: -2 is FE FF and -10 is F6 FF.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 335, b.end()),
              (std::vector<uint8_t>{0, 0, 2, 0, 0xFE, 0xFF, 0xF6, 0xFF}));

    d.mergePurge = std::string(145, 'm');  // a file name is never cut
    EXPECT_TRUE(EncodeDefinition(d).empty());
    // The slot runs from 188 to 333, which is 145 bytes: 144 characters and the closing NUL. One
    // character more gives an empty block.
    d.mergePurge = std::string(144, 'm');
    EXPECT_FALSE(EncodeDefinition(d).empty());
}

TEST(Exchange, ARecordTravelsByTheCodesOfAllTheRecords) {
    const Database db = fixture::DatabaseOf(0);
    Record a, b;
    a.text[0] = "Acme";
    a.day[17] = 726467;
    a.keywords = {"VIP", "PRESS"};
    a.overflow = {"Hobby: chess"};
    b.text[2] = "Ann";
    b.keywords = {"VIP"};
    b.notepads[1] = "order\nnext";
    const std::vector<int16_t> codes = ImportCodes(db, {a, b});
    std::vector<int16_t> want;
    for (int16_t f = 0; f < 38; ++f) want.push_back(f);
    // Code -2 appears once for each keyword of the record that has most, here two. Code -10 is
    // there for the kept line in a's first notepad, and -11 for b's second; unused notepads get no
    // code.
    want.insert(want.end(), {-2, -2, -10, -11});
    EXPECT_EQ(codes, want);

    // Field 0, 1, 2, ... in order: texts with their NULs, the date fields
    // 17-20 as four bytes each.
    const std::vector<uint8_t> poke = EncodeImportRecord(0x0102, db, b, codes);
    // The number 0x0102 is written low byte first, and two zero bytes fill up the four-byte head.
    std::vector<uint8_t> expect = {0x02, 0x01, 0, 0};
    for (int f = 0; f < 38; ++f) {
        const std::vector<uint8_t> v = f == 2 ? Bytes(std::string("Ann", 4))
                                       : (f >= 17 && f <= 20) ? std::vector<uint8_t>(4, 0)
                                                              : std::vector<uint8_t>(1, 0);
        expect.insert(expect.end(), v.begin(), v.end());
    }
    // Record b has one keyword and no first notepad, so the second keyword and code -10 each
    // travel as a lone NUL. Leaving them out would shift the texts behind them.
    for (const std::string& s : {std::string("VIP", 4), std::string(1, '\0'), std::string(1, '\0'),
                                std::string("order\nnext", 11)}) {
        const std::vector<uint8_t> v = Bytes(s);
        expect.insert(expect.end(), v.begin(), v.end());
    }
    EXPECT_EQ(poke, expect);

    const std::vector<uint8_t> first = EncodeImportRecord(1, db, a, codes);
    // The date of field 17 after the 17 texts before it.
    size_t at = 4 + 5 /* "Acme" */ + 16;
    EXPECT_EQ(codec::get_i32(first.data(), at), 726467);
    const std::string tail("VIP\0PRESS\0Hobby: chess\0\0", 24);
    EXPECT_EQ(std::vector<uint8_t>(first.end() - 24, first.end()), Bytes(tail));
}

TEST(Exchange, RepliesAreReadThroughTheirSize) {
    EXPECT_EQ(ReadCreateReply(Bytes(std::string("\x05\x00", 2)).data(), 2), 5);
    // One byte is too short for the 16-bit answer and reads as 0.
    EXPECT_EQ(ReadCreateReply(Bytes("\x05").data(), 1), 0);
    bool taken = false;
    std::vector<uint8_t> reply = {1, 0, 0, 0, 0, 0};
    EXPECT_TRUE(ReadImportReply(reply.data(), reply.size(), &taken));
    EXPECT_TRUE(taken);
    // The return value tells whether the reply could be read, and taken tells whether the record
    // was accepted. A refused record is still a readable reply.
    reply[2] = 1;
    EXPECT_TRUE(ReadImportReply(reply.data(), reply.size(), &taken));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(ReadImportReply(reply.data(), 5, &taken));

    const Database db = fixture::DatabaseOf(0);
    const std::vector<int16_t> codes = {0, 17, 2};
    std::vector<uint8_t> head(18, 0);
    head[0] = 1;
    head[12] = 1;  // has a record
    std::vector<uint8_t> full = head;
    // The literal is split before "Ann" because a hex escape takes all the hex digits that follow,
    // and "A" is one.
    for (const uint8_t c : Bytes(std::string("Acme\0\x01\x02\x03\x00" "Ann\0", 13))) full.push_back(c);
    ExportStep step;
    Record r;
    ASSERT_TRUE(ReadExportReply(full.data(), full.size(), db, codes, &step, &r));
    EXPECT_TRUE(step.hasRecord);
    EXPECT_FALSE(step.end);
    EXPECT_EQ(r.text[0], "Acme");
    EXPECT_EQ(r.day[17], 0x00030201);
    EXPECT_EQ(r.text[2], "Ann");
    // A value cut off anywhere spoils the reply.
    for (size_t cut = 19; cut < full.size(); ++cut)
        EXPECT_FALSE(ReadExportReply(full.data(), cut, db, codes, &step, &r)) << cut;
    // The end of the walk: no record.
    head[12] = 0;
    head[6] = 1;
    ASSERT_TRUE(ReadExportReply(head.data(), head.size(), db, codes, &step, &r));
    EXPECT_TRUE(step.end);
    EXPECT_FALSE(step.hasRecord);
    EXPECT_FALSE(ReadExportReply(head.data(), 17, db, codes, &step, &r));
}

// An export asks for the keywords and the notepads and reads them back.
TEST(Exchange, ExportRepliesCarryKeywordsAndNotepads) {
    const Database db = fixture::DatabaseOf(0);
    const std::vector<int16_t> codes = ExportCodes(db);
    // All 38 fields of level 0, one code for the keywords together, and ten notepads. Unlike an
    // import, the list does not depend on any record.
    ASSERT_EQ(codes.size(), 38u + 1 + 10);
    EXPECT_EQ(codes[38], kCodeKeywordLines);
    EXPECT_EQ(codes[39], kCodeNotepadFirst);
    EXPECT_EQ(codes.back(), kCodeNotepadFirst - 9);
    const std::vector<int16_t> some = {0, kCodeKeywordLines, -10, -11, -19};
    std::vector<uint8_t> reply(18, 0);
    reply[12] = 1;
    // One text holds all keywords, a line each, and the break after the last must not yield an
    // empty keyword. The lone NUL is the empty notepad of code -11.
    for (const uint8_t c : Bytes(std::string("Acme\0NORTH\nVIP\n\0one\r\ntwo\0\0last\0", 31))) reply.push_back(c);
    ExportStep step;
    Record r;
    ASSERT_TRUE(ReadExportReply(reply.data(), reply.size(), db, some, &step, &r));
    EXPECT_EQ(r.text[0], "Acme");
    EXPECT_EQ(r.keywords, (std::vector<std::string>{"NORTH", "VIP"}));
    // CR LF in the reply becomes a bare line feed in the record.
    EXPECT_EQ(r.notepads[0], "one\ntwo");
    EXPECT_EQ(r.notepads[1], "");
    EXPECT_EQ(r.notepads[9], "last");
}

}  // namespace
}  // namespace zie
