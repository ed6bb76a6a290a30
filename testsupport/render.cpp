// Render check: what a window shows, read back from its window surface, must
// not change when parts of it are painted again.
#include "testsupport/testsupport.h"

#include <cstdio>

namespace testsupport {
namespace {

// The picture of the area r (in hwnd's client coordinates) as the window's
// surface holds it. Children paint into the same surface, so a parent's
// picture shows them too.
Picture Read(HWND hwnd, const RECT& r) {
    Picture p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    // An empty area has no bitmap to make; the picture comes back without pixels.
    if (p.width <= 0 || p.height <= 0) return p;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = p.width;
    // A negative height stores the rows from the top down, so pixel (x, y) is at y * width + x.
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // A cache DC without DCX_CLIPCHILDREN is not clipped around the children, even when the window
    // has its own DC or the WS_CLIPCHILDREN style.
    HDC window = GetDCEx(hwnd, nullptr, DCX_CACHE);
    HDC memory = CreateCompatibleDC(window);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(window, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, p.width, p.height, window, r.left, r.top, SRCCOPY);
    // GDI may still hold the BitBlt in its batch; it has to be finished before the bits are read
    // directly.
    GdiFlush();
    const uint32_t* src = static_cast<const uint32_t*>(bits);
    p.pixels.assign(src, src + static_cast<size_t>(p.width) * p.height);
    // The fourth byte of a 32-bit BI_RGB pixel carries no colour and may hold anything, so it must
    // not count as a difference.
    for (uint32_t& px : p.pixels) px &= 0xFFFFFF;
    // A bitmap cannot be deleted properly while it is selected into a DC.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return p;
}

// Lets every pending paint run.
void Settle(HWND hwnd) {
    PumpMessages();
    // Without RDW_INVALIDATE this paints only what is already invalid, so settling never hides a
    // part the window failed to invalidate itself.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

std::string Describe(const RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

}  // namespace

bool Picture::SaveBmp(const std::string& path) const {
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The stored pixel is 0xRRGGBB while a COLORREF has red lowest: 0x102030 becomes
            // COLORREF 0x302010.
            uint32_t px = pixels[static_cast<size_t>(y) * width + x];
            SetPixel(canvas.dc(), x, y, RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
        }
    return canvas.SaveBmp(path);
}

COLORREF Picture::Pixel(int x, int y) const {
    // Callers may ask for points outside the picture; CLR_INVALID is no real colour and marks
    // them.
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    uint32_t px = pixels[static_cast<size_t>(y) * width + x];
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

int Picture::Differences(const Picture& other, RECT* box) const {
    // Pictures of different size give one more than any pixel count could be, 101 for a 10 by 10
    // picture, and leave box untouched.
    if (width != other.width || height != other.height) return width * height + 1;
    int n = 0;
    // Starts inside out, so the first differing pixel sets all four edges. Right and bottom are
    // exclusive: a single difference at (5,7) gives (5,7)-(6,8).
    RECT b = {width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            if (pixels[i] == other.pixels[i]) continue;
            ++n;
            if (x < b.left) b.left = x;
            if (y < b.top) b.top = y;
            if (x + 1 > b.right) b.right = x + 1;
            if (y + 1 > b.bottom) b.bottom = y + 1;
        }
    if (box) *box = b;
    return n;
}

Picture PictureOf(HWND hwnd) {
    Settle(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // Null means the caret of this thread, whichever window owns it. Hiding adds up, so each
    // HideCaret needs its ShowCaret.
    HideCaret(nullptr);  // a blinking caret is no part of the picture
    Picture p = Read(hwnd, client);
    ShowCaret(nullptr);
    return p;
}

// For a client of 120 by 60 the first area is (40,20)-(71,33) and the last (24,40)-(85,41). The
// added 1 keeps the sizes from rounding down to nothing in small windows.
std::vector<RECT> PartialAreas(int w, int h) {
    // Rectangles away from the origin, one cutting across the middle, one
    // ending at the far corner and one a single pixel row.
    return {
        RECT{w / 3, h / 3, w / 3 + w / 4 + 1, h / 3 + h / 5 + 1},
        RECT{w / 2, h / 2, w, h},
        RECT{1, h / 4, w - 1, h / 4 + h / 3 + 1},
        RECT{w / 5, h * 2 / 3, w / 5 + w / 2 + 1, h * 2 / 3 + 1},
    };
}

::testing::AssertionResult RepaintsWhole(HWND hwnd, const char* save_prefix) {
    if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return ::testing::AssertionFailure() << "window not shown";
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    // With a width of 2 the area that runs from 1 to w - 1 would be empty and would test nothing.
    if (w <= 2 || h <= 2) return ::testing::AssertionFailure() << "window too small: " << w << "x" << h;
    // One full erase and paint gives the reference picture that every later step is compared with.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Picture whole = PictureOf(hwnd);
    auto compare = [&](const Picture& again, const std::string& after) -> ::testing::AssertionResult {
        RECT box;
        // The whole client area is compared, so painting that spills outside the repainted part is
        // found as well.
        int n = whole.Differences(again, &box);
        if (n == 0) return ::testing::AssertionSuccess();
        if (save_prefix) {
            whole.SaveBmp(std::string(save_prefix) + "-whole.bmp");
            again.SaveBmp(std::string(save_prefix) + "-again.bmp");
        }
        return ::testing::AssertionFailure()
               << n << " pixels differ within " << Describe(box) << " after " << after << " (client " << w << "x"
               << h << ")";
    };
    for (const RECT& r : PartialAreas(w, h)) {
        // Invalidates and erases only r; a window that paints differently under a small update
        // region shows it here.
        RedrawWindow(hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        auto same = compare(PictureOf(hwnd), "painting " + Describe(r) + " again");
        if (!same) return same;
    }
    // A window shown over the middle and hidden again, as a closed dialog.
    RECT over = {w / 4, h / 4, w - w / 5, h - h / 6};
    // For a client of 120 by 60 the cover takes (30,15)-(96,50).
    HWND cover = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_BORDER | SS_WHITERECT, over.left, over.top,
                                 over.right - over.left, over.bottom - over.top, hwnd, nullptr, nullptr, nullptr);
    if (!cover) return ::testing::AssertionFailure() << "no cover window";
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // The cover has to be painted really, so that its white lies on the surface and the window
    // must restore what was there.
    Settle(hwnd);
    ShowWindow(cover, SW_HIDE);
    DestroyWindow(cover);
    // PictureOf settles first, which runs the paint that hiding the cover asked for.
    return compare(PictureOf(hwnd), "a window over " + Describe(over) + " was shown and hidden");
}

namespace {

// The rectangles of the dialog's visible children, in its client coordinates.
std::vector<std::pair<HWND, RECT>> VisibleChildren(HWND dialog) {
    std::vector<std::pair<HWND, RECT>> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        RECT r;
        GetWindowRect(c, &r);
        // Two points are mapped in one call because a RECT is laid out as two POINTs.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        out.push_back({c, r});
    }
    return out;
}

// The commonest colour of the pixels no visible child covers.
COLORREF GroundOf(const Picture& p, const std::vector<std::pair<HWND, RECT>>& children) {
    std::map<COLORREF, int> counts;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            POINT pt = {x, y};
            bool covered = false;
            for (const auto& c : children) covered = covered || PtInRect(&c.second, pt);
            if (!covered) ++counts[p.Pixel(x, y)];
        }
    COLORREF best = CLR_INVALID;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            best = colour;
            most = n;
        }
    return best;
}

}  // namespace

void ShowOpened(HWND dialog) {
    // A dialog that is already visible is left alone, so its size and activation do not change.
    if (IsWindowVisible(dialog)) return;
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
}

::testing::AssertionResult ShowsEveryControl(HWND dialog, COLORREF background, const std::vector<int>& blank_ids) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return ::testing::AssertionFailure() << "window not shown";
    Picture p = PictureOf(dialog);
    const auto children = VisibleChildren(dialog);
    // CLR_INVALID asks for the background to be worked out from the picture itself.
    if (background == CLR_INVALID) background = GroundOf(p, children);
    std::string unpainted;
    for (const auto& [c, r] : children) {
        const int id = GetDlgCtrlID(c);
        bool allowed = false;
        for (int b : blank_ids) allowed = allowed || b == id;
        if (allowed) continue;
        int painted = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                COLORREF px = p.Pixel(x, y);
                // One pixel off the background is enough. Parts outside the client area read as
                // CLR_INVALID and do not count, so a control lying wholly outside is reported as
                // unpainted.
                if (px != CLR_INVALID && px != background) ++painted;
            }
        if (painted == 0) {
            char cls[64] = {};
            GetClassNameA(c, cls, sizeof cls);
            // All unpainted controls are gathered, so one run names every one of them.
            unpainted += " " + std::string(cls) + " id " + std::to_string(id) + " at " + Describe(r) + ";";
        }
    }
    if (unpainted.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left at the background:" << unpainted;
}

}  // namespace testsupport
