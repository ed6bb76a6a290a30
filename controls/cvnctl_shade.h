// CVNSHADE: a passive three-dimensional decoration chosen by the low word of
// its window style.
#pragma once

#include <windows.h>

#define SHADE_CLASS "CVNSHADE"

// Kinds (low word of the style).
#define SHADE_FRAMEBOX    1  // frame box round the client area
#define SHADE_DENTEDHLINE 2  // sunken horizontal line from (0, 0)
#define SHADE_DENTEDVLINE 3  // sunken vertical line from (0, 0)
#define SHADE_RAISEDHLINE 4
#define SHADE_RAISEDVLINE 5
#define SHADE_RAISEDRECT  6  // raised panel with the window text
#define SHADE_DENTEDRECT  7  // sunken panel with the window text
