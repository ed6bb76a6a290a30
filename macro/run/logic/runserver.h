// The server of a run: the calls, system variables and conversions a
// playing macro makes. The macro manager's own module CVNMACRO is served
// here by the built-ins (its variables 990 and 991 by the run's stack and
// scratch value); every reply's result code sets the last-result flags and
// bit 0 (bad call) fails the line. Calls to another program's module are
// not made by this server: the line fails with a message naming the
// function and the module.
#pragma once

#include "macro/engine/env.h"
#include "macro/run/logic/builtins.h"
#include "macro/run/logic/runloop.h"

namespace zmacro {

class MacRunServer : public MacroServer {
public:
    MacRunServer(MacRunState& state, MacBuiltins& builtins, MacBuiltinHost& host)
        : state_(state), builtins_(builtins), host_(host) {}

    bool call_function(MacroEnv& env, MacroDocument& doc, const MacroFunctionCall& call,
                       MacroValue& result) override;
    bool get_variable(MacroEnv& env, MacroDocument& doc, uint16_t variable, MacroValue& out) override;
    bool set_variable(MacroEnv& env, MacroDocument& doc, uint16_t variable, const MacroValue& value) override;
    bool convert(MacroEnv& env, const MacroValue& target, const MacroValue& source, MacroValue& out) override;

    // Called after every FUNCTION reply (the status window's flags).
    std::function<void()> results_changed;

private:
    MacRunState& state_;
    MacBuiltins& builtins_;
    MacBuiltinHost& host_;
};

}  // namespace zmacro
