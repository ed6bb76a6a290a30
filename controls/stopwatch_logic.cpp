// The stop-watch's window-free part (see stopwatch_logic.h).
#include "controls/stopwatch_logic.h"

#include <cstdio>

namespace stopwatchlogic {

// Splits by whole hours, then minutes, then seconds: 3725999 ms gives 001:02:05. Even the largest
// 32-bit value has four hour digits and fits the buffer.
std::string Text(uint32_t ms) {
    unsigned hours = ms / 3600000u;
    unsigned rest = ms % 3600000u;
    char text[16];
    std::snprintf(text, sizeof text, "%03u:%02u:%02u", hours, rest / 60000u, (rest % 60000u) / 1000u);
    return text;
}

Placement Place(int flags, int w, int h, int bw, int bh) {
    Placement p;
    bool left = (flags & kButtonsLeft) != 0;
    bool side = (flags & kSideBySide) != 0;
    int mid = (h - bh) / 2;  // truncates towards zero
    if (!left && !side) {
        p.startX = w - bw; p.startY = 0;
        p.resetX = w - bw; p.resetY = h - bh;
    } else if (!left && side) {
        p.startX = w - 2 * bw; p.startY = mid;
        p.resetX = w - bw; p.resetY = mid;
    } else if (left && !side) {
        p.startX = 0; p.startY = 0;
        p.resetX = 0; p.resetY = h - bh;
    } else {
        p.startX = 0; p.startY = mid;
        p.resetX = bw; p.resetY = mid;
    }
    p.text = {0, 0, w, h};
    int column = side ? 2 * bw : bw;
    if (left) {
        p.text.left += column;
        // The text keeps at least one button's width, even if it then runs under the buttons: with
        // w 100 and bw 60 the left edge goes back from 60 to 40.
        if (p.text.right - p.text.left < bw) p.text.left = p.text.right - bw;
    } else {
        p.text.right -= column;
        if (p.text.right - p.text.left < bw) p.text.right = p.text.left + bw;
    }
    return p;
}

void Watch::Start(uint64_t now) {
    last_ = now;
    running_ = true;
}

void Watch::Stop(uint64_t now) {
    // Must come before running_ is cleared, because Tick adds nothing to a stopped watch.
    Tick(now);
    running_ = false;
}

bool Watch::Tick(uint64_t now) {
    if (!running_) return false;
    // A reading older than the last one counts as no time, where the unsigned difference would be
    // huge.
    uint64_t step = now >= last_ ? now - last_ : 0;
    last_ = now;
    // Summed in 64 bits so that a long step cannot wrap before the limit test. At the limit the
    // count restarts at 0 and the excess is dropped.
    uint64_t total = static_cast<uint64_t>(elapsed_) + step;
    elapsed_ = total >= kLimit ? 0 : static_cast<uint32_t>(total);
    return step != 0;
}

}  // namespace stopwatchlogic
