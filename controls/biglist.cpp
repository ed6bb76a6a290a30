// HALVORIXBIGLIST: the big list window. It keeps one slot per visible row,
// asks the parent to draw each row and tells it when the user moves beyond
// the rows; four owner-drawn scroll buttons sit in a 16-pixel column at the
// right.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_biglist.h"
#include "controls/library.h"

// Declared ahead because kBigListClass names it before its definition at the end.
extern "C" LRESULT CALLBACK BIGLISTCTLWNDFN(HWND, UINT, WPARAM, LPARAM);

namespace cvnctl {
namespace {

constexpr int kButtonColumn = 16;
// One pixel more than the column and the button spacing, so neighbouring buttons share an edge
// line and the outer edges fall just outside the client area.
constexpr int kButtonSize = 17;
enum Button { kPageUpButton = 1, kUpButton, kDownButton, kPageDownButton };

// The flag is needed because 0 is a valid value; an empty slot also holds 0.
struct Slot {
    bool filled = false;
    DWORD value = 0;
};

// State of one list. The slots vector has slotCount entries, and both change together in Measure
// and OnDestroy. The list stores only a 32-bit value per row; what it means and how it looks is
// the parent's business.
struct BigList {
    int id = 0;
    HFONT font = nullptr;
    // Divides pixel heights in Measure and SlotAt, so it must never be 0.
    int rowHeight = 1;
    int slotCount = 0;
    // A slot index, or -1 for none. It names a place on the screen, not an item, so it stays put
    // when the rows shift.
    int selection = -1;
    std::vector<Slot> slots;
    HWND buttons[4] = {};
};

// The class-wide button pictures: [button][state 0, 1, 2].
HBITMAP g_bitmaps[4][3] = {};
// The order must follow the child ids 1 to 4, since OnDrawItem looks a button up at its id minus
// one.
const char* const kBitmapBases[4] = {"BPGUP", "BUP", "BDOWN", "BPGDN"};

bool LoadButtonBitmaps() {
    for (int b = 0; b < 4; ++b) {
        for (int state = 0; state < 3; ++state) {
            char name[16];
            std::snprintf(name, sizeof name, "%s%d", kBitmapBases[b], state);
            g_bitmaps[b][state] = LoadBitmapA(Instance(), name);
        }
        // Only the state 0 picture is required. A missing state 1 or 2 borrows the same handle, so
        // a row of the table may hold one handle several times.
        if (!g_bitmaps[b][0]) return false;
        for (int state = 1; state < 3; ++state)
            if (!g_bitmaps[b][state]) g_bitmaps[b][state] = g_bitmaps[b][0];
    }
    return true;
}

void FreeButtonBitmaps() {
    // Each distinct handle once.
    for (auto& row : g_bitmaps) {
        for (int s = 0; s < 3; ++s) {
            HBITMAP h = row[s];
            if (!h) continue;
            // Clears each copy from s onwards, the entry itself included, before the one delete. A
            // row of A, A, C deletes A at s = 0, skips s = 1 and deletes C at s = 2.
            for (int t = s; t < 3; ++t)
                if (row[t] == h) row[t] = nullptr;
            DeleteObject(h);
        }
    }
}

BigList* State(HWND hwnd) { return StateOf<BigList>(hwnd); }

void Notify(HWND hwnd, const BigList& s, int code, LPARAM value) {
    SendNotice(hwnd, s.id, code, value);
}

int ClientWidth(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc.right;
}

// Asks the parent to draw one row, in the manner of an owner-drawn list box. Slot -1 is allowed
// and stands for no row: it uses the rectangle of the first row, with item data 0 and no selected
// flag.
void DrawRow(HWND hwnd, const BigList& s, HDC dc, int slot, UINT action) {
    if (!IsWindowVisible(hwnd)) return;
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(s.id);
    dis.itemID = static_cast<UINT>(slot);
    dis.itemAction = action;
    // The test for slot >= 0 keeps slot -1 from matching a selection of -1 and being reported as
    // selected.
    dis.itemState = (slot >= 0 && slot == s.selection ? ODS_SELECTED : 0) | (GetFocus() == hwnd ? ODS_FOCUS : 0);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    int row = slot < 0 ? 0 : slot;
    // Stops short of the button column. With a row height of 16, slot 3 covers 48 to 64.
    dis.rcItem = {0, row * s.rowHeight, ClientWidth(hwnd) - kButtonColumn, (row + 1) * s.rowHeight};
    dis.itemData = slot >= 0 && slot < s.slotCount ? s.slots[slot].value : 0;
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(s.id), reinterpret_cast<LPARAM>(&dis));
    if (old) SelectObject(dc, old);
}

// Draws at once through a window DC instead of invalidating, so the row is up to date when the
// call returns.
void Redraw(HWND hwnd, const BigList& s, int slot, UINT action) {
    PaintWithWindowDC(hwnd, [&](HDC dc) { DrawRow(hwnd, s, dc, slot, action); });
}

// The single place where the selection changes. It returns true when n is selected afterwards,
// including when it already was, and then sends no notice. -1 clears the selection; an empty slot
// or one out of range is refused and leaves the old selection.
bool Select(HWND hwnd, BigList& s, int n) {
    if (n >= s.slotCount || n < -1) return false;
    if (n == s.selection) return true;
    // The test for -1 must come first, as it would otherwise be used as an index.
    if (n != -1 && !s.slots[n].filled) return false;
    int old = s.selection;
    // Set before the redraws because DrawRow reads it: the old row must come out plain and the new
    // one selected. The notice goes last, so a parent asking BIGL_GETSEL gets the new slot.
    s.selection = n;
    if (old != -1) Redraw(hwnd, s, old, ODA_SELECT);
    if (n != -1) Redraw(hwnd, s, n, ODA_SELECT);
    Notify(hwnd, s, BIGLN_SELCHANGE, reinterpret_cast<LPARAM>(hwnd));
    return true;
}

// Moves every item one row down (down) or up; the slot pushed out is released.
bool Shift(HWND hwnd, BigList& s, bool down) {
    // With no rows, last would be -1 and the moves below would write outside the vector.
    if (s.slotCount == 0) return false;
    // Pending painting is finished first, or the scroll would move outdated pixels.
    UpdateWindow(hwnd);
    // The selection goes for the move (a notice when there was one) and is
    // taken again afterwards where the slot still holds an item.
    int remembered = s.selection;
    // This also redraws the row without its highlight, which would otherwise be scrolled along.
    Select(hwnd, s, -1);
    RECT rows;
    GetClientRect(hwnd, &rows);
    // Keeps the buttons and the line beside them out of the scrolled area.
    rows.right -= kButtonSize;
    ScrollWindowEx(hwnd, 0, down ? s.rowHeight : -s.rowHeight, &rows, &rows, nullptr, nullptr, SW_INVALIDATE);
    int last = s.slotCount - 1;
    // Sent before the slots move, so the parent can still read the leaving item by this index. It
    // goes out even when that slot is empty.
    Notify(hwnd, s, BIGLN_RELEASE, down ? last : 0);
    if (down) {
        // Copies from the end so that each source is read before it is overwritten: a, b, c
        // becomes empty, a, b.
        for (int i = last; i > 0; --i) s.slots[i] = s.slots[i - 1];
        s.slots[0] = Slot{};
    } else {
        for (int i = 0; i < last; ++i) s.slots[i] = s.slots[i + 1];
        s.slots[last] = Slot{};
    }
    // The same slot is selected again, now holding the neighbouring item. If it is the slot just
    // emptied, Select refuses and the selection stays -1.
    Select(hwnd, s, remembered);
    return true;
}

void PlaceButtons(HWND hwnd, const BigList& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int x = rc.right - kButtonColumn;
    // Two buttons at the top, two at the bottom: in a client area 200 high they start at -1, 15,
    // 168 and 184.
    const int ys[4] = {-1, 15, rc.bottom - 32, rc.bottom - 16};
    for (int i = 0; i < 4; ++i)
        if (s.buttons[i]) MoveWindow(s.buttons[i], x, ys[i], kButtonSize, kButtonSize, TRUE);
}

// Works out the row height from the font and shortens the window to whole rows. With a client
// height of 205 and rows of 16 there are 12 slots, and the 13 pixels left over are cut off.
void Measure(HWND hwnd, BigList& s) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, s.font ? s.font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    s.rowHeight = tm.tmHeight + tm.tmExternalLeading;
    if (s.rowHeight <= 0) s.rowHeight = 1;
    RECT rc;
    GetClientRect(hwnd, &rc);
    s.slotCount = rc.bottom / s.rowHeight;
    int rest = rc.bottom % s.rowHeight;
    if (rest) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // This sends WM_SIZE back to the list, whose handler only places the buttons, so Measure
        // isn't entered again.
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - rest,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    // All slots become empty, so the parent has to set its items again after a font change.
    s.slots.assign(static_cast<size_t>(s.slotCount), Slot{});
}

// Moves the selection inside the visible rows and reports to the parent when the key leads beyond
// them. The scroll buttons come through here too.
void Key(HWND hwnd, BigList& s, WPARAM vk) {
    int sel = s.selection;
    int last = s.slotCount - 1;
    switch (vk) {
    case VK_UP:
        // Without a selection, Up takes the last filled slot and Down the first; with no rows the
        // loops do nothing.
        if (sel == -1) {
            for (int i = last; i >= 0; --i)
                if (s.slots[i].filled) {
                    Select(hwnd, s, i);
                    break;
                }
        } else if (sel == 0) {
            Notify(hwnd, s, BIGLN_LINEUP, 0);
            // If the parent answers the notice with BIGL_SHIFTDOWN, slot 0 is emptied and Shift
            // can't select it again. Once the parent has filled it, this call takes the selection
            // back. Down does the same at the last slot.
            Select(hwnd, s, 0);
        } else {
            Select(hwnd, s, sel - 1);
        }
        break;
    case VK_DOWN:
        if (sel == -1) {
            for (int i = 0; i <= last; ++i)
                if (s.slots[i].filled) {
                    Select(hwnd, s, i);
                    break;
                }
        } else if (sel == last) {
            Notify(hwnd, s, BIGLN_LINEDOWN, sel);
            Select(hwnd, s, last);
        } else {
            Select(hwnd, s, sel + 1);
        }
        break;
    case VK_PRIOR:
        // Page Up needs a selection, whereas Page Down notifies without one and then passes -1.
        if (sel != -1) {
            Notify(hwnd, s, BIGLN_PAGEUP, sel);
            // Takes the slot again if the parent's paging dropped the selection; otherwise it has
            // no effect.
            Select(hwnd, s, sel);
        }
        break;
    case VK_NEXT:
        Notify(hwnd, s, BIGLN_PAGEDOWN, sel);
        if (sel != -1) Select(hwnd, s, sel);
        break;
    case VK_HOME:
        Notify(hwnd, s, BIGLN_HOME, sel);
        break;
    case VK_END:
        Notify(hwnd, s, BIGLN_END, sel);
        break;
    }
}

int SlotAt(const BigList& s, LPARAM lParam) {
    // The cast keeps the sign: under mouse capture the pointer may be above the window, where y is
    // negative.
    int y = static_cast<short>(HIWORD(lParam));
    // -2 rather than -1, since -1 would tell Select to clear the selection. With rows of 16, y =
    // 40 gives slot 2.
    if (y < 0) return -2;
    int slot = y / s.rowHeight;
    return slot < s.slotCount ? slot : -2;
}

// ---- messages ----------------------------------------------------------------

LRESULT OnNcCreate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!CreateState<BigList>(hwnd, lParam)) return FALSE;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT OnNcDestroy(HWND hwnd, BigList* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    DetachState(hwnd, s);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The four scroll buttons, owner-drawn children with the ids 1 to 4.
LRESULT OnCreate(HWND hwnd, BigList& s) {
    // Keeps the list's own painting from running over the buttons.
    SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) | WS_CLIPCHILDREN);
    for (int i = 0; i < 4; ++i) {
        s.buttons[i] = CreateWindowA("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, kButtonSize,
                                     kButtonSize, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1)),
                                     Instance(), nullptr);
    }
    // Must come before PlaceButtons, because it may change the height on which the lower two
    // buttons depend.
    Measure(hwnd, s);
    PlaceButtons(hwnd, s);
    return 0;
}

// The buttons go and every filled slot is released.
LRESULT OnDestroy(HWND hwnd, BigList& s) {
    for (HWND& b : s.buttons) {
        if (b) DestroyWindow(b);
        b = nullptr;
    }
    // The notices go out while the slots still hold their values, so the parent can look them up
    // and let go of its data.
    for (int i = 0; i < s.slotCount; ++i)
        if (s.slots[i].filled) Notify(hwnd, s, BIGLN_RELEASE, i);
    s.slots.clear();
    // Messages that arrive after this find no rows, and the range checks turn them away.
    s.slotCount = 0;
    return 0;
}

LRESULT OnSize(HWND hwnd, const BigList& s) {
    PlaceButtons(hwnd, s);
    return 0;
}

LRESULT OnSetFont(HWND hwnd, BigList& s, WPARAM font) {
    s.font = reinterpret_cast<HFONT>(font);
    Measure(hwnd, s);
    // The new font may have changed the window height, so the lower buttons have to move.
    PlaceButtons(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnSetItem(HWND hwnd, BigList& s, WPARAM slotIn, LPARAM value) {
    int slot = static_cast<int>(slotIn);
    if (slot < 0 || slot >= s.slotCount) return 0;
    s.slots[slot] = {true, static_cast<DWORD>(value)};
    Redraw(hwnd, s, slot, ODA_DRAWENTIRE);
    return 1;
}

LRESULT OnGetItem(const BigList& s, WPARAM slotIn) {
    int slot = static_cast<int>(slotIn);
    if (slot < 0 || slot >= s.slotCount || !s.slots[slot].filled) return 0;
    // The sign is extended so that a negative value survives on 64-bit: -1 is stored as 0xFFFFFFFF
    // and comes back as -1. An empty slot and a stored 0 both answer 0.
    return static_cast<LRESULT>(static_cast<int32_t>(s.slots[slot].value));
}

LRESULT OnSetSel(HWND hwnd, BigList& s, WPARAM slot) { return Select(hwnd, s, static_cast<int>(slot)) ? 1 : 0; }

LRESULT OnShift(HWND hwnd, BigList& s, bool down) { return Shift(hwnd, s, down) ? 1 : 0; }

LRESULT OnRedrawItem(HWND hwnd, const BigList& s, WPARAM slotIn) {
    int slot = static_cast<int>(slotIn);
    if (slot >= 0 && slot < s.slotCount) Redraw(hwnd, s, slot, ODA_DRAWENTIRE);
    return 0;
}

// The line left of the button column, and the parent draws the rows.
LRESULT OnPaint(HWND hwnd, const BigList& s, UINT msg, WPARAM wParam) {
    return PaintMessage(hwnd, msg, wParam, [&](HDC dc, const RECT& area) {
        int x = ClientWidth(hwnd) - kButtonColumn;
        RECT rc;
        GetClientRect(hwnd, &rc);
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, rc.bottom);
        SelectObject(dc, old);
        for (int i = 0; i < s.slotCount; ++i) {
            RECT row = {0, i * s.rowHeight, x, (i + 1) * s.rowHeight};
            RECT meet;
            // Only rows that touch the area to be painted are requested from the parent.
            if (IntersectRect(&meet, &row, &area)) DrawRow(hwnd, s, dc, i, ODA_DRAWENTIRE);
        }
    });
}

// The scroll buttons' pictures, pressed or not.
LRESULT OnDrawItem(LPARAM itemIn) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(itemIn);
    // The id check also guards the table index in the next step, which must lie between 0 and 3.
    if (dis->CtlType != ODT_BUTTON || dis->CtlID < 1 || dis->CtlID > 4) return FALSE;
    HBITMAP bitmap = g_bitmaps[dis->CtlID - 1][(dis->itemState & ODS_SELECTED) ? 2 : 0];
    BlitBitmap(dis->hDC, bitmap, 0, 0, kButtonSize, kButtonSize);
    return TRUE;
}

// A scroll button acts as its key.
LRESULT OnCommand(HWND hwnd, BigList& s, WPARAM wParam, LPARAM from) {
    // A null window handle means a menu or accelerator rather than a button.
    if (HIWORD(wParam) != BN_CLICKED || reinterpret_cast<HWND>(from) == nullptr) return 0;
    static const WPARAM keys[4] = {VK_PRIOR, VK_UP, VK_DOWN, VK_NEXT};
    int id = LOWORD(wParam);
    if (id >= 1 && id <= 4) {
        Key(hwnd, s, keys[id - 1]);
        // The click gave the focus to the button; the list takes it back so that the keyboard
        // keeps working.
        SetFocus(hwnd);
    }
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, BigList& s, WPARAM vk) {
    Key(hwnd, s, vk);
    return 0;
}

LRESULT OnChar(HWND hwnd, const BigList& s, WPARAM ch) {
    Notify(hwnd, s, BIGLN_CHAR, static_cast<LPARAM>(ch));
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, BigList& s, LPARAM at) {
    SetFocus(hwnd);
    // With the capture, dragging goes on selecting rows even when the pointer leaves the window;
    // positions outside the rows change nothing.
    SetCapture(hwnd);
    int slot = SlotAt(s, at);
    if (slot >= 0) Select(hwnd, s, slot);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, BigList& s, LPARAM at) {
    if (GetCapture() == hwnd) {
        int slot = SlotAt(s, at);
        if (slot >= 0) Select(hwnd, s, slot);
    }
    return 0;
}

LRESULT OnButtonUp(HWND hwnd, BigList& s, LPARAM at) {
    // Released before Select can notify the parent, so its handler doesn't run with the mouse
    // still captured.
    if (GetCapture() == hwnd) ReleaseCapture();
    int slot = SlotAt(s, at);
    if (slot >= 0) Select(hwnd, s, slot);
    return 0;
}

LRESULT OnDoubleClick(HWND hwnd, BigList& s, LPARAM at) {
    int slot = SlotAt(s, at);
    // An empty slot can't be selected, so a double click on it sends no notice.
    if (slot >= 0 && Select(hwnd, s, slot)) Notify(hwnd, s, BIGLN_DBLCLK, slot);
    return 0;
}

LRESULT OnFocus(HWND hwnd, const BigList& s, bool gained) {
    // With no selection this passes -1, and the parent is asked to show the focus in the first
    // row's place.
    Redraw(hwnd, s, s.selection, ODA_FOCUS);
    Notify(hwnd, s, gained ? BIGLN_SETFOCUS : BIGLN_KILLFOCUS, reinterpret_cast<LPARAM>(hwnd));
    return 0;
}

}  // namespace

// The pictures are shared by all lists, which is why they are loaded and freed with the window
// class and not with a window.
extern const ControlClass kBigListClass = {
    .name = BIGLIST_CLASS,
    .proc = BIGLISTCTLWNDFN,
    .styles = CS_DBLCLKS,
    .background = Background::kLightGray,
    .exit_rank = 7,
    .before_register = LoadButtonBitmaps,
    .after_unregister = FreeButtonBitmaps,
};

}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK BIGLISTCTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled before the state is looked up, because this message creates it.
    if (msg == WM_NCCREATE) return OnNcCreate(hwnd, msg, wParam, lParam);
    BigList* s = State(hwnd);
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY: return OnNcDestroy(hwnd, s, msg, wParam, lParam);
    case WM_CREATE: return OnCreate(hwnd, *s);
    case WM_DESTROY: return OnDestroy(hwnd, *s);
    case WM_SIZE: return OnSize(hwnd, *s);
    case WM_SETFONT: return OnSetFont(hwnd, *s, wParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    // In a dialog, the arrow keys and characters would otherwise be used for moving between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_PAINT:
    case WM_PRINTCLIENT: return OnPaint(hwnd, *s, msg, wParam);
    case WM_DRAWITEM: return OnDrawItem(lParam);
    case WM_COMMAND: return OnCommand(hwnd, *s, wParam, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam);
    case WM_CHAR: return OnChar(hwnd, *s, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *s, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, *s, lParam);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: return OnDoubleClick(hwnd, *s, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocus(hwnd, *s, msg == WM_SETFOCUS);
    // The number of visible rows, filled or not.
    case BIGL_GETCOUNT: return s->slotCount;
    case BIGL_SETITEM: return OnSetItem(hwnd, *s, wParam, lParam);
    case BIGL_GETITEM: return OnGetItem(*s, wParam);
    case BIGL_SETSEL: return OnSetSel(hwnd, *s, wParam);
    case BIGL_GETSEL: return s->selection;
    case BIGL_SHIFTDOWN: return OnShift(hwnd, *s, true);
    case BIGL_SHIFTUP: return OnShift(hwnd, *s, false);
    case BIGL_REDRAWITEM: return OnRedrawItem(hwnd, *s, wParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
