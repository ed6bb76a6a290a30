// Module libraries described by constant tables: a library lists its one
// module, object types, system variables and functions, and its entries
// (platform/zmi.h) answer by copying from the tables.
//
// A function's parameters are one text, "TYPE Name=Default" per parameter
// and ";" between them ("=Default" may be left out), e.g.
//   "DBCARD Card; STRING Database=The default database"
// at most ZMI_MAX_PARAMS of them. Keys are the function numbers the
// module's program answers.
#pragma once

#include <cstring>
#include <span>
#include <string_view>

#include "platform/zmi.h"

namespace zmi {

struct TableObject {
    const char* name;
    const char* title;
};

struct TableVariable {
    uint32_t number;
    const char* name;
    const char* type;
};

struct TableFunction {
    uint32_t key;
    const char* name;
    const char* description;
    const char* params;       // see above; "" for none
    const char* result;       // result type name, "" for none
    const char* resultText;
};

struct TableModule {
    uint32_t program;
    const char* programFile;
    const char* title;
    const char* service;
    uint16_t flags;           // bit 0: needs a signed-in user
    std::span<const TableObject> objects;
    std::span<const TableVariable> variables;
    std::span<const TableFunction> functions;
};

// One parameter of a parameter text.
struct TableParam {
    std::string_view type, name, defaultText;
};

// The n-th parameter of a parameter text (from 0); false past the last.
inline bool ParamAt(std::string_view params, size_t n, TableParam* out) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    };
    for (size_t i = 0; !trim(params).empty(); ++i) {
        size_t end = params.find(';');
        std::string_view one = trim(params.substr(0, end));
        params = end == std::string_view::npos ? std::string_view() : params.substr(end + 1);
        if (i != n) continue;
        size_t space = one.find(' ');
        out->type = one.substr(0, space);
        // Empty parts keep a place in the text (never a null pointer).
        std::string_view rest = one.substr(space == std::string_view::npos ? one.size() : space + 1);
        size_t eq = rest.find('=');
        out->name = trim(rest.substr(0, eq));
        out->defaultText = trim(rest.substr(eq == std::string_view::npos ? rest.size() : eq + 1));
        return true;
    }
    return false;
}

inline size_t ParamCount(std::string_view params) {
    TableParam p;
    size_t n = 0;
    while (ParamAt(params, n, &p)) ++n;
    return n;
}

inline const TableFunction* FindTableFunction(const TableModule& m, uint32_t key) {
    for (const TableFunction& f : m.functions)
        if (f.key == key) return &f;
    return nullptr;
}

inline void FillTableFunction(uint8_t* r, const TableFunction& f) {
    using R = FunctionRecord;
    std::memset(r, 0, R::kSize);
    codec::put<R::Key>(r, f.key);
    codec::put_text<R::Name>(r, f.name);
    codec::put_text<R::Description>(r, f.description);
    codec::put_text<R::Result>(r, f.result);
    codec::put_text<R::ResultText>(r, f.resultText);
    codec::put<R::Params>(r, static_cast<uint32_t>(ParamCount(f.params)));
}

// The six entries over a table; module is the position asked for (the
// table's module is position 0).
inline int32_t TableModuleInfo(const TableModule& m, uint8_t* entry, int32_t module) {
    using M = ModuleRecord;
    if (entry == nullptr || module != 0) return 0;
    codec::put<M::Program>(entry, m.program);
    codec::put_text<M::ProgramFile>(entry, m.programFile);
    codec::put_text<M::Title>(entry, m.title);
    codec::put_text<M::Service>(entry, m.service);
    codec::put<M::Flags>(entry, m.flags);
    codec::put<M::Objects>(entry, static_cast<uint32_t>(m.objects.size()));
    codec::put<M::Variables>(entry, static_cast<uint32_t>(m.variables.size()));
    codec::put<M::Unused>(entry, 0);
    codec::put<M::Functions>(entry, static_cast<uint32_t>(m.functions.size()));
    return 1;
}

inline int32_t TableObjectInfo(const TableModule& m, uint8_t* entry, int32_t module, int32_t position) {
    using O = ObjectRecord;
    if (entry == nullptr || module != 0 || position < 0 || static_cast<size_t>(position) >= m.objects.size())
        return 0;
    codec::put_text<O::Name>(entry, m.objects[position].name);
    codec::put_text<O::Title>(entry, m.objects[position].title);
    return 1;
}

inline int32_t TableVariableInfo(const TableModule& m, uint8_t* entry, int32_t module, int32_t position) {
    using V = VariableRecord;
    if (entry == nullptr || module != 0 || position < 0 || static_cast<size_t>(position) >= m.variables.size())
        return 0;
    const TableVariable& v = m.variables[position];
    codec::put<V::Number>(entry, v.number);
    codec::put_text<V::Name>(entry, v.name);
    codec::put_text<V::Type>(entry, v.type);
    return 1;
}

inline int32_t TableFunctionDesc(const TableModule& m, uint8_t* record, int32_t module, uint32_t key) {
    const TableFunction* f = module == 0 && record ? FindTableFunction(m, key) : nullptr;
    if (f == nullptr) return 0;
    FillTableFunction(record, *f);
    return 1;
}

inline int32_t TableFunctionId(const TableModule& m, uint8_t* record, int32_t module, int32_t position) {
    if (record == nullptr || module != 0 || position < 0 || static_cast<size_t>(position) >= m.functions.size())
        return 0;
    FillTableFunction(record, m.functions[position]);
    return 1;
}

inline int32_t TableFunctionParams(const TableModule& m, uint8_t* records, int32_t module, uint32_t key) {
    using P = ParameterRecord;
    const TableFunction* f = module == 0 && records ? FindTableFunction(m, key) : nullptr;
    if (f == nullptr) return 0;
    TableParam p;
    for (size_t i = 0; i < ZMI_MAX_PARAMS && ParamAt(f->params, i, &p); ++i) {
        uint8_t* r = records + i * P::kSize;
        std::memset(r, 0, P::kSize);
        codec::put_text<P::Type>(r, p.type);
        codec::put_text<P::Name>(r, p.name);
        codec::put_text<P::Default>(r, p.defaultText);
    }
    return 1;
}

}  // namespace zmi

// The exported entries of a library over its table `table` (a TableModule
// constant): one line in the library's source.
#define ZMI_TABLE_ENTRIES(table)                                                                        \
    extern "C" {                                                                                        \
    int32_t ZMIAPI CvnNoModules(void) { return 1; }                                                     \
    int32_t ZMIAPI CvnModuleInfo(uint8_t* e, int32_t m) { return zmi::TableModuleInfo(table, e, m); }   \
    int32_t ZMIAPI CvnObjectInfo(uint8_t* e, int32_t m, int32_t p) {                                    \
        return zmi::TableObjectInfo(table, e, m, p);                                                    \
    }                                                                                                   \
    int32_t ZMIAPI CvnVariableInfo(uint8_t* e, int32_t m, int32_t p) {                                  \
        return zmi::TableVariableInfo(table, e, m, p);                                                  \
    }                                                                                                   \
    int32_t ZMIAPI CvnFunctionDesc(uint8_t* r, int32_t m, uint32_t k) {                                 \
        return zmi::TableFunctionDesc(table, r, m, k);                                                  \
    }                                                                                                   \
    int32_t ZMIAPI CvnFunctionId(uint8_t* r, int32_t m, int32_t p) {                                    \
        return zmi::TableFunctionId(table, r, m, p);                                                    \
    }                                                                                                   \
    int32_t ZMIAPI CvnFunctionParams(uint8_t* r, int32_t m, uint32_t k) {                               \
        return zmi::TableFunctionParams(table, r, m, k);                                                \
    }                                                                                                   \
    }
