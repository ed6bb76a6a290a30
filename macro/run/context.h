// The run context of the frame (private to macro/run): the run state, the
// built-ins and their host, the server of runs, and the DDE service
// CVNMACRO with the conversations of runs and recordings.
#pragma once

#include <windows.h>

#include <string>

#include "macro/run/desktop.h"
#include "macro/run/logic/runserver.h"
#include "platform/cvndde.h"

namespace zmacro {

// The conversations of runs and recordings, kept in the catalogue's module
// entries.
class MacDdeLink : public MacTalkLink {
public:
    explicit MacDdeLink(MacDesktopPump& pump) : pump_(pump) {}
    bool connected(uint16_t module, MacTalkKind kind) override;
    uint32_t poke(uint16_t module, MacTalkKind kind, const std::vector<uint8_t>& block) override;
    MacTalkWait wait() override { return pump_.wait_for_reply(kMacReplyTimeoutMs); }

    CVNDDESERVICE service = 0;
    UINT format = 0;   // CVNTALK

private:
    MacDesktopPump& pump_;
};

struct MacRunContext {
    explicit MacRunContext(HWND f)
        : frame(f), pump(f, state), host(f, pump), server(state, builtins, host), link(pump) {
        server.set_link(&link);
    }
    ~MacRunContext();

    HWND frame;                // the service's user data points here
    MacRunState state;
    MacBuiltins builtins;
    MacDesktopPump pump;
    MacDesktopHost host;
    MacRunServer server;
    MacDdeLink link;
    HWND window = nullptr;     // the playing macro window
    std::string request;       // the text of the request being carried out
    bool world_created = false;   // a run's set-up created the world
};

// Connecting a module for a run (every conversation its tables need, then
// "play") and for a recording (COMMAND and CVNEVENT, then "record"); 1 or 0.
int MacRunConnectModule(MacRunContext& c, uint16_t module);
void MacRunDisconnectModule(MacRunContext& c, uint16_t module);
int MacRecordConnect(MacRunContext& c, uint16_t module);
void MacRecordDisconnect(MacRunContext& c, uint16_t module);

}  // namespace zmacro
