// Rules of the tool windows: their buttons and the pictures that the run
// mode, the paused flag and an active macro window ask for.
#pragma once

#include <cstdint>
#include <vector>

#include "macro/frame/resource.h"

namespace zmacro {

// The nine picture sets, in the order of the button ids 1 .. 9: the bitmaps
// "<name><variant>Btn", variants normal, off (disabled), pressed, on
// (latched); a missing variant takes the normal picture.
inline constexpr const char* kMacPictureNames[] = {"Play",   "Stop",    "Pause", "Record", "Rewind",
                                                   "Forward", "Func", "Calc",  "Branch"};
inline constexpr const char* kMacPictureVariants[] = {"", "Off", "Press", "On"};
constexpr int kMacPictureSets = 9;
constexpr int kMacPictureVariantCount = 4;
inline int MacPictureSetOf(uint16_t button) { return button - 1; }

// Buttons by position (x = position * 31): the tool bar's nine, the
// floating window's three.
inline constexpr uint16_t kMacToolBarButtons[] = {TOOL_REWIND, TOOL_STOP, TOOL_PAUSE, TOOL_FORWARD, TOOL_RECORD,
                                                  TOOL_PLAY,   TOOL_FUNC, TOOL_CALC,  TOOL_BRANCH};
inline constexpr uint16_t kMacFloatingButtons[] = {TOOL_STOP, TOOL_PAUSE, TOOL_PLAY};
constexpr int kMacButtonWidth = 32;
constexpr int kMacButtonHeight = 28;
constexpr int kMacButtonStep = 31;

// Run modes of the frame.
enum MacRunMode : int { kRunIdle = 0, kRunPlaying = 1, kRunRecording = 2, kRunPending = 3 };

// One change a tool window makes to a button: latch or unlatch it, or mark
// it enabled or disabled (for its picture only: its input stays on).
struct MacToolAction {
    enum What : uint8_t { kLatch, kEnable };
    uint16_t button;
    What what;
    bool on;
    bool operator==(const MacToolAction&) const = default;
};
// The changes for a run mode, the paused flag and whether a macro window
// is active, in the order they are made; buttons not named keep what they
// show.
std::vector<MacToolAction> MacToolActions(int mode, bool paused, bool window);

}  // namespace zmacro
