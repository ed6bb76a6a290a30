// The edit box's text model (see editbox_logic.h).
#include "controls/editbox_logic.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>

namespace editlogic {
namespace {

// Keeps the edit box's text, line breaks and embedded items in one byte buffer, framed by a first
// and an end record. An edit changes the buffer at the caret, then Reflow rebuilds the soft breaks
// and line heights from a start record and RecomputeCaret derives the caret's pixel place from the
// result. Walks step from element to element, since the bytes inside a record or item can hold any
// value. Edits that may run out of capacity take a Snapshot first and put it back when Reflow
// reports failure.
constexpr size_t kNone = static_cast<size_t>(-1);

// The parameter is unsigned because std::isalpha is undefined for negative values other than EOF,
// which plain char could deliver for bytes above 127.
bool DefaultIsLetter(unsigned char c) { return std::isalpha(c) != 0; }
bool IsBlank(uint8_t b) { return b == ' ' || b == '\t' || b == '\v' || b == '\f' || b == '\r' || b == '\n'; }

}  // namespace

// Holds the state that an edit with its reflow can change: bytes, caret, selection and the cached
// layout numbers. Metrics and callbacks are not part of it. Save fills it by position, so a new
// field must take the same place here and there, and be added to Restore.
struct EditModel::Snapshot {
    std::vector<uint8_t> buf;
    size_t caret, anchor;
    bool selecting;
    int caretX, caretTop, scrollTop, lineCount, scrollLine;
};

EditModel::Snapshot EditModel::Save() const {
    return {buf_, caret_, anchor_, selecting_, caretX_, caretTop_, scrollTop_, lineCount_, scrollLine_};
}

void EditModel::Restore(const Snapshot& saved) {
    buf_ = saved.buf;
    caret_ = saved.caret;
    anchor_ = saved.anchor;
    selecting_ = saved.selecting;
    caretX_ = saved.caretX;
    caretTop_ = saved.caretTop;
    scrollTop_ = saved.scrollTop;
    lineCount_ = saved.lineCount;
    scrollLine_ = saved.scrollLine;
}

EditModel::EditModel() : isLetter_(DefaultIsLetter) {
    for (int& w : widths_) w = 8;
    // Even an empty model needs its first and end records, because the walks over the buffer stop
    // at records and do not test for the buffer's end.
    SetText(nullptr, 0);
}

// Only stores the numbers; breaks and heights already in the buffer keep their old values until a
// reflow runs, for instance through ReflowAll.
void EditModel::SetMetrics(const int widths[256], int fontHeight, int tabWidth) {
    std::copy(widths, widths + 256, widths_);
    fontHeight_ = fontHeight;
    tabWidth_ = tabWidth;
}

// Heights are stored low byte first in 16 bits, so 300 becomes 0x2C, 0x01 and anything above 65535
// loses its high part.
void EditModel::SetUpper(size_t rec, int h) {
    buf_[rec + 2] = static_cast<uint8_t>(h);
    buf_[rec + 3] = static_cast<uint8_t>(h >> 8);
}

void EditModel::SetOwn(size_t rec, int h) {
    buf_[rec + 4] = static_cast<uint8_t>(h);
    buf_[rec + 5] = static_cast<uint8_t>(h >> 8);
}

// A record is seven bytes: 0x01, the type, the height of the line above it, the height of the line
// it opens, and 0x02. The distinct first and last bytes let walks recognise it from either side.
void EditModel::WriteRecord(size_t pos, uint8_t type, int upper, int own) {
    buf_[pos] = 0x01;
    buf_[pos + 1] = type;
    SetUpper(pos, upper);
    SetOwn(pos, own);
    buf_[pos + 6] = 0x02;
}

// Looks only at the first byte, so pos must be an element boundary. Inside a record a height byte
// of 3 would pass for the start of an item.
Element EditModel::ElementAt(size_t pos) const {
    if (buf_[pos] == 0x01) return {ElementKind::kRecord, kRecordSize};
    if (buf_[pos] == 0x03) return {ElementKind::kItem, kItemSize};
    return {ElementKind::kChar, 1};
}

// Works from the closing byte in front of pos: 0x02 ends a record and 0x04 ends an item. Plain
// text cannot be mistaken for either, because SetText and InsertText turn bytes 1 to 4 into
// blanks. Needs an element boundary greater than zero.
size_t EditModel::PreviousElement(size_t pos) const {
    assert(pos > 0);
    uint8_t last = buf_[pos - 1];
    if (last == 0x02) return pos - kRecordSize;
    if (last == 0x04) return pos - kItemSize;
    return pos - 1;
}

// Finds the record that opens the line holding pos. The search begins with the element before pos,
// so a pos that is itself a record belongs to the line above it; PreviousRecord depends on this.
size_t EditModel::LineRecordOf(size_t pos) const {
    size_t p = pos;
    while (p > 0) {
        size_t q = PreviousElement(p);
        if (IsRecord(q)) return q;
        p = q;
    }
    return 0;
}

size_t EditModel::PreviousRecord(size_t rec) const { return rec == 0 ? 0 : LineRecordOf(rec); }

// Gives the pen position after the element at pos. The current x is needed because a tab's width
// depends on where it starts; records take no width.
int EditModel::Advance(size_t pos, int x) const {
    uint8_t b = buf_[pos];
    if (b == 0x01) return x;
    if (b == 0x03) {
        Item it;
        ItemAt(pos, &it);
        return x + it.width;
    }
    if (b == '\t' && tabWidth_ > 0) return NextTabStop(x);
    return x + widths_[b];
}

// Returns false and leaves out untouched when pos holds no complete item, so callers can use it as
// a test too. The fields are read low byte first, matching the layout InsertItem writes.
bool EditModel::ItemAt(size_t pos, Item* out) const {
    if (pos + kItemSize > buf_.size() || buf_[pos] != 0x03) return false;
    const uint8_t* p = &buf_[pos + 1];
    out->width = static_cast<uint16_t>(p[0] | (p[1] << 8));
    out->height = static_cast<uint16_t>(p[2] | (p[3] << 8));
    out->kind = static_cast<uint16_t>(p[4] | (p[5] << 8));
    out->value = static_cast<uint16_t>(p[6] | (p[7] << 8));
    out->data = static_cast<uint32_t>(p[8]) | (static_cast<uint32_t>(p[9]) << 8) |
                (static_cast<uint32_t>(p[10]) << 16) | (static_cast<uint32_t>(p[11]) << 24);
    return true;
}

// Positions after pos move by delta; a position equal to pos moves too when
// withEqual is set.
void EditModel::InsertBytes(size_t pos, const uint8_t* bytes, size_t n) {
    buf_.insert(buf_.begin() + static_cast<std::ptrdiff_t>(pos), bytes, bytes + n);
    // A position equal to pos stays in front of the new bytes. Callers that want the caret behind
    // them, such as InsertText, set it themselves.
    if (caret_ > pos) caret_ += n;
    if (anchor_ > pos) anchor_ += n;
}

// Positions behind the erased range shift down by n and those inside it fall back to pos. Erasing
// 7 bytes at 20 takes a caret at 30 to 23 and one at 24 to 20.
void EditModel::EraseBytes(size_t pos, size_t n) {
    buf_.erase(buf_.begin() + static_cast<std::ptrdiff_t>(pos), buf_.begin() + static_cast<std::ptrdiff_t>(pos + n));
    auto fix = [&](size_t& p) {
        if (p >= pos + n) p -= n;
        else if (p > pos) p = pos;
    };
    fix(caret_);
    fix(anchor_);
}

// Rebuilds the line table from the records on each call. A line ends at the next record's
// position, and the end record closes the last line without opening another, so an empty text
// still gives one line.
std::vector<Line> EditModel::Lines() const {
    std::vector<Line> lines;
    int top = 0;
    size_t rec = 0;
    while (rec < buf_.size() && TypeAt(rec) != kEnd) {
        size_t p = rec + kRecordSize;
        while (!IsRecord(p)) p += ElementAt(p).size;
        Line l{rec, rec + kRecordSize, p, top, Own(rec)};
        lines.push_back(l);
        top += l.height;
        rec = p;
    }
    return lines;
}

int EditModel::DocumentHeight() const {
    int h = 0;
    for (const Line& l : Lines()) h += l.height;
    return h;
}

// Measures only the given range, with the font height as the minimum. Reflow uses it when a word
// moves down, because an item in that word must no longer count for the line above.
int EditModel::LineHeightBetween(size_t from, size_t to) const {
    int h = fontHeight_;
    for (size_t p = from; p < to; p += ElementAt(p).size) {
        Item it;
        if (ItemAt(p, &it) && it.height > h) h = it.height;
    }
    return h;
}

// ---- text in and out -----------------------------------------------------------

bool EditModel::SetText(const char* text, size_t length) {
    buf_.assign(2 * kRecordSize, 0);
    WriteRecord(0, kFirst, 0, fontHeight_);
    WriteRecord(kRecordSize, kEnd, fontHeight_, 0);
    caret_ = anchor_ = kFirstPosition;
    selecting_ = false;
    caretX_ = 2;
    caretTop_ = scrollTop_ = scrollLine_ = lineCount_ = 0;
    bool whole = true;
    if (text && length > 0) {
        size_t room = kCapacity - buf_.size();
        if (length > room) {
            length = room;
            whole = false;
        }
        std::vector<uint8_t> bytes(text, text + length);
        // Bytes 1 to 4 mark records and items in the buffer, so from outside they may only enter
        // as blanks.
        for (uint8_t& b : bytes)
            if (b >= 1 && b <= 4) b = ' ';
        buf_.insert(buf_.begin() + kFirstPosition, bytes.begin(), bytes.end());
        // A text that leaves no room for its breaks keeps long lines.
        if (!Reflow(0, true)) whole = false;
    }
    caret_ = anchor_ = kFirstPosition;
    RecomputeCaret();
    return whole;
}

void EditModel::ReflowAll(bool caretToStart) {
    Reflow(0, true);
    if (caretToStart) {
        caret_ = kFirstPosition;
        scrollLine_ = 0;
    }
    RecomputeCaret();
}

// Gives back each hard break in the form it came in, while soft breaks add nothing because they
// exist only for layout. An item becomes one blank.
std::string EditModel::Export() const {
    std::string out;
    for (size_t p = kFirstPosition; p < EndRecord(); p += ElementAt(p).size) {
        uint8_t b = buf_[p];
        if (b == 0x01) {
            switch (TypeAt(p)) {
            case kCR: out += '\r'; break;
            case kLF: out += '\n'; break;
            case kCRLF: out += "\r\n"; break;
            case kLFCR: out += "\n\r"; break;
            default: break;
            }
        } else if (b == 0x03) {
            out += ' ';
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// The result counts the terminator, and a result of size + 1 tells that the text was cut. For
// "hello", a size of 6 copies all and returns 6, while a size of 4 writes "hel" plus the
// terminator and returns 5. A null buffer or a size below 1 returns 0.
long long EditModel::CopyOut(char* out, long long size) const {
    if (!out || size <= 0) return 0;
    std::string text = Export();
    if (static_cast<long long>(text.size()) + 1 <= size) {
        std::memcpy(out, text.c_str(), text.size() + 1);
        return static_cast<long long>(text.size()) + 1;
    }
    std::memcpy(out, text.data(), static_cast<size_t>(size - 1));
    out[size - 1] = '\0';
    return size + 1;
}

std::string EditModel::SelectionText() const {
    std::string out;
    if (!selecting_) return out;
    for (size_t p = SelectionLow(); p < SelectionHigh(); p += ElementAt(p).size) {
        uint8_t b = buf_[p];
        // Soft breaks come out as line ends here as well, unlike in Export.
        if (b == 0x01) out += "\r\n";
        else if (b == 0x03) out += ' ';
        else out += static_cast<char>(b);
    }
    return out;
}

// ---- reflow --------------------------------------------------------------

size_t EditModel::ReflowStart(size_t pos) const {
    size_t rec = LineRecordOf(pos);
    if (TypeAt(rec) == kSoft) rec = PreviousRecord(rec);
    return rec;
}

// Lays out text from startRecord, which must be a record's position. Old soft breaks are dropped
// or reused, raw line ends become records, and new soft breaks go in where a line gets too wide.
// Without full it stops at the first hard break, since wrapping never reaches across one. Returns
// false if capacity denied a record; the bytes stay consistent, but callers that need all or
// nothing must restore a snapshot.
bool EditModel::Reflow(size_t startRecord, bool full) {
    bool ok = true;
    size_t rec = startRecord;
    SetOwn(rec, fontHeight_);
    int lineHeight = fontHeight_;
    size_t lineStart = rec + kRecordSize;
    int x = 2;
    bool atBoundary = true;
    // Start of the word being measured, or kNone between words. atBoundary tells that the next
    // non-blank element begins one.
    size_t wordStart = kNone;
    size_t p = lineStart;
    bool noRoom = false;  // no room left for a further break
    // Restarts the measuring behind record r. It also moves p back there, so a word carried down
    // from the line above is measured again on its new line.
    auto newLine = [&](size_t r) {
        rec = r;
        lineHeight = Own(r);
        lineStart = r + kRecordSize;
        x = 2;
        atBoundary = true;
        wordStart = kNone;
        p = lineStart;
    };
    while (p < buf_.size()) {
        uint8_t b = buf_[p];
        if (b == 0x01) {
            uint8_t type = TypeAt(p);
            if (type == kSoft) {
                // An old soft break is removed and the line goes on with the text behind it,
                // keeping x and the current word. Whether a break is needed again is decided by
                // width alone.
                EraseBytes(p, kRecordSize);
                --lineCount_;
                continue;
            }
            // The height is final only when the line's end is reached, so the closing record
            // receives it here.
            SetUpper(p, lineHeight);
            if (type == kEnd || !full) break;
            SetOwn(p, fontHeight_);
            newLine(p);
            continue;
        }
        if (b == '\r' || b == '\n') {
            // Two different line-end bytes in a row form one break, taken greedily: "\n\r\n"
            // becomes a kLFCR followed by a kLF, which Export turns back into the same three
            // bytes.
            uint8_t next = p + 1 < buf_.size() ? buf_[p + 1] : 0;
            uint8_t type;
            size_t n = 2;
            if (b == '\r' && next == '\n') type = kCRLF;
            else if (b == '\n' && next == '\r') type = kLFCR;
            else {
                type = b == '\r' ? kCR : kLF;
                n = 1;
            }
            // The record replaces n bytes, so only the difference counts against the capacity: 5
            // bytes for "\r\n" and 6 for a single one.
            if (buf_.size() - n + kRecordSize > kCapacity) {
                ok = false;  // no room for the record: the byte stays a character
                x += widths_[b];
                atBoundary = true;
                wordStart = kNone;
                ++p;
                continue;
            }
            // The record takes the bytes' place; positions inside them go behind it.
            auto fix = [&](size_t& q) {
                if (q >= p + n) q += kRecordSize - n;
                else if (q > p) q = p + kRecordSize;
            };
            fix(caret_);
            fix(anchor_);
            buf_.erase(buf_.begin() + static_cast<std::ptrdiff_t>(p), buf_.begin() + static_cast<std::ptrdiff_t>(p + n));
            buf_.insert(buf_.begin() + static_cast<std::ptrdiff_t>(p), kRecordSize, 0);
            WriteRecord(p, type, lineHeight, fontHeight_);
            ++lineCount_;
            if (!full) break;
            newLine(p);
            continue;
        }
        bool blank = false;
        size_t size = 1;
        if (b == 0x03) {
            Item it;
            ItemAt(p, &it);
            // An item counts as part of a word, so it stays together with letters that touch it.
            if (atBoundary) {
                wordStart = p;
                atBoundary = false;
            }
            x += it.width;
            if (it.height > lineHeight) {
                lineHeight = it.height;
                SetOwn(rec, lineHeight);
            }
            size = kItemSize;
        } else if (b == '\t' && tabWidth_ > 0) {
            blank = true;
            x = NextTabStop(x);
        } else {
            if (IsBlank(b)) blank = true;
            else if (atBoundary) {
                wordStart = p;
                atBoundary = false;
            }
            x += widths_[b];
        }
        if (blank) {
            atBoundary = true;
            wordStart = kNone;
        }
        p += size;
        // Two pixels stay free on each side. With a client width of 100 and characters 8 wide,
        // twelve end at 2 + 96 = 98 and fit, while the thirteenth reaches 106 and forces a break.
        // Once noRoom is set, no further soft break is tried in this call.
        if (x <= clientWidth_ - 2 || noRoom) continue;
        // Break the line: before a word that did not begin it, else after the element.
        size_t breakAt = (!blank && wordStart != kNone && wordStart != lineStart) ? wordStart : p;
        int finished = LineHeightBetween(lineStart, breakAt);
        if (breakAt < buf_.size() && IsRecord(breakAt)) {
            // A hard or end record here is left to the next turn of the loop, which writes its
            // upper height. A soft one is already in the right place, so it is reused and
            // lineCount_ stays as it is.
            if (TypeAt(breakAt) != kSoft) continue;  // the next line's record serves
            SetOwn(rec, finished);
            SetUpper(breakAt, finished);
            SetOwn(breakAt, fontHeight_);
            newLine(breakAt);
            continue;
        }
        if (buf_.size() + kRecordSize > kCapacity) {
            ok = false;  // no room for a break: the line stays long
            noRoom = true;
            continue;
        }
        uint8_t blankRecord[kRecordSize] = {};
        InsertBytes(breakAt, blankRecord, kRecordSize);
        WriteRecord(breakAt, kSoft, finished, fontHeight_);
        SetOwn(rec, finished);
        ++lineCount_;
        newLine(breakAt);
    }
    RecomputeCaret();
    return ok;
}

void EditModel::RecomputeCaret() {
    size_t rec = LineRecordOf(caret_);
    int top = 0;
    for (size_t r = 0; r < rec;) {
        top += Own(r);
        size_t p = r + kRecordSize;
        while (!IsRecord(p)) p += ElementAt(p).size;
        r = p;
    }
    caretTop_ = top;
    int x = 2;
    for (size_t p = rec + kRecordSize; p < caret_; p += ElementAt(p).size) x = Advance(p, x);
    caretX_ = x;
}

// ---- edits ---------------------------------------------------------------

bool EditModel::InsertText(const char* text, size_t length, bool fullReflow) {
    if (!text) return false;
    if (length == 0) return true;
    if (buf_.size() + length > kCapacity) return false;
    Snapshot saved = Save();
    // Taken before the insertion; the record lies in front of the caret, so its position stays
    // valid afterwards.
    size_t start = ReflowStart(caret_);
    std::vector<uint8_t> bytes(text, text + length);
    for (uint8_t& b : bytes)
        if (b >= 1 && b <= 4) b = ' ';
    size_t at = caret_;
    InsertBytes(at, bytes.data(), bytes.size());
    caret_ = at + bytes.size();
    if (!Reflow(start, fullReflow)) {
        Restore(saved);
        return false;
    }
    return true;
}

bool EditModel::InsertBreak() {
    if (buf_.size() + kRecordSize > kCapacity) return false;
    Snapshot saved = Save();
    size_t start = ReflowStart(caret_);
    int lineHeight = Own(LineRecordOf(caret_));
    size_t at = caret_;
    uint8_t blankRecord[kRecordSize] = {};
    InsertBytes(at, blankRecord, kRecordSize);
    WriteRecord(at, kCRLF, lineHeight, fontHeight_);
    caret_ = at + kRecordSize;
    // InsertBytes leaves an anchor at the insertion point in front of the break, so it is moved to
    // follow the caret.
    if (anchor_ == at) anchor_ = caret_;
    ++lineCount_;
    ++scrollLine_;
    // The first pass ends at the new hard break, so the line behind it needs a pass of its own.
    // Its record is looked up again because the first pass may have shifted it. Calling Reflow on
    // the left of && makes the second pass run even if the first failed.
    bool ok = Reflow(start, false);
    ok = Reflow(LineRecordOf(caret_), false) && ok;
    if (!ok) {
        Restore(saved);
        return false;
    }
    return true;
}

// Removes the element at pos (a record, an item with consent, a character).
// False when an item was kept.
bool EditModel::RemoveElementWithConsent(size_t pos, bool& changed) {
    Element e = ElementAt(pos);
    if (e.kind == ElementKind::kItem) {
        Item it;
        ItemAt(pos, &it);
        // Without a consent callback an item is kept. Nothing has been altered at this point, so
        // callers can return without restoring.
        if (!consent_ || !consent_(it.value)) return false;
    }
    if (e.kind == ElementKind::kRecord) --lineCount_;
    EraseBytes(pos, e.size);
    changed = true;
    return true;
}

bool EditModel::Backspace(bool& changed) {
    changed = false;
    if (selecting_) {
        // DeleteSelection does nothing unless selecting_ is set, so the selection may be ended
        // only afterwards.
        DeleteSelection(changed);
        EndSelection();
        return true;
    }
    if (caret_ <= kFirstPosition) return false;
    Snapshot saved = Save();
    size_t prev = PreviousElement(caret_);
    // Must be read before the removal, after which the bytes at prev belong to another element.
    bool record = IsRecord(prev);
    if (!RemoveElementWithConsent(prev, changed)) {
        changed = true;  // a kept item: the parent still hears of the edit
        return true;
    }
    if (record && scrollLine_ > 0) --scrollLine_;
    if (!Reflow(ReflowStart(caret_), false)) {
        Restore(saved);
        changed = false;
        return false;
    }
    return true;
}

bool EditModel::DeleteForward(bool& changed) {
    changed = false;
    if (selecting_) {
        DeleteSelection(changed);
        EndSelection();
        return true;
    }
    if (caret_ >= EndRecord()) return false;
    Snapshot saved = Save();
    if (!RemoveElementWithConsent(caret_, changed)) {
        changed = true;
        return true;
    }
    // The caret itself stays put, but the text behind it has moved up, so its line has to be
    // wrapped anew.
    if (!Reflow(ReflowStart(caret_), false)) {
        Restore(saved);
        changed = false;
        return false;
    }
    return true;
}

// Collapses caret and anchor to the low end, then removes elements there one by one until the
// selected bytes are used up. An item that is refused stops the loop, and it stays together with
// the rest of the range. The selection flag is left for the caller to clear.
void EditModel::DeleteSelection(bool& changed) {
    if (!selecting_) return;
    // scrollLine_ goes down only if the caret was at the high end; a caret at the low end had none
    // of the removed breaks above it.
    bool caretAfter = caret_ > anchor_;
    size_t low = SelectionLow();
    size_t high = SelectionHigh();
    caret_ = low;
    anchor_ = low;
    size_t remaining = high - low;
    while (remaining > 0 && caret_ < EndRecord()) {
        Element e = ElementAt(caret_);
        if (e.size > remaining) break;
        bool record = e.kind == ElementKind::kRecord;
        if (!RemoveElementWithConsent(caret_, changed)) break;
        if (record && caretAfter && scrollLine_ > 0) --scrollLine_;
        remaining -= e.size;
    }
    // Deleting joins lines, which never needs more breaks than were removed.
    Reflow(ReflowStart(caret_), false);
}

// Counts as Export does: a pair break is two characters, a soft break none, an item one. The
// result lies behind the element that reaches index, so in "ab\r\ncd" both 3 and 4 give the
// position before "c". An index below 1 or past the text gives the first position.
size_t CharIndexToPosition(const EditModel& m, long long index) {
    if (index <= 0) return kFirstPosition;
    const auto& buf = m.buffer();
    long long count = 0;
    for (size_t p = kFirstPosition; p < m.EndRecord(); p += m.ElementAt(p).size) {
        if (buf[p] == 0x01) {
            uint8_t t = buf[p + 1];
            count += (t == kCR || t == kLF) ? 1 : (t == kCRLF || t == kLFCR) ? 2 : 0;
        } else {
            ++count;
        }
        if (count >= index) return p + m.ElementAt(p).size;
    }
    return kFirstPosition;
}

// Puts an item over the character at the position, or in front of a record or item found there. A
// negative index means the caret. The end of the text is refused, as is an insertion that would
// exceed the capacity.
bool EditModel::InsertItem(long long charIndex, const Item& item) {
    size_t pos = charIndex < 0 ? caret_ : CharIndexToPosition(*this, charIndex);
    if (pos >= EndRecord()) return false;
    bool replace = ElementAt(pos).kind == ElementKind::kChar;
    size_t grow = replace ? kItemSize - 1 : kItemSize;
    if (buf_.size() + grow > kCapacity) return false;
    Snapshot saved = Save();
    uint8_t bytes[kItemSize] = {0x03,
                                static_cast<uint8_t>(item.width), static_cast<uint8_t>(item.width >> 8),
                                static_cast<uint8_t>(item.height), static_cast<uint8_t>(item.height >> 8),
                                static_cast<uint8_t>(item.kind), static_cast<uint8_t>(item.kind >> 8),
                                static_cast<uint8_t>(item.value), static_cast<uint8_t>(item.value >> 8),
                                static_cast<uint8_t>(item.data), static_cast<uint8_t>(item.data >> 8),
                                static_cast<uint8_t>(item.data >> 16), static_cast<uint8_t>(item.data >> 24),
                                0x04};
    size_t start = ReflowStart(pos);
    // The caret (and the anchor) move with the text after the item.
    bool caretAt = caret_ == pos, anchorAt = anchor_ == pos;
    if (replace) {
        // The swap is done directly because EraseBytes followed by InsertBytes would pull a caret
        // just behind the character to the front of the item. Here it moves by grow and stays
        // behind it.
        buf_.erase(buf_.begin() + static_cast<std::ptrdiff_t>(pos));
        buf_.insert(buf_.begin() + static_cast<std::ptrdiff_t>(pos), bytes, bytes + kItemSize);
        if (caret_ > pos) caret_ += grow;
        if (anchor_ > pos) anchor_ += grow;
    } else {
        InsertBytes(pos, bytes, kItemSize);
    }
    if (caretAt) caret_ = pos + kItemSize;
    if (anchorAt) anchor_ = pos + kItemSize;
    if (!Reflow(start, false)) {
        Restore(saved);
        return false;
    }
    return true;
}

// Removes the first item with this value and does not ask for consent.
bool EditModel::RemoveItem(uint16_t value) {
    for (size_t p = kFirstPosition; p < EndRecord(); p += ElementAt(p).size) {
        Item it;
        if (ItemAt(p, &it) && it.value == value) {
            EraseBytes(p, kItemSize);
            RecomputeCaret();
            return true;
        }
    }
    return false;
}

// Returns the number of exported characters in front of the item, the same count
// CharIndexToPosition takes. For "a", a CRLF break and then the item it is 3. Zero means the item
// stands first or was not found.
long long EditModel::FindItem(uint16_t value) const {
    long long count = 0;
    for (size_t p = kFirstPosition; p < EndRecord(); p += ElementAt(p).size) {
        Item it;
        if (ItemAt(p, &it)) {
            if (it.value == value) return count;
            ++count;
        } else if (buf_[p] == 0x01) {
            uint8_t t = TypeAt(p);
            count += (t == kCR || t == kLF) ? 1 : (t == kCRLF || t == kLFCR) ? 2 : 0;
        } else {
            ++count;
        }
    }
    return 0;
}

// ---- caret ---------------------------------------------------------------

bool EditModel::StepLeft() {
    if (caret_ <= kFirstPosition) return false;
    size_t prev = PreviousElement(caret_);
    if (IsRecord(prev)) {
        // The record crossed holds the height of the line above it, so the new top is known
        // without a walk from the start. The page moves rely on this running value; caretX_ waits
        // for RecomputeCaret.
        caretTop_ -= Upper(prev);
        if (scrollLine_ > 0) --scrollLine_;
    }
    caret_ = prev;
    return true;
}

bool EditModel::StepRight() {
    if (caret_ >= EndRecord()) return false;
    if (IsRecord(caret_)) {
        caretTop_ += Upper(caret_);
        ++scrollLine_;
        if (scrollLine_ >= lineCount_) lineCount_ = scrollLine_ + 1;
    }
    caret_ += ElementAt(caret_).size;
    return true;
}

// Compares x with each element boundary of the line and keeps the closest; later decides ties.
// With 8 pixel characters the first boundaries are 2 and 10, so x = 6 is 4 away from both and
// later picks 10.
size_t EditModel::NearestInLine(size_t record, int x, bool later) const {
    size_t best = record + kRecordSize;
    int pen = 2;
    int bestDist = std::abs(pen - x);
    for (size_t p = record + kRecordSize; !IsRecord(p); p += ElementAt(p).size) {
        pen = Advance(p, pen);
        size_t boundary = p + ElementAt(p).size;
        int d = std::abs(pen - x);
        if (d < bestDist || (later && d == bestDist)) {
            best = boundary;
            bestDist = d;
        }
    }
    return best;
}

// Steps that can tell at once that they cannot move return false early with the caret unchanged.
// The others set caret_ and leave its pixel place to the RecomputeCaret call at the end.
bool EditModel::Move(Step step) {
    bool moved = true;
    switch (step) {
    case Step::kLeft: moved = StepLeft(); break;
    case Step::kRight: moved = StepRight(); break;
    case Step::kWordLeft: {
        if (caret_ <= kFirstPosition) return false;
        size_t prev = PreviousElement(caret_);
        if (!IsRecord(prev) && !IsItem(prev)) {
            size_t p = caret_;
            while (p > kFirstPosition && buf_[p - 1] == ' ') --p;
            while (p > kFirstPosition) {
                uint8_t b = buf_[p - 1];
                if (b == ' ' || b == 0x02 || b == 0x04) break;
                --p;
            }
            caret_ = p;
        } else {
            moved = StepLeft();
        }
        break;
    }
    case Step::kWordRight: {
        if (caret_ >= EndRecord()) return false;
        if (IsRecord(caret_) || IsItem(caret_)) {
            moved = StepRight();
        } else {
            size_t p = caret_;
            while (!IsRecord(p) && !IsItem(p) && buf_[p] != ' ') ++p;
            while (buf_[p] == ' ') ++p;
            caret_ = p;
        }
        break;
    }
    case Step::kLineUp: {
        size_t rec = LineRecordOf(caret_);
        if (rec == 0) return false;
        if (scrollLine_ > 0) --scrollLine_;
        // Aims for the caret's current x. RecomputeCaret then sets caretX_ to the place actually
        // reached, and the next vertical step starts from that.
        caret_ = NearestInLine(PreviousRecord(rec), caretX_, true);
        break;
    }
    case Step::kLineDown: {
        size_t next = caret_;
        while (!IsRecord(next)) next += ElementAt(next).size;
        if (TypeAt(next) == kEnd) return false;
        ++scrollLine_;
        caret_ = NearestInLine(next, caretX_, true);
        break;
    }
    case Step::kLineStart: caret_ = LineRecordOf(caret_) + kRecordSize; break;
    case Step::kLineEnd:
        while (!IsRecord(caret_)) caret_ += ElementAt(caret_).size;
        break;
    case Step::kTextStart:
        caret_ = kFirstPosition;
        scrollLine_ = 0;
        break;
    case Step::kTextEnd:
        while (StepRight()) {
        }
        lineCount_ = scrollLine_;
        break;
    case Step::kPageUp: {
        int old = caretTop_;
        while (caretTop_ > old - clientHeight_ && StepLeft()) {
        }
        caret_ = LineRecordOf(caret_) + kRecordSize;
        break;
    }
    case Step::kPageDown: {
        int old = caretTop_;
        // The top changes only when a record is crossed, so the loop ends at the start of a line
        // or at the end of the text.
        while (caretTop_ < old + clientHeight_ && StepRight()) {
        }
        break;
    }
    }
    RecomputeCaret();
    return moved;
}

// Places the caret in front of the element under x, without rounding to the nearer edge: for a
// first character 8 wide, x = 9 lands before it and x = 10 behind it. A y outside the text picks
// the first or last line.
void EditModel::SetCaretAt(int x, int y) {
    int docY = y + scrollTop_;
    std::vector<Line> lines = Lines();
    size_t index = 0;
    while (index + 1 < lines.size() && docY >= lines[index].top + lines[index].height) ++index;
    const Line& l = lines[index];
    int pen = 2;
    size_t p = l.start;
    for (; p < l.end; p += ElementAt(p).size) {
        int right = Advance(p, pen);
        if (right > x) break;
        pen = right;
    }
    caret_ = p;
    scrollLine_ = static_cast<int>(index);
    RecomputeCaret();
}

// Blanks before the caret are skipped first, so in "ab cd" a caret right before "c" selects "ab",
// while one after "c" selects "cd".
void EditModel::SelectWordAround() {
    size_t p = caret_;
    while (p > kFirstPosition && buf_[p - 1] == ' ') --p;
    while (p > kFirstPosition) {
        uint8_t b = buf_[p - 1];
        if (b == ' ' || b == 0x02 || b == 0x04) break;
        --p;
    }
    anchor_ = p;
    selecting_ = true;
    size_t e = p;
    while (e < EndRecord() && !IsRecord(e) && !IsItem(e) && buf_[e] != ' ') ++e;
    caret_ = e;
    RecomputeCaret();
}

// Moves the view by the smallest amount that shows a font-high strip at the caret. With a top of
// 96, a font height of 16 and a client height of 80, scrollTop_ goes from 0 to 32. Returns whether
// it changed.
bool EditModel::ScrollIntoView() {
    int old = scrollTop_;
    if (caretTop_ < scrollTop_) scrollTop_ = caretTop_;
    if (caretTop_ + fontHeight_ > scrollTop_ + clientHeight_) scrollTop_ = caretTop_ + fontHeight_ - clientHeight_;
    if (scrollTop_ < 0) scrollTop_ = 0;
    return scrollTop_ != old;
}

// Codes 0 and 1 scroll one font height up or down, 2 and 3 one client height; other codes do
// nothing. The caret stays where it is, and the result tells whether the view moved.
bool EditModel::ScrollBy(int code) {
    int old = scrollTop_;
    int limit = fontHeight_ * lineCount_;
    switch (code) {
    case 0:
        if (scrollTop_ > 0) {
            scrollTop_ = std::max(0, scrollTop_ - fontHeight_);
            if (scrollLine_ > 0) --scrollLine_;
        }
        break;
    case 1:
        if (scrollTop_ < limit) {
            scrollTop_ += fontHeight_;
            if (scrollLine_ < lineCount_ - 1) ++scrollLine_;
        }
        break;
    case 2:
        if (scrollTop_ > 0) scrollTop_ = std::max(0, scrollTop_ - clientHeight_);
        break;
    case 3:
        if (scrollTop_ < limit) scrollTop_ += clientHeight_;
        break;
    }
    return scrollTop_ != old;
}

// ---- word operations -----------------------------------------------------

size_t EditModel::NextWord(size_t pos) const {
    if (pos >= EndRecord()) return 0;
    size_t p = pos;
    if (IsRecord(p) || IsItem(p)) {
        p += ElementAt(p).size;
        return p >= EndRecord() ? 0 : p;
    }
    while (p < EndRecord() && !IsRecord(p) && !IsItem(p) && buf_[p] != ' ') ++p;
    while (p < EndRecord() && buf_[p] == ' ') ++p;
    return p >= EndRecord() ? 0 : p;
}

size_t EditModel::WordLength(size_t pos) const {
    size_t n = 0;
    while (pos + n < EndRecord()) {
        uint8_t b = buf_[pos + n];
        // Marker bytes are ruled out before isLetter_ is asked, so a replaced letter test cannot
        // run into a record or item.
        if ((b >= 1 && b <= 4) || !isLetter_(b)) break;
        ++n;
    }
    return n;
}

std::string EditModel::GetWord(size_t pos) const {
    size_t n = WordLength(pos);
    return n ? std::string(reinterpret_cast<const char*>(&buf_[pos]), n) : std::string();
}

bool EditModel::SelectWord(size_t pos) {
    if (pos == 0 || pos >= EndRecord()) return false;
    // Only an element boundary may become an end of the selection.
    size_t p = 0;
    while (p < pos) p += ElementAt(p).size;
    if (p != pos) return false;
    anchor_ = pos;
    selecting_ = true;
    // If pos holds no letter the length is 0, and the selection is active but empty.
    caret_ = pos + WordLength(pos);
    RecomputeCaret();
    return true;
}

bool EditModel::ReplaceSelection(const char* text) {
    if (!selecting_ || !text) return false;
    // Taken before the deletion, so a failed insertion brings back the old text and its selection;
    // the snapshot inside InsertText would only reach back to the state after the deletion.
    Snapshot saved = Save();
    bool changed = false;
    DeleteSelection(changed);
    EndSelection();
    // The text may hold several line ends, and only a full reflow goes on past the first of them.
    if (!InsertText(text, std::strlen(text), true)) {
        Restore(saved);
        return false;
    }
    return true;
}

}  // namespace editlogic
