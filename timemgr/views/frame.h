// The time manager's MDI frame (class ZTIMEMainClass): the window
// procedure, the services other windows call on it, start-up and
// shut-down.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/cvntools.h"

namespace timemgr {

extern "C" LRESULT CALLBACK MAINWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam);

// Start-up and shut-down (startup.cpp).
int ZtimeWinMain(HINSTANCE instance, LPSTR commandLine, int show);
// Registers the program's window classes; false at the first that fails.
bool FrameRegisterPlannerClasses(HINSTANCE instance);
// Everything from the controls library to the shown frame; false when the
// frame does not stand.
bool FrameInitPlannerInstance(HINSTANCE instance, int show);
// The command line's words: each calendar name sent to the frame as
// FRM_OPENCALENDAR; a word too long for a name is refused with an error.
void FrameOpenCommandLine(HWND frame, const char* commandLine);
// One message through the MDI and accelerator translation, then dispatched.
void FrameTranslateMessage(MSG* msg);
int FrameMessageLoop();
// The shut-down sequence, once per instance.
void FrameShutDown(HWND frame);
// What start-up leaves behind when the frame is gone (CTL3D).
void FrameExitInstance(HINSTANCE instance);
extern "C" LRESULT CALLBACK MESSAGEFILTER(int code, WPARAM wParam, LPARAM lParam);

// Frame services.
bool FrameNewCalendarWindow();
void FrameReportNoMemory(HWND frame);
// WinHelp on the help file beside the program; without the file nothing
// opens and the answer is FALSE. The help stack's calls go here unless
// another handler was set before start-up.
BOOL CVNAPI FrameWinHelp(HWND frame, const char* file, UINT command, ULONG_PTR data);
int FrameToolbarHeight();
void FrameLayout(HWND frame);
// Starts ZMACRO.EXE from the program directory; false when it did not start.
bool FrameStartMacroManager();
// Starts a program file of a folder by its full path (never through a
// search or a shell); its process handle when asked for.
bool FrameStartProgram(const std::string& folder, const char* file, HANDLE* process);
// The signed-in user's third rights word (the time manager's).
uint16_t FrameUserRights();

// The shared pens and brushes and the bitmap set, made once by the frame;
// deleted with the two pens it created.
void FrameCreateDrawing();
void FrameDeleteDrawing();

// CVNMESSAGE as the suite's carrier brings it (WM_COPYDATA; suite.cpp):
// the presence answer, the contact program's start and end, the items of
// history events, the Preferences request and refreshes.
LRESULT FrameOnSuiteMessage(HWND frame, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
