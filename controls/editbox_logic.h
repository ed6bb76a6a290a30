// The edit box's text model: the buffer with its line records and items,
// word wrap, the caret and its steps, the selection, deletions with the
// parent's consent, text export and the word operations. Window-free: the
// window (editbox.cpp) measures the font, paints and tells the parent.
//
// Buffer format (at most kCapacity bytes, always well formed):
//   line record, 7 bytes: 0x01, type, upper height (16 bits, the line above),
//     own height (16 bits, the line it begins), 0x02. Types: 0 soft break,
//     1 CR, 2 LF, 3 CR LF, 4 LF CR (hard breaks), 5 the first line, 6 the end.
//   item, 14 bytes: 0x03, the 12 bytes of an EditBoxItem, 0x04.
//   any other byte: a character (bytes 1 to 4 never stand as characters).
// The buffer begins with a type-5 record and ends with a type-6 record; the
// first character is at position 7. Heights are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace editlogic {

constexpr size_t kCapacity = 32768;
constexpr size_t kRecordSize = 7;
constexpr size_t kItemSize = 14;
constexpr size_t kFirstPosition = 7;

enum RecordType : uint8_t { kSoft = 0, kCR = 1, kLF = 2, kCRLF = 3, kLFCR = 4, kFirst = 5, kEnd = 6 };

// The 12 bytes of an item as they lie in the buffer.
struct Item {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t kind = 0;
    uint16_t value = 0;
    uint32_t data = 0;
};

enum class ElementKind { kRecord, kItem, kChar };
struct Element {
    ElementKind kind;
    size_t size;
};

struct Line {
    size_t record;  // position of the line's record
    size_t start;   // first position after the record
    size_t end;     // position of the next record
    int top;        // document y
    int height;
};

enum class Step { kLeft, kRight, kWordLeft, kWordRight, kLineUp, kLineDown, kLineStart, kLineEnd,
                  kTextStart, kTextEnd, kPageUp, kPageDown };

class EditModel {
public:
    EditModel();

    // Font: advance widths of the 256 codes, the cell height; tabs are used
    // when tabWidth is above 0.
    void SetMetrics(const int widths[256], int fontHeight, int tabWidth);
    void SetClientSize(int width, int height) { clientWidth_ = width; clientHeight_ = height; }
    // Whether letters are letters (IsCharAlpha on Windows).
    void SetIsLetter(bool (*isLetter)(unsigned char)) { isLetter_ = isLetter; }
    // Asked before an edit removes an item: true lets it go.
    void SetItemDeleteConsent(std::function<bool(uint16_t value)> consent) { consent_ = std::move(consent); }

    // WM_SETTEXT: the text replaces everything. A text that does not fit is
    // cut; returns false then.
    bool SetText(const char* text, size_t length);
    // WM_SETFONT / WM_SIZE: reflow everything. The caret goes to the start
    // (font) or stays on its text (size).
    void ReflowAll(bool caretToStart);

    // Export (WM_GETTEXT): hard breaks in their own form, items as blanks.
    std::string Export() const;
    // Copies into a caller's buffer of size bytes: the number of bytes
    // written with the NUL, size + 1 when the text was cut, 0 for no buffer.
    long long CopyOut(char* out, long long size) const;
    // The selection's text for the clipboard: every record as CR LF.
    std::string SelectionText() const;

    // Edits. Each returns false when refused (no room, at the end, read-only
    // checks are the window's); changed tells whether the text changed.
    bool InsertText(const char* text, size_t length, bool fullReflow);
    bool InsertBreak();  // Enter
    bool Backspace(bool& changed);
    bool DeleteForward(bool& changed);
    // Deletes the selection (items with consent); the selection stays on.
    void DeleteSelection(bool& changed);
    bool InsertItem(long long charIndex, const Item& item);  // negative: at the caret
    bool RemoveItem(uint16_t value);
    long long FindItem(uint16_t value) const;  // character index, 0 when none
    bool ItemAt(size_t pos, Item* out) const;

    // Caret, steps and the selection.
    bool Move(Step step);
    void SetCaretAt(int x, int y);  // client point (hit test)
    void BeginSelection() { selecting_ = true; anchor_ = caret_; }
    void EndSelection() { selecting_ = false; }
    bool selecting() const { return selecting_; }
    bool HasSelection() const { return selecting_ && anchor_ != caret_; }
    size_t SelectionLow() const { return selecting_ && anchor_ < caret_ ? anchor_ : caret_; }
    size_t SelectionHigh() const { return selecting_ && anchor_ > caret_ ? anchor_ : caret_; }
    void SelectWordAround();  // double click
    bool ScrollIntoView();    // true when the scroll top changed
    bool ScrollBy(int code);  // 0 line up, 1 line down, 2 page up, 3 page down; true when it moved

    // Word operations on buffer positions.
    size_t NextWord(size_t pos) const;
    size_t WordLength(size_t pos) const;
    std::string GetWord(size_t pos) const;
    bool SelectWord(size_t pos);
    bool ReplaceSelection(const char* text);

    // Reading the state.
    const std::vector<uint8_t>& buffer() const { return buf_; }
    size_t caret() const { return caret_; }
    size_t anchor() const { return anchor_; }
    int caretX() const { return caretX_; }
    int caretLineTop() const { return caretTop_; }
    int scrollTop() const { return scrollTop_; }
    int lineCount() const { return lineCount_; }
    int scrollLine() const { return scrollLine_; }
    int fontHeight() const { return fontHeight_; }
    int tabWidth() const { return tabWidth_; }
    int CharWidth(unsigned char c) const { return widths_[c]; }
    size_t EndRecord() const { return buf_.size() - kRecordSize; }
    Element ElementAt(size_t pos) const;
    std::vector<Line> Lines() const;
    int NextTabStop(int x) const { return ((x - 2) / tabWidth_ + 1) * tabWidth_ + 2; }
    // Pen x after the element at pos when it starts at x.
    int Advance(size_t pos, int x) const;
    int DocumentHeight() const;

private:
    // The whole state, for undoing an edit that turned out not to fit.
    struct Snapshot;
    Snapshot Save() const;
    void Restore(const Snapshot& saved);
    bool IsRecord(size_t pos) const { return buf_[pos] == 0x01; }
    bool IsItem(size_t pos) const { return buf_[pos] == 0x03; }
    uint8_t TypeAt(size_t rec) const { return buf_[rec + 1]; }
    int Upper(size_t rec) const { return buf_[rec + 2] | (buf_[rec + 3] << 8); }
    int Own(size_t rec) const { return buf_[rec + 4] | (buf_[rec + 5] << 8); }
    void SetUpper(size_t rec, int h);
    void SetOwn(size_t rec, int h);
    size_t PreviousElement(size_t pos) const;  // start of the element ending at pos
    size_t LineRecordOf(size_t pos) const;
    size_t PreviousRecord(size_t rec) const;
    void InsertBytes(size_t pos, const uint8_t* bytes, size_t n);
    void EraseBytes(size_t pos, size_t n);
    void WriteRecord(size_t pos, uint8_t type, int upper, int own);
    bool Reflow(size_t startRecord, bool full);
    size_t ReflowStart(size_t pos) const;
    void RecomputeCaret();
    bool StepLeft();
    bool StepRight();
    size_t NearestInLine(size_t record, int x, bool later) const;
    int LineHeightBetween(size_t from, size_t to) const;
    bool RemoveElementWithConsent(size_t pos, bool& changed);

    std::vector<uint8_t> buf_;
    int widths_[256] = {};
    int fontHeight_ = 16;
    int tabWidth_ = 0;
    int clientWidth_ = 200;
    int clientHeight_ = 100;
    size_t caret_ = kFirstPosition;
    size_t anchor_ = kFirstPosition;
    bool selecting_ = false;
    int caretX_ = 2;
    int caretTop_ = 0;
    int scrollTop_ = 0;
    int lineCount_ = 0;
    int scrollLine_ = 0;
    bool (*isLetter_)(unsigned char);
    std::function<bool(uint16_t)> consent_;
};

}  // namespace editlogic
