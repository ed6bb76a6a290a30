// HALVORIXTIME: a time-of-day field with a caret over its four digits and
// its morning/afternoon marker.
#include <windows.h>

#include <cstring>
#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_time.h"
#include "controls/library.h"
#include "controls/time_logic.h"

namespace cvnctl {
namespace {

using namespace timefield;

void WINAPI ReadWinIni(TimeIntlValues* out) {
    out->iTime = static_cast<int>(GetProfileIntA("intl", "iTime", 0));
    out->iTLZero = static_cast<int>(GetProfileIntA("intl", "iTLZero", 0));
    GetProfileStringA("intl", "s1159", "am", out->s1159, sizeof out->s1159);
    GetProfileStringA("intl", "s2359", "pm", out->s2359, sizeof out->s2359);
    GetProfileStringA("intl", "sTime", ":", out->sTime, sizeof out->sTime);
}

// Never null, so ReadFormat calls it unchecked; SETTIMEINTLREADER turns null into ReadWinIni.
TimeIntlReader g_reader = ReadWinIni;

Format ReadFormat() {
    TimeIntlValues v = {};
    g_reader(&v);
    // A replaced reader may fill an array to its last byte, so each one is ended here before it is
    // read as a string.
    v.s1159[sizeof v.s1159 - 1] = v.s2359[sizeof v.s2359 - 1] = v.sTime[sizeof v.sTime - 1] = '\0';
    return MakeFormat(v.iTime, v.iTLZero, v.s1159, v.s2359, v.sTime);
}

// State of one window. The sizes are provisional until Measure runs at WM_CREATE, and the format
// is read there once.
struct TimeField {
    // Null stands for the system font. A set font stays the sender's and is not deleted here.
    HFONT font = nullptr;
    int digit_width = 8;
    int text_height = 16;
    int text_top = 0;
    int separator_width = 4;
    Fields fields;
    bool disabled = false;
    Format format;
};

TimeField* State(HWND hwnd) { return StateOf<TimeField>(hwnd); }

HGDIOBJ FontOf(const TimeField* s) { return s->font ? static_cast<HGDIOBJ>(s->font) : GetStockObject(SYSTEM_FONT); }

void Measure(HWND hwnd, TimeField* s) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SIZE digit, sep;
    GetTextExtentPoint32A(dc, "0", 1, &digit);
    GetTextExtentPoint32A(dc, ":", 1, &sep);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // The extent of a string includes the font's overhang, which would be counted again for each
    // digit if it stayed in the width.
    s->digit_width = digit.cx - tm.tmOverhang;
    s->separator_width = sep.cx - tm.tmOverhang;
    s->text_height = digit.cy;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Centres the line: a text of 16 in a height of 24 starts at 4. A text that is as tall as the
    // client area or taller starts at 0, so its top is not cut off.
    s->text_top = s->text_height < rc.bottom ? (rc.bottom - s->text_height) / 2 : 0;
}

void PlaceCaret(HWND hwnd, const TimeField* s) {
    // The caret is shared by the thread's windows, so without the focus this could move another
    // window's caret.
    if (GetFocus() == hwnd)
        SetCaretPos(CaretX(s->fields.caret, s->digit_width, s->separator_width), s->text_top);
}

void PaintClient(HWND hwnd, const TimeField* s, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The whole client area is filled first, which is why Repaint need not erase.
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    const std::string text = ShownText(s->fields, s->format);
    if (!text.empty()) {
        HGDIOBJ old = SelectObject(dc, FontOf(s));
        SetTextColor(dc, s->disabled ? RGB(0xC0, 0xC0, 0xC0) : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetBkMode(dc, OPAQUE);
        TextOutA(dc, 2, s->text_top, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, old);
    }
}

// The sunken frame lies on the window's two outer pixel rings; a print has
// no window frame and gets it on the client area's rings.
LRESULT OnPaint(HWND hwnd, const TimeField* s, UINT msg, WPARAM wParam) {
    PaintMessage(hwnd, msg, wParam, [&](HDC dc) {
        PaintClient(hwnd, s, dc);
        if (msg == WM_PRINTCLIENT) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            DrawSunkenRings(dc, rc.right, rc.bottom);
        }
    });
    if (msg == WM_PAINT) {
        HDC dc = GetWindowDC(hwnd);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        DrawSunkenRings(dc, wr.right - wr.left, wr.bottom - wr.top);
        ReleaseDC(hwnd, dc);
    }
    return 0;
}

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void Notify(HWND hwnd) { SendNotice(hwnd, EN_CHANGE); }

void Copy(HWND hwnd, const TimeField* s) {
    const std::string text = CopyText(s->fields, s->format);
    // With no time the clipboard keeps its contents, as EmptyClipboard has not run yet.
    if (text.empty()) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return;
    memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (OpenClipboard(hwnd)) {
        EmptyClipboard();
        // The system owns the block after a successful call; only a failed one leaves it to be
        // freed here.
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
        CloseClipboard();
    } else {
        GlobalFree(block);
    }
}

void Paste(HWND hwnd, TimeField* s) {
    if (!OpenClipboard(hwnd)) return;
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        const SIZE_T size = GlobalSize(data);
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            text.assign(p, strnlen(p, size));  // never beyond the block
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    // The qualifier is needed because this function hides the Paste of timefield. The call also
    // runs when the clipboard held no text, on an empty string.
    timefield::Paste(s->fields, s->format, text);
    Repaint(hwnd);
}

void OnChar(HWND hwnd, TimeField* s, WPARAM wParam) {
    const char c = static_cast<char>(wParam);
    Typed result = Typed::kIgnored;
    // Backspace and the blank only move the caret; result stays kIgnored, so nothing is repainted
    // or notified. A digit that is refused beeps, one that is ignored does not.
    if (c == '\b') {
        if (s->fields.caret > 0) s->fields.caret--;
    } else if (c == ' ') {
        if (s->fields.caret < kLastPlace) s->fields.caret++;
    } else if (c >= '0' && c <= '9') {
        result = TypeDigit(s->fields, s->format, c - '0');
        if (result == Typed::kRefused) MessageBeep(static_cast<UINT>(-1));
    } else if (c == s->format.separator || c == ':') {
        result = TypeSeparator(s->fields, s->format, c);
    } else {
        result = TypeLetter(s->fields, s->format, c);
    }
    PlaceCaret(hwnd, s);
    if (result == Typed::kAccepted) {
        Repaint(hwnd);
        Notify(hwnd);
    }
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" void WINAPI SETTIMEINTLREADER(TimeIntlReader reader) { g_reader = reader ? reader : ReadWinIni; }

extern "C" LRESULT CALLBACK TIMECTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TimeField* s = State(hwnd);
    // Messages can come before WM_NCCREATE has made the state; they get the default treatment.
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        if (!CreateState<TimeField>(hwnd, lParam)) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        s->format = ReadFormat();
        // A window created disabled gets no WM_ENABLE, so the style is the only sign of it.
        s->disabled = (reinterpret_cast<const CREATESTRUCTA*>(lParam)->style & WS_DISABLED) != 0;
        Measure(hwnd, s);
        return 0;
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case TIME_SETTIME:
        // The low word is read as signed, so 0xFFFF arrives as -1, no time.
        Set(s->fields, s->format, static_cast<short>(LOWORD(lParam)));
        Repaint(hwnd);
        return 0;
    case TIME_GETTIME:
        return s->fields.value;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        Measure(hwnd, s);
        if (LOWORD(lParam)) Repaint(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
        Measure(hwnd, s);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_ENABLE:
        s->disabled = !wParam;
        Repaint(hwnd);
        return 0;
    case WM_SETFOCUS:
        // A new caret is hidden, so it is placed first and then shown. A width of 0 asks for the
        // system's border width.
        CreateCaret(hwnd, nullptr, 0, s->text_height);
        PlaceCaret(hwnd, s);
        ShowCaret(hwnd);
        return 0;
    case WM_KILLFOCUS:
        HideCaret(hwnd);
        DestroyCaret();
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_HOME: s->fields.caret = 0; break;
        case VK_END: s->fields.caret = kLastPlace; break;
        case VK_LEFT: if (s->fields.caret > 0) s->fields.caret--; break;
        case VK_RIGHT: if (s->fields.caret < kLastPlace) s->fields.caret++; break;
        default: return 0;
        }
        PlaceCaret(hwnd, s);
        return 0;
    case WM_CHAR:
        // CharUpperA takes a value with a zero high word as a single character, so the cast to
        // BYTE keeps it from being read as a string pointer.
        OnChar(hwnd, s, reinterpret_cast<WPARAM>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<BYTE>(wParam))))));
        return 0;
    case WM_LBUTTONDOWN: {
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (y < s->text_top + s->text_height) s->fields.caret = PlaceAt(x, s->digit_width, s->separator_width);
        SetFocus(hwnd);
        // SetFocus sends no WM_SETFOCUS when the field already has the focus, so the caret is
        // moved here too.
        PlaceCaret(hwnd, s);
        return 0;
    }
    case WM_COPY:
        Copy(hwnd, s);
        return 0;
    case WM_CUT:
        Copy(hwnd, s);
        Clear(s->fields);
        Repaint(hwnd);
        return 0;
    case WM_CLEAR:
        Clear(s->fields);
        Repaint(hwnd);
        return 0;
    case WM_PASTE:
        Paste(hwnd, s);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return OnPaint(hwnd, s, msg, wParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
// The two redraw styles repaint the whole client area on a resize, which the centred text and the
// frame at the edges depend on. The extern is needed because a const at namespace scope is
// otherwise private to its file.
extern const ControlClass kTimeClass = {
    .name = TIME_CLASS,
    .proc = TIMECTLWNDFN,
    .styles = CS_HREDRAW | CS_VREDRAW,
    .cursor = IDC_IBEAM,
    .background = Background::kWindowColour,
    .exit_rank = 3,
};
}  // namespace cvnctl
