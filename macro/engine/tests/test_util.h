// What the engine tests share: an environment whose catalogue holds the
// macro manager's own module CVNMACRO and the test module STRAY, and
// builders of code bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/code.h"
#include "macro/engine/document.h"
#include "macro/engine/env.h"
#include "macro/engine/tests/straymodule.h"

namespace mtest {

using Bytes = std::vector<uint8_t>;

// Both modules enter the catalogue through ZmiProcLibrary over linked-in functions. A World must
// stay where it was built: env.catalogue points at its own cat and the report callback captures
// this, so a copy would still refer to the first object.
struct World {
    MacroCatalogue cat;
    MacroEnv env;
    std::vector<std::string> shown;   // every error box

    World() {
        cat.add_library("zmi_macro.dll", nullptr, std::make_unique<ZmiProcLibrary>(OwnEntryPoints()));
        cat.add_library("zmi_stray.dll", nullptr, std::make_unique<ZmiProcLibrary>(StrayEntryPoints()));
        env.catalogue = &cat;
        // Reported texts are collected rather than displayed, so a test can check both how many
        // there were and their order.
        env.report = [this](const std::string& t) { shown.push_back(t); };
    }
    // Catalogue numbers by name.
    uint16_t module(const char* service) const { return cat.module_by_service(service); }
    // The variable's number counts within its module, so the service name is resolved first.
    uint16_t sysvar(const char* service, uint32_t number) const {
        return cat.variable_by_number(module(service), number);
    }
    MacroTypeCode type(const char* name) const { return cat.type_code(name); }
};

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Low byte first: 0x1234 becomes 34 12. The other builders put their 16-bit fields through here.
inline Bytes u16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }

// Items: operator byte and operand.
inline Bytes bare(uint8_t op) { return {op, 0}; }
// Layout: operator, tag 1, type, data length, data. The length field has 16 bits, so the data must
// stay below 65536 bytes.
inline Bytes literal(uint8_t op, int16_t type, const Bytes& data) {
    return cat({{op, 1}, i16(type), u16(static_cast<uint16_t>(data.size())), data});
}
// The closing zero belongs to the data and is counted: "ab" is written with length 3.
inline Bytes text(uint8_t op, const std::string& s) {
    Bytes d(s.begin(), s.end());
    d.push_back(0);
    return literal(op, mtype::kString, d);
}
// The bits are taken out by shifting, so the bytes come out low first whatever the byte order of
// the host.
inline Bytes number(uint8_t op, double v, int16_t type = mtype::kNumber) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Bytes d(8);
    for (int i = 0; i < 8; ++i) d[i] = static_cast<uint8_t>(bits >> (8 * i));
    return literal(op, type, d);
}
inline Bytes flag(uint8_t op, uint16_t v) { return literal(op, mtype::kFlag, u16(v)); }
inline Bytes day(uint8_t op, int32_t v) {
    return literal(op, mtype::kDate, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                      static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
}
inline Bytes minutes(uint8_t op, int16_t v) { return literal(op, mtype::kTime, i16(v)); }
inline Bytes var(uint8_t op, int16_t id) { return cat({{op, 2}, i16(id)}); }
// The expression follows the word with no length between them, so it must be complete, as expr()
// builds it.
inline Bytes sub(uint8_t op, uint16_t word, const Bytes& expression) { return cat({{op, 3}, u16(word), expression}); }
// The argument count is taken from the list and no byte lengths are written; a reader can find the
// end of the call only by walking each argument.
inline Bytes call(uint8_t op, uint16_t key, int16_t module_ref, std::initializer_list<Bytes> args) {
    Bytes out = cat({{op, 4}, u16(key), i16(module_ref), u16(static_cast<uint16_t>(args.size()))});
    for (const Bytes& a : args) out.insert(out.end(), a.begin(), a.end());
    return out;
}
// Result type, then the items between a bare '(' and a bare ')'. With no items this is six bytes,
// which is what empty() returns.
inline Bytes expr(int16_t result, std::initializer_list<Bytes> items) {
    Bytes out = cat({i16(result), bare('(')});
    for (const Bytes& i : items) out.insert(out.end(), i.begin(), i.end());
    Bytes close = bare(')');
    out.insert(out.end(), close.begin(), close.end());
    return out;
}
inline Bytes empty() { return expr(0, {}); }
inline Bytes condition(int16_t result, uint8_t how, const Bytes& left, const Bytes& right) {
    return cat({i16(result), {how}, left, right});
}
// Whatever the action needs beyond the label, such as a condition, is passed in rest.
inline Bytes branch(uint8_t action, uint8_t kind, int16_t label, const Bytes& rest = {}) {
    return cat({{action, kind}, i16(label), rest});
}
// A four-byte header of code and body length, then the body. line(7) gives 07 00 00 00.
inline Bytes line(uint16_t code, const Bytes& body = {}) {
    return cat({u16(code), u16(static_cast<uint16_t>(body.size())), body});
}

// Appends a line to the document and adds the references it names.
inline int add_line(MacroDocument& doc, const Bytes& l) {
    // Inserting at line_count() appends. References are added from the stored line, and only when
    // the insert succeeded; a negative result is handed back to the test.
    int n = MacDocInsertLineRecord(doc, static_cast<int>(doc.line_count()), l.data(), l.size());
    if (n >= 0) MacCodeLineAddRefs(doc, MacDocLockLine(doc, n));
    return n;
}

// Each byte ends with a space, the last one too: {0x0A, 0xFF} gives "0A FF ".
inline std::string hex(const Bytes& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
        s += ' ';
    }
    return s;
}

}  // namespace mtest
