// Clip files and the contact program's record clipboard data: the header,
// the item stream, the CVNRECORDS block, the two text renderings, the
// growable write buffer, the read cursor and the CSV field splitter.
// Window-free.
//
// ClipFileHeader, the first 82 bytes of a clip file, little-endian:
//   offset 0  16 bytes  signature: "ZWCLP Vers 1.0" (extended) or
//                       "Z6CLP Vers 1.0" (earlier), then 0x1A and NUL
//   offset 16 19 bytes  reserved, 0
//   offset 35  2 bytes  version: 0x0110 or 0x0100
//   offset 37 41 bytes  description, NUL-terminated, at most 40 characters
//                       (OEM code page)
//   offset 78  4 bytes  number of records
// Valid: Z6CLP with 0x0100, ZWCLP with 0x0100 or 0x0110. Only ZWCLP with
// 0x0110 is written. Extended: the ZWCLP signature; packed-extended:
// extended and a version above 0x0100.
//
// Item stream, each item a kind byte and its body:
//   1 record    u16 n, n bytes: the record packed by the database engine
//   2 contact   u16 n, n bytes: one packed contact
//   3 keyword   u32 address of the record in the source database, the
//               keyword in 17 bytes (NUL-terminated, at most 16)
//   4 note      u8 notepad 0-9, one 270-byte note block as read
//   5 history   the 63-byte event head, then as many data bytes as its
//               u16 at head offset 61 gives
//   255 end     nothing (clipboard only)
// Per record: its record item, its contacts (primary first), keywords,
// note blocks notepad by notepad in chain order, history events. Items up
// to the next record item belong to the record before them. A file holds
// the header and the stream to its end, without an end item.
//
// CVNRECORDS clipboard block: u16 single-record flag (1: the card's
// current record), u32 number of records, the stream, one end byte.
//
// Text renderings: one line per contact written (a record without
// contacts gives one line with empty contact values) of the 75 values of
// fields 0-75 without field 37. CF_TEXT: values separated by tabs, as
// they stand. "CSV": texts in double quotes with a quote inside doubled,
// dates bare, separated by commas. Lines end with CR LF, the text with one
// NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytecodec.h"
#include "common/signature.h"
#include "contact/records/logic/filetypes.h"
#include "platform/cvndb.h"

namespace contact::clip {

struct ClipFileHeader {
    using Signature = codec::Field<0, sig::kSignatureSize>;
    using Reserved = codec::Field<16, 19>;
    using Version = codec::Field<35, 2>;
    using Description = codec::Field<37, 41>;
    using Count = codec::Field<78, 4>;
    static constexpr size_t kSize = codec::end_of<Count>;
};
static_assert(ClipFileHeader::kSize == 82 && ClipFileHeader::kSize == kClipFileHeaderBytes);

inline constexpr char kExtendedSignature[] = "ZWCLP Vers 1.0";
inline constexpr char kEarlierSignature[] = "Z6CLP Vers 1.0";
constexpr uint16_t kVersionExtended = 0x0110;
constexpr uint16_t kVersionEarlier = 0x0100;
constexpr size_t kDescriptionMax = 40;

struct HeaderFlags {
    bool extended = false;
    bool packedExtended = false;
};

// A header is checked by ClipHeaderValid (filetypes.h). The packing flags
// of a valid header:
HeaderFlags ClipHeaderFlagsOf(const uint8_t* h);
// A new header as the program writes it: ZWCLP, 0x0110, the description
// cut at 40 characters, the count.
void ClipHeaderWrite(uint8_t* h, std::string_view description, uint32_t count);

enum ItemKind : uint8_t {
    kItemRecord = 1,
    kItemContact = 2,
    kItemKeyword = 3,
    kItemNoteBlock = 4,
    kItemHistory = 5,
    kItemEnd = 255,
};

struct KeywordItem {
    using Address = codec::Field<0, 4>;
    using Text = codec::Field<4, 17>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(KeywordItem::kSize == 21);
constexpr size_t kNoteBlockSize = cvndb::kNoteBlock;
constexpr uint8_t kNotepads = 10;
constexpr size_t kHistoryHeadSize = cvndb::kHistoryHead;
constexpr size_t kHistoryLengthAt = cvndb::HistoryHead::kLength;
constexpr size_t kKeywordMax = 16;

// CVNRECORDS head.
struct RecordsHead {
    using Single = codec::Field<0, 2>;
    using Count = codec::Field<2, 4>;
    static constexpr size_t kSize = codec::end_of<Count>;
};
static_assert(RecordsHead::kSize == 6);

// A growable write buffer: the bytes, a logical size and a write
// position. Its storage is always one byte longer than the size.
class ClipBuffer {
public:
    enum Origin { kStart = 0, kCurrent = 1, kEnd = 2 };
    bool Init();
    void Free();
    bool inUse() const { return inUse_; }
    uint32_t size() const { return size_; }
    uint32_t position() const { return pos_; }
    const uint8_t* data() const { return bytes_.data(); }
    std::vector<uint8_t> Bytes() const { return {bytes_.begin(), bytes_.begin() + size_}; }
    // Origin kEnd ignores the offset; a position below 0 or past the size
    // is refused and the position stays.
    bool Seek(int32_t offset, Origin origin);
    // The count, or -1 when the buffer is not in use or cannot grow.
    int Write(const void* data, uint16_t count);
    int PutByte(uint8_t v);
    int PutWord(uint16_t v);
    int PutText(std::string_view text);  // without its NUL; the length

private:
    bool inUse_ = false;
    std::vector<uint8_t> bytes_;
    uint32_t size_ = 0, pos_ = 0;
};

// Item writers; false when the buffer refused a byte or the item cannot be
// formed (a body over 65,535 bytes, a notepad above 9, a keyword over 16
// characters, a history event whose data length does not match its bytes).
bool ClipPutRecord(ClipBuffer& b, const std::vector<uint8_t>& packed);
bool ClipPutContact(ClipBuffer& b, const std::vector<uint8_t>& packed);
bool ClipPutKeyword(ClipBuffer& b, uint32_t address, std::string_view keyword);
bool ClipPutNoteBlock(ClipBuffer& b, uint8_t notepad, const uint8_t* block);
bool ClipPutHistory(ClipBuffer& b, const std::vector<uint8_t>& event);
// The CVNRECORDS head at the start (written first, rewritten with the
// count at the end) and the end byte.
bool ClipPutRecordsHead(ClipBuffer& b, bool single, uint32_t count);
bool ClipPutEnd(ClipBuffer& b);

// A read cursor over a private copy of clipboard or file bytes.
class ClipReader {
public:
    using Origin = ClipBuffer::Origin;
    bool Load(const uint8_t* data, size_t size);
    void Free();
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t position() const { return pos_; }
    bool Seek(int32_t offset, Origin origin);
    // Up to count bytes (fewer when fewer remain); the number copied.
    uint32_t Read(void* out, uint32_t count);
    int GetByte();  // -1 when none remains
    int GetWord();  // -1 when fewer than two remain
    // The next character, CR LF folded into one LF; -1 at a NUL or the end.
    int GetChar();
    // CR LF pairs in the copy read as a NUL-terminated text.
    uint32_t CountLines() const;
    void SkipLine();

private:
    std::vector<uint8_t> bytes_;
    uint32_t pos_ = 0;
};

// One item of a stream as read.
struct ClipItem {
    ItemKind kind = kItemEnd;
    std::vector<uint8_t> body;  // record/contact bytes, note block, whole history event
    uint32_t address = 0;       // keyword
    std::string keyword;
    uint8_t notepad = 0;
};
enum class ReadResult {
    kItem,
    kEnd,          // end of the data, the end byte or a kind outside 1-5
    kCutShort,     // a byte count, an item or an event's data past the data
    kBadNotepad,   // a notepad number above 9
    kBadKeyword,   // a keyword without its NUL
};
ReadResult ClipReadItem(ClipReader& r, ClipItem* out);

// Reads one CSV field into *out (at most maxLength characters kept, the
// rest read and dropped); returns the character that ended it: the
// separator, 10 (line end) or -1 (end of data). With quote set: leading
// blanks and control characters are skipped, a double quote opens or
// closes a quoted part and is not kept, and a doubled quote inside
// quotes is one quote; once a character is kept outside quotes the field
// reads on plainly.
int ClipReadCsvField(ClipReader& r, char separator, bool quote, std::string* out, size_t maxLength);

// One value of a text line.
struct LineValue {
    std::string text;
    bool date = false;
};
enum class Rendering { kText, kCsv };
constexpr int kLineValues = 75;
// The line of 75 values with its CR LF.
std::string ClipTextLine(const std::vector<LineValue>& values, Rendering how);
// A record's lines: one per contact's values, or, for a record without
// contacts, the one line of its record values (contact values empty).
std::string ClipRecordLines(const std::vector<std::vector<LineValue>>& contacts,
                            const std::vector<LineValue>& recordOnly, Rendering how);
// The values of a contact's line from fields 0-75 less field 37: text
// gives a field's text, day a date field's day number (0 empty) and
// dateText its short form.
std::vector<LineValue> ClipLineValues(const std::function<std::string(int field)>& text,
                                      const std::function<int32_t(int field)>& day,
                                      const std::function<std::string(int32_t day)>& dateText);

// The CF_TEXT and "CSV" texts published beside a CVNRECORDS block, grown
// record by record from the images; each block is its lines and one NUL.
class ClipTexts {
public:
    // dateText: a day number's short form.
    explicit ClipTexts(std::function<std::string(int32_t day)> dateText) : dateText_(std::move(dateText)) {}
    // One line per contact given; one with empty contact values for none.
    void AddRecord(cvndb::RecordImage* record, const std::vector<cvndb::ContactImage*>& contacts);
    std::vector<uint8_t> TextBlock() const { return Block(text_); }
    std::vector<uint8_t> CsvBlock() const { return Block(csv_); }

private:
    static std::vector<uint8_t> Block(const std::string& lines);
    std::function<std::string(int32_t)> dateText_;
    std::string text_, csv_;
};

}  // namespace contact::clip
