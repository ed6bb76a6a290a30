// Note text and note chains of a converted prospect; the rules are in
// dbconvert/notetext.h.
#include "dbconvert/notetext.h"

#include <cassert>
#include <cstring>

#include "dbconvert/conv.h"

namespace conv {

namespace {
using S = NoteStampLayout;
using B = store::NoteBlockLayout;
// Rewrites old note entries as new note text and stores that text as a chain of linked blocks.
// NoteTextConverter carries its column from one entry to the next, so a notepad needs one
// converter and its entries in order. NoteChainWriter is called as begin, put as often as needed,
// then finish; it holds one block in memory and writes it only once the address of its successor
// is known or the chain ends.
constexpr int kDatedStampWidth = 23;
}  // namespace

// A date and a name of 10 characters give 23 + 13 + 1 = 37, the name alone 14, neither 0. The time
// plays no part in the width.
int ConvStampWidth(int32_t date, uint16_t, const std::string& name) {
    int w = date != 0 ? kDatedStampWidth : 0;
    if (!name.empty()) w += static_cast<int>(name.size()) + 3;
    return w != 0 ? w + 1 : 0;
}

NoteTextConverter::NoteTextConverter(const std::string& name) : name_(name.substr(0, S::Name::width)) {}

void NoteTextConverter::entry(const uint8_t* text, size_t length, int32_t date, uint16_t time, std::string& out) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t ch = text[i];
        // Tested on the old byte before any translation, because 14 also stands for a blank break
        // in the new text.
        if (ch == kOldStampMark) {
            uint8_t stamp[S::kSize] = {};
            codec::put<S::Mark>(stamp, S::kMark);
            codec::put<S::Date>(stamp, static_cast<uint32_t>(date));
            codec::put<S::Time>(stamp, time);
            codec::put_text(stamp, S::Name::offset, S::Name::width, name_, false);
            codec::put<S::End>(stamp, S::kEnd);
            out += static_cast<char>(kNoteLineEnd);
            out.append(reinterpret_cast<const char*>(stamp), sizeof stamp);
            column_ = ConvStampWidth(date, time, name_);
            continue;
        }
        if (ch == kOldLineEnd) ch = kNoteLineEnd;
        else if (ch == kOldBlank) ch = ' ';
        // The column equals the characters already on the line. A blank that would be the 69th or
        // later is replaced by the break, while a run without blanks keeps 77 characters and gets
        // a 15 before the 78th.
        if (ch == ' ' && column_ >= kBreakAtBlankColumn) {
            ch = kNoteBlankBreak;
        } else if (ch != ' ' && ch != kNoteLineEnd && column_ > kBreakInWordColumn) {
            out += static_cast<char>(kNoteWordBreak);
            column_ = 0;
        }
        out += static_cast<char>(ch);
        column_ = ch == kNoteLineEnd || ch == kNoteBlankBreak || ch == kNoteWordBreak ? 0 : column_ + 1;
    }
}

bool NoteChainWriter::take(uint32_t& addr) {
    // The caller's address is set only on success, so a failed call leaves it as it was.
    uint32_t a = store::kNoteNone;
    // A block inside the header (address 0 among them) is never written.
    if (store::StoreNoteAllocBlock(notes_, a) || a < store::NoteFileHeader::kSize || a == store::kNoteNone) {
        ConvWriteFailed(c_, "Unable to get a note block in destination file");
        return false;
    }
    addr = a;
    return true;
}

bool NoteChainWriter::begin(uint32_t& first) {
    if (!take(at_)) return false;
    prev_ = store::kNoteNone;
    used_ = 0;
    first = at_;
    return true;
}

void NoteChainWriter::write(uint32_t next) {
    // Starting from zeros keeps the bytes behind the used text zero in a block that is not full.
    uint8_t block[B::kSize] = {};
    codec::put<B::Owner>(block, owner_);
    codec::put<B::Next>(block, next);
    codec::put<B::Count>(block, static_cast<uint32_t>(used_));
    codec::put<B::Prev>(block, prev_);
    std::memcpy(block + B::Text::offset, text_.data(), used_);
    if (store::StoreNoteWriteBlock(notes_, block, at_)) ConvWriteFailed(c_, "Error writing note to destination file");
}

bool NoteChainWriter::put(uint8_t b) {
    // A full block waits until another byte comes, which is why no empty block can end the chain.
    // With blocks of 256 bytes, 255 characters and the final 0 fill one block; 256 characters need
    // a second for the 0.
    if (used_ == text_.size()) {
        uint32_t next = store::kNoteNone;
        // The next block is taken before this one is written, since this one must name it. If none
        // can be had, this one is written as the last.
        if (!take(next)) {
            write(store::kNoteNone);
            return false;
        }
        write(next);
        prev_ = at_;
        at_ = next;
        used_ = 0;
    }
    assert(used_ < text_.size());
    text_[used_++] = b;
    return true;
}

bool NoteChainWriter::put(const std::string& text) {
    for (char ch : text)
        if (!put(static_cast<uint8_t>(ch))) return false;
    return true;
}

bool NoteChainWriter::finish() {
    // The 0 goes the same way as text and may itself take a new block. An empty notepad therefore
    // still gets one block, with a count of 1.
    if (!put(uint8_t{0})) return false;
    write(store::kNoteNone);
    return true;
}

}  // namespace conv
