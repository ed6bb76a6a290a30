// Start-up, the message loop with its idle tasks, and the last steps of
// the mail program.
#include "mail/program.h"

#include <mmsystem.h>

#include <cstring>

#include "common/suitemsg.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/mailboxes.h"
#include "mail/mailwindow.h"
#include "mail/resource.h"
#include "platform/ctl3d.h"
#include "platform/cvnworld.h"

namespace zmail {

namespace {

// Takes the mail program from its start to its end. MailWinMain either hands over to a frame that
// already runs or goes through MailStartInstance, MailMessageLoop and MailEndInstance, which share
// the one MailProgram that Program() returns. MailEndInstance also cleans up after a start that
// failed midway, so it tests what is there and clears it. Queued messages pass the filters of
// MailTranslate, and idle tasks run while the queue is empty.
UINT_PTR RealSetTimer(HWND w, UINT_PTR id, UINT ms) { return SetTimer(w, id, ms, nullptr); }
BOOL RealKillTimer(HWND w, UINT_PTR id) { return KillTimer(w, id); }
BOOL RealFlash(HWND w, BOOL invert) { return FlashWindow(w, invert); }
BOOL RealBeep(UINT type) { return MessageBeep(type); }
// A null or empty name answers FALSE before PlaySoundA is reached, where a null name would stop
// the sound now playing. SND_NODEFAULT keeps a missing file silent instead of playing the system's
// default sound.
BOOL RealPlay(const char* file) {
    return file && *file && PlaySoundA(file, nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

int LoadFromProgram(unsigned id, char* text, int size) {
    return LoadStringA(Program().instance, id, text, size);
}

// The program directory: the folder of this program's file, with its
// trailing backslash.
bool ProgramFolder(char* out, size_t size) {
    DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
    // A path that does not fit is cut and reported as n equal to size, so with 260 bytes the
    // longest accepted path has 259 characters.
    if (n == 0 || n >= size) return false;
    char* slash = std::strrchr(out, '\\');
    if (!slash) return false;
    slash[1] = 0;
    return true;
}

HMODULE LoadControls() {
    char path[MAX_PATH];
    // sizeof counts the terminator, 11 bytes for the name, so a folder of 249 characters just fits
    // in 260.
    if (!ProgramFolder(path, sizeof path) || std::strlen(path) + sizeof "cvnctl.dll" > sizeof path) return nullptr;
    std::strcat(path, "cvnctl.dll");
    return LoadLibraryA(path);
}

// The frame's place from the profile (the settings are read in full later,
// by the frame's creation).
FramePlacement ReadPlacement() {
    MailSettings s;
    // The caption names the profile section, so it must be loaded before this runs. Each cast
    // below keeps the low 16 bits: a stored 65436 comes out as -100.
    const char* section = Program().caption;
    s.frameState = static_cast<int16_t>(GETCVNPROFILEINT(section, "iMailIconic", 0));
    s.frameX = static_cast<int16_t>(GETCVNPROFILEINT(section, "iMailXpos", -32768));
    s.frameY = static_cast<int16_t>(GETCVNPROFILEINT(section, "iMailYpos", -32768));
    s.frameWidth = static_cast<int16_t>(GETCVNPROFILEINT(section, "iMailWidth", -32768));
    s.frameHeight = static_cast<int16_t>(GETCVNPROFILEINT(section, "iMailHeight", -32768));
    return MailReadFramePlacement(s, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void UnregisterClasses(HINSTANCE instance) {
    for (const char* c : {kFrameClass, kInboxClass, kOutboxClass, kFoldClass, kMdiClass}) UnregisterClassA(c, instance);
}

}  // namespace

SystemCalls RealSystemCalls() { return {RealSetTimer, RealKillTimer, RealFlash, RealBeep, RealPlay}; }

MailProgram& Program() {
    static MailProgram program;
    return program;
}

bool MailRegisterClasses(HINSTANCE instance) {
    WNDCLASSA frame = {};
    frame.style = CS_HREDRAW | CS_VREDRAW;
    frame.lpfnWndProc = ZMAILWNDPROC;
    frame.cbWndExtra = sizeof(LONG_PTR);
    frame.hInstance = instance;
    frame.hIcon = LoadIconA(instance, "ZmailIcon");
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frame.lpszClassName = kFrameClass;
    if (!RegisterClassA(&frame)) return false;
    return InboxRegister(instance) && OutboxRegister(instance) && MailWndRegister(instance);
}

bool ActivatePreviousInstance(int show) {
    HWND other = FindWindowA(kFrameClass, nullptr);
    if (!other) return false;
    // A start that asks for a minimized window leaves the running frame as it is but still answers
    // true, since a frame exists.
    if (show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE) return true;
    if (IsIconic(other)) {
        ShowWindow(other, SW_RESTORE);
    } else {
        PostMessageA(other, WM_ACTIVATE, WA_ACTIVE, 0);
        SetForegroundWindow(other);
    }
    return true;
}

HWND MailStartInstance(HINSTANCE instance, int show) {
    MailProgram& p = Program();
    p.instance = instance;
    p.texts = TextSlots(LoadFromProgram);
    p.ctl3d = Ctl3dRegister(instance) != 0;
    Ctl3dAutoSubclass(instance);
    p.menuBar = LoadMenuA(instance, "ZmailMenu");
    if (!p.menuBar || !MailRegisterClasses(instance)) {
        MailEndInstance(instance);
        return nullptr;
    }
    p.windowPopup = GetSubMenu(p.menuBar, 5);
    p.controls = LoadControls();
    if (!p.controls || !suitemsg::RegisterMessages()) {
        MailEndInstance(instance);
        return nullptr;
    }
    LoadStringA(instance, IDS_CAPTION, p.caption, sizeof p.caption);
    FramePlacement place = ReadPlacement();
    int width = place.defaultSize ? CW_USEDEFAULT : place.width;
    int height = place.defaultSize ? CW_USEDEFAULT : place.height;
    HWND frame = CreateWindowExA(0, kFrameClass, p.caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.x, place.y,
                                 width, height, nullptr, p.menuBar, instance, nullptr);
    if (!frame) {
        p.menuBar = nullptr;  // destroyed with the window that failed
        MailEndInstance(instance);
        return nullptr;
    }
    // A saved state of 2 maximizes the frame only for a normal start; a start asked to be
    // minimized, say, keeps its own show value.
    ShowWindow(frame, show == SW_SHOWNORMAL && place.state == 2 ? SW_SHOWMAXIMIZED : show);
    UpdateWindow(frame);
    MailRowBitmapsAcquire(instance);
    p.frameAccel = LoadAcceleratorsA(instance, "ZmailAccel");
    SET_MACRORECORDING(FALSE);
    SET_MACROPLAYING(FALSE);
    SET_MAILPROGRAM(1);
    // The start command waits in the mailbox until the command strings of
    // the program stand: handed out now it would be lost.
    SET_MAILOPTIONS(0, 0);
    return frame;
}

void MailEndInstance(HINSTANCE instance) {
    MailProgram& p = Program();
    if (p.helpCursor) DestroyCursor(p.helpCursor);
    p.helpCursor = nullptr;
    if (p.bitmaps.uses > 0) MailRowBitmapsRelease();
    // The frame goes before the classes are unregistered, since a class with a living window
    // cannot be unregistered. IsWindow covers a frame that is already destroyed.
    if (p.frame && IsWindow(p.frame)) DestroyWindow(p.frame);
    if (p.controls) FreeLibrary(p.controls);
    p.controls = nullptr;
    if (p.ctl3d) Ctl3dUnregister(instance);
    p.ctl3d = false;
    if (p.world) {
        DESTROYWORLD(nullptr);
        p.world = false;
        MailAnnounce(nullptr, suitemsg::kEnding);
        Sleep(0);
    }
    for (HACCEL& a : p.childAccels) {
        if (a) DestroyAcceleratorTable(a);
        a = nullptr;
    }
    if (p.frameAccel) DestroyAcceleratorTable(p.frameAccel);
    p.frameAccel = p.accelInForce = nullptr;
    // A menu attached to a window is destroyed with it, so once the frame is gone the handle may
    // be stale and IsMenu drops it. What remains, such as the menu of a start that failed before
    // the frame, is destroyed here with its popups.
    if (p.menuBar && !IsMenu(p.menuBar)) p.menuBar = nullptr;
    if (p.menuBar) DestroyMenu(p.menuBar);
    p.menuBar = p.windowPopup = nullptr;
    UnregisterClasses(instance);
    p.frame = p.mdiClient = nullptr;
    p.ready = p.helpMode = false;
    p.modeless = nullptr;
    p.idle = IdleTasks();
}

namespace {

// The order decides who wins a shared key: the MDI client's system keys such as Ctrl+F4, then the
// active child's table, then the frame's. Both tables send their commands to the frame.
bool Accelerated(MailProgram& p, MSG* msg) {
    if (p.mdiClient && TranslateMDISysAccel(p.mdiClient, msg)) return true;
    if (p.frame && p.accelInForce && TranslateAcceleratorA(p.frame, p.accelInForce, msg)) return true;
    return p.frame && p.frameAccel && TranslateAcceleratorA(p.frame, p.frameAccel, msg);
}

bool AltRelease(const MSG& m) {
    return (m.message == WM_SYSKEYUP || m.message == WM_KEYUP) && (m.wParam == VK_MENU || m.wParam == VK_LMENU ||
                                                                   m.wParam == VK_RMENU);
}

}  // namespace

bool MailTranslate(MSG* msg) {
    MailProgram& p = Program();
    if (p.modeless && IsDialogMessageA(p.modeless, msg)) return false;
    if (Accelerated(p, msg)) {
        // Remembered for the release: Alt down is dispatched, Alt with a key is taken here, and
        // the Alt release that follows is swallowed once below.
        if (msg->message == WM_SYSKEYDOWN) p.altTaken = true;
        return false;
    }
    // The default window procedure would take the release for Alt pressed
    // alone and put the menu bar into menu mode.
    if (AltRelease(*msg) && p.altTaken) {
        p.altTaken = false;
        return false;
    }
    // A later Alt combination that no accelerator took clears the mark, so its release reaches the
    // window procedure. Pressing Alt by itself leaves the mark as it is.
    if (msg->message == WM_SYSKEYDOWN && msg->wParam != VK_MENU) p.altTaken = false;
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return true;
}

int MailMessageLoop() {
    MSG msg;
    for (;;) {
        // After every idle task the queue is looked at again, so a waiting message is held up by
        // one task at most. WaitMessage puts the thread to sleep only when no task ran.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            MailTranslate(&msg);
        } else if (!IdleTaskRunNext()) {
            WaitMessage();
        }
    }
}

bool IdleTaskRunNext() { return Program().idle.RunNext(); }
int IdleTaskAdd(IdleTasks::Task task, uintptr_t word) { return Program().idle.Add(task, word); }
bool IdleTaskRemove(int slot) { return Program().idle.Remove(slot); }

int MailWinMain(HINSTANCE instance, LPSTR, int show) {
    if (FindWindowA(kFrameClass, nullptr)) {
        ActivatePreviousInstance(show);
        return 0;
    }
    HWND frame = MailStartInstance(instance, show);
    int result = frame ? MailMessageLoop() : 0;
    // After a failed start this is the second call; the first one cleared the handles and flags,
    // so it finds nothing left to free.
    MailEndInstance(instance);
    return result;
}

}  // namespace zmail
