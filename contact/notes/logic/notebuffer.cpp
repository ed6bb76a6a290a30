// The note text buffer: paging, editing, caret movement and wrapping. The
// layout of the page file and the stored blocks is in notelayout.h; the
// buffer's invariants are in notebuffer.h.
#include "contact/notes/logic/notebuffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/cvntools.h"

namespace notes {

namespace {

// Every walk over the text is bounded: a step moves at least one position
// and no text is longer than this.
constexpr int64_t kMaxSteps = int64_t{1} << 28;

// Both kNoBlock and 0 end a chain, so a link that was never filled in reads as no block.
bool ValidBlock(int32_t block) { return block != kNoBlock && block != 0; }

// Ties the two caret positions together: caret counts from the start of memory, caret_offset from
// the start of the whole text. With window_start 300 and caret 10 the offset is 310. Code that
// moves one of them must move the other before the next paging or editing call ends.
void CheckInvariants(const NoteBuffer& b) {
    assert(b.length <= kCapacity);
    assert(b.caret <= b.length);
    assert(b.top <= b.length);
    assert(b.caret_offset == b.window_start + static_cast<int32_t>(b.caret));
    (void)b;
}

// Reads one block of the chain; false when it cannot be read.
bool ReadBlock(NoteBuffer& b, int32_t block, uint8_t* out) {
    if (!ValidBlock(block)) return false;
    // io_failed records a failed read only; an absent block above returns false without setting
    // it.
    if (READ_NOTEBLOCK(b.db, out, static_cast<uint32_t>(block)) != cvndb::kDbOk) {
        b.io_failed = true;
        return false;
    }
    return true;
}

// Puts n bytes in front of memory.
void PutInFront(NoteBuffer& b, const uint8_t* src, uint32_t n) {
    // The callers have already checked that a full block fits into kCapacity. caret grows by n
    // while window_start shrinks by n, so caret_offset needs no change: window_start 300 and caret
    // 10 become 200 and 110 for n = 100, both giving 310.
    std::memmove(b.text.data() + n, b.text.data(), b.length);
    std::memcpy(b.text.data(), src, n);
    b.length += n;
    b.caret += n;
    b.top += n;
    b.window_start -= static_cast<int32_t>(n);
}

// Text added at the end moves no existing position, so only the length changes. The caller
// guarantees the room.
void Append(NoteBuffer& b, const uint8_t* src, uint32_t n) {
    std::memcpy(b.text.data() + b.length, src, n);
    b.length += n;
}

// Wrap mode 2 counts every character as one column, control codes too. Otherwise the width table
// is indexed by ANSI code, so a stored OEM byte is converted first, and codes below 32 take no
// width.
int CharWidth(const NoteBuffer& b, uint8_t c) {
    if (b.wrap_mode == 2) return 1;
    if (c < 32) return 0;
    return b.widths[NoteBufferToAnsi(b, c)];
}

// Never less than 1, because NoteBufferTab divides by it.
int BlankWidth(const NoteBuffer& b) {
    int w = b.wrap_mode == 2 ? 1 : b.widths[' '];
    return w > 0 ? w : 1;
}

// The width of the character (or stamp) at a memory offset.
int WidthAt(const NoteBuffer& b, uint32_t at) {
    if (NoteBufferIsStampAt(b, at)) return NoteStampWidth(b, at);
    uint8_t c = b.text[at];
    // A start mark without its end mark in place is no stamp; it is stepped over as one byte and
    // takes the width of a blank.
    if (c == kStampStart) return BlankWidth(b);
    return CharWidth(b, c);
}

// Walks must advance by this and not by 1, or they would land inside a stamp and take its data
// bytes for text.
uint32_t StepSize(const NoteBuffer& b, uint32_t at) { return NoteBufferIsStampAt(b, at) ? NoteStamp::kSize : 1; }

// Lowers the unchanged length to an offset that changed.
void Touch(NoteBuffer& b, int32_t offset) {
    // The value only goes down here. NoteBufferPageOutTop relies on it to tell which blocks still
    // match the stored chain.
    if (b.unchanged > offset) b.unchanged = offset;
}

// Makes room for an insertion: 256 bytes go out when memory is full.
void RoomForInsert(NoteBuffer& b) {
    if (b.length <= kPageOutAt) return;
    // Paging out the top needs a whole block in front of the caret, so a caret nearer to the start
    // sends text out at the bottom instead. Paging may fail, which is why callers test the
    // capacity again afterwards.
    if (b.caret < kBlockText) NoteBufferPageOutBottom(b);
    else NoteBufferPageOutTop(b);
}

// Moves the end limit, anchor and unchanged length for n bytes inserted
// at the caret.
void Inserted(NoteBuffer& b, int32_t n) {
    // Runs while the caret still stands in front of the new bytes. A top equal to the caret stays
    // where it is, so that the inserted text is in view.
    if (b.top > b.caret) b.top += static_cast<uint32_t>(n);
    if (b.anchor < b.caret_offset) b.anchor += n;
    // A limit at or behind the caret moves along, one before it is given up: at caret offset 10
    // and n = 1, a limit of 20 becomes 21 and a limit of 5 becomes -1.
    if (b.end_limit != -1 && b.end_limit >= b.caret_offset) b.end_limit += n;
    else b.end_limit = -1;
    Touch(b, b.caret_offset);
}

// Removes the character or stamp at the caret, whatever the rights; the
// count removed.
uint32_t RemoveAtCaret(NoteBuffer& b) {
    // Looks at memory only. Callers that want text from below must page it in first, as AtTextEnd
    // does.
    if (b.caret >= b.length) return 0;
    uint32_t n = StepSize(b, b.caret);
    // Kept before the move below overwrites it; the line count depends on what was removed.
    uint8_t c = b.text[b.caret];
    std::memmove(b.text.data() + b.caret, b.text.data() + b.caret + n, b.length - b.caret - n);
    b.length -= n;
    if (b.top > b.caret) b.top = std::max(b.caret, b.top - n);
    if (IsLineEnd(c)) {
        if (b.line_count > 0) --b.line_count;
        b.repaint_all = true;
    }
    // An anchor inside the removed bytes falls back to the caret: with the caret at 100, the
    // anchor at 102 and n = 5, the result is 100 and not 97.
    if (b.anchor > b.caret_offset) b.anchor = std::max(b.caret_offset, b.anchor - static_cast<int32_t>(n));
    if (b.end_limit != -1 && b.end_limit > b.caret_offset)
        b.end_limit = std::max(b.caret_offset, b.end_limit - static_cast<int32_t>(n));
    else b.end_limit = -1;
    // The flag only asks for a rewrap; a later step or line movement carries it out. The changed
    // flag is left to the callers, since the wrap loop also comes through here.
    b.rewrap_pending = true;
    b.repaint_line = true;
    Touch(b, b.caret_offset);
    return n;
}

// Turns a byte of the text into another while wrapping.
void Replace(NoteBuffer& b, uint8_t c) {
    // An equal byte must not lower the unchanged length, or a wrap that alters nothing would force
    // blocks into the page file.
    if (b.text[b.caret] == c) return;
    bool was_end = IsLineEnd(b.text[b.caret]);
    b.text[b.caret] = c;
    // The length stays the same, so no position moves; only the line count follows when a byte
    // starts or stops being a line end.
    if (was_end && !IsLineEnd(c) && b.line_count > 0) --b.line_count;
    if (!was_end && IsLineEnd(c)) ++b.line_count;
    Touch(b, b.caret_offset);
}

// Caret at the end of the text held in memory, bringing text in from below
// first; true when no text follows the caret.
int InsertStamp(NoteBuffer& b, const NoteStampValues& v, const uint8_t* raw, bool convert);

// Pages in as soon as less than a block follows the caret, so callers can look ahead, for instance
// for a whole stamp. Paging out the top shifts memory: an index or pointer into the text taken
// before this call is stale afterwards, while caret_offset still holds.
bool AtTextEnd(NoteBuffer& b) {
    if (b.caret + kBlockText > b.length && NoteBufferMoreBelow(b)) {
        // Room has to be made first, because paging in refuses when a full block would not fit.
        if (b.length > kPageOutAt) NoteBufferPageOutTop(b);
        NoteBufferPageInBottom(b);
    }
    return b.caret >= b.length;
}

// Lines of text in memory from the top line on, up to limit.
int LinesFromTop(const NoteBuffer& b, int limit) {
    // Even empty text has one line. A line end that is the last byte in memory opens no further
    // line, so two lines with a break between them count 2, and one line with a trailing break
    // counts 1. Counting stops at limit + 1.
    int lines = 1;
    for (uint32_t i = b.top; i < b.length && lines <= limit; i += StepSize(b, i))
        if (IsLineEnd(b.text[i]) && i + 1 < b.length) ++lines;
    return lines;
}

// The wrap loop shared by a paragraph rewrap and a whole reformat: each
// position from the caret on is wrapped, the end of memory included.
void WrapFromCaret(NoteBuffer& b, int limit, bool whole, int32_t& remembered) {
    // Holds the offset just behind such a character. Without it the overflow test would fire there
    // again, go back to the same character and never get on.
    int32_t unbreakable = -1;  // after a character wider than the line
    for (int64_t guard = 0; guard < kMaxSteps; ++guard) {
        bool at_end = AtTextEnd(b);
        if (!at_end) {
            uint8_t c = b.text[b.caret];
            // A paragraph rewrap ends at the hard break. A whole reformat steps over it, which
            // sets caret_x back to 0 for the next paragraph.
            if (c == kHardBreak && !whole) break;
            if (c == kSoftBlank) {
                // Breaks from an earlier wrap are undone as the walk reaches them, so each line is
                // laid out afresh: a soft blank becomes a plain one, a split is taken out.
                Replace(b, ' ');
            } else if (c == kSoftSplit) {
                // The remembered offset moves with the text, so that the caller's caret returns to
                // the same character. The loop then looks at the byte that closed up into this
                // position.
                if (b.caret_offset < remembered) --remembered;
                RemoveAtCaret(b);
                continue;
            }
        }
        // Example with limit 4 and widths of 1 for "ab cdef": the walk reaches e at x 5, goes back
        // to d at x 4, then on to the blank at x 2. That blank becomes the break and "cdef" starts
        // the next line.
        if (b.caret_x > limit && b.caret_offset != unbreakable) {
            // An offset rather than an index, because stepping back may page and shift memory.
            int32_t mark = b.caret_offset;
            while (b.caret_x > limit && b.caret > 0)
                if (NoteBufferStepBack(b) == 0) break;
            bool found = false;
            while (b.caret_x > 0) {
                // Only the last blank of a run qualifies, so the next line never starts with a
                // blank from that run.
                if (b.text[b.caret] == ' ' && b.caret + 1 < b.length && b.text[b.caret + 1] != ' ') {
                    found = true;
                    break;
                }
                if (NoteBufferStepBack(b) == 0) break;
            }
            if (found) {
                Replace(b, kSoftBlank);
            } else {
                // No blank on this line: the break goes in front of the character that crossed the
                // limit. With limit 4, "abcdefg" overflows at f, the step back reaches e, and the
                // line becomes "abcd".
                NoteBufferSeek(b, mark);
                NoteBufferStepBack(b);
                if (b.caret_x > 0) {
                    // A stamp gets a hard break in front of it, which later wraps do not take out
                    // again; other text gets a split that they do.
                    uint8_t brk = NoteBufferIsStampAt(b, b.caret) ? kHardBreak : kSoftSplit;
                    if (b.caret_offset <= remembered) ++remembered;
                    NoteBufferPutChar(b, brk);
                    // NoteBufferPutChar does not count lines, so the new break is counted here.
                    ++b.line_count;
                } else {
                    // The character stands at the line start and is too wide by itself. It stays
                    // alone on its line, and the break follows with the next character.
                    NoteBufferStepForward(b);
                    unbreakable = b.caret_offset;
                    continue;
                }
            }
            // Over the break: the next line starts behind it.
            if (NoteBufferStepForward(b) == 0) break;
            continue;
        }
        if (at_end || NoteBufferStepForward(b) == 0) break;
    }
}

}  // namespace

bool NoteBufferAtTextEnd(NoteBuffer& b) { return AtTextEnd(b); }

void NoteBufferPlainWidths(NoteBuffer& b) {
    // Makes one width unit equal one character cell, for layouts that do not use font widths.
    for (auto& w : b.widths) w = 1;
    b.line_height = 1;
    b.max_width = 1;
}

uint8_t NoteBufferToAnsi(const NoteBuffer& b, uint8_t c) {
    // Without a table, or when the text is already stored as ANSI, the byte passes unchanged.
    return (b.ansi || !b.oem_to_ansi) ? c : b.oem_to_ansi[c];
}
uint8_t NoteBufferToOem(const NoteBuffer& b, uint8_t c) {
    return (b.ansi || !b.ansi_to_oem) ? c : b.ansi_to_oem[c];
}

// ------------------------------------------------------------ page file

bool NotePageFileCreate(NoteBuffer& b) {
    // Empties a file left under this name. It must run before the first page access, since
    // NotePageFileOpen uses a mode that does not create the file.
    std::FILE* f = std::fopen(b.page_name.c_str(), "wb");
    if (!f) return false;
    std::fclose(f);
    b.page_end = 0;
    return true;
}

bool NotePageFileOpen(NoteBuffer& b) {
    // Opens are counted, and a failed open counts as well, so each call needs its
    // NotePageFileClose whatever it returned. An outer open keeps the file open across many reads
    // and writes.
    if (b.page_uses++ > 0) return b.page != nullptr;
    b.page = std::fopen(b.page_name.c_str(), "r+b");
    if (!b.page) b.io_failed = true;
    return b.page != nullptr;
}

void NotePageFileClose(NoteBuffer& b) {
    if (b.page_uses == 0) return;
    if (--b.page_uses > 0) return;
    if (b.page) std::fclose(b.page);
    b.page = nullptr;
}

void NotePageFileDelete(NoteBuffer& b) {
    // Closes without regard to the use count, because some systems refuse to remove an open file.
    if (b.page) std::fclose(b.page);
    b.page = nullptr;
    b.page_uses = 0;
    if (!b.page_name.empty()) std::remove(b.page_name.c_str());
}

bool NotePageRead(NoteBuffer& b, uint8_t* record, int32_t offset) {
    bool ok = false;
    if (NotePageFileOpen(b)) {
        // A negative offset fails here, and so does a record that is cut short.
        ok = offset >= 0 && std::fseek(b.page, offset, SEEK_SET) == 0 &&
             std::fread(record, 1, NotePageRecord::kSize, b.page) == NotePageRecord::kSize;
    }
    // Called after a failed open too, to bring the use count back.
    NotePageFileClose(b);
    if (!ok) b.io_failed = true;
    return ok;
}

bool NotePageWrite(NoteBuffer& b, const uint8_t* record, int32_t offset) {
    bool ok = false;
    if (NotePageFileOpen(b)) {
        // The flush makes a write error show up now, while the caller still has the text in
        // memory.
        ok = offset >= 0 && std::fseek(b.page, offset, SEEK_SET) == 0 &&
             std::fwrite(record, 1, NotePageRecord::kSize, b.page) == NotePageRecord::kSize &&
             std::fflush(b.page) == 0;
    }
    NotePageFileClose(b);
    if (!ok) b.io_failed = true;
    else b.page_end = std::max<int32_t>(b.page_end, offset + static_cast<int32_t>(NotePageRecord::kSize));
    return ok;
}

int32_t NotePageAlloc(NoteBuffer& b) {
    // The end of the file is handed out without being reserved; only NotePageWrite moves it. Write
    // the record before allocating another, or both get the same offset.
    if (b.free_list == kNoPage) return b.page_end;
    int32_t at = b.free_list;
    uint8_t rec[NotePageRecord::kSize];
    if (!NotePageRead(b, rec, at)) {
        b.free_list = kNoPage;  // a lost free list costs only space
        return b.page_end;
    }
    // A free record's link names the next free one, so taking the first record moves the list on.
    b.free_list = codec::get_i32(rec, NotePageRecord::Link::offset);
    return at;
}

void NotePageFree(NoteBuffer& b, int32_t offset) {
    uint8_t rec[NotePageRecord::kSize] = {};
    // Records are reused last in, first out: after freeing A and then B, the next allocation
    // returns B. If the write fails, the record just stays unused.
    codec::put_i32(rec, NotePageRecord::Link::offset, b.free_list);
    if (NotePageWrite(b, rec, offset)) b.free_list = offset;
}

// --------------------------------------------------------------- paging

bool NoteBufferMoreAbove(const NoteBuffer& b) { return b.above != kNoPage || ValidBlock(b.backward); }
bool NoteBufferMoreBelow(const NoteBuffer& b) { return b.below != kNoPage || ValidBlock(b.forward); }

bool NoteBufferPageOutTop(NoteBuffer& b) {
    // The caret must stay in memory, so a whole block has to lie in front of it.
    if (b.length < kBlockText || b.caret < kBlockText) return false;
    uint8_t rec[NotePageRecord::kSize] = {};
    std::memcpy(rec + NotePageRecord::Text::offset, b.text.data(), kBlockText);
    // Text wholly before the first edit is still in the stored chain and need not be written. An
    // edit at offset 10 lowers the unchanged length to 10, so from then on the block at window
    // start 0 goes to the page file.
    bool in_chain = !b.chain_broken && b.window_start + static_cast<int32_t>(kBlockText) < b.unchanged;
    if (in_chain) {
        // backward names the block to read next when going up. After a block is dropped, that is
        // the successor of the old backward, or the first block of the chain if there was none.
        if (ValidBlock(b.backward)) {
            uint8_t block[NoteBlock::kSize];
            b.backward = ReadBlock(b, b.backward, block) ? codec::get_i32(block, NoteBlock::Next::offset) : kNoBlock;
        } else {
            b.backward = b.head_at_load;
        }
    } else {
        int32_t at = NotePageAlloc(b);
        codec::put_i32(rec, NotePageRecord::Link::offset, b.above);
        codec::put_u16(rec, NotePageRecord::Used::offset, static_cast<uint16_t>(kBlockText));
        // Returns before any position has changed.
        if (!NotePageWrite(b, rec, at)) return false;  // memory keeps the text
        b.above = at;
    }
    std::memmove(b.text.data(), b.text.data() + kBlockText, b.length - kBlockText);
    b.length -= kBlockText;
    b.caret -= kBlockText;
    if (b.top >= kBlockText) b.top -= kBlockText;
    else {
        // The top line was in the part that left, so the view now starts at the beginning of
        // memory.
        b.top = 0;
        b.repaint_all = true;
    }
    b.window_start += static_cast<int32_t>(kBlockText);
    CheckInvariants(b);
    return true;
}

bool NoteBufferPageOutBottom(NoteBuffer& b) {
    // The length is tested first, since the unsigned subtraction would wrap around for a short
    // text. The caret may end up exactly at the new end.
    if (b.length < kBlockText || b.length - kBlockText < b.caret) return false;
    uint8_t rec[NotePageRecord::kSize] = {};
    // Bottom text goes to the page file even when unedited, because the forward link already
    // points behind it and is not moved back. Records form a stack: with A before B in the text, B
    // goes out first and A comes back first.
    codec::put_i32(rec, NotePageRecord::Link::offset, b.below);
    codec::put_u16(rec, NotePageRecord::Used::offset, static_cast<uint16_t>(kBlockText));
    std::memcpy(rec + NotePageRecord::Text::offset, b.text.data() + b.length - kBlockText, kBlockText);
    int32_t at = NotePageAlloc(b);
    if (!NotePageWrite(b, rec, at)) return false;
    b.below = at;
    b.length -= kBlockText;
    if (b.top > b.length) b.top = b.length;
    CheckInvariants(b);
    return true;
}

bool NoteBufferPageInTop(NoteBuffer& b) {
    // Tests for a full block whatever the real size turns out to be. Callers page out at the other
    // end beforehand.
    if (b.length + kBlockText > kCapacity) return false;
    if (b.above == kNoPage) {
        uint8_t block[NoteBlock::kSize];
        if (!ValidBlock(b.backward)) return false;
        // A block that belongs to another record ends the chain upwards, just as one that cannot
        // be read does.
        if (!ReadBlock(b, b.backward, block) || codec::get_u32(block, NoteBlock::Owner::offset) != b.record) {
            b.backward = kNoBlock;
            return false;
        }
        uint32_t n = NoteBlockUsed(block);
        b.backward = codec::get_i32(block, NoteBlock::Prev::offset);
        PutInFront(b, block + NoteBlock::Text::offset, n);
    } else {
        uint8_t rec[NotePageRecord::kSize];
        int32_t at = b.above;
        if (!NotePageRead(b, rec, at)) {
            // The link to the records further up was in the one that failed, so the whole list is
            // given up.
            b.above = kNoPage;
            return false;
        }
        // Limits the count to the text field, so the copy stays inside the record.
        uint32_t n = std::min<uint32_t>(codec::get_u16(rec, NotePageRecord::Used::offset), kBlockText);
        b.above = codec::get_i32(rec, NotePageRecord::Link::offset);
        PutInFront(b, rec + NotePageRecord::Text::offset, n);
        // Freeing overwrites the record in the file; text and link must have been taken from it by
        // now.
        NotePageFree(b, at);
    }
    CheckInvariants(b);
    return true;
}

bool NoteBufferPageInBottom(NoteBuffer& b) {
    if (b.length + kBlockText > kCapacity) return false;
    if (b.below == kNoPage) {
        uint8_t block[NoteBlock::kSize];
        if (!ValidBlock(b.forward)) return false;
        // A block of another record, or one that does not name the block
        // read before it, ends the chain here.
        if (!ReadBlock(b, b.forward, block) || codec::get_u32(block, NoteBlock::Owner::offset) != b.record ||
            codec::get_i32(block, NoteBlock::Prev::offset) != b.forward_prev) {
            b.forward = kNoBlock;
            return false;
        }
        uint32_t n = NoteBlockUsed(block);
        // Saved before forward is replaced, because the next block must name this one as its
        // predecessor.
        b.forward_prev = b.forward;
        b.forward = codec::get_i32(block, NoteBlock::Next::offset);
        // A block that names itself as its successor ends the chain instead of being read again.
        if (b.forward == b.forward_prev) b.forward = kNoBlock;
        Append(b, block + NoteBlock::Text::offset, n);
    } else {
        uint8_t rec[NotePageRecord::kSize];
        int32_t at = b.below;
        if (!NotePageRead(b, rec, at)) {
            b.below = kNoPage;
            return false;
        }
        uint32_t n = std::min<uint32_t>(codec::get_u16(rec, NotePageRecord::Used::offset), kBlockText);
        b.below = codec::get_i32(rec, NotePageRecord::Link::offset);
        Append(b, rec + NotePageRecord::Text::offset, n);
        NotePageFree(b, at);
    }
    CheckInvariants(b);
    return true;
}

// -------------------------------------------------------------- editing

int NoteBufferPutChar(NoteBuffer& b, uint8_t c) {
    // Even in overwrite mode the byte is inserted at the end of memory, during a wrap, on a stamp
    // and on a line end. Overwriting there would damage the stamp or join two lines. The caret
    // does not move; callers step over the new byte themselves.
    bool insert = b.insert_mode || b.caret >= b.length || b.wrap_mode != 0 || b.text[b.caret] == kStampStart ||
                  IsLineEnd(b.text[b.caret]);
    if (insert) {
        RoomForInsert(b);
        // Tested after making room, since paging may have failed.
        if (b.length >= kCapacity) return 0;
        std::memmove(b.text.data() + b.caret + 1, b.text.data() + b.caret, b.length - b.caret);
        b.text[b.caret] = c;
        ++b.length;
        Inserted(b, 1);
        b.rewrap_pending = true;
    } else {
        b.text[b.caret] = c;
        if (b.end_limit != -1 && b.end_limit <= b.caret_offset) b.end_limit = -1;
        Touch(b, b.caret_offset);
    }
    b.repaint_line = true;
    b.changed = true;
    CheckInvariants(b);
    return 1;
}

int NoteBufferInsertChar(NoteBuffer& b, uint8_t c) {
    if (NoteBufferCaretProtected(b)) return 0;
    // Tabs are never stored by this route; they turn into blanks up to the next stop.
    if (c == '\t') return NoteBufferTab(b);
    uint8_t s = NoteBufferToOem(b, c);
    if (!NoteBufferPutChar(b, s)) return 0;
    if (IsLineEnd(s)) {
        ++b.line_count;
        b.repaint_all = true;
    }
    NoteBufferStepForward(b);
    return 1;
}

int NoteBufferInsertText(NoteBuffer& b, const char* text) {
    bool keep = b.insert_mode;
    // Forced on so the text does not overwrite what follows the caret; the user's mode comes back
    // at the end.
    b.insert_mode = true;
    int done = 1;
    for (const char* p = text; *p; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        // Control codes other than the hard break are skipped, tabs included. A rejected character
        // turns the result to 0, but the rest is still tried.
        if (c == kHardBreak || c >= 32) done &= NoteBufferInsertChar(b, c);
    }
    b.insert_mode = keep;
    return done;
}

int NoteBufferInsertStamp(NoteBuffer& b, const NoteStampValues& v, const uint8_t* raw) {
    return InsertStamp(b, v, raw, true);
}

// For stamp bytes already in the buffer's own character set, which are taken over unconverted.
int NoteBufferInsertStampBytes(NoteBuffer& b, const uint8_t* raw) { return InsertStamp(b, {}, raw, false); }

namespace {

int InsertStamp(NoteBuffer& b, const NoteStampValues& v, const uint8_t* raw, bool convert) {
    RoomForInsert(b);
    if (b.length + NoteStamp::kSize > kCapacity) return 0;
    // Taken only after room was made, because paging out the top moves both the text and the
    // caret.
    uint8_t* p = b.text.data() + b.caret;
    std::memmove(p + NoteStamp::kSize, p, b.length - b.caret);
    b.length += NoteStamp::kSize;
    std::memset(p, 0, NoteStamp::kSize);
    p[NoteStamp::Start::offset] = kStampStart;
    p[NoteStamp::End::offset] = kStampEnd;
    if (raw) {
        // The raw bytes come without the two marks. Conversion covers only the text fields from
        // User up to Zero; date and time are binary and would be spoiled by it.
        std::memcpy(p + 1, raw, NoteStamp::kSize - 2);
        if (convert)
            for (size_t i = NoteStamp::User::offset; i < NoteStamp::Zero::offset; ++i) p[i] = NoteBufferToOem(b, p[i]);
        p[NoteStamp::Zero::offset] = p[NoteStamp::Zero::offset + 1] = 0;
    } else {
        NoteStampWrite(b, b.caret, v);
    }
    // Must come before the step, as it compares positions with a caret in front of the stamp.
    Inserted(b, NoteStamp::kSize);
    b.rewrap_pending = true;
    b.repaint_line = true;
    b.changed = true;
    NoteBufferStepForward(b);
    return 1;
}

}  // namespace

int NoteBufferDelete(NoteBuffer& b) {
    // Checks read_only but not the protected range, and sees only text in memory.
    // NoteBufferDeleteBlock deals with both before it calls this.
    if (b.read_only || b.caret >= b.length) return 0;
    if (RemoveAtCaret(b) == 0) return 0;
    b.changed = true;
    CheckInvariants(b);
    return 1;
}

int NoteBufferBackspace(NoteBuffer& b) {
    if (b.read_only || b.caret == 0) return 0;
    // Stepping back first and deleting forward makes a stamp go as a whole.
    if (NoteBufferStepBack(b) == 0) return 0;
    return NoteBufferDelete(b);
}

int NoteBufferToggleMark(NoteBuffer& b) {
    if (b.read_only) return 0;
    // Set when the mark is switched off as well as on, so no old block remains.
    b.anchor = b.caret_offset;
    b.marked = !b.marked;
    b.repaint_all = true;
    return b.marked ? 1 : 0;
}

int NoteBufferDeleteBlock(NoteBuffer& b) {
    if (!b.marked) return 0;
    b.marked = false;
    b.repaint_all = true;
    // The protected text is one stretch from the start, so testing both ends covers all that lies
    // between. The mark is gone even when the deletion is refused.
    if (NoteBufferIsProtectedAt(b, b.anchor) || NoteBufferCaretProtected(b)) return 0;
    for (int64_t guard = 0; guard < kMaxSteps && b.caret_offset > b.anchor; ++guard) {
        int32_t before = b.caret_offset;
        NoteBufferBackspace(b);
        // Stops when nothing could be removed, as in a read-only note.
        if (b.caret_offset == before) break;
    }
    // With the anchor behind the caret, the caret stays and each deletion pulls the anchor closer:
    // caret 10 and anchor 13 take three one-byte deletions.
    for (int64_t guard = 0; guard < kMaxSteps && b.anchor > b.caret_offset; ++guard) {
        int32_t before = b.anchor;
        AtTextEnd(b);
        NoteBufferDelete(b);
        if (b.anchor == before) break;
    }
    return 1;
}

int NoteBufferTab(NoteBuffer& b) {
    if (b.tabstop <= 0) return 0;
    // The x position is turned into columns first. With a tab stop of 8, column 10 gives 6 blanks
    // and column 8 gives a full 8.
    int blanks = b.tabstop - ((b.caret_x / BlankWidth(b)) % b.tabstop);
    for (int i = 0; i < blanks; ++i) {
        if (!NoteBufferPutChar(b, ' ')) return 0;
        NoteBufferStepForward(b);
    }
    return 1;
}

int NoteBufferDeleteEntry(NoteBuffer& b) {
    // Goes to the stamp that heads the entry, or to the start of the text if there is none.
    NoteBufferPrevEntry(b);
    bool removed = false;
    for (int64_t guard = 0; guard < kMaxSteps; ++guard) {
        uint32_t n = RemoveAtCaret(b);
        if (n == 0) break;
        removed = true;
        b.changed = true;
        // Tested after the removal, as the loop would otherwise stop at the entry's own stamp.
        // Paging in comes first, so that the next stamp is seen whole.
        if (AtTextEnd(b) || NoteBufferIsStampAt(b, b.caret)) break;
    }
    CheckInvariants(b);
    return removed ? 1 : 0;
}

// ------------------------------------------------------------- movement

int NoteBufferStepForward(NoteBuffer& b) {
    if (b.caret + kBlockText > b.length && NoteBufferMoreBelow(b)) {
        if (b.length > kPageOutAt) NoteBufferPageOutTop(b);
        NoteBufferPageInBottom(b);
    }
    if (b.caret >= b.length) return 0;
    uint8_t c = b.text[b.caret];
    // Measured before the caret moves and before a rewrap can change the text.
    int w = b.has_display ? WidthAt(b, b.caret) : 0;
    uint32_t n = StepSize(b, b.caret);
    b.caret += n;
    b.caret_offset += static_cast<int32_t>(n);
    if (IsLineEnd(c)) {
        if (b.has_display) {
            b.caret_x = 0;
            ++b.caret_row;
            ++b.caret_line;
            // Below the last row the view moves instead of the caret row.
            if (b.caret_row >= b.rows) {
                NoteBufferScrollDown(b);
                --b.caret_row;
            }
        }
        if (b.marked) b.repaint_all = true;
    } else if (b.has_display) {
        b.caret_x += w;
    }
    if (b.marked) b.repaint_line = true;
    // A rewrap starts when the caret passes the right edge, or reaches a line start with an edit
    // pending. Wrap mode 0 is required because the wrap loop itself moves with this method and
    // would otherwise call itself.
    if (b.has_display && b.wrap_mode == 0 &&
        (b.caret_x > b.wrap_width - 1 || (b.caret_x == 0 && b.rewrap_pending)))
        NoteBufferRewrapParagraph(b);
    CheckInvariants(b);
    return static_cast<int>(n);
}

int NoteBufferStepBack(NoteBuffer& b) {
    if (b.caret < kBlockText && NoteBufferMoreAbove(b)) {
        // Text leaves at the bottom first, so that the block from above fits.
        if (b.length > kPageOutAt) NoteBufferPageOutBottom(b);
        NoteBufferPageInTop(b);
    }
    if (b.caret == 0) return 0;
    uint32_t n = 1;
    // Going back, a stamp is known by its end mark with a start mark at the right distance; a lone
    // end mark is an ordinary byte.
    if (b.text[b.caret - 1] == kStampEnd && b.caret >= NoteStamp::kSize &&
        b.text[b.caret - NoteStamp::kSize] == kStampStart)
        n = NoteStamp::kSize;
    b.caret -= n;
    b.caret_offset -= static_cast<int32_t>(n);
    if (b.has_display) b.caret_x = std::max(0, b.caret_x - WidthAt(b, b.caret));
    if (IsLineEnd(b.text[b.caret])) {
        if (b.has_display) {
            // The caret came from x 0 of the line below, so its x on this line has to be measured
            // from the line's start.
            b.caret_x = NoteBufferColumnX(b, b.caret);
            --b.caret_row;
            if (--b.caret_line < 0) {
                b.caret_line = 0;
                ++b.line_count;
            }
            if (b.caret_row < 0) {
                NoteBufferScrollUp(b);
                ++b.caret_row;
            }
        }
        if (b.marked) b.repaint_all = true;
    }
    if (b.marked) b.repaint_line = true;
    if (b.has_display && b.wrap_mode == 0 && IsLineEnd(b.text[b.caret]) && b.rewrap_pending)
        NoteBufferRewrapParagraph(b);
    CheckInvariants(b);
    return static_cast<int>(n);
}

int NoteBufferLineStart(NoteBuffer& b) {
    if (!b.has_display) return 0;
    for (int64_t g = 0; g < kMaxSteps && b.caret_x > 0; ++g)
        if (NoteBufferStepBack(b) == 0) break;
    return 1;
}

int NoteBufferLineEnd(NoteBuffer& b) {
    if (!b.has_display) return 0;
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        // Stops on the line end, not behind it, where the next line would begin.
        if (AtTextEnd(b) || IsLineEnd(b.text[b.caret])) break;
        if (NoteBufferStepForward(b) == 0) break;
    }
    return 1;
}

int NoteBufferLineUp(NoteBuffer& b) {
    if (!b.has_display) return 0;
    // Done before x is taken, since a rewrap can move the caret to another line.
    if (b.rewrap_pending) NoteBufferRewrapParagraph(b);
    int x = b.caret_x;
    NoteBufferLineStart(b);
    // Lands on the line end above, with caret_x equal to that line's width. On the first line the
    // caret just stays at the start, and the result is still 1.
    if (NoteBufferStepBack(b) == 0) return 1;
    for (int64_t g = 0; g < kMaxSteps && b.caret_x > x; ++g)
        if (NoteBufferStepBack(b) == 0) break;
    return 1;
}

int NoteBufferLineDown(NoteBuffer& b) {
    if (!b.has_display) return 0;
    if (b.rewrap_pending) NoteBufferRewrapParagraph(b);
    int x = b.caret_x;
    NoteBufferLineEnd(b);
    if (NoteBufferStepForward(b) == 0) return 1;
    // Stops at the first position not left of x, while going up stops at the first not right of
    // it. With positions at 0, 7 and 14 and x = 10, down gives 14 and up gives 7.
    for (int64_t g = 0; g < kMaxSteps && b.caret_x < x; ++g) {
        if (AtTextEnd(b) || IsLineEnd(b.text[b.caret])) break;
        if (NoteBufferStepForward(b) == 0) break;
    }
    return 1;
}

int NoteBufferPageUp(NoteBuffer& b) {
    if (!b.has_display) return 0;
    // Goes to the top row first and by a full view only from there: with 10 rows, row 4 moves 4
    // lines and row 0 moves 10.
    int times = b.caret_row != 0 ? b.caret_row : b.rows;
    for (int i = 0; i < times; ++i) NoteBufferLineUp(b);
    return 1;
}

int NoteBufferPageDown(NoteBuffer& b) {
    if (!b.has_display) return 0;
    // The mirror case: with 10 rows, row 4 moves 5 lines and row 9 moves 10.
    int times = b.caret_row < b.rows - 1 ? b.rows - 1 - b.caret_row : b.rows;
    for (int i = 0; i < times; ++i) NoteBufferLineDown(b);
    return 1;
}

int NoteBufferTopOfView(NoteBuffer& b) {
    if (!b.has_display) return 0;
    for (int i = b.caret_row; i > 0; --i) NoteBufferLineUp(b);
    NoteBufferLineStart(b);
    return 1;
}

int NoteBufferBottomOfView(NoteBuffer& b) {
    if (!b.has_display) return 0;
    for (int i = b.caret_row; i < b.rows - 1; ++i) {
        int32_t before = b.caret_offset;
        NoteBufferLineDown(b);
        // No movement means the end of the text came before the last row.
        if (b.caret_offset == before) break;
    }
    NoteBufferLineEnd(b);
    return 1;
}

int NoteBufferWordRight(NoteBuffer& b) {
    if (AtTextEnd(b)) return 0;
    // A line end counts as a word of its own. Otherwise the rest of the word is passed and then
    // the blanks: in "ab  cd" the caret goes from 0 to 4.
    if (IsLineEnd(b.text[b.caret])) return NoteBufferStepForward(b) ? 1 : 0;
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        if (AtTextEnd(b)) return 1;
        uint8_t c = NoteBufferToAnsi(b, b.text[b.caret]);
        if (c == ' ' || IsLineEnd(c)) break;
        if (NoteBufferStepForward(b) == 0) return 1;
    }
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        if (AtTextEnd(b) || NoteBufferToAnsi(b, b.text[b.caret]) != ' ') break;
        if (NoteBufferStepForward(b) == 0) break;
    }
    return 1;
}

int NoteBufferWordLeft(NoteBuffer& b) {
    if (b.has_display && b.caret_x == 0) return NoteBufferStepBack(b) ? 1 : 0;
    // Reads the byte in front of the caret, so each use needs a caret above 0.
    auto before = [&b]() { return NoteBufferToAnsi(b, b.text[b.caret - 1]); };
    // Passes the blanks first, then the word: in "ab  cd" the caret goes from 4 to 2 and then to
    // 0.
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        if (b.caret == 0 && !NoteBufferMoreAbove(b)) return 1;
        if (b.caret > 0 && before() != ' ') break;
        if (NoteBufferStepBack(b) == 0) return 1;
    }
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        if (NoteBufferStepBack(b) == 0) return 1;
        if (b.caret == 0 && !NoteBufferMoreAbove(b)) return 1;
        if (b.caret > 0) {
            uint8_t c = before();
            if (c == ' ' || IsLineEnd(c)) break;
        }
    }
    return 1;
}

int NoteBufferGotoStart(NoteBuffer& b) {
    // The pending rewrap concerns the paragraph at the caret, which is about to be left.
    if (b.rewrap_pending) NoteBufferRewrapParagraph(b);
    b.caret = 0;  // the bottom may page out while the top comes in
    b.caret_offset = b.window_start;
    for (int64_t g = 0; g < kMaxSteps && NoteBufferMoreAbove(b); ++g) {
        if (b.length > kPageOutAt && !NoteBufferPageOutBottom(b)) break;
        if (!NoteBufferPageInTop(b)) break;
        // Paging in pushed the caret behind the new text; it goes back to the front so that the
        // bottom can be paged out in the next round.
        b.caret = 0;
        b.caret_offset = b.window_start;
    }
    b.caret = 0;
    b.caret_offset = b.window_start;
    b.caret_line = 0;
    b.top = 0;
    b.caret_x = 0;
    b.caret_row = 0;
    b.repaint_all = true;
    CheckInvariants(b);
    return 1;
}

int NoteBufferGotoEnd(NoteBuffer& b) {
    for (int64_t g = 0; g < kMaxSteps; ++g)
        if (NoteBufferStepForward(b) == 0) break;
    // The walk has counted the line ends on its way, so with a display the last caret line is the
    // true total.
    b.line_count = b.caret_line;
    return 1;
}

int NoteBufferPrevEntry(NoteBuffer& b) {
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        // A caret already on a stamp stays there, here and in NoteBufferNextEntry; to reach
        // another entry, step off first. Without a stamp the caret ends at the start or end of the
        // text, and the result is 1 all the same.
        if (NoteBufferIsStampAt(b, b.caret)) return 1;
        if (NoteBufferStepBack(b) == 0) break;
    }
    return 1;
}

int NoteBufferNextEntry(NoteBuffer& b) {
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        if (AtTextEnd(b) || NoteBufferIsStampAt(b, b.caret)) break;
        if (NoteBufferStepForward(b) == 0) break;
    }
    return 1;
}

int NoteBufferFindStamp(NoteBuffer& b, bool forward) {
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        // Brings text in so that a stamp cut off by the end of memory can be recognised.
        if (forward) AtTextEnd(b);
        if (NoteBufferIsStampAt(b, b.caret)) return 1;
        if ((forward ? NoteBufferStepForward(b) : NoteBufferStepBack(b)) == 0) return 0;
    }
    return 0;
}

int NoteBufferSeek(NoteBuffer& b, int32_t offset) {
    // An offset inside a stamp ends at the stamp's start: the first loop jumps over the stamp, the
    // second comes back in one step. Offsets beyond the text stop at its end.
    for (int64_t g = 0; g < kMaxSteps && b.caret_offset < offset; ++g)
        if (NoteBufferStepForward(b) == 0) break;
    for (int64_t g = 0; g < kMaxSteps && b.caret_offset > offset; ++g)
        if (NoteBufferStepBack(b) == 0) break;
    return 1;
}

// ------------------------------------------------------------- wrapping

void NoteBufferRewrapParagraph(NoteBuffer& b) {
    if (!b.has_display || b.wrap_width <= 0) {
        b.rewrap_pending = false;  // nothing is laid out
        return;
    }
    // Keeps the steps below from starting another rewrap and makes NoteBufferPutChar insert. The
    // work runs from the caret to the next hard break.
    b.wrap_mode = 1;
    b.rewrap_pending = false;
    int32_t remembered = b.caret_offset;
    WrapFromCaret(b, b.wrap_width - 1, false, remembered);
    NoteBufferSeek(b, remembered);
    b.wrap_mode = 0;
    // Cleared again, because inserting and removing breaks has set it meanwhile.
    b.rewrap_pending = false;
    b.repaint_all = true;
}

void NoteBufferReformat(NoteBuffer& b, int mode) {
    if (!b.has_display || b.wrap_width <= 0) return;
    int32_t remembered = b.caret_offset;
    // Cleared before going to the start, which would otherwise run a paragraph rewrap first.
    b.rewrap_pending = false;
    b.wrap_mode = mode == 0 ? 1 : mode;
    NoteBufferGotoStart(b);
    // The limit is tighter than for a paragraph: a wrap width of 80 gives 77 here and 79 there.
    WrapFromCaret(b, b.wrap_width - 3, true, remembered);
    NoteBufferSeek(b, remembered);
    b.wrap_mode = 0;
    b.rewrap_pending = false;
    if (b.has_display) b.caret_x = NoteBufferColumnX(b, b.caret);  // back in pixels
    b.repaint_all = true;
}

// -------------------------------------------------------------- queries

bool NoteBufferIsStampAt(const NoteBuffer& b, uint32_t at) {
    // The whole stamp must be in memory; one that reaches past the end does not count yet.
    return at + NoteStamp::End::offset < b.length && b.text[at] == kStampStart &&
           b.text[at + NoteStamp::End::offset] == kStampEnd;
}

bool NoteBufferIsProtectedAt(const NoteBuffer& b, int32_t offset) {
    return !b.earlier_editable && offset < b.protected_end;
}

bool NoteBufferCaretProtected(const NoteBuffer& b) { return NoteBufferIsProtectedAt(b, b.caret_offset); }

uint32_t NoteBufferLineStartOf(const NoteBuffer& b, uint32_t at) {
    while (at > 0 && !IsLineEnd(b.text[at - 1])) --at;
    return at;
}

uint32_t NoteBufferCaretLineStart(const NoteBuffer& b) { return NoteBufferLineStartOf(b, b.caret); }

int NoteBufferColumnX(const NoteBuffer& b, uint32_t at) {
    int x = 0;
    // Starts at the line start so that the walk meets stamps at their first byte. A line that
    // begins above memory is measured only from the start of memory.
    for (uint32_t i = NoteBufferLineStartOf(b, at); i < at; i += StepSize(b, i)) x += WidthAt(b, i);
    return x;
}

int32_t NoteBufferScrollScale(const NoteBuffer& b) {
    int32_t d = 1;
    while (b.end_limit / d > 32767) d *= 2;
    return d;
}

// ----------------------------------------------------------------- view

int NoteBufferScrollDown(NoteBuffer& b) {
    for (uint32_t i = b.top; i < b.length; i += StepSize(b, i)) {
        if (IsLineEnd(b.text[i])) {
            if (i + 1 > b.length) return 0;
            // May equal the length when the text ends in a line end; the view then starts on the
            // empty last line.
            b.top = i + 1;
            b.repaint_all = true;
            return 1;
        }
    }
    return 0;
}

int NoteBufferScrollUp(NoteBuffer& b) {
    if (b.top == 0) return 0;
    // The byte in front of top is the line end of the line above, so the search for that line's
    // start begins on it.
    b.top = NoteBufferLineStartOf(b, b.top - 1);
    b.repaint_all = true;
    return 1;
}

void NoteBufferPlaceView(NoteBuffer& b) {
    // First brings the caret row into the view from below or above. Each scroll shifts the row by
    // one the other way, so the caret keeps its place in the text.
    for (int g = 0; g < 1 << 16 && b.caret_row >= b.rows && b.rows > 0; ++g) {
        if (!NoteBufferScrollDown(b)) break;
        --b.caret_row;
    }
    for (int g = 0; g < 1 << 16 && b.caret_row < 0; ++g) {
        if (!NoteBufferScrollUp(b)) break;
        ++b.caret_row;
    }
    // Then fills a view that has fewer lines than rows by showing more from above, as far as
    // memory reaches.
    for (int g = 0; g < 1 << 16 && b.top > 0 && LinesFromTop(b, b.rows) < b.rows; ++g) {
        NoteBufferScrollUp(b);
        ++b.caret_row;
    }
}

// --------------------------------------------------------------- stamps

void NoteStampRead(const NoteBuffer& b, uint32_t at, NoteStampValues& out) {
    // Nothing is checked here; the caller must know that a whole stamp stands at this offset.
    const uint8_t* p = b.text.data() + at;
    out.date = codec::get_i32(p, NoteStamp::Date::offset);
    out.time = codec::get_i16(p, NoteStamp::Time::offset);
    out.user = codec::get_text<NoteStamp::User>(p);
    out.name = codec::get_text<NoteStamp::Name>(p);
    for (char& c : out.user) c = static_cast<char>(NoteBufferToAnsi(b, static_cast<uint8_t>(c)));
    for (char& c : out.name) c = static_cast<char>(NoteBufferToAnsi(b, static_cast<uint8_t>(c)));
}

void NoteStampWrite(NoteBuffer& b, uint32_t at, const NoteStampValues& v) {
    // Writes the fields only. The start and end marks are set by InsertStamp.
    uint8_t* p = b.text.data() + at;
    codec::put_i32(p, NoteStamp::Date::offset, v.date);
    codec::put_i16(p, NoteStamp::Time::offset, v.time);
    // Cut before the conversion, which maps byte to byte and keeps the length.
    std::string user = v.user.substr(0, kStampUserMax);
    std::string name = v.name.substr(0, kStampNameMax);
    for (char& c : user) c = static_cast<char>(NoteBufferToOem(b, static_cast<uint8_t>(c)));
    for (char& c : name) c = static_cast<char>(NoteBufferToOem(b, static_cast<uint8_t>(c)));
    codec::put_text<NoteStamp::User>(p, user, false);
    codec::put_text<NoteStamp::Name>(p, name, false);
    codec::put_u16(p, NoteStamp::Zero::offset, 0);
}

std::string NoteStampText(const NoteBuffer& b, uint32_t at) {
    NoteStampValues v;
    NoteStampRead(b, at, v);
    std::string out;
    char buf[CVN_TEXT_MAX];
    // Date, user and name are left out when empty, the time only by its flag. User "XY" and name
    // "N" give "(XY) - N "; the dash appears only when something stands before the name.
    if ((b.flags & kPadShowDate) && v.date != 0) out += std::string(STRDATE(v.date, buf, DATE_FORM_LONG)) + " ";
    if (b.flags & kPadShowTime) out += std::string(STRTIME(v.time, buf)) + " ";
    if ((b.flags & kPadShowUser) && !v.user.empty()) out += "(" + v.user + ") ";
    if ((b.flags & kPadShowName) && !v.name.empty()) {
        if (!out.empty()) out += "- ";
        out += v.name + " ";
    }
    return out;
}

int NoteTextWidth(const NoteBuffer& b, const std::string& text) {
    int w = 0;
    for (unsigned char c : text)
        if (c >= 32) w += b.wrap_mode == 2 ? 1 : b.widths[c];
    return w;
}

int NoteStampWidth(const NoteBuffer& b, uint32_t at) {
    std::string t = NoteStampText(b, at);
    // A stamp with nothing to show takes no width, though the caret still steps over all its
    // bytes. Since the text depends on the show flags, changing them changes line widths too.
    if (t.empty()) return 0;
    return NoteTextWidth(b, t) + (b.wrap_mode == 2 ? 1 : b.widths[' ']);
}

}  // namespace notes
