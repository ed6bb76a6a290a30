// The statement text of a macro line: what the code view paints on a row,
// printing draws and the block text writer puts into a text buffer.
//
// One writer walks a line's bytes (macro/engine/code.h) and hands each
// piece of text, in the normal or the bold font, to a sink: the screen
// producer (macro/frame/linedraw.h) draws the pieces one after another and
// answers their widths, the stream producer below appends them to a text
// buffer and answers the characters appended. Keywords, arithmetic
// operators, the assignment marks, function names and the punctuation of a
// call are bold; names, values, comparisons, comments and the parentheses
// of expressions are normal.
//
// Texts: a comment is "* " and its text; an expression "A := " and its
// items, each operator " + ", " - ", " x " or the division (blank,
// the ANSI division sign 0xF7, blank on the screen; " / " in a stream); a nested
// expression in parentheses; a call "F(a, *, c)" with the catalogue's
// parameter count ("*" for an empty or missing argument); literals as
// "\"text\"" (the whole text), the number with as many decimals as it
// needs, "'date'" in the short date form, "[true]" / "[false]" (texts 123
// and 124), nothing for other types; variables by name, system variables
// as "[name]"; labels as "{name}"; comparisons " = ", " <> ", " > ",
// " < ", " >= ", " <= ", " = [true]", " = [false]" (shown only when the
// right side is not empty); branch lines "If (c) ", "ElseIf (c) ",
// "While (c) ", "Repeat (e) ", "On (e) " followed by "Goto ", "Gosub " or
// "Begin " and the label; "End", "Return", "Stop", "Pause".
//
// Each structure is measured (macro/engine/code.h) before it is walked: a
// line whose bytes break a rule writes nothing. A module or function the
// catalogue lacks writes nothing for the call; an id the document's
// tables lack writes an empty name.
#pragma once

#include <cstdint>
#include <string_view>

#include "macro/engine/code.h"
#include "platform/cvntools.h"

namespace zmacro {

// Where the pieces go. put answers what it added (a width in pixels or a
// number of characters), 0 when nothing.
class MacTextSink {
public:
    virtual ~MacTextSink() = default;
    virtual int put(std::string_view text, bool bold) = 0;
    // The screen takes the division sign 0xF7, a stream " / ".
    virtual bool screen() const = 0;
};

// The caret positions of an expression being edited: position 0 stands
// right after the result variable, one more before each item and one for
// the closing item (nested expressions and call arguments count on).
// When the count reaches `wanted`, `x` gets what was written so far.
struct MacPositionCounter {
    int count = 0;
    int wanted = -1;
    int x = -1;
};

// The statement of line `line` by its line code; a blank line, line n
// and a bad line write nothing. Answers the sum of what the sink answered.
int MacWriteLine(MacroDocument& doc, int line, MacTextSink& sink);
// The expression or condition at the cursor (inside the cursor's bytes),
// moving the cursor past it; 0 and the cursor kept when it breaks a rule.
int MacWriteExpression(MacroDocument& doc, MacroCursor& cursor, int depth, MacTextSink& sink,
                       MacPositionCounter* positions = nullptr);
int MacWriteCondition(MacroDocument& doc, MacroCursor& cursor, int depth, MacTextSink& sink);

// A number as a literal shows it: the tools library's number text with the
// fewest decimals (at most 9) that write the value as it is. `decimals`
// 0 to 9 asks for that many instead. out holds CVN_TEXT_MAX bytes.
char* MacNumberText(double value, char* out, int decimals);
constexpr int kMacLiteralDecimals = 16;

// The stream producer: appends the statement to a text buffer; answers
// the sum of what _BPUTS answered, 0 when nothing was appended.
int MacPutLine(HMEMBUF buf, MacroDocument& doc, int line);
int MacPutExpression(HMEMBUF buf, MacroDocument& doc, MacroCursor& cursor, int depth);
int MacPutCondition(HMEMBUF buf, MacroDocument& doc, MacroCursor& cursor, int depth);

}  // namespace zmacro
