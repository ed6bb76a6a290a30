// The notepad's tools on a NoteBuffer, without windows: the entry sort,
// find and replace, words and the word count, the note scopes, text-file
// and clipboard forms, and the keyword at the caret.
//
// Sort work file (one entry while it moves, rewritten for each move):
//   a stamp        12, then its 38 bytes (date, time, user, name, zeros)
//   a 0 or a 12 that starts no stamp   0, then the byte itself
//   any other byte the byte itself
//   the end        0, 1
// so every byte of an entry comes back, a lone 12 or a 0 included.
//
// Callers show progress and pump messages in the callbacks; a callback
// that answers false cancels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "contact/notes/logic/notebuffer.h"

namespace notes {

// Letters and case of the ANSI code page (1252), as the system's AnsiUpper,
// AnsiLower, IsCharUpper and IsCharAlpha take them.
bool AnsiIsAlpha(uint8_t c);
bool AnsiIsUpper(uint8_t c);
uint8_t AnsiToLower(uint8_t c);
uint8_t AnsiToUpper(uint8_t c);

// ---- note scopes: 0 current note, 1 all notes, 2 marked block
struct NoteRange {
    int32_t start = 0;
    int32_t end = 0;
};
// 1-3 to 0-2, anything else to 0.
int NoteScopeFromArgument(int32_t n);
// The range of a scope; the caret is left where the range was worked out
// from (callers seek back).
NoteRange NoteScopeRange(NoteBuffer& b, int scope);

// ---- sort
enum class NoteSortPhase { kScanning, kReading, kSorting };
// phase, entry number from 1, entry count (sorting), per cent.
using NoteSortProgress = std::function<bool(NoteSortPhase, int, int, int)>;
enum class NoteSortResult { kRefused, kCancelled, kNoWorkFile, kDone };
struct NoteSortOutcome {
    NoteSortResult result = NoteSortResult::kRefused;
    bool moved = false;
    int entries = 0;
};
// Sorts the entries of the marked block, or of the whole text, by their
// stamps' date and time (newest first under notepad flag 0x20); the work
// file is created at work_name and deleted at the end. progress may be
// empty (merge/purge's silent form).
NoteSortOutcome NoteBufferSortRange(NoteBuffer& b, const std::string& work_name, const NoteSortProgress& progress);
// Whether entry b comes before entry a.
bool NoteEntryBefore(bool newest_first, int32_t date_a, int16_t time_a, int32_t date_b, int16_t time_b);

// ---- find and replace
constexpr size_t kFindTextMax = 80;
// 0 no match at the caret; 1 a match of capitals only, 2 one starting with
// a capital, 3 another. options != 0 ignores case.
int NoteFindMatchAt(NoteBuffer& b, const std::string& text, int options);
// From the caret on; a match is left marked (caret on its first character,
// anchor after its last). The match test's result, 0 when none.
int NoteFindForward(NoteBuffer& b, const std::string& text, int options);
std::string NoteReplaceCase(const std::string& replacement, int case_type);
// Replaces the match at the caret and searches on: the search's result.
// A caret in protected text replaces nothing and searches from one
// character on; no match at the caret gives 0 without a search.
int NoteReplaceOne(NoteBuffer& b, const std::string& text, const std::string& replacement, int options);
// Replaces every match from the caret on; the count replaced.
int NoteReplaceAll(NoteBuffer& b, const std::string& text, const std::string& replacement, int options);

// ---- words
// The next word from the caret (characters above 32 that are letters, at
// most 79), left marked; empty when none is left.
std::string NoteBufferWordAtCaret(NoteBuffer& b);
// Words of the whole text; caret kept.
int32_t NoteWordCount(NoteBuffer& b);
// Replaces the marked word by text, moving *end by the difference; false
// when nothing could be replaced (read-only, protected caret or anchor,
// the delete refused).
bool NoteReplaceMarkedWord(NoteBuffer& b, const std::string& text, int32_t* end);

// ---- text files
// The range of a scope as a text file's bytes; sink gets them in pieces
// and answers false to stop (a write failure or Cancel). per cent through
// progress. False when stopped.
using NoteSink = std::function<bool(const std::string&)>;
bool NoteWriteRange(NoteBuffer& b, int scope, bool stamps, const NoteSink& sink,
                    const std::function<bool(int)>& progress);
// The character at the caret as written to a file.
std::string NoteFileForm(NoteBuffer& b, bool stamps);
// Inserts a text file's bytes at the caret: 13 dropped, 10 a line end, 9 a
// tab, other control codes (a 12 included) a blank. The count inserted.
int32_t NoteInsertFileText(NoteBuffer& b, const std::string& bytes, const std::function<bool(int)>& progress);

// ---- clipboard
struct NoteClipForms {
    std::string notes;  // CVNNOTES, without its closing zero
    std::string plain;  // CF_TEXT / CF_OEMTEXT, without its closing zero
};
// The marked block in both forms (caret kept); false when refused (read
// only, nothing or an empty block marked) or cancelled.
bool NoteCopyForms(NoteBuffer& b, NoteClipForms& out, const std::function<bool(int)>& progress);
// Pastes data of size bytes (read no further, nor past a zero); stamps
// only with own (CVNNOTES data): a 12 whose 40 bytes lie inside and end
// with 13. Deletes a marked block first. False when refused.
bool NotePasteData(NoteBuffer& b, const uint8_t* data, size_t size, bool own);

// ---- printing
// Where a printed line goes: text widths and drawing in the text font or
// the stamp font.
class NotePrintSurface {
public:
    virtual ~NotePrintSurface() = default;
    virtual int Width(const std::string& text, bool stamp) = 0;
    virtual void Draw(int x, int y, const std::string& text, bool stamp) = 0;
};
constexpr size_t kPrintLineMax = 2048;  // bytes of one printed line
// Prints one line from the caret between left and right at y and leaves
// the caret at the next line's start: a line too wide breaks after the
// last blank that fits (a word wider than the line is cut where it
// reaches the edge); stamps in the stamp font (with stamps on), soft
// breaks as blanks, a line end ends the line.
void NotePrintLine(NoteBuffer& b, NotePrintSurface& s, bool stamps, int32_t end, int y, int left, int right);

// ---- keyword
constexpr size_t kKeywordMax = 16;
// The word at the caret or the start of the marked block in capitals;
// empty when none.
std::string NoteKeywordAtCaret(NoteBuffer& b);

}  // namespace notes
