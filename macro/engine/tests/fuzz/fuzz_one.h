// One fuzz input through the file reader, the line walks, evaluation and
// the module-record reader. Used by the libFuzzer target and by the seeded
// run of the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "macro/engine/branch.h"
#include "macro/engine/eval.h"
#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"
#include "macro/engine/tests/fake_server.h"
#include "macro/engine/tests/test_util.h"

namespace mtest {

// A library whose records are slices of the input.
class BytesLibrary : public ModuleLibrary {
public:
    BytesLibrary(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int32_t no_modules() override { return 1 + static_cast<int32_t>(take(1)[0] % 3); }
    bool module_info(uint8_t* e, int32_t) override {
        // Few functions, so the walk over them at registration stays short.
        bool ok = fill(e, zmi::ModuleRecord::kSize);
        codec::put<zmi::ModuleRecord::Functions>(e, codec::get<zmi::ModuleRecord::Functions>(e) & 63);
        return ok;
    }
    bool object_info(uint8_t* e, int32_t, int32_t) override { return fill(e, zmi::ObjectRecord::kSize); }
    bool variable_info(uint8_t* e, int32_t, int32_t) override { return fill(e, zmi::VariableRecord::kSize); }
    bool function_desc(uint8_t* r, int32_t, uint32_t) override { return fill(r, zmi::FunctionRecord::kSize); }
    bool function_id(uint8_t* r, int32_t, int32_t) override { return fill(r, zmi::FunctionRecord::kSize); }
    bool function_params(uint8_t* r, int32_t, uint32_t) override {
        return fill(r, ZMI_MAX_PARAMS * zmi::ParameterRecord::kSize);
    }

private:
    const uint8_t* take(size_t n) {
        static const uint8_t zero[1024] = {};
        if (size_ == 0 || n > sizeof zero) return zero;
        at_ = (at_ + 7) % size_;
        return size_ - at_ >= n ? data_ + at_ : zero;
    }
    bool fill(uint8_t* p, size_t n) {
        const uint8_t* src = take(n);
        for (size_t i = 0; i < n; ++i) p[i] = src[i];
        // Keep the counts small so the walk over records stays short.
        return (src[0] & 7) != 0;
    }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

inline void MacroFuzzOne(const uint8_t* data, size_t size) {
    World w;
    FakeServer server;
    w.env.server = &server;

    // The file reader; what it accepts writes back and reads again equal.
    MacroDocument doc(w.env);
    if (MacFileDecode(doc, data, size)) {
        Bytes out;
        if (MacFileEncode(doc, &out)) {
            MacroDocument again(w.env);
            if (!MacFileDecode(again, out.data(), out.size()) || again.code != doc.code) __builtin_trap();
        }
        MacVarInitValues(doc);
        const int n = static_cast<int>(doc.line_count());
        for (int i = 0, steps = 0; i >= 0 && i < n && steps < 200; ++steps) {
            switch (MacDocLineCode(doc, i)) {
            case '>': i = MacBranchExecute(doc, i); break;
            case '.': i = MacBranchEnd(doc, i); break;
            case '<': i = MacBranchReturn(doc); break;
            case '@': i = MacEvalCalcLine(doc, i); break;
            case '?': i = MacEvalConditionLine(doc, i); break;
            default: ++i;
            }
        }
        for (int i = 0; i < n; ++i) {
            MacCodeLineReleaseRefs(doc, MacDocLockLine(doc, i));
            MacCodeLineAddRefs(doc, MacDocLockLine(doc, i));
        }
    }

    // The bytes as one line body of each shape, and as a line.
    std::vector<uint8_t> copy(data, data + size);
    const uint8_t* end = copy.data() + copy.size();
    MacCodeExprSize(copy.data(), end);
    MacCodeConditionSize(copy.data(), end);
    MacCodeBranchSize(copy.data(), end);
    MacroDocument lines(w.env);
    MacVarAdd(lines, {mtype::kNumber, "N"});
    MacRefAddSysVar(lines, w.sysvar("CVNMACRO", 900), 1);
    MacRefAddModule(lines, w.module("STRAY"), 1);
    MacLabelAdd(lines, {0, "L"});
    MacCodeCheckLine(lines, copy.data(), copy.size());
    MacroMergeTables t;
    t.variables = {{1, 1}};
    MacCodeExprRemapIds(t, copy.data(), end);
    MacCodeExprAddRefs(lines, copy.data(), end);
    MacCodeBranchReleaseRefs(lines, copy.data(), end);
    if (MacDocInsertLineRecord(lines, 0, copy.data(), copy.size()) == 0) {
        MacVarInitValues(lines);
        MacEvalCalcLine(lines, 0);
        MacEvalConditionLine(lines, 0);
        MacBranchExecute(lines, 0);
    }

    // Module records read from the bytes.
    MacroCatalogue cat;
    cat.add_library("bytes", nullptr, std::make_unique<BytesLibrary>(data, size));
    for (uint16_t m = cat.next_module(0, nullptr); m; m = cat.next_module(m, nullptr)) {
        CatFunction f;
        std::vector<CatParameter> params;
        MacCatFunctionAt(cat, m, 0, &f);
        MacCatFunctionParams(cat, m, 1, &f, &params);
    }
    for (uint16_t o = cat.next_object(0, nullptr); o; o = cat.next_object(o, nullptr)) {
        CatObject obj;
        cat.object(o, &obj);
        cat.type_code(obj.name);
    }
}

}  // namespace mtest
