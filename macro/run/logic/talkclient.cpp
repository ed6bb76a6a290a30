/*
 * Turns the macro engine's values into macro-talk blocks and replies back into values, and builds
 * function lines from recorded events. A request arms its slot with MacTalkExpect, which clears
 * the last answer; MacTalkTakeReply then fills that slot and ends the wait, even when the block is
 * damaged. The slot is the state the two share, so arming has to come before the reply.
 * MacRecordEventLine keeps no state of its own but adds references to the document, and its line
 * must pass MacCodeCheckLine before it is handed out.
 */
#include "macro/run/logic/talkclient.h"

#include <algorithm>
#include <cstring>

#include "common/bytecodec.h"
#include "common/talk.h"
#include "macro/engine/code.h"
#include "macro/engine/reftables.h"
#include "macro/run/logic/builtins.h"

namespace zmacro {

namespace {

// An omitted value keeps its type name and loses only its data, so the receiver still learns the
// parameter's type.
talk::TypedValue Typed(const MacroCatalogue& cat, const MacroValue& v, bool omitted) {
    talk::TypedValue t;
    t.name = v.type == mtype::kNone ? std::string() : cat.type_name(v.type);
    if (!omitted) t.data = v.data;
    return t;
}

// An empty vector may give a null data pointer, which memcpy must not get even for zero bytes,
// hence the test. The caller makes out large enough first.
void Put(std::vector<uint8_t>& out, size_t at, const uint8_t* p, size_t n) {
    if (n) std::memcpy(out.data() + at, p, n);
}

}  // namespace

std::optional<std::vector<uint8_t>> MacTalkWriteCall(const MacroCatalogue& cat, uint16_t call_id, uint32_t function,
                                                     const std::vector<MacroValue>& args,
                                                     const std::vector<bool>& omitted) {
    using B = talk::TalkCallBlock;
    using A = talk::TalkArgument;
    std::vector<uint8_t> out(B::kHeaderSize, 0);
    codec::put<B::CallId>(out.data(), call_id);
    codec::put<B::Function>(out.data(), function);
    codec::put<B::Count>(out.data(), static_cast<uint16_t>(args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
        const talk::TypedValue t = Typed(cat, args[i], i < omitted.size() && omitted[i]);
        // A name as long as the field is refused too, because its last byte must stay free for the
        // NUL. The data length is checked before it is narrowed to 16 bits.
        if (t.name.size() >= talk::kTypeNameSize || t.data.size() > talk::kMaxLength) return std::nullopt;
        const size_t at = out.size();
        // The zero fill supplies the NUL and the padding after the name. The argument is addressed
        // by offset because growing the vector may move its bytes: 8 bytes of data add
        // A::kHeaderSize + 8.
        out.resize(at + A::kHeaderSize + t.data.size(), 0);
        Put(out, at, reinterpret_cast<const uint8_t*>(t.name.data()), t.name.size());
        codec::put<A::Length>(out.data() + at, static_cast<uint16_t>(t.data.size()));
        Put(out, at + A::kHeaderSize, t.data.data(), t.data.size());
    }
    return out;
}

std::optional<std::vector<uint8_t>> MacTalkWriteConvert(const MacroCatalogue& cat, uint16_t call_id,
                                                        const MacroValue& source, MacroTypeCode target) {
    return talk::WriteConvert(call_id, Typed(cat, source, false), cat.type_name(target));
}

std::vector<uint8_t> MacTalkWriteVariable(uint16_t call_id, uint32_t variable) {
    return talk::WriteVariable(call_id, variable);
}

// Must run before the request goes out: a reply that finds waiting unset is dropped.
void MacTalkExpect(MacTalkSlot& slot, uint16_t call_id, uint16_t module) {
    MacValueFree(slot.value);
    slot.waiting = true;
    slot.answered = false;
    slot.expected = call_id;
    slot.module = module;
}

bool MacTalkTakeReply(const MacroCatalogue& cat, MacTalkSlot& slot, std::span<const uint8_t> block) {
    // A block under two bytes is dropped as well, and the request goes on waiting.
    if (!slot.waiting || block.size() < 2) return false;
    slot.waiting = false;
    slot.answered = true;
    MacValueFree(slot.value);
    const std::optional<talk::ReplyView> r = talk::ReadReply(block);
    // The slot is already marked answered here, so an unreadable reply ends the wait with a bad
    // call instead of leaving the run to its timeout.
    if (!r || r->cut || r->value.type == talk::Type::kBroken) {
        slot.code = kResultBadCall;
        return true;
    }
    slot.code = r->code;
    if (r->value.type == talk::Type::kNone) return true;
    const MacroTypeCode type = cat.type_code(r->value.name);
    // For a type name the catalogue lacks, the value stays as freed above while the reply's code
    // is kept.
    if (type != mtype::kNone) MacValueSet(slot.value, type, r->value.data.size(), r->value.data.data());
    return true;
}

// ------------------------------------------------------------------ recording

namespace {

// Low byte first: 0x1234 is stored as 0x34, 0x12.
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The literal type of a recorded type name and the length it takes.
bool LiteralType(std::string_view name, MacroTypeCode* type, size_t* length) {
    struct Row {
        talk::Type t;
        MacroTypeCode code;
        size_t length;   // 0: a text's own length and its NUL
    };
    static constexpr Row kRows[] = {
        {talk::Type::kString, mtype::kString, 0}, {talk::Type::kNumber, mtype::kNumber, 8},
        {talk::Type::kDate, mtype::kDate, 4},     {talk::Type::kTime, mtype::kTime, 2},
        {talk::Type::kFlag, mtype::kFlag, 2},     {talk::Type::kCurrency, mtype::kCurrency, 8},
    };
    const talk::Type t = talk::TypeOfName(name);
    for (const Row& r : kRows) {
        if (r.t != t) continue;
        *type = r.code;
        *length = r.length;
        return true;
    }
    // A type without a row here cannot be a literal, and the whole event is then refused.
    return false;
}

}  // namespace

std::optional<std::vector<uint8_t>> MacRecordEventLine(MacroDocument& doc, const MacroCatalogue& cat,
                                                       uint16_t module, std::span<const uint8_t> event) {
    const std::optional<talk::EventView> e = talk::ReadEvent(event);
    // The event number is written as 16 bits below, so a larger one is refused rather than cut.
    if (!e || e->cut || e->args.size() != e->count || e->event > 0xFFFF) return std::nullopt;
    const int16_t moduleRef = MacRefAddModule(doc, module, 0);
    if (moduleRef == 0) return std::nullopt;
    std::vector<uint8_t> body;
    PutU16(body, 0);   // no result variable
    body.push_back(mcode::kOpen);
    body.push_back(0);
    // The byte after kFirst tells what follows: 4 here for a function call, 2 below for a system
    // variable, 1 for a literal.
    body.push_back(mcode::kFirst);
    body.push_back(4);
    PutU16(body, static_cast<uint16_t>(e->event));
    PutU16(body, static_cast<uint16_t>(moduleRef));
    PutU16(body, e->count);
    for (const talk::EventArgView& a : e->args) {
        PutU16(body, 0);
        body.push_back(mcode::kOpen);
        body.push_back(0);
        if (a.kind == talk::kEventPlain) {
            // The 16-bit number is sign-extended before the lookup, so 0xFFFF is looked up as
            // 0xFFFFFFFF.
            const uint16_t var = cat.variable_by_number(module, static_cast<uint32_t>(static_cast<int32_t>(
                                                                    static_cast<int16_t>(a.plain))));
            const int16_t id = var ? MacRefAddSysVar(doc, var, 0) : 0;
            if (id == 0) return std::nullopt;
            body.push_back(mcode::kFirst);
            body.push_back(2);
            PutU16(body, static_cast<uint16_t>(id));
        } else if (a.kind == talk::kEventTyped) {
            MacroTypeCode type = mtype::kNone;
            size_t length = 0;
            if (!LiteralType(a.value.name, &type, &length)) return std::nullopt;
            std::vector<uint8_t> data(a.value.data.begin(), a.value.data.end());
            if (type == mtype::kString) {
                // The text up to its NUL (or the end of what came) and a NUL.
                const auto nul = std::find(data.begin(), data.end(), uint8_t{0});
                // The bytes "AB", NUL, "xy" become "AB" and a NUL, length 3; "AB" without a NUL
                // gives the same.
                data.erase(nul, data.end());
                data.push_back(0);
            } else if (data.size() != length) {
                // The other types have a fixed size: a NUMBER of 7 bytes drops the event.
                return std::nullopt;
            }
            body.push_back(mcode::kFirst);
            body.push_back(1);
            PutU16(body, static_cast<uint16_t>(type));
            PutU16(body, static_cast<uint16_t>(data.size()));
            body.insert(body.end(), data.begin(), data.end());
        }
        // An argument of neither kind reaches this point with nothing between open and close,
        // which is the empty expression of one left out.
        body.push_back(mcode::kClose);
        body.push_back(0);
    }
    body.push_back(mcode::kClose);
    body.push_back(0);
    // Tested before the length goes into its 16-bit field.
    if (body.size() > kMacMaxBody) return std::nullopt;
    std::vector<uint8_t> line;
    PutU16(line, mcode::kExpression);
    PutU16(line, static_cast<uint16_t>(body.size()));
    line.insert(line.end(), body.begin(), body.end());
    if (!MacCodeCheckLine(doc, line.data(), line.size())) return std::nullopt;
    return line;
}

}  // namespace zmacro
