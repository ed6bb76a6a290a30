// The answers of CVNINFO requests as the bytes a request hands out, built
// from what the card gives; the workers that read the card call these.
//
// Text answers carry their NUL; the empty answer (no card, no database, no
// record, a number out of range) is a single NUL. A list of fields or of
// composed-text names is every text with its NUL, then one more NUL.
//
// History entries and note blocks are not texts: a u16 length, then that
// many bytes. A history entry is its 63-byte head and its data; its length
// is 63 and the head's data length (the u16 at byte 61), never more than
// the bytes read. A note block (270 bytes: 0 u32 owner record, 4 u32 next
// block, 8 u16 text length, 10 u32 previous block, 14 the text, 256 bytes)
// gives its text bytes, at most 256. No entry or block: the length 0 alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "contact/automation/logic/infoitems.h"

namespace contact::automation {

using Answer = std::vector<uint8_t>;

// The u16 length in front of the bytes of a history or note answer.
struct LengthAnswerLayout {
    using Length = codec::Field<0, 2>;
    static constexpr size_t kSize = codec::end_of<Length>;
};
static_assert(LengthAnswerLayout::kSize == 2);

struct HistoryHeadLayout {
    using DataLength = codec::Field<61, 2>;
    static constexpr size_t kSize = codec::end_of<DataLength>;
};
static_assert(HistoryHeadLayout::kSize == 63);

struct NoteBlockLayout {
    using Owner = codec::Field<0, 4>;
    using Next = codec::Field<4, 4>;
    using Length = codec::Field<8, 2>;
    using Previous = codec::Field<10, 4>;
    using Text = codec::Field<14, 256>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(NoteBlockLayout::kSize == 270);

// Data bytes "firsthistory" reads of an entry.
constexpr size_t kFirstHistoryData = 1024;
// The area "dialnumbers" is collected in.
constexpr size_t kDialNumbersSize = 127;

Answer TextAnswer(std::string_view text);
inline Answer EmptyAnswer() { return Answer(1, 0); }
// "%ld", "%ld,%ld" and "1"/"0".
Answer NumberAnswer(int32_t value);
Answer CountsAnswer(int32_t records, int32_t contacts);
inline Answer FlagAnswer(bool on) { return TextAnswer(on ? "1" : "0"); }

// One text (index 0 to count - 1), or every text when all is set; an index
// out of range gives the empty answer.
Answer ListAnswer(bool all, int index, int count, const std::function<std::string(int)>& text);

// A date field's value: "%04d%02d%02d"; day 0 reads empty.
std::string DateText(int32_t day, int year, int month, int dayOfMonth);

// The history entry read into `read` (its head and as much data as was
// read), or the length 0 without one.
Answer HistoryAnswer(std::optional<std::span<const uint8_t>> read);

// A note block of the note walk: its answer and the block that follows, -1
// when the chain ends there. A block that belongs to another record ends
// the chain and answers the length 0.
struct NoteStep {
    Answer answer;
    int32_t next = -1;
};
NoteStep NoteBlockStep(std::optional<std::span<const uint8_t, NoteBlockLayout::kSize>> block, int32_t record);

// The field a role names in the database header's special fields, -1 when
// the database assigns none. Field numbers outside 0-75 count as none.
int RoleField(const int16_t* special, FieldRole role);

// The address fields of a record as the header's special fields name them:
// `value(field)` is the text of a field of the current record.
class RecordAddress : public AddressFields {
public:
    RecordAddress(const int16_t* special, std::function<std::string(int)> value)
        : special_(special), value_(std::move(value)) {}
    std::optional<std::string> Text(AddressPart part, bool mail) const override;

private:
    const int16_t* special_;
    std::function<std::string(int)> value_;
};

}  // namespace contact::automation
