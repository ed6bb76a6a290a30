// The notepads of a converted prospect: the old entries' text turned into
// version-6 note text, and the chain of note blocks it is written into.
//
// NoteStamp, the 40 bytes that stand inside note text for a stamp:
//   0 1 byte 12;  1 4 date (day number, 0 none);  5 2 time (minutes);
//   7 8 user name (zero here);  15 24 name, zero-padded;  39 1 byte 13
// Converted text: an old 14 becomes 10 and a stamp of the entry's date,
// time and the contact's name (cut to 24 characters); an old 13 becomes
// 10; an old 15 a blank; a blank at a column of 68 or more becomes 14;
// before any other character at a column above 76 a 15 is put. The column
// counts characters since the last 10, 14 or 15 (from 0 at the notepad's
// start) and after a stamp starts at its display width.
//
// Chain: the text and a final 0, 256 bytes a block; each block holds its
// owner, the next block (-1 in the last), its count and the previous block
// (-1 in the first). No block is empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytecodec.h"
#include "store/notes.h"

namespace conv {

struct Conv;

struct NoteStampLayout {
    using Mark = codec::Field<0, 1>;
    using Date = codec::Field<1, 4>;
    using Time = codec::Field<5, 2>;
    using User = codec::Field<7, 8>;
    using Name = codec::Field<15, 24>;
    using End = codec::Field<39, 1>;
    static constexpr size_t kSize = codec::end_of<End>;
    static constexpr uint8_t kMark = 12;
    static constexpr uint8_t kEnd = 13;
};
static_assert(NoteStampLayout::kSize == 40);

// Characters of the old and new note text.
enum : uint8_t {
    kNoteLineEnd = 10,
    kOldLineEnd = 13,
    kOldStampMark = 14,
    kNoteBlankBreak = 14,
    kNoteWordBreak = 15,
    kOldBlank = 15,
};
constexpr int kBreakAtBlankColumn = 68;
constexpr int kBreakInWordColumn = 76;

// The display width a stamp starts its line with: 23 with a date, plus
// the name's length and 3 with a name, plus 1 when not 0.
int ConvStampWidth(int32_t date, uint16_t time, const std::string& name);

// Converts the entries of one notepad in key order.
class NoteTextConverter {
public:
    // name: the contact's name; stamps hold its first 24 characters.
    explicit NoteTextConverter(const std::string& name);
    // Appends the converted text of one entry to out.
    void entry(const uint8_t* text, size_t length, int32_t date, uint16_t time, std::string& out);

private:
    std::string name_;
    int column_ = 0;
};

// Writes one notepad's chain into the notes store, block by block.
class NoteChainWriter {
public:
    NoteChainWriter(Conv& c, store::NoteStore& notes, uint32_t owner) : c_(c), notes_(notes), owner_(owner) {}
    // Takes the first block; false when no block can be had.
    bool begin(uint32_t& first);
    // Adds text; false when a further block cannot be had (the chain then
    // ends with the blocks written).
    bool put(const std::string& text);
    // Adds the final 0 and writes the last block.
    bool finish();

private:
    bool put(uint8_t b);
    bool take(uint32_t& addr);
    void write(uint32_t next);

    Conv& c_;
    store::NoteStore& notes_;
    uint32_t owner_;
    uint32_t at_ = store::kNoteNone;
    uint32_t prev_ = store::kNoteNone;
    std::array<uint8_t, store::NoteBlockLayout::Text::width> text_{};
    size_t used_ = 0;
};

}  // namespace conv
