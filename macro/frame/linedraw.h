// The screen producer of the statement text (macro/frame/logic/linetext.h):
// each piece is drawn with TextOut at the running position, in the normal
// or the bold code font, and the width drawn (the text's extent less the
// font's overhang) is answered. Every call selects its font and puts the
// one it found back.
#pragma once

#include <windows.h>

#include <string_view>

#include "macro/engine/document.h"
#include "macro/frame/logic/linetext.h"

namespace zmacro {

// One text in one font at (x, y); the width drawn, 0 for nothing.
int MacDrawText(HDC dc, int x, int y, HFONT font, std::string_view text);
// The statement of a line (by its line code).
int MacDrawCodeLine(HDC dc, int x, int y, HFONT normal, HFONT bold, MacroDocument& doc, int line);
// An expression at the cursor, with the caret positions when asked.
int MacDrawExpression(HDC dc, int x, int y, HFONT normal, HFONT bold, MacroDocument& doc, MacroCursor& cursor,
                      int depth, MacPositionCounter* positions);
int MacDrawCondition(HDC dc, int x, int y, HFONT normal, HFONT bold, MacroDocument& doc, MacroCursor& cursor,
                     int depth);
// A row's text: the number "%.4d: " when `numbers` is set, the label column
// ("{name} ", as wide as "{A-Label}" whatever the label) and, for a line
// before n, its statement; all from (x, y).
void MacViewDrawLine(HDC dc, int x, int y, MacroDocument& doc, int line, HFONT normal, HFONT bold, bool numbers);

}  // namespace zmacro
