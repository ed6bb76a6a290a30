// The time manager's DDE service ZTIME and what the frame calls of it.
//
// The service is registered at start-up with its seven topics (CVNINFO,
// CVNEVENT, COMMAND, FUNCTION, OBJECT, VARIABLE, SYSTEM) and removed at the
// end. Its callback only answers requests from what is kept and copies
// pokes and executes into a bounded queue; each queued piece posts the
// frame one message, and the frame's handlers below run it from the
// message loop, never inside the callback.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/suitemsg.h"
#include "platform/cvndde.h"

namespace timemgr {

// False when the DDE library refused; the program then runs without it.
bool DdeRegisterService(HWND frame);
void DdeUnregisterService();
// The service handle, 0 while none is registered.
CVNDDESERVICE DdeServiceHandle();

// The frame's handlers: FRM_RUNEXECUTE, FRM_RUNMACROCALL, FRM_MACROVALUE,
// FRM_MACROCONVERT. FRM_MACROVALUE goes to the active calendar window,
// whose view answers with MacroAnswerVariable; with no calendar window the
// request is answered code 1, and for a view that does not answer, with the
// window's own facts.
void DdeRunExecuteString(HWND frame);
void MacroPerformCall(HWND frame);
void MacroValueRequested(HWND frame);
void MacroTakeConvert(HWND frame);
// A view's answer to the waiting VARIABLE request, from its calendar window.
void MacroAnswerVariable(HWND view);

// Docking: code 11 answered with the frame when Docking is on; codes 8
// and 9 kept and posted as FRM_DOCK and FRM_UNDOCK, whose handlers run
// them and send the answer (code 10) to the asking window.
LRESULT FrameAnswerDockQuery(HWND frame, const suitemsg::Received& in);
void FrameTakeDockRequest(HWND frame, const suitemsg::Received& in);
void FrameDock(HWND frame);
void FrameUndock(HWND frame);

// SYSTEM "status": "Busy" while an execute string runs, else empty.
std::string DdeServiceStatus();
// Set by the COMMAND pokes "record" and "stop".
bool DdeRecording();

}  // namespace timemgr
