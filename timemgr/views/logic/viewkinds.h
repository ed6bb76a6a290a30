// The seven view kinds of a calendar window and what goes with each: its
// view command, tab, texts, macro event and the settings of its side
// panel, notes pane and tab; the commands that switch views; and the
// settings' tables as the views read them (font heights, day columns,
// colours), where a stored value outside its table reads as the key's
// default. Window-free.
#pragma once

#include <cstdint>

#include "timemgr/settings/prefs.h"

namespace timemgr {

struct ViewKindInfo {
    int16_t kind;             // ViewKind
    uint16_t command;         // 300-306
    int tab;                  // 0-6, also the order of the tabs
    uint16_t tabText;         // 2910-2916
    uint16_t captionWord;     // 2610-2616
    uint32_t event;           // macro event of the switch
    int16_t PrefRecord::*sidePanel;
    int16_t PrefRecord::*notes;
    int16_t PrefRecord::*tabColour;
    int16_t PrefRecord::*tabTextWhite;
    const char* tabColourKey;  // the profile key of tabColour
};
inline constexpr int kViewKinds = 7;

// By kind (0-6), by tab (0-6); nullptr outside.
const ViewKindInfo* ViewKindOf(int kind);
const ViewKindInfo* ViewKindOfTab(int tab);
// The kind a view-switch command asks for (300-306, 1137-1142, 1158, the
// tab notices 8192-8198); -1 for any other command.
int ViewKindOfCommand(unsigned command);

// The default of a number key of the settings (0 for an unknown key).
int16_t PrefNumberDefault(const char* key);

// View font heights by FontSize: 8, 16, 20.
int ViewFontHeight(const PrefRecord& p);
// Days side by side by DayColumns: 1, 2, 5, 7, 14.
int ViewDayColumns(const PrefRecord& p);
// The Colour scheme's first (working time) or second colour.
uint32_t ViewBackgroundColour(const PrefRecord& p, int second);
// The LineColour colour.
uint32_t ViewLineColour(const PrefRecord& p);
// A palette colour by a colour key's value; out of 0-15 the key's default.
uint32_t ViewPaletteColour(int16_t value, const char* key);

// The launch pop-up's program of a command 350-355; 0 for any other.
uint32_t FrameLaunchProgramCode(unsigned command);

}  // namespace timemgr
