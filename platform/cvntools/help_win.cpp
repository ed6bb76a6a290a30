// The help stack of a program: the help file, the frame that owns the help
// window and a stack of help contexts; the top one is current. Help is shown
// through WinHelp, or through a replacement that tests install.
#include <windows.h>

#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/cvntools.h"

namespace {

struct HelpStack {
    HWND frame = nullptr;
    std::string file;
    std::vector<DWORD> contexts;
    bool shown = false;  // WinHelp was called, so HELP_QUIT is due at the end
};

// Handles given out and not destroyed: a stale or foreign handle is refused.
std::mutex g_lock;
std::set<HelpStack*> g_stacks;
CVNWINHELPPROC g_winHelp = nullptr;

const size_t kMaxDepth = 256;

HelpStack* Lookup(HANDLE handle) {
    auto* s = static_cast<HelpStack*>(handle);
    return g_stacks.count(s) ? s : nullptr;
}

BOOL CallWinHelp(HWND frame, const std::string& file, UINT command, ULONG_PTR data) {
    CVNWINHELPPROC proc = g_winHelp;
    return proc ? proc(frame, file.c_str(), command, data) : WinHelpA(frame, file.c_str(), command, data);
}

// A bare file name is looked for in the program directory.
std::string Resolve(const char* name) {
    std::string file = name;
    if (file.find_first_of("\\/:") != std::string::npos) return file;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return file;
    std::string dir(path, n);
    size_t slash = dir.find_last_of("\\/");
    if (slash == std::string::npos) return file;
    std::string full = dir.substr(0, slash + 1) + file;
    return full.size() < MAX_PATH ? full : file;
}

}  // namespace

extern "C" {

CVNWINHELPPROC CVNAPI SETWINHELPPROC(CVNWINHELPPROC proc) {
    std::lock_guard<std::mutex> guard(g_lock);
    CVNWINHELPPROC old = g_winHelp;
    g_winHelp = proc;
    return old;
}

HANDLE CVNAPI CREATEHELPSTACK(HWND frame, const char* helpFile) {
    if (!helpFile || !*helpFile) return nullptr;
    size_t len = 0;
    while (len < MAX_PATH && helpFile[len]) ++len;
    if (len >= MAX_PATH) return nullptr;
    auto* s = new (std::nothrow) HelpStack;
    if (!s) return nullptr;
    s->frame = frame;
    s->file = Resolve(helpFile);
    std::lock_guard<std::mutex> guard(g_lock);
    g_stacks.insert(s);
    return s;
}

void CVNAPI DESTROYHELPSTACK(HANDLE stack) {
    HelpStack* s;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        s = Lookup(stack);
        if (!s) return;
        g_stacks.erase(s);
    }
    if (s->shown) CallWinHelp(s->frame, s->file, HELP_QUIT, 0);
    delete s;
}

BOOL CVNAPI PUSHHELPCONTEXT(HANDLE stack, DWORD context) {
    std::lock_guard<std::mutex> guard(g_lock);
    HelpStack* s = Lookup(stack);
    if (!s) return FALSE;
    // A runaway caller that never pops loses its oldest contexts, not memory.
    if (s->contexts.size() >= kMaxDepth) s->contexts.erase(s->contexts.begin());
    s->contexts.push_back(context);
    return TRUE;
}

DWORD CVNAPI POPHELPCONTEXT(HANDLE stack) {
    std::lock_guard<std::mutex> guard(g_lock);
    HelpStack* s = Lookup(stack);
    if (!s) return 0;
    if (!s->contexts.empty()) s->contexts.pop_back();
    return s->contexts.empty() ? 0 : s->contexts.back();
}

DWORD CVNAPI GETHELPCONTEXT(HANDLE stack) {
    std::lock_guard<std::mutex> guard(g_lock);
    HelpStack* s = Lookup(stack);
    return s && !s->contexts.empty() ? s->contexts.back() : 0;
}

BOOL CVNAPI SHOWHELPCONTEXT(HANDLE stack, DWORD context) {
    HWND frame;
    std::string file;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        HelpStack* s = Lookup(stack);
        if (!s) return FALSE;
        if (context == 0 && !s->contexts.empty()) context = s->contexts.back();
        s->shown = true;
        frame = s->frame;
        file = s->file;
    }
    // WinHelp runs outside the lock: a replacement may call back in.
    if (context == 0) return CallWinHelp(frame, file, HELP_CONTENTS, 0);
    return CallWinHelp(frame, file, HELP_CONTEXT, context);
}

}  // extern "C"
