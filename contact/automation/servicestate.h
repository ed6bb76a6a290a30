// The state of the DDE service, one per program, and the parts of the
// service that share it: the callback (service.cpp), the CVNINFO topic
// (info.cpp) and the command-string interpreter (commands.cpp).
#pragma once

#include <windows.h>

#include <string>

#include "contact/automation/logic/advise.h"
#include "contact/automation/logic/commandstring.h"
#include "contact/automation/logic/infoanswer.h"
#include "platform/cvndde.h"

namespace contact {

struct DdeServiceState {
    HWND frame = nullptr;
    CVNDDESERVICE handle = 0;  // 0 while no service is registered
    automation::ExecuteText pending;
    std::string status;        // the service status text
    bool running = false;      // an execute text runs
    automation::Answer answer; // the CVNINFO answer of the last request
    automation::AdviseList advise;
};

// The program's service state; null before DdeServerStart and after
// DdeFreeServiceBlocks.
DdeServiceState* DdeState();

// CVNINFO (info.cpp): a request in `format` for the card (0: the frame's
// active child); the answer stays in the state until the next request.
LONG DdeInfoRequest(DdeServiceState& s, const char* item, UINT16* format, const void** data, HWND card);
void DdeInfoRelease(DdeServiceState& s);
LONG DdeInfoAdviseStart(DdeServiceState& s, const char* item, UINT16 format);

}  // namespace contact
