// ZCONVERT.EXE: the converter of older databases, a Win32 console program
// on the text screen of dbconvert/tui. Start-up and the run are
// ConvMain's (dbconvert/startup.h); this file gives it the system: the
// console (or the test seam's script), the standard error stream, the
// Ctrl+C and Ctrl+Break handler, the critical-error mode and the store key
// of the installation's profile.
//
// Test seam: ZCONVERT_SCRIPT names a script the input comes from instead
// of the console, ZCONVERT_SCREENS a file the screens go to as text: the
// script's dumps, then "last", the screen the user looked at when the
// converter last waited for input, and "end", the screen it left (see
// dbconvert/tui/script.h). Its test build (convert_fulldisk) takes
// ZCONVERT_WRITE_BUDGET, the bytes its store writes before it fails, and
// ZCONVERT_FREE_SPACE, the bytes the destination's volume says are free.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/storekeysetting.h"
#include "dbconvert/recmgr/recmgr.h"
#include "dbconvert/startup.h"
#include "dbconvert/tui/console_win.h"
#include "dbconvert/tui/script.h"
#ifdef ZCONVERT_WRITE_BUDGET
#include "dbconvert/tests/write_budget.h"
#endif

namespace {

constexpr int kExitStuck = 3;

bool Environment(const char* name, std::string& value) {
    char buffer[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) return false;
    value.assign(buffer, n);
    return true;
}

BOOL WINAPI IgnoreBreak(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

class Host final : public conv::ConvHost {
public:
    Host() {
        std::string path;
        if (Environment("ZCONVERT_SCREENS", path)) log_ = std::make_unique<tui::ScreenLog>(path);
    }
    ~Host() override {
        console_.reset();
        for (HANDLE h : {output_, input_})
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void writeError(const std::string& text) override {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }

    tui::TuiBackend* openScreen() override {
        std::string scriptPath;
        tui::TuiBackend* screen =
            Environment("ZCONVERT_SCRIPT", scriptPath) ? openScript(scriptPath) : openConsole();
        if (!screen) return nullptr;
        keeper_ = std::make_unique<tui::ScreenKeeper>(*screen);
        return keeper_.get();
    }

    // The screens a run leaves in the log.
    void keepScreens() {
        if (!log_ || !keeper_) return;
        log_->write("last", keeper_->waited());
        log_->write("end", keeper_->shown());
    }

    void installHandlers() override {
        SetConsoleCtrlHandler(IgnoreBreak, TRUE);
        SetErrorMode(SEM_FAILCRITICALERRORS);
    }

    bool readStoreKey(std::string& key) override { return storekey::ReadSetting(key); }

private:
    tui::TuiBackend* openConsole() {
        output_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        input_ = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        DWORD mode = 0;
        if (output_ == INVALID_HANDLE_VALUE || input_ == INVALID_HANDLE_VALUE || !GetConsoleMode(input_, &mode))
            return nullptr;
        console_ = std::make_unique<tui::ConsoleBackend>(output_, input_);
        return console_.get();
    }

    tui::TuiBackend* openScript(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            writeError("Can't read the script " + path + "\n");
            return nullptr;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        script_ = tui::ScriptBackend::Parse(text.str(), log_.get(), error);
        if (!script_) {
            writeError(path + ": " + error + "\n");
            return nullptr;
        }
        script_->onStuck = [this] {
            writeError("The script has run out and the converter still waits for input\n");
            if (log_) log_->write("stuck", script_->shown());
            keepScreens();
            ExitProcess(kExitStuck);
        };
        return script_.get();
    }

    std::unique_ptr<tui::ScreenLog> log_;
    std::unique_ptr<tui::ScriptBackend> script_;
    std::unique_ptr<tui::ConsoleBackend> console_;
    std::unique_ptr<tui::ScreenKeeper> keeper_;
    HANDLE output_ = INVALID_HANDLE_VALUE, input_ = INVALID_HANDLE_VALUE;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef ZCONVERT_WRITE_BUDGET
    // The test build's store fails its writes after this many bytes.
    std::string budget;
    if (Environment("ZCONVERT_WRITE_BUDGET", budget)) convtest::SetWriteBudget(std::stoll(budget));
#endif
    std::vector<std::string> args(argv, argv + argc);
    char own[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
    if (n > 0 && n < sizeof own) {
        if (args.empty()) args.emplace_back();
        args[0] = own;
    }
    Host host;
    std::unique_ptr<conv::ConvFs> fs = conv::ConvSystemFs();
#ifdef ZCONVERT_WRITE_BUDGET
    std::string free;
    std::unique_ptr<conv::ConvFs> system;
    if (Environment("ZCONVERT_FREE_SPACE", free)) {
        system = std::move(fs);
        fs = std::make_unique<convtest::RoomFs>(*system, std::stoull(free));
    }
#endif
    recmgr::RecMgr recordManager;
    const int code = conv::ConvMain(host, *fs, recordManager, args);
    host.keepScreens();
    return code;
}
