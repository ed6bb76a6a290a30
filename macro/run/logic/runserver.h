// The server of a run: the calls, system variables and conversions a
// playing macro makes. The macro manager's own module CVNMACRO is served
// here by the built-ins (its variables 990 and 991 by the run's stack and
// scratch value); the modules of other programs are reached through a
// MacTalkLink: the request goes out as a macro-talk block, the loop sleeps
// on the queue until its reply comes, Escape or Stop is asked, or the
// server ends the conversation, or it has waited a minute; the last four
// fail the line. Every
// FUNCTION reply's result code sets the last-result flags; bit 0 (bad
// call) fails the line.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "macro/engine/env.h"
#include "macro/run/logic/builtins.h"
#include "macro/run/logic/runloop.h"
#include "macro/run/logic/talkclient.h"

namespace zmacro {

// How long a request waits for its reply before the line fails.
constexpr uint64_t kMacReplyTimeoutMs = 60000;

enum class MacTalkWait { kEnded, kEscape, kTimedOut };

// The conversations of a run with the other programs' servers.
class MacTalkLink {
public:
    virtual ~MacTalkLink() = default;
    // True when the module has a conversation of the kind.
    virtual bool connected(uint16_t module, MacTalkKind kind) = 0;
    // Pokes the block ("perform", "convert", "value" by kind); 0, or the
    // error code of the conversation layer.
    virtual uint32_t poke(uint16_t module, MacTalkKind kind, const std::vector<uint8_t>& block) = 0;
    // Sleeps on the queue while the run's waiting flag is set and no Stop
    // was asked, at most kMacReplyTimeoutMs: how the wait ended.
    virtual MacTalkWait wait() = 0;
};

class MacRunServer : public MacroServer {
public:
    MacRunServer(MacRunState& state, MacBuiltins& builtins, MacBuiltinHost& host)
        : state_(state), builtins_(builtins), host_(host) {}

    bool call_function(MacroEnv& env, MacroDocument& doc, const MacroFunctionCall& call,
                       MacroValue& result) override;
    bool get_variable(MacroEnv& env, MacroDocument& doc, uint16_t variable, MacroValue& out) override;
    bool set_variable(MacroEnv& env, MacroDocument& doc, uint16_t variable, const MacroValue& value) override;
    bool convert(MacroEnv& env, const MacroValue& target, const MacroValue& source, MacroValue& out) override;

    // The conversations of the run (null: other modules cannot be reached).
    void set_link(MacTalkLink* link) { link_ = link; }
    // A reply that came on a "return" item: taken by the request that
    // waits when the call id is its own; false when dropped. The item's
    // topic is not looked at: Wine's DDEML announces an item on every link
    // of that name, whatever its topic, and may deliver it on another one.
    bool take_reply(const MacroCatalogue& cat, std::span<const uint8_t> block);
    // The module's server ended a conversation: a request waiting on it
    // fails.
    void conversation_ended(uint16_t module);
    const MacTalkClient& talk() const { return talk_; }

    // Called after every FUNCTION reply (the status window's flags).
    std::function<void()> results_changed;

private:
    // Sends a request of the kind and waits for its reply; false (after
    // saying why where the user did not ask for it) when none came.
    bool request(MacroEnv& env, MacTalkKind kind, uint16_t module, uint16_t id, const std::vector<uint8_t>& block);

    MacRunState& state_;
    MacBuiltins& builtins_;
    MacBuiltinHost& host_;
    MacTalkLink* link_ = nullptr;
    MacTalkClient talk_;
    uint16_t ended_ = 0;   // the module whose server left during a wait
};

}  // namespace zmacro
