// Macro tool bars, macros and launching.
#include "contact/card/toolbars.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/programs.h"
#include "common/textload.h"
#include "contact/card/cardmacros.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "platform/cvndde.h"
#include "platform/cvnmail.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Connects the card frame to the macro, launch, mail and DDE libraries. FrameState holds the four
// macro tool bars, the one shown and the Macro pop-up, while the program object holds the playing
// and recording flags and the DDE client. The Play and Record commands only ask the macro library
// to start or stop; flags, menu items and the frame's enabled state change later, in the Started
// and Stopped functions. The bars have to exist before their files are read, and be written before
// they are destroyed.
constexpr char kSection[] = "Contact Manager";
constexpr uint16_t kLaunchBarWidth = 160;

const LaunchMenuEntry kLaunchEntries[] = {
    {CMD_LAUNCH_WP, kProgramWordProcessor, 0, "F6"},
    {CMD_LAUNCH_TIME, kProgramTimeManager, 0, "F7"},
    {CMD_LAUNCH_MAIL, kProgramMail, 0, "Shift+F7"},
    {0, 0, 0, nullptr},
    {CMD_LAUNCH_CLOCK, kProgramGlobalClock, 0, ""},
    {CMD_LAUNCH_DIALER, kProgramDialer, 0, "Shift+F8"},
    {CMD_LAUNCH_CALC, kProgramCalculator, 0, "F9"},
};
// The 7 counts the rows of kLaunchEntries, the all-zero row included. Nothing ties it to the
// array, so a new row needs a new count here.
const LaunchMenuDesc kLaunchMenu = {CMD_LAUNCH_USER_FIRST, 7, kLaunchEntries};

const LaunchBarEntry kLaunchBarEntries[] = {
    {kProgramWordProcessor, 0}, {kProgramTimeManager, 0}, {kProgramMail, 0},
    {kProgramGlobalClock, 0},   {kProgramDialer, 0},      {kProgramCalculator, 0},
};
const LaunchBarDesc kLaunchBar = {kLaunchBarWidth, 0, 6, kLaunchBarEntries};

// Null both for a window without frame state and when no bar is shown.
HWND Shown(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s ? s->shownToolbar : nullptr;
}

// bar counts from 1, so bar 1 looks up the key sToolBar1.
void ToolbarFile(int bar, char* out, int size) {
    char key[16];
    std::snprintf(key, sizeof key, "sToolBar%d", bar);
    GETCVNPROFILESTRING(kSection, key, "", out, size);
}

// MAKEINTRESOURCEA carries the program number in the pointer argument and keeps only its low 16
// bits, so program numbers have to fit in those.
BOOL Launch(uint32_t program, int show) {
    return CVNLAUNCH(MAKEINTRESOURCEA(program), "", show);
}

// The Macro pop-up's first (Play) and second (Record) items.
void SetMacroItem(HWND frame, int position, UINT id, UINT textId) {
    // ModifyMenuA replaces id and text together, and without MF_GRAYED the item comes back
    // enabled. Greying therefore has to follow this call.
    FrameState* s = GetFrameState(frame);
    if (!s || !s->macroPopup) return;
    ModifyMenuA(s->macroPopup, position, MF_BYPOSITION | MF_STRING, id, TextLoad(textId));
}

// Passing true is only a request: the item stays grey when FrameCommandEnabled refuses its
// command. The id is read from the menu at that moment, so a change by SetMacroItem must come
// first.
void EnableMacroItem(HWND frame, int position, bool enable) {
    FrameState* s = GetFrameState(frame);
    if (!s || !s->macroPopup) return;
    UINT id = GetMenuItemID(s->macroPopup, position);
    bool allowed = enable && FrameCommandEnabled(frame, id);
    EnableMenuItem(s->macroPopup, position, MF_BYPOSITION | (allowed ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

// Starts the time manager at most once per call. With launchFirst it starts before the only
// connection attempt; without it, a failed first attempt leads to a launch and one more try. The
// launch result is not used, since the conversation decides the outcome.
int TimeExecute(HWND frame, const char* command, bool launchFirst) {
    if (launchFirst) LaunchTimeManager(frame);
    ContactProgram& p = Program();
    // Registered on first use and kept for later calls. After a failed registration the field
    // stays 0, so the next call tries again.
    if (!p.ddeClient) p.ddeClient = DDEREGISTERSERVICE(p.instance, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    CVNDDECONV conv = p.ddeClient ? DDECONNECT(p.ddeClient, 1, "ZTIME", "COMMAND", 0) : 0;
    if (!conv && !launchFirst) {
        LaunchTimeManager(frame);
        conv = p.ddeClient ? DDECONNECT(p.ddeClient, 1, "ZTIME", "COMMAND", 0) : 0;
    }
    if (!conv) {
        _OOPS("%s", TextLoad(IDS_NO_ZTIME));
        return 0;
    }
    // A writable copy with its terminator: "[ViewToday]" has 11 characters and goes out as 12
    // bytes.
    std::vector<char> text(command, command + std::strlen(command) + 1);
    DDETRANSACTION(conv, CVNDDE_EXECUTE, nullptr, CF_TEXT, text.data(), static_cast<DWORD>(text.size()));
    DDEDISCONNECT(conv);
    return 1;
}

int TimeShowToday(HWND frame) { return TimeExecute(frame, "[ViewToday]", true); }
int TimeShowTaskList(HWND frame) { return TimeExecute(frame, "[ViewTaskList]", true); }

void FrameEndDdeClient() {
    ContactProgram& p = Program();
    if (p.ddeClient) DDEUNREGISTERSERVICE(p.ddeClient);
    // Zero makes a second call harmless and lets a later TimeExecute register again.
    p.ddeClient = 0;
}

HWND FrameCreateMacroToolbar(HWND frame) {
    return CREATEMACROTOOLBAR(Program().instance, frame, ID_MACRO_TOOLBAR, kProgramContact);
}

HWND FrameCreateLaunchBar(HWND frame) {
    return CREATELAUNCHBAR(Program().instance, frame, ID_LAUNCHBAR, &kLaunchBar);
}

HMENU FrameCreateLaunchMenu() { return CREATELAUNCHMENU(0, kProgramContact, &kLaunchMenu); }

int FrameLaunchBarWidth() { return kLaunchBarWidth; }

// Slot i goes with key i + 1, so toolbars[0] reads the file named by sToolBar1.
// FrameWriteMacroToolbars uses the same pairing, and both pass over empty slots.
void FrameReadMacroToolbars(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    for (int i = 0; i < 4; ++i) {
        char file[80];
        ToolbarFile(i + 1, file, sizeof file);
        if (s->toolbars[i]) READMACROTOOLBAR(s->toolbars[i], file);
    }
}

void FrameWriteMacroToolbars(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    for (int i = 0; i < 4; ++i) {
        char file[80];
        ToolbarFile(i + 1, file, sizeof file);
        if (s->toolbars[i]) WRITEMACROTOOLBAR(s->toolbars[i], file);
    }
}

void FrameDestroyMacroToolbars(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    // Taken by reference so that the null lands in the array itself; a later read or write then
    // skips the slot.
    for (HWND& bar : s->toolbars) {
        if (bar) DESTROYMACROTOOLBAR(bar);
        bar = nullptr;
    }
    s->shownToolbar = nullptr;
}

// Either flag turns the command into a stop, so Record pressed during playback ends the playback.
// FrameMacroPlay decides the same way.
void FrameMacroRecord(HWND frame) {
    ContactProgram& p = Program();
    if (p.playing || p.recording) STOPMACRO(frame, Shown(frame));
    else RECORDMACRO(frame, Shown(frame));
}

void FrameMacroPlay(HWND frame) {
    ContactProgram& p = Program();
    if (p.playing || p.recording) STOPMACRO(frame, Shown(frame));
    else PLAYMACRO(frame, Shown(frame));
}

bool FrameMacroCommandStops(UINT command) {
    ContactProgram& p = Program();
    if (command != CMD_MACRO_PLAY && command != CMD_MACRO_RECORD) return false;
    return (p.playing || p.recording) && MacroRightsAllow(static_cast<uint16_t>(command), p.rights);
}

bool FrameTranslateMacroStopKey(HWND frame, HACCEL table, const MSG* msg) {
    ContactProgram& p = Program();
    if (!table || !msg || msg->message != WM_KEYDOWN || !(p.playing || p.recording)) return false;
    // With a null buffer the call only returns the number of entries, which sizes the vector for
    // the real copy.
    int n = CopyAcceleratorTableA(table, nullptr, 0);
    if (n <= 0) return false;
    std::vector<ACCEL> keys(static_cast<size_t>(n));
    n = CopyAcceleratorTableA(table, keys.data(), n);
    // Builds the modifier set in the form of ACCEL::fVirt: Ctrl and Shift held give 1 + 8 + 4 =
    // 13. Since FVIRTKEY is always in it, entries defined by character code never match.
    BYTE state = FVIRTKEY;
    if (GetKeyState(VK_SHIFT) < 0) state |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0) state |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0) state |= FALT;
    for (int i = 0; i < n; ++i) {
        const ACCEL& a = keys[static_cast<size_t>(i)];
        if (a.key != msg->wParam || (a.fVirt & (FVIRTKEY | FSHIFT | FCONTROL | FALT)) != state) continue;
        // The first matching entry decides. If its command would not stop the macro, the key is
        // left to the caller.
        if (!FrameMacroCommandStops(a.cmd)) return false;
        // Sent straight to the frame, so the grey menu item does not block it. The 1 in the high
        // word marks an accelerator, as TranslateAccelerator does.
        SendMessageA(frame, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return true;
    }
    return false;
}

void FrameMacroStop(HWND frame) { STOPMACRO(frame, Shown(frame)); }
void FrameEditMacroToolbar(HWND frame) { EDITMACROTOOLBAR(frame, Shown(frame)); }
void FrameLoadMacroToolbar(HWND frame) { LOADMACROTOOLBAR(frame, Shown(frame)); }

void FrameMacroPlayStarted(HWND frame) {
    ContactProgram& p = Program();
    // Focus is dropped before the frame is disabled, so that a disabled window does not keep the
    // keyboard.
    if (GetActiveWindow() == frame) SetFocus(nullptr);
    EnableWindow(frame, FALSE);
    p.playing = true;
    EnableMacroItem(frame, 1, false);
    DrawMenuBar(frame);
}

// Unlike playback, recording leaves the frame enabled. The Record item becomes the stop command
// and Play goes grey.
void FrameMacroRecordStarted(HWND frame) {
    Program().recording = true;
    SetMacroItem(frame, 1, CMD_MACRO_STOP, IDS_MACRO_STOPRECORD);
    EnableMacroItem(frame, 0, false);
    DrawMenuBar(frame);
}

// Serves the end of playing and of recording alike, so it undoes the steps of both.
void FrameMacroStopped(HWND frame) {
    ContactProgram& p = Program();
    // A field value the macro set is stored at the end of its run.
    MacroFinishPendingEdit();
    EnableWindow(frame, TRUE);
    if (GetActiveWindow() == frame) {
        // Clearing the focus first makes the next call a real change, so the frame gets
        // WM_SETFOCUS even if it had the focus already.
        SetFocus(nullptr);
        SetFocus(frame);
    }
    p.playing = false;
    p.recording = false;
    // The Record command has to be back in the menu before EnableMacroItem reads the item's id.
    SetMacroItem(frame, 1, CMD_MACRO_RECORD, IDS_MACRO_RECORD);
    EnableMacroItem(frame, 0, true);
    EnableMacroItem(frame, 1, true);
    DrawMenuBar(frame);
}

HWND MacroGetToolbar(HWND frame) { return Shown(frame); }

BOOL LaunchMacroManager() { return CVNLAUNCHSAY(GetActiveWindow(), MAKEINTRESOURCEA(0), "", SW_SHOWNORMAL); }
BOOL LaunchWordProcessor(HWND, bool minimised) {
    // SW_SHOWMINNOACTIVE leaves the window now active as it is.
    return Launch(kProgramWordProcessor, minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
}
BOOL LaunchTimeManager(HWND) { return Launch(kProgramTimeManager, SW_SHOWNORMAL); }
BOOL LaunchMail(HWND) { return Launch(kProgramMail, SW_SHOWNORMAL); }
BOOL LaunchDialer(HWND) { return Launch(kProgramDialer, SW_SHOWNORMAL); }

BOOL MailCompose(HWND frame, UINT kind) { return COMPOSE_MAILITEM(frame, 0, kind); }

BOOL FrameLaunchMenuItem(uint32_t program) { return LAUNCHFROMMENU(0, program); }
BOOL FrameLaunchUserItem(int index) { return LAUNCHFROMMENUUSER(index); }

}  // namespace contact
