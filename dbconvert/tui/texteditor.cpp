// Kind 16, the word-wrapping text editor: one NUL-terminated buffer of
// lines ended by line feeds, shown in a window of rows x columns inside a
// frame with a scroll bar, wrapped at the window's width as the cursor
// passes, with a selection and a 1,024-byte cut buffer of its own.
//
// Positions are worked on as offsets into the buffer; after every movement
// the window line and column of the cursor are counted again from topPtr
// and the view scrolls by whole lines to keep the cursor inside it. The
// text never holds more than capacity - 1 characters: a character, paste or
// wrap that would pass that is refused and leaves the text as it was, and so
// is a cut or copy longer than the cut buffer.
#include <algorithm>
#include <cstring>
#include <string>

#include "dbconvert/tui/dialog.h"
#include "dbconvert/tui/kinds.h"
#include "dbconvert/tui/tui.h"

namespace tui {
namespace {

constexpr uint8_t kArrowUp = 0x18, kArrowDown = 0x19, kTrack = 0xB1, kThumb = 0xDB;
constexpr uint16_t kSelectedAttr = 7;

// A view over one TuiTextEditor, built afresh for each event or drawing. What must last between
// events lives in e_; refused_ is read only by TypeAll. Movement keys and clicks all go by Left
// and Right, so wrapping and scrolling happen there.
class Editor {
public:
    explicit Editor(TuiTextEditor& e) : e_(e) {}

    TuiEventCode Event(bool hit, int col, int row, TuiEventCode code);

    int Cursor() const { return static_cast<int>(e_.cursorPtr - e_.text); }
    int Top() const { return static_cast<int>(e_.topPtr - e_.text); }
    int Anchor() const { return e_.anchorPtr ? static_cast<int>(e_.anchorPtr - e_.text) : Cursor(); }
    // The thumb's place on the track, counted from 0. With 10 rows the track has 8 cells: cursor
    // 51 of 100 characters gives 8 * 50 / 100 = 4, and the end of the text gives 8 * 99 / 100 = 7,
    // the last cell.
    int Thumb() const {
        if (e_.length == 0) return 0;
        return std::max(0, (e_.rows - 2) * (Cursor() - 1) / static_cast<int>(e_.length));
    }
    // The selected range [first, end); empty without a selection.
    void Selection(int& first, int& end) const {
        const int c = Cursor(), a = Anchor();
        first = end = c;
        if (!e_.selecting) return;
        // With the anchor ahead, the character at the cursor is left out and the one at the anchor
        // is taken: cursor 2 and anchor 5 give [3, 6), while anchor 2 and cursor 5 give [2, 5).
        if (a > c) {
            first = c + 1;
            end = a + 1;
        } else if (a < c) {
            first = a;
            end = c;
        }
        end = std::min(end, static_cast<int>(e_.length));
        first = std::min(first, end);
    }

private:
    // What TypeAll puts back after a refusal. hasAnchor is needed because Anchor() answers the
    // cursor's place when there is no anchor.
    struct Snapshot {
        std::string text;
        int cursor, top, anchor;
        bool hasAnchor;
        uint16_t length, selecting, cursorCol, cursorLine;
    };

    char At(int i) const { return e_.text[i]; }
    int Length() const { return e_.length; }
    int Columns() const { return e_.columns; }
    int Rows() const { return e_.rows; }
    void SetCursor(int i) { e_.cursorPtr = e_.text + i; }
    void SetTop(int i) { e_.topPtr = e_.text + i; }
    void SetAnchor(int i) { e_.anchorPtr = e_.text + i; }
    int LineStart(int i) const {
        while (i > 0 && At(i - 1) != '\n') --i;
        return i;
    }
    // Counts cursorLine and cursorCol again and scrolls the view by whole
    // lines until the cursor is inside it.
    void Settle();
    // Room for n more characters.
    bool Room(int n) const { return Length() + n <= e_.capacity - 1; }
    void InsertAt(int at, char c);
    void RemoveRange(int first, int end);

    void Wrap();
    void Left();
    void Right();
    void ToColumn(int col);
    void Home() {
        for (int guard = Guard(); Cursor() > 0 && At(Cursor() - 1) != '\n' && guard > 0; --guard) Left();
    }
    void End() {
        for (int guard = Guard(); Cursor() < Length() && At(Cursor()) != '\n' && guard > 0; --guard) Right();
    }
    void Up();
    void Down();
    void LeftTo(int target) {
        for (int guard = Guard(); Cursor() > target && guard > 0; --guard) Left();
    }
    // Wrap can change the text under a walk, so the walks also stop after a fixed number of steps:
    // 4 * 1,016 = 4,064 for a capacity of 1,000.
    int Guard() const { return 4 * (e_.capacity + 16); }

    Snapshot Take() const;
    void Restore(const Snapshot& s);
    void Type(char c);
    bool TypeAll(const char* text, int n);
    void RemoveAtCursor() {
        if (Cursor() < Length()) RemoveRange(Cursor(), Cursor() + 1);
    }
    void RemoveSelection();
    bool CopySelection();
    void StartSelection() {
        if (!e_.selecting) {
            e_.selecting = 1;
            SetAnchor(Cursor());
        }
    }
    void Mouse(int col, int row, TuiEventCode code);

    TuiTextEditor& e_;
    bool refused_ = false;
};

void Editor::Settle() {
    int cursor = Cursor();
    // A removal can leave the top in the middle of a line, so it is first taken back to a line
    // start.
    int top = LineStart(std::min(Top(), Length()));
    if (cursor < top) top = LineStart(cursor);
    int line = 0;
    for (int i = top; i < cursor; ++i)
        if (At(i) == '\n') ++line;
    // With 5 rows and the cursor 7 lines below the top, three lines are dropped and line ends at
    // 4. The inner search needs no length check while there is at least one row: line > 0 means
    // that a line feed lies between top and cursor.
    while (line > Rows() - 1) {
        while (At(top) != '\n') ++top;
        ++top;
        --line;
    }
    SetTop(top);
    e_.cursorLine = static_cast<uint16_t>(line);
    e_.cursorCol = static_cast<uint16_t>(cursor - LineStart(cursor));
}

// The caller checks Room first. The + 1 moves the NUL too. Places after at move along but a place
// equal to at stays, so a cursor there ends up before the new character.
void Editor::InsertAt(int at, char c) {
    std::memmove(e_.text + at + 1, e_.text + at, Length() - at + 1);
    e_.text[at] = c;
    ++e_.length;
    if (e_.anchorPtr && Anchor() > at) ++e_.anchorPtr;
    if (Top() > at) ++e_.topPtr;
    if (Cursor() > at) ++e_.cursorPtr;
}

void Editor::RemoveRange(int first, int end) {
    const int n = end - first;
    if (n <= 0) return;
    std::memmove(e_.text + first, e_.text + end, Length() - end + 1);
    e_.length = static_cast<uint16_t>(e_.length - n);
    // Removing [3, 6) takes place 8 to 5 and places 3 to 6 to 3, and leaves 2 alone. cursorLine
    // and cursorCol are stale until the caller settles.
    auto shift = [&](int p) { return p >= end ? p - n : std::min(p, first); };
    if (e_.anchorPtr) SetAnchor(shift(Anchor()));
    SetTop(shift(Top()));
    SetCursor(shift(Cursor()));
}

// Breaks the cursor's line if it has at least Columns() - 1 characters. With 10 columns the first
// 9 of "one two three" are scanned, the last blank among them is at 7, and the lines become "one
// two" and "three".
void Editor::Wrap() {
    const int start = LineStart(Cursor());
    int count = 0, blank = -1, i = start;
    while (i < Length() && At(i) != '\n' && count < Columns() - 1) {
        if (At(i) == ' ') blank = i;
        ++i;
        ++count;
    }
    if (count < Columns() - 1) return;
    if (blank >= 0) {
        // The line feed takes the blank's place, so length and offsets stay and this works even in
        // a full buffer.
        e_.text[blank] = '\n';
        return;
    }
    // Without a blank the word itself is cut: with 10 columns, "abcdefghi" and the cursor at 9
    // become "abcdefgh" and "i", and the cursor goes to 10, still behind the i.
    const int at = Cursor() - 1;
    if (at <= start) return;
    if (!Room(1)) {
        refused_ = true;
        return;
    }
    // The character before the cursor moves to the new line with it.
    std::memmove(e_.text + at + 1, e_.text + at, Length() - at + 1);
    e_.text[at] = '\n';
    ++e_.length;
    if (e_.anchorPtr && Anchor() > at) ++e_.anchorPtr;
    if (Top() > at) ++e_.topPtr;
    ++e_.cursorPtr;
}

void Editor::Left() {
    if (Cursor() == 0) return;
    SetCursor(Cursor() - 1);
    if (At(Cursor()) == '\n') Wrap();
    Settle();
}

void Editor::Right() {
    if (Cursor() >= Length()) return;
    // Wrapping comes before the step because Wrap works on the cursor's line, and past a line feed
    // that would be the next one. cursorCol must be up to date here: with 10 columns, passing a
    // character at column 9 starts the wrap.
    if (At(Cursor()) != '\n' && e_.cursorCol > Columns() - 2) Wrap();
    else if (At(Cursor()) == '\n') Wrap();
    SetCursor(Cursor() + 1);
    Settle();
}

void Editor::ToColumn(int col) {
    for (int guard = Guard(); e_.cursorCol < col && Cursor() < Length() && At(Cursor()) != '\n' && guard > 0;
         --guard)
        Right();
}

// Left lands on the end of the line above and may wrap it, so the cursor goes to that line's last
// piece. On the first line Left does nothing and ToColumn returns to the old column.
void Editor::Up() {
    const int col = e_.cursorCol;
    Home();
    Left();
    Home();
    ToColumn(col);
}

// On the last line Right does nothing and ToColumn only moves right, so the cursor stays at the
// end of the text.
void Editor::Down() {
    const int col = e_.cursorCol;
    End();
    Right();
    ToColumn(col);
}

Editor::Snapshot Editor::Take() const {
    return {std::string(e_.text, Length()), Cursor(), Top(), Anchor(), e_.anchorPtr != nullptr,
            e_.length, e_.selecting, e_.cursorCol, e_.cursorLine};
}

void Editor::Restore(const Snapshot& s) {
    std::memcpy(e_.text, s.text.c_str(), s.text.size() + 1);
    e_.length = s.length;
    SetCursor(s.cursor);
    SetTop(s.top);
    e_.anchorPtr = s.hasAnchor ? e_.text + s.anchor : nullptr;
    e_.selecting = s.selecting;
    e_.cursorCol = s.cursorCol;
    e_.cursorLine = s.cursorLine;
}

void Editor::Type(char c) {
    const int at = Cursor();
    // At a line feed or the end of the text overwriting turns into inserting, so typing over a
    // line does not join it to the next.
    if (!e_.insertMode && at < Length() && At(at) != '\n') {
        e_.text[at] = c;
    } else {
        if (!Room(1)) {
            refused_ = true;
            return;
        }
        InsertAt(at, c);
        SetCursor(at);
    }
    Right();
}

// Types every character, or none when the text has no room for them all.
bool Editor::TypeAll(const char* text, int n) {
    // A refusal can come after some characters are in and blanks have become line feeds. With
    // capacity 10 and 7 characters, a paste of 4 is refused at the third, and the old 7 come back.
    const Snapshot before = Take();
    refused_ = false;
    for (int i = 0; i < n && !refused_; ++i) Type(text[i]);
    if (refused_) Restore(before);
    return !refused_;
}

void Editor::RemoveSelection() {
    int first, end;
    Selection(first, end);
    // Both are read before RemoveRange, which moves anchor and cursor.
    const bool anchorBefore = Anchor() < Cursor();
    const int anchor = Anchor();
    RemoveRange(first, end);
    if (anchorBefore) SetCursor(anchor);
    e_.selecting = 0;
    Settle();
}

// Copies the selection into the cut buffer; false (and nothing copied) when
// there is no cut buffer or the selection does not fit it.
bool Editor::CopySelection() {
    int first, end;
    Selection(first, end);
    // An empty selection passes and sets cutLength to 0, so a later paste does nothing.
    if (!e_.cutAllocated || !e_.cutBuffer || end - first > kCutBufferSize) return false;
    std::memcpy(e_.cutBuffer, e_.text + first, end - first);
    e_.cutLength = static_cast<uint16_t>(end - first);
    return true;
}

// Places count from the frame: 0 is its left or top edge, 1 the first text cell, Columns() + 1 the
// scroll bar. The bar is worked by sending key codes back through Event; the thumb itself does
// nothing.
void Editor::Mouse(int col, int row, TuiEventCode code) {
    const int rows = Rows();
    if (col == Columns() + 1) {
        const int thumbRow = Thumb() + 2;
        if (row == 1) Event(false, 0, 0, EvUp);
        else if (row == rows) Event(false, 0, 0, EvDown);
        else if (row < thumbRow) Event(false, 0, 0, EvPgUp);
        else if (row > thumbRow) Event(false, 0, 0, EvPgDn);
        return;
    }
    if (row == 0) {
        Up();
        return;
    }
    if (row == rows + 1) {
        Down();
        return;
    }
    if (col < 1 || col > Columns() || row < 1 || row > rows) return;
    for (int guard = Guard(); e_.cursorLine != row - 1 && guard > 0; --guard) {
        const int before = Cursor();
        if (e_.cursorLine < row - 1) Down();
        else Up();
        // No progress means that the text has no such line; a click below the text ends in its
        // last line.
        if (Cursor() == before) break;
    }
    ToColumn(col - 1);
    for (int guard = Guard(); e_.cursorCol > col - 1 && guard > 0; --guard) Left();
    if (code == EvLeftHeld || code == EvRightHeld) {
        // The first held event sets the anchor where the mouse is; later ones move only the
        // cursor, so the selection stretches between them.
        if (!e_.dragging) {
            e_.dragging = 1;
            e_.selecting = 1;
            SetAnchor(Cursor());
        }
    } else if (code == EvLeftUp || code == EvRightUp) {
        e_.dragging = 0;  // the dragged selection stays
    } else {
        e_.dragging = 0;
        e_.selecting = 0;
    }
}

// Answers 0 for what it has used up and the code itself for what it leaves. Ins does both: it
// switches the mode and hands its code on. A double click comes back as EvCtrlEnter.
TuiEventCode Editor::Event(bool hit, int col, int row, TuiEventCode code) {
    if (IsMouseEvent(code)) {
        if (!hit) {
            // A release outside must end the drag too, or the next held event would keep the old
            // anchor.
            if (code == EvLeftUp || code == EvRightUp) e_.dragging = 0;
            return code;
        }
        Mouse(col, row, code);
        return kinds::IsDoubleClick(code) ? EvCtrlEnter : 0;
    }
    const int col0 = e_.cursorCol;
    switch (code) {
        case EvTab:
        case EvCtrlEnter:
        case EvEsc: return code;
        case EvBackspace:
            if (Cursor() == 0) return 0;
            Left();
            RemoveAtCursor();
            Settle();
            return 0;
        case EvLeft: Left(); return 0;
        case EvRight: Right(); return 0;
        case EvUp: Up(); return 0;
        case EvDown: Down(); return 0;
        case EvHome: Home(); return 0;
        case EvEnd: End(); return 0;
        case EvPgUp:
            if (e_.cursorLine != 0) {
                LeftTo(Top());
                ToColumn(col0);
            } else {
                for (int i = 0; i < Rows(); ++i) Up();
            }
            return 0;
        case EvPgDn:
            if (e_.cursorLine < Rows() - 1) {
                for (int i = e_.cursorLine; i < Rows() - 1; ++i) Down();
                End();
                Home();
                ToColumn(col0);
            } else {
                for (int i = 0; i < Rows(); ++i) Down();
            }
            return 0;
        case EvCtrlHome: LeftTo(Top()); return 0;
        case EvCtrlEnd:
            for (int i = e_.cursorLine; i < Rows() - 1; ++i) Down();
            End();
            return 0;
        case EvCtrlPgUp: LeftTo(0); return 0;
        case EvCtrlPgDn:
            for (int guard = Guard(); Cursor() < Length() && guard > 0; --guard) Right();
            return 0;
        case EvCtrlLeft:
            if (Cursor() > 0 && At(Cursor() - 1) == '\n') {
                Left();
            } else {
                while (Cursor() > 0 && At(Cursor() - 1) == ' ') Left();
                while (Cursor() > 0 && At(Cursor() - 1) != ' ' && At(Cursor() - 1) != '\n') Left();
            }
            return 0;
        case EvCtrlRight:
            if (Cursor() < Length() && At(Cursor()) == '\n') {
                Right();
            } else {
                while (Cursor() < Length() && At(Cursor()) != ' ' && At(Cursor()) != '\n') Right();
                while (Cursor() < Length() && At(Cursor()) == ' ') Right();
            }
            return 0;
        case EvIns: e_.insertMode = e_.insertMode ? 0 : 1; return code;
        case EvDel:
            if (e_.selecting) RemoveSelection();
            else RemoveAtCursor();
            Settle();
            return 0;
        case EvShiftLeft: StartSelection(); Left(); return 0;
        case EvShiftRight: StartSelection(); Right(); return 0;
        case EvShiftHome: StartSelection(); Home(); return 0;
        case EvShiftEnd: StartSelection(); End(); return 0;
        // Plain movement keys do not clear selecting, so after this they stretch the selection.
        case EvCtrl('B'):
            if (e_.selecting) e_.selecting = 0;
            else StartSelection();
            return 0;
        case EvCtrl('C'):
            if (e_.selecting && CopySelection()) {
                if (Anchor() < Cursor()) SetCursor(Anchor());
                e_.selecting = 0;
                Settle();
            }
            return 0;
        case EvCtrl('K'):
            if (e_.selecting && CopySelection()) RemoveSelection();
            return 0;
        case EvCtrl('P'):
            if (e_.cutAllocated && e_.cutBuffer && e_.cutLength > 0) TypeAll(e_.cutBuffer, e_.cutLength);
            return 0;
        case EvCtrl('Y'):
            // The line feed stays, so an empty line is left where the text was.
            Home();
            while (Cursor() < Length() && At(Cursor()) != '\n') RemoveAtCursor();
            Settle();
            return 0;
        default:
            if (code >= 1 && code <= 254 && code != EvBackspace && code != EvTab && code != EvCtrlEnter &&
                code != EvEsc) {
                const char c = code == EvEnter ? '\n' : static_cast<char>(code);
                // Even one character goes through TypeAll, so that it is taken back when the wrap
                // it causes is refused.
                TypeAll(&c, 1);
                return 0;
            }
            return code;
    }
}

}  // namespace

void DlgEditorPrepare(Tui& tui, TuiTextEditor& e) {
    e.length = 0;
    if (e.text && e.capacity > 0) {
        // Longer text is cut: a capacity of 10 keeps 9 characters and the NUL.
        e.length = static_cast<uint16_t>(strnlen(e.text, e.capacity - 1));
        e.text[e.length] = '\0';
    }
    e.topPtr = e.cursorPtr = e.text;
    e.cursorCol = e.cursorLine = 0;
    e.insertMode = 1;
    e.selecting = e.dragging = 0;
    e.anchorPtr = nullptr;
    e.cutBuffer = static_cast<char*>(store::StoreMemAlloc(tui.pool, kCutBufferSize));
    e.cutAllocated = e.cutBuffer != nullptr;
    // The editor still works without a cut buffer; copy and cut then leave the text alone and
    // paste does nothing.
    if (!e.cutBuffer) DlgHookNoMemory(tui);
    e.cutLength = 0;
}

void DlgEditorRelease(Tui& tui, TuiTextEditor& e) {
    if (e.cutAllocated && e.cutBuffer) store::StoreMemFree(tui.pool, e.cutBuffer);
    e.cutBuffer = nullptr;
    e.cutAllocated = 0;
}

void DlgPlaceEditorCursor(Tui& tui, const TuiDialog& d, const TuiElement& el) {
    const auto* e = static_cast<const TuiTextEditor*>(el.data);
    ScrCursorShape(tui.screen, e->insertMode ? kCursorBlock : kCursorUnderline);
    // One of the 2 is the dialog's frame, the other the editor's own: dialog column 10, element
    // column 3 and cursorCol 4 give 19.
    ScrSetCursor(tui.screen, d.col + el.col + 2 + e->cursorCol, d.row + el.row + 2 + e->cursorLine);
}

namespace kinds {

uint16_t DrawEditor(Tui& tui, const TuiDialog& d, const TuiElement& el, bool, bool enabled) {
    auto* e = static_cast<TuiTextEditor*>(el.data);
    const uint16_t attr = DlgElementColour(d, false, enabled, false);
    const int x = ScreenCol(d, el), y = ScreenRow(d, el);
    ScrBox(tui.screen, x, y, x + e->columns + 1, y + e->rows + 1, e->boxStyle + 1, attr);
    if (!e->text) return attr;
    Editor editor(*e);
    const int bar = x + e->columns + 1;
    for (int line = 1; line < e->rows - 1; ++line) ScrPutChar(tui.screen, bar, y + 1 + line, kTrack, attr);
    ScrPutChar(tui.screen, bar, y + 1, kArrowUp, attr);
    ScrPutChar(tui.screen, bar, y + e->rows, kArrowDown, attr);
    if (e->rows > 2) ScrPutChar(tui.screen, bar, y + 2 + editor.Thumb(), kThumb, attr);
    int first, end;
    editor.Selection(first, end);
    int p = editor.Top();
    // p stops at a line feed, so the rest of that row is filled with blanks. Characters beyond the
    // right edge are skipped, so a long line shows cut off until the cursor passes along it and
    // wraps it.
    for (int line = 0; line < e->rows; ++line) {
        for (int c = 0; c < e->columns; ++c) {
            const bool inLine = p < e->length && e->text[p] != '\n';
            const bool selected = inLine && p >= first && p < end;
            ScrPutChar(tui.screen, x + 1 + c, y + 1 + line, inLine ? static_cast<uint8_t>(e->text[p]) : ' ',
                       selected ? kSelectedAttr : attr);
            if (inLine) ++p;
        }
        while (p < e->length && e->text[p] != '\n') ++p;
        if (p < e->length) ++p;
    }
    return attr;
}

TuiEventCode EventEditor(Tui&, bool hit, int col, int row, TuiEventCode code, void* data) {
    auto* e = static_cast<TuiTextEditor*>(data);
    if (!e->text || e->capacity == 0) return code;
    Editor editor(*e);
    return editor.Event(hit, col, row, code);
}

}  // namespace kinds
}  // namespace tui
