// Playing macros in ZMACRO.EXE: the Run commands of the menu and the tool
// windows, the run of one macro window with its message pump, the frame's
// run requests (WM_USER+4, +5, +7) and the refusals while a macro plays.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace zmacro {

struct MacRunContext;

// The frame's run context, made at its creation and freed with it.
std::shared_ptr<MacRunContext> MacRunCreateContext(HWND frame);

// Private frame messages of run requests.
constexpr UINT kFrameRunPlay = WM_USER + 4;
constexpr UINT kFrameRunRecord = WM_USER + 5;
constexpr UINT kFrameRunStop = WM_USER + 7;

// Play: starts a run of the window's macro, or steps a paused one; 1 when
// it ran (or a step was asked), 0 when no run could start.
int MacRunPlay(HWND frame, HWND window);
void MacRunStopCommand(HWND frame);
void MacRunPauseCommand(HWND frame);

// Requests of other programs ("play" text: name, tab, tool-bar number).
int MacRunRequestPlay(HWND frame, const char* text);
int MacRunRequestStop(HWND frame, const char* text);
// The frame's handlers of kFrameRunPlay, kFrameRunRecord and kFrameRunStop.
int MacRunStartRequested(HWND frame);
void MacRunRecordRequested(HWND frame);
void MacRunStopRequested(HWND frame);

// True while a macro plays.
bool MacRunPlaying(HWND frame);
// While a macro plays in `window` (or in any window when it is null):
// beeps and answers true, for what would close, reload or edit it.
bool MacRunRefuses(HWND frame, HWND window);
// The same for a command of the menus and keys on `window`: the Insert,
// Edit and Label commands, Read block, Description and Close.
bool MacRunRefusesCommand(HWND frame, UINT id, HWND window);

}  // namespace zmacro
