// HelperProgram: a second program of a test.
#include "testsupport/testsupport.h"

namespace testsupport {

HelperProgram::HelperProgram(const std::string& program, const std::string& arguments) {
    static int counter = 0;
    std::string ready = "TestHelperReady" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
    if (!event) return;
    std::string command = program + " " + arguments + " " + ready;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
        HANDLE both[2] = {event, pi_.hProcess};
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
    if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, bound_ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<int>(code);
}

}  // namespace testsupport
