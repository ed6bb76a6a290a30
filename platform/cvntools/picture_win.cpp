// Pictures drawn into a rectangle: packed device-independent bitmaps (in a
// global block or in memory, checked before use) and enhanced metafiles.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/bytecodec.h"
#include "platform/cvntools.h"

namespace {

// Reads up to size bytes from the start of a file; the count read, 0 on failure.
DWORD ReadHead(const char* path, BYTE* out, DWORD size) {
    // Sharing for writing lets the head be read while another program has the file open for
    // writing.
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    DWORD got = 0;
    if (!ReadFile(f, out, size, &got, nullptr)) got = 0;
    CloseHandle(f);
    return got;
}

}  // namespace

extern "C" {

BOOL CVNAPI DRAWDIBMEMORY(HDC dc, const void* dib, DWORD size, const RECT* rect) {
    CVNDIBINFO info;
    // The fields of info are used only once CHECKPACKEDDIB has accepted the block against its
    // size.
    if (!dc || !rect || CHECKPACKEDDIB(dib, size, &info) != CVNDIB_OK) return FALSE;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // An empty or inverted rectangle leaves nothing to draw and counts as success.
    if (w <= 0 || h <= 0) return TRUE;
    const auto* bytes = static_cast<const BYTE*>(dib);
    // A negative height marks a top-down bitmap. The source extent is passed as a positive number,
    // while the header given to StretchDIBits keeps the sign.
    int srcH = info.height < 0 ? -info.height : info.height;
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining their bits;
    // the caller's mode is put back afterwards.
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
    // DRAWDIBMEMORY takes a 32-bit size, so a larger block is refused instead of having its size
    // cut by the cast.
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
    // A metafile can draw outside the rectangle it is played into, so output is clipped to it;
    // RestoreDC then removes the clip.
    IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    BOOL ok = PlayEnhMetaFile(dc, metafile, rect);
    RestoreDC(dc, saved);
    return ok;
}

BOOL CVNAPI DRAWIMAGE(const char* path, char* text) {
    if (!text) return FALSE;
    // Cleared first, so the failures below leave an empty text. The buffer must hold 81 bytes.
    text[0] = '\0';
    if (!path || !*path) return FALSE;
    // A bitmap file: the 14-byte file header ("BM", size, offset), then the
    // bitmap header, whose fields CHECKPACKEDDIB reads.
    BYTE head[14 + 124];
    DWORD got = ReadHead(path, head, sizeof head);
    if (got < 14 + 12 || head[0] != 'B' || head[1] != 'M') return FALSE;
    uint32_t headerSize = codec::get_u32(head, 14);
    // got is at least 26 here, so the subtraction cannot wrap. A header longer than the 124 bytes
    // read after the file header is refused too.
    if (headerSize > got - 14) return FALSE;
    int32_t width, height;
    int bits;
    // Offsets count from the start of the file, so the width lies at 14 + 4 = 18 in both forms.
    // The 12-byte header has 16-bit sizes; the longer ones have 32-bit signed sizes.
    if (headerSize == 12) {
        width = codec::get_u16(head, 18);
        height = codec::get_u16(head, 20);
        bits = codec::get_u16(head, 24);
    } else if (headerSize >= 40) {
        width = codec::get_i32(head, 18);
        height = codec::get_i32(head, 22);
        bits = codec::get_u16(head, 28);
    } else {
        return FALSE;
    }
    // INT32_MIN has no positive counterpart, so it is refused before the negation below.
    if (width <= 0 || height == 0 || height == INT32_MIN) return FALSE;
    if (height < 0) height = -height;
    if (bits <= 8)
        std::snprintf(text, 81, "Bitmap %d x %d, %d colours", static_cast<int>(width),
                      static_cast<int>(height), 1 << bits);
    else
        std::snprintf(text, 81, "Bitmap %d x %d, %d-bit colour", static_cast<int>(width),
                      static_cast<int>(height), bits);
    return TRUE;
}

}  // extern "C"
