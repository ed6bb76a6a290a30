// What a driver pokes to the contact program's IMPORT and EXPORT topics
// and reads back from their "return" item. Window-free; every block from
// the program is read through the size it came with.
//
// Definition (335 + 2n bytes), poked as "create" on either topic:
//   0    9  driver name   9 81 first request text   90 81 second request text
//   171 17  keyword (import; first byte 255: the program asks)
//   188 145 merge/purge definition file (import; first byte 255: ask)
//   333  2  n, the number of field codes   335 2n  the codes, signed 16-bit
// Card request (2 bytes): 0 2 card; poked as "select", "first", "next" and
//   "destroy".
// Create reply (2 bytes): 0 2 the card, 0 when the program refused.
// Import "record" poke: 0 2 card, 2 2 zero, 4 one value per code: a field's
//   text with its NUL or a date field's 4-byte day number; -2 a keyword
//   text; -10-n notepad n's text (no byte 13: it starts a stamp).
// Import reply (6 bytes): 0 2 card, 2 2 1 when the record was not taken,
//   4 2 zero.
// Export reply (18 bytes and values): 0 2 card, 2 2 zero, 4 2 cancelled
//   (select), 6 2 end: no (further) record, 8 2 record changed, 10 2
//   contact changed, 12 2 has a record, 14 2 has a contact, 16 2 zero; with
//   a record, one value per code as in the import poke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/zie/record.h"

namespace zie {

struct DefinitionLayout {
    using Driver = codec::Field<0, 9>;
    using Text1 = codec::Field<9, 81>;
    using Text2 = codec::Field<90, 81>;
    using Keyword = codec::Field<171, 17>;
    using MergePurge = codec::Field<188, 145>;
    using Count = codec::Field<333, 2>;
    static constexpr size_t kSize = codec::end_of<Count>;  // the codes follow
};
static_assert(DefinitionLayout::kSize == 335);

struct ImportReplyLayout {
    using Card = codec::Field<0, 2>;
    using Failure = codec::Field<2, 2>;
    using Zero = codec::Field<4, 2>;
    static constexpr size_t kSize = codec::end_of<Zero>;
};
static_assert(ImportReplyLayout::kSize == 6);

struct ExportReplyLayout {
    using Card = codec::Field<0, 2>;
    using Zero = codec::Field<2, 2>;
    using Cancelled = codec::Field<4, 2>;
    using End = codec::Field<6, 2>;
    using RecordChanged = codec::Field<8, 2>;
    using ContactChanged = codec::Field<10, 2>;
    using HasRecord = codec::Field<12, 2>;
    using HasContact = codec::Field<14, 2>;
    using Zero2 = codec::Field<16, 2>;
    static constexpr size_t kSize = codec::end_of<Zero2>;  // the values follow
};
static_assert(ExportReplyLayout::kSize == 18);

constexpr int16_t kCodeKeyword = -2;         // import: one keyword
constexpr int16_t kCodeKeywordLines = -3;    // export: the record's keywords, each ended by LF
constexpr int16_t kCodeNotepadFirst = -10;  // notepad 0; -19 is notepad 9

// The texts of a definition as the import block gave them (the ask marks
// stay as they are).
struct Definition {
    std::string driver;
    std::string text1;
    std::string text2;
    std::string keyword;
    std::string mergePurge;
    std::vector<int16_t> codes;
};
// The definition's bytes; empty when a text is longer than its field (a
// file name is never cut) or there are more than 32,767 codes.
std::vector<uint8_t> EncodeDefinition(const Definition& d);

// The codes an import sends for these records: every field of the level,
// then one keyword code for each keyword of the record with the most,
// then each notepad some record has text for.
std::vector<int16_t> ImportCodes(const Database& db, const std::vector<Record>& records);
// The codes an export asks for: every field of the level, the keywords
// and the ten notepads' texts.
std::vector<int16_t> ExportCodes(const Database& db);

// A 2-byte card request.
std::vector<uint8_t> CardRequest(uint16_t card);
// The "record" poke of one record by the codes.
std::vector<uint8_t> EncodeImportRecord(uint16_t card, const Database& db, const Record& r,
                                        const std::vector<int16_t>& codes);

// The create reply's card (0 when the reply is short or the program refused).
uint16_t ReadCreateReply(const uint8_t* data, size_t size);
// False when the reply is short; *taken is false when the program refused the record.
bool ReadImportReply(const uint8_t* data, size_t size, bool* taken);

struct ExportStep {
    bool cancelled = false;
    bool end = false;
    bool hasRecord = false;
};
// Reads an export reply; with a record its values by the codes into *out
// (emptied first): fields, keywords (upper case, as stored) and notepads. False when the header is short or a value runs past the
// end (the values are then not to be used).
bool ReadExportReply(const uint8_t* data, size_t size, const Database& db, const std::vector<int16_t>& codes,
                     ExportStep* step, Record* out);

}  // namespace zie
