// Canvas: drawing into a memory bitmap and reading its pixels.
#include "testsupport/testsupport.h"

#include <cstdio>

namespace testsupport {
namespace {

// DIB pixels are 0x00RRGGBB; COLORREF is 0x00BBGGRR.
uint32_t ToPixel(COLORREF c) {
    // RGB(0x12, 0x34, 0x56) is the COLORREF 0x00563412 and becomes the pixel 0x00123456. The top
    // byte stays zero, so Count can compare the result with a masked pixel.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}
// Drops the pixel's top byte, so the result is at most 0x00FFFFFF and cannot be mistaken for the
// CLR_INVALID that Pixel returns outside the bitmap.
COLORREF FromPixel(uint32_t p) {
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

}  // namespace

// The bitmap stays selected into dc_ for the canvas's whole life, and bits_ points at the same
// memory, so what GDI draws can be read directly. Fill comes last because it writes through bits_.
Canvas::Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel, rows need no padding, so the bitmap is one run of width_ * height_
    // values and (x, y) is at y * width_ + x.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
}

Canvas::~Canvas() {
    // A bitmap cannot be deleted while a DC has it selected, so the DC gets its first bitmap back
    // before the deletions.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void Canvas::Fill(COLORREF colour) {
    // GDI may still hold batched drawing; without the flush it could land on top of the new fill.
    GdiFlush();
    uint32_t p = ToPixel(colour);
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = p;
}

void Canvas::PrintClient(HWND hwnd) {
    SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_),
                 PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    GdiFlush();
}

void Canvas::PrintWindow(HWND hwnd) {
    // Unlike PrintClient this includes the frame, so canvas coordinates count from the window's
    // corner, not from its client area.
    SendMessageA(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(dc_),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    GdiFlush();
}

void Canvas::Paint(const std::function<void(HDC)>& paint) {
    // Whatever the callback selects, clips or remaps in the DC is undone afterwards, so the next
    // drawing starts from the same state.
    int saved = SaveDC(dc_);
    paint(dc_);
    RestoreDC(dc_, saved);
    GdiFlush();
}

COLORREF Canvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    GdiFlush();
    return FromPixel(bits_[y * width_ + x]);
}

int Canvas::Count(const RECT& r, COLORREF colour) const {
    GdiFlush();
    uint32_t p = ToPixel(colour);
    int n = 0;
    // The rectangle is clipped to the bitmap; its right and bottom edges are exclusive, as usual
    // for a RECT.
    for (int y = r.top < 0 ? 0 : r.top; y < r.bottom && y < height_; ++y) {
        for (int x = r.left < 0 ? 0 : r.left; x < r.right && x < width_; ++x) {
            // GDI gives no meaning to the top byte of a 32-bit BI_RGB pixel, so it is masked off
            // before the comparison.
            if ((bits_[y * width_ + x] & 0xFFFFFF) == p) ++n;
        }
    }
    return n;
}

int Canvas::Count(COLORREF colour) const {
    RECT all = {0, 0, width_, height_};
    return Count(all, colour);
}

int Canvas::CountOther(const RECT& r, COLORREF colour) const {
    int left = r.left < 0 ? 0 : r.left, top = r.top < 0 ? 0 : r.top;
    int right = r.right > width_ ? width_ : r.right, bottom = r.bottom > height_ ? height_ : r.bottom;
    // Without this, a rectangle that lies outside in both directions would give two negative sides
    // and a positive area. On a 100 by 50 canvas, {-10, 0, 20, 10} clips to 20 * 10 = 200 pixels,
    // less those that match.
    if (right <= left || bottom <= top) return 0;
    return (right - left) * (bottom - top) - Count(r, colour);
}

bool Canvas::SaveBmp(const std::string& path) const {
    GdiFlush();
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
    // 16.
    int row = (width_ * 3 + 3) & ~3;
    uint32_t image = static_cast<uint32_t>(row * height_);
    uint8_t head[54] = {'B', 'M'};
    auto put32 = [&](int off, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[off + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, 54 + image);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width_));
    put32(22, static_cast<uint32_t>(height_));
    head[26] = 1;
    head[28] = 24;
    put32(34, image);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(head, 1, sizeof head, f);
    std::vector<uint8_t> line(static_cast<size_t>(row), 0);
    // A positive height in the header means rows are stored bottom-up, so the last one goes first.
    // The padding bytes of `line` stay zero because the inner loop never reaches them.
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            uint32_t p = bits_[y * width_ + x];
            line[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p);
            line[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
            line[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0;
}

TEXTMETRICA MetricsOf(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A null font is measured as the system font. The old font goes back before the DC is deleted.
    HGDIOBJ old = SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm;
}

SIZE TextExtent(HFONT font, const std::string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    SIZE s = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    DeleteDC(dc);
    return s;
}

}  // namespace testsupport
