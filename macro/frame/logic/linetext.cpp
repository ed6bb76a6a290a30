// The statement text of macro lines (texts at the top of linetext.h).
#include "macro/frame/logic/linetext.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/bytecodec.h"
#include "macro/engine/catalogue.h"
#include "macro/engine/env.h"
#include "macro/engine/reftables.h"

namespace zmacro {

namespace {

using Item = MacroExprItemLayout;

// Turns the coded bytes of macro lines into statement text without knowing where the text goes.
// The MacWrite functions measure a structure first and write nothing when its size is 0; then a
// Writer walks it and hands each piece, with its weight, to a MacTextSink. The Writer's members
// share one MacroCursor and leave it behind what they have read, so their calls must follow the
// byte layout. The sink's answers are added up into the result, whose unit is therefore the sink's
// own. The MacPut functions run the same walk into a memory buffer.
constexpr bool kBold = true;
constexpr bool kNormal = false;

std::string_view OperatorText(uint8_t op, bool screen) {
    switch (op) {
    case '+': return " + ";
    case '-': return " - ";
    case '*': return " x ";
    // Byte F7 is the division sign in the Windows Latin code page; other sinks get a plain slash.
    case '/': return screen ? std::string_view(" \xF7 ", 3) : std::string_view(" / ");
    default: return {};   // ':' and the rest write nothing
    }
}

// The codes are single characters, with ']' and '[' standing for the two comparisons that include
// equality.
std::string_view ComparisonText(uint8_t how) {
    switch (how) {
    case '=': return " = ";
    case '!': return " <> ";
    case '>': return " > ";
    case '<': return " < ";
    case ']': return " >= ";
    case '[': return " <= ";
    case '+': return " = [true]";
    case '-': return " = [false]";
    default: return {};
    }
}

// One walk over checked bytes: every structure handed to a member has been
// measured whole by the caller, so the walk stays inside it.
class Writer {
public:
    Writer(MacroDocument& doc, MacTextSink& sink, MacPositionCounter* positions = nullptr)
        : doc_(doc), sink_(sink), positions_(positions) {}

    int written() const { return written_; }

    // Writes one expression and leaves the cursor behind its closing item. Brackets appear only
    // for depth above 0, so the outermost expression has none. The loop has no end check of its
    // own and relies on the caller having measured the bytes.
    void expression(MacroCursor& c, int depth) {
        if (depth > 0) put("(", kNormal);
        const int16_t result = codec::get<MacroExpression::Result>(c.p);
        if (result != 0) {
            put(VariableName(result), kNormal);
            put(" := ", kBold);
        }
        // An empty expression is the result, the opening item and a two-byte closing item, so its
        // size less 2 is where the first item starts.
        c.p += MacroExpression::kEmptySize - 2;   // the result and the opening item
        // Positions are counted at the opening, before each item and at the close. For A + B that
        // makes four: 0 and 1 both stand before A, 2 before the plus sign and 3 at the end.
        mark();
        while (c.p[0] != mcode::kClose) {
            mark();
            item(c, depth);
        }
        mark();
        c.p += 2;                                  // the closing item
        if (depth > 0) put(")", kNormal);
    }

    void condition(MacroCursor& c, int depth) {
        if (depth > 0) put("(", kNormal);
        const int16_t result = codec::get<MacroCondition::Result>(c.p);
        if (result != 0) {
            put(VariableName(result), kNormal);
            put(" ?= ", kBold);
        }
        // Read now because the cursor is about to move, though the text is written only after the
        // left side.
        const uint8_t how = static_cast<uint8_t>(codec::get<MacroCondition::Comparison>(c.p));
        c.p += MacroCondition::kLeft;
        expression(c, 0);
        // An empty right side means there is nothing to compare with: the comparison text is left
        // out too, and the cursor still has to step over the empty expression.
        if (MacCodeExprSize(c.p, c.end) != MacroExpression::kEmptySize) {
            put(ComparisonText(how), kNormal);
            expression(c, 0);
        } else {
            c.p += MacroExpression::kEmptySize;
        }
        if (depth > 0) put(")", kNormal);
    }

    // Writes the optional condition, the action and the label in that order, for example If (A =
    // B) Goto {Loop}. The head's fields are read before the cursor steps past them to the
    // condition.
    void branch(MacroCursor& c) {
        const uint8_t action = static_cast<uint8_t>(codec::get<MacroBranch::Action>(c.p));
        const uint8_t kind = static_cast<uint8_t>(codec::get<MacroBranch::Kind>(c.p));
        const int16_t label = static_cast<int16_t>(codec::get<MacroBranch::Label>(c.p));
        c.p += MacroBranch::kHead;
        switch (kind) {
        case mcode::kIf: Keyword("If ", c, true); break;
        case mcode::kElseIf: Keyword("ElseIf ", c, true); break;
        case mcode::kWhile: Keyword("While ", c, true); break;
        case mcode::kRepeat: Keyword("Repeat ", c, false); break;
        case mcode::kOn: Keyword("On ", c, false); break;
        default: break;   // no condition
        }
        switch (action) {
        case mcode::kGoto: put("Goto ", kBold); break;
        case mcode::kGosub: put("Gosub ", kBold); break;
        case mcode::kBegin: put("Begin ", kBold); break;
        default: break;
        }
        if (label != 0) Label(label);
    }

    void put(std::string_view text, bool bold) {
        if (!text.empty()) written_ += sink_.put(text, bold);
    }

private:
    // Keeps the running width when the wanted position comes by. Counting goes on afterwards, so
    // the caller also learns how many positions there are; x stays untouched if the wanted one is
    // never reached.
    void mark() {
        if (!positions_) return;
        if (positions_->count == positions_->wanted) positions_->x = written_;
        ++positions_->count;
    }

    void Keyword(std::string_view word, MacroCursor& c, bool isCondition) {
        put(word, kBold);
        // Depth 1 puts the brackets round the condition or expression after the keyword.
        if (isCondition) condition(c, 1);
        else expression(c, 1);
        put(" ", kBold);
    }

    // Writes one item: byte 0 is the operator before it, byte 1 its kind. Each case must move the
    // cursor by exactly the item's size, or the next item would be read from the wrong byte.
    void item(MacroCursor& c, int depth) {
        const uint8_t* p = c.p;
        put(OperatorText(p[0], sink_.screen()), kBold);
        switch (p[1]) {
        case mcode::kItemLiteral:
            Literal(p);
            c.p += Item::kLiteralHead + codec::get<Item::LiteralLength>(p);
            break;
        case mcode::kItemVariable:
            put(VariableName(static_cast<int16_t>(codec::get<Item::Variable>(p))), kNormal);
            c.p += codec::end_of<Item::Variable>;
            break;
        case mcode::kItemSub:
            // The nested expression starts right behind this head, and the recursive call moves
            // the cursor past it.
            c.p += codec::end_of<Item::SubWord>;
            expression(c, depth + 1);
            break;
        case mcode::kItemFunction:
            c.p += Item::kFunctionHead;
            Call(p, c);
            break;
        default:
            c.p += 2;
            break;
        }
    }

    // Writes a function call. `item` still points at the item's head, while the cursor already
    // stands at the first argument.
    void Call(const uint8_t* item, MacroCursor& c) {
        const uint16_t key = static_cast<uint16_t>(codec::get<MacroFunctionRef::Key>(item + 2));
        const int16_t moduleRef = static_cast<int16_t>(codec::get<MacroFunctionRef::ModuleRef>(item + 2));
        const uint16_t count = static_cast<uint16_t>(codec::get<Item::ArgCount>(item));
        CatFunction function;
        const MacroCatalogue* cat = doc_.env ? doc_.env->catalogue : nullptr;
        const uint16_t module = MacRefModuleOfId(doc_, moduleRef);
        if (!cat || module == 0 || !MacCatFunctionInfo(*cat, module, key, &function)) {
            // Without a catalogue entry there is no name to show, but the arguments must still be
            // skipped so that the walk goes on at the next item.
            for (uint16_t i = 0; i < count; ++i) c.p += MacCodeExprSize(c.p, c.end);
            return;
        }
        put(function.name, kBold);
        put("(", kBold);
        // Runs to the larger of the two counts. With three parameters and one stored argument A,
        // the brackets hold (A, *, *); with one parameter and two arguments, the second is only
        // stepped over.
        for (uint16_t i = 0; i < function.params || i < count; ++i) {
            if (i >= function.params) {        // beyond the catalogue's count: not shown
                c.p += MacCodeExprSize(c.p, c.end);
                continue;
            }
            int before = written_;
            if (i < count) expression(c, 0);
            // An unchanged total means that the argument is absent or wrote nothing; both show as
            // a star.
            if (written_ == before) put("*", kNormal);
            if (i + 1 < function.params) put(", ", kBold);
        }
        put(")", kBold);
    }

    void Literal(const uint8_t* item) {
        const MacroTypeCode type = static_cast<MacroTypeCode>(codec::get<Item::LiteralType>(item));
        const uint16_t length = static_cast<uint16_t>(codec::get<Item::LiteralLength>(item));
        MacroValue v;
        // A value that cannot be set writes nothing; item() moves the cursor on regardless.
        if (!MacValueSet(v, type, length, item + Item::kLiteralHead)) return;
        char text[CVN_TEXT_MAX];
        switch (type) {
        case mtype::kString: put("\"" + MacValueText(v) + "\"", kNormal); break;
        case mtype::kNumber: put(MacNumberText(MacValueGetDouble(v), text, kMacLiteralDecimals), kNormal); break;
        case mtype::kDate:
            put(std::string("'") + STRDATE(MacValueGetDay(v), text, DATE_FORM_SHORT) + "'", kNormal);
            break;
        case mtype::kFlag:
            put(doc_.env ? doc_.env->text(MacValueGetWord(v) ? kTextTrue : kTextFalse) : std::string(), kNormal);
            break;
        default: break;   // other types write nothing
        }
    }

    void Label(int16_t id) {
        MacDescriptor d;
        MacLabelDescriptor(doc_, id, &d);
        put("{" + d.name + "}", kNormal);
    }

    std::string VariableName(int16_t id) const {
        MacDescriptor d;
        MacVarDescriptor(doc_, MacVarHolderOfId(doc_, id), &d);
        return d.name;
    }

    MacroDocument& doc_;
    MacTextSink& sink_;
    MacPositionCounter* positions_;
    int written_ = 0;
};

class StreamSink : public MacTextSink {
public:
    explicit StreamSink(HMEMBUF buf) : buf_(buf) {}
    // The view need not end in a NUL, so it is copied into a string first. Plain text has no
    // weight, hence the ignored flag.
    int put(std::string_view text, bool) override { return _BPUTS(buf_, std::string(text).c_str()); }
    bool screen() const override { return false; }

private:
    HMEMBUF buf_;
};

}  // namespace

int MacWriteExpression(MacroDocument& doc, MacroCursor& cursor, int depth, MacTextSink& sink,
                       MacPositionCounter* positions) {
    // On size 0 the cursor stays where it was; otherwise it ends up behind the expression, ready
    // for what follows.
    if (MacCodeExprSize(cursor.p, cursor.end) == 0) return 0;
    Writer w(doc, sink, positions);
    w.expression(cursor, depth);
    return w.written();
}

int MacWriteCondition(MacroDocument& doc, MacroCursor& cursor, int depth, MacTextSink& sink) {
    if (MacCodeConditionSize(cursor.p, cursor.end) == 0) return 0;
    Writer w(doc, sink);
    w.condition(cursor, depth);
    return w.written();
}

int MacWriteLine(MacroDocument& doc, int line, MacTextSink& sink) {
    const uint8_t* head = MacDocLockLine(static_cast<const MacroDocument&>(doc), line);
    if (!head) return 0;
    const uint16_t code = static_cast<uint16_t>(codec::get<MacroLine::Code>(head));
    // The end comes from the line's own length, which keeps the measuring functions inside this
    // line.
    MacroCursor c{head + MacroLine::kHead, head + MacroLine::kHead + codec::get<MacroLine::Length>(head)};
    Writer w(doc, sink);
    switch (code) {
    case mcode::kComment: {
        // The comment ends at its NUL or at the end of the line, whichever comes first.
        size_t n = 0;
        while (c.p + n < c.end && c.p[n] != 0) ++n;
        w.put("* ", kNormal);
        w.put(std::string_view(reinterpret_cast<const char*>(c.p), n), kNormal);
        break;
    }
    case mcode::kExpression:
        if (MacCodeExprSize(c.p, c.end)) w.expression(c, 0);
        break;
    case mcode::kCondition:
        if (MacCodeConditionSize(c.p, c.end)) w.condition(c, 0);
        break;
    case mcode::kBranch:
        if (MacCodeBranchSize(c.p, c.end)) w.branch(c);
        break;
    case mcode::kEnd: w.put("End", kBold); break;
    case mcode::kReturn: w.put("Return", kBold); break;
    case mcode::kStop: w.put("Stop", kBold); break;
    case mcode::kPause: w.put("Pause", kBold); break;
    default: break;   // a blank line writes nothing
    }
    return w.written();
}

// Formats with 0 to 9 decimals as asked. Any other count means the fewest decimals that read back
// as the same double: 2.5 fails with none and matches with one, while a third matches with none of
// 0 to 8 and gets 9.
char* MacNumberText(double value, char* out, int decimals) {
    if (decimals < 0 || decimals > 9) {
        decimals = 9;
        for (int d = 0; d < 9; ++d) {
            char raw[64];
            std::snprintf(raw, sizeof raw, "%.*f", d, value);
            if (std::strtod(raw, nullptr) == value) {
                decimals = d;
                break;
            }
        }
    }
    return STRNUMBER(value, decimals, out);
}

int MacPutLine(HMEMBUF buf, MacroDocument& doc, int line) {
    StreamSink sink(buf);
    return MacWriteLine(doc, line, sink);
}

// No position counter is passed, so the marks do nothing here; the cursor still moves past the
// expression.
int MacPutExpression(HMEMBUF buf, MacroDocument& doc, MacroCursor& cursor, int depth) {
    StreamSink sink(buf);
    return MacWriteExpression(doc, cursor, depth, sink);
}

int MacPutCondition(HMEMBUF buf, MacroDocument& doc, MacroCursor& cursor, int depth) {
    StreamSink sink(buf);
    return MacWriteCondition(doc, cursor, depth, sink);
}

}  // namespace zmacro
