// The editable text of one notepad of one record.
//
// A buffer keeps a window of the text around the caret in memory (about
// 7,936 bytes inside 8,192) and the rest elsewhere: text above the window
// that is unchanged since the load is read again from the stored chain of
// note blocks (notelayout.h); every other page goes into the buffer's page
// file on its above or below list (stacks of NotePageRecords, the newest
// page at the head) and freed records go on its free list.
//
// Offsets are kept twice: into memory (caret, top line, length) and into
// the whole text (caret offset, anchor, end limit, unchanged length, window
// start). Invariants, asserted after each primitive:
//   0 <= caret <= length <= capacity; top line <= length;
//   caret offset = window start + caret; the caret never stands inside a
//   stamp.
// Insertions page 256 bytes out first when memory holds more than 7,936
// bytes; loads read whole blocks while fewer than 7,936 bytes are held.
//
// Character widths are given by the owner (a note window measures its
// font; without a display every character is 1 wide), so the layout needs
// no device. A failed block or page-file transfer sets io_failed, which the
// owner reports; nothing here shows anything.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "contact/notes/logic/notelayout.h"
#include "platform/cvndb.h"

namespace notes {

// The four values of a stamp as callers hand them over, texts in ANSI.
struct NoteStampValues {
    int32_t date = 0;
    int16_t time = 0;
    std::string user;  // at most 8 characters
    std::string name;  // at most 22 characters
};

struct NoteBuffer {
    // Owner and store.
    HDB db = nullptr;
    uint32_t record = 0;
    int32_t head = kNoBlock;
    int notepad = 0;
    uint16_t flags = 0;
    bool loaded = false;
    int wrap_width = 0;  // pixels a line may fill (characters in mode 2)
    int rows = 0;
    // Memory.
    std::vector<uint8_t> text = std::vector<uint8_t>(kCapacity);
    uint32_t top = 0;
    uint32_t caret = 0;
    uint32_t length = 0;
    int32_t caret_offset = 0;
    int32_t anchor = 0;
    int32_t caret_line = 0;
    int32_t line_count = 0;
    int32_t end_limit = -1;
    int32_t unchanged = 0;
    int32_t window_start = 0;
    // Page file: its name is the caller's (a temporary file, MAX_PATH long).
    std::string page_name;
    std::FILE* page = nullptr;
    int page_uses = 0;
    int32_t above = kNoPage;
    int32_t below = kNoPage;
    int32_t free_list = kNoPage;
    int32_t page_end = 0;  // size of the page file
    // Stored chain around the window.
    int32_t backward = kNoBlock;   // block that ends where the window starts
    int32_t forward = kNoBlock;    // block after the text read so far
    int32_t forward_prev = kNoBlock;  // the block forward must name as previous
    int32_t head_at_load = kNoBlock;
    // Editing state.
    bool insert_mode = false;
    bool marked = false;
    bool marked_painted = false;
    int caret_row = 0;
    int caret_x = 0;
    bool rewrap_pending = false;
    bool repaint_line = false;
    bool repaint_all = false;
    bool changed = false;
    bool save_on_close = false;
    int wrap_mode = 0;  // 0 editing, 1 paragraph rewrap or load, 2 characters
    bool has_display = false;
    bool reformat_on_load = false;
    bool reformat_on_save = false;
    int32_t protected_end = 0;
    bool read_only = false;
    bool ansi = false;
    bool earlier_editable = true;
    bool chain_broken = false;
    bool io_failed = false;
    uint16_t widths[256] = {};
    int line_height = 1;
    int max_width = 1;
    int tabstop = 8;
    const uint8_t* oem_to_ansi = nullptr;  // 256 codes; null: the same codes
    const uint8_t* ansi_to_oem = nullptr;
    // Characters typed since the last recorded event.
    char typed[65] = {};
    int typed_count = 0;
};

// Sets every width to 1 and the line height to 1 (no display).
void NoteBufferPlainWidths(NoteBuffer& b);

// Page file. Open/close nest; the file is opened on the first use and
// closed when the last ends. Create makes it empty.
bool NotePageFileCreate(NoteBuffer& b);
bool NotePageFileOpen(NoteBuffer& b);
void NotePageFileClose(NoteBuffer& b);
void NotePageFileDelete(NoteBuffer& b);
int32_t NotePageAlloc(NoteBuffer& b);
void NotePageFree(NoteBuffer& b, int32_t offset);
bool NotePageRead(NoteBuffer& b, uint8_t* record, int32_t offset);
bool NotePageWrite(NoteBuffer& b, const uint8_t* record, int32_t offset);

// Paging; each returns whether it moved text.
bool NoteBufferPageOutTop(NoteBuffer& b);
bool NoteBufferPageOutBottom(NoteBuffer& b);
bool NoteBufferPageInTop(NoteBuffer& b);
bool NoteBufferPageInBottom(NoteBuffer& b);
// Whether text lies beyond memory in either direction.
bool NoteBufferMoreAbove(const NoteBuffer& b);
bool NoteBufferMoreBelow(const NoteBuffer& b);

// Editing. Refused operations change nothing and give 0.
int NoteBufferPutChar(NoteBuffer& b, uint8_t c);
int NoteBufferInsertChar(NoteBuffer& b, uint8_t c);
int NoteBufferInsertText(NoteBuffer& b, const char* text);
// raw: 38 bytes (date, time, user, name, two zeros) copied as they are.
int NoteBufferInsertStamp(NoteBuffer& b, const NoteStampValues& v, const uint8_t* raw = nullptr);
// raw: 38 bytes already in the note's own code page, copied unchanged.
int NoteBufferInsertStampBytes(NoteBuffer& b, const uint8_t* raw);
int NoteBufferDelete(NoteBuffer& b);
int NoteBufferBackspace(NoteBuffer& b);
int NoteBufferToggleMark(NoteBuffer& b);
int NoteBufferDeleteBlock(NoteBuffer& b);
int NoteBufferTab(NoteBuffer& b);
// Deletes the entry at the caret (its stamp and the text up to the next
// stamp), bringing text in from below to the entry's real end.
int NoteBufferDeleteEntry(NoteBuffer& b);

// Caret movement: the two steps give the absolute positions moved.
int NoteBufferStepForward(NoteBuffer& b);
int NoteBufferStepBack(NoteBuffer& b);
int NoteBufferLineStart(NoteBuffer& b);
int NoteBufferLineEnd(NoteBuffer& b);
int NoteBufferLineUp(NoteBuffer& b);
int NoteBufferLineDown(NoteBuffer& b);
int NoteBufferPageUp(NoteBuffer& b);
int NoteBufferPageDown(NoteBuffer& b);
int NoteBufferTopOfView(NoteBuffer& b);
int NoteBufferBottomOfView(NoteBuffer& b);
int NoteBufferWordRight(NoteBuffer& b);
int NoteBufferWordLeft(NoteBuffer& b);
int NoteBufferGotoStart(NoteBuffer& b);
int NoteBufferGotoEnd(NoteBuffer& b);
int NoteBufferPrevEntry(NoteBuffer& b);
int NoteBufferNextEntry(NoteBuffer& b);
int NoteBufferFindStamp(NoteBuffer& b, bool forward);
int NoteBufferSeek(NoteBuffer& b, int32_t offset);

// Wrapping.
void NoteBufferRewrapParagraph(NoteBuffer& b);
void NoteBufferReformat(NoteBuffer& b, int mode);

// Queries.
bool NoteBufferIsStampAt(const NoteBuffer& b, uint32_t at);
bool NoteBufferIsProtectedAt(const NoteBuffer& b, int32_t offset);
bool NoteBufferCaretProtected(const NoteBuffer& b);
// Brings text in from below when the caret nears the end of memory; true
// at the end of the whole text.
bool NoteBufferAtTextEnd(NoteBuffer& b);
uint32_t NoteBufferCaretLineStart(const NoteBuffer& b);
uint32_t NoteBufferLineStartOf(const NoteBuffer& b, uint32_t at);
int NoteBufferColumnX(const NoteBuffer& b, uint32_t at);
int32_t NoteBufferScrollScale(const NoteBuffer& b);
uint8_t NoteBufferToAnsi(const NoteBuffer& b, uint8_t c);
uint8_t NoteBufferToOem(const NoteBuffer& b, uint8_t c);

// View.
int NoteBufferScrollDown(NoteBuffer& b);
int NoteBufferScrollUp(NoteBuffer& b);
void NoteBufferPlaceView(NoteBuffer& b);

// Stamps in memory (texts in and out in ANSI).
void NoteStampRead(const NoteBuffer& b, uint32_t at, NoteStampValues& out);
void NoteStampWrite(NoteBuffer& b, uint32_t at, const NoteStampValues& v);
std::string NoteStampText(const NoteBuffer& b, uint32_t at);
int NoteTextWidth(const NoteBuffer& b, const std::string& text);
int NoteStampWidth(const NoteBuffer& b, uint32_t at);

}  // namespace notes
