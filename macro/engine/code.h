// The byte code of macro lines. Little-endian; codes and operators are
// single ASCII characters.
//
// MacroLine: u16 line code, u16 body length n, n body bytes.
//   ' ' blank, '*' Stop, ',' Pause, '.' End, '<' Return: no body
//   '!' comment: the text and its NUL (at most 255 characters)
//   '>' branch: MacroBranch      '?' condition: MacroCondition
//   '@' function call or calculation: MacroExpression
//
// MacroExpression: i16 result variable (0: not stored), the opening item
// '(' 0, items, the closing item ')' 0. Its size is found by walking; the
// empty expression is 00 00 28 00 29 00.
// MacroExprItem: operator byte (':' first operand, '+', '-', '*', '/'),
// kind byte, operand:
//   0 none                                         2 bytes
//   1 literal: i16 type, u16 length d, d bytes      6 + d
//   2 variable: i16 MacroVariableId                 4
//   3 sub-expression: u16 word, a MacroExpression   4 + its size (read, never written)
//   4 function: MacroFunctionRef (u16 key, i16 module reference id),
//     u16 argument count a, a MacroExpressions     8 + their sizes
// MacroCondition: i16 result variable, comparison byte (= ! < > [ ] + -),
//   left MacroExpression, right MacroExpression (empty when unused).
// MacroBranch: action byte ('>' Goto, '<' Gosub, '!' Begin), condition
//   kind byte ('!' none, '?' If, '/' ElseIf, '*' While, '#' Repeat, ':' On),
//   i16 label id (0 none), then a MacroCondition (If, ElseIf, While), a
//   MacroExpression (Repeat, On) or nothing.
//
// Every walk here goes through one bounded walker: each item must lie
// inside the bytes given, kinds and bytes must be from the tables above,
// nesting is at most kMacMaxNesting deep. A structure that breaks a rule
// measures 0 and no walk runs past its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "macro/engine/document.h"
#include "macro/engine/reftables.h"

using MacroVariableId = int16_t;

namespace mcode {
constexpr uint16_t kBlank = ' ';
constexpr uint16_t kComment = '!';
constexpr uint16_t kStop = '*';
constexpr uint16_t kPause = ',';
constexpr uint16_t kEnd = '.';
constexpr uint16_t kReturn = '<';
constexpr uint16_t kBranch = '>';
constexpr uint16_t kCondition = '?';
constexpr uint16_t kExpression = '@';

constexpr uint8_t kOpen = '(';
constexpr uint8_t kClose = ')';
constexpr uint8_t kFirst = ':';

enum ItemKind : uint8_t { kItemNone = 0, kItemLiteral = 1, kItemVariable = 2, kItemSub = 3, kItemFunction = 4 };

constexpr uint8_t kGoto = '>';
constexpr uint8_t kGosub = '<';
constexpr uint8_t kBegin = '!';

constexpr uint8_t kNoCondition = '!';
constexpr uint8_t kIf = '?';
constexpr uint8_t kElseIf = '/';
constexpr uint8_t kWhile = '*';
constexpr uint8_t kRepeat = '#';
constexpr uint8_t kOn = ':';
}  // namespace mcode

// Layouts of the fixed heads.
struct MacroLine {
    using Code = codec::Field<0, 2>;
    using Length = codec::Field<2, 2>;
    static constexpr size_t kHead = codec::end_of<Length>;
};
struct MacroExpression {
    using Result = codec::Field<0, 2>;
    using Open = codec::Field<2, 2>;
    static constexpr size_t kEmptySize = 6;
};
struct MacroExprItemLayout {
    using Operator = codec::Field<0, 1>;
    using Kind = codec::Field<1, 1>;
    using LiteralType = codec::Field<2, 2>;
    using LiteralLength = codec::Field<4, 2>;
    static constexpr size_t kLiteralHead = codec::end_of<LiteralLength>;
    using Variable = codec::Field<2, 2>;
    using SubWord = codec::Field<2, 2>;
    using Function = codec::Field<2, 4>;
    using ArgCount = codec::Field<6, 2>;
    static constexpr size_t kFunctionHead = codec::end_of<ArgCount>;
};
struct MacroFunctionRef {
    using Key = codec::Field<0, 2>;
    using ModuleRef = codec::Field<2, 2>;
    static constexpr size_t kSize = 4;
};
struct MacroCondition {
    using Result = codec::Field<0, 2>;
    using Comparison = codec::Field<2, 1>;
    static constexpr size_t kLeft = codec::end_of<Comparison>;
    static constexpr size_t kEmptySize = 15;
};
struct MacroBranch {
    using Action = codec::Field<0, 1>;
    using Kind = codec::Field<1, 1>;
    using Label = codec::Field<2, 2>;
    static constexpr size_t kHead = codec::end_of<Label>;
};
static_assert(MacroExprItemLayout::kFunctionHead == 8 && MacroBranch::kHead == 4 && MacroCondition::kLeft == 3);

constexpr int kMacMaxNesting = 32;
constexpr size_t kMacCommentMax = 255;

// A position inside a line's body and the end of that body.
struct MacroCursor {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
};

// Measuring: the size of the structure at p whose bytes end at `end`, 0
// when it breaks a rule or runs past the end.
uint16_t MacCodeItemSize(const uint8_t* item, const uint8_t* end);
uint16_t MacCodeExprSize(const uint8_t* expression, const uint8_t* end);
uint16_t MacCodeConditionSize(const uint8_t* condition, const uint8_t* end);
uint16_t MacCodeBranchSize(const uint8_t* branch, const uint8_t* end);
void MacCodeEmptyExpr(uint8_t* out);        // 6 bytes
void MacCodeEmptyCondition(uint8_t* out);   // 15 bytes

// Reference walks: one reference added or released for everything the
// structure names, or its ids rewritten through a merge's translation
// (counts untouched; an id the translation lacks becomes 0). Each answers
// the size, 0 for a structure that breaks a rule (then nothing changed).
uint16_t MacCodeExprAddRefs(MacroDocument& doc, uint8_t* expression, const uint8_t* end);
uint16_t MacCodeConditionAddRefs(MacroDocument& doc, uint8_t* condition, const uint8_t* end);
uint16_t MacCodeBranchAddRefs(MacroDocument& doc, uint8_t* branch, const uint8_t* end);
uint16_t MacCodeExprReleaseRefs(MacroDocument& doc, uint8_t* expression, const uint8_t* end);
uint16_t MacCodeConditionReleaseRefs(MacroDocument& doc, uint8_t* condition, const uint8_t* end);
uint16_t MacCodeBranchReleaseRefs(MacroDocument& doc, uint8_t* branch, const uint8_t* end);
uint16_t MacCodeExprRemapIds(const MacroMergeTables& t, uint8_t* expression, const uint8_t* end);
uint16_t MacCodeConditionRemapIds(const MacroMergeTables& t, uint8_t* condition, const uint8_t* end);
uint16_t MacCodeBranchRemapIds(const MacroMergeTables& t, uint8_t* branch, const uint8_t* end);

// The same for a whole MacroLine (by its code; lines of other codes name
// nothing). `line` points at the line head; its body lies behind it.
int MacCodeLineAddRefs(MacroDocument& doc, uint8_t* line);
int MacCodeLineReleaseRefs(MacroDocument& doc, uint8_t* line);
int MacCodeLineRemapIds(const MacroMergeTables& t, uint8_t* line);

// 1 when a '@' line calls a function, 2 when it is a calculation, -1 when
// the line cannot be read.
int MacCodeCallLineKind(const MacroDocument& doc, int line);

// Checks a line read from outside against the document's tables: a code
// of the table, every item inside the body, nesting within the limit,
// literals whose length fits their type (a STRING ends in its NUL), every
// id naming an entry. `available` bytes lie at `line`.
bool MacCodeCheckLine(const MacroDocument& doc, const uint8_t* line, size_t available);
