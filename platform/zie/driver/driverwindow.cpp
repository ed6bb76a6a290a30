// The driver's window: a read-only edit control for the text and an OK
// button that is enabled once the report stands.
#include "platform/zie/driver/driverwindow.h"

namespace zie {

namespace {

// Runs a small window with a text box above one button. Its state is allocated in WM_NCCREATE,
// kept in the window's user data and deleted in WM_NCDESTROY, so StateOf gives null outside that
// span and the handlers test for it. The button and every close request go through OnCommand,
// which destroys the window only after DriverWindowShow has enabled the button.
constexpr int kOkId = IDOK;
constexpr int kMargin = 8, kButtonWidth = 80, kButtonHeight = 26;

struct DriverWindowState {
    HWND text = nullptr;
    HWND ok = nullptr;
};

DriverWindowState* StateOf(HWND w) { return reinterpret_cast<DriverWindowState*>(GetWindowLongPtrA(w, GWLP_USERDATA)); }

bool OnCreate(HWND w, DriverWindowState* s, const CREATESTRUCTA* cs) {
    s->text = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                              0, 0, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDriverReportId)), cs->hInstance,
                              nullptr);
    s->ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_DEFPUSHBUTTON, 0, 0, 0, 0, w,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkId)), cs->hInstance, nullptr);
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageA(s->text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(s->ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return s->text && s->ok;
}

void OnSize(HWND, DriverWindowState* s, int width, int height) {
    // Margins lie above, between and below the controls: at a client height of 300 the text is 300
    // - 24 - 26 = 250 high and the button starts at 300 - 8 - 26 = 266.
    MoveWindow(s->text, kMargin, kMargin, width - 2 * kMargin, height - 3 * kMargin - kButtonHeight, TRUE);
    MoveWindow(s->ok, width - kMargin - kButtonWidth, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight,
               TRUE);
}

void OnCommand(HWND w, DriverWindowState* s, int id) {
    // While the button is disabled a close request is swallowed, so the window outlasts the
    // running transfer.
    if ((id == kOkId || id == IDCANCEL) && IsWindowEnabled(s->ok)) DestroyWindow(w);
}

LRESULT CALLBACK DriverWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    DriverWindowState* s = StateOf(w);
    switch (msg) {
    case WM_NCCREATE:
        // WM_CREATE follows and already needs the state; DefWindowProcA must still see this
        // message for the caption to be stored.
        SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new DriverWindowState));
        return DefWindowProcA(w, msg, wp, lp);
    // Answering -1 makes CreateWindowExA destroy the window and return null; WM_NCDESTROY then
    // frees the state.
    case WM_CREATE: return s && OnCreate(w, s, reinterpret_cast<CREATESTRUCTA*>(lp)) ? 0 : -1;
    case WM_SIZE:
        if (s) OnSize(w, s, LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_COMMAND:
        if (s) OnCommand(w, s, LOWORD(wp));
        return 0;
    case WM_CLOSE:
        if (s) OnCommand(w, s, IDCANCEL);
        return 0;
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
        return DefWindowProcA(w, msg, wp, lp);
    default: return DefWindowProcA(w, msg, wp, lp);
    }
}

}  // namespace

bool DriverWindowRegister(HINSTANCE module) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DriverWindowProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A class brush given as a system colour must be the colour's index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kDriverWindowClass;
    // A class still registered for this module serves as well as a new one.
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void DriverWindowUnregister(HINSTANCE module) { UnregisterClassA(kDriverWindowClass, module); }

HWND DriverWindowCreate(HINSTANCE module, const std::string& caption) {
    HWND w = CreateWindowExA(0, kDriverWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             480, 320, nullptr, nullptr, module, nullptr);
    if (!w) return nullptr;
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    return w;
}

void DriverWindowShow(HWND window, const std::string& text, bool report) {
    DriverWindowState* s = StateOf(window);
    if (!s) return;
    SetWindowTextA(s->text, text.c_str());
    if (report) {
        // Enabled before it gets the focus, since a disabled control takes no keyboard input.
        EnableWindow(s->ok, TRUE);
        SetFocus(s->ok);
    }
}

}  // namespace zie
