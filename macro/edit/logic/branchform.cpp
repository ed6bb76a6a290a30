// The branch dialog's model (branchform.h).
#include "macro/edit/logic/branchform.h"

#include <cstring>

namespace zmacro {

namespace {

// A size of 0 marks bytes that form no expression. The upper limit matters because the destination
// buffers hold exactly kMacExprMax bytes. On false nothing has been written.
bool Copy(uint8_t* to, const uint8_t* from, const uint8_t* end) {
    const uint16_t n = MacCodeExprSize(from, end);
    if (n == 0 || n > kMacExprMax) return false;
    std::memcpy(to, from, n);
    return true;
}

// The buffer still holds the old ids afterwards, so MacBranchStore overwrites it with the empty
// expression to keep a second store from releasing them again.
void Release(MacroDocument& doc, uint8_t* expression) {
    MacCodeExprReleaseRefs(doc, expression, expression + kMacExprMax);
}

uint16_t Size(const uint8_t* expression) { return MacCodeExprSize(expression, expression + kMacExprMax); }

}  // namespace

MacBranchControls MacBranchRules(uint8_t kind) {
    MacBranchControls c;
    // The values follow the member order of MacBranchControls, so reordering the struct changes
    // their meaning. The last three are Goto, Gosub and Begin: While and Repeat switch Goto off,
    // and no condition switches Begin off.
    switch (kind) {
    case mcode::kIf:
    case mcode::kElseIf: c = {true, true, false, false, true, true, true}; break;
    case mcode::kWhile: c = {true, true, false, false, false, true, true}; break;
    case mcode::kRepeat: c = {false, false, true, true, false, true, true}; break;
    default: c = {false, false, false, false, true, true, false}; break;
    }
    return c;
}

// One pass is enough, because Gosub is enabled for every kind: Goto under While becomes Gosub, and
// so does Begin without a condition.
uint8_t MacBranchPassAction(uint8_t kind, uint8_t action) {
    const MacBranchControls c = MacBranchRules(kind);
    switch (action) {
    case mcode::kGoto: return c.gotoOn ? action : mcode::kGosub;
    case mcode::kGosub: return c.gosubOn ? action : mcode::kGoto;
    case mcode::kBegin: return c.beginOn ? action : mcode::kGosub;
    default: return action;
    }
}

bool MacBranchLoad(const uint8_t* branch, const uint8_t* end, MacBranchForm* f) {
    if (MacCodeBranchSize(branch, end) == 0) return false;
    f->action = branch[0];
    f->kind = branch[1];
    f->label = codec::get_i16(branch, 2);
    // Every field gets a valid value first, so that MacBranchStore can measure or release buffers
    // this kind does not fill.
    f->comparison = '=';
    f->conditionResult = 0;
    MacCodeEmptyExpr(f->left);
    MacCodeEmptyExpr(f->right);
    MacCodeEmptyExpr(f->count);
    const uint8_t* rest = branch + MacroBranch::kHead;
    switch (f->kind) {
    case mcode::kIf:
    case mcode::kElseIf:
    case mcode::kWhile: {
        f->conditionResult = codec::get_i16(rest, 0);
        f->comparison = rest[2];
        const uint8_t* left = rest + MacroCondition::kLeft;
        // The right side has no stored offset; it starts where the left one ends. The left copy is
        // tested first, so its size is known to be nonzero when the right side is located.
        if (!Copy(f->left, left, end) || !Copy(f->right, left + MacCodeExprSize(left, end), end)) return false;
        break;
    }
    case mcode::kRepeat:
        if (!Copy(f->count, rest, end)) return false;
        break;
    case mcode::kOn:
        if (!Copy(f->count, rest, end)) return false;
        // The count keeps the expression although the kind becomes 0. Storing with that kind still
        // selected releases it and writes a branch without condition.
        f->kind = 0;
        break;
    default: break;
    }
    return true;
}

uint16_t MacBranchStore(MacroDocument& doc, MacBranchForm& f, uint8_t* branch, size_t room) {
    uint8_t kind = f.kind;
    if (kind != mcode::kIf && kind != mcode::kElseIf && kind != mcode::kWhile && kind != mcode::kRepeat)
        kind = mcode::kNoCondition;
    // Cleared after the release, so that storing the same form again cannot release it twice.
    if (f.conditionResult) MacVarRelease(doc, f.conditionResult);
    f.conditionResult = 0;
    if (f.action == mcode::kBegin && f.label) {
        MacLabelRelease(doc, f.label);
        f.label = 0;
    }
    size_t size = MacroBranch::kHead;
    uint8_t* rest = branch + MacroBranch::kHead;
    switch (kind) {
    case mcode::kIf:
    case mcode::kElseIf:
    case mcode::kWhile: {
        Release(doc, f.count);
        MacCodeEmptyExpr(f.count);
        const uint16_t l = Size(f.left), r = Size(f.right);
        // The two sides lie back to back behind the condition's fixed part, so sizes of 6 and 10
        // add 16 bytes to it. The room is checked before any of the body is written.
        size += MacroCondition::kLeft + l + r;
        if (size > room) return 0;
        codec::put_i16(rest, 0, 0);
        rest[2] = f.comparison;
        std::memcpy(rest + MacroCondition::kLeft, f.left, l);
        std::memcpy(rest + MacroCondition::kLeft + l, f.right, r);
        break;
    }
    case mcode::kRepeat: {
        Release(doc, f.left);
        Release(doc, f.right);
        MacCodeEmptyExpr(f.left);
        MacCodeEmptyExpr(f.right);
        const uint16_t c = Size(f.count);
        size += c;
        if (size > room) return 0;
        std::memcpy(rest, f.count, c);
        break;
    }
    default:
        for (uint8_t* e : {f.left, f.right, f.count}) {
            Release(doc, e);
            MacCodeEmptyExpr(e);
        }
        break;
    }
    // The head is written last; when the room check returns 0, these four bytes are untouched.
    branch[0] = f.action;
    branch[1] = kind;
    codec::put_i16(branch, 2, f.label);
    return static_cast<uint16_t>(size);
}

}  // namespace zmacro
