// A test view of a macro document: its five tables with ids, counts and
// keys, and its lines as bytes, as one text. Two views compare equal when
// the bytes and every reference count are the same.
#pragma once

#include <string>

#include "macro/engine/document.h"
#include "macro/engine/tests/test_util.h"

namespace mtest {

inline std::string View(const MacroDocument& doc) {
    std::string s;
    auto n = [](long v) { return std::to_string(v); };
    for (const MacModuleRef& e : doc.modules) s += "module " + n(e.id) + " x" + n(e.count) + " #" + n(e.module) + "\n";
    for (const MacObjectRef& e : doc.objects) s += "object " + n(e.id) + " x" + n(e.count) + " #" + n(e.object) + "\n";
    for (const MacSysVarRef& e : doc.sysvars) s += "sysvar " + n(e.id) + " x" + n(e.count) + " #" + n(e.sysvar) + "\n";
    for (const MacVariable& e : doc.variables)
        s += "var " + n(e.id) + " x" + n(e.count) + " " + e.name + ":" + n(e.type) + "\n";
    for (const MacLabel& e : doc.labels)
        s += "label " + n(e.id) + " x" + n(e.count) + " " + e.name + "@" + n(e.line) + "\n";
    for (size_t i = 0; i < doc.line_count(); ++i) {
        const uint8_t* p = MacDocLockLine(doc, static_cast<int>(i));
        s += "line " + hex(Bytes(p, p + 4 + codec::get_u16(p, 2))) + "\n";
    }
    return s;
}

}  // namespace mtest
