// CvnMacroCode: the code view of a macro window.
#include "macro/frame/codeview.h"

#include <windowsx.h>

#include <algorithm>

#include "macro/edit/edit.h"
#include "macro/frame/frame.h"
#include "macro/frame/linedraw.h"
#include "macro/frame/logic/toolrules.h"
#include "macro/frame/logic/viewrules.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Paints a document's lines as rows and turns keys, mouse and scroll bar into moves of the current
// line. An operation on a macro window builds a View, which gathers the document and the view's
// state, and gives up when either is missing. Input handlers settle the selection first and then
// reach MacViewSetCurrent, which clamps the line, updates the scroll bar, scrolls if needed and
// repaints what changed. The current line and the selection anchor live in the document; the top
// line and the sizes live in the view's state. Changes are drawn straight to the window without
// waiting for WM_PAINT.
int LineHeight() {
    FrameState* f = GetFrameState(Program().frame);
    return f ? f->lineHeight : 0;
}

// What one operation on a macro window works with.
struct View {
    HWND window = nullptr;
    MacroWindowState* state = nullptr;
    MacroDocument* doc = nullptr;
    HWND view = nullptr;
    CodeViewState* vs = nullptr;

    explicit View(HWND w) : window(w), state(GetMacroWindowState(w)) {
        if (!state || !state->document) return;
        doc = state->document.get();
        view = state->codeView;
        vs = GetCodeViewState(view);
    }
    // Must hold before doc or vs is used: vs stays null while the code view has no state, even
    // when the document exists.
    bool ok() const { return doc && vs; }
    // Line positions run from 0 to this count inclusive, so a count of 5 gives the six positions 0
    // to 5.
    int lines() const { return static_cast<int>(doc->line_count()); }
};

bool Hidden(HWND w) {
    return IsIconic(w) || IsIconic(Program().frame) || !IsWindowVisible(w);
}

// Current-line arrow: a white triangle framed in black.
void DrawArrow(HDC dc, int left, int top) {
    POINT corners[3] = {{left + 2, top + 1}, {left + 8, top + 7}, {left + 2, top + 13}};
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Polygon(dc, corners, 3);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
}

// Needs v.ok(). The row is built in a memory DC and copied over in one go, so the white fill is
// not seen before the text.
void PaintRow(const View& v, HDC target, int row) {
    const int h = LineHeight();
    RECT r = {0, MacViewRowTop(row, h), v.vs->width, MacViewRowTop(row, h) + h};
    if (r.right <= 0 || h <= 0) return;
    MEMDCSTATE memory;
    HDC dc = CREATEMEMDC(&memory, target, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int line = v.vs->top + row;
    MacroDocument& doc = *v.doc;
    if (line == doc.current_line) DrawArrow(dc, r.left, r.top);
    // From here the rectangle leaves out the arrow column, so the selection's InvertRect does not
    // touch the arrow.
    r.left += kArrowColumn;
    // Rows past the last position stay white; a read-only macro shows its arrow but none of its
    // text.
    if (!v.state->readOnly && line <= v.lines()) {
        int mode = SetBkMode(dc, TRANSPARENT);
        MacroProgram& p = Program();
        MacViewDrawLine(dc, r.left + 2, r.top, doc, line, p.fonts[kFontNormal], p.fonts[kFontBold], true);
        SetBkMode(dc, mode);
        if (MacViewLineSelected(doc.block_selected, doc.anchor_line, doc.current_line, line)) InvertRect(dc, &r);
    }
    BITBLTMEMDC(&memory);
    DELETEMEMDC(&memory);
}

// Draws rows first to last inclusive at once. A negative first is raised to 0, and a hidden window
// is skipped because WM_PAINT draws it when it shows again.
void PaintNow(const View& v, int first, int last) {
    if (!v.ok() || Hidden(v.window)) return;
    HDC dc = GetDC(v.view);
    if (!dc) return;
    for (int row = std::max(first, 0); row <= last; ++row) PaintRow(v, dc, row);
    ReleaseDC(v.view, dc);
}

// Answers 1 whenever the window has a document and a view, even if the line was already at the
// target.
int Move(HWND w, MacMove move) {
    View v(w);
    if (!v.ok()) return 0;
    MacViewSetCurrent(w, MacViewMoveTarget(move, v.doc->current_line, v.lines(), v.vs->rows));
    return 1;
}

// ---------------------------------------------------------------- messages

void OnSize(HWND view, CodeViewState* s, LPARAM lParam) {
    s->width = LOWORD(lParam);
    s->height = HIWORD(lParam);
    const int h = LineHeight();
    // Whole rows only: a height of 100 with 16-pixel lines gives 6. Before the line height is
    // known the count is 0, which also avoids a division by zero.
    s->rows = h > 0 ? s->height / h : 0;
}

// BeginPaint and EndPaint run even when nothing is drawn; without them the update region would
// stay and Windows would keep sending WM_PAINT.
void OnPaint(HWND view) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view, &ps);
    View v(GetParent(view));
    const int h = LineHeight();
    if (v.ok() && h > 0 && !Hidden(v.window)) {
        for (int row = 0; row < v.vs->rows; ++row) {
            RECT r = {0, MacViewRowTop(row, h), v.vs->width, MacViewRowTop(row, h) + h}, both;
            if (IntersectRect(&both, &r, &ps.rcPaint)) PaintRow(v, dc, row);
        }
    }
    EndPaint(view, &ps);
}

void OnKeyDown(HWND view, WPARAM key) {
    HWND w = GetParent(view);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    MacMove move;
    switch (key) {
    case VK_PRIOR: move = MacMove::kPageUp; break;
    case VK_NEXT: move = MacMove::kPageDown; break;
    case VK_END: move = MacMove::kBottom; break;
    case VK_HOME: move = MacMove::kTop; break;
    case VK_UP: move = MacMove::kUp; break;
    case VK_DOWN: move = MacMove::kDown; break;
    default: return;
    }
    MacViewSelect(w, shift);
    Move(w, move);
}

void OnVScroll(HWND view, WPARAM wParam) {
    HWND w = GetParent(view);
    const int code = LOWORD(wParam);
    // The thumb acts when it is released, through SB_THUMBPOSITION, and SB_ENDSCROLL carries no
    // move of its own. Returning here also keeps the selection.
    if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) return;
    MacViewSelect(w, false);
    switch (code) {
    case SB_LINEUP: Move(w, MacMove::kUp); break;
    case SB_LINEDOWN: Move(w, MacMove::kDown); break;
    case SB_PAGEUP: Move(w, MacMove::kPageUp); break;
    case SB_PAGEDOWN: Move(w, MacMove::kPageDown); break;
    // The scroll position is the current line, not the top line, so it can be used as the target
    // directly.
    case SB_THUMBPOSITION: MacViewSetCurrent(w, HIWORD(wParam)); break;
    case SB_TOP: Move(w, MacMove::kTop); break;
    case SB_BOTTOM: Move(w, MacMove::kBottom); break;
    default: break;
    }
}

void OnLButtonDown(HWND view, WPARAM keys, LPARAM lParam) {
    const int line = MacViewLineAt(view, GET_Y_LPARAM(lParam));
    if (line < 0) return;
    FrameState* f = GetFrameState(Program().frame);
    // While a macro plays, Shift is ignored and a click just moves the line.
    const bool extend = (keys & MK_SHIFT) && !(f && f->runMode == kRunPlaying);
    HWND w = GetParent(view);
    MacViewSelect(w, extend);
    MacViewSetCurrent(w, line);
    // With the capture the view keeps getting mouse moves outside its borders, and OnMouseMove
    // takes the capture as the sign of a drag.
    SetCapture(view);
}

void OnMouseMove(HWND view, LPARAM lParam) {
    if (GetCapture() != view) return;
    const int line = MacViewLineAt(view, GET_Y_LPARAM(lParam));
    if (line < 0) return;
    HWND w = GetParent(view);
    // The first move of a drag anchors at the line the button press made current; later moves find
    // the selection on and leave the anchor alone.
    MacViewSelect(w, true);
    MacViewSetCurrent(w, line);
}

}  // namespace

CodeViewState* GetCodeViewState(HWND view) {
    return view ? reinterpret_cast<CodeViewState*>(GetWindowLongPtrA(view, 0)) : nullptr;
}

int MacViewDown(HWND w) { return Move(w, MacMove::kDown); }
int MacViewUp(HWND w) { return Move(w, MacMove::kUp); }
int MacViewPageDown(HWND w) { return Move(w, MacMove::kPageDown); }
int MacViewPageUp(HWND w) { return Move(w, MacMove::kPageUp); }
int MacViewTop(HWND w) { return Move(w, MacMove::kTop); }
int MacViewBottom(HWND w) { return Move(w, MacMove::kBottom); }

void MacViewSetCurrent(HWND w, int line) {
    View v(w);
    if (!v.ok()) return;
    line = std::clamp(line, 0, v.lines());
    const int old = v.doc->current_line;
    // Nothing to repaint when the line stays; a caller that changed the text itself must repaint
    // on its own.
    if (line == old) return;
    v.doc->current_line = static_cast<int16_t>(line);
    MacViewUpdateScroll(w);
    MacViewKeepVisible(w);
    // With a selection, the rows between the old and the new line change their inversion: moving
    // from 5 to 8 repaints from 5 down. Without one, only the arrow leaves one row and enters
    // another.
    if (v.doc->block_selected) {
        MacViewRepaintFrom(w, std::min(line, old));
    } else {
        MacViewRepaintLine(w, old);
        MacViewRepaintLine(w, line);
    }
}

void MacViewSelect(HWND w, bool extend) {
    View v(w);
    if (!v.ok()) return;
    MacroDocument& doc = *v.doc;
    if (extend && !doc.block_selected) {
        doc.block_selected = true;
        doc.anchor_line = doc.current_line;
    } else if (!extend && doc.block_selected) {
        // Cleared before the repaint, since PaintRow reads the flag to decide on the inversion.
        doc.block_selected = false;
        MacViewRepaintFrom(w, std::min(doc.current_line, doc.anchor_line));
    }
}

void MacViewUpdateScroll(HWND w) {
    View v(w);
    if (!v.ok()) return;
    // The range is set without redrawing, so the bar is drawn once, by SetScrollPos.
    SetScrollRange(v.view, SB_VERT, 0, v.lines(), FALSE);
    SetScrollPos(v.view, SB_VERT, v.doc->current_line, TRUE);
}

void MacViewKeepVisible(HWND w) {
    View v(w);
    if (!v.ok()) return;
    if (MacViewKeepVisibleTop(&v.vs->top, v.vs->rows, v.lines(), v.doc->current_line))
        MacViewRepaintFrom(w, v.vs->top);
}

void MacViewRepaintFrom(HWND w, int line) {
    View v(w);
    if (!v.ok()) return;
    PaintNow(v, line - v.vs->top, v.vs->rows);
}

void MacViewRepaintLine(HWND w, int line) {
    View v(w);
    if (!v.ok()) return;
    const int row = line - v.vs->top;
    if (row >= 0 && row <= v.vs->rows) PaintNow(v, row, row);
}

void MacViewRestart(HWND w) {
    View v(w);
    if (!v.ok()) return;
    v.vs->top = 0;
    v.doc->current_line = 0;
    MacViewUpdateScroll(w);
    MacViewRepaintFrom(w, 0);
}

int MacViewLineAt(HWND view, int y) {
    View v(GetParent(view));
    if (!v.ok()) return -1;
    return MacViewLineAtY(y, v.vs->top, LineHeight(), v.lines());
}

// Draws into the caller's DC, and so does not test whether the window is hidden as PaintNow does.
void MacViewPaintRows(HWND view, HDC dc, int first, int last) {
    View v(GetParent(view));
    if (!v.ok() || LineHeight() <= 0) return;
    for (int row = std::max(first, 0); row <= last; ++row) PaintRow(v, dc, row);
}

extern "C" LRESULT CALLBACK MACROCODEWNDPROC(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    CodeViewState* s = GetCodeViewState(view);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(view, 0, reinterpret_cast<LONG_PTR>(new CodeViewState));
        break;
    case WM_NCDESTROY:
        // The slot is emptied before the delete, so a later GetCodeViewState answers null and not
        // a dangling pointer.
        SetWindowLongPtrA(view, 0, 0);
        delete s;
        break;
    case WM_SIZE:
        if (s) OnSize(view, s, lParam);
        return 0;
    case WM_PAINT:
        OnPaint(view);
        return 0;
    case WM_PRINTCLIENT:
        if (s) MacViewPaintRows(view, reinterpret_cast<HDC>(wParam), 0, s->rows);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(view, wParam);
        return 0;
    case WM_VSCROLL:
        OnVScroll(view, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(view, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(view, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == view) ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK:
        if (MacViewLineAt(view, GET_Y_LPARAM(lParam)) >= 0) MacEditAmendLine(GetParent(view));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(view, msg, wParam, lParam);
}

}  // namespace zmacro
