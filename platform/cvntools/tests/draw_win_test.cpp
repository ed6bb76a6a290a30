// Three-dimensional edges, lines, memory DCs and bitmaps, checked by pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::Canvas;

// Each test fills a small canvas with a loud background colour, lets a drawing routine work on its
// DC, and then counts or reads pixels by colour. A background pixel therefore means "not touched",
// which lets the same counts show both what was painted and what was left alone. ExpectRing checks
// the edges and ExpectUntouchedOutside the surroundings, and the tests add exact pixel counts for
// the interiors. The memory DC tests need the order create, draw, copy, delete. The last test uses
// real windows and compares screen coordinates instead of pixels.
const COLORREF kBack = RGB(0xFF, 0x00, 0xFF);
const COLORREF kFace = RGB(0xC0, 0xC0, 0xC0);
const COLORREF kShadow = RGB(0x80, 0x80, 0x80);
const COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
const COLORREF kBlack = RGB(0, 0, 0);

// Checks the one-pixel ring of r: top/left light, bottom/right dark.
void ExpectRing(const Canvas& c, const RECT& r, COLORREF light, COLORREF dark) {
    // The light loops stop one pixel early because the top right and bottom left corners belong to
    // the dark edges. For r = {3, 4, 23, 14} the top runs over x = 3 to 21, while the bottom runs
    // over x = 3 to 22.
    for (int x = r.left; x < r.right - 1; ++x) EXPECT_EQ(c.Pixel(x, r.top), light) << "top x=" << x;
    for (int y = r.top; y < r.bottom - 1; ++y) EXPECT_EQ(c.Pixel(r.left, y), light) << "left y=" << y;
    for (int x = r.left; x < r.right; ++x) EXPECT_EQ(c.Pixel(x, r.bottom - 1), dark) << "bottom x=" << x;
    for (int y = r.top; y < r.bottom; ++y) EXPECT_EQ(c.Pixel(r.right - 1, y), dark) << "right y=" << y;
}

// Nothing outside r was touched.
void ExpectUntouchedOutside(const Canvas& c, const RECT& r) {
    int inside = (r.right - r.left) * (r.bottom - r.top);
    // Background pixels on the whole canvas must equal the area outside r plus whatever background
    // is left inside it. A stray pixel outside r lowers the left side alone, so the equality
    // fails.
    EXPECT_EQ(c.Count(kBack), c.width() * c.height() - inside + c.Count(r, kBack));
}

TEST(Draw, RaisedAndDentedRectangles) {
    const RECT r = {3, 4, 23, 14};
    // This is r without its one-pixel ring: 22 - 4 = 18 columns by 13 - 5 = 8 rows.
    const RECT in = {4, 5, 22, 13};
    {
        Canvas c(30, 20, kBack);
        DRAWRAISEDRECT(c.dc(), &r);
        ExpectRing(c, r, kWhite, kShadow);
        EXPECT_EQ(c.Count(in, kFace), 18 * 8);
        ExpectUntouchedOutside(c, r);
    }
    {
        Canvas c(30, 20, kBack);
        DRAWDENTEDRECT(c.dc(), &r);
        ExpectRing(c, r, kShadow, kWhite);
        EXPECT_EQ(c.Count(in, kFace), 18 * 8);
        ExpectUntouchedOutside(c, r);
    }
    {
        Canvas c(30, 20, kBack);
        RAISERECT(c.dc(), &r);
        ExpectRing(c, r, kWhite, kShadow);
        EXPECT_EQ(c.Count(in, kBack), 18 * 8);  // edge only
        // Drawn over the raised ring on the same canvas, so the sunken edge has to replace both
        // earlier colours, corners included.
        SINKRECT(c.dc(), &r);
        ExpectRing(c, r, kShadow, kWhite);
    }
}

TEST(Draw, FrameBoxAndRaisedFrame) {
    const RECT r = {2, 2, 28, 18};
    {
        Canvas c(30, 20, kBack);
        DRAWFRAMEBOX(c.dc(), &r);
        ExpectRing(c, r, kBlack, kBlack);
        // The raised ring sits one pixel inside the black one, so the untouched interior starts
        // two pixels in, at 4, 4.
        ExpectRing(c, RECT{3, 3, 27, 17}, kWhite, kShadow);
        EXPECT_EQ(c.Count(RECT{4, 4, 26, 16}, kBack), 22 * 12);
        ExpectUntouchedOutside(c, r);
    }
    {
        Canvas c(30, 20, kBack);
        DRAWRAISEDFRAME(c.dc(), &r, 4);
        ExpectRing(c, r, kWhite, kShadow);
        // A width of 4 means one light and dark ring followed by three face-coloured rings, k = 1
        // to 3. The background starts at 2 + 4 = 6 on the left and ends before 28 - 4 = 24 on the
        // right.
        for (int k = 1; k < 4; ++k) ExpectRing(c, RECT{2 + k, 2 + k, 28 - k, 18 - k}, kFace, kFace);
        EXPECT_EQ(c.Count(RECT{6, 6, 24, 14}, kBack), 18 * 8);
    }
}

TEST(Draw, Lines) {
    struct Case {
        // The four routines share one signature, so a single loop can call them through this
        // pointer. CVNAPI has to be part of the type, or the calling conventions might not match.
        void(CVNAPI* draw)(HDC, int, int, int);
        bool horizontal;
        COLORREF first, second;
    } cases[] = {
        {DRAWRAISEDHLINE, true, kWhite, kShadow},
        {DRAWDENTEDHLINE, true, kShadow, kWhite},
        {DRAWRAISEDVLINE, false, kWhite, kShadow},
        {DRAWDENTEDVLINE, false, kShadow, kWhite},
    };
    for (const Case& k : cases) {
        Canvas c(30, 30, kBack);
        k.draw(c.dc(), 5, 6, 10);
        // Each line is two pixels thick: a holds the first row or column and b the one next to it.
        // With x = 5, y = 6 and length 10, a horizontal line covers x = 5 to 14 in rows 6 and 7,
        // and a vertical one covers y = 6 to 15 in columns 5 and 6.
        RECT a = k.horizontal ? RECT{5, 6, 15, 7} : RECT{5, 6, 6, 16};
        RECT b = k.horizontal ? RECT{5, 7, 15, 8} : RECT{6, 6, 7, 16};
        EXPECT_EQ(c.Count(a, k.first), 10);
        EXPECT_EQ(c.Count(b, k.second), 10);
        // Two strips of ten pixels are the whole drawing, so one pixel too many at either end
        // would show here.
        EXPECT_EQ(c.Count(kBack), 900 - 20);
    }
}

TEST(Draw, SelectedObjectsAreKept) {
    Canvas c(20, 20, kBack);
    // Odd colours make these objects distinct from the stock pen and brush, so finding them still
    // selected afterwards proves that the routines put back what they replaced.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ oldPen = SelectObject(c.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(c.dc(), brush);
    RECT r = {0, 0, 10, 10};
    DRAWRAISEDRECT(c.dc(), &r);
    DRAWFRAMEBOX(c.dc(), &r);
    DRAWDENTEDHLINE(c.dc(), 0, 12, 5);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), brush);
    // The old objects go back in before the deletes, because GDI objects must not be deleted while
    // selected into a DC.
    SelectObject(c.dc(), oldPen);
    SelectObject(c.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(MemDc, DrawsOffScreenInTargetCoordinatesUntilCopied) {
    Canvas c(40, 30, kBack);
    RECT area = {10, 5, 30, 25};
    MEMDCSTATE state;
    HDC mem = CREATEMEMDC(&state, c.dc(), &area);
    ASSERT_NE(mem, nullptr);
    ASSERT_NE(mem, c.dc());
    EXPECT_EQ(state.direct, 0);
    // These are canvas coordinates, not offsets from the corner of area at 10, 5. The ring is
    // looked for at the same place after the copy.
    RECT inner = {12, 7, 20, 15};
    DRAWRAISEDRECT(mem, &inner);
    // Nothing reaches the target before the copy.
    EXPECT_EQ(c.Count(kBack), 40 * 30);
    // The copy has to come before DELETEMEMDC, since until then the drawing exists only off
    // screen.
    EXPECT_TRUE(BITBLTMEMDC(&state));
    DELETEMEMDC(&state);
    ExpectRing(c, inner, kWhite, kShadow);
    EXPECT_EQ(c.Count(RECT{13, 8, 19, 14}, kFace), 36);
    // The rest of the area kept what the target showed.
    EXPECT_EQ(c.Count(area, kBack), 20 * 20 - 8 * 8);
    EXPECT_EQ(c.Count(kBack), 40 * 30 - 8 * 8);
}

TEST(MemDc, EmptyAreaDrawsDirect) {
    Canvas c(10, 10, kBack);
    // Left equals right, so the width is zero although the height is 4.
    RECT empty = {5, 5, 5, 9};
    MEMDCSTATE state;
    HDC dc = CREATEMEMDC(&state, c.dc(), &empty);
    EXPECT_EQ(dc, c.dc());
    EXPECT_EQ(state.direct, 1);
    // In direct mode the drawing is already on the target, so there is nothing to copy and the
    // result is FALSE. DELETEMEMDC is still called, to keep the pairing with CREATEMEMDC.
    EXPECT_FALSE(BITBLTMEMDC(&state));
    DELETEMEMDC(&state);
}

// A 4 x 4 bitmap: red left half, blue right half; mask: left column white.
struct Pictures {
    HBITMAP bitmap = nullptr, mask = nullptr;
    Pictures(HDC dc) {
        // Made from the caller's DC rather than from m, because a new memory DC holds a monochrome
        // bitmap and a bitmap compatible with it would have no colours.
        bitmap = CreateCompatibleBitmap(dc, 4, 4);
        HDC m = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(m, bitmap);
        RECT l = {0, 0, 2, 4}, r = {2, 0, 4, 4};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(m, &l, red);
        FillRect(m, &r, blue);
        DeleteObject(red);
        DeleteObject(blue);
        // A bitmap can be selected into only one DC at a time, so it is taken out here for the
        // drawing routines to use later.
        SelectObject(m, old);
        // One plane at one bit per pixel. No initial bits are passed, so the contents are
        // undefined until the black fill covers the whole mask; the white column is then painted
        // over it.
        mask = CreateBitmap(4, 4, 1, 1, nullptr);
        old = SelectObject(m, mask);
        RECT all = {0, 0, 4, 4}, col = {0, 0, 1, 4};
        FillRect(m, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        FillRect(m, &col, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(m, old);
        DeleteDC(m);
    }
    // The struct owns both bitmaps. The constructor left neither selected in a DC, so they can be
    // deleted here.
    ~Pictures() {
        DeleteObject(bitmap);
        DeleteObject(mask);
    }
};

TEST(Bitmaps, DrawnAtTheCornerAndClipped) {
    Canvas c(10, 10, kBack);
    Pictures p(c.dc());
    RECT r = {2, 3, 5, 9};  // three columns wide: the bitmap is cut
    EXPECT_TRUE(DRAWBITMAP(c.dc(), p.bitmap, &r));
    // Two red columns by four rows make 8 pixels, and the one blue column that fits makes 4. The
    // rectangle is six rows high but the bitmap only four, so the last two rows stay background:
    // the picture is cut, not stretched.
    EXPECT_EQ(c.Count(RECT{2, 3, 4, 7}, RGB(255, 0, 0)), 8);
    EXPECT_EQ(c.Count(RECT{4, 3, 5, 7}, RGB(0, 0, 255)), 4);
    EXPECT_EQ(c.Count(kBack), 100 - 12);
    EXPECT_FALSE(DRAWBITMAP(c.dc(), nullptr, &r));
}

TEST(Bitmaps, MaskKeepsTheBackgroundWhereWhite) {
    Canvas c(10, 10, kBack);
    Pictures p(c.dc());
    RECT r = {1, 1, 9, 9};
    // Copying a monochrome mask to a colour DC depends on the DC's text colour, so a routine may
    // have to change it while it works. The unusual value shows whether it is put back.
    COLORREF text = SetTextColor(c.dc(), RGB(9, 9, 9));
    EXPECT_TRUE(DRAWBITMAPMASKED(c.dc(), p.bitmap, p.mask, &r));
    EXPECT_EQ(c.Count(RECT{1, 1, 2, 5}, kBack), 4);            // transparent column
    EXPECT_EQ(c.Count(RECT{2, 1, 3, 5}, RGB(255, 0, 0)), 4);   // opaque red
    EXPECT_EQ(c.Count(RECT{3, 1, 5, 5}, RGB(0, 0, 255)), 8);   // opaque blue
    EXPECT_EQ(GetTextColor(c.dc()), RGB(9, 9, 9));
    SetTextColor(c.dc(), text);
}

TEST(Dialogs, CentredOverTheOwner) {
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND dlg = CreateWindowExA(0, "STATIC", "dlg", WS_POPUP, 0, 0, 100, 50, owner, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(owner && dlg);
    CENTRECHILDWINDOW(dlg);
    RECT r;
    GetWindowRect(dlg, &r);
    // The owner's centre is at 100 + 400 / 2 = 300 across and 100 + 300 / 2 = 250 down. Taking
    // half the dialog's size gives 300 - 50 = 250 and 250 - 25 = 225.
    EXPECT_EQ(r.left, 250);
    EXPECT_EQ(r.top, 225);
    EXPECT_EQ(r.right - r.left, 100);
    DestroyWindow(dlg);
    DestroyWindow(owner);
}

}  // namespace
