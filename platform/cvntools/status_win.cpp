// Status window: a small captioned pop-up with a text of up to three lines,
// a progress bar with its percentage and, when asked, a Cancel button. Long
// runs ask DIDSTATUSWINDOWCANCEL between steps; that call lets the window
// handle its own waiting messages, so Cancel can be pressed while the run
// goes on.
#include <windows.h>

#include <cstdio>
#include <new>
#include <string>

#include "platform/cvntools.h"

namespace {

// RegisterStatusClass registers this name, CREATESTATUSWINDOW creates with it and IsStatusWindow
// recognises a handle by it, so the three must stay in step.
const char kClassName[] = "CvnToolsStatusWindow";
const int kMargin = 10;

// One object per window, allocated in WM_NCCREATE, reached through the window's extra bytes and
// deleted in WM_NCDESTROY. The rectangles are client coordinates which Layout writes and Paint
// reads.
struct StatusState {
    std::string text;
    int percent = 0;
    bool cancelled = false;
    bool withCancel = false;
    HWND cancel = nullptr;
    // A stock font, so the window must not delete it.
    HFONT font = nullptr;
    RECT textRect{}, barRect{};
};

// Asks which module holds this function's own address, which gives the library's handle even when
// a program has loaded it as a DLL. The reference count is left alone, so no FreeLibrary is due.
HINSTANCE LibraryInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LibraryInstance), &module);
    return module;
}

// Null before WM_NCCREATE has stored the state and again after WM_NCDESTROY; messages can arrive
// in both spans.
StatusState* StateOf(HWND hwnd) { return reinterpret_cast<StatusState*>(GetWindowLongPtrA(hwnd, 0)); }

// The class name is compared before StateOf runs, because the extra bytes of a window of another
// class would not hold a StatusState pointer.
bool IsStatusWindow(HWND hwnd) {
    char name[64];
    return hwnd && IsWindow(hwnd) && GetClassNameA(hwnd, name, sizeof name) > 0 &&
           lstrcmpiA(name, kClassName) == 0 && StateOf(hwnd) != nullptr;
}

// Draws the complete client area, for WM_PAINT as well as WM_PRINTCLIENT. It relies on Layout
// having set the rectangles.
void Paint(HWND hwnd, StatusState* s, HDC target) {
    RECT client;
    GetClientRect(hwnd, &client);
    MEMDCSTATE mem;
    HDC dc = CREATEMEMDC(&mem, target, &client);
    HBRUSH face = CreateSolidBrush(CVN_FACE);
    FillRect(dc, &client, face);
    DeleteObject(face);
    HGDIOBJ oldFont = SelectObject(dc, s->font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    RECT tr = s->textRect;
    DrawTextA(dc, s->text.c_str(), -1, &tr, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);

    DRAWDENTEDRECT(dc, &s->barRect);
    RECT inner = {s->barRect.left + 1, s->barRect.top + 1, s->barRect.right - 1, s->barRect.bottom - 1};
    RECT done = inner;
    // Multiplies before dividing, since percent / 100 alone would be 0 in integers up to 99. With
    // inner from 11 to 249 and 50 percent, right becomes 11 + 238 * 50 / 100 = 130. At 0 percent
    // the rectangle is empty.
    done.right = inner.left + (inner.right - inner.left) * s->percent / 100;
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 0x80));
    FillRect(dc, &done, blue);
    DeleteObject(blue);
    char pct[16];
    std::snprintf(pct, sizeof pct, "%d%%", s->percent);
    // The figure is white over the done part and black over the rest.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, done.left, done.top, done.right, done.bottom);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    DrawTextA(dc, pct, -1, &inner, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    RestoreDC(dc, saved);
    saved = SaveDC(dc);
    // RestoreDC has lifted the first clip, so this one starts from the full area. Both passes
    // centre the same text in the same rectangle, so the two halves of a digit cut by the bar's
    // edge meet exactly.
    ExcludeClipRect(dc, done.left, done.top, done.right, done.bottom);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextA(dc, pct, -1, &inner, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    RestoreDC(dc, saved);

    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    BITBLTMEMDC(&mem);
    DELETEMEMDC(&mem);
}

// The widest of the text's lines in the window's font.
int WidestLine(HDC dc, const std::string& text) {
    int widest = 0;
    // The test is <= so that a last line without a newline is measured too: "ab\ncd" gives at = 0,
    // then 3, then 6, which ends the loop. Empty text takes one round and yields 0.
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        SIZE size{};
        if (end > at && GetTextExtentPoint32A(dc, text.data() + at, static_cast<int>(end - at), &size) &&
            size.cx > widest)
            widest = size.cx;
        at = end + 1;
    }
    return widest;
}

// Places the text, the bar and the button for the font; returns the client
// size. The window is wide enough for 40 average characters and for each
// line of its text, so that its three lines never wrap into a fourth.
SIZE Layout(HWND hwnd, StatusState* s) {
    // Text is measured with whatever font the DC holds, so the window's font is selected first and
    // taken out again before the DC is released.
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, s->font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const int widest = WidestLine(dc, s->text);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    int line = tm.tmHeight + tm.tmExternalLeading;
    int width = 40 * tm.tmAveCharWidth + 2 * kMargin;
    if (width < 260) width = 260;
    const int maxWidth = GetSystemMetrics(SM_CXSCREEN) - 4 * kMargin;
    if (widest + 2 * kMargin + 2 > width) width = widest + 2 * kMargin + 2;
    // The cap comes last and wins over the widest line. On a screen 1024 wide a line of 1000
    // pixels asks for 1022 and gets 984, and then DrawTextA wraps it.
    if (maxWidth > 260 && width > maxWidth) width = maxWidth;
    int y = kMargin;
    // Room for three lines is reserved whatever the text holds, so a change in the number of lines
    // does not move the bar.
    s->textRect = {kMargin, y, width - kMargin, y + 3 * line};
    y = s->textRect.bottom + 8;
    s->barRect = {kMargin, y, width - kMargin, y + line + 6};
    y = s->barRect.bottom + kMargin;
    if (s->cancel) {
        int bw = 12 * tm.tmAveCharWidth + 10, bh = line + 10;
        MoveWindow(s->cancel, (width - bw) / 2, y, bw, bh, FALSE);
        y += bh + kMargin;
    }
    return SIZE{width, y};
}

// Sizes the window to its layout; a window already placed keeps its centre.
void Fit(HWND hwnd, StatusState* s) {
    SIZE size = Layout(hwnd, s);
    RECT r = {0, 0, size.cx, size.cy};
    // Layout gives a client size; this adds the frame and caption for the window's real styles.
    // The left and top edges turn negative, hence the subtractions for w and h.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
    RECT now;
    GetWindowRect(hwnd, &now);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w == now.right - now.left && h == now.bottom - now.top) return;
    // Halves the sum of the edges less the new size: a window from 300 to 560 that grows to 300
    // wide gets x = (860 - 300) / 2 = 280, and its centre stays at 430.
    const int x = (now.left + now.right - w) / 2, y = (now.top + now.bottom - h) / 2;
    SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StatusState* s = StateOf(hwnd);
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            auto* state = new (std::nothrow) StatusState;
            // FALSE here makes CreateWindowExA fail and return null.
            if (!state) return FALSE;
            // The creation parameter is just a yes or no, tested against null and not
            // dereferenced.
            state->withCancel = cs->lpCreateParams != nullptr;
            state->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
            SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_CREATE: {
            if (s->withCancel) {
                s->cancel = CreateWindowExA(0, "BUTTON", "Cancel",
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
                                            10, 10, hwnd, reinterpret_cast<HMENU>(IDCANCEL),
                                            reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance, nullptr);
                // Returning -1 destroys the window; WM_NCDESTROY then frees the state.
                if (!s->cancel) return -1;
                SendMessageA(s->cancel, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
            }
            Fit(hwnd, s);
            return 0;
        }
        case WM_COMMAND:
            // The button, the close box and the Escape key all end up here. The greyed button
            // shows that the request was taken, until CVNSTATUS_RESUME enables it again.
            if (LOWORD(wParam) == IDCANCEL && s) {
                s->cancelled = true;
                if (s->cancel) EnableWindow(s->cancel, FALSE);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (s) Paint(hwnd, s, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            if (s) Paint(hwnd, s, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased, since Paint fills the whole client area itself;
            // erasing first would flicker.
            return 1;
        case WM_CLOSE:  // the caption's close box counts as Cancel when there is one
            if (s && s->withCancel) SendMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
            // DefWindowProcA would destroy the window on WM_CLOSE, so the message stops here, with
            // or without a Cancel button.
            return 0;
        case CVNSTATUS_GETTEXT: {
            // wParam is the buffer size including the terminator. Zero must be turned away first,
            // or wParam - 1 would wrap to a huge count. A size of 5 with a text of 10 characters
            // copies 4 and returns 4.
            if (!s || !lParam || wParam == 0) return 0;
            char* out = reinterpret_cast<char*>(lParam);
            size_t n = s->text.size() < wParam - 1 ? s->text.size() : wParam - 1;
            memcpy(out, s->text.data(), n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case CVNSTATUS_GETSCALE:
            return s ? s->percent : 0;
        case CVNSTATUS_RESUME:
            if (!s) return 0;
            s->cancelled = false;
            if (s->cancel) EnableWindow(s->cancel, TRUE);
            return 1;
        case WM_NCDESTROY:
            delete s;
            // Clearing the slot makes StateOf return null for anything that still reaches the
            // window.
            SetWindowLongPtrA(hwnd, 0, 0);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterStatusClass(HINSTANCE instance) {
    WNDCLASSA wc;
    if (GetClassInfoA(instance, kClassName, &wc)) return true;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = StatusWndProc;
    // Room for the state pointer; Windows sets these bytes to zero when it creates a window.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0;
}

// Handles the messages waiting for the window and its Cancel button.
void PumpOwnMessages(HWND hwnd, StatusState* s) {
    HWND windows[2] = {hwnd, s->cancel};
    // The limit keeps a steady stream of messages from holding up the long run: a round takes at
    // most two messages, and what is left waits for the next call.
    for (int round = 0; round < 200; ++round) {
        MSG msg;
        bool any = false;
        for (HWND w : windows) {
            if (!w || !PeekMessageA(&msg, w, 0, 0, PM_REMOVE)) continue;
            any = true;
            // Escape is caught before dispatch, so it works whether the window or its button has
            // the focus.
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && s->withCancel) {
                SendMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // A dispatched message may have destroyed the window, and s with it.
        if (!any || !IsWindow(hwnd)) break;
    }
}

}  // namespace

extern "C" {

// Returns the window hidden, as the style lacks WS_VISIBLE; the caller has to show it. The caption
// is taken from the top window of the owner's chain, so a child control can be passed as owner.
HWND CVNAPI CREATESTATUSWINDOW(HINSTANCE instance, HWND owner, BOOL withCancel) {
    (void)instance;  // the window belongs to this library's class
    HINSTANCE lib = LibraryInstance();
    if (!RegisterStatusClass(lib)) return nullptr;
    char caption[128] = "";
    if (owner) {
        HWND top = GetAncestor(owner, GA_ROOTOWNER);
        GetWindowTextA(top ? top : owner, caption, sizeof caption);
    }
    DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER | (withCancel ? WS_SYSMENU : 0);
    // The size of 100 by 100 is provisional: WM_CREATE calls Fit before this call returns.
    return CreateWindowExA(WS_EX_DLGMODALFRAME, kClassName, caption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                           100, 100, owner, nullptr, lib, withCancel ? reinterpret_cast<LPVOID>(1) : nullptr);
}

BOOL CVNAPI SETSTATUSTEXT(HWND status, const char* text) {
    if (!IsStatusWindow(status)) return FALSE;
    StatusState* s = StateOf(status);
    size_t n = 0;
    while (text && n < 1024 && text[n]) ++n;
    // Null clears the text, and longer texts are cut at 1024 characters.
    s->text.assign(text ? text : "", n);
    Fit(status, s);
    InvalidateRect(status, nullptr, FALSE);
    // Paints at once, because a long run may not return to a message loop for some time.
    UpdateWindow(status);
    return TRUE;
}

BOOL CVNAPI SETSTATUSSCALE(HWND status, int percent) {
    if (!IsStatusWindow(status)) return FALSE;
    StatusState* s = StateOf(status);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // An unchanged percentage costs no repaint, so callers may report progress as often as they
    // like.
    if (s->percent != percent) {
        s->percent = percent;
        InvalidateRect(status, &s->barRect, FALSE);
        UpdateWindow(status);
    }
    return TRUE;
}

BOOL CVNAPI DIDSTATUSWINDOWCANCEL(HWND status) {
    if (!IsStatusWindow(status)) return FALSE;
    StatusState* s = StateOf(status);
    PumpOwnMessages(status, s);
    // Handling messages may have ended the window, so the handle is checked afresh and s is not
    // used again. The flag stays set until CVNSTATUS_RESUME clears it.
    return IsStatusWindow(status) && StateOf(status)->cancelled;
}

void CVNAPI DESTROYSTATUSWINDOW(HWND status) {
    // A null handle or one already destroyed is ignored. Windows lets only the thread that created
    // a window destroy it.
    if (IsStatusWindow(status)) DestroyWindow(status);
}

}  // extern "C"
