// A note window (class CvnNote): the editor of one notepad inside the
// notepad frame. Its state (NoteWindowState: the NoteBuffer and the mouse
// capture) lives from WM_NCCREATE to WM_NCDESTROY; keys, characters, the
// mouse and the scroll bar become operations on the buffer, each recorded
// for the macro recorder, and the view is painted row by row.
#include <memory>
#include <string>
#include <vector>

#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/services.h"
#include "contact/notes/logic/noteframegeom.h"
#include "contact/notes/logic/notekeys.h"
#include "contact/notes/logic/notestore.h"
#include "contact/notes/notes.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Offset of the state pointer in the window's extra bytes. The window class must reserve room for
// one pointer there.
constexpr int kStateSlot = 0;
// Pixels left free at each edge. Widths and heights lose it twice, while drawing and caret
// positions add it once.
constexpr int kMargin = 3;

struct NoteWindowState {
    // Stays null until OnCreate has run to its end, and is null again after OnDestroy has released
    // it, so users of the state test it first.
    std::unique_ptr<notes::NoteBuffer> buffer;
    int pad = -1;
    // True from button down to button up. Mouse moves without it are ignored, so passing over the
    // window doesn't move the caret.
    bool capture = false;
};

// Gives null for a null window and for messages that arrive before WM_NCCREATE has stored the
// state.
NoteWindowState* StateOf(HWND note) {
    return note ? reinterpret_cast<NoteWindowState*>(GetWindowLongPtrA(note, kStateSlot)) : nullptr;
}

HWND FrameOf(HWND note) { return GetParent(GetParent(note)); }
HWND CardOf(HWND note) { return NoteFrameCard(FrameOf(note)); }

bool Playing() { return Program().playing; }

// Stays silent during macro playback.
void Refuse() {
    if (!Playing()) MessageBeep(0);
}

// Typed text is recorded as a string, other functions with the state of Shift as 1 or 0.
void Record(const std::vector<notes::NoteEvent>& events) {
    for (const notes::NoteEvent& e : events) {
        if (e.number == notes::kNoteFnTypedText) MacroRecordEvent(e.number, "*s", e.text.c_str());
        else MacroRecordEvent(e.number, "*?", e.shift ? 1 : 0);
    }
}

// Depends on where the caret stands, so the answer can change after each move and must be asked
// again.
bool Editable(const notes::NoteBuffer& b) { return !b.read_only && !notes::NoteBufferCaretProtected(b); }

void MeasureFont(HWND note, notes::NoteBuffer& b) {
    HDC dc = GetDC(note);
    HGDIOBJ old = SelectObject(dc, Program().fonts[kFontD]);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    // Each character is measured alone, and these widths decide both drawing and caret positions.
    for (int c = 32; c <= 254; ++c) {
        char ch = static_cast<char>(c);
        SIZE sz = {};
        GetTextExtentPoint32A(dc, &ch, 1, &sz);
        // The overhang is taken off each width: 9 pixels with an overhang of 1 gives 8. The floor
        // of 1 keeps a printable character from having no width.
        b.widths[c] = static_cast<uint16_t>(sz.cx > tm.tmOverhang ? sz.cx - tm.tmOverhang : 1);
    }
    // The sum is tested, not the leading alone: height 16 and leading 3 give 19. It must not
    // become 0, since SizeView and MoveToPoint divide by it.
    b.line_height = tm.tmHeight + tm.tmInternalLeading > 0 ? tm.tmHeight + tm.tmInternalLeading : 16;
    b.max_width = tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 1;
    // The earlier font goes back in before the device context is released.
    SelectObject(dc, old);
    ReleaseDC(note, dc);
}

// Needs the line height and so follows MeasureFont. A client area of 206 by 106 with lines of 20
// gives a wrap width of 200 and 5 rows. Both values are kept at 1 or more, even for a tiny window.
void SizeView(HWND note, notes::NoteBuffer& b) {
    RECT r;
    GetClientRect(note, &r);
    b.wrap_width = r.right - 2 * kMargin > 1 ? r.right - 2 * kMargin : 1;
    b.rows = (r.bottom - 2 * kMargin) / b.line_height;
    if (b.rows < 1) b.rows = 1;
}

// Builds the window's buffer and loads its notepad.
void OnCreate(HWND note, NoteWindowState* s, const CREATESTRUCTA* cs) {
    // For an MDI child lpCreateParams points to the MDICREATESTRUCT, whose lParam carries the
    // notepad's number, counted from 0.
    const MDICREATESTRUCTA* mc = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams);
    s->pad = mc ? static_cast<int>(mc->lParam) : 0;
    HWND card = CardOf(note);
    auto b = std::make_unique<notes::NoteBuffer>();
    b->db = CardGetDatabase(card);
    if (CardRecordBuffer* rb = CardLockRecord(card)) {
        b->record = static_cast<uint32_t>(rb->recordAddress);
        // The buffer takes its own copy of the head, so the record can be unlocked before the text
        // is loaded.
        b->head = rb->record.notepad[s->pad];
    }
    CardUnlockRecord(card);
    bool dbReadOnly = false;
    if (cvndb::DbHeader* h = CardLockHeader(card)) {
        b->flags = h->config.notepads[s->pad].flags;
        b->ansi = h->config.charset != 0;
        dbReadOnly = h->config.read_only != 0;
    }
    CardUnlockHeader(card);
    b->notepad = s->pad;
    b->has_display = b->reformat_on_load = b->reformat_on_save = true;
    // A read-only database or a read-only card is enough to make the notepad read-only, whatever
    // the user's rights word says.
    notes::NoteBufferApplyRights(*b, Program().rights[1], dbReadOnly || CardWord(card, kSlotReadOnly) != 0);
    b->insert_mode = true;
    b->tabstop = Program().noteTabStop;
    b->oem_to_ansi = Program().oemToAnsi;
    b->ansi_to_oem = Program().ansiToOem;
    b->repaint_all = true;
    char name[MAX_PATH] = "";
    // On this failure and the next the local buffer is dropped and s->buffer stays null. The
    // window then exists, but its handlers pass over it.
    if (!CVNTEMPFILENAME(name)) {
        _OOPS("Can't create file %s.", name);
        return;
    }
    b->page_name = name;
    if (!notes::NotePageFileCreate(*b)) {
        _OOPS("Can't create file %s.", name);
        return;
    }
    // The font widths and the view size must be known before the load below, because has_display
    // is set and the text is reformatted as it comes in.
    MeasureFont(note, *b);
    SizeView(note, *b);
    notes::NoteStampValues opening;
    bool stamp = NoteStampDefaults(card, opening);
    // The load runs between opening and closing the page file. A null stamp pointer means no
    // opening stamp is wanted.
    notes::NotePageFileOpen(*b);
    notes::NoteBufferLoad(*b, stamp ? &opening : nullptr);
    b->loaded = true;
    notes::NotePageFileClose(*b);
    // An incomplete read is reported, but the window still gets the buffer with what was loaded.
    if (b->io_failed) _OOPS("The notepad could not be read whole.");
    // Handed over last, so messages that arrive during the load find no buffer and leave the
    // half-built one alone.
    s->buffer = std::move(b);
}

// Frees the buffer; its text was saved when agreed (NoteWindowSave).
void OnDestroy(HWND note, NoteWindowState* s) {
    HWND frame = FrameOf(note);
    // Comes first, while the buffer still exists for a run that has to be ended.
    NoteToolsWindowGone(note);  // a find or spelling run on this window ends
    // Only a window the frame still lists is saved. The order matters: saving needs the page file,
    // deleting it needs the name in the buffer, and only then can the buffer go.
    if (NoteIndexOfWindow(frame, note) >= 0 && s->buffer) {
        NoteWindowSave(note);
        notes::NotePageFileDelete(*s->buffer);
        s->buffer.reset();
        FrameUpdateMenus(CardGetFrame(CardOf(note)));
    }
    // Comes last because the test above relies on the frame's list, and it runs for a window
    // without a buffer too.
    NoteForgetWindow(frame, note);
}

// --- painting -----------------------------------------------------------------

void DrawRun(HDC dc, const notes::NoteBuffer& b, int x, int y, const std::string& text, int width,
             COLORREF fore, COLORREF back) {
    SetTextColor(dc, fore);
    SetBkColor(dc, back);
    // The caller's x counts from the text's left edge and the margin is added here. ETO_OPAQUE
    // fills the whole rectangle with the back colour, so a stamp's background covers its full
    // width.
    RECT r = {x + kMargin, y, x + kMargin + width, y + b.line_height};
    ExtTextOutA(dc, x + kMargin, y, ETO_OPAQUE, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

bool InMark(const notes::NoteBuffer& b, uint32_t at) {
    if (!b.marked) return false;
    // The offset in memory becomes one in the whole notepad. With window_start 1000, offset 20 is
    // 1020; with the anchor at 1030 and the caret at 1010 the mark runs from 1010 up to but not
    // including 1030, so it is inside.
    int32_t off = b.window_start + static_cast<int32_t>(at);
    int32_t lo = b.anchor < b.caret_offset ? b.anchor : b.caret_offset;
    int32_t hi = b.anchor < b.caret_offset ? b.caret_offset : b.anchor;
    return off >= lo && off < hi;
}

// Paints the row that starts at memory offset at; gives the next row's start.
uint32_t PaintRow(HDC dc, const notes::NoteBuffer& b, uint32_t at, int row) {
    int y = row * b.line_height + kMargin;
    RECT fill = {0, y, b.wrap_width + 2 * kMargin, y + b.line_height};
    // Clears the full row first, so remains of a longer line vanish even when the row is now
    // empty.
    FillRect(dc, &fill, GetSysColorBrush(COLOR_WINDOW));
    int x = 0;
    while (at < b.length && x < b.wrap_width) {
        uint8_t c = b.text[at];
        // Rows end at line end characters in the text; painting does no wrapping of its own. The
        // next row starts behind the character.
        if (notes::IsLineEnd(c)) return at + 1;
        if (notes::NoteBufferIsStampAt(b, at)) {
            std::string t = notes::NoteStampText(b, at);
            // A stamp without text takes no room on the row, yet its bytes are still skipped
            // below.
            if (!t.empty()) {
                int w = notes::NoteStampWidth(b, at);
                DrawRun(dc, b, x, y, " " + t, w, RGB(255, 255, 255), InMark(b, at) ? RGB(0, 0, 0) : RGB(0, 0, 255));
                x += w;
            }
            at += notes::NoteStamp::kSize;
            continue;
        }
        bool mark = InMark(b, at);
        std::string run;
        int w = 0;
        // Collects characters of one colour so they go out in one call. A run stops at 127
        // characters, at an edge of the mark, a line end, a stamp or the wrap width. The outer
        // loop has checked these for the first character, so each run takes at least one.
        while (at < b.length && run.size() < 127 && InMark(b, at) == mark && !notes::IsLineEnd(b.text[at]) &&
               !notes::NoteBufferIsStampAt(b, at) && x + w < b.wrap_width) {
            // A stamp's start code that doesn't begin a stamp is drawn as a blank.
            uint8_t ch = b.text[at] == notes::kStampStart ? ' ' : notes::NoteBufferToAnsi(b, b.text[at]);
            run.push_back(static_cast<char>(ch));
            // Codes below 32 add no width, as only codes from 32 up are measured.
            w += ch >= 32 ? b.widths[ch] : 0;
            ++at;
        }
        if (mark) DrawRun(dc, b, x, y, run, w, RGB(255, 255, 255), RGB(0, 0, 0));
        else DrawRun(dc, b, x, y, run, w, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
        x += w;
    }
    while (at < b.length && !notes::IsLineEnd(b.text[at])) at += notes::NoteBufferIsStampAt(b, at) ? 40 : 1;
    // Text beyond the wrap width was skipped up to the line end, a stamp in one step. At the end
    // of the text the offset stays put, so further rows are painted empty.
    return at < b.length ? at + 1 : at;
}

void PaintView(HWND note, HDC dc, notes::NoteBuffer& b) {
    HGDIOBJ old = SelectObject(dc, Program().fonts[kFontD]);
    RECT r;
    GetClientRect(note, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    uint32_t at = b.top;
    // One row more than the full ones, for the part of a line visible at the bottom.
    for (int row = 0; row <= b.rows; ++row) at = PaintRow(dc, b, at, row);
    SelectObject(dc, old);
    // Clearing the flags here keeps NoteWindowUpdate from painting the same state again.
    b.repaint_all = b.repaint_line = false;
}

void OnPaint(HWND note, NoteWindowState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(note, &ps);
    // BeginPaint and EndPaint run even without a loaded buffer, since otherwise the area stays
    // invalid and WM_PAINT keeps coming.
    if (s->buffer && s->buffer->loaded) {
        // Drawing over a visible caret would leave traces of it. Each hide needs its own show,
        // because Windows counts them.
        HideCaret(note);
        PaintView(note, dc, *s->buffer);
        ShowCaret(note);
    }
    EndPaint(note, &ps);
}

void RefreshScrollBar(HWND note, const notes::NoteBuffer& b) {
    notes::NoteScrollBar bar = notes::NoteScrollBarOf(b);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(note, SB_VERT, &si);
    // Nothing is set when range and position already agree, which spares a redraw on each key.
    if (si.nMax == bar.maximum && si.nPos == bar.position) return;
    si.fMask = SIF_RANGE | SIF_POS;
    si.nMin = 0;
    si.nMax = bar.maximum;
    si.nPos = bar.position;
    SetScrollInfo(note, SB_VERT, &si, TRUE);
}

// --- keys, characters, mouse ---------------------------------------------------------

void Mark(notes::NoteBuffer& b, bool shift) {
    // Shift starts a mark if none is there and otherwise lets the present one grow. A move without
    // Shift drops it. A read-only notepad never starts one here.
    if (shift) {
        if (!b.marked && !b.read_only) notes::NoteBufferToggleMark(b);
    } else if (b.marked) {
        notes::NoteBufferToggleMark(b);
    }
}

// Runs one key worker; false when the function is none of them.
bool RunKey(notes::NoteBuffer& b, int fn, bool shift) {
    using namespace notes;
    switch (fn) {
    case 1184:  // Backspace
        // At the very start of the notepad there is nothing to remove, so it is refused even when
        // text is marked.
        if (b.caret == 0 && !NoteBufferMoreAbove(b)) {
            Refuse();
        } else if (Editable(b) && b.marked) {
            NoteBufferDeleteBlock(b);
        } else if (!b.read_only && NoteBufferStepBack(b)) {
            // The step back has already happened, so protection is tested at the character to be
            // deleted. If it is protected, the caret steps forward again to where it was.
            if (NoteBufferCaretProtected(b)) {
                NoteBufferStepForward(b);
                Refuse();
            } else {
                NoteBufferDelete(b);
            }
        } else {
            Refuse();
        }
        return true;
    case 1185:
        if (!Editable(b)) Refuse();
        else if (b.marked) NoteBufferDeleteBlock(b);
        else NoteBufferDelete(b);
        return true;
    case 1196:
    case 1197:
        if (!Editable(b)) {
            Refuse();
        } else {
            // Marked text is replaced: it goes first, then the break or tab is put in at the
            // caret.
            if (b.marked) NoteBufferDeleteBlock(b);
            if (fn == 1196) NoteBufferInsertChar(b, kHardBreak);
            else NoteBufferTab(b);
        }
        return true;
    default:
        break;
    }
    // Ordered by function number from kNoteFnFirstKey, so an entry must not be moved. The two null
    // places have no caret move and make the function return false.
    int (*const moves[])(NoteBuffer&) = {
        NoteBufferLineUp,      NoteBufferLineDown,  NoteBufferStepBack,     NoteBufferStepForward, nullptr,
        nullptr,               NoteBufferWordLeft,  NoteBufferWordRight,    NoteBufferLineStart,   NoteBufferLineEnd,
        NoteBufferPageUp,      NoteBufferPageDown,  NoteBufferGotoStart,    NoteBufferGotoEnd,     NoteBufferTopOfView,
        NoteBufferBottomOfView};
    int i = fn - kNoteFnFirstKey;
    if (i < 0 || i >= static_cast<int>(sizeof moves / sizeof moves[0]) || !moves[i]) return false;
    // The mark is settled before the caret moves, so a new one begins at the old position.
    Mark(b, shift);
    moves[i](b);
    return true;
}

void OnChar(HWND note, notes::NoteBuffer& b, char c) {
    if (Editable(b)) {
        // Typing over a mark replaces it.
        if (b.marked) notes::NoteBufferDeleteBlock(b);
        notes::NoteBufferInsertChar(b, static_cast<uint8_t>(c));
        NoteWindowUpdate(note);
    } else {
        Refuse();
    }
    std::vector<notes::NoteEvent> events;
    // Runs after both branches, so a refused character reaches the recorder's collection too.
    notes::NoteTypedChar(b, c, events);
    Record(events);
}

// Moves the caret to a point of the client area.
void MoveToPoint(notes::NoteBuffer& b, int x, int y) {
    using namespace notes;
    // With lines of 20 pixels, y = 47 gives (47 - 3) / 20 = row 2.
    int row = (y - kMargin) / b.line_height;
    // The margin needs its own test: y = 2 would give -1 / 20, which is cut to row 0. A point
    // above or below the view moves one line per message, which scrolls while dragging.
    if (y < kMargin || row < 0) {
        NoteBufferLineUp(b);
        return;
    }
    if (row >= b.rows) {
        NoteBufferLineDown(b);
        return;
    }
    // At most b.rows steps. An unchanged offset means the caret can't go further, as when clicking
    // below the last line, and ends the loop.
    for (int i = 0; i < b.rows && b.caret_row < row; ++i) {
        int32_t before = b.caret_offset;
        NoteBufferLineDown(b);
        if (b.caret_offset == before) break;
    }
    for (int i = 0; i < b.rows && b.caret_row > row; ++i) {
        int32_t before = b.caret_offset;
        NoteBufferLineUp(b);
        if (b.caret_offset == before) break;
    }
    NoteBufferLineStart(b);
    int px = x - kMargin;
    // Keeps the step back below from leaving this row for the one above.
    const uint32_t start = b.caret;
    // Steps until the caret reaches or passes the point. With characters 8 wide and px = 20 it
    // stops at 24, and the loop below goes back to 16, the start of the character pointed at.
    while (b.caret < b.length && !IsLineEnd(b.text[b.caret]) && b.caret_x < px)
        if (!NoteBufferStepForward(b)) break;
    // Back onto the character (or stamp) under the pointer.
    while (b.caret > start && b.caret_x > px)
        if (!NoteBufferStepBack(b)) break;
}

void OnMouse(HWND note, NoteWindowState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    notes::NoteBuffer& b = *s->buffer;
    // The casts to short keep the sign: with the mouse captured, points left of or above the
    // window are negative.
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (msg) {
    case WM_LBUTTONDOWN:
        MoveToPoint(b, x, y);
        // A click without Shift drops the mark; with Shift the mark stays and now reaches to the
        // new caret.
        if (b.marked && !(wParam & MK_SHIFT)) notes::NoteBufferToggleMark(b);
        SetCapture(note);
        s->capture = true;
        break;
    case WM_MOUSEMOVE:
        if (!s->capture) return;
        // The first move after the click starts the mark, before the caret follows the pointer, so
        // a plain click marks nothing.
        if (!b.marked && !b.read_only) notes::NoteBufferToggleMark(b);
        MoveToPoint(b, x, y);
        break;
    case WM_LBUTTONUP:
        if (!s->capture) return;
        ReleaseCapture();
        s->capture = false;
        break;
    case WM_LBUTTONDBLCLK:
        // Windows sends this message in place of the second button down, so no new capture is
        // taken and any left over is released.
        if (s->capture) ReleaseCapture();
        s->capture = false;
        if (b.marked) notes::NoteBufferToggleMark(b);
        if (notes::NoteBufferIsStampAt(b, b.caret)) {
            if (!b.read_only && !notes::NoteBufferCaretProtected(b)) NoteBufferEditStamp(note);
        } else if (b.caret < b.length && notes::NoteBufferToAnsi(b, b.text[b.caret]) > 32) {
            // A word is a stretch of characters above 32. The caret goes back to its start, the
            // mark begins there, and the loop below carries it to the end. In a read-only notepad
            // only the caret moves.
            while (b.caret > 0 && notes::NoteBufferToAnsi(b, b.text[b.caret - 1]) > 32)
                if (!notes::NoteBufferStepBack(b)) break;
            if (!b.read_only) notes::NoteBufferToggleMark(b);
            while (b.caret < b.length && notes::NoteBufferToAnsi(b, b.text[b.caret]) > 32)
                if (!notes::NoteBufferStepForward(b)) break;
        }
        break;
    default:
        return;
    }
    NoteWindowUpdate(note);
}

void OnScroll(HWND note, notes::NoteBuffer& b, int code) {
    // Scrolling here moves the caret itself, so a mark would grow along with it if it were kept.
    if (b.marked) notes::NoteBufferToggleMark(b);
    switch (code) {
    case SB_LINEUP: notes::NoteBufferLineUp(b); break;
    case SB_LINEDOWN: notes::NoteBufferLineDown(b); break;
    case SB_PAGEUP: notes::NoteBufferPageUp(b); break;
    case SB_PAGEDOWN: notes::NoteBufferPageDown(b); break;
    case SB_TOP: notes::NoteBufferGotoStart(b); break;
    case SB_BOTTOM: notes::NoteBufferGotoEnd(b); break;
    // Only the final thumb position is acted on; tracking messages fall to the default and change
    // nothing until the button is released.
    case SB_THUMBPOSITION: {
        SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        // The message carries just 16 bits of the position, so the full value is asked for.
        GetScrollInfo(note, SB_VERT, &si);
        // Below the maximum the position is turned into an offset, and the caret goes to the start
        // of the line there. At the maximum it goes to the very end.
        if (si.nTrackPos < si.nMax) {
            notes::NoteBufferSeek(b, notes::NoteScrollTarget(b, si.nTrackPos));
            notes::NoteBufferLineStart(b);
        } else {
            notes::NoteBufferGotoEnd(b);
        }
        break;
    }
    default: return;
    }
    NoteWindowUpdate(note);
}

}  // namespace

bool NoteWindowSave(HWND note) {
    NoteWindowState* s = StateOf(note);
    // With nothing to save, or no agreement to save, the answer is true as well. False means only
    // that a save was tried and failed.
    if (!s || !s->buffer || !s->buffer->save_on_close || !s->buffer->changed) return true;
    notes::NoteBuffer& b = *s->buffer;
    HWND card = CardOf(note);
    notes::NotePageFileOpen(b);
    notes::NoteSave saved = notes::NoteBufferSave(b);
    notes::NotePageFileClose(b);
    if (saved == notes::NoteSave::kFailed) {
        _OOPS("Notepad %d could not be saved.", s->pad + 1);
        // The message box may have covered the text, so the whole view is painted again.
        b.repaint_all = true;
        NoteWindowUpdate(note);
        return false;
    }
    if (CardRecordBuffer* rb = CardLockRecord(card)) {
        rb->record.modified = CardStampNow();
        // Both copies of the record take the head the buffer holds after the save; updating just
        // one would leave them pointing to different places.
        rb->record.notepad[s->pad] = b.head;
        rb->shownRecord.notepad[s->pad] = b.head;
        SetCardWord(card, kSlotNotesChanged, 1);
    }
    CardUnlockRecord(card);
    return true;
}

// The window keeps ownership. The pointer is good only until the window is destroyed, so callers
// fetch it anew instead of storing it.
notes::NoteBuffer* NoteWindowBuffer(HWND note) {
    NoteWindowState* s = StateOf(note);
    return s ? s->buffer.get() : nullptr;
}

int NoteWindowPad(HWND note) {
    NoteWindowState* s = StateOf(note);
    return s ? s->pad : -1;
}

void NoteWindowUpdate(HWND note) {
    NoteWindowState* s = StateOf(note);
    if (!s || !s->buffer || !s->buffer->loaded) return;
    notes::NoteBuffer& b = *s->buffer;
    // A mark switched on or off changes colours without necessarily setting a repaint flag, so it
    // is compared with the state last painted.
    if (b.repaint_all || b.repaint_line || b.marked != b.marked_painted) {
        HDC dc = GetDC(note);
        HideCaret(note);
        PaintView(note, dc, b);
        ShowCaret(note);
        ReleaseDC(note, dc);
    }
    b.marked_painted = b.marked;
    // Runs even when nothing was painted, since many keys only move the caret.
    SetCaretPos(b.caret_x + kMargin, b.caret_row * b.line_height + kMargin);
    RefreshScrollBar(note, b);
}

int NoteHandleKey(HWND note, int vk) {
    // The top bit of GetKeyState tells that a key is held. A vk with no function gives 0, and the
    // caller lets the default procedure have it.
    int fn = notes::NoteKeyFunction(vk, (GetKeyState(VK_CONTROL) & 0x8000) != 0);
    return fn && NoteRunKey(note, fn, (GetKeyState(VK_SHIFT) & 0x8000) != 0) ? 1 : 0;
}

bool NoteRunKey(HWND note, int fn, bool shift) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || fn < notes::kNoteFnFirstKey || fn > notes::kNoteFnLastKey) return false;
    // The result isn't used: a number in the range counts as handled even if no worker took it.
    // The events are asked for afterwards, with the buffer as the key left it.
    RunKey(*b, fn, shift);
    std::vector<notes::NoteEvent> events;
    notes::NoteKeyEvents(*b, fn, shift, events);
    Record(events);
    NoteWindowUpdate(note);
    return true;
}

// Replaces a mark as typing does, but records no macro event and gives no beep when the notepad
// can't be edited.
void NoteInsertText(HWND note, const char* text) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || !Editable(*b)) return;
    if (b->marked) notes::NoteBufferDeleteBlock(*b);
    notes::NoteBufferInsertText(*b, text);
    NoteWindowUpdate(note);
}

void NoteRecordTyped(HWND note) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b) return;
    std::vector<notes::NoteEvent> events;
    // Typed characters are collected and not recorded one by one; this hands over those still
    // waiting as events.
    notes::NoteTypedFlush(*b, events);
    Record(events);
}

extern "C" LRESULT CALLBACK NOTEWNDPROC(HWND note, UINT msg, WPARAM wParam, LPARAM lParam) {
    NoteWindowState* s = StateOf(note);
    switch (msg) {
    case WM_NCCREATE:
        // Made here because WM_CREATE, which follows, already needs the state.
        SetWindowLongPtrA(note, kStateSlot, reinterpret_cast<LONG_PTR>(new NoteWindowState));
        break;
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a later message finds null and not a freed
        // state.
        SetWindowLongPtrA(note, kStateSlot, 0);
        delete s;
        break;
    case WM_CREATE:
        if (s) OnCreate(note, s, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        break;
    case WM_DESTROY:
        if (s) OnDestroy(note, s);
        break;
    case WM_SIZE:
        if (s && s->buffer) {
            SizeView(note, *s->buffer);
            // The buffer is measured anew in any case, but painted only once its text is loaded.
            if (s->buffer->loaded) {
                s->buffer->repaint_all = true;
                NoteWindowUpdate(note);
            }
        }
        break;
    case WM_SETFOCUS:
        if (s && s->buffer) {
            // The system has one caret per message queue, so it is made on getting the focus and
            // destroyed on losing it. Its height is the line height, so the font must have been
            // measured.
            CreateCaret(note, nullptr, 1, s->buffer->line_height);
            notes::NoteBufferPlaceView(*s->buffer);
            SetCaretPos(s->buffer->caret_x + kMargin, s->buffer->caret_row * s->buffer->line_height + kMargin);
            ShowCaret(note);
        }
        break;
    case WM_KILLFOCUS:
        HideCaret(note);
        DestroyCaret();
        break;
    case WM_PAINT:
        if (s) {
            OnPaint(note, s);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // Only keys the notepad handles end here; the rest go on to the default procedure.
        if (NoteHandleKey(note, static_cast<int>(wParam))) return 0;
        break;
    case WM_CHAR:
        // Codes below 32, such as the 8 that Backspace sends, are not taken as typed text.
        if (s && s->buffer && wParam >= 32 && wParam <= 255) {
            OnChar(note, *s->buffer, static_cast<char>(wParam));
            return 0;
        }
        break;
    case WM_VSCROLL:
        if (s && s->buffer) {
            OnScroll(note, *s->buffer, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        if (s && s->buffer) OnMouse(note, s, msg, wParam, lParam);
        break;
    default:
        break;
    }
    // The MDI default procedure must also see messages handled above, such as WM_SIZE and
    // WM_SETFOCUS, or maximizing and activating the child window would stop working properly.
    return DefMDIChildProcA(note, msg, wParam, lParam);
}

}  // namespace contact
