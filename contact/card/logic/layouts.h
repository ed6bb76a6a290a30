// The built-in side layouts of a card: two sides at database level 0,
// four at levels 1 and 2. A side is a table of field placements on a grid
// of 8 rows and 79 columns and a table of separator bars. Window-free.
#pragma once

#include <cstdint>

namespace contact {

// One field on a side. The two horizontal neighbours are placement indexes
// (-1 none): on the first two sides `first` is the placement to the right
// and `second` the one to the left; on the third and fourth sides the
// reverse.
struct Placement {
    int16_t field;
    int16_t row;     // 0-7
    int16_t column;  // 0-79, in grid cells
    int16_t width;   // in grid cells
    int16_t first;
    int16_t second;
    int16_t above;
    int16_t below;
    int16_t zero;
};

struct Separator {
    int16_t row;
    int16_t column;
    int16_t width;
};

struct SideLayout {
    const Placement* placements = nullptr;
    int count = 0;
    const Separator* bars = nullptr;
    int barCount = 0;
};

// Sides of a database level: 2 at level 0, else 4.
inline int SidesOfLevel(int level) { return level ? 4 : 2; }
// The built-in layout of a side (0-based) at a level; empty out of range.
SideLayout BuiltinSide(int level, int side);

// The neighbours of a placement on a side (0-based), -1 none.
int PlacementRight(const Placement& p, int side);
int PlacementLeft(const Placement& p, int side);

}  // namespace contact
