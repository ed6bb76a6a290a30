// The sample macro (samplemacro.h): its lines built as code bytes.
#include "tools/mksample/samplemacro.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/code.h"
#include "macro/engine/env.h"
#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"

namespace mksample {

namespace {

using Bytes = std::vector<uint8_t>;

// Code bytes of one line (layouts in macro/engine/code.h).
struct Code {
    static Bytes join(std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    // Low byte first, and only the low 16 bits survive: 9001 becomes 0x29, 0x23. Lengths and
    // counts pass through here too, so none may exceed 65535.
    static Bytes word(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
    // The stored length includes the closing NUL, so "Sample" is written with length 7.
    static Bytes text(uint8_t op, const std::string& s) {
        Bytes d(s.begin(), s.end());
        d.push_back(0);
        return join({{op, mcode::kItemLiteral}, word(mtype::kString), word(static_cast<int>(d.size())), d});
    }
    static Bytes number(uint8_t op, double v) {
        uint8_t raw[8];
        std::memcpy(raw, &v, sizeof raw);   // IEEE double, little-endian on every target
        return join({{op, mcode::kItemLiteral}, word(mtype::kNumber), word(8), Bytes(raw, raw + 8)});
    }
    static Bytes var(uint8_t op, int16_t id) { return join({{op, mcode::kItemVariable}, word(id)}); }
    // module is the document's reference id from MacRefAddModule, not the catalogue's module
    // number. Each argument must be a complete expr(), as only their count is stored, not their
    // sizes.
    static Bytes call(uint8_t op, uint16_t key, int16_t module, std::initializer_list<Bytes> args) {
        Bytes out = join({{op, mcode::kItemFunction}, word(key), word(module), word(static_cast<int>(args.size()))});
        for (const Bytes& a : args) out.insert(out.end(), a.begin(), a.end());
        return out;
    }
    // A result of 0 names no variable to receive the value. The first item carries ':' and later
    // ones the operator joining them, so Count + 1 is var(':', count) followed by number('+', 1).
    static Bytes expr(int16_t result, std::initializer_list<Bytes> items) {
        Bytes out = join({word(result), {mcode::kOpen, 0}});
        for (const Bytes& i : items) out.insert(out.end(), i.begin(), i.end());
        out.push_back(mcode::kClose);
        out.push_back(0);
        return out;
    }
    // Both operands must be present. A test of a lone flag passes expr(0, {}) on the right, which
    // still yields six bytes.
    static Bytes condition(int16_t result, uint8_t how, const Bytes& left, const Bytes& right) {
        return join({word(result), {how}, left, right});
    }
    static Bytes branch(uint8_t action, uint8_t kind, int16_t label, const Bytes& rest = {}) {
        return join({{action, kind}, word(label), rest});
    }
    // The body length has to match the bytes that follow. Setting Count to 0 takes a 20-byte
    // expression, so the line is 24 bytes with its header; a blank line is the header alone with
    // length 0.
    static Bytes line(uint16_t code, const Bytes& body = {}) {
        return join({word(code), word(static_cast<int>(body.size())), body});
    }
};

// Appends at the end, then registers the references the stored line makes. A negative index means
// the insert failed, and the line is then not locked.
bool Add(MacroDocument& doc, const Bytes& line) {
    const int n = MacDocInsertLineRecord(doc, static_cast<int>(doc.line_count()), line.data(), line.size());
    return n >= 0 && MacCodeLineAddRefs(doc, MacDocLockLine(doc, n)) != 0;
}

// Function keys of the macro manager's own module.
constexpr uint16_t kMessageBox = 9000, kBeep = 9001, kLength = 9013, kUpper = 9015;
constexpr uint32_t kUserVariable = 906;

}  // namespace

// Expects an empty document, because the label positions below count from its first line. A false
// return after the catalogue checks can leave it partly filled, so the caller should discard it.
bool BuildSampleMacro(MacroDocument& doc) {
    const MacroCatalogue* cat = doc.env ? doc.env->catalogue : nullptr;
    if (!cat) return false;
    const uint16_t own = cat->own_module();
    CatFunction f;
    // Only the lookup's success matters here; f is not read. Checking before the first addition
    // leaves the document untouched when a function is absent.
    for (uint16_t key : {kMessageBox, kBeep, kLength, kUpper})
        if (own == 0 || !MacCatFunctionInfo(*cat, own, key, &f)) return false;
    // The ids are needed before any line is built, since they are embedded in the code bytes. 0
    // means failure for each of them.
    const int16_t module = MacRefAddModule(doc, own, 0);
    const int16_t user = MacRefAddSysVar(doc, cat->variable_by_number(own, kUserVariable), 0);
    const int16_t name = MacVarAdd(doc, {mtype::kString, "Name"});
    const int16_t count = MacVarAdd(doc, {mtype::kNumber, "Count"});
    const int16_t shout = MacVarAdd(doc, {mtype::kFlag, "Shout"});
    // Labels hold zero-based indexes into lines[]: 3 is the line adding 1 to Count, 12 the beep.
    // Inserting or removing a line ahead of either means changing these numbers.
    const int16_t again = MacLabelAdd(doc, {3, "Again"});
    const int16_t ring = MacLabelAdd(doc, {12, "Ring"});
    if (!module || !user || !name || !count || !shout || !again || !ring) return false;
    using C = Code;
    // sizeof counts the terminating NUL, so it is part of the comment's body.
    const Bytes comment = [] {
        const char text[] = "Greets the user and counts to three";
        return Bytes(text, text + sizeof text);
    }();
    // Count goes from 0 to 1, 2 and 3; the jump back to Again is taken at 1 and 2 and falls
    // through at 3. Shout is set when Name is longer than 8, so 8 characters skip the message and
    // 9 show it. The stop line keeps the main run from falling into the Ring subroutine, which
    // ends with its own return.
    const Bytes lines[] = {
        C::line(mcode::kComment, comment),
        C::line(mcode::kExpression, C::expr(name, {C::call(':', kUpper, module, {C::expr(0, {C::var(':', user)})})})),
        C::line(mcode::kExpression, C::expr(count, {C::number(':', 0)})),
        C::line(mcode::kExpression, C::expr(count, {C::var(':', count), C::number('+', 1)})),
        C::line(mcode::kBranch,
                C::branch(mcode::kGoto, mcode::kIf, again,
                          C::condition(0, '<', C::expr(0, {C::var(':', count)}), C::expr(0, {C::number(':', 3)})))),
        C::line(mcode::kBlank),
        C::line(mcode::kCondition,
                C::condition(shout, '>', C::expr(0, {C::call(':', kLength, module, {C::expr(0, {C::var(':', name)})})}),
                             C::expr(0, {C::number(':', 8)}))),
        C::line(mcode::kBranch, C::branch(mcode::kBegin, mcode::kIf, 0,
                                          C::condition(0, '+', C::expr(0, {C::var(':', shout)}), C::expr(0, {})))),
        C::line(mcode::kExpression,
                C::expr(0, {C::call(':', kMessageBox, module,
                                    {C::expr(0, {C::text(':', "Sample")}),
                                     C::expr(0, {C::text(':', "Hello, "), C::var('+', name)})})})),
        C::line(mcode::kEnd),
        C::line(mcode::kBranch, C::branch(mcode::kGosub, mcode::kRepeat, ring, C::expr(0, {C::number(':', 2)}))),
        C::line(mcode::kStop),
        C::line(mcode::kExpression, C::expr(0, {C::call(':', kBeep, module, {})})),
        C::line(mcode::kPause),
        C::line(mcode::kReturn),
    };
    for (const Bytes& line : lines)
        if (!Add(doc, line)) return false;
    doc.description = "Sample macro";
    doc.help_line = "Greets the user and counts to three";
    return true;
}

// message is written on every path, so it must not be null.
bool WriteSampleMacro(MacroEnv& env, const std::string& path, std::string* message) {
    // The existence test, the write and the messages all use this completed name, not the path as
    // given.
    const std::string file = MacFileNameWithExt(path);
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        std::fclose(f);
        *message = "a file is already there: " + file;
        return false;
    }
    // The macro is built in memory first, so a failed build creates no file.
    MacroDocument doc(env);
    if (!BuildSampleMacro(doc)) {
        *message = "the macro manager's module zmi_macro.dll is not in the program directory";
        return false;
    }
    if (!MacDocWriteFile(doc, file)) {
        *message = "cannot write " + file;
        return false;
    }
    *message = "sample macro: " + file;
    return true;
}

}  // namespace mksample
