// Where the frame and a calendar window place their child windows,
// window-free.
#pragma once

namespace timemgr {

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Place&) const = default;
};

// The frame's client area W x H with the macro tool bar's height T (0
// without one), the launch bar's width L and the status bar's height S.
struct FramePlaces {
    Place toolbar, launchBar, statusBar, mdiClient;
};
FramePlaces FrameLayoutOf(int width, int height, int toolbar, int launch, int status);

// Tab positions (TabPosition).
enum TabPosition : int { kTabsTop = 0, kTabsBottom = 1, kTabsLeft = 2, kTabsRight = 3 };
// The position code of TabbedWClass's style message for a TabPosition.
int TabPositionCode(int position);

// A calendar window's client area W x H; SW the side panel's client width
// (0 without one), NH the notes window's client height (0 without one), TH
// and TW the tab strip's client height and width; side the SidePanel
// setting of the kind shown (1 left, else right); tabs whether there is a
// tab strip and at which position.
struct CalendarMeasures {
    int width = 0, height = 0;
    int sideWidth = 0, notesHeight = 0;
    int tabHeight = 0, tabWidth = 0;
    int side = 0;
    bool tabs = false;
    int position = kTabsTop;
};
struct CalendarPlaces {
    Place sidePanel, notes, tabs, view;
};
CalendarPlaces CalLayoutOf(const CalendarMeasures& m);

}  // namespace timemgr
