// HALVORIXTIMER: the stop-watch window. The elapsed time runs on the tools
// library's monotonic clock (stopwatch_logic); a one-second timer repaints
// the text; two owner-drawn buttons start, stop and reset it, each step with
// the parent's consent.
#include <windows.h>

#include <cstring>
#include <string>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_stopwatch.h"
#include "controls/library.h"
#include "controls/stopwatch_logic.h"
#include "platform/cvntools.h"

extern "C" LRESULT CALLBACK TIMERWNDPROC(HWND, UINT, WPARAM, LPARAM);
extern "C" void CALLBACK TIMECALLBACK(HWND, UINT, UINT_PTR, DWORD);

namespace cvnctl {
namespace {

constexpr UINT_PTR kTickTimer = 1;
enum { kStartStopButton = 1, kResetButton = 2 };
// Bitmaps in this order: start, stop, reset; each disabled, normal, pressed.
const char* const kBitmapNames[9] = {
    "bm_dis_start", "bm_ena_start", "bm_sel_start", "bm_dis_stop", "bm_ena_stop",
    "bm_sel_stop", "bm_dis_reset", "bm_ena_reset", "bm_sel_reset",
};

// State of one window, made in WM_NCCREATE and detached in WM_NCDESTROY. The sizes are kept here
// so that the text and the buttons are laid out from the same numbers.
struct StopWatch {
    int id = 0;
    stopwatchlogic::Watch watch;
    int layout = 6;
    HWND startStop = nullptr;
    HWND reset = nullptr;
    HBITMAP bitmaps[9] = {};
    COLORREF textColour = 0;
    // Zero counts as no colour set, and PaintText then fills with white.
    COLORREF backColour = 0;
    // Belongs to whoever sent WM_SETFONT; the window selects it for drawing but does not delete
    // it.
    HFONT font = nullptr;
    int buttonWidth = 10;
    int buttonHeight = 10;
    int clientWidth = 0;
    int clientHeight = 0;
    UINT_PTR timer = 0;
};

StopWatch* State(HWND hwnd) { return StateOf<StopWatch>(hwnd); }

// Sends the notice and waits for its result: non-zero lets the step go ahead, zero leaves the
// watch as it is.
bool Ask(HWND hwnd, const StopWatch& s, int code) {
    return SendNotice(hwnd, s.id, code, reinterpret_cast<LPARAM>(hwnd)) != 0;
}

// Runs the same Place call as PlaceButtons, so the text rectangle and the buttons follow one
// layout.
RECT TextRect(const StopWatch& s) {
    stopwatchlogic::Placement p =
        stopwatchlogic::Place(s.layout, s.clientWidth, s.clientHeight, s.buttonWidth, s.buttonHeight);
    return {p.text.left, p.text.top, p.text.right, p.text.bottom};
}

void PaintText(HWND hwnd, const StopWatch& s, HDC target) {
    std::string text = stopwatchlogic::Text(s.watch.elapsed());
    RECT rc = TextRect(s);
    // A client not yet sized, or shrunk to nothing, leaves no area to build an off-screen picture
    // for.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    OffScreen off(target, rc);
    HDC dc = off.dc();
    if (s.backColour) {
        HBRUSH brush = CreateSolidBrush(s.backColour);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        SetBkColor(dc, s.backColour);
    } else {
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The previous font goes back in at the end, so that the caller's font is no longer selected
    // when the off-screen DC is given up. Without a font set, the DC keeps its own and there is
    // nothing to restore.
    HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
    if (s.textColour) SetTextColor(dc, s.textColour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (oldFont) SelectObject(dc, oldFont);
}

// Draws the text directly instead of invalidating, so a tick does not wait for WM_PAINT and leaves
// the buttons alone.
void RepaintTextNow(HWND hwnd, const StopWatch& s) {
    PaintWithWindowDC(hwnd, [&](HDC dc) { PaintText(hwnd, s, dc); });
}

// Moves only the buttons. The text area may change with them, so callers invalidate the window
// where that has to show.
void PlaceButtons(const StopWatch& s) {
    stopwatchlogic::Placement p =
        stopwatchlogic::Place(s.layout, s.clientWidth, s.clientHeight, s.buttonWidth, s.buttonHeight);
    if (s.startStop) MoveWindow(s.startStop, p.startX, p.startY, s.buttonWidth, s.buttonHeight, TRUE);
    if (s.reset) MoveWindow(s.reset, p.resetX, p.resetY, s.buttonWidth, s.buttonHeight, TRUE);
}

// One toggle for the button and for both click messages: the running state decides which step is
// asked for, not the message. A start leaves the elapsed time unchanged and needs no new text; a
// stop adds the time since the last tick, so the text is painted again.
void StartStop(HWND hwnd, StopWatch& s) {
    if (!s.watch.running()) {
        if (Ask(hwnd, s, TMRN_START)) s.watch.Start(CVNTICKS());
    } else if (Ask(hwnd, s, TMRN_STOP)) {
        s.watch.Stop(CVNTICKS());
        RepaintTextNow(hwnd, s);
    }
    // The button's picture depends on the running state, which WM_DRAWITEM reads when it draws, so
    // the button has to be redrawn after the switch.
    if (s.startStop) InvalidateRect(s.startStop, nullptr, FALSE);
}

void Reset(HWND hwnd, StopWatch& s) {
    if (!Ask(hwnd, s, TMRN_RESET)) return;
    s.watch.Set(0);
    // Takes a fresh clock reading. Without it the next tick would add the time since the tick
    // before the reset, and the new count would start up to a second ahead.
    if (s.watch.running()) s.watch.Start(CVNTICKS());
    RepaintTextNow(hwnd, s);
}

// Copies the time as of the last tick, without reading the clock. The block is filled before the
// clipboard is opened, so the clipboard is held only briefly.
void CopyText(HWND hwnd, const StopWatch& s) {
    std::string text = stopwatchlogic::Text(s.watch.elapsed());
    // The clipboard wants movable memory, and CF_TEXT needs the closing zero, hence the extra
    // byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(hwnd)) {
        GlobalFree(block);
        return;
    }
    // EmptyClipboard has to come first, as it makes this window the clipboard's owner. Once
    // SetClipboardData succeeds the block belongs to the system and must not be freed; if either
    // call fails it is still ours.
    if (!EmptyClipboard() || !SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}

// Answers WM_CREATE, where -1 makes the creation of the window fail; that happens when no timer
// can be had. The timer runs for the window's whole life, and TIMECALLBACK ignores it while the
// watch stands still.
LRESULT Create(HWND hwnd, StopWatch& s) {
    s.timer = SetTimer(hwnd, kTickTimer, 1000, TIMECALLBACK);
    if (!s.timer) return -1;
    for (int i = 0; i < 9; ++i) s.bitmaps[i] = LoadBitmapA(Instance(), kBitmapNames[i]);
    BITMAP bm;
    // The normal start bitmap sets the size of both buttons, with one pixel added on each side: a
    // 20 by 18 bitmap gives buttons of 22 by 20. If it is missing, the size stays 10 by 10.
    if (s.bitmaps[1] && GetObjectA(s.bitmaps[1], sizeof bm, &bm) == sizeof bm) {
        s.buttonWidth = bm.bmWidth + 2;
        s.buttonHeight = bm.bmHeight + 2;
    }
    RECT rc;
    GetClientRect(hwnd, &rc);
    s.clientWidth = rc.right;
    s.clientHeight = rc.bottom;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | BS_OWNERDRAW;
    // These positions are provisional; the WM_SIZE that follows WM_CREATE moves both buttons to
    // their layout places.
    s.startStop = CreateWindowA("button", "", style, 0, 10, s.buttonWidth, s.buttonHeight, hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStartStopButton)), Instance(), nullptr);
    s.reset = CreateWindowA("button", "", style, 10, 10, s.buttonWidth, s.buttonHeight, hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kResetButton)), Instance(), nullptr);
    return 0;
}

}  // namespace

extern const ControlClass kStopWatchClass = {
    .name = STOPWATCH_CLASS,
    .proc = TIMERWNDPROC,
    .styles = CS_DBLCLKS,
    .icon = ClassIcon::kApplication,
    .background = Background::kWhite,
    .exit_rank = 10,
};

}  // namespace cvnctl

using namespace cvnctl;

// Called by the timer directly, so no WM_TIMER case is needed in the window procedure. It adds the
// clock's difference rather than a fixed second, so late or merged timer messages lose no time.
extern "C" void CALLBACK TIMECALLBACK(HWND hwnd, UINT, UINT_PTR, DWORD) {
    StopWatch* s = State(hwnd);
    if (s && s->watch.running()) {
        s->watch.Tick(CVNTICKS());
        RepaintTextNow(hwnd, *s);
    }
}

// Creation and the final teardown are handled in the first switch, since the state does not exist
// before the one and is gone after the other. The second switch can then rely on s.
extern "C" LRESULT CALLBACK TIMERWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StopWatch* s = State(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* created = CreateState<StopWatch>(hwnd, lParam);
        if (!created) return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Some messages arrive before WM_NCCREATE, when there is no state yet.
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_CREATE:
        return Create(hwnd, *s);
    // Releases the timer and the bitmaps, but the state lives on until WM_NCDESTROY because
    // messages still arrive in between. The handles are nulled so that none of them outlives its
    // bitmap.
    case WM_DESTROY:
        if (s->timer) KillTimer(hwnd, kTickTimer);
        for (HBITMAP& b : s->bitmaps) {
            if (b) DeleteObject(b);
            b = nullptr;
        }
        return 0;
    case WM_SIZE:
        s->clientWidth = LOWORD(lParam);
        s->clientHeight = HIWORD(lParam);
        PlaceButtons(*s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TMR_SETELAPSED:
        s->watch.Set(static_cast<uint32_t>(lParam));
        RepaintTextNow(hwnd, *s);
        return 1;
    case TMR_GETELAPSED:
        // The value of the last tick or stop; the clock is not read here.
        return static_cast<LRESULT>(s->watch.elapsed());
    case TMR_CLICKSTART:
    case TMR_CLICKSTOP:
        StartStop(hwnd, *s);
        return 0;
    case TMR_CLICKRESET:
        Reset(hwnd, *s);
        return 0;
    case TMR_SETTEXTCOLOR:
        s->textColour = static_cast<COLORREF>(lParam);
        RepaintTextNow(hwnd, *s);
        return 0;
    case TMR_SETBKCOLOR:
        s->backColour = static_cast<COLORREF>(lParam);
        RepaintTextNow(hwnd, *s);
        return 0;
    case TMR_ISRUNNING:
        return s->watch.running() ? 1 : 0;
    case TMR_SETLAYOUT:
        s->layout = LOWORD(lParam);
        PlaceButtons(*s);
        // wParam says whether to repaint now, so a caller can change several settings before one
        // redraw.
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kStartStopButton) StartStop(hwnd, *s);
        else if (LOWORD(wParam) == kResetButton) Reset(hwnd, *s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) == 1) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        mis->itemWidth = static_cast<UINT>(s->buttonWidth);
        mis->itemHeight = static_cast<UINT>(s->buttonHeight);
        return 1;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (dis->CtlType != ODT_BUTTON) return 0;
        // Index into kBitmapNames: the triple chooses the action, the offset its look. A pressed
        // button on a running watch gives 3 + 2 = 5, the pressed stop picture. Disabled is tested
        // before pressed and wins over it.
        int triple = dis->CtlID == kResetButton ? 6 : (s->watch.running() ? 3 : 0);
        int which = (dis->itemState & ODS_DISABLED) ? 0 : (dis->itemState & ODS_SELECTED) ? 2 : 1;
        BlitBitmap(dis->hDC, s->bitmaps[triple + which], 0, 0, s->buttonWidth, s->buttonHeight);
        return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { PaintText(hwnd, *s, dc); });
    // Double clicks reach the window only because its class has CS_DBLCLKS.
    case WM_LBUTTONDBLCLK:
        CopyText(hwnd, *s);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
