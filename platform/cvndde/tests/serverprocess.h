// Starts DDETESTSERVER.EXE (from the program directory, the tests' current
// directory) with a service name of its own and waits until it stands.
#pragma once

#include <windows.h>

#include <string>

namespace ddetest {

class ServerProcess {
public:
    explicit ServerProcess(const std::string& service) : service_(service) {
        std::string event_name = service + "_READY";
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
        std::string cmd = "DDETESTSERVER.EXE " + service + " " + event_name;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        if (ready && CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
            HANDLE both[2] = {ready, pi_.hProcess};
            started_ = WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
        }
        if (ready) CloseHandle(ready);
    }
    ~ServerProcess() {
        if (pi_.hProcess) {
            if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return started_; }
    // Waits for the server to end by itself; its exit code, or -1.
    int WaitExit(DWORD ms = 30000) {
        if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    std::string service_;
    PROCESS_INFORMATION pi_ = {};
    bool started_ = false;
};

// Dispatches messages until done() holds or about ten seconds passed.
template <class Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return done();
}

}  // namespace ddetest
