// The text of a contact attachment, made from the contact program's answers
// for the current card: the list of field names and the list of field
// values (each text with its NUL, the list ended by one more NUL). Every
// field with a value gives a line "name: value" ended by CR LF ("value"
// alone when the field has no name); lines are kept in field order while
// the text stays within `room` - 1 characters, and a line that does not fit
// ends the text. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytecodec.h"

namespace mail {

// The texts of a list answer, read only inside `bytes`; a last text without
// its NUL ends at the end of the bytes. Empty texts are texts of the list
// (an empty field), so the closing NUL reads as one more empty text.
std::vector<std::string> ContactListTexts(std::string_view bytes);

// The attachment's text; empty when no field has a value.
std::string ContactText(std::string_view names, std::string_view values, size_t room);

// The fields of a contact attachment's text for a database whose field
// names are `names`: each line "name: value" whose name is one of them
// (compared without regard to case; the first of equal names) gives that
// field number and value; other lines and empty values are left out.
std::vector<std::pair<int16_t, std::string>> ContactFields(std::string_view text,
                                                           const std::vector<std::string>& names);

// The blocks of the contact program's IMPORT topic that hand it one record:
//   "create": the definition, 335 + 2n bytes: 0 9 driver name, 9 81 and
//     90 81 driver texts, 171 17 keyword (first byte 255: the user picks
//     one), 188 145 merge/purge definition file (first byte 255: ask),
//     333 2 n, 335 the n field numbers (i16). Its reply on "return" is
//     the import card's u16 (0: refused).
//   "record": 0 2 card, 2 2 zero, 4 one text with its NUL per field number.
//     Its reply: 0 2 card, 2 2 failure (1: not taken), 4 2 zero.
//   "destroy": 0 2 card.
struct ImportDefinitionLayout {
    using Driver = codec::Field<0, 9>;
    using Text1 = codec::Field<9, 81>;
    using Text2 = codec::Field<90, 81>;
    using Keyword = codec::Field<171, 17>;
    using MergePurge = codec::Field<188, 145>;
    using Count = codec::Field<333, 2>;
    static constexpr size_t kSize = codec::end_of<Count>;
};
static_assert(ImportDefinitionLayout::kSize == 335);
struct ImportRecordReplyLayout {
    using Card = codec::Field<0, 2>;
    using Failure = codec::Field<2, 2>;
    using Zero = codec::Field<4, 2>;
    static constexpr size_t kSize = codec::end_of<Zero>;
};
static_assert(ImportRecordReplyLayout::kSize == 6);
constexpr uint8_t kImportAskUser = 255;

// A keyword or merge/purge file name longer than its field gives no block.
std::vector<uint8_t> ImportDefinitionBlock(const std::vector<int16_t>& fields, std::string_view keyword,
                                           std::string_view mergePurge);
std::vector<uint8_t> ImportRecordBlock(uint16_t card, const std::vector<std::string>& values);

}  // namespace mail
