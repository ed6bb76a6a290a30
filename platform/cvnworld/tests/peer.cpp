// Second program of the world's cross-process tests.
//   peer report <out> <section> <key>   attach, write what this program sees
//   peer write <section> <key> <value>  attach, write a profile value
//   peer writemany <section> <prefix> <n>  write keys <prefix>1 .. <prefix>n
//   peer contact <out>                  act as the contact program's frame:
//                                       write the first code-5 record received
//   peer history <text>                 attach, hand a history event to HISTORYEVENT
//   peer answer                         act as the time manager's frame: answer
//                                       presence queries until told of an end
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "platform/cvnworld.h"

namespace {

// ContactFrameProc has no parameter for the output path, so main stores it here before it calls
// Contact.
std::string g_out;

// Succeeds only if the whole block was written and the close worked too. fclose stands before ok
// in the last line, so a short write still closes the file, and buffered data that fails to reach
// the disk at the close counts as a failure.
bool WriteOut(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

LRESULT CALLBACK ContactFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COPYDATA: {
        suitemsg::Received in;
        // A record that does not decode, or carries another code, is answered with 0 and the frame
        // goes on waiting; only a history event ends the loop.
        if (!suitemsg::Decode(wParam, lParam, &in) || in.code != suitemsg::kHistoryEvent) return 0;
        // The bytes go to disk inside the message, because WM_COPYDATA data may be read only until
        // the handler returns.
        WriteOut(g_out, in.data, in.size);
        PostQuitMessage(0);
        return 0;
    }
    // The 30 second timer set in Contact ends a run that got no event, with exit code 2 instead of
    // 0, so a failed test does not leave the process behind.
    case WM_TIMER:
        PostQuitMessage(2);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

int Contact() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ContactFrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "CvnCardFrame";
    if (!RegisterClassA(&wc)) return 3;
    HWND frame = CreateWindowExA(0, "CvnCardFrame", "peer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    if (!frame) return 3;
    SetTimer(frame, 1, 30000, nullptr);
    MSG m;
    int code = 2;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    // GetMessageA returns 0 on WM_QUIT and leaves that message in m, so wParam is the number given
    // to PostQuitMessage: 0 after an event, 2 after the timeout.
    if (m.message == WM_QUIT) code = static_cast<int>(m.wParam);
    DestroyWindow(frame);
    return code;
}

LRESULT CALLBACK TimeFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COPYDATA: {
        suitemsg::Received in;
        if (!suitemsg::Decode(wParam, lParam, &in)) return 0;
        if (in.code == suitemsg::kEnding) {
            PostQuitMessage(0);
            return 0;
        }
        // The size has to match exactly before any field is read, since codec::get is handed only
        // a pointer and no length.
        if (in.code != suitemsg::kPresence || in.size != suitemsg::PresenceQuery::kSize) return 0;
        if (codec::get<suitemsg::PresenceQuery::Program>(in.data) != kProgramTimeManager) return 0;
        uint8_t r[suitemsg::PresenceQuery::kSize];
        // The reply starts as a copy of the query, so the fields not set below, such as Program,
        // go back unchanged.
        std::memcpy(r, in.data, sizeof r);
        codec::put<suitemsg::PresenceQuery::Frame>(r, suitemsg::WireWindow(hwnd));
        codec::put<suitemsg::PresenceQuery::One>(r, 1);
        codec::put<suitemsg::PresenceQuery::Ready>(r, 1);
        suitemsg::Reply(in, r, sizeof r);
        return 1;
    }
    case WM_TIMER:
        PostQuitMessage(2);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Exit codes: 0 when told of an end, 2 when the timer ran out after 30 seconds, 3 when the class
// or the window could not be made. Answering a query does not end the loop, so one run can serve
// several.
int Answer() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TimeFrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZTIMEMainClass";
    if (!RegisterClassA(&wc)) return 3;
    HWND frame = CreateWindowExA(0, "ZTIMEMainClass", "peer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    if (!frame) return 3;
    SetTimer(frame, 1, 30000, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(frame);
    return static_cast<int>(m.wParam);
}

// Gives one line each for the signed-in login, the logins in file order and the profile value, for
// example "user=BOB", "users=ANNA,BOB," and "value=from one". Each login is followed by a comma,
// the last one too, and a missing key shows as "(none)". The caller compares the text exactly.
int Report(const char* out, const char* section, const char* key) {
    if (!CREATEWORLD(nullptr, "", 1)) return 1;
    std::string text = "user=";
    char login[CVNWORLD_LOGIN_SIZE];
    GETUSER(login, nullptr);
    text += login;
    text += "\nusers=";
    UserRecord u;
    for (int32_t id = FIRST_USER(&u); id != 0; id = NEXT_USER(id, &u)) {
        text += u.login;
        text += ",";
    }
    char value[256];
    GETCVNPROFILESTRING(section, key, "(none)", value, sizeof value);
    text += "\nvalue=";
    text += value;
    text += "\n";
    DESTROYWORLD(nullptr);
    return WriteOut(out, text.data(), text.size()) ? 0 : 1;
}

int Write(const char* section, const char* key, const char* value) {
    if (!CREATEWORLD(nullptr, "", 1)) return 1;
    BOOL ok = WRITECVNPROFILESTRING(section, key, value);
    DESTROYWORLD(nullptr);
    return ok ? 0 : 1;
}

// Key and value carry the same number, so prefix A with n = 25 gives A1=1 up to A25=25 and a
// reader can check each value from its key. There is no sign-in here. The first failed write ends
// the run with 1, and n below 1 writes nothing and returns 0.
int WriteMany(const char* section, const char* prefix, int n) {
    for (int i = 1; i <= n; ++i) {
        std::string key = std::string(prefix) + std::to_string(i);
        if (!WRITECVNPROFILEINT(section, key.c_str(), i)) return 1;
    }
    return 0;
}

int History(const char* text) {
    if (!CREATEWORLD(nullptr, "", 1)) return 1;
    size_t n = std::strlen(text) + 1;
    // The buffer is the header followed by the text with its closing zero: "Meeting at ten" has 14
    // characters, so n is 15. Fields not set below stay zero.
    std::vector<uint8_t> ev(suitemsg::HistoryEventHeader::kSize + n, 0);
    codec::put<suitemsg::HistoryEventHeader::Record>(ev.data(), 77);
    codec::put<suitemsg::HistoryEventHeader::Kind>(ev.data(), 21);
    codec::put<suitemsg::HistoryEventHeader::Program>(ev.data(), 3);
    codec::put<suitemsg::HistoryEventHeader::DataLength>(ev.data(), static_cast<uint32_t>(n));
    std::memcpy(ev.data() + suitemsg::HistoryEventHeader::kSize, text, n);
    BOOL ok = HISTORYEVENT(nullptr, ev.data());
    DESTROYWORLD(nullptr);
    return ok ? 0 : 1;
}

}  // namespace

// Returns 9 for an unknown mode or a wrong number of arguments, a code the modes themselves do not
// use. argc counts the program name and the mode, so report with its three arguments needs 5.
int main(int argc, char** argv) {
    if (argc < 2) return 9;
    std::string mode = argv[1];
    if (mode == "report" && argc == 5) return Report(argv[2], argv[3], argv[4]);
    if (mode == "write" && argc == 5) return Write(argv[2], argv[3], argv[4]);
    if (mode == "writemany" && argc == 5) return WriteMany(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "contact" && argc == 3) {
        g_out = argv[2];
        return Contact();
    }
    if (mode == "history" && argc == 3) return History(argv[2]);
    if (mode == "answer" && argc == 2) return Answer();
    return 9;
}
