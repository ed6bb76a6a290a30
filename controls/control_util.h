// Small helpers the control windows share inside the controls library: the
// state object kept in a window slot, the paint entry points, single lines,
// bitmap copies and WM_COMMAND notices. Programs never include this.
#pragma once

#include <windows.h>

#include <new>
#include <type_traits>

#include "controls/library.h"
#include "platform/cvntools.h"

namespace cvnctl {

// ---- the state object of a window -------------------------------------
// Created at WM_NCCREATE (WM_CREATE for the status bar), kept in a
// pointer-sized window slot (slot 0, or the slot after EDIT's bytes for an
// EDIT-based class), deleted at WM_NCDESTROY.

template <class T>
T* StateOf(HWND hwnd, int offset = SlotOffset(0)) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, offset));
}

// A new zero-state object for the window being created (lParam of
// WM_NCCREATE or WM_CREATE), stored in the slot; a state with an `id` takes
// the control's id from the creation record. Null when memory fails (the
// window is then not created).
template <class T>
T* CreateState(HWND hwnd, LPARAM createStruct, int offset = SlotOffset(0)) {
    T* s = new (std::nothrow) T;
    if (!s) return nullptr;
    if constexpr (requires { s->id; }) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(createStruct);
        s->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
    }
    SetWindowLongPtrA(hwnd, offset, reinterpret_cast<LONG_PTR>(s));
    return s;
}

template <class T>
void DetachState(HWND hwnd, T* s, int offset = SlotOffset(0)) {
    SetWindowLongPtrA(hwnd, offset, 0);
    delete s;
}

// ---- painting -----------------------------------------------------------

// WM_PAINT (between BeginPaint and EndPaint) and WM_PRINTCLIENT (into the
// caller's DC) through one paint routine: paint(HDC), or paint(HDC, const
// RECT& area) for a routine that draws only the area asked for (the update
// rectangle of WM_PAINT, the whole client area of WM_PRINTCLIENT).
template <class Paint>
LRESULT PaintMessage(HWND hwnd, UINT msg, WPARAM wParam, Paint paint) {
    auto run = [&](HDC dc, const RECT& area) {
        if constexpr (std::is_invocable_v<Paint&, HDC, const RECT&>) {
            paint(dc, area);
        } else {
            paint(dc);
        }
    };
    if (msg == WM_PRINTCLIENT) {
        RECT client;
        GetClientRect(hwnd, &client);
        run(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    run(dc, ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
}

// An immediate repaint through a DC of the window's client area.
template <class Paint>
void PaintWithWindowDC(HWND hwnd, Paint paint) {
    HDC dc = GetDC(hwnd);
    paint(dc);
    ReleaseDC(hwnd, dc);
}

// Painting without flicker through a memory DC of the tools library over a
// rectangle of the target: draw into dc(); the picture goes to the target
// when the object goes out of scope.
class OffScreen {
public:
    OffScreen(HDC target, const RECT& rc) : dc_(CREATEMEMDC(&mem_, target, &rc)) {}
    ~OffScreen() {
        BITBLTMEMDC(&mem_);
        DELETEMEMDC(&mem_);
    }
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;
    HDC dc() const { return dc_; }

private:
    MEMDCSTATE mem_ = {};
    HDC dc_;
};

// Drawing limited to r, in the DC's logical coordinates, while the object
// lives. (A region passed to SelectClipRgn is in device units, which differ
// from logical ones on the shifted origin of an OffScreen DC.)
class ClipTo {
public:
    ClipTo(HDC dc, const RECT& r) : dc_(dc), saved_(SaveDC(dc)) {
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    ~ClipTo() { RestoreDC(dc_, saved_); }
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    HDC dc_;
    int saved_;
};

// A one-pixel line from (x0, y0) up to, not including, (x1, y1).
inline void DrawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The sunken frame of the text and time fields on the two outer pixel rings
// of a w by h area: dark grey left and top and white right and bottom
// outside; black left and top and light grey right and bottom inside.
inline void DrawSunkenRings(HDC dc, int w, int h) {
    const int r = w - 1, b = h - 1;
    DrawLine(dc, 0, b, 0, -1, RGB(0x80, 0x80, 0x80));
    DrawLine(dc, 0, 0, r + 1, 0, RGB(0x80, 0x80, 0x80));
    DrawLine(dc, r, 0, r, b + 1, RGB(255, 255, 255));
    DrawLine(dc, 0, b, r + 1, b, RGB(255, 255, 255));
    DrawLine(dc, 1, b - 1, 1, 0, RGB(0, 0, 0));
    DrawLine(dc, 1, 1, r, 1, RGB(0, 0, 0));
    DrawLine(dc, r - 1, 1, r - 1, b, RGB(0xC0, 0xC0, 0xC0));
    DrawLine(dc, 1, b - 1, r, b - 1, RGB(0xC0, 0xC0, 0xC0));
}

// Whether the client point of a mouse message's lParam lies inside the
// window's rectangle.
inline bool InWindowRect(HWND hwnd, LPARAM lParam) {
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(hwnd, &pt);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    return PtInRect(&wr, pt) != FALSE;
}

// ---- bitmaps ------------------------------------------------------------

// The size of a bitmap; 0 by 0 when it cannot be read.
inline SIZE BitmapSize(HBITMAP bmp) {
    BITMAP info;
    if (!bmp || GetObjectA(bmp, sizeof info, &info) != sizeof info) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

// Copies w by h pixels of a bitmap, unscaled, to (x, y); a null bitmap
// draws nothing.
inline void BlitBitmap(HDC dc, HBITMAP bmp, int x, int y, int w, int h, DWORD rop = SRCCOPY) {
    if (!bmp) return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, bmp);
    BitBlt(dc, x, y, w, h, src, 0, 0, rop);
    SelectObject(src, old);
    DeleteDC(src);
}

// The whole bitmap centred in r, moved by shift pixels right and down.
inline void BlitBitmapCentred(HDC dc, HBITMAP bmp, const RECT& r, int shift = 0, DWORD rop = SRCCOPY) {
    const SIZE size = BitmapSize(bmp);
    BlitBitmap(dc, bmp, r.left + (r.right - r.left - size.cx) / 2 + shift,
               r.top + (r.bottom - r.top - size.cy) / 2 + shift, size.cx, size.cy, rop);
}

// ---- notices ------------------------------------------------------------

// WM_COMMAND sent to the parent: LOWORD(wParam) id, HIWORD(wParam) code,
// lParam the control's window or the value the control documents. Returns
// the parent's answer (0 without a parent).
inline LRESULT SendNotice(HWND hwnd, int id, int code, LPARAM lParam) {
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), lParam) : 0;
}
inline LRESULT SendNotice(HWND hwnd, int code) {
    return SendNotice(hwnd, GetDlgCtrlID(hwnd), code, reinterpret_cast<LPARAM>(hwnd));
}

}  // namespace cvnctl
