// A stand-in receiver of the hand-off, built as ZWP.EXE and as ZMAIL.EXE:
// serves RECEIVER_SERVICE on topic COMMAND and appends to the file named
// by RECEIVER_LOG one line per event:
//     show <n>           the show command it was started with
//     execute <text>     every execute string, as received, a NUL as "\0"
//     end                when it ends, after an execute holding [FileExit()]
// The mail stand-in shows a frame of the mail program's class, which the
// launch waits for. Only user32's DDEML: the stand-ins sit in a folder of
// their own, without the suite's libraries. A 60-second timer ends a
// stand-in that nothing closed, so none outlives its test.
#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <string>

namespace {

DWORD g_instance = 0;
HSZ g_service = nullptr, g_topic = nullptr;
HWND g_window = nullptr;

void Log(const std::string& line) {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("RECEIVER_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ topic, HSZ service, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DdeCmpStringHandles(topic, g_topic) == 0 &&
                                                                  DdeCmpStringHandles(service, g_service) == 0));
    case XTYP_EXECUTE: {
        const DWORD size = DdeGetData(data, nullptr, 0, 0);
        std::string text(size, '\0');
        if (size != 0) DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
        std::string shown;
        for (char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        Log("execute " + shown);
        if (text.find("[FileExit()]") != std::string::npos) PostMessageA(g_window, WM_CLOSE, 0, 0);
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    default: return nullptr;
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_TIMER: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    Log("show " + std::to_string((si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWDEFAULT));

    if (DdeInitializeA(&g_instance, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                       0) != DMLERR_NO_ERROR)
        return 1;
    g_service = DdeCreateStringHandleA(g_instance, RECEIVER_SERVICE, CP_WINANSI);
    g_topic = DdeCreateStringHandleA(g_instance, "COMMAND", CP_WINANSI);
    if (!DdeNameService(g_instance, g_service, nullptr, DNS_REGISTER)) return 1;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = RECEIVER_CLASS;
    RegisterClassA(&wc);
    g_window = CreateWindowA(RECEIVER_CLASS, RECEIVER_SERVICE, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             instance, nullptr);
    if (!g_window) return 1;
    ShowWindow(g_window, SW_SHOWDEFAULT);
    SetTimer(g_window, 1, 60000, nullptr);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DdeNameService(g_instance, g_service, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(g_instance, g_service);
    DdeFreeStringHandle(g_instance, g_topic);
    DdeUninitialize(g_instance);
    Log("end");
    return 0;
}
