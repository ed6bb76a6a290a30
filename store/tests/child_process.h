// A second program a test starts and then waits for or ends, natively and
// under Windows.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace storetest {

class ChildProcess {
public:
    // Starts program with args; with env_name set, the child sees that
    // environment variable with env_value.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const char* env_name = nullptr,
                 const std::string& env_value = "") {
#ifdef _WIN32
        std::string cmd = "\"" + program + "\"";
        for (const std::string& a : args) cmd += " \"" + a + "\"";
        if (env_name) SetEnvironmentVariableA(env_name, env_value.c_str());
        STARTUPINFOA si{};
        si.cb = sizeof si;
        running_ = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) != 0;
        if (env_name) SetEnvironmentVariableA(env_name, nullptr);
#else
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            if (env_name) setenv(env_name, env_value.c_str(), 1);
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        running_ = pid_ > 0;
#endif
    }
    ~ChildProcess() {
        if (running_) kill();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return running_; }
    // Ends the child at once, wherever it is.
    void kill() {
        if (!running_) return;
#ifdef _WIN32
        TerminateProcess(pi_.hProcess, kKilled);
#else
        ::kill(pid_, SIGKILL);
#endif
        wait();
    }
    // The exit code; -1 when the child was killed or never started.
    int wait() {
        if (!running_) return code_;
        running_ = false;
#ifdef _WIN32
        WaitForSingleObject(pi_.hProcess, INFINITE);
        DWORD c = 0;
        GetExitCodeProcess(pi_.hProcess, &c);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
        code_ = c == kKilled ? -1 : static_cast<int>(c);
#else
        int status = 0;
        waitpid(pid_, &status, 0);
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        return code_;
    }

private:
#ifdef _WIN32
    static constexpr UINT kKilled = 0xDEAD;
    PROCESS_INFORMATION pi_{};
#else
    pid_t pid_ = -1;
#endif
    bool running_ = false;
    int code_ = -1;
};

// The path of the running test program.
inline std::string SelfPath() {
#ifdef _WIN32
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n);
#else
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
#endif
}

}  // namespace storetest
