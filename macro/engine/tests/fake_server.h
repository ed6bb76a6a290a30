// A server for the evaluation tests: STRAY's function 2 records the number
// of its first argument and answers it as a NUMBER; function 1 answers the
// STRAYCARD value "c1"; any other function fails. System variables answer
// from a table; the writable ones are kept. STRAYCARD values convert to the
// STRING "card <data>".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/eval.h"

namespace mtest {

struct FakeServer : MacroServer {
    std::vector<std::string> trace;
    std::map<uint16_t, MacroValue> variables;   // by catalogue number
    std::vector<uint16_t> writable;
    int conversions = 0;

    bool call_function(MacroEnv&, MacroDocument& doc, const MacroFunctionCall& call, MacroValue& result) override {
        std::vector<MacroValue> args;
        std::vector<bool> omitted;
        if (!MacEvalArguments(doc, call, &args, &omitted)) return false;
        if (call.key == 1) {
            MacValueSet(result, doc.env->catalogue->type_code("STRAYCARD"), 2, "c1");
            return true;
        }
        if (call.key != 2) return false;
        double v = args.empty() ? 0 : MacValueGetDouble(args[0]);
        std::string mark = std::to_string(static_cast<int>(v));
        if (!omitted.empty() && omitted[0]) mark = "-";
        trace.push_back(mark);
        result = MacValueDouble(mtype::kNumber, v);
        return true;
    }
    bool get_variable(MacroEnv&, MacroDocument&, uint16_t n, MacroValue& out) override {
        auto it = variables.find(n);
        return it != variables.end() && MacValueCopy(out, it->second);
    }
    bool set_variable(MacroEnv&, MacroDocument&, uint16_t n, const MacroValue& v) override {
        for (uint16_t w : writable)
            if (w == n) return MacValueCopy(variables[n], v);
        return false;
    }
    bool convert(MacroEnv&, const MacroValue& target, const MacroValue& source, MacroValue& out) override {
        ++conversions;
        if (target.type != mtype::kString) return false;
        out = MacValueString("card " + std::string(source.data.begin(), source.data.end()));
        return true;
    }

    std::string marks() const {
        std::string s;
        for (const std::string& m : trace) s += (s.empty() ? "" : " ") + m;
        return s;
    }
};

}  // namespace mtest
