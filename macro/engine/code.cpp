// The bounded walker over line bodies and the walks built on it.
#include "macro/engine/code.h"

#include <cstring>

namespace {

using namespace mcode;

bool valid_comparison(uint8_t c) {
    return c == '=' || c == '!' || c == '<' || c == '>' || c == '[' || c == ']' || c == '+' || c == '-';
}
bool valid_action(uint8_t a) { return a == kGoto || a == kGosub || a == kBegin; }
bool valid_kind(uint8_t k) {
    return k == kNoCondition || k == kIf || k == kElseIf || k == kWhile || k == kRepeat || k == kOn;
}

// Walks a structure inside [p, end): measures it and offers each id field
// to the hooks (variables and labels when not 0, the module reference of
// every function item) in the order the reference walks need: a result
// variable before the items, a function's arguments before its module.
class Walker {
public:
    // `end` is one past the last byte of the whole body and stays the same for all nested
    // structures, so an inner expression is held to the same limit as the outer one.
    explicit Walker(const uint8_t* end) : end_(end) {}
    virtual ~Walker() = default;

    // Depth starts at 0 and grows by one for a sub-expression or a function argument, so depth 32
    // is still walked and 33 gives 0; this also bounds the recursion. The four bytes asked for are
    // the result id and the opening item.
    size_t expression(uint8_t* p, int depth) {
        if (depth > kMacMaxNesting || !room(p, 4)) return 0;
        if (p[2] != kOpen || p[3] != kItemNone) return 0;
        if (codec::get_i16(p, 0) && !variable(p)) return 0;
        // The loop starts at the opening item, which item() measures as a plain 2-byte item of
        // kind 0. For the empty expression 00 00 28 00 29 00, off goes from 2 to 4, finds ')'
        // there and the answer is 6.
        size_t off = 2;
        for (;;) {
            if (!room(p + off, 2)) return 0;
            // The public functions answer a uint16_t, so a larger size must become 0 here; cut to
            // 16 bits it would look like a shorter, valid structure.
            if (p[off] == kClose) return off + 2 > 0xFFFF ? 0 : off + 2;
            size_t n = item(p + off, depth);
            if (n == 0) return 0;
            off += n;
        }
    }

    // Both sides get the depth of the condition itself, since being a side does not count as
    // nesting. Two empty sides give 3 + 6 + 6 = 15.
    size_t condition(uint8_t* p, int depth) {
        if (!room(p, MacroCondition::kLeft) || !valid_comparison(p[2])) return 0;
        if (codec::get_i16(p, 0) && !variable(p)) return 0;
        size_t left = expression(p + MacroCondition::kLeft, depth);
        if (left == 0) return 0;
        size_t right = expression(p + MacroCondition::kLeft + left, depth);
        if (right == 0) return 0;
        size_t size = MacroCondition::kLeft + left + right;
        return size > 0xFFFF ? 0 : size;
    }

    size_t branch(uint8_t* p, int depth) {
        if (!room(p, MacroBranch::kHead) || !valid_action(p[0]) || !valid_kind(p[1])) return 0;
        // Label id 0 means no label and is not offered to the hook.
        if (codec::get_i16(p, 2) && !label(p + 2)) return 0;
        uint8_t* rest = p + MacroBranch::kHead;
        size_t n = 0;
        switch (p[1]) {
        case kIf:
        case kElseIf:
        case kWhile: n = condition(rest, depth); break;
        case kRepeat:
        case kOn: n = expression(rest, depth); break;
        default: return MacroBranch::kHead;
        }
        // The test for 0 comes before the head is added: a broken condition would otherwise answer
        // 4, the size of a branch that has none.
        return n == 0 || n + MacroBranch::kHead > 0xFFFF ? 0 : n + MacroBranch::kHead;
    }

    size_t item(uint8_t* p, int depth) {
        using I = MacroExprItemLayout;
        if (!room(p, 2)) return 0;
        switch (p[1]) {
        case kItemNone: return 2;
        case kItemLiteral: {
            // Room is tested twice: first for the head, so that the length can be read, then for
            // the head and its d data bytes. Only after that may literal() look at the data. With
            // d = 8 the item takes 14 bytes.
            if (!room(p, I::kLiteralHead)) return 0;
            size_t d = codec::get_u16(p, I::LiteralLength::offset);
            if (!room(p, I::kLiteralHead + d) || !literal(p)) return 0;
            return I::kLiteralHead + d;
        }
        case kItemVariable:
            if (!room(p, 4)) return 0;
            if (codec::get_i16(p, 2) && !variable(p + 2)) return 0;
            return 4;
        case kItemSub: {
            if (!room(p, 4)) return 0;
            // A word other than 0 goes to the variable hook like any variable id, so it is
            // counted, released, remapped and checked too. The inner expression then offers its
            // own result variable.
            if (codec::get_i16(p, 2) && !variable(p + 2)) return 0;
            size_t n = expression(p + 4, depth + 1);
            return n ? 4 + n : 0;
        }
        case kItemFunction: {
            if (!room(p, I::kFunctionHead)) return 0;
            size_t count = codec::get_u16(p, I::ArgCount::offset), off = I::kFunctionHead;
            // The count comes from the data, but a large one cannot carry the loop past the end:
            // each argument has to measure as a whole expression of at least 6 bytes, and the
            // first that does not ends the walk.
            for (size_t i = 0; i < count; ++i) {
                size_t n = expression(p + off, depth + 1);
                if (n == 0) return 0;
                off += n;
            }
            // The module reference id lies at byte 4 of the item (2 for the function field, 2 for
            // its key). Unlike variables and labels it is offered even when it is 0, so the module
            // hooks must cope with 0.
            if (!module(p + I::Function::offset + MacroFunctionRef::ModuleRef::offset)) return 0;
            return off;
        }
        default: return 0;
        }
    }

protected:
    // With these defaults the walker only measures. A hook that answers false ends the walk, and
    // the whole structure then measures 0.
    virtual bool variable(uint8_t*) { return true; }
    virtual bool module(uint8_t*) { return true; }
    virtual bool label(uint8_t*) { return true; }
    virtual bool literal(const uint8_t*) { return true; }

private:
    // Compares the bytes left with n instead of forming p + n, which could point past the buffer.
    // The order test comes first because a negative difference would turn into a huge size_t.
    bool room(const uint8_t* p, size_t n) const { return p <= end_ && static_cast<size_t>(end_ - p) >= n; }
    const uint8_t* end_;
};

// Adds one reference for each id offered. The hooks answer true even when an id finds no entry, so
// the walk is not left half done with some counts already raised.
class AddWalker : public Walker {
public:
    AddWalker(MacroDocument& doc, const uint8_t* end) : Walker(end), doc_(doc) {}

protected:
    bool variable(uint8_t* f) override {
        // A positive id serves directly as the holder. Other ids are looked up as system
        // variables, whose number is in the holder's high 16 bits: 0x00050000 gives 5. No holder
        // means nothing is counted.
        int16_t id = codec::get_i16(f, 0);
        if (id > 0) MacVarAddRef(doc_, static_cast<MacHolder>(id), 1);
        else if (MacHolder h = MacRefSysVarHolder(doc_, id)) MacRefAddSysVar(doc_, static_cast<uint16_t>(h >> 16), 1);
        return true;
    }
    bool module(uint8_t* f) override {
        if (uint16_t m = MacRefModuleOfId(doc_, codec::get_i16(f, 0))) MacRefAddModule(doc_, m, 1);
        return true;
    }
    bool label(uint8_t* f) override {
        MacLabelAddRef(doc_, codec::get_i16(f, 0), 1);
        return true;
    }

private:
    MacroDocument& doc_;
};

// Counterpart of AddWalker: it visits the same fields in the same order and hands over the ids as
// stored, leaving the lookup to the release functions.
class ReleaseWalker : public Walker {
public:
    ReleaseWalker(MacroDocument& doc, const uint8_t* end) : Walker(end), doc_(doc) {}

protected:
    bool variable(uint8_t* f) override {
        MacVarRelease(doc_, codec::get_i16(f, 0));
        return true;
    }
    bool module(uint8_t* f) override {
        MacRefReleaseModule(doc_, codec::get_i16(f, 0));
        return true;
    }
    bool label(uint8_t* f) override {
        MacLabelRelease(doc_, codec::get_i16(f, 0));
        return true;
    }

private:
    MacroDocument& doc_;
};

// Rewrites ids in place. Only the 2-byte id fields change, never a kind, length or count, so the
// structure keeps its size and the walk can go on behind a changed field.
class RemapWalker : public Walker {
public:
    RemapWalker(const MacroMergeTables& t, const uint8_t* end) : Walker(end), t_(t) {}

protected:
    bool variable(uint8_t* f) override {
        codec::put_i16(f, 0, MacRefTranslateVariable(t_, codec::get_i16(f, 0)));
        return true;
    }
    bool module(uint8_t* f) override {
        // Id 0 does reach this hook, and it is left as it is without asking the tables.
        if (int16_t id = codec::get_i16(f, 0)) codec::put_i16(f, 0, MacRefTranslateModule(t_, id));
        return true;
    }
    bool label(uint8_t* f) override {
        codec::put_i16(f, 0, MacRefTranslateLabel(t_, codec::get_i16(f, 0)));
        return true;
    }

private:
    const MacroMergeTables& t_;
};

// Changes nothing; here a false answer is the result, since it makes the walk give 0.
class CheckWalker : public Walker {
public:
    CheckWalker(const MacroDocument& doc, const uint8_t* end) : Walker(end), doc_(doc) {}

protected:
    bool variable(uint8_t* f) override {
        int16_t id = codec::get_i16(f, 0);
        // Id 0 does not get here, so whatever is not positive is negative and names a system
        // variable.
        return id > 0 ? MacVarHolderOfId(doc_, id) != 0 : MacRefSysVarHolder(doc_, id) != 0;
    }
    bool module(uint8_t* f) override { return MacRefModuleIndex(doc_, codec::get_i16(f, 0)) >= 0; }
    bool label(uint8_t* f) override {
        return MacLabelDescriptor(doc_, codec::get_i16(f, 0), nullptr) != 0;
    }
    bool literal(const uint8_t* p) override {
        using I = MacroExprItemLayout;
        // The walker has already made sure that all d bytes are there. A string's length counts
        // its NUL, so "AB" has d = 3 and an empty string d = 1; d = 0 is refused before data[d -
        // 1] is read.
        const size_t d = codec::get_u16(p, I::LiteralLength::offset);
        const uint8_t* data = p + I::kLiteralHead;
        switch (codec::get_i16(p, I::LiteralType::offset)) {
        case mtype::kString: return d >= 1 && data[d - 1] == 0;
        case mtype::kNumber:
        case mtype::kCurrency: return d == 8;
        case mtype::kDate: return d == 4;
        case mtype::kTime:
        case mtype::kFlag: return d == 2;
        default: return false;  // MENU, TOOLBAR, DDE and objects have no literal form
        }
    }

private:
    const MacroDocument& doc_;
};

enum class Shape { kExpression, kCondition, kBranch };

size_t walk(Walker& w, Shape s, uint8_t* p) {
    switch (s) {
    case Shape::kExpression: return w.expression(p, 0);
    case Shape::kCondition: return w.condition(p, 0);
    case Shape::kBranch: return w.branch(p, 0);
    }
    return 0;
}

// Measures first, so a walk that changes something runs only over a
// structure that is whole.
template <class W, class Arg>
uint16_t walk_changing(Arg& arg, Shape s, uint8_t* p, const uint8_t* end) {
    // Both passes use the same end. The hooks of the changing walkers always answer true and leave
    // sizes alone, so the second pass gets through whatever the first one measured.
    Walker measure(end);
    if (walk(measure, s, p) == 0) return 0;
    W w(arg, end);
    return static_cast<uint16_t>(walk(w, s, p));
}

uint16_t measure(Shape s, const uint8_t* p, const uint8_t* end) {
    if (p == nullptr || end == nullptr) return 0;
    Walker w(end);
    // The cast only serves the walker's signature; the plain Walker's hooks do not write.
    return static_cast<uint16_t>(walk(w, s, const_cast<uint8_t*>(p)));
}

// The shape of a line's body by its code; false for codes without one.
bool shape_of(uint16_t code, Shape* s) {
    switch (code) {
    case kExpression: *s = Shape::kExpression; return true;
    case kCondition: *s = Shape::kCondition; return true;
    case kBranch: *s = Shape::kBranch; return true;
    default: return false;
    }
}

template <class W, class Arg>
int line_walk(Arg& arg, uint8_t* line) {
    if (line == nullptr) return 0;
    Shape s;
    // A line without a shape names no ids, so there is nothing to do and that counts as success. 0
    // is kept for a null line or a broken body.
    if (!shape_of(codec::get_u16(line, 0), &s)) return 1;
    uint8_t* body = line + MacroLine::kHead;
    // The end comes from the line's own length field, with nothing here to compare it to. The
    // caller must pass a line whose body really has that many bytes; for lines from outside,
    // MacCodeCheckLine tests this.
    return walk_changing<W>(arg, s, body, body + codec::get_u16(line, 2)) != 0;
}

}  // namespace

uint16_t MacCodeItemSize(const uint8_t* item, const uint8_t* end) {
    if (item == nullptr || end == nullptr) return 0;
    Walker w(end);
    // Starts at depth 0, as if the item stood in an outermost expression.
    return static_cast<uint16_t>(w.item(const_cast<uint8_t*>(item), 0));
}
uint16_t MacCodeExprSize(const uint8_t* e, const uint8_t* end) { return measure(Shape::kExpression, e, end); }
uint16_t MacCodeConditionSize(const uint8_t* c, const uint8_t* end) { return measure(Shape::kCondition, c, end); }
uint16_t MacCodeBranchSize(const uint8_t* b, const uint8_t* end) { return measure(Shape::kBranch, b, end); }

void MacCodeEmptyExpr(uint8_t* out) {
    const uint8_t empty[MacroExpression::kEmptySize] = {0, 0, kOpen, 0, kClose, 0};
    std::memcpy(out, empty, sizeof empty);
}

void MacCodeEmptyCondition(uint8_t* out) {
    out[0] = out[1] = 0;
    // A comparison byte is needed even in an empty condition: with 0 here it would measure 0 and
    // be taken for broken.
    out[2] = '=';
    MacCodeEmptyExpr(out + 3);
    MacCodeEmptyExpr(out + 9);
}

// These calls do not test p for null as the measuring ones do, so the caller must pass a real
// position.
uint16_t MacCodeExprAddRefs(MacroDocument& d, uint8_t* p, const uint8_t* end) { return walk_changing<AddWalker>(d, Shape::kExpression, p, end); }
uint16_t MacCodeConditionAddRefs(MacroDocument& d, uint8_t* p, const uint8_t* end) { return walk_changing<AddWalker>(d, Shape::kCondition, p, end); }
uint16_t MacCodeBranchAddRefs(MacroDocument& d, uint8_t* p, const uint8_t* end) { return walk_changing<AddWalker>(d, Shape::kBranch, p, end); }
uint16_t MacCodeExprReleaseRefs(MacroDocument& d, uint8_t* p, const uint8_t* end) { return walk_changing<ReleaseWalker>(d, Shape::kExpression, p, end); }
uint16_t MacCodeConditionReleaseRefs(MacroDocument& d, uint8_t* p, const uint8_t* end) { return walk_changing<ReleaseWalker>(d, Shape::kCondition, p, end); }
uint16_t MacCodeBranchReleaseRefs(MacroDocument& d, uint8_t* p, const uint8_t* end) { return walk_changing<ReleaseWalker>(d, Shape::kBranch, p, end); }

uint16_t MacCodeExprRemapIds(const MacroMergeTables& t, uint8_t* p, const uint8_t* end) {
    return walk_changing<RemapWalker>(t, Shape::kExpression, p, end);
}
uint16_t MacCodeConditionRemapIds(const MacroMergeTables& t, uint8_t* p, const uint8_t* end) {
    return walk_changing<RemapWalker>(t, Shape::kCondition, p, end);
}
uint16_t MacCodeBranchRemapIds(const MacroMergeTables& t, uint8_t* p, const uint8_t* end) {
    return walk_changing<RemapWalker>(t, Shape::kBranch, p, end);
}

int MacCodeLineAddRefs(MacroDocument& doc, uint8_t* line) { return line_walk<AddWalker>(doc, line); }
int MacCodeLineReleaseRefs(MacroDocument& doc, uint8_t* line) { return line_walk<ReleaseWalker>(doc, line); }
int MacCodeLineRemapIds(const MacroMergeTables& t, uint8_t* line) { return line_walk<RemapWalker>(t, line); }

int MacCodeCallLineKind(const MacroDocument& doc, int line) {
    const uint8_t* p = MacDocLockLine(doc, line);
    if (p == nullptr || codec::get_u16(p, 0) != kExpression) return -1;
    // Byte 9 of the line, byte 5 of the body: the kind of the first item after '('. The length is
    // tested first, so a shorter body is not read there. Only this item decides: a calculation
    // with a function further along gives 2, and so does the empty expression, whose closing item
    // has kind 0.
    const size_t kind_at = MacroLine::kHead + 2 + 2 + 1;   // result, opening item, operator
    return codec::get_u16(p, 2) > kind_at - MacroLine::kHead && p[kind_at] == kItemFunction ? 1 : 2;
}

bool MacCodeCheckLine(const MacroDocument& doc, const uint8_t* line, size_t available) {
    if (line == nullptr || available < MacroLine::kHead) return false;
    const uint16_t code = codec::get_u16(line, 0);
    const size_t n = codec::get_u16(line, 2);
    // The head is known to fit at this point, so the subtraction cannot wrap below 0.
    if (n > kMacMaxBody || available - MacroLine::kHead < n) return false;
    const uint8_t* body = line + MacroLine::kHead;
    switch (code) {
    case kBlank:
    case kStop:
    case kPause:
    case kEnd:
    case kReturn: return n == 0;
    // The length includes the NUL, so an empty comment has n = 1 and the longest n = 256.
    case kComment: return n >= 1 && n <= kMacCommentMax + 1 && body[n - 1] == 0;
    default: break;
    }
    Shape s;
    if (!shape_of(code, &s)) return false;
    // The walker ends at the body's stated length, not at `available`, so items cannot reach into
    // bytes that follow the line.
    CheckWalker w(doc, body + n);
    return walk(w, s, const_cast<uint8_t*>(body)) != 0;
}
