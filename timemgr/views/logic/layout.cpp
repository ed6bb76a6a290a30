// The frame's and the calendar windows' placing of their children (layout.h).
#include "timemgr/views/logic/layout.h"

#include <algorithm>

namespace timemgr {

// Turns measured sizes into child window rectangles by arithmetic alone, keeping no state. The
// frame puts the tool bar on top and the launch and status bars side by side at the bottom, and
// the MDI client gets the height between, not below 0. CalLayoutOf takes off the side panel first,
// then the notes, then the tabs, and the view gets the rest.
FramePlaces FrameLayoutOf(int width, int height, int toolbar, int launch, int status) {
    FramePlaces p;
    p.toolbar = {0, 0, width, toolbar};
    p.launchBar = {0, height - status, launch, status};
    p.statusBar = {launch, height - status, width - launch, status};
    p.mdiClient = {0, toolbar, width, std::max(0, height - toolbar - status)};
    return p;
}

int TabPositionCode(int position) {
    switch (position) {
    case kTabsBottom: return 32;
    case kTabsLeft: return 64;
    case kTabsRight: return 96;
    default: return 0;
    }
}

CalendarPlaces CalLayoutOf(const CalendarMeasures& m) {
    const int W = m.width, H = m.height, SW = m.sideWidth, NH = m.notesHeight, TH = m.tabHeight, TW = m.tabWidth;
    CalendarPlaces p;
    const bool left = m.side == 1;
    p.sidePanel = {left ? -1 : W - SW + 1, 0, SW, H};
    const int x0 = left ? SW - 1 : 0;
    // The panel's outer edge lies one pixel outside the window, which the main area gains: W 800
    // and SW 200 give 601.
    const int CW = W - SW + 1;
    p.notes = {x0, H - NH, CW, NH};
    if (!m.tabs) {
        p.view = {x0, 0, CW, H - NH};
        return p;
    }
    switch (m.position) {
    case kTabsBottom:
        p.tabs = {x0, H - NH - TH, CW, TH};
        p.view = {x0, 0, CW, H - NH - TH + 1};
        break;
    case kTabsLeft:
        p.tabs = {x0, 0, TW, H - NH};
        p.view = {x0 + TW - 1, 0, CW - TW, H - NH};
        break;
    case kTabsRight:
        p.tabs = {W - TW, 0, TW, H - NH};
        p.view = {x0, 0, CW - TW + 1, H - NH};
        break;
    default:
        p.tabs = {x0, 0, CW, TH};
        // Starts on the last pixel row of the tabs, so the two borders overlap.
        p.view = {x0, TH - 1, CW, H - NH - TH + 1};
        break;
    }
    return p;
}

}  // namespace timemgr
