// Macro-talk blocks: reading, writing and the two readings of the argument
// format (see talk.h for the layouts).
#include "common/talk.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace talk {

namespace {

struct KnownType {
    Type type;
    const char* name;
};
// Serves both directions, NameOf and TypeOfName. The types for no name, an unknown name and a
// damaged field have no row, so each function treats them separately.
constexpr KnownType kKnownTypes[] = {
    {Type::kString, "STRING"},   {Type::kNumber, "NUMBER"},   {Type::kDate, "DATE"},
    {Type::kTime, "TIME"},       {Type::kFlag, "FLAG"},       {Type::kDbCard, "DBCARD"},
    {Type::kDbState, "DBSTATE"}, {Type::kToolbar, "TOOLBAR"}, {Type::kCurrency, "CURRENCY"},
    {Type::kMenu, "MENU"},       {Type::kDde, "DDE"},
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Appends a zero-filled record of n bytes and returns its offset.
size_t Grow(std::vector<uint8_t>& block, size_t n) {
    // An offset is returned and not a pointer, because growing the vector may move its storage.
    size_t at = block.size();
    block.resize(at + n, 0);
    return at;
}

// Writes a type name into its 17-byte field (already zero). False when the
// name does not fit with its NUL.
bool PutName(uint8_t* field, std::string_view name) {
    // With a field of 17 bytes, 16 characters is the longest name; the NUL after it is already
    // there because the field was zeroed.
    if (name.size() >= kTypeNameSize) return false;
    std::memcpy(field, name.data(), name.size());
    return true;
}

// Reads a value: its type name, its length word and the data at the given
// offsets of the block; false when the length runs past the end.
bool ReadValue(std::span<const uint8_t> block, size_t nameAt, size_t lengthAt, size_t dataAt, Value& out) {
    // The name and the length word are read without a check, so the caller must first make sure
    // that the whole header, up to dataAt, lies within the block. Type and name are set even when
    // the length then fails.
    out.type = ReadTypeName(block.data() + nameAt, &out.name);
    size_t length = codec::get_u16(block.data(), lengthAt);
    // Compares with what is left instead of adding to the offset. In a block of 40 bytes with data
    // at 30, a length of 10 passes and 11 is refused.
    if (length > block.size() - dataAt) return false;
    // A view into the block, not a copy: the block must outlive the value.
    out.data = block.subspan(dataAt, length);
    return true;
}

}  // namespace

// --- type names ----------------------------------------------------------

const char* NameOf(Type type) {
    // An absent type is written as an empty name, so it has a valid answer. Types without a row in
    // the table give nullptr, which callers must check for.
    if (type == Type::kNone) return "";
    for (const auto& k : kKnownTypes)
        if (k.type == type) return k.name;
    return nullptr;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

Type TypeOfName(std::string_view name) {
    if (name.empty()) return Type::kNone;
    // Such a name could not have been stored with its NUL, so it counts as damaged and not merely
    // as unknown.
    if (name.size() >= kTypeNameSize) return Type::kBroken;
    for (const auto& k : kKnownTypes)
        if (SameName(name, k.name)) return k.type;
    return Type::kOther;
}

Type ReadTypeName(const uint8_t* field, std::string_view* name) {
    // The search stays inside the field, so a name without a NUL cannot run on into the length
    // word or the data.
    const void* nul = std::memchr(field, 0, kTypeNameSize);
    if (!nul) {
        if (name) *name = {};
        return Type::kBroken;
    }
    std::string_view text(reinterpret_cast<const char*>(field),
                          static_cast<const uint8_t*>(nul) - field);
    // The name is handed out as it was written, pointing into the field, so that an unknown type
    // can still be told by its text.
    if (name) *name = text;
    return TypeOfName(text);
}

// --- values -------------------------------------------------------------------

double ReadDouble(const uint8_t* p) {
    uint64_t bits = 0;
    // Starts at the last byte, the most significant one, so the stored order is little-endian
    // whatever the machine's own order is.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    return std::bit_cast<double>(bits);
}

void PutDouble(uint8_t* p, double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    // The mirror image of ReadDouble: p[0] gets the lowest eight bits.
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

std::optional<int16_t> NumberToInt16(double value) {
    // NaN and the infinities have no low 16 bits to keep.
    if (!std::isfinite(value)) return std::nullopt;
    // fmod of a whole number is exact, so this keeps the low 16 bits of the
    // truncated value for any magnitude.
    double low = std::fmod(std::trunc(value), 65536.0);
    // Makes the remainder non-negative before the cast, since converting a negative double to an
    // unsigned type is undefined. For -1.5 the steps are -1, 65535 and finally -1 again; 70000.9
    // becomes 70000 and then 4464.
    if (low < 0) low += 65536.0;
    return static_cast<int16_t>(static_cast<uint16_t>(low));
}

TypedValue TypedValue::String(std::string_view text) {
    // The text is cut at its first NUL, as Dest::Take would stop reading there anyway.
    size_t n = text.find('\0');
    if (n != std::string_view::npos) text = text.substr(0, n);
    // The extra byte is the closing NUL, so even an empty text has one byte of data and differs
    // from an omitted value, which has none.
    TypedValue v{"STRING", std::vector<uint8_t>(text.size() + 1, 0)};
    std::memcpy(v.data.data(), text.data(), text.size());
    return v;
}

TypedValue TypedValue::Number(double value) {
    TypedValue v{"NUMBER", std::vector<uint8_t>(8)};
    PutDouble(v.data.data(), value);
    return v;
}

TypedValue TypedValue::Currency(double value) {
    // Same eight bytes as a number; only the type name differs.
    TypedValue v = Number(value);
    v.name = "CURRENCY";
    return v;
}

TypedValue TypedValue::Date(uint32_t day) {
    TypedValue v{"DATE", std::vector<uint8_t>(4)};
    codec::put_u32(v.data.data(), 0, day);
    return v;
}

TypedValue TypedValue::Word(Type type, uint16_t value) {
    const char* name = NameOf(type);
    // A type without a name in the table gets the empty name here, since a std::string must not be
    // built from nullptr.
    TypedValue v{name ? name : "", std::vector<uint8_t>(2)};
    codec::put_u16(v.data.data(), 0, value);
    return v;
}

// The cast keeps the bits: -1 is stored as 0xFFFF, and Dest::Take reads it back as -1.
TypedValue TypedValue::Time(int16_t minutes) { return Word(Type::kTime, static_cast<uint16_t>(minutes)); }
TypedValue TypedValue::Flag(uint16_t value) { return Word(Type::kFlag, value); }
TypedValue TypedValue::Card(uint16_t card) { return Word(Type::kDbCard, card); }
TypedValue TypedValue::Toolbar(uint16_t toolbar) { return Word(Type::kToolbar, toolbar); }

TypedValue TypedValue::State(std::span<const uint8_t, kDbStateSize> state) {
    return TypedValue{"DBSTATE", std::vector<uint8_t>(state.begin(), state.end())};
}

// Keeps the type name but carries no data, so Dest::Take finds it too short for a number, date,
// time or word and leaves the destination alone.
TypedValue TypedValue::Omitted(std::string_view name) { return TypedValue{std::string(name), {}}; }

// --- reading --------------------------------------------------------------------

uint16_t CallIdOf(std::span<const uint8_t> block) {
    // A block too short to hold an id also gives 0, so 0 does not prove that an id was read.
    return block.size() >= 2 ? codec::get_u16(block.data(), 0) : 0;
}

std::optional<CallView> ReadCall(std::span<const uint8_t> block) {
    // Only a missing header makes the read fail as a whole. Damage further on sets cut and keeps
    // the arguments read up to there, so count, the number the sender stated, can be larger than
    // args.size().
    if (block.size() < TalkCallBlock::kHeaderSize) return std::nullopt;
    CallView call;
    call.callId = static_cast<uint16_t>(codec::get<TalkCallBlock::CallId>(block.data()));
    call.function = codec::get<TalkCallBlock::Function>(block.data());
    call.count = static_cast<uint16_t>(codec::get<TalkCallBlock::Count>(block.data()));
    size_t at = TalkCallBlock::kHeaderSize;
    for (uint16_t i = 0; i < call.count; ++i) {
        Value v;
        // at never passes the end of the block, so the subtraction cannot wrap. The header test
        // has to come first, because ReadValue relies on it.
        if (TalkArgument::kHeaderSize > block.size() - at ||
            !ReadValue(block, at + TalkArgument::TypeName::offset, at + TalkArgument::Length::offset,
                       at + TalkArgument::kHeaderSize, v)) {
            call.cut = true;
            break;
        }
        call.args.push_back(v);
        // Arguments lie back to back without padding, so the next header starts right behind this
        // one's data.
        at += TalkArgument::kHeaderSize + v.data.size();
    }
    return call;
}

std::optional<ReplyView> ReadReply(std::span<const uint8_t> block) {
    if (block.size() < TalkReplyBlock::kHeaderSize) return std::nullopt;
    ReplyView r;
    r.callId = static_cast<uint16_t>(codec::get<TalkReplyBlock::CallId>(block.data()));
    r.code = static_cast<uint16_t>(codec::get<TalkReplyBlock::Code>(block.data()));
    // With a bad length the reply is still returned: id, code and type name remain usable, the
    // data is emptied and cut is set.
    if (!ReadValue(block, TalkReplyBlock::TypeName::offset, TalkReplyBlock::Length::offset,
                   TalkReplyBlock::kHeaderSize, r.value)) {
        r.value.data = {};
        r.cut = true;
    }
    return r;
}

std::optional<ConvertView> ReadConvert(std::span<const uint8_t> block) {
    if (block.size() < TalkConvertRequest::kHeaderSize) return std::nullopt;
    ConvertView c;
    c.callId = static_cast<uint16_t>(codec::get<TalkConvertRequest::CallId>(block.data()));
    // The target name lies in the fixed header, so it is known even when the source's data turns
    // out to be cut.
    c.target = ReadTypeName(block.data() + TalkConvertRequest::Target::offset, &c.targetName);
    if (!ReadValue(block, TalkConvertRequest::Source::offset, TalkConvertRequest::Length::offset,
                   TalkConvertRequest::kHeaderSize, c.source)) {
        c.source.data = {};
        c.cut = true;
    }
    return c;
}

std::optional<VariableView> ReadVariable(std::span<const uint8_t> block) {
    // Asks only for kReadSize bytes, a separate constant from the kSize that WriteVariable
    // allocates.
    if (block.size() < TalkVariableRequest::kReadSize) return std::nullopt;
    return VariableView{static_cast<uint16_t>(codec::get<TalkVariableRequest::CallId>(block.data())),
                        codec::get<TalkVariableRequest::Variable>(block.data())};
}

std::optional<EventView> ReadEvent(std::span<const uint8_t> block) {
    if (block.size() < TalkEventBlock::kHeaderSize) return std::nullopt;
    EventView e;
    e.event = codec::get<TalkEventBlock::Event>(block.data());
    e.count = static_cast<uint16_t>(codec::get<TalkEventBlock::Count>(block.data()));
    size_t at = TalkEventBlock::kHeaderSize;
    for (uint16_t i = 0; i < e.count; ++i) {
        // Every record starts with a full header whatever its kind, so this test covers plain and
        // omitted arguments as well.
        if (TalkEventArgument::kHeaderSize > block.size() - at) {
            e.cut = true;
            break;
        }
        const uint8_t* p = block.data() + at;
        EventArgView a;
        a.kind = static_cast<uint16_t>(codec::get<TalkEventArgument::Kind>(p));
        size_t size = TalkEventArgument::kHeaderSize;
        if (a.kind == kEventPlain) {
            // A plain value sits in the header itself; no data follows it.
            a.plain = static_cast<uint16_t>(codec::get<TalkEventArgument::Value>(p));
        } else if (a.kind == kEventTyped) {
            if (!ReadValue(block, at + TalkEventArgument::TypeName::offset, at + TalkEventArgument::Length::offset,
                           at + TalkEventArgument::kHeaderSize, a.value)) {
                e.cut = true;
                break;
            }
            // Only typed arguments add bytes behind the header.
            size += a.value.data.size();
        } else if (a.kind != kEventOmitted) {
            e.cut = true;  // the size of an unknown kind is not known
            break;
        }
        // Reached only by a record that was read whole, so a damaged one never shows up in args.
        e.args.push_back(a);
        at += size;
    }
    return e;
}

// --- writing --------------------------------------------------------------------

std::optional<std::vector<uint8_t>> WriteReply(uint16_t callId, uint16_t code, const TypedValue& value) {
    size_t length = value.data.size();
    // The length travels in a 16-bit word; a longer value is refused, not shortened.
    if (length > kMaxLength) return std::nullopt;
    // The overload without a value supplies the zeroed header, and the value is then filled into
    // it.
    std::vector<uint8_t> block = WriteReply(callId, code);
    uint8_t* p = block.data();
    if (!PutName(p + TalkReplyBlock::TypeName::offset, value.name)) return std::nullopt;
    codec::put<TalkReplyBlock::Length>(p, static_cast<uint32_t>(length));
    // The insert may move the block and leave p dangling, so every header field has to be written
    // before it.
    block.insert(block.end(), value.data.begin(), value.data.end());
    return block;
}

std::vector<uint8_t> WriteReply(uint16_t callId, uint16_t code) {
    // The type name and the length stay zero, which ReadReply reads back as a value of type kNone
    // with no data.
    std::vector<uint8_t> block(TalkReplyBlock::kHeaderSize, 0);
    codec::put<TalkReplyBlock::CallId>(block.data(), callId);
    codec::put<TalkReplyBlock::Code>(block.data(), code);
    return block;
}

std::optional<std::vector<uint8_t>> WriteConvert(uint16_t callId, const TypedValue& source, std::string_view target) {
    size_t length = source.data.size();
    if (length > kMaxLength) return std::nullopt;
    // Allocated at full size from the start, so p stays valid to the end of the function.
    std::vector<uint8_t> block(TalkConvertRequest::kHeaderSize + length, 0);
    uint8_t* p = block.data();
    codec::put<TalkConvertRequest::CallId>(p, callId);
    if (!PutName(p + TalkConvertRequest::Source::offset, source.name) ||
        !PutName(p + TalkConvertRequest::Target::offset, target))
        return std::nullopt;
    codec::put<TalkConvertRequest::Length>(p, static_cast<uint32_t>(length));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (length) std::memcpy(p + TalkConvertRequest::kHeaderSize, source.data.data(), length);
    return block;
}

std::vector<uint8_t> WriteVariable(uint16_t callId, uint32_t variable) {
    std::vector<uint8_t> block(TalkVariableRequest::kSize, 0);
    codec::put<TalkVariableRequest::CallId>(block.data(), callId);
    codec::put<TalkVariableRequest::Variable>(block.data(), variable);
    return block;
}

uint8_t* RecordWriter::Append(size_t size) {
    // The count is a 16-bit word, so 65535 records is the limit. A failure is final: from then on
    // nothing is added and Finish gives nullopt.
    if (!ok_ || count_ == 0xFFFF) {
        ok_ = false;
        return nullptr;
    }
    ++count_;
    size_t at = Grow(block_, size);
    // The pointer holds only until the next Append, which may move the block.
    return block_.data() + at;
}

uint8_t* RecordWriter::AppendTyped(size_t headerSize, size_t nameOffset, size_t lengthOffset,
                                   const TypedValue& value) {
    // Checked before Append, so a value that cannot be stored leaves no half-written record
    // behind.
    if (value.data.size() > kMaxLength || value.name.size() >= kTypeNameSize) {
        ok_ = false;
        return nullptr;
    }
    uint8_t* p = Append(headerSize + value.data.size());
    if (!p) return nullptr;
    // The result needs no test, because the name's size was checked above.
    PutName(p + nameOffset, value.name);
    codec::put_u16(p, lengthOffset, static_cast<uint16_t>(value.data.size()));
    if (!value.data.empty()) std::memcpy(p + headerSize, value.data.data(), value.data.size());
    return p;
}

std::optional<std::vector<uint8_t>> RecordWriter::Finish() const {
    if (!ok_) return std::nullopt;
    // The count goes into a copy, so the writer itself is unchanged and can take more records and
    // be finished again.
    std::vector<uint8_t> block = block_;
    codec::put_u16(block.data(), countOffset_, count_);
    return block;
}

CallWriter::CallWriter(uint16_t callId, uint32_t function)
    : RecordWriter(TalkCallBlock::kHeaderSize, TalkCallBlock::Count::offset) {
    codec::put<TalkCallBlock::CallId>(block_.data(), callId);
    codec::put<TalkCallBlock::Function>(block_.data(), function);
}

CallWriter& CallWriter::Add(const TypedValue& value) {
    // A failure is not reported here but kept in the writer until Finish, which lets calls be
    // chained.
    AppendTyped(TalkArgument::kHeaderSize, TalkArgument::TypeName::offset, TalkArgument::Length::offset, value);
    return *this;
}

EventWriter::EventWriter(uint32_t event) : RecordWriter(TalkEventBlock::kHeaderSize, TalkEventBlock::Count::offset) {
    codec::put<TalkEventBlock::Event>(block_.data(), event);
}

EventWriter& EventWriter::Omitted() {
    Append(TalkEventArgument::kHeaderSize);  // kind 0 and every other word zero
    return *this;
}

EventWriter& EventWriter::Plain(uint16_t value) {
    if (uint8_t* p = Append(TalkEventArgument::kHeaderSize)) {
        // The value sits in the header, so the record ends there, just as ReadEvent expects for
        // this kind.
        codec::put<TalkEventArgument::Kind>(p, kEventPlain);
        codec::put<TalkEventArgument::Value>(p, value);
    }
    return *this;
}

EventWriter& EventWriter::Typed(const TypedValue& value) {
    // A null pointer means that nothing was added, and ok_ already records the failure.
    if (uint8_t* p = AppendTyped(TalkEventArgument::kHeaderSize, TalkEventArgument::TypeName::offset,
                                 TalkEventArgument::Length::offset, value))
        codec::put<TalkEventArgument::Kind>(p, kEventTyped);
    return *this;
}

// --- typed destinations -----------------------------------------------------

Dest Dest::Text(std::string* out, size_t maxChars, bool* cut) {
    Dest d(Kind::kText, Type::kString, out);
    // The limit counts characters without a closing NUL; cut may be null when the caller does not
    // care about shortening.
    d.max_ = maxChars;
    d.cut_ = cut;
    return d;
}
Dest Dest::Int16(int16_t* out) { return Dest(Kind::kInt16, Type::kNumber, out); }
Dest Dest::Double(double* out) { return Dest(Kind::kDouble, Type::kNumber, out); }
Dest Dest::Date(uint32_t* out) { return Dest(Kind::kDate, Type::kDate, out); }
Dest Dest::Time(int16_t* out) { return Dest(Kind::kTime, Type::kTime, out); }
Dest Dest::Flag(uint16_t* out) { return Dest(Kind::kWord, Type::kFlag, out); }
Dest Dest::Word(Type type, uint16_t* out, std::function<bool(uint16_t)> accept) {
    Dest d(Kind::kWord, type, out);
    // Take asks this check before it stores the word, so a refused value never reaches the
    // destination.
    d.accept_ = std::move(accept);
    return d;
}
Dest Dest::State(std::array<uint8_t, kDbStateSize>* out) { return Dest(Kind::kState, Type::kDbState, out); }

bool Dest::Take(const Value& value) const {
    // Each false result comes before anything is written, so the caller's variable keeps the
    // default it was given beforehand.
    if (!value.Is(type_)) return false;
    const uint8_t* p = value.data.data();
    const size_t n = value.data.size();
    switch (kind_) {
    case Kind::kText: {
        const void* nul = std::memchr(p, 0, n);
        // Text without a NUL is taken up to the end of its data.
        size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : n;
        if (cut_) *cut_ = len > max_;
        // With a limit of 5, "Monday" is stored as "Monda" and cut becomes true.
        std::get<std::string*>(out_)->assign(reinterpret_cast<const char*>(p), len < max_ ? len : max_);
        return true;
    }
    case Kind::kInt16: {
        // Data longer than needed is accepted and the rest ignored, here as for dates, times and
        // words; only a state must have its exact size.
        if (n < 8) return false;
        auto v = NumberToInt16(ReadDouble(p));
        if (!v) return false;
        *std::get<int16_t*>(out_) = *v;
        return true;
    }
    case Kind::kDouble:
        if (n < 8) return false;
        *std::get<double*>(out_) = ReadDouble(p);
        return true;
    case Kind::kDate:
        if (n < 4) return false;
        *std::get<uint32_t*>(out_) = codec::get_u32(p, 0);
        return true;
    case Kind::kTime:
        if (n < 2) return false;
        *std::get<int16_t*>(out_) = codec::get_i16(p, 0);
        return true;
    case Kind::kWord: {
        if (n < 2) return false;
        uint16_t v = codec::get_u16(p, 0);
        if (accept_ && !accept_(v)) return false;
        *std::get<uint16_t*>(out_) = v;
        return true;
    }
    case Kind::kState:
        if (n != kDbStateSize) return false;
        std::memcpy(std::get<std::array<uint8_t, kDbStateSize>*>(out_)->data(), p, kDbStateSize);
        return true;
    }
    return false;
}

// --- MacroArgFormat -----------------------------------------------------------

std::optional<Type> ArgumentLetterType(char letter) {
    // Letters are case-sensitive. GetArgs skips any other character: it uses up neither an
    // argument nor a destination.
    switch (letter) {
    case 'c': return Type::kDbCard;
    case 'i': return Type::kNumber;
    case 's': return Type::kString;
    case 'd': return Type::kDate;
    case 't': return Type::kTime;
    case '?': return Type::kFlag;
    case '*': return Type::kDbState;
    default: return std::nullopt;
    }
}

bool GetArgs(const CallView& call, std::string_view format, std::initializer_list<Dest> dests) {
    // Passes no taken list, so callers of this form recognise a missing argument only by its
    // unchanged destination.
    return GetArgs(call, format, std::span<const Dest>(dests.begin(), dests.size()));
}

bool GetArgs(const CallView& call, std::string_view format, std::span<const Dest> dests, std::vector<bool>* taken) {
    // The destinations must match the letters that take an argument.
    auto d = dests.begin();
    // This pass runs over the whole format before any argument is taken, so a mismatch leaves all
    // destinations as they were.
    for (char letter : format) {
        auto type = ArgumentLetterType(letter);
        if (!type) continue;
        if (d == dests.end() || d->type() != *type) return false;
        // Int16 and Double destinations share the type kNumber, so the type test above cannot tell
        // them apart.
        if (letter == 'i' && d->kind() != Dest::Kind::kInt16) return false;
        ++d;
    }
    if (d != dests.end()) return false;

    if (taken) taken->assign(dests.size(), false);
    size_t next = 0, i = 0;
    for (char letter : format) {
        if (!ArgumentLetterType(letter)) continue;
        // The position moves on even when the argument is refused, which keeps later arguments in
        // step with their letters. Format "si" with a date and a number leaves the text alone but
        // still fills the number.
        bool got = next < call.args.size() && dests[i].Take(call.args[next++]);
        if (taken) (*taken)[i] = got;
        ++i;
    }
    // True says only that format and destinations fit together. Missing or mistyped arguments do
    // not change it; they show in taken.
    return true;
}

std::optional<std::vector<uint8_t>> BuildEvent(uint32_t event, std::string_view format,
                                               std::initializer_list<EventValue> values) {
    EventWriter w(event);
    auto v = values.begin();
    // Hands out the next value only when it has the kind the letter needs. The pointer leads into
    // the caller's list, which lasts for the whole call.
    auto take = [&](EventValue::Kind kind) -> const EventValue* {
        if (v == values.end() || v->kind != kind) return nullptr;
        return &*v++;
    };
    for (char letter : format) {
        const EventValue* value = nullptr;
        switch (letter) {
        case '*':
            w.Omitted();
            continue;
        case 's':
        case 'S':
            if (!(value = take(EventValue::Kind::kText))) return std::nullopt;
            // The two letters differ only for empty or absent text: 'S' writes an omitted
            // argument, 's' a STRING holding just its NUL.
            if (letter == 'S' && (!value->text || value->text->empty()))
                w.Omitted();
            else
                w.Typed(TypedValue::String(value->text.value_or(std::string_view{})));
            continue;
        case '@':
        case '?':
        case 'i':
        case 'l':
        case 'd':
            if (!(value = take(EventValue::Kind::kNumber))) return std::nullopt;
            break;
        default:
            continue;  // adds no record, takes no value
        }
        // Going through an unsigned type lets each letter keep just the low bits it needs: 65537
        // under '@' becomes 1, and 65535 under 'i' becomes -1.
        const auto raw = static_cast<uint64_t>(value->number);
        if (letter == '@') w.Plain(static_cast<uint16_t>(raw));
        else if (letter == '?') w.Typed(TypedValue::Flag(static_cast<uint16_t>(raw)));
        else if (letter == 'i') w.Typed(TypedValue::Number(static_cast<int16_t>(static_cast<uint16_t>(raw))));
        else if (letter == 'l') w.Typed(TypedValue::Number(static_cast<int32_t>(static_cast<uint32_t>(raw))));
        else w.Typed(TypedValue::Date(static_cast<uint32_t>(raw)));
    }
    // A value left over means that format and values do not belong together, so no event is built.
    if (v != values.end()) return std::nullopt;
    // Can still be nullopt, for instance when a text was too long for its length word.
    return w.Finish();
}

}  // namespace talk
