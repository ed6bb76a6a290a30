// The run's message pump and the desktop host of the built-ins.
#include "macro/run/desktop.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "macro/frame/codeview.h"
#include "macro/frame/program.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace zmacro {

namespace {

constexpr size_t kTextMax = 127;
constexpr size_t kProfileValueMax = 127;
// A menu file holds at most the header and 64 items.
constexpr DWORD kMenuFileMax = 61 + 64 * 256;

// Message and input boxes enable the active window while they are up.
class EnabledWhileUp {
public:
    // GetActiveWindow gives null when this thread has no active window; the object then does
    // nothing.
    explicit EnabledWhileUp(HWND frame) : w_(GetActiveWindow()) {
        (void)frame;
        if (w_) was_ = EnableWindow(w_, TRUE) != 0;   // nonzero: it was disabled
    }
    // Only a window that was disabled before is disabled again. The box and input methods declare
    // the object first, so this runs after their box has closed.
    ~EnabledWhileUp() {
        if (w_ && was_) EnableWindow(w_, FALSE);
    }

private:
    HWND w_;
    bool was_ = false;
};

// Readers may keep the file open; a file another writer holds is tried
// again for about a second before the write fails.
HANDLE OpenForWriting(const std::string& name, DWORD how) {
    // Tries run from 0 to 20, so a file held by another writer costs 20 sleeps of 50 ms before the
    // last result is returned. An error other than a sharing violation returns at once.
    for (int tries = 0;; ++tries) {
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, how,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || tries == 20) return h;
        Sleep(50);
    }
}

// Goes on from wherever WriteFile stopped: 150000 bytes go out as 65536, 65536 and 18928 if each
// call writes its whole piece. An empty block counts as success.
bool WriteAll(HANDLE h, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD done = 0;
        const DWORD chunk = size > 65536 ? 65536 : static_cast<DWORD>(size);
        if (!WriteFile(h, p, chunk, &done, nullptr) || done == 0) return false;
        p += done;
        size -= done;
    }
    return true;
}

// True means that the process was started, not that it has finished. With no application name
// given, CreateProcess takes the program from the first word of the line.
bool Start(const std::string& command_line) {
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    // Keeps the system from showing its own error box when an attempt fails. The mode belongs to
    // the whole process, so the old one is put back right after.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetErrorMode(mode);
    if (!ok) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace

// Handles one message already removed from the queue. A quit is not dispatched but kept in quit_
// and quit_code_ until repost_quit; another message is dispatched only if MacTranslateMessage did
// not use it up.
void MacDesktopPump::take(MSG& m) {
    if (m.message == WM_QUIT) {
        // The run ends; the main loop gets the quit message afterwards.
        quit_ = true;
        quit_code_ = m.wParam;
        MacRunStopCommand(state_);
        return;
    }
    if (MacTranslateMessage(frame_, &m)) return;
    TranslateMessage(&m);
    DispatchMessageA(&m);
}

void MacDesktopPump::poll() {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) take(m);
}

void MacDesktopPump::wait() {
    // MWMO_INPUTAVAILABLE makes the wait return also for messages that an earlier peek has seen
    // but left in the queue; without it the run could sleep although there is work.
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    poll();
}

// A timeout of UINT64_MAX is never reached in practice, so only Escape or the end of the wait
// leads back here.
bool MacDesktopPump::wait_for_escape() { return wait_for_reply(UINT64_MAX) == MacTalkWait::kEscape; }

// Runs until state_.waiting is cleared or state_.stop is set, which handling a message in take can
// bring about. The elapsed time is checked before each message, so a steady stream of messages
// cannot put off the timeout.
MacTalkWait MacDesktopPump::wait_for_reply(uint64_t timeout_ms) {
    const uint64_t start = CVNTICKS();
    while (state_.waiting && !state_.stop) {
        const uint64_t waited = CVNTICKS() - start;
        if (waited >= timeout_ms) return MacTalkWait::kTimedOut;
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            const uint64_t left = timeout_ms - waited;
            // Sleeps only for the time left: with a timeout of 5000 and 1200 already waited, at
            // most 3800 ms. A remainder too large for a DWORD becomes INFINITE, since the cast
            // would cut it to a shorter time.
            MsgWaitForMultipleObjectsEx(0, nullptr, left >= INFINITE ? INFINITE : static_cast<DWORD>(left),
                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        // Escape is looked for before take, whichever window it was meant for, and is used up
        // here: it is neither translated nor dispatched.
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) return MacTalkWait::kEscape;
        take(m);
    }
    return MacTalkWait::kEnded;
}

void MacDesktopPump::moved(int old_line, int new_line) {
    if (!window_) return;
    MacViewRepaintLine(window_, old_line);
    MacViewRepaintLine(window_, new_line);
    MacViewUpdateScroll(window_);
    MacViewKeepVisible(window_);
}

// To be called after the run has left its loop: posted earlier, the quit would be taken by this
// pump again. Clearing quit_ makes a second call do nothing.
void MacDesktopPump::repost_quit() {
    if (!quit_) return;
    quit_ = false;
    PostQuitMessage(static_cast<int>(quit_code_));
}

MacDesktopHost::~MacDesktopHost() {
    progress_close();
}

// The texts are passed as arguments of "%s", so a percent sign in a macro's text is shown as it is
// and not read as a format.
MacBoxAnswer MacDesktopHost::box(MacBox kind, const std::string& caption, const std::string& text) {
    EnabledWhileUp up(frame_);
    switch (kind) {
    case MacBox::kMessage:
        _CVNMESSAGEBOXSIMPLE(frame_, CVNMB_STYLE(CVNMB_OK | CVNMB_NOTICE, 0), caption.c_str(), "%s", text.c_str());
        return MacBoxAnswer::kOk;
    case MacBox::kYesNoCancel:
        switch (_CVNMESSAGEBOXSIMPLE(nullptr, CVNMB_STYLE(CVNMB_YESNOCANCEL | CVNMB_QUESTION, 0), caption.c_str(),
                                     "%s", text.c_str())) {
        case IDYES: return MacBoxAnswer::kYes;
        case IDNO: return MacBoxAnswer::kNo;
        case IDCANCEL: return MacBoxAnswer::kCancel;
        default: return MacBoxAnswer::kOk;
        }
    case MacBox::kOkCancel:
        return _CVNMESSAGEBOXSIMPLE(nullptr, CVNMB_STYLE(CVNMB_OKCANCEL | CVNMB_QUESTION, 0), caption.c_str(), "%s",
                                    text.c_str()) == IDCANCEL
                   ? MacBoxAnswer::kCancel
                   : MacBoxAnswer::kOk;
    }
    return MacBoxAnswer::kOk;
}

bool MacDesktopHost::input_text(const std::string& caption, const std::string& prompt, std::string* text) {
    EnabledWhileUp up(frame_);
    char buffer[kTextMax + 1] = "";
    if (!CVNGETSTR(nullptr, nullptr, 0, prompt.c_str(), caption.c_str(), buffer, kTextMax, 0, TRUE)) return false;
    *text = buffer;
    return true;
}

bool MacDesktopHost::input_date(const std::string& caption, const std::string& prompt, int32_t* day) {
    EnabledWhileUp up(frame_);
    int32_t d = 0;
    if (!CVNGETDATE(nullptr, nullptr, 0, prompt.c_str(), caption.c_str(), &d)) return false;
    *day = d;
    return true;
}

bool MacDesktopHost::input_time(const std::string& caption, const std::string& prompt, int16_t* minutes) {
    // A time typed as hours and minutes ("9:30", "17.05"); another text
    // asks again.
    EnabledWhileUp up(frame_);
    for (;;) {
        char buffer[16] = "";
        if (!CVNGETSTR(nullptr, nullptr, 0, prompt.c_str(), caption.c_str(), buffer, 5, 0, TRUE)) return false;
        int h = 0, m = 0;
        char sep = 0, extra = 0;
        // The fourth field catches trailing characters: "9:30" gives n = 3 and 9 * 60 + 30 = 570
        // minutes, "9:30x" gives 4 and is refused, and "930" gives 1. A single minute digit is
        // accepted, so "9:5" is 545 minutes.
        const int n = std::sscanf(buffer, "%d%c%d%c", &h, &sep, &m, &extra);
        if (n == 3 && (sep == ':' || sep == '.') && h >= 0 && h < 24 && m >= 0 && m < 60) {
            *minutes = static_cast<int16_t>(h * 60 + m);
            return true;
        }
        CVNREFUSEDKEY();
    }
}

void MacDesktopHost::beep() { MessageBeep(0); }

int32_t MacDesktopHost::today() { return TODAY(); }

int16_t MacDesktopHost::now() { return NOW(); }

std::string MacDesktopHost::profile_read(const std::string& file, const std::string& section,
                                         const std::string& key) {
    // A missing key gives the same empty text as a key with an empty value, because the default
    // passed here is empty.
    char value[kProfileValueMax + 1] = "";
    if (file.empty()) GETCVNPROFILESTRING(section.c_str(), key.c_str(), "", value, sizeof value);
    else GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, file.c_str());
    return value;
}

bool MacDesktopHost::profile_write(const std::string& file, const std::string& section, const std::string& key,
                                   const std::string& value) {
    if (file.empty()) return WRITECVNPROFILESTRING(section.c_str(), key.c_str(), value.c_str()) != 0;
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

MacClipboard MacDesktopHost::clipboard_put(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return MacClipboard::kCannotOpen;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(frame_)) {
        GlobalFree(block);
        return MacClipboard::kCannotOpen;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    // After a successful SetClipboardData the system owns the block and it must not be freed here;
    // it is still ours only on failure.
    if (!put) {
        GlobalFree(block);
        return MacClipboard::kCannotOpen;
    }
    return MacClipboard::kOk;
}

MacClipboard MacDesktopHost::clipboard_get(std::string* text) {
    if (!OpenClipboard(frame_)) return MacClipboard::kCannotOpen;
    MacClipboard result = MacClipboard::kNoText;
    // The handle stays the clipboard's property: the text is copied out before CloseClipboard, and
    // the block is not freed.
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            // Bounded by the block's size: the text need not end inside it.
            const size_t size = GlobalSize(data);
            size_t n = 0;
            while (n < size && p[n] != 0) ++n;
            text->assign(p, n);
            GlobalUnlock(data);
            result = MacClipboard::kOk;
        }
    }
    CloseClipboard();
    return result;
}

bool MacDesktopHost::file_append_line(const std::string& name, bool append, const std::string& text) {
    // An append never truncates: a file that cannot be opened is left alone.
    HANDLE h = OpenForWriting(name, append ? OPEN_ALWAYS : CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return false;
    // OPEN_ALWAYS starts at offset 0, so without this move the new line would overwrite the
    // beginning of the file.
    if (append && !SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END)) {
        CloseHandle(h);
        return false;
    }
    const std::string line = text + "\r\n";
    const bool ok = WriteAll(h, line.data(), line.size());
    CloseHandle(h);
    return ok;
}

// Reads at most 61 + 64 * 256 = 16445 bytes and leaves the rest of a longer file unread. An empty
// file gives false, just like one that cannot be opened.
bool MacDesktopHost::read_file(const std::string& name, std::vector<uint8_t>* bytes) {
    HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bytes->assign(kMenuFileMax, 0);
    DWORD total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, bytes->data() + total, kMenuFileMax - total, &got, nullptr) || got == 0) break;
        total += got;
        if (total == kMenuFileMax) break;
    }
    CloseHandle(h);
    bytes->resize(total);
    return total > 0;
}

bool MacDesktopHost::write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    HANDLE h = OpenForWriting(name, CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = WriteAll(h, bytes.data(), bytes.size());
    CloseHandle(h);
    // CREATE_ALWAYS has already destroyed the old contents, so a half-written file is removed. A
    // failed open returns earlier and deletes nothing.
    if (!ok) DeleteFileA(name.c_str());
    return ok;
}

std::string MacDesktopHost::user(int which) {
    char login[9] = "", full[128] = "";
    if (!GETUSER(login, full)) return {};
    return which == 0 ? login : full;
}

int MacDesktopHost::menu_show(const std::string& caption, const MacroMenu& menu, int selected) {
    return MacMenuDialog(frame_, caption, menu, selected);
}

void MacDesktopHost::toolbar_load(uint16_t bar, const std::string& file) {
    // The bar named by its window word, or the one that started the macro.
    const uintptr_t word = bar ? bar : static_cast<uintptr_t>(pump_.state().toolbar);
    HWND window = reinterpret_cast<HWND>(word);
    if (word && ISMACROTOOLBAR(window)) READMACROTOOLBAR(window, file.c_str());
}

bool MacDesktopHost::progress_open(bool with_cancel) {
    // A second open is refused while the first window still exists; a handle whose window has gone
    // is replaced.
    if (progress_ && IsWindow(progress_)) return false;
    progress_ = CREATESTATUSWINDOW(Program().instance, nullptr, with_cancel ? TRUE : FALSE);
    if (!progress_) return false;
    RECT r;
    GetWindowRect(progress_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centred before it is shown: on a screen 1920 wide a window of 400 gets x = (1920 - 400) / 2
    // = 760. SWP_NOSIZE makes the two size zeros meaningless.
    SetWindowPos(progress_, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    return true;
}

bool MacDesktopHost::progress_close() {
    if (!progress_) return false;
    if (IsWindow(progress_)) DESTROYSTATUSWINDOW(progress_);
    progress_ = nullptr;
    return true;
}

bool MacDesktopHost::progress_text(const std::string& text) {
    return progress_ && SETSTATUSTEXT(progress_, text.c_str());
}

bool MacDesktopHost::progress_percent(int percent) {
    return progress_ && SETSTATUSSCALE(progress_, percent);
}

int MacDesktopHost::progress_cancelled() {
    if (!progress_) return -1;
    return DIDSTATUSWINDOWCANCEL(progress_) ? 1 : 0;
}

void MacDesktopHost::wait_for_user() {
    pump_.wait_for_escape();
}

// Tries the first word as a program, then the viewer for the extension, then the line as it came.
// "notepad a.txt" is split at the first blank and started as "notepad.exe" in quotes, followed by
// the tail " a.txt" with its blank.
bool MacDesktopHost::launch(const std::string& command_line) {
    const size_t blank = command_line.find(' ');
    std::string program = command_line.substr(0, blank);
    const std::string tail = blank == std::string::npos ? std::string() : command_line.substr(blank);
    if (program.empty()) return false;
    const size_t slash = program.find_last_of("\\/:");
    const size_t dot = program.find_last_of('.');
    // A dot counts as an extension only behind the last path separator: C:\v1.2\edit still gets
    // .exe.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) program += ".exe";
    if (Start("\"" + program + "\"" + tail)) return true;
    // A document: the program that [Extensions] of WIN.INI names for its
    // extension, with the whole command line as its argument.
    const size_t ext_dot = command_line.find_last_of('.');
    if (ext_dot != std::string::npos) {
        // The extension runs from the last dot of the whole line to the next blank: "a.txt /p"
        // gives 3 characters, txt. Without a blank the length wraps to a huge value and substr
        // takes the rest.
        const std::string ext = command_line.substr(ext_dot + 1, command_line.find(' ', ext_dot) - ext_dot - 1);
        char keys[2048] = "";
        const DWORD n = GetProfileStringA("Extensions", nullptr, "", keys, sizeof keys);
        for (const char* k = keys; k < keys + n && *k; k += std::strlen(k) + 1) {
            if (lstrcmpiA(k, ext.c_str()) != 0) continue;
            char value[260] = "";
            GetProfileStringA("Extensions", k, "", value, sizeof value);
            std::string viewer = value;
            // Only the first word of the entry is used: "notepad.exe ^.txt" leaves notepad.exe.
            viewer = viewer.substr(0, viewer.find(' '));
            if (!viewer.empty() && Start(viewer + " " + command_line)) return true;
        }
    }
    return Start(command_line);
}

namespace {

// One conversation for one transaction: act runs on it when a server
// answers; false when none does or act fails.
template <class Act>
bool OnConversation(CVNDDESERVICE service, const std::string& server, const std::string& topic, Act&& act) {
    if (service == 0 || server.empty() || topic.empty()) return false;
    const CVNDDECONV conv = DDECONNECT(service, 1, server.c_str(), topic.c_str(), 0);
    if (conv == 0) return false;
    const bool ok = act(conv);
    // The conversation is closed whether act succeeded or not, so each transaction needs a new
    // one.
    DDEDISCONNECT(conv);
    return ok;
}

}  // namespace

bool MacDesktopHost::dde_test(const std::string& service, const std::string& topic) {
    return OnConversation(dde_service_, service, topic, [](CVNDDECONV) { return true; });
}

bool MacDesktopHost::dde_execute(const std::string& service, const std::string& topic, const std::string& command) {
    std::string text = command;
    return OnConversation(dde_service_, service, topic, [&](CVNDDECONV conv) {
        return DDETRANSACTION(conv, CVNDDE_EXECUTE, nullptr, CF_TEXT, text.data(),
                              static_cast<DWORD>(text.size() + 1)) == CVNDDE_OK;
    });
}

bool MacDesktopHost::dde_poke(const std::string& service, const std::string& topic, const std::string& item,
                              const std::string& text) {
    std::string data = text;
    return OnConversation(dde_service_, service, topic, [&](CVNDDECONV conv) {
        return !item.empty() && DDETRANSACTION(conv, CVNDDE_POKE, item.c_str(), CF_TEXT, data.data(),
                                               static_cast<DWORD>(data.size() + 1)) == CVNDDE_OK;
    });
}

bool MacDesktopHost::dde_request(const std::string& service, const std::string& topic, const std::string& item,
                                 std::string* data) {
    // 128 bytes: the text and its NUL.
    char buffer[128] = "";
    const bool ok = OnConversation(dde_service_, service, topic, [&](CVNDDECONV conv) {
        if (item.empty()) return false;
        const DWORD r = DDETRANSACTION(conv, CVNDDE_REQUEST, item.c_str(), CF_TEXT, buffer, sizeof buffer);
        return r == CVNDDE_OK || r == CVNDDE_ERR_NODATA;
    });
    // A reply that fills the buffer need not end with a NUL, so the last byte is set and at most
    // 127 characters remain.
    buffer[sizeof buffer - 1] = 0;
    if (ok) *data = buffer;
    return ok;
}

}  // namespace zmacro
