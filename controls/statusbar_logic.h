// Geometry and flag rules of the status bar, window-free: the placing of
// the panes from the right edge leftwards, the measured widths that only
// grow unless taken anew, and the replacement of flag groups. The bar's
// window procedure feeds it the widths it measured in its font.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cvnctl::statusbar {

constexpr int kTopInset = 4;     // pane top below the client top
constexpr int kBottomInset = 3;  // pane bottom above the client bottom
constexpr int kPaneGap = 2;      // right of every pane but the first
constexpr int kEdgeGap = 3;      // right of the first pane; least left edge of any pane

// The flag groups; STB_SETPANEFLAGS replaces a group the given flags touch.
constexpr uint32_t kKindGroup = 0x0000000F;
constexpr uint32_t kWidthGroup = 0x000000F0;    // fixed width, width taken anew
constexpr uint32_t kShowGroup = 0x00000F00;     // timer on, hidden
constexpr uint32_t kAutoGroup = 0x0000F000;     // automatic
constexpr uint32_t kHorizontalGroup = 0x000F0000;
constexpr uint32_t kVerticalGroup = 0x00F00000;

// A pane's place in the client: left >= right means it is not drawn.
struct Span {
    int left;
    int right;
    bool empty() const { return left >= right; }
};

// Places `count` panes in [client_left, client_right), pane 0 at the right.
// widths[i] is the width pane i asks for (the last pane takes the rest and
// its width is not read). A pane gets space only while the room left is
// wider than its gap; its left edge never lies left of client_left +
// kEdgeGap; panes without room get an empty span.
void PlacePanes(int client_left, int client_right, const int* widths, size_t count, Span* out);

// A measured width: taken anew, or grown to the new measure.
inline int Remember(int measured, int width, bool anew) {
    return anew || width > measured ? width : measured;
}

// Replaces in `current` each group (of width, show, automatic, horizontal
// and vertical) in which `given` holds a bit; the kind stays.
struct FlagUpdate {
    uint32_t flags;
    bool relayout;  // the width group changed
    bool repaint;   // the show or an alignment group changed
};
FlagUpdate ReplaceGroups(uint32_t current, uint32_t given);

}  // namespace cvnctl::statusbar
