// Macro-talk blocks: how the macro manager calls a server's functions,
// converts values and reads variables, and how a server reports the user's
// commands while a macro is recorded. Every block is the data of one DDE
// transfer in the clipboard format CVNTALK. The contact program, the time
// manager and the macro manager all read and write them through this file.
//
// Layouts, little-endian, packed:
//   TalkCallBlock       0 u16 call id; 2 u32 function number; 6 u16 count;
//                       8 that many TalkArgument records back to back
//                       (an object request that the mail program receives
//                       has this layout too: request id, object command)
//   TalkArgument        0 char[17] type name; 17 u16 length (0: left out);
//                       19 the value; the next record follows at 19 + length
//   TalkReplyBlock      0 u16 call id; 2 u16 result code; 4 char[17] type
//                       name (empty: no value); 21 u16 length; 23 the value
//   TalkConvertRequest  0 u16 call id; 2 char[17] source type; 19 char[17]
//                       target type; 36 u16 length; 38 the value
//   TalkVariableRequest 23 bytes: 0 u16 call id; 2 u32 variable number;
//                       6 17 bytes that no server reads (written as zeros)
//   TalkEventBlock      0 u32 event number; 4 u16 count; 6 that many
//                       TalkEventArgument records
//   TalkEventArgument   0 u16 kind: 0 left out, 1 plain value, 2 typed;
//                       2 u16 the plain value (kind 1); 4 char[17] type
//                       name, 21 u16 length, 23 the value (kind 2 only);
//                       kinds 0 and 1 take 23 bytes, kind 2 23 + length
//
// A type name is at most 16 characters and a NUL in its 17 bytes, compared
// without regard to case; 17 bytes without a NUL name no type. The values:
// STRING text and its NUL; NUMBER and CURRENCY an 8-byte IEEE double; DATE a
// u32 day number; TIME i16 minutes after midnight (-1 none); FLAG, DBCARD,
// TOOLBAR, MENU and DDE a u16; DBSTATE exactly 10,303 bytes.
//
// Reading goes through the size received: a header shorter than its block's
// fixed part is refused; a record whose header or value runs past the end
// ends the reading, and the records before it stand. Writing zero-fills
// every block first, so the tails of type names and the words a record does
// not use are 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/bytecodec.h"

namespace talk {

constexpr char kClipboardFormat[] = "CVNTALK";
constexpr size_t kTypeNameSize = 17;
constexpr size_t kDbStateSize = 10303;
constexpr size_t kMaxLength = 0xFFFF;

struct TalkCallBlock {
    using CallId = codec::Field<0, 2>;
    using Function = codec::Field<2, 4>;
    using Count = codec::Field<6, 2>;
    static constexpr size_t kHeaderSize = codec::end_of<Count>;
};
static_assert(TalkCallBlock::kHeaderSize == 8);

struct TalkArgument {
    using TypeName = codec::Field<0, kTypeNameSize>;
    using Length = codec::Field<17, 2>;
    static constexpr size_t kHeaderSize = codec::end_of<Length>;
};
static_assert(TalkArgument::kHeaderSize == 19);

struct TalkReplyBlock {
    using CallId = codec::Field<0, 2>;
    using Code = codec::Field<2, 2>;
    using TypeName = codec::Field<4, kTypeNameSize>;
    using Length = codec::Field<21, 2>;
    static constexpr size_t kHeaderSize = codec::end_of<Length>;
};
static_assert(TalkReplyBlock::kHeaderSize == 23);

struct TalkConvertRequest {
    using CallId = codec::Field<0, 2>;
    using Source = codec::Field<2, kTypeNameSize>;
    using Target = codec::Field<19, kTypeNameSize>;
    using Length = codec::Field<36, 2>;
    static constexpr size_t kHeaderSize = codec::end_of<Length>;
};
static_assert(TalkConvertRequest::kHeaderSize == 38);

struct TalkVariableRequest {
    using CallId = codec::Field<0, 2>;
    using Variable = codec::Field<2, 4>;
    using Unread = codec::Field<6, 17>;
    static constexpr size_t kSize = codec::end_of<Unread>;
    // What a server reads of it.
    static constexpr size_t kReadSize = codec::end_of<Variable>;
};
static_assert(TalkVariableRequest::kSize == 23);

struct TalkEventBlock {
    using Event = codec::Field<0, 4>;
    using Count = codec::Field<4, 2>;
    static constexpr size_t kHeaderSize = codec::end_of<Count>;
};
static_assert(TalkEventBlock::kHeaderSize == 6);

struct TalkEventArgument {
    using Kind = codec::Field<0, 2>;
    using Value = codec::Field<2, 2>;
    using TypeName = codec::Field<4, kTypeNameSize>;
    using Length = codec::Field<21, 2>;
    static constexpr size_t kHeaderSize = codec::end_of<Length>;
};
static_assert(TalkEventArgument::kHeaderSize == 23);

enum EventKind : uint16_t { kEventOmitted = 0, kEventPlain = 1, kEventTyped = 2 };

// Result codes are bits; a caller tests each one. 0 is done.
enum ResultBit : uint16_t {
    kDone = 0,
    kBadCall = 1,
    kFailed = 2,
    kCancelled = 4,
    kYes = 8,
    kNo = 16,
};
inline bool HasBit(uint16_t code, ResultBit bit) { return (code & bit) != 0; }

// --- type names ----------------------------------------------------------

enum class Type : uint8_t {
    kNone,     // empty name: no value follows
    kString,
    kNumber,
    kDate,
    kTime,
    kFlag,
    kDbCard,
    kDbState,
    kToolbar,
    kCurrency,
    kMenu,     // the macro manager's own values
    kDde,
    kOther,    // a well-formed name this file does not know
    kBroken,   // 17 bytes without a NUL: no type
};

// The wire name of a known type ("" for kNone); nullptr for kOther, kBroken.
const char* NameOf(Type type);
// The type of a name, compared without regard to case. More than 16
// characters is kBroken.
Type TypeOfName(std::string_view name);
// Reads a 17-byte type name field; *name (when given) receives its text.
Type ReadTypeName(const uint8_t* field, std::string_view* name = nullptr);
// Equality of type names as the protocol compares them.
bool SameName(std::string_view a, std::string_view b);

// --- values -----------------------------------------------------------------

// A typed value inside a received block: a view, valid while the block is.
struct Value {
    Type type = Type::kNone;
    std::string_view name;           // the name as sent (empty for kBroken)
    std::span<const uint8_t> data;   // length bytes; empty when left out

    // Present (length not 0) and of that type.
    bool Is(Type t) const { return type == t && !data.empty(); }
};

// A value to be sent: its type name and its bytes.
struct TypedValue {
    std::string name;
    std::vector<uint8_t> data;

    // The text up to its first NUL, then one NUL.
    static TypedValue String(std::string_view text);
    static TypedValue Number(double value);
    static TypedValue Currency(double value);
    static TypedValue Date(uint32_t day);
    static TypedValue Time(int16_t minutes);
    static TypedValue Flag(uint16_t value);
    static TypedValue Card(uint16_t card);
    static TypedValue Toolbar(uint16_t toolbar);
    static TypedValue Word(Type type, uint16_t value);  // a u16 of any word type
    static TypedValue State(std::span<const uint8_t, kDbStateSize> state);
    // A left-out argument of a call: the name alone, length 0.
    static TypedValue Omitted(std::string_view name = {});
};

// A NUMBER as a 16-bit integer: NaN and infinities give nothing; any other
// value is truncated toward zero and keeps the low 16 bits of the result.
std::optional<int16_t> NumberToInt16(double value);
double ReadDouble(const uint8_t* p);
void PutDouble(uint8_t* p, double value);

// --- reading ------------------------------------------------------------------

struct CallView {
    uint16_t callId = 0;
    uint32_t function = 0;
    uint16_t count = 0;         // as sent
    std::vector<Value> args;    // the records that were whole, in order
    bool cut = false;           // the count promised more than the block held
};
// Nothing when the block is shorter than its 8-byte header.
std::optional<CallView> ReadCall(std::span<const uint8_t> block);
// The call id of a block, or 0 when it is shorter than 2 bytes.
uint16_t CallIdOf(std::span<const uint8_t> block);

struct ReplyView {
    uint16_t callId = 0;
    uint16_t code = 0;
    Value value;
    bool cut = false;           // the length ran past the block: no value
};
std::optional<ReplyView> ReadReply(std::span<const uint8_t> block);

struct ConvertView {
    uint16_t callId = 0;
    Value source;               // the value given, typed by the source name
    Type target = Type::kNone;
    std::string_view targetName;
    bool cut = false;
};
std::optional<ConvertView> ReadConvert(std::span<const uint8_t> block);

struct VariableView {
    uint16_t callId = 0;
    uint32_t variable = 0;
};
// Needs the call id and the number (6 bytes); the 17 bytes behind are not read.
std::optional<VariableView> ReadVariable(std::span<const uint8_t> block);

struct EventArgView {
    uint16_t kind = kEventOmitted;
    uint16_t plain = 0;         // kind 1
    Value value;                // kind 2
};
struct EventView {
    uint32_t event = 0;
    uint16_t count = 0;
    std::vector<EventArgView> args;
    bool cut = false;           // a record ran past the end or had no known kind
};
std::optional<EventView> ReadEvent(std::span<const uint8_t> block);

// --- writing ------------------------------------------------------------------
// Each answers nothing when a name is longer than 16 characters or a value
// longer than 65,535 bytes.

std::optional<std::vector<uint8_t>> WriteReply(uint16_t callId, uint16_t code, const TypedValue& value);
// A reply without a value: empty name, length 0, 23 bytes.
std::vector<uint8_t> WriteReply(uint16_t callId, uint16_t code);
std::optional<std::vector<uint8_t>> WriteConvert(uint16_t callId, const TypedValue& source, std::string_view target);
std::vector<uint8_t> WriteVariable(uint16_t callId, uint32_t variable);

// A block of a header and counted records, each record zero-filled.
class RecordWriter {
public:
    bool ok() const { return ok_; }
    // The block with its count, or nothing when a record did not fit.
    std::optional<std::vector<uint8_t>> Finish() const;

protected:
    RecordWriter(size_t headerSize, size_t countOffset) : block_(headerSize, 0), countOffset_(countOffset) {}
    // Appends a record of `size` zero bytes; nullptr (and failed) when the
    // count is full.
    uint8_t* Append(size_t size);
    // Appends a record whose type name and length lie at the given offsets,
    // followed by the value.
    uint8_t* AppendTyped(size_t headerSize, size_t nameOffset, size_t lengthOffset, const TypedValue& value);

    std::vector<uint8_t> block_;

private:
    size_t countOffset_;
    uint16_t count_ = 0;
    bool ok_ = true;
};

class CallWriter : public RecordWriter {
public:
    CallWriter(uint16_t callId, uint32_t function);
    CallWriter& Add(const TypedValue& value);
};

class EventWriter : public RecordWriter {
public:
    explicit EventWriter(uint32_t event);
    EventWriter& Omitted();
    EventWriter& Plain(uint16_t value);
    EventWriter& Typed(const TypedValue& value);
};

// --- typed destinations -----------------------------------------------------

// Where one argument goes. A destination is written only when its argument
// is present, of its type and well-formed; otherwise it keeps the value the
// caller put there, which is how functions give defaults.
class Dest {
public:
    enum class Kind : uint8_t { kText, kInt16, kDouble, kDate, kTime, kWord, kState };

    // STRING: at most maxChars characters of the text; *cut (when given)
    // tells whether the text was longer.
    static Dest Text(std::string* out, size_t maxChars, bool* cut = nullptr);
    static Dest Int16(int16_t* out);          // NUMBER as a 16-bit integer
    static Dest Double(double* out);          // NUMBER
    static Dest Date(uint32_t* out);
    static Dest Time(int16_t* out);
    static Dest Flag(uint16_t* out);
    // A u16 of a word type (DBCARD, TOOLBAR, MENU, DDE); taken only when
    // accept (when given) says so.
    static Dest Word(Type type, uint16_t* out, std::function<bool(uint16_t)> accept = {});
    // DBSTATE: taken only with exactly 10,303 bytes.
    static Dest State(std::array<uint8_t, kDbStateSize>* out);

    Kind kind() const { return kind_; }
    Type type() const { return type_; }
    // Takes the value when it fits; true when the destination was written.
    bool Take(const Value& value) const;

private:
    using Out = std::variant<std::string*, int16_t*, double*, uint32_t*, uint16_t*, std::array<uint8_t, kDbStateSize>*>;
    Dest(Kind kind, Type type, Out out) : kind_(kind), type_(type), out_(out) {}
    Kind kind_;
    Type type_;
    Out out_;
    size_t max_ = 0;
    bool* cut_ = nullptr;
    std::function<bool(uint16_t)> accept_;
};

// --- MacroArgFormat -----------------------------------------------------------
// One letter per parameter. The letters read differently in the arguments
// of a call and in the arguments of a recorded event.
//
// Arguments: c DBCARD, i NUMBER read as a 16-bit integer, s STRING, d DATE,
// t TIME, ? FLAG, * DBSTATE. Any other letter is passed over and takes no
// argument.
std::optional<Type> ArgumentLetterType(char letter);
// Reads the call's arguments by the format, one destination for each letter
// that takes an argument, in order; a letter takes the next record whether
// or not its value was taken. False (and nothing read) when the
// destinations do not agree with the format's letters.
bool GetArgs(const CallView& call, std::string_view format, std::initializer_list<Dest> dests);
// The same for destinations listed at run time; taken (when given) gets one
// flag per destination: whether its value was taken.
bool GetArgs(const CallView& call, std::string_view format, std::span<const Dest> dests,
             std::vector<bool>* taken = nullptr);

// Events: i a 16-bit integer sent as NUMBER; l a 32-bit integer sent as
// NUMBER; s STRING; S STRING, or left out when the text is absent or empty;
// d DATE; ? FLAG; @ a plain value (kind 1); * left out, taking no value.
// Any other letter adds no record and takes no value.
struct EventValue {
    enum class Kind : uint8_t { kNumber, kText } kind = Kind::kNumber;
    int64_t number = 0;
    std::optional<std::string_view> text;

    static EventValue Number(int64_t v) { return {Kind::kNumber, v, std::nullopt}; }
    static EventValue Text(std::string_view t) { return {Kind::kText, 0, t}; }
    static EventValue NoText() { return {Kind::kText, 0, std::nullopt}; }
};
// The event block for the format and its values (one for each letter that
// takes a value, in order). Nothing when the values do not agree with the
// format or a value does not fit.
std::optional<std::vector<uint8_t>> BuildEvent(uint32_t event, std::string_view format,
                                               std::initializer_list<EventValue> values);

}  // namespace talk
