// A second program a test starts and then waits for or ends, natively and
// under Windows.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <fcntl.h>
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

// A child's log: every line reaches the file with one write, so that a
// kill loses none and cuts none.
class LogFile {
public:
    explicit LogFile(const std::string& path) {
#ifdef _WIN32
        h_ = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
#endif
    }
    ~LogFile() {
#ifdef _WIN32
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
#else
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    void line(const std::string& text) {
        std::string l = text + "\n";
#ifdef _WIN32
        DWORD n = 0;
        WriteFile(h_, l.data(), static_cast<DWORD>(l.size()), &n, nullptr);
#else
        if (::write(fd_, l.data(), l.size()) < 0) std::exit(3);
#endif
    }

private:
#ifdef _WIN32
    HANDLE h_;
#else
    int fd_;
#endif
};

// The whole of a log (or any file) as text; empty when it is missing.
inline std::string ReadLogText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits (up to about twenty seconds) until a child's log says it stands
// ready ("R"), or that it ended before ("X ...").
inline bool WaitReady(const std::string& log) {
    for (int i = 0; i < 20000; ++i) {
        std::string t = ReadLogText(log);
        if (t.find("R\n") != std::string::npos) return true;
        if (t.find("X ") != std::string::npos) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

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
