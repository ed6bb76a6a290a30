// CvnMacroFrame: the macro manager's MDI frame, its state and the services
// the rest of the program calls on it.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <string>

namespace zmacro {

struct MacRunContext;   // macro/run/run.h

// The frame's state (its window words as named fields), in slot 0.
struct FrameState {
    HWND mdiClient = nullptr;
    HWND toolBar = nullptr;
    HWND status = nullptr;
    bool started = false;          // the start-up created the windows
    int lineHeight = 0;            // of the code views: the frame's character height plus leading
    int runMode = 0;               // MacRunMode
    bool paused = false;
    HWND walk = nullptr;           // the macro window MacWindowNext goes on from
    HWND floating = nullptr;       // the floating tool window
    HMENU launchPopup = nullptr;   // the "&Other" pop-up, when it was built
    bool menuHelpPushed = false;   // a menu item's help context is on the stack
    std::deque<std::string> handedOver;   // command lines of second starts, not yet run
    std::shared_ptr<MacRunContext> run;   // the runs of macros
    UINT unhandled = 0;            // the last command that nothing carried out (0: none)
};

constexpr int kFrameStateSlot = 0;
constexpr int kFrameExtraBytes = sizeof(LONG_PTR);

FrameState* GetFrameState(HWND frame);

extern "C" LRESULT CALLBACK MACROFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam);

// Private messages of the frame.
constexpr UINT kFrameShowHelp = WM_USER + 6;     // from the F1 hook
constexpr UINT kFrameLoadFile = WM_USER + 8;     // lParam: file name; load into the active window
constexpr UINT kFrameRunHandedOver = WM_USER + 20;   // run the oldest handed-over command line

// The MDI client's active macro window, or 0.
HWND MacFrameActiveWindow(HWND frame);
// 1 when the program may close: no macro runs (unless the session ends)
// and every macro window's unsaved prompt went on.
int MacFrameCanClose(HWND frame, bool ending);
void MacFrameUpdateRecentMenu(HWND frame);
void MacFrameAddRecentFile(HWND frame, const char* name);
// Sets the run mode and the paused flag and shows them in the tool windows.
void MacFrameSetRunState(HWND frame, int mode, bool paused);
void MacLaunchCommand(UINT id);
void MacLaunchUserCommand(UINT id);
void MacAbout(HWND frame);
// Greys the commands that later parts of the program carry out (recording).

}  // namespace zmacro
