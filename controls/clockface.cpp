// Corvane ClockFace: the clock face window. It measures itself from its
// fonts and its settings record and paints the time, the caption, the sun
// and the edge through a memory DC.
#include <windows.h>

#include <cstring>
#include <ctime>
#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_clockface.h"
#include "controls/library.h"
#include "platform/cvntools.h"

// Each window owns one ClockFace record, attached at WM_NCCREATE and freed at WM_NCDESTROY, and
// the window procedure changes it as the owner's messages arrive. Messages that affect the layout
// (caption, format record, font) go through Measure, which stores the line heights and tile size
// and resizes the window. Paint reads those stored numbers rather than measuring again, so a new
// setting that changes the layout must call Measure before it asks for a repaint. The time is kept
// as plain seconds and becomes text only while painting. Mouse input changes nothing here and is
// passed to the parent.
extern "C" LRESULT CALLBACK TCLOCKWNDPROC(HWND, UINT, WPARAM, LPARAM);

namespace cvnctl {
namespace {

constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kDarkGray = RGB(0x80, 0x80, 0x80);

struct ClockFace {
    int32_t time = 0;
    std::string caption;
    std::string note;
    double real[3] = {};
    // The fonts belong to whoever sent them: this code selects them but never deletes them. Null
    // stands for the system font, by way of OrSystem.
    HFONT timeFont = nullptr;
    HFONT captionFont = nullptr;
    int captionHeight = 0;
    int timeHeight = 0;
    int width = 0;
    int height = 0;
    // Signed minutes, added to the time only when the text is made, so the stored seconds stay as
    // the owner gave them.
    int16_t offset = 0;
    bool highlight = false;
    CVNINTL intl = {};
    bool showSun = false;
    // Owned by the window: loaded in WM_CREATE and deleted in WM_DESTROY.
    HBITMAP sun = nullptr;
};

ClockFace* State(HWND hwnd) { return StateOf<ClockFace>(hwnd); }

HFONT OrSystem(HFONT f) { return f ? f : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// Copies at most size - 1 characters and a NUL; never past size bytes.
void CopyOut(const std::string& text, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    // A size of 0 must stop here, because size - 1 is unsigned and would wrap to a huge count.
    // With size 4, the text "Paris" comes out as "Par" and a NUL.
    if (!out || static_cast<INT_PTR>(size) <= 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void Measure(HWND hwnd, ClockFace& s) {
    HDC dc = GetDC(hwnd);
    TEXTMETRICA tm;
    // Only this first call returns the DC's own font; the later SelectObject returns the caption
    // font, so this is the handle to put back before the DC is released.
    HGDIOBJ old = SelectObject(dc, OrSystem(s.captionFont));
    GetTextMetricsA(dc, &tm);
    s.captionHeight = tm.tmHeight + 2;
    SIZE extent = {};
    GetTextExtentPoint32A(dc, s.caption.c_str(), static_cast<int>(s.caption.size()), &extent);
    // Has to be computed before the time font is measured, since tm is reused and overwritten
    // below.
    int captionWidth = 2 * tm.tmAveCharWidth + extent.cx;
    SelectObject(dc, OrSystem(s.timeFont));
    GetTextMetricsA(dc, &tm);
    s.timeHeight = tm.tmHeight + 2;
    int chars = INTERNATIONALDATELENGTH(&s.intl, 0);
    int timeChars = INTERNATIONALTIMELENGTH(&s.intl);
    if (timeChars > chars) chars = timeChars;
    // Room for the longer of the date and time lengths plus three characters and 10 pixels. With
    // 11 characters of average width 8 this gives 14 * 8 + 10 = 122; a caption needing 140 would
    // then widen the tile to 140.
    s.width = (chars + 3) * tm.tmAveCharWidth + 10;
    if (s.width < captionWidth) s.width = captionWidth;
    s.height = s.timeHeight + s.captionHeight + 10;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // The callers repaint when asked to; the resize itself draws nothing.
    SetWindowPos(hwnd, nullptr, 0, 0, s.width, s.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

std::string TimeText(const ClockFace& s) {
    // Added in 64 bits because a time near the 32-bit limit plus up to 32767 * 60 seconds would
    // overflow an int.
    long long t = static_cast<long long>(s.time) + static_cast<long long>(s.offset) * 60;
    if (t == 0) return std::string();
    time_t when = static_cast<time_t>(t);
    struct tm local;
    // A failed conversion yields an empty string, so Paint draws the tile without a time.
    if (localtime_s(&local, &when) != 0) return std::string();
    char text[64];
    if (INTERNATIONALTIMESTRING(&s.intl, &local, text, sizeof text) <= 0) return std::string();
    return text;
}


void Paint(HWND hwnd, const ClockFace& s, HDC target) {
    RECT tile = {0, 0, s.width, s.height};
    // The finished picture reaches the target when this object is destroyed at the end of the
    // function, so all drawing has to go to dc, not to target.
    OffScreen off(target, tile);
    HDC dc = off.dc();
    HBRUSH face = CreateSolidBrush(kLightGray);
    FillRect(dc, &tile, face);
    DeleteObject(face);
    if (s.showSun && s.sun) {
        RECT at = {2, 2, 18, 18};
        DRAWBITMAP(dc, s.sun, &at);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // With TA_BOTTOM the y given to TextOutA is the lower edge of the text. For a timeHeight of 18
    // and a captionHeight of 15, the time ends at 22 and the caption at 37, inside a height of 43.
    SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
    std::string text = TimeText(s);
    HGDIOBJ oldFont = SelectObject(dc, OrSystem(s.timeFont));
    TextOutA(dc, s.width / 2, s.timeHeight + 4, text.c_str(), static_cast<int>(text.size()));
    if (!s.caption.empty()) {
        SelectObject(dc, OrSystem(s.captionFont));
        TextOutA(dc, s.width / 2, s.timeHeight + 4 + s.captionHeight, s.caption.c_str(),
                 static_cast<int>(s.caption.size()));
    }
    SelectObject(dc, oldFont);
    int w = s.width, h = s.height;
    if (s.highlight) {
        HBRUSH caption = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
        // Five nested one-pixel frames make a band. The lines below cover the innermost ring, and
        // the edge drawn afterwards covers the two outer ones, so the caption colour stays visible
        // on rings 2 and 3.
        for (int i = 0; i < 5; ++i) {
            RECT ring = {i, i, w - i, h - i};
            FrameRect(dc, &ring, caption);
        }
        DeleteObject(caption);
        DrawLine(dc, w - 5, 4, w - 5, h - 4, RGB(0xFF, 0xFF, 0xFF));
        DrawLine(dc, 4, h - 5, w - 4, h - 5, RGB(0xFF, 0xFF, 0xFF));
        DrawLine(dc, 4, 4, w - 5, 4, RGB(0, 0, 0));
        DrawLine(dc, 4, 4, 4, h - 5, RGB(0, 0, 0));
    }
    DrawLine(dc, 1, 1, w - 1, 1, RGB(0xFF, 0xFF, 0xFF));
    DrawLine(dc, 1, 1, 1, h - 1, RGB(0xFF, 0xFF, 0xFF));
    DrawLine(dc, w - 1, 0, w - 1, h, RGB(0, 0, 0));
    DrawLine(dc, 0, h - 1, w, h - 1, RGB(0, 0, 0));
    HPEN dark = CreatePen(PS_SOLID, 1, kDarkGray);
    HGDIOBJ oldPen = SelectObject(dc, dark);
    // The null brush keeps Rectangle from filling the tile and wiping out the text already drawn.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right and bottom bounds, so the grey outline lies on column w - 2
    // and row h - 2, just inside the black lines.
    Rectangle(dc, 0, 0, w - 1, h - 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(dark);
}

void RepaintIf(HWND hwnd, WPARAM wParam) {
    // Only exactly 1 counts as a request. No erase is needed because Paint fills the whole tile.
    if (wParam == 1) InvalidateRect(hwnd, nullptr, FALSE);
}

void Notify(HWND hwnd, UINT code, WPARAM wParam, LPARAM lParam) {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessageA(parent, code, wParam, lParam);
}

}  // namespace

// A const at namespace scope is private to its source file unless declared extern. CS_DBLCLKS is
// what makes Windows deliver WM_LBUTTONDBLCLK.
extern const ControlClass kClockFaceClass = {
    .name = CLOCKFACE_CLASS,
    .proc = TCLOCKWNDPROC,
    .styles = CS_DBLCLKS,
    .icon = ClassIcon::kApplication,
    .cursor = "grab",
    .library_cursor = true,
    .background = Background::kNullBrush,
    .exit_rank = 11,
};

}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK TCLOCKWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ClockFace* s = State(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* created = CreateState<ClockFace>(hwnd, lParam);
        if (!created) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Messages such as WM_GETMINMAXINFO can arrive before WM_NCCREATE, when there is no state yet.
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // The name may be a resource ordinal instead of a pointer, which must not be read as text.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->caption = cs->lpszName;
        GETINTLSETTINGS(&s->intl);  // until the owner hands its own record
        s->sun = LoadBitmapA(Instance(), "SMALLSUN");
        // The creation size holds until the first message that calls Measure.
        s->width = cs->cx;
        s->height = cs->cy;
        return 0;
    }
    case WM_DESTROY:
        if (s->sun) DeleteObject(s->sun);
        // Cleared so that a later Paint skips the picture instead of using a deleted handle.
        s->sun = nullptr;
        return 0;
    case CLK_SETREAL1: case CLK_SETREAL2: case CLK_SETREAL3:
        // Set and get messages alternate, so the numbers step by two: CLK_SETREAL3 is 4 above
        // CLK_SETREAL1 and gives index 2.
        s->real[(msg - CLK_SETREAL1) / 2] = static_cast<double>(static_cast<int32_t>(lParam));
        return 0;
    case CLK_GETREAL1: case CLK_GETREAL2: case CLK_GETREAL3:
        return static_cast<LRESULT>(static_cast<int32_t>(s->real[(msg - CLK_GETREAL1) / 2]));
    case CLK_SETSECONDS:
        s->time = static_cast<int32_t>(lParam);
        RepaintIf(hwnd, wParam);
        return 0;
    case CLK_REPAINT:
    case CLK_REFRESH:
        RepaintIf(hwnd, wParam);
        return 0;
    case CLK_SETOFFSET:
        // The cast restores the sign: a low word of 0xFFC4 becomes -60, an hour back.
        s->offset = static_cast<int16_t>(LOWORD(lParam));
        RepaintIf(hwnd, wParam);
        return 0;
    case CLK_GETOFFSET:
        return s->offset;
    case CLK_SETCAPTION:
        if (!lParam) return 0;
        s->caption = reinterpret_cast<const char*>(lParam);
        Measure(hwnd, *s);
        if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case CLK_GETCAPTION:
        CopyOut(s->caption, wParam, lParam);
        return 0;
    case CLK_SETHIGHLIGHT:
        s->highlight = LOWORD(lParam) == 1;
        RepaintIf(hwnd, wParam);
        return 0;
    case CLK_SETINTL:
        // The record is copied, so the sender's own may change or go away afterwards. A null
        // pointer keeps the current one but still measures again.
        if (lParam) std::memcpy(&s->intl, reinterpret_cast<const void*>(lParam), sizeof s->intl);
        Measure(hwnd, *s);
        RepaintIf(hwnd, wParam);
        return 0;
    case CLK_SETFONT:
        s->timeFont = s->captionFont = reinterpret_cast<HFONT>(lParam);
        Measure(hwnd, *s);
        RepaintIf(hwnd, wParam);
        return 0;
    case CLK_SETNOTE:
        if (lParam) s->note = reinterpret_cast<const char*>(lParam);
        return 0;
    case CLK_GETNOTE:
        CopyOut(s->note, wParam, lParam);
        return 0;
    case CLK_SETSUN: {
        s->showSun = wParam != 0;
        // Draws straight away without invalidating, whatever nonzero or zero value wParam holds.
        PaintWithWindowDC(hwnd, [&](HDC dc) { Paint(hwnd, *s, dc); });
        return 0;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(hwnd, *s, dc); });
    case WM_LBUTTONDOWN:
        Notify(hwnd, CLKN_LBUTTONDOWN, reinterpret_cast<WPARAM>(hwnd), lParam);
        return 0;
    case WM_MOUSEMOVE:
        Notify(hwnd, CLKN_MOUSEMOVE, 0, 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        Notify(hwnd, CLKN_DBLCLK, reinterpret_cast<WPARAM>(hwnd), lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
