// The DDE service ZCONTACT: its registration with the ten topics, the
// server callback that routes every call of the DDE library, and the frame
// handlers of what the callback hands on (COMMAND pokes, execute texts, a
// client that ended its conversation).
#include "contact/automation/service.h"

#include "contact/automation/logic/topics.h"
#include "contact/automation/servicestate.h"
#include "contact/card/cardmacros.h"
#include "contact/card/program.h"
#include "contact/card/toolbars.h"

namespace contact {

namespace {

using automation::CommandPoke;
using automation::Route;

// The COMMAND topic's pokes: the data is not read; a known item is
// carried out by the frame once the callback has returned.
LONG CommandPokeItem(DdeServiceState& s, CVNDDECONV conv, const char* item) {
    CommandPoke poke = automation::CommandPokeOf(item);
    if (poke == CommandPoke::kUnknown) return 0;
    s.peers.Poked(poke, conv);
    PostMessageA(s.frame, kFrameDdePoke, static_cast<WPARAM>(poke), 0);
    return 1;
}

// A conversation ended: a wait for a recorder that took the events ends at
// once; the frame ends a play or recording whose announcer has gone.
LONG ClientLeft(DdeServiceState& s, CVNDDECONV conv) {
    DdeWorkConversationEnded(s, conv);
    automation::MacroPeers::Ended e = s.peers.ConversationEnded(conv);
    if (e.recorder) s.event.EndWait();
    PostMessageA(s.frame, kFrameDdeClientLeft, e.macro ? 1 : 0, 0);
    return 1;
}

LONG KeepExecute(DdeServiceState& s, const void* data, DWORD length) {
    if (!data || !s.pending.Store(static_cast<const char*>(data), length)) return 0;
    PostMessageA(s.frame, kFrameRunExecute, 0, 0);
    return 1;
}

}  // namespace

extern "C" LONG WINAPI DDESERVERPROC(CVNDDESERVICE service, CVNDDECONV conv, UINT code, LPCSTR topic,
                                     LPCSTR item, UINT16* format, void* data, DWORD length, DWORD, DWORD) {
    auto* s = static_cast<DdeServiceState*>(DDEGETUSERDATA(service));
    if (!s) return 0;
    const char* name = item ? item : "";
    const Route route = automation::RouteCallback(code, topic ? topic : "");
    auto answer = static_cast<const void**>(data);
    switch (route) {
    case Route::kInfoRequest:
    case Route::kFunctionRequest:
    case Route::kObjectRequest:
    case Route::kVariableRequest:
    case Route::kEventRequest:
        if (!format || !data) return 0;
        break;
    default: break;
    }
    switch (route) {
    case Route::kAccept: return 1;
    case Route::kNoData: return 0;
    case Route::kRefuse: return 0;
    case Route::kClientLeft: return ClientLeft(*s, conv);
    case Route::kInfoRequest: return DdeInfoRequest(*s, name, format, answer, nullptr);
    case Route::kInfoAdvise: return DdeInfoAdviseStart(*s, name, format ? *format : 0);
    case Route::kInfoRelease: DdeInfoRelease(*s); return 1;
    case Route::kCommandPoke: return CommandPokeItem(*s, conv, name);
    case Route::kExecute: return KeepExecute(*s, data, length);
    case Route::kFunctionPoke: return MacroStoreCall(*s, name, data, length);
    case Route::kFunctionRequest: return MacroRequestReply(*s, name, format, answer);
    case Route::kFunctionRelease: return MacroReleaseReply(*s, name);
    case Route::kObjectPoke: return DdeStoreObjectRequest(*s, name, data, length);
    case Route::kObjectRequest: return DdeObjectRequestReply(*s, name, format, answer);
    case Route::kVariablePoke: return DdeStoreVariableRequest(*s, name, data, length);
    case Route::kVariableRequest: return DdeVariableRequestReply(*s, name, format, answer);
    case Route::kEventRequest: return DdeEventFunctionRequest(*s, name, format, answer);
    case Route::kEventRelease: return DdeEventRelease(*s, name);
    case Route::kEventAdvise: return DdeEventAdviseStart(*s, conv, name, format ? *format : 0);
    case Route::kEventUnadvise: s->peers.Unadvised(name, conv); return 1;
    case Route::kWorkPoke: return DdeWorkPoke(*s, automation::TopicOf(topic), conv, name, data, length);
    case Route::kWorkRequest:
        return format && data ? DdeWorkRequest(*s, automation::TopicOf(topic), conv, name, format, answer) : 0;
    case Route::kWorkRelease: return DdeWorkRelease(*s, automation::TopicOf(topic), name);
    }
    return 1;
}

// The client callback: the service's own conversations advise nothing.
extern "C" LONG WINAPI DDECLIENTPROC(CVNDDESERVICE, CVNDDECONV, UINT, LPCSTR, LPCSTR, UINT, const void*, DWORD) {
    return 1;
}

DdeServiceState* DdeState() { return Program().dde; }

bool DdeServerStart(HWND frame) {
    ContactProgram& p = Program();
    if (!p.dde) p.dde = new DdeServiceState;
    DdeServiceState& s = *p.dde;
    s.status.clear();
    s.frame = frame;
    s.talkFormat = static_cast<UINT16>(RegisterClipboardFormatA(talk::kClipboardFormat));
    const auto& topics = automation::TopicNames();
    s.handle = DDEREGISTERSERVICE(p.instance, automation::kServiceName, topics.data(), automation::kTopicCount,
                                  DDESERVERPROC, DDECLIENTPROC, &s);
    return s.handle != 0;
}

void DdeServerStop() {
    DdeServiceState* s = DdeState();
    if (!s || !s->handle) return;
    DDEUNREGISTERSERVICE(s->handle);
    s->handle = 0;
}

void DdeFreeServiceBlocks() {
    ContactProgram& p = Program();
    DdeServerStop();
    delete p.dde;
    p.dde = nullptr;
}

void DdeOnCommandPoke(HWND frame, WPARAM poke) {
    switch (static_cast<CommandPoke>(poke)) {
    case CommandPoke::kActivate: SetActiveWindow(frame); break;
    case CommandPoke::kMinimize: ShowWindow(frame, SW_MINIMIZE); break;
    case CommandPoke::kRestore: ShowWindow(frame, SW_RESTORE); break;
    case CommandPoke::kClose: DestroyWindow(frame); break;  // ends the program as its own close does
    case CommandPoke::kLaunch: break;                        // it runs already
    case CommandPoke::kPlay: FrameMacroPlayStarted(frame); break;
    case CommandPoke::kRecord: FrameMacroRecordStarted(frame); break;
    case CommandPoke::kStop: FrameMacroStopped(frame); break;
    case CommandPoke::kUnknown: break;
    }
}

void DdeOnClientLeft(HWND frame, WPARAM macroEnded) {
    ContactProgram& p = Program();
    // The macro manager quit or failed during its play or recording.
    if (macroEnded && (p.playing || p.recording)) FrameMacroStopped(frame);
    if (MacroEditIsPending()) MacroFinishPendingEdit();
}

}  // namespace contact
