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

}  // namespace

bool MacRunServer::call_function(MacroEnv& env, MacroDocument& doc, const MacroFunctionCall& call,
                                 MacroValue& result) {
    const MacroCatalogue& cat = *env.catalogue;
    const uint16_t module = MacRefModuleOfId(doc, call.module_ref);
    if (module == 0 || module != cat.own_module()) {
        CatFunction f;
        const std::string name = module && MacCatFunctionInfo(cat, module, call.key, &f) ? f.name : "a function";
        env.show("The function " + name + " of " + ModuleName(cat, module) +
                 " cannot be called: only the macro manager's own functions can be played here.");
        return false;
    }
    std::vector<MacroValue> args;
    std::vector<bool> omitted;
    if (!MacEvalArguments(doc, call, &args, &omitted)) return false;
    MacBuiltinReply reply;
    state_.waiting = true;
    const bool known = builtins_.call(env, call.key, args, omitted, host_, &reply);
    state_.waiting = false;
    if (!known) return false;
    // A wait ended by Escape or Stop has no reply: the line fails.
    if (!reply.answered) return false;
    MacRunApplyResultCode(state_, reply.code);
    if (results_changed) results_changed();
    result = std::move(reply.value);
    return (reply.code & kResultBadCall) == 0;
}

bool MacRunServer::get_variable(MacroEnv& env, MacroDocument&, uint16_t variable, MacroValue& out) {
    const MacroCatalogue& cat = *env.catalogue;
    if (variable != 0 && variable == cat.stack_variable()) return MacRunPop(state_, out);
    if (variable != 0 && variable == cat.scratch_variable()) return MacValueCopy(out, state_.scratch);
    CatVariable v;
    if (!cat.variable(variable, &v)) return false;
    if (v.module != cat.own_module()) {
        env.show("The system variable " + v.name + " of " + ModuleName(cat, v.module) +
                 " cannot be read: only the macro manager's own variables can be played here.");
        return false;
    }
    return builtins_.variable(v.number, host_, state_.error, state_.cancel, state_.yes, state_.no, &out);
}

bool MacRunServer::set_variable(MacroEnv& env, MacroDocument&, uint16_t variable, const MacroValue& value) {
    const MacroCatalogue& cat = *env.catalogue;
    if (variable != 0 && variable == cat.stack_variable()) return MacRunPush(state_, value);
    if (variable != 0 && variable == cat.scratch_variable()) return MacValueCopy(state_.scratch, value);
    return false;
}

bool MacRunServer::convert(MacroEnv& env, const MacroValue&, const MacroValue& source, MacroValue&) {
    CatObject o;
    const std::string name = env.catalogue->object_by_code(source.type, &o) ? o.name : "an object";
    env.show("A value of type " + name + " cannot be converted: its program's module is not played here.");
    return false;
}

}  // namespace zmacro
