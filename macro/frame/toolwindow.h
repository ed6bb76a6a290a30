// CvnMacroTool: the tool bar along the top of the frame (nine picture
// buttons) and the floating tool window shown while a macro plays (Stop,
// Pause, Play). The buttons are the controls library's bitmap buttons;
// their pictures follow the run mode, the paused flag and whether a macro
// window is active (macro/frame/logic/toolrules.h).
#pragma once

#include <windows.h>

namespace zmacro {

// The window's state, in slot 0.
struct ToolWindowState {
    int buttons = 0;        // 9 for the tool bar; the floating window keeps 0
    HWND frame = nullptr;
};

constexpr int kToolExtraBytes = sizeof(LONG_PTR);

extern "C" LRESULT CALLBACK MACROTOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam);

// The tool bar (a hidden child of the frame; the frame places it) and the
// floating tool window (hidden, top-level); 0 on failure.
HWND MacToolCreateBar(HWND frame);
HWND MacToolCreateFloating(HWND frame);
// Sets the pictures of both tool windows from the run state.
void MacToolUpdate(HWND frame);
// Shows (without activating, moving or sizing) or hides the floating tool
// window, when the fRemoteOn setting is on.
void MacToolShowRemote(HWND frame, bool show);

}  // namespace zmacro
