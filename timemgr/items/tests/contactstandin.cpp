// CONTACTSTANDIN <ready event>: stands in for the contact program's
// service ZCONTACT in the link tests. It holds a hidden window of the
// contact program's frame class, so bringing the contact program to the
// front finds it.
//   request CVNINFO fieldinfocompany, fieldinfoname   the current contact
//   request CVNINFO fieldinfophone, dblink, proid, conid, prorecno, conrecno
//                                  "555 0100", "CONTACTS", "00123", "45", "7", "9"
//   poke CVNINFO timelink          taken and counted
//   advise CVNINFO <item>          accepted
//   execute on COMMAND             kept as the text of COMMAND "last"
//   request COMMAND "last"         the last execute text, "timelinks" the count
//   poke COMMAND "next"            the next contact, announced to the advised
//   poke COMMAND "quit"            ends the stand-in
//   request COMMAND "history"      the last suite message of code 5 that its
//                                  frame received, as hex digits
#include <windows.h>

#include <string>

#include "platform/cvndde.h"

namespace {

constexpr UINT kAnnounce = WM_APP + 1;

CVNDDESERVICE g_service;
DWORD g_thread;
std::string g_last, g_answer, g_history;
int g_timelinks = 0;
bool g_next = false;

std::string Answer(const char* item) {
    const struct {
        const char* item;
        const char* first;
        const char* next;
    } answers[] = {
        {"fieldinfocompany", "Acme Ltd", "Birch plc"}, {"fieldinfoname", "Jo Bloggs", "Kim Lee"},
        {"dblink", "CONTACTS", "CONTACTS"},          {"proid", "00123", "00124"},
        {"conid", "45", "46"},                        {"prorecno", "7", "8"},
        {"conrecno", "9", "10"},                      {"fieldinfophone", "555 0100", "555 0199"},
    };
    for (const auto& a : answers)
        if (lstrcmpiA(item, a.item) == 0) return g_next ? a.next : a.first;
    return "";
}

LONG WINAPI ServerProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16* format,
                       void* data, DWORD, DWORD, DWORD) {
    const bool command = lstrcmpiA(topic, "COMMAND") == 0;
    switch (code) {
    case CVNDDE_CONNECT: return 1;
    case CVNDDE_EXECUTE:
        if (!command) return 0;
        g_last.assign(static_cast<const char*>(data));
        return 1;
    case CVNDDE_POKE:
        if (!command) {
            if (lstrcmpiA(item, "timelink") != 0) return 0;
            ++g_timelinks;
            return 1;
        }
        if (lstrcmpiA(item, "quit") == 0) PostThreadMessageA(g_thread, WM_QUIT, 0, 0);
        else if (lstrcmpiA(item, "next") == 0) {
            g_next = true;
            PostThreadMessageA(g_thread, kAnnounce, 0, 0);
        } else return 0;
        return 1;
    case CVNDDE_REQUEST: {
        if (*format != CF_TEXT) return 0;
        if (command && lstrcmpiA(item, "history") == 0) g_answer = g_history;
        else if (command) g_answer = lstrcmpiA(item, "timelinks") == 0 ? std::to_string(g_timelinks) : g_last;
        else g_answer = Answer(item);
        if (!command && g_answer.empty()) return 0;
        *static_cast<const void**>(data) = g_answer.c_str();
        return static_cast<LONG>(g_answer.size() + 1);
    }
    case CVNDDE_ADVISE: return command ? 0 : 1;
    default: return 1;
    }
}

// The frame keeps the record of a code-5 suite message (a history event).
LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COPYDATA) return DefWindowProcA(w, msg, wParam, lParam);
    const auto* cd = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!cd || cd->dwData != 5) return 0;
    static const char kDigits[] = "0123456789ABCDEF";
    g_history.clear();
    const auto* p = static_cast<const unsigned char*>(cd->lpData);
    for (DWORD i = 0; p && i < cd->cbData; ++i) {
        g_history += kDigits[p[i] >> 4];
        g_history += kDigits[p[i] & 15];
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_thread = GetCurrentThreadId();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "CvnCardFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowA("CvnCardFrame", "Contact stand-in", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
    const LPCSTR topics[] = {"CVNINFO", "COMMAND"};
    g_service = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZCONTACT", topics, 2, ServerProc, nullptr, nullptr);
    if (!g_service) return 3;
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1])) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!msg.hwnd && msg.message == kAnnounce) {
            DDEPOSTADVISE(g_service, "CVNINFO", "fieldinfocompany");
            DDEPOSTADVISE(g_service, "CVNINFO", "fieldinfoname");
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DDEUNREGISTERSERVICE(g_service);
    DestroyWindow(frame);
    return 0;
}
