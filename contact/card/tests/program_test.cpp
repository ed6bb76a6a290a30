// ZCONTACT.EXE as a process of its own, on a throw-away installation: its
// frame, menus and status bar, the presence answer to another process, the
// single-instance rule, the start and end broadcasts, and shut-down with
// the settings written back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

std::string ProgramDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\'));
}

struct Process {
    PROCESS_INFORMATION pi = {};
    bool Start() {
        std::string cmd = "\"" + ProgramDir() + "\\ZCONTACT.EXE\"";
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
    }
    bool Ended(DWORD bound_ms) {
        return testsupport::WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; },
                                    bound_ms);
    }
    DWORD ExitCode() {
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    ~Process() {
        if (!pi.hProcess) return;
        if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 3);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
};

// A frame of the time manager's class in this process: it records the
// suite messages the contact program broadcasts.
std::vector<uint32_t> g_codes;
std::vector<std::vector<uint8_t>> g_records;
LRESULT CALLBACK ListenerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COPYDATA) {
        suitemsg::Received in;
        if (suitemsg::Decode(w, l, &in)) {
            g_codes.push_back(in.code);
            g_records.emplace_back(in.data, in.data + in.size);
            return 0;
        }
    }
    return DefWindowProcA(h, m, w, l);
}

struct Listener {
    HWND hwnd = nullptr;
    Listener() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ListenerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = suitemsg::FrameClassOf(kProgramTimeManager)->className;
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, wc.lpszClassName, "listener", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }
    ~Listener() { DestroyWindow(hwnd); }
};

bool HasCode(uint32_t code) {
    for (uint32_t c : g_codes)
        if (c == code) return true;
    return false;
}

// The presence answer of the contact program, asked from this process.
bool AskPresence(HWND* frame, uint32_t* ready) {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramContact);
    for (const suitemsg::Answer& a : suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, kProgramContact)) {
        if (a.result != 1 || !a.replied || a.reply.size() != sizeof q) continue;
        *frame = suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(a.reply.data()));
        *ready = codec::get<suitemsg::PresenceQuery::Ready>(a.reply.data());
        return codec::get<suitemsg::PresenceQuery::One>(a.reply.data()) == 1;
    }
    return false;
}

TEST(ContactProgram, RunsAsOneInstanceAnswersPresenceAndWritesItsSettings) {
    ASSERT_TRUE(suitemsg::RegisterMessages());
    testsupport::Installation inst;
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    inst.SetProfile("Contact Manager", "iIsZoomed", "0");
    inst.SetProfile("Contact Manager", "sToolBar1", inst.root() + "\\BAR1.TLB");
    Listener listener;
    ASSERT_NE(listener.hwnd, nullptr);

    Process first;
    ASSERT_TRUE(first.Start());
    HWND frame = nullptr;
    uint32_t ready = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] { return AskPresence(&frame, &ready) && ready == 1; }, 30000));
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_TRUE(testsupport::WaitFor([] { return HasCode(suitemsg::kStarted); }, 5000));

    // The frame: class, title, a menu bar and the status bar.
    char text[64] = "";
    GetClassNameA(frame, text, sizeof text);
    EXPECT_STREQ(text, "CvnCardFrame");
    GetWindowTextA(frame, text, sizeof text);
    EXPECT_STREQ(text, "Corvane Contact Manager");
    EXPECT_NE(GetMenu(frame), nullptr);
    HWND status = FindWindowExA(frame, nullptr, "CvnStatusBar", nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(GetDlgCtrlID(status), 118);
    EXPECT_TRUE(IsWindowVisible(frame));

    // A second start brings the first forward and ends with 0.
    ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsIconic(frame) != 0; }, 5000));
    {
        Process second;
        ASSERT_TRUE(second.Start());
        ASSERT_TRUE(second.Ended(30000));
        EXPECT_EQ(second.ExitCode(), 0u);
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return !IsIconic(frame); }, 5000));
    EXPECT_EQ(suitemsg::FindFrames(kProgramContact).size(), 1u);

    // Closing ends the program with 0, says so, and writes the settings.
    MoveWindow(frame, 60, 50, 520, 410, TRUE);
    testsupport::PumpMessages();
    g_codes.clear();
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.Ended(30000));
    EXPECT_EQ(first.ExitCode(), 0u);
    ASSERT_TRUE(HasCode(suitemsg::kEnding));
    const std::vector<uint8_t>& id = g_records.back();
    ASSERT_EQ(id.size(), 21u);
    EXPECT_EQ(codec::get_u32(id.data(), 0), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(id.data() + 4)), "ZCONTACT");
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iXpos", -1), 60);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iYpos", -1), 50);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iWidth", -1), 520);
    EXPECT_EQ(GETCVNPROFILEINT("Contact Manager", "iHeight", -1), 410);
    EXPECT_NE(GetFileAttributesA((inst.root() + "\\BAR1.TLB").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(suitemsg::FindFrames(kProgramContact).empty());
}

}  // namespace
