// CVNDOCK.DLL: the docking window, which docks and undocks the workstation
// by asking each program of the suite to do its part, and shows their
// progress texts.
//
// Inner working
// -------------
// CREATEDOCKWINDOW opens one window of class "CvnDockWindow" per process
// (platform/cvndock/dockwindow.cpp), owned by the calling frame; a second
// call brings it to the front. It shows the docking state of the
// workstation (CVNWORLD's CVNDOCKSTATUS), a status text and the buttons
// Dock (only while undocked), Undock (only while docked) and Close, which
// reads Cancel while a run goes on.
//
// A run, through the suite messages of common/suitemsg.h:
//   1. Each frame of the contact program, the time manager and the mail
//      program (in that order) is asked whether it takes part (code 11); a
//      frame that fills in its window in the reply takes part, and the
//      requests go to the frame asked, whatever window the reply names.
//   2. The participants are asked one after the other to dock (code 8) or
//      undock (code 9) with the docking window as asking window and as
//      status window; each answers with code 10 to the docking window when
//      it is done, and the next is asked only then. An answer counts only
//      when its program, asking window and frame are those of the request.
//   3. When every participant answered 0 (done), the state becomes docked
//      (1) or undocked (-1) through SETCVNDOCKSTATUS and every frame of the
//      three programs is told so with code 12 (refresh word 0). An answer
//      other than 0 ends the run there with its text shown; the state stays.
// Cancel during a run makes DIDDOCKSTATUSWINDOWCANCEL answer TRUE for the
// participants that poll it; the run ends with the participant's answer.
// A second Cancel ends the run at once (a participant that never answers
// cannot hold the window), leaving the state as it was.
//
// The docking window is the status window of a run: SETDOCKSTATUSTEXT and
// DIDDOCKSTATUSWINDOWCANCEL work on it from any program of the desktop.
#pragma once

#include <windows.h>

#define CVNDOCK_WINDOW_CLASS "CvnDockWindow"

// Control ids inside the docking window (for tests).
#define CVNDOCK_ID_STATE 201
#define CVNDOCK_ID_STATUS 202
#define CVNDOCK_ID_DOCK 203
#define CVNDOCK_ID_UNDOCK 204
#define CVNDOCK_ID_CLOSE 205

extern "C" {

// Opens (or brings forward) the docking window; reserved is 0.
HWND WINAPI CREATEDOCKWINDOW(HWND owner, UINT reserved);
// Shows text on the status line of a docking window. FALSE for any other window.
BOOL WINAPI SETDOCKSTATUSTEXT(HWND window, LPCSTR text);
// TRUE once Cancel was pressed during the current run of the docking window.
BOOL WINAPI DIDDOCKSTATUSWINDOWCANCEL(HWND window);

}  // extern "C"
