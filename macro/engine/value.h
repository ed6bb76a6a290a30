// Typed values of the macro language: literals, variables, system
// variables, arguments and results.
//
// A MacroValue is a type code and the bytes of its data (the data length is
// the size of the bytes). Data by type: STRING the text and its NUL (the
// length counts the NUL), NUMBER and CURRENCY an 8-byte IEEE double, DATE a
// 32-bit day number, TIME a 16-bit count of minutes after midnight, FLAG 16
// bits (0 false), TOOLBAR, MENU and DDE a 16-bit handle, an object type the
// bytes its server defines. All little-endian. A MENU or DDE value also
// holds the block its handle names: copying a MENU value shares the block,
// copying a DDE value duplicates it (MacroValueBlock::copy_for decides).
//
// Values whose data is shorter than their type wants read as zero; nothing
// here reads past a value's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct MacroEnv;

// The type of a literal and of every value: negative codes are the
// built-in types, a positive code is an object type of the module
// catalogue (its 1-based number), 0 is no type.
using MacroTypeCode = int16_t;
namespace mtype {
constexpr MacroTypeCode kNone = 0;
constexpr MacroTypeCode kString = -1;
constexpr MacroTypeCode kNumber = -2;
constexpr MacroTypeCode kDate = -3;
constexpr MacroTypeCode kTime = -4;
constexpr MacroTypeCode kCurrency = -5;
constexpr MacroTypeCode kFlag = -6;
constexpr MacroTypeCode kMenu = -7;
constexpr MacroTypeCode kToolbar = -8;
constexpr MacroTypeCode kDde = -9;
constexpr int kBuiltinCount = 9;
}  // namespace mtype

// The upper-case name of a built-in type ("STRING" ...), empty for others.
std::string_view MacTypeBuiltinName(MacroTypeCode type);

// The block a MENU or DDE value names (a macro menu, a DDE channel).
class MacroValueBlock {
public:
    virtual ~MacroValueBlock() = default;
    // The block a copy of a value holding `self` holds: the same one
    // (shared, as for menus) or a duplicate (as for DDE channels); null
    // when no duplicate can be made.
    virtual std::shared_ptr<MacroValueBlock> copy_for(const std::shared_ptr<MacroValueBlock>& self) const = 0;
};

struct MacroValue {
    MacroTypeCode type = mtype::kNone;
    std::vector<uint8_t> data;
    std::shared_ptr<MacroValueBlock> block;
};

constexpr size_t kMacStringAddMax = 1023;    // characters a '+' keeps
constexpr size_t kMacNumberTextMax = 127;    // characters of a number or amount text

// Life of a value. Each answers 1, or 0 when memory is short.
int MacValueInit(MacroValue& value, MacroTypeCode type);   // the empty value of the type
void MacValueFree(MacroValue& value);                       // no type, no data
int MacValueCopy(MacroValue& destination, const MacroValue& source);
int MacValueSet(MacroValue& value, MacroTypeCode type, size_t length, const void* data);

// Values made from C++ data (for callers and tests).
MacroValue MacValueString(std::string_view text);
MacroValue MacValueDouble(MacroTypeCode type, double v);   // NUMBER or CURRENCY
MacroValue MacValueDay(int32_t day);
MacroValue MacValueMinutes(int16_t minutes);
MacroValue MacValueWord(MacroTypeCode type, uint16_t word); // FLAG, TOOLBAR, MENU, DDE

// Reading the data (zero when it is too short).
std::string MacValueText(const MacroValue& v);    // up to the first NUL
double MacValueGetDouble(const MacroValue& v);
int32_t MacValueGetDay(const MacroValue& v);
int16_t MacValueGetMinutes(const MacroValue& v);
uint16_t MacValueGetWord(const MacroValue& v);

// A double cut toward zero to a 32-bit integer (held within its range; not
// a number gives 0).
int32_t MacCutToInt(double v);

// Conversion: the target's type is the wanted type; it is replaced by the
// source converted to it. An object-type source is converted by its server
// (env.server). 1, or 0 when memory is short or the server failed.
int MacValueConvert(MacroEnv& env, MacroValue& target, const MacroValue& source);
// Converts in place; nothing when the type is 0 or already the value's.
int MacValueConvertTo(MacroEnv& env, MacroValue& value, MacroTypeCode type);

// Arithmetic: the running value is replaced by the result (1, or 0 when
// memory is short).
int MacValueAdd(MacroEnv& env, MacroValue& running, const MacroValue& operand);
int MacValueSubtract(MacroEnv& env, MacroValue& running, const MacroValue& operand);
int MacValueMultiply(MacroEnv& env, MacroValue& running, const MacroValue& operand);
int MacValueDivide(MacroEnv& env, MacroValue& running, const MacroValue& operand);

int16_t MacValueTruth(const MacroValue& v);
// Comparisons convert the right value to the left one's type first.
int MacValueEqual(MacroEnv& env, const MacroValue& left, const MacroValue& right);
int MacValueNotEqual(MacroEnv& env, const MacroValue& left, const MacroValue& right);
int MacValueLess(MacroEnv& env, const MacroValue& left, const MacroValue& right);
int MacValueGreater(MacroEnv& env, const MacroValue& left, const MacroValue& right);
int MacValueLessEqual(MacroEnv& env, const MacroValue& left, const MacroValue& right);
int MacValueGreaterEqual(MacroEnv& env, const MacroValue& left, const MacroValue& right);
