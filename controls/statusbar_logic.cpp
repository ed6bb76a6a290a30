// Status bar geometry and flag groups (see statusbar_logic.h).
#include "controls/statusbar_logic.h"

#include <algorithm>

namespace cvnctl::statusbar {

// Works from pane 0 at the right towards the last, with room_right as the edge still free. In a
// client of 0 to 100 with widths {30, 50}, pane 0 becomes 67 to 97 and the last pane 3 to 65.
void PlacePanes(int client_left, int client_right, const int* widths, size_t count, Span* out) {
    const int least_left = client_left + kEdgeGap;
    int room_right = client_right;
    for (size_t i = 0; i < count; ++i) {
        const int gap = i == 0 ? kEdgeGap : kPaneGap;
        if (room_right - client_left <= gap) {
            out[i] = Span{0, 0};
            continue;
        }
        const int right = room_right - gap;
        const int left = i + 1 == count ? least_left : right - std::max(widths[i], 0);
        // Keeps the unclamped edge: a pane wider than the room pushes it past client_left, so
        // every later pane fails the gap test and comes out empty.
        room_right = left;
        out[i] = Span{std::max(left, least_left), right};
        if (out[i].empty()) out[i] = Span{0, 0};
    }
}

FlagUpdate ReplaceGroups(uint32_t current, uint32_t given) {
    FlagUpdate u = {current, false, false};
    for (uint32_t group : {kWidthGroup, kShowGroup, kAutoGroup, kHorizontalGroup, kVerticalGroup}) {
        // A group without a given bit keeps its value, so this call can swap a group's bits but
        // not clear the group. Current 0x110 with given 0x20 gives 0x120 and a relayout.
        if (!(given & group) || (current & group) == (given & group)) continue;
        u.flags = (u.flags & ~group) | (given & group);
        if (group == kWidthGroup) u.relayout = true;
        if (group == kShowGroup || group == kHorizontalGroup || group == kVerticalGroup) u.repaint = true;
    }
    return u;
}

}  // namespace cvnctl::statusbar
