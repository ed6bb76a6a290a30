// Pictures drawn into a rectangle: packed device-independent bitmaps (in a
// global block or in memory, checked before use) and enhanced metafiles.
#include <windows.h>

#include "platform/cvntools.h"

extern "C" {

BOOL CVNAPI DRAWDIBMEMORY(HDC dc, const void* dib, DWORD size, const RECT* rect) {
    CVNDIBINFO info;
    if (!dc || !rect || CHECKPACKEDDIB(dib, size, &info) != CVNDIB_OK) return FALSE;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0) return TRUE;
    const auto* bytes = static_cast<const BYTE*>(dib);
    int srcH = info.height < 0 ? -info.height : info.height;
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    int lines = StretchDIBits(dc, rect->left, rect->top, w, h, 0, 0, info.width, srcH,
                              bytes + info.bitsOffset, reinterpret_cast<const BITMAPINFO*>(bytes),
                              DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    return lines != 0 && lines != static_cast<int>(GDI_ERROR);
}

BOOL CVNAPI DRAWDIB(HDC dc, HGLOBAL dib, const RECT* rect) {
    if (!dib) return FALSE;
    SIZE_T size = GlobalSize(dib);
    if (size == 0 || size > 0xFFFFFFFFu) return FALSE;
    const void* p = GlobalLock(dib);
    if (!p) return FALSE;
    BOOL ok = DRAWDIBMEMORY(dc, p, static_cast<DWORD>(size), rect);
    GlobalUnlock(dib);
    return ok;
}

BOOL CVNAPI DRAWMETAFILE(HDC dc, HENHMETAFILE metafile, const RECT* rect) {
    if (!dc || !metafile || !rect) return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    BOOL ok = PlayEnhMetaFile(dc, metafile, rect);
    RestoreDC(dc, saved);
    return ok;
}

}  // extern "C"
