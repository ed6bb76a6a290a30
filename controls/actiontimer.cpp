// HALVORIXACTIONTIMER: times an action on a card. A click is reported to the
// parent, which answers with ACT_START or ACT_STOP; while running, a one-second
// timer adds the monotonic milliseconds since the last reading and repaints.
#include <windows.h>

#include <cstring>

#include "controls/actiontimer_logic.h"
#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_actiontimer.h"
#include "controls/library.h"
#include "platform/cvntools.h"

// Create hands this to SetTimer before its definition further down. Because the timer has a
// callback, its ticks are dispatched here and never reach the window procedure as a case of its
// switch.
extern "C" void CALLBACK ACTIONTIMECALLBACK(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

namespace cvnctl {
namespace {

constexpr UINT_PTR kTimerId = 1;
// The start and stop values matter only while the timer is not running; Paint shows the hand
// whenever it runs, whatever the mode says.
constexpr int kModeStart = -1, kModeStop = -2, kModeHand = 0;
constexpr int kBitmapWidth = 52, kBitmapHeight = 26;

struct ActionTimer {
    int id = 0;
    // Milliseconds, kept below kElapsedLimit because both ways of setting it to a new value go
    // through Limit.
    uint32_t elapsed = 0;
    uint64_t last_ticks = 0;  // monotonic reading at start, reset or the last tick
    bool running = false;
    COLORREF background = RGB(192, 192, 192);
    UINT_PTR timer = 0;
    int mode = kModeStart;
    HBITMAP hands[6] = {};
    HBITMAP start_stop[2] = {};
    // Starts false, so a new control paints only its background until a start or show message
    // arrives.
    bool visible = false;
    // Borrowed from whoever sends WM_SETFONT and not deleted in Destroy; null means the system
    // font.
    HFONT font = nullptr;
};

ActionTimer* State(HWND hwnd) { return StateOf<ActionTimer>(hwnd); }

// Centres by the fixed 52 by 26 size, not the bitmap's own. In a 100 by 60 client area the picture
// lands at 24, 17; in a narrower one the offset turns negative and both sides are cut.
void DrawCentred(HDC dc, HBITMAP bmp, const RECT& rc) {
    BlitBitmap(dc, bmp, rc.left + (rc.right - rc.left - kBitmapWidth) / 2,
               rc.top + (rc.bottom - rc.top - kBitmapHeight) / 2, kBitmapWidth, kBitmapHeight);
}

void Paint(HWND hwnd, const ActionTimer* s, HDC target) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    OffScreen off(target, rc);
    HDC dc = off.dc();
    SetDCBrushColor(dc, s->background);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    if (s->visible) {
        if (!s->running && s->mode == kModeStart) {
            DrawCentred(dc, s->start_stop[0], rc);
        } else if (!s->running && s->mode == kModeStop) {
            DrawCentred(dc, s->start_stop[1], rc);
        } else {
            // HandIndex yields 0 to 5, which matches the six entries of hands.
            DrawCentred(dc, s->hands[actiontimer::HandIndex(s->elapsed)], rc);
            const std::string text = actiontimer::PaintText(s->elapsed);
            HGDIOBJ old = SelectObject(dc, s->font ? s->font : GetStockObject(SYSTEM_FONT));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(128, 0, 0));
            RECT tr = rc;
            DrawTextA(dc, text.c_str(), -1, &tr, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
        }
    }
}

void PaintNow(HWND hwnd, const ActionTimer* s) {
    PaintWithWindowDC(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
}

// While the timer runs nothing is invalidated, since the next tick paints anyway; a change can
// then take up to about a second to show.
void RepaintIfStopped(HWND hwnd, const ActionTimer* s) {
    if (!s->running) InvalidateRect(hwnd, nullptr, FALSE);
}

void Notify(HWND hwnd, const ActionTimer* s, int code) {
    SendNotice(hwnd, s->id, code, reinterpret_cast<LPARAM>(hwnd));
}

void CopyElapsed(HWND hwnd, const ActionTimer* s) {
    const std::string text = actiontimer::ClipboardText(s->elapsed);
    // The clipboard takes only movable global memory, and CF_TEXT needs the closing zero, hence
    // the extra byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return;
    char* p = static_cast<char*>(GlobalLock(block));
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (OpenClipboard(hwnd)) {
        EmptyClipboard();
        // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
        // failure.
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
        CloseClipboard();
    } else {
        GlobalFree(block);
    }
}

// The timer is made first, and without it creation fails. It then runs for the window's whole
// life, so the first tick after ACT_START may come early: a start 300 ms after a tick gets its
// next one about 700 ms later, and Advance adds just those 700.
bool Create(HWND hwnd, ActionTimer* s) {
    s->timer = SetTimer(hwnd, kTimerId, 1000, ACTIONTIMECALLBACK);
    if (!s->timer) return false;
    static const char* const kHands[6] = {"HAND0", "HAND1", "HAND2", "HAND3", "HAND4", "HAND5"};
    for (int i = 0; i < 6; ++i) s->hands[i] = LoadBitmapA(Instance(), kHands[i]);
    s->start_stop[0] = LoadBitmapA(Instance(), "STARTSTOP0");
    s->start_stop[1] = LoadBitmapA(Instance(), "STARTSTOP1");
    return true;
}

// Runs in WM_NCDESTROY, also after a failed Create, so each handle is tested before it is
// released.
void Destroy(HWND hwnd, ActionTimer* s) {
    if (s->timer) KillTimer(hwnd, kTimerId);
    for (HBITMAP b : s->hands) if (b) DeleteObject(b);
    for (HBITMAP b : s->start_stop) if (b) DeleteObject(b);
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

// The one-second tick: adds the monotonic time since the last reading.
extern "C" void CALLBACK ACTIONTIMECALLBACK(HWND hwnd, UINT, UINT_PTR, DWORD) {
    ActionTimer* s = State(hwnd);
    if (!s || !s->running) return;
    const uint64_t now = CVNTICKS();
    // The old reading must be used before it is replaced. Late or merged ticks lose no time this
    // way: with a last reading of 5000 and now 7300, 2300 ms are added.
    s->elapsed = actiontimer::Advance(s->elapsed, s->last_ticks, now);
    s->last_ticks = now;
    PaintNow(hwnd, s);
}

extern "C" LRESULT CALLBACK ACTIONCTLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ActionTimer* s = State(hwnd);
    // The state is missing before WM_NCCREATE and after DetachState, and messages can arrive at
    // both ends of a window's life.
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        s = CreateState<ActionTimer>(hwnd, lParam);
        if (!s) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        return Create(hwnd, s) ? 0 : -1;
    case WM_NCDESTROY:
        // The timer and bitmap handles live in the state, so they go before the state is detached.
        Destroy(hwnd, s);
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case ACT_SETELAPSED:
        // Only the low 32 bits count, and 2073600000 or more is stored as 0. Nothing is repainted
        // here.
        s->elapsed = actiontimer::Limit(static_cast<uint32_t>(lParam));
        return 1;
    case ACT_GETELAPSED:
        // While running this is the value of the last tick, so it can lag by up to a second. The
        // limit lies below 2^31, so the result stays positive even in a 32-bit LRESULT.
        return static_cast<LRESULT>(s->elapsed);
    case ACT_START:
        // A second start while running is ignored, so it can't wipe the time already counted.
        if (!s->running) {
            s->elapsed = 0;
            s->last_ticks = CVNTICKS();
            s->running = true;
            s->mode = kModeHand;
            s->visible = true;
        }
        return 0;
    case ACT_STOP:
        if (s->running) {
            s->running = false;
            // The elapsed time is kept after a stop, for ACT_GETELAPSED and the clipboard, until
            // the next start clears it.
            s->mode = kModeStart;
            s->visible = true;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case ACT_RESET:
        if (s->running) {
            s->elapsed = 0;
            // The reading must move together with elapsed, or the next tick would add back the
            // time before the reset. When stopped, a reset leaves elapsed alone and only repaints.
            s->last_ticks = CVNTICKS();
            s->mode = kModeHand;
        } else {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case ACT_ISRUNNING:
        return s->running ? 1 : 0;
    case ACT_HIDE:
        // Hiding changes the picture only; a running timer keeps counting.
        s->visible = false;
        RepaintIfStopped(hwnd, s);
        return 1;
    case ACT_SHOWSTART:
    case ACT_SHOWSTOP:
        s->visible = true;
        // While running, the new mode has no visible effect, and ACT_STOP then overwrites it with
        // the start picture.
        s->mode = msg == ACT_SHOWSTART ? kModeStart : kModeStop;
        RepaintIfStopped(hwnd, s);
        return 1;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN:
        Notify(hwnd, s, s->running ? ACTN_CLICKSTOP : ACTN_CLICKSTART);
        return 0;
    case WM_MOUSEMOVE:
        Notify(hwnd, s, ACTN_HOVER);
        return 0;
    case WM_LBUTTONDBLCLK:
        // The first press of a double click has already sent its click notice through
        // WM_LBUTTONDOWN; the second arrives here instead and copies the time.
        CopyElapsed(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(hwnd, s, dc); });
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kActionTimerClass = {
    .name = ACTIONTIMER_CLASS,
    .proc = ACTIONCTLWNDPROC,
    .styles = CS_DBLCLKS,
    .icon = ClassIcon::kApplication,
    .background = Background::kLightGray,
    .exit_rank = 18,
};
}  // namespace cvnctl
