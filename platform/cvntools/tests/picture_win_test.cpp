// Pictures, window moves, the text window and buffers handed to Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::Canvas;

// Pictures are drawn onto a canvas of one loud colour and checked by counting pixels, as a DIB in
// memory, a DIB in a global block or a metafile. TwoByTwo builds the packed bitmap that these
// tests share, including the one that writes it to disk behind a file header. Other tests create
// real windows to check moving, resizing and text wrapping. The buffer test checks the global
// block made from a text buffer. Each test frees the GDI objects, blocks, windows and files it
// made.
const COLORREF kBack = RGB(0xFF, 0x00, 0xFF);

// A packed 2 x 2 bitmap at 24 bits, bottom-up: bottom row red, top row blue.
std::vector<BYTE> TwoByTwo() {
    // A 40-byte header and 16 bytes of pixels. A row of two pixels takes 6 bytes but is padded to
    // 8, since DIB rows are aligned to four bytes.
    std::vector<BYTE> b(40 + 16, 0);
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(b.data(), &h, sizeof h);
    BYTE* row0 = b.data() + 40;  // bottom: blue, green, red order
    BYTE* row1 = row0 + 8;
    for (int x = 0; x < 2; ++x) {
        // Offset 2 of a pixel is red and offset 0 is blue. The unset bytes, padding included, stay
        // zero from the vector's construction.
        row0[x * 3 + 2] = 0xFF;
        row1[x * 3 + 0] = 0xFF;
    }
    return b;
}

TEST(Pictures, DibIsStretchedIntoTheRectangle) {
    Canvas c(10, 10, kBack);
    std::vector<BYTE> dib = TwoByTwo();
    RECT r = {1, 1, 5, 5};
    EXPECT_TRUE(DRAWDIBMEMORY(c.dc(), dib.data(), static_cast<DWORD>(dib.size()), &r));
    // The 2 x 2 picture is doubled to 4 x 4, so each source row covers 4 x 2 = 8 pixels. The row
    // stored last appears on top because a positive height means bottom-up.
    EXPECT_EQ(c.Count(RECT{1, 1, 5, 3}, RGB(0, 0, 255)), 8);
    EXPECT_EQ(c.Count(RECT{1, 3, 5, 5}, RGB(255, 0, 0)), 8);
    EXPECT_EQ(c.Count(kBack), 100 - 16);
}

TEST(Pictures, DamagedDibIsNotDrawn) {
    Canvas c(10, 10, kBack);
    std::vector<BYTE> dib = TwoByTwo();
    RECT r = {0, 0, 10, 10};
    // One byte short of the last row, so the given size has to be checked against the header
    // before any pixel is read.
    EXPECT_FALSE(DRAWDIBMEMORY(c.dc(), dib.data(), static_cast<DWORD>(dib.size() - 1), &r));
    // This is the low byte of biSize, which turns the header size from 40 into 7.
    dib[0] = 7;
    EXPECT_FALSE(DRAWDIBMEMORY(c.dc(), dib.data(), static_cast<DWORD>(dib.size()), &r));
    EXPECT_EQ(c.Count(kBack), 100);
}

TEST(Pictures, DibInAGlobalBlock) {
    Canvas c(10, 10, kBack);
    std::vector<BYTE> dib = TwoByTwo();
    // A moveable block has to be locked to get at its memory. It is unlocked again before DRAWDIB
    // receives the handle.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    ASSERT_NE(g, nullptr);
    std::memcpy(GlobalLock(g), dib.data(), dib.size());
    GlobalUnlock(g);
    RECT r = {0, 0, 2, 2};
    EXPECT_TRUE(DRAWDIB(c.dc(), g, &r));
    EXPECT_EQ(c.Pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.Pixel(1, 1), RGB(255, 0, 0));
    // The block still belongs to the caller after drawing, so the test frees it.
    GlobalFree(g);
    EXPECT_FALSE(DRAWDIB(c.dc(), nullptr, &r));
}

TEST(Pictures, MetafileIsPlayedIntoTheRectangleOnly) {
    HDC rec = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(rec, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all = {0, 0, 100, 100};
    FillRect(rec, &all, red);
    // The metafile keeps its own record of the brush, so the original can go before playback.
    DeleteObject(red);
    HENHMETAFILE mf = CloseEnhMetaFile(rec);
    ASSERT_NE(mf, nullptr);
    Canvas c(20, 20, kBack);
    RECT r = {5, 5, 15, 15};
    EXPECT_TRUE(DRAWMETAFILE(c.dc(), mf, &r));
    // The recorded picture is larger than r; it has to be scaled to fill the 10 x 10 rectangle and
    // leave nothing outside.
    EXPECT_EQ(c.Count(r, RGB(255, 0, 0)), 100);
    EXPECT_EQ(c.Count(kBack), 400 - 100);
    DeleteEnhMetaFile(mf);
}

TEST(Windows, OffsetAndInflate) {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 50, 60, 300, 200, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent && child);
    EXPECT_TRUE(OFFSETWINDOW(child, 5, -3, TRUE));
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates, while the child was placed relative to its parent.
    // Mapping the two corners makes them comparable: 10 + 5 = 15 and 20 - 3 = 17.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 17);
    // Only the size changes: the left edge stays at 15 and the width grows from 30 to 30 + 24 =
    // 54.
    EXPECT_TRUE(INFLATEWINDOW(child, 24, 0, TRUE));
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.right - r.left, 54);
    EXPECT_EQ(r.bottom - r.top, 40);
    EXPECT_FALSE(OFFSETWINDOW(nullptr, 1, 1, TRUE));
    // Destroying the parent destroys the child with it.
    DestroyWindow(parent);
}

TEST(Windows, TextWindowWrapsToItsWidth) {
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm = testsupport::MetricsOf(font);
    HWND one = CREATETEXTWINDOW(nullptr, nullptr, font, "Short", 200, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(IsWindowVisible(one));
    RECT r1;
    GetClientRect(one, &r1);
    EXPECT_EQ(r1.bottom, tm.tmHeight + 4);  // one line and the padding
    // HTTRANSPARENT passes mouse input on to the window underneath, so the text window does not
    // catch clicks.
    EXPECT_EQ(SendMessageA(one, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    std::string words;
    for (int i = 0; i < 30; ++i) words += "word ";
    HWND many = CREATETEXTWINDOW(nullptr, nullptr, font, words.c_str(), 200, CVNTEXTWIN_HIDDEN);
    ASSERT_NE(many, nullptr);
    EXPECT_FALSE(IsWindowVisible(many));
    RECT r2;
    GetWindowRect(many, &r2);
    EXPECT_EQ(r2.right - r2.left, 200);
    GetClientRect(many, &r2);
    // Thirty words cannot fit on one line of 200 pixels. Only a lower bound is checked because the
    // number of lines depends on the font's widths.
    EXPECT_GE(r2.bottom, 3 * tm.tmHeight + 4);
    // The text shows in the tip colours.
    Canvas c(r2.right, r2.bottom);
    // The window prints itself into the canvas, so its colours can be checked although it is
    // hidden.
    c.PrintClient(many);
    EXPECT_GT(c.Count(GetSysColor(COLOR_INFOTEXT)), 0);
    EXPECT_GT(c.Count(GetSysColor(COLOR_INFOBK)), 0);
    DestroyWindow(one);
    DestroyWindow(many);
    EXPECT_EQ(CREATETEXTWINDOW(nullptr, nullptr, font, nullptr, 200, 0), nullptr);
}

TEST(Buffers, HandedToTheClipboardAsText) {
    HMEMBUF b = CREATEMEMBUF();
    _BPUTS(b, "Line one\r\n");
    _BPUTC(b, 'X');
    HGLOBAL g = MEMBUFTOGLOBAL(b);
    ASSERT_NE(g, nullptr);
    // Ten characters for the first line with its CR and LF, one for X and one for the terminator,
    // which clipboard text needs.
    EXPECT_EQ(GlobalSize(g), 12u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(g)), "Line one\r\nX");
    GlobalUnlock(g);
    // The block is separate from the buffer and belongs to the caller, who frees it unless the
    // clipboard has taken it over.
    GlobalFree(g);
    DESTROYMEMBUF(b);
    EXPECT_EQ(MEMBUFTOGLOBAL(b), nullptr);
}

}  // namespace

namespace {

// Writes the bytes to a file in the temp directory and returns its full path. CREATE_ALWAYS
// replaces a file left by an earlier run, and the caller deletes the file afterwards.
std::string TempFile(const std::string& name, const std::vector<BYTE>& bytes) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
    return path;
}

TEST(Pictures, DescribesBitmapFiles) {
    // The 14-byte file header. The 54 is the offset of the pixels: 14 for this header plus 40 for
    // the one that follows. The size field stays 0, which must not prevent the file from being
    // described.
    std::vector<BYTE> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    std::vector<BYTE> dib = TwoByTwo();
    file.insert(file.end(), dib.begin(), dib.end());
    std::string bmp = TempFile("cvntools_pic.bmp", file);
    char text[81];
    EXPECT_TRUE(DRAWIMAGE(bmp.c_str(), text));
    EXPECT_STREQ(text, "Bitmap 2 x 2, 24-bit colour");
    // It has the right two signature letters but ends after 4 bytes, so checking the signature
    // alone would not be enough.
    std::string junk = TempFile("cvntools_pic.txt", {'B', 'M', 1, 2});
    EXPECT_FALSE(DRAWIMAGE(junk.c_str(), text));
    // A failure has to clear the text, which still held the description from the call before.
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(DRAWIMAGE("C:\\no\\such\\file.bmp", text));
    DeleteFileA(bmp.c_str());
    DeleteFileA(junk.c_str());
}

}  // namespace
