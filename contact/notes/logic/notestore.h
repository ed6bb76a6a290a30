// The note store: a notepad's chain of note blocks (notelayout.h) loaded
// into a NoteBuffer and written back.
//
// The record holds ten chain heads, -1 for an empty notepad. A chain is
// intact when each block names the one read before it as its previous
// (the first names -1) and belongs to the record; a walk stops at the
// first block that does not and the chain counts as broken: it loads as
// far as it reads and the next save rewrites it from its head. A save
// rewrites only from the first block that holds changed text, reusing the
// blocks in place, adds blocks when the text grew and frees the surplus
// with one DEL_NOTEBLOCK on the first block no longer needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "contact/notes/logic/notebuffer.h"
#include "platform/cvndb.h"

namespace notes {

// Notes rights of the user's second rights word.
constexpr uint16_t kRightEditNotes = 1u << 7;
constexpr uint16_t kRightEarlierNotes = 1u << 8;
constexpr uint16_t kRightSwitchNotepads = 1u << 9;

// The chain's last block, or -1 when it is empty or broken; each block's
// used length is added to the window start and the caret offset.
int32_t NoteChainWalk(NoteBuffer& b, int32_t first);

// Fills a prepared buffer from its chain. opening: the opening stamp's
// values, or null for none (the notepad's flag 0x10 skips it as well).
void NoteBufferLoad(NoteBuffer& b, const NoteStampValues* opening);

enum class NoteSave { kSameHead, kNewHead, kFailed };
// Writes the buffer back into its chain. kNewHead: a chain was started or
// removed, so the caller stores b.head in the record. kFailed: a block
// could not be written; the buffer stays changed and b.head is what the
// record held, so that no record names blocks that were not written.
NoteSave NoteBufferSave(NoteBuffer& b);

// Buffers for modules that add text to a record no window shows. rights:
// the second rights word; page_name: a temporary file name for the page
// file. Null when the header cannot be had or the page file not made.
std::unique_ptr<NoteBuffer> NoteBufferOpen(HDB db, uint32_t record, const cvndb::RecordImage& image, int notepad,
                                           bool move_to_end, const NoteStampValues* opening, uint16_t rights,
                                           const std::string& page_name);
struct NoteClosed {
    int32_t head = kNoBlock;  // stored at the notepad's head in the record
    bool saved = true;        // false: the save failed, head is the old one
};
// Saves when asked and the buffer is changed, deletes the page file and
// frees the buffer.
NoteClosed NoteBufferClose(std::unique_ptr<NoteBuffer> b, bool save);

// Whether the user may edit the notepad's text (and text before the
// opening stamp) by the rights word and the database.
void NoteBufferApplyRights(NoteBuffer& b, uint16_t rights, bool db_read_only);

// Deletes the entry at the caret as a command: refused when the buffer is
// read-only or the entry's start or the caret lies in protected text.
int NoteDeleteEntryAtCaret(NoteBuffer& b);

// Edits the stamp that opens the caret's entry: edit gets its values and
// answers false to leave them. Refused under the same rules as the entry
// deletion; 0 without a call when the entry has no stamp. On a change the
// block holding the stamp is saved again. The caret returns to its offset.
int NoteEditStampAtCaret(NoteBuffer& b, const std::function<bool(NoteStampValues&)>& edit);

}  // namespace notes
