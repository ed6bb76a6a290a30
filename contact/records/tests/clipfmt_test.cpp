// Clip file header, item stream, CVNRECORDS block, text lines, the write
// buffer, the reader and the CSV splitter, against bytes worked by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "contact/card/logic/fieldmap.h"
#include "contact/records/logic/clipfmt.h"
#include "contact/records/tests/clipbytes.h"

namespace contact::clip {
namespace {

using namespace cliptest;

// "ZWCLP Vers 1.0", 0x1A, NUL; 19 reserved; 0x0110; "Sales" in 41; 3.
const Bytes kSalesHeader = Concat({Text("ZWCLP Vers 1.0"), {0x1A, 0x00}, Zeros(19), {0x10, 0x01},
                                   Text("Sales"), Zeros(36), {0x03, 0x00, 0x00, 0x00}});

TEST(ClipFormat, TheHeaderIsWrittenAsLaidOutAndOnlyItsThreePairsAreValid) {
    // The parts add up to 14 + 2 + 19 + 2 + 41 + 4 = 82 bytes, which puts the version at 35, the
    // description at 37 and the count at 78. The offsets used further down rest on this.
    ASSERT_EQ(kSalesHeader.size(), 82u);
    uint8_t h[ClipFileHeader::kSize];
    // Bytes the writer leaves alone stay 0xEE and fail the comparison, so the reserved bytes and
    // the padding after "Sales" have to be written as zeros too.
    std::memset(h, 0xEE, sizeof h);
    ClipHeaderWrite(h, "Sales", 3);
    EXPECT_EQ(Bytes(h, h + sizeof h), kSalesHeader);

    // A longer description is cut at 40 and never reaches the count.
    ClipHeaderWrite(h, std::string(50, 'x'), 0x01020304);
    // The string is read up to its first NUL, so this checks the cut and the terminator together.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 37)), std::string(40, 'x'));
    // The description's 41 bytes run from 37 to 77; byte 77 is its last, just before the count at
    // 78.
    EXPECT_EQ(h[77], 0);
    EXPECT_EQ(codec::get<ClipFileHeader::Count>(h), 0x01020304u);

    // Signature and version count only as a pair: 0x0110 is accepted with the ZWCLP signature and
    // refused with Z6CLP, though each of the two is valid in another pair.
    struct Case {
        const char* signature;
        uint16_t version;
        bool valid, extended, packed;
    } cases[] = {
        {"Z6CLP Vers 1.0", 0x0100, true, false, false},
        {"ZWCLP Vers 1.0", 0x0100, true, true, false},
        {"ZWCLP Vers 1.0", 0x0110, true, true, true},
        {"Z6CLP Vers 1.0", 0x0110, false, false, false},
        {"ZWCLP Vers 1.0", 0x0120, false, false, false},
        {"ZWCLP Vers 1.1", 0x0110, false, false, false},
        {"ZWSET Vers 2.0", 0x0110, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signature) + " " + std::to_string(c.version));
        // Each case starts from a valid header and changes just the 14 signature bytes and the
        // version. The 0x1A at 14 and the NUL at 15 stay, so the result depends on the pair alone.
        Bytes b = kSalesHeader;
        std::memcpy(b.data(), c.signature, 14);
        codec::put<ClipFileHeader::Version>(b.data(), c.version);
        EXPECT_EQ(ClipHeaderValid(b.data(), b.size()), c.valid);
        // The flags are looked at for valid headers only; for a refused pair nothing is expected
        // of them.
        if (!c.valid) continue;
        EXPECT_EQ(ClipHeaderFlagsOf(b.data()).extended, c.extended);
        EXPECT_EQ(ClipHeaderFlagsOf(b.data()).packedExtended, c.packed);
    }
    Bytes noEof = kSalesHeader;
    // Byte 14 is the 0x1A after the signature; without it the header is refused although signature
    // and version still match.
    noEof[14] = 0;
    EXPECT_FALSE(ClipHeaderValid(noEof.data(), noEof.size()));
    // The content is valid here, but 81 is one byte less than a header.
    EXPECT_FALSE(ClipHeaderValid(kSalesHeader.data(), 81));
}

// A note block of 270 bytes: owner 7, next -1, previous 0, the rest a pattern.
Bytes NoteBlock() {
    Bytes b(kNoteBlockSize);
    // The pattern wraps at 256 (byte 100 is 300 - 256 = 44), and neighbouring bytes differ, so a
    // block stored one byte off is noticed. The three links go in afterwards, over the pattern;
    // bytes 8 and 9 between them keep 24 and 27.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 3);
    codec::put_u32(b.data(), 0, 7);
    codec::put_u32(b.data(), 4, 0xFFFFFFFF);
    codec::put_u32(b.data(), 10, 0);
    return b;
}

// A history event: the 63-byte head with data length 4, then "abcd".
Bytes History() {
    Bytes e(kHistoryHeadSize, 0);
    e[0] = 0x2A;
    // The length counts the data alone, not the head, so the whole event is 63 + 4 = 67 bytes.
    // ClipPutHistory refuses an event whose length disagrees with its bytes.
    codec::put_u16(e.data(), kHistoryLengthAt, 4);
    return Concat({e, Text("abcd")});
}

TEST(ClipFormat, ARecordsBlockCarriesTheItemsOfEachKindInOrderAndReadsBack) {
    ClipBuffer b;
    ASSERT_TRUE(b.Init());
    // The count is not known before the items are written, so the head goes in with 0 to hold its
    // place and is written again at the end.
    ASSERT_TRUE(ClipPutRecordsHead(b, false, 0));
    ASSERT_TRUE(ClipPutRecord(b, {0xA1, 0xA2, 0xA3}));
    ASSERT_TRUE(ClipPutContact(b, {0xC1, 0xC2}));
    ASSERT_TRUE(ClipPutKeyword(b, 0x01020304, "VIP"));
    ASSERT_TRUE(ClipPutNoteBlock(b, 2, NoteBlock().data()));
    ASSERT_TRUE(ClipPutHistory(b, History()));
    ASSERT_TRUE(ClipPutRecord(b, {}));
    ASSERT_TRUE(ClipPutEnd(b));
    ASSERT_TRUE(ClipPutRecordsHead(b, false, 2));  // the count once known

    // Numbers are stored low byte first: a count of 3 is 03 00 and the address 0x01020304 is 04 03
    // 02 01. Record and contact bodies carry a 16-bit count. The other kinds carry none, since a
    // keyword text is 17 bytes, a note block 270, and an event holds its own length.
    const Bytes expected = Concat({
        {0x00, 0x00, 0x02, 0x00, 0x00, 0x00},                      // selection, 2 records
        {0x01, 0x03, 0x00, 0xA1, 0xA2, 0xA3},                      // record, n 3
        {0x02, 0x02, 0x00, 0xC1, 0xC2},                            // contact, n 2
        {0x03, 0x04, 0x03, 0x02, 0x01}, Text("VIP"), Zeros(14),    // keyword at 0x01020304
        {0x04, 0x02}, NoteBlock(),                                 // notepad 2
        {0x05}, History(),                                         // event and its data
        {0x01, 0x00, 0x00},                                        // an empty record
        {0xFF},
    });
    EXPECT_EQ(b.Bytes(), expected);
    // Writing the head again must leave the position at the end; otherwise a later write would
    // land on the items.
    EXPECT_EQ(b.position(), b.size());

    ClipReader r;
    ASSERT_TRUE(r.Load(expected.data(), expected.size()));
    // The item reader knows nothing of the block's head, so the caller steps over it first;
    // started at 0 it would take the head's bytes for items.
    ASSERT_TRUE(r.Seek(RecordsHead::kSize, ClipReader::Origin::kStart));
    // One item serves for all the reads, so each read has to replace what the one before it left.
    ClipItem item;
    ASSERT_EQ(ClipReadItem(r, &item), ReadResult::kItem);
    EXPECT_EQ(item.kind, kItemRecord);
    EXPECT_EQ(item.body, (Bytes{0xA1, 0xA2, 0xA3}));
    ASSERT_EQ(ClipReadItem(r, &item), ReadResult::kItem);
    EXPECT_EQ(item.kind, kItemContact);
    EXPECT_EQ(item.body, (Bytes{0xC1, 0xC2}));
    ASSERT_EQ(ClipReadItem(r, &item), ReadResult::kItem);
    EXPECT_EQ(item.kind, kItemKeyword);
    EXPECT_EQ(item.address, 0x01020304u);
    EXPECT_EQ(item.keyword, "VIP");
    ASSERT_EQ(ClipReadItem(r, &item), ReadResult::kItem);
    EXPECT_EQ(item.kind, kItemNoteBlock);
    EXPECT_EQ(item.notepad, 2);
    // The body is the 270-byte block alone; the kind byte and the notepad number in front of it
    // are not part of it.
    EXPECT_EQ(item.body, NoteBlock());
    ASSERT_EQ(ClipReadItem(r, &item), ReadResult::kItem);
    EXPECT_EQ(item.kind, kItemHistory);
    EXPECT_EQ(item.body, History());
    ASSERT_EQ(ClipReadItem(r, &item), ReadResult::kItem);
    // The event read just before left 67 bytes in the body, so an empty body here shows that a
    // count of 0 clears it.
    EXPECT_TRUE(item.body.empty());
    EXPECT_EQ(ClipReadItem(r, &item), ReadResult::kEnd);
}

TEST(ClipFormat, ItemsThatCannotBeFormedAreRefused) {
    ClipBuffer b;
    ASSERT_TRUE(b.Init());
    // Ten notepads are numbered 0 to 9, so 10 is the first number refused.
    EXPECT_FALSE(ClipPutNoteBlock(b, 10, NoteBlock().data()));
    // The keyword field has 17 bytes including its NUL, which leaves room for 16 characters.
    EXPECT_FALSE(ClipPutKeyword(b, 1, std::string(17, 'k')));
    Bytes lying = History();
    // The event now claims 5 data bytes but holds 4.
    codec::put_u16(lying.data(), kHistoryLengthAt, 5);
    EXPECT_FALSE(ClipPutHistory(b, lying));
    // The count is 16 bits wide and ends at 65535; a body of 65536 bytes would be written with a
    // count of 0.
    EXPECT_FALSE(ClipPutRecord(b, Bytes(65536, 1)));
    // A refused item leaves nothing behind, not even its kind byte, so the stream stays readable
    // after a refusal.
    EXPECT_EQ(b.size(), 0u);
    ClipBuffer unused;
    EXPECT_FALSE(ClipPutEnd(unused));
}

TEST(ClipFormat, ADamagedStreamIsReportedAndNeverReadPastItsBytes) {
    // The text has its full 17 bytes, so the missing NUL is the one thing wrong with it, and the
    // result is kBadKeyword rather than kCutShort.
    Bytes keywordNoNul = Concat({{0x03, 1, 0, 0, 0}, Bytes(17, 'k')});
    Bytes historyPast = Concat({{0x05}, History()});
    // The last data byte goes while the head still says 4, so 3 of 4 bytes are there.
    historyPast.pop_back();
    // An unknown kind byte and an empty stream both give kEnd, the same as a proper end byte. The
    // other results are for a known kind whose content is incomplete or out of range, so a caller
    // that must tell a finished stream from a broken-off one has to look at the position as well.
    struct Case {
        const char* what;
        Bytes stream;
        ReadResult result;
    } cases[] = {
        {"a record's count past the data", {0x01, 0x05, 0x00, 0xA1, 0xA2}, ReadResult::kCutShort},
        {"a count cut in half", {0x02, 0x05}, ReadResult::kCutShort},
        {"notepad 10", Concat({{0x04, 0x0A}, NoteBlock()}), ReadResult::kBadNotepad},
        {"a note block cut", Concat({{0x04, 0x01}, Bytes(269, 0)}), ReadResult::kCutShort},
        {"a keyword without its NUL", keywordNoNul, ReadResult::kBadKeyword},
        {"a keyword cut", {0x03, 1, 0, 0, 0, 'k'}, ReadResult::kCutShort},
        {"an event's data past the data", historyPast, ReadResult::kCutShort},
        {"an event's head cut", {0x05, 0x00, 0x00}, ReadResult::kCutShort},
        {"a kind outside 1-5", {0x06, 0x00}, ReadResult::kEnd},
        {"nothing", {}, ReadResult::kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipReader r;
        ASSERT_TRUE(r.Load(c.stream.data(), c.stream.size()));
        ClipItem item;
        EXPECT_EQ(ClipReadItem(r, &item), c.result);
        // Whatever the result, a count larger than the data must not move the position past the
        // end.
        EXPECT_LE(r.position(), r.size());
    }
}

TEST(ClipFormat, TheBufferGrowsByWhatRunsPastItsEndAndSeeksStayInside) {
    ClipBuffer b;
    EXPECT_EQ(b.Write("x", 1), -1);  // not initialised
    ASSERT_TRUE(b.Init());
    // Both rounds use the same buffer. The second starts with 40010 bytes: its first four chunks
    // overwrite what is there, the fifth runs from 40000 to 50000 and lengthens the buffer by
    // 9990, and the tenth ends at 100000.
    for (uint32_t total : {40000u, 100000u}) {
        SCOPED_TRACE(total);
        // Without going back to the start, the second round would append to 40010 and reach 100010
        // instead of 100000.
        ASSERT_TRUE(b.Seek(0, ClipBuffer::kStart));
        const Bytes chunk(10000, 0x5A);
        while (b.size() < total) ASSERT_EQ(b.Write(chunk.data(), 10000), 10000);
        ASSERT_EQ(b.size(), total);
        ASSERT_TRUE(ClipPutRecordsHead(b, true, 9));
        // The head is written over the first six bytes, so the size stays as it was.
        EXPECT_EQ(b.size(), total);
        // Byte 0 is the low byte of the flag word, 1 for a single record; byte 2 is the low byte
        // of the count.
        EXPECT_EQ(b.Bytes()[0], 1);
        EXPECT_EQ(b.Bytes()[2], 9);
        // The position is set explicitly, so the ten bytes are appended and push the buffer past
        // its end once more.
        ASSERT_TRUE(b.Seek(0, ClipBuffer::kEnd));
        ASSERT_EQ(b.Write(chunk.data(), 10), 10);
        EXPECT_EQ(b.size(), total + 10);
        // The byte just past the content can be read and is 0 after each growth, although size()
        // does not count it.
        EXPECT_EQ(b.data()[b.size()], 0);  // the one spare byte
    }
    struct Seek {
        int32_t offset;
        ClipBuffer::Origin origin;
        bool ok;
        uint32_t at;
    } seeks[] = {
        {5, ClipBuffer::kStart, true, 5},      {3, ClipBuffer::kCurrent, true, 8},
        {-9, ClipBuffer::kCurrent, false, 8},  {-1, ClipBuffer::kStart, false, 8},
        {-99, ClipBuffer::kEnd, true, 100010}, {1, ClipBuffer::kCurrent, false, 100010},
    };
    // The seeks build on one another. 5 and then +3 give 8; -9 from there would be -1 and is
    // refused, leaving 8. From the end the offset is ignored, so -99 lands on 100010, and one step
    // further is refused.
    for (const Seek& s : seeks) {
        EXPECT_EQ(b.Seek(s.offset, s.origin), s.ok) << s.offset;
        EXPECT_EQ(b.position(), s.at) << s.offset;
    }
    EXPECT_EQ(b.PutWord(0xBEEF), 0xBEEF);
    EXPECT_EQ(b.PutText("abc"), 3);
    // The word adds 2 bytes and the text 3 without a NUL: 100010 + 2 + 3 = 100015.
    EXPECT_EQ(b.size(), 100015u);
}

TEST(ClipFormat, TheReaderFoldsLineEndsAndStopsAtTheEnd) {
    // The length is given because the text holds a NUL; without it the string would end before
    // that NUL and the "e" behind it would be missing.
    const std::string text = std::string("a\r\nb\rc\nd\0e", 10);
    ClipReader r;
    ASSERT_TRUE(r.Load(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    std::vector<int> chars;
    // GetChar answers -1 at the NUL just as at the end of the data, so the "e" is not delivered.
    // CR LF comes back as one '\n', while a CR on its own is passed on.
    for (int c = r.GetChar(); c != -1; c = r.GetChar()) chars.push_back(c);
    EXPECT_EQ(chars, (std::vector<int>{'a', '\n', 'b', '\r', 'c', '\n', 'd'}));
    // The text has two CRs and two LFs but a single CR LF pair, and the count is 1.
    EXPECT_EQ(r.CountLines(), 1u);
    ASSERT_TRUE(r.Seek(0, ClipReader::Origin::kStart));
    r.SkipLine();
    EXPECT_EQ(r.GetChar(), 'b');

    const std::string noLines = "one line";
    // Loading again replaces the earlier text, and the same reader goes on from there.
    ASSERT_TRUE(r.Load(reinterpret_cast<const uint8_t*>(noLines.data()), noLines.size()));
    EXPECT_EQ(r.CountLines(), 0u);
    ASSERT_TRUE(r.Seek(7, ClipReader::Origin::kStart));
    // A word needs two bytes. The failed read must not use up the one that is left, since GetByte
    // still finds the 'e' at 7.
    EXPECT_EQ(r.GetWord(), -1);  // one byte left
    EXPECT_EQ(r.GetByte(), 'e');
    EXPECT_EQ(r.GetByte(), -1);
    uint8_t out[4];
    ASSERT_TRUE(r.Seek(5, ClipReader::Origin::kStart));
    // Four bytes are asked for at 5 of 8, so the three that remain are copied and their number is
    // returned.
    EXPECT_EQ(r.Read(out, sizeof out), 3u);
    EXPECT_EQ(r.position(), r.size());
}

// The fields of a text split with the download's settings (comma, quote
// flag, 255), each with the character that ended it.
std::vector<std::pair<std::string, int>> Fields(const std::string& text) {
    ClipReader r;
    r.Load(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<std::pair<std::string, int>> out;
    // An end of -1 belongs to the last field, which is still stored, so even an empty text gives
    // one field. The limit of 20 turns a splitter that never reports the end into a failed
    // comparison instead of an endless loop.
    for (int end = 0; end != -1 && out.size() < 20;) {
        std::string f;
        end = ClipReadCsvField(r, ',', true, &f, 255);
        out.emplace_back(f, end);
    }
    return out;
}

TEST(ClipFormat, CsvFieldsAreSplitByTheQuotingRules) {
    using F = std::vector<std::pair<std::string, int>>;
    // Blanks before a value and after its closing quote are dropped, and text after the closing
    // quote is joined on, so "a,b" followed by word becomes a,bword. A quote inside an unquoted
    // value is an ordinary character, as in x" y.
    struct Case {
        const char* what;
        std::string text;
        F fields;
    } cases[] = {
        {"blanks, a quoted comma, blanks, a word", "  \"a,b\"  word, x\" y", {{"a,bword", ','}, {"x\" y", -1}}},
        {"a doubled quote inside quotes", "\"O\"\"Brien\",\"\"\"hi\"\"\"", {{"O\"Brien", ','}, {"\"hi\"", -1}}},
        {"an empty quoted value", "\"\",b", {{"", ','}, {"b", -1}}},
        {"CR LF and a lone LF end lines", "a\r\nb\nc", {{"a", '\n'}, {"b", '\n'}, {"c", -1}}},
        {"a lone CR is kept", "a\rb", {{"a\rb", -1}}},
        {"a NUL ends the data", std::string("a,b\0,c", 6), {{"a", ','}, {"b", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fields(c.text), c.fields);
    }
    // Of 300 characters 255 are kept and the other 45 are read and dropped; were they left, they
    // would come back as a field of their own before "next".
    const F longField = Fields(std::string(300, 'z') + ",next");
    ASSERT_EQ(longField.size(), 2u);
    EXPECT_EQ(longField[0].first, std::string(255, 'z'));
    EXPECT_EQ(longField[1].first, "next");
}

TEST(ClipFormat, TextLinesQuoteTextsDoubleQuotesAndComeBackWhole) {
    // The flag marks a date. Dates go into the CSV line without quotes, while the other values are
    // quoted even when empty.
    const std::vector<LineValue> values = {{"Acme, Ltd", false}, {"4/6/1997", true}, {"O\"Brien", false}, {"", false}};
    EXPECT_EQ(ClipTextLine(values, Rendering::kText), "Acme, Ltd\t4/6/1997\tO\"Brien\t\r\n");
    const std::string csv = ClipTextLine(values, Rendering::kCsv);
    EXPECT_EQ(csv, "\"Acme, Ltd\",4/6/1997,\"O\"\"Brien\",\"\"\r\n");
    using F = std::vector<std::pair<std::string, int>>;
    // The CR LF at the end of the line leaves one more empty field that ends with -1; it belongs
    // to no line, and whoever collects lines has to leave it out.
    EXPECT_EQ(Fields(csv), (F{{"Acme, Ltd", ','}, {"4/6/1997", ','}, {"O\"Brien", ','}, {"", '\n'}, {"", -1}}));

    // A record's lines: one per contact; without contacts still one.
    const std::vector<LineValue> a = {{"A", false}}, b = {{"B", false}};
    // The second argument is used only when there are no contacts, so "R" does not show up beside
    // A and B.
    EXPECT_EQ(ClipRecordLines({a, b}, {{"R", false}}, Rendering::kText), "A\r\nB\r\n");
    EXPECT_EQ(ClipRecordLines({}, {{"R", false}}, Rendering::kText), "R\r\n");
}

TEST(ClipFormat, ALineHoldsFieldsZeroToSeventyFiveWithoutTheSurnameKey) {
    // The three functions give a field's text, a date field's day number and the short form of a
    // day. Field 54 answers day 0, which stands for an empty date.
    const std::vector<LineValue> v = ClipLineValues([](int f) { return "t" + std::to_string(f); },
                                                    [](int f) { return f == 54 ? 0 : 700000 + f; },
                                                    [](int32_t d) { return "d" + std::to_string(d); });
    // Fields 0 to 75 are 76, less the surname key 75.
    ASSERT_EQ(v.size(), static_cast<size_t>(kLineValues));
    EXPECT_EQ(v[36].text, "t36");
    EXPECT_EQ(v[37].text, "t38");  // field 37 left out
    // Date fields (54-57, 72-75) in their short form, an empty one empty.
    EXPECT_TRUE(v[53].date);
    // Day 0 gives an empty text and not "d0", but the value is still marked as a date.
    EXPECT_EQ(v[53].text, "");
    // From field 38 on, a value's place is its field number less one: field 55 is at 54, field 75
    // at 74.
    EXPECT_EQ(v[54].text, "d700055");
    EXPECT_EQ(v[74].text, "d700075");
    EXPECT_FALSE(v[52].date);
    EXPECT_EQ(v[52].text, "t53");
}


// The values of each line of a CSV block, split back.
std::vector<std::vector<std::string>> CsvLines(const std::vector<uint8_t>& block) {
    ClipReader r;
    r.Load(block.data(), block.size());
    std::vector<std::vector<std::string>> lines(1);
    for (int end = 0; end != -1;) {
        std::string f;
        end = ClipReadCsvField(r, ',', true, &f, 255);
        // After the last line end the splitter gives an empty field with -1. While the current
        // line has no values, that is the end of the block and not a value.
        if (end == -1 && f.empty() && lines.back().empty()) break;
        lines.back().push_back(f);
        if (end == '\n') lines.emplace_back();
    }
    // Each line end opens the next line, so a block ending in CR LF leaves one empty line to take
    // away.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

TEST(ClipFormat, TheTextsHaveALinePerContactAndOneForARecordWithout) {
    cvndb::RecordImage acme{}, solo{};
    cvndb::ContactImage ann{}, obrien{};
    ASSERT_TRUE(FieldStoreValue(&acme, nullptr, 0, "Acme"));
    // Field 72 is a date and is stored as a day number; the function given to ClipTexts renders it
    // as "d729000".
    ASSERT_TRUE(FieldStoreDay(&acme, nullptr, 72, 729000));
    // A contact field goes into the contact image, and the record argument is null; for the
    // record's fields it is the other way round.
    ASSERT_TRUE(FieldStoreValue(nullptr, &ann, kContactNameField, "Ann"));
    ASSERT_TRUE(FieldStoreValue(nullptr, &obrien, kContactNameField, "O\"Brien"));
    ASSERT_TRUE(FieldStoreValue(&solo, nullptr, 0, "Solo"));
    ClipTexts t([](int32_t d) { return "d" + std::to_string(d); });
    t.AddRecord(&acme, {&ann, &obrien});
    t.AddRecord(&solo, {});

    const std::vector<uint8_t> csv = t.CsvBlock(), text = t.TextBlock();
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.back(), 0);
    EXPECT_EQ(text.back(), 0);
    const auto lines = CsvLines(csv);
    // Two lines for the record with two contacts and one for the record without make 3.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) EXPECT_EQ(l.size(), static_cast<size_t>(kLineValues));
    EXPECT_EQ(lines[0][0], "Acme");
    // The field number works as the column here because fields below 37 are not shifted; field 72
    // below is found in column 71.
    EXPECT_EQ(lines[0][kContactNameField], "Ann");
    EXPECT_EQ(lines[0][71], "d729000");  // field 72
    EXPECT_EQ(lines[1][kContactNameField], "O\"Brien");
    EXPECT_EQ(lines[2][0], "Solo");
    // The record without contacts still has its full number of columns, with the contact's left
    // empty.
    EXPECT_EQ(lines[2][kContactNameField], "");
    // CF_TEXT: the same lines, tab-separated, each ended by CR LF.
    const std::string plain(text.begin(), text.end() - 1);
    size_t crlf = 0;
    for (size_t at = plain.find("\r\n"); at != std::string::npos; at = plain.find("\r\n", at + 2)) ++crlf;
    EXPECT_EQ(crlf, 3u);
    EXPECT_EQ(plain.substr(0, plain.find('\t')), "Acme");
    // The text form keeps a quote as it is, where the CSV form doubles it.
    EXPECT_NE(plain.find("\tO\"Brien\t"), std::string::npos);
}

}  // namespace
}  // namespace contact::clip
