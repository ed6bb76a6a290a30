// DDETESTSERVER <service> <ready event>: a DDE server for tests between
// processes. Topics COMMAND and DATA.
//   execute (any topic)     kept as the text of COMMAND "last"
//   poke COMMAND "quit"     ends the server
//   poke DATA <item>        keeps the data as the item's value and announces
//                           the item to every advised client
//   request DATA <item>     the item's value in the format it was poked in
//   request COMMAND "last"  the last execute text (CF_TEXT)
//   advise DATA <item>      accepted; on COMMAND refused
// The ready event (a named event) is set once the service stands.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/cvndde.h"

namespace {

constexpr UINT kAnnounce = WM_APP + 1;

struct Value {
    UINT16 format = CF_TEXT;
    std::vector<unsigned char> bytes;
};

CVNDDESERVICE g_service;
DWORD g_thread;
std::string g_last = "";
std::map<std::string, Value> g_values;
std::vector<std::string> g_pending;  // items to announce from the loop

std::string Upper(std::string s) {
    CharUpperA(s.data());
    return s;
}

LONG WINAPI ServerProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16* format,
                       void* data, DWORD length, DWORD, DWORD) {
    bool command = lstrcmpiA(topic, "COMMAND") == 0;
    switch (code) {
    case CVNDDE_CONNECT: return 1;
    case CVNDDE_EXECUTE:
        g_last.assign(static_cast<const char*>(data));
        return 1;
    case CVNDDE_POKE:
        if (command) {
            if (lstrcmpiA(item, "quit") == 0) {
                PostThreadMessageA(g_thread, WM_QUIT, 0, 0);
                return 1;
            }
            return 0;
        } else {
            Value& v = g_values[Upper(item)];
            v.format = *format;
            const unsigned char* p = static_cast<const unsigned char*>(data);
            v.bytes.assign(p, p + length);
            g_pending.push_back(item);
            PostThreadMessageA(g_thread, kAnnounce, 0, 0);
            return 1;
        }
    case CVNDDE_REQUEST: {
        const void** out = static_cast<const void**>(data);
        if (command) {
            if (lstrcmpiA(item, "last") != 0 || *format != CF_TEXT) return 0;
            *out = g_last.c_str();
            return static_cast<LONG>(g_last.size() + 1);
        }
        auto it = g_values.find(Upper(item));
        if (it == g_values.end() || it->second.format != *format || it->second.bytes.empty()) return 0;
        *out = it->second.bytes.data();
        return static_cast<LONG>(it->second.bytes.size());
    }
    case CVNDDE_ADVISE: return command ? 0 : 1;
    default: return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_thread = GetCurrentThreadId();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // make the thread's queue
    const LPCSTR topics[] = {"COMMAND", "DATA"};
    g_service = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), argv[1], topics, 2, ServerProc, nullptr, nullptr);
    if (!g_service) return 3;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!msg.hwnd && msg.message == kAnnounce) {
            std::vector<std::string> items;
            items.swap(g_pending);
            for (const std::string& item : items) DDEPOSTADVISE(g_service, "DATA", item.c_str());
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DDEUNREGISTERSERVICE(g_service);
    return 0;
}
