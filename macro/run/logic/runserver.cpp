/*
 * Answers a running macro's function calls, system variables and value conversions. What belongs
 * to the manager's own module is served directly by the built-ins; the rest is written as a block
 * and poked over the link to the module that owns it. request() then waits until take_reply fills
 * the slot of that kind, conversation_ended gives it up, the time runs out or Stop comes. The
 * waiting and stop flags are shared with the run loop, and callers move the value out of the slot
 * once request() succeeds.
 */
#include "macro/run/logic/runserver.h"

#include "macro/engine/catalogue.h"
#include "macro/engine/eval.h"
#include "macro/engine/reftables.h"

namespace zmacro {

namespace {

std::string ModuleName(const MacroCatalogue& cat, uint16_t module) {
    CatModule m;
    if (!cat.module(module, &m)) return "an unknown module";
    return "the module " + m.service + (m.title.empty() ? "" : " (" + m.title + ")");
}

// The conversation layer's refusal of a request's poke.
std::string PokeRefused(MacTalkKind kind, uint32_t code) {
    // Indexed by the kind's numeric value, so the order must follow that of MacTalkKind.
    static constexpr const char* kItems[kMacTalkKinds] = {"FUNCTION.perform", "OBJECT.convert", "VARIABLE.value"};
    return "CvnDDESend(CVNDDE_POKE) error:\nServer." + std::string(kItems[static_cast<int>(kind)]) + " (" +
           std::to_string(code) + ")";
}

}  // namespace

// True only when the slot holds an answer; each failure leaves the slot no longer waiting. The
// answer's result code is not judged here but by the caller.
bool MacRunServer::request(MacroEnv& env, MacTalkKind kind, uint16_t module, uint16_t id,
                           const std::vector<uint8_t>& block) {
    MacTalkSlot& slot = talk_.of(kind);
    // The slot is made ready and the flags are set before the poke, because the reply or the end
    // of the conversation can arrive while the poke is still being taken.
    MacTalkExpect(slot, id, module);
    ended_ = 0;
    state_.waiting = true;
    const uint32_t refused = link_->poke(module, kind, block);
    if (refused != 0) {
        state_.waiting = false;
        slot.waiting = false;
        env.show(PokeRefused(kind, refused));
        return false;
    }
    // The reply may have come while the poke was taken.
    MacTalkWait ended = MacTalkWait::kEnded;
    // Waits only if nothing has settled the request yet: a reply, a closed conversation or a Stop
    // during the poke would leave nothing to wait for.
    if (slot.waiting && state_.waiting && !state_.stop) ended = link_->wait();
    state_.waiting = false;
    // Tested before the reasons for failure, so an answer that did arrive counts however the wait
    // ended.
    if (slot.answered) return true;
    slot.waiting = false;
    // Only a timeout or a conversation ended by this module is explained in a box. A Stop during
    // the poke fits neither case and fails quietly, as the run loop also shows nothing then.
    if (ended == MacTalkWait::kTimedOut) {
        CatModule m;
        const std::string service = env.catalogue->module(module, &m) ? m.service : std::string("?");
        env.show("The server " + service + " did not answer within " + std::to_string(kMacReplyTimeoutMs / 1000) +
                 " seconds: the line did not run.");
    } else if (ended_ == module) {
        CatModule m;
        const std::string service = env.catalogue->module(module, &m) ? m.service : std::string("?");
        env.show("The server " + service + " ended the conversation before it answered: the line did not run.");
    }
    return false;
}

bool MacRunServer::take_reply(const MacroCatalogue& cat, std::span<const uint8_t> block) {
    // Requests go one at a time: the one that waits takes the reply.
    for (MacTalkSlot& slot : talk_.slot) {
        if (!MacTalkTakeReply(cat, slot, block)) continue;
        // Clearing the flag marks the wait as over; request() then finds the answer in the slot.
        state_.waiting = false;
        return true;
    }
    return false;
}

// Gives up only slots that wait on this module, so the end of another module's conversation does
// not disturb a request. `ended_` tells request() why its slot stopped waiting.
void MacRunServer::conversation_ended(uint16_t module) {
    for (MacTalkSlot& slot : talk_.slot) {
        if (!slot.waiting || slot.module != module) continue;
        slot.waiting = false;
        ended_ = module;
        state_.waiting = false;
    }
}

// The own module's functions run in place; others need a description in the catalogue and a live
// connection. Both are checked before the arguments are evaluated, so a call that cannot be sent
// evaluates nothing. False fails the line.
bool MacRunServer::call_function(MacroEnv& env, MacroDocument& doc, const MacroFunctionCall& call,
                                 MacroValue& result) {
    const MacroCatalogue& cat = *env.catalogue;
    const uint16_t module = MacRefModuleOfId(doc, call.module_ref);
    std::vector<MacroValue> args;
    std::vector<bool> omitted;
    if (module != 0 && module == cat.own_module()) {
        if (!MacEvalArguments(doc, call, &args, &omitted)) return false;
        MacBuiltinReply reply;
        // Marks the line as waiting while the built-in runs, since one of them waits for the user;
        // MacRunStopCommand clears the flag to end such a wait.
        state_.waiting = true;
        const bool known = builtins_.call(env, call.key, args, omitted, host_, &reply);
        state_.waiting = false;
        if (!known) return false;
        // A wait ended by Escape or Stop has no reply: the line fails.
        if (!reply.answered) return false;
        // The flags are updated even when the bad-call bit then fails the line: code 1 clears all
        // four and returns false.
        MacRunApplyResultCode(state_, reply.code);
        if (results_changed) results_changed();
        result = std::move(reply.value);
        return (reply.code & kResultBadCall) == 0;
    }
    CatFunction f;
    std::vector<CatParameter> params;
    if (module == 0 || !MacCatFunctionParams(cat, module, call.key, &f, &params)) {
        env.show("The function " + std::to_string(call.key) + " of " + ModuleName(cat, module) +
                 " cannot be called: the module does not describe it.");
        return false;
    }
    if (!link_ || !link_->connected(module, MacTalkKind::kFunction)) {
        env.show("The function " + f.name + " of " + ModuleName(cat, module) +
                 " cannot be called: its program is not connected.");
        return false;
    }
    if (!MacEvalArguments(doc, call, &args, &omitted)) return false;
    // One argument per parameter: missing ones are left out, each is
    // converted to its parameter's type.
    args.resize(params.size());
    // New places count as omitted: one argument for three parameters gives two omitted ones, while
    // arguments beyond the last parameter are dropped by the resize.
    omitted.resize(params.size(), true);
    for (size_t i = 0; i < params.size(); ++i) {
        const MacroTypeCode type = params[i].code;
        if (type == mtype::kNone) continue;
        // An omitted argument becomes an initial value of the parameter's type. Parameters without
        // a type are passed over above and keep their argument as it came.
        if (omitted[i] ? !MacValueInit(args[i], type) : !MacValueConvertTo(env, args[i], type)) return false;
    }
    // There is one slot for each kind, so it is claimed only when the arguments are ready; a
    // function called within an argument is finished with it by then.
    const uint16_t id = talk_.take_id(MacTalkKind::kFunction);
    const std::optional<std::vector<uint8_t>> block = MacTalkWriteCall(cat, id, f.key, args, omitted);
    if (!block || !request(env, MacTalkKind::kFunction, module, id, *block)) return false;
    MacTalkSlot& slot = talk_.of(MacTalkKind::kFunction);
    MacRunApplyResultCode(state_, slot.code);
    if (results_changed) results_changed();
    result = std::move(slot.value);
    // Lets go of whatever the move left in the slot, which stays in place for the next call. The
    // code is kept and is still read below.
    MacValueFree(slot.value);
    return (slot.code & kResultBadCall) == 0;
}

// Reading does not change the last-result flags, unlike a function call. An unknown variable fails
// without a message of its own, and the run loop then names the line.
bool MacRunServer::get_variable(MacroEnv& env, MacroDocument&, uint16_t variable, MacroValue& out) {
    const MacroCatalogue& cat = *env.catalogue;
    // The test for 0 keeps variable 0 from matching a catalogue that gives 0 as its stack
    // variable; the scratch variable is guarded alike. Popping removes the value, while reading
    // the scratch value copies it.
    if (variable != 0 && variable == cat.stack_variable()) return MacRunPop(state_, out);
    if (variable != 0 && variable == cat.scratch_variable()) return MacValueCopy(out, state_.scratch);
    CatVariable v;
    if (!cat.variable(variable, &v)) return false;
    if (v.module == cat.own_module())
        return builtins_.variable(v.number, host_, state_.error, state_.cancel, state_.yes, state_.no, &out);
    if (!link_ || !link_->connected(v.module, MacTalkKind::kVariable)) {
        env.show("The system variable " + v.name + " of " + ModuleName(cat, v.module) +
                 " cannot be read: its program is not connected.");
        return false;
    }
    const uint16_t id = talk_.take_id(MacTalkKind::kVariable);
    if (!request(env, MacTalkKind::kVariable, v.module, id, MacTalkWriteVariable(id, v.number))) return false;
    MacTalkSlot& slot = talk_.of(MacTalkKind::kVariable);
    out = std::move(slot.value);
    MacValueFree(slot.value);
    return (slot.code & kResultBadCall) == 0;
}

// Only the stack and scratch variables can be set; any other fails the line. A push on a full
// stack still counts as success, though the value is dropped.
bool MacRunServer::set_variable(MacroEnv& env, MacroDocument&, uint16_t variable, const MacroValue& value) {
    const MacroCatalogue& cat = *env.catalogue;
    if (variable != 0 && variable == cat.stack_variable()) return MacRunPush(state_, value);
    if (variable != 0 && variable == cat.scratch_variable()) return MacValueCopy(state_.scratch, value);
    return false;
}

// The module that owns the source's type does the conversion; of `target` only the type is used.
// The last-result flags stay as they are.
bool MacRunServer::convert(MacroEnv& env, const MacroValue& target, const MacroValue& source, MacroValue& out) {
    const MacroCatalogue& cat = *env.catalogue;
    CatObject o;
    // Module 0 stands for a type the catalogue does not know, which the message below then calls
    // "an object" for want of a name.
    const uint16_t module = cat.object_by_code(source.type, &o) ? o.module : 0;
    if (module == 0 || !link_ || !link_->connected(module, MacTalkKind::kObject)) {
        const std::string name = module ? o.name : std::string("an object");
        env.show("A value of type " + name + " cannot be converted: its program is not connected.");
        return false;
    }
    const uint16_t id = talk_.take_id(MacTalkKind::kObject);
    const std::optional<std::vector<uint8_t>> block = MacTalkWriteConvert(cat, id, source, target.type);
    if (!block || !request(env, MacTalkKind::kObject, module, id, *block)) return false;
    MacTalkSlot& slot = talk_.of(MacTalkKind::kObject);
    out = std::move(slot.value);
    MacValueFree(slot.value);
    return true;
}

}  // namespace zmacro
