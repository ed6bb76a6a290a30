// Typed values: conversions, arithmetic from left to right, truth and
// comparisons. Texts of numbers, amounts, dates and times come from the
// tools library CVNTOOLS.
#include "macro/engine/value.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "common/bytecodec.h"
#include "macro/engine/env.h"
#include "platform/cvntools.h"

namespace {

using namespace mtype;

// NUMBER and CURRENCY are both stored as an eight-byte double, so they mix freely in arithmetic
// and convert without loss.
bool is_amount(MacroTypeCode t) { return t == kNumber || t == kCurrency; }

// Lengths of the zero-filled empty values; a STRING needs one byte for its terminator. Type 0 and
// object types get no data.
size_t empty_length(MacroTypeCode t) {
    switch (t) {
    case kString: return 1;
    case kFlag:
    case kTime: return 2;
    case kDate: return 4;
    case kNumber:
    case kCurrency:
    case kMenu:
    case kToolbar:
    case kDde: return 8;
    default: return 0;
    }
}

// Assigning a new value first also releases any block the old one held. The low half of the bits
// goes to offset 0 and the high half to offset 4; MacValueGetDouble reads them back in the same
// order.
void put_double(MacroValue& v, MacroTypeCode type, double d) {
    v = MacroValue{};
    v.type = type;
    v.data.resize(8);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    codec::put_u32(v.data.data(), 0, static_cast<uint32_t>(bits));
    codec::put_u32(v.data.data(), 4, static_cast<uint32_t>(bits >> 32));
}

void put_day(MacroValue& v, int32_t day) {
    v = MacroValue{};
    v.type = kDate;
    v.data.resize(4);
    codec::put_i32(v.data.data(), 0, day);
}

// Writes two bytes for whatever type is given, so a MENU, TOOLBAR or DDE value made here is
// shorter than its empty form of eight.
void put_word(MacroValue& v, MacroTypeCode type, uint16_t w) {
    v = MacroValue{};
    v.type = type;
    v.data.resize(2);
    codec::put_u16(v.data.data(), 0, w);
}

// The text must not point into v's own data, because v is cleared before the characters are
// copied.
void put_text(MacroValue& v, std::string_view s) {
    v = MacroValue{};
    v.type = kString;
    v.data.assign(s.begin(), s.end());
    v.data.push_back(0);
}

// Minutes held to one day, keeping the sign of the dividend.
int16_t day_minutes(int64_t m) { return static_cast<int16_t>(m % 1440); }

// Day sums are formed in 64 bits, where they cannot overflow, and then cut to the low 32:
// 2147483647 + 1 becomes -2147483648.
int32_t wrap_day(int64_t d) { return static_cast<int32_t>(static_cast<uint32_t>(d)); }

std::string as_text(MacroEnv& env, const MacroValue& v) {
    char buf[CVN_TEXT_MAX];
    // Types without a text, such as MENU, leave the buffer untouched and so come out as an empty
    // string.
    buf[0] = 0;
    switch (v.type) {
    case kString: return MacValueText(v);
    case kNumber: STRNUMBER(MacValueGetDouble(v), env.number_decimals, buf); break;
    case kCurrency: STRCURRENCY(MacValueGetDouble(v), buf); break;
    case kDate: STRDATE(MacValueGetDay(v), buf, DATE_FORM_SHORT); break;
    case kTime: STRTIME(MacValueGetMinutes(v), buf); break;
    case kFlag: return env.text(MacValueGetWord(v) ? kTextTrue : kTextFalse);
    case kToolbar: std::snprintf(buf, sizeof buf, "%d", MacValueGetWord(v)); break;
    default: break;
    }
    std::string s(buf);
    // Limits only the texts formatted in buf; STRING and FLAG values have already returned above
    // and keep their full length.
    if (s.size() > kMacNumberTextMax) s.resize(kMacNumberTextMax);
    return s;
}

// Builds the converted value of a built-in target from a built-in source.
void convert_builtin(MacroEnv& env, MacroTypeCode t, const MacroValue& s, MacroValue& out) {
    // Starting from the empty target value means that an unknown source or an unlisted target
    // still ends with a valid value of type t. It also means out must not be the source itself,
    // which would be wiped here.
    MacValueInit(out, t);
    const MacroTypeCode st = s.type;
    const bool source_known = st == kString || is_amount(st) || st == kDate || st == kTime ||
                              st == kFlag || st == kToolbar;
    // MENU, DDE, type 0 and object sources have no conversion and leave the target empty.
    if (!source_known) return;
    switch (t) {
    case kString: put_text(out, as_text(env, s)); break;
    case kNumber:
    case kCurrency: {
        // Stays 0 for pairs without a rule, such as FLAG to CURRENCY or TOOLBAR to NUMBER. A FLAG
        // becomes the NUMBER 0 or 1, so a word of 3 gives 1.
        double d = 0;
        if (st == kString) {
            std::string text = MacValueText(s);
            if (t == kNumber) STRTONUMBER(text.c_str(), &d);
            else STRTOCURRENCY(text.c_str(), &d);
        } else if (is_amount(st)) d = MacValueGetDouble(s);
        else if (st == kDate) d = MacValueGetDay(s);
        else if (st == kTime) d = MacValueGetMinutes(s);
        else if (st == kFlag && t == kNumber) d = MacValueGetWord(s) ? 1 : 0;
        put_double(out, t, d);
        break;
    }
    case kDate: {
        // Only texts and amounts carry over; TIME, FLAG and TOOLBAR sources give day 0. Amounts
        // are cut toward zero: -3.9 becomes -3.
        int32_t day = 0;
        if (st == kString) {
            std::string text = MacValueText(s);
            PARSEDATE(text.c_str(), &day);
        } else if (is_amount(st)) day = MacCutToInt(MacValueGetDouble(s));
        put_day(out, day);
        break;
    }
    case kTime: {
        // Only amounts carry over; other sources, a text such as "9:30" included, give 0.
        int16_t m = 0;
        if (is_amount(st)) m = day_minutes(MacCutToInt(MacValueGetDouble(s)));
        MacValueInit(out, kTime);
        codec::put_i16(out.data.data(), 0, m);
        break;
    }
    case kFlag: {
        // Differs from MacValueTruth for amounts and dates below zero: -3.5 converts to FLAG 1,
        // but its truth is 0. TIME and TOOLBAR sources give 0.
        uint16_t f = 0;
        // Tests for characters, not meaning, so the text "0" also gives 1.
        if (st == kString) f = !MacValueText(s).empty();
        else if (is_amount(st)) f = MacValueGetDouble(s) != 0.0;
        else if (st == kDate) f = MacValueGetDay(s) != 0;
        put_word(out, kFlag, f);
        break;
    }
    default: break;  // MENU, TOOLBAR, DDE and object targets stay empty
    }
}

// The operand as a double for arithmetic on amounts.
double amount(const MacroValue& v) { return MacValueGetDouble(v); }

// '+', '-', '*', '/' on values; a pair not listed leaves the empty value of
// the left type (a STRING left stays as it was).
int arith(MacroEnv& env, MacroValue& l, const MacroValue& r, char op) {
    const MacroTypeCode lt = l.type, rt = r.type;
    // The result is built apart and moved into l only at the end, so both operands stay readable
    // throughout and may even be the same value.
    MacroValue out;
    bool done = true;
    // One CURRENCY operand on either side makes the result CURRENCY: NUMBER 1 plus CURRENCY 2 is
    // CURRENCY 3.
    auto amounts_to = [&](auto f) {
        MacroTypeCode t = lt == kCurrency || rt == kCurrency ? kCurrency : kNumber;
        put_double(out, t, f(amount(l), amount(r)));
    };
    const bool both_amounts = is_amount(lt) && is_amount(rt);
    switch (op) {
    case '+':
        // A FLAG, TOOLBAR or other unlisted right side is not appended; the text on the left then
        // stays as it was.
        if (lt == kString && (rt == kString || is_amount(rt) || rt == kDate || rt == kTime)) {
            std::string s = MacValueText(l) + as_text(env, r);
            // Overlong sums are cut without an error, and the call still returns 1.
            if (s.size() > kMacStringAddMax) s.resize(kMacStringAddMax);
            put_text(out, s);
        } else if ((is_amount(lt) || lt == kDate || lt == kTime) && rt == kString) {
            std::string s = as_text(env, l) + MacValueText(r);
            if (s.size() > kMacStringAddMax) s.resize(kMacStringAddMax);
            put_text(out, s);
        } else if (both_amounts) {
            amounts_to([](double a, double b) { return a + b; });
        } else if (is_amount(lt) && rt == kDate) {
            // The amount loses its fraction before the addition: 7.9 plus day 100 is day 107.
            put_day(out, wrap_day(int64_t{MacValueGetDay(r)} + MacCutToInt(amount(l))));
        } else if (lt == kDate && rt == kNumber) {
            // After a DATE, '+' takes NUMBER only, so day 100 plus CURRENCY 1 ends as the empty
            // DATE, whereas '-' accepts both kinds of amount.
            put_day(out, wrap_day(int64_t{MacValueGetDay(l)} + MacCutToInt(amount(r))));
        } else if (is_amount(lt) && rt == kTime) {
            MacValueInit(out, kTime);
            // Wraps past midnight: 30 plus minute 1430 is 1460, which becomes minute 20.
            codec::put_i16(out.data.data(), 0, day_minutes(int64_t{MacValueGetMinutes(r)} + MacCutToInt(amount(l))));
        } else if (lt == kTime && rt == kNumber) {
            MacValueInit(out, kTime);
            codec::put_i16(out.data.data(), 0, day_minutes(int64_t{MacValueGetMinutes(l)} + MacCutToInt(amount(r))));
        } else done = false;
        break;
    case '-':
        // Subtracting two dates or two times gives a NUMBER, the distance in days or minutes: day
        // 110 less day 100 is 10. Subtracting an amount keeps the type of the left side.
        if (both_amounts) amounts_to([](double a, double b) { return a - b; });
        else if (lt == kDate && rt == kDate)
            put_double(out, kNumber, static_cast<double>(int64_t{MacValueGetDay(l)} - MacValueGetDay(r)));
        else if (lt == kDate && is_amount(rt))
            put_day(out, wrap_day(int64_t{MacValueGetDay(l)} - MacCutToInt(amount(r))));
        else if (lt == kTime && rt == kTime)
            put_double(out, kNumber, static_cast<double>(MacValueGetMinutes(l) - MacValueGetMinutes(r)));
        else if (lt == kTime && is_amount(rt)) {
            MacValueInit(out, kTime);
            // The remainder keeps its sign, so minute 30 less 60 is stored as -30 and not as 1410.
            codec::put_i16(out.data.data(), 0, day_minutes(int64_t{MacValueGetMinutes(l)} - MacCutToInt(amount(r))));
        } else done = false;
        break;
    case '*':
        if (both_amounts) amounts_to([](double a, double b) { return a * b; });
        else done = false;
        break;
    case '/':
        // Division by zero gives 0 in the result type instead of an infinity or NaN, which later
        // steps would carry on.
        if (both_amounts) amounts_to([](double a, double b) { return b == 0.0 ? 0.0 : a / b; });
        else done = false;
        break;
    default: done = false;
    }
    // An unlisted pair is not an error: the caller gets 1 and goes on with the emptied left value.
    // Only running out of memory in MacValueInit gives 0.
    if (!done) {
        if (lt == kString) return 1;
        return MacValueInit(l, lt);
    }
    l = std::move(out);
    return 1;
}

// -1, 0, 1 for two values of one built-in type, or 2 when they do not
// order (FLAG orders only for equality, others not at all).
int order(MacroEnv& env, const MacroValue& l, const MacroValue& r) {
    auto sign = [](auto a, auto b) { return (a > b) - (a < b); };
    switch (l.type) {
    case kString: {
        // The comparison belongs to the environment and may return any size of number, as
        // MacCompareNoCase does, so only its sign is kept.
        int c = env.compare_text(MacValueText(l).c_str(), MacValueText(r).c_str());
        return (c > 0) - (c < 0);
    }
    case kNumber:
    case kCurrency: {
        double a = amount(l), b = amount(r);
        // NaN is neither below, above nor equal to anything; without this check sign() would
        // return 0 and call it equal.
        if (std::isnan(a) || std::isnan(b)) return 2;
        return sign(a, b);
    }
    case kDate: return sign(MacValueGetDay(l), MacValueGetDay(r));
    case kTime: return sign(MacValueGetMinutes(l), MacValueGetMinutes(r));
    default: return 2;
    }
}

// Compares by kind: '=' '!' '<' '>' '[' ']'.
int compare(MacroEnv& env, const MacroValue& l, const MacroValue& right, char how) {
    MacroValue r;
    // The right side takes the type of the left, so swapping the sides can change the answer: the
    // text "10" is below the number 9 as text, but 9 is below "10" as a number. If the conversion
    // fails, every kind of comparison answers 0, '!' included.
    if (!MacValueInit(r, l.type) || !MacValueConvert(env, r, right)) return 0;
    // Two flags are compared by their words, so 1 and 2 are unequal although both are true. '['
    // and ']' answer as equality does, and '<' and '>' give 0.
    if (l.type == kFlag) {
        bool eq = MacValueGetWord(l) == MacValueGetWord(r);
        if (how == '=' || how == '[' || how == ']') return eq;
        return how == '!' ? !eq : 0;
    }
    int c = order(env, l, r);
    // Values without an order count as unequal, even a TOOLBAR value against itself.
    if (c == 2) return how == '!';
    switch (how) {
    case '=': return c == 0;
    case '!': return c != 0;
    case '<': return c < 0;
    case '>': return c > 0;
    case '[': return c <= 0;
    case ']': return c >= 0;
    default: return 0;
    }
}

}  // namespace

std::string_view MacTypeBuiltinName(MacroTypeCode type) {
    // Indexed by -type - 1, so code -1 is the first name; the order must follow the type codes.
    static constexpr std::string_view kNames[] = {"STRING", "NUMBER", "DATE", "TIME", "CURRENCY",
                                                  "FLAG",   "MENU",   "TOOLBAR", "DDE"};
    // Keeps the index inside the table, which needs kBuiltinCount to match its length. Type 0 and
    // object types give an empty name.
    if (type >= 0 || type < -mtype::kBuiltinCount) return {};
    return kNames[-type - 1];
}

// Drops the old content and any block before setting the empty form. When memory runs out, the
// value loses its type as well and 0 is returned.
int MacValueInit(MacroValue& value, MacroTypeCode type) {
    try {
        value = MacroValue{};
        value.type = type;
        value.data.assign(empty_length(type), 0);
        return 1;
    } catch (const std::bad_alloc&) {
        value = MacroValue{};
        return 0;
    }
}

// Also gives up this value's share of its block.
void MacValueFree(MacroValue& value) { value = MacroValue{}; }

// The copy is completed in a local value before it is moved over, so a failure leaves the
// destination unchanged.
int MacValueCopy(MacroValue& destination, const MacroValue& source) {
    if (&destination == &source) return 1;
    try {
        MacroValue v;
        v.type = source.type;
        v.data = source.data;
        if (source.block) {
            // The block receives its own shared pointer so that it can return itself to be shared,
            // or a new block to be duplicated. A null result fails the copy.
            v.block = source.block->copy_for(source.block);
            if (!v.block) return 0;
        }
        destination = std::move(v);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The bytes are copied before value is replaced, so data may point into value itself. The length
// is not checked against the type; with length 0, data is not read and may be null.
int MacValueSet(MacroValue& value, MacroTypeCode type, size_t length, const void* data) {
    try {
        MacroValue v;
        v.type = type;
        const uint8_t* p = static_cast<const uint8_t*>(data);
        if (length) v.data.assign(p, p + length);
        value = std::move(v);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// This and the four makers below catch nothing, so std::bad_alloc reaches their caller, unlike the
// functions that return 0 or 1.
MacroValue MacValueString(std::string_view text) {
    MacroValue v;
    put_text(v, text);
    return v;
}
MacroValue MacValueDouble(MacroTypeCode type, double d) {
    MacroValue v;
    put_double(v, type, d);
    return v;
}
MacroValue MacValueDay(int32_t day) {
    MacroValue v;
    put_day(v, day);
    return v;
}
// Stored as an unsigned word with the same bits, so -30 is kept as 65506 and MacValueGetMinutes
// reads -30 again.
MacroValue MacValueMinutes(int16_t minutes) {
    MacroValue v;
    put_word(v, kTime, static_cast<uint16_t>(minutes));
    return v;
}
MacroValue MacValueWord(MacroTypeCode type, uint16_t word) {
    MacroValue v;
    put_word(v, type, word);
    return v;
}

// Stops at the first zero or at the end of the data, so it needs no terminator; characters after
// an embedded zero are not seen.
std::string MacValueText(const MacroValue& v) {
    size_t n = 0;
    while (n < v.data.size() && v.data[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(v.data.data()), n);
}
double MacValueGetDouble(const MacroValue& v) {
    // The getters look at the length only, not at the type; data that is too short reads as 0.
    if (v.data.size() < 8) return 0;
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    uint64_t bits = codec::get_u32(v.data.data(), 0) | (uint64_t{codec::get_u32(v.data.data(), 4)} << 32);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
int32_t MacValueGetDay(const MacroValue& v) { return v.data.size() < 4 ? 0 : codec::get_i32(v.data.data(), 0); }
int16_t MacValueGetMinutes(const MacroValue& v) { return v.data.size() < 2 ? 0 : codec::get_i16(v.data.data(), 0); }
uint16_t MacValueGetWord(const MacroValue& v) { return v.data.size() < 2 ? 0 : codec::get_u16(v.data.data(), 0); }

// Cuts toward zero and holds the result to the 32-bit range, so 1e300 gives 2147483647. NaN is
// tested first because it passes both range checks and its cast would be undefined.
int32_t MacCutToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The target supplies the wanted type and receives the result; its old data is not used for
// built-in sources. On failure it is left unchanged.
int MacValueConvert(MacroEnv& env, MacroValue& target, const MacroValue& source) {
    const MacroTypeCode t = target.type;
    // Equal types are a plain copy, so blocks follow their own copy rule and object values need no
    // server.
    if (source.type == t) return MacValueCopy(target, source);
    try {
        // Types above 0 are object types, which only the server can convert; without one the call
        // fails. A built-in source with an object target does not come here and gives an empty
        // value of that type.
        if (source.type > 0) {
            MacroValue out;
            if (!env.server || !env.server->convert(env, target, source, out)) return 0;
            target = std::move(out);
            return 1;
        }
        MacroValue out;
        convert_builtin(env, t, source, out);
        target = std::move(out);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int MacValueConvertTo(MacroEnv& env, MacroValue& value, MacroTypeCode type) {
    if (type == mtype::kNone || type == value.type) return 1;
    // Converted into a second value, since the source must stay whole while it is read; value
    // changes only once everything has succeeded.
    MacroValue target;
    if (!MacValueInit(target, type) || !MacValueConvert(env, target, value)) return 0;
    value = std::move(target);
    return 1;
}

// The running value is the left operand and takes the result, so a chain works from left to right:
// 1 + 2 + "x" adds the numbers first and then appends "x" to the text of 3.
int MacValueAdd(MacroEnv& env, MacroValue& running, const MacroValue& operand) { return arith(env, running, operand, '+'); }
int MacValueSubtract(MacroEnv& env, MacroValue& running, const MacroValue& operand) { return arith(env, running, operand, '-'); }
int MacValueMultiply(MacroEnv& env, MacroValue& running, const MacroValue& operand) { return arith(env, running, operand, '*'); }
int MacValueDivide(MacroEnv& env, MacroValue& running, const MacroValue& operand) { return arith(env, running, operand, '/'); }

// Amounts, dates and times are true only above zero, which makes NaN false too. MENU, TOOLBAR,
// DDE, type 0 and object values are false.
int16_t MacValueTruth(const MacroValue& v) {
    switch (v.type) {
    case kString: return !MacValueText(v).empty();
    case kNumber:
    case kCurrency: return MacValueGetDouble(v) > 0.0;
    case kDate: return MacValueGetDay(v) > 0;
    case kTime: return MacValueGetMinutes(v) > 0;
    case kFlag: return MacValueGetWord(v) != 0;
    default: return 0;
    }
}

// These six are not all opposites of one another: for values without an order only
// MacValueNotEqual gives 1, so "not less" does not imply "greater or equal".
int MacValueEqual(MacroEnv& env, const MacroValue& l, const MacroValue& r) { return compare(env, l, r, '='); }
int MacValueNotEqual(MacroEnv& env, const MacroValue& l, const MacroValue& r) { return compare(env, l, r, '!'); }
int MacValueLess(MacroEnv& env, const MacroValue& l, const MacroValue& r) { return compare(env, l, r, '<'); }
int MacValueGreater(MacroEnv& env, const MacroValue& l, const MacroValue& r) { return compare(env, l, r, '>'); }
int MacValueLessEqual(MacroEnv& env, const MacroValue& l, const MacroValue& r) { return compare(env, l, r, '['); }
int MacValueGreaterEqual(MacroEnv& env, const MacroValue& l, const MacroValue& r) { return compare(env, l, r, ']'); }

// An id without a text here gives an empty string.
std::string MacDefaultText(int id) {
    switch (id) {
    case kTextTrue: return "[true]";
    case kTextFalse: return "[false]";
    case kTextMaxBranches: return "Maximum number of branch statements reached.";
    case kTextElseIfWithoutIf: return "ElseIf without corresponding If.";
    case kTextBeginWithoutEnd: return "Begin without corresponding End.";
    case kTextEndWithoutBegin: return "End without corresponding Begin.";
    case kTextReturnWithoutGosub: return "Return without corresponding Gosub.";
    default: return {};
    }
}

// Raises only a to z and compares other bytes as they are, unsigned, so bytes above 127 sort after
// ASCII. When one text is the start of the other, the shorter is lower: "ab" against "abc" returns
// 0 - 'C', that is -67.
int MacCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y || x == 0) return x - y;
    }
}
