// The expression dialog's model, without windows: one MacroExpression of at
// most 256 bytes (macro/engine/code.h) edited as a row of tokens with a
// caret between them, and the two entry fields whose texts become STRING
// and NUMBER tokens.
//
// Tokens. A token is one item of the expression; token 0 is the opening
// item and the last one the closing item. The token table holds each
// token's offset from the opening item. The caret (1 .. count - 1) is the
// index of the token in front of which the next token goes. An operand
// token's operator byte is ':' right after the opening item and otherwise
// the operator that was pending in front of it; a pending operator is a
// bare item (kind 0) '+', '-', '*' or '/', and a new operand takes its
// place.
//
// Limits. A token that would take the expression past 256 bytes is refused
// (measured before a pending operator gives way); the entry whose text it
// would have been keeps that text, and the caller beeps.
//
// References. Variable tokens and the result variable hold one reference
// each, added when they come and released when they go; the dialog's
// runner undoes them on Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "macro/edit/logic/lineedit.h"

namespace zmacro {

constexpr size_t kMacStringEntryMax = 64;
constexpr size_t kMacNumberEntryMax = 16;

// What a step did: changed the expression (or the fields), refused (the
// caller beeps), or nothing to do.
enum class MacStep { kNothing, kDone, kRefused };

// The String and Number fields.
struct MacExprEntries {
    std::string text;
    std::string number;
};

// Which field Remove refilled (its whole text is then selected).
enum class MacRefill { kNone, kText, kNumber };

class MacExprEdit {
public:
    // `expression` is a buffer of kMacExprMax bytes holding the expression.
    MacExprEdit(MacroDocument& doc, uint8_t* expression) : doc_(doc), e_(expression) {}

    // Builds the token table and puts the caret in front of the closing
    // item; false when the bytes are no expression of at most 256 bytes.
    bool Load();

    size_t Size() const;
    int Count() const { return static_cast<int>(tokens_.size()); }
    int Caret() const { return caret_; }
    const uint8_t* Token(int i) const { return e_ + 2 + tokens_[static_cast<size_t>(i)]; }
    int16_t Result() const { return codec::get_i16(e_, 0); }

    // The pending entry becomes a token when the token before the caret is
    // bare (the opening item or a pending operator): the String field's
    // text first, else the Number field's leading decimal number. A token
    // taken empties its field.
    MacStep Commit(MacExprEntries& entries);
    // An operator button or key: commits the entry, then (unless the caret
    // stands right after the opening item) puts the bare operator in,
    // replacing a pending one.
    MacStep Operator(uint8_t op, MacExprEntries& entries);
    // [true] / [false]; refused after an operand.
    MacStep Flag(bool value);
    // A variable of the list (its item data, a value holder): one reference
    // is added; refused after an operand.
    MacStep Variable(MacHolder holder);
    // The result variable: the new one gets a reference, the old one loses
    // its reference. False when the holder names nothing.
    bool SetResult(MacHolder holder);
    // Clear entry and Backspace: removes the token before the caret. A
    // variable releases its reference; a NUMBER or STRING literal goes back
    // into its field for editing (the other field is emptied).
    MacStep Remove(MacExprEntries& entries, MacRefill* refilled);
    // Left (-1) and Right (+1): commits the entry, drops a pending operator
    // right before the caret, then moves; a move out of 1 .. count - 1 is
    // refused and the caret stays.
    MacStep Move(int step, MacExprEntries& entries);
    // OK: commits the entry and drops a pending operator before the caret;
    // refused (the dialog stays) when the entry cannot become a token.
    MacStep Finish(MacExprEntries& entries);

private:
    bool PendingBeforeCaret() const;
    bool BareBeforeCaret() const { return caret_ == 1 || PendingBeforeCaret(); }
    // The operator an operand at the caret takes; 0 after an operand.
    uint8_t OperandOperator() const;
    // Puts a token in at the caret (an operand replaces a pending operator
    // in front of it, carrying that operator); false when over the limit.
    bool Insert(const uint8_t* token, size_t size);
    void RemoveToken(int index);
    void DropPending();

    MacroDocument& doc_;
    uint8_t* e_;
    std::vector<uint16_t> tokens_;
    int caret_ = 1;
};

// A STRING, NUMBER or FLAG literal item.
std::vector<uint8_t> MacLiteralToken(uint8_t op, int16_t type, const void* data, size_t length);

}  // namespace zmacro
