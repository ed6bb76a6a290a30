// Rules of the code view: the rows of a macro window, the moves of the
// current line, keeping it visible and the line under the mouse.
//
// Geometry (h the line height): row i covers the pixels from i * h + 2 to
// i * h + 2 + h - 1; it shows line top + i. The view shows the lines
// 0 .. n, n being the empty position after the last line. A selection runs
// from min(anchor, current) up to, not including, max(anchor, current).
#pragma once

namespace zmacro {

enum class MacMove { kDown, kUp, kPageDown, kPageUp, kTop, kBottom };

// The line a move goes to from `current` (n lines, r whole rows); the
// current line itself when the move goes nowhere.
int MacViewMoveTarget(MacMove move, int current, int lines, int rows);

// Moves the top row so that the row of position n is not above the last
// whole row (unless the top is 0) and the current line lies on a whole
// row; true when the top changed. A view without a whole row keeps its top.
bool MacViewKeepVisibleTop(int* top, int rows, int lines, int current);

// The line whose row holds y, -1 when none (above line 0 or below n).
int MacViewLineAtY(int y, int top, int lineHeight, int lines);

// Top pixel of row i.
inline int MacViewRowTop(int row, int lineHeight) { return row * lineHeight + 2; }

// Whether `line` is inside the selection.
bool MacViewLineSelected(bool selecting, int anchor, int current, int line);

}  // namespace zmacro
