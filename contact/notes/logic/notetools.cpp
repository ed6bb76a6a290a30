/*
 * Works on a NoteBuffer through its caret: nearly every tool seeks, steps and edits there, so the
 * order of seeks and steps matters and tools that only look put the caret back at the end. The
 * sort reads the stamps into a list and moves one entry at a time through a work file, keeping the
 * list's offsets in step with the text. Replacing builds on finding, which hands over a match as
 * caret and anchor, and the word count builds on the word search in the same way. Output to files,
 * clipboard and printer walks a range and turns each stamp or byte into the form wanted.
 */
#include "contact/notes/logic/notetools.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace notes {

namespace {

constexpr int64_t kMaxSteps = 1 << 26;  // bounds every walk over a text
constexpr size_t kStampBody = NoteStamp::kSize - 2;  // the bytes between 12 and 13

// Works in 64 bits, so part * 100 cannot overflow for text offsets. The result is cut, not rounded
// (1 of 3 gives 33), and an empty or negative whole gives 0.
int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 0; }

// The character at the caret in ANSI; the caller checked the text end.
uint8_t AnsiAtCaret(const NoteBuffer& b) { return NoteBufferToAnsi(b, b.text[b.caret]); }

bool StampAtCaret(const NoteBuffer& b) { return NoteBufferIsStampAt(b, b.caret); }

// Only letters count, so a digit or an apostrophe ends a word: "don't" is read as "don" and "t".
bool WordChar(const NoteBuffer& b) {
    if (StampAtCaret(b)) return false;
    uint8_t c = AnsiAtCaret(b);
    return c > 32 && AnsiIsAlpha(c);
}

// Inserts one byte unchanged (no code-page or tab handling), keeping the
// line count as typing does.
bool PutRaw(NoteBuffer& b, uint8_t c) {
    if (!NoteBufferPutChar(b, c)) return false;
    // The raw insert bypasses the typing path, so a line end has to be counted here.
    if (IsLineEnd(c)) ++b.line_count;
    NoteBufferStepForward(b);
    return true;
}

// A stamped entry of the sort range. pos is the offset of its stamp and must be corrected after
// each move, since later moves seek by it.
struct SortEntry {
    int32_t date;
    int16_t time;
    int32_t pos;
};

// Writes length positions of text from the caret in the work file's form.
bool EntryWrite(NoteBuffer& b, std::FILE* f, int32_t length) {
    // Rewinding does not shorten the file: after a longer entry its tail stays behind the new one,
    // and the closing 0, 1 is what keeps EntryRead from reading it.
    std::rewind(f);
    const int32_t end = b.caret_offset + length;
    for (int64_t g = 0; g < kMaxSteps && b.caret_offset < end && !NoteBufferAtTextEnd(b); ++g) {
        uint8_t c = b.text[b.caret];
        if (StampAtCaret(b)) {
            std::fputc(kStampStart, f);
            std::fwrite(b.text.data() + b.caret + 1, 1, kStampBody, f);
        } else {
            // The leading 0 marks the next byte as plain text. A text of 0 then 1 is written as 0,
            // 0, 1, which cannot be taken for the end mark 0, 1.
            if (c == 0 || c == kStampStart) std::fputc(0, f);
            std::fputc(c, f);
        }
        if (NoteBufferStepForward(b) == 0) break;
    }
    std::fputc(0, f);
    std::fputc(1, f);
    // EntryMove deletes the entry from the text only after this succeeds, so a full disk must show
    // up here and not at fclose.
    return std::fflush(f) == 0 && !std::ferror(f);
}

// Inserts the work file's entry at the caret.
void EntryRead(NoteBuffer& b, std::FILE* f) {
    // The stream was last written to; C requires a reposition such as this before it may be read.
    std::rewind(f);
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        int c = std::fgetc(f);
        if (c == EOF) break;
        // A stamp's body is taken as a block of fixed size, because its bytes may hold zeros that
        // would otherwise be read as escapes.
        if (c == kStampStart) {
            uint8_t raw[kStampBody];
            if (std::fread(raw, 1, kStampBody, f) != kStampBody) break;
            if (!NoteBufferInsertStampBytes(b, raw)) break;
            continue;
        }
        if (c == 0) {
            c = std::fgetc(f);
            if (c == EOF || c == 1) break;
        }
        if (!PutRaw(b, static_cast<uint8_t>(c))) break;
    }
}

// Moves entry best's text before entry j; its length, 0 when nothing moved.
int32_t EntryMove(NoteBuffer& b, std::FILE* f, std::vector<SortEntry>& list, size_t j, size_t best,
                  int32_t& kept) {
    // Entry best must lie behind entry j. As the text is then removed behind e, the deletion does
    // not shift e itself.
    const int32_t e = list[j].pos, h = list[best].pos;
    if (h <= e) return 0;
    NoteBufferSeek(b, h);
    // Steps off the entry's own stamp first, so that the search for the next entry gives this
    // entry's end.
    NoteBufferStepForward(b);
    NoteBufferNextEntry(b);
    const int32_t l = b.caret_offset, len = l - h;
    NoteBufferSeek(b, h);
    // The copy is complete before anything is deleted; when it fails the text is untouched and the
    // 0 makes the sort stop.
    if (!EntryWrite(b, f, len)) return 0;
    NoteBufferSeek(b, h);
    NoteBufferDeleteEntry(b);
    NoteBufferSeek(b, e);
    EntryRead(b, f);
    // Entries between the two places slide back by the moved length. With entries at 0, 100 and
    // 150 and the text's end at 180, moving the third to the front makes len 30 and the others 30
    // and 130. The moved entry keeps its old pos here; the caller sets it.
    for (size_t k = j; k < list.size(); ++k)
        if (list[k].pos >= e && list[k].pos < h) list[k].pos += len;
    // Keeps the caller's caret on the same character. In a move of 150-180 to 0, a caret at 160
    // was inside the moved entry and becomes 10, one at 120 becomes 150, and one at 180 or later
    // stays.
    if (kept < l) {
        if (kept >= h) kept = e + (kept - h);
        else if (kept >= e) kept += len;
    }
    return len;
}

}  // namespace

// ------------------------------------------------------------ ANSI case

bool AnsiIsUpper(uint8_t c) {
    // Besides A-Z, code page 1252 has four capitals below 0xA0 and the accented range from 0xC0,
    // in which 0xD7 is the multiplication sign.
    return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F ||
           (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool AnsiIsAlpha(uint8_t c) {
    if (AnsiIsUpper(c) || (c >= 'a' && c <= 'z')) return true;
    // These are letters without being capitals; some, such as 0xDF and 0xB5, have no capital in
    // this code page. 0xF7 is the division sign.
    return c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E || c == 0xAA || c == 0xB5 || c == 0xBA ||
           (c >= 0xDF && c != 0xF7);
}

uint8_t AnsiToLower(uint8_t c) {
    if (!AnsiIsUpper(c)) return c;
    if (c == 0x9F) return 0xFF;
    // This group lies 16 apart, not 32: 0x8A becomes 0x9A.
    if (c >= 0x8A && c <= 0x8E) return static_cast<uint8_t>(c + 0x10);
    return static_cast<uint8_t>(c + 32);
}

uint8_t AnsiToUpper(uint8_t c) {
    if (c == 0xFF) return 0x9F;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<uint8_t>(c - 0x10);
    // 0xDF is left out of the range, since subtracting 32 would turn it into the unrelated 0xBF.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<uint8_t>(c - 32);
    return c;
}

// ------------------------------------------------------------ scopes

int NoteScopeFromArgument(int32_t n) { return n >= 1 && n <= 3 ? n - 1 : 0; }

// Scope 1 starts at 0, scope 2 takes anchor and caret in either order, and any other value means
// the entry around the caret. Scopes 0 and 1 may move the caret, so callers note its offset
// beforehand.
NoteRange NoteScopeRange(NoteBuffer& b, int scope) {
    NoteRange r;
    switch (scope) {
    case 1:
        if (b.end_limit != -1) {
            r.end = b.end_limit;
        } else {
            NoteBufferGotoEnd(b);
            r.end = b.caret_offset;
        }
        break;
    case 2:
        r.start = std::min(b.anchor, b.caret_offset);
        r.end = std::max(b.anchor, b.caret_offset);
        break;
    default:
        NoteBufferNextEntry(b);
        r.end = b.caret_offset;
        // The caret stands at the entry's end, which is also the next one's start; one step back
        // puts it inside the entry again before its start is looked for.
        NoteBufferStepBack(b);
        NoteBufferPrevEntry(b);
        r.start = std::min(b.caret_offset, r.end);
        break;
    }
    return r;
}

// ------------------------------------------------------------ sort

bool NoteEntryBefore(bool newest_first, int32_t date_a, int16_t time_a, int32_t date_b, int16_t time_b) {
    // The comparison is strict: equal stamps answer false, which lets the sort leave such entries
    // in their order.
    if (newest_first) return date_b > date_a || (date_b == date_a && time_b > time_a);
    return date_b < date_a || (date_b == date_a && time_b < time_a);
}

// A selection sort on the text itself: for each place the entry due there is found in the list and
// its text moved forward once. Dates 3, 1, 2 sorted oldest first become 1, 3, 2 and then 1, 2, 3
// with two moves. Entries already in place cost no file access.
NoteSortOutcome NoteBufferSortRange(NoteBuffer& b, const std::string& work_name, const NoteSortProgress& progress) {
    NoteSortOutcome out;
    if (b.read_only || NoteBufferCaretProtected(b)) return out;
    auto go_on = [&progress](NoteSortPhase phase, int n, int count, int percent) {
        return !progress || progress(phase, n, count, percent);
    };
    // EntryMove updates this offset with each move, and finish seeks to it.
    int32_t kept = b.caret_offset;
    const int keep_wrap = b.wrap_mode;
    b.wrap_mode = 1;
    // Every return after this point goes through here, so caret and wrap mode are restored on
    // cancelling too. The mark is dropped only after a move, when its offsets no longer enclose
    // the same text.
    auto finish = [&](NoteSortResult result) {
        NoteBufferSeek(b, kept);
        b.wrap_mode = keep_wrap;
        out.result = result;
        if (out.moved) {
            b.changed = true;
            b.repaint_all = true;
            b.marked = false;
        }
        return out;
    };
    if (!go_on(NoteSortPhase::kScanning, 0, 0, 0)) return finish(NoteSortResult::kCancelled);

    int32_t lo = 0, hi = 0;
    if (b.marked) {
        lo = std::min(b.anchor, b.caret_offset);
        hi = std::max(b.anchor, b.caret_offset);
    } else {
        NoteBufferGotoEnd(b);
        hi = b.caret_offset;
    }
    // Protected text stays out of the sort: both limits are raised to its end, which leaves an
    // empty range when the block lies wholly inside it.
    if (!b.earlier_editable) {
        lo = std::max(lo, b.protected_end);
        hi = std::max(hi, b.protected_end);
    }
    // Both limits move on to the next stamp. The last entry touched is thus taken whole, and text
    // before the first stamp, which has no date to sort by, stays where it is.
    NoteBufferSeek(b, hi);
    NoteBufferFindStamp(b, true);
    const int32_t end = b.caret_offset;
    NoteBufferSeek(b, lo);
    NoteBufferFindStamp(b, true);
    const int32_t begin = b.caret_offset;

    std::vector<SortEntry> list;
    NoteBufferSeek(b, begin);
    for (int64_t g = 0; g < kMaxSteps && b.caret_offset < end && NoteBufferFindStamp(b, true); ++g) {
        // The search does not know the range and may have run on to a stamp at or behind its end.
        if (b.caret_offset >= end) break;
        if (!go_on(NoteSortPhase::kReading, static_cast<int>(list.size()) + 1, 0,
                   Percent(b.caret_offset - begin, end - begin)))
            return finish(NoteSortResult::kCancelled);
        NoteStampValues v;
        NoteStampRead(b, b.caret, v);
        list.push_back({v.date, v.time, b.caret_offset});
        // Without this step the next search would find the same stamp again.
        if (NoteBufferStepForward(b) == 0) break;
    }
    out.entries = static_cast<int>(list.size());

    // Opened before the first move, so a failure here leaves the text as it was. Binary mode keeps
    // line ends and stamp bytes from being translated.
    std::FILE* f = std::fopen(work_name.c_str(), "w+b");
    if (!f) return finish(NoteSortResult::kNoWorkFile);
    const bool newest = (b.flags & kPadOpenAtStart) != 0;
    const size_t count = list.size();
    for (size_t j = 0; j < count; ++j) {
        // Cancelling now breaks out instead of returning, so that the work file is still closed
        // and removed. It falls between two moves: no entry is half moved, the first j are in
        // order, and the result is kDone.
        if (!go_on(NoteSortPhase::kSorting, static_cast<int>(j) + 1, static_cast<int>(count),
                   Percent(static_cast<int64_t>(j), static_cast<int64_t>(count))))
            break;
        size_t best = j;
        for (size_t k = j + 1; k < count; ++k)
            if (NoteEntryBefore(newest, list[best].date, list[best].time, list[k].date, list[k].time)) best = k;
        if (best == j) continue;
        const int32_t e = list[j].pos;
        if (EntryMove(b, f, list, j, best, kept) == 0) break;
        out.moved = true;
        // Repeats the move in the list, shifting the entries between by one place, so that the
        // list stays in text order. A plain swap would break both that order and the order of
        // equal stamps.
        std::rotate(list.begin() + static_cast<std::ptrdiff_t>(j), list.begin() + static_cast<std::ptrdiff_t>(best),
                    list.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        list[j].pos = e;
    }
    std::fclose(f);
    std::remove(work_name.c_str());
    return finish(NoteSortResult::kDone);
}

// ------------------------------------------------------------ find

int NoteFindMatchAt(NoteBuffer& b, const std::string& text, int options) {
    const size_t n = text.size();
    if (n == 0) return 0;
    NoteBufferAtTextEnd(b);
    size_t capitals = 0;
    for (size_t i = 0; i < n; ++i) {
        // A search text that runs past the loaded length is no match.
        if (b.caret + i >= b.length) return 0;
        uint8_t c = NoteBufferToAnsi(b, b.text[b.caret + i]);
        uint8_t t = static_cast<uint8_t>(text[i]);
        if (options != 0 ? AnsiToLower(c) != AnsiToLower(t) : c != t) return 0;
        // Capitals are counted in the notepad's text, not in the search text, because the result
        // tells how the replacement is to be written.
        if (AnsiIsUpper(c)) ++capitals;
    }
    // "ABC" gives 1, "Abc" 2 and "abc" 3. A single capital gives 1, so its replacement is put
    // wholly in capitals.
    if (capitals == n) return 1;
    return AnsiIsUpper(AnsiAtCaret(b)) ? 2 : 3;
}

// Tests the caret's own position first, so a caller that wants the next match must have moved off
// the current one. Without a match the caret ends up where the walk stopped, normally at the
// text's end.
int NoteFindForward(NoteBuffer& b, const std::string& text, int options) {
    int found = 0;
    b.marked = false;
    for (int64_t g = 0; g < kMaxSteps && !NoteBufferAtTextEnd(b); ++g) {
        found = NoteFindMatchAt(b, text, options);
        if (found) {
            b.anchor = b.caret_offset + static_cast<int32_t>(text.size());
            b.marked = true;
            break;
        }
        if (NoteBufferStepForward(b) == 0) break;
    }
    b.repaint_all = true;
    return found;
}

// Types other than 1 and 2 return the replacement as given; the rest of a type 2 word is not
// lowered.
std::string NoteReplaceCase(const std::string& replacement, int case_type) {
    std::string out = replacement;
    if (case_type == 1) {
        for (char& c : out) c = static_cast<char>(AnsiToUpper(static_cast<uint8_t>(c)));
    } else if (case_type == 2 && !out.empty()) {
        out[0] = static_cast<char>(AnsiToUpper(static_cast<uint8_t>(out[0])));
    }
    return out;
}

bool NoteReplaceMarkedWord(NoteBuffer& b, const std::string& text, int32_t* end) {
    const int32_t lo = std::min(b.anchor, b.caret_offset), hi = std::max(b.anchor, b.caret_offset);
    if (b.read_only || lo == hi || NoteBufferIsProtectedAt(b, lo) || NoteBufferCaretProtected(b)) return false;
    // ReplaceAtCaret may have set the anchor alone, and the delete works on a marked block.
    b.marked = true;
    NoteBufferDeleteBlock(b);
    if (b.caret_offset != lo || b.anchor != lo) return false;  // the delete was refused
    NoteBufferInsertText(b, text.c_str());
    // The inserted length is read from the caret, not from text.size(), so characters the buffer
    // did not take are not counted. A word of 5 replaced by 8 moves *end by 3.
    if (end) *end += (b.caret_offset - lo) - (hi - lo);
    return true;
}

namespace {

// Replaces the match at the caret; -1 when there is none, 0 when the
// caret's text could not be replaced (stepped over), 1 when replaced.
int ReplaceAtCaret(NoteBuffer& b, const std::string& text, const std::string& replacement, int options) {
    if (b.read_only || NoteBufferCaretProtected(b)) {
        // Moves one on so that the search that follows does not stop at the same place again.
        NoteBufferSeek(b, b.caret_offset + 1);
        return 0;
    }
    int match = NoteFindMatchAt(b, text, options);
    if (match == 0) return -1;
    b.anchor = b.caret_offset + static_cast<int32_t>(text.size());
    // An exact search passes 3, so its replacement goes in with the case it was typed in.
    if (NoteReplaceMarkedWord(b, NoteReplaceCase(replacement, options != 0 ? match : 3), nullptr)) return 1;
    NoteBufferSeek(b, b.caret_offset + 1);
    return 0;
}

}  // namespace

int NoteReplaceOne(NoteBuffer& b, const std::string& text, const std::string& replacement, int options) {
    // Only -1, no match at the caret, ends here; a match that could not be replaced still searches
    // on.
    if (ReplaceAtCaret(b, text, replacement, options) < 0) return 0;
    return NoteFindForward(b, text, options);
}

int NoteReplaceAll(NoteBuffer& b, const std::string& text, const std::string& replacement, int options) {
    int count = 0;
    // After a replacement the caret stands behind the new text, so replacing "a" by "aa" does not
    // find its own result again.
    for (int64_t g = 0; g < kMaxSteps && NoteFindForward(b, text, options); ++g)
        if (ReplaceAtCaret(b, text, replacement, options) > 0) ++count;
    return count;
}

// ------------------------------------------------------------ words

std::string NoteBufferWordAtCaret(NoteBuffer& b) {
    // Skips to the next letter and collects from there. The word is left with the anchor at its
    // start and the caret after its end, the reverse of a find, so a repeated call goes on to the
    // following word.
    b.marked = false;
    for (int64_t g = 0; g < kMaxSteps && !NoteBufferAtTextEnd(b) && !WordChar(b); ++g)
        if (NoteBufferStepForward(b) == 0) break;
    std::string word;
    if (NoteBufferAtTextEnd(b)) return word;
    b.anchor = b.caret_offset;
    for (int64_t g = 0; g < kMaxSteps && !NoteBufferAtTextEnd(b) && WordChar(b); ++g) {
        // Beyond 79 characters the word is no longer collected but still walked, so the mark
        // covers all of it and the next call does not begin in its middle.
        if (word.size() < kFindTextMax - 1) word += static_cast<char>(AnsiAtCaret(b));
        if (NoteBufferStepForward(b) == 0) break;
    }
    b.marked = true;
    return word;
}

int32_t NoteWordCount(NoteBuffer& b) {
    const int32_t kept = b.caret_offset;
    int32_t count = 0;
    NoteBufferGotoStart(b);
    for (int64_t g = 0; g < kMaxSteps && !NoteBufferAtTextEnd(b); ++g) {
        if (NoteBufferWordAtCaret(b).empty()) break;
        ++count;
    }
    b.marked = false;
    b.repaint_all = true;
    NoteBufferSeek(b, kept);
    return count;
}

// ------------------------------------------------------------ text files

std::string NoteFileForm(NoteBuffer& b, bool stamps) {
    if (StampAtCaret(b)) return stamps ? NoteStampText(b, b.caret) : std::string();
    // Line end and tab are tested before the general rule, since both lie below 33 and would come
    // out as blanks.
    uint8_t c = b.text[b.caret];
    if (c == kHardBreak) return "\r\n";
    if (c == '\t') return "\t";
    if (c < 33) return " ";
    return std::string(1, static_cast<char>(c));
}

bool NoteWriteRange(NoteBuffer& b, int scope, bool stamps, const NoteSink& sink,
                    const std::function<bool(int)>& progress) {
    const int32_t kept = b.caret_offset;
    NoteRange r = NoteScopeRange(b, scope);
    int32_t limit = r.end;
    if (scope == 1) {
        // The whole text is walked to its real end, with r.end serving only the percentage; an
        // end_limit of 0 writes nothing.
        limit = b.end_limit == 0 ? 0 : std::numeric_limits<int32_t>::max();
        NoteBufferGotoStart(b);
    } else {
        NoteBufferSeek(b, r.start);
    }
    std::string piece;
    bool whole = true;
    for (int64_t g = 0; g < kMaxSteps && b.caret_offset < limit && !NoteBufferAtTextEnd(b); ++g) {
        if (progress && !progress(Percent(b.caret_offset - r.start, r.end - r.start))) {
            whole = false;
            break;
        }
        piece += NoteFileForm(b, stamps);
        if (piece.size() >= 4096) {
            if (!sink(piece)) {
                whole = false;
                // Emptied so that the write after the loop does not offer the refused piece again.
                piece.clear();
                break;
            }
            piece.clear();
        }
        if (NoteBufferStepForward(b) == 0) break;
    }
    if (!piece.empty() && !sink(piece)) whole = false;
    NoteBufferSeek(b, kept);
    return whole;
}

int32_t NoteInsertFileText(NoteBuffer& b, const std::string& bytes, const std::function<bool(int)>& progress) {
    const bool keep = b.insert_mode;
    b.insert_mode = true;
    int32_t count = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(bytes[i]);
        // With 13 dropped, a 13, 10 pair becomes one line end. A 12 turns into a blank on the next
        // line, so file bytes cannot pass for the start of a stamp.
        if (c == 13) continue;
        if (c < 32 && c != '\t' && c != kHardBreak) c = ' ';
        if (NoteBufferInsertChar(b, c)) ++count;
        if (progress && !progress(Percent(count, static_cast<int64_t>(bytes.size())))) break;
    }
    b.insert_mode = keep;
    b.repaint_all = true;
    return count;
}

// ------------------------------------------------------------ clipboard

bool NoteCopyForms(NoteBuffer& b, NoteClipForms& out, const std::function<bool(int)>& progress) {
    if (b.read_only || !b.marked || b.anchor == b.caret_offset) return false;
    const int32_t lo = std::min(b.anchor, b.caret_offset), hi = std::max(b.anchor, b.caret_offset);
    const int32_t kept = b.caret_offset, anchor = b.anchor;
    NoteBufferSeek(b, lo);
    bool whole = true;
    for (int64_t g = 0; g < kMaxSteps && b.caret_offset < hi && !NoteBufferAtTextEnd(b); ++g) {
        if (progress && !progress(Percent(b.caret_offset - lo, hi - lo))) {
            whole = false;
            break;
        }
        if (StampAtCaret(b)) {
            // The notes form takes the stamp's 40 bytes unchanged, so a paste can restore it; the
            // plain form gets its readable text instead.
            out.notes.append(reinterpret_cast<const char*>(b.text.data()) + b.caret, NoteStamp::kSize);
            for (char c : NoteStampText(b, b.caret))
                out.plain += static_cast<char>(NoteBufferToOem(b, static_cast<uint8_t>(c)));
        } else {
            uint8_t c = b.text[b.caret];
            if (c == kHardBreak) {
                out.notes += '\n';
                out.plain += "\r\n";
            } else {
                // A zero in the text would end the clipboard data early for a reader that stops at
                // the first one, so control codes become blanks.
                char keep = c < 32 ? ' ' : static_cast<char>(c);
                out.notes += keep;
                out.plain += keep;
            }
        }
        if (NoteBufferStepForward(b) == 0) break;
    }
    NoteBufferSeek(b, kept);
    b.anchor = anchor;
    b.repaint_all = true;
    return whole || !out.notes.empty();
}

bool NotePasteData(NoteBuffer& b, const uint8_t* data, size_t size, bool own) {
    if (b.read_only || NoteBufferCaretProtected(b)) return false;
    if (b.marked) NoteBufferDeleteBlock(b);
    const bool keep = b.insert_mode;
    b.insert_mode = true;
    for (size_t i = 0; i < size && data[i] != 0;) {
        uint8_t c = data[i];
        // A stamp's own bytes may hold zeros: it is whole inside the block.
        if (own && c == kStampStart && i + NoteStamp::kSize <= size && data[i + NoteStamp::End::offset] == kStampEnd) {
            NoteBufferInsertStampBytes(b, data + i + 1);
            i += NoteStamp::kSize;
            continue;
        }
        ++i;
        // In foreign text 13, 10 and a lone 13 each make one line end. In the notepad's own data
        // line ends are a bare 10, and a 13 falls through to the blank.
        if (c == 13 && !own) {
            if (i < size && data[i] == kHardBreak) ++i;
            c = kHardBreak;
        } else if (c < 32 && c != '\t' && c != kHardBreak) {
            c = ' ';
        }
        NoteBufferInsertChar(b, c);
    }
    b.insert_mode = keep;
    b.repaint_all = true;
    return true;
}

// ------------------------------------------------------------ printing

void NotePrintLine(NoteBuffer& b, NotePrintSurface& s, bool stamps, int32_t end, int y, int left, int right) {
    // Collects characters until one lies past the edge, then goes back to the last blank. With
    // characters 10 wide, left 0 and right 50, "ab cdef" stops after collecting "ab cde", prints
    // "ab" and leaves the caret on "c"; "abcdefg" has no blank, so "abcde" is printed and the
    // caret goes back to "f".
    int x = left;
    std::string line;
    int32_t break_at = -1;  // the offset after the remembered blank
    size_t break_kept = 0;  // characters collected before it
    bool at_edge = false, full = false;
    for (int64_t g = 0; g < kMaxSteps; ++g) {
        if (b.caret_offset >= end || NoteBufferAtTextEnd(b)) break;
        // Measured without the last character, so the line has already taken one that begins at or
        // past the edge; the code after the loop counts on that.
        if (!line.empty() && x + s.Width(line.substr(0, line.size() - 1), false) >= right) {
            at_edge = true;
            break;
        }
        if (line.size() >= kPrintLineMax - 1) {  // the line buffer is full: the rest goes on the next line
            full = true;
            break;
        }
        if (StampAtCaret(b)) {
            if (stamps) {
                // Text before the stamp is drawn at once because the stamp has another font. The
                // remembered blank then belongs to text already drawn and must be forgotten.
                if (!line.empty()) s.Draw(x, y, line, false);
                x += line.empty() ? 0 : s.Width(line, false);
                line.clear();
                break_at = -1;
                const std::string text = NoteStampText(b, b.caret);
                if (!text.empty()) {
                    s.Draw(x, y, text, true);
                    x += s.Width(text, true);
                }
            }
            NoteBufferStepForward(b);
            continue;
        }
        uint8_t c = AnsiAtCaret(b);
        // Stepping before the tests consumes the line end too, so the next line starts behind it
        // and an empty line still advances.
        NoteBufferStepForward(b);
        if (c == kHardBreak) break;
        if (c == kSoftBlank || c == kSoftSplit) c = ' ';
        // A blank is remembered only when the text before it fits, so the break never leaves an
        // overlong line.
        if (c == ' ' && x + s.Width(line, false) < right) {
            break_at = b.caret_offset;
            break_kept = line.size();
        }
        line += static_cast<char>(c);
    }
    if (line.empty()) return;
    if (at_edge && break_at >= 0) {
        NoteBufferSeek(b, break_at);
        line.resize(break_kept);
    } else if (at_edge && !full && line.size() > 1) {
        // No blank fits: the character past the edge goes to the next line
        // (a blank there is dropped).
        if (line.back() != ' ') NoteBufferStepBack(b);
        line.pop_back();
    }
    s.Draw(x, y, line, false);
}

// ------------------------------------------------------------ keyword

std::string NoteKeywordAtCaret(NoteBuffer& b) {
    // Unlike a word in the word count, a keyword may hold digits and signs; blanks, commas, full
    // stops and stamps end it.
    auto key_at = [&b](uint32_t i) {
        if (i >= b.length || NoteBufferIsStampAt(b, i)) return false;
        uint8_t c = NoteBufferToAnsi(b, b.text[i]);
        return c > 32 && c != ',' && c != '.';
    };
    std::string word;
    if (!b.marked || b.anchor == b.caret_offset) {
        NoteBufferAtTextEnd(b);
        uint32_t p = b.caret;
        if (!key_at(p)) {
            // A caret just behind a word still takes it: on the comma of "Smith-Jones, x" the
            // result is SMITH-JONES. The walk uses a plain index, so the caret does not move.
            if (p > 0 && key_at(p - 1)) --p;
            else return word;
        }
        while (p > 0 && key_at(p - 1)) --p;
        while (word.size() < kKeywordMax && key_at(p)) word += static_cast<char>(NoteBufferToAnsi(b, b.text[p++]));
    } else {
        const int32_t lo = std::min(b.anchor, b.caret_offset), hi = std::max(b.anchor, b.caret_offset);
        const int32_t kept = b.caret_offset, anchor = b.anchor;
        NoteBufferSeek(b, lo);
        for (int64_t g = 0; g < kMaxSteps && b.caret_offset < hi && !NoteBufferAtTextEnd(b) && !key_at(b.caret); ++g)
            if (NoteBufferStepForward(b) == 0) break;
        // Inside a marked block only the start is searched for a key character; after it blanks
        // and commas are kept, so a marked "New York" gives NEW YORK. A stamp, a control code, the
        // block's end or 16 characters end it.
        for (int64_t g = 0; g < kMaxSteps && word.size() < kKeywordMax && b.caret_offset < hi &&
                            !NoteBufferAtTextEnd(b) && !StampAtCaret(b) && b.text[b.caret] >= 32;
             ++g) {
            word += static_cast<char>(AnsiAtCaret(b));
            if (NoteBufferStepForward(b) == 0) break;
        }
        while (!word.empty() && word.back() == ' ') word.pop_back();
        NoteBufferSeek(b, kept);
        b.anchor = anchor;
        b.repaint_all = true;
    }
    for (char& c : word) c = static_cast<char>(AnsiToUpper(static_cast<uint8_t>(c)));
    return word;
}

}  // namespace notes
