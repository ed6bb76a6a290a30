// TabbedWClass: a row of notebook tabs along one side of a page. The strip
// sizes its thickness from its font, shares its length among the tabs (or
// sizes each by its text) and reports clicks and mouse moves to its parent.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_tabstrip.h"
#include "controls/library.h"
#include "controls/tabstrip_logic.h"

namespace cvnctl {
namespace {

using namespace tabstrip;

constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr int kTextMax = 80;

struct TabStrip {
    uint32_t style = 0;
    HFONT font = nullptr;
    COLORREF strip_colour = 0;
    bool strip_colour_set = false;
    char texts[kMaxTabs][kTextMax] = {};
    int lengths[kMaxTabs] = {};
    COLORREF tab_colour[kMaxTabs] = {};
    bool tab_colour_set[kMaxTabs] = {};
    COLORREF text_colour[kMaxTabs] = {};
    bool text_colour_set[kMaxTabs] = {};
    int count = 0;
    int selected = 0;
    LONG values[kMaxTabs] = {};
    bool hooked = false;  // holds the thread's mnemonic hook
    bool hide_cues = false;  // keyboard cues hidden (WM_UPDATEUISTATE)
};

TabStrip* State(HWND hwnd) { return StateOf<TabStrip>(hwnd); }

bool KeyboardCuesShown() {
    BOOL shown = TRUE;
    return !SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &shown, 0) || shown;
}

HFONT FontOf(const TabStrip* s) {
    return s->font ? s->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

bool ValidTab(const TabStrip* s, WPARAM tab) { return static_cast<UINT>(tab) < static_cast<UINT>(s->count); }

int StripLength(HWND hwnd, const TabStrip* s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return Vertical(s->style) ? rc.bottom : rc.right;
}

void SetThickness(HWND hwnd, TabStrip* s) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    const int t = Thickness(tm.tmHeight, tm.tmExternalLeading, s->style);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int w = Vertical(s->style) ? t : wr.right - wr.left;
    const int h = Vertical(s->style) ? wr.bottom - wr.top : t;
    SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ComputeAll(HWND hwnd, TabStrip* s) {
    int extents[kMaxTabs] = {};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    for (int i = 0; i < s->count; ++i) {
        RECT r = {0, 0, 0, 0};  // the text as drawn: the mnemonic's '&' takes no room
        DrawTextA(dc, s->texts[i], -1, &r, DT_CALCRECT | DT_SINGLELINE);
        extents[i] = r.right - r.left;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    ComputeLengths(s->style, s->count, StripLength(hwnd, s), extents, s->lengths);
}

void Repaint(HWND hwnd, bool now) {
    InvalidateRect(hwnd, nullptr, FALSE);
    if (now) UpdateWindow(hwnd);
}

// Drawing in strip coordinates: `a` runs along the strip, `c` across it from
// the outer side (0) to the page (thickness - 1).
class Painter {
public:
    Painter(HDC dc, uint32_t style, int thickness) : dc_(dc), side_(style & kSideMask), t_(thickness) {}

    POINT Map(int a, int c) const {
        switch (side_) {
        case kBelow: return {a, t_ - 1 - c};
        case kLeft: return {c, a};
        case kRight: return {t_ - 1 - c, a};
        default: return {a, c};
        }
    }
    RECT MapRect(int a0, int a1, int c0, int c1) const {  // inclusive ranges
        POINT p = Map(a0, c0), q = Map(a1, c1);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x) + 1, std::max(p.y, q.y) + 1};
    }
    void Fill(int a0, int a1, int c0, int c1, COLORREF colour) const {
        if (a1 < a0 || c1 < c0) return;
        RECT r = MapRect(a0, a1, c0, c1);
        SetDCBrushColor(dc_, colour);
        FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
    // A one-pixel run with a pen, inclusive of both ends.
    void Run(HPEN pen, int a0, int a1, int c0, int c1) const {
        if (a1 < a0 || c1 < c0) return;
        RECT r = MapRect(a0, a1, c0, c1);
        HGDIOBJ old = SelectObject(dc_, pen);
        if (r.right - r.left == 1) {
            MoveToEx(dc_, r.left, r.top, nullptr);
            LineTo(dc_, r.left, r.bottom);
        } else {
            MoveToEx(dc_, r.left, r.top, nullptr);
            LineTo(dc_, r.right, r.top);
        }
        SelectObject(dc_, old);
    }

private:
    HDC dc_;
    uint32_t side_;
    int t_;
};

HPEN WhitePen() { return static_cast<HPEN>(GetStockObject(WHITE_PEN)); }
HPEN BlackPen() { return static_cast<HPEN>(GetStockObject(BLACK_PEN)); }

// Centred on one line; a text wider than its tab keeps its start and ends
// in an ellipsis (centred, it would be cut at both ends).
void DrawFittedText(HDC dc, const std::string& text, RECT r, UINT cues) {
    RECT need = r;
    DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | cues);
    const UINT across = need.right - need.left > r.right - r.left ? DT_LEFT | DT_END_ELLIPSIS : DT_CENTER;
    DrawTextA(dc, text.c_str(), -1, &r, across | DT_VCENTER | DT_SINGLELINE | cues);
}

// The tab's text, centred on one line in the interior of the tab, its
// mnemonic underlined unless the keyboard cues are hidden. Beside the page
// the text is drawn into a bitmap first and turned a quarter turn.
void DrawTabText(HDC dc, const TabStrip* s, int i, const Painter& p, int a0, int a1, int c0, int c1,
                 COLORREF ground, UINT cues) {
    const COLORREF ink = s->text_colour_set[i] ? s->text_colour[i] : RGB(0, 0, 0);
    const int len = a1 - a0 + 1, across = c1 - c0 + 1;
    if (len <= 0 || across <= 0 || !s->texts[i][0]) return;
    const std::string shown = cues ? WithoutMnemonic(s->texts[i]) : std::string(s->texts[i]);
    if (!Vertical(s->style)) {
        RECT r = p.MapRect(a0, a1, c0, c1);
        HGDIOBJ old = SelectObject(dc, FontOf(s));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ink);
        DrawFittedText(dc, shown, r, cues);
        SelectObject(dc, old);
        return;
    }
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, len, across);
    HGDIOBJ old_bmp = SelectObject(mem, bmp);
    RECT r = {0, 0, len, across};
    SetDCBrushColor(mem, ground);
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    HGDIOBJ old_font = SelectObject(mem, FontOf(s));
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, ink);
    DrawFittedText(mem, shown, r, cues);
    const bool left = (s->style & kSideMask) == kLeft;
    for (int u = 0; u < len; ++u) {
        for (int v = 0; v < across; ++v) {
            COLORREF px = GetPixel(mem, u, v);
            if (px == ground) continue;
            // Left of the page the text reads bottom to top, right of it top to bottom.
            POINT q = p.Map(left ? a1 - u : a0 + u, c0 + v);
            SetPixel(dc, q.x, q.y, px);
        }
    }
    SelectObject(mem, old_font);
    SelectObject(mem, old_bmp);
    DeleteObject(bmp);
    DeleteDC(mem);
}

void PaintStrip(HWND hwnd, const TabStrip* s, HDC target) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (rc.right <= 0 || rc.bottom <= 0) return;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bmp = CreateCompatibleBitmap(target, rc.right, rc.bottom);
    HGDIOBJ old_bmp = SelectObject(dc, bmp);

    const bool vertical = Vertical(s->style);
    const int t = vertical ? rc.right : rc.bottom;
    const int length = vertical ? rc.bottom : rc.right;
    const int m = (s->style & kOuterMargin) ? 1 : 0;
    const uint32_t side = s->style & kSideMask;
    // The page's edge: white for a strip above or left of the page, dark grey
    // below or right of it; black inside it.
    const HPEN edge_pen = (side == 0 || side == kLeft) ? WhitePen() : DarkGrayPen();
    Painter p(dc, s->style, t);
    // Hidden cues: the text without its mark (Wine draws DT_HIDEPREFIX underlined).
    const UINT cues = s->hide_cues ? DT_NOPREFIX : 0;

    p.Fill(0, length - 1, 0, t - 1, s->strip_colour_set ? s->strip_colour : kLightGray);
    const int start = RowStart(s->style, length, s->lengths, s->count);
    int end = start;
    for (int i = 0; i < s->count; ++i) end += s->lengths[i];
    if (start > 0) {
        p.Run(edge_pen, 0, start, t - 1, t - 1);
        p.Run(BlackPen(), 0, start, t - 2, t - 2);
    }
    if (end < length) {
        p.Run(edge_pen, end, length - 1, t - 1, t - 1);
        p.Run(BlackPen(), end, length - 1, t - 2, t - 2);
    }

    int a0 = start;
    for (int i = 0; i < s->count; ++i) {
        const int a1 = a0 + s->lengths[i];
        const bool selected = i == s->selected;
        const COLORREF ground = s->tab_colour_set[i] ? s->tab_colour[i] : kLightGray;
        const int foot = selected ? t - 1 : t - 3;  // lowest row of the tab's own face
        p.Fill(a0 + 1, a1 - 1, m + 1, t - 1, ground);
        if (selected) {
            p.Run(LightGrayPen(), a0 + 1, a1 - 1, t - 1, t - 1);
        } else {
            p.Run(edge_pen, a0, a1, t - 1, t - 1);
            p.Run(BlackPen(), a0, a1, t - 2, t - 2);
            p.Run(DarkGrayPen(), a0 + 1, a1 - 1, t - 3, t - 3);
        }
        // Outline with two-pixel corner steps on the outer side.
        p.Run(BlackPen(), a0 + 2, a1 - 2, m, m);
        p.Run(BlackPen(), a0 + 1, a0 + 1, m + 1, m + 1);
        p.Run(BlackPen(), a1 - 1, a1 - 1, m + 1, m + 1);
        p.Run(BlackPen(), a0, a0, m + 2, t - 1);
        p.Run(BlackPen(), a1, a1, m + 2, t - 1);
        // Highlight on the outer and leading edges, shadow on the trailing one.
        p.Run(WhitePen(), a0 + 2, a1 - 2, m + 1, m + 1);
        p.Run(WhitePen(), a0 + 1, a0 + 1, m + 2, foot - (selected ? 0 : 1));
        p.Run(DarkGrayPen(), a1 - 1, a1 - 1, m + 2, foot - (selected ? 0 : 1));
        DrawTabText(dc, s, i, p, a0 + 2, a1 - 2, m + 2, foot - 1, ground, cues);
        a0 = a1;
    }

    BitBlt(target, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old_bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
}

int TabAt(HWND hwnd, const TabStrip* s, int x, int y) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt = {x, y};
    if (!PtInRect(&rc, pt)) return -1;
    return HitTest(s->style, StripLength(hwnd, s), s->lengths, s->count, Vertical(s->style) ? y : x);
}

void Notify(HWND hwnd, int code, int tab) {
    SendNotice(hwnd, GetDlgCtrlID(hwnd), code, static_cast<LPARAM>(tab));
}

// A tab chosen by the mouse or by its mnemonic: the parent is told, and with
// kClickSelects the strip selects it itself.
void Choose(HWND hwnd, int tab) {
    Notify(hwnd, TABSN_SELECT, tab);
    TabStrip* s = State(hwnd);  // the parent may have destroyed the strip
    if (s && (s->style & kClickSelects)) {
        s->selected = tab;
        Repaint(hwnd, true);
    }
}

// Alt+letter. The strip never has the focus, so the strips of a thread look
// at each WM_SYSCHAR as it leaves the queue, as a dialog does for its
// controls: a visible, enabled strip in the window the key is for chooses the
// tab of that mnemonic, unless the window's menu bar has the letter.
struct MnemonicHook {
    DWORD thread = 0;
    HHOOK hook = nullptr;
    int strips = 0;
};
SRWLOCK g_hooks_lock = SRWLOCK_INIT;
MnemonicHook g_hooks[8];

bool MenuBarHas(HWND top, unsigned char key) {
    HMENU menu = GetMenu(top);
    if (!menu || !IsMenu(menu)) return false;
    char text[128];
    const char* one[1] = {text};
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        if (GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION) > 0 && TabWithMnemonic(one, 1, key) == 0)
            return true;
    }
    return false;
}

struct MnemonicSearch {
    unsigned char key;
    HWND strip = nullptr;
    int tab = -1;
};

BOOL CALLBACK FindMnemonic(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<MnemonicSearch*>(lParam);
    char name[32];
    if (!GetClassNameA(hwnd, name, sizeof name) || lstrcmpiA(name, TABSTRIP_CLASS) != 0) return TRUE;
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
    const TabStrip* s = State(hwnd);
    if (!s) return TRUE;
    const char* texts[kMaxTabs];
    for (int i = 0; i < s->count; ++i) texts[i] = s->texts[i];
    const int tab = TabWithMnemonic(texts, s->count, search->key);
    if (tab < 0) return TRUE;
    search->strip = hwnd;
    search->tab = tab;
    return FALSE;
}

LRESULT CALLBACK MnemonicFilter(int code, WPARAM wParam, LPARAM lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_SYSCHAR && msg->hwnd &&
        (HIWORD(msg->lParam) & KF_ALTDOWN) && msg->wParam < 256) {
        HWND top = GetAncestor(msg->hwnd, GA_ROOT);
        MnemonicSearch search{static_cast<unsigned char>(msg->wParam)};
        if (top && IsWindowEnabled(top) && !MenuBarHas(top, search.key)) {
            EnumChildWindows(top, FindMnemonic, reinterpret_cast<LPARAM>(&search));
            if (search.strip) {
                msg->message = WM_NULL;
                Choose(search.strip, search.tab);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Each strip holds the hook of its thread while it lives; true when held.
bool HoldMnemonicHook(bool hold) {
    const DWORD thread = GetCurrentThreadId();
    AcquireSRWLockExclusive(&g_hooks_lock);
    MnemonicHook* slot = nullptr;
    for (MnemonicHook& h : g_hooks)
        if (h.thread == thread) slot = &h;
    if (hold) {
        if (!slot) {
            for (MnemonicHook& h : g_hooks)
                if (!slot && h.thread == 0) slot = &h;
            if (slot) {
                slot->hook = SetWindowsHookExA(WH_GETMESSAGE, MnemonicFilter, nullptr, thread);
                slot->thread = slot->hook ? thread : 0;
                if (!slot->hook) slot = nullptr;
            }
        }
        if (slot) ++slot->strips;
    } else if (slot && --slot->strips == 0) {
        UnhookWindowsHookEx(slot->hook);
        *slot = MnemonicHook{};
    }
    ReleaseSRWLockExclusive(&g_hooks_lock);
    return slot != nullptr;
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK TABBEDWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TabStrip* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) {
        if (msg == TABS_GETSEL) return -1;
        if (msg >= WM_USER && msg <= TABS_GETTABDATA) return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCCREATE:
        s = CreateState<TabStrip>(hwnd, lParam);
        if (!s) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        SetThickness(hwnd, s);
        s->hooked = HoldMnemonicHook(true);
        s->hide_cues = (SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
        return 0;
    case WM_DESTROY:
        if (s->hooked) HoldMnemonicHook(false);
        s->hooked = false;
        return 0;
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case TABS_SETCOUNT:
        s->count = static_cast<int>(std::min<WPARAM>(wParam, kMaxTabs));
        ComputeAll(hwnd, s);
        Repaint(hwnd, false);
        return 0;
    case TABS_SETTEXT:
        if (!ValidTab(s, wParam)) return 0;
        lstrcpynA(s->texts[wParam], lParam ? reinterpret_cast<const char*>(lParam) : "", kTextMax);
        ComputeAll(hwnd, s);
        Repaint(hwnd, false);
        return 0;
    case TABS_SETSEL:
        if (!ValidTab(s, wParam)) return 0;
        s->selected = static_cast<int>(wParam);
        Repaint(hwnd, true);
        return 0;
    case TABS_GETSEL:
        return s->selected;
    case TABS_SETSTYLE:
        s->style = static_cast<uint32_t>(lParam);
        SetThickness(hwnd, s);
        ComputeAll(hwnd, s);
        Repaint(hwnd, false);
        return 0;
    case TABS_SETBKCOLOR:
        s->strip_colour = static_cast<COLORREF>(lParam);
        s->strip_colour_set = true;
        Repaint(hwnd, false);
        return 0;
    case TABS_SETTABCOLOR:
        if (!ValidTab(s, wParam)) return 0;
        s->tab_colour[wParam] = static_cast<COLORREF>(lParam);
        s->tab_colour_set[wParam] = true;
        Repaint(hwnd, false);
        return 0;
    case TABS_SETTABTEXTCOLOR:
        if (!ValidTab(s, wParam)) return 0;
        s->text_colour[wParam] = static_cast<COLORREF>(lParam);
        s->text_colour_set[wParam] = true;
        Repaint(hwnd, false);
        return 0;
    case TABS_GETCOUNT:
        return s->count;
    case TABS_SETTABDATA:
        if (ValidTab(s, wParam)) s->values[wParam] = static_cast<LONG>(lParam);
        return 0;
    case TABS_GETTABDATA:
        return ValidTab(s, wParam) ? s->values[wParam] : 0;
    case WM_SETFONT:
        if (wParam) {
            s->font = reinterpret_cast<HFONT>(wParam);
            SetThickness(hwnd, s);
            ComputeAll(hwnd, s);
            Repaint(hwnd, false);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
        ComputeAll(hwnd, s);
        Repaint(hwnd, false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { PaintStrip(hwnd, s, dc); });
    case WM_LBUTTONDOWN:
        Choose(hwnd, TabAt(hwnd, s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_UPDATEUISTATE:
        if (HIWORD(wParam) & UISF_HIDEACCEL) {
            if (LOWORD(wParam) == UIS_SET) s->hide_cues = true;
            else if (LOWORD(wParam) == UIS_CLEAR) s->hide_cues = false;
            else if (LOWORD(wParam) == UIS_INITIALIZE) s->hide_cues = !KeyboardCuesShown();
            Repaint(hwnd, false);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_MOUSEMOVE:
        Notify(hwnd, TABSN_HOVER,
               TabAt(hwnd, s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kTabStripClass = {
    .name = TABSTRIP_CLASS,
    .proc = TABBEDWNDPROC,
    .styles = CS_HREDRAW | CS_VREDRAW,
    .exit_rank = 15,
    .after_register = CreateSharedPens,   // the pens the check button shares
    .after_unregister = DeleteSharedPens,
};
}  // namespace cvnctl
