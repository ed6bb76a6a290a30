// ProgramProcess, HelperProgram and RunCaptured: second programs of a test.
#include "testsupport/testsupport.h"

#include <cstring>

namespace testsupport {

// Starts other programs for a test, waits for them and looks at their windows. ProgramProcess can
// start a program from the test executable's own folder, which ProgramDir cuts from the module
// path; HelperProgram waits in its constructor until a named event is signalled or the child ends;
// RunCaptured runs one command to its end and gathers what it prints. Both classes own their
// process and thread handles, and their destructors terminate a child that is still running.
std::string ProgramDir() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string s(path, n);
    return s.substr(0, s.find_last_of('\\'));
}

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n && i < 64; ++i) {
        wchar_t wide[256] = L"";
        // LB_GETTEXT takes no buffer size, so an item of 255 characters or more is left as an
        // empty line instead of overrunning wide.
        if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 255) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
        char text[256] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        lines.push_back(text);
    }
    return lines;
}

HWND TopWindowOf(DWORD process, const char* caption) {
    struct Search {
        DWORD process;
        const char* caption;
        HWND found;
    } s{process, caption, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            char text[256] = "";
            GetWindowTextA(w, text, sizeof text);
            // The whole caption must match, case included. Returning TRUE goes on to the next
            // window; the first match ends the search.
            if (pid != s->process || std::strcmp(text, s->caption) != 0) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

bool ProgramProcess::Start(const std::string& program, const std::string& arguments, const std::string& folder) {
    return StartPath(ProgramDir() + "\\" + program, arguments, folder);
}

bool ProgramProcess::StartPath(const std::string& path, const std::string& arguments, const std::string& folder) {
    // One object holds one program: a second start would overwrite handles the destructor has to
    // close.
    if (pi_.hProcess) return false;
    std::string cmd = "\"" + path + "\"";
    if (!arguments.empty()) cmd += " " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &pi_) != 0;
}

bool ProgramProcess::Ended(DWORD bound_ms) {
    // WaitFor keeps this thread's messages moving meanwhile, so a program that sends to a window
    // of the test is not blocked by the wait. False at once when nothing was started.
    return pi_.hProcess && WaitFor([&] { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; }, bound_ms);
}

DWORD ProgramProcess::ExitCode() {
    // 99 stands for "never started"; a program still running gives STILL_ACTIVE (259).
    DWORD code = 99;
    if (pi_.hProcess) GetExitCodeProcess(pi_.hProcess, &code);
    return code;
}

ProgramProcess::~ProgramProcess() {
    if (!pi_.hProcess) return;
    if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 3);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
}

int RunCaptured(const std::string& commandLine, const std::string& input, std::string* output, DWORD bound_ms) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE outRead, outWrite, inRead, inWrite;
    if (!CreatePipe(&outRead, &outWrite, &sa, 0)) return -1;
    if (!CreatePipe(&inRead, &inWrite, &sa, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return -1;
    }
    // The child must not inherit our pipe ends: with its own copy of inWrite it would never see
    // the end of its input.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    PROCESS_INFORMATION pi = {};
    std::string command = commandLine;
    const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Our copies of the child's ends have to go, or the read loop below would wait for ever after
    // the child has exited.
    CloseHandle(outWrite);
    CloseHandle(inRead);
    if (started && !input.empty()) {
        DWORD written = 0;
        WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    }
    // Closing the write end is what tells the child that its input is complete, also when there
    // was none.
    CloseHandle(inWrite);
    char buf[4096];
    DWORD got = 0;
    while (started && ReadFile(outRead, buf, sizeof buf, &got, nullptr) && got) output->append(buf, got);
    CloseHandle(outRead);
    if (!started) return -1;
    // Stays -1 when the child outlives bound_ms, which counts only from the end of its output; it
    // is then terminated.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, bound_ms) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

HelperProgram::HelperProgram(const std::string& program, const std::string& arguments) {
    static int counter = 0;
    // Process id and counter keep the event name unique: the second helper of process 4120 gets
    // TestHelperReady4120_2.
    std::string ready = "TestHelperReady" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
    if (!event) return;
    std::string command = program + " " + arguments + " " + ready;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
        HANDLE both[2] = {event, pi_.hProcess};
        // The event comes first in the array, so only a signalled event gives WAIT_OBJECT_0. A
        // helper that exits without signalling gives the next value and ends the wait early, well
        // before the 60 seconds.
        started_ = WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    CloseHandle(event);
}

HelperProgram::~HelperProgram() {
    if (!pi_.hProcess) return;
    if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
}

int HelperProgram::WaitExit(DWORD bound_ms) {
    // Waits without pumping messages, unlike ProgramProcess::Ended. -1 covers both a helper that
    // never started and one still running.
    if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, bound_ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<int>(code);
}

}  // namespace testsupport
