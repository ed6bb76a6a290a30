// Three-dimensional edges and lines, memory device contexts and bitmaps.
//
// Edges are drawn as one-pixel filled strips (FillRect), never with pens, so
// the pixels do not depend on pen end-point rules; no object selected into
// the caller's DC is changed.
#include <windows.h>

#include "platform/cvntools.h"

namespace {

// Paints bevelled edges and lines, buffers drawing through a memory DC, copies bitmaps with or
// without a mask, and centres dialogs. The edge and line functions all end in this fill, which
// ignores empty or inverted rectangles, so its callers need not test for them. Buffered drawing
// shares one MEMDCSTATE: CREATEMEMDC fills it, the caller paints on the DC it returns, BITBLTMEMDC
// copies the result to the target and DELETEMEMDC frees it. If no buffer can be made, the caller
// gets the target itself and the copy step returns FALSE.
void Strip(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    if (r <= l || b <= t) return;
    RECT rc = {l, t, r, b};
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// The one-pixel ring of r: top and left in `light`, bottom and right in `dark`.
void Edge(HDC dc, const RECT& r, COLORREF light, COLORREF dark) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    // The light strips stop one pixel short, which leaves the top-right and bottom-left corners to
    // the dark ones. For a rectangle 0,0,10,10 the top strip covers x 0 to 8, and the dark right
    // strip covers x 9 from y 0 to 9.
    Strip(dc, r.left, r.top, r.right - 1, r.top + 1, light);
    Strip(dc, r.left, r.top, r.left + 1, r.bottom - 1, light);
    Strip(dc, r.left, r.bottom - 1, r.right, r.bottom, dark);
    Strip(dc, r.right - 1, r.top, r.right, r.bottom, dark);
}

// A small rectangle can come out inverted; Strip and Edge then draw nothing.
RECT Inset(const RECT& r, int n) { return RECT{r.left + n, r.top + n, r.right - n, r.bottom - n}; }

bool BitmapSize(HBITMAP bitmap, int* w, int* h) {
    BITMAP bm;
    if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) != sizeof bm) return false;
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    return true;
}

}  // namespace

extern "C" {

void CVNAPI RAISERECT(HDC dc, const RECT* rect) {
    if (dc && rect) Edge(dc, *rect, CVN_HIGHLIGHT, CVN_SHADOW);
}

void CVNAPI SINKRECT(HDC dc, const RECT* rect) {
    if (dc && rect) Edge(dc, *rect, CVN_SHADOW, CVN_HIGHLIGHT);
}

void CVNAPI DRAWRAISEDRECT(HDC dc, const RECT* rect) {
    if (!dc || !rect) return;
    // The face fill leaves out the outer pixel ring, which RAISERECT paints.
    RECT in = Inset(*rect, 1);
    Strip(dc, in.left, in.top, in.right, in.bottom, CVN_FACE);
    RAISERECT(dc, rect);
}

void CVNAPI DRAWDENTEDRECT(HDC dc, const RECT* rect) {
    if (!dc || !rect) return;
    RECT in = Inset(*rect, 1);
    Strip(dc, in.left, in.top, in.right, in.bottom, CVN_FACE);
    SINKRECT(dc, rect);
}

void CVNAPI DRAWRAISEDFRAME(HDC dc, const RECT* rect, int width) {
    if (!dc || !rect) return;
    if (width < 1) width = 1;
    RAISERECT(dc, rect);
    // Ring 0 is the raised edge, the others are plain face colour. Width 3 on a 10 by 10 rectangle
    // paints rings 0, 1 and 2 and leaves the inner 4 by 4 pixels untouched. The loop stops early
    // once the rings meet in the middle.
    for (int k = 1; k < width; ++k) {
        RECT ring = Inset(*rect, k);
        if (ring.right <= ring.left || ring.bottom <= ring.top) break;
        Edge(dc, ring, CVN_FACE, CVN_FACE);
    }
}

void CVNAPI DRAWFRAMEBOX(HDC dc, const RECT* rect) {
    if (!dc || !rect) return;
    Edge(dc, *rect, CVN_OUTLINE, CVN_OUTLINE);
    RECT in = Inset(*rect, 1);
    RAISERECT(dc, &in);
}

// Covers the two rows y and y + 1. Light above dark looks raised; DRAWDENTEDHLINE swaps the
// colours.
void CVNAPI DRAWRAISEDHLINE(HDC dc, int x, int y, int length) {
    if (!dc) return;
    Strip(dc, x, y, x + length, y + 1, CVN_HIGHLIGHT);
    Strip(dc, x, y + 1, x + length, y + 2, CVN_SHADOW);
}

void CVNAPI DRAWRAISEDVLINE(HDC dc, int x, int y, int length) {
    if (!dc) return;
    Strip(dc, x, y, x + 1, y + length, CVN_HIGHLIGHT);
    Strip(dc, x + 1, y, x + 2, y + length, CVN_SHADOW);
}

void CVNAPI DRAWDENTEDHLINE(HDC dc, int x, int y, int length) {
    if (!dc) return;
    Strip(dc, x, y, x + length, y + 1, CVN_SHADOW);
    Strip(dc, x, y + 1, x + length, y + 2, CVN_HIGHLIGHT);
}

void CVNAPI DRAWDENTEDVLINE(HDC dc, int x, int y, int length) {
    if (!dc) return;
    Strip(dc, x, y, x + 1, y + length, CVN_SHADOW);
    Strip(dc, x + 1, y, x + 2, y + length, CVN_HIGHLIGHT);
}

HDC CVNAPI CREATEMEMDC(MEMDCSTATE* state, HDC target, const RECT* rect) {
    if (!state) return target;
    ZeroMemory(state, sizeof *state);
    state->target = target;
    // Set before anything can fail, so that each early return leaves a state which BITBLTMEMDC
    // refuses and DELETEMEMDC accepts.
    state->direct = 1;
    if (!target || !rect) return target;
    state->rect = *rect;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0) return target;
    HDC memory = CreateCompatibleDC(target);
    if (!memory) return target;
    HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
    if (!bitmap) {
        DeleteDC(memory);
        return target;
    }
    state->memory = memory;
    state->bitmap = bitmap;
    // The DC's first bitmap is kept because DELETEMEMDC must select it again before it can delete
    // ours.
    state->oldBitmap = static_cast<HBITMAP>(SelectObject(memory, bitmap));
    // The memory picture starts as what the target shows there, and is
    // addressed in the target's coordinates. Its device units are then not
    // its logical ones: clip it with IntersectClipRect, not a region.
    BitBlt(memory, 0, 0, w, h, target, rect->left, rect->top, SRCCOPY);
    // Moved only after the copy above, which addresses the bitmap from 0,0. With left 30 and top
    // 20, drawing at 35,20 now lands on bitmap pixel 5,0.
    SetWindowOrgEx(memory, rect->left, rect->top, &state->oldOrigin);
    state->direct = 0;
    return memory;
}

BOOL CVNAPI BITBLTMEMDC(MEMDCSTATE* state) {
    // In direct mode the painting is already on the target, so FALSE here need not mean that the
    // picture is lost.
    if (!state || state->direct || !state->memory) return FALSE;
    const RECT& r = state->rect;
    return BitBlt(state->target, r.left, r.top, r.right - r.left, r.bottom - r.top, state->memory,
                  r.left, r.top, SRCCOPY);
}

void CVNAPI DELETEMEMDC(MEMDCSTATE* state) {
    if (!state) return;
    if (state->memory) {
        // Order matters: the bitmap has to be out of the DC before DeleteObject can free it.
        SetWindowOrgEx(state->memory, state->oldOrigin.x, state->oldOrigin.y, nullptr);
        SelectObject(state->memory, state->oldBitmap);
        DeleteObject(state->bitmap);
        DeleteDC(state->memory);
    }
    HDC target = state->target;
    // Clearing the handles makes a second call harmless; the target stays readable in direct mode.
    ZeroMemory(state, sizeof *state);
    state->target = target;
    state->direct = 1;
}

BOOL CVNAPI DRAWBITMAP(HDC dc, HBITMAP bitmap, const RECT* rect) {
    int bw, bh;
    if (!dc || !rect || !BitmapSize(bitmap, &bw, &bh)) return FALSE;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // The bitmap is never stretched: a larger one is cut at the right and bottom, a smaller one
    // leaves the rest of the rectangle as it was.
    if (bw < w) w = bw;
    if (bh < h) h = bh;
    if (w <= 0 || h <= 0) return TRUE;
    HDC source = CreateCompatibleDC(dc);
    if (!source) return FALSE;
    HGDIOBJ old = SelectObject(source, bitmap);
    BOOL ok = BitBlt(dc, rect->left, rect->top, w, h, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    return ok;
}

BOOL CVNAPI DRAWBITMAPMASKED(HDC dc, HBITMAP bitmap, HBITMAP mask, const RECT* rect) {
    int bw, bh, mw, mh;
    if (!dc || !rect || !BitmapSize(bitmap, &bw, &bh)) return FALSE;
    if (!mask) return DRAWBITMAP(dc, bitmap, rect);
    if (!BitmapSize(mask, &mw, &mh)) return FALSE;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (bw < w) w = bw;
    if (bh < h) h = bh;
    if (mw < w) w = mw;
    if (mh < h) h = mh;
    if (w <= 0 || h <= 0) return TRUE;
    HDC image = CreateCompatibleDC(dc);
    HDC cut = CreateCompatibleDC(dc);
    BOOL ok = FALSE;
    if (image && cut) {
        HGDIOBJ oldImage = SelectObject(image, bitmap);
        HGDIOBJ oldCut = SelectObject(cut, mask);
        // A monochrome mask becomes black (opaque) and white (transparent).
        COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
        COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
        int x = rect->left, y = rect->top;
        // Where the mask is black the AND clears the pixel and the last XOR puts in the image;
        // where it is white the two XORs cancel out. With target 5A and image 0F the first XOR
        // gives 55; black then gives 00 and 0F, white gives 55 and 5A.
        ok = BitBlt(dc, x, y, w, h, image, 0, 0, SRCINVERT) &&
             BitBlt(dc, x, y, w, h, cut, 0, 0, SRCAND) &&
             BitBlt(dc, x, y, w, h, image, 0, 0, SRCINVERT);
        // The DC is the caller's, so its colours are put back even when a copy failed.
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        SelectObject(image, oldImage);
        SelectObject(cut, oldCut);
    }
    if (image) DeleteDC(image);
    if (cut) DeleteDC(cut);
    return ok;
}

void CVNAPI CENTRECHILDWINDOW(HWND dialog) {
    if (!dialog || !IsWindow(dialog)) return;
    RECT self;
    GetWindowRect(dialog, &self);
    int w = self.right - self.left, h = self.bottom - self.top;
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) owner = GetParent(dialog);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    HMONITOR monitor = MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST);
    RECT work;
    if (monitor && GetMonitorInfoA(monitor, &mi)) work = mi.rcWork;
    else SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT around = work;
    // A hidden or minimised owner has no useful place on screen, so the dialog is centred in the
    // monitor's work area instead.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    int x = around.left + ((around.right - around.left) - w) / 2;
    int y = around.top + ((around.bottom - around.top) - h) / 2;
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    // Left and top are tested last so that they win for a dialog larger than the work area. In a
    // work area from 0 to 800 a width of 1000 first gives x -200, then 0, which keeps the
    // caption's start in view.
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    // A child window is placed in its parent's client coordinates.
    if (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_CHILD) {
        POINT p = {x, y};
        ScreenToClient(GetParent(dialog), &p);
        x = p.x;
        y = p.y;
    }
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // extern "C"
