// The expression dialog's model (exprtokens.h).
#include "macro/edit/logic/exprtokens.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "macro/frame/logic/linetext.h"

namespace zmacro {

namespace {

using Item = MacroExprItemLayout;
constexpr size_t kOpening = 2;   // the opening item's offset in the expression

bool IsOperator(uint8_t op) { return op == '+' || op == '-' || op == '*' || op == '/'; }

}  // namespace

// The length counts data bytes only, without the item head, and must fit in 16 bits. With length 0
// the data pointer is not read.
std::vector<uint8_t> MacLiteralToken(uint8_t op, int16_t type, const void* data, size_t length) {
    std::vector<uint8_t> t(Item::kLiteralHead + length);
    t[0] = op;
    t[1] = mcode::kItemLiteral;
    codec::put<Item::LiteralType>(t.data(), static_cast<uint16_t>(type));
    codec::put<Item::LiteralLength>(t.data(), static_cast<uint16_t>(length));
    if (length) std::memcpy(t.data() + Item::kLiteralHead, data, length);
    return t;
}

// Must succeed before any other editing call, since Size and the caret arithmetic rely on a filled
// token table. For a sum of two variables the items take 2, 4, 4 and 2 bytes: the table becomes 0,
// 2, 6, 10 and the caret 3.
bool MacExprEdit::Load() {
    tokens_.clear();
    const uint8_t* end = e_ + kMacExprMax;
    if (MacCodeExprSize(e_, end) == 0) return false;
    // Depth counts the opening item as +1 and the closing item as -1.
    size_t off = kOpening;
    int depth = 0;
    do {
        const uint8_t* item = e_ + off;
        const uint16_t n = MacCodeItemSize(item, end);
        if (n == 0) return false;
        tokens_.push_back(static_cast<uint16_t>(off - kOpening));
        if (item[0] == mcode::kOpen && item[1] == mcode::kItemNone) ++depth;
        if (item[0] == mcode::kClose && item[1] == mcode::kItemNone) --depth;
        off += n;
    } while (depth > 0);
    caret_ = Count() - 1;
    return true;
}

// The last token is the two-byte closing item, so its offset fixes the size: with a last offset of
// 10 it is 2 + 10 + 2 = 14.
size_t MacExprEdit::Size() const { return kOpening + tokens_.back() + 2; }

bool MacExprEdit::PendingBeforeCaret() const {
    if (caret_ <= 1) return false;
    const uint8_t* t = Token(caret_ - 1);
    return t[1] == mcode::kItemNone && IsOperator(t[0]);
}

// An answer of 0 means the caret follows a complete operand; Flag and Variable refuse on it, as
// two operands cannot stand side by side.
uint8_t MacExprEdit::OperandOperator() const {
    if (caret_ == 1) return mcode::kFirst;
    return PendingBeforeCaret() ? Token(caret_ - 1)[0] : 0;
}

bool MacExprEdit::Insert(const uint8_t* token, size_t size) {
    // Tested before the pending operator goes, so a refusal changes nothing. At 252 bytes with a
    // pending operator, a 6-byte token is refused (258), though the replaced result would be just
    // 256.
    if (Size() + size > kMacExprMax) return false;
    DropPending();
    const size_t at = kOpening + tokens_[static_cast<size_t>(caret_)];
    const size_t total = Size();
    std::memmove(e_ + at + size, e_ + at, total - at);
    std::memcpy(e_ + at, token, size);
    // The offsets from the caret on shift before the new one is entered, or the new one would
    // shift too. Putting 4 bytes in at caret 2 turns 0, 2, 6 into 0, 2, 10 and then 0, 2, 6, 10.
    for (size_t i = static_cast<size_t>(caret_); i < tokens_.size(); ++i) tokens_[i] = static_cast<uint16_t>(tokens_[i] + size);
    tokens_.insert(tokens_.begin() + caret_, static_cast<uint16_t>(at - kOpening));
    ++caret_;
    assert(Size() <= kMacExprMax && MacCodeExprSize(e_, e_ + kMacExprMax) == Size());
    return true;
}

// The size comes from the next token's offset, so the closing item must never be passed.
// References are not touched here; Remove releases a variable before calling this.
void MacExprEdit::RemoveToken(int index) {
    const size_t at = kOpening + tokens_[static_cast<size_t>(index)];
    const size_t size = tokens_[static_cast<size_t>(index) + 1] - tokens_[static_cast<size_t>(index)];
    const size_t total = Size();
    std::memmove(e_ + at, e_ + at + size, total - at - size);
    tokens_.erase(tokens_.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < tokens_.size(); ++i) tokens_[i] = static_cast<uint16_t>(tokens_[i] - size);
    if (caret_ > index) --caret_;
}

void MacExprEdit::DropPending() {
    if (PendingBeforeCaret()) RemoveToken(caret_ - 1);
}

MacStep MacExprEdit::Commit(MacExprEntries& entries) {
    // After a complete operand the fields are left alone, and their text stays for a later step.
    if (!BareBeforeCaret()) return MacStep::kNothing;
    const uint8_t op = OperandOperator();
    if (!entries.text.empty()) {
        // The terminating NUL is part of the literal, hence the extra byte.
        const std::vector<uint8_t> t = MacLiteralToken(op, mtype::kString, entries.text.c_str(), entries.text.size() + 1);
        if (!Insert(t.data(), t.size())) return MacStep::kRefused;
        entries.text.clear();
        return MacStep::kDone;
    }
    if (!entries.number.empty()) {
        // Only the leading number counts: "12abc" gives 12, and text without one gives 0.
        const MacroValue v = MacValueDouble(mtype::kNumber, std::strtod(entries.number.c_str(), nullptr));
        const std::vector<uint8_t> t = MacLiteralToken(op, mtype::kNumber, v.data.data(), v.data.size());
        if (!Insert(t.data(), t.size())) return MacStep::kRefused;
        entries.number.clear();
        return MacStep::kDone;
    }
    return MacStep::kNothing;
}

MacStep MacExprEdit::Operator(uint8_t op, MacExprEntries& entries) {
    MacStep committed = Commit(entries);
    if (committed == MacStep::kRefused) return committed;
    // Still at 1 means that nothing was committed and no operand stands here for the operator to
    // follow.
    if (caret_ == 1) return committed;
    const uint8_t t[2] = {op, mcode::kItemNone};
    return Insert(t, sizeof t) ? MacStep::kDone : MacStep::kRefused;
}

MacStep MacExprEdit::Flag(bool value) {
    const uint8_t op = OperandOperator();
    if (op == 0) return MacStep::kRefused;
    uint8_t word[2];
    codec::put_u16(word, 0, value ? 1 : 0);
    const std::vector<uint8_t> t = MacLiteralToken(op, mtype::kFlag, word, sizeof word);
    return Insert(t.data(), t.size()) ? MacStep::kDone : MacStep::kRefused;
}

MacStep MacExprEdit::Variable(MacHolder holder) {
    const uint8_t op = OperandOperator();
    if (op == 0) return MacStep::kRefused;
    // Checked before the reference is added, so that the insertion below cannot fail and leave a
    // count without a token.
    if (Size() + 4 > kMacExprMax) return MacStep::kRefused;
    const int16_t id = MacVarAddRef(doc_, holder, 1);
    if (id == 0) return MacStep::kNothing;
    uint8_t t[4] = {op, mcode::kItemVariable, 0, 0};
    codec::put_i16(t, 2, id);
    Insert(t, sizeof t);
    return MacStep::kDone;
}

bool MacExprEdit::SetResult(MacHolder holder) {
    const int16_t id = MacVarAddRef(doc_, holder, 1);
    if (id == 0) return false;
    // The old variable is released after the new one is counted. Choosing the same variable again
    // takes a count of 1 to 2 and back, never through 0.
    if (const int16_t old = Result()) MacVarRelease(doc_, old);
    codec::put_i16(e_, 0, id);
    return true;
}

MacStep MacExprEdit::Remove(MacExprEntries& entries, MacRefill* refilled) {
    *refilled = MacRefill::kNone;
    if (caret_ == 1) return MacStep::kRefused;
    // Points into the expression buffer, so everything needed from the token is read before
    // RemoveToken moves the bytes.
    const uint8_t* t = Token(caret_ - 1);
    switch (t[1]) {
    case mcode::kItemVariable:
        if (const int16_t id = codec::get_i16(t, Item::Variable::offset)) MacVarRelease(doc_, id);
        break;
    case mcode::kItemLiteral: {
        const int16_t type = static_cast<int16_t>(codec::get<Item::LiteralType>(t));
        const size_t length = codec::get<Item::LiteralLength>(t);
        const uint8_t* data = t + Item::kLiteralHead;
        MacroValue v;
        if (type == mtype::kNumber && length == 8 && MacValueSet(v, type, length, data)) {
            char text[CVN_TEXT_MAX];
            entries.number = MacNumberText(MacValueGetDouble(v), text, kMacLiteralDecimals);
            entries.text.clear();
            *refilled = MacRefill::kNumber;
        } else if (type == mtype::kString && length >= 1) {
            // The search is bounded by the literal's length, so a string without a NUL is taken
            // whole.
            const uint8_t* nul = std::find(data, data + length, uint8_t{0});
            entries.text.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(nul - data));
            entries.number.clear();
            *refilled = MacRefill::kText;
        }
        break;
    }
    default: break;
    }
    RemoveToken(caret_ - 1);
    return MacStep::kDone;
}

MacStep MacExprEdit::Move(int step, MacExprEntries& entries) {
    if (Commit(entries) == MacStep::kRefused) return MacStep::kRefused;
    DropPending();
    // Computed only now, because committing and dropping the operator both move the caret. With 4
    // tokens the caret may stand at 1 to 3. A refused move does not undo the commit.
    const int to = caret_ + step;
    if (to < 1 || to > Count() - 1) return MacStep::kRefused;
    caret_ = to;
    return MacStep::kDone;
}

MacStep MacExprEdit::Finish(MacExprEntries& entries) {
    if (Commit(entries) == MacStep::kRefused) return MacStep::kRefused;
    DropPending();
    return MacStep::kDone;
}

}  // namespace zmacro
