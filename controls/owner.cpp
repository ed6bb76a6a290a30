// HALVORIXOWNER: the owner control's window. The parent paints it and gets
// its input as WM_PARENTNOTIFY with a record that names the control.
#include <windows.h>


#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_owner.h"
#include "controls/library.h"

// Hosts a window whose picture and reactions come from its parent: paints go out as WM_DRAWITEM,
// while mouse, key, scroll, focus and size messages go out as WM_PARENTNOTIFY. The state is
// created at WM_NCCREATE, looked up at the start of each message and detached at WM_NCDESTROY;
// without it a message falls through to DefWindowProcA. The size, value and font kept there feed
// the drawing and the records, so a handler stores its new values before it notifies or draws.
extern "C" LRESULT CALLBACK OWNERCTLWNDFN(HWND, UINT, WPARAM, LPARAM);

namespace cvnctl {
namespace {

struct OwnerControl {
    int id = 0;
    int width = 0;
    int height = 0;
    DWORD value = 0;
    DWORD dialogCode = 0;  // the creation style; its low word answers WM_GETDLGCODE
    HFONT font = nullptr;
};

OwnerControl* State(HWND hwnd) { return StateOf<OwnerControl>(hwnd); }

// Gives back the parent's own answer, or 0 when there is no parent.
LRESULT NotifyParent(HWND hwnd, UINT code, LPARAM lParam) {
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageA(parent, WM_PARENTNOTIFY, code, lParam) : 0;
}

LRESULT NotifyInput(HWND hwnd, const OwnerControl& s, UINT code, WPARAM wParam, LPARAM lParam) {
    // The record lives on this stack frame. SendMessageA returns after the parent has handled it,
    // so the pointer is good during that call and the parent must copy what it wants to keep.
    OwnerNotifyRecord record = {s.id, hwnd, s.value, wParam, lParam};
    return NotifyParent(hwnd, code, reinterpret_cast<LPARAM>(&record));
}

void Draw(HWND hwnd, const OwnerControl& s, HDC dc, UINT action) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = 0;
    dis.CtlID = static_cast<UINT>(s.id);
    dis.itemID = 0;
    dis.itemAction = action;
    dis.itemState = (GetFocus() == hwnd ? ODS_FOCUS : 0) |
                    ((GetWindowLongA(hwnd, GWL_STYLE) & WS_DISABLED) ? ODS_DISABLED : 0);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = {0, 0, s.width, s.height};
    dis.itemData = s.value;
    // The parent draws with the control's font already selected. The previous font goes back
    // afterwards because the DC belongs to the caller; a null font leaves the DC's own in place.
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(s.id), reinterpret_cast<LPARAM>(&dis));
    if (old) SelectObject(dc, old);
}

void DrawNow(HWND hwnd, const OwnerControl& s, UINT action) {
    PaintWithWindowDC(hwnd, [&](HDC dc) { Draw(hwnd, s, dc, action); });
}

}  // namespace

extern const ControlClass kOwnerClass = {
    .name = OWNER_CLASS,
    .proc = OWNERCTLWNDFN,
    .styles = CS_DBLCLKS,
    .background = Background::kLightGray,
    .exit_rank = 8,
};

}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK OWNERCTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    OwnerControl* s = State(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* created = CreateState<OwnerControl>(hwnd, lParam);
        if (!created) return FALSE;
        // This is the outer window size; WM_CREATE replaces it with the client size.
        created->width = cs->cx;
        created->height = cs->cy;
        created->dialogCode = static_cast<DWORD>(cs->style);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_CREATE: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        s->width = rc.right;
        s->height = rc.bottom;
        // This notice passes on the CREATESTRUCT pointer and the destroy notice passes 0; neither
        // carries an OwnerNotifyRecord.
        NotifyParent(hwnd, OWNERN_CREATE, lParam);
        return 0;
    }
    case WM_DESTROY:
        NotifyParent(hwnd, OWNERN_DESTROY, 0);
        return 0;
    case OWNER_SETVALUE: {
        DWORD old = s->value;
        s->value = static_cast<DWORD>(lParam);
        return static_cast<LRESULT>(old);
    }
    case OWNER_GETVALUE:
        return static_cast<LRESULT>(s->value);
    case OWNER_REDRAW:
        DrawNow(hwnd, *s, ODA_DRAWENTIRE);
        return 0;
    case WM_SETFONT:
        // The handle stays the caller's: it is not deleted here, and no repaint follows.
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // A creation style ending in 0x0083 answers 0x83, which is DLGC_WANTCHARS, DLGC_WANTTAB
        // and DLGC_WANTARROWS; a low word of 0 answers DLGC_STATIC.
        return LOWORD(s->dialogCode) ? LOWORD(s->dialogCode) : DLGC_STATIC;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Draw(hwnd, *s, dc, ODA_DRAWENTIRE); });
    case WM_ENABLE:
        DrawNow(hwnd, *s, ODA_DRAWENTIRE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        NotifyInput(hwnd, *s, msg, wParam, 0);
        DrawNow(hwnd, *s, ODA_FOCUS);
        return 0;
    case WM_SIZE:
        s->width = LOWORD(lParam);
        s->height = HIWORD(lParam);
        NotifyInput(hwnd, *s, WM_SIZE, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        // Windows sends WM_PARENTNOTIFY for button presses too, with the cursor position in lParam
        // where this notice has a record pointer.
        return NotifyInput(hwnd, *s, OWNERN_LBUTTONDOWN, wParam, lParam);
    case WM_RBUTTONDOWN:
        return NotifyInput(hwnd, *s, OWNERN_RBUTTONDOWN, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return NotifyInput(hwnd, *s, msg, wParam, lParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
