// The state of the DDE service, one per program, and the parts of the
// service that share it: the callback (service.cpp), the CVNINFO topic
// (info.cpp), the command-string interpreter (commands.cpp), the macro
// functions (function.cpp), the OBJECT and VARIABLE topics (objects.cpp)
// and the event feed (events.cpp).
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contact/automation/logic/advise.h"
#include "contact/automation/logic/cardwire.h"
#include "contact/automation/logic/commandstring.h"
#include "contact/automation/logic/infoanswer.h"
#include "contact/automation/logic/macroreply.h"
#include "contact/automation/logic/recorder.h"
#include "contact/automation/logic/topicwork.h"
#include "platform/cvndb.h"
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
    UINT16 talkFormat = 0;     // CVNTALK

    automation::CardWireTable cards;  // DBCARD values of the frame's children

    // FUNCTION: the call not yet run and the last reply; OBJECT and
    // VARIABLE: the last request (kept after its run) and reply.
    std::optional<std::vector<uint8_t>> call;
    automation::ReplySlot functionReply;
    std::optional<std::vector<uint8_t>> objectRequest, variableRequest;
    std::vector<uint8_t> objectReply, variableReply;

    // The macro manager's conversations and the last recorded event.
    automation::MacroPeers peers;
    automation::EventSlot event;

    // RECSEL, IMPORT and EXPORT: the last reply of each, the hidden working
    // cards, the answer of the last "status" request and the real database
    // of each import card that collects its records in a temporary one.
    std::vector<uint8_t> recSelReply, importReply, exportReply;
    automation::WorkingCards working;
    std::string workStatus;
    std::map<uintptr_t, HDB> importInto;
};

// The program's service state; null before DdeServerStart and after
// DdeFreeServiceBlocks.
DdeServiceState* DdeState();

// CVNINFO (info.cpp): a request in `format` for the card (0: the frame's
// active child); the answer stays in the state until the next request.
LONG DdeInfoRequest(DdeServiceState& s, const char* item, UINT16* format, const void** data, HWND card);
void DdeInfoRelease(DdeServiceState& s);
LONG DdeInfoAdviseStart(DdeServiceState& s, const char* item, UINT16 format);

// FUNCTION (function.cpp): the poke of "perform" keeps the block and posts
// the frame its message; the request of "return" hands out the reply.
LONG MacroStoreCall(DdeServiceState& s, const char* item, const void* data, DWORD length);
LONG MacroRequestReply(DdeServiceState& s, const char* item, UINT16* format, const void** data);
LONG MacroReleaseReply(DdeServiceState& s, const char* item);

// The DBCARD value of a child window of the frame (0 for none), and the
// card window a value names (null unless it is an open card).
uint16_t DdeCardWire(DdeServiceState& s, HWND child);
HWND DdeCardOfWire(const DdeServiceState& s, uint16_t wire);
// Announces item "return" of a topic; false after the error box.
bool DdeAnnounceReturn(DdeServiceState& s, const char* topic, const char* errorText);

// RECSEL, IMPORT and EXPORT (topicwork.cpp): a poke is kept with its data and
// posted to the frame; "return" hands out the topic's last reply, "status"
// the busy text, RECSEL's other items the CVNINFO answers for the working
// card the conversation made (the active card while it has none). A
// conversation that ends destroys the working cards it made.
LONG DdeWorkPoke(DdeServiceState& s, automation::Topic topic, CVNDDECONV conv, const char* item, const void* data,
                 DWORD length);
LONG DdeWorkRequest(DdeServiceState& s, automation::Topic topic, CVNDDECONV conv, const char* item,
                    UINT16* format, const void** data);
LONG DdeWorkRelease(DdeServiceState& s, automation::Topic topic, const char* item);
void DdeWorkConversationEnded(DdeServiceState& s, CVNDDECONV conv);

// OBJECT "convert" and VARIABLE "value" (objects.cpp), alike.
LONG DdeStoreObjectRequest(DdeServiceState& s, const char* item, const void* data, DWORD length);
LONG DdeStoreVariableRequest(DdeServiceState& s, const char* item, const void* data, DWORD length);
LONG DdeObjectRequestReply(DdeServiceState& s, const char* item, UINT16* format, const void** data);
LONG DdeVariableRequestReply(DdeServiceState& s, const char* item, UINT16* format, const void** data);

// CVNEVENT (events.cpp): an advise of "function" makes the conversation a
// recorder; the request hands out the event block and ends the wait for it.
LONG DdeEventAdviseStart(DdeServiceState& s, CVNDDECONV conv, const char* item, UINT16 format);
LONG DdeEventFunctionRequest(DdeServiceState& s, const char* item, UINT16* format, const void** data);
LONG DdeEventRelease(DdeServiceState& s, const char* item);

}  // namespace contact
