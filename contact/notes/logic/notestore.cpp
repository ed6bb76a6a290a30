// Loading and saving a notepad's chain of note blocks; the block layout
// is in notelayout.h, the chain rules in notestore.h.
#include "contact/notes/logic/notestore.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace notes {

namespace {

// No chain is longer than the notes file can hold; this bounds every walk.
constexpr int64_t kMaxChain = int64_t{1} << 24;

// A link of 0 ends a chain just as -1 does.
bool ValidBlock(int32_t block) { return block != kNoBlock && block != 0; }

bool ReadBlock(HDB db, int32_t block, uint8_t* out) {
    return ValidBlock(block) && READ_NOTEBLOCK(db, out, static_cast<uint32_t>(block)) == cvndb::kDbOk;
}

// Whether the block after `block` is a block of this chain that can be
// reused: it reads back, belongs to the record and names block as its
// previous. Another chain's block is never written over.
bool ReusableNext(NoteBuffer& b, int32_t block, int32_t next) {
    // A buffer of its own: NoteBufferSave still needs the block image it holds when it calls this.
    uint8_t buf[NoteBlock::kSize];
    return ReadBlock(b.db, next, buf) && codec::get_u32(buf, NoteBlock::Owner::offset) == b.record &&
           codec::get_i32(buf, NoteBlock::Prev::offset) == block;
}

// Brings the rest of the text in after the top of memory went out.
void FillBelow(NoteBuffer& b) {
    // Afterwards memory holds more than one page, or nothing more could be brought in; the save
    // relies on this to recognise the last block. A page that does not move ends the loop, which
    // would otherwise never finish.
    while (b.length <= kBlockText && NoteBufferMoreBelow(b))
        if (!NoteBufferPageInBottom(b)) break;
}

// Drops the top page during a save: the block just written holds it.
void DropTop(NoteBuffer& b, uint32_t n) {
    std::memmove(b.text.data(), b.text.data() + n, b.length - n);
    b.length -= n;
    b.caret = 0;
    b.top = 0;
    // The window start moves on by what was removed, and the caret goes to the start of memory, so
    // caret offset = window start + caret still holds.
    b.window_start += static_cast<int32_t>(n);
    b.caret_offset = b.window_start;
    FillBelow(b);
}

}  // namespace

// Adds the used bytes of each block to the window start and caret offset, which the caller must
// have set to 0: blocks of 256, 256 and 100 bytes give 612. Returns the last block, or kNoBlock
// for an empty chain or one that breaks a rule; the counts then cover only the blocks before the
// break.
int32_t NoteChainWalk(NoteBuffer& b, int32_t first) {
    int32_t prev = kNoBlock;
    int32_t last = kNoBlock;
    bool full = true;  // every block before the last holds 256 bytes
    uint8_t buf[NoteBlock::kSize];
    int32_t block = first;
    for (int64_t n = 0; ValidBlock(block); ++n) {
        if (n >= kMaxChain || !ReadBlock(b.db, block, buf)) return kNoBlock;
        // This also ends a loop in the chain: a link back to an earlier block finds a different
        // previous block named there.
        if (codec::get_i32(buf, NoteBlock::Prev::offset) != prev ||
            codec::get_u32(buf, NoteBlock::Owner::offset) != b.record)
            return kNoBlock;
        // Tested one block late, so that a short block is accepted when it is the last.
        if (!full) return kNoBlock;  // pages of 256 must match the blocks
        uint32_t used = NoteBlockUsed(buf);
        full = used == kBlockText;
        b.window_start += static_cast<int32_t>(used);
        b.caret_offset += static_cast<int32_t>(used);
        last = block;
        prev = block;
        int32_t next = codec::get_i32(buf, NoteBlock::Next::offset);
        // A block that names itself as next counts as the last one.
        block = next == block ? kNoBlock : next;
    }
    return last;
}

// Walks the chain to measure and check it, fills memory from one end, then adds the opening stamp.
// Rights, flags and head must be set before the call, because they decide the path taken.
void NoteBufferLoad(NoteBuffer& b, const NoteStampValues* opening) {
    // 1. Start state.
    b.head_at_load = b.head;
    b.window_start = 0;
    b.caret_offset = 0;
    b.length = b.caret = b.top = 0;
    b.above = b.below = b.free_list = kNoPage;
    b.backward = b.forward = b.forward_prev = kNoBlock;
    b.protected_end = 0;
    // 2. Walk.
    int32_t last = NoteChainWalk(b, b.head);
    // An empty notepad also counts as broken here; it takes the path from the start, which then
    // finds no stored text.
    b.chain_broken = last == kNoBlock;
    int32_t total = b.caret_offset;
    // Paging out above keeps to the chain only for text that is as stored.
    b.unchanged = b.chain_broken ? 0 : total;
    int32_t limit;
    if (b.chain_broken || (b.flags & kPadOpenAtStart) || b.reformat_on_load) {
        // 3. From the start of the chain.
        b.window_start = 0;
        b.caret_offset = 0;
        b.forward = b.head;
        // At most 7,935 bytes are held when a block comes in, so 256 more make 8,191 and still
        // fit.
        while (NoteBufferMoreBelow(b) && b.length < kPageOutAt)
            if (!NoteBufferPageInBottom(b)) break;
        if (b.reformat_on_load) NoteBufferReformat(b, 1);
        if ((b.flags & kPadOpenAtStart) && b.earlier_editable) {
            NoteBufferGotoStart(b);
            limit = -1;
        } else {
            NoteBufferGotoEnd(b);
            // Taken before the opening stamp goes in, so the limit marks the end of the text
            // without that stamp.
            limit = b.caret_offset;
        }
    } else {
        // 4. Backward from the end of an intact chain.
        b.backward = last;
        while (NoteBufferMoreAbove(b) && b.length < kPageOutAt)
            if (!NoteBufferPageInTop(b)) break;
        b.caret = b.length;
        b.caret_offset = b.window_start + static_cast<int32_t>(b.length);
        b.top = NoteBufferCaretLineStart(b);
        b.caret_row = 0;
        if (b.has_display) {
            b.caret_x = NoteBufferColumnX(b, b.caret);
            NoteBufferPlaceView(b);
        }
        limit = total;
    }
    // 5. (A reformat may have lowered it already.)
    b.unchanged = std::min(b.unchanged, b.caret_offset);
    // 6. The opening stamp, inserted whatever the typing mode.
    if (!b.read_only && !(b.flags & kPadNoOpeningStamp) && opening) {
        bool keep = b.insert_mode;
        b.insert_mode = true;
        // The stamp has to begin a line, so a break goes first unless the caret is at the start of
        // memory or already follows a line end.
        if (b.caret > 0 && !IsLineEnd(b.text[b.caret - 1])) NoteBufferInsertChar(b, kHardBreak);
        NoteBufferInsertStamp(b, *opening);
        NoteBufferInsertChar(b, kHardBreak);
        // 7.
        if ((b.flags & kPadOpenAtStart) && b.has_display) {
            // Earlier text follows the stamp here. The second break and the step back leave the
            // caret on an empty line between the two.
            NoteBufferInsertChar(b, kHardBreak);
            NoteBufferStepBack(b);
        }
        b.insert_mode = keep;
    }
    // 8.
    b.end_limit = limit;
    // The opening stamp alone is no change, so closing without an edit does not save.
    b.changed = false;
    if (!b.earlier_editable) b.protected_end = (b.flags & kPadOpenAtStart) ? 0 : b.unchanged;
}

// Skips the leading blocks that are unchanged, then writes page after page from the top of memory.
// Each page but the last is dropped once written, so the buffer no longer holds the whole text
// afterwards. kNewHead means that b.head differs from before, also when it became kNoBlock.
NoteSave NoteBufferSave(NoteBuffer& b) {
    // 1.
    if (b.reformat_on_save) {
        // Mode 2 wraps by characters, so the window's pixel width is set aside and put back.
        int keep = b.wrap_width;
        b.wrap_width = 76;
        NoteBufferReformat(b, 2);
        b.wrap_width = keep;
    }
    const int32_t old_head = b.head;
    // An end limit of 0 counts as no text: an empty notepad that got only its opening stamp stores
    // nothing.
    bool text_left = b.length > 0 && b.end_limit != 0;
    // 2. No text: the chain goes.
    if (!text_left) {
        if (!ValidBlock(b.head)) return NoteSave::kSameHead;
        if (DEL_NOTEBLOCK(b.db, static_cast<uint32_t>(b.head)) != cvndb::kDbOk) return NoteSave::kFailed;
        b.head = kNoBlock;
        b.changed = false;
        return NoteSave::kNewHead;
    }
    // Cleared so that the test at the end sees only the transfers of this save.
    b.io_failed = false;
    NotePageFileOpen(b);
    bool allocating = false;
    bool new_head = false;
    // 3.
    if (!ValidBlock(b.head)) {
        uint32_t a = ADD_NOTEBLOCK(b.db);
        if (a == 0) {
            NotePageFileClose(b);
            return NoteSave::kFailed;
        }
        b.head = static_cast<int32_t>(a);
        // A new block has no old successor to reuse, so the write loop need not read it first.
        allocating = new_head = true;
    }
    int32_t to_write = b.head;
    int32_t prev = kNoBlock;
    bool ok = true;
    uint8_t block[NoteBlock::kSize];
    if (b.chain_broken || new_head) {
        // 4.
        NoteBufferGotoStart(b);
    } else {
        // 5. All text above back in, then forward over the unchanged blocks.
        b.caret = 0;
        b.caret_offset = b.window_start;
        for (int64_t g = 0; g < kMaxChain && NoteBufferMoreAbove(b); ++g) {
            // A page needs 256 free bytes: with 7,936 held it just fits, with 7,937 the bottom
            // must go out first.
            if (b.length + kBlockText > kCapacity && !NoteBufferPageOutBottom(b)) break;
            if (!NoteBufferPageInTop(b)) break;
            b.caret = 0;
            b.caret_offset = b.window_start;
        }
        // Text above that could not be brought back would be missing from the written chain, so
        // nothing is written.
        if (b.window_start != 0) ok = false;
        b.backward = kNoBlock;
        // Only blocks ending before the unchanged length are skipped. With 600 unchanged bytes,
        // those ending at 256 and 512 pass and writing starts at 512; with exactly 512 it starts
        // at 256.
        for (int64_t g = 0; g < kMaxChain && b.window_start + static_cast<int32_t>(kBlockText) < b.unchanged &&
                            b.length > kBlockText;
             ++g) {
            int32_t before = b.window_start;
            // The caret is put behind the outgoing page and then back to the start, with its
            // offset set to match each time.
            b.caret = kBlockText;
            b.caret_offset = b.window_start + static_cast<int32_t>(kBlockText);
            NoteBufferPageOutTop(b);
            b.caret = 0;
            b.caret_offset = b.window_start;
            // If no page went out, the loop would make no progress.
            if (b.window_start == before) break;
            FillBelow(b);
        }
        if (ValidBlock(b.backward)) {
            ok = ok && ReadBlock(b.db, b.backward, block);
            int32_t next = ok ? codec::get_i32(block, NoteBlock::Next::offset) : kNoBlock;
            // The last skipped block is rewritten only when its successor cannot be reused; its
            // text stays and just the link changes.
            if (ok && !ReusableNext(b, b.backward, next)) {
                uint32_t a = ADD_NOTEBLOCK(b.db);
                ok = a != 0;
                next = static_cast<int32_t>(a);
                codec::put_i32(block, NoteBlock::Next::offset, next);
                ok = ok && WRITE_NOTEBLOCK(b.db, block, static_cast<uint32_t>(b.backward)) == cvndb::kDbOk;
                allocating = true;
            }
            to_write = next;
            prev = b.backward;
        }
    }
    assert(b.window_start >= 0);
    // 6. Write loop.
    for (int64_t g = 0; ok && g < kMaxChain && b.length > 0; ++g) {
        int32_t next = kNoBlock;
        // The old successor must be read now, because the same buffer is filled with the new block
        // below.
        if (!allocating && ReadBlock(b.db, to_write, block)) {
            next = codec::get_i32(block, NoteBlock::Next::offset);
            // A block that is not this chain's is thereby neither written over nor deleted later.
            if (!ReusableNext(b, to_write, next)) next = kNoBlock;
        }
        uint32_t n = std::min<uint32_t>(b.length, kBlockText);
        bool last = b.length <= kBlockText && !NoteBufferMoreBelow(b);
        // Text past the end limit is left out: window start 512, limit 612 and 200 bytes in the
        // page give n = 100, and this block becomes the last.
        if (b.end_limit != -1 && b.window_start + static_cast<int32_t>(n) >= b.end_limit) {
            n = static_cast<uint32_t>(std::max(0, b.end_limit - b.window_start));
            last = true;
        }
        if (!last && !ValidBlock(next)) {
            // The successor is allocated before this block is written, so its address can go into
            // the link with the same write.
            uint32_t a = ADD_NOTEBLOCK(b.db);
            if (a == 0) {
                ok = false;
                break;
            }
            next = static_cast<int32_t>(a);
            allocating = true;
        }
        std::memset(block, 0, sizeof block);
        codec::put_u32(block, NoteBlock::Owner::offset, b.record);
        codec::put_i32(block, NoteBlock::Next::offset, last ? kNoBlock : next);
        codec::put_u16(block, NoteBlock::Used::offset, static_cast<uint16_t>(n));
        codec::put_i32(block, NoteBlock::Prev::offset, prev);
        std::memcpy(block + NoteBlock::Text::offset, b.text.data(), n);
        if (WRITE_NOTEBLOCK(b.db, block, static_cast<uint32_t>(to_write)) != cvndb::kDbOk) {
            ok = false;
            break;
        }
        // The new end of the chain is on file before the old tail is deleted, so the block just
        // written does not point into it.
        if (last) {
            // The rest of the old chain goes with one call.
            if (ValidBlock(next) && DEL_NOTEBLOCK(b.db, static_cast<uint32_t>(next)) != cvndb::kDbOk) ok = false;
            break;
        }
        prev = to_write;
        to_write = next;
        DropTop(b, n);
    }
    // Paging during the save may have failed even though every block write succeeded.
    ok = ok && !b.io_failed;
    NotePageFileClose(b);
    if (!ok) {
        // A head allocated by this save is deleted again, and b.head returns to the value the
        // record still has.
        if (new_head) DEL_NOTEBLOCK(b.db, static_cast<uint32_t>(b.head));
        b.head = old_head;
        return NoteSave::kFailed;
    }
    b.changed = false;
    return new_head ? NoteSave::kNewHead : NoteSave::kSameHead;
}

void NoteBufferApplyRights(NoteBuffer& b, uint16_t rights, bool db_read_only) {
    b.read_only = !(rights & kRightEditNotes) || db_read_only;
    b.earlier_editable = (rights & kRightEarlierNotes) != 0;
}

std::unique_ptr<NoteBuffer> NoteBufferOpen(HDB db, uint32_t record, const cvndb::RecordImage& image, int notepad,
                                           bool move_to_end, const NoteStampValues* opening, uint16_t rights,
                                           const std::string& page_name) {
    if (notepad < 0 || notepad >= cvndb::kNotepads) return nullptr;
    cvndb::DbHeader* h = LOCK_DBHEADER(db);
    // From here to the unlock the header is only copied from; paging and loading run without the
    // lock.
    if (!h) return nullptr;
    auto b = std::make_unique<NoteBuffer>();
    b->db = db;
    b->record = record;
    b->head = image.notepad[notepad];
    b->notepad = notepad;
    uint16_t flags = h->config.notepads[notepad].flags;
    b->ansi = h->config.charset != 0;
    bool db_read_only = h->config.read_only != 0;
    UNLOCK_DBHEADER(db);
    // Loading lays out lines, which needs widths before any window has measured its font.
    NoteBufferPlainWidths(*b);
    // Must come before the load, which reads both rights to place the caret and to decide on the
    // opening stamp.
    NoteBufferApplyRights(*b, rights, db_read_only);
    b->page_name = page_name;
    if (!NotePageFileCreate(*b)) return nullptr;
    // The caller's choices hold for this load only.
    b->flags = static_cast<uint16_t>((flags & ~(kPadOpenAtStart | kPadNoOpeningStamp)) |
                                     (move_to_end ? 0 : kPadOpenAtStart) | (opening ? 0 : kPadNoOpeningStamp));
    // Holding the file open here keeps it from being opened and closed again for each page during
    // the load.
    NotePageFileOpen(*b);
    NoteBufferLoad(*b, opening);
    NotePageFileClose(*b);
    // The notepad's own flags come back once the load has used the caller's choices.
    b->flags = flags;
    return b;
}

// Takes the buffer over and destroys it, whether or not the save worked. A null buffer gives the
// default result.
NoteClosed NoteBufferClose(std::unique_ptr<NoteBuffer> b, bool save) {
    NoteClosed out;
    if (!b) return out;
    if (save && b->changed) out.saved = NoteBufferSave(*b) != NoteSave::kFailed;
    // Read after the save, which may have replaced the head; the caller gets the address to keep
    // in the record.
    out.head = b->head;
    NotePageFileDelete(*b);
    return out;
}

int NoteDeleteEntryAtCaret(NoteBuffer& b) {
    if (b.read_only || NoteBufferCaretProtected(b)) return 0;
    int32_t at = b.caret_offset;
    NoteBufferPrevEntry(b);
    // The caret can stand in editable text while its entry begins in the protected part, so the
    // entry's start is tested too. A refusal puts the caret back.
    if (NoteBufferIsProtectedAt(b, b.caret_offset)) {
        NoteBufferSeek(b, at);
        return 0;
    }
    return NoteBufferDeleteEntry(b);
}

// Hands a copy of the stamp's values to edit and writes them back only if it returns true. The
// caret ends where it was, and the result is 1 for a changed stamp, otherwise 0.
int NoteEditStampAtCaret(NoteBuffer& b, const std::function<bool(NoteStampValues&)>& edit) {
    if (b.read_only || NoteBufferCaretProtected(b)) return 0;
    int32_t at = b.caret_offset;
    NoteBufferPrevEntry(b);
    int32_t stamp = b.caret_offset;
    NoteStampValues v;
    bool changed = false;
    // Text before the first stamp has none to edit, so the place reached is checked before it is
    // read as one.
    if (!NoteBufferIsProtectedAt(b, stamp) && NoteBufferIsStampAt(b, b.caret)) {
        NoteStampRead(b, b.caret, v);
        changed = edit(v);
    }
    if (changed) {
        NoteStampWrite(b, b.caret, v);
        // Without this the save could skip the block with the edited stamp. A stamp at 300 lowers
        // 600 to 300, so writing starts at 256 instead of 512.
        if (b.unchanged > stamp) b.unchanged = stamp;
        b.repaint_all = true;
        b.changed = true;
    }
    // A stamp has a fixed 40 bytes, so the edit shifts no text and the old offset still fits.
    NoteBufferSeek(b, at);
    return changed ? 1 : 0;
}

}  // namespace notes
