// Stored layouts of the notepads and the codes inside note text.
//
// NoteBlock, 270 bytes, one block of a notepad's chain in the notes file,
// moved whole with READ_NOTEBLOCK and WRITE_NOTEBLOCK:
//   offset 0    4  owner: address of the record the notepad belongs to
//   offset 4    4  next block of the chain, -1 after the last
//   offset 8    2  text bytes used, 0-256
//   offset 10   4  previous block of the chain, -1 in the first
//   offset 14 256  text; only the used bytes count
// Blocks this module writes hold 256 text bytes each but the last of a
// chain, which holds the rest (1-256). The converter counts a final 0 byte
// in the last block of a chain; it is no text (NoteBlockUsed).
//
// NoteStamp, 40 bytes inside the text, one character to every edit:
//   offset 0    1  12
//   offset 1    4  date, a day number, 0 none
//   offset 5    2  time, minutes after midnight
//   offset 7    8  user name, zero-padded, no terminator when all 8 used
//   offset 15  22  name of the contact or record, zero-padded
//   offset 37   2  zero
//   offset 39   1  13
// A 12 whose byte 39 places on is not 13 is an ordinary character.
//
// NotePageRecord, 262 bytes at any offset of a buffer's page file:
//   offset 0    4  link: next record of the same list, -1 the end
//   offset 4    2  text bytes used, at most 256
//   offset 6  256  text
// A freed record keeps only its link meaningful.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytecodec.h"

namespace notes {

struct NoteBlock {
    using Owner = codec::Field<0, 4>;
    using Next = codec::Field<4, 4>;
    using Used = codec::Field<8, 2>;
    using Prev = codec::Field<10, 4>;
    using Text = codec::Field<14, 256>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(NoteBlock::kSize == 270);

struct NoteStamp {
    using Start = codec::Field<0, 1>;
    using Date = codec::Field<1, 4>;
    using Time = codec::Field<5, 2>;
    using User = codec::Field<7, 8>;
    using Name = codec::Field<15, 22>;
    using Zero = codec::Field<37, 2>;
    using End = codec::Field<39, 1>;
    static constexpr size_t kSize = codec::end_of<End>;
};
static_assert(NoteStamp::kSize == 40);

struct NotePageRecord {
    using Link = codec::Field<0, 4>;
    using Used = codec::Field<4, 2>;
    using Text = codec::Field<6, 256>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(NotePageRecord::kSize == 262);

// Codes of note text.
constexpr uint8_t kHardBreak = 10;
constexpr uint8_t kStampStart = 12;
constexpr uint8_t kStampEnd = 13;
constexpr uint8_t kSoftBlank = 14;  // a soft line break in place of a blank
constexpr uint8_t kSoftSplit = 15;  // a soft line break inside a word

inline bool IsLineEnd(uint8_t c) { return c == kHardBreak || c == kSoftBlank || c == kSoftSplit; }

constexpr size_t kBlockText = 256;   // text bytes of a full block and of a page
constexpr int32_t kNoBlock = -1;     // end of a chain, an empty notepad
constexpr int32_t kNoPage = -1;      // end of a page-file list
constexpr size_t kCapacity = 8192;   // text memory of a buffer
constexpr size_t kPageOutAt = 7936;  // 31 pages: more than this pages out first
constexpr size_t kStampUserMax = 8;
constexpr size_t kStampNameMax = 22;

// The text bytes of a note block that count: its used count (at most 256),
// less a final 0 byte in the last block of a chain (no valid next block).
// A stamp ends with 13, so such a 0 is never part of one.
inline uint32_t NoteBlockUsed(const uint8_t* block) {
    uint32_t n = codec::get<NoteBlock::Used>(block);
    if (n > kBlockText) n = static_cast<uint32_t>(kBlockText);
    const int32_t next = static_cast<int32_t>(codec::get<NoteBlock::Next>(block));
    const bool last = next == kNoBlock || next == 0;
    if (last && n > 0 && block[NoteBlock::Text::offset + n - 1] == 0) --n;
    return n;
}

// Notepad definition flags.
constexpr uint16_t kPadShowDate = 0x01;
constexpr uint16_t kPadShowTime = 0x02;
constexpr uint16_t kPadShowName = 0x04;
constexpr uint16_t kPadShowUser = 0x08;
constexpr uint16_t kPadNoOpeningStamp = 0x10;
constexpr uint16_t kPadOpenAtStart = 0x20;

}  // namespace notes
