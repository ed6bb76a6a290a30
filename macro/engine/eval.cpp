// Expression and condition evaluation.
#include "macro/engine/eval.h"

#include "macro/engine/reftables.h"

namespace {

using namespace mcode;

// Computes expressions and conditions directly from the encoded bytes of a line. MacEvalExpression
// steps a cursor over the items, operand_of fetches the value of each and apply folds it into the
// running value; nested expressions and function arguments come back to MacEvalExpression one
// level deeper. store_result then writes the outcome to the variable the expression names, if
// there is one. A caller's cursor moves only on success, but variables written by inner
// expressions before a failure keep their new values.
bool room(const MacroCursor& c, size_t n) { return c.p && c.p <= c.end && static_cast<size_t>(c.end - c.p) >= n; }

// There is no operator precedence: for 2 + 3 * 4 the running value is 5 when '*' arrives, so the
// result is 20. An unknown operator fails the whole expression.
int apply(MacroEnv& env, uint8_t op, MacroValue& running, const MacroValue& operand) {
    switch (op) {
    case kFirst: return MacValueCopy(running, operand);
    case '+': return MacValueAdd(env, running, operand);
    case '-': return MacValueSubtract(env, running, operand);
    case '*': return MacValueMultiply(env, running, operand);
    case '/': return MacValueDivide(env, running, operand);
    default: return 0;
    }
}

// Reads the item's fields without bounds checks, so MacCodeItemSize must have accepted the item
// first. An item without operand succeeds and leaves v empty.
int operand_of(MacroDocument& doc, const uint8_t* item, const uint8_t* end, int depth, MacroValue& v) {
    using I = MacroExprItemLayout;
    switch (item[1]) {
    case kItemNone: return 1;
    case kItemLiteral:
        return MacValueSet(v, codec::get_i16(item, I::LiteralType::offset), codec::get_u16(item, I::LiteralLength::offset),
                           item + I::kLiteralHead);
    case kItemVariable: {
        MacHolder h = MacVarHolderOfId(doc, codec::get_i16(item, I::Variable::offset));
        return h && MacVarGetValue(doc, h, v);
    }
    case kItemSub: {
        // This cursor is a local one; the outer loop moves on by the item's size, not by where the
        // nested evaluation stopped.
        MacroCursor nested{item + 4, end};
        return MacEvalExpression(doc, nested, depth + 1, &v);
    }
    case kItemFunction: {
        MacroEnv& env = *doc.env;
        MacroFunctionCall call;
        call.key = codec::get_u16(item, I::Function::offset + MacroFunctionRef::Key::offset);
        call.module_ref = codec::get_i16(item, I::Function::offset + MacroFunctionRef::ModuleRef::offset);
        call.count = codec::get_u16(item, I::ArgCount::offset);
        call.arguments = item + I::kFunctionHead;
        call.end = end;
        call.depth = depth + 1;
        return env.server && env.server->call_function(env, doc, call, v);
    }
    default: return 0;
    }
}

// Stores the value, converted to the holder's type, in the holder named by
// the result id (nothing when it names none).
int store_result(MacroDocument& doc, int16_t result, MacroValue& value) {
    if (result == 0) return 1;
    MacHolder h = MacVarHolderOfId(doc, result);
    if (h == 0) return 1;
    // Converts the caller's value in place, so an enclosing expression goes on with the converted
    // value, not with the one computed.
    if (!MacValueConvertTo(*doc.env, value, MacVarType(doc, h))) return 0;
    // For these holders a refused write does not stop the line; for the others the result of the
    // write decides.
    if (h >> 16) {
        MacVarSetValue(doc, h, value);   // only the writable ones take it
        return 1;
    }
    return MacVarSetValue(doc, h, value);
}

const uint8_t* line_body(MacroDocument& doc, int line, uint16_t code, const uint8_t** end) {
    const uint8_t* p = MacDocLockLine(doc, line);
    // A line with another code counts as missing, so evaluating a condition line as a calculation
    // fails instead of misreading its body.
    if (p == nullptr || codec::get_u16(p, 0) != code) return nullptr;
    *end = p + MacroLine::kHead + codec::get_u16(p, 2);
    return p + MacroLine::kHead;
}

}  // namespace

int MacEvalExpression(MacroDocument& doc, MacroCursor& cursor, int depth, MacroValue* out) {
    MacroCursor c = cursor;
    // The head is the 16-bit result id followed by an opening item without operand. The depth test
    // ends runaway nesting before anything is read.
    if (depth > kMacMaxNesting || !room(c, 4) || c.p[2] != kOpen || c.p[3] != kItemNone) return 0;
    const int16_t result = codec::get_i16(c.p, 0);
    c.p += 4;
    MacroValue running;
    for (;;) {
        if (!room(c, 2)) return 0;
        if (c.p[0] == kClose) {
            c.p += 2;
            break;
        }
        const uint16_t size = MacCodeItemSize(c.p, c.end);
        // A size of zero marks a bad item; going on with it would leave the cursor in place and
        // loop forever.
        if (size == 0) return 0;
        MacroValue operand;
        if (!operand_of(doc, c.p, c.end, depth, operand)) return 0;
        if (!apply(*doc.env, c.p[0], running, operand)) return 0;
        c.p += size;
    }
    if (!store_result(doc, result, running)) return 0;
    if (out && !MacValueCopy(*out, running)) return 0;
    cursor = c;
    return 1;
}

int MacEvalCondition(MacroDocument& doc, MacroCursor& cursor, int depth, MacroValue* out) {
    MacroCursor c = cursor;
    if (!room(c, MacroCondition::kLeft)) return 0;
    const int16_t result = codec::get_i16(c.p, 0);
    const uint8_t how = c.p[2];
    c.p += MacroCondition::kLeft;
    MacroValue left, right;
    // '+' and '-' test the left side alone, but the right one is still evaluated, because the
    // cursor has to end behind both.
    if (!MacEvalExpression(doc, c, depth, &left) || !MacEvalExpression(doc, c, depth, &right)) return 0;
    MacroEnv& env = *doc.env;
    int outcome;
    switch (how) {
    case '=': outcome = MacValueEqual(env, left, right); break;
    case '!': outcome = MacValueNotEqual(env, left, right); break;
    case '<': outcome = MacValueLess(env, left, right); break;
    case '>': outcome = MacValueGreater(env, left, right); break;
    case '[': outcome = MacValueLessEqual(env, left, right); break;
    case ']': outcome = MacValueGreaterEqual(env, left, right); break;
    case '+': outcome = MacValueTruth(left) != 0; break;
    case '-': outcome = MacValueTruth(left) == 0; break;
    default: return 0;
    }
    MacroValue flag = MacValueWord(mtype::kFlag, static_cast<uint16_t>(outcome));
    if (!store_result(doc, result, flag)) return 0;
    if (out && !MacValueCopy(*out, flag)) return 0;
    cursor = c;
    return 1;
}

int MacEvalCalcLine(MacroDocument& doc, int line) {
    const uint8_t* end;
    const uint8_t* body = line_body(doc, line, kExpression, &end);
    MacroCursor c{body, end};
    return body && MacEvalExpression(doc, c, 0, nullptr) ? line + 1 : -1;
}

int MacEvalConditionLine(MacroDocument& doc, int line) {
    const uint8_t* end;
    const uint8_t* body = line_body(doc, line, kCondition, &end);
    MacroCursor c{body, end};
    return body && MacEvalCondition(doc, c, 0, nullptr) ? line + 1 : -1;
}

// The cursor comes by value, so the caller's position stays put. The separate -1 keeps a failed
// condition apart from a false one.
int MacEvalConditionTruth(MacroDocument& doc, MacroCursor cursor) {
    MacroValue v;
    if (!MacEvalCondition(doc, cursor, 0, &v)) return -1;
    return MacValueTruth(v);
}

int32_t MacEvalCount(MacroDocument& doc, MacroCursor cursor, bool* ok) {
    MacroValue v;
    bool done = MacEvalExpression(doc, cursor, 0, &v) && MacValueConvertTo(*doc.env, v, mtype::kNumber);
    // Zero is also a valid count, so a caller that must notice failure has to pass ok.
    if (ok) *ok = done;
    return done ? MacCutToInt(MacValueGetDouble(v)) : 0;
}

int MacEvalArguments(MacroDocument& doc, const MacroFunctionCall& call, std::vector<MacroValue>* values,
                     std::vector<bool>* omitted) {
    MacroCursor c{call.arguments, call.end};
    values->clear();
    if (omitted) omitted->clear();
    for (uint16_t i = 0; i < call.count; ++i) {
        // Measured before the evaluation, which moves the cursor past the argument. An omitted
        // argument still adds a value, so on success both lists have call.count entries; after a
        // failure they are incomplete.
        const uint16_t size = MacCodeExprSize(c.p, c.end);
        if (omitted) omitted->push_back(size == MacroExpression::kEmptySize);
        MacroValue v;
        if (!MacEvalExpression(doc, c, call.depth, &v)) return 0;
        values->push_back(std::move(v));
    }
    return 1;
}
