// Rules of the tool windows (toolrules.h).
#include "macro/frame/logic/toolrules.h"

namespace zmacro {

// Turns the run mode, the paused flag and the window flag into an ordered list of button changes.
// Playing and recording mirror each other: the running one's button is latched, the other is
// unlatched and disabled, and Stop is enabled. Rewind, Forward and Pause get their changes in
// every mode.
std::vector<MacToolAction> MacToolActions(int mode, bool paused, bool window) {
    using A = MacToolAction;
    std::vector<A> out;
    if (mode == kRunPlaying) {
        out = {{TOOL_PLAY, A::kLatch, true}, {TOOL_RECORD, A::kLatch, false}, {TOOL_RECORD, A::kEnable, false},
               {TOOL_STOP, A::kEnable, true}};
    } else if (mode == kRunRecording) {
        out = {{TOOL_RECORD, A::kLatch, true}, {TOOL_PLAY, A::kLatch, false}, {TOOL_PLAY, A::kEnable, false},
               {TOOL_STOP, A::kEnable, true}};
    } else {
        out = {{TOOL_PLAY, A::kLatch, false}, {TOOL_RECORD, A::kLatch, false}, {TOOL_STOP, A::kLatch, true},
               {TOOL_STOP, A::kEnable, false}, {TOOL_PLAY, A::kEnable, window}, {TOOL_RECORD, A::kEnable, true}};
    }
    // A pending run took the last branch above together with idle, but it fails this test, so
    // Rewind and Forward are disabled for it.
    const bool moves = mode == kRunIdle && window;
    out.push_back({TOOL_REWIND, A::kEnable, moves});
    out.push_back({TOOL_FORWARD, A::kEnable, moves});
    out.push_back({TOOL_PAUSE, A::kLatch, paused});
    return out;
}

}  // namespace zmacro
