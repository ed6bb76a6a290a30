// Launching programs of the program directory, and the launch pop-up.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "platform/cvnworld.h"
#include "platform/cvnworld/installation.h"
#include "platform/cvnworld/launchnames.h"

using namespace world;

namespace {

constexpr DWORD kStartWaitMs = 30000;
constexpr char kItemsSection[] = "Launch Items";

// The launch items of the profile by index (Item1 is index 0); an item that
// does not parse stays as a hole so that the indexes keep their meaning.
std::vector<std::optional<LaunchItem>> LaunchItems() {
    ProfileText p = ReadProfile();
    std::vector<std::optional<LaunchItem>> items;
    for (int i = 1; i < 1000; ++i) {
        auto v = p.get(kItemsSection, "Item" + std::to_string(i));
        // The first missing number ends the list: with Item1, Item2 and Item4 in the profile,
        // Item4 is not seen.
        if (!v) break;
        items.push_back(parse_launch_item(*v));
    }
    return items;
}

// Brings a running frame forward.
void BringForward(HWND frame, int show) {
    if (!IsWindowVisible(frame) || !IsWindowEnabled(frame)) {
        ShowWindow(frame, SW_SHOW);
        EnableWindow(frame, TRUE);
    }
    // A caller that asked for a minimized start does not want the focus moved, so the frame is
    // neither restored nor brought to the front.
    if (show == SW_SHOWMINNOACTIVE || show == SW_MINIMIZE) return;
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(frame);
}

// Waits for the started program while handling messages sent to this
// thread, so that the program's start-up broadcast reaches us.
bool WaitUntilRunning(HANDLE process, uint32_t program) {
    WaitForInputIdle(process, kStartWaitMs);
    // A program without a frame class has no window to look for, so reaching this point is all
    // that can be checked.
    if (suitemsg::FrameClassOf(program) == nullptr) return true;  // started; it may already have ended
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (GetTickCount() - start < kStartWaitMs) {
        if (!suitemsg::FindFrames(program).empty()) return true;
        // Wakes when the process ends, when a message is sent to this thread, or after 50 ms, so
        // the frame search above is repeated even if nothing happens.
        DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) return false;  // the program ended
        MSG msg;
        // PeekMessageA delivers waiting sent messages as a side effect. PM_NOREMOVE and the
        // sent-message filter leave posted messages and input in the queue, so the caller's window
        // does not handle them in the middle of a launch.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return false;
}

// Every failure leaves its reason as the thread's last error.
bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// Runs the executable from the program directory and returns true only once WaitUntilRunning is
// satisfied. The calling thread is held up until then.
bool Start(const std::string& executable, uint32_t program, const char* arguments, int show) {
    std::string dir = ProgramDirectory();
    if (dir.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = dir + "\\" + executable;
    if (path.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
    DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        DWORD e = GetLastError();
        // ERROR_PATH_NOT_FOUND is kept for an unknown program directory, which Reason words
        // differently, so here it is turned into a missing file.
        return Fail(e == ERROR_PATH_NOT_FOUND || e == 0 ? ERROR_FILE_NOT_FOUND : e);
    }
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return Fail(ERROR_BAD_EXE_FORMAT);
    // The quotes keep a path with spaces together as the first argument of the command line.
    std::string command = "\"" + path + "\"";
    if (arguments != nullptr && arguments[0] != 0) command += std::string(" ") + arguments;
    // CreateProcessA takes the command line as a writable buffer, hence a copy with its own NUL.
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi = {};
    // The application name is the full path: no search, no shell.
    if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi))
        return Fail(GetLastError() != 0 ? GetLastError() : ERROR_BAD_EXE_FORMAT);
    CloseHandle(pi.hThread);
    bool ok = WaitUntilRunning(pi.hProcess, program);
    // The exit code tells the two failures apart: a process still active ran out of time, any
    // other code means it ended early. The handle is closed before Fail so that the last error is
    // set last.
    DWORD code = STILL_ACTIVE;
    if (!ok) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    if (!ok) return Fail(code == STILL_ACTIVE ? ERROR_TIMEOUT : ERROR_PROCESS_ABORTED);
    return true;
}

// Stands for a program known only from the profile's launch items. Launch does not look for a
// running frame for it and starts a new process each time.
constexpr uint32_t kNoProgram = 0xFFFFFFFFu;

// A suite program that already has a frame is brought forward instead of started again; the
// arguments are not used then.
bool Launch(uint32_t program, const std::string& executable, const char* arguments, int show) {
    if (program != kNoProgram && suitemsg::FrameClassOf(program) != nullptr) {
        std::vector<HWND> frames = suitemsg::FindFrames(program);
        if (!frames.empty()) {
            BringForward(frames.front(), show);
            return true;
        }
    }
    return Start(executable, program, arguments, show);
}

// The name the user knows a program by: "Time Manager (ZTIME.EXE)".
std::string ProgramTitle(LPCSTR program) {
    std::string text, executable;
    // Program numbers travel in the pointer itself, as with MAKEINTRESOURCE. A null pointer passes
    // this test too and is looked up as number 0.
    if (IS_INTRESOURCE(program)) {
        const SuiteProgram* p = suite_program(LOWORD(reinterpret_cast<ULONG_PTR>(program)));
        if (p == nullptr) return "program " + std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(program)));
        text = p->menuText;
        executable = p->executable;
    } else {
        executable = program != nullptr ? program : "";
        if (auto name = plain_executable_name(executable)) {
            executable = *name;
            for (const SuiteProgram& p : suite_programs())
                if (*name == p.executable) text = p.menuText;
            // text.empty() gives the suite's own name precedence and then keeps the first matching
            // launch item.
            for (const auto& item : LaunchItems())
                if (text.empty() && item && item->executable == *name) text = item->menuText;
        }
    }
    std::string plain;
    // '&' marks the shortcut letter in menu texts, so "&Time Manager" is shown as "Time Manager".
    for (char c : text)
        if (c != '&') plain += c;
    if (plain.empty()) return "\"" + executable + "\"";
    return plain + " (" + executable + ")";
}

// The answer completes the sentence built in SayLaunchFailed, so it starts in lower case and has
// no full stop.
std::string Reason(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: {
        std::string dir = ProgramDirectory();
        return "it is not installed: its program file is not in " + (dir.empty() ? "the program folder" : dir);
    }
    case ERROR_PATH_NOT_FOUND: return "the program folder is not known";
    case ERROR_ACCESS_DENIED: return "access to its program file was denied";
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return "its program file is not a program that runs here";
    case ERROR_INVALID_NAME: return "it is not a program of this installation";
    case ERROR_FILENAME_EXCED_RANGE: return "the path of its program file is too long";
    case ERROR_PROCESS_ABORTED: return "it ended before it was ready";
    case ERROR_TIMEOUT: return "it was not ready after 30 seconds";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "there is not enough memory";
    default: break;
    }
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text, nullptr);
    // System messages usually end in a full stop and a line break; both go, because the caller
    // adds its own full stop.
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.'))
        text[--n] = 0;
    char code[32];
    std::snprintf(code, sizeof code, "error %lu", static_cast<unsigned long>(error));
    return n > 0 ? std::string(text) + " (" + code + ")" : std::string(code);
}

// Tells the user which program could not be started and why; keeps the
// last error for the caller.
void SayLaunchFailed(HWND owner, LPCSTR program, DWORD error) {
    std::string text = "Unable to start " + ProgramTitle(program) + ": " + Reason(error) + ".";
    MessageBoxA(owner, text.c_str(), "Launch", MB_OK | MB_ICONEXCLAMATION);
    // MessageBoxA may change the last error, so the launch error is put back after it.
    SetLastError(error);
}

// The window a launch from a menu belongs to.
HWND MenuOwner() {
    // GetActiveWindow knows only windows of the calling thread and gives null when another
    // thread's window is active.
    HWND w = GetActiveWindow();
    return w != nullptr ? w : GetForegroundWindow();
}

}  // namespace

extern "C" {

BOOL WINAPI CVNLAUNCH(LPCSTR program, LPCSTR commandLine, int show) {
    // 0 is also SW_HIDE; it is taken as "not given", so this call cannot start a program hidden.
    if (show == 0) show = SW_SHOWNORMAL;
    if (IS_INTRESOURCE(program)) {
        const SuiteProgram* p = suite_program(LOWORD(reinterpret_cast<ULONG_PTR>(program)));
        if (p == nullptr) return Fail(ERROR_INVALID_NAME);
        return Launch(p->number, p->executable, commandLine, show);
    }
    auto name = plain_executable_name(program != nullptr ? program : "");
    if (!name) return Fail(ERROR_INVALID_NAME);
    // A name is started only if it is in the suite table or among the launch items; anything else
    // ends in ERROR_INVALID_NAME. The suite table comes first because its number lets Launch find
    // a frame that is already running.
    for (const SuiteProgram& p : suite_programs())
        if (*name == p.executable) return Launch(p.number, p.executable, commandLine, show);
    for (const auto& item : LaunchItems())
        if (item && item->executable == *name) return Launch(kNoProgram, item->executable, commandLine, show);
    return Fail(ERROR_INVALID_NAME);
}

BOOL WINAPI CVNLAUNCHSAY(HWND owner, LPCSTR program, LPCSTR commandLine, int show) {
    if (CVNLAUNCH(program, commandLine, show)) return TRUE;
    SayLaunchFailed(owner, program, GetLastError());
    return FALSE;
}

// The caller owns the returned menu and must destroy it unless it becomes part of a window's menu.
// A null entries pointer is accepted only with a count of 0.
HMENU WINAPI CREATELAUNCHMENU(UINT, UINT, const LaunchMenuDesc* desc) {
    if (desc == nullptr || (desc->count > 0 && desc->entries == nullptr)) return nullptr;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    for (uint16_t i = 0; i < desc->count; ++i) {
        const LaunchMenuEntry& e = desc->entries[i];
        if (e.commandId == 0) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const SuiteProgram* p = suite_program(e.program);
        if (p == nullptr) continue;
        std::string text = p->menuText;
        // The tab makes Windows put the accelerator text in a right-hand column of the menu.
        if (e.accelerator != nullptr && e.accelerator[0] != 0) text += std::string("\t") + e.accelerator;
        AppendMenuA(menu, MF_STRING, e.commandId, text.c_str());
    }
    auto items = LaunchItems();
    bool separated = false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        // Only the first usable item can get a separator above it, and none is added while the
        // menu is still empty.
        if (!separated && GetMenuItemCount(menu) > 0) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        separated = true;
        // The command id follows the item's index, holes included: with firstUserId 500 and an
        // Item2 that does not parse, Item1 gets 500 and Item3 gets 502. Subtracting firstUserId
        // gives the index LAUNCHFROMMENUUSER expects.
        AppendMenuA(menu, MF_STRING, desc->firstUserId + i, items[i]->menuText.c_str());
    }
    return menu;
}

BOOL WINAPI LAUNCHFROMMENU(UINT, UINT program) {
    return CVNLAUNCHSAY(MenuOwner(), MAKEINTRESOURCEA(program), "", SW_SHOWNORMAL);
}

BOOL WINAPI LAUNCHFROMMENUUSER(int index) {
    if (index < 0) return Fail(ERROR_INVALID_INDEX);
    auto items = LaunchItems();
    // A hole is refused in the same way as an index past the end.
    if (static_cast<size_t>(index) >= items.size() || !items[index]) return Fail(ERROR_INVALID_INDEX);
    const LaunchItem& item = *items[index];
    if (Launch(kNoProgram, item.executable, item.arguments.c_str(), SW_SHOWNORMAL)) return TRUE;
    SayLaunchFailed(MenuOwner(), item.executable.c_str(), GetLastError());
    return FALSE;
}

}  // extern "C"
