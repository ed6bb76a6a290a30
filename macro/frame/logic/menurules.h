// Rules of the frame's menus: the commands that later parts of the program
// carry out (greyed, doing nothing), the launch pop-up's table and the
// recent-file list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macro/frame/resource.h"

namespace zmacro {

// The launch table handed to the world library: eight entries (the fifth,
// all zeros, a separator), user items from CMD_LAUNCH_USER_FIRST.
struct MacLaunchEntry {
    uint16_t command;
    uint16_t program;
    const char* key;
};
inline constexpr MacLaunchEntry kMacLaunchTable[] = {
    {CMD_LAUNCH_CONTACT, 1, "F6"}, {CMD_LAUNCH_WP, 2, "Shift+F6"},     {CMD_LAUNCH_TIME, 3, "F7"},
    {CMD_LAUNCH_MAIL, 4, "Shift+F7"}, {0, 0, nullptr},                 {CMD_LAUNCH_CLOCK, 5, ""},
    {CMD_LAUNCH_DIALER, 6, "Shift+F8"}, {CMD_LAUNCH_CALC, 8, "F9"},
};
// The program number of a launch command 850 .. 856, 0 for any other id.
uint16_t MacLaunchProgramOf(unsigned id);

// The recent-file list: four names of at most 80 characters, most recent
// first, empty slots last.
constexpr int kMacRecentSlots = 4;
constexpr size_t kMacRecentNameMax = 80;
using MacRecentList = std::array<std::string, kMacRecentSlots>;

// Puts a name first; an entry equal to it without regard to case goes, the
// oldest falls off. A name longer than a slot holds is not kept.
void MacRecentAdd(MacRecentList& list, std::string_view name);
// Moves the empty slots last (a list read from the profile).
void MacRecentCompact(MacRecentList& list);

struct MacRecentItem {
    unsigned id;        // CMD_FILE_RECENT_FIRST + slot
    std::string text;   // "&1 NAME"
};
// The File menu's items for the non-empty slots; the list keeps its names
// in capitals from then on.
std::vector<MacRecentItem> MacRecentItems(MacRecentList& list);
// The profile key of a slot (0 .. 3): "sLastOpen1" .. "sLastOpen4".
std::string MacRecentKey(int slot);

}  // namespace zmacro
