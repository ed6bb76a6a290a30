// Playing and recording macros in ZMACRO.EXE: the Run commands of the menu
// and the tool windows, the run of one macro window with its message pump,
// the frame's run requests (WM_USER+4, +5, +7), the refusals while a macro
// plays, the DDE service CVNMACRO with the conversations to the modules'
// servers, recording, and the suite messages the macro manager answers.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string>

#include "common/suitemsg.h"
#include "macro/engine/document.h"
#include "platform/cvndde.h"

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
int MacRunRequestRecord(HWND frame, const char* text);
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

// The service CVNMACRO of the frame (six topics; only COMMAND pokes act)
// and its client side; false when it could not be registered. It ends with
// the frame.
bool MacroDdeRegister(HWND frame);

// The modules a macro uses, connected for a run (a server not running is
// started) and disconnected after it. 0 after the error box when one could
// not be connected (the others are disconnected again).
int MacRunSetUpModules(HWND frame, MacroDocument& doc);
void MacRunTearDownModules(HWND frame, MacroDocument& doc);

// Recording into a macro window: every module connected for its events;
// 1, or 0 when the run mode is not idle (start) or not recording (stop).
int MacRecordStart(HWND frame, HWND window);
int MacRecordStop(HWND frame);
// An event that came on a CVNEVENT conversation: a line before the current
// line of the active macro window; 1 when a line was added.
LONG MacRecordEvent(HWND frame, CVNDDECONV conv, std::span<const uint8_t> event);
// The module whose CVNEVENT conversation is `conv`; 0 for none.
uint16_t MacRecordModuleOf(CVNDDECONV conv);

// Suite messages: presence queries (program 0), programs starting and
// ending (connected or disconnected while recording; the macro manager
// left alone closes).
LRESULT MacroSuiteMessage(HWND frame, const suitemsg::Received& in);

}  // namespace zmacro
