// The element kinds other than the edit field and the text editor, and the
// kind table.
#include <algorithm>
#include <cstring>

#include "dbconvert/tui/dialog.h"
#include "dbconvert/tui/kinds.h"
#include "dbconvert/tui/tui.h"

namespace tui {
namespace {

using kinds::IsDoubleClick;
using kinds::ScreenCol;
using kinds::ScreenRow;

// kTrack and kSliderThumb may share a code because a slider's thumb sits on a plain line from
// DrawLine. kListThumb must differ from kTrack, since it is drawn onto a list's track.
constexpr uint8_t kCheckMark = 0xFB, kRadioMark = 0xFE, kArrowUp = 0x18, kArrowDown = 0x19, kTrack = 0xB1,
                  kListThumb = 0xDB, kSliderThumb = 0xB1;

// Column of a text or line whose col may be -1 (centred) or -2 (right).
int AlignedCol(const TuiDialog& d, const TuiElement& e, int width) {
    // With a dialog width of 40 and a text of 10, -1 gives column 15 and -2 gives column 30; other
    // values are used as they are. The result counts from one cell right of d.col.
    int col = e.col;
    if (col == -1) col = (d.width - width) / 2;
    else if (col == -2) col = d.width - width;
    return d.col + 1 + col;
}

// Colours of a hot-key text in an element with these flags.
void HotColours(const TuiDialog& d, bool focused, bool enabled, uint16_t& hot, uint16_t& attr) {
    // The plain colour has to be worked out first, because a disabled element reuses it for the
    // hot key, which then no longer stands out.
    attr = DlgElementColour(d, focused, enabled, false);
    if (!enabled) hot = attr;
    else hot = focused ? d.colours->focusedHotKey : d.colours->hotKey;
}

void DrawLine(Tui& tui, int x, int y, bool vertical, int length, int style, uint16_t attr) {
    const uint8_t ch = vertical ? (style == 1 ? 0xB3 : 0xBA) : (style == 1 ? 0xC4 : 0xCD);
    for (int i = 0; i < length; ++i) ScrPutChar(tui.screen, vertical ? x : x + i, vertical ? y + i : y, ch, attr);
}

// Frame and scroll bar of a list: thumbLine is the line (1 = first) of the
// thumb, or 0 for none.
void DrawListFrame(Tui& tui, int x, int y, int rows, int width, int style, bool scrollBar, int thumbLine,
                   uint16_t frameAttr, uint16_t thumbAttr) {
    // rows and width count the inside only, so the frame covers width + 2 by rows + 2 cells and
    // the first text cell is at x + 1, y + 1. The scroll bar then overwrites the right-hand
    // border.
    ScrBox(tui.screen, x, y, x + width + 1, y + rows + 1, style + 1, frameAttr);
    if (!scrollBar) return;
    const int bar = x + width + 1;
    // A single row has no space for two arrows beside it, so they take the corner cells and the
    // row itself becomes the track. ScrollBarCell must use the same layout. No thumb is drawn
    // here.
    if (rows == 1) {
        ScrPutChar(tui.screen, bar, y, kArrowUp, frameAttr);
        ScrPutChar(tui.screen, bar, y + 1, kTrack, frameAttr);
        ScrPutChar(tui.screen, bar, y + 2, kArrowDown, frameAttr);
        return;
    }
    ScrPutChar(tui.screen, bar, y + 1, kArrowUp, frameAttr);
    for (int line = 2; line < rows; ++line) ScrPutChar(tui.screen, bar, y + line, kTrack, frameAttr);
    ScrPutChar(tui.screen, bar, y + rows, kArrowDown, frameAttr);
    // The thumb goes last because it replaces a track cell that is already drawn.
    if (thumbLine > 0) ScrPutChar(tui.screen, bar, y + thumbLine, kListThumb, thumbAttr);
}

// Which scroll-bar cell of a list a click hit: -1 up arrow, 1 down arrow,
// 2 the track (more than one line), 0 none.
int ScrollBarCell(int rows, int width, int col, int row) {
    // col and row count from the frame's top left corner, which is 0, 0. With 5 rows the up arrow
    // is row 1, the track rows 2 to 4 and the down arrow row 5.
    if (col != width + 1) return 0;
    const int upRow = rows == 1 ? 0 : 1, downRow = rows == 1 ? 2 : rows;
    if (row == upRow) return -1;
    if (row == downRow) return 1;
    return rows > 1 && row > upRow && row < downRow ? 2 : 0;
}

int ListThumb(const TuiListBox& l) {
    return l.count == 0 ? 0 : (l.rows - 2) * (l.cursor + l.top) / l.count;
}

// ----------------------------------------------------------------- texts

uint16_t DrawHotText(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const char* text = static_cast<const char*>(e.data);
    uint16_t hot, attr;
    HotColours(d, focused, enabled, hot, attr);
    DlgDrawHotText(tui, AlignedCol(d, e, DlgTextWidth(text)), ScreenRow(d, e), text, hot, attr);
    return attr;
}

uint16_t DrawText(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const char* text = static_cast<const char*>(e.data);
    const uint16_t attr = DlgElementColour(d, focused, enabled, false);
    // The text goes out unchanged, without '_' handling, so its full length is the width used for
    // alignment.
    ScrPutText(tui.screen, AlignedCol(d, e, static_cast<int>(std::strlen(text))), ScreenRow(d, e), text, attr);
    return attr;
}

uint16_t DrawHotItem(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const char* text = static_cast<const char*>(e.data);
    uint16_t hot, attr;
    HotColours(d, focused, enabled, hot, attr);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e);
    // A blank on each side takes the item's colour too, so the item covers two cells more than its
    // text.
    ScrPutChar(tui.screen, x, y, ' ', attr);
    DlgDrawHotText(tui, x + 1, y, text, hot, attr);
    ScrPutChar(tui.screen, x + 1 + DlgTextWidth(text), y, ' ', attr);
    return attr;
}

TuiEventCode EventHotItem(Tui&, bool hit, int, int, TuiEventCode code, void*) {
    // The space bar counts as a press just as a hit does, and a double click is reported as Enter.
    // The Enter key itself falls through and is passed back unchanged.
    if (hit || code == EvSpace) return IsDoubleClick(code) ? EvEnter : kPressed;
    return code;
}

TuiEventCode PassBack(Tui&, bool, int, int, TuiEventCode code, void*) { return code; }

uint16_t DrawCharBlock(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* b = static_cast<const TuiCharBlock*>(e.data);
    const uint16_t attr = DlgElementColour(d, focused, enabled, false);
    // The characters are stored row by row without terminators: with 10 columns, row 2 and column
    // 3 is index 23. A zero byte is drawn like any other cell.
    for (int r = 0; r < b->rows; ++r)
        for (int c = 0; c < b->columns; ++c)
            ScrPutChar(tui.screen, ScreenCol(d, e) + c, ScreenRow(d, e) + r,
                       static_cast<uint8_t>(b->characters[r * b->columns + c]), attr);
    return attr;
}

// --------------------------------------------------------------- buttons

uint16_t DrawButton(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const char* text = static_cast<const char*>(e.data);
    uint16_t hot, attr;
    HotColours(d, focused, enabled, hot, attr);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e), w = DlgTextWidth(text);
    // The box is text width + 4 cells wide and 3 high: border, blank, text, blank, border. A 6
    // character text spans x to x + 9 and starts at x + 2. Both button kinds come here, and only
    // the box style tells them apart.
    ScrBox(tui.screen, x, y, x + w + 3, y + 2, e.kind == KindDefaultButton ? 2 : 1, attr);
    ScrPutChar(tui.screen, x + 1, y + 1, ' ', attr);
    DlgDrawHotText(tui, x + 2, y + 1, text, hot, attr);
    ScrPutChar(tui.screen, x + 2 + w, y + 1, ' ', attr);
    return attr;
}

TuiEventCode EventButton(Tui&, bool hit, int, int, TuiEventCode code, void*) {
    return hit || code == EvSpace || code == EvEnter ? kPressed : code;
}

uint16_t DrawCheckBox(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* box = static_cast<const TuiCheckBox*>(e.data);
    uint16_t hot, attr;
    HotColours(d, focused, enabled, hot, attr);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e);
    // The face is four cells plus its terminator, which is why the label starts at x + 4.
    const char face[] = {'[', static_cast<char>(box->value ? kCheckMark : ' '), ']', ' ', '\0'};
    ScrPutText(tui.screen, x, y, face, attr);
    DlgDrawHotText(tui, x + 4, y, box->label, hot, attr);
    return attr;
}

// Clicks and the space bar both toggle, and both report EvSpace, so the caller sees one code for
// either. A double click also toggles once here but reports EvEnter.
TuiEventCode EventCheckBox(Tui&, bool hit, int, int, TuiEventCode code, void* data) {
    auto* box = static_cast<TuiCheckBox*>(data);
    if (hit || code == EvSpace) {
        box->value = box->value ? 0 : 1;
        return IsDoubleClick(code) ? EvEnter : EvSpace;
    }
    // These keys set a fixed state instead of toggling, so repeating them changes nothing. The
    // code is still passed back to the caller.
    if (code == '+') box->value = 1;
    else if (code == '-') box->value = 0;
    return code;
}

uint16_t DrawRadioGroup(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* g = static_cast<const TuiRadioGroup*>(e.data);
    // These starting colours matter for a group without options, where the loop never runs and
    // attr is returned as it stands.
    uint16_t hot = 0, attr = DlgElementColour(d, false, enabled, false);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e);
    for (int i = 0; i < g->count; ++i) {
        // Focus is shown on the current option alone; current is the keyboard position and may
        // differ from the option marked as selected.
        HotColours(d, focused && i == g->current, enabled, hot, attr);
        const char face[] = {'(', static_cast<char>(g->options[i].selected ? kRadioMark : ' '), ')', ' ', '\0'};
        ScrPutText(tui.screen, x, y + i, face, attr);
        DlgDrawHotText(tui, x + 4, y + i, g->options[i].label, hot, attr);
    }
    return attr;
}

// Sets one option and clears the rest in the same pass, which keeps the choice exclusive. The
// option must be below count, or all marks would be cleared; the callers test this first.
void SelectOption(TuiRadioGroup& g, int option) {
    g.current = static_cast<uint16_t>(option);
    for (int i = 0; i < g.count; ++i) g.options[i].selected = i == option;
}

TuiEventCode EventRadioGroup(Tui&, bool hit, int, int row, TuiEventCode code, void* data) {
    auto* g = static_cast<TuiRadioGroup*>(data);
    if (hit) {
        if (row < 0 || row >= g->count) return 0;
        // While a button is held the position follows the mouse but the selection stays as it was.
        // Other mouse codes that hit an option select it.
        if (code == EvLeftHeld || code == EvRightHeld) {
            g->current = static_cast<uint16_t>(row);
            return 0;
        }
        SelectOption(*g, row);
        return IsDoubleClick(code) ? EvEnter : EvSpace;
    }
    switch (code) {
        case EvEnter:
        case EvSpace:
            // The test keeps an empty group, or a current beyond the last option, from reaching
            // SelectOption.
            if (g->current < g->count) SelectOption(*g, g->current);
            return code;
        case EvUp:
            // At the first option the key is handed back unused, so the caller can act on it; a
            // return of 0 means that it was consumed. EvDown does the same at the last option.
            if (g->current == 0) return code;
            --g->current;
            return 0;
        case EvDown:
            if (g->current + 1 >= g->count) return code;
            ++g->current;
            return 0;
        default:
            return code;
    }
}

// ---------------------------------------------------- bars, lines, frames

uint16_t DrawScrollBar(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* s = static_cast<const TuiScrollBar*>(e.data);
    const uint16_t attr = DlgElementColour(d, focused, enabled, false);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e);
    DrawLine(tui, x, y, s->vertical, s->length, 1, attr);
    // Drawn after the line so that the thumb replaces the line cell at position, which counts from
    // 0 at the top or left end.
    ScrPutChar(tui.screen, s->vertical ? x : x + s->position, s->vertical ? y + s->position : y, kSliderThumb, attr);
    return attr;
}

TuiEventCode EventScrollBar(Tui&, bool hit, int col, int row, TuiEventCode code, void* data) {
    auto* s = static_cast<TuiScrollBar*>(data);
    if (hit) {
        const int at = s->vertical ? row : col;
        // A click outside the bar's length lands on the nearest end: with length 10, cell 12
        // becomes 9. The inner max keeps the upper bound from going below 0 for a bar of length 0,
        // as std::clamp requires ordered bounds.
        s->position = static_cast<uint16_t>(std::clamp(at, 0, std::max(0, s->length - 1)));
        return IsDoubleClick(code) ? EvEnter : 0;
    }
    // Backspace and space work in both directions of the bar, while the arrow keys count only
    // along its own axis. The cross-axis arrows are passed back.
    const bool back = code == EvBackspace || code == (s->vertical ? EvUp : EvLeft);
    const bool forward = code == EvSpace || code == (s->vertical ? EvDown : EvRight);
    if (back) {
        if (s->position == 0) return code;
        --s->position;
        return 0;
    }
    if (forward) {
        // The last valid position is length - 1; there the key is returned unused, as it is at
        // position 0 when moving back.
        if (s->position + 1 >= s->length) return code;
        ++s->position;
        return 0;
    }
    return code;
}

uint16_t DrawLineKind(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* l = static_cast<const TuiLine*>(e.data);
    const uint16_t attr = DlgElementColour(d, focused, enabled, false);
    DrawLine(tui, AlignedCol(d, e, l->length), ScreenRow(d, e), l->vertical, l->length, l->style, attr);
    return attr;
}

uint16_t DrawFrame(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* f = static_cast<const TuiFrame*>(e.data);
    const uint16_t attr = DlgElementColour(d, focused, enabled, false);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e);
    // Here columns and rows include the border, unlike a list's width and rows, hence the - 1.
    ScrBox(tui.screen, x, y, x + f->columns - 1, y + f->rows - 1, f->style + 1, attr);
    return attr;
}

// The nested dialog draws its own elements with the focus and enabled state of this element. The
// outer dialog and the element's own position are not used.
uint16_t DrawSubDialog(Tui& tui, const TuiDialog&, const TuiElement& e, bool focused, bool enabled) {
    auto* nested = static_cast<TuiDialog*>(e.data);
    DlgDrawElements(tui, *nested, focused, enabled);
    return 0;
}

// ------------------------------------------------------------ list boxes

uint16_t DrawListBox(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* l = static_cast<const TuiListBox*>(e.data);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e);
    const uint16_t frameAttr = DlgElementColour(d, false, enabled, false);
    const uint16_t attr = DlgElementColour(d, focused, enabled, false);
    DrawListFrame(tui, x, y, l->rows, l->width, l->style, l->scrollBar != 0, l->rows > 1 ? ListThumb(*l) + 2 : 0,
                  frameAttr, attr);
    const int textWidth = std::max(0, static_cast<int>(l->width) - 2);
    uint16_t lineAttr = attr;
    for (int i = 0; i < l->rows; ++i) {
        const bool current = i == l->cursor;
        // The cursor line gets the focus colour while the list has the focus. Without it the last
        // argument is set instead, so the line can still be told from the others.
        lineAttr = DlgElementColour(d, focused && current, enabled, !focused && current);
        // Room for the two outer blanks, up to kFetchBufferSize characters and the terminator.
        char line[kFetchBufferSize + 3];
        const int item = l->top + i;
        const char* text = "";
        char fetched[kFetchBufferSize];
        // Lines past the last item keep the empty text and are still written as blanks, which
        // clears what stood there before.
        if (item < l->count) {
            if (e.kind == KindFetchListBox) {
                // Clearing the buffer for each item gives a blank line when there is no fetch
                // function or it writes nothing. The terminator set afterwards covers one that
                // fills the whole buffer.
                std::memset(fetched, 0, sizeof fetched);
                if (l->fetch) l->fetch(l->owner, item, fetched);
                fetched[kFetchBufferSize - 1] = '\0';
                text = fetched;
            } else if (l->items && l->items[item]) {
                text = l->items[item];
            }
        }
        // " text " padded to the list's width, so that no stale cell stays.
        std::snprintf(line, sizeof line, " %-*.*s ", textWidth, std::min(textWidth, kFetchBufferSize), text);
        ScrPutText(tui.screen, x + 1, y + 1 + i, line, lineAttr);
    }
    return lineAttr;
}

// top is the first item shown and cursor a line within the window, so the selected item is top +
// cursor. Arrow keys move the cursor first and scroll only at the window's edge; at the end of the
// list they return the code unused. The other moves are consumed even if nothing changes.
TuiEventCode ListBoxKey(TuiListBox& l, TuiEventCode code) {
    const int rows = l.rows, count = l.count;
    switch (code) {
        case EvSpace: return kPressed;
        case EvUp:
            if (l.cursor > 0) --l.cursor;
            else if (l.top > 0) --l.top;
            else return code;
            return 0;
        case EvDown:
            if (l.cursor < rows - 1 && l.cursor < count - 1) ++l.cursor;
            else if (l.top + rows < count) ++l.top;
            else return code;
            return 0;
        case EvPgUp:
            // The first press goes to the window's top line, the next ones scroll by rows - 1.
            // With 10 rows and top 20 the new top is 11, so old item 20 stays visible on the last
            // line.
            if (l.cursor != 0) l.cursor = 0;
            else l.top = static_cast<uint16_t>(std::max(0, l.top - rows + 1));
            return 0;
        case EvPgDn:
            if (count <= rows) l.cursor = static_cast<uint16_t>(std::max(0, count - 1));
            else if (l.cursor < rows - 1) l.cursor = static_cast<uint16_t>(rows - 1);
            else l.top = static_cast<uint16_t>(std::min(l.top + rows - 1, count - rows));
            return 0;
        // Home and End stay within the visible window; their Ctrl forms below go to the ends of
        // the whole list.
        case EvHome: l.cursor = 0; return 0;
        case EvEnd: l.cursor = static_cast<uint16_t>(std::max(0, std::min(count, rows) - 1)); return 0;
        case EvCtrlHome:
        case EvCtrlPgUp:
            l.cursor = 0;
            l.top = 0;
            return 0;
        case EvCtrlEnd:
        case EvCtrlPgDn:
            if (count <= rows) {
                l.cursor = static_cast<uint16_t>(std::max(0, count - 1));
            } else {
                l.top = static_cast<uint16_t>(count - rows);
                l.cursor = static_cast<uint16_t>(rows - 1);
            }
            return 0;
        default:
            return code;
    }
}

TuiEventCode EventListBox(Tui&, bool hit, int col, int row, TuiEventCode code, void* data) {
    auto* l = static_cast<TuiListBox*>(data);
    if (!IsMouseEvent(code)) return ListBoxKey(*l, code);
    if (!hit) return code;
    switch (l->scrollBar ? ScrollBarCell(l->rows, l->width, col, row) : 0) {
        // The arrow cells reuse the key moves but drop their result, so a click at the end of the
        // list is not passed on as an arrow key.
        case -1: ListBoxKey(*l, EvUp); return 0;
        case 1: ListBoxKey(*l, EvDown); return 0;
        case 2: {
            const int thumb = ListThumb(*l);
            // row - 2 converts the frame row to ListThumb's scale. With the thumb offset at 4, a
            // click on row 5 gives 3 and pages up, and one on row 6 hits the thumb and does
            // nothing.
            if (row - 2 < thumb) ListBoxKey(*l, EvPgUp);
            else if (row - 2 > thumb) ListBoxKey(*l, EvPgDn);
            return 0;
        }
        default: break;
    }
    // The last test rejects blank lines below the items: with 3 items and top 0, row 4 gives 3,
    // which is not below count. Such a click is consumed without moving the cursor.
    if (row >= 1 && row <= l->rows && col >= 1 && col <= l->width && l->top + row - 1 < l->count) {
        l->cursor = static_cast<uint16_t>(row - 1);
        if (IsDoubleClick(code)) return EvEnter;
        if (code == EvLeftClick || code == EvRightClick) return kPressed;
    }
    return 0;
}

// -------------------------------------------------------- callback lists

uint16_t DrawList(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* l = static_cast<const TuiList*>(e.data);
    const int x = ScreenCol(d, e), y = ScreenRow(d, e);
    const uint16_t frameAttr = DlgElementColour(d, false, enabled, false);
    // The thumb line is 0 because the contents come from callbacks and the total is not used here,
    // so the track shows no position.
    DrawListFrame(tui, x, y, l->rows, l->width, l->style, l->scrollBar != 0, 0, frameAttr, frameAttr);
    uint16_t lineAttr = frameAttr;
    for (int i = 0; i < l->rows; ++i) {
        const bool current = i == l->cursor;
        lineAttr = DlgElementColour(d, focused && current, enabled, !focused && current);
        // The row and column passed are relative to the dialog, without d.row and d.col added, so
        // the callback has to place them with the dialog it receives.
        if (l->drawLine) l->drawLine(l->owner, tui, d, e.row + i + 1, e.col + 1, i, l->width - 2, lineAttr);
    }
    return lineAttr;
}

// Calls a move until the cursor stands on line or stops moving.
void MoveListTo(TuiList& l, int line) {
    // The cursor moves through the owner's callbacks, which may refuse a step. A step that leaves
    // it unchanged, or a missing callback, ends the loop; the guard ends it when a callback keeps
    // jumping past the line.
    for (int guard = 0; l.cursor != line && guard < 0x10000; ++guard) {
        const uint16_t before = l.cursor;
        if (line < l.cursor) {
            if (l.up) l.up(l.owner, &l.cursor);
        } else if (l.down) {
            l.down(l.owner, &l.cursor);
        }
        if (l.cursor == before) return;
    }
}

// Unlike MoveListTo this goes on when the cursor stays put, because at the window's edge a
// callback may scroll its contents instead. Without a callback nothing happens.
void MoveListTimes(TuiList& l, bool down, int times) {
    auto move = down ? l.down : l.up;
    for (int i = 0; move && i < times; ++i) move(l.owner, &l.cursor);
}

TuiEventCode EventList(Tui&, bool hit, int col, int row, TuiEventCode code, void* data) {
    auto* l = static_cast<TuiList*>(data);
    const int rows = l->rows;
    if (IsMouseEvent(code)) {
        if (!hit) return code;
        const int cell = l->scrollBar ? ScrollBarCell(rows, l->width, col, row) : 0;
        if (cell == -1 || cell == 1) {
            MoveListTimes(*l, cell == 1, 1);
            return 0;
        }
        if (cell == 0 && row >= 1 && row <= rows && col >= 1 && col <= l->width) {
            MoveListTo(*l, row - 1);
            // The owner may have stopped the cursor short, for example on a list with fewer lines.
            // Then no press is reported, as it would apply to a line that was not clicked.
            if (l->cursor != row - 1) return 0;
            if (IsDoubleClick(code)) return EvEnter;
            if (code == EvLeftClick || code == EvRightClick) return kPressed;
        }
        // Clicks on the track end here too: they are consumed without paging.
        return 0;
    }
    switch (code) {
        // The callbacks return nothing that is looked at here, so the arrow keys are consumed even
        // at the ends, unlike in ListBoxKey.
        case EvUp: MoveListTimes(*l, false, 1); return 0;
        case EvDown: MoveListTimes(*l, true, 1); return 0;
        case EvHome: l->cursor = 0; return 0;
        case EvPgUp:
            // As in the list box, the first press goes to the window's edge; only from there does
            // the list move on, here by rows single steps.
            if (l->cursor != 0) l->cursor = 0;
            else MoveListTimes(*l, false, rows);
            return 0;
        case EvEnd: MoveListTo(*l, rows - 1); return 0;
        case EvPgDn:
            if (l->cursor < rows - 1) MoveListTo(*l, rows - 1);
            else MoveListTimes(*l, true, rows);
            return 0;
        default: return code;
    }
}

TuiEventCode EventMarkList(Tui& tui, bool hit, int col, int row, TuiEventCode code, void* data) {
    auto* l = static_cast<TuiList*>(data);
    // The space bar goes to the mark callback, which gets the cursor's address and so can also
    // move it. The key is consumed even without a callback. Everything else behaves as in
    // EventList.
    if (code == EvSpace && !hit) {
        if (l->mark) l->mark(l->owner, &l->cursor);
        return 0;
    }
    return EventList(tui, hit, col, row, code, data);
}

// ------------------------------------------------------------------ user

uint16_t DrawUser(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    const auto* u = static_cast<const TuiUserElement*>(e.data);
    // The callback gets d.col + e.col and d.row + e.row, without the extra cell that AlignedCol
    // adds.
    if (u->draw) u->draw(tui, d.col + e.col, d.row + e.row, focused, enabled, u->userValue);
    return DlgElementColour(d, focused, enabled, false);
}

TuiEventCode EventUser(Tui& tui, bool hit, int col, int row, TuiEventCode code, void* data) {
    const auto* u = static_cast<const TuiUserElement*>(data);
    return u->event ? u->event(tui, hit, col, row, code, u->userValue) : code;
}

// Draw operations are only called for elements that have their record.
template <TuiDrawOp Op>
uint16_t WithData(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    // Without a record nothing is drawn and the colour is 0. The event functions that use their
    // record do not test it, so such an element needs one before it is sent events.
    return e.data ? Op(tui, d, e, focused, enabled) : 0;
}

// The index is the element kind, so the order must match the kind constants. Some entries share a
// draw function, which then looks at e.kind, as for 2 and 12 or 10 and 13; the two callback lists
// differ in their event function alone.
const TuiKindOps kKindTable[kKindCount] = {
    {WithData<DrawHotText>, PassBack},             // 0 hot text
    {WithData<DrawCharBlock>, PassBack},           // 1 character block
    {WithData<DrawButton>, EventButton},           // 2 button
    {WithData<DrawCheckBox>, EventCheckBox},       // 3 check box
    {WithData<DrawRadioGroup>, EventRadioGroup},   // 4 radio group
    {WithData<DrawScrollBar>, EventScrollBar},     // 5 scroll bar
    {WithData<kinds::DrawEdit>, kinds::EventEdit}, // 6 edit field
    {WithData<DrawLineKind>, PassBack},            // 7 line
    {WithData<DrawFrame>, PassBack},               // 8 frame
    {WithData<DrawSubDialog>, PassBack},           // 9 nested dialog
    {WithData<DrawListBox>, EventListBox},         // 10 list box
    {WithData<DrawList>, EventList},               // 11 callback list
    {WithData<DrawButton>, EventButton},           // 12 default button
    {WithData<DrawListBox>, EventListBox},         // 13 fetch list box
    {WithData<DrawHotItem>, EventHotItem},         // 14 hot item
    {WithData<DrawUser>, EventUser},               // 15 user element
    {WithData<kinds::DrawEditor>, kinds::EventEditor},  // 16 text editor
    {WithData<DrawText>, PassBack},                // 17 text
    {WithData<DrawList>, EventMarkList},           // 18 mark list
};

}  // namespace

// An unknown kind gives nullptr, which callers must test before using the operations.
const TuiKindOps* DlgKindOps(uint16_t kind) { return kind < kKindCount ? &kKindTable[kind] : nullptr; }

// An underscore takes no cell and colours the next character: "_Save" fills four cells with a hot
// S. Doubled underscores act as one, so the character itself cannot be shown, and one at the end
// has no effect. A null text draws nothing.
void DlgDrawHotText(Tui& tui, int col, int row, const char* text, uint16_t hotAttr, uint16_t attr) {
    bool hotNext = false;
    for (; text && *text; ++text) {
        if (*text == '_') {
            hotNext = true;
            continue;
        }
        ScrPutChar(tui.screen, col++, row, static_cast<uint8_t>(*text), hotNext ? hotAttr : attr);
        hotNext = false;
    }
}

// Has the layout of DrawButton, but the caller supplies position and colours, so no element is
// needed; the box style is fixed at 1.
void DlgDrawButtonFace(Tui& tui, int col, int row, const char* text, uint16_t hotAttr, uint16_t attr) {
    const int w = DlgTextWidth(text);
    ScrBox(tui.screen, col, row, col + w + 3, row + 2, 1, attr);
    ScrPutChar(tui.screen, col + 1, row + 1, ' ', attr);
    DlgDrawHotText(tui, col + 2, row + 1, text, hotAttr, attr);
    ScrPutChar(tui.screen, col + 2 + w, row + 1, ' ', attr);
}

// Each step moves cursor and top in opposite directions, so the selected item top + cursor stays
// the same. With 10 rows, 100 items, top 20 and cursor 0, the first loop reaches top 15 and cursor
// 5, the second top 16 and cursor 4. Near either end of the list the loops stop early, leaving the
// item off centre.
void DlgCentreListBox(TuiListBox& l) {
    if (l.rows == 0) return;
    while (l.cursor < l.rows / 2 && l.top > 0) {
        ++l.cursor;
        --l.top;
    }
    while (l.cursor >= l.rows / 2 && l.cursor > 0 && l.top + l.rows < l.count) {
        --l.cursor;
        ++l.top;
    }
}

}  // namespace tui
