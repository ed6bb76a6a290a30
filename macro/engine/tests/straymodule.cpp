// The module STRAY of the tests: the object types STRAYCARD and (again)
// STRING, three system variables and three functions.
#include <cstring>

#include "macro/engine/tests/straymodule.h"

namespace {

void text(uint8_t* p, size_t off, size_t width, const char* s) { codec::put_text(p, off, width, s); }
// Takes offset and width from the field's descriptor type, so a record's layout is stated only
// there.
template <class F>
void text(uint8_t* p, const char* s) {
    text(p, F::offset, F::width, s);
}

// Unused places in types are null, because the initialiser leaves them out. The key is what
// callers use to name a function; it is not the position in the table.
struct Fn {
    uint32_t key;
    const char* name;
    const char* result;
    const char* types[3];
};
constexpr Fn kFns[] = {
    {1, "Find", "STRAYCARD", {"STRING", "NUMBER"}},
    {2, "Count", "NUMBER", {}},
    {3, "Three", "", {"STRING", "DATE", "FLAG"}},
};

// Counts up to the first null. The test n < 3 has to come first, since Three fills all three
// places and has no null behind them. Find gives 2, Count 0.
uint16_t params_of(const Fn& f) {
    uint16_t n = 0;
    while (n < 3 && f.types[n]) ++n;
    return n;
}

// Shared by the lookups by key and by position, so both return the same record for one function.
void fill(uint8_t* r, const Fn& f) {
    using R = zmi::FunctionRecord;
    codec::put<R::Key>(r, f.key);
    text<R::Name>(r, f.name);
    text<R::Result>(r, f.result);
    codec::put<R::Params>(r, params_of(f));
}

const Fn* find(uint32_t key) {
    for (const Fn& f : kFns)
        if (f.key == key) return &f;
    return nullptr;
}

}  // namespace

extern "C" {

int32_t ZMIAPI StrayNoModules(void) { return 1; }

int32_t ZMIAPI StrayModuleInfo(uint8_t* e, int32_t module) {
    using M = zmi::ModuleRecord;
    // There is one module, so 0 is the only valid index here and in the entry points below.
    if (module != 0) return 0;
    codec::put<M::Program>(e, 3);
    text<M::ProgramFile>(e, "ZSTRAY.EXE");
    text<M::Title>(e, "Stray test module");
    text<M::Service>(e, "STRAY");
    codec::put<M::Flags>(e, 1);
    // These three counts must agree with the position limits in the functions below: objects 0 to
    // 1, variables and functions 0 to 2.
    codec::put<M::Objects>(e, 2);
    codec::put<M::Variables>(e, 3);
    codec::put<M::Functions>(e, 3);
    return 1;
}

int32_t ZMIAPI StrayObjectInfo(uint8_t* e, int32_t module, int32_t position) {
    using O = zmi::ObjectRecord;
    // The second name repeats a built-in type in other letter case.
    static constexpr const char* kNames[] = {"STRAYCARD", "String"};
    if (module != 0 || position < 0 || position > 1) return 0;
    text<O::Name>(e, kNames[position]);
    text<O::Title>(e, kNames[position]);
    return 1;
}

int32_t ZMIAPI StrayVariableInfo(uint8_t* e, int32_t module, int32_t position) {
    using V = zmi::VariableRecord;
    struct Var {
        uint32_t number;
        const char* name;
        const char* type;
    };
    static constexpr Var kVars[] = {{100, "Cards", "NUMBER"}, {101, "Card", "STRAYCARD"}, {990, "NotOwn", "NUMBER"}};
    if (module != 0 || position < 0 || position > 2) return 0;
    codec::put<V::Number>(e, kVars[position].number);
    text<V::Name>(e, kVars[position].name);
    text<V::Type>(e, kVars[position].type);
    return 1;
}

int32_t ZMIAPI StrayFunctionDesc(uint8_t* r, int32_t module, uint32_t key) {
    // Looks up by key: key 2 is Count, which stands at position 1.
    const Fn* f = module == 0 ? find(key) : nullptr;
    if (!f) return 0;
    fill(r, *f);
    return 1;
}

int32_t ZMIAPI StrayFunctionId(uint8_t* r, int32_t module, int32_t position) {
    if (module != 0 || position < 0 || position > 2) return 0;
    fill(r, kFns[position]);
    return 1;
}

int32_t ZMIAPI StrayFunctionParams(uint8_t* r, int32_t module, uint32_t key) {
    using P = zmi::ParameterRecord;
    const Fn* f = module == 0 ? find(key) : nullptr;
    if (!f) return 0;
    // The caller's buffer needs room for one record per parameter, up to three. Count has none, so
    // nothing is written and the call still succeeds.
    for (uint16_t i = 0; i < params_of(*f); ++i) {
        text<P::Type>(r + i * P::kSize, f->types[i]);
        text<P::Name>(r + i * P::kSize, "Argument");
    }
    return 1;
}

}  // extern "C"
