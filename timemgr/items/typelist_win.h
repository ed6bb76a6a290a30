// The owner-drawn list of a calendar's appointment types (the editors'
// type box and the Appointment types list) and the icon list of the type
// editor: measuring and drawing one item.
#pragma once

#include <windows.h>

#include "platform/cvnappdb.h"

namespace timemgr {

constexpr int kAppTypes = 16;
constexpr int kTypeIconCount = 36;

// Items 64 wide, 16 high.
void TypeListMeasure(MEASUREITEMSTRUCT* item);
// The type whose number is the item's data: black when selected, else
// white; a 12 x 12 swatch of its colour, its icon (inverted when selected)
// and its description, or "[undefined]".
void TypeListDraw(HAPPDB calendar, const DRAWITEMSTRUCT* item);
// The icon list: items 24 x 24, the icon's bitmap at (4, 4).
void IconListMeasure(MEASUREITEMSTRUCT* item);
void IconListDraw(const DRAWITEMSTRUCT* item);

}  // namespace timemgr
