// CvnEditBox: the edit box window. The text model (buffer, wrapping, caret,
// selection, word operations) is in editbox_logic; this file measures the
// font, paints the visible lines, takes keys, mouse and clipboard and tells
// the parent, each notification with a notice of its own.
#include <windows.h>

#include <cstring>
#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_editbox.h"
#include "controls/editbox_logic.h"
#include "controls/library.h"
#include "platform/cvntools.h"

// Turns window messages into calls on an EditModel and shows what comes of them. EBOXWNDPROC finds
// the window's EditBoxWindow and hands the message to a handler; an editing handler notes the
// caret's line, calls the model, invalidates the area touched, brings the caret into view and
// notifies the parent. Paint later reads the model afresh. The model counts y from the top of the
// document, so drawing and caret code subtract scrollTop. While the parent is being asked whether
// an item may be deleted, consentDepth is above zero and messages that could disturb the model are
// turned away.
extern "C" LRESULT CALLBACK EBOXWNDPROC(HWND, UINT, WPARAM, LPARAM);

namespace cvnctl {
namespace {

using editlogic::EditModel;
using editlogic::Step;

// One box's state, attached at WM_NCCREATE and detached at WM_NCDESTROY. The model holds text,
// caret, selection and scroll position; the rest is what the window adds to it.
struct EditBoxWindow {
    int id = 0;
    // The font last given by WM_SETFONT; null stands for the system font, see FontOf. The box
    // selects it but does not delete it.
    HFONT font = nullptr;
    TEXTMETRICA tm = {};
    EditModel model;
    // Stops typing, deleting by key, cut and paste. The parent's own insert, remove and replace
    // messages do not look at it.
    bool readOnly = false;
    // Set and cleared by WM_KEYDOWN and WM_KEYUP; OnKeyDown takes a key as held when either this
    // record or GetKeyState says so.
    bool ctrl = false;
    bool shift = false;
    int clientWidth = 0;
    int clientHeight = 0;
    // Raised around model calls that may ask for consent and lowered straight after them. A count
    // rather than a flag, so that nested calls would not clear it too early.
    int consentDepth = 0;  // notices of item deletion still out
};

EditBoxWindow* State(HWND hwnd) { return StateOf<EditBoxWindow>(hwnd); }

bool IsLetter(unsigned char c) { return IsCharAlphaA(static_cast<CHAR>(c)) != FALSE; }

HFONT FontOf(const EditBoxWindow& s) {
    return s.font ? s.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Sends one notification with a notice of its own; returns the reply.
WORD Notify(HWND hwnd, const EditBoxWindow& s, WORD code, WORD value) {
    // The notice lives on the stack, so the parent may use it only during the call. The reply
    // starts at 0, so a parent that ignores the notice answers 0, which for EBN_ITEMDELETE is a
    // refusal.
    EditBoxNotice notice = {code, value, 0};
    SendNotice(hwnd, s.id, code, reinterpret_cast<LPARAM>(&notice));
    return notice.reply;
}

// Gives the model the sizes it wraps by. It has to run again whenever the font changes, and the
// lines must be wrapped anew afterwards, as OnSetFont does.
void Measure(HWND hwnd, EditBoxWindow& s) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    GetTextMetricsA(dc, &s.tm);
    INT raw[256];
    int widths[256];
    if (!GetCharWidthA(dc, 0, 255, raw)) {
        // Without a width table, each character counts as the font's average width, so wrapping
        // still has something to work with.
        for (INT& w : raw) w = s.tm.tmAveCharWidth;
    }
    // The overhang is taken off each width so that it is not added again for every character of a
    // run: a raw width of 9 with an overhang of 1 counts as 8.
    for (int i = 0; i < 256; ++i) widths[i] = raw[i] - s.tm.tmOverhang;
    // Half a logical inch: 48 pixels at 96 dots per inch.
    int tab = GetDeviceCaps(dc, LOGPIXELSX) / 2;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    s.model.SetMetrics(widths, s.tm.tmHeight, tab);
}

void UpdateScrollBar(HWND hwnd, const EditBoxWindow& s) {
    // Setting a range on a window without WS_VSCROLL could bring up a scroll bar it was not
    // created with.
    if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL)) return;
    // The range is set without redrawing, since the position set next redraws the bar once for
    // both.
    SetScrollRange(hwnd, SB_VERT, 0, s.model.lineCount(), FALSE);
    SetScrollPos(hwnd, SB_VERT, s.model.scrollLine(), TRUE);
}

void PlaceCaret(HWND hwnd, const EditBoxWindow& s) {
    // The caret is shared by the windows of a thread, so it is moved only while this box has the
    // focus. A caret line at 160 in the document with a scroll top of 96 lands at client y 64.
    if (GetFocus() == hwnd) SetCaretPos(s.model.caretX(), s.model.caretLineTop() - s.model.scrollTop());
}

// Repaints from document y downwards.
void RepaintFrom(HWND hwnd, const EditBoxWindow& s, int docTop) {
    RECT rc = {0, docTop - s.model.scrollTop(), s.clientWidth, s.clientHeight};
    // A start above the visible part is cut to the window's top: document y 32 with a scroll top
    // of 80 gives -48, which becomes 0.
    if (rc.top < 0) rc.top = 0;
    InvalidateRect(hwnd, &rc, TRUE);
}

// Covers both caret lines and what lies between them, in either order. With tops 64 and 32, a font
// height of 16 and a scroll top of 16, the band runs from 16 to 64 + 32 - 16 = 80. No erasing is
// asked for, as Paint fills the ground of its lines itself.
void RepaintBand(HWND hwnd, const EditBoxWindow& s, int topA, int topB) {
    int top = (topA < topB ? topA : topB) - s.model.scrollTop();
    int bottom = (topA > topB ? topA : topB) + s.model.fontHeight() * 2 - s.model.scrollTop();
    RECT rc = {0, top, s.clientWidth, bottom};
    InvalidateRect(hwnd, &rc, FALSE);
}

// Brings the caret into view: a new scroll top repaints everything.
void IntoView(HWND hwnd, EditBoxWindow& s) {
    // When the text scrolls, the caret is not placed here: OnPaint places it once the new lines
    // are drawn.
    if (s.model.ScrollIntoView()) InvalidateRect(hwnd, nullptr, FALSE);
    else PlaceCaret(hwnd, s);
    UpdateScrollBar(hwnd, s);
}

// ---- painting -------------------------------------------------------------

void DrawItem(HWND hwnd, const EditBoxWindow& s, HDC dc, const editlogic::Item& item, RECT rc) {
    if (rc.right > s.clientWidth) rc.right = s.clientWidth;
    // An item without data is drawn by the parent, which finds the item's value in itemID. The
    // call is synchronous, so the structure and the device context are valid only until the parent
    // returns.
    if (item.data == 0) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = 0;
        dis.CtlID = static_cast<UINT>(s.id);
        dis.itemID = item.value;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = 0;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        HWND parent = GetParent(hwnd);
        if (parent) SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(s.id), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(item.data));
    switch (item.kind) {
    case EB_ITEM_BITMAP:
        DRAWBITMAP(dc, static_cast<HBITMAP>(handle), &rc);
        break;
    case EB_ITEM_DIB: {
        SIZE_T size = GlobalSize(handle);
        auto* info = static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle));
        if (!info) break;
        // The block must hold a full header, and the header's own size must lie inside the block,
        // before further fields are read.
        if (size >= sizeof(BITMAPINFOHEADER) && info->biSize >= sizeof(BITMAPINFOHEADER) && info->biSize < size) {
            // The pixels follow the header and the colour table. With a 40-byte header, 8 bits per
            // pixel and biClrUsed 0, the table has 256 entries of 4 bytes and the pixels start at
            // 1064; at 24 bits they start at 40.
            size_t colours = info->biClrUsed ? info->biClrUsed : (info->biBitCount <= 8 ? (1u << info->biBitCount) : 0);
            // With BI_BITFIELDS three 4-byte colour masks stand where the table would be, so a
            // 40-byte header puts the pixels at 52.
            if (info->biCompression == BI_BITFIELDS) colours = 3;
            size_t offset = info->biSize + colours * sizeof(RGBQUAD);
            if (offset < size) {
                StretchDIBits(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0, 0, info->biWidth,
                              info->biHeight < 0 ? -info->biHeight : info->biHeight,
                              reinterpret_cast<const BYTE*>(info) + offset,
                              reinterpret_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, SRCCOPY);
            }
        }
        GlobalUnlock(handle);
        break;
    }
    case EB_ITEM_METAFILE: {
        // The mapping mode and viewport set here, and whatever the metafile's records change, must
        // not reach the text drawn after this item in the same device context.
        int saved = SaveDC(dc);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetViewportOrgEx(dc, rc.left, rc.top, nullptr);
        SetViewportExtEx(dc, rc.right - rc.left, rc.bottom - rc.top, nullptr);
        IntersectClipRect(dc, 0, 0, rc.right - rc.left, rc.bottom - rc.top);
        PlayMetaFile(dc, static_cast<HMETAFILE>(handle));
        RestoreDC(dc, saved);
        break;
    }
    default:
        break;
    }
}

// Walks the model's lines from the top, skips those above the update area and stops at the first
// below it. Within a line it moves x along item by item, tab by tab and run by run, using the
// model's widths so that the drawing agrees with the wrapping and the caret.
void Paint(HWND hwnd, HDC dc, const RECT& update) {
    EditBoxWindow* s = State(hwnd);
    if (!s) return;
    const EditModel& m = s->model;
    const auto& buf = m.buffer();
    HGDIOBJ oldFont = SelectObject(dc, FontOf(*s));
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    // The selection is the half-open range from low up to but not including high: low 3 and high 5
    // highlight positions 3 and 4.
    size_t low = m.SelectionLow(), high = m.SelectionHigh();
    bool selecting = m.selecting();
    // Opaque text fills its own background, which is how TextOutA paints the highlight behind
    // selected characters.
    SetBkMode(dc, OPAQUE);
    int bottom = 0;
    for (const editlogic::Line& line : m.Lines()) {
        int top = line.top - m.scrollTop();
        // Set before the tests below, so that after an early stop it already lies past the update
        // area and the final fill is skipped.
        bottom = top + line.height;
        if (bottom <= update.top) continue;
        if (top >= update.bottom) break;
        RECT band = {0, top, s->clientWidth > update.right ? s->clientWidth : update.right, bottom};
        FillRect(dc, &band, brush);
        int x = 2;
        size_t p = line.start;
        while (p < line.end) {
            // The state at the first position decides the colours for the whole element or run.
            // They are set anew each time round, so colours left behind by a parent that drew an
            // item do not carry over.
            bool inSelection = selecting && p >= low && p < high;
            SetBkColor(dc, GetSysColor(inSelection ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(inSelection ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            editlogic::Element e = m.ElementAt(p);
            if (e.kind == editlogic::ElementKind::kItem) {
                editlogic::Item item;
                m.ItemAt(p, &item);
                RECT rc = {x, top, x + item.width, top + line.height};
                DrawItem(hwnd, *s, dc, item, rc);
                x += item.width;
                p += e.size;
                continue;
            }
            if (buf[p] == '\t' && m.tabWidth() > 0) {
                int next = m.NextTabStop(x);
                // No character is drawn for a tab, so a selected one needs its highlight painted
                // as a rectangle; an unselected one shows the ground already filled.
                if (inSelection) {
                    RECT rc = {x, top, next, top + m.fontHeight()};
                    HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                    FillRect(dc, &rc, hb);
                    DeleteObject(hb);
                }
                x = next;
                ++p;
                continue;
            }
            // A run of characters of one selection state.
            size_t start = p;
            int width = 0;
            // The run ends at an item, a tab or the edge of the selection, because each of these
            // needs other drawing or other colours.
            while (p < line.end && m.ElementAt(p).kind == editlogic::ElementKind::kChar && buf[p] != '\t' &&
                   (selecting && p >= low && p < high) == inSelection) {
                width += m.CharWidth(buf[p]);
                ++p;
            }
            TextOutA(dc, x, top, reinterpret_cast<const char*>(&buf[start]), static_cast<int>(p - start));
            x += width;
        }
    }
    // Fills the ground below the last line, starting at the update area's top if the text ends
    // above it. An update from 40 to 200 with text ending at 96 fills 96 to 200.
    if (bottom < update.bottom) {
        RECT rest = {update.left, bottom > update.top ? bottom : update.top, update.right, update.bottom};
        FillRect(dc, &rest, brush);
    }
    SelectObject(dc, oldFont);
}

// ---- clipboard ------------------------------------------------------------

void CopySelection(HWND hwnd, const EditBoxWindow& s) {
    if (!s.model.selecting()) return;
    std::string text = s.model.SelectionText();
    // One byte more than the text for the closing NUL that CF_TEXT requires; the block is movable
    // because the clipboard demands it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(hwnd)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds, the block belongs to the system and must not be freed here;
    // after a failure it is still the box's own.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}

// The clipboard's CF_TEXT, else its CF_OEMTEXT as it stands; bounded by the block.
bool ClipboardText(HWND hwnd, std::string& out) {
    if (!OpenClipboard(hwnd)) return false;
    HANDLE h = GetClipboardData(CF_TEXT);
    if (!h) h = GetClipboardData(CF_OEMTEXT);
    bool ok = false;
    if (h) {
        SIZE_T size = GlobalSize(h);
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            // The text is copied while the clipboard is open, since the handle stays the
            // clipboard's. A block without a NUL ends at its size.
            out.assign(p, strnlen(p, size));
            GlobalUnlock(h);
            ok = true;
        }
    }
    CloseClipboard();
    return ok;
}

// ---- keys and characters ---------------------------------------------------

void Beep() { MessageBeep(MB_ICONHAND); }

// Moves the caret or deletes forward; typed characters come separately as WM_CHAR. Keys not listed
// are swallowed with 0.
LRESULT OnKeyDown(HWND hwnd, EditBoxWindow& s, WPARAM vk) {
    EditModel& m = s.model;
    bool shift = s.shift || GetKeyState(VK_SHIFT) < 0;
    bool ctrl = s.ctrl || GetKeyState(VK_CONTROL) < 0;
    Step step;
    switch (vk) {
    case VK_SHIFT: s.shift = true; return 0;
    case VK_CONTROL: s.ctrl = true; return 0;
    case VK_PRIOR: step = Step::kPageUp; break;
    case VK_NEXT: step = Step::kPageDown; break;
    case VK_HOME: step = ctrl ? Step::kTextStart : Step::kLineStart; break;
    case VK_END: step = ctrl ? Step::kTextEnd : Step::kLineEnd; break;
    case VK_LEFT: step = ctrl ? Step::kWordLeft : Step::kLeft; break;
    case VK_RIGHT: step = ctrl ? Step::kWordRight : Step::kRight; break;
    case VK_UP: step = Step::kLineUp; break;
    case VK_DOWN: step = Step::kLineDown; break;
    case VK_DELETE: {
        if (s.readOnly) return 0;
        int oldTop = m.caretLineTop();
        bool changed = false;
        // DeleteForward may reach an item and so ask the parent through the consent callback;
        // messages the parent sends back meanwhile meet the raised count.
        ++s.consentDepth;
        bool ok = m.DeleteForward(changed);
        --s.consentDepth;
        if (!ok) Beep();
        if (!m.selecting()) RepaintFrom(hwnd, s, oldTop < m.caretLineTop() ? oldTop : m.caretLineTop());
        InvalidateRect(hwnd, nullptr, TRUE);
        IntoView(hwnd, s);
        if (changed) Notify(hwnd, s, EBN_CHANGE, 0);
        return 0;
    }
    default:
        return 0;
    }
    if (shift) {
        // The selection has to begin before the caret moves, so that the position it leaves
        // becomes the fixed end.
        if (!m.selecting()) m.BeginSelection();
    } else if (m.selecting()) {
        m.EndSelection();
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    int oldTop = m.caretLineTop();
    m.Move(step);
    if (m.selecting()) RepaintBand(hwnd, s, oldTop, m.caretLineTop());
    IntoView(hwnd, s);
    return 0;
}

// Backspace goes to the model by itself; for other characters a selection is deleted first, then a
// break, tab or printable character goes in at the caret. Other control characters insert nothing
// and do not beep.
LRESULT OnChar(HWND hwnd, EditBoxWindow& s, WPARAM wParam) {
    if (s.readOnly) return 0;
    EditModel& m = s.model;
    // Unsigned, so that characters above 127 pass the test for printable ones: 0xE9 counts as 233,
    // not as a negative number.
    auto c = static_cast<unsigned char>(wParam);
    int oldTop = m.caretLineTop();
    bool changed = false;
    bool ok = true;
    ++s.consentDepth;
    if (c == 8) {
        ok = m.Backspace(changed);
    } else {
        if (m.selecting()) {
            m.DeleteSelection(changed);
            m.EndSelection();
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        if (c == 13 || c == 10) {
            ok = m.InsertBreak();
            // Deleting the selection may already have changed the text, so a failed insertion must
            // not reset the flag and lose the notification.
            changed = changed || ok;
        } else if (c == 9 || c >= 32) {
            char ch = static_cast<char>(c);
            ok = m.InsertText(&ch, 1, false);
            changed = changed || ok;
        }
    }
    --s.consentDepth;
    if (!ok) Beep();
    int top = oldTop < m.caretLineTop() ? oldTop : m.caretLineTop();
    RepaintFrom(hwnd, s, top);
    IntoView(hwnd, s);
    if (changed) Notify(hwnd, s, EBN_CHANGE, 0);
    return 0;
}

// Messages that change the text; refused while an item deletion awaits the
// parent's answer, so that the deletion's position stays valid.
bool ChangesText(UINT msg) {
    switch (msg) {
    case EB_INSERTITEM: case EB_INSERTTEXT: case EB_REMOVEITEM: case EB_CUT: case EB_PASTE:
    // Font, size and mouse messages are listed too, although they insert nothing: they wrap the
    // lines anew or move the caret and selection that the deletion is working with.
    case EB_SELECTWORD: case EB_REPLACESELECTION: case WM_SETTEXT: case WM_SETFONT: case WM_SIZE:
    case WM_CHAR: case WM_KEYDOWN: case WM_LBUTTONDOWN: case WM_MOUSEMOVE: case WM_LBUTTONDBLCLK:
        return true;
    }
    return false;
}

// Such a message while the parent decides on a deletion: nothing changes; the
// item and clipboard messages still tell of a change, as they always do.
LRESULT WhileAwaitingConsent(HWND hwnd, const EditBoxWindow& s, UINT msg) {
    if (msg == EB_INSERTITEM || msg == EB_REMOVEITEM || msg == EB_CUT || msg == EB_PASTE)
        Notify(hwnd, s, EBN_CHANGE, 0);
    return 0;
}

// ---- the window's own messages ---------------------------------------------

LRESULT OnNcCreate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!CreateState<EditBoxWindow>(hwnd, lParam)) return FALSE;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT OnNcDestroy(HWND hwnd, EditBoxWindow* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    DetachState(hwnd, s);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd, EditBoxWindow* s) {
    EditModel& m = s->model;
    RECT rc;
    GetClientRect(hwnd, &rc);
    s->clientWidth = rc.right;
    s->clientHeight = rc.bottom;
    m.SetIsLetter(IsLetter);
    // The model calls this before it deletes an item, and a nonzero reply allows it. Holding s is
    // sound because the model, and with it the callback, is part of the same state.
    m.SetItemDeleteConsent([hwnd, s](uint16_t value) { return Notify(hwnd, *s, EBN_ITEMDELETE, value) != 0; });
    // Character widths and the client size have to be in the model before the first SetText,
    // because the lines are laid out from them.
    Measure(hwnd, *s);
    m.SetClientSize(s->clientWidth, s->clientHeight);
    m.SetText(nullptr, 0);
    return 0;
}

LRESULT OnSetText(HWND hwnd, EditBoxWindow& s, LPARAM textIn) {
    const char* text = reinterpret_cast<const char*>(textIn);
    // A null text is taken as an empty one.
    s.model.SetText(text, text ? std::strlen(text) : 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateScrollBar(hwnd, s);
    PlaceCaret(hwnd, s);
    Notify(hwnd, s, EBN_CHANGE, 0);
    return 0;
}

LRESULT OnGetText(const EditBoxWindow& s, WPARAM size, LPARAM out) {
    // A size of zero or one that reads as negative leaves no room even for the NUL, so nothing is
    // written.
    if (static_cast<INT_PTR>(size) <= 0) return 0;
    return static_cast<LRESULT>(s.model.CopyOut(reinterpret_cast<char*>(out), static_cast<long long>(size)));
}

// The answer counts the closing NUL: an exported text of 5 characters gives 6.
LRESULT OnGetTextLength(const EditBoxWindow& s) { return static_cast<LRESULT>(s.model.Export().size() + 1); }

LRESULT OnSetFont(HWND hwnd, EditBoxWindow& s, WPARAM font) {
    EditModel& m = s.model;
    s.font = reinterpret_cast<HFONT>(font);
    Measure(hwnd, s);
    m.ReflowAll(true);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateScrollBar(hwnd, s);
    if (GetFocus() == hwnd) {
        // A caret keeps the height it was created with, so a new font needs a new caret.
        DestroyCaret();
        CreateCaret(hwnd, nullptr, 1, m.fontHeight());
        PlaceCaret(hwnd, s);
        ShowCaret(hwnd);
    }
    return 0;
}

// Sizes of about an icon (the box minimised) leave the lines as they are.
LRESULT OnSize(HWND hwnd, EditBoxWindow& s, LPARAM size) {
    if (IsIconic(hwnd)) return 0;
    int w = LOWORD(size), h = HIWORD(size);
    // Both sides must be small: with 32-pixel icons the limit is 32 * 12 / 10 = 38, so 38 by 38 is
    // ignored while 38 by 100 wraps the text anew.
    if (w <= GetSystemMetrics(SM_CXICON) * 12 / 10 && h <= GetSystemMetrics(SM_CYICON) * 12 / 10) return 0;
    s.clientWidth = w;
    s.clientHeight = h;
    s.model.SetClientSize(w, h);
    s.model.ReflowAll(false);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateScrollBar(hwnd, s);
    PlaceCaret(hwnd, s);
    return 0;
}

// The caret is hidden while the window paints.
LRESULT OnPaint(HWND hwnd, const EditBoxWindow& s, UINT msg, WPARAM wParam) {
    return PaintMessage(hwnd, msg, wParam, [&](HDC dc, const RECT& area) {
        // WM_PRINTCLIENT draws into a device context of the caller's, so the caret on the screen
        // is left alone. Hiding adds up in Windows, so the one HideCaret needs exactly one
        // ShowCaret.
        bool caret = msg == WM_PAINT && GetFocus() == hwnd;
        if (caret) HideCaret(hwnd);
        Paint(hwnd, dc, area);
        if (caret) {
            PlaceCaret(hwnd, s);
            ShowCaret(hwnd);
        }
    });
}

// Scrolling does not move the caret, nor does it bring it back into view.
LRESULT OnVScroll(HWND hwnd, EditBoxWindow& s, WPARAM wParam) {
    int code;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: code = 0; break;
    case SB_LINEDOWN: code = 1; break;
    case SB_PAGEUP: code = 2; break;
    case SB_PAGEDOWN: code = 3; break;
    // Thumb dragging and the remaining scroll codes are ignored.
    default: return 0;
    }
    if (s.model.ScrollBy(code)) InvalidateRect(hwnd, nullptr, FALSE);
    PlaceCaret(hwnd, s);
    UpdateScrollBar(hwnd, s);
    return 0;
}

LRESULT OnSetFocus(HWND hwnd, const EditBoxWindow& s) {
    // The caret is made on gaining the focus and destroyed on losing it, because a thread's
    // windows share a single one. A new caret starts hidden.
    CreateCaret(hwnd, nullptr, 1, s.model.fontHeight());
    PlaceCaret(hwnd, s);
    ShowCaret(hwnd);
    return 0;
}

LRESULT OnKillFocus(HWND hwnd) {
    HideCaret(hwnd);
    DestroyCaret();
    return 0;
}

LRESULT OnKeyUp(EditBoxWindow& s, WPARAM vk) {
    if (vk == VK_SHIFT) s.shift = false;
    if (vk == VK_CONTROL) s.ctrl = false;
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, EditBoxWindow& s, LPARAM at) {
    EditModel& m = s.model;
    // Taking the focus first creates the caret, so that IntoView below can already place it.
    SetFocus(hwnd);
    SetCapture(hwnd);
    if (m.selecting()) {
        m.EndSelection();
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    // The casts keep the sign: with the mouse captured, a point left of or above the box arrives
    // as a large unsigned word, and 0xFFF6 has to read as -10.
    m.SetCaretAt(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)));
    IntoView(hwnd, s);
    return 0;
}

// Dragging with the button down selects: the first move starts the selection.
LRESULT OnMouseMove(HWND hwnd, EditBoxWindow& s, WPARAM keys, LPARAM at) {
    EditModel& m = s.model;
    if (!(keys & MK_LBUTTON)) return 0;
    if (m.selecting()) {
        int oldTop = m.caretLineTop();
        m.SetCaretAt(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)));
        // The scroll position must be settled before the band is worked out, because RepaintBand
        // turns document positions into client ones.
        IntoView(hwnd, s);
        RepaintBand(hwnd, s, oldTop, m.caretLineTop());
    } else {
        // The fixed end is the caret position set by the button press; this first move does not
        // shift the caret, later ones do.
        m.BeginSelection();
    }
    return 0;
}

LRESULT OnButtonUp(HWND hwnd) {
    if (GetCapture() == hwnd) ReleaseCapture();
    return 0;
}

// A double click on an item tells the parent; on text it selects the word.
LRESULT OnDoubleClick(HWND hwnd, EditBoxWindow& s, LPARAM at) {
    EditModel& m = s.model;
    m.SetCaretAt(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)));
    editlogic::Item item;
    if (m.ItemAt(m.caret(), &item)) Notify(hwnd, s, EBN_ITEMACTIVATE, item.value);
    m.SelectWordAround();
    IntoView(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// ---- the edit box's messages -----------------------------------------------

LRESULT OnInsertItem(HWND hwnd, EditBoxWindow& s, WPARAM at, LPARAM itemIn) {
    EditModel& m = s.model;
    if (itemIn) {
        const auto* in = reinterpret_cast<const EditBoxItem*>(itemIn);
        editlogic::Item item;
        item.width = in->width;
        item.height = in->height;
        item.kind = in->kind;
        item.value = in->value;
        item.data = in->data;
        int oldTop = m.caretLineTop();
        if (m.InsertItem(static_cast<int>(at), item)) {
            IntoView(hwnd, s);
            RepaintFrom(hwnd, s, oldTop < m.caretLineTop() ? oldTop : m.caretLineTop());
        }
    }
    // Sent also when no item was given or the model did not take it, so the parent cannot read
    // success from it.
    Notify(hwnd, s, EBN_CHANGE, 0);
    return 0;
}

LRESULT OnInsertText(HWND hwnd, EditBoxWindow& s, WPARAM length, LPARAM textIn) {
    EditModel& m = s.model;
    const char* text = reinterpret_cast<const char*>(textIn);
    if (!text) return 0;
    // Only the low 32 bits decide the sign, so a length of -1 means text that ends at its NUL;
    // otherwise the given count is used and the text needs no NUL.
    size_t n = static_cast<int>(length) < 0 ? std::strlen(text) : static_cast<size_t>(length);
    int oldTop = m.caretLineTop();
    bool ok = m.InsertText(text, n, true);
    if (ok) {
        RepaintFrom(hwnd, s, oldTop);
        IntoView(hwnd, s);
    }
    // Unlike a null text, which returns early in silence, a refused insertion still notifies; only
    // the result tells the two outcomes apart.
    Notify(hwnd, s, EBN_CHANGE, 0);
    return ok ? 1 : 0;
}

LRESULT OnFindItem(const EditBoxWindow& s, WPARAM value) {
    return static_cast<LRESULT>(s.model.FindItem(static_cast<uint16_t>(value)));
}

LRESULT OnRemoveItem(HWND hwnd, EditBoxWindow& s, WPARAM value) {
    s.model.RemoveItem(static_cast<uint16_t>(value));
    Notify(hwnd, s, EBN_CHANGE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnCut(HWND hwnd, EditBoxWindow& s) {
    EditModel& m = s.model;
    if (m.selecting() && !s.readOnly) {
        // The copy has to come first, while the model still holds the selected text.
        CopySelection(hwnd, s);
        bool changed = false;
        ++s.consentDepth;
        m.DeleteSelection(changed);
        --s.consentDepth;
        m.EndSelection();
        InvalidateRect(hwnd, nullptr, TRUE);
        IntoView(hwnd, s);
    }
    Notify(hwnd, s, EBN_CHANGE, 0);
    return 0;
}

LRESULT OnCopy(HWND hwnd, const EditBoxWindow& s) {
    CopySelection(hwnd, s);
    return 0;
}

// A selection ends and the clipboard's text goes in at the caret.
LRESULT OnPaste(HWND hwnd, EditBoxWindow& s) {
    EditModel& m = s.model;
    // The selected text is kept: only the selection is dropped, and the paste does not replace it.
    if (m.selecting()) {
        m.EndSelection();
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    std::string text;
    if (!s.readOnly && ClipboardText(hwnd, text)) {
        int oldTop = m.caretLineTop();
        if (m.InsertText(text.data(), text.size(), true)) RepaintFrom(hwnd, s, oldTop);
        else Beep();
    }
    IntoView(hwnd, s);
    Notify(hwnd, s, EBN_CHANGE, 0);
    return 0;
}

LRESULT OnHasSelection(const EditBoxWindow& s) { return s.model.HasSelection() ? 1 : 0; }

LRESULT OnCanPaste(HWND hwnd, const EditBoxWindow& s) {
    // Also answers 0 while another window holds the clipboard open, so a 0 may be temporary.
    if (s.readOnly || !OpenClipboard(hwnd)) return 0;
    bool can = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
    CloseClipboard();
    return can ? 1 : 0;
}

LRESULT OnNextWord(const EditBoxWindow& s, WPARAM at) {
    return static_cast<LRESULT>(s.model.NextWord(static_cast<size_t>(at)));
}

LRESULT OnWordLength(const EditBoxWindow& s, WPARAM at) {
    return static_cast<LRESULT>(s.model.WordLength(static_cast<size_t>(at)));
}

LRESULT OnGetWord(const EditBoxWindow& s, WPARAM at, LPARAM outIn) {
    char* out = reinterpret_cast<char*>(outIn);
    if (!out) return 0;
    std::string word = s.model.GetWord(static_cast<size_t>(at));
    // No buffer size comes with the message: the caller's buffer must have room for the word and
    // its NUL. A word of 4 characters writes 5 bytes and answers 4.
    std::memcpy(out, word.c_str(), word.size() + 1);
    return static_cast<LRESULT>(word.size());
}

LRESULT OnSelectWord(HWND hwnd, EditBoxWindow& s, WPARAM at) {
    EditModel& m = s.model;
    int oldTop = m.caretLineTop();
    if (!m.SelectWord(static_cast<size_t>(at))) return 0;
    IntoView(hwnd, s);
    RepaintBand(hwnd, s, oldTop, m.caretLineTop());
    InvalidateRect(hwnd, nullptr, FALSE);
    return 1;
}

LRESULT OnReplaceSelection(HWND hwnd, EditBoxWindow& s, LPARAM text) {
    EditModel& m = s.model;
    // Without a selection nothing is inserted and no notification goes out.
    if (!m.selecting()) return 0;
    ++s.consentDepth;
    bool ok = m.ReplaceSelection(reinterpret_cast<const char*>(text));
    --s.consentDepth;
    InvalidateRect(hwnd, nullptr, TRUE);
    IntoView(hwnd, s);
    if (ok) Notify(hwnd, s, EBN_CHANGE, 0);
    return ok ? 1 : 0;
}

LRESULT OnSetReadOnly(HWND hwnd, EditBoxWindow& s, WPARAM on) {
    s.readOnly = on != 0;
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    // The style bit only mirrors the flag for those who read the window's style; the handlers here
    // test s.readOnly.
    SetWindowLongA(hwnd, GWL_STYLE, s.readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY));
    return 0;
}

}  // namespace

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, on which OnDoubleClick depends.
extern const ControlClass kEditBoxClass = {
    .name = EDITBOX_CLASS,
    .proc = EBOXWNDPROC,
    .styles = CS_DBLCLKS,
    .cursor = IDC_IBEAM,
    .background = Background::kWindowColour,
    .exit_rank = 13,
};

}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK EBOXWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return OnNcCreate(hwnd, msg, wParam, lParam);
    EditBoxWindow* s = State(hwnd);
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Tested ahead of the switch, so that no handler can touch the model while a deletion is under
    // way. Painting, scrolling, key releases and destruction still go through.
    if (s->consentDepth > 0 && ChangesText(msg)) return WhileAwaitingConsent(hwnd, *s, msg);
    switch (msg) {
    case WM_NCDESTROY: return OnNcDestroy(hwnd, s, msg, wParam, lParam);
    case WM_CREATE: return OnCreate(hwnd, s);
    case WM_DESTROY: return 0;
    case WM_SETTEXT: return OnSetText(hwnd, *s, lParam);
    case WM_GETTEXT: return OnGetText(*s, wParam, lParam);
    case WM_GETTEXTLENGTH: return OnGetTextLength(*s);
    case WM_SETFONT: return OnSetFont(hwnd, *s, wParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE: return OnSize(hwnd, *s, lParam);
    // Inside a dialog this brings Enter, Tab and the arrow keys to the box instead of letting them
    // move the focus or press a button.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_ENABLE: return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: return OnPaint(hwnd, *s, msg, wParam);
    case WM_VSCROLL: return OnVScroll(hwnd, *s, wParam);
    case WM_SETFOCUS: return OnSetFocus(hwnd, *s);
    case WM_KILLFOCUS: return OnKillFocus(hwnd);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam);
    case WM_KEYUP: return OnKeyUp(*s, wParam);
    case WM_CHAR: return OnChar(hwnd, *s, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *s, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, wParam, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(hwnd, *s, lParam);
    case EB_INSERTITEM: return OnInsertItem(hwnd, *s, wParam, lParam);
    case EB_INSERTTEXT: return OnInsertText(hwnd, *s, wParam, lParam);
    case EB_FINDITEM: return OnFindItem(*s, wParam);
    case EB_REMOVEITEM: return OnRemoveItem(hwnd, *s, wParam);
    case EB_CUT: return OnCut(hwnd, *s);
    case EB_COPY: return OnCopy(hwnd, *s);
    case EB_PASTE: return OnPaste(hwnd, *s);
    case EB_HASSELECTION: return OnHasSelection(*s);
    case EB_CANPASTE: return OnCanPaste(hwnd, *s);
    case EB_NEXTWORD: return OnNextWord(*s, wParam);
    case EB_WORDLENGTH: return OnWordLength(*s, wParam);
    case EB_GETWORD: return OnGetWord(*s, wParam, lParam);
    case EB_SELECTWORD: return OnSelectWord(hwnd, *s, wParam);
    case EB_REPLACESELECTION: return OnReplaceSelection(hwnd, *s, lParam);
    case EB_SETREADONLY: return OnSetReadOnly(hwnd, *s, wParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
