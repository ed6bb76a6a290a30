// Rules of the code view (viewrules.h).
#include "macro/frame/logic/viewrules.h"

#include <algorithm>

namespace zmacro {

// Does the line arithmetic of the code view: where a move lands, which top row keeps the current
// line visible, and which line is hit or selected. Position n counts as a line for moves and hits.
// A page down from 8 with n = 10 and r = 5 stops at 10.
int MacViewMoveTarget(MacMove move, int c, int n, int r) {
    switch (move) {
    case MacMove::kDown: return c < n ? c + 1 : c;
    case MacMove::kUp: return c > 0 ? c - 1 : c;
    case MacMove::kPageDown: return c < n ? std::min(c + r, n) : c;
    case MacMove::kPageUp: return c > 0 ? std::max(c - r, 0) : c;
    case MacMove::kTop: return 0;
    case MacMove::kBottom: return n;
    }
    return c;
}

bool MacViewKeepVisibleTop(int* top, int r, int n, int c) {
    if (r < 1) return false;
    int t = *top;
    bool changed = false;
    // Pulls the top back while rows would stay blank below position n: with n = 10 and r = 5, top
    // 8 becomes 6 and shows 6 to 10.
    while (t > 0 && n - t < r - 1) {
        --t;
        changed = true;
    }
    // Measured after the loop above, which may have moved the top and so the current line's row.
    int p = c - t;
    if (p < 0 || p >= r) {
        while (t > 0 && p < 0) {
            --t;
            ++p;
        }
        while (p >= r) {
            ++t;
            --p;
        }
        changed = true;
    }
    *top = t;
    return changed;
}

int MacViewLineAtY(int y, int top, int h, int n) {
    if (h <= 0) return -1;
    // With h = 16, y = 0 gives -2 / 16 = 0, so the two pixels above row 0 still hit the top line.
    int line = top + (y - 2) / h;   // the division rounds toward zero
    return line < 0 || line > n ? -1 : line;
}

bool MacViewLineSelected(bool selecting, int anchor, int current, int line) {
    // The larger end is left out: anchor 5 and current 2 select 2, 3 and 4, and equal ends select
    // nothing.
    return selecting && line >= std::min(anchor, current) && line < std::max(anchor, current);
}

}  // namespace zmacro
