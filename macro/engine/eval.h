// Evaluation of expressions, conditions and calculation lines.
//
// Items apply strictly from left to right: the running value starts empty
// (no type); an item's operand (a literal, a variable's value, a nested
// expression, a function's result) is combined with it by the item's
// operator (':' takes the operand, '+', '-', '*', '/' the arithmetic of
// macro/engine/value.h). The result then goes, converted to the holder's
// type, to the result variable when one is named. Function items, reads
// and writes of system variables and conversions of object values go to
// the environment's MacroServer. Every read stays inside the line's body
// and nesting stops at kMacMaxNesting.
#pragma once

#include <cstdint>
#include <vector>

#include "macro/engine/code.h"
#include "macro/engine/env.h"

// Evaluates the expression at the cursor and moves the cursor past it;
// copies the result to out when out is not null. 1, or 0 when it failed.
int MacEvalExpression(MacroDocument& doc, MacroCursor& cursor, int depth, MacroValue* out);
// A MacroCondition into a FLAG (1 true, 0 false); 1, or 0.
int MacEvalCondition(MacroDocument& doc, MacroCursor& cursor, int depth, MacroValue* out);
// A '@' line and a '?' line: the next line number, or -1 when it failed.
int MacEvalCalcLine(MacroDocument& doc, int line);
int MacEvalConditionLine(MacroDocument& doc, int line);
// The truth of the condition at the cursor, -1 when it cannot be evaluated.
int MacEvalConditionTruth(MacroDocument& doc, MacroCursor cursor);
// The expression's value as a NUMBER cut toward zero; 0 with *ok false
// when it cannot be evaluated.
int32_t MacEvalCount(MacroDocument& doc, MacroCursor cursor, bool* ok);
// For servers: the values of a call's argument expressions in order, each
// evaluated; `omitted` marks the empty ones (nothing between '(' and ')').
int MacEvalArguments(MacroDocument& doc, const MacroFunctionCall& call, std::vector<MacroValue>* values,
                     std::vector<bool>* omitted);
