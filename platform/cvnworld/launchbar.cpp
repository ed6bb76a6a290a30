// Window class CvnLaunchBar: one button per program of the suite. The bar
// tells its parent the help text of the button under the mouse (WM_COMMAND,
// its id, lParam the text) and starts the program on a click; a program
// that cannot be started is named to the user with the reason.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cvnworld.h"
#include "platform/cvnworld/launchnames.h"

namespace {

constexpr char kClassName[] = "CvnLaunchBar";
constexpr int kButtonWidth = 26;
constexpr int kGap = 2;

// One per bar window. WM_NCCREATE allocates it and stores its pointer in the window's extra bytes;
// WM_NCDESTROY deletes it. hot and pressed are indexes into programs, with -1 for none.
struct LaunchBarState {
    UINT id = 0;
    std::vector<uint32_t> programs;
    int hot = -1;      // button under the mouse
    int pressed = -1;  // button held down
    bool tracking = false;
};

// Lives on the stack of CREATELAUNCHBAR and is valid only while the window is being created, so
// WM_NCCREATE copies what it needs.
struct CreateParams {
    UINT id;
    const LaunchBarDesc* desc;
};

// Null until WM_NCCREATE has stored the state and again after WM_NCDESTROY, which is why the
// message handlers test it.
LaunchBarState* State(HWND hwnd) { return reinterpret_cast<LaunchBarState*>(GetWindowLongPtrA(hwnd, 0)); }

RECT ButtonRect(HWND hwnd, int i) {
    RECT c;
    GetClientRect(hwnd, &c);
    // Buttons repeat every 28 pixels: button 0 spans 2 to 28 and button 1 spans 30 to 56.
    RECT r = {kGap + i * (kButtonWidth + kGap), kGap, kGap + i * (kButtonWidth + kGap) + kButtonWidth,
              c.bottom - kGap};
    return r;
}

int HitTest(HWND hwnd, const LaunchBarState* st, POINT pt) {
    for (size_t i = 0; i < st->programs.size(); ++i) {
        RECT r = ButtonRect(hwnd, static_cast<int>(i));
        // PtInRect leaves out the right and bottom edges, so a point in the gap between two
        // buttons belongs to neither and the result is -1.
        if (PtInRect(&r, pt)) return static_cast<int>(i);
    }
    return -1;
}

void TellParent(HWND hwnd, const LaunchBarState* st, const char* text) {
    // Sent rather than posted, so the parent has dealt with the text when this returns. lParam
    // holds a text pointer here, not the control's window handle that WM_COMMAND normally carries.
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(st->id, 0), reinterpret_cast<LPARAM>(text));
}

void SetHot(HWND hwnd, LaunchBarState* st, int hot) {
    // Mouse moves within one button end here, so the parent hears only of changes. Leaving the
    // buttons sends an empty text, which lets it clear the help line.
    if (hot == st->hot) return;
    st->hot = hot;
    const world::SuiteProgram* p = hot >= 0 ? world::suite_program(st->programs[hot]) : nullptr;
    TellParent(hwnd, st, p ? p->helpText : "");
}

void Paint(HWND hwnd, const LaunchBarState* st, HDC dc) {
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    HFONT old = static_cast<HFONT>(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < st->programs.size(); ++i) {
        RECT r = ButtonRect(hwnd, static_cast<int>(i));
        // The held button looks sunken only while the mouse is over it; dragging off raises it
        // again and shows that a release there starts nothing.
        bool down = static_cast<int>(i) == st->pressed && st->pressed == st->hot;
        DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const world::SuiteProgram* p = world::suite_program(st->programs[i]);
        if (p == nullptr) continue;
        RECT t = r;
        if (down) OffsetRect(&t, 1, 1);
        DrawTextA(dc, p->barLabel, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The old font must be back in the DC before the caller gets the DC back.
    SelectObject(dc, old);
}

LRESULT CALLBACK LaunchBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        const auto* params = static_cast<const CreateParams*>(cs->lpCreateParams);
        auto st = std::make_unique<LaunchBarState>();
        st->id = params->id;
        // Programs unknown to the suite table are dropped and the buttons close up, so a button
        // index need not match the index in desc->entries.
        for (uint16_t i = 0; i < params->desc->count; ++i)
            if (world::suite_program(params->desc->entries[i].program))
                st->programs.push_back(params->desc->entries[i].program);
        // From here the window owns the state, and release keeps the unique_ptr from deleting it.
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(st.release()));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        delete State(hwnd);
        SetWindowLongPtrA(hwnd, 0, 0);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (LaunchBarState* st = State(hwnd)) Paint(hwnd, st, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (LaunchBarState* st = State(hwnd)) Paint(hwnd, st, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased. Paint fills the whole client area itself, and a
        // separate erase would only add flicker.
        return 1;
    case WM_MOUSEMOVE: {
        LaunchBarState* st = State(hwnd);
        if (!st) return 0;
        // Windows drops the tracking request once it has sent WM_MOUSELEAVE, so that handler
        // clears the flag and the next move asks again.
        if (!st->tracking) {
            TRACKMOUSEEVENT tme = {};
            tme.cbSize = sizeof tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = hwnd;
            st->tracking = TrackMouseEvent(&tme) != 0;
        }
        // The cast to short keeps the sign: under capture the mouse can be left of or above the
        // bar, and a low word of 0xFFFB then means -5.
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        int before = st->hot;
        SetHot(hwnd, st, HitTest(hwnd, st, pt));
        // Hovering alone does not change the picture; a repaint is needed only when a held button
        // gains or loses the mouse.
        if (before != st->hot && st->pressed >= 0) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSELEAVE: {
        LaunchBarState* st = State(hwnd);
        if (!st) return 0;
        st->tracking = false;
        // While a button is held, the captured mouse moves keep hot up to date instead.
        if (st->pressed < 0) SetHot(hwnd, st, -1);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        LaunchBarState* st = State(hwnd);
        if (!st) return 0;
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        st->pressed = HitTest(hwnd, st, pt);
        // Paint draws a button sunken only if pressed equals hot, so hot is set here in case no
        // mouse move came before the click.
        st->hot = st->pressed;
        if (st->pressed >= 0) {
            // With the capture the release reaches this window even when the mouse has left the
            // bar.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        LaunchBarState* st = State(hwnd);
        if (!st || st->pressed < 0) return 0;
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        int pressed = st->pressed;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
        // finds no held button to cancel.
        st->pressed = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // Only a release over the button that was pressed starts its program. The launch can wait
        // a long time and handles sent messages meanwhile, so it comes last and st is not used
        // after it.
        if (HitTest(hwnd, st, pt) == pressed)
            CVNLAUNCHSAY(GetParent(hwnd), MAKEINTRESOURCEA(st->programs[pressed]), "", SW_SHOWNORMAL);
        return 0;
    }
    case WM_CAPTURECHANGED: {
        LaunchBarState* st = State(hwnd);
        // Another window took the mouse, so the press is cancelled and a later button release
        // starts nothing.
        if (st && st->pressed >= 0 && reinterpret_cast<HWND>(lParam) != hwnd) {
            st->pressed = -1;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

HINSTANCE ThisModule() {
    HMODULE m = nullptr;
    // Looks up the module that contains LaunchBarProc, so the window class belongs to the code
    // that implements it and not to the caller's instance. The reference count is left alone, so
    // there is nothing to free.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LaunchBarProc), &m);
    return m;
}

}  // namespace

extern "C" HWND WINAPI CREATELAUNCHBAR(HINSTANCE, HWND frame, UINT id, const LaunchBarDesc* desc) {
    if (frame == nullptr || desc == nullptr || (desc->count > 0 && desc->entries == nullptr)) return nullptr;
    HINSTANCE inst = ThisModule();
    WNDCLASSA wc = {};
    // The class is registered by the first call that does not find it; later bars reuse it.
    if (!GetClassInfoA(inst, kClassName, &wc)) {
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = LaunchBarProc;
        // Room for the one pointer that State reads at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = inst;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kClassName;
        if (!RegisterClassA(&wc)) return nullptr;
    }
    int width = desc->width;
    // Three entries need 2 + 3 * 28 = 86 pixels. A larger desc->width is kept, a smaller one is
    // raised to this.
    int needed = kGap + desc->count * (kButtonWidth + kGap);
    if (width < needed) width = needed;
    CreateParams params{id, desc};
    // WS_VISIBLE is not set, so the bar stays hidden until the caller shows it. WM_NCCREATE
    // arrives before this call returns, while params still exists.
    return CreateWindowExA(0, kClassName, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, width, CVNWORLD_LAUNCHBAR_HEIGHT,
                           frame, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), inst, &params);
}
